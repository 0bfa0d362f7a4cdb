// The segmented unit's movement: the pose step that makes its segments,
// arm and cycling parts follow the body point, the heading move, and its
// four movement modes, run as the routine of its task manager's main task
// record. Swim/rest dives down the screen and rests; anchored rides the
// scroll layer; wander drifts between random points near home; approach
// brakes onto a point and hands over to wander.
//
// A mode without its block (the task memory was full when its starter
// ran) only moves. A starter that gets no block moves the unit the same
// way, stays the record's routine and tries again on the next frame, so
// that its mode never runs on a block nobody filled.
#include <cstdint>
#include <cstring>

#include "generated/module/composites/part_layout_a.h"
#include "generated/module/composites/segmented_unit.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/task_manager.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

namespace {
namespace segmented_motion {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

using Work = SegmentedUnitWorkArea;

// ---- pose step -------------------------------------------------------------

// How a segment swings on its oscillator: its x offset moves by
// side x (x_amplitude x sin) / 4 and its y offset by y_amplitude x cos.
struct SegmentSwing {
  uint8_t block;
  int8_t side;  // +1, -1, or 0 for no sideways swing
  int32_t x_amplitude;
  int32_t y_amplitude;
};
constexpr SegmentSwing kSwings[] = {
    {0, 0, 0, 52},   {1, 0, 0, 44},    {2, 0, 0, 44},   {3, 0, 0, 80},  {4, 1, 50, 25},
    {5, -1, 50, 25}, {6, 1, 50, 25},   {7, -1, 50, 25}, {8, 1, 46, 23}, {9, -1, 46, 23},
    {10, 1, 46, 23}, {11, -1, 46, 23}, {12, 0, 0, 46},
};
constexpr uint32_t kSwingStep = 8;
constexpr int32_t kArmReach = 2560;
constexpr int32_t kArmReachLift = 4096;
constexpr uint32_t kArmAimed = 3;
constexpr int32_t kArmLow = 192, kArmHigh = 320;
constexpr uint32_t kPlayerArmTurn = 2;
constexpr int32_t kCycleLength = 1024;
constexpr int32_t kFrameIndices = 20;
constexpr uint32_t kCyclingParts = 4;

int32_t ClampArm(int32_t a) { return a < kArmLow ? kArmLow : (a > kArmHigh ? kArmHigh : a); }

void AgeTrail(Work& w) {
  for (SegmentTrailBlock& block : w.trail) {
    std::memmove(&block.entries[1], &block.entries[0], sizeof(SegmentTrailEntry) * (SegmentTrailBlock::kEntries - 1));
  }
}

void SwingSegments(const GuestContext& c, Work& w) {
  for (const SegmentSwing& s : kSwings) {
    SegmentTrailEntry& e = w.trail[s.block].entries[0];
    const uint32_t p = (e.phase.get() + kSwingStep) & kAngleMask;
    e.phase = p;
    if (s.side != 0) {
      const int32_t dx = MulWrap(s.x_amplitude, Sine(c, p)) / 4;
      e.offset_x = s.side > 0 ? AddWrap(e.offset_x.get(), dx) : SubWrap(e.offset_x.get(), dx);
    }
    e.offset_y = AddWrap(e.offset_y.get(), MulWrap(s.y_amplitude, Sine(c, p + 128)));
  }
}

// The arm's reach: the arm block hangs along the tip's angle.
void ReachArm(const GuestContext& c, Work& w) {
  const uint32_t a = w.arm_tip().angle.get() & kAngleMask;
  SegmentTrailEntry& e = w.trail[Work::kArmReachBlock].entries[0];
  e.offset_x = MulWrap(kArmReach, Sine(c, a));
  e.offset_y = MulWrap(kArmReach, AddWrap(Sine(c, a + 128), kArmReachLift));
}

uint32_t Direction(GuestContext& c, const SegmentPartRecord& to, const SegmentPartRecord& from) {
  return c.Call<uint32_t>(sym::AngleStep, to.x.get(), to.y.get(), from.x.get(), from.y.get());
}

// Turns the tip toward the requested angle or the player, then lines the
// two inner arm records up behind it, each kept within 192..320.
void AimArm(GuestContext& c, Work& w) {
  SegmentPartRecord& tip = w.arm_tip();
  if (tip.mode.get() != kArmAimed) return;
  if (tip.aim_source.get() != 0) {
    if (tip.angle.get() != w.arm_request.get()) {
      tip.angle = TurnAngle(w.arm_request.get(), tip.angle.get(), w.arm_turn_rate.get());
    }
  } else {
    const int32_t aim =
        static_cast<int32_t>(c.Call<uint32_t>(sym::AimAtTargetPlayer, w.owner.get(), tip.x.get(), tip.y.get()));
    tip.angle = TurnAngle(static_cast<uint32_t>(ClampArm(aim)), tip.angle.get(), kPlayerArmTurn);
  }
  SegmentPartRecord& root = w.parts[Work::kArmRoot];
  SegmentPartRecord& middle = w.parts[Work::kArmMiddle];
  middle.angle = static_cast<uint32_t>(ClampArm(static_cast<int32_t>(Direction(c, root, middle))));
  root.angle = static_cast<uint32_t>(ClampArm(static_cast<int32_t>(Direction(c, tip, root))));
}

// The cycling parts named by the module's table turn through their 1024
// phases at the cycle speed. The table's entries select records that are
// written, so an entry outside the 24 records is skipped.
void CycleParts(const GuestContext& c, Work& w) {
  const int32_t speed = w.cycle.level.get();
  for (uint32_t i = 0; i < kCyclingParts; ++i) {
    const int32_t k = static_cast<int32_t>(Word(c, sym::SegmentCyclingParts, i).get());
    if (k < 0 || k >= static_cast<int32_t>(Work::kParts)) continue;
    SegmentPartRecord& part = w.parts[k];
    int32_t phase = AddWrap(part.phase.get(), speed);
    if (speed < 0) {
      if (phase < 0) phase = AddWrap(phase, kCycleLength);
    } else {
      phase %= kCycleLength;
    }
    part.phase = phase;
  }
  w.parts[Work::kFramePart].phase = MulWrap(w.parts[Work::kFrameSource].phase.get(), kFrameIndices) / kCycleLength;
}

}  // namespace segmented_motion
}  // namespace

void SegmentPoseStep(GuestContext& c, gp<SegmentedUnitWorkArea> work) {
  using namespace segmented_motion;
  const uint32_t x = work.address() + offsetof(Work, x);
  const uint32_t y = work.address() + offsetof(Work, y);
  c.Call(sym::ApplyLayerScroll, work->layer.get(), x, x, y);
  Work& w = *work;
  AgeTrail(w);
  SwingSegments(c, w);
  ReachArm(c, w);
  AimArm(c, w);
  CycleParts(c, w);
}

uint32_t SegmentHeadingMove(GuestContext& c, gp<SegmentedUnitWorkArea> work) {
  SegmentedUnitWorkArea& w = *work;
  const uint32_t h = w.heading.get() & kAngleMask;
  w.x = AddWrap(w.x.get(), MulWrap(Sine(c, h), w.speed.get()));
  w.y = AddWrap(w.y.get(), MulWrap(Sine(c, h + 128), w.speed.get()));
  SegmentPoseStep(c, work);
  return 1;
}

namespace {
namespace segmented_motion {

// ---- modes -----------------------------------------------------------------

constexpr uint32_t kModeBlockBytes = 48;

struct SwimRestBlock {
  be<uint32_t> state;  // 0 swimming, 1 resting
  uint8_t unused_4[44];
};
XRT_CHECK_SIZE(SwimRestBlock, kModeBlockBytes);

struct WanderBlock {
  uint8_t unused_0[8];
  be<int32_t> home_x, home_y;
  be<int32_t> target_x, target_y;
  uint8_t unused_24[24];
};
XRT_CHECK_OFFSET(WanderBlock, home_x, 8);
XRT_CHECK_OFFSET(WanderBlock, target_x, 16);
XRT_CHECK_SIZE(WanderBlock, kModeBlockBytes);

// Filled by whoever installs the approach.
struct ApproachBlock {
  be<uint32_t> state;  // 0 approaching, 1 braking
  uint8_t unused_4[12];
  be<int32_t> target_x, target_y;  // x in layer coordinates
  be<int32_t> countdown, reload;   // of the speed changes
  be<int32_t> step;                // speed change
  be<int32_t> braking_distance;    // 16.16
  uint8_t unused_40[8];
};
XRT_CHECK_OFFSET(ApproachBlock, target_x, 16);
XRT_CHECK_OFFSET(ApproachBlock, countdown, 24);
XRT_CHECK_OFFSET(ApproachBlock, braking_distance, 36);
XRT_CHECK_SIZE(ApproachBlock, kModeBlockBytes);

constexpr uint32_t kSwimming = 0, kResting = 1;
constexpr int32_t kRestDepth = 0x1180000;  // 280.0: the dive ends here
constexpr int32_t kSwimHeight = 0xFA0000;  // 250.0: the rest ends here
constexpr int32_t kCentreLine = 0x780000;  // 120.0
constexpr int32_t kSwimSpeed = 8;
constexpr int32_t kStartSwimSpeed = 16;
constexpr int32_t kSwimCycle = -8;
constexpr int32_t kRestCycle = 0;
constexpr int32_t kRampPacing = 2;
constexpr uint32_t kSwimHeadingDraw = 16;
constexpr uint32_t kSwimHeadingBase = 480;
constexpr uint32_t kSwimHeadingMask = 0x1FC;
constexpr uint32_t kWanderTurn = 4;
constexpr int32_t kWanderReached = 0x100000;  // 16.0
constexpr uint32_t kApproachTurn = 4;
constexpr uint32_t kApproaching = 0, kBraking = 1;
constexpr int32_t kWanderSpeedAfterApproach = 4;

gp<Work> WorkOf(gp<ObjectRecord> owner) { return SegmentedUnitOf(owner); }

// Asks the cycling parts to ramp to `target`, unless that ramp is already
// asked for.
void RequestCycleSpeed(GuestContext& c, Work& w, int32_t target) {
  if (w.cycle.target.get() == target && w.cycle.period.get() == kRampPacing) return;
  w.cycle.target = target;
  w.cycle.period = kRampPacing;
  c.Call<uint32_t>(sym::StartTask20, w.task_manager.get(), c.Address(sym::LevelRampStarter), 0u);
}

// A new target up to 24 pixels left or right of home and 12 up or down.
void DrawWanderTarget(GuestContext& c, WanderBlock& m) {
  PickTargetNear(c, m.target_x, m.target_y, m.home_x.get(), m.home_y.get());
}

uint32_t SegmentSwimRestMode(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record) {
  const gp<SwimRestBlock> block = MotionMemory<SwimRestBlock>(c, record, 0);
  const gp<Work> work = WorkOf(owner);
  Work& w = *work;
  if (block && w.ending.get() == 0) {
    SwimRestBlock& m = *block;
    if (m.state.get() == kSwimming) {
      if (w.y.get() >= kRestDepth) {
        m.state = kResting;
        w.speed = 0;
        RequestCycleSpeed(c, w, kRestCycle);
      }
    } else if (m.state.get() == kResting) {
      if (w.y.get() <= kSwimHeight) {
        m.state = kSwimming;
        w.speed = kSwimSpeed;
        RequestCycleSpeed(c, w, kSwimCycle);
        // One of 17 headings from 480 round to 32, turned toward the centre
        // line; a draw of 0 right of it is stored as 512.
        uint32_t heading =
            (c.Call<uint32_t>(sym::RandomInt, kSwimHeadingDraw) * 4 + kSwimHeadingBase) & kSwimHeadingMask;
        if ((heading >= 256 && w.x.get() <= kCentreLine) || (heading < 256 && w.x.get() >= kCentreLine)) {
          heading = 512 - heading;
        }
        w.heading = heading;
      }
    }
  }
  return SegmentHeadingMove(c, work);
}

uint32_t StartSegmentSwimRestMode(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record) {
  const gp<SwimRestBlock> block = MotionMemory<SwimRestBlock>(c, record, kModeBlockBytes);
  if (!block) return SegmentHeadingMove(c, WorkOf(owner));
  Work& w = *WorkOf(owner);
  block->state = kSwimming;
  w.speed = kStartSwimSpeed;
  w.heading = 0;
  return InstallMotion(c, record, sym::SegmentSwimRestMode);
}

// The body rides its layer: the layer's position words in the game block
// the object keeps are taken off, y at 1/128. Without a game block there
// is nothing to follow and the body only moves.
uint32_t SegmentAnchoredMode(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record) {
  MotionMemory<uint8_t>(c, record, 0);
  const gp<Work> work = WorkOf(owner);
  Work& w = *work;
  const uint32_t game_block = owner->game_block.get();
  if (game_block != 0) {
    const GameBlock layers(game_block);
    w.x = SubWrap(w.x.get(), layers.layer_x(w.layer.get()).get());
    w.y = SubWrap(w.y.get(), layers.layer_y(w.layer.get()).get() / 128);
  }
  return SegmentHeadingMove(c, work);
}

uint32_t StartSegmentAnchoredMode(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record) {
  if (!MotionMemory<uint8_t>(c, record, kModeBlockBytes)) return SegmentHeadingMove(c, WorkOf(owner));
  return InstallMotion(c, record, sym::SegmentAnchoredMode);
}

uint32_t StartSegmentWanderMode(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record,
                                gp<be<int32_t>> parameters) {
  const gp<WanderBlock> block = MotionMemory<WanderBlock>(c, record, kModeBlockBytes);
  if (!block) return SegmentHeadingMove(c, WorkOf(owner));
  Work& w = *WorkOf(owner);
  WanderBlock& m = *block;
  m.home_x = w.x;
  m.home_y = w.y;
  DrawWanderTarget(c, m);
  w.speed = parameters[0];
  return InstallMotion(c, record, sym::SegmentWanderMode);
}

uint32_t SegmentWanderMode(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record) {
  const gp<WanderBlock> block = MotionMemory<WanderBlock>(c, record, 0);
  const gp<Work> work = WorkOf(owner);
  SegmentHeadingMove(c, work);
  if (!block) return 1;
  Work& w = *work;
  WanderBlock& m = *block;
  int32_t tx = m.target_x.get();
  if (w.fixed_target.get() == 0) tx = SubWrap(tx, PartLayoutLayerOffset(c, static_cast<int32_t>(w.layer.get())));
  const int32_t ty = m.target_y.get();
  const uint32_t aim = c.Call<uint32_t>(sym::AngleStep, tx, ty, w.x.get(), w.y.get());
  w.heading = TurnAngle(aim, w.heading.get(), kWanderTurn);
  if (EstimatedDistance(tx, ty, w.x.get(), w.y.get()) <= kWanderReached) DrawWanderTarget(c, m);
  return 1;
}

// Speeds up toward the point until within the braking distance (or 8.0),
// then brakes; with no speed left, or within 4.0, it wanders at speed 4
// around where it stopped.
uint32_t SegmentApproachMode(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager,
                             gp<MainTaskRecord> record) {
  const gp<ApproachBlock> block = MotionMemory<ApproachBlock>(c, record, 0);
  const gp<Work> work = WorkOf(owner);
  SegmentHeadingMove(c, work);
  if (!block) return 1;
  Work& w = *work;
  ApproachBlock& m = *block;
  const int32_t tx = SubWrap(m.target_x.get(), PartLayoutLayerOffset(c, static_cast<int32_t>(w.layer.get())));
  const int32_t ty = m.target_y.get();
  const int32_t e = EstimatedDistance(tx, ty, w.x.get(), w.y.get());
  bool braking = m.state.get() == kBraking;
  if (m.state.get() == kApproaching) {
    const uint32_t aim = c.Call<uint32_t>(sym::AngleStep, tx, ty, w.x.get(), w.y.get());
    w.heading = c.Call<uint32_t>(sym::TurnAngleToward, aim, w.heading.get(), kApproachTurn);
    bool near = true;
    if (e > m.braking_distance.get()) {
      if (SpeedCountdownElapsed(m.countdown, m.reload)) w.speed = AddWrap(w.speed.get(), m.step.get());
      near = e <= kApproachNear;
    }
    if (near) {
      m.state = kBraking;
      braking = true;
    }
  }
  if (braking && SpeedCountdownElapsed(m.countdown, m.reload)) w.speed = SubWrap(w.speed.get(), m.step.get());
  if (w.speed.get() <= 0 || e < kApproachArrived) {
    w.speed = 0;
    RestartMotion(c, manager, sym::StartSegmentWanderMode, [](gp<be<int32_t>> p) { p[0] = kWanderSpeedAfterApproach; });
  }
  return 1;
}

}  // namespace segmented_motion
}  // namespace

XRT_GUEST_ROUTINE(sym::SegmentPoseStep, SegmentPoseStep);
XRT_GUEST_ROUTINE(sym::SegmentHeadingMove, SegmentHeadingMove);
XRT_GUEST_ROUTINE(sym::SegmentSwimRestMode, segmented_motion::SegmentSwimRestMode);
XRT_GUEST_ROUTINE(sym::StartSegmentSwimRestMode, segmented_motion::StartSegmentSwimRestMode);
XRT_GUEST_ROUTINE(sym::SegmentAnchoredMode, segmented_motion::SegmentAnchoredMode);
XRT_GUEST_ROUTINE(sym::SegmentWanderMode, segmented_motion::SegmentWanderMode);
XRT_GUEST_ROUTINE(sym::StartSegmentAnchoredMode, segmented_motion::StartSegmentAnchoredMode);
XRT_GUEST_ROUTINE(sym::StartSegmentWanderMode, segmented_motion::StartSegmentWanderMode);
XRT_GUEST_ROUTINE(sym::SegmentApproachMode, segmented_motion::SegmentApproachMode);

}  // namespace orvane::module
