// The two-choice prompt: an event routine that flies a panel in, lets one
// player pick one of two choices, flies or fades it out, and draws the
// overlay (backdrop, streaks, panel, pulsing rows and highlights) each frame.
#include <utility>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/input/pad_state.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sound/sound_ring.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// Runs the prompt as a small state machine whose whole state lies in the work record that the
// event node's argument points to. On each run RunPrompt finds the node, lets Step advance one
// state and then calls Draw on the same record; when Step returns false, CallTableEntryRoutine is
// called and nothing is drawn. Draw is more than output: it also moves the streaks and the pulse
// phase, and Step waits on the streaks' alphas before it ends, so the two have to run in turn.
constexpr uint32_t kStreaks = 10;
constexpr uint32_t kLevel = 242, kUpperLevel = 243;
constexpr uint32_t kBackdropTile = 368;  // the one id no module shifts
constexpr uint32_t kSpriteTally = 9;
constexpr uint32_t kColourWord = 48;
constexpr uint32_t kArmedEvent = 40;

// x and y are offsets from the streak's entry in the routine's base table, not screen positions.
struct PromptStreak {
  be<uint32_t> state;
  be<int32_t> delay;
  be<int32_t> alpha;
  be<int32_t> speed;
  uint8_t unused_16[4];
  be<uint32_t> angle;
  be<int32_t> x, y;
  uint8_t unused_32[8];
};
XRT_CHECK_SIZE(PromptStreak, 40);

// Speed, acceleration, angle and the panel's position must be in the record before state 1 runs,
// because the steps only adjust them. The header takes 56 bytes and ten streaks of 40 bring the
// size to 456.
struct ChoicePromptWork {
  uint8_t unused_0[4];
  be<uint32_t> player;
  be<uint32_t> state;
  uint8_t unused_12[4];
  be<int32_t> backdrop_alpha;
  be<int32_t> panel_alpha;
  be<int32_t> glow_alpha;
  be<int32_t> phase;
  be<int32_t> choice;
  be<int32_t> speed;
  be<int32_t> acceleration;
  be<uint32_t> angle;
  be<int32_t> x, y;
  PromptStreak streaks[kStreaks];
};
XRT_CHECK_OFFSET(ChoicePromptWork, streaks, 56);
XRT_CHECK_SIZE(ChoicePromptWork, 456);

// The usual path is kWaiting, kFadingIn, kMoving. The prompt's state 3 forces every streak to
// kFadingOut, which ends in kIdle.
enum StreakState : uint32_t { kWaiting, kFadingIn, kFadingOut, kIdle, kMoving };

// How a drawn sprite's header changes.
enum class Mask : uint32_t {
  kBlendB = 0x02230000,
  kBlendA = 0x02210000,
  kBlendBMirrored = 0x06230000,
  kBlendAMirrored = 0x06210000,
  kPanelBase = 0x02060000,
};

int32_t Units(int32_t whole) { return whole * kUnit; }

// Holds what differs between the two prompts; everything else is common code.
struct Routine {
  uint32_t first_label, second_label;
  DataSymbol streak_bases;
  bool arms_event;
};

// Built afresh on each run around references, so anything that must last until the next frame
// belongs in the work record.
class Prompt {
 public:
  Prompt(GuestContext& c, ChoicePromptWork& w) : c_(c), w_(w) {}

  // One state step; false when the prompt has ended.
  bool Step(const Routine& routine);
  void Draw(const Routine& routine);

 private:
  // Draws the sprite and applies the mask; the command or 0.
  uint32_t Sprite(uint32_t id, int32_t x, int32_t y, Mask mask, int32_t alpha,
                  uint32_t level = kLevel) {
    const uint32_t shifted = id == kBackdropTile ? id : id + Build().prompt_sprite_shift;
    const uint32_t r = DrawSpriteById(c_, shifted, x, y, level);
    // Without a command there is no header to change and nothing to count, so callers must expect
    // 0.
    if (r == 0) return 0;
    be<uint32_t>& header = *gp<be<uint32_t>>(r);
    // Only the low eight bits of the alpha are used, placed in bits 8 to 15: 192 becomes 0xC000.
    // The panel base takes no alpha and is darkened through its colour instead.
    const uint32_t blend =
        mask == Mask::kPanelBase ? 0 : (static_cast<uint32_t>(alpha) & 0xFF) << 8;
    header = header.get() | static_cast<uint32_t>(mask) | blend;
    be<uint32_t>& tally = Word(c_, sym::FrameTallies, kSpriteTally);
    tally = tally.get() + 1;
    return r;
  }
  void Colour(uint32_t r, uint32_t colour) {
    // Accepts the 0 of a sprite that was not drawn, so the result of Sprite can be passed straight
    // in.
    if (r) *gp<be<uint32_t>>(r + kColourWord) = colour;
  }
  bool StreaksVisible() const {
    for (const PromptStreak& s : w_.streaks) {
      if (s.alpha.get() != 0) return true;
    }
    return false;
  }
  void Wait();
  void MoveStreak(PromptStreak& s);
  void StepStreaks();
  void DrawStreaks(const Routine& routine);
  void DrawPanel(const Routine& routine);
  void DrawRows();
  void DrawHighlights(int32_t pulse);

  GuestContext& c_;
  ChoicePromptWork& w_;
};

int32_t FadeDown(be<int32_t>& alpha, int32_t by) {
  alpha = alpha.get() - by;
  // Stops at 0 so that a step past the end, such as 5 less 12, cannot leave a negative alpha.
  if (alpha.get() < 1) alpha = 0;
  return alpha;
}

void Prompt::Wait() {
  const int8_t player = PlayerBlock(w_.player.get())->number;
  const uint32_t repeat = Pad(c_, player).repeat;
  const uint32_t pressed = Pad(c_, player).pressed;
  bool moved = false;
  // Left wins when both directions are held. The choice is kept to 0 or 1, and moved stays false
  // at either end, so pushing against the edge makes no sound.
  if (repeat & kPadLeft) {
    w_.choice = w_.choice.get() - 1;
    if (w_.choice.get() < 0) {
      w_.choice = 0;
    } else {
      moved = true;
    }
  } else if (repeat & kPadRight) {
    w_.choice = w_.choice.get() + 1;
    if (w_.choice.get() > 1) {
      w_.choice = 1;
    } else {
      moved = true;
    }
  }
  // An expired countdown confirms whatever choice is current, just as a button does. A move made
  // on the confirming frame still counts, but its own sound is not queued.
  if ((pressed & (kPadStart | kPadBack | kPadLeftThumb)) == 0 && Word(c_, sym::CountdownExpiredWord).get() == 0) {
    if (moved) PushSoundCommandB(c_, 6, 65, 42, 240);
    return;
  }
  PushSoundCommandB(c_, 6, 66, 55, 90);
  // The first choice leaves by flying out (states 3 and 4), the second by fading in place (state
  // 5).
  if (w_.choice.get() == 0) w_.state = 3;
  if (w_.choice.get() == 1) w_.state = 5;
  Word(c_, sym::PromptChoiceWord) = 0;
  if (w_.choice.get() != 0) Word(c_, sym::PromptChoiceWord) = 1;
}

bool Prompt::Step(const Routine& routine) {
  const uint32_t a = w_.angle.get() & kAngleMask;
  switch (w_.state.get()) {
    case 0:
      w_.backdrop_alpha = w_.backdrop_alpha.get() + 8;
      // From 0, steps of 8 reach 192 in 24 frames.
      if (w_.backdrop_alpha.get() > 191) {
        w_.backdrop_alpha = 192;
        w_.state = 1;
      }
      return true;
    case 1: {
      w_.glow_alpha = w_.glow_alpha.get() + 15;
      // The speed falls before the move, and the move runs against the angle. A speed of 40 with
      // an acceleration of 4 moves by 36, 32 and so on down to 0, ten steps in all.
      const int32_t d = w_.speed.get() - w_.acceleration.get();
      w_.speed = d;
      w_.x = AddWrap(w_.x, -MulWrap(Sine(c_, a), d));
      w_.y = AddWrap(w_.y, -MulWrap(Sine(c_, a + 128), d));
      if (d <= 0) {
        w_.state = 2;
        // State 3 builds its speed up from this value, so it has to start at rest.
        w_.speed = 0;
        w_.glow_alpha = 255;
      }
      return true;
    }
    case 2:
      Wait();
      return true;
    case 3: {
      // Called on every frame spent in this state, not just the first.
      if (routine.arms_event) c_.Call(sym::ArmOneShotEvent, kArmedEvent);
      const int32_t speed = AddWrap(w_.speed, w_.acceleration);
      w_.speed = speed;
      w_.x = AddWrap(w_.x, MulWrap(Sine(c_, a), speed));
      w_.y = AddWrap(w_.y, MulWrap(Sine(c_, a + 128), speed));
      // Starting from rest, the speed reaches sixteen times the acceleration on the sixteenth
      // step.
      if (speed >= MulWrap(w_.acceleration, 16)) {
        w_.state = 4;
        // Overrides whatever each streak was doing, including those still waiting, so that all of
        // them can reach alpha 0 and let state 4 finish.
        for (PromptStreak& s : w_.streaks) s.state = kFadingOut;
      }
      return true;
    }
    case 4:
      w_.backdrop_alpha = w_.backdrop_alpha.get() - 16;
      w_.glow_alpha = w_.glow_alpha.get() - 16;
      if (w_.backdrop_alpha.get() < 1) {
        w_.backdrop_alpha = 0;
        w_.glow_alpha = 0;
        // The backdrop takes 12 steps to go from 192 to 0, while a full streak loses only 8 a step
        // and needs 24, so the prompt stays alive until the last streak is gone.
        if (!StreaksVisible()) return false;
      }
      return true;
    case 5:
      // The streaks keep their own states here, and StepStreaks still runs in Draw: one that is
      // fading in gains 8 after losing 12, for a net loss of 4.
      for (PromptStreak& s : w_.streaks) FadeDown(s.alpha, 12);
      FadeDown(w_.backdrop_alpha, 12);
      w_.panel_alpha = w_.panel_alpha.get() - 12;
      w_.glow_alpha = w_.glow_alpha.get() - 12;
      // The panel's alpha times this exit: from 255 it takes 22 steps of 12, longer than the 16
      // the backdrop needs from 192.
      if (w_.panel_alpha.get() < 1) {
        w_.panel_alpha = 0;
        w_.glow_alpha = 0;
        if (!StreaksVisible()) return false;
      }
      return true;
    default:
      return true;
  }
}

void Prompt::MoveStreak(PromptStreak& s) {
  const uint32_t a = s.angle.get() & kAngleMask;
  s.x = AddWrap(s.x, MulWrap(Sine(c_, a), s.speed));
  s.y = AddWrap(s.y, MulWrap(Sine(c_, a + 128), s.speed));
  // Past its exit side it starts again from its base.
  const bool leaves = s.angle.get() == 448 ? s.x.get() <= Units(-224) : s.x.get() >= Units(224);
  // The limit of 224 units equals the spacing of the repeats in DrawStreaks, so on a diagonal path
  // the next repeat has reached the base when the offset returns to 0, and the jump shows only by
  // any overshoot.
  if (leaves) {
    s.x = 0;
    s.y = 0;
  }
}

void Prompt::StepStreaks() {
  for (PromptStreak& s : w_.streaks) {
    switch (s.state.get()) {
      case kWaiting:
        s.delay = s.delay.get() - 1;
        // A delay of n holds the streak for n frames; 0 and 1 both let it go after one.
        if (s.delay.get() < 1) s.state = kFadingIn;
        break;
      case kFadingIn:
        MoveStreak(s);
        s.alpha = s.alpha.get() + 8;
        if (s.alpha.get() > 191) {
          s.alpha = 192;
          s.state = kMoving;
        }
        break;
      case kFadingOut:
        MoveStreak(s);
        s.alpha = s.alpha.get() - 8;
        if (s.alpha.get() < 1) {
          s.alpha = 0;
          s.state = kIdle;
        } else {
          // A second move in the same frame: a streak that is fading out travels at twice its
          // speed until its alpha runs out.
          MoveStreak(s);
        }
        break;
      case kMoving:
        MoveStreak(s);
        break;
      default:
        break;
    }
  }
}

void Prompt::DrawStreaks(const Routine& routine) {
  struct Segment {
    uint32_t id;
    int32_t k;
  };
  // The four pieces run up the diagonal 56 units apart, so together they span 224, the distance to
  // the next repeat.
  constexpr Segment kSegments[] = {{5741, 0}, {5742, 56}, {5743, 112}, {5742, 168}};
  const uint32_t bases = c_.Address(routine.streak_bases);
  for (uint32_t i = 0; i < kStreaks; ++i) {
    const PromptStreak& s = w_.streaks[i];
    // Each table entry is a pair of words, x then y: streak 3 reads its base at bytes 24 and 28.
    int32_t px = AddWrap(AddWrap(gp<be<int32_t>>(bases + 8 * i)->get(), s.x), Units(-32));
    int32_t py = AddWrap(AddWrap(gp<be<int32_t>>(bases + 8 * i + 4)->get(), s.y), Units(32));
    for (int repeat = 0; repeat < 3; ++repeat) {
      for (const Segment& segment : kSegments) {
        const int32_t x = AddWrap(px, Units(segment.k));
        const int32_t y = AddWrap(py, -Units(segment.k));
        // Pieces more than 48 units outside the 240 by 320 area are skipped, so they use no sprite
        // command and do not add to the tally.
        if (x < Units(-48) || x > Units(288) || y < Units(-48) || y > Units(368)) continue;
        Sprite(segment.id, x, y, Mask::kBlendA, s.alpha);
      }
      if (s.angle.get() == 448) {
        px = AddWrap(px, Units(224));
        py = AddWrap(py, Units(-224));
      } else {
        px = AddWrap(px, Units(-224));
        py = AddWrap(py, Units(224));
      }
    }
  }
}

void Prompt::DrawPanel(const Routine& routine) {
  const int32_t x = AddWrap(w_.x, Units(120));
  const int32_t y = w_.y;
  const int32_t alpha = w_.panel_alpha;
  // Every part is placed relative to the panel's position, so the whole panel moves as one.
  const auto at = [&](int32_t dx, int32_t dy) {
    return std::pair{AddWrap(x, Units(dx)), AddWrap(y, Units(dy))};
  };
  auto [bx, by] = at(0, 31);
  const uint32_t base = Sprite(5723, bx, by, Mask::kPanelBase, 0);
  if (alpha < 255 && base) {
    // Grey from 255 down to 128 as the panel fades in; the shifts and ORs
    // take g whole, so a panel alpha below 0 carries its high bits along.
    const uint32_t g = static_cast<uint32_t>(255 - alpha / 2);
    Colour(base, ((g << 8 | g) << 8) | g);
  }
  auto [lx, ly] = at(0, 52);
  Sprite(routine.first_label, lx, ly, Mask::kBlendB, alpha);
  Sprite(routine.second_label, lx, ly, Mask::kBlendA, alpha);
  auto [ux, uy] = at(0, 36);
  Sprite(5724, ux, uy, Mask::kBlendB, alpha, kUpperLevel);
  auto [ax, ay] = at(0, 28);
  Sprite(5745, ax, ay, Mask::kBlendB, alpha);
  auto [lx2, ly2] = at(-47, 12);
  Sprite(5746, lx2, ly2, Mask::kBlendB, alpha);
  auto [rx, ry] = at(44, 12);
  Sprite(5747, rx, ry, Mask::kBlendB, alpha);
  const bool first = w_.choice.get() == 0;
  // The same sprite, plain and mirrored, brackets the current choice: -72 and -16 around the
  // first, 8 and 80 around the second.
  auto [c1x, c1y] = at(first ? -72 : 8, 13);
  Sprite(5744, c1x, c1y, Mask::kBlendB, alpha);
  auto [c2x, c2y] = at(first ? -16 : 80, 13);
  Sprite(5744, c2x, c2y, Mask::kBlendBMirrored, alpha);
}

void Prompt::DrawRows() {
  const uint32_t n = Word(c_, sym::StageFrameCounter);
  struct Row {
    uint32_t id;
    int32_t x, dy;
    Mask mask;
  };
  constexpr Row kRows[] = {
      {5748, 102, 34, Mask::kBlendA},  {5748, 142, 34, Mask::kBlendAMirrored},
      {5749, 94, -26, Mask::kBlendA},  {5749, 150, -26, Mask::kBlendAMirrored},
      {5751, 74, -26, Mask::kBlendA},  {5751, 170, -26, Mask::kBlendAMirrored},
      {5752, 110, -82, Mask::kBlendA}, {5752, 134, -82, Mask::kBlendAMirrored},
  };
  for (uint32_t j = 0; j < 4; ++j) {
    // Four copies follow one another 3 counts apart on a cycle of 16. With n at 10 the values are
    // 10, 13, 0 and 3.
    const int32_t c = static_cast<int32_t>((n + 3 * j) & 15);
    const int32_t y = Units(211 + c);
    // Runs from 63 at c = 0 to 0 at c = 15, so a copy is invisible when it jumps back to the start
    // of its path.
    const int32_t f = (15 - c) * 63 / 15;
    const int32_t alpha = MulWrap(w_.glow_alpha, f) / 255;
    for (const Row& row : kRows) {
      Sprite(row.id, Units(row.x), AddWrap(y, Units(row.dy)), row.mask, alpha, kUpperLevel);
    }
  }
}

void Prompt::DrawHighlights(int32_t pulse) {
  const int32_t glow = w_.glow_alpha;
  const int32_t three_quarters = MulWrap(glow, 3) / 4;
  struct Highlight {
    uint32_t id;
    int32_t x, y;
    Mask mask;
    int32_t alpha;
  };
  // These repeat the sprites and x positions of DrawRows with the base held at y 212: 212 + 34 is
  // 246, 212 - 26 is 186 and 212 - 82 is 130.
  const Highlight kPairs[] = {
      {5750, 106, 186, Mask::kBlendB, three_quarters},
      {5750, 138, 186, Mask::kBlendBMirrored, three_quarters},
      {5748, 102, 246, Mask::kBlendB, glow},
      {5748, 142, 246, Mask::kBlendBMirrored, glow},
      {5749, 94, 186, Mask::kBlendB, glow},
      {5749, 150, 186, Mask::kBlendBMirrored, glow},
      {5751, 74, 186, Mask::kBlendB, glow},
      {5751, 170, 186, Mask::kBlendBMirrored, glow},
      {5752, 110, 130, Mask::kBlendB, glow},
      {5752, 134, 130, Mask::kBlendBMirrored, glow},
  };
  for (const Highlight& h : kPairs) Sprite(h.id, Units(h.x), Units(h.y), h.mask, h.alpha);
  constexpr uint32_t kDimRed = 0x00401010;
  // Each sprite is drawn three times: a dark red copy set off by 2 units each way, then two copies
  // on the same spot at half the glow and at the pulse.
  for (const auto& [id, y] : {std::pair{5753u, 208}, std::pair{5754u, 160}}) {
    Colour(Sprite(id, Units(124), Units(y), Mask::kBlendB, 3 * (glow / 4)), kDimRed);
    Sprite(id, Units(122), Units(y + 2), Mask::kBlendA, glow / 2);
    Sprite(id, Units(122), Units(y + 2), Mask::kBlendA, pulse);
  }
}

void Prompt::Draw(const Routine& routine) {
  // Eight columns by ten rows of 32-unit tiles cover 256 by 320; tile 13 lands at (160, 32).
  for (int32_t i = 0; i < 80; ++i) {
    const uint32_t r = Sprite(kBackdropTile, Units(i % 8 * 32), Units(i / 8 * 32), Mask::kBlendB,
                              w_.backdrop_alpha);
    if (r == 0) continue;
    // The tile is placed by its corner.
    Colour(r, 0);
    *gp<be<uint32_t>>(r + 4) = gp<be<uint32_t>>(r + 12)->get();
    *gp<be<uint32_t>>(r + 8) = gp<be<uint32_t>>(r + 16)->get();
  }
  // Steps before drawing, so this frame shows the new positions and alphas.
  StepStreaks();
  DrawStreaks(routine);
  DrawPanel(routine);
  // Up to the choice the phase cycles through 256 in steps of 4, which takes 64 frames; afterwards
  // it runs down to 0 and stays there, so the pulse settles.
  if (static_cast<int32_t>(w_.state.get()) < 3) {
    w_.phase = (w_.phase.get() + 4) & 255;
  } else {
    w_.phase = w_.phase.get() - 16;
    if (w_.phase.get() <= 0) w_.phase = 0;
  }
  // Shifting left as unsigned avoids signed overflow, and the signed shift right keeps the sign. A
  // sine of 4096 gives 128, and 8192 gives 256, which the cap brings to 255.
  int32_t pulse = static_cast<int32_t>(static_cast<uint32_t>(Sine(c_, w_.phase.get())) << 4) >> 9;
  if (pulse >= 255) pulse = 255;
  DrawRows();
  DrawHighlights(pulse);
}

void RunPrompt(GuestContext& c, uint32_t serial, const Routine& routine) {
  const gp<EventNode> node(FindEventNode(c, serial));
  // Only active events are run; without one there is no work record.
  if (!node) return;
  Prompt prompt(c, *gp<ChoicePromptWork>(node->argument.get()));
  // The frame that ends the prompt draws nothing, and the work record is not used after the call.
  if (!prompt.Step(routine)) {
    CallTableEntryRoutine(c, serial);
    return;
  }
  prompt.Draw(routine);
}

void ChoicePromptRoutineA(GuestContext& c, uint32_t serial) {
  RunPrompt(c, serial, {5716, 5717, sym::StreakBaseTableA, false});
}

void ChoicePromptRoutineB(GuestContext& c, uint32_t serial) {
  // The second prompt takes the arming of the event from the build's settings; the first never
  // arms it.
  RunPrompt(c, serial, {5735, 5736, sym::StreakBaseTableB, Build().prompt_b_arms_event});
}

}  // namespace

XRT_GUEST_ROUTINE(sym::ChoicePromptRoutineA, ChoicePromptRoutineA);
XRT_GUEST_ROUTINE(sym::ChoicePromptRoutineB, ChoicePromptRoutineB);

}  // namespace orvane::module
