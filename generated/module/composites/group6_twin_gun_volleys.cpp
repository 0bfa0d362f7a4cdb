// The group-6 units' aimed fan streams and twin-gun volleys, as the common
// build's libraries carry them, each at the symbol of the base library's
// routine whose place it takes:
//  - the turning fan stream: a burst of seven-way fans from a point its
//    starter names, the centre turning at most 2 units a fan toward the
//    target and every fan 3 faster than the last (at the mounted part's
//    homing burst's symbol, part_mounted_shots.cpp);
//  - the crossing quad shot: four single bullets a volley from two guns,
//    the inner pair crossing in front of the unit (at the four-part unit's
//    quad volley's symbol, quad_unit_guns.cpp);
//  - the locked twin fan: three-way fans from both guns along the aims of
//    the burst's first volley (at the twin aimed burst's symbol);
//  - the widening twin fan: aimed fans from two points whose ways grow by
//    two from burst to burst (at the growing pair burst's symbol).
// Every one waits (+0, reloaded from +4) while no volleys are left (+16 is
// 0), then fires whenever the volley countdown (+8, reloaded from +12) runs
// out, +20 volleys to a burst, and ends its own task after its last burst.
// All return 1, also on the frame they end; a task without a block ends at
// once and writes nothing.
#include "generated/module/composites/group6_twin_gun_volleys.h"

#include <cstdint>
#include <utility>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/group6_common_fire.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/effects/burst_records.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace group6_twin_gun_volleys {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

constexpr int32_t kPx = 0x10000;

// Where the twin-gun unit keeps its position in its work area.
struct TwinGunUnitArea {
  uint8_t owner_0[4];
  be<int32_t> x, y;  // 16.16
};
XRT_CHECK_OFFSET(TwinGunUnitArea, x, 4);
XRT_CHECK_OFFSET(TwinGunUnitArea, y, 8);

// The record a fan stream fires from: one of the unit's position records.
struct StreamSource {
  uint8_t owner_0[8];
  be<int32_t> x, y;  // 16.16
};
XRT_CHECK_OFFSET(StreamSource, x, 8);

struct TurningFanBlock {
  SubTaskSchedule schedule;
  uint8_t unused_24[8];
  be<int32_t> centre;  // +32: the fans' centre angle
  be<int32_t> kind;    // +36
  be<int32_t> speed;   // +40: +3 a fan
  uint8_t unused_44[24];
  be<uint32_t> source;  // +68: the position record fired from
};
XRT_CHECK_OFFSET(TurningFanBlock, centre, 32);
XRT_CHECK_OFFSET(TurningFanBlock, source, 68);
XRT_CHECK_SIZE(TurningFanBlock, 72);

struct CrossingQuadBlock {
  SubTaskSchedule schedule;
  uint8_t unused_24[32];
  be<int32_t> kind;   // +56
  be<int32_t> speed;  // +60
  uint8_t unused_64[16];
};
XRT_CHECK_OFFSET(CrossingQuadBlock, kind, 56);
XRT_CHECK_SIZE(CrossingQuadBlock, 80);

struct LockedTwinFanBlock {
  SubTaskSchedule schedule;
  uint8_t unused_24[8];
  be<int32_t> left_aim, right_aim;  // +32, +36: locked on the burst's first volley
  be<int32_t> kind;                 // +40
  be<int32_t> speed;                // +44
};
XRT_CHECK_OFFSET(LockedTwinFanBlock, left_aim, 32);
XRT_CHECK_OFFSET(LockedTwinFanBlock, speed, 44);
XRT_CHECK_SIZE(LockedTwinFanBlock, 48);

struct WideningTwinFanBlock {
  SubTaskSchedule schedule;  // +20 grows by 2 at each wait's end
  be<int32_t> bursts_left;   // +24
  uint8_t unused_28[8];
  be<int32_t> kind;   // +36
  be<int32_t> speed;  // +40
  uint8_t unused_44[8];
  be<int32_t> ways;  // +52: +2 a burst
};
XRT_CHECK_OFFSET(WideningTwinFanBlock, bursts_left, 24);
XRT_CHECK_OFFSET(WideningTwinFanBlock, kind, 36);
XRT_CHECK_OFFSET(WideningTwinFanBlock, ways, 52);
XRT_CHECK_SIZE(WideningTwinFanBlock, 56);

// The shared frame: the wait, then the volley countdown; `volley` fires,
// `burst_end` runs once a burst's last volley is out. `wait_end` runs as
// the wait gives way to a burst.
template <typename Block, typename WaitEnd, typename Volley, typename BurstEnd>
uint32_t VolleyFrame(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, WaitEnd&& wait_end,
                     Volley&& volley, BurstEnd&& burst_end) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<Block>(run, [&](gp<Block> bp) -> uint32_t {
    Block& b = *bp;
    SubTaskSchedule& s = b.schedule;
    if (s.steps_left.get() == 0) {
      if (CountDown(s.wait)) {
        s.wait = s.pause.get();
        s.steps_left = s.steps.get();
        wait_end(b);
      }
      return 1;
    }
    if (!CountDown(s.step_countdown)) return 1;
    s.step_countdown = s.step_interval.get();
    volley(b);
    s.steps_left = SubWrap(s.steps_left.get(), 1);
    if (s.steps_left.get() <= 0) burst_end(run, b);
    return 1;
  });
}

bool FirstVolley(const SubTaskSchedule& s) { return s.steps_left.get() == s.steps.get(); }

}  // namespace group6_twin_gun_volleys
}  // namespace

// The turning fan stream's start: the byte-set burst of twelve fans from
// speed -28, whatever the player-state byte holds, from the position record
// the first parameter word names. It leaves the owner's target alone.
uint32_t TurningFanStreamStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                 uint32_t parameters) {
  using namespace group6_twin_gun_volleys;
  const gp<be<int32_t>> params(parameters);
  return StartQuietSubTask<TurningFanBlock>(c, gp<ObjectRecord>(object), manager, handle, sym::TurningFanStreamWorker,
                                            [&](TurningFanBlock& b) {
                                              FillSubTaskCounters(b.schedule, 8, 1, 12);
                                              b.schedule.step_countdown = 40;
                                              b.centre = 256;
                                              b.kind = 61;
                                              b.speed = -28;
                                              b.source = static_cast<uint32_t>(params[0].get());
                                            });
}

uint32_t TurningFanStreamWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  using namespace group6_twin_gun_volleys;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<TurningFanBlock>(run, [&](gp<TurningFanBlock> bp) -> uint32_t {
    TurningFanBlock& b = *bp;
    SubTaskSchedule& s = b.schedule;
    if (s.steps_left.get() == 0) {
      if (CountDown(s.wait)) {
        s.wait = s.pause.get();
        s.steps_left = s.steps.get();
      }
      return 1;
    }
    if (!CountDown(s.step_countdown)) return 1;
    s.step_countdown = s.step_interval.get();
    const gp<StreamSource> source(b.source.get());
    const int32_t x = source->x.get(), y = source->y.get();
    const uint32_t aim = SubTaskAim(c, owner, x, y);
    if (FirstVolley(s)) b.centre = static_cast<int32_t>(aim);
    b.centre = TurnSubTaskAngle(c, aim, b.centre.get(), 2) & 0xFFFF;
    if (!PoolNoFire(c)) Group6Fan(c, owner.address(), {b.kind.get(), x, y, b.speed.get(), b.centre.get()}, 7, 24);
    b.speed = AddWrap(b.speed.get(), 3);
    s.steps_left = SubWrap(s.steps_left.get(), 1);
    if (s.steps_left.get() <= 0) run.End();
    return 1;
  });
}

namespace {
namespace group6_twin_gun_volleys {

// The two guns of the crossing and locked patterns: 68.0 either side and
// 24.0 above the unit.
constexpr int32_t kGunSide = 68 * kPx, kGunRise = 24 * kPx;
// The widening fans' points: 24.0 either side and 16.0 below the unit.
constexpr int32_t kPointSide = 24 * kPx, kPointDrop = 16 * kPx;

}  // namespace group6_twin_gun_volleys
}  // namespace

uint32_t CrossingQuadShotWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  using namespace group6_twin_gun_volleys;
  return VolleyFrame<CrossingQuadBlock>(
      c, owner, manager, handle, [](CrossingQuadBlock&) {},
      [&](CrossingQuadBlock& b) {
        const gp<TwinGunUnitArea> area(owner->work_address);
        const int32_t x = area->x.get(), y = SubWrap(area->y.get(), kGunRise);
        const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
        if (PoolNoFire(c)) return;
        const int32_t left = SubWrap(x, kGunSide), right = AddWrap(x, kGunSide);
        // The inner pair (aim + 40 from the left, aim - 40 from the right)
        // crosses in front of the unit; the outer pair spreads outward.
        const struct {
          int32_t x, turn;
        } kShots[] = {{left, -72}, {left, 40}, {right, -40}, {right, 72}};
        for (const auto& shot : kShots) {
          Group6Shot(c, owner.address(), {b.kind.get(), shot.x, y, b.speed.get(), AddWrap(aim, shot.turn)});
        }
      },
      [](const TaskRun& run, CrossingQuadBlock&) { run.End(); });
}

uint32_t LockedTwinFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  using namespace group6_twin_gun_volleys;
  return VolleyFrame<LockedTwinFanBlock>(
      c, owner, manager, handle, [](LockedTwinFanBlock&) {},
      [&](LockedTwinFanBlock& b) {
        const gp<TwinGunUnitArea> area(owner->work_address);
        const int32_t y = SubWrap(area->y.get(), kGunRise);
        const bool first = FirstVolley(b.schedule);
        const bool held = PoolNoFire(c);
        for (const auto& [x, slot] : {std::pair<int32_t, be<int32_t>*>{SubWrap(area->x.get(), kGunSide), &b.left_aim},
                                      {AddWrap(area->x.get(), kGunSide), &b.right_aim}}) {
          const uint32_t aim = SubTaskAim(c, owner, x, y);
          if (first) *slot = static_cast<int32_t>(aim);
          if (!held) Group6Fan(c, owner.address(), {b.kind.get(), x, y, b.speed.get(), slot->get()}, 3, 32);
        }
      },
      [](const TaskRun& run, LockedTwinFanBlock& b) {
        b.schedule.steps_left = 0;
        run.End();
      });
}

uint32_t WideningTwinFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  using namespace group6_twin_gun_volleys;
  return VolleyFrame<WideningTwinFanBlock>(
      c, owner, manager, handle,
      [](WideningTwinFanBlock& b) { b.schedule.steps = AddWrap(b.schedule.steps.get(), 2); },
      [&](WideningTwinFanBlock& b) {
        const gp<TwinGunUnitArea> area(owner->work_address);
        const int32_t y = AddWrap(area->y.get(), kPointDrop);
        for (const int32_t x : {SubWrap(area->x.get(), kPointSide), AddWrap(area->x.get(), kPointSide)}) {
          const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
          if (!PoolNoFire(c)) {
            Group6Fan(c, owner.address(), {b.kind.get(), x, y, b.speed.get(), aim}, b.ways.get() & 0xFFFF, 4);
          }
        }
      },
      [](const TaskRun& run, WideningTwinFanBlock& b) {
        b.schedule.steps_left = 0;
        b.ways = AddWrap(b.ways.get(), 2);
        b.bursts_left = SubWrap(b.bursts_left.get(), 1);
        if (b.bursts_left.get() <= 0) run.End();
      });
}

}  // namespace orvane::module
