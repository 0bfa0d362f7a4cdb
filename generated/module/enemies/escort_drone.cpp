// The escort drone: a small follower of the side turret. It flies from its
// spawn point to the point of its side record, hovers and wanders about it,
// fires at the player by game mode, turns back along its approach line when
// the record sends it away and dies with its turret while it is attached.
// 80 points of damage destroy it.
//
// Index:
//   [work]     the work area, the parent link and the side record
//   [init]     EscortDroneInit
//   [update]   EscortDroneUpdate, EscortDroneRollWander
//   [firing]   EscortDroneFireMode0 to 2
//   [drawing]  EscortDroneDraw
//   [hits]     EscortDroneOnHit, EscortDroneDebris, EscortDroneFollowParent
//   [release]  EscortDroneRelease
#include <algorithm>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/core_escorts.h"
#include "generated/module/enemies/enemy_41cd_kills.h"
#include "generated/module/enemies/enemy_41d.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/first_hit_flash.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace escort_drone {

using enemy41d::Enemy41DWork;
using enemy41d::SideRecord;

// ---- [work] ----------------------------------------------------------------

enum DroneState : int32_t { kApproach = 0, kHover = 1, kLeave = 2 };

// The work area holds its UnitHead 12 bytes in, not at the start, so helpers that want a UnitHead
// get the address of head and never that of the work area itself. The init does not write state,
// detached, wandering or frame_countdown; it relies on the area arriving zeroed, which also makes
// kApproach the first state.
struct EscortDroneWork {
  be<uint32_t> parent_work;  // the turret's work area when the drone was made
  be<uint32_t> parent;       // the turret's object record
  be<uint32_t> detached;     // 1 once the turret let go or died
  UnitHead head;             // own record and position; the box follows it
  // The side record's point as Hover last copied it; the wander reach is measured from here and
  // wander points are placed relative to it.
  be<int32_t> slot_x, slot_y;
  be<int32_t> wander_x, wander_y;
  be<int32_t> state;  // a DroneState
  be<int32_t> speed;
  uint8_t unused_48[4];
  // The direction from the spawn point to the side record's point, taken once in the init and kept
  // unchanged, because the way out is this angle plus half a circle.
  be<int32_t> approach_angle;
  be<int32_t> heading;  // 0 to 511
  be<int32_t> wander_heading;
  // The speed that Hover steers speed towards, one unit a frame.
  be<int32_t> wander_speed;
  be<int32_t> wander_countdown;
  be<uint32_t> wandering;  // 1 while a wander point is set
  be<int32_t> frame_countdown, frame_reload;
  be<int32_t> frame;  // 0 to 3
  be<int32_t> fire_countdown;
  uint8_t unused_92[16];
  be<int32_t> strength;
  uint8_t unused_112[4];
  be<int32_t> max_strength;
  be<uint32_t> tint;
  be<int32_t> hit_count;
  be<uint32_t> seen;
  be<uint32_t> layer;
  be<uint32_t> slot;
  be<uint32_t> hit_target;  // a HitEntry
  be<int32_t> glow;         // alpha, 0 to 128
  be<uint32_t> mode;        // the game mode at the start
  be<uint32_t> killer_word;
  be<uint32_t> killer;
};
// The routines reach some fields by address arithmetic, such as head for the scroll call and
// hit_target for the release. A new field therefore has to take unused bytes and not shift what
// follows.
XRT_CHECK_OFFSET(EscortDroneWork, head, 12);
XRT_CHECK_OFFSET(EscortDroneWork, state, 40);
XRT_CHECK_OFFSET(EscortDroneWork, approach_angle, 52);
XRT_CHECK_OFFSET(EscortDroneWork, wandering, 72);
XRT_CHECK_OFFSET(EscortDroneWork, fire_countdown, 88);
XRT_CHECK_OFFSET(EscortDroneWork, strength, 108);
XRT_CHECK_OFFSET(EscortDroneWork, max_strength, 116);
XRT_CHECK_OFFSET(EscortDroneWork, layer, 132);
XRT_CHECK_OFFSET(EscortDroneWork, hit_target, 140);
XRT_CHECK_OFFSET(EscortDroneWork, killer, 156);
XRT_CHECK_SIZE(EscortDroneWork, 160);

gp<EscortDroneWork> DroneWorkOf(gp<ObjectRecord> object) { return gp<EscortDroneWork>(object->work_address); }
gp<ObjectRecord> DroneObject(const EscortDroneWork& w) { return gp<ObjectRecord>(w.head.owner); }
gp<HitEntry> DroneEntry(const EscortDroneWork& w) { return gp<HitEntry>(w.hit_target); }

// The drone's side record as it reads now; a slot number past the table
// reads as a record with its point at 0, 0 that never sends it away and
// never lets it fire.
SideRecord DroneSlot(const GuestContext& c, const EscortDroneWork& w) {
  // The record is returned by value, so one update works on a single snapshot: the steering and
  // the test of left see the same values.
  const gp<SideRecord> record = enemy41d::SideRecordOf(c, static_cast<int32_t>(w.slot.get()));
  return record ? *record : SideRecord{};
}

// The turret the drone was made for, while its record is still that live
// object (in use, with the work area the drone took from it); none else.
gp<Enemy41DWork> LiveParent(const EscortDroneWork& w) {
  const gp<ObjectRecord> parent(w.parent);
  // Both the record and its work area are compared, because an object record can be taken again by
  // another object. A record that is active but holds a different work area counts as no parent.
  if (!parent || parent->active == 0 || w.parent_work == 0 || parent->work_address != w.parent_work) {
    return gp<Enemy41DWork>(0);
  }
  return gp<Enemy41DWork>(w.parent_work);
}

// ---- [init] ----------------------------------------------------------------

constexpr UnitBox kDroneBox{18, 18, 18, 18};
constexpr int32_t kDroneDepth = 120;
constexpr int32_t kDroneStrength = 80;
constexpr int32_t kFrameReload = 2;
constexpr int32_t kFullGlow = 128;
constexpr int32_t kFireBase = 80, kHeldFireDelay = 64;
constexpr uint32_t kSlotWord = 3, kParentWord = 4;

// Four levels count as one step: a difficulty level of 30 gives 7, which takes 7 frames off the
// waits computed with it.
uint32_t Level(const GuestContext& c) { return Word(c, sym::DifficultyLevel).get() >> 2; }

void EscortDroneInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<EscortDroneWork> work(TakeWorkOrLeave(c, object, sizeof(EscortDroneWork), kUnitWorkTag));
  if (!work) return;
  EscortDroneWork& w = *work;
  w.head.owner = object.address();
  object->class_word = 0;

  const gp<UnitHead> head(work.address() + offsetof(EscortDroneWork, head));
  const gp<HitEntry> entry = GiveUnitHitTarget(c, object, head, 1, 0, sym::EscortDroneOnHit, kDroneBox);
  // Stored before the test, so that hit_target holds 0 when no target was given. GiveUnitHitTarget
  // has then already enlisted the object for removal.
  w.hit_target = entry.address();
  if (!entry) return;
  // GiveUnitHitTarget was handed the address of head, but EscortDroneOnHit takes its argument as
  // the whole work area. The context is therefore set to the start of the area; without this each
  // field would be read 12 bytes off.
  entry->context = work.address();

  w.head.x = object->x.get();
  w.head.y = object->y.get();
  w.layer = StartLayer(object);
  object->draw_order = kDroneDepth;

  w.slot = SpawnParameter(object, kSlotWord).get();
  w.parent = SpawnParameter(object, kParentWord).get();
  const gp<ObjectRecord> parent(w.parent);
  // Remembered beside the record's address so that LiveParent can later tell this turret from
  // another object in the same record. A drone without a parent keeps 0 and lets go on its first
  // update.
  w.parent_work = parent ? parent->work_address.get() : 0;
  w.speed = 0;

  // Needs w.slot, and the angle below needs the position, so both are set before this point.
  const SideRecord slot = DroneSlot(c, w);
  const uint32_t angle = c.Call<uint32_t>(sym::AngleStep, slot.x.get(), slot.y.get(), w.head.x.get(), w.head.y.get());
  w.heading = static_cast<int32_t>(angle & 0xFFFF);
  w.approach_angle = static_cast<int32_t>(angle);

  w.frame = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 5u));
  w.frame_reload = kFrameReload;
  w.glow = kFullGlow;

  const uint32_t mode = GameBlock::Current(c)->mode;
  w.mode = mode;
  // A mode of 3 or more gets no firing routine, and its strength and countdown are not written
  // here.
  if (mode < 3) {
    const auto r = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 15u));
    // Outside mode 0 the first wait starts from 80 and shrinks with the level: a draw of 5 at
    // Level 8 gives 5 - 8 + 80 = 77, which runs out on the 78th count.
    w.fire_countdown = mode == 0 ? r : AddWrap(SubWrap(r, static_cast<int32_t>(Level(c))), kFireBase);
    w.strength = kDroneStrength;
    SetModeRoutine(c, object, mode, sym::EscortDroneFireMode0, sym::EscortDroneFireMode1, sym::EscortDroneFireMode2);
  }
  // Mode 2 is left out here just as it passes held_wait as false later; for it the player-state
  // rule changes the bullet's speed and not the wait.
  if (PlayerStateHoldsFire(c) && mode != 2) {
    w.fire_countdown = AddWrap(w.fire_countdown.get(), kHeldFireDelay);
  }
  // Copied only once the mode has set the strength, since the tint step compares the two.
  w.max_strength = w.strength.get();
  SetClassRoutines(c, object, sym::EscortDroneUpdate, sym::EscortDroneDraw, sym::EscortDroneRelease);
}

// ---- [update] --------------------------------------------------------------

void EscortDroneRollWander(GuestContext& c, gp<EscortDroneWork> work) {
  EscortDroneWork& w = *work;
  // Hover calls this when a wander runs out or a wander point is chosen, and Approach calls it on
  // arrival. All three values are replaced together, so a caller that wants its own speed has to
  // set it afterwards.
  w.wander_speed = AddWrap(8, static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 4u)));
  // Gives multiples of 16 around zero: a draw of 40 gives 128, a draw of 10 gives -352, which is
  // the same direction as 160 on the circle of 512.
  w.wander_heading = MulWrap(16, SubWrap(static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 64u)), 32));
  w.wander_countdown = AddWrap(32, static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 16u)));
}

constexpr int32_t kHoverReach = 64 * kUnit, kWanderReach = 32 * kUnit;
constexpr int32_t kHoverSpeed = 16;
constexpr int32_t kHoverGlow = 96;
constexpr uint32_t kTurnStep = 4;
constexpr int32_t kFrames = 4;

void TurnDrone(GuestContext& c, EscortDroneWork& w, int32_t target) {
  w.heading = static_cast<int32_t>(c.Call<uint32_t>(sym::TurnAngleToward, target, w.heading.get(), kTurnStep));
}

void Approach(GuestContext& c, gp<EscortDroneWork> work, const SideRecord& slot) {
  EscortDroneWork& w = *work;
  // The glow starts at 128 and no state leads back to the approach, so the cap simply holds it
  // there.
  w.glow = std::min(AddWrap(w.glow.get(), 4), kFullGlow);
  // Set outright, without a turn step, so the drone keeps pointing at the side record's point even
  // when that moves.
  w.heading = static_cast<int32_t>(
      c.Call<uint32_t>(sym::AngleStep, slot.x.get(), slot.y.get(), w.head.x.get(), w.head.y.get()));
  const int32_t dx = std::abs(SubWrap(slot.x.get(), w.head.x.get()));
  const int32_t dy = std::abs(SubWrap(slot.y.get(), w.head.y.get()));
  // The longer axis plus half the shorter one estimates the distance without a square root. 48 and
  // 32 pixels give 48 + 16 = 64 and count as arrived; 48 and 40 give 68 and do not.
  if (AddWrap(std::max(dx, dy), std::min(dx, dy) / 2) <= kHoverReach) {
    w.state = kHover;
    EscortDroneRollWander(c, work);
    w.speed = kHoverSpeed;
    // Has to follow EscortDroneRollWander, which would otherwise leave its random speed here. The
    // first wander thus runs at the hover speed.
    w.wander_speed = kHoverSpeed;
  }
  // Also runs on the frame of arrival, so the drone enters the hover at 17 and the first Hover
  // call brings it back to 16.
  w.speed = AddWrap(w.speed.get(), 1);
}

void Hover(GuestContext& c, gp<EscortDroneWork> work, const SideRecord& slot) {
  EscortDroneWork& w = *work;
  // The glow closes in on 96 from either side by 2 a frame, and the clamps keep it from
  // overshooting: 97 becomes 96, not 95. From the full 128 this takes 16 frames.
  if (w.glow < kHoverGlow) w.glow = std::min(AddWrap(w.glow.get(), 2), kHoverGlow);
  if (w.glow > kHoverGlow) w.glow = std::max(SubWrap(w.glow.get(), 2), kHoverGlow);
  // Copied again each frame, so the hover centre moves along with the side record.
  w.slot_x = slot.x.get();
  w.slot_y = slot.y.get();
  // An equal speed still goes up by one, so the speed does not settle: with a wander speed of 10
  // it alternates between 10 and 11.
  w.speed = w.speed <= w.wander_speed ? AddWrap(w.speed.get(), 1) : SubWrap(w.speed.get(), 1);
  // With a wander point set, its direction replaces the random heading each frame; without one the
  // drone keeps turning to the heading last rolled.
  if (w.wandering != 0) {
    w.wander_heading = static_cast<int32_t>(
        c.Call<uint32_t>(sym::AngleStep, w.wander_x.get(), w.wander_y.get(), w.head.x.get(), w.head.y.get()));
  }
  TurnDrone(c, w, w.wander_heading);
  w.wander_countdown = SubWrap(w.wander_countdown.get(), 1);
  // Running out drops the wander point too. The distance test below then runs in the same frame,
  // so a drone still too far out gets a new point at once.
  if (w.wander_countdown < 0) {
    EscortDroneRollWander(c, work);
    w.wandering = 0;
  }
  // Each axis is tested on its own, so the drone roams a square of 32 pixels each way. While a
  // point is set the test is skipped, which keeps the point fixed until the countdown runs out.
  if (w.wandering == 0 && (std::abs(SubWrap(w.head.x.get(), w.slot_x.get())) > kWanderReach ||
                           std::abs(SubWrap(w.head.y.get(), w.slot_y.get())) > kWanderReach)) {
    // A shift of 19 in 16.16 makes steps of 8 pixels: a draw of 3 puts the point 24 pixels from
    // the centre on this axis.
    w.wander_x = AddWrap(w.slot_x.get(), static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 4u) << 19));
    w.wander_y = AddWrap(w.slot_y.get(), static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 4u) << 19));
    w.wandering = 1;
    // Restarts the countdown so that the new point gets its full time. The heading rolled here is
    // replaced on the next frame by the direction to the point.
    EscortDroneRollWander(c, work);
  }
}

void EscortDroneFollowParent(GuestContext& c, gp<EscortDroneWork> work);

void EscortDroneUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<EscortDroneWork> work = DroneWorkOf(object);
  EscortDroneWork& w = *work;
  const gp<HitEntry> entry = DroneEntry(w);

  // A turret that is no longer the object the drone was made for lets it go.
  if (w.detached == 0) {
    const gp<Enemy41DWork> parent = LiveParent(w);
    if (!parent || parent->exit_state == enemy41d::kLeft) {
      // Once set, the turret is not looked at again, so its later destruction no longer takes the
      // drone along. The side record is still read and can still send the drone away.
      w.detached = 1;
    } else if (parent->exit_state == enemy41d::kDestroyed) {
      w.detached = 1;
      // Reached only with a live parent, whose attacker fields this call reads. The return below
      // keeps the ended drone from moving or steering further.
      EscortDroneFollowParent(c, work);
      c.Call(sym::EnlistObject, object);
      return;
    }
  }

  TintFromFirstHitFrame(c, entry, w.tint, w.hit_count, w.strength, w.max_strength);

  // The move uses the heading and speed left by the previous frame; the state step further down
  // prepares those of the next one.
  const CourseStep step = StepAlong(c, w.heading, w.speed);
  w.head.x = AddWrap(w.head.x.get(), step.x);
  w.head.y = AddWrap(w.head.y.get(), step.y);
  // The scroll call gets the address of the x word, with y directly behind it, and the same
  // address for its result, so the position is updated in place.
  const uint32_t x_word = work.address() + offsetof(EscortDroneWork, head) + offsetof(UnitHead, x);
  c.Call(sym::ApplyLayerScroll, w.layer.get(), x_word, x_word, 0u);

  // Takes effect only after the drone has been in sight once, so one spawned outside can fly in.
  // On true the object is already enlisted and its target closed, so nothing more may run.
  if (LeaveWhenOutOfSight(c, object, entry, w.seen, w.head.x, w.head.y, w.layer)) return;

  const SideRecord slot = DroneSlot(c, w);
  if (w.state == kApproach || w.state == kHover) {
    if (w.state == kApproach) {
      Approach(c, work, slot);
    } else {
      Hover(c, work, slot);
    }
    // Tested after the state step, so being sent away wins over an arrival in the same frame. The
    // block below is not an else branch and therefore starts the leave at once.
    if (slot.left != 0) w.state = kLeave;
  }
  if (w.state == kLeave) {
    w.glow = std::min(AddWrap(w.glow.get(), 2), kFullGlow);
    // Adding 256 on the circle of 512 reverses the approach line: an approach angle of 384 gives
    // 640, the same direction as 128. The drone turns there by steps instead of flipping round.
    TurnDrone(c, w, AddWrap(w.approach_angle.get(), 256));
    w.speed = kHoverSpeed;
  }

  // The countdown acts below 0, so a reload of 2 shows each frame for 3 updates.
  w.frame_countdown = SubWrap(w.frame_countdown.get(), 1);
  if (w.frame_countdown < 0) {
    const int32_t frame = AddWrap(w.frame.get(), 1);
    w.frame = frame == kFrames ? 0 : frame;
    w.frame_countdown = w.frame_reload.get();
  }
}

// ---- [firing] --------------------------------------------------------------

constexpr uint32_t kDroneBullet = 17;
constexpr int32_t kFireReload = 68;

bool InFiringArea(GuestContext& c, const EscortDroneWork& w) {
  return c.Call<uint32_t>(sym::IsInActiveArea, w.head.x.get(), w.head.y.get()) != 0;
}

uint32_t AimFrom(GuestContext& c, gp<ObjectRecord> object, const EscortDroneWork& w) {
  return c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.head.x.get(), w.head.y.get());
}

void EscortDroneFireMode0(GuestContext& c, gp<ObjectRecord> object) {
  const EscortDroneWork& w = *DroneWorkOf(object);
  // Mode 0 has no countdown of its own: the pulse word of the side record sets the pace.
  if (DroneSlot(c, w).pulse == 0 || !InFiringArea(c, w)) return;
  const uint32_t aim = AimFrom(c, object, w);
  int32_t base = -20;
  if (PlayerStateHoldsFire(c)) {
    // Under the player-state rule only a draw of 0 fires, so most pulses pass without a shot.
    if (c.Call<uint32_t>(sym::RandomInt, 15u) != 0) return;
    base = -30;
  }
  // The draw is added to a negative base: 3 gives -17 normally and -27 under the player-state
  // rule.
  const auto speed = AddWrap(base, static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 4u)));
  FireUnitShot(c, object, {kDroneBullet, w.head.x, w.head.y, speed, aim});
}

// Counts the fire countdown down; true when it ran out (reloaded, with the
// longer wait where `held_wait` applies).
bool DroneFireDue(GuestContext& c, EscortDroneWork& w, bool held_wait) {
  w.fire_countdown = SubWrap(w.fire_countdown.get(), 1);
  if (w.fire_countdown >= 0) return false;
  // At Level 8 the reload is 68 - 8 = 60, so a shot falls due every 61 calls; with the held wait
  // it is 124, every 125 calls.
  int32_t reload = SubWrap(kFireReload, static_cast<int32_t>(Level(c)));
  if (held_wait && PlayerStateHoldsFire(c)) reload = AddWrap(reload, kHeldFireDelay);
  w.fire_countdown = reload;
  return true;
}

void EscortDroneFireMode1(GuestContext& c, gp<ObjectRecord> object) {
  EscortDroneWork& w = *DroneWorkOf(object);
  // The countdown is tested first, so it runs and reloads outside the firing area as well. A shot
  // that falls due there is dropped and not saved up.
  if (!DroneFireDue(c, w, true) || !InFiringArea(c, w)) return;
  const uint32_t aim = AimFrom(c, object, w);
  // The 2 and -4 are the speed-step count and increment, the same pair that
  // FormationDartModeOneMotion writes into its request.
  c.Call(sym::FireEnemyBulletVariant5, object, kDroneBullet, w.head.x.get(), w.head.y.get(), -8, aim, 2, -4, 0u);
}

void EscortDroneFireMode2(GuestContext& c, gp<ObjectRecord> object) {
  EscortDroneWork& w = *DroneWorkOf(object);
  if (!DroneFireDue(c, w, false) || !InFiringArea(c, w)) return;
  const uint32_t aim = AimFrom(c, object, w);
  const int32_t speed = PlayerStateHoldsFire(c) ? -30 : -8;
  FireUnitShot(c, object, {kDroneBullet, w.head.x, w.head.y, speed, aim});
}

// The common build's forms: no player-state rules; the bullets come from
// the pool inline.
PoolShot DartShot(const EscortDroneWork& w, int32_t speed, uint32_t aim) {
  return {static_cast<int32_t>(kDroneBullet), w.head.x, w.head.y, speed, static_cast<int32_t>(aim)};
}

void FormationDartModeZeroMotion(GuestContext& c, gp<ObjectRecord> object) {
  const EscortDroneWork& w = *DroneWorkOf(object);
  if (DroneSlot(c, w).pulse == 0 || !InFiringArea(c, w)) return;
  const uint32_t aim = AimFrom(c, object, w);
  const auto speed = AddWrap(-20, static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 4u)));
  // Tested after the aim and the draw, so the random sequence moves on even when the no-fire word
  // holds the bullet back.
  if (PoolNoFire(c)) return;
  TakeOwnedPoolShot(c, object.address(), DartShot(w, speed, aim));
}

// Mode 1's bullet gains speed in two steps and ignores the no-fire word;
// its template is attached by hand.
void FormationDartModeOneMotion(GuestContext& c, gp<ObjectRecord> object) {
  EscortDroneWork& w = *DroneWorkOf(object);
  if (!DroneFireDue(c, w, false) || !InFiringArea(c, w)) return;
  const uint32_t aim = AimFrom(c, object, w);
  // Holds the template on the guest stack, so the frame has to stay in scope until
  // AttachedPoolShot has returned.
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> t = OwnerTemplate(frame, object.address());
  // Without a request there is no bullet to fill in. The countdown has already been reloaded, so
  // the shot is lost and not retried on the next frame.
  if (const gp<BulletRequest> r = AttachedPoolShot(c, DartShot(w, -8, aim), t)) {
    r->state = 2;
    r->speed_steps = 2;
    r->speed_increment = -4;
  }
}

void FormationDartModeTwoMotion(GuestContext& c, gp<ObjectRecord> object) {
  EscortDroneWork& w = *DroneWorkOf(object);
  if (!DroneFireDue(c, w, false) || !InFiringArea(c, w)) return;
  const uint32_t aim = AimFrom(c, object, w);
  if (PoolNoFire(c)) return;
  TakeOwnedPoolShot(c, object.address(), DartShot(w, -8, aim));
}

// ---- [drawing] -------------------------------------------------------------

constexpr uint32_t kGlowSprite = 396, kBodySprite = 12721;
constexpr uint32_t kGlowColour = 0x806010, kGlowPattern = 0x02210000;

void EscortDroneDraw(GuestContext& c, gp<ObjectRecord> object) {
  const EscortDroneWork& w = *DroneWorkOf(object);
  const auto depth = static_cast<uint32_t>(BaseDrawOrder(object));
  const auto f = static_cast<uint32_t>(w.frame.get());

  // The glow's sprites lie two numbers apart while the body's are consecutive: frame 3 takes glow
  // sprite 402 and body sprite 12724.
  const gp<SpriteCommand> glow = DrawSprite(c, kGlowSprite + 2 * f, w.head.x, w.head.y, depth);
  // The glow level goes into the fade bits of the draw word; the mask keeps it to one byte so that
  // it can't spill into its neighbours.
  FlagSprite(c, glow, kGlowPattern | (static_cast<uint32_t>(w.glow.get()) & 255) << kFadeShift, kGlowColour);

  // The body's offsets are the first rows of the rising hoverer's table.
  const BodyOffset offset = FrameOffset(c, sym::RisingHovererFrameOffsets, f);
  const int32_t x = AddWrap(w.head.x.get(), offset.dx), y = AddWrap(w.head.y.get(), offset.dy);
  // Only the body takes the hit tint, and only when a sprite command was obtained.
  if (const gp<SpriteCommand> body = DrawSprite(c, kBodySprite + f, x, y, depth)) body->colour = w.tint.get();
}

// ---- [hits] ----------------------------------------------------------------

constexpr uint32_t kDebrisKind = 5;
constexpr int32_t kDebrisDepthStep = 3;
constexpr uint32_t kCloseEffectKind = 0;
constexpr int32_t kCloseEffectDepth = 140;
constexpr uint32_t kKillPoints = 10;

// The debris piece the drone leaves, handed the kill's attribution.
void ThrowDroneDebris(GuestContext& c, const EscortDroneWork& w, uint32_t killer_word, uint32_t killer, uint32_t power,
                      uint32_t count) {
  const gp<ObjectRecord> object = DroneObject(w);
  // Sets the debris off from the drone's own order by 3: an order of 120 gives 123.
  const int32_t depth = AddWrap(DrawOrderOverride(object, 0), kDebrisDepthStep);
  // The spawner takes its position from shared words, so these have to be written right before the
  // call.
  SetSpawnPosition(c, w.head.x, w.head.y);
  Creation(c).number = static_cast<uint32_t>(depth);
  Creation(c).kind = kDebrisKind;
  const gp<DelayedEffectRecord> debris(c.Call<uint32_t>(sym::SpawnDelayedEffect, kDebrisKind, depth));
  // Builds with the two-word link use only the killer's word and address; the others also take the
  // record's class word, the power and the count. Callers therefore pass the full set every time.
  if (Build().target_link == TargetLinkVersion::kTwoWords) {
    LinkKillByKillerWords(c, debris, killer_word, killer);
  } else {
    LinkKill(c, debris, object->class_word.get(), killer_word, killer, power, count);
  }
}

// The explosion a kill without a chain word leaves.
void CloseDrone(GuestContext& c, const EscortDroneWork& w) {
  SetSpawnPosition(c, w.head.x, w.head.y);
  Creation(c).number = static_cast<uint32_t>(kCloseEffectDepth);
  Creation(c).kind = kCloseEffectKind;
  c.Call<uint32_t>(sym::SpawnEffect, kCloseEffectKind, kCloseEffectDepth, 0u);
}

void EscortDroneDebris(GuestContext& c, gp<EscortDroneWork> work) {
  const EscortDroneWork& w = *work;
  const gp<ObjectRecord> object = DroneObject(w);
  // Reads the attribution back from the work area and the record's free words, so it has to run
  // after TakeFatalHit has accepted the hit.
  ThrowDroneDebris(c, w, w.killer_word, w.killer, object->free_words[0], object->free_words[1]);
  // Switches the target off, because the object is only enlisted for removal and its box should
  // take no further hits until then.
  SetEntryActive(DroneEntry(w), 0);
}

void EscortDroneFollowParent(GuestContext& c, gp<EscortDroneWork> work) {
  const EscortDroneWork& w = *work;
  // Dereferenced without a test: the caller must have found the parent live through LiveParent in
  // the same frame.
  const Enemy41DWork& parent = *gp<Enemy41DWork>(w.parent_work);
  // Hands on the turret's attacker and not one of the drone's own, so the debris is linked to
  // whoever destroyed the turret. This path awards no points.
  ThrowDroneDebris(c, w, parent.attacker_tag, parent.attacker, parent.attacker_power, parent.attacker_chain);
  if (parent.attacker_tag == 0) CloseDrone(c, w);
  SetEntryActive(DroneEntry(w), 0);
}

uint32_t EscortDroneOnHit(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<EscortDroneWork> work) {
  EscortDroneWork& w = *work;
  const gp<ObjectRecord> object = DroneObject(w);
  if (!TakeFatalHit(object, hit, w)) return 1;
  // Marks a kill made during the hover; in the approach or the leave the word keeps the 0 from the
  // init. It must be set before EscortDroneDebris, which passes it to LinkKill.
  if (w.state == kHover) object->class_word = 1;
  EscortDroneDebris(c, work);
  AwardKill(c, object, hit, kKillPoints);
  if (w.killer_word == 0) CloseDrone(c, w);
  c.Call<uint32_t>(sym::PushSoundCommandB, 5u, 90u, 40u, 32u);
  c.Call(sym::EnlistObject, object);
  return 0;
}

// ---- [release] -------------------------------------------------------------

void EscortDroneRelease(GuestContext& c, gp<ObjectRecord> object) {
  // The release finds the target through its offset in the work area, so moving hit_target moves
  // what is released.
  ReleaseListedEntryAt(c, object, offsetof(EscortDroneWork, hit_target));
}

}  // namespace escort_drone

XRT_GUEST_ROUTINE(sym::EscortDroneInit, escort_drone::EscortDroneInit);
XRT_GUEST_ROUTINE(sym::EscortDroneUpdate, escort_drone::EscortDroneUpdate);
XRT_GUEST_ROUTINE(sym::EscortDroneRollWander, escort_drone::EscortDroneRollWander);
// The build descriptor's formation_dart_fire picks between the two forms of each firing routine,
// so a change to the firing usually has to be made in both.
ORVANE_ROUTINE_VERSIONS(sym::EscortDroneFireMode0, &BuildDescriptor::formation_dart_fire,
                        &escort_drone::EscortDroneFireMode0, &escort_drone::FormationDartModeZeroMotion);
ORVANE_ROUTINE_VERSIONS(sym::EscortDroneFireMode1, &BuildDescriptor::formation_dart_fire,
                        &escort_drone::EscortDroneFireMode1, &escort_drone::FormationDartModeOneMotion);
ORVANE_ROUTINE_VERSIONS(sym::EscortDroneFireMode2, &BuildDescriptor::formation_dart_fire,
                        &escort_drone::EscortDroneFireMode2, &escort_drone::FormationDartModeTwoMotion);
XRT_GUEST_ROUTINE(sym::EscortDroneDraw, escort_drone::EscortDroneDraw);
XRT_GUEST_ROUTINE(sym::EscortDroneOnHit, escort_drone::EscortDroneOnHit);
XRT_GUEST_ROUTINE(sym::EscortDroneDebris, escort_drone::EscortDroneDebris);
XRT_GUEST_ROUTINE(sym::EscortDroneFollowParent, escort_drone::EscortDroneFollowParent);
XRT_GUEST_ROUTINE(sym::EscortDroneRelease, escort_drone::EscortDroneRelease);
// The same function serves a second symbol, so a change to the release reaches the users of both.
XRT_GUEST_ROUTINE(sym::EscortDroneReleaseTwin, escort_drone::EscortDroneRelease);

}  // namespace orvane::module
