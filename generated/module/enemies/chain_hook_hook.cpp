// The chain-hook enemy's hook in its frame: its motion with the field and
// its push, the swing of its nine segments, its aim at the player, the four
// chain links that trail six frames of their anchors between body and hook,
// and the mode machine that flies it out to a point, brakes it, lets it
// hover there or calls it back under the body.
//
// Index:
//   [motion]  the hook, its segments and its aim
//   [chain]   the link anchors and their trails
//   [modes]   set off, accelerate, brake, stop, hover, recall, follow

#include <algorithm>
#include <cstdint>

#include "generated/module/enemies/chain_hook_enemy.h"
#include "generated/module/enemies/chain_hook_steps.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace chain_hook_hook {

constexpr int32_t kPx = 0x10000;

int32_t Px(int32_t v) { return v / kPx; }

// The point (x, y) moved by `speed` along direction `d`.
void Advance(const GuestContext& c, be<int32_t>& x, be<int32_t>& y, uint32_t d, int32_t speed) {
  d &= kAngleMask;
  x = AddWrap(x.get(), MulWrap(Sine(c, d), speed));
  y = AddWrap(y.get(), MulWrap(Sine(c, d + 128), speed));
}

// ---- [motion] ----------------------------------------------------------------

constexpr uint32_t kSegmentSwayStep = 8;
constexpr int32_t kSegmentSwing = 50;
constexpr uint32_t kAimTurn = 2;
constexpr int32_t kAimLow = 128, kAimHigh = 384;

void MoveHook(GuestContext& c, gp<ObjectRecord> object, ChainHookEnemyWork& w, int32_t scroll) {
  Advance(c, w.hook_x, w.hook_y, w.hook_direction, w.hook_speed);
  w.hook_x = AddWrap(w.hook_x.get(), scroll);

  for (ChainHookHookSegment& s : w.hook_segment) {
    s.phase = (s.phase + kSegmentSwayStep) & kAngleMask;
    s.swing = AddWrap(s.swing.get(), MulWrap(kSegmentSwing, Sine(c, s.phase + 128)));
  }

  if (w.hook_push_speed != 0) Advance(c, w.hook_x, w.hook_y, w.hook_push_direction, w.hook_push_speed);

  if (w.hook_aim_lock == 0) {
    const auto a =
        static_cast<int32_t>(c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.hook_x.get(), w.hook_y.get()));
    w.hook_aim = TurnAngle(static_cast<uint32_t>(std::clamp(a, kAimLow, kAimHigh)), w.hook_aim, kAimTurn);
  }
}

// ---- [chain] -----------------------------------------------------------------

// Where the links hang, in whole pixels: under the body, under where the
// body was six frames ago, in front of the hook's face and at the hook.
constexpr uint32_t kLinkHistory = 6;
constexpr int32_t kBodyDrop = 124, kHistoryDrop = 172;
constexpr int32_t kHookReach = 512;

void StringChain(const GuestContext& c, ChainHookEnemyWork& w, int32_t scroll) {
  w.hook_segment_count = kChainHookHookSegments;

  ChainHookPoint anchor[kChainHookLinks];
  const ChainHookPoint& past = w.history[kLinkHistory];
  anchor[0].x = Px(w.anchor_x);
  anchor[0].y = AddWrap(AddWrap(Px(w.anchor_y), Px(w.segment[12].slot[2].y_offset / 10)), kBodyDrop);
  anchor[1].x = Px(past.x);
  anchor[1].y = AddWrap(AddWrap(Px(past.y), Px(w.segment[15].slot[1].y_offset / 10)), kHistoryDrop);
  anchor[3].x = Px(w.hook_x);
  anchor[3].y = AddWrap(Px(w.hook_y), Px(w.segment[16].slot[2].y_offset / 10));
  const uint32_t t = (w.hook_aim - 256) & kAngleMask;
  anchor[2].x = AddWrap(Px(w.hook_x), Px(MulWrap(kHookReach, Sine(c, t))));
  anchor[2].y = AddWrap(AddWrap(anchor[3].y.get(), Px(MulWrap(kHookReach, Sine(c, t + 128)))),
                        Px(w.segment[15].slot[2].y_offset / 10));

  for (uint32_t m = 0; m < kChainHookLinks; ++m) {
    ChainHookLink& link = w.link[m];
    // A link not yet strung (the work area starts zeroed) takes its
    // anchor all along.
    if (link.pair[0].x == 0 && link.pair[0].y == 0) {
      for (ChainHookPoint& p : link.pair) p = anchor[m];
      continue;
    }
    for (uint32_t j = kChainHookLinkPairs - 1; j >= 1; --j) {
      link.pair[j] = link.pair[j - 1];
      link.pair[j].x = AddWrap(link.pair[j].x.get(), Px(scroll));
    }
    link.pair[0] = anchor[m];
  }
}

// ---- [modes] -----------------------------------------------------------------

enum HookMode : uint32_t {
  kSetOff = 0,
  kAccelerate = 1,
  kBrake = 2,
  kStop = 3,
  kHover = 4,
  kRecall = 6,
  kFollow = 7,
};

constexpr uint32_t kHookTurn = 4;
constexpr int32_t kNearTarget = 0x80000;     // 8.0: stop accelerating
constexpr int32_t kAtTarget = 0x40000;       // 4.0: stop braking
constexpr int32_t kHoverReached = 0x100000;  // 16.0: pick the next hover point
constexpr int32_t kHoverSpeed = 4;
constexpr int32_t kRecallDrop = 0x840000;  // 132.0 under the body
constexpr uint32_t kHoverSpread = 49;      // hover points up to 24 pixels off
constexpr int32_t kHoverCentre = 24;

// A row of the hook speed table.
struct HookSpeedRow {
  be<int32_t> interval;
  be<int32_t> acceleration;
};
XRT_CHECK_SIZE(HookSpeedRow, 8);

// The point the hook heads for (its x on the field's scroll) and where the
// hook is.
struct HookCourse {
  int32_t tx, ty, hx, hy;
  int32_t distance() const { return EstimatedDistance(tx, ty, hx, hy); }
};

HookCourse CourseOf(const ChainHookEnemyWork& w, int32_t field) {
  return {SubWrap(w.hook_target_x.get(), field), w.hook_target_y, w.hook_x, w.hook_y};
}

uint32_t DirectionToTarget(GuestContext& c, const HookCourse& h) {
  return c.Call<uint32_t>(sym::AngleStep, h.tx, h.ty, h.hx, h.hy);
}

void TurnToTarget(GuestContext& c, ChainHookEnemyWork& w, const HookCourse& h) {
  w.hook_direction = TurnAngle(DirectionToTarget(c, h), w.hook_direction, kHookTurn);
}

// A random offset of whole pixels, -24..24, from one step of the seed.
int32_t HoverOffset(const GuestContext& c) {
  return MulWrap(static_cast<int32_t>(StepUnitSeed(c) % kHoverSpread) - kHoverCentre, kPx);
}

void SetOff(GuestContext& c, ChainHookEnemyWork& w, int32_t field) {
  // A hook sent to (0, 0) heads for where it is.
  if (w.hook_target_x == 0 && w.hook_target_y == 0) {
    w.hook_target_x = w.hook_x.get();
    w.hook_target_y = w.hook_y.get();
  }
  const HookSpeedRow& row = c.Data<HookSpeedRow>(sym::ChainHookSpeedTable)[w.hook_speed_row.get()];
  w.hook_step_timer = row.interval.get();
  w.hook_step_interval = row.interval.get();
  w.hook_acceleration = row.acceleration.get();
  if (w.anim_value == 0) w.anim_value = 1;
  const HookCourse h = CourseOf(w, field);
  w.hook_half_distance = h.distance() / 2;
  w.hook_direction = DirectionToTarget(c, h);
  w.hook_mode = kAccelerate;
}

void Accelerate(GuestContext& c, ChainHookEnemyWork& w, const HookCourse& h) {
  TurnToTarget(c, w, h);
  const int32_t d = h.distance();
  if (d <= w.hook_half_distance) {
    w.hook_mode = kBrake;
    return;
  }
  w.hook_step_timer = SubWrap(w.hook_step_timer.get(), 1);
  if (w.hook_step_timer < 0) {
    w.hook_step_timer = w.hook_step_interval.get();
    w.hook_speed = AddWrap(w.hook_speed.get(), w.hook_acceleration.get());
  }
  if (d <= kNearTarget) w.hook_mode = kBrake;
}

void Brake(ChainHookEnemyWork& w, const HookCourse& h) {
  w.hook_step_timer = SubWrap(w.hook_step_timer.get(), 1);
  if (w.hook_step_timer < 0) {
    w.hook_step_timer = w.hook_step_interval.get();
    w.hook_speed = SubWrap(w.hook_speed.get(), w.hook_acceleration.get());
  }
  if (w.hook_speed <= 0 || h.distance() < kAtTarget) {
    w.hook_mode = kStop;
    w.hook_speed = kHoverSpeed;
  }
}

void Stop(ChainHookEnemyWork& w, int32_t field) {
  w.hook_anchor_x = AddWrap(w.hook_x.get(), field);
  w.hook_anchor_y = w.hook_y.get();
  w.hook_target_x = AddWrap(w.hook_x.get(), field);
  w.hook_target_y = w.hook_y.get();
  w.hook_mode = kHover;
}

void Hover(GuestContext& c, ChainHookEnemyWork& w, const HookCourse& h) {
  TurnToTarget(c, w, h);
  if (h.distance() > kHoverReached) return;
  const int32_t dx = HoverOffset(c);
  const int32_t dy = HoverOffset(c);
  w.hook_target_x = AddWrap(w.hook_anchor_x.get(), dx);
  w.hook_target_y = AddWrap(w.hook_anchor_y.get(), dy);
}

void Recall(ChainHookEnemyWork& w, int32_t field) {
  w.hook_target_x = AddWrap(w.anchor_x.get(), field);
  w.hook_target_y = AddWrap(w.anchor_y.get(), kRecallDrop);
  w.hook_speed = kHoverSpeed;
  w.hook_mode = kFollow;
}

// The recalled hook drifts about its spot under the body and is carried
// along with the body as well.
void Follow(GuestContext& c, ChainHookEnemyWork& w, int32_t field, const HookCourse& h) {
  TurnToTarget(c, w, h);
  const int32_t d = h.distance();
  Advance(c, w.hook_x, w.hook_y, w.anim_cell, w.anim_value);
  if (d > kHoverReached) return;
  const int32_t dx = HoverOffset(c);
  const int32_t dy = HoverOffset(c);
  w.hook_target_x = AddWrap(AddWrap(w.anchor_x.get(), field), dx);
  w.hook_target_y = AddWrap(AddWrap(w.anchor_y.get(), kRecallDrop), dy);
}

void StepMode(GuestContext& c, ChainHookEnemyWork& w) {
  if (w.hook_push_speed != 0) w.hook_push_speed = std::max(SubWrap(w.hook_push_speed.get(), 3), 0);
  const int32_t field = GameBlock::Current(c).layer_x_offset(static_cast<uint32_t>(w.debris_tag.get())).get();

  // Set-off, stop and recall go on into the mode they start in the same
  // frame, with the course as they left it.
  for (;;) {
    const HookCourse h = CourseOf(w, field);
    switch (w.hook_mode.get()) {
      case kSetOff:
        SetOff(c, w, field);
        continue;
      case kAccelerate:
        Accelerate(c, w, h);
        return;
      case kBrake:
        Brake(w, h);
        return;
      case kStop:
        Stop(w, field);
        continue;
      case kHover:
        Hover(c, w, h);
        return;
      case kRecall:
        Recall(w, field);
        continue;
      case kFollow:
        Follow(c, w, field, h);
        return;
      default:  // mode 5 coasts on (the unit never sets it), and so do unknown modes
        return;
    }
  }
}

}  // namespace chain_hook_hook

void StepChainHook(GuestContext& c, gp<ObjectRecord> object, ChainHookEnemyWork& w, int32_t scroll) {
  chain_hook_hook::MoveHook(c, object, w, scroll);
  chain_hook_hook::StringChain(c, w, scroll);
  chain_hook_hook::StepMode(c, w);
}

}  // namespace orvane::module
