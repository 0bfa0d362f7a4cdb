// Part-layout library A: the layout routine, the mover, and the motions
// that run on the enemy's main task record (head toward 0, hold, coast,
// and the table-driven approach that ends in a coast).
//
// Index:
//   [shared]   the helpers every part-layout library uses
//   [layout]   LayoutPartsA and its steps, MovePartLayoutA
//   [motions]  the simple motions and their starters
//   [approach] StartMotionApproachA, MotionApproachA

#include "generated/module/composites/part_layout_a.h"

#include <cstring>

#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"

namespace orvane::module {

// ---- [shared] --------------------------------------------------------------

int32_t PartLayoutDrift(const GuestContext& c, int32_t layer) {
  if (Word(c, sym::ModulePauseWord).get() != 0) return 0;
  return GameBlock::Current(c).layer_step(static_cast<uint32_t>(layer)).get();
}

int32_t PartLayoutLayerOffset(const GuestContext& c, int32_t layer) {
  return GameBlock::Current(c).layer_x_offset(static_cast<uint32_t>(layer)).get();
}

gp<SpeedRampEntry> ApproachEntry(GuestContext& c, DataSymbol table, int32_t index) {
  constexpr int32_t kLastEntry = 15;
  const int32_t n = index < 0 ? 0 : (index > kLastEntry ? kLastEntry : index);
  return gp<SpeedRampEntry>(c.Address(table) + static_cast<uint32_t>(n) * sizeof(SpeedRampEntry));
}

namespace {
namespace part_layout_a {

// ---- [layout] --------------------------------------------------------------

// The body parts that sway and how far.
struct SwayBand {
  uint32_t first, last;
  int32_t amplitude;
};
constexpr SwayBand kBodySway[] = {
    {0, 3, 52},
    {4, 4, 48},  // parts 5 to 8 keep what the enemy code set
    {9, 16, 48},
    {17, 24, 44},
};
constexpr uint32_t kBodySwayStep = 8;
constexpr uint32_t kArmSwayStep = 9;

constexpr int32_t kShoulderSide = 128;   // off the head, across its direction
constexpr int32_t kShoulderAhead = 320;  // along the head's direction
constexpr int32_t kShoulderDrop = 786432;
constexpr int32_t kShoulderBackTurned = 224;  // the drop ahead while the head points up
constexpr uint32_t kArmBaseTrailPoint = 6;
constexpr int32_t kArmAngle = 176;
constexpr int32_t kArmLength = 1024;
constexpr int32_t kMaxReach = 21;
constexpr int32_t kLeaveAngle = 144;
constexpr int32_t kWobble1 = 84, kWobble2 = 140;

// The element's sway amplitude: rising by 32/7 over the first seven
// elements, then by one per element.
int32_t ArmElementAmplitude(int32_t i) { return i < 7 ? 32 * i / 7 : i + 25; }

// A phase steps on and the offset takes amplitude x cos of the new phase.
void AdvanceSway(const GuestContext& c, be<uint32_t>& phase, be<int32_t>& offset, uint32_t step, int32_t amplitude) {
  const uint32_t a = (phase.get() + step) & kAngleMask;
  phase = a;
  offset = AddWrap(offset.get(), CosTimes(c, a, amplitude));
}

int32_t Whole(int32_t v) { return v / 65536; }

void DriftBody(const GuestContext& c, PartLayoutArea& w) {
  const int32_t drift = PartLayoutDrift(c, w.layer.get());
  w.x = AddWrap(w.x.get(), drift);
  for (LayoutTrailPoint& p : w.trail) p.x = AddWrap(p.x.get(), drift);
}

// The trail takes a point only on frames on which the head has moved.
void PushTrail(PartLayoutArea& w) {
  if (w.trail[0].x.get() == w.x.get() && w.trail[0].y.get() == w.y.get()) return;
  std::memmove(&w.trail[1], &w.trail[0], sizeof(LayoutTrailPoint) * (PartLayoutArea::kTrailPoints - 1));
  w.trail[0].x = w.x;
  w.trail[0].y = w.y;
}

void AgeBodyParts(PartLayoutArea& w) {
  for (LayoutBodyPart& part : w.parts) {
    std::memmove(&part.slots[1], &part.slots[0], sizeof(LayoutBodySlot) * (LayoutBodyPart::kSlots - 1));
  }
}

void SwayBody(const GuestContext& c, PartLayoutArea& w) {
  for (const SwayBand& band : kBodySway) {
    for (uint32_t n = band.first; n <= band.last; ++n) {
      LayoutBodySlot& now = w.parts[n].slots[0];
      AdvanceSway(c, now.sway_phase, now.sway_offset, kBodySwayStep, band.amplitude);
    }
  }
}

void SampleSegments(GuestContext& c, PartLayoutArea& w) {
  for (uint32_t k = 0; k < PartLayoutArea::kSegments; ++k) {
    LayoutTrailSegment& s = w.segments[k];
    const LayoutTrailPoint& p = w.trail[PartLayoutArea::kSegmentSpacing * k];
    s.x = p.x;
    s.y = p.y;
    s.band = MulWrap(Whole(p.y.get()), 21) / 320;
  }
  // Each direction looks from the segment behind toward the one ahead.
  constexpr uint32_t kLast = PartLayoutArea::kSegments - 1;
  for (uint32_t k = 0; k <= kLast; ++k) {
    const LayoutTrailSegment& ahead = w.segments[k == 0 ? 0 : k - 1];
    const LayoutTrailSegment& behind = w.segments[k == kLast ? kLast : k + 1];
    w.segments[k].direction =
        c.Call<uint32_t>(sym::AngleStep, ahead.x.get(), ahead.y.get(), behind.x.get(), behind.y.get());
  }
}

void LayOutArm(const GuestContext& c, PartLayoutArea& w, LayoutArmRecord& arm, int32_t side) {
  for (int32_t i = 0; i < static_cast<int32_t>(LayoutArmRecord::kElements); ++i) {
    LayoutArmElement& e = arm.elements[i];
    AdvanceSway(c, e.sway_phase, e.sway_offset, kArmSwayStep, ArmElementAmplitude(i));
  }

  // The shoulder sits beside the head, lower, and nearer the head's back
  // while the head points upward.
  const int32_t d = static_cast<int32_t>(w.segments[0].direction.get());
  const uint32_t heading = static_cast<uint32_t>(d);
  const uint32_t across = static_cast<uint32_t>(d - kShoulderSide * side);
  const LayoutTrailPoint& head = w.trail[0];
  const int32_t ahead = d >= 129 && d <= 383 ? kShoulderBackTurned : kShoulderAhead;
  int32_t sx = AddWrap(head.x.get(), SinTimes(c, across, kShoulderSide));
  sx = AddWrap(sx, SinTimes(c, heading, kShoulderAhead));
  int32_t sy = AddWrap(head.y.get(), kShoulderDrop);
  sy = AddWrap(sy, CosTimes(c, across, kShoulderSide));
  sy = AddWrap(sy, w.parts[0].slots[0].sway_offset.get() / 10);
  sy = AddWrap(sy, CosTimes(c, heading, ahead));
  const int32_t shoulder_x = Whole(sx), shoulder_y = Whole(sy);

  // The end hangs off trail point 6 to the arm's side, swinging a little
  // over 512 frames.
  const uint32_t swing = (arm.swing_phase.get() + 1) & kAngleMask;
  arm.swing_phase = swing;
  const int32_t t = 5 * Sine(c, swing) / 1024;
  const uint32_t bend = static_cast<uint32_t>(d - (kArmAngle + t) * side) & kAngleMask;
  const LayoutTrailPoint& base = w.trail[kArmBaseTrailPoint];
  arm.end_x = AddWrap(base.x.get(), SinTimes(c, bend, kArmLength));
  arm.end_y = AddWrap(base.y.get(), CosTimes(c, bend, kArmLength));
  const int32_t end_x = Whole(arm.end_x.get()), end_y = Whole(arm.end_y.get());

  const int32_t dist = EstimatedDistance(shoulder_x, shoulder_y, end_x, end_y);
  arm.reach = dist / 2 > kMaxReach ? kMaxReach : dist / 2;

  const uint32_t w1 = (arm.wobble1.get() + static_cast<uint32_t>(side)) & kAngleMask;
  const uint32_t w2 = (arm.wobble2.get() - static_cast<uint32_t>(side)) & kAngleMask;
  arm.wobble1 = w1;
  arm.wobble2 = w2;
  arm.wobble1_x = SinTimes(c, 0 - w1, kWobble1);
  arm.wobble1_y = CosTimes(c, 0 - w1, kWobble1);
  arm.wobble2_x = SinTimes(c, w2, kWobble2);
  arm.wobble2_y = CosTimes(c, w2, kWobble2);

  // Each handle is a third of the shoulder-to-end distance long: the arm
  // leaves the shoulder turned 144 units to its side and meets the end
  // along the head's direction.
  const int32_t handle = MulWrap(16, dist) / 3;
  const uint32_t leave = static_cast<uint32_t>(d - kLeaveAngle * side);
  const int32_t points[8] = {
      shoulder_x,
      shoulder_y,
      shoulder_x + Whole(SinTimes(c, leave, handle)) + Whole(arm.wobble1_x.get()),
      shoulder_y + Whole(CosTimes(c, leave, handle)) + Whole(arm.wobble1_y.get()),
      end_x + Whole(SinTimes(c, heading, handle)) + Whole(arm.wobble2_x.get()),
      end_y + Whole(CosTimes(c, heading, handle)) + Whole(arm.wobble2_y.get()),
      end_x,
      end_y,
  };
  for (uint32_t n = 0; n < 8; ++n) arm.control[n] = points[n];
}

}  // namespace part_layout_a
}  // namespace

void LayoutPartsA(GuestContext& c, gp<PartLayoutArea> area) {
  using namespace part_layout_a;
  PartLayoutArea& w = *area;
  DriftBody(c, w);
  PushTrail(w);
  AgeBodyParts(w);
  SwayBody(c, w);
  SampleSegments(c, w);
  LayOutArm(c, w, w.arms[0], -1);
  LayOutArm(c, w, w.arms[1], 1);
}

uint32_t MovePartLayoutA(GuestContext& c, gp<PartLayoutArea> area) {
  PartLayoutArea& w = *area;
  MoveAlong(c, w.x, w.y, w.heading.get(), w.speed.get());
  LayoutPartsA(c, area);
  return 1;
}

namespace {
namespace part_layout_a {

// ---- [motions] -------------------------------------------------------------

constexpr uint32_t kMotionBytes = sizeof(LayoutApproachA);
constexpr int32_t kHeadToZeroSpeed = 16;
constexpr uint32_t kHeadToZeroTurn = 2;

uint32_t MotionHeadToZeroA(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record) {
  MotionMemory<uint8_t>(c, record, 0);
  const gp<PartLayoutArea> area = PartLayoutAreaOf(owner);
  area->speed = kHeadToZeroSpeed;
  area->heading = c.Call<uint32_t>(sym::TurnAngleToward, 0u, area->heading.get() & kAngleMask, kHeadToZeroTurn);
  return MovePartLayoutA(c, area);
}

uint32_t MotionHoldA(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record) {
  MotionMemory<uint8_t>(c, record, 0);
  const gp<PartLayoutArea> area = PartLayoutAreaOf(owner);
  area->speed = 0;
  return MovePartLayoutA(c, area);
}

uint32_t MotionCoastA(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record) {
  MotionMemory<uint8_t>(c, record, 0);
  return MovePartLayoutA(c, PartLayoutAreaOf(owner));
}

uint32_t MotionCoastBareA(GuestContext& c, gp<ObjectRecord> owner) {
  return MovePartLayoutA(c, PartLayoutAreaOf(owner));
}

uint32_t StartMotionHeadToZeroA(GuestContext& c, gp<ObjectRecord>, gp<TaskManager>, gp<MainTaskRecord> record) {
  MotionMemory<uint8_t>(c, record, kMotionBytes);
  return InstallMotion(c, record, sym::MotionHeadToZeroA);
}

uint32_t StartMotionHoldA(GuestContext& c, gp<ObjectRecord>, gp<TaskManager>, gp<MainTaskRecord> record) {
  MotionMemory<uint8_t>(c, record, kMotionBytes);
  return InstallMotion(c, record, sym::MotionHoldA);
}

uint32_t StartMotionCoastA(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record) {
  MotionMemory<uint8_t>(c, record, kMotionBytes);
  PartLayoutAreaOf(owner)->speed = 0;
  return InstallMotion(c, record, sym::MotionCoastA);
}

uint32_t StartMotionCoastBareA(GuestContext& c, gp<ObjectRecord>, gp<TaskManager>, gp<MainTaskRecord> record) {
  return InstallMotion(c, record, sym::MotionCoastBareA);
}

// ---- [approach] ------------------------------------------------------------

constexpr int32_t kApproachBaseSpeed = 16;
constexpr uint32_t kApproachSpeedDraw = 8;
constexpr int32_t kApproachMaxSpeed = 24;

// Without its block (the task memory is full) the starter writes nothing
// and stays the record's routine, so the approach is tried again next
// frame and the body keeps standing as on any start frame.
uint32_t StartMotionApproachA(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record,
                              gp<be<int32_t>> parameters) {
  const gp<LayoutApproachA> block = MotionMemory<LayoutApproachA>(c, record, sizeof(LayoutApproachA));
  if (!block) return 1;
  LayoutApproachA& m = *block;
  PartLayoutArea& w = *PartLayoutAreaOf(owner);

  FillApproach(c, m, sym::ApproachTableA, parameters);
  w.speed = kApproachBaseSpeed + static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, kApproachSpeedDraw));
  AimApproach(c, w, m, ApproachLayerTargetX(c, w, m), m.target_y.get());
  return InstallMotion(c, record, sym::MotionApproachA);
}

// Without its block the body goes on at its speed and heading and the
// approach waits for the next frame.
uint32_t MotionApproachA(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, gp<MainTaskRecord> record) {
  const gp<LayoutApproachA> block = MotionMemory<LayoutApproachA>(c, record, 0);
  const gp<PartLayoutArea> area = PartLayoutAreaOf(owner);
  MovePartLayoutA(c, area);
  if (!block) return 1;
  LayoutApproachA& m = *block;
  PartLayoutArea& w = *area;

  const int32_t tx = ApproachLayerTargetX(c, w, m), ty = m.target_y.get();
  const int32_t d = EstimatedDistance(tx, ty, w.x.get(), w.y.get());
  // Re-aimed every frame while speeding up.
  const bool arrived = ApproachSpeedFrame(w.speed, m, d, kApproachMaxSpeed, [&] {
    w.heading = c.Call<uint32_t>(sym::AngleStep, tx, ty, w.x.get(), w.y.get());
    return true;
  });
  if (!arrived) return 1;
  w.speed = 0;
  RestartMotion(c, manager, sym::StartMotionCoastA, [](gp<be<int32_t>>) {});
  return 1;
}

}  // namespace part_layout_a
}  // namespace

XRT_GUEST_ROUTINE(sym::LayoutPartsA, LayoutPartsA);
XRT_GUEST_ROUTINE(sym::MovePartLayoutA, MovePartLayoutA);
XRT_GUEST_ROUTINE(sym::MotionHeadToZeroA, part_layout_a::MotionHeadToZeroA);
XRT_GUEST_ROUTINE(sym::MotionHoldA, part_layout_a::MotionHoldA);
XRT_GUEST_ROUTINE(sym::MotionCoastA, part_layout_a::MotionCoastA);
XRT_GUEST_ROUTINE(sym::MotionCoastBareA, part_layout_a::MotionCoastBareA);
XRT_GUEST_ROUTINE(sym::StartMotionHeadToZeroA, part_layout_a::StartMotionHeadToZeroA);
XRT_GUEST_ROUTINE(sym::StartMotionHoldA, part_layout_a::StartMotionHoldA);
XRT_GUEST_ROUTINE(sym::StartMotionCoastA, part_layout_a::StartMotionCoastA);
XRT_GUEST_ROUTINE(sym::StartMotionCoastBareA, part_layout_a::StartMotionCoastBareA);
XRT_GUEST_ROUTINE(sym::MotionApproachA, part_layout_a::MotionApproachA);
XRT_GUEST_ROUTINE(sym::StartMotionApproachA, part_layout_a::StartMotionApproachA);

}  // namespace orvane::module
