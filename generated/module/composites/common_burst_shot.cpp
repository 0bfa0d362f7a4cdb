// The common build's burst shot: after a pause the unit sends out a burst
// of volleys; each volley spawns a listed object beside the unit and fires
// one bullet from above the unit (two on every second volley), faster from
// volley to volley, all in the direction aimed at the burst's first volley.
// The fourth character's burst starts at angle 256 and turns
// toward the aim by 2 units a volley instead. It runs in the place of the
// G2C drop spawn volley's worker, whose starter fills its block
// (g2c_listed_spawns.cpp).

#include <algorithm>
#include <cstdint>

#include "generated/module/composites/g2c_sub_tasks.h"
#include "generated/module/composites/sub_task_model.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace common_burst_shot {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr int32_t kPx = 0x10000;

struct BurstShotArea {
  uint8_t unit_owned_0[14664];
  be<int32_t> x, y;  // +14664
};
XRT_CHECK_OFFSET(BurstShotArea, x, 14664);
XRT_CHECK_OFFSET(BurstShotArea, y, 14668);

struct BurstShotBlock {
  be<int32_t> mode;           // +0: 0 to 4
  be<int32_t> wait;           // +4
  be<int32_t> wait_reload;    // +8
  be<int32_t> volley;         // +12
  be<int32_t> volley_reload;  // +16: a volley every 3 frames
  be<int32_t> volleys_left;   // +20: 0 while waiting
  be<int32_t> volleys;        // +24
  uint8_t unread_28[8];
  be<int32_t> spawn_angle;    // +36
  be<int32_t> kind;           // +40
  be<int32_t> speed;          // +44: +2 a volley, at most 24
  be<int32_t> spawn_value;    // +48
  be<int32_t> direction;      // +52
  be<int32_t> side;           // +56: +1 or -1
  uint8_t unread_60[4];
};
XRT_CHECK_OFFSET(BurstShotBlock, spawn_angle, 36);
XRT_CHECK_OFFSET(BurstShotBlock, direction, 52);
XRT_CHECK_SIZE(BurstShotBlock, 64);

constexpr uint32_t kSpawnedType = 194;
constexpr int32_t kSpawnRise = 44 * kPx, kMuzzleRise = 68 * kPx;
constexpr int32_t kOddReach = 20 * kPx, kEvenReach = 36 * kPx;
constexpr int32_t kSpeedStep = 2, kSpeedCap = 24, kSecondBoost = 8;

bool Vostik() { return Build().common_sub_tasks == CommonSubTaskVersion::kVostik; }

void Spawn(GuestContext& c, gp<ObjectRecord> owner, const BurstShotBlock& m, int32_t x, int32_t y) {
  const int32_t r = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 16u)) - 8;
  const int32_t mode = m.mode.get();
  const int32_t reach = (mode & 1) != 0 ? kOddReach : kEvenReach;
  const int32_t sx = AddWrap(x, MulWrap(m.side.get(), reach));
  WithParameterBlock(
      c, kSpawnParameterBytes,
      [&](gp<be<int32_t>> w) {
        w[3] = mode;
        w[4] = AddWrap(m.spawn_angle.get(), 4 * r);
        // The spawn speed level of the game mode, as the drop spawn volley adds it.
        w[5] = SubWrap(AddWrap(m.spawn_value.get(), static_cast<int32_t>(Word(c, sym::EmitterShotSpeed).get())), 4);
        w[6] = static_cast<int32_t>(owner.address());
      },
      [&](gp<be<int32_t>> w) {
        return c.Call<uint32_t>(sym::StartListedObject, kSpawnedType, sx, SubWrap(y, kSpawnRise), w.address());
      });
}

void Shot(GuestContext& c, gp<ObjectRecord> owner, const BurstShotBlock& m, int32_t x, int32_t y, int32_t speed,
          int32_t word_18) {
  const int32_t mode = m.mode.get();
  if (mode < 0 || mode > 4) return;
  const uint32_t word_20 = Vostik() ? 36u : 64u;
  c.Call(sym::FireEnemyBullet, owner.address(), static_cast<uint32_t>(m.kind.get()), x, y,
         static_cast<uint32_t>(speed), static_cast<uint32_t>(m.direction.get()), static_cast<uint32_t>(word_18),
         word_20, 0u);
}

}  // namespace common_burst_shot
}  // namespace

uint32_t BurstShotTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                       gp<be<int32_t>>) {
  using namespace common_burst_shot;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  const gp<BurstShotBlock> block = run.Resume<BurstShotBlock>();
  if (!block) return run.End();
  BurstShotBlock& m = *block;
  if (m.volleys_left.get() == 0) {
    if (!CountDown(m.wait)) return 1;
    m.direction = 256;
    m.wait = m.wait_reload.get();
    m.volleys_left = m.volleys.get();
    return 1;
  }
  if (!CountDown(m.volley)) return 1;
  m.volley = m.volley_reload.get();
  const gp<BurstShotArea> area(owner->work_address);
  const int32_t x = area->x.get(), y = area->y.get();
  Spawn(c, owner, m, x, y);
  const int32_t my = SubWrap(y, kMuzzleRise);
  const uint32_t aim = SubTaskAim(c, owner, x, my);
  if (Vostik()) {
    m.direction = TurnSubTaskAngle(c, aim, m.direction.get(), 2);
  } else if (m.volleys_left.get() == m.volleys.get()) {
    m.direction = static_cast<int32_t>(aim);
  }
  const int32_t mode = m.mode.get();
  Shot(c, owner, m, x, my, m.speed.get(), AddWrap(mode, 3));
  m.speed = std::min(AddWrap(m.speed.get(), kSpeedStep), kSpeedCap);
  if (m.volleys_left.get() % 2 == 0) Shot(c, owner, m, x, my, AddWrap(m.speed.get(), kSecondBoost), AddWrap(mode, 4));
  m.volleys_left = SubWrap(m.volleys_left.get(), 1);
  if (m.volleys_left.get() > 0) return 1;
  run.End();
  return 1;
}

}  // namespace orvane::module
