// Enemy42C's set-up, drawing and removal, and its frame: the watch on its
// parent, the flight to its home point and the wandering round it, the ride
// with its layer, and the collapse when its parent is destroyed.

#include "generated/module/enemies/enemy_42c.h"

#include <cstdint>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_record.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// Takes a released drone from set-up to removal. Set-up claims a work area and a hit entry, copies
// the home point and group out of the parameter block, and installs the motion, update, draw and
// release routines. The update looks at the parent first, then moves by the heading and speed that
// the flight step left on the previous frame, scrolls, tests the view and only then steers again.
// These steps share the work area. The parent lookup can yield none, so its callers test the
// result before reading from it.
gp<Enemy42BWork> Enemy42CParent(gp<Enemy42CWork> work) {
  const gp<ObjectRecord> object = Enemy42COwner(work);
  return gp<Enemy42BWork>(LiveParentWork(Enemy42CBlock(object)->parent.get(), work->parent_work.get()));
}

namespace {

constexpr UnitBox kEnemy42CReach{18, 18, 18, 18};
constexpr int32_t kEnemy42CStrength = 128;
constexpr int32_t kEnemy42CHomeSpeed = 20;
constexpr int32_t kEnemy42CHomeReach = 0x100000;    // 16 pixels: home
constexpr int32_t kEnemy42CWanderReach = 0x180000;  // 24 pixels round home
constexpr uint32_t kEnemy42CFirstSprite = 12849;    // 32 directions of 4 frames

// The shot waits of a mode: the first, and the reload.
struct Enemy42CWaits {
  int32_t first, reload;
};

// Claims the work area, then the hit entry, and stops if either is refused. The class routines go
// in last, so they are never installed on a drone that lacks one of them.
void Enemy42CInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Enemy42CWork> work(TakeWorkOrLeave(c, object, Enemy42CWork::kSize, kUnitWorkTag));
  if (!work) return;
  Enemy42CWork& w = *work;
  // Enemy42COwner reads this field, so it must be set before a step that is handed only the work
  // area.
  w.head.owner = object.address();
  object->class_word = 0;

  const gp<HitEntry> target(c.Call<uint32_t>(sym::RegisterHitEntry, 1u, 0u));
  w.hit_target = target.address();
  if (!target) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  target->enabled = 1;
  // The hit routine takes an Enemy42CWork, so the context is the work area's address and not the
  // object's.
  target->handler = c.Address(sym::Enemy42CHitRoutine);
  target->context = work.address();
  SetUpUnitBox(target, 0, gp<UnitHead>(work.address() + offsetof(Enemy42CWork, head)), kEnemy42CReach, 1);

  object->draw_order = 70;
  w.head.x = object->x.get();
  w.head.y = object->y.get();
  w.layer = static_cast<uint32_t>(LayerIndex(object));
  if (w.layer == 2) object->draw_order = 100;

  const Enemy42DroneBlock& block = *Enemy42CBlock(object);
  w.home_x = block.target_x.get();
  w.home_y = block.target_y.get();
  w.group = block.group.get();
  // A drone started without a parent has none to watch.
  const gp<ObjectRecord> parent(block.parent);
  // Remembers which work area the parent had at this moment; Enemy42CParent hands it over together
  // with the parent reference to learn whether that parent still lives.
  w.parent_work = parent ? parent->work_address.get() : 0;
  // Comes after the layer's choice and overrides it: a group 3 drone on layer 2 ends with 81, not
  // 100.
  if (w.group == 1 || w.group == 3 || w.group == 4) object->draw_order = 81;

  w.heading = 0;
  w.anim_reload = 2;
  // Starts on frame 0 or 1, so drones released close together need not animate in step.
  w.anim_frame = static_cast<int32_t>(StepUnitSeed(c) & 1);

  const uint32_t mode = GameBlock::Current(c)->mode.get();
  // The word is divided by four before it shortens the reload: a word of 43 gives level 10, so
  // mode 1 reloads in 66 and mode 2 in 62.
  const auto level = static_cast<int32_t>(Word(c, sym::DifficultyLevel).get() >> 2);
  Enemy42CWaits waits{};
  if (mode == 0) {
    waits = {32, 64};
  } else if (mode == 1) {
    waits = {32, 76 - level};
  } else if (mode == 2) {
    waits = {16, 72 - level};
    if (Build().enemy_42_set_up == Enemy42SetUpVersion::kByPlayerState && GameBlock::Current(c)->fire_anywhere == 0) {
      waits = {96, 128};
    }
  }
  SetModeRoutine(c, object, mode, sym::Enemy42CMotionA, sym::Enemy42CMotionB, sym::Enemy42CMotionC);
  if (mode < 3) {
    w.shot_delay = waits.first;
    w.shot_reload = waits.reload;
    w.hit_points = kEnemy42CStrength;
  }
  // Must follow the assignment above, since the low-strength blink measures the remaining hit
  // points against this copy.
  w.full_hit_points = w.hit_points.get();
  SetClassRoutines(c, object, sym::Enemy42CUpdate, sym::Enemy42CDraw, sym::Enemy42CRelease);
}

void Enemy42CDraw(GuestContext& c, gp<ObjectRecord> object) {
  const Enemy42CWork& w = *Enemy42CWorkOf(object);
  const ScreenPoint at = ToScreen(object, w.head.x, w.head.y);
  // A circle is 512 angle units, 16 to a drawn direction; adding 8 rounds to the nearest one.
  // Heading 24 gives 32 >> 4 = 2, and 504 gives 32, which the mask wraps to 0. The mask also takes
  // in target headings below 0 or above 511, which the wander can produce.
  const auto d = static_cast<uint32_t>(AddWrap(w.target_heading.get(), 8) >> 4) & 31;
  const uint32_t id = kEnemy42CFirstSprite + 4 * d + static_cast<uint32_t>(w.anim_frame.get());
  if (const gp<SpriteCommand> sprite = DrawSprite(c, id, at.x, at.y, static_cast<uint32_t>(BaseDrawOrder(object)))) {
    sprite->colour = w.colour.get();
  }
}

void Enemy42CRelease(GuestContext& c, gp<ObjectRecord> object) {
  // With the release queue full the entry is switched off where it stands.
  RetireHitEntry(c, gp<HitEntry>(Enemy42CWorkOf(object)->hit_target));
}

// A new leg of the wander: its speed, a turn of up to half a circle either
// way, and its length.
void Enemy42CWander(GuestContext& c, gp<Enemy42CWork> work) {
  Enemy42CWork& w = *work;
  const uint32_t u1 = StepUnitSeed(c), u2 = StepUnitSeed(c), u3 = StepUnitSeed(c);
  w.speed = 3 * static_cast<int32_t>(u1 % 3 + 1);
  // u2 % 65 is 0 to 64, so the turn runs from -256 to 256 in steps of 8. The sum is not masked
  // here.
  w.target_heading = AddWrap(w.target_heading.get(), 8 * (static_cast<int32_t>(u2 % 65) - 32));
  // 16 to 36. The timer is lowered before it is tested below 0, so a value of 16 lasts 17 frames.
  w.leg_timer = 16 + static_cast<int32_t>(u3 % 21);
}

// The parent was destroyed: the drone falls apart with the parent's scorer
// words, without score of its own.
void Enemy42CCollapse(GuestContext& c, gp<Enemy42CWork> work) {
  Enemy42CWork& w = *work;
  const gp<ObjectRecord> object = Enemy42COwner(work);
  // A parent that has gone since hands on no scorer.
  const gp<Enemy42BWork> parent = Enemy42CParent(work);
  // Without a parent the kill link gets zeros, and a zero word here also lets the blast below
  // appear in mode 1.
  const uint32_t killer_word = parent ? parent->killer_word.get() : 0;
  const int32_t x = w.head.x, y = w.head.y;
  CreationWords& at = Creation(c);

  const int32_t order = DrawOrderOverride(object, 0);
  SetSpawnPosition(c, x, y);
  at.number = static_cast<uint32_t>(AddWrap(order, 2));
  at.kind = 4;
  const gp<DelayedEffectRecord> piece(c.Call<uint32_t>(sym::SpawnDelayedEffect, 4u, AddWrap(order, 2)));
  if (piece) piece->anchor = static_cast<int32_t>(w.layer.get());
  LinkKill(c, piece, object->class_word.get(), killer_word,
                   parent ? parent->killer.get() : 0u, parent ? parent->killer_words[0].get() : 0u,
                   parent ? parent->killer_words[1].get() : 0u);

  // The blast is left out only in mode 1 with a scorer word present; the delayed effect above is
  // requested either way.
  if (!(GameBlock::Current(c)->mode == 1 && killer_word != 0)) {
    const int32_t blast = SubWrap(BaseDrawOrder(object), 1);
    at.kind = 2;
    SetSpawnPosition(c, x, y);
    at.number = static_cast<uint32_t>(blast);
    if (const uint32_t e = c.Call<uint32_t>(sym::SpawnEffect, 2u, blast, 0u)) EffectRecord(e)->shift_index = w.layer;
  }
  // The entry goes inactive before the object is given up, so a drone on its way out takes no more
  // hits.
  SetEntryActive(gp<HitEntry>(w.hit_target), 0);
  c.Call(sym::EnlistObject, object);
}

// The hit flash, or else the red blink of a damaged drone.
void Enemy42CFlash(const GuestContext& c, Enemy42CWork& w) {
  const uint32_t bits = TakeHitContactFlags(gp<HitEntry>(w.hit_target));
  w.colour = kPartColour;
  if ((bits & kCellHitFlags) == 0) {
    if (UnitLowStrengthBlink(c, w.hit_points, w.full_hit_points)) w.colour = kLowHealthColour;
    return;
  }
  // Counts frames with a hit and colours the odd ones, so steady fire alternates flash and plain.
  // A frame with a hit never shows the low-strength blink.
  w.hit_count = AddWrap(w.hit_count.get(), 1);
  if ((w.hit_count & 1) != 0) w.colour = kHitFlashColour;
}

bool Enemy42CNearHome(const Enemy42CWork& w) {
  // Tests each axis by itself, so the area is a square: 24 pixels right and 24 down of home still
  // counts as near.
  const int32_t dx = SubWrap(w.head.x.get(), w.home_x.get()), dy = SubWrap(w.head.y.get(), w.home_y.get());
  return -kEnemy42CWanderReach <= dx && dx <= kEnemy42CWanderReach && -kEnemy42CWanderReach <= dy &&
         dy <= kEnemy42CWanderReach;
}

void FlyEnemy42C(GuestContext& c, gp<Enemy42CWork> work) {
  Enemy42CWork& w = *work;
  const int32_t x = w.head.x, y = w.head.y;
  const auto draw = [&](uint32_t n) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); };
  // On the way home the course is aimed afresh each frame and the heading follows at once, without
  // the gradual turn used in the wander.
  if (w.flight == kEnemy42CGoingHome) {
    w.speed = kEnemy42CHomeSpeed;
    w.target_heading = static_cast<int32_t>(c.Call<uint32_t>(sym::AngleStep, w.home_x.get(), w.home_y.get(), x, y));
    w.heading = w.target_heading.get();
    if (EstimatedDistance(x, y, w.home_x, w.home_y) <= kEnemy42CHomeReach) {
      w.flight = kEnemy42CWandering;
      // RandomInt includes its bound, so draw(2) is 0 to 2 and the speed 3, 6 or 9; draw(511)
      // covers the whole circle.
      w.speed = 3 * (draw(2) + 1);
      w.target_heading = draw(511);
      w.heading = w.target_heading.get();
      w.returning = 0;
      w.leg_timer = 16 + draw(10);
    }
    return;
  }
  if (w.flight != kEnemy42CWandering) return;
  if (w.returning != 0) {
    w.target_heading = static_cast<int32_t>(c.Call<uint32_t>(sym::AngleStep, w.return_x.get(), w.return_y.get(), x, y));
  }
  w.heading = static_cast<int32_t>(c.Call<uint32_t>(sym::TurnAngleToward, w.target_heading.get(), w.heading.get(), 4u));
  w.leg_timer = SubWrap(w.leg_timer.get(), 1);
  // A return ends when its leg runs out, not on arrival. If the drone is still outside the area
  // then, the test below picks a new return point in the same frame.
  if (w.leg_timer < 0) {
    Enemy42CWander(c, work);
    w.returning = 0;
  }
  if (w.returning == 0 && !Enemy42CNearHome(w)) {
    // Adds 0 to 32 pixels in steps of 8 on each axis, so the return point is never left of or
    // above home.
    w.return_x = AddWrap(w.home_x.get(), draw(4) * 0x80000);
    w.return_y = AddWrap(w.home_y.get(), draw(4) * 0x80000);
    w.returning = 1;
    // Wanted here for the speed and leg length. The random turn lasts one frame, as the next one
    // aims at the return point again.
    Enemy42CWander(c, work);
    // Integer halving: 3, 6 and 9 become 1, 3 and 4, so the drone still moves.
    w.speed = w.speed / 2;
  }
}

void Enemy42CUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Enemy42CWork> work = Enemy42CWorkOf(object);
  Enemy42CWork& w = *work;
  if (w.detached == 0) {
    // A parent that has gone (removed by any path) is left like one that
    // leaves the view: the drone carries on alone.
    const gp<Enemy42BWork> parent = Enemy42CParent(work);
    const uint32_t life = parent ? parent->life.get() : kEnemy42BLeaving;
    if (life == kEnemy42BLeaving) w.detached = 1;
    if (life == kEnemy42BDestroyed) {
      // Set before the collapse so that the parent is not acted on a second time.
      w.detached = 1;
      Enemy42CCollapse(c, work);
      return;
    }
  }
  if (GameBlock::Current(c)->mode == 0) {
    // Added per drone and per frame, so three drones in mode 0 raise the counter by 30 a frame.
    be<uint32_t>& tally = Word(c, sym::ChainModeCounter);
    tally = tally.get() + 10;
  }
  Enemy42CFlash(c, w);

  const CourseStep step = StepAlong(c, w.heading, w.speed);
  w.head.x = AddWrap(w.head.x.get(), step.x);
  w.head.y = AddWrap(w.head.y.get(), step.y);
  const uint32_t x = UnitXAddress(gp<UnitHead>(work.address() + offsetof(Enemy42CWork, head)));
  // Home scrolls by the same layer as the drone, otherwise the distance between them would change
  // with the scrolling. The + 4 reaches the y field, so each y must stay directly behind its x.
  const uint32_t home = work.address() + offsetof(Enemy42CWork, home_x);
  c.Call(sym::ApplyLayerScroll, w.layer.get(), x, x, x + 4);
  c.Call(sym::ApplyLayerScroll, w.layer.get(), home, home, home + 4);
  const MotionChannelTable& channels = MotionChannels(c);
  // Takes the channel's step, not its offset as the parent does: this x is carried from frame to
  // frame, while the parent rebuilds its own from the ground position each time.
  if (w.group == 3) w.head.x = AddWrap(w.head.x.get(), channels.step[kEnemy42LeftChannel][kChannelX].get());
  if (w.group == 4) w.head.x = AddWrap(w.head.x.get(), channels.step[kEnemy42RightChannel][kChannelX].get());

  // A drone that has left is neither steered nor animated again in this frame.
  if (LeaveWhenOutOfSight(c, object, gp<HitEntry>(w.hit_target), w.seen, w.head.x, w.head.y,
                          static_cast<uint32_t>(LayerIndex(object)))) {
    return;
  }
  FlyEnemy42C(c, work);

  if (w.speed != 0) {
    // With a reload of 2 the frame changes every third update, running 0, 1, 2, 3 and back to 0.
    w.anim_delay = SubWrap(w.anim_delay.get(), 1);
    if (w.anim_delay < 0) {
      w.anim_frame = w.anim_frame.get() >= 3 ? 0 : w.anim_frame.get() + 1;
      w.anim_delay = w.anim_reload.get();
    }
  }
}

}  // namespace

XRT_GUEST_ROUTINE(sym::Enemy42CInit, Enemy42CInit);
XRT_GUEST_ROUTINE(sym::Enemy42CDraw, Enemy42CDraw);
XRT_GUEST_ROUTINE(sym::Enemy42CRelease, Enemy42CRelease);
// Two routine symbols share this one release function, so a change to it affects both.
XRT_GUEST_ROUTINE(sym::Enemy42CReleaseTwin, Enemy42CRelease);
XRT_GUEST_ROUTINE(sym::Enemy42CWander, Enemy42CWander);
XRT_GUEST_ROUTINE(sym::Enemy42CCollapse, Enemy42CCollapse);
XRT_GUEST_ROUTINE(sym::Enemy42CUpdate, Enemy42CUpdate);

}  // namespace orvane::module
