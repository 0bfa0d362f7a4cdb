// G2C's listed-object spawns. The fan spawn releases series of six objects
// of type 196 high above the attack origin, their angle offsets 40 apart,
// fanning the other way each series; every series start puts the work
// area's attack mode at 2, so the arc side volleys fire faster while it
// runs. The drop spawn volley releases one object of type 194 a volley from
// beside the origin and fires an aimed bullet every second volley; it ends
// after its volleys. A frame that ends a task still returns 1.
#include <algorithm>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/g2c_sub_tasks.h"
#include "generated/module/composites/sub_task_model.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace g2c_listed_spawns {

int32_t Draw(GuestContext& c, uint32_t n) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); }

// ---- fan spawn --------------------------------------------------------------------

constexpr uint32_t kFanSpawnType = 196;
constexpr int32_t kFanSpawnRise = 0x300000;
constexpr int32_t kFanSpawnInterval = 24, kFanSpawnSlower = 30;
constexpr int32_t kFanSpawnsPerSeries = 6;
constexpr int32_t kFanBudgetPerSeries = 64;
constexpr int32_t kFanFirstOffset = 48, kFanOffsetStep = 40;
constexpr uint32_t kFastArcVolleys = 2;

struct FanSpawnInit {
  be<int32_t> unset_0[3];
  be<uint32_t> owner;        // +12
  be<int32_t> direction;     // +16
  be<int32_t> angle_offset;  // +20
  be<int32_t> unset_24[5];
};
XRT_CHECK_OFFSET(FanSpawnInit, owner, 12);
XRT_CHECK_SIZE(FanSpawnInit, kSpawnParameterBytes);

uint32_t G2CFanSpawnStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>>) {
  return StartQuietSubTask<G2CFanSpawnBlock>(c, owner, manager, handle, sym::G2CFanSpawn, [&](G2CFanSpawnBlock& b) {
    G2CSchedule& n = b.counters;
    n.wait = 0;
    n.pause = 0;
    n.step_countdown = 0;
    n.steps_left = 0;
    b.unused_40 = 0;
    n.step_interval = kFanSpawnInterval;
    n.steps = kFanSpawnsPerSeries;
    b.unused_28[0] = 3;
    b.unused_28[1] = 256;
    b.direction = SubTaskRandomBit(c) == 1 ? -1 : 1;
  });
}

uint32_t G2CFanSpawn(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2CFanSpawnBlock>(run, [&](gp<G2CFanSpawnBlock> b) -> uint32_t {
    G2CSchedule& n = b->counters;
    const int32_t interval =
        PlayerStateSet(c) ? n.step_interval.get() : AddWrap(n.step_interval.get(), kFanSpawnSlower);
    const bool series_done = G2CSeriesFrame(
        n, interval,
        [&] {
          // The wait budget starts at 0, so every series puts the arc side
          // volleys on their fast interval.
          const int32_t budget = n.pause.get();
          n.pause = SubWrap(budget, kFanBudgetPerSeries);
          n.wait = budget;
          if (n.pause.get() <= 0) {
            n.pause = 0;
            G2CWorkAreaOf(owner.address())->attack_mode = kFastArcVolleys;
          }
          const int32_t first = b->direction.get() >= 0 ? -kFanFirstOffset : kFanFirstOffset;
          b->angle_offset = AddWrap(first, MulWrap(3, SubWrap(Draw(c, 16), 8)));
        },
        [&] {
          const G2COrigin o = G2CAttackOrigin(owner);
          StartG2CListedObject<FanSpawnInit>(c, kFanSpawnType, o.x, SubWrap(o.y, kFanSpawnRise),
                                             [&](FanSpawnInit& init) {
                                               init.owner = owner.address();
                                               init.direction = b->direction.get();
                                               init.angle_offset = b->angle_offset.get();
                                             });
          b->angle_offset = AddWrap(b->angle_offset.get(), MulWrap(kFanOffsetStep, b->direction.get()));
        });
    // The next series fans the other way.
    if (series_done) b->direction = SubWrap(0, b->direction.get());
    return 1;
  });
}

// ---- drop spawn volley ------------------------------------------------------------

constexpr uint32_t kDropSpawnType = 194;
constexpr int32_t kDropNearSide = 0x140000, kDropFarSide = 0x240000;
constexpr int32_t kDropSpawnRise = 0x2C0000;
constexpr int32_t kDropMuzzleRise = 0x440000;
// The spawn heading is down and to the side, or along the side when the
// player is low on the screen.
constexpr int32_t kLowPlayerY = 0xF00000;
constexpr int32_t kDropSpeedGrowth = 2, kDropTopSpeed = 24;
constexpr int32_t kDropFanSpacing = 44;

struct DropSpawnInit {
  be<int32_t> unset_0[3];
  be<int32_t> style;    // +12
  be<int32_t> heading;  // +16
  be<int32_t> speed;    // +20
  be<uint32_t> owner;   // +24
  be<int32_t> unset_28[4];
};
XRT_CHECK_OFFSET(DropSpawnInit, style, 12);
XRT_CHECK_OFFSET(DropSpawnInit, owner, 24);
XRT_CHECK_SIZE(DropSpawnInit, kSpawnParameterBytes);

// The spawn heading: (-256 - 80 d) & 511, or ((-2 - d) & 3) * 128 with the
// target player at 0xF00000 or lower. With no player in play its position
// is unknown and the first heading stays.
int32_t DropSpawnHeading(GuestContext& c, gp<ObjectRecord> owner, int32_t d) {
  xrt::kit::StackFrame frame(c.ctx, c.base, 8);
  const gp<be<int32_t>> target = frame.Alloc<be<int32_t>>(2);
  const bool found =
      c.Call<uint32_t>(sym::GetTargetPlayerPosition, owner.address(), target.address(), (target + 1).address()) != 0;
  if (found && target[1].get() >= kLowPlayerY) return (SubWrap(-2, d) & 3) * 128;
  return SubWrap(-256, MulWrap(80, d)) & 511;
}

// The series schedule both starters give: the first series at once, a
// volley every third frame, parameter word 0 volleys.
G2CScheduleStart DropSpawnSchedule(gp<be<int32_t>> parameters) { return {0, 12, 4, 2, parameters[0].get()}; }

uint32_t G2CDropSpawnVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>> parameters) {
  return StartQuietSubTask<G2CDropSpawnVolleyBlock>(c, owner, manager, handle, sym::G2CDropSpawnVolley,
                                                    [&](G2CDropSpawnVolleyBlock& b) {
                                                      StartG2CSchedule(b.counters, DropSpawnSchedule(parameters));
                                                      b.unused_28[0] = 4;
                                                      b.unused_28[1] = 3;
                                                      b.kind = 19;
                                                      b.speed = -4;
                                                      b.unused_56 = 80;
                                                      b.style = parameters[2].get();
                                                      b.direction = parameters[1].get() != 0 ? 1 : -1;
                                                      b.spawn_speed = 0;
                                                      b.heading = DropSpawnHeading(c, owner, b.direction);
                                                    });
}

// The common build's block: the same schedule, spawns and kind over 64
// bytes, the side at +56 where the base keeps it at +52 (the worker keeps
// its burst's direction there), and a first bullet speed of -20.
struct BurstShotStartBlock {
  be<int32_t> mode;
  G2CSchedule counters;
  uint8_t unused_28[8];
  be<int32_t> heading;
  be<int32_t> kind;
  be<int32_t> speed;
  be<int32_t> spawn_speed;
  uint8_t unused_52[4];
  be<int32_t> side;
  uint8_t unused_60[4];
};
XRT_CHECK_OFFSET(BurstShotStartBlock, heading, 36);
XRT_CHECK_OFFSET(BurstShotStartBlock, side, 56);
XRT_CHECK_SIZE(BurstShotStartBlock, 64);

uint32_t BurstShotStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                          gp<be<int32_t>> parameters) {
  return StartQuietSubTask<BurstShotStartBlock>(c, owner, manager, handle, sym::G2CDropSpawnVolley,
                                                [&](BurstShotStartBlock& b) {
                                                  StartG2CSchedule(b.counters, DropSpawnSchedule(parameters));
                                                  b.kind = 19;
                                                  b.speed = -20;
                                                  b.mode = parameters[2].get();
                                                  b.side = parameters[1].get() != 0 ? 1 : -1;
                                                  b.spawn_speed = 0;
                                                  b.heading = DropSpawnHeading(c, owner, b.side);
                                                });
}

// Every second volley's bullet: by style one bullet, a fan of style + 1 or
// none; its speed rises either way.
void FireDropBullet(GuestContext& c, gp<ObjectRecord> owner, G2CDropSpawnVolleyBlock& b) {
  const G2COrigin o = G2CAttackOrigin(owner);
  const int32_t y = SubWrap(o.y, kDropMuzzleRise);
  const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, o.x, y));
  const int32_t style = b.style;
  if (style == 0) {
    c.Call(sym::FireEnemyBulletChecked, owner.address(), static_cast<uint32_t>(b.kind.get()), o.x, y,
           static_cast<uint32_t>(b.speed.get()), static_cast<uint32_t>(aim), static_cast<uint32_t>(-1));
  } else if (style >= 1 && style <= 4) {
    FireSubTaskFan(c, owner, {b.kind, o.x, y, b.speed, aim, style + 1, kDropFanSpacing, -1});
  }
  b.speed = std::min(AddWrap(b.speed.get(), kDropSpeedGrowth), kDropTopSpeed);
}

uint32_t G2CDropSpawnVolley(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2CDropSpawnVolleyBlock>(run, [&](gp<G2CDropSpawnVolleyBlock> b) -> uint32_t {
    G2CSchedule& n = b->counters;
    const bool series_done = G2CSeriesFrame(
        n, n.step_interval.get(), [&] { n.wait = n.pause.get(); },
        [&] {
          // The heading's jitter is drawn every volley, spawned or not.
          const int32_t heading = AddWrap(b->heading.get(), MulWrap(2, SubWrap(Draw(c, 16), 8)));
          const G2COrigin o = G2CAttackOrigin(owner);
          const int32_t d = b->direction;
          const int32_t side = (b->style.get() & 1) != 0 ? kDropNearSide : kDropFarSide;
          const int32_t x = AddWrap(o.x, MulWrap(d, side));
          const int32_t y = SubWrap(o.y, kDropSpawnRise);
          // With the byte clear one volley in six spawns.
          if (PlayerStateSet(c) || Draw(c, 5) == 0) {
            StartG2CListedObject<DropSpawnInit>(c, kDropSpawnType, x, y, [&](DropSpawnInit& init) {
              init.style = b->style.get();
              init.heading = heading;
              const int32_t level = static_cast<int32_t>(Word(c, sym::EmitterShotSpeed).get());
              init.speed = SubWrap(AddWrap(level, b->spawn_speed.get()), 4);
              init.owner = owner.address();
            });
          }
          if ((n.steps_left.get() & 1) == 0) FireDropBullet(c, owner, *b);
        });
    if (series_done) run.End();
    return 1;
  });
}

}  // namespace g2c_listed_spawns
}  // namespace

XRT_GUEST_ROUTINE(sym::G2CFanSpawnStarter, g2c_listed_spawns::G2CFanSpawnStarter);
XRT_GUEST_ROUTINE(sym::G2CFanSpawn, g2c_listed_spawns::G2CFanSpawn);
// The common build's libraries run the burst shot in the drop spawn
// volley's place.
ORVANE_ROUTINE_VERSIONS(sym::G2CDropSpawnVolleyStarter, &BuildDescriptor::common_sub_tasks,
                        &g2c_listed_spawns::G2CDropSpawnVolleyStarter, &g2c_listed_spawns::BurstShotStarter,
                        &g2c_listed_spawns::BurstShotStarter);
ORVANE_ROUTINE_VERSIONS(sym::G2CDropSpawnVolley, &BuildDescriptor::common_sub_tasks,
                        &g2c_listed_spawns::G2CDropSpawnVolley, &BurstShotTask, &BurstShotTask);

}  // namespace orvane::module
