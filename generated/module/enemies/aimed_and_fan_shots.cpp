// An enemy shooting motion of the fourth character's modules: the five-way
// fan shooter's bursts, whose outer pair spreads wider with every volley.
// (The aimed shooter's single shot is the turret crawler's mode-0 routine of
// these libraries, turret_crawler.cpp.)
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace aimed_and_fan_shots {

struct FanShooterWork {
  uint8_t owned_0[8];
  be<int32_t> x, y;
  uint8_t owned_16[84];
  be<int32_t> wait;  // runs below 0 to start a burst
  be<int32_t> pause;
  be<int32_t> volley_countdown;
  be<int32_t> volley_interval;
  be<int32_t> volleys_left;  // 0 while waiting
  be<int32_t> burst_length;
  uint8_t owned_124[4];
  be<int32_t> aim;
  be<int32_t> spread;
  be<int32_t> spread_reset;
  uint8_t owned_140[32];
  be<int32_t> speed;
  be<int32_t> speed_reset;
};
XRT_CHECK_OFFSET(FanShooterWork, x, 8);
XRT_CHECK_OFFSET(FanShooterWork, wait, 100);
XRT_CHECK_OFFSET(FanShooterWork, burst_length, 120);
XRT_CHECK_OFFSET(FanShooterWork, aim, 128);
XRT_CHECK_OFFSET(FanShooterWork, spread_reset, 136);
XRT_CHECK_OFFSET(FanShooterWork, speed, 172);
XRT_CHECK_OFFSET(FanShooterWork, speed_reset, 176);

constexpr int32_t kFanShotKind = 40;
constexpr int32_t kFanFloor = 160 * 0x10000;
constexpr int32_t kSidePairSlowdown = 16, kQuarterTurn = 128, kSpreadStep = 32;

void FireFan(GuestContext& c, gp<ObjectRecord> object, const FanShooterWork& w) {
  const int32_t x = w.x.get(), y = w.y.get(), a = w.aim.get(), s = w.spread.get(), v = w.speed.get();
  const auto shot = [&](int32_t angle, int32_t speed) {
    TakeOwnedPoolShot(c, object.address(), {kFanShotKind, x, y, speed, angle});
  };
  shot(AddWrap(a, kQuarterTurn), SubWrap(v, kSidePairSlowdown));
  shot(SubWrap(a, kQuarterTurn), SubWrap(v, kSidePairSlowdown));
  TakeOwnedPoolShot(c, object.address(), {kFanShotKind, x, y, v, a}, CarryWords(3, 8));
  shot(AddWrap(a, s), v);
  shot(SubWrap(a, s), v);
}

void FiveWayFanShot(GuestContext& c, gp<ObjectRecord> object) {
  FanShooterWork& w = *gp<FanShooterWork>(object->work_address.get());
  if (w.volleys_left.get() == 0) {
    w.wait = SubWrap(w.wait.get(), 1);
    if (w.wait.get() < 0) {
      w.wait = w.pause.get();
      w.volleys_left = w.burst_length.get();
      w.speed = w.speed_reset.get();
    }
    return;
  }
  w.volley_countdown = SubWrap(w.volley_countdown.get(), 1);
  if (w.volley_countdown.get() >= 0) return;
  w.volley_countdown = w.volley_interval.get();
  if (w.y.get() >= kFanFloor && !PoolNoFire(c)) FireFan(c, object, w);
  // Above the line the volleys are still counted and the spread widens.
  w.volleys_left = SubWrap(w.volleys_left.get(), 1);
  w.spread = AddWrap(w.spread.get(), kSpreadStep);
  if (w.volleys_left.get() <= 0) w.spread = w.spread_reset.get();
}

}  // namespace aimed_and_fan_shots
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::FiveWayFanShot, &BuildDescriptor::fourth_character_objects, kNotBuilt,
                        &aimed_and_fan_shots::FiveWayFanShot);

}  // namespace orvane::module
