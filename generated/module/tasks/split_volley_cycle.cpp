// The split-and-volley cycle of the composite enemy with two side parts:
// the split phase sends the side parts out to either side and runs a side
// emitter on each for 160 frames; the volley phase starts the centre
// emitter, fires one pair of side volleys and, once both have ended, stops
// the centre emitter and hands back to the split phase 96 frames later. The
// two phases alternate without end, each a starter and a worker on the
// owner's 5-pool.
//
// Countdowns are lowered and stored first; a state acts on the frame on
// which the new value is 0 or less, so a countdown of N acts on the N-th
// frame after it was set.
//
// A routine that finds the task memory full writes nothing and ends its
// task; a worker is only installed with its block.
#include "generated/module/composites/composite_part_entry.h"
#include "generated/module/tasks/phase_task.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace split_volley_cycle {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

struct SplitBlock {
  be<int32_t> state;
  be<int32_t> countdown;
  be<uint32_t> emitters[2];
};
XRT_CHECK_SIZE(SplitBlock, 16);

struct VolleyBlock {
  be<int32_t> state;
  be<int32_t> countdown;
  be<int32_t> volley_countdown;
  be<int32_t> volley_spacing;
  be<int32_t> volleys_left;
  uint8_t unused_20[4];
  be<uint32_t> volleys[2];  // side 0, side 1
  be<uint32_t> volley_count;
  be<uint32_t> centre_emitter;
  be<uint32_t> stop_sent;
};
XRT_CHECK_OFFSET(VolleyBlock, volleys, 24);
XRT_CHECK_OFFSET(VolleyBlock, centre_emitter, 36);
XRT_CHECK_SIZE(VolleyBlock, 44);

constexpr int32_t kPointX = 0x780000, kPointY = 0x1680000;
constexpr uint32_t kMoveSpeed = 4;
constexpr int32_t kSideReach = 0x640000;  // 100.0 out and up
constexpr int32_t kSidePartSpeed = 8, kSidePartPacing = 4;

struct CyclePhase : PhaseTask {
  CyclePhase(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle)
      : PhaseTask{c, gp<ObjectRecord>(owner), gp<TaskManager>(manager), handle} {}

  gp<CompositePartArea> area() const { return CompositePartAreaOf(owner); }
  void MoveToPoint() const { MoveOwner(sym::StartMainTaskMoveToC, kMoveSpeed, kPointX, kPointY); }
  bool Running30(uint32_t task) const { return c.Call<uint32_t>(sym::FindTaskIndex30, manager, task) == 1; }
  void Signal30(uint32_t task) const { c.Call<uint32_t>(sym::IsTaskRunning30, manager, task); }
  // Orders side part `n` out to (x, y).
  void SendSidePart(uint32_t n, int32_t x, int32_t y) const {
    CompositePartEntry& part = area()->parts[n];
    part.move_speed = kSidePartSpeed;
    part.mode = 0;
    part.target_x = x;
    part.target_y = y;
    part.move_pacing = kSidePartPacing;
  }
};

// Lowers the countdown, stored also below 0; true once it is 0 or less.
bool CountedDown(be<int32_t>& countdown) {
  countdown = SubWrap(countdown.get(), 1);
  return countdown.get() <= 0;
}

uint32_t StartSplitPhase(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const CyclePhase p(c, owner, manager, handle);
  const gp<SplitBlock> block = p.TakeMemory<SplitBlock>();
  if (!block) return p.EndWithoutMemory();
  block->state = 0;
  block->countdown = 96;
  // The move restarts whether or not one is under way.
  p.MoveToPoint();
  p.SwitchTo(sym::SplitPhase);
  return 1;
}

uint32_t SplitPhase(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const CyclePhase p(c, owner, manager, handle);
  const gp<SplitBlock> block = p.Memory5<SplitBlock>();
  if (!block) {
    p.EndWithoutMemory();
    return 1;
  }
  SplitBlock& b = *block;
  switch (b.state.get()) {
    case 0: {
      if (!CountedDown(b.countdown)) break;
      p.Start(sym::StartTask20, sym::StartSidePartTaskA);
      p.Start(sym::StartTask20, sym::StartSidePartTaskB);
      const int32_t x = p.area()->body_x.get(), y = p.area()->body_y.get();
      p.SendSidePart(0, SubWrap(x, kSideReach), SubWrap(y, kSideReach));
      p.SendSidePart(1, AddWrap(x, kSideReach), SubWrap(y, kSideReach));
      b.countdown = 32;
      b.state = 10;
      break;
    }
    case 10:
      if (!CountedDown(b.countdown)) break;
      b.emitters[0] = p.StartWithWords(sym::StartTask30, sym::StartSideEmitter, {0});
      b.emitters[1] = p.StartWithWords(sym::StartTask30, sym::StartSideEmitter, {1});
      b.state = 20;
      b.countdown = 160;
      break;
    case 20:
      if (!CountedDown(b.countdown)) break;
      p.Signal30(b.emitters[0].get());
      p.Signal30(b.emitters[1].get());
      b.state = 30;
      break;
    case 30:
      if (p.Running30(b.emitters[0].get()) || p.Running30(b.emitters[1].get())) break;
      b.countdown = 16;
      b.state = 40;
      break;
    case 40:
      if (!CountedDown(b.countdown)) break;
      p.EndPhase(sym::StartVolleyPhase);
      break;
    default:
      break;
  }
  return 1;
}

uint32_t StartVolleyPhase(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const CyclePhase p(c, owner, manager, handle);
  const gp<VolleyBlock> block = p.TakeMemory<VolleyBlock>();
  if (!block) return p.EndWithoutMemory();
  VolleyBlock& b = *block;
  b.state = 0;
  b.countdown = 1;
  b.volley_countdown = 0;
  b.volley_spacing = 16;
  b.volleys_left = 1;
  b.volley_count = 0;
  b.stop_sent = 0;
  // Picks the target player the volleys aim at.
  c.Call<uint32_t>(sym::StartObjectMotion, p.owner, p.area()->body_x.get(), p.area()->body_y.get());
  if (p.manager->main.initial.get() != c.Address(sym::StartMainTaskMoveToC)) p.MoveToPoint();
  b.volleys[0] = 0;
  b.volleys[1] = 0;
  p.SwitchTo(sym::VolleyPhase);
  return 1;
}

uint32_t VolleyPhase(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const CyclePhase p(c, owner, manager, handle);
  const gp<VolleyBlock> block = p.Memory5<VolleyBlock>();
  if (!block) {
    p.EndWithoutMemory();
    return 1;
  }
  VolleyBlock& b = *block;
  switch (b.state.get()) {
    case 0: {
      if (b.countdown.get() != 0) {
        if (CountedDown(b.countdown)) {
          b.countdown = 0;
          b.centre_emitter = p.StartWithWords(sym::StartTask30, sym::StartCentreEmitter, {});
        }
        break;
      }
      b.volley_countdown = SubWrap(b.volley_countdown.get(), 1);
      if (b.volley_countdown.get() >= 0) break;
      b.volley_countdown = b.volley_spacing.get();
      const uint32_t count = b.volley_count.get();
      b.volleys[0] = p.StartWithWords(sym::StartTask30, sym::StartSideVolley, {0, count});
      b.volleys[1] = p.StartWithWords(sym::StartTask30, sym::StartSideVolley, {1, count});
      b.volley_count = count + 4;
      const int32_t left = b.volleys_left.get();
      b.volleys_left = SubWrap(left, 1);
      if (left <= 1) {
        b.state = 10;
        b.countdown = 96;
      }
      break;
    }
    case 10:
      if (p.Running30(b.volleys[0].get()) || p.Running30(b.volleys[1].get())) break;
      // The centre emitter is told to stop once, as soon as both volleys
      // are over.
      if (b.stop_sent.get() == 0) {
        b.stop_sent = 1;
        p.Signal30(b.centre_emitter.get());
      }
      if (!CountedDown(b.countdown)) break;
      p.EndPhase(sym::StartSplitPhase);
      p.area()->alternate = SubWrap(p.area()->alternate.get(), 1) & 1;
      break;
    default:
      break;
  }
  return 1;
}

}  // namespace split_volley_cycle
}  // namespace

XRT_GUEST_ROUTINE(sym::StartSplitPhase, split_volley_cycle::StartSplitPhase);
XRT_GUEST_ROUTINE(sym::SplitPhase, split_volley_cycle::SplitPhase);
XRT_GUEST_ROUTINE(sym::StartVolleyPhase, split_volley_cycle::StartVolleyPhase);
XRT_GUEST_ROUTINE(sym::VolleyPhase, split_volley_cycle::VolleyPhase);

}  // namespace orvane::module
