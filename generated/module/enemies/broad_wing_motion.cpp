// The broad-wing enemy's play-mode-0 attack as the common build fires it.
// Once it has come 112 pixels down the field it fires bursts of aimed
// shots from the muzzle 24 pixels above its centre and, independently,
// volleys of shot pairs from its two wing muzzles (48 pixels either side,
// 16 above) whose streams start wide of the aim and close in to a spread
// of 48.
#include <cstdint>

#include "generated/module/bullets/pool_shots.h"
#include "generated/module/enemies/class_j.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/pool_task_frame.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace broad_wing_motion {
namespace {

// The words of the unit's 2,412-byte work area that its attack uses.
struct BroadWingWork {
  uint8_t unit_owned_0[4];
  be<int32_t> x, y;  // 16.16
  uint8_t unit_owned_12[32];
  be<int32_t> burst_delay, burst_delay_reload;
  be<int32_t> shot_interval, shot_interval_reload;
  be<int32_t> shots_left, shots_per_burst;
  be<int32_t> burst_parameter;
  uint8_t unit_owned_72[8];
  be<int32_t> volley_delay, volley_delay_reload;
  be<int32_t> pair_interval, pair_interval_reload;
  be<int32_t> pairs_left, pairs_per_volley;
  be<uint32_t> left_aim, right_aim;
  uint8_t unit_owned_112[4];
  be<int32_t> spread;
};
XRT_CHECK_OFFSET(BroadWingWork, burst_delay, 44);
XRT_CHECK_OFFSET(BroadWingWork, burst_parameter, 68);
XRT_CHECK_OFFSET(BroadWingWork, volley_delay, 80);
XRT_CHECK_OFFSET(BroadWingWork, pairs_per_volley, 100);
XRT_CHECK_OFFSET(BroadWingWork, right_aim, 108);
XRT_CHECK_OFFSET(BroadWingWork, spread, 116);

constexpr int32_t kUnitPx = 0x10000;
constexpr int32_t kFiringDepth = 112 * kUnitPx;  // no attack while Y is this or less
constexpr int32_t kCentreRise = 24 * kUnitPx, kWingSide = 48 * kUnitPx, kWingRise = 16 * kUnitPx;
constexpr int32_t kBurstKind = 19, kPairKind = 18, kPairParameter = 4, kBurstStartParameter = 4;
constexpr int32_t kWideSpread = 112, kNarrowSpread = 48, kSpreadStep = 2;

void Shot(GuestContext& c, gp<ObjectRecord> object, const PoolShot& shot) {
  if (PoolNoFire(c)) return;
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  PlainPoolShot(c, shot, OwnerTemplate(frame, object.address()));
}

uint32_t AimFrom(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y) {
  return c.Call<uint32_t>(sym::AimAtTargetPlayer, object, x, y);
}

}  // namespace

void BroadWingEnemyModeZeroMotion(GuestContext& c, gp<ObjectRecord> object) {
  BroadWingWork& w = *gp<BroadWingWork>(object->work_address);
  const int32_t x = w.x, y = w.y;
  if (y <= kFiringDepth) return;
  if (w.shots_left != 0) {
    if (IntervalStepPastZero(w.shot_interval, w.shot_interval_reload)) {
      const int32_t muzzle_y = SubWrap(y, kCentreRise);
      const uint32_t aim = AimFrom(c, object, x, muzzle_y);
      Shot(c, object,
           {kBurstKind, x, muzzle_y, static_cast<int16_t>(w.burst_parameter.get()), static_cast<int32_t>(aim)});
      w.shots_left = SubWrap(w.shots_left.get(), 1);
    }
  } else if (IntervalStepPastZero(w.burst_delay, w.burst_delay_reload)) {
    w.burst_parameter = kBurstStartParameter;
    w.shots_left = w.shots_per_burst.get();
  }
  if (w.spread >= kNarrowSpread) {
    w.spread = w.spread - kSpreadStep;
    if (w.spread <= kNarrowSpread) w.spread = kNarrowSpread;
  }
  if (w.pairs_left != 0) {
    if (IntervalStepPastZero(w.pair_interval, w.pair_interval_reload)) {
      const int32_t left = SubWrap(x, kWingSide), right = AddWrap(x, kWingSide), muzzle_y = SubWrap(y, kWingRise);
      w.left_aim = AimFrom(c, object, left, muzzle_y);
      w.right_aim = AimFrom(c, object, right, muzzle_y);
      const int32_t spread = w.spread;
      Shot(c, object,
           {kPairKind, left, muzzle_y, kPairParameter, AddWrap(static_cast<int32_t>(w.left_aim.get()), spread)});
      Shot(c, object,
           {kPairKind, right, muzzle_y, kPairParameter, SubWrap(static_cast<int32_t>(w.right_aim.get()), spread)});
      w.pairs_left = SubWrap(w.pairs_left.get(), 1);
    }
  } else if (IntervalStepPastZero(w.volley_delay, w.volley_delay_reload)) {
    w.spread = kWideSpread;
    w.pairs_left = w.pairs_per_volley.get();
  }
}

}  // namespace broad_wing_motion

}  // namespace orvane::module
