// The segmented unit's launches of listed objects: spits from mount points
// 0 and 1 in turn toward the line y = 280.0, scatters of sixteen launches
// from mount points picked by a table, and launches from the body aimed at
// the player. Every launch from a mount point also starts that mount
// point's own task on the owner's 20-record pool. Each is a starter and a
// worker on the owner's 30-record pool.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/group56_common_fans.h"
#include "generated/module/composites/segmented_unit.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/effects/burst_records.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace segmented_launches {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// The task that each mount point runs with a launch from it.
constexpr CodeSymbol kMountPointTasks[SegmentedUnitWorkArea::kMountPoints] = {
    sym::SwingStarterF, sym::SwingStarterE, sym::SwingStarterD,
    sym::SwingStarterC, sym::SwingStarterB, sym::SwingStarterA,
};

uint32_t Draw(GuestContext& c, uint32_t n) { return c.Call<uint32_t>(sym::RandomInt, n); }
int32_t SignedDraw(GuestContext& c, uint32_t n) { return static_cast<int32_t>(Draw(c, n)); }

// Starts mount point k's task with the parameter words `task` writes, then
// launches the listed object of `kind` from it with the spawn words `spawn`
// writes; both blocks are zeroed first.
template <typename TaskWords, typename SpawnWords>
void LaunchFromMountPoint(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t k, uint32_t kind,
                          TaskWords&& task, SpawnWords&& spawn) {
  WithParameterBlock(c, kTaskParameterBytes, task, [&](gp<be<int32_t>> p) {
    return c.Call<uint32_t>(sym::StartTask20, manager, c.Address(kMountPointTasks[k]), p);
  });
  const SegmentPartRecord& mount = SegmentedUnitOf(owner)->mount_point(k);
  WithParameterBlock(c, kSpawnParameterBytes, spawn, [&](gp<be<int32_t>> t) {
    return c.Call<uint32_t>(sym::StartListedObject, kind, mount.x.get(), mount.y.get(), t);
  });
}

uint32_t AimFromBody(GuestContext& c, gp<ObjectRecord> owner, int32_t dx = 0, int32_t dy = 0) {
  const SegmentedUnitWorkArea& w = *SegmentedUnitOf(owner);
  return SubTaskAim(c, owner, AddWrap(w.x.get(), dx), AddWrap(w.y.get(), dy));
}

// ---- alternating spits ---------------------------------------------------------

struct SpitBlock {
  SubTaskSchedule schedule;  // +0 pause, +8 launch countdown, +16 launches left
  uint8_t unused_24[4];
  be<int32_t> launches;   // +28: its parity picks the mount point
  be<int32_t> direction;  // +32: of the latest launch
  uint8_t unused_36[8];
  be<int32_t> target_y;  // +44
  uint8_t unused_48[44];
};
XRT_CHECK_OFFSET(SpitBlock, launches, 28);
XRT_CHECK_OFFSET(SpitBlock, target_y, 44);
XRT_CHECK_SIZE(SpitBlock, 92);

constexpr uint32_t kSpitKind = 8;
constexpr int32_t kSpitLine = 0x1180000;  // 280.0
constexpr int32_t kSpitLeftX = 0xE0000;   // 14.0, then up to four steps of 8.0
constexpr int32_t kSpitLeftStep = 0x80000;
constexpr int32_t kSpitRightX = 0xD20000;  // 210.0
constexpr int32_t kShortestSpitPause = 16;
constexpr int32_t kSpitPauseShrink = 8;

struct SpitStart {
  int32_t wait, wait_clear, pause, pause_clear, interval, interval_clear, launches, launches_clear;
};
constexpr SpitStart kSpit = {0, 32, 16, 64, 8, 72, 6, 3};
constexpr SpitStart kSpitB = {0, 0, 64, 64, 8, 8, 10, 10};

uint32_t StartSpit(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, CodeSymbol worker,
                   const SpitStart& v) {
  const bool set = PlayerStateSet(c);
  return StartSubTask<SpitBlock>(c, owner, manager, handle, worker, [&](gp<SpitBlock> b) {
    FillSubTaskCounters(b->schedule, set ? v.pause : v.pause_clear, set ? v.interval : v.interval_clear,
                        set ? v.launches : v.launches_clear);
    b->schedule.wait = set ? v.wait : v.wait_clear;
    // The count is read before any launch wrote it: the first spit comes
    // from mount point 0.
    b->launches = 0;
    b->target_y = kSpitLine;
  });
}

// `shrink`: the pauses after the first shorten by 8 frames, to 17 at the
// least.
uint32_t SpitFrame(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, bool shrink) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<SpitBlock>(run, [&](gp<SpitBlock> block) -> uint32_t {
    SpitBlock& b = *block;
    SubTaskSchedule& s = b.schedule;
    const bool waiting = SubTaskWaits(s, [&] {
      s.wait = s.pause.get();
      if (shrink) {
        s.pause = SubWrap(s.pause.get(), kSpitPauseShrink);
        if (s.pause.get() <= kShortestSpitPause) s.pause = kShortestSpitPause;
      }
      s.steps_left = s.steps.get();
    });
    if (waiting) return 1;
    if (!SubTaskStepDue(s, s.step_interval.get())) return 1;

    const int32_t aim = static_cast<int32_t>(AimFromBody(c, owner));
    b.direction = AddWrap(aim, MulWrap(10, SignedDraw(c, 16) - 8));
    const int32_t q = SignedDraw(c, 4);
    const bool right = (b.launches.get() & 1) != 0;
    const int32_t target_x = right ? kSpitRightX : AddWrap(kSpitLeftX, MulWrap(q, kSpitLeftStep));
    LaunchFromMountPoint(
        c, owner, manager, right ? 1 : 0, kSpitKind, [](gp<be<int32_t>>) {},
        [&](gp<be<int32_t>> t) {
          t[3] = target_x;
          t[4] = b.target_y.get();
          t[5] = 256;
          t[6] = 256;
          t[7] = static_cast<int32_t>(owner.address());
        });
    b.launches = AddWrap(b.launches.get(), 1);
    if (CountStep(s)) return 1;
    s.steps_left = 0;
    // An end request is looked at only as a burst ends.
    if (SubTaskStopRequested(run)) return run.End();
    return 1;
  });
}

uint32_t AlternatingSpitStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return StartSpit(c, owner, manager, handle, sym::AlternatingSpitWorker, kSpit);
}
uint32_t AlternatingSpitWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return SpitFrame(c, owner, manager, handle, false);
}
uint32_t AlternatingSpitStarterB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return StartSpit(c, owner, manager, handle, sym::AlternatingSpitWorkerB, kSpitB);
}
uint32_t AlternatingSpitWorkerB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return SpitFrame(c, owner, manager, handle, true);
}

// ---- scatter launches ------------------------------------------------------------

struct ScatterBlock {
  be<int32_t> countdown, reload;  // +0, +4
  uint8_t unused_8[8];
  be<int32_t> launches_left;  // +16
  be<int32_t> direction;      // +20: of the latest launch
  uint8_t unused_24[8];
  be<int32_t> line;  // +32: the target line, 4.0 lower with every launch
  uint8_t unused_36[44];
};
XRT_CHECK_OFFSET(ScatterBlock, launches_left, 16);
XRT_CHECK_OFFSET(ScatterBlock, line, 32);
XRT_CHECK_SIZE(ScatterBlock, 80);

constexpr uint32_t kScatterKind = 7;
constexpr int32_t kScatterLaunches = 16;
constexpr int32_t kScatterReload = 4;
constexpr int32_t kScatterFirstLine = 0xF00000;  // 240.0
constexpr int32_t kScatterLineStep = 0x40000;    // 4.0
constexpr int32_t kScatterColumnWidth = 35;
constexpr uint32_t kScatterColumns = 8;        // the column table's words, drawn 0..7
constexpr uint32_t kScatterMountEntries = 24;  // the mount-point table's bytes, drawn 0..23

uint32_t StartScatter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, CodeSymbol worker) {
  return StartSubTask<ScatterBlock>(c, owner, manager, handle, worker, [&](gp<ScatterBlock> b) {
    b->countdown = 0;
    b->reload = kScatterReload;
    b->launches_left = kScatterLaunches;
    b->line = kScatterFirstLine;
  });
}

// Every launch draws five values, in this order, also when its mount-point
// entry names no mount point and the launch is skipped.
uint32_t ScatterFrame(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, DataSymbol mounts,
                      DataSymbol columns) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<ScatterBlock>(run, [&](gp<ScatterBlock> block) -> uint32_t {
    ScatterBlock& b = *block;
    if (!CountDown(b.countdown)) return 1;
    b.countdown = b.reload.get();

    const int32_t e1 = SignedDraw(c, 16);
    const int32_t aim = static_cast<int32_t>(AimFromBody(c, owner));
    const int32_t d = AddWrap(aim, MulWrap(10, e1 - 8));
    b.direction = d;
    const int32_t e2 = SignedDraw(c, 24);
    const int32_t word_b = AddWrap(MulWrap(e2 - 12, 0x10000), b.line.get());
    const uint32_t j = Draw(c, kScatterColumns - 1);
    const int32_t e3 = SignedDraw(c, 20);
    const int32_t column = static_cast<int32_t>(Word(c, columns, j).get());
    const int32_t word_a = MulWrap(AddWrap(MulWrap(column, kScatterColumnWidth), e3 - 10), 0x10000);
    const uint32_t e4 = Draw(c, kScatterMountEntries - 1);
    const int8_t k = *gp<int8_t>(c.Address(mounts) + e4);

    if (k >= 0 && k < static_cast<int8_t>(SegmentedUnitWorkArea::kMountPoints)) {
      LaunchFromMountPoint(
          c, owner, manager, static_cast<uint32_t>(k), kScatterKind,
          [&](gp<be<int32_t>> p) {
            p[0] = word_a;
            p[1] = word_b;
            p[3] = d;
          },
          [&](gp<be<int32_t>> t) {
            t[3] = word_a;
            t[4] = word_b;
            t[6] = d;
            t[7] = static_cast<int32_t>(owner.address());
          });
    }
    b.line = AddWrap(b.line.get(), kScatterLineStep);
    b.launches_left = SubWrap(b.launches_left.get(), 1);
    if (b.launches_left.get() <= 0) return run.End();
    return 1;
  });
}

uint32_t ScatterLaunchStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return StartScatter(c, owner, manager, handle, sym::ScatterLaunchWorker);
}
uint32_t ScatterLaunchWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return ScatterFrame(c, owner, manager, handle, sym::ScatterMountPoints, sym::ScatterColumns);
}
uint32_t ScatterLaunchStarterB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return StartScatter(c, owner, manager, handle, sym::ScatterLaunchWorkerB);
}
uint32_t ScatterLaunchWorkerB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return ScatterFrame(c, owner, manager, handle, sym::ScatterMountPointsB, sym::ScatterColumnsB);
}

// ---- body launches ---------------------------------------------------------------

struct BodyLaunchBlock {
  SubTaskSchedule schedule;  // +16: the firing word, +20 the value it takes
  uint8_t unused_24[4];
  be<int32_t> counter;  // +28
};
XRT_CHECK_OFFSET(BodyLaunchBlock, counter, 28);
XRT_CHECK_SIZE(BodyLaunchBlock, 32);

constexpr uint32_t kBodyLaunchKind = 10;
constexpr int32_t kBodyLaunchDx = -0xE0000;  // 14.0 left of the body
constexpr int32_t kBodyLaunchDy = 0x100000;  // 16.0 below it
constexpr int32_t kFiring = 2;

uint32_t StartBodyLaunch(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, CodeSymbol worker,
                         int32_t pause, int32_t interval) {
  return StartSubTask<BodyLaunchBlock>(c, owner, manager, handle, worker, [&](gp<BodyLaunchBlock> b) {
    FillSubTaskCounters(b->schedule, pause, interval, kFiring);
    b->counter = SignedDraw(c, 1);
  });
}

// The wait ends on the first frame and the firing word is never cleared
// again: from the second frame on the task launches once per interval until
// its owner ends it. `launch` makes the member's launches toward `aim`.
template <typename Launch>
uint32_t BodyLaunchFrame(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, Launch&& launch) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<BodyLaunchBlock>(run, [&](gp<BodyLaunchBlock> block) -> uint32_t {
    BodyLaunchBlock& b = *block;
    SubTaskSchedule& s = b.schedule;
    if (ScheduleWaits(s, [] {})) return 1;
    if (!SubTaskStepDue(s, s.step_interval.get())) return 1;
    const SegmentedUnitWorkArea& w = *SegmentedUnitOf(owner);
    const int32_t x0 = AddWrap(w.x.get(), kBodyLaunchDx);
    const int32_t y0 = AddWrap(w.y.get(), kBodyLaunchDy);
    const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, x0, y0));
    launch(b, x0, y0, aim);
    return 1;
  });
}

// One launch's spawn words from +12 on.
struct BodyLaunchWords {
  int32_t w12, w16, w20, w28, w32, w36;
};
void LaunchFromBody(GuestContext& c, gp<ObjectRecord> owner, int32_t x0, int32_t y0, const BodyLaunchWords& v) {
  WithParameterBlock(
      c, kSpawnParameterBytes,
      [&](gp<be<int32_t>> t) {
        t[3] = v.w12;
        t[4] = v.w16;
        t[5] = v.w20;
        t[6] = static_cast<int32_t>(owner.address());
        t[7] = v.w28;
        t[8] = v.w32;
        t[9] = v.w36;
      },
      [&](gp<be<int32_t>> t) { return c.Call<uint32_t>(sym::StartListedObject, kBodyLaunchKind, x0, y0, t); });
}

uint32_t BodyLaunchTrioStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return StartBodyLaunch(c, owner, manager, handle, sym::BodyLaunchTrioWorker, 80, PlayerStateSet(c) ? 168 : 232);
}

// Three launches (two with the byte clear, read at each volley) whose
// words step down from one to the next, their sides alternating.
uint32_t BodyLaunchTrioWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return BodyLaunchFrame(c, owner, manager, handle, [&](BodyLaunchBlock& b, int32_t x0, int32_t y0, int32_t aim) {
    const int32_t n = b.counter.get();
    auto side = [n](int32_t k) { return AddWrap(n, k) & 1; };
    if (PlayerStateSet(c)) {
      LaunchFromBody(c, owner, x0, y0, {8, aim, side(0), 624, 16, 15});
      LaunchFromBody(c, owner, x0, y0, {8, aim, side(1), 416, 11, 10});
      LaunchFromBody(c, owner, x0, y0, {8, aim, side(2), 208, 6, 5});
    } else {
      LaunchFromBody(c, owner, x0, y0, {-2, aim, side(1), 512, 11, 12});
      LaunchFromBody(c, owner, x0, y0, {-2, aim, side(2), 208, 4, 5});
    }
    b.counter = AddWrap(n, 3);
  });
}

uint32_t BodyLaunchSingleStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return StartBodyLaunch(c, owner, manager, handle, sym::BodyLaunchSingleWorker, 112, 40);
}

// One launch 16 to 64 units off the aim, to the plus side on odd counts and
// the minus side on even ones.
uint32_t BodyLaunchSingleWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return BodyLaunchFrame(c, owner, manager, handle, [&](BodyLaunchBlock& b, int32_t x0, int32_t y0, int32_t aim) {
    const int32_t n = b.counter.get();
    const int32_t off = AddWrap(MulWrap(16, SignedDraw(c, 3)), 16);
    const int32_t direction = (n & 1) != 0 ? AddWrap(aim, off) : SubWrap(aim, off);
    LaunchFromBody(c, owner, x0, y0, {16, direction, n & 1, 416, 5, 10});
    b.counter = AddWrap(n, 1);
  });
}

}  // namespace segmented_launches
}  // namespace

XRT_GUEST_ROUTINE(sym::AlternatingSpitStarter, segmented_launches::AlternatingSpitStarter);
XRT_GUEST_ROUTINE(sym::AlternatingSpitWorker, segmented_launches::AlternatingSpitWorker);
XRT_GUEST_ROUTINE(sym::AlternatingSpitStarterB, segmented_launches::AlternatingSpitStarterB);
XRT_GUEST_ROUTINE(sym::AlternatingSpitWorkerB, segmented_launches::AlternatingSpitWorkerB);
XRT_GUEST_ROUTINE(sym::ScatterLaunchStarter, segmented_launches::ScatterLaunchStarter);
XRT_GUEST_ROUTINE(sym::ScatterLaunchWorker, segmented_launches::ScatterLaunchWorker);
XRT_GUEST_ROUTINE(sym::ScatterLaunchStarterB, segmented_launches::ScatterLaunchStarterB);
XRT_GUEST_ROUTINE(sym::ScatterLaunchWorkerB, segmented_launches::ScatterLaunchWorkerB);
ORVANE_ROUTINE_VERSIONS(sym::BodyLaunchTrioStarter, &BuildDescriptor::group56_fan_forms,
                        &segmented_launches::BodyLaunchTrioStarter, &CommonTripleObjectVolleyStarter,
                        &CommonTripleObjectVolleyStarter);
ORVANE_ROUTINE_VERSIONS(sym::BodyLaunchTrioWorker, &BuildDescriptor::group56_fan_forms,
                        &segmented_launches::BodyLaunchTrioWorker, &CommonTripleObjectVolleyWorker,
                        &CommonTripleObjectVolleyWorker);
XRT_GUEST_ROUTINE(sym::BodyLaunchSingleStarter, segmented_launches::BodyLaunchSingleStarter);
XRT_GUEST_ROUTINE(sym::BodyLaunchSingleWorker, segmented_launches::BodyLaunchSingleWorker);

}  // namespace orvane::module
