// Shots from one part of the owner, the part named by the starter's first
// parameter word. The homing bursts fire one burst of fans that turn toward
// the target shot by shot and end; the sweeping streams fire single shots
// whose direction walks by a fixed step from an aim taken above the owner,
// burst after burst, until the owner asks them to stop. Each pair comes
// twice: the first form for one of the owner's modes, the second for the
// others.
#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/group6_twin_gun_volleys.h"
#include "generated/module/composites/mounted_attacks.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/effects/burst_records.h"
#include "generated/module/module_image.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace part_mounted_shots {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

struct PartShotRecord {
  be<int32_t> pause_countdown;  // +0
  be<int32_t> pause;            // +4
  be<int32_t> shot_countdown;   // +8
  be<int32_t> interval;         // +12
  be<int32_t> shots_left;       // +16: 0 between bursts
  be<int32_t> shots;            // +20
  be<int32_t> unused_24;
  be<int32_t> unused_28;
  be<int32_t> direction;  // +32
  be<int32_t> kind;       // +36
  be<int32_t> term;       // +40
  be<int32_t> unused_44;
  uint8_t unused_48[4];
  be<int32_t> sweep_step;  // +52
  be<int32_t> kept_word;   // +56: the caller's third word, kept
  be<int32_t> unused_60;
  be<int32_t> unused_64;
  be<uint32_t> part;  // +68: the part record the shots leave from
};
XRT_CHECK_OFFSET(PartShotRecord, direction, 32);
XRT_CHECK_OFFSET(PartShotRecord, sweep_step, 52);
XRT_CHECK_OFFSET(PartShotRecord, part, 68);
XRT_CHECK_SIZE(PartShotRecord, 72);

// A part's position in its record.
struct PartPosition {
  uint8_t part_owned_0[8];
  be<int32_t> x, y;  // 16.16
};
XRT_CHECK_OFFSET(PartPosition, x, 8);

constexpr int32_t kAimRise = 0x580000;  // the streams aim from 88.0 above the owner

// What a starter puts in the record beyond the words all four share; each
// pair of values is (byte set, byte clear).
struct StarterValues {
  int32_t shot_countdown;
  int32_t interval[2];
  int32_t shots[2];
  int32_t kind;
  int32_t term[2];
};
constexpr StarterValues kHomingA{40, {1, 1}, {12, 8}, 61, {-28, -38}};
constexpr StarterValues kHomingB{40, {1, 1}, {9, 4}, 61, {-28, -28}};
constexpr StarterValues kSweepA{0, {4, 48}, {30, 2}, 44, {-40, -40}};
constexpr StarterValues kSweepB{0, {12, 12}, {10, 10}, 53, {-28, -28}};

// The homing burst's turn, fan count and spread, and the term's rise per
// shot.
struct HomingValues {
  uint32_t turn;
  uint32_t count, spread;
  int32_t rise;
};
constexpr HomingValues kHomingAClear{4, 5, 64, 1}, kHomingASet{2, 7, 24, 3}, kHomingBValues{2, 3, 64, 3};

uint32_t StartPartShotTask(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t parameters,
                           CodeSymbol worker, const StarterValues& v) {
  return StartQuietSubTask<PartShotRecord>(c, gp<ObjectRecord>(object), manager, handle, worker,
                                           [&](PartShotRecord& r) {
                                             const int column = PlayerStateSet(c) ? 0 : 1;
                                             r.pause_countdown = 0;
                                             r.pause = 8;
                                             r.shot_countdown = v.shot_countdown;
                                             r.interval = v.interval[column];
                                             r.shots_left = 0;
                                             r.shots = v.shots[column];
                                             r.unused_24 = 0;
                                             r.unused_28 = 1;
                                             r.direction = 256;
                                             r.kind = v.kind;
                                             r.term = v.term[column];
                                             r.unused_44 = 0;
                                             r.sweep_step = StarterParameter(parameters, 1) != 0 ? 8 : -8;
                                             r.kept_word = StarterParameter(parameters, 2);
                                             r.unused_60 = 1;
                                             r.unused_64 = 0;
                                             r.part = static_cast<uint32_t>(StarterParameter(parameters, 0));
                                           });
}

uint32_t PartHomingFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, PartShotRecord& r,
                         const HomingValues& v) {
  if (r.shots_left.get() == 0) {
    if (CountDown(r.pause_countdown)) {
      r.pause_countdown = r.pause.get();
      r.shots_left = r.shots.get();
    }
    return 1;
  }
  if (!CountDown(r.shot_countdown)) return 1;
  r.shot_countdown = r.interval.get();
  const gp<PartPosition> part(r.part.get());
  const int32_t x = part->x.get(), y = part->y.get();
  const uint32_t aim = SubTaskAim(c, owner, x, y);
  // The burst's first shot goes straight along the aim.
  if (r.shots_left.get() == r.shots.get()) r.direction = static_cast<int32_t>(aim);
  const int32_t d = TurnSubTaskAngle(c, aim, r.direction.get(), v.turn);
  r.direction = d;
  c.Call(sym::FireEnemyBullet, owner.address(), r.kind.get(), x, y, r.term.get(), d, v.count, v.spread, 0u);
  r.term = AddWrap(r.term.get(), v.rise);
  r.shots_left = SubWrap(r.shots_left.get(), 1);
  if (r.shots_left.get() < 1) run.End();
  return 1;
}

// A new burst's aim, from above the owner's main position.
void AimSweep(GuestContext& c, gp<ObjectRecord> owner, PartShotRecord& r) {
  const gp<MountedAttackArea> w = MountedAreaOf(owner);
  r.direction = static_cast<int32_t>(SubTaskAim(c, owner, w->x.get(), SubWrap(w->y.get(), kAimRise)));
}

// One stream shot; `thinned` is the second form, which fires on every
// third frame only while the player-state byte is clear.
void StreamShot(GuestContext& c, gp<ObjectRecord> owner, const PartShotRecord& r, int32_t x, int32_t y, bool thinned) {
  const bool set = PlayerStateSet(c);
  if (!thinned) {
    const int32_t n = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, set ? 8u : 4u));
    c.Call(sym::FireEnemyBulletChecked, owner.address(), r.kind.get(), x, y, SubWrap(r.term.get(), n),
           r.direction.get(), 1u);
    return;
  }
  SubTaskAim(c, owner, x, y);  // refreshes the owner's target; the aim itself isn't used
  if (!set && Word(c, sym::StageFrameCounter).get() % 3 != 0) return;
  const int32_t n = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 8u));
  c.Call(sym::FireEnemyBulletChecked, owner.address(), r.kind.get(), x, y, SubWrap(r.term.get(), n), r.direction.get(),
         0u);
}

uint32_t PartSweepFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, PartShotRecord& r, bool thinned) {
  if (r.shots_left.get() == 0) {
    if (!CountDown(r.pause_countdown)) return 1;
    r.pause_countdown = r.pause.get();
    r.shots_left = r.shots.get();
    AimSweep(c, owner, r);
    return 1;
  }
  if (!CountDown(r.shot_countdown)) return 1;
  r.shot_countdown = r.interval.get();
  const gp<PartPosition> part(r.part.get());
  StreamShot(c, owner, r, part->x.get(), part->y.get(), thinned);
  r.direction = AddWrap(r.direction.get(), r.sweep_step.get());
  if (SubTaskStopRequested(run)) return run.End();
  r.shots_left = SubWrap(r.shots_left.get(), 1);
  if (r.shots_left.get() > 0) return 1;
  // The next burst starts at once, from a fresh aim.
  r.shots_left = r.shots.get();
  AimSweep(c, owner, r);
  return 1;
}

template <typename Frame>
uint32_t RunPartShotFrame(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, Frame&& frame) {
  const gp<ObjectRecord> owner(object);
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<PartShotRecord>(run, [&](gp<PartShotRecord> r) { return frame(c, owner, run, *r); });
}

}  // namespace part_mounted_shots
}  // namespace

using namespace part_mounted_shots;

uint32_t PartHomingBurstStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                uint32_t parameters) {
  return StartPartShotTask(c, object, manager, handle, parameters, sym::PartHomingBurstWorker, kHomingA);
}
uint32_t PartHomingBurstStarterB(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                 uint32_t parameters) {
  return StartPartShotTask(c, object, manager, handle, parameters, sym::PartHomingBurstWorkerB, kHomingB);
}
uint32_t PartSweepStreamStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                uint32_t parameters) {
  return StartPartShotTask(c, object, manager, handle, parameters, sym::PartSweepStreamWorker, kSweepA);
}
uint32_t PartSweepStreamStarterB(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                 uint32_t parameters) {
  return StartPartShotTask(c, object, manager, handle, parameters, sym::PartSweepStreamWorkerB, kSweepB);
}

uint32_t PartHomingBurstWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunPartShotFrame(c, object, manager, handle,
                          [](GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, PartShotRecord& r) {
                            return PartHomingFrame(c, owner, run, r, PlayerStateSet(c) ? kHomingASet : kHomingAClear);
                          });
}
uint32_t PartHomingBurstWorkerB(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunPartShotFrame(c, object, manager, handle,
                          [](GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, PartShotRecord& r) {
                            return PartHomingFrame(c, owner, run, r, kHomingBValues);
                          });
}
uint32_t PartSweepStreamWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunPartShotFrame(c, object, manager, handle,
                          [](GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, PartShotRecord& r) {
                            return PartSweepFrame(c, owner, run, r, false);
                          });
}
uint32_t PartSweepStreamWorkerB(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunPartShotFrame(c, object, manager, handle,
                          [](GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, PartShotRecord& r) {
                            return PartSweepFrame(c, owner, run, r, true);
                          });
}

// The common build's libraries start and fire their turning fan stream
// there.
ORVANE_ROUTINE_VERSIONS(sym::PartHomingBurstStarter, &BuildDescriptor::group6_sub_tasks, &PartHomingBurstStarter,
                        &TurningFanStreamStarter, &TurningFanStreamStarter);
ORVANE_ROUTINE_VERSIONS(sym::PartHomingBurstWorker, &BuildDescriptor::group6_sub_tasks, &PartHomingBurstWorker,
                        &TurningFanStreamWorker, &TurningFanStreamWorker);
XRT_GUEST_ROUTINE(sym::PartHomingBurstStarterB, PartHomingBurstStarterB);
XRT_GUEST_ROUTINE(sym::PartHomingBurstWorkerB, PartHomingBurstWorkerB);
XRT_GUEST_ROUTINE(sym::PartSweepStreamStarter, PartSweepStreamStarter);
XRT_GUEST_ROUTINE(sym::PartSweepStreamWorker, PartSweepStreamWorker);
XRT_GUEST_ROUTINE(sym::PartSweepStreamStarterB, PartSweepStreamStarterB);
XRT_GUEST_ROUTINE(sym::PartSweepStreamWorkerB, PartSweepStreamWorkerB);

}  // namespace orvane::module
