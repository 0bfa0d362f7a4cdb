// The boss's turret tasks: the turret at the emitter point of part slot 0
// launches streams of listed objects of kind 162 along its direction, each
// faster than the one before, while pairs of side shots leave the emitter
// point either side of that direction at their own period.
//
// The tracking turret turns toward the target a unit a frame, held within
// 192..320, and stands still through each volley; four volleys, each four
// objects longer. The sweeping turret creeps across the lower part of the
// circle a unit every fourth frame and launches until its count runs out.
// Both keep the owner's turret words up to date and open the slot whenever
// it is closed.
#include <algorithm>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/common_attack_tasks.h"
#include "generated/module/composites/turret_wave_tasks.h"
#include "generated/module/math/random_angles.h"

namespace orvane::module {
namespace {
namespace boss_turrets {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

constexpr int32_t kPixel = 0x10000;
constexpr int32_t kSideShotDrop = 24 * kPixel;  // the side shots leave 24 pixels below the emitter

struct TrackingTurretRecord {
  be<int32_t> countdown;  // +0: to the next object
  be<int32_t> reload;     // +4: within a volley
  uint8_t unused_8[8];
  be<int32_t> objects_left;  // +16: of the volley
  be<int32_t> objects;       // +20: per volley
  // +24, +68: the common build's count of objects launched in the volley
  // and its late launch speed, which only its starter and its cone
  // launcher write.
  be<int32_t> launched;
  be<int32_t> side_countdown;  // +28
  be<int32_t> side_period;     // +32
  be<int32_t> volleys_left;    // +36
  uint8_t unused_40[4];
  be<int32_t> direction;  // +44: the turret's base direction
  uint8_t unused_48[4];
  be<int32_t> direction_offset;  // +52
  be<int32_t> side_kind;         // +56
  be<int32_t> side_speed;        // +60
  be<int32_t> object_speed;      // +64: for the next object
  be<int32_t> late_speed;        // +68
  be<int32_t> frozen;  // +72: 1 through a volley
  uint8_t unused_76[4];
  be<int32_t> side_row;  // +80: bit 0 picks the side shots' word +18
  uint8_t unused_84[8];
};
XRT_CHECK_OFFSET(TrackingTurretRecord, objects_left, 16);
XRT_CHECK_OFFSET(TrackingTurretRecord, launched, 24);
XRT_CHECK_OFFSET(TrackingTurretRecord, side_countdown, 28);
XRT_CHECK_OFFSET(TrackingTurretRecord, direction, 44);
XRT_CHECK_OFFSET(TrackingTurretRecord, direction_offset, 52);
XRT_CHECK_OFFSET(TrackingTurretRecord, late_speed, 68);
XRT_CHECK_OFFSET(TrackingTurretRecord, frozen, 72);
XRT_CHECK_OFFSET(TrackingTurretRecord, side_row, 80);
XRT_CHECK_SIZE(TrackingTurretRecord, 92);

struct SweepingTurretRecord {
  be<int32_t> countdown;  // +0: to the next object
  be<int32_t> reload;     // +4
  // +8, +12: the common build's pair series (pairs until the long pause,
  // and the short pause), which only its starter writes.
  be<int32_t> pairs_to_pause, short_pause;
  be<int32_t> objects_left;  // +16
  uint8_t unused_20[4];
  be<int32_t> side_countdown;   // +24
  be<int32_t> side_period;      // +28
  be<int32_t> sweep_countdown;  // +32
  be<int32_t> sweep_reload;     // +36
  uint8_t unused_40[8];
  be<int32_t> direction;     // +48
  be<int32_t> sweep_step;    // +52
  be<int32_t> side_kind;     // +56
  be<int32_t> side_speed;    // +60
  be<int32_t> object_speed;  // +64: for the next object
  uint8_t unused_68[16];
};
XRT_CHECK_OFFSET(SweepingTurretRecord, side_countdown, 24);
XRT_CHECK_OFFSET(SweepingTurretRecord, direction, 48);
XRT_CHECK_OFFSET(SweepingTurretRecord, object_speed, 64);
XRT_CHECK_SIZE(SweepingTurretRecord, 84);
// Task B takes four bytes more.
struct SweepingTurretRecordB {
  SweepingTurretRecord r;
  uint8_t unused_84[4];
};
XRT_CHECK_SIZE(SweepingTurretRecordB, 88);

// What tells the two tasks of a turret apart.
struct TrackingTurretTask {
  CodeSymbol worker;
  int32_t side_speed;    // the side shots' first speed word
  int32_t object_step;   // added to the speed word per object
  int32_t pause;         // the object countdown after a volley
  int32_t lowest_period; // of the side shots
  int32_t side_angle;    // either side of the turret
  int32_t side_word_20;
  bool second;  // task B
};
const TrackingTurretTask kTrackingA{sym::TrackingTurretWorker, -4, 4, 32, 12, 96, 24, false};
const TrackingTurretTask kTrackingB{sym::TrackingTurretWorkerB, 4, 8, 48, 16, 80, 20, true};

struct SweepingTurretTask {
  CodeSymbol worker;
  int32_t objects;
  int32_t side_speed;
  int32_t object_step;
  bool second;  // task B
};
const SweepingTurretTask kSweepingA{sym::SweepingTurretWorker, 60, -2, 4, false};
const SweepingTurretTask kSweepingB{sym::SweepingTurretWorkerB, 48, 0, 8, true};

constexpr int32_t kLowestTurret = 192, kHighestTurret = 320;

// The emitter point: part slot 0's position.
struct Emitter {
  int32_t x, y;
};
Emitter EmitterOf(const Attack3CArea& w) { return {w.slots[0].x.get(), w.slots[0].y.get()}; }

// The side-shot pair at `direction` + `angle` and then `direction` - `angle`.
// Outside the base library task B of the tracking turret takes these shots
// with the no-fire word as their only check.
void FireSidePair(GuestContext& c, gp<ObjectRecord> owner, const Emitter& e, int32_t kind, int32_t speed,
                  int32_t direction, int32_t angle, int32_t word_18, int32_t word_20, bool free) {
  for (const int32_t d : {AddWrap(direction, angle), SubWrap(direction, angle)}) {
    const TurretWaveShot shot{kind, e.x, AddWrap(e.y, kSideShotDrop), speed, d, true, word_18, word_20, 0};
    if (free) {
      FireTurretWaveShot(c, owner, shot);
    } else {
      FireCheckedTurretWaveShot(c, owner, shot);
    }
  }
}

// The turret's first words as a task starts: its direction, mode `mode`,
// and the slot opened.
void SetUpTurret(GuestContext& c, gp<ObjectRecord> owner, int32_t direction, int32_t mode) {
  Attack3CArea& w = *Attack3CAreaOf(owner);
  w.turret_angle = direction;
  w.turret_mode = mode;
  OpenAttack3CTurretSlot(c, w);
}

void TrackingTurretFill(GuestContext& c, gp<ObjectRecord> owner, TrackingTurretRecord& r,
                        const TrackingTurretTask& task) {
  r.countdown = 64;
  r.reload = 4;
  r.objects_left = 12;
  r.objects = 12;
  r.side_countdown = 96;
  r.side_period = 32;
  r.volleys_left = 4;
  r.direction = 256;
  r.direction_offset = 0;
  r.side_kind = 19;
  r.side_speed = task.side_speed;
  r.object_speed = 48;
  r.frozen = 0;
  r.side_row = static_cast<int32_t>(SubTaskRandomBit(c));
  SetUpTurret(c, owner, 256, 2);
}

uint32_t TrackingTurretStart(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             const TrackingTurretTask& task) {
  return StartSubTask<TrackingTurretRecord>(c, owner, manager, handle, task.worker,
                                            [&](gp<TrackingTurretRecord> block) {
                                              TrackingTurretFill(c, owner, *block, task);
                                            });
}

uint32_t TrackingTurretFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, TrackingTurretRecord& r,
                             const TrackingTurretTask& task) {
  Attack3CArea& w = *Attack3CAreaOf(owner);
  const Emitter e = EmitterOf(w);
  if (r.frozen.get() == 0) {
    const int32_t aim = std::clamp(static_cast<int32_t>(SubTaskAim(c, owner, e.x, e.y)), kLowestTurret, kHighestTurret);
    r.direction = TurnSubTaskAngle(c, static_cast<uint32_t>(aim), r.direction, 1);
    SetAttack3CTurret(c, w, AddWrap(r.direction.get(), r.direction_offset.get()));
  }
  bool over = false;
  if (CountDown(r.countdown)) {
    r.countdown = r.reload.get();
    const int32_t d = AddWrap(r.direction.get(), r.direction_offset.get());
    LaunchFromAttack3CTurret(c, owner, w, d, d, r.object_speed, 0);
    r.object_speed = std::min(AddWrap(r.object_speed.get(), task.object_step), 144);
    r.frozen = 1;
    r.objects_left = SubWrap(r.objects_left.get(), 1);
    if (r.objects_left.get() < 1) {
      // The volley is over: the next is four objects longer and starts
      // slow again after a pause in which the turret tracks.
      r.object_speed = 48;
      r.objects = AddWrap(r.objects.get(), 4);
      r.objects_left = r.objects.get();
      r.countdown = task.pause;
      r.frozen = 0;
      r.volleys_left = SubWrap(r.volleys_left.get(), 1);
      over = r.volleys_left.get() < 1;
    }
  }
  if (CountDown(r.side_countdown)) {
    r.side_countdown = r.side_period.get();
    r.side_period = SubWrap(r.side_period.get(), 2);
    if (r.side_period.get() <= task.lowest_period) r.side_period = task.lowest_period;
    r.side_speed = std::min(AddWrap(r.side_speed.get(), 2), 8);
    const int32_t d = AddWrap(r.direction.get(), r.direction_offset.get());
    const int32_t word_18 = (r.side_row.get() & 1) != 0 ? 7 : 6;
    FireSidePair(c, owner, e, r.side_kind, r.side_speed, d, task.side_angle, word_18, task.side_word_20, task.second);
    r.side_row = AddWrap(r.side_row.get(), 1);
  }
  // The last volley's frame still fires its side shots; the task (and its
  // block) goes after them.
  if (over) run.End();
  return 1;
}

void SweepingTurretStart(GuestContext& c, gp<ObjectRecord> owner, gp<be<int32_t>> p, SweepingTurretRecord& r,
                         const SweepingTurretTask& task) {
  const bool back = p[0].get() != 0;
  r.countdown = 64;
  r.reload = 4;
  r.objects_left = task.objects;
  r.side_countdown = 96;
  r.side_period = 40;
  r.sweep_countdown = 64;
  r.sweep_reload = 3;
  r.direction = back ? 296 : 216;
  r.sweep_step = back ? -1 : 1;
  r.side_kind = 19;
  r.side_speed = task.side_speed;
  r.object_speed = !task.second || TurretWavePlayersSet(c) ? 16 : 8;
  SetUpTurret(c, owner, r.direction, 4);
}

uint32_t SweepingTurretFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, SweepingTurretRecord& r,
                             const SweepingTurretTask& task) {
  Attack3CArea& w = *Attack3CAreaOf(owner);
  const Emitter e = EmitterOf(w);
  if (CountDown(r.sweep_countdown)) {
    r.sweep_countdown = r.sweep_reload.get();
    r.direction = AddWrap(r.direction.get(), r.sweep_step.get());
  }
  bool over = false;
  if (CountDown(r.countdown)) {
    r.countdown = r.reload.get();
    const int32_t d = r.direction.get();
    LaunchFromAttack3CTurret(c, owner, w, d, d, r.object_speed, 0);
    r.object_speed = std::min(AddWrap(r.object_speed.get(), task.object_step), 128);
    SetAttack3CTurret(c, w, d);
    r.objects_left = SubWrap(r.objects_left.get(), 1);
    over = r.objects_left.get() < 1;
  }
  if (CountDown(r.side_countdown)) {
    const bool players = PlayerStateSet(c);
    if (!task.second) {
      r.side_countdown = AddWrap(r.side_period.get(), players ? 0 : 10);
      FireSidePair(c, owner, e, r.side_kind, r.side_speed, r.direction, 80, 6, 24, false);
    } else {
      r.side_countdown = r.side_period.get();
      r.side_period = std::max(SubWrap(r.side_period.get(), 3), 8);
      r.side_speed = std::min(AddWrap(r.side_speed.get(), 8), 32);
      if (players) FireSidePair(c, owner, e, r.side_kind, r.side_speed, r.direction, 96, 4, 24, false);
    }
  }
  // As with the tracking turret, the last launch's frame still fires its
  // side shots before the task goes.
  if (over) run.End();
  return 1;
}

uint32_t TrackingTurretStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                               uint32_t) {
  return TrackingTurretStart(c, owner, manager, handle, kTrackingA);
}
uint32_t TrackingTurretStarterB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                uint32_t) {
  return TrackingTurretStart(c, owner, manager, handle, kTrackingB);
}
// The common build's starter: the same block, with the cone launcher's
// pair timer and pair speed, and its volley count and late speed cleared.
uint32_t ConeLauncherStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return StartSubTask<TrackingTurretRecord>(c, owner, manager, handle, kTrackingA.worker,
                                            [&](gp<TrackingTurretRecord> block) {
                                              TrackingTurretRecord& r = *block;
                                              TrackingTurretFill(c, owner, r, kTrackingA);
                                              r.launched = 0;
                                              r.side_countdown = 64;
                                              r.side_period = 6;
                                              r.side_speed = 12;
                                              r.late_speed = 0;
                                            });
}
uint32_t TrackingTurretRun(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           const TrackingTurretTask& task) {
  return AttackTask3AWorkerFrame<TrackingTurretRecord>(
      c, owner, manager, handle,
      [&](const TaskRun& run, TrackingTurretRecord& r) { return TrackingTurretFrame(c, owner, run, r, task); });
}
uint32_t TrackingTurretWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return TrackingTurretRun(c, owner, manager, handle, kTrackingA);
}
uint32_t TrackingTurretWorkerB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return TrackingTurretRun(c, owner, manager, handle, kTrackingB);
}

uint32_t SweepingTurretStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                               gp<be<int32_t>> p) {
  return StartSubTask<SweepingTurretRecord>(c, owner, manager, handle, kSweepingA.worker,
                                            [&](gp<SweepingTurretRecord> block) {
                                              SweepingTurretStart(c, owner, p, *block, kSweepingA);
                                            });
}
// The common build's starter: the same block, with the rotating launcher's
// pair series, its long pair pause, its pair speed and its objects' speed.
uint32_t RotatingLauncherStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>> p) {
  return StartSubTask<SweepingTurretRecord>(c, owner, manager, handle, kSweepingA.worker,
                                            [&](gp<SweepingTurretRecord> block) {
                                              SweepingTurretRecord& r = *block;
                                              SweepingTurretStart(c, owner, p, r, kSweepingA);
                                              r.pairs_to_pause = 2;
                                              r.short_pause = 3;
                                              r.side_period = 12;
                                              r.side_speed = 4;
                                              r.object_speed = 128;
                                            });
}
uint32_t SweepingTurretStarterB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                gp<be<int32_t>> p) {
  return StartSubTask<SweepingTurretRecordB>(c, owner, manager, handle, kSweepingB.worker,
                                             [&](gp<SweepingTurretRecordB> block) {
                                               SweepingTurretStart(c, owner, p, block->r, kSweepingB);
                                             });
}
uint32_t SweepingTurretWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return AttackTask3AWorkerFrame<SweepingTurretRecord>(
      c, owner, manager, handle,
      [&](const TaskRun& run, SweepingTurretRecord& r) { return SweepingTurretFrame(c, owner, run, r, kSweepingA); });
}
uint32_t SweepingTurretWorkerB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return AttackTask3AWorkerFrame<SweepingTurretRecordB>(
      c, owner, manager, handle,
      [&](const TaskRun& run, SweepingTurretRecordB& b) { return SweepingTurretFrame(c, owner, run, b.r, kSweepingB); });
}

}  // namespace boss_turrets
}  // namespace

// The common build's libraries run the cone launcher in the first tracking
// turret's place.
ORVANE_ROUTINE_VERSIONS(sym::TrackingTurretStarter, &BuildDescriptor::common_attack_tasks,
                        &boss_turrets::TrackingTurretStarter, &boss_turrets::ConeLauncherStarter);
ORVANE_ROUTINE_VERSIONS(sym::TrackingTurretWorker, &BuildDescriptor::common_attack_tasks,
                        &boss_turrets::TrackingTurretWorker, &ConeLauncherTask);
XRT_GUEST_ROUTINE(sym::TrackingTurretStarterB, boss_turrets::TrackingTurretStarterB);
XRT_GUEST_ROUTINE(sym::TrackingTurretWorkerB, boss_turrets::TrackingTurretWorkerB);
// The common build's libraries run the rotating launcher in the first
// sweeping turret's place.
ORVANE_ROUTINE_VERSIONS(sym::SweepingTurretStarter, &BuildDescriptor::common_attack_tasks,
                        &boss_turrets::SweepingTurretStarter, &boss_turrets::RotatingLauncherStarter);
ORVANE_ROUTINE_VERSIONS(sym::SweepingTurretWorker, &BuildDescriptor::common_attack_tasks,
                        &boss_turrets::SweepingTurretWorker, &RotatingLauncherTask);
// The shared starter B installs the common build's rotating emitter there.
XRT_GUEST_ROUTINE(sym::SweepingTurretStarterB, boss_turrets::SweepingTurretStarterB);
ORVANE_ROUTINE_VERSIONS(sym::SweepingTurretWorkerB, &BuildDescriptor::common_attack_tasks,
                        &boss_turrets::SweepingTurretWorkerB, &RotatingEmitterTask);

}  // namespace orvane::module
