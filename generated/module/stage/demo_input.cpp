// The demo input: while the game plays itself, each player reads the steps
// of a recording instead of its pad. Setting a replay up also restores the
// frame counter, the difficulty level and the random seed the recording
// was made with, so the replay repeats the recorded play.

#include "generated/module/stage/demo_input.h"

#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/input/pad_state.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/ambrel_mode_state.h"
#include "generated/module/stage/attract_flow.h"

namespace orvane::module {
namespace demo_input {

constexpr uint32_t kActive = 1;
constexpr uint32_t kDemoWord28 = 16;

struct DemoStep {
  be<uint16_t> frames;
  int8_t held;
  int8_t pressed;
};
XRT_CHECK_SIZE(DemoStep, 4);

// The module's recordings hold 2,046 steps each.
constexpr uint32_t kDemoSteps = 2046;

struct DemoRecording {
  be<uint32_t> last_step;  // steps 0 to this one are played
  be<uint32_t> frame_counter;
  be<uint32_t> level;
  be<uint32_t> seed;
  DemoStep steps[kDemoSteps];
};
XRT_CHECK_OFFSET(DemoRecording, steps, 16);
XRT_CHECK_SIZE(DemoRecording, 8200);

// The recordings in module data: the three segments' recordings of demo
// variants 1 and 2 (segment 2 first), then those of the other variants.
constexpr uint32_t kRecordedSegments = 3;

gp<DemoInputRecord> DemoInput(const GuestContext& c, uint32_t player) {
  return gp<DemoInputRecord>(c.Address(sym::DemoInputRecords) + player * sizeof(DemoInputRecord));
}

uint32_t RecordingFor(const GuestContext& c, uint32_t segment, uint32_t variant) {
  const bool first_variants = variant == 1 || variant == 2;
  const uint32_t index = (first_variants ? 0 : kRecordedSegments) + (kRecordedSegments - 1 - segment);
  return c.Address(sym::DemoRecordings) + index * sizeof(DemoRecording);
}

void StartDemoInputRecord(gp<DemoInputRecord> d, uint32_t block, uint32_t segment) {
  d->block = block;
  d->segment = segment;
  d->active = 0;
  d->held = 0;
  d->change = 0;
  d->last_pressed = 0;
  d->word_28 = kDemoWord28;
}

// A step's duration; none past the recording's steps.
int32_t StepFrames(const DemoRecording& s, uint32_t step) {
  return step < kDemoSteps ? s.steps[step].frames.get() : 0;
}

// Without a recording (a segment that has none, or records cleared) the
// player holds and presses nothing.
void StepDemoInput(GuestContext& c, gp<DemoInputRecord> d) {
  (void)c;
  int32_t held = 0;
  int32_t change = 0;
  const uint32_t i = d->step;
  const gp<DemoRecording> s(d->recording.get());
  if (s && i <= s->last_step.get() && i < kDemoSteps) {
    const DemoStep& step = s->steps[i];
    held = step.held;
    if (step.pressed != d->last_pressed.get()) {
      change = step.pressed;
      d->last_pressed = step.pressed;
    }
    d->frames_left = d->frames_left.get() - 1;
    if (d->frames_left.get() < 1) {
      d->step = i + 1;
      d->frames_left = StepFrames(*s, i + 1);
    }
  }
  d->held = held;
  d->change = change;
}

// Both players replay the same recording. A segment without recordings
// keeps the records' earlier recording; with none at all, nothing is
// restored from one.
void SetUpDemoPlayback(GuestContext& c) {
  const GameBlock b = GameBlock::Current(c);
  const uint32_t segment = static_cast<uint32_t>(b->stage_segment.get());
  const uint32_t variant = DemoVariant(c);
  for (uint32_t k = 0; k < kDemoPlayers; ++k) {
    const gp<DemoInputRecord> d = DemoInput(c, k);
    StartDemoInputRecord(d, b.address(), segment);
    if (segment < kRecordedSegments) d->recording = RecordingFor(c, segment, variant);
    d->step = 0;
    const gp<DemoRecording> s(d->recording.get());
    if (!s) continue;
    Word(c, sym::StageFrameCounter) = s->frame_counter.get();
    Word(c, sym::DifficultyLevel) = s->level.get();
    d->frames_left = StepFrames(*s, 0);
    Word(c, sym::RandomSeed) = s->seed.get();
  }
}

uint32_t IsDemoInputActive(GuestContext& c) { return DemoInputActive(c) ? 1 : 0; }

}  // namespace demo_input

bool DemoInputActive(const GuestContext& c) {
  return demo_input::DemoInput(c, 0)->active.get() == demo_input::kActive ||
         demo_input::DemoInput(c, 1)->active.get() == demo_input::kActive;
}

void ClearDemoInput(GuestContext& c) {
  std::memset(HostOf(c.Address(sym::DemoInputRecords)), 0,
              demo_input::kDemoPlayers * sizeof(demo_input::DemoInputRecord));
}

void ReadPlayerPad(GuestContext& c, uint32_t record, gp<be<uint32_t>> held,
                   gp<be<uint32_t>> pressed) {
  const uint32_t player = PlayerBlock(record)->number != 0 ? 1 : 0;
  if (!GameBlock::Current(c).sound_hold().get()) {
    const PadState& pad = Pad(c, player);
    *held = pad.held.get();
    *pressed = pad.pressed.get();
    return;
  }
  const gp<demo_input::DemoInputRecord> d = demo_input::DemoInput(c, player);
  demo_input::StepDemoInput(c, d);
  *held = static_cast<uint32_t>(d->held.get());
  *pressed = static_cast<uint32_t>(d->change.get());
}

XRT_GUEST_ROUTINE(sym::StepDemoInput, demo_input::StepDemoInput);
XRT_GUEST_ROUTINE(sym::ReadPlayerPad, ReadPlayerPad);
// The third character's modules set their pattern cursors up instead.
ORVANE_ROUTINE_VERSIONS(sym::SetUpDemoPlayback, &BuildDescriptor::ambrel_mode_routines, &demo_input::SetUpDemoPlayback,
                        &AmbrelSetUpPatternCursors);
XRT_GUEST_ROUTINE(sym::IsDemoInputActive, demo_input::IsDemoInputActive);
XRT_GUEST_ROUTINE(sym::ClearDemoInput, ClearDemoInput);

}  // namespace orvane::module
