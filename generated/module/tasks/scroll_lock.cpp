// The scroll lock of the composite enemy with the tinted picture A and the
// layer radius ramp after it. The lock places the enemy and holds it still
// against the playfield's drift, asks the main image for one request, waits
// for the stage to pass a mark, then runs two call sequences while the
// speeds of three stage layers shrink; when the second sequence has ended it
// starts the ramp, which turns those layers straight along the cosine and
// grows their speed from 1 to 23.
//
// Sections: [lock] [ramp]
#include "generated/module/enemies/tinted_unit_a.h"
#include "generated/module/input/play_words.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/stage/stage_control.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module::scroll_lock {
namespace {

// The three stage layers whose motion these tasks set.
constexpr uint32_t kFirstLayerOffset = 1;
constexpr uint32_t kLayerOffsetCount = 3;

// A task of the enemy's own manager without parameters; its handle, 0 when
// the pool is full.
uint32_t StartOwnTask(GuestContext& c, const TaskRun& run, CodeSymbol routine) {
  return c.Call<uint32_t>(sym::StartTask20, run.manager(), c.Address(routine), 0u);
}

// ---- [lock] -------------------------------------------------------------------

struct ScrollLockBlock {
  be<int32_t> lock_state;
  be<int32_t> lock_timer;
  uint8_t unused_8[28];
  be<int32_t> decay_countdown;
  be<int32_t> decay_period;
  be<uint32_t> watch_handle;  // the second call sequence, 0 while none
};
XRT_CHECK_OFFSET(ScrollLockBlock, decay_countdown, 36);
XRT_CHECK_SIZE(ScrollLockBlock, 48);

enum LockState : int32_t { kLockStarted = 0, kLockWaiting = 1, kLockSequences = 10, kLockEnding = 20 };

constexpr int32_t kLockX = 0x780000;   // 120.0, less the layer's x offset
constexpr int32_t kLockY = 0x2380000;  // 568.0
constexpr uint32_t kLockLayerOffset = 1;
// The enemy lies in layer 2: the stage flow's vertical scroll step of that
// layer is the drift it is held against.
constexpr uint32_t kLockScrollLayer = 2;
constexpr int32_t kRequestWait = 48;
constexpr uint32_t kLockRequest = 96;
constexpr int32_t kProgressMark = 1746;
constexpr int32_t kSequenceWait = 32;
constexpr int32_t kDecayPeriod = 48;
constexpr int32_t kFirstDecay = 52;
constexpr int32_t kDecaySlowdown = 4;
// Passing the mark notes the frame reached in the exchange block that the
// main image's play commands copy to and from the module: a checkpoint of
// the play record, set while a recording runs as the checkpoint routine
// sets one. Which of
// the 32 checkpoints it is is not given; the lock takes the last, which the
// stage marks (one per stage and segment, counted from 0) reach only in a
// sixteenth stage.
constexpr uint32_t kLockCheckpoint = 31;
// The middle one of the three layers gates the decay; they shrink in this
// order.
constexpr uint32_t kDecayGate = kFirstLayerOffset + 1;
constexpr uint32_t kDecayOrder[] = {kFirstLayerOffset, kFirstLayerOffset + 2, kFirstLayerOffset + 1};

uint32_t ScrollLockStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  return StartWorker<ScrollLockBlock>(run, sym::ScrollLockWorker, [&](gp<ScrollLockBlock> b) {
    b->lock_state = kLockStarted;
    b->lock_timer = 1;
    const gp<TintedUnitAWork> work = TintedUnitAWorkOf(owner);
    work->origin_x = SubWrap(kLockX, GameBlock::Current(c).layer_x_offset(kLockLayerOffset).get());
    work->origin_y = kLockY;
  });
}

void HoldAgainstDrift(gp<ObjectRecord> owner, gp<TintedUnitAWork> work) {
  const int32_t drift = GameBlock(owner->game_block.get()).scroll_y(kLockScrollLayer).get();
  work->origin_y = SubWrap(work->origin_y.get(), drift);
}

// Counts the timer down while it runs; true on the frame it runs out.
bool TimerRunsOut(gp<ScrollLockBlock> b) {
  if (b->lock_timer.get() == 0) return false;
  b->lock_timer = SubWrap(b->lock_timer.get(), 1);
  if (b->lock_timer.get() > 0) return false;
  b->lock_timer = 0;
  return true;
}

void Wait(GuestContext& c, gp<ScrollLockBlock> b) {
  if (TimerRunsOut(b)) c.Call<uint32_t>(sym::PostHostRequest, kLockRequest);
  if (GameBlock::Current(c).progress_word().get() <= kProgressMark) return;
  b->lock_timer = kSequenceWait;
  b->lock_state = kLockSequences;
  NotePlayCheckpoint(c, kLockCheckpoint);
}

// A speed that reaches 0 stays there.
void DecayRadii(GuestContext& c, gp<ScrollLockBlock> b) {
  const StageControlBlock& control = *c.Data<StageControlBlock>(sym::StageControlBlock);
  if (control.layers[kDecayGate].speed.get() <= 0) return;
  const int32_t countdown = SubWrap(b->decay_countdown.get(), 1);
  b->decay_countdown = countdown;
  if (countdown >= 0) return;
  b->decay_countdown = b->decay_period.get();
  for (uint32_t index : kDecayOrder) {
    const StageLayer& layer = control.layers[index];
    const int32_t speed = layer.speed.get();
    if (speed <= 0) continue;
    const int32_t shrunk = speed - 1;
    const int32_t angle = static_cast<int32_t>(layer.direction.get() & kAngleMask);
    const uint32_t a = static_cast<uint32_t>(angle);
    SetLayerPolarMotion(c, index, angle, shrunk, MulWrap(shrunk, Sine(c, a)), MulWrap(shrunk, Sine(c, a + 128)));
  }
}

uint32_t RunSequences(GuestContext& c, const TaskRun& run, gp<ScrollLockBlock> b) {
  if (TimerRunsOut(b)) {
    Word(c, sym::SequenceFlagWord) = 1;
    StartOwnTask(c, run, sym::CallSequenceStarterD);
    b->watch_handle = StartOwnTask(c, run, sym::CallSequenceStarterC);
    b->decay_period = AddWrap(b->decay_period.get(), kDecaySlowdown);
  }
  DecayRadii(c, b);
  const uint32_t watched = b->watch_handle.get();
  if (watched != 0 && c.Call<uint32_t>(sym::HasRunningTask20, run.manager(), watched) == 0) {
    b->lock_timer = 0;
    b->lock_state = kLockEnding;
  }
  return 1;
}

uint32_t ScrollLockWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  return RunWorker<ScrollLockBlock>(run, [&](gp<ScrollLockBlock> b) -> uint32_t {
    const gp<TintedUnitAWork> work = TintedUnitAWorkOf(owner);
    if (b->lock_state.get() == kLockStarted) {
      b->watch_handle = 0;
      b->decay_period = kDecayPeriod;
      b->decay_countdown = kFirstDecay;
      b->lock_timer = kRequestWait;
      b->lock_state = kLockWaiting;
    }
    switch (b->lock_state.get()) {
      case kLockWaiting:
        HoldAgainstDrift(owner, work);
        Wait(c, b);
        return 1;
      case kLockSequences:
        HoldAgainstDrift(owner, work);
        return RunSequences(c, run, b);
      case kLockEnding:
        b->lock_timer = SubWrap(b->lock_timer.get(), 1);
        if (b->lock_timer.get() >= 0) return 1;
        StartOwnTask(c, run, sym::LayerRadiusRampStarter);
        return run.End();
      default:
        return 1;
    }
  });
}

// ---- [ramp] -------------------------------------------------------------------

struct RadiusRampBlock {
  be<int32_t> ramp_state;
  be<int32_t> unused_4;
  be<int32_t> ramp_radius;
  be<int32_t> ramp_countdown;
  be<int32_t> ramp_period;
};
XRT_CHECK_SIZE(RadiusRampBlock, 20);

constexpr int32_t kRampRunning = 1;
constexpr int32_t kLastRadius = 23;
constexpr int32_t kCosineOne = 4096;

uint32_t LayerRadiusRampStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  return StartWorker<RadiusRampBlock>(run, sym::LayerRadiusRampWorker,
                                      [](gp<RadiusRampBlock> b) { b->ramp_state = 0; });
}

// Each radius stands for two frames: 1 on frames 1 and 2, ... 23 on frames
// 45 and 46, when the ramp ends.
uint32_t LayerRadiusRampWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  return RunWorker<RadiusRampBlock>(run, [&](gp<RadiusRampBlock> b) -> uint32_t {
    if (b->ramp_state.get() == 0) {
      b->ramp_radius = 1;
      b->ramp_countdown = 1;
      b->ramp_period = 1;
      b->ramp_state = kRampRunning;
    } else if (b->ramp_state.get() != kRampRunning) {
      return 1;
    }

    const int32_t radius = b->ramp_radius.get();
    for (uint32_t k = 0; k < kLayerOffsetCount; ++k) {
      SetLayerPolarMotion(c, kFirstLayerOffset + k, 0, radius, 0, MulWrap(radius, kCosineOne));
    }

    const int32_t countdown = SubWrap(b->ramp_countdown.get(), 1);
    b->ramp_countdown = countdown;
    if (countdown >= 0) return 1;
    b->ramp_radius = AddWrap(radius, 1);
    b->ramp_countdown = b->ramp_period.get();
    if (b->ramp_radius.get() <= kLastRadius) return 1;
    b->ramp_radius = kLastRadius + 1;
    return run.End();
  });
}

}  // namespace

XRT_GUEST_ROUTINE(sym::ScrollLockStarter, ScrollLockStarter);
XRT_GUEST_ROUTINE(sym::ScrollLockWorker, ScrollLockWorker);
XRT_GUEST_ROUTINE(sym::LayerRadiusRampStarter, LayerRadiusRampStarter);
XRT_GUEST_ROUTINE(sym::LayerRadiusRampWorker, LayerRadiusRampWorker);

}  // namespace orvane::module::scroll_lock
