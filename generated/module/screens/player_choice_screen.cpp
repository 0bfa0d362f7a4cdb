// The player choice screen's start and its state: the countdown, a second
// player joining, the screen's states, each player's state and input, and
// the cursor steps that its drawing pass runs.
#include <cstddef>
#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/events/event_scheduler.h"
#include "generated/module/input/pad_state.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/screens/player_choice_screen.h"
#include "generated/module/stage/stage_sequencer.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace player_choice {

// Runs a screen on which up to two players pick entry 0 or entry 1. The start clears the one
// shared work area, winds out the slide records and puts the frame routine into the event node.
// Each frame then goes from countdown to flashes, joining, screen state, fades and slides, and
// ends in the drawing. That order matters: a time-up raised by the countdown reaches the players'
// input within the same frame, unless a join has just cancelled it. The cursor steps at the end
// work on what the input left in the player records.
constexpr int32_t kPixel = 0x10000;
// Serves both as the number of counts and as the frame reload of each count, so a change here acts
// on the total time twice.
constexpr int32_t kCountdownStart = 60;
constexpr int32_t kOpaque = 255;
constexpr int32_t kFlashFall = 8;
constexpr int32_t kFadeRise = 4;
constexpr int32_t kHighlightStep = 8;
constexpr int32_t kChoosingPhaseStep = 6, kLeavingPhaseStep = 64;
constexpr int32_t kBlinkStep = 6, kLeavingBlinkStep = 96;
constexpr int32_t kMoveAngleStep = 12, kMoveEnd = 128;
constexpr int32_t kRepeatDelay = 12;
constexpr int32_t kSlideOutDelay = 16;
constexpr int32_t kTrailAlpha = 255;
constexpr uint32_t kLastEntry = 1;
// Up moves the cursor by a positive offset, so the entry below has a negative one: before the
// origin is added, the cursor's y is 172 pixels at entry 0 and 172 - 96 = 76 at entry 1.
constexpr int32_t kSecondEntryOffset = -96 * kPixel;
constexpr uint32_t kSoundSlot = 6;

// The order of the values is part of the logic: the countdown runs for every state up to kChoosing
// and stops for all later ones.
enum ScreenState : int32_t {
  kSetUp = 0,
  kIntroWait = 1,
  kSlideInWait = kChoiceSlideInWait,
  kSettle = 3,
  kChoosing = 4,
  kOutro = kChoiceOutro,
  kOutroWait = 6,
  kFinished = 7,
};

// These are compared by size as well as by name: input needs at least kPlayerNudge, the slow blink
// lasts below kPlayerConfirmed, and a player holds the screen open while below kPlayerOut.
enum PlayerState : int32_t {
  kPlayerSetUp = kChoicePlayerSetUp,
  kPlayerEnter = 1,
  kPlayerNudge = 2,
  kPlayerSettle = 3,
  kPlayerChoosing = 4,
  kPlayerConfirmed = kChoicePlayerConfirmed,
  kPlayerOut = kChoicePlayerOut,
};

// The buttons of a pad that move the cursor and confirm.
constexpr uint32_t kMoveUp = kPadUp, kMoveDown = kPadDown;
constexpr uint32_t kConfirmButtons = 0x70;

// How each slide-in record is wound out at the start: step count, angle,
// speed step, delay.
struct SlideSetUp {
  int32_t steps;
  uint32_t angle;
  int32_t speed_step, delay;
};
constexpr SlideSetUp kSlideSetUps[kMotionTracks] = {
    {24, 384, 10, 1},  // player 0's portrait
    {24, 128, 10, 2},  // player 1's portrait
    {16, 256, 32, 0},  // the windows
    {16, 256, 36, 1},  // the first text columns
    {16, 256, 40, 2},  // the second text columns
};

// Where each player's slide position starts, where the nudge stops it, how
// far it moves a frame and where it leaves the screen.
struct SlideLimits {
  // The sign of a step also selects the comparison with its limit, so a step and its limit must
  // point the same way from the start position.
  int32_t start, nudge_limit, nudge, out_step, out_limit;
};
constexpr SlideLimits kSlideLimits[kChoicePlayers] = {
    {-32 * kPixel, 32 * kPixel, 4 * kPixel, -2 * kPixel, -32 * kPixel},
    {256 * kPixel, 208 * kPixel, -4 * kPixel, 2 * kPixel, 272 * kPixel},
};
constexpr int32_t kCursorX[kChoicePlayers] = {68 * kPixel, 172 * kPixel};
constexpr int32_t kCursorY = 172 * kPixel;

struct Sound {
  uint32_t sound, volume, priority;
};
constexpr Sound kMoveSound = {0x41, 0x2A, 0xF0};
constexpr Sound kConfirmSound = {0x42, 0x37, 0x5A};

gp<ChoiceScreenWork> Work(const GuestContext& c) { return c.Data<ChoiceScreenWork>(sym::ChoiceScreenWork); }
be<uint32_t>& TimeUp(const GuestContext& c) { return Word(c, sym::ChoiceTimeUpFlag); }

// Gives the guest address of the first slide record, because the slide routines are called through
// the guest context and take addresses, not host pointers.
uint32_t SlidesAddress(gp<ChoiceScreenWork> w) {
  return w.address() + static_cast<uint32_t>(offsetof(ChoiceScreenWork, slides));
}

void PushSound(GuestContext& c, const Sound& s) {
  c.Call(sym::PushSoundCommandB, kSoundSlot, s.sound, s.volume, s.priority);
}

void StartSlide(MotionTrack& slide) { slide.state = kTrackWaiting; }

gp<EventNode> FindEntry(GuestContext& c, uint32_t key) {
  return gp<EventNode>(c.Call<uint32_t>(sym::FindEventNode, key));
}

void ChoiceScreenInit(GuestContext& c, uint32_t key, uint32_t game_address) {
  const gp<ChoiceScreenWork> w = Work(c);
  // Zero is a meaningful start for the whole area: the screen and both players are in their set-up
  // states, entry 0 is selected, all trails are free, and flashes and fades are at their lowest.
  std::memset(w.get(), 0, sizeof(ChoiceScreenWork));

  const GameBlock game(game_address);
  w->player_mode = game->player_mode.get();
  w->countdown = kCountdownStart;
  w->countdown_reload = kCountdownStart;
  w->countdown_frames = kCountdownStart;
  for (uint32_t i = 0; i < kChoicePlayers; ++i) game.player(i)->pick = 0;

  for (uint32_t k = 0; k < kMotionTracks; ++k) {
    const SlideSetUp& s = kSlideSetUps[k];
    c.Call(sym::InitMotionTrack, SlidesAddress(w) + k * static_cast<uint32_t>(sizeof(MotionTrack)), s.steps,
           s.angle, s.speed_step, s.delay);
  }

  // Ending the entry later runs only the empty routine.
  if (const gp<EventNode> node = FindEntry(c, key); node) {
    node->end_routine = c.Address(sym::EmptyRoutineChoiceScreen);
    node->end_argument = w.address();
  }
  if (const gp<EventNode> node = FindEntry(c, key); node) {
    // The node stops naming this start, which would clear the work area again if it ran once more.
    node->routine = c.Address(sym::ChoiceScreenFrame);
  }
}

// The countdown runs while the players can still be choosing; it gives the
// phase step of the frame.
int32_t StepCountdown(const GuestContext& c, ChoiceScreenWork& w) {
  if (w.state.get() > kChoosing) return kLeavingPhaseStep;
  if (w.countdown.get() != 0) {
    w.countdown_frames = SubWrap(w.countdown_frames, 1);
    // The reload happens below zero, not at zero, so one count lasts 61 frames: 60 falls to 0 in
    // 60 frames and the 61st makes it -1. All 60 counts take 60 x 61 = 3660 frames, the intro
    // included.
    if (w.countdown_frames.get() < 0) {
      w.countdown = SubWrap(w.countdown, 1);
      w.countdown_frames = w.countdown_reload.get();
      if (w.countdown.get() <= 0) {
        TimeUp(c) = 1;
        w.countdown = 0;
      }
    }
  }
  // The count is published only while it can still run, so the sequencer block keeps the last
  // value once the screen is leaving.
  SequencerBlockOf(c)->counter = static_cast<uint32_t>(w.countdown.get());
  return kChoosingPhaseStep;
}

// Takes 8 off each lit flash and stops at zero: 255 falls to 7 in 31 frames and to 0 in the 32nd.
// It runs before anything in the frame sets a flash, so a new one is drawn at its full 255.
void LowerFlashes(ChoiceScreenWork& w) {
  for (be<int32_t>& flash : w.flash) {
    if (flash.get() == 0) continue;
    const int32_t level = flash.get() - kFlashFall;
    flash = level <= 0 ? 0 : level;
  }
}

// A second player joining a one-player choice restarts the countdown and
// brings the other portrait in, once.
void JoinSecondPlayer(const GuestContext& c, ChoiceScreenWork& w, const GameBlock& game) {
  if (w.player_mode.get() != 1 || !game.player(0).present() || !game.player(1).present()) return;
  // Clearing the flag before the players' input runs keeps a time-up of this very frame from
  // confirming the newcomer at once.
  TimeUp(c) = 0;
  w.countdown_reload = kCountdownStart;
  w.countdown_frames = kCountdownStart;
  w.countdown = kCountdownStart;
  // Leaving mode 1 is what makes the join happen once, and it also ends the rule that one player's
  // pick counts for both.
  w.player_mode = 2;
  for (uint32_t i = 0; i < kChoicePlayers; ++i) {
    MotionTrack& portrait = w.slides[kPortraitSlide0 + i];
    // A portrait that has already been started is left alone, so the first player's does not slide
    // in or flash again.
    if (portrait.state.get() != kTrackSetUp) continue;
    StartSlide(portrait);
    w.flash[WindowFlash(i)] = kOpaque;
    w.flash[PlayerFlash(i)] = kOpaque;
  }
}

// Moves a player on by at most one state a frame. It never leaves kPlayerChoosing by itself; only
// a confirmation in TakeInput does that.
void StepPlayerState(ChoiceScreenWork& w, uint32_t i) {
  ChoicePlayerRecord& p = w.players[i];
  const SlideLimits& limits = kSlideLimits[i];
  switch (p.state.get()) {
    case kPlayerSetUp:
      p.state = kPlayerEnter;
      w.flash[PlayerFlash(i)] = kOpaque;
      p.slide_position = limits.start;
      break;
    case kPlayerEnter:
      p.state = kPlayerNudge;
      break;
    case kPlayerNudge: {
      // One nudge only: the state moves on whether or not the limit was reached.
      p.state = kPlayerSettle;
      const int32_t position = AddWrap(p.slide_position, limits.nudge);
      const bool past = limits.nudge > 0 ? position >= limits.nudge_limit : position <= limits.nudge_limit;
      p.slide_position = past ? limits.nudge_limit : position;
      break;
    }
    case kPlayerSettle:
      p.state = kPlayerChoosing;
      break;
    case kPlayerConfirmed: {
      if (p.slide_out_delay.get() != 0) {
        p.slide_out_delay = SubWrap(p.slide_out_delay, 1);
        break;
      }
      // Player 0 confirming after the nudge stands at -28 pixels, so once the 16 delay frames are
      // over it passes -30 and is out at -32. Player 1 goes from 252 to 272 and needs ten such
      // steps.
      const int32_t position = AddWrap(p.slide_position, limits.out_step);
      const bool out = limits.out_step > 0 ? position >= limits.out_limit : position <= limits.out_limit;
      p.slide_position = out ? limits.out_limit : position;
      if (out) p.state = kPlayerOut;
      break;
    }
    default:
      break;
  }
}

void StartMove(ChoicePlayerRecord& p, int32_t direction) {
  p.moving = 1;
  // The selection changes at once, before the cursor has moved, and may land on -1 or 2 here; the
  // caller brings it back into range.
  p.selection = SubWrap(p.selection, direction);
  p.move_angle = 0;
  p.move_offset = 0;
  p.direction = direction;
}

// Handles a move first and a confirmation second, so pressing both in one frame confirms the entry
// just moved to.
void TakeInput(GuestContext& c, ChoiceScreenWork& w, const GameBlock& game, uint32_t i) {
  ChoicePlayerRecord& p = w.players[i];
  // While the cursor is moving nothing is read, so even a time-up waits until it lands. The repeat
  // delay does not run down in that time either, and a held button moves again only after the
  // landing and the delay.
  if (p.state.get() < kPlayerNudge || p.confirmed.get() != 0 || p.moving.get() != 0) return;
  const PlayerBlock block = game.player(i);
  const PadState& pad = Pad(c, block->number != 0 ? 1 : 0);
  const uint32_t held = pad.held;

  if (p.repeat_delay.get() != 0) p.repeat_delay = p.repeat_delay.get() > 0 ? p.repeat_delay.get() - 1 : 0;
  // A move against the end neither sounds nor animates.
  if ((held & kMoveUp) != 0 && p.repeat_delay.get() == 0) {
    StartMove(p, +1);
    if (p.selection.get() < 0) {
      p.selection = 0;
      p.moving = 0;
    }
  } else if ((held & kMoveDown) != 0 && p.repeat_delay.get() == 0) {
    StartMove(p, -1);
    if (p.selection.get() >= 2) {
      p.selection = static_cast<int32_t>(kLastEntry);
      p.moving = 0;
    }
  }
  if (p.moving.get() == 1) {
    p.repeat_delay = kRepeatDelay;
    PushSound(c, kMoveSound);
  }

  // A time-up counts as a press for every player who has not confirmed, and takes the entry
  // selected at that moment.
  if ((pad.pressed.get() & kConfirmButtons) == 0 && TimeUp(c).get() == 0) return;
  p.confirmed = 1;
  game.lead_in_started() = 1;
  const auto pick = static_cast<uint8_t>(p.selection.get());
  block->pick = pick;
  // One player picks for both.
  if (w.player_mode.get() == 1) game.player((i - 1) & 1)->pick = pick;
  p.state = kPlayerConfirmed;
  p.slide_out_delay = kSlideOutDelay;
  PushSound(c, kConfirmSound);
  w.flash[PlayerFlash(i)] = kOpaque;
}

// No player left choosing or sliding out: a player record that never started
// (an inactive player's) does not hold the screen up.
bool NoPlayerLeft(const ChoiceScreenWork& w) {
  int32_t left = 0;
  for (const ChoicePlayerRecord& p : w.players) {
    if (p.state.get() == kPlayerSetUp) continue;
    // A player who is still choosing is counted twice, here and below, which does no harm as only
    // zero matters.
    if (p.confirmed.get() == 0) ++left;
    if (p.state.get() < kPlayerOut) ++left;
  }
  return left == 0;
}

void RunPlayers(GuestContext& c, ChoiceScreenWork& w, const GameBlock& game) {
  for (uint32_t i = 0; i < kChoicePlayers; ++i) {
    if (!game.player(i).present()) continue;
    StepPlayerState(w, i);
    TakeInput(c, w, game, i);
  }
  // Must follow the loop: on the first choosing frame it is the loop that takes present players
  // out of kPlayerSetUp, and a check before it would find nobody left and end the screen.
  if (NoPlayerLeft(w)) w.state = kOutro;
}

void StepScreenState(GuestContext& c, ChoiceScreenWork& w, const GameBlock& game) {
  switch (w.state.get()) {
    case kSetUp:
      w.state = kIntroWait;
      w.timer = 32;
      break;
    case kIntroWait:
      w.timer = SubWrap(w.timer, 1);
      // This wait runs until the timer is below zero, so 32 lasts 33 frames, and 12 in the outro
      // lasts 13. The slide-in wait ends at zero, so its 24 lasts exactly 24.
      if (w.timer.get() >= 0) break;
      w.state = kSlideInWait;
      w.timer = 24;
      for (uint32_t i = 0; i < kChoicePlayers; ++i) {
        if (game.player(i).present()) StartSlide(w.slides[kPortraitSlide0 + i]);
      }
      StartSlide(w.slides[kWindowSlide]);
      StartSlide(w.slides[kColumnSlide0]);
      StartSlide(w.slides[kColumnSlide1]);
      break;
    case kSlideInWait:
      w.timer = SubWrap(w.timer, 1);
      if (w.timer.get() <= 0) w.state = kSettle;
      break;
    case kSettle:
      w.state = kChoosing;
      break;
    case kChoosing:
      RunPlayers(c, w, game);
      break;
    case kOutro:
      w.timer = 12;
      w.state = kOutroWait;
      break;
    case kOutroWait:
      w.timer = SubWrap(w.timer, 1);
      if (w.timer.get() >= 0) break;
      w.state = kFinished;
      // Reports the end of the screen once, since kFinished has no step of its own and is never
      // left.
      LeadInDone(c).player = 1;
      break;
    default:
      break;
  }
}

void RaiseFade(be<int32_t>& alpha) {
  const int32_t level = alpha.get() + kFadeRise;
  alpha = level > kOpaque ? kOpaque : level;
}

void ChoiceScreenFrame(GuestContext& c, uint32_t, uint32_t game_address) {
  ChoiceScreenWork& w = *Work(c);
  const GameBlock game(game_address);

  const int32_t step = StepCountdown(c, w);
  w.phase = AddWrap(w.phase, step) & static_cast<int32_t>(kAngleMask);
  LowerFlashes(w);
  JoinSecondPlayer(c, w, game);
  StepScreenState(c, w, game);
  RaiseFade(w.fade_a);
  RaiseFade(w.fade_b);
  c.Call(sym::UpdateMotionTracks, SlidesAddress(Work(c)));
  StepOffsetPairs(w.offsets);

  DrawChoiceScreen(c, w, game);
}

}  // namespace player_choice
}  // namespace

// Windows and cursors share this origin, so the cursors follow the windows while they slide in and
// while the offsets play.
ChoiceOrigin ChoiceScreenOrigin(const ChoiceScreenWork& w) {
  const ScaledOffsets q = ScaleOffsetPair(w.offsets);
  const MotionTrack& windows = w.slides[kWindowSlide];
  return {AddWrap(windows.x, q.a / 4), AddWrap(windows.y, q.b / 2)};
}

void CrossFadeHighlights(ChoiceScreenWork& w, const GameBlock& game) {
  using namespace player_choice;
  for (uint32_t i = 0; i < kChoicePlayers; ++i) {
    if (!game.player(i).present()) continue;
    // The selection already names the new entry when a move starts, so the highlights cross over
    // during the move. A full change takes 32 frames at 8 a frame.
    const uint32_t chosen = w.players[i].selection.get() == 0 ? 0 : 1;
    be<int32_t>& rising = w.highlight[chosen][i];
    be<int32_t>& falling = w.highlight[1 - chosen][i];
    rising = rising.get() + kHighlightStep > kOpaque ? kOpaque : rising.get() + kHighlightStep;
    falling = falling.get() - kHighlightStep < 0 ? 0 : falling.get() - kHighlightStep;
  }
}

void StepCursors(const GuestContext& c, ChoiceScreenWork& w, const GameBlock& game) {
  using namespace player_choice;
  for (uint32_t i = 0; i < kChoicePlayers; ++i) {
    ChoicePlayerRecord& p = w.players[i];
    if (p.state.get() == kPlayerSetUp) continue;
    const int32_t blink = p.state.get() < kPlayerConfirmed ? kBlinkStep : kLeavingBlinkStep;
    p.blink_phase = AddWrap(p.blink_phase, blink) & static_cast<int32_t>(kAngleMask);

    if (p.moving.get() != 0) {
      p.move_angle = AddWrap(p.move_angle, kMoveAngleStep);
      const int32_t sine = Sine(c, static_cast<uint32_t>(p.move_angle.get()));
      // A sine of 4096 gives 4096 x 1536 = 96 x 65536, exactly the 96 pixels between the entries,
      // with the direction as its sign.
      p.move_offset = MulWrap(MulWrap(p.direction.get(), sine), 3 * 512);
      if (p.move_angle.get() >= kMoveEnd) {
        p.moving = 0;
        // Until now the list offset still held the entry being left. It changes together with the
        // cleared move offset, so the cursor does not jump. With 12 added a frame, the angle
        // reaches 132 and the move ends in its 11th frame.
        p.list_offset = p.selection.get() == 0 ? 0 : kSecondEntryOffset;
        p.move_offset = 0;
      }
    }

    const ChoiceOrigin o = ChoiceScreenOrigin(w);
    p.cursor_x = AddWrap(o.x, kCursorX[i]);
    p.cursor_y = AddWrap(AddWrap(AddWrap(o.y, kCursorY), p.list_offset), p.move_offset);

    // The landing frame has already cleared the flag, so it leaves no trail.
    if (p.moving.get() == 0) continue;
    for (ChoiceTrailEntry& trail : w.trails) {
      // Both players draw from one pool, where zero alpha marks a free entry; if none is free,
      // this frame's trail is dropped.
      if (trail.alpha.get() != 0) continue;
      trail.alpha = kTrailAlpha;
      trail.kind = static_cast<int32_t>(2 * game.player(i)->kind + i);
      trail.x = p.cursor_x.get();
      trail.y = SubWrap(p.cursor_y, kPixel);
      break;
    }
  }
}

// The modules without the screen's start (those whose stage lead-in runs two
// screens) register nothing there; every module has its frame routine.
ORVANE_ROUTINE_VERSIONS(sym::ChoiceScreenInit, &BuildDescriptor::stage_lead_in,
                        &player_choice::ChoiceScreenInit, kNotBuilt);
XRT_GUEST_ROUTINE(sym::ChoiceScreenFrame, player_choice::ChoiceScreenFrame);

}  // namespace orvane::module
