// The boss's single-shot bursts from 104 pixels above the unit: the turning
// aim bursts, whose direction starts each burst on the target and then
// follows it at most 4 units a shot, repeating with shorter waits and faster
// shots until the owner asks them to stop; and the speed-ramp bursts, one
// burst of freshly aimed shots, each faster than the one before. Also the
// top-edge spawns, which share the third composite group's drop.
#include <algorithm>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/common_attack_tasks.h"
#include "generated/module/composites/turret_wave_tasks.h"
#include "generated/module/math/random_angles.h"

namespace orvane::module {
namespace {
namespace aimed_burst_ramps {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

constexpr int32_t kMuzzleRise = 104 * 0x10000;

struct TurningAimBurstRecord {
  SubTaskSchedule schedule;  // +16 shots left, +20 shots per burst
  uint8_t unused_24[8];
  be<int32_t> direction;  // +32
  be<int32_t> kind;       // +36
  be<int32_t> speed;      // +40
  uint8_t unused_44[12];
  be<int32_t> bursts;   // +56: since the last growth
  be<int32_t> word_18;  // +60: task A's bullet word +18
};
XRT_CHECK_OFFSET(TurningAimBurstRecord, direction, 32);
XRT_CHECK_OFFSET(TurningAimBurstRecord, bursts, 56);
XRT_CHECK_SIZE(TurningAimBurstRecord, 64);
// Task B's block ends before task A's bullet word.
struct TurningAimBurstRecordB {
  SubTaskSchedule schedule;
  uint8_t unused_24[8];
  be<int32_t> direction, kind, speed;  // +32, +36, +40
  uint8_t unused_44[12];
  be<int32_t> bursts;  // +56
};
XRT_CHECK_OFFSET(TurningAimBurstRecordB, bursts, 56);
XRT_CHECK_SIZE(TurningAimBurstRecordB, 60);

struct SpeedRampBurstRecord {
  SubTaskSchedule schedule;  // +16 shots left, +20 shots of the burst
  uint8_t unused_24[16];
  be<int32_t> kind;   // +40
  be<int32_t> speed;  // +44: of the next shot
  uint8_t unused_48[16];
};
XRT_CHECK_OFFSET(SpeedRampBurstRecord, kind, 40);
XRT_CHECK_SIZE(SpeedRampBurstRecord, 64);

// The muzzle: 104 pixels above the unit.
struct Muzzle {
  int32_t x, y;
};
Muzzle MuzzleOf(gp<ObjectRecord> owner) {
  const Attack3CArea& w = *Attack3CAreaOf(owner);
  return {w.x.get(), SubWrap(w.y.get(), kMuzzleRise)};
}

template <typename Record>
void FillTurningAimBurst(Record& r, int32_t pause, int32_t interval, int32_t shots) {
  FillSubTaskCounters(r.schedule, pause, interval, shots);
  r.direction = 256;
  r.kind = 19;
  r.speed = 0;
  r.bursts = 0;
}

uint32_t TurningAimBurstStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return StartSubTask<TurningAimBurstRecord>(c, owner, manager, handle, sym::TurningAimBurstWorker,
                                             [&](gp<TurningAimBurstRecord> block) {
                                               FillTurningAimBurst(*block, 28, 4, 3);
                                               block->word_18 = 3;
                                             });
}

uint32_t TurningAimBurstStarterB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 uint32_t) {
  return StartSubTask<TurningAimBurstRecordB>(c, owner, manager, handle, sym::TurningAimBurstWorkerB,
                                              [&](gp<TurningAimBurstRecordB> block) {
                                                const bool players = TurretWavePlayersSet(c);
                                                FillTurningAimBurst(*block, players ? 24 : 48, players ? 4 : 16,
                                                                    players ? 2 : 1);
                                              });
}

// One frame of either task; `shoot` fires the shot along the record's
// direction. Task A grows every third burst to at most 5 shots, task B
// every second burst to at most 4.
template <typename Record, typename Shoot>
uint32_t TurningAimBurstFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, Record& r,
                              int32_t growth_bursts, int32_t most_shots, Shoot&& shoot) {
  SubTaskSchedule& s = r.schedule;
  if (ScheduleWaits(s, [] {})) return 1;
  if (!SubTaskStepDue(s, s.step_interval)) return 1;
  const Muzzle m = MuzzleOf(owner);
  const uint32_t aim = SubTaskAim(c, owner, m.x, m.y);
  if (s.steps_left.get() == s.steps.get()) r.direction = static_cast<int32_t>(aim);
  r.direction = TurnSubTaskAngle(c, aim, r.direction, 4);
  shoot(m);
  s.steps_left = SubWrap(s.steps_left.get(), 1);
  if (s.steps_left.get() >= 1) return 1;
  // The burst is over: the wait shortens and the shots get faster; every
  // few bursts a burst gains a shot. Only here does an end request count.
  s.steps_left = 0;
  r.bursts = AddWrap(r.bursts.get(), 1);
  const bool grows = r.bursts.get() > growth_bursts - 1;
  if (grows) {
    r.bursts = 0;
    s.steps = std::min(AddWrap(s.steps.get(), 1), most_shots);
  }
  s.pause = std::max(SubWrap(s.pause.get(), 4), 20);
  r.speed = std::min(AddWrap(r.speed.get(), 2), 24);
  if constexpr (requires { r.word_18; }) {
    if (grows) r.word_18 = std::min(AddWrap(r.word_18.get(), 2), 7);
  }
  if (SubTaskStopRequested(run)) run.End();
  return 1;
}

uint32_t TurningAimBurstWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return AttackTask3AWorkerFrame<TurningAimBurstRecord>(
      c, owner, manager, handle, [&](const TaskRun& run, TurningAimBurstRecord& r) {
        return TurningAimBurstFrame(c, owner, run, r, 3, 5, [&](const Muzzle& m) {
          FireCheckedTurretWaveShot(
              c, owner, {r.kind, m.x, m.y, r.speed, r.direction, true, r.word_18, 28, -1});
        });
      });
}

uint32_t TurningAimBurstWorkerB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                uint32_t) {
  return AttackTask3AWorkerFrame<TurningAimBurstRecordB>(
      c, owner, manager, handle, [&](const TaskRun& run, TurningAimBurstRecordB& r) {
        return TurningAimBurstFrame(c, owner, run, r, 2, 4, [&](const Muzzle& m) {
          FireTurretWaveShot(c, owner, {r.kind, m.x, m.y, r.speed, r.direction, false, 0, 0, 0});
        });
      });
}

// What tells the two speed-ramp tasks apart.
struct SpeedRampTask {
  CodeSymbol worker;
  int32_t first_speed, speed_step;
  bool second;  // task B
};
const SpeedRampTask kRampA{sym::SpeedRampBurstWorker, 2, 3, false};
const SpeedRampTask kRampB{sym::SpeedRampBurstWorkerB, 1, 1, true};

uint32_t SpeedRampStart(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                        gp<be<int32_t>> p, const SpeedRampTask& task) {
  return StartSubTask<SpeedRampBurstRecord>(c, owner, manager, handle, task.worker,
                                            [&](gp<SpeedRampBurstRecord> block) {
                                              SpeedRampBurstRecord& r = *block;
                                              FillSubTaskCounters(r.schedule, 0, p[1], p[0]);
                                              r.kind = 52;
                                              r.speed = task.first_speed;
                                            });
}

// One frame. A burst of 0 shots keeps the task waiting for ever (every
// frame re-arms it with 0 shots); a negative count fires one shot and ends.
uint32_t SpeedRampFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, SpeedRampBurstRecord& r,
                        const SpeedRampTask& task) {
  SubTaskSchedule& s = r.schedule;
  if (ScheduleWaits(s, [] {})) return 1;
  if (!SubTaskStepDue(s, s.step_interval)) return 1;
  const Muzzle m = MuzzleOf(owner);
  const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, m.x, m.y));
  // Task B's bullet words follow the byte at each shot (outside the base
  // library they are always the set byte's).
  const bool players = task.second && TurretWavePlayersSet(c);
  const int32_t word_18 = !task.second ? 6 : players ? 5 : 2;
  const int32_t word_20 = !task.second ? 36 : players ? 40 : 120;
  FireTurretWaveShot(c, owner, {r.kind, m.x, m.y, r.speed, aim, true, word_18, word_20, 0});
  r.speed = AddWrap(r.speed.get(), task.speed_step);
  s.steps_left = SubWrap(s.steps_left.get(), 1);
  if (s.steps_left.get() < 1) run.End();
  return 1;
}

uint32_t SpeedRampRun(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                      const SpeedRampTask& task) {
  return AttackTask3AWorkerFrame<SpeedRampBurstRecord>(
      c, owner, manager, handle,
      [&](const TaskRun& run, SpeedRampBurstRecord& r) { return SpeedRampFrame(c, owner, run, r, task); });
}

uint32_t SpeedRampBurstStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                               gp<be<int32_t>> p) {
  return SpeedRampStart(c, owner, manager, handle, p, kRampA);
}
uint32_t SpeedRampBurstWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return SpeedRampRun(c, owner, manager, handle, kRampA);
}
uint32_t SpeedRampBurstStarterB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                gp<be<int32_t>> p) {
  return SpeedRampStart(c, owner, manager, handle, p, kRampB);
}
uint32_t SpeedRampBurstWorkerB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                               uint32_t) {
  return SpeedRampRun(c, owner, manager, handle, kRampB);
}

uint32_t TopEdgeSpawnStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>> p) {
  return StartTopEdgeDrops(c, owner, manager, handle, p, sym::TopEdgeSpawnWorker);
}
uint32_t TopEdgeSpawnWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return RunTopEdgeDrops(c, owner, manager, handle, sym::EdgePositionTable);
}

}  // namespace aimed_burst_ramps
}  // namespace

XRT_GUEST_ROUTINE(sym::TurningAimBurstStarter, aimed_burst_ramps::TurningAimBurstStarter);
XRT_GUEST_ROUTINE(sym::TurningAimBurstWorker, aimed_burst_ramps::TurningAimBurstWorker);
XRT_GUEST_ROUTINE(sym::TurningAimBurstStarterB, aimed_burst_ramps::TurningAimBurstStarterB);
XRT_GUEST_ROUTINE(sym::TurningAimBurstWorkerB, aimed_burst_ramps::TurningAimBurstWorkerB);
// The common build's libraries run the lagging aimed burst in the first
// speed-ramp burst's place.
ORVANE_ROUTINE_VERSIONS(sym::SpeedRampBurstStarter, &BuildDescriptor::common_attack_tasks,
                        &aimed_burst_ramps::SpeedRampBurstStarter, &LaggingAimBurstStarter);
ORVANE_ROUTINE_VERSIONS(sym::SpeedRampBurstWorker, &BuildDescriptor::common_attack_tasks,
                        &aimed_burst_ramps::SpeedRampBurstWorker, &LaggingAimBurstTask);
XRT_GUEST_ROUTINE(sym::SpeedRampBurstStarterB, aimed_burst_ramps::SpeedRampBurstStarterB);
XRT_GUEST_ROUTINE(sym::SpeedRampBurstWorkerB, aimed_burst_ramps::SpeedRampBurstWorkerB);
XRT_GUEST_ROUTINE(sym::TopEdgeSpawnStarter, aimed_burst_ramps::TopEdgeSpawnStarter);
XRT_GUEST_ROUTINE(sym::TopEdgeSpawnWorker, aimed_burst_ramps::TopEdgeSpawnWorker);

}  // namespace orvane::module
