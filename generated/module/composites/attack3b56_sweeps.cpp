// The side sweeps of families 3B5 and 3B6: one burst of single bullets from
// a muzzle 24 pixels to one side of the unit and 36 below it. The burst's
// first shot takes the aim from the unit; each shot goes out offset from
// that aim and a fixed step further away than the one before, the side and
// the sweep's direction from parameter word 1. 3B5 closes with a full ring
// along the burst's aim; 3B6 has a shorter, slower burst, thinned while the
// player-state byte is clear.
//
// The common build's copies of the starters store the same words (the byte
// plays no part in them), flip the owner's target player as every starter
// of that build's unit does, and install the family's workers, whose common
// versions always sweep by the set byte's step and fire every shot.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/attack3b.h"
#include "generated/module/composites/unit3a_workers.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace attack3b56_sweeps {

constexpr int32_t kMuzzleSide = 0x180000;  // 24 pixels to the side
constexpr int32_t kMuzzleDrop = 0x240000;  // 36 pixels below the unit
constexpr int32_t kFirstIdle = 16, kIdleReload = 20;
constexpr int32_t kSweepKind = 25;
constexpr int32_t kStepSet = 12, kStepThin = 8;

// A member's starting words.
struct SweepStart {
  int32_t interval, shots, speed;
};
constexpr SweepStart k3B5Start{0, 16, -16};
constexpr SweepStart k3B6Start{1, 8, -12};
// The first base angle by the side: 12 units either side of half a turn.
constexpr int32_t kAngleRight = 244, kAngleLeft = 268;

// Parameter word 1 is the side: 0 the left (the sweep turning up), any
// other value the right (turning down). The game writes the side's words
// (sign, muzzle offset, first angle) only for 0 and 1 and would sweep on
// whatever the uncleared block held for other values; they are written for
// every value here, other values counting as 1. Word 2 is the first shot's
// offset from the aim. `base_angle` writes the first base angle by the
// side (244 or 268; the burst's first shot replaces it) or leaves it.
void FillSweep(AttackTask3B5SweepBlock& b, gp<be<int32_t>> params, const SweepStart& start, bool base_angle) {
  FillSubTaskCounters(b.schedule, kIdleReload, start.interval, start.shots);
  b.schedule.wait = kFirstIdle;
  b.unused_24[0] = 1;
  b.unused_24[1] = 1;
  b.unused_36 = 256;
  b.kind = kSweepKind;
  b.speed = start.speed;
  b.offset = params[2].get();
  const int32_t sign = Attack3BSideOf(params).direction;
  b.sign = sign;
  b.side_x = sign * kMuzzleSide;
  b.unused_64 = 0;
  b.unused_68 = 4;
  if (base_angle) b.angle = sign > 0 ? kAngleRight : kAngleLeft;
}

uint32_t StartSweep(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>> params,
                    CodeSymbol worker, const SweepStart& start, bool base_angle) {
  return StartQuietSubTask<AttackTask3B5SweepBlock>(
      c, owner, manager, handle, worker, [&](AttackTask3B5SweepBlock& b) { FillSweep(b, params, start, base_angle); });
}

uint32_t StartCommonSweep(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                          gp<be<int32_t>> params, CodeSymbol worker, const SweepStart& start, bool base_angle) {
  return StartSubTask<AttackTask3B5SweepBlock>(c, owner, manager, handle, worker, [&](gp<AttackTask3B5SweepBlock> b) {
    FillSweep(*b, params, start, base_angle);
  });
}

Attack3BPoint Muzzle(gp<ObjectRecord> owner, const AttackTask3B5SweepBlock& b) {
  return AttackTask3B56UnitPoint(owner, b.side_x.get(), kMuzzleDrop);
}

// The frame of both workers: the burst's shot `k` at its sweep angle goes
// to `shot`; after the last `last` runs and the task ends.
template <typename Shot, typename Last>
uint32_t RunSweep(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, int32_t step, Shot&& shot,
                  Last&& last) {
  return AttackTask3B56WorkerFrame<AttackTask3B5SweepBlock>(
      c, owner, manager, handle, [&](const TaskRun& run, AttackTask3B5SweepBlock& b) {
        SubTaskSchedule& s = b.schedule;
        if (!AttackTask3B56ShotDue(s, s.step_interval.get(), [] {})) return 1u;
        if (AttackTask3B56FirstShot(s)) {
          const Attack3BPoint unit = AttackTask3B56UnitPoint(owner, 0, 0);
          b.angle = static_cast<int32_t>(SubTaskAim(c, owner, unit.x, unit.y));
        }
        const int32_t k = SubWrap(s.steps.get(), s.steps_left.get());
        const int32_t sign = b.sign.get();
        const int32_t angle =
            SubWrap(SubWrap(b.angle.get(), MulWrap(sign, b.offset.get())), MulWrap(MulWrap(sign, step), k));
        shot(b, angle);
        if (!AttackTask3B56BurstSpent(s)) return 1u;
        last(b);
        run.End();
        return 1u;
      });
}

void FireSweepShot(GuestContext& c, gp<ObjectRecord> owner, const AttackTask3B5SweepBlock& b, int32_t angle) {
  const Attack3BPoint p = Muzzle(owner, b);
  c.Call(sym::FireEnemyBulletChecked, owner.address(), static_cast<uint32_t>(b.kind.get()), p.x, p.y,
         static_cast<uint32_t>(b.speed.get()), static_cast<uint32_t>(angle), 1u);
}

// ---- 3B5 ------------------------------------------------------------------------

constexpr int32_t kRingKind = 46, kRingSpeed = -32;

uint32_t AttackTask3B5SweepStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>> params) {
  return StartSweep(c, owner, manager, handle, params, sym::AttackTask3B5SweepWorker, k3B5Start, false);
}

// The common copy writes the first base angle by the side.
uint32_t CommonAttackTask3B5SweepStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                         gp<be<int32_t>> params) {
  return StartCommonSweep(c, owner, manager, handle, params, sym::AttackTask3B5SweepWorker, k3B5Start, true);
}

// The closing ring goes along the aim of the burst's first shot.
uint32_t AttackTask3B5SweepWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>>) {
  return RunSweep(
      c, owner, manager, handle, PlayerStateSet(c) ? kStepSet : kStepThin,
      [&](const AttackTask3B5SweepBlock& b, int32_t angle) { FireSweepShot(c, owner, b, angle); },
      [&](const AttackTask3B5SweepBlock& b) {
        const bool players = PlayerStateSet(c);
        const Attack3BPoint p = Muzzle(owner, b);
        FireSubTaskFan(c, owner, {kRingKind, p.x, p.y, kRingSpeed, b.angle, players ? 32 : 8, players ? 16 : 64, -1});
      });
}

// ---- 3B6 ------------------------------------------------------------------------

uint32_t AttackTask3B6SweepStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>> params) {
  return StartSweep(c, owner, manager, handle, params, sym::AttackTask3B6SweepWorker, k3B6Start, true);
}

// The common copy leaves the first base angle as the block held it.
uint32_t CommonAttackTask3B6SweepStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                         gp<be<int32_t>> params) {
  return StartCommonSweep(c, owner, manager, handle, params, sym::AttackTask3B6SweepWorker, k3B6Start, false);
}

// A thinned shot is skipped; the next keeps the angle of its place.
uint32_t AttackTask3B6SweepWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>>) {
  return RunSweep(
      c, owner, manager, handle, kStepSet,
      [&](const AttackTask3B5SweepBlock& b, int32_t angle) {
        if (!AttackTask3B6ShotThinned(c)) FireSweepShot(c, owner, b, angle);
      },
      [](const AttackTask3B5SweepBlock&) {});
}

}  // namespace attack3b56_sweeps
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B5SweepStarter, &BuildDescriptor::unit3a_workers,
                        &attack3b56_sweeps::AttackTask3B5SweepStarter,
                        &attack3b56_sweeps::CommonAttackTask3B5SweepStarter);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B5SweepWorker, &BuildDescriptor::unit3a_workers,
                        &attack3b56_sweeps::AttackTask3B5SweepWorker, &CompositeUnit3ASweepFanWorker);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B6SweepStarter, &BuildDescriptor::unit3a_workers,
                        &attack3b56_sweeps::AttackTask3B6SweepStarter,
                        &attack3b56_sweeps::CommonAttackTask3B6SweepStarter);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B6SweepWorker, &BuildDescriptor::unit3a_workers,
                        &attack3b56_sweeps::AttackTask3B6SweepWorker, &CompositeUnit3ASweepFanWorkerB);

}  // namespace orvane::module
