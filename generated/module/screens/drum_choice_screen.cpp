// The drum choice screen's start, its header's slide-in pair and the state
// half of its frame routine: the countdown, the ten screen states, the
// players' input, the drum's turn, the sounds and the picks written into the
// game block.
#include <cstring>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/input/pad_state.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/screens/drum_choice.h"
#include "generated/module/stage/stage_sequencer.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace drum_screen {

// Runs the screen's logic over one shared DrumChoiceWork block. DrumChoiceInit clears and fills
// the block, then points the event node at DrumChoiceFrame, which counts down, steps the state,
// turns the drum, moves the header and draws last, so that the picture shows the values of the
// same frame. While choosing, the pads change the face at once and the drum follows over the next
// frames. A confirm or the end of the countdown writes the faces to the game block, and the result
// waits until the drum rests.
constexpr int32_t kOpaque = 255;
constexpr int32_t kCountFrames = 60;      // a count lasts one frame more: the counter runs to -1
constexpr int32_t kSlideStart = 192 * kDrumPixel;
// The speed grows by 2 pixels a frame, so after 13 frames the slide has covered 182 of its 192
// pixels; the 14th step overshoots and is held at 0.
constexpr int32_t kSlideInAcceleration = 2 * kDrumPixel;
constexpr int32_t kSlideOutAcceleration = kDrumPixel;
constexpr int32_t kBoostScale = 4096;
constexpr int32_t kSlideBoost = 64, kBoostFall = 2;
// The alpha passes 255 on the 43rd frame (43 * 6 = 258). The angle moves by 16 for the first 23
// frames and by 8 after that, because the step is changed only after the angle has used it.
constexpr int32_t kIntroStep = 16, kIntroSlowStep = 8, kIntroSlowAlpha = 128, kIntroRise = 6;
constexpr int32_t kIntroWait = 28;
// These timers are tested after the decrement and run to -1, so each wait ends on its 33rd frame.
constexpr int32_t kResultWait = 32, kEndWait = 32;
constexpr int32_t kPanelScrollSpeed = 16;
constexpr int32_t kFlashFall = 6, kLabelFall = 6, kSequencerFadeFall = 8;
// The repeat delay counts only while the drum is at rest, so a held button starts the next turn on
// the fourth frame after a turn ends.
constexpr int32_t kTurnStep = 8, kTurnPositionStep = 4, kRepeatDelay = 4;
constexpr uint32_t kPulseStep = 6, kFastPulseStep = 96;
constexpr int32_t kOutroMark = 3;

// The header's slide-ins: (angle, speed step, delay) of each.
struct HeaderSlide {
  uint32_t angle;
  int32_t step, delay;
};
constexpr HeaderSlide kHeaderSlides[2] = {{384, 4, 0}, {256, 2, 4}};
constexpr int32_t kSlideInSteps = 36;

// The pad bits of the screen.
constexpr uint32_t kTurnBackButton = kPadLeft, kTurnOnButton = kPadRight;
constexpr uint32_t kConfirmButtons = 0x70;

// Sounds: (command, three argument bytes).
struct DrumSound {
  uint32_t command, a, b, d;
};
constexpr DrumSound kTurnSound = {6, 0x41, 0x2A, 0xF0};
constexpr DrumSound kConfirmSound = {6, 0x42, 0x37, 0x5A};
// The result sounds by player and that player's face.
constexpr DrumSound kResultSounds[2][2] = {{{5, 0xDD, 0x5F, 0x55}, {5, 0xB5, 0x69, 0x55}},
                                           {{6, 0xDD, 0x5F, 0x55}, {6, 0xB5, 0x69, 0x55}}};

be<uint32_t>& TimeUp(const GuestContext& c) { return Word(c, sym::DrumTimeUpFlag); }

// The routine is a parameter because the turn and confirm sounds go through PushSoundCommandB and
// the result sounds through PushSoundCommand.
void Push(GuestContext& c, CodeSymbol routine, const DrumSound& sound) {
  c.Call(routine, sound.command, sound.a, sound.b, sound.d);
}

// Lowers a counter and stops it at 0: 3 lowered by 6 gives 0, not -3.
int32_t FallTo0(be<int32_t>& value, int32_t by) {
  value = SubWrap(value, by);
  if (value.get() < 0) value = 0;
  return value;
}

// The countdown's restart, at the start and as a choice begins anew.
void RestartCountdown(gp<DrumChoiceWork> w) {
  // The time-up flag is left alone here, so callers clear it themselves. The build's count must be
  // above 0, since ReadInput takes a count of 0 as a confirm.
  w->count_reload = kCountFrames;
  w->count_frames = kCountFrames;
  w->countdown = Build().drum_countdown;
}

// The other player's face of a face.
uint32_t OtherFace(int32_t face) { return static_cast<uint32_t>(face - 1) & 1; }

void InitSlideInRecord36(GuestContext& c, gp<MotionTrack> record, uint32_t angle, int32_t step,
                         int32_t delay) {
  WindMotionTrack(c, *record, kSlideInSteps, angle, step, delay);
}

// The argument must point at the first of two adjacent tracks.
void StepSlideInPair(GuestContext& c, gp<MotionTrack> first) {
  for (uint32_t i = 0; i < 2; ++i) StepMotionTrack(c, first[i], kTrackSetUp);
}

gp<EventNode> FindNode(GuestContext& c, uint32_t key) {
  return gp<EventNode>(c.Call<uint32_t>(sym::FindEventNode, key));
}

// In the common screen the first state only sets the timer; in sela_normal
// it first fades the stage sequencer's screen in.
bool FadeInFirst(GuestContext& c, gp<DrumChoiceWork> w) {
  // Returns true once the screen may move on. With the fade, the level goes from 247 down to 7
  // over 31 frames, and the 32nd sets it to 0 and lets the state advance.
  if (Build().drum_choice != DrumChoiceVersion::kFadeAndSubEntries) {
    w->fade = 0;
    return true;
  }
  w->fade = SubWrap(w->fade, kSequencerFadeFall);
  if (w->fade.get() > 0) {
    SequencerBlockOf(c)->fade_level = static_cast<int16_t>(w->fade.get());
    return false;
  }
  SequencerBlockOf(c)->fade_level = 0;
  w->fade = 0;
  return true;
}

void DrumChoiceInit(GuestContext& c, uint32_t key, uint32_t game_address) {
  const gp<DrumChoiceWork> w = DrumWork(c);
  // The clear comes first because the fields not set below rely on it: the state, the slide speed,
  // the intro alpha and the drum's angle all start from 0.
  std::memset(w.get(), 0, sizeof(DrumChoiceWork));
  const GameBlock game(game_address);

  w->game = game_address;
  RestartCountdown(w);
  // Starts at 1 even with both players present; the first frame then raises it to 2 and restarts
  // the countdown.
  w->player_mode = 1;
  w->slide = kSlideStart;
  TimeUp(c) = 0;
  w->intro_step = kIntroStep;
  w->current_player = static_cast<uint32_t>(game->current_player.get());
  if (Build().drum_choice == DrumChoiceVersion::kFadeAndSubEntries) w->fade = kOpaque;

  for (uint32_t i = 0; i < 2; ++i) {
    InitSlideInRecord36(c, gp<MotionTrack>(HeaderSlides(w).address() + i * sizeof(MotionTrack)),
                        kHeaderSlides[i].angle, kHeaderSlides[i].step, kHeaderSlides[i].delay);
  }
  // Set after the winding, so that both tracks begin in the waiting state whatever the winding
  // leaves there.
  for (MotionTrack& slide : w->header_slides) slide.state = kTrackWaiting;
  w->panel_scroll_speed = kPanelScrollSpeed;

  for (uint32_t p = 0; p < 2; ++p) {
    if (!game.player(p).present()) w->join_fade[p] = kOpaque;
  }
  w->label_alpha[1] = kOpaque;
  w->label_alpha[0] = kOpaque;

  if (const gp<EventNode> node = FindNode(c, key); node) {
    node->end_argument = w.address();
    node->end_routine = c.Address(sym::EmptyRoutineDrumChoice);
  }
  // Later calls of the node go to DrumChoiceFrame. If the key finds no node, nothing is switched.
  if (const gp<EventNode> node = FindNode(c, key); node) {
    node->routine = c.Address(sym::DrumChoiceFrame);
  }
}

// The countdown of the states before the result; the count in force.
int32_t CountDown(GuestContext& c, gp<DrumChoiceWork> w) {
  // The count starts in the intro states, before input is read. If it runs out there, the flag
  // goes up at once, and the shown face is taken on the first choosing frame.
  int32_t count = w->countdown;
  if (count != 0) {
    w->count_frames = SubWrap(w->count_frames, 1);
    if (w->count_frames.get() < 0) {
      count = SubWrap(count, 1);
      w->countdown = count;
      w->count_frames = w->count_reload.get();
      if (count <= 0) {
        w->countdown = 0;
        count = 0;
        TimeUp(c) = 1;
      }
    }
  }
  SequencerBlockOf(c)->counter = static_cast<uint32_t>(count);
  return count;
}

// The faces of the confirmed choice: player 0's face and player 1's, and
// what the build keeps beside them.
void WriteFaces(const GameBlock& game, int32_t face) {
  // Face 1 gives player 0 a 1 and player 1 a 0. Both players' blocks are written, present or not.
  const uint32_t faces[2] = {static_cast<uint32_t>(face), OtherFace(face)};
  for (uint32_t p = 0; p < 2; ++p) game.player(p)->kind = static_cast<uint8_t>(faces[p]);
  switch (Build().drum_choice) {
    case DrumChoiceVersion::kCommon:
      break;
    case DrumChoiceVersion::kFadeAndSubEntries:
      for (uint32_t p = 0; p < 2; ++p) {
        const PlayerBlock block = game.player(p);
        const int32_t number = block->number;
        // The entry at the player's number gets the player's face and the other entry the opposite
        // one: for number 0, (0 - 1) & 1 selects entry 1.
        block.sub_entry_face(static_cast<uint32_t>(number)) = faces[p];
        block.sub_entry_face(static_cast<uint32_t>(number - 1) & 1) = 1 - faces[p];
        block->pick = 0;
      }
      break;
    case DrumChoiceVersion::kPicks:
      game.player(0)->pick = face != 0 ? 1 : 0;
      game.player(1)->pick = face != 0 ? 0 : 1;
      break;
  }
}

void ReadInput(GuestContext& c, gp<DrumChoiceWork> w, const GameBlock& game, int32_t count) {
  const bool active[2] = {game.player(0).present(), game.player(1).present()};
  uint32_t held = 0, pressed = 0;
  for (uint32_t p = 0; p < 2; ++p) {
    if (!active[p]) continue;
    const PadState& pad = Pad(c, p);
    // With input on both pads in one frame, player 1 is recorded; with none, the earlier value
    // stays.
    if ((pad.held.get() | pad.pressed.get() | pad.repeat.get()) != 0) w->last_pad = static_cast<int32_t>(p);
  }
  for (uint32_t p = 0; p < 2; ++p) {
    if (!active[p]) continue;
    // The pads of the active players are merged, so either player can turn the drum or confirm.
    held |= Pad(c, p).held.get();
    pressed |= Pad(c, p).pressed.get();
  }

  if (w->turning.get() == 0) {
    if (w->repeat_delay.get() != 0) FallTo0(w->repeat_delay, 1);
    // Tested again after the fall, so the frame that brings the delay to 0 already accepts a turn.
    if (w->repeat_delay.get() == 0) {
      if ((held & kTurnBackButton) != 0) {
        w->turning = 1;
        // With two faces, both buttons select the other face and differ only in the drum's
        // direction. Face 0 goes to -1 and wraps to 1.
        w->face = w->face.get() - 1;
        if (w->face.get() < 0) w->face = 1;
        w->turn_direction = 0;
        w->repeat_delay = kRepeatDelay;
        Push(c, sym::PushSoundCommandB, kTurnSound);
      } else if ((held & kTurnOnButton) != 0) {
        w->turning = 1;
        w->turn_direction = 1;
        w->face = w->face.get() + 1;
        if (w->face.get() > 1) w->face = 0;
        w->repeat_delay = kRepeatDelay;
        Push(c, sym::PushSoundCommandB, kTurnSound);
      }
    }
  }

  // A confirm, or the countdown's end, takes the face shown, even mid-turn.
  if ((pressed & kConfirmButtons) != 0 || count == 0) {
    // A turn begun earlier in this same call has already changed the face, so the new face is the
    // one written.
    WriteFaces(game, w->face);
    w->state = kDrumConfirmed;
    Push(c, sym::PushSoundCommandB, kConfirmSound);
  }
}

// Once the drum rests: the result sounds of the active players, the player
// mode for the stages, and the result's flashes.
void ShowResult(GuestContext& c, gp<DrumChoiceWork> w, const GameBlock& game) {
  // TurnDrum clears the turning flag after the state step, so the result comes on the frame after
  // the drum stops.
  if (w->turning.get() != 0) return;
  const uint32_t faces[2] = {static_cast<uint32_t>(w->face.get()) & 1, OtherFace(w->face)};
  for (uint32_t p = 0; p < 2; ++p) {
    if (game.player(p).present()) Push(c, sym::PushSoundCommand, kResultSounds[p][faces[p]]);
  }
  w->state = kDrumShowResult;
  TimeUp(c) = 0;
  GameBlock(w->game)->player_mode = w->player_mode.get();
  RestartCountdown(w);
  w->timer = kResultWait;
  // The panel flash has already had its fall for this frame, so it begins at the full 255.
  w->panel_flash = kOpaque;
  w->flash = kOpaque;
}

// One step of the screen state; false when the screen has ended its entry.
bool StepState(GuestContext& c, gp<DrumChoiceWork> w, const GameBlock& game, uint32_t key, int32_t count) {
  switch (w->state.get()) {
    case kDrumStart:
      if (!FadeInFirst(c, w)) break;
      w->timer = kIntroWait;
      w->state = kDrumIntroWait;
      break;
    case kDrumIntroWait:
      if (w->timer.get() != 0) {
        w->timer = SubWrap(w->timer, 1);
        break;
      }
      w->state = kDrumIntroSpin;
      // The first spin step is taken on the frame that ends the wait.
      [[fallthrough]];
    case kDrumIntroSpin:
      w->intro_angle = AddWrap(w->intro_angle, w->intro_step) & 0x1FF;
      if (w->intro_alpha.get() >= kIntroSlowAlpha) w->intro_step = kIntroSlowStep;
      w->intro_alpha = AddWrap(w->intro_alpha, kIntroRise);
      if (w->intro_alpha.get() > kOpaque) {
        w->intro_alpha = kOpaque;
        w->timer = 0;
        w->state = kDrumSlideIn;
      }
      break;
    case kDrumSlideIn:
      w->slide_speed = AddWrap(w->slide_speed, kSlideInAcceleration);
      w->slide = SubWrap(w->slide, w->slide_speed);
      if (w->slide.get() <= 0) {
        w->slide = 0;
        w->flash = kOpaque;
        w->state = kDrumReady;
      }
      break;
    case kDrumReady:
      w->state = kDrumChoosing;
      break;
    case kDrumChoosing:
      ReadInput(c, w, game, count);
      break;
    case kDrumConfirmed:
      ShowResult(c, w, game);
      break;
    case kDrumShowResult:
      w->timer = SubWrap(w->timer, 1);
      if (w->timer.get() >= 0) break;
      // The slide-in left its last speed here, and the slide-out must build up from rest.
      w->slide_speed = 0;
      w->state = kDrumSlideOut;
      w->outro_mark = kOutroMark;
      LeadInDone(c).drum = 1;
      w->slide_boost = kSlideBoost;
      break;
    case kDrumSlideOut:
      w->slide_speed = AddWrap(w->slide_speed, kSlideOutAcceleration);
      // The boost is added before it falls, so it contributes 64, 62 and so on to 2 over 32
      // frames, while the speed itself keeps growing.
      w->slide = AddWrap(w->slide, AddWrap(w->slide_speed, MulWrap(w->slide_boost, kBoostScale)));
      FallTo0(w->slide_boost, kBoostFall);
      if (w->slide.get() > kSlideStart) {
        w->timer = kEndWait;
        w->state = kDrumEnding;
      }
      break;
    case kDrumEnding:
      w->timer = SubWrap(w->timer, 1);
      if (w->timer.get() >= 0) break;
      w->fade = kOpaque;
      c.Call(sym::EndFrameCallback, key);
      // Tells DrumChoiceFrame to skip the turn, the header and the drawing now that the entry has
      // ended.
      return false;
    default:
      break;
  }
  return true;
}

// A turn moves the drum by 8 a frame and its turn position by 4 toward the
// selected face's rest; it lasts 32 frames, half a turn of the drum.
void TurnDrum(gp<DrumChoiceWork> w) {
  // Adding 504 under the mask steps back by 8: 0 becomes 504, then 496. The angle stays within 0
  // to 511, and 32 steps either way lead from 0 to 256.
  const int32_t step = w->turn_direction.get() != 0 ? kTurnStep : 512 - kTurnStep;
  w->drum_angle = AddWrap(w->drum_angle, step) & 0x1FF;
  // The selected face decides which way the position moves, not the drum's direction. The face
  // cannot change during a turn, so each turn runs to its end.
  if (w->face.get() != 0) {
    w->turn_position = AddWrap(w->turn_position, kTurnPositionStep);
    if (w->turn_position.get() >= kDrumFaceTurn) {
      w->turn_position = kDrumFaceTurn;
      w->turning = 0;
    }
  } else {
    w->turn_position = SubWrap(w->turn_position, kTurnPositionStep);
    if (w->turn_position.get() <= 0) {
      w->turn_position = 0;
      w->turning = 0;
    }
  }
}

void DrumChoiceFrame(GuestContext& c, uint32_t key, uint32_t game_address) {
  const gp<DrumChoiceWork> w = DrumWork(c);
  const GameBlock game(game_address);

  int32_t count = w->countdown;
  uint32_t pulse_step = kFastPulseStep;
  // From the result on, the countdown stands still and the pulse runs 16 times as fast.
  if (w->state.get() < kDrumShowResult) {
    count = CountDown(c, w);
    pulse_step = kPulseStep;
  }
  w->pulse_phase = static_cast<int32_t>((static_cast<uint32_t>(w->pulse_phase.get()) + pulse_step) & 0x1FF);
  if (w->panel_flash.get() != 0) FallTo0(w->panel_flash, kFlashFall);

  // A second player who joins restarts the countdown, once.
  if (w->player_mode.get() == 1 && game.player(0).present() && game.player(1).present()) {
    // Leaving 1 is what makes the restart happen only once.
    w->player_mode = 2;
    TimeUp(c) = 0;
    RestartCountdown(w);
  }

  if (static_cast<uint32_t>(w->state.get()) <= static_cast<uint32_t>(kDrumEnding) &&
      !StepState(c, w, game, key, count)) return;

  // Tested after the state step, so the labels begin to fade on the same frame the slide-out is
  // entered; from 255 they take 43 frames.
  if (w->state.get() >= kDrumSlideOut) {
    for (be<int32_t>& alpha : w->label_alpha) FallTo0(alpha, kLabelFall);
  }
  // A turn begun by this frame's input takes its first step here, so the frame of the press is the
  // first of the 32.
  if (w->turning.get() != 0) TurnDrum(w);
  StepSlideInPair(c, HeaderSlides(w));

  DrawDrumChoiceFrame(c, w);
}

}  // namespace drum_screen
}  // namespace

XRT_GUEST_ROUTINE(sym::DrumChoiceInit, drum_screen::DrumChoiceInit);
// DrumChoiceFrame is reached through the address stored in the event node, so its arguments, the
// key and the game address, must keep their order.
XRT_GUEST_ROUTINE(sym::DrumChoiceFrame, drum_screen::DrumChoiceFrame);
XRT_GUEST_ROUTINE(sym::InitSlideInRecord36, drum_screen::InitSlideInRecord36);
XRT_GUEST_ROUTINE(sym::StepSlideInPair, drum_screen::StepSlideInPair);

}  // namespace orvane::module
