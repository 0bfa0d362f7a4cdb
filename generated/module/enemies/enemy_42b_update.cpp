// Enemy42B's frame: the wreck's return volley, the leave countdown, the
// colour flash, the ride with its layer, the view test, the animation, the
// group timer and the answer to a hit (a drone released beside it); and
// mode 2's rotating rings.

#include <cstdint>

#include "generated/module/enemies/enemy_42b.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

constexpr int32_t kEnemy42BVolleyLowest = 0x500000;  // the wreck fires its volley from 80 pixels down
constexpr int32_t kEnemy42BPassiveAbove = 0x600000;  // above 96 pixels it stops answering hits
constexpr int32_t kEnemy42BRingsLowest = 0xC00000;   // held rings only from 192 pixels down
constexpr int32_t kEnemy42BLeaveFrames = 16;
constexpr int32_t kEnemy42BTimerFrames = 5;
constexpr int32_t kEnemy42BAnimFrames = 6;
constexpr uint32_t kEnemy42DroneType = 79;
constexpr int32_t kEnemy42DroneReach = 0x380;  // the drone's target point, per sine unit
constexpr uint32_t kEnemy42BFlashHits = 0xC3F;
constexpr uint32_t kEnemy42BPlainColour = 0x00808080, kEnemy42BHitColour = 0x00C0C000,
                   kEnemy42BDamageColour = 0x00FF1010;

// The wreck's return volley, once its countdown runs out: in mode 1 two
// fans, in mode 2 four rings, all from a random even angle.
void FireEnemy42BVolley(GuestContext& c, gp<ObjectRecord> object, Enemy42BWork& w) {
  if (w.mode != 1 && w.mode != 2) return;
  w.volley_countdown = SubWrap(w.volley_countdown.get(), 1);
  if (w.volley_countdown >= 1) return;
  const uint32_t r = c.Call<uint32_t>(sym::RandomInt, 255u) * 2;
  const int32_t x = w.x, y = w.y;
  if (w.mode == 1) {
    FireUnitShot(c, object, {59, x, y, -12, r, true, 32, 16});
    FireUnitShot(c, object, {42, x, y, -18, r + 8, true, 32, 16});
    return;
  }
  FireUnitShot(c, object, {59, x, y, 10, r, true, 64, 8});
  FireUnitShot(c, object, {59, x, y, 0, r + 4, true, 64, 8});
  FireUnitShot(c, object, {59, x, y, -10, r, true, 64, 8});
  FireUnitShot(c, object, {59, x, y, -20, r + 4, true, 64, 8});
}

// A drone released beside the unit, to fly to a point at a random one of
// sixteen directions from it.
void ReleaseEnemy42Drone(GuestContext& c, gp<ObjectRecord> object, const Enemy42BWork& w) {
  const auto offset = [&] { return (static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 4u)) - 2) * 0x80000; };
  const int32_t dx = offset();
  const int32_t dy = offset();
  const int32_t a = static_cast<int32_t>((c.Call<uint32_t>(sym::RandomInt, 16u) & 15) * 32);
  const CourseStep reach = StepAlong(c, a, kEnemy42DroneReach);

  StackFrame frame(c.ctx, c.base, sizeof(Enemy42DroneBlock));
  const gp<Enemy42DroneBlock> block = frame.Alloc<Enemy42DroneBlock>();
  block->target_x = AddWrap(w.x.get(), reach.x);
  block->target_y = AddWrap(w.y.get(), reach.y);
  block->group = w.group.get();
  block->parent = object.address();
  c.Call<uint32_t>(sym::StartListedObject, kEnemy42DroneType, AddWrap(w.x.get(), dx), AddWrap(w.y.get(), dy), block);
}

// The colour word: the hit flash every second frame with a hit, else the
// damage flash below a quarter of the first hit points.
void FlashEnemy42B(const GuestContext& c, Enemy42BWork& w, uint32_t hits) {
  w.colour = kEnemy42BPlainColour;
  if ((hits & kEnemy42BFlashHits) != 0) {
    w.flash_count = AddWrap(w.flash_count.get(), 1);
    if ((w.flash_count & 1) != 0) w.colour = kEnemy42BHitColour;
  } else if (w.hit_points < w.first_hit_points / 4 && (Word(c, sym::StageFrameCounter) & 14) == 0) {
    w.colour = kEnemy42BDamageColour;
  }
}

// The animation frame steps through its six frames while the carrier
// moves.
void AnimateEnemy42B(Enemy42BWork& w) {
  if (w.speed == 0 || !UnitCountdownRunsOut(w.anim_countdown)) return;
  w.anim_frame = AddWrap(w.anim_frame.get(), 1);
  if (w.anim_frame == kEnemy42BAnimFrames) w.anim_frame = 0;
  w.anim_countdown = w.anim_reload.get();
}

// The third character's libraries run the update without the wreck's
// return volley, so there it never fires.
void Enemy42BUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Enemy42BWork> work = Enemy42BWorkOf(object);
  Enemy42BWork& w = *work;
  const gp<HitEntry> target(w.hit_target);

  // The wreck's volley answers only a set player-state byte where the
  // library applies the byte's rules.
  if (Build().enemy_42b_return_volley && !PlayerStateHoldsFire(c) && w.life == kEnemy42BDestroyed &&
      w.volley_countdown != 0 && w.y >= kEnemy42BVolleyLowest) {
    FireEnemy42BVolley(c, object, w);
  }

  if (w.life == kEnemy42BLeaving) {
    w.leave_countdown = SubWrap(w.leave_countdown.get(), 1);
    if (w.leave_countdown < 1) c.Call(sym::EnlistObject, object);
    return;
  }

  const uint32_t hits = TakeHitContactFlags(target);
  if (Build().brood_carrier.flash_and_animation) FlashEnemy42B(c, w, hits);
  const CourseStep step = StepAlong(c, w.direction, w.speed);
  w.ground_x = AddWrap(w.ground_x.get(), step.x);
  w.ground_y = AddWrap(w.ground_y.get(), step.y);
  const uint32_t ground = work.address() + offsetof(Enemy42BWork, ground_x);
  c.Call(sym::ApplyLayerScroll, w.layer.get(), ground, ground, ground + 4);

  w.x = w.ground_x.get();
  w.y = w.ground_y.get();
  const MotionChannelTable& channels = MotionChannels(c);
  const uint32_t kind = w.spawn_word & 15;
  if (kind == kEnemy42AttachLeft) w.x = SubWrap(w.x.get(), channels.offset[kEnemy42LeftChannel][kChannelX].get());
  if (kind == kEnemy42AttachRight) w.x = AddWrap(w.x.get(), channels.offset[kEnemy42RightChannel][kChannelX].get());

  w.shake_x = w.next_shake_x.get();
  w.shake_y = w.next_shake_y.get();
  w.next_shake_x = 0;
  w.next_shake_y = 0;

  // The view is tested at the drawn x and the ground y.
  if (InUnitVisibleArea(c, w.x, w.ground_y, w.layer)) {
    w.seen = 1;
  } else if (w.seen != 0) {
    // A wreck keeps its state and its record until the stage resets.
    if (w.life == kEnemy42BAlive) w.life = kEnemy42BLeaving;
    w.leave_countdown = kEnemy42BLeaveFrames;
    SetEntryActive(target, 0);
    return;
  }

  if (Build().brood_carrier.flash_and_animation) AnimateEnemy42B(w);

  // Every unit of the group counts the group's timer down; it never stays
  // below 0.
  if (const auto b = static_cast<int32_t>(Enemy42GroupTimer(c, w.group)); b != 0) {
    SetEnemy42GroupTimer(c, w.group, b - 1 < 1 ? 0 : b - 1);
  }

  switch (w.reaction.get()) {
    case kEnemy42BWaiting:
      if (w.hit_flag != 0) {
        w.hit_flag = 0;
        w.delay = 0;
        w.delay_reload = w.mode == 0 ? 4 : 3;
        w.reaction = kEnemy42BAnswering;
        SetEnemy42GroupTimer(c, w.group, kEnemy42BTimerFrames);
      }
      break;
    case kEnemy42BAnswering:
      w.delay = SubWrap(w.delay.get(), 1);
      if (w.delay < 0) {
        w.delay = w.delay_reload.get();
        ReleaseEnemy42Drone(c, object, w);
        w.reaction = kEnemy42BWaiting;
      }
      if (w.y < kEnemy42BPassiveAbove) w.reaction = kEnemy42BPassive;
      break;
    default:
      break;
  }
}

// Mode 2: a ring of 24 bullets every third frame, its positions and angles
// turning between rings. While the player-state byte holds fire back the
// rings are slower and wait until the unit is low enough.
void Enemy42BMotion(GuestContext& c, gp<ObjectRecord> object) {
  Enemy42BWork& w = *Enemy42BWorkOf(object);
  if (w.life != kEnemy42BAlive) return;
  w.delay = SubWrap(w.delay.get(), 1);
  if (w.delay >= 0) return;
  w.delay = 2;
  const bool held = PlayerStateHoldsFire(c);
  if (!held || w.y >= kEnemy42BRingsLowest) {
    const int32_t speed = held ? -42 : -10;
    for (int32_t k = 0; k < 24; ++k) {
      const auto p = static_cast<uint32_t>(AddWrap(w.ring_position.get(), 21 * k)) & kAngleMask;
      const int32_t x = AddWrap(w.x.get(), MulWrap(Sine(c, p), 576));
      const int32_t y = AddWrap(w.y.get(), MulWrap(Sine(c, p + 128), 432));
      // The common build's bullets head along their place on the ring turned
      // by the direction offset.
      const int32_t place = Build().brood_carrier.ring_heading_from_place ? w.ring_position.get() : 0;
      const auto heading = static_cast<uint32_t>(AddWrap(w.ring_direction.get(), AddWrap(place, 21 * k)));
      FireUnitShot(c, object, {35, x, y, speed, heading, false, 0, 0, 1});
    }
  }
  w.ring_position =
      static_cast<int32_t>(static_cast<uint32_t>(SubWrap(w.ring_position, w.ring_position_step)) & kAngleMask);
  w.ring_direction =
      static_cast<int32_t>(static_cast<uint32_t>(AddWrap(w.ring_direction, w.ring_direction_step)) & kAngleMask);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::Enemy42BUpdate, Enemy42BUpdate);
XRT_GUEST_ROUTINE(sym::Enemy42BMotion, Enemy42BMotion);

}  // namespace orvane::module
