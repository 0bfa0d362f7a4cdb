// The two-way rotating shot of a group-3a object as the common build's
// libraries carry it: while armed, a pair of bullets at right angles to the
// current direction, on opposite sides, every period, the direction turning
// 6 units a pair; while unarmed, a countdown to the next arming. Only the
// no-fire word holds the pairs back. It runs at the drift gunner's sweep
// fire's symbol (drift_gunner.cpp), which the object's init stores.
#include "generated/module/enemies/two_way_rotating_shot.h"

#include <cstdint>

#include "generated/module/bullets/pool_shots.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace two_way_rotating_shot {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

// The object's work area words the shot uses.
struct RotatingShotWork {
  uint8_t type_owned_0[8];
  be<int32_t> muzzle_x;                   // +8
  be<int32_t> muzzle_y, muzzle_y_offset;  // +12, +16: the muzzle's y is their sum
  be<int32_t> turn_up;                    // +20: not 0 = the direction rises
  uint8_t type_owned_24[4];
  be<int32_t> start_direction;  // +28: loaded at every arming
  uint8_t type_owned_32[64];
  be<int32_t> speed;                                  // +96
  be<int32_t> direction;                              // +100
  be<int32_t> arming_countdown, arming_reload;        // +104, +108
  be<int32_t> shot_countdown, shot_reload;            // +112, +116
  be<int32_t> armed;                                  // +120
  be<int32_t> armed_value;                            // +124: what an arming loads into +120
};
XRT_CHECK_OFFSET(RotatingShotWork, turn_up, 20);
XRT_CHECK_OFFSET(RotatingShotWork, start_direction, 28);
XRT_CHECK_OFFSET(RotatingShotWork, speed, 96);
XRT_CHECK_OFFSET(RotatingShotWork, arming_countdown, 104);
XRT_CHECK_OFFSET(RotatingShotWork, shot_countdown, 112);
XRT_CHECK_OFFSET(RotatingShotWork, armed_value, 124);
XRT_CHECK_SIZE(RotatingShotWork, 128);

constexpr int32_t kShotKind = 45;
constexpr int32_t kArmedSpeed = -40;
constexpr int32_t kSideways = 128;  // each bullet of the pair leaves a quarter turn off the direction
constexpr int32_t kTurn = 6;

// The countdowns run out when they go below 0.
bool RunsOut(be<int32_t>& countdown) {
  countdown = SubWrap(countdown.get(), 1);
  return countdown.get() < 0;
}

}  // namespace two_way_rotating_shot
}  // namespace

void TwoWayRotatingShot(GuestContext& c, gp<ObjectRecord> object) {
  using namespace two_way_rotating_shot;
  RotatingShotWork& w = *gp<RotatingShotWork>(object->work_address);
  if (w.armed.get() == 0) {
    if (!RunsOut(w.arming_countdown)) return;
    w.speed = kArmedSpeed;
    w.arming_countdown = w.arming_reload.get();
    w.armed = w.armed_value.get();
    w.direction = w.start_direction.get();
    return;
  }
  if (!RunsOut(w.shot_countdown)) return;
  w.shot_countdown = w.shot_reload.get();
  const int32_t x = w.muzzle_x, y = AddWrap(w.muzzle_y.get(), w.muzzle_y_offset.get());
  if (!PoolNoFire(c)) {
    for (int32_t side : {kSideways, -kSideways}) {
      TakeOwnedPoolShot(c, object.address(), {kShotKind, x, y, w.speed, AddWrap(w.direction.get(), side)});
    }
  }
  w.direction = w.turn_up.get() != 0 ? AddWrap(w.direction.get(), kTurn) : SubWrap(w.direction.get(), kTurn);
}

}  // namespace orvane::module
