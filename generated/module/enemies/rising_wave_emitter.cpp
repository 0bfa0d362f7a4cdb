// The rising wave emitter: an invisible object that, while the stage
// advances, starts objects from the bottom edge at one of seven columns,
// aimed upward with a little spread, at a rate that rises in three stages,
// and leaves once the stage has advanced far enough.
#include <cstdint>

#include "generated/module/enemies/class_set_up.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

struct WaveEmitterWork {
  be<uint32_t> stage;         // 0 to 3
  be<int32_t> emit_timer;     // frames until the next emission
  be<int32_t> emit_period;    // the timer's reload value
};
XRT_CHECK_SIZE(WaveEmitterWork, 12);

// The start-parameter block of an emitted object.
struct WaveStartBlock {
  uint8_t unused_0[12];
  be<int32_t> speed;
  be<uint32_t> heading;
  be<uint32_t> priority;
  uint8_t unused_24[20];
};
XRT_CHECK_OFFSET(WaveStartBlock, speed, 12);
XRT_CHECK_SIZE(WaveStartBlock, 44);

constexpr int32_t kWaveFirstPeriod = 16;
// Each stage moves on once the progress word reaches its threshold, with the
// emission period of the next stage; past the last one the emitter leaves.
struct WaveStageStep {
  int32_t threshold;
  int32_t period;
};
constexpr WaveStageStep kWaveStages[] = {{272, 3}, {280, 3}, {336, 6}};
constexpr uint32_t kWaveLastStage = 3;
constexpr int32_t kWaveLeaveProgress = 392;

constexpr uint32_t kWaveColumns = 7;
constexpr uint32_t kWaveColumnShift = 19;  // a column entry counts units of 8 pixels
constexpr uint32_t kWaveKind = 51;
constexpr int32_t kWaveStartY = 320 * kUnit;
constexpr uint32_t kWaveSpeedSpread = 20;
constexpr int32_t kWaveSlowestSpeed = 24;
constexpr uint32_t kWaveHeadingSteps = 16;
constexpr uint32_t kWaveFirstHeading = 224, kWaveHeadingStep = 4;
constexpr uint32_t kWavePriority = 138;

int32_t WaveDraw(GuestContext& c, uint32_t n) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); }

// The stage schedule: true when the emitter has left.
bool StepWaveStage(GuestContext& c, gp<ObjectRecord> object, WaveEmitterWork& w, int32_t progress) {
  const uint32_t stage = w.stage;
  if (stage < kWaveLastStage) {
    if (progress >= kWaveStages[stage].threshold) {
      w.stage = stage + 1;
      w.emit_period = kWaveStages[stage].period;
    }
  } else if (stage == kWaveLastStage && progress >= kWaveLeaveProgress) {
    c.Call(sym::EnlistObject, object);
    return true;
  }
  return false;
}

}  // namespace

void Unit28_211Init(GuestContext& c, gp<ObjectRecord> object) {
  const gp<WaveEmitterWork> work(TakeWorkOrLeave(c, object, static_cast<uint32_t>(sizeof(WaveEmitterWork)),
                                                 sym::Unit28_211_Init));
  if (!work) return;
  work->emit_timer = 0;
  work->emit_period = kWaveFirstPeriod;
  object->update = c.Address(sym::Unit28_211_Update);
  object->release = c.Address(sym::EmptyRoutineWaveEmitter);
}

void Unit28_211Update(GuestContext& c, gp<ObjectRecord> object) {
  WaveEmitterWork& w = *gp<WaveEmitterWork>(object->work_address);
  if (StepWaveStage(c, object, w, GameBlock::Current(c).progress_word())) return;

  w.emit_timer = SubWrap(w.emit_timer, 1);
  if (w.emit_timer >= 0) return;
  w.emit_timer = w.emit_period;
  // The column is drawn whether or not anything is emitted.
  const uint32_t column = (AdvanceRandomSeed(c) >> 16) % kWaveColumns;
  if (Word(c, sym::SpawnVetoWord) != 0) return;

  const int32_t speed = AddWrap(WaveDraw(c, kWaveSpeedSpread), kWaveSlowestSpeed);
  const uint32_t heading = kWaveFirstHeading + kWaveHeadingStep * static_cast<uint32_t>(WaveDraw(c, kWaveHeadingSteps));
  const int32_t x = static_cast<int32_t>((Word(c, sym::WaveEmitterColumns, column).get() >> 16) << kWaveColumnShift);
  StackFrame frame(c.ctx, c.base, sizeof(WaveStartBlock));
  const gp<WaveStartBlock> block = frame.Alloc<WaveStartBlock>();
  block->speed = speed;
  block->heading = heading;
  block->priority = kWavePriority;
  c.Call<uint32_t>(sym::StartListedObject, kWaveKind, x, kWaveStartY, block.address());
}

XRT_GUEST_ROUTINE(sym::Unit28_211_Init, Unit28_211Init);
XRT_GUEST_ROUTINE(sym::Unit28_211_Update, Unit28_211Update);

}  // namespace orvane::module
