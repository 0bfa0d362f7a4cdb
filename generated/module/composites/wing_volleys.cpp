// The boss's wing volleys: bursts from one of two muzzles beside the unit,
// the side changing from burst to burst. A volley is an aimed centre shot
// and pairs of wing bullets set out either side of the aim line, farther out
// and turned farther outward pair by pair; every second burst adds a pair.
// After the last burst parts 1 and 2 of the owner start their count-downs.
// The common build's libraries keep the set byte's pattern, reload the speed
// after every burst and take the bullets from the pool themselves, held back
// only by the no-fire word; their task B is the common sub-task G.
#include <utility>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/common_sub_task_starters.h"
#include "generated/module/composites/group6_common_fire.h"
#include "generated/module/composites/turret_wave_tasks.h"
#include "generated/module/math/random_angles.h"

namespace orvane::module {
namespace {
namespace wing_volleys {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

struct WingVolleyRecord {
  SubTaskSchedule schedule;  // +16 volleys left, +20 volleys per burst
  be<int32_t> bursts_left;   // +24
  uint8_t unused_28[4];
  be<int32_t> left_aim, right_aim;  // +32, +36: taken at a burst's first volley
  be<int32_t> kind;                 // +40
  be<int32_t> speed;                // +44
  be<int32_t> speed_reload;         // +48: the common build's speed after each burst
  uint8_t unused_52[4];
  be<int32_t> side;    // +56: bit 0 set fires from the left muzzle
  be<int32_t> growth;  // +60: bursts until the next pair
  uint8_t unused_64[4];
  be<int32_t> pairs;  // +68
};
XRT_CHECK_OFFSET(WingVolleyRecord, bursts_left, 24);
XRT_CHECK_OFFSET(WingVolleyRecord, kind, 40);
XRT_CHECK_OFFSET(WingVolleyRecord, side, 56);
XRT_CHECK_OFFSET(WingVolleyRecord, pairs, 68);
XRT_CHECK_SIZE(WingVolleyRecord, 72);

// What tells the two tasks apart.
struct WingVolleyTask {
  CodeSymbol worker;
  int32_t side, rise;  // the muzzles' offsets from the unit
  bool second;         // task B
};
constexpr int32_t kPixel = 0x10000;
const WingVolleyTask kTaskA{sym::WingVolleyWorker, 80 * kPixel, 120 * kPixel, false};
const WingVolleyTask kTaskB{sym::WingVolleyWorkerB, 94 * kPixel, 148 * kPixel, true};

constexpr int32_t kWingSpacing = 128;  // sine-table units between the pairs

uint32_t WingVolleyStart(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                         gp<be<int32_t>> p, const WingVolleyTask& task) {
  return StartSubTask<WingVolleyRecord>(
      c, owner, manager, handle, task.worker, [&](gp<WingVolleyRecord> block) {
        WingVolleyRecord& r = *block;
        const bool players = PlayerStateSet(c);
        const int32_t speed = p[2].get();
        FillSubTaskCounters(r.schedule, p[3], task.second && !players ? 8 : 2, players ? 3 : task.second ? 2 : 1);
        r.schedule.wait = p[0].get();
        r.bursts_left = p[1].get();
        r.kind = 49;
        r.speed = !task.second ? AddWrap(speed, 8) : SubWrap(players ? speed : speed / 2, 2);
        r.side = static_cast<int32_t>(SubTaskRandomBit(c));
        r.growth = 2;
        r.pairs = 0;
      });
}

void FireVolley(GuestContext& c, gp<ObjectRecord> owner, WingVolleyRecord& r, const WingVolleyTask& task) {
  const Attack3CArea& w = *Attack3CAreaOf(owner);
  const bool left = (r.side.get() & 1) != 0;
  const int32_t x0 = left ? SubWrap(w.x.get(), task.side) : AddWrap(w.x.get(), task.side);
  const int32_t y0 = SubWrap(w.y.get(), task.rise);
  be<int32_t>& slot = left ? r.left_aim : r.right_aim;
  const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, x0, y0));
  if (r.schedule.steps_left.get() == r.schedule.steps.get()) slot = aim;
  const int32_t a = slot.get();
  const bool players = PlayerStateSet(c);
  const bool slow = !task.second && !players;  // task A with the byte clear
  const auto fire = [&](int32_t x, int32_t y, int32_t speed, int32_t direction) {
    c.Call(sym::FireEnemyBulletChecked, owner.address(), r.kind.get(), x, y, speed, direction, 0);
  };
  fire(x0, y0, slow ? -5 : r.speed.get(), a);
  const int32_t n = !task.second && players ? MulWrap(2, r.pairs.get()) : r.pairs.get();
  const int32_t step = task.second ? 36 : players ? 16 : 32;
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t distance = MulWrap(kWingSpacing, i);
    const int32_t speed = slow ? -5 : SubWrap(r.speed.get(), MulWrap(4, i));
    const Attack3CPoint first = Attack3COut(c, x0, y0, distance, AddWrap(a, 384));
    fire(first.x, first.y, speed, SubWrap(a, MulWrap(step, i)));
    const Attack3CPoint second = Attack3COut(c, x0, y0, distance, AddWrap(a, 128));
    fire(second.x, second.y, speed, AddWrap(a, MulWrap(step, i)));
  }
}

uint32_t WingVolleyFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, WingVolleyRecord& r,
                         const WingVolleyTask& task) {
  SubTaskSchedule& s = r.schedule;
  if (ScheduleWaits(s, [] {})) return 1;
  if (!SubTaskStepDue(s, s.step_interval)) return 1;
  FireVolley(c, owner, r, task);
  s.steps_left = SubWrap(s.steps_left.get(), 1);
  if (s.steps_left.get() >= 1) return 1;
  // The burst is over: the next fires from the other muzzle, and every
  // second burst the volleys gain a pair of wings.
  s.steps_left = 0;
  r.side = AddWrap(r.side.get(), 1);
  r.growth = SubWrap(r.growth.get(), 1);
  if (r.growth.get() < 1) {
    r.growth = 2;
    r.pairs = AddWrap(r.pairs.get(), 1);
    if (!task.second && PlayerStateSet(c)) s.steps = AddWrap(s.steps.get(), 1);
  }
  r.bursts_left = SubWrap(r.bursts_left.get(), 1);
  if (r.bursts_left.get() >= 1) return 1;
  run.End();
  c.Call<uint32_t>(sym::StartTask20, run.manager(), c.Address(sym::StartAnimCountDownA), 0u);
  c.Call<uint32_t>(sym::StartTask20, run.manager(), c.Address(sym::StartAnimCountDownB), 0u);
  return 1;
}

uint32_t WingVolleyRun(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                       const WingVolleyTask& task) {
  return AttackTask3AWorkerFrame<WingVolleyRecord>(
      c, owner, manager, handle,
      [&](const TaskRun& run, WingVolleyRecord& r) { return WingVolleyFrame(c, owner, run, r, task); });
}

uint32_t WingVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>> p) {
  return WingVolleyStart(c, owner, manager, handle, p, kTaskA);
}
uint32_t WingVolleyWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return WingVolleyRun(c, owner, manager, handle, kTaskA);
}
uint32_t WingVolleyStarterB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>> p) {
  return WingVolleyStart(c, owner, manager, handle, p, kTaskB);
}
uint32_t WingVolleyWorkerB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return WingVolleyRun(c, owner, manager, handle, kTaskB);
}

// ---- the common build's wing volleys ----------------------------------------------

uint32_t CommonWingVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>> p) {
  return StartSubTask<WingVolleyRecord>(
      c, owner, manager, handle, sym::WingVolleyWorker, [&](gp<WingVolleyRecord> block) {
        WingVolleyRecord& r = *block;
        FillSubTaskCounters(r.schedule, p[3], 2, Group6VostikValues() ? 5 : 3);
        r.schedule.wait = p[0].get();
        r.bursts_left = p[1].get();
        r.kind = 49;
        r.speed = AddWrap(p[2].get(), 8);
        r.speed_reload = AddWrap(p[2].get(), 8);
        r.side = static_cast<int32_t>(SubTaskRandomBit(c));
        r.growth = 2;
        r.pairs = 0;
      });
}

// One wing bullet: only a request that came gets the template.
void CommonWing(GuestContext& c, gp<ObjectRecord> owner, const PoolShot& shot) {
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> t = OwnerTemplate(frame, owner.address());
  const gp<BulletRequest> r = TakePoolRequest(c, shot);
  if (r) c.Call(sym::CopyBulletTemplate, r.address(), t.address());
}

void CommonFireVolley(GuestContext& c, gp<ObjectRecord> owner, WingVolleyRecord& r, const WingVolleyTask& task) {
  const Attack3CArea& w = *Attack3CAreaOf(owner);
  const bool left = (r.side.get() & 1) != 0;
  const int32_t x0 = left ? SubWrap(w.x.get(), task.side) : AddWrap(w.x.get(), task.side);
  const int32_t y0 = SubWrap(w.y.get(), task.rise);
  be<int32_t>& slot = left ? r.left_aim : r.right_aim;
  const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, x0, y0));
  if (r.schedule.steps_left.get() == r.schedule.steps.get()) slot = aim;
  const int32_t a = slot.get();
  if (PoolNoFire(c)) return;
  Group6Shot(c, owner.address(), {r.kind.get(), x0, y0, r.speed.get(), a});
  // Task A fires twice its pair count, each pair turned 16 further out;
  // task B its pair count, turned 36 further out.
  const int32_t n = task.second ? r.pairs.get() : MulWrap(2, r.pairs.get());
  const int32_t step = task.second ? 36 : 16;
  for (int32_t j = 1; j <= n; ++j) {
    // Pair j lies 128 j table units across the aim on both sides, 4 j
    // slower and turned j steps further out.
    const int32_t distance = MulWrap(2 * 64, j);
    const int32_t speed = SubWrap(r.speed.get(), MulWrap(4, j));
    for (const auto& [side, turn] : {std::pair<int32_t, int32_t>{384, -step}, {128, step}}) {
      const Attack3CPoint at = Attack3COut(c, x0, y0, distance, AddWrap(a, side));
      CommonWing(c, owner, {r.kind.get(), at.x, at.y, speed, AddWrap(a, MulWrap(turn, j))});
    }
  }
}

uint32_t CommonWingVolleyRun(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             const WingVolleyTask& task) {
  return AttackTask3AWorkerFrame<WingVolleyRecord>(
      c, owner, manager, handle, [&](const TaskRun& run, WingVolleyRecord& r) -> uint32_t {
        SubTaskSchedule& s = r.schedule;
        if (ScheduleWaits(s, [] {})) return 1;
        if (!SubTaskStepDue(s, s.step_interval)) return 1;
        CommonFireVolley(c, owner, r, task);
        s.steps_left = SubWrap(s.steps_left.get(), 1);
        if (s.steps_left.get() > 0) return 1;
        // Every second burst adds a wing pair a side, and for task A a
        // volley.
        s.steps_left = 0;
        r.side = AddWrap(r.side.get(), 1);
        r.growth = SubWrap(r.growth.get(), 1);
        if (r.growth.get() <= 0) {
          r.growth = 2;
          if (!task.second) s.steps = AddWrap(s.steps.get(), 1);
          r.pairs = AddWrap(r.pairs.get(), 1);
        }
        r.bursts_left = SubWrap(r.bursts_left.get(), 1);
        r.speed = r.speed_reload.get();
        if (r.bursts_left.get() > 0) return 1;
        run.End();
        c.Call<uint32_t>(sym::StartTask20, run.manager(), c.Address(sym::StartAnimCountDownA), 0u);
        c.Call<uint32_t>(sym::StartTask20, run.manager(), c.Address(sym::StartAnimCountDownB), 0u);
        return 1;
      });
}

uint32_t CommonWingVolleyWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return CommonWingVolleyRun(c, owner, manager, handle, kTaskA);
}
uint32_t CommonWingVolleyWorkerB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 uint32_t) {
  return CommonWingVolleyRun(c, owner, manager, handle, kTaskB);
}

}  // namespace wing_volleys
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::WingVolleyStarter, &BuildDescriptor::group6_sub_tasks, &wing_volleys::WingVolleyStarter,
                        &wing_volleys::CommonWingVolleyStarter, &wing_volleys::CommonWingVolleyStarter);
ORVANE_ROUTINE_VERSIONS(sym::WingVolleyWorker, &BuildDescriptor::group6_sub_tasks, &wing_volleys::WingVolleyWorker,
                        &wing_volleys::CommonWingVolleyWorker, &wing_volleys::CommonWingVolleyWorker);
// Task B of the common build starts with the common sub-task starter G.
ORVANE_ROUTINE_VERSIONS(sym::WingVolleyStarterB, &BuildDescriptor::common_sub_tasks, &wing_volleys::WingVolleyStarterB,
                        &SubTaskStartG, &SubTaskStartG);
ORVANE_ROUTINE_VERSIONS(sym::WingVolleyWorkerB, &BuildDescriptor::common_sub_tasks, &wing_volleys::WingVolleyWorkerB,
                        &wing_volleys::CommonWingVolleyWorkerB, &wing_volleys::CommonWingVolleyWorkerB);

}  // namespace orvane::module
