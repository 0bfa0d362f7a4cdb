// Part-layout library C's layout routine and mover.
//
// Index:
//   [helpers]  drift, sines, the distance speed lookup
//   [layout]   LayoutPartsC: kicks, drift, trail, part history, sway,
//              animation, aimed elements, kick decay, arm, follow
//   [mover]    MovePartLayoutC

#include "generated/module/composites/part_layout_c.h"

#include <cstdint>
#include <cstring>
#include <iterator>

#include "generated/module/enemies/body_layout.h"
#include "generated/module/enemies/body_layout.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace part_layout_c {

// ---- [helpers] -------------------------------------------------------------

inline constexpr uint32_t kRightAngle = 128;
inline constexpr uint32_t kDistanceSpeeds = 24;

int32_t SinC(const GuestContext& c, uint32_t a) { return Sine(c, a); }
int32_t CosC(const GuestContext& c, uint32_t a) { return Sine(c, a + kRightAngle); }

// Whole units of a 16.16 value, rounded toward zero.
int32_t Whole(int32_t v) { return v / 0x10000; }

// The layer drift of this frame: none while the module is paused.
int32_t LayerDriftC(const GuestContext& c, const PartLayoutAreaC& w) {
  if (Word(c, sym::ModulePauseWord).get() != 0) return 0;
  return GameBlock::Current(c).layer_step(static_cast<uint32_t>(w.layer.get())).get();
}

// Moves (x, y) by `speed` along `heading`.
void StepAlongC(const GuestContext& c, be<int32_t>& x, be<int32_t>& y, int32_t speed, uint32_t heading) {
  x = AddWrap(x.get(), MulWrap(speed, SinC(c, heading)));
  y = AddWrap(y.get(), MulWrap(speed, CosC(c, heading)));
}

}  // namespace part_layout_c
}  // namespace

// Point 1 is the goal, point 2 the mover: the heading from the mover toward
// the goal (when asked for) and a speed from the table by their distance.
void SeekSpeedByDistance(GuestContext& c, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t speed_word,
                         uint32_t heading_word) {
  if (heading_word != 0) {
    *gp<be<uint32_t>>(heading_word) = c.Call<uint32_t>(sym::AngleStep, x1, y1, x2, y2) & 0xFFFF;
  }
  // A distance that wraps negative counts as far: the index is taken
  // unsigned, so it never reads ahead of the table.
  const uint32_t n = static_cast<uint32_t>(EstimatedDistance(x1, y1, x2, y2) / 0x10000);
  const uint32_t entry = n < part_layout_c::kDistanceSpeeds ? n : part_layout_c::kDistanceSpeeds - 1;
  *gp<be<int32_t>>(speed_word) = static_cast<int32_t>(Word(c, sym::DistanceSpeedTable, entry).get());
}

namespace {
namespace part_layout_c {

// ---- [layout] --------------------------------------------------------------

// A body part's sway per frame: the x change is (x_mul·sin)/x_div and the y
// change (y_mul·cos)/y_div of the new phase.
struct SwayRowC {
  int32_t x_mul, x_div, y_mul, y_div;
};
inline constexpr uint32_t kSwayStep = 6;
inline constexpr SwayRowC kSwayRows[] = {
    {0, 1, 64, 1},    // 0
    {0, 1, 32, 1},    // 1
    {0, 1, 64, 1},    // 2
    {-16, 1, 64, 1},  // 3
    {16, 1, 64, 1},   // 4
    {-16, 1, 64, 1},  // 5
    {16, 1, 64, 1},   // 6
    {0, 1, 64, 1},    // 7
    {0, 1, 64, 1},    // 8
    {0, 1, 64, 1},    // 9
    {-16, 1, 64, 1},  // 10
    {16, 1, 64, 1},   // 11
    {-14, 1, 56, 1},  // 12
    {14, 1, 56, 1},   // 13
    {68, 3, 34, 1},   // 14
    {-68, 3, 34, 1},  // 15
    {68, 3, 34, 1},   // 16
    {-68, 3, 34, 1},  // 17
    {16, 1, 64, 3},   // 18
    {-16, 1, 64, 3},  // 19
    {0, 1, 48, 1},    // 20
    {0, 1, 32, 1},    // 21
};
static_assert(std::size(kSwayRows) == PartLayoutAreaC::kBodyParts - 1);
// The last part hangs below the body by its phase alone.
inline constexpr int32_t kHangingPartReach = -1920;

// An element's frame step: every third frame, wrapping to 0 at `wrap`.
inline constexpr int32_t kFrameReload = 2;
void StepElementFrameC(UnitPartRecord& e, int32_t wrap) {
  e.frame_countdown = SubWrap(e.frame_countdown.get(), 1);
  if (e.frame_countdown.get() >= 0) return;
  e.anim_frame = AddWrap(e.anim_frame.get(), 1);
  e.frame_countdown = kFrameReload;
  e.countdown_reload = kFrameReload;
  if (e.anim_frame.get() >= wrap) e.anim_frame = 0;
}

// The body animation's wrap by its kind; 0 for the kinds that hold it.
int32_t BodyAnimationWrapC(uint32_t kind) {
  switch (kind) {
    case 0:
    case 5:
    case 7:
      return 16;
    case 2:
      return 8;
    default:
      return 0;
  }
}

// Turns an element by 2 units a frame toward the owner's target, the aim
// held inside lo..hi.
void AimElementC(GuestContext& c, const PartLayoutAreaC& w, UnitPartRecord& e, uint32_t lo, uint32_t hi) {
  uint32_t t = c.Call<uint32_t>(sym::AimAtTargetPlayer, w.owner.get(), e.pos_x.get(), e.pos_y.get());
  if (t >= hi) t = hi;
  if (t <= lo) t = lo;
  t &= kAngleMask;
  e.turn_angle = c.Call<uint32_t>(sym::TurnAngleToward, t, e.turn_angle.get(), 2u);
}

inline constexpr int32_t kKickDecay = 2;
void DecayKickC(be<int32_t>& speed) {
  if (speed.get() == 0) return;
  const int32_t next = SubWrap(speed.get(), kKickDecay);
  speed = next > 0 ? next : 0;
}

// The arm's hand seeks a point above trail point 18; its root rides on the
// body and the curve between them bows toward straight down.
inline constexpr int32_t kArmStartSpeed = 4;
inline constexpr int32_t kArmStartRise = 0x380000;
inline constexpr uint32_t kArmGoalPoint = 18;
inline constexpr int32_t kArmGoalRise = 0x800000;
inline constexpr int32_t kArmRootRise = 0x580000;
inline constexpr int32_t kArmMaxBend = 5;
inline constexpr uint32_t kArmDown = 256;
void LayOutArmC(GuestContext& c, PartLayoutAreaC& w, int32_t drift, uint32_t area) {
  ArmRecordC& arm = w.arm;
  if (w.arm_control.get() == 1) {
    arm.hand_speed = kArmStartSpeed;
    arm.hand_x = w.x;
    arm.hand_y = SubWrap(w.y.get(), kArmStartRise);
    w.arm_control = 2;
  }

  const TrailPointC& goal = w.trail[kArmGoalPoint];
  SeekSpeedByDistance(c, goal.x.get(), SubWrap(goal.y.get(), kArmGoalRise), arm.hand_x.get(), arm.hand_y.get(),
                      area + offsetof(PartLayoutAreaC, arm) + offsetof(ArmRecordC, hand_speed),
                      area + offsetof(PartLayoutAreaC, arm) + offsetof(ArmRecordC, hand_heading));
  StepAlongC(c, arm.hand_x, arm.hand_y, arm.hand_speed.get(), arm.hand_heading.get());
  arm.hand_x = AddWrap(arm.hand_x.get(), drift);

  const int32_t a = w.parts[2].slots[1].sway_y.get() / 10;
  const int32_t b = w.parts[1].slots[1].sway_y.get() / 10;
  const int32_t q0x = Whole(w.x.get());
  const int32_t q0y = Whole(SubWrap(AddWrap(w.y.get(), a), kArmRootRise));
  const int32_t q3x = Whole(arm.hand_x.get());
  const int32_t q3y = Whole(AddWrap(arm.hand_y.get(), b));

  const auto fixed = [](int32_t whole) { return static_cast<int32_t>(static_cast<uint32_t>(whole) << 16); };
  const uint32_t g = c.Call<uint32_t>(sym::AngleStep, fixed(q3x), fixed(q3y), fixed(q0x), fixed(q0y)) & 0xFFFF;

  const int32_t d = EstimatedDistance(q0x, q0y, q3x, q3y);
  arm.bend = d / 2 > kArmMaxBend ? kArmMaxBend : d / 2;

  // Halfway between the heading to the hand and straight down.
  const uint32_t e = g <= kArmDown ? kArmDown - g : g - kArmDown;
  const uint32_t m = g <= kArmDown ? kArmDown - e / 2 : kArmDown + e / 2;

  const int32_t r1 = MulWrap(d, 720) / 100;
  const int32_t r2 = MulWrap(d, 1200) / 100;
  LayLimbPoints(c, arm.control, q0x, q0y, q3x, q3y, m, r1, r2);
}

}  // namespace part_layout_c
}  // namespace

void LayoutPartsC(GuestContext& c, gp<PartLayoutAreaC> area) {
  using namespace part_layout_c;
  PartLayoutAreaC& w = *area;

  if (w.kick_speed.get() != 0) StepAlongC(c, w.x, w.y, w.kick_speed.get(), w.kick_heading.get());
  if (w.second_kick_speed.get() != 0) {
    StepAlongC(c, w.second_x, w.second_y, w.second_kick_speed.get(), w.second_kick_heading.get());
  }

  const int32_t drift = LayerDriftC(c, w);
  w.x = AddWrap(w.x.get(), drift);
  for (TrailPointC& point : w.trail) point.x = AddWrap(point.x.get(), drift);

  // The trail takes the anchor on every frame; its oldest point drops off.
  std::memmove(&w.trail[1], &w.trail[0], sizeof(TrailPointC) * (PartLayoutAreaC::kTrail - 1));
  w.trail[0].x = w.x;
  w.trail[0].y = w.y;

  for (BodyPartRecordC& part : w.parts) {
    std::memmove(&part.slots[1], &part.slots[0], sizeof(BodyPartRecordC::Slot) * (BodyPartRecordC::kSlots - 1));
  }

  for (uint32_t i = 0; i < std::size(kSwayRows); ++i) {
    const SwayRowC& row = kSwayRows[i];
    BodyPartRecordC::Slot& slot = w.parts[i].slots[0];
    const uint32_t phase = (slot.phase.get() + kSwayStep) & kAngleMask;
    slot.phase = phase;
    if (row.x_mul != 0) slot.sway_x = AddWrap(slot.sway_x.get(), MulWrap(row.x_mul, SinC(c, phase)) / row.x_div);
    slot.sway_y = AddWrap(slot.sway_y.get(), MulWrap(row.y_mul, CosC(c, phase)) / row.y_div);
  }
  BodyPartRecordC::Slot& hanging = w.parts[PartLayoutAreaC::kBodyParts - 1].slots[0];
  hanging.sway_y = MulWrap(kHangingPartReach, SinC(c, hanging.phase.get()));

  UnitPartRecord& body = w.elements[PartLayoutAreaC::kBodyAnimation];
  const int32_t body_wrap = BodyAnimationWrapC(static_cast<uint32_t>(body.anim_state.get()));
  if (body_wrap != 0) StepElementFrameC(body, body_wrap);

  UnitPartRecord& aimed = w.elements[PartLayoutAreaC::kAimedElement];
  if (aimed.anim_state.get() == 2) {
    StepElementFrameC(aimed, 8);
    if (aimed.hold_flag.get() == 0) AimElementC(c, w, aimed, 192, 320);
  }
  UnitPartRecord& left = w.elements[PartLayoutAreaC::kLeftElement];
  if (left.hold_flag.get() == 0) {
    AimElementC(c, w, left, 256, 320);
    left.anim_frame = (static_cast<int32_t>(left.turn_angle.get()) - 256) / 6;
  }
  UnitPartRecord& right = w.elements[PartLayoutAreaC::kRightElement];
  if (right.hold_flag.get() == 0) {
    AimElementC(c, w, right, 192, 256);
    right.anim_frame = (256 - static_cast<int32_t>(right.turn_angle.get())) / 6;
  }

  DecayKickC(w.kick_speed);
  DecayKickC(w.second_kick_speed);

  if (w.arm_control.get() >= 1) LayOutArmC(c, w, drift, area.address());

  // The anchor's own move of this frame (both trail points took the drift).
  if (w.second_follows.get() != 0) {
    w.second_x = SubWrap(w.second_x.get(), SubWrap(w.trail[0].x.get(), w.trail[1].x.get()));
    w.second_y = SubWrap(w.second_y.get(), SubWrap(w.trail[0].y.get(), w.trail[1].y.get()));
  }
}

uint32_t MovePartLayoutC(GuestContext& c, gp<PartLayoutAreaC> area) {
  using namespace part_layout_c;
  PartLayoutAreaC& w = *area;
  StepAlongC(c, w.x, w.y, w.speed.get(), w.heading.get());
  if (w.second_speed.get() != 0) StepAlongC(c, w.second_x, w.second_y, w.second_speed.get(), w.second_heading.get());
  LayoutPartsC(c, area);
  return 1;
}

XRT_GUEST_ROUTINE(sym::SeekSpeedByDistance, SeekSpeedByDistance);
XRT_GUEST_ROUTINE(sym::LayoutPartsC, LayoutPartsC);
XRT_GUEST_ROUTINE(sym::MovePartLayoutC, MovePartLayoutC);

}  // namespace orvane::module
