// The satellites of unit C's satellite wave: their drawing and their two
// firing motions (modes 1 and 2). A satellite first follows its slot, which
// the enemy moves along its curves, turning 14 a frame toward it and
// slowing as it arrives; once the enemy releases the slot it flies off
// around the slot's release heading and passes its shots on, one satellite
// of the wave at a time.
#include <algorithm>
#include <cstdint>

#include "generated/module/enemies/part_objects.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {
namespace satellites {
namespace {

enum SatState : int32_t { kFollowing = 0, kReleased = 10 };

constexpr int32_t kFollowHitPoints = 1024;
constexpr uint32_t kFollowTurn = 14;
constexpr int32_t kFullSpeed = 32, kNearSpeed = 16, kArrivingSpeed = 8;
constexpr int32_t kNear = 32 * 0x10000, kArriving = 16 * 0x10000;
constexpr uint32_t kReleaseSpread = 32;
constexpr int32_t kReleaseSpreadCentre = 16, kReleaseSpreadStep = 3;
constexpr int32_t kLargestFollowingStep = 36;

// The shot a released satellite passes on: a satellite of template 212
// that starts released from its slot with the shots that are left.
constexpr uint32_t kSatelliteTemplate = 212;
constexpr uint32_t kSpawnWords = 11;
constexpr uint32_t kSpawnParent = 3;
constexpr int32_t kTopLine = 16 * 0x10000;

// Mode 2's bullet with each shot, and mode 1's single bullet as it slows.
struct BulletRule {
  uint32_t templ;
  int32_t speed, slow_speed;  // with and without the player-state byte
  uint32_t word7, word8, slow_word7, slow_word8;
};
constexpr BulletRule kShotBullet{42, -32, -52, 24, 21, 12, 42};
constexpr BulletRule kSlowedBullet{50, -20, -30, 5, 4, 5, 4};
constexpr uint32_t kShotHeadings = 512;
constexpr uint32_t kSlowedChance = 2;

constexpr uint32_t kPriority = 210;
constexpr uint32_t kIdlePriority = 130;
constexpr uint32_t kGlowPattern = 0x02234000;

gp<FormationUnitWork> WorkOf(gp<ObjectRecord> object) { return gp<FormationUnitWork>(object->work_address); }

bool StrongFire(const GuestContext& c) { return GameBlock::Current(c)->fire_anywhere != 0; }

void FireBullet(GuestContext& c, const FormationUnitWork& w, const BulletRule& rule, uint32_t heading, bool strong) {
  c.Call(sym::FireEnemyBullet, w.owner.get(), rule.templ, w.x.get(), w.y.get(), strong ? rule.speed : rule.slow_speed,
         heading, strong ? rule.word7 : rule.slow_word7, strong ? rule.word8 : rule.slow_word8, 1u);
}

// Following the slot, the same in both firing motions.
void FollowSlot(GuestContext& c, FormationUnitWork& w) {
  w.hit_points = kFollowHitPoints;
  const SatelliteSlot& slot = *FormationSlotOf(w.parent_work, w);
  const uint32_t target = c.Call<uint32_t>(sym::DirectionBetween, slot.x.get(), slot.y.get(), w.x.get(), w.y.get());
  w.heading = static_cast<int32_t>(
      c.Call<uint32_t>(sym::TurnAngleToward, target & 0xFFFF, static_cast<uint32_t>(w.heading.get()), kFollowTurn));

  const int32_t d = EstimatedDistance(slot.x, slot.y, w.x, w.y);
  w.move_speed = d < kArriving ? kArrivingSpeed : d < kNear ? kNearSpeed : kFullSpeed;

  if (slot.released != 0) {
    const int32_t r = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, kReleaseSpread));
    w.sat_state = kReleased;
    w.follow_flag = 0;
    w.heading =
        AddWrap(static_cast<int32_t>(slot.release_angle.get()), kReleaseSpreadStep * (r - kReleaseSpreadCentre));
  }
  w.size_step = std::min(AddWrap(w.size_step, 1), kLargestFollowingStep);
}

// Whether a shot is due: one every shot period while shots are left, none
// once the satellite is at the top line (which loses the rest).
bool ShotDue(FormationUnitWork& w) {
  if (w.shots_left == 0) return false;
  w.shot_countdown = static_cast<int16_t>(w.shot_countdown.get() - 1);
  if (w.shot_countdown.get() >= 0) return false;
  w.shots_left = static_cast<uint16_t>(w.shots_left.get() - 1);
  w.shot_countdown = static_cast<int16_t>(w.shot_period.get());
  if (w.y.get() <= kTopLine) {
    w.shots_left = 0;
    return false;
  }
  return true;
}

void PassShotOn(GuestContext& c, const FormationUnitWork& w) {
  StackFrame frame(c.ctx, c.base, 4 * kSpawnWords);
  const gp<be<uint32_t>> block = frame.Alloc<be<uint32_t>>(kSpawnWords);
  block[kSpawnParent] = w.parent_object.get();
  block[kSpawnParent + 1] = static_cast<uint32_t>(w.slot_index.get());
  block[kSpawnParent + 2] = 1;
  block[kSpawnParent + 3] = w.shots_left.get();
  c.Call<uint32_t>(sym::StartListedObject, kSatelliteTemplate, w.x.get(), w.y.get(), block);
}

// ---- routines ---------------------------------------------------------------

// Mode 2: every shot is a bullet in a random direction as well.
void SatelliteMotionA(GuestContext& c, gp<ObjectRecord> object) {
  FormationUnitWork& w = *WorkOf(object);
  if (w.sat_state == kFollowing) {
    FollowSlot(c, w);
  } else if (w.sat_state == kReleased && ShotDue(w)) {
    const uint32_t heading = c.Call<uint32_t>(sym::RandomInt, kShotHeadings);
    FireBullet(c, w, kShotBullet, heading, StrongFire(c));
    PassShotOn(c, w);
  }
}

// Mode 1: the satellite slows by one every slow period down to speed 8 and
// fires its one bullet as it gets there.
void SatelliteMotionB(GuestContext& c, gp<ObjectRecord> object) {
  FormationUnitWork& w = *WorkOf(object);
  if (w.sat_state == kFollowing) {
    FollowSlot(c, w);
    return;
  }
  if (w.sat_state != kReleased) return;
  if (w.move_speed != kArrivingSpeed) {
    w.slow_countdown = static_cast<int16_t>(w.slow_countdown.get() - 1);
    if (w.slow_countdown.get() < 0) {
      w.move_speed = SubWrap(w.move_speed, 1);
      w.slow_countdown = static_cast<int16_t>(w.slow_period.get());
      if (w.move_speed.get() <= kArrivingSpeed) {
        const bool strong = StrongFire(c);
        if (strong || c.Call<uint32_t>(sym::RandomInt, kSlowedChance) == 0) {
          FireBullet(c, w, kSlowedBullet, static_cast<uint32_t>(w.heading.get()), strong);
        }
        w.move_speed = kArrivingSpeed;
      }
    }
  }
  if (ShotDue(w)) PassShotOn(c, w);
}

// The core and, below full size, its glow; a satellite that is still
// following, or has no hit points left, draws its core low.
void SatelliteDraw(GuestContext& c, gp<ObjectRecord> object) {
  FormationUnitWork& w = *WorkOf(object);
  const PartCore core = PartCoreSprite(c, w.size_step, w.loop_timer, w.loop_frame, 1, true, w.x, w.y);
  if (PartLevel(w.size_step) == kFullGrownLevel) {
    if (const gp<SpriteCommand> s = DrawSprite(c, core.id, core.x, core.y, kPriority); s) s->colour = w.colour.get();
    return;
  }
  const uint32_t priority = w.hit_points != 0 && w.sat_state.get() > 0 ? kPriority : kIdlePriority;
  if (const gp<SpriteCommand> s = DrawSprite(c, core.id, core.x, core.y, priority); s) s->colour = w.colour.get();
  FlagSprite(c, DrawSprite(c, core.id, core.x, core.y, kPriority), kGlowPattern, w.colour.get());
}

}  // namespace
}  // namespace satellites

XRT_GUEST_ROUTINE(sym::SatelliteDraw, satellites::SatelliteDraw);
XRT_GUEST_ROUTINE(sym::SatelliteMotionA, satellites::SatelliteMotionA);
XRT_GUEST_ROUTINE(sym::SatelliteMotionB, satellites::SatelliteMotionB);

}  // namespace orvane::module
