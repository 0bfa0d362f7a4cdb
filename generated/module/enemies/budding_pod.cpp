// The budding pod: a child that sits on its parent at a fixed offset and
// grows there through 47 steps, then becomes hittable (hits do nothing to
// it), leaves the parent and flies off with a slowly rising speed. The game
// mode at its set-up picks its flight: in mode 1 it rises and fires turning
// radial volleys, in mode 2 it flies at the targeted player and fires fans
// that widen from fan to fan and a slowly turning pair; in any other mode it
// stays where it was made. It leaves when it has been in view and goes out
// of it, and bursts when its parent posts its end code.
//
// Index:
//   [work]     the work area and the parent's words
//   [parent]   the live-parent test, the burst
//   [firing]   the shots, under the base build's rules or straight
//   [motion]   growing on the parent, the ramp, volleys, fans and the pair
//   [routines] init, update, draw, release, and their registration
#include <algorithm>
#include <cstddef>

#include "generated/module/build/routine_versions.h"
#include "generated/module/build/sprite_ids.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/work_block_heap.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

// The pod's own names stand in a namespace of their own, apart from the
// other object types of this folder.
namespace orvane::module::budding_pod {
namespace {

// ---- [work] ----------------------------------------------------------------

enum BuddingPodState : uint32_t { kOnParent = 0, kFlying = 1 };

struct BuddingPodWork {
  be<uint32_t> parent;  // P, the parent's work area
  be<int32_t> offset_x, offset_y;
  be<int32_t> x, y;
  be<uint32_t> state;
  be<int16_t> growth;  // 0..47
  be<int16_t> growth_countdown;
  be<int16_t> growth_period;
  be<int16_t> ramp_countdown;
  be<int16_t> ramp_period;
  be<int16_t> fire_countdown;
  be<int16_t> fire_period;
  be<int16_t> volleys_left;
  be<int16_t> volleys;  // per cycle
  be<int16_t> fan_countdown;
  be<int16_t> fan_period;
  uint8_t unused_46[2];
  be<int32_t> fans;  // fired so far; every other fan is shifted
  be<int32_t> fan_speed;
  be<int32_t> spread;  // 2..64
  be<int32_t> spread_countdown;
  be<int32_t> spread_period;
  be<int32_t> pair_countdown;
  be<int32_t> pair_period;
  be<int32_t> turning;  // the volleys' and the pair's direction
  be<int32_t> side;     // 1 or -1
  uint8_t unused_84[32];
  be<int32_t> wait;  // after leaving the parent
  uint8_t unused_120[4];
  be<int32_t> speed;  // 0..24
  uint8_t unused_128[4];
  be<uint32_t> heading;
  uint8_t unused_136[16];
  be<int32_t> loop_countdown;
  uint8_t unused_156[4];
  be<int32_t> loop_frame;  // 0..7
  uint8_t unused_164[4];
  be<uint32_t> object;
  uint8_t unused_172[12];
  be<uint32_t> seen;  // 1 once it has been in view
  be<int32_t> scroll_layer;
  be<uint32_t> entry;  // its hit area, 0 = none
};
XRT_CHECK_OFFSET(BuddingPodWork, state, 20);
XRT_CHECK_OFFSET(BuddingPodWork, growth, 24);
XRT_CHECK_OFFSET(BuddingPodWork, fan_period, 44);
XRT_CHECK_OFFSET(BuddingPodWork, fans, 48);
XRT_CHECK_OFFSET(BuddingPodWork, side, 80);
XRT_CHECK_OFFSET(BuddingPodWork, wait, 116);
XRT_CHECK_OFFSET(BuddingPodWork, speed, 124);
XRT_CHECK_OFFSET(BuddingPodWork, heading, 132);
XRT_CHECK_OFFSET(BuddingPodWork, loop_countdown, 152);
XRT_CHECK_OFFSET(BuddingPodWork, loop_frame, 160);
XRT_CHECK_OFFSET(BuddingPodWork, object, 168);
XRT_CHECK_OFFSET(BuddingPodWork, seen, 184);
XRT_CHECK_OFFSET(BuddingPodWork, entry, 192);
XRT_CHECK_SIZE(BuddingPodWork, 196);

// The parent's work-area words the pod reads (the parent class owns them
// at these offsets).
struct BudParentWords {
  uint8_t parent_owned_0[8];
  be<int32_t> x, y;
  uint8_t parent_owned_16[15436];
  be<uint32_t> end_code;  // 0 while intact; 1 also links the burst to the target words
  be<uint32_t> target[4];
};
XRT_CHECK_OFFSET(BudParentWords, end_code, 15452);
XRT_CHECK_OFFSET(BudParentWords, target, 15456);

constexpr uint32_t kEndLinked = 1;
// A pod whose parent has gone bursts as at a plain end code.
constexpr uint32_t kEndPlain = 2;

constexpr uint32_t kHitKey = 21;
constexpr uint32_t kNodeWord = 45;
constexpr int32_t kDrawOrder = 100;
constexpr int16_t kGrownStep = 47;
constexpr int32_t kTopSpeed = 24;
constexpr int32_t kLeaveWait = 40;
constexpr uint32_t kRadialHeading = 272, kRadialHeadingRight = 240;
constexpr int32_t kLowestVolleyY = 64 * kUnit;
constexpr int16_t kVolleyGap = 16;
constexpr int32_t kWidestSpread = 64;
constexpr uint32_t kSpriteLayer = 210;
constexpr uint32_t kGrowthSprites = 38874;
constexpr uint32_t kLoopSprites = 38905;
constexpr int32_t kGrowthFrames = 31;

// The view a pod must have been in before leaving it ends it.
constexpr int32_t kViewMargin = 16 * kUnit;
constexpr int32_t kViewTop = 0, kViewBottom = 320 * kUnit;
constexpr int32_t kViewLeft = -40 * kUnit, kViewRight = 280 * kUnit;

struct Shot {
  uint32_t kind;
  int32_t reach;  // from the pod along the shot's direction, per sine unit
  int32_t speed;
  int32_t extra;  // the bullet's word +16
};
constexpr Shot kVolleyShot{20, 512, -32, -1};
constexpr Shot kFanShot{25, 576, 0, -1};  // at the fan's own speed
constexpr Shot kPairShot{20, 512, -4, 1};
constexpr int32_t kSoftFanSlowdown = 15;
constexpr uint32_t kSoftFanFrames = 5;  // softened fans only on every fifth frame

gp<BuddingPodWork> WorkOf(gp<ObjectRecord> object) { return gp<BuddingPodWork>(object->work_address.get()); }

// ---- [parent] --------------------------------------------------------------

gp<BudParentWords> LiveParent(gp<ObjectRecord> object, gp<BuddingPodWork> w) {
  return gp<BudParentWords>(LiveParentWork(object, w->parent.get()));
}

struct BudEnd {
  uint32_t code;
  uint32_t target[4];
};

BudEnd ParentEnd(gp<ObjectRecord> object, gp<BuddingPodWork> w) {
  const gp<BudParentWords> p = LiveParent(object, w);
  if (!p) return {kEndPlain, {}};
  return {p->end_code.get(), {p->target[0].get(), p->target[1].get(), p->target[2].get(), p->target[3].get()}};
}

void SetEntryWord(gp<BuddingPodWork> w, uint32_t active) {
  SetEntryActive(gp<HitEntry>(w->entry.get()), active);
}

void BurstPod(GuestContext& c, gp<ObjectRecord> object, gp<BuddingPodWork> w, const BudEnd& end) {
  const int32_t d = DrawOrderOverride(object, 0);
  CreationWords& spawn = Creation(c);
  for (int spark = 0; spark < 4; ++spark) {
    spawn.x = w->x.get();
    spawn.y = w->y.get();
    c.Call<uint32_t>(sym::StartCreationRecord, 0u, AddWrap(d, 1));
  }
  spawn.x = w->x.get();
  spawn.y = w->y.get();
  spawn.number = static_cast<uint32_t>(AddWrap(d, 2));
  spawn.kind = 2;
  const uint32_t record = c.Call<uint32_t>(sym::StartRingEntry, 2u, AddWrap(d, 2));

  if (end.code == kEndLinked) {
    LinkParticleToTarget(c, record, object->class_word.get(), end.target[0], end.target[1],
                         end.target[2], end.target[3]);
    if (end.target[0] == 0) {
      const uint32_t value = Build().end_effect_value;
      spawn.x = w->x.get();
      spawn.y = w->y.get();
      spawn.number = value;
      spawn.kind = 0;
      c.Call(sym::SpawnEffect, 0u, value, 0u);
    }
  }
  SetEntryWord(w, 0);
}

// ---- [firing] --------------------------------------------------------------

// The base build fires through its checked routine, which drops shots by
// the no-fire word and, while the fire-anywhere byte is 0, by their height.
void FireChecked(GuestContext& c, gp<ObjectRecord> object, gp<BuddingPodWork> w, const Shot& shot,
                 int32_t speed, int32_t direction) {
  const uint32_t a = static_cast<uint32_t>(direction) & kAngleMask;
  c.Call(sym::FireEnemyBulletChecked, object, shot.kind, AddWrap(w->x, MulWrap(shot.reach, Sine(c, a))),
         AddWrap(w->y, MulWrap(shot.reach, Sine(c, a + 128))), speed, direction, shot.extra);
}

// The other builds take the bullet straight from the pool: only the
// no-fire word drops it.
void FireDirect(GuestContext& c, gp<ObjectRecord> object, gp<BuddingPodWork> w, const Shot& shot,
                int32_t speed, int32_t direction) {
  if (Word(c, sym::NoFireTimer).get() != 0) return;
  const uint32_t a = static_cast<uint32_t>(direction) & kAngleMask;
  const uint32_t bullet =
      TakeBullet(c, object, shot.kind, AddWrap(w->x, MulWrap(shot.reach, Sine(c, a))),
                 AddWrap(w->y, MulWrap(shot.reach, Sine(c, a + 128))),
                 static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(speed))),
                 static_cast<uint32_t>(direction) & 0xFFFF);
  if (bullet) *gp<be<uint16_t>>(bullet + 16) = static_cast<uint16_t>(shot.extra);
}

using Fire = void (*)(GuestContext&, gp<ObjectRecord>, gp<BuddingPodWork>, const Shot&, int32_t, int32_t);

// How one build's motion routines fire: through the checked routine with
// the softer patterns while the fire-anywhere byte is 0, or straight as
// for a set byte.
struct FireRules {
  Fire fire;
  bool softened;
};

FireRules StateRules(GuestContext& c) { return {FireChecked, GameBlock::Current(c)->fire_anywhere == 0}; }
FireRules DirectRules(GuestContext&) { return {FireDirect, false}; }

// ---- [motion] --------------------------------------------------------------

// Counts a 16-bit countdown down; true when it went below 0.
bool CountDown(be<int16_t>& countdown) {
  countdown = static_cast<int16_t>(countdown - 1);
  return countdown < 0;
}
bool CountDown(be<int32_t>& countdown) {
  countdown = SubWrap(countdown, 1);
  return countdown < 0;
}

// The state-0 steps: following the parent while growing. True once grown.
bool GrowOnParent(gp<ObjectRecord> object, gp<BuddingPodWork> w) {
  if (const gp<BudParentWords> p = LiveParent(object, w)) {
    w->x = AddWrap(p->x, w->offset_x);
    w->y = AddWrap(p->y, w->offset_y);
  }
  if (!CountDown(w->growth_countdown)) return false;
  w->growth_countdown = w->growth_period.get();
  w->growth = static_cast<int16_t>(w->growth + 1);
  if (w->growth < kGrownStep) return false;

  w->growth = kGrownStep;
  w->speed = 0;
  w->state = kFlying;
  SetEntryWord(w, 1);
  w->wait = kLeaveWait;
  return true;
}

// The state-1 steps before firing: the speed ramp and the wait after
// leaving the parent. True when the pod may fire this frame.
bool RampAndWait(gp<BuddingPodWork> w) {
  if (CountDown(w->ramp_countdown)) {
    w->speed = std::min(w->speed + 1, kTopSpeed);
    w->ramp_countdown = w->ramp_period.get();
  }
  if (w->wait != 0) {
    const int32_t wait = w->wait - 1;
    w->wait = wait > 0 ? wait : 0;
    return false;
  }
  return true;
}

void RadialMotion(GuestContext& c, gp<ObjectRecord> object, const FireRules& rules) {
  const gp<BuddingPodWork> w = WorkOf(object);
  if (w->state == kOnParent) {
    if (GrowOnParent(object, w)) w->heading = w->side > 0 ? kRadialHeadingRight : kRadialHeading;
    return;
  }
  if (w->state != kFlying || !RampAndWait(w)) return;

  w->turning = AddWrap(w->turning, w->side);
  const int32_t a = w->turning;
  // Below the volley line nothing counts down: the volleys resume where
  // they stopped.
  if (w->y < kLowestVolleyY) return;
  if (!CountDown(w->fire_countdown)) return;
  w->fire_countdown = w->fire_period.get();
  const int32_t shots = rules.softened ? 4 : 8;
  const int32_t step = 512 / shots;
  for (int32_t k = 0; k < shots; ++k) {
    rules.fire(c, object, w, kVolleyShot, kVolleyShot.speed, AddWrap(a, step * k));
  }
  w->volleys_left = static_cast<int16_t>(w->volleys_left - 1);
  if (w->volleys_left > 0) return;
  w->fire_countdown = kVolleyGap;
  w->volleys_left = w->volleys.get();
}

void FireFan(GuestContext& c, gp<ObjectRecord> object, gp<BuddingPodWork> w, const FireRules& rules) {
  const int32_t s = w->spread;
  const int32_t h = s / 2;
  const int32_t q = s / 4;
  const int32_t base = AddWrap(MulWrap(7, h), (w->fans & 1) ? q : 0);
  w->fans = AddWrap(w->fans, 1);

  // Softened fans come only on frames whose counter is a multiple of 5,
  // and slower; the counting goes on all the same.
  const bool fires = !rules.softened || Word(c, sym::StageFrameCounter).get() % kSoftFanFrames == 0;
  const int32_t speed = rules.softened ? SubWrap(w->fan_speed, kSoftFanSlowdown) : w->fan_speed.get();
  if (fires) {
    for (int32_t k = 1; k <= 12; ++k) {
      const int32_t direction = AddWrap(static_cast<int32_t>(w->heading.get()), SubWrap(base, MulWrap(k, h)));
      rules.fire(c, object, w, kFanShot, speed, direction);
    }
  }

  if (CountDown(w->spread_countdown)) {
    w->spread = std::min(AddWrap(s, 1), kWidestSpread);
    w->spread_countdown = w->spread_period.get();
  }
}

void FanMotion(GuestContext& c, gp<ObjectRecord> object, const FireRules& rules) {
  const gp<BuddingPodWork> w = WorkOf(object);
  if (w->state == kOnParent) {
    if (GrowOnParent(object, w)) {
      w->heading = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w->x.get(), w->y.get());
    }
    return;
  }
  if (w->state != kFlying || !RampAndWait(w)) return;

  if (CountDown(w->fan_countdown)) {
    w->fan_countdown = w->fan_period.get();
    FireFan(c, object, w, rules);
  }
  if (CountDown(w->pair_countdown)) {
    w->pair_countdown = w->pair_period.get();
    w->turning = SubWrap(w->turning, w->side);
  }
  if (CountDown(w->fire_countdown)) {
    w->fire_countdown = w->fire_period.get();
    // The softened pattern has no pair.
    if (!rules.softened) {
      rules.fire(c, object, w, kPairShot, kPairShot.speed, w->turning);
      rules.fire(c, object, w, kPairShot, kPairShot.speed, AddWrap(w->turning, 256));
    }
  }
}

// ---- [routines] ------------------------------------------------------------

void SetUpHitArea(GuestContext& c, gp<BuddingPodWork> w) {
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::RegisterHitEntry, 1u, kHitKey));
  w->entry = entry.address();
  // Without an entry the pod cannot be hit: every use of it is skipped.
  if (!entry) return;
  entry->context = w.address();
  entry->handler = c.Address(sym::GuestReturnOne);
  const gp<HitShape> node = LayoutCell(entry, 0);
  if (!node) return;
  const int32_t extent = static_cast<int32_t>(Build().pod_node_extent);
  node->params.flags = kNodeWord;
  node->params.extent_right = extent;
  node->params.extent_left = extent;
  node->params.extent_down = extent;
  node->params.extent_up = extent;
  node->params.position = w.address() + static_cast<uint32_t>(offsetof(BuddingPodWork, x));
}

}  // namespace

void BuddingPodInit(GuestContext& c, gp<ObjectRecord> object) {
  // Without room in the heap the init stays in its slot and tries again
  // with the next frame step; nothing is written through a missing area.
  if (c.Call<uint32_t>(sym::AllocWorkBlocks, object, sizeof(BuddingPodWork), c.Address(sym::BuddingPodInit)) == 0) {
    return;
  }
  const gp<BuddingPodWork> w = WorkOf(object);
  c.Call(sym::memset, w.address(), 0u, static_cast<uint32_t>(sizeof(BuddingPodWork)));
  w->object = object.address();
  SetUpHitArea(c, w);

  object->draw_order = kDrawOrder;
  w->parent = ParentWorkAtSetUp(object);
  w->offset_x = static_cast<int32_t>(SpawnParameter(object, 4).get());
  w->offset_y = static_cast<int32_t>(SpawnParameter(object, 5).get());
  // A pod spawned without a live parent starts at its spawn position (its
  // first update bursts it); nothing is read through record 0.
  if (const gp<BudParentWords> p = LiveParent(object, w)) {
    w->x = AddWrap(p->x, w->offset_x);
    w->y = AddWrap(p->y, w->offset_y);
  } else {
    w->x = object->x.get();
    w->y = object->y.get();
  }

  w->growth_countdown = 4;
  w->growth_period = 1;
  w->ramp_countdown = 2;
  w->ramp_period = 2;
  w->fire_countdown = 0;
  w->fire_period = 3;
  w->volleys_left = 8;
  w->volleys = 8;
  w->fan_countdown = 32;
  w->fan_period = 16;
  w->side = SpawnParameter(object, 6).get() != 0 ? -1 : 1;
  w->turning = static_cast<int32_t>(SpawnParameter(object, 7).get());

  switch (GameBlock::Current(c)->mode.get()) {
    case 1:
      object->second_update = c.Address(sym::BuddingPodRadialMotion);
      break;
    case 2:
      w->fire_countdown = 0;
      w->fire_period = 3;
      w->fan_countdown = 0;
      w->fan_period = 3;
      w->fan_speed = -12;
      w->spread = 2;
      w->spread_countdown = 0;
      w->spread_period = 0;
      w->pair_countdown = 1;
      w->pair_period = 1;
      w->turning = w->side > 0 ? -96 : 96;
      object->second_update = c.Address(sym::BuddingPodFanMotion);
      break;
    default:
      break;
  }

  object->update = c.Address(sym::BuddingPodUpdate);
  object->draw = c.Address(sym::BuddingPodDraw);
  object->release = c.Address(sym::BuddingPodRelease);
}

void BuddingPodBurst(GuestContext& c, gp<BuddingPodWork> w) {
  const gp<ObjectRecord> object(w->object.get());
  BurstPod(c, object, w, ParentEnd(object, w));
}

void BuddingPodUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<BuddingPodWork> w = WorkOf(object);
  if (ParentEnd(object, w).code != 0) {
    BuddingPodBurst(c, w);
    c.Call(sym::EnlistObject, object);
    return;
  }

  const uint32_t d = w->heading & kAngleMask;
  w->x = AddWrap(w->x, MulWrap(Sine(c, d), w->speed.get()));
  w->y = AddWrap(w->y, MulWrap(Sine(c, d + 128), w->speed.get()));
  if (!ModulePaused(c)) {
    const uint32_t layer = static_cast<uint32_t>(w->scroll_layer.get());
    w->x = AddWrap(w->x, static_cast<int32_t>(Word(c, sym::LayerStepCopy, layer).get()));
  }

  const GameBlock block = GameBlock::Current(c);

  const int32_t x = AddWrap(w->x, block.layer_x_offset(static_cast<uint32_t>(LayerIndex(object))));
  const int32_t y = w->y;
  const bool inside = AddWrap(y, kViewMargin) > kViewTop && SubWrap(y, kViewMargin) < kViewBottom &&
                      AddWrap(x, kViewMargin) > kViewLeft && SubWrap(x, kViewMargin) < kViewRight;
  if (inside) {
    w->seen = 1;
  } else if (w->seen != 0) {
    SetEntryWord(w, 0);
    c.Call(sym::EnlistObject, object);
  }
}

void BuddingPodRadialMotionWithStateRules(GuestContext& c, gp<ObjectRecord> object) {
  RadialMotion(c, object, StateRules(c));
}
void BuddingPodRadialMotionDirect(GuestContext& c, gp<ObjectRecord> object) {
  RadialMotion(c, object, DirectRules(c));
}
void BuddingPodFanMotionWithStateRules(GuestContext& c, gp<ObjectRecord> object) {
  FanMotion(c, object, StateRules(c));
}
void BuddingPodFanMotionDirect(GuestContext& c, gp<ObjectRecord> object) { FanMotion(c, object, DirectRules(c)); }

void BuddingPodDraw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<BuddingPodWork> w = WorkOf(object);
  const int32_t f = kGrowthFrames * w->growth / kGrownStep;
  if (f < kGrowthFrames) {
    w->loop_frame = 0;
    const PixelOffset offset = OffsetPairAt(c, sym::BuddingPodGrowthOffsets, static_cast<uint32_t>(f));
    DrawSprite(c, BuildSpriteId(kGrowthSprites) + static_cast<uint32_t>(f), AddWrap(w->x, offset.dx),
               AddWrap(w->y, offset.dy), kSpriteLayer);
    return;
  }
  if (CountDown(w->loop_countdown)) {
    w->loop_countdown = 1;
    w->loop_frame = (w->loop_frame + 1) & 7;
  }
  DrawSprite(c, BuildSpriteId(kLoopSprites) + static_cast<uint32_t>(w->loop_frame.get()), w->x, w->y,
             kSpriteLayer);
}

// With the release list full, an entry left as it was would go on taking
// hits for this pod's work area after the record has gone to the next
// object: it is switched off instead.
void BuddingPodRelease(GuestContext& c, gp<ObjectRecord> object) {
  const gp<BuddingPodWork> w = WorkOf(object);
  if (w->entry != 0) RetireHitEntry(c, gp<HitEntry>(w->entry.get()));
}

XRT_GUEST_ROUTINE(sym::BuddingPodInit, BuddingPodInit);
XRT_GUEST_ROUTINE(sym::BuddingPodUpdate, BuddingPodUpdate);
XRT_GUEST_ROUTINE(sym::BuddingPodDraw, BuddingPodDraw);
XRT_GUEST_ROUTINE(sym::BuddingPodRelease, BuddingPodRelease);
XRT_GUEST_ROUTINE(sym::BuddingPodBurst, BuddingPodBurst);
// The base build softens its fire while the fire-anywhere byte is 0; the
// other seven fire straight from the bullet pool.
ORVANE_ROUTINE_VERSIONS(sym::BuddingPodRadialMotion, &BuildDescriptor::player_state_fire_rules,
                        &BuddingPodRadialMotionDirect, &BuddingPodRadialMotionWithStateRules);
ORVANE_ROUTINE_VERSIONS(sym::BuddingPodFanMotion, &BuildDescriptor::player_state_fire_rules,
                        &BuddingPodFanMotionDirect, &BuddingPodFanMotionWithStateRules);

}  // namespace orvane::module::budding_pod
