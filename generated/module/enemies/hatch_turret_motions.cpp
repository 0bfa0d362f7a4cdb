// The walking machine's hatch attack in play modes 0 and 2 as the common
// build fires it, where the machine is known as the hatch turret. It acts
// only inside its height window and runs through five states: arm the side
// series (0); aim both side muzzles, then fire twin fans from them (1); arm
// the centre series, with a short (2) or long (3) close; close and reopen
// the centre, then fire fans from it whose bullet parameter changes from
// shot to shot (4). The init starts it in state 2, after which it loops 0,
// 1, 3, 4. Both play modes run one routine with a set of values each.
#include "generated/module/enemies/hatch_turret_motions.h"

#include <climits>
#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/enemies/class_k.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/pool_task_frame.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace hatch_turret_motions {

constexpr int32_t kUnitPx = 0x10000;
constexpr int32_t kLowestYLimit = 320 * kUnitPx;  // no attack at or below this height
constexpr int32_t kMuzzleSide = 16 * kUnitPx, kMuzzleDrop = 16 * kUnitPx;
constexpr int32_t kAimingFrames = 32, kShortClose = 32, kLongClose = 72, kCentreReload = 16;
constexpr int32_t kOpen = 7;
constexpr uint8_t kFanRequest = 2;

// A fan's words at +18 to +28 (ways, their step, fans, their step, bullets
// per direction, their parameter step); kKept leaves the pool's value.
constexpr int32_t kKept = INT32_MIN;
struct FanWords {
  int32_t ways = kKept, way_step = kKept, fans = kKept, fan_step = kKept, per_direction = kKept,
          parameter_step = kKept;
};

// A centre series: its shots and first bullet parameter.
struct CentreSeries {
  int32_t shots, parameter;
};

struct HatchTurretValues {
  int32_t lowest_y;  // the routine acts only above it (exclusive)
  int32_t side_shots, side_reload;
  uint32_t side_kind;
  int32_t side_parameter;
  FanWords side_fan;
  CentreSeries short_series, long_series;
  uint32_t centre_kind;
  FanWords centre_fan;
  int32_t parameter_step;
};

constexpr HatchTurretValues kModeZero = {
    .lowest_y = 0xA00000,
    .side_shots = 4,
    .side_reload = 4,
    .side_kind = 18,
    .side_parameter = 4,
    .side_fan = {.ways = 5, .way_step = 24},
    .short_series = {3, 7},
    .long_series = {3, 7},
    .centre_kind = 19,
    .centre_fan = {.ways = 5, .way_step = 24},
    .parameter_step = 2,
};
constexpr HatchTurretValues kModeTwo = {
    .lowest_y = 0x900000,
    .side_shots = 6,
    .side_reload = 4,
    .side_kind = 18,
    .side_parameter = 2,
    .side_fan = {.ways = 3, .way_step = 32, .fans = 9, .fan_step = 16},
    .short_series = {3, -8},
    .long_series = {6, -4},
    .centre_kind = 18,
    .centre_fan = {.ways = 7, .way_step = 12, .per_direction = 3, .parameter_step = 8},
    .parameter_step = 4,
};
// Mode 2 where the side fans are single fans and the centre fans narrower.
constexpr HatchTurretValues kModeTwoSingleSideFans = [] {
  HatchTurretValues v = kModeTwo;
  v.side_fan = {.ways = 7, .way_step = 16};
  v.centre_fan = {.ways = 5, .way_step = 9, .per_direction = 3, .parameter_step = 4};
  return v;
}();

void SetFanWord(be<uint16_t>& field, int32_t value) {
  if (value != kKept) field = static_cast<uint16_t>(value);
}

// A fan shot: none while fire is held; the fan words only on a request.
void FireHatchFan(GuestContext& c, gp<ObjectRecord> object, const PoolShot& shot, const FanWords& fan) {
  if (PoolNoFire(c)) return;
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> t = OwnerTemplate(frame, object.address());
  const gp<BulletRequest> r = TakePoolRequest(c, shot);
  if (r) {
    r->state = kFanRequest;
    SetFanWord(r->fan_count, fan.ways);
    SetFanWord(r->fan_spacing, fan.way_step);
    SetFanWord(r->ways, fan.fans);
    SetFanWord(r->way_spacing, fan.fan_step);
    SetFanWord(r->speed_steps, fan.per_direction);
    if (fan.parameter_step != kKept) r->speed_increment = static_cast<int16_t>(fan.parameter_step);
  }
  c.Call(sym::CopyBulletTemplate, r.address(), t.address());
}

uint32_t AimFrom(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y) {
  return c.Call<uint32_t>(sym::AimAtTargetPlayer, object, x, y);
}

void ArmCentreSeries(UnitKWork& w, const CentreSeries& series, int32_t close) {
  w.shots_left = series.shots;
  w.shot_countdown = 0;
  w.shot_period = kCentreReload;
  w.weapon_timer = close;
  w.hatch_speed = series.parameter;
  w.weapon_state = 4;
}

void RunHatchTurret(GuestContext& c, gp<ObjectRecord> object, const HatchTurretValues& v, bool height_floor) {
  UnitKWork& w = *gp<UnitKWork>(object->work_address);
  const int32_t x = w.x, y = w.y;
  if (y >= kLowestYLimit || (height_floor && y <= v.lowest_y) || static_cast<uint32_t>(w.weapon_state.get()) > 4) return;
  switch (w.weapon_state.get()) {
    case 0:
      w.shots_left = v.side_shots;
      w.shot_countdown = 0;
      w.shot_period = v.side_reload;
      w.weapon_timer = kAimingFrames;
      w.weapon_state = 1;
      return;
    case 1: {
      if (w.weapon_timer != 0) {
        w.aim[0] = AimFrom(c, object, SubWrap(x, kMuzzleSide), AddWrap(y, kMuzzleDrop));
        w.aim[1] = AimFrom(c, object, AddWrap(x, kMuzzleSide), AddWrap(y, kMuzzleDrop));
        w.weapon_timer = SubWrap(w.weapon_timer.get(), 1);
        return;
      }
      if (!IntervalStepPastZero(w.shot_countdown, w.shot_period)) return;
      const int32_t muzzle_y = AddWrap(y, kMuzzleDrop);
      FireHatchFan(c, object,
                   {static_cast<int32_t>(v.side_kind), SubWrap(x, kMuzzleSide), muzzle_y, v.side_parameter,
                    static_cast<int32_t>(w.aim[0].get())},
                   v.side_fan);
      FireHatchFan(c, object,
                   {static_cast<int32_t>(v.side_kind), AddWrap(x, kMuzzleSide), muzzle_y, v.side_parameter,
                    static_cast<int32_t>(w.aim[1].get())},
                   v.side_fan);
      w.shots_left = SubWrap(w.shots_left.get(), 1);
      if (w.shots_left <= 0) w.weapon_state = 3;
      return;
    }
    case 2:
      ArmCentreSeries(w, v.short_series, kShortClose);
      return;
    case 3:
      ArmCentreSeries(w, v.long_series, kLongClose);
      return;
    default:
      break;
  }
  // State 4: close, reopen, then fire from the open centre.
  if (w.weapon_timer != 0) {
    if (w.hatch_frame != 0 && IntervalStepPastZero(w.hatch_countdown, w.hatch_period)) {
      w.hatch_frame = w.hatch_frame > 0 ? w.hatch_frame - 1 : 0;
    }
    w.weapon_timer = SubWrap(w.weapon_timer.get(), 1);
    return;
  }
  if (w.hatch_frame < kOpen) {
    if (IntervalStepPastZero(w.hatch_countdown, w.hatch_period)) w.hatch_frame = w.hatch_frame + 1 < kOpen ? w.hatch_frame + 1 : kOpen;
    return;
  }
  const int32_t muzzle_y = AddWrap(y, kMuzzleDrop);
  w.aim[0] = AimFrom(c, object, x, muzzle_y);
  if (!IntervalStepPastZero(w.shot_countdown, w.shot_period)) return;
  FireHatchFan(c, object,
               {static_cast<int32_t>(v.centre_kind), x, muzzle_y, static_cast<int16_t>(w.hatch_speed.get()),
                static_cast<int32_t>(w.aim[0].get())},
               v.centre_fan);
  w.hatch_speed = AddWrap(w.hatch_speed.get(), v.parameter_step);
  w.shots_left = SubWrap(w.shots_left.get(), 1);
  if (w.shots_left <= 0) w.weapon_state = 0;
}

bool HasHeightFloor() { return Build().hatch_turret_motions != HatchTurretMotionVersion::kAnyHeight; }

}  // namespace hatch_turret_motions
}  // namespace

void HatchTurretModeZeroMotion(GuestContext& c, gp<ObjectRecord> object) {
  using namespace hatch_turret_motions;
  RunHatchTurret(c, object, kModeZero, HasHeightFloor());
}

void HatchTurretModeTwoMotion(GuestContext& c, gp<ObjectRecord> object) {
  using namespace hatch_turret_motions;
  const bool single = Build().hatch_turret_motions == HatchTurretMotionVersion::kSingleSideFans;
  RunHatchTurret(c, object, single ? kModeTwoSingleSideFans : kModeTwo, HasHeightFloor());
}

}  // namespace orvane::module
