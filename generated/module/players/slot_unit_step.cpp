// A slot unit's frame: it takes its position from its slot, follows the
// shot level, runs the link, plays its role (the current unit follows the
// pad, the other the trail), tilts, stays in the play area, fires its
// volley while it is the current unit, and hands its motion back to the
// slot.
#include "generated/module/effects/sprite_effect_pool.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/events/event_scheduler.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/players/player_pose.h"
#include "generated/module/players/ship_routines.h"
#include "generated/module/players/slot_units.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace slot_unit_step {

constexpr uint32_t kDirectionBits = 15;
constexpr uint32_t kQuarterTurn = 128;
constexpr int32_t kLinkSpeedBonus = 16;
constexpr uint16_t kPhaseStep = 4;
// The direction table's tilt codes, and the pose words they give where the
// unit holds its action.
constexpr uint16_t kTiltCodeRight = 256, kTiltCodeLeft = 512;
constexpr int32_t kPoseRight = 1, kPoseLeft = 2;

constexpr uint32_t kShotCycle = 16;
constexpr int32_t kAnimationReload = 3;
constexpr uint32_t kAnimationFrames = 44;
constexpr uint32_t kSlotCycle = 64;

// The shot flags by stage: any stage but the first, then the first before
// and after its progress mark.
constexpr int32_t kWarmProgress = 526;
constexpr uint32_t kLaterStageFlags = 2, kWarmFlags = 0, kColdFlags = 3;

// The volley: sprite 158 is the centre of the two sides' shot sprites.
constexpr uint32_t kShotSpriteCentre = 158;
constexpr uint32_t kSmallShot = 11, kSmallShotB = 12, kLargeShot = 14;
constexpr int32_t kHalfTurn = 256, kExtraTurn = 248;
constexpr int32_t kSpread = 63, kLinkSpread = 15, kLinkOffset = 24;
constexpr int32_t kLeftExtraShift = 0xC6666, kRightExtraShift = 0x46666;

// One direction of the pad's four bits.
struct UnitDirection {
  be<uint16_t> angle;  // 0: no movement
  be<uint16_t> tilt;   // kTiltCodeRight, kTiltCodeLeft, or 0
};
XRT_CHECK_SIZE(UnitDirection, 4);

// A draw of the module's generator, 0 to n.
int32_t Draw(GuestContext& c, uint32_t n) { return static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) % (n + 1)); }

int32_t Pixels(int32_t n) { return MulWrap(n, kUnit); }

// The pose and tilts of a frame with a direction (or of the other unit's
// following): by the action byte, the pose takes the tilt code, or 0, or
// 0 and then the side the code names.
void Tilt(gp<PlayerShip> unit, gp<PlayerPose> pose, uint16_t tilt) {
  const uint8_t action = unit->hold_fire_mode;
  if (action == 1) {
    RequestPoseState(pose, 0);
    return;
  }
  if (action != 0) {
    RequestPoseState(pose, 0);
    if (tilt == kTiltCodeRight) RequestPoseState(pose, kPoseRight);
    if (tilt == kTiltCodeLeft) RequestPoseState(pose, kPoseLeft);
    return;
  }
  RequestPoseState(pose, tilt);
  if (tilt == kTiltCodeLeft) {
    GrowTilt(unit->left_tilt_timer, unit->left_tilt, -kTiltLimit);
    unit->right_tilt = RelaxedTilt(unit->right_tilt);
  } else if (tilt == kTiltCodeRight) {
    GrowTilt(unit->right_tilt_timer, unit->right_tilt, kTiltLimit);
    unit->left_tilt = RelaxedTilt(unit->left_tilt);
  } else if (tilt == 0) {
    unit->left_tilt = RelaxedTilt(unit->left_tilt);
    unit->right_tilt = RelaxedTilt(unit->right_tilt);
  }
}

// The unit's velocity and position (its own plus the hit node's offsets)
// go to its slot.
void PublishToSlot(const SlotUnit& u) {
  PlayerSlotRecord& slot = u.slot();
  slot.vx = u.unit->vx.get();
  slot.vy = u.unit->vy.get();
  slot.x = AddWrap(u.unit->x, static_cast<int32_t>(u.hit->offset_word_x.get()));
  slot.y = AddWrap(u.unit->y, static_cast<int32_t>(u.hit->offset_word_y.get()));
}

uint32_t ShotFlags(const SlotUnit& u) {
  if (u.block->stage.get() != 0) return kLaterStageFlags;
  return u.block.progress_word().get() >= kWarmProgress ? kWarmFlags : kColdFlags;
}

enum class VolleyShot { kLeftMain, kLeftExtra, kRightMain, kRightExtra };

struct Volley {
  int32_t multiplier = 1, spread = kSpread, offset = 0;
  uint32_t sprite = kShotSpriteCentre, value = 0, flags = 0;
  bool large = false;
};

// One shot of the volley from the shot ring; its draws are made whether
// the ring has an entry or not. A main shot draws its kind; an extra shot
// takes the kind of the main shot before it.
void FireShot(GuestContext& c, const SlotUnit& u, const Volley& v, VolleyShot shot, uint32_t& kind) {
  const bool extra = shot == VolleyShot::kLeftExtra || shot == VolleyShot::kRightExtra;
  if (!extra) kind = v.large ? kLargeShot : (Draw(c, 1) == 1 ? kSmallShotB : kSmallShot);

  CreationWords& spawn = Creation(c);
  const int32_t dx = Draw(c, 7);
  int32_t x = AddWrap(u.unit->x, Pixels(shot == VolleyShot::kLeftMain    ? dx - 16
                                        : shot == VolleyShot::kRightMain ? dx + 8
                                                                         : dx));
  if (shot == VolleyShot::kLeftExtra) x = SubWrap(x, kLeftExtraShift);
  if (shot == VolleyShot::kRightExtra) x = AddWrap(x, kRightExtraShift);
  const int32_t dy = Draw(c, 7) - (v.large ? 9 : 5) - (extra ? 1 : 0);
  spawn.x = x;
  spawn.y = AddWrap(u.unit->y, Pixels(dy));

  const gp<SpriteEffectRecord> entry(c.Call<uint32_t>(sym::TakeShotRingEntry, kind, v.sprite, v.value));
  const int32_t main_speed = MulWrap(v.multiplier, u.unit->exhaust_speed);
  const int32_t speed = extra ? MulWrap(main_speed, 150) / 100 : main_speed;
  const int32_t d = v.spread != 0 ? Draw(c, static_cast<uint32_t>(v.spread)) : 0;
  const int32_t base = u.unit->exhaust_angle;
  int32_t angle = 0;
  switch (shot) {
    case VolleyShot::kLeftMain: angle = AddWrap(AddWrap(v.offset, d), SubWrap(base, kHalfTurn)); break;
    case VolleyShot::kRightMain: angle = SubWrap(0, AddWrap(AddWrap(d, v.offset), AddWrap(base, kHalfTurn))); break;
    case VolleyShot::kLeftExtra: angle = d - kExtraTurn; break;
    case VolleyShot::kRightExtra: angle = kExtraTurn - d; break;
  }
  const uint32_t a = static_cast<uint32_t>(angle) & kAngleMask;
  if (entry) {
    entry->angle = a;
    entry->speed = speed;
    entry->vy = MulWrap(speed, Sine(c, a + kQuarterTurn));
    entry->vx = MulWrap(speed, Sine(c, a));
    entry->lane = static_cast<int32_t>(v.flags);
    entry->colour = static_cast<uint32_t>(u.unit->exhaust_attribute.get());
  }
  const uint32_t extra_word = Word(c, sym::ShipExhaustAttributes, (AdvanceRandomSeed(c) >> 16) & 3);
  if (entry && extra_word != 0) entry->mode_bits = extra_word;
}

// The current unit's volley: two shots, or four while the link runs (then
// faster, closer and every frame).
void FireVolley(GuestContext& c, const SlotUnit& u, uint32_t flags) {
  Volley v;
  const bool linked = u.record->link_word.get() != 0;
  v.large = LargeShotType(static_cast<uint8_t>(u.unit->ship_type));
  if (linked) {
    v.multiplier = v.large ? 4 : 3;
    v.spread = kLinkSpread;
    v.offset = kLinkOffset;
  }
  v.sprite = static_cast<uint32_t>(AddWrap(static_cast<int32_t>(kShotSpriteCentre), u.tail->side_sign));
  v.value = Word(c, sym::SidePairFrames, u.unit->cycle_index.get() & (kShotCycle - 1));
  v.flags = flags;
  uint32_t kind = 0;
  FireShot(c, u, v, VolleyShot::kLeftMain, kind);
  if (linked) FireShot(c, u, v, VolleyShot::kLeftExtra, kind);
  FireShot(c, u, v, VolleyShot::kRightMain, kind);
  if (linked) FireShot(c, u, v, VolleyShot::kRightExtra, kind);
}

void StepRhythm(GuestContext& c, const SlotUnit& u) {
  gp<PlayerShip> unit = u.unit;
  const uint32_t flags = ShotFlags(u);
  unit->cycle_timer = SubWrap(unit->cycle_timer, 1);
  if (unit->cycle_timer.get() < 0) {
    unit->cycle_index = unit->cycle_index.get() + 1;
    if (unit->cycle_index.get() >= kShotCycle) unit->cycle_index = 0;
    unit->cycle_timer = unit->cycle_reload.get();
  }
  if (u.current()) {
    unit->exhaust_timer = SubWrap(unit->exhaust_timer, 1);
    if (unit->exhaust_timer.get() < 0) {
      FireVolley(c, u, flags);
      unit->exhaust_timer = u.record->link_word.get() != 0 ? 0 : unit->exhaust_reload.get();
    }
  }
  unit->second_cycle_timer = SubWrap(unit->second_cycle_timer, 1);
  if (unit->second_cycle_timer.get() < 0) {
    unit->second_cycle_timer = kAnimationReload;
    unit->second_cycle_index = unit->second_cycle_index.get() + 1;
    if (unit->second_cycle_index.get() >= kAnimationFrames) unit->second_cycle_index = 0;
  }
}

void CheckState(GuestContext& c, const SlotUnit& u, uint32_t& direction, uint32_t& buttons) {
  xrt::kit::StackFrame frame(c.ctx, c.base, 2 * sizeof(be<uint32_t>));
  const gp<be<uint32_t>> out = frame.Alloc<be<uint32_t>>(2);
  c.Call(sym::CheckPlayerState, u.unit->status.get(), out.address(), out.address() + 4);
  direction = out.get()[0];
  buttons = out.get()[1];
}

void UpdateUnit(GuestContext& c, uint32_t handle) {
  // A unit runs from its own task node and steers its collision entry's
  // first hit node; without either it has nothing to step.
  const gp<EventNode> node(FindEventNode(c, handle));
  if (!node) return;
  const gp<PlayerShip> unit(node->argument);
  const gp<HitEntry> entry(unit->hit_entry);
  if (!entry || entry->first_shape.get() == 0) return;
  if (entry->copy_word.get() != 0) gp<HitShape>(entry->first_shape)->params.copy_word = entry->copy_word.get();
  const SlotUnit u = SlotUnitAt(unit.address());
  SlotPlayerRecord& p = *u.record;
  const gp<PlayerPose> pose = PoseOf(c, u.number);

  unit->key = handle;
  u.tail->side_sign = u.current() ? 1 : -1;
  unit->x = SubWrap(u.slot().x, static_cast<int32_t>(u.hit->offset_word_x.get()));
  unit->y = SubWrap(u.slot().y, static_cast<int32_t>(u.hit->offset_word_y.get()));

  const int32_t previous = unit->formation;
  unit->formation = p.power();
  if (unit->formation.get() != previous) ApplyTypeToShip(c, unit.address(), 0);

  // The record's two unit words stay only while the other unit charges
  // its gauge outside the link.
  if (u.current() || u.slot().gauge.get() == 0 || p.link_word.get() != 0) {
    p.unit_word(0) = 0;
    p.unit_word(1) = 0;
  }
  for (be<int32_t>& countdown : u.tail->countdowns) {
    if (countdown.get() != 0) countdown = SubWrap(countdown, 1);
  }
  uint32_t direction = 0, buttons = 0;
  CheckState(c, u, direction, buttons);

  RunUnitLink(c, u);

  unit->vx = 0;
  unit->vy = 0;
  if (unit->special_state != 0) {
    c.Call(sym::RunPlayerUnitSpecial, unit.address());
    PublishToSlot(u);
    c.Call(sym::StepPlayerWorkTableD, pose.address());
    return;
  }

  CheckState(c, u, direction, buttons);
  const bool following = RunSlotRole(c, u);

  const UnitDirection d =
      *gp<UnitDirection>(c.Address(sym::ShipDirections) + sizeof(UnitDirection) * (direction & kDirectionBits));
  if (d.angle.get() != 0 || following) {
    if (u.current()) {
      const int32_t speed = AddWrap(unit->speed, p.link_word.get() != 0 ? kLinkSpeedBonus : 0);
      const uint32_t angle = d.angle.get() & kAngleMask;
      unit->vy = MulWrap(speed, Sine(c, angle + kQuarterTurn));
      unit->vx = MulWrap(speed, Sine(c, angle));
    }
    Tilt(unit, pose, d.tilt.get());
  } else {
    RequestPoseState(pose, 0);
    unit->left_tilt = RelaxedTilt(unit->left_tilt);
    unit->right_tilt = RelaxedTilt(unit->right_tilt);
  }

  unit->x = AddWrap(unit->x, unit->vx);
  unit->y = AddWrap(unit->y, unit->vy);
  if (u.block->flow_word_136.get() == 0) ClampToPlayArea(unit);

  // The shared status words: the current unit's position first.
  const uint32_t side = u.current() ? 0 : 1;
  StatusBytes(c).x[side] = static_cast<uint32_t>(unit->x.get());
  StatusBytes(c).y[side] = static_cast<uint32_t>(unit->y.get());
  unit->frame_counter = static_cast<uint16_t>(unit->frame_counter.get() + kPhaseStep);

  c.Call<uint32_t>(sym::HandlePlayerUnitButtons, unit.address(), direction, buttons);
  StepRhythm(c, u);
  PublishToSlot(u);

  u.tail->cycle_countdown = SubWrap(u.tail->cycle_countdown, 1);
  if (u.tail->cycle_countdown.get() < 0) {
    u.tail->cycle_countdown = 1;
    u.tail->cycle = u.tail->cycle.get() + 1;
    if (u.tail->cycle.get() >= kSlotCycle) u.tail->cycle = 0;
  }
  p.cost_flag = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(unit->hold_fire_mode)));
  p.unit_fire_flag() = unit->auto_fire_pulse != 0 ? 1 : 0;
  c.Call(sym::StepPlayerWorkTableD, pose.address());
}

}  // namespace slot_unit_step
}  // namespace

void UpdatePlayerUnit(GuestContext& c, uint32_t handle) { slot_unit_step::UpdateUnit(c, handle); }

}  // namespace orvane::module
