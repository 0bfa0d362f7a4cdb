// The aimed streams of families 3B5 and 3B6: fan patterns from the muzzle
// 64 pixels above the unit, each shot shaken by a random angle offset. The
// 3B5 stream fires along the current aim until its controller stops it; the
// 3B6 stream fires a given number of bursts whose angle follows the aim by
// at most 1 unit a shot, and ends its task after the last. The common
// build's copies of the starters install that build's random-spread
// workers (`unit3a_spreads.cpp`).
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/attack3b.h"
#include "generated/module/composites/unit3a_workers.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace attack3b56_streams {

constexpr int32_t kMuzzleRise = 0x400000;  // 64 pixels above the unit
constexpr int32_t kStreamKind = 18;
constexpr int32_t kFirstIdle = 8, kIdleReload = 32;

// A member's starting words with the player-state byte set and clear.
struct StreamStart {
  int32_t speed_set, speed_clear;
  int32_t ways_set, ways_clear;
  int32_t spacing_set, spacing_clear;
};
constexpr StreamStart k3B5Start{-28, -38, 5, 3, 4, 3};
constexpr StreamStart k3B6Start{-24, -24, 9, 9, 24, 24};

// The burst's length, the bursts and the shot interval are parameter words
// 0, 1 and 2.
void FillStream(GuestContext& c, AttackTask3B5StreamBlock& b, gp<be<int32_t>> params, const StreamStart& start,
                bool common) {
  const bool players = common || PlayerStateSet(c);
  FillSubTaskCounters(b.schedule, kIdleReload, params[2].get(), params[0].get());
  b.schedule.wait = kFirstIdle;
  b.bursts_left = params[1].get();
  b.kind = kStreamKind;
  b.speed = players ? start.speed_set : start.speed_clear;
  b.ways = players ? start.ways_set : start.ways_clear;
  b.spacing = players ? start.spacing_set : start.spacing_clear;
}

uint32_t StartStream(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>> params,
                     CodeSymbol worker, const StreamStart& start) {
  return StartQuietSubTask<AttackTask3B5StreamBlock>(
      c, owner, manager, handle, worker, [&](AttackTask3B5StreamBlock& b) { FillStream(c, b, params, start, false); });
}

// The common build's copies of the starters store the words of a set byte
// whatever the byte holds, flip the owner's target player as every starter
// of that build's unit does, and install that build's random-spread
// workers.
uint32_t StartCommonStream(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>> params, CodeSymbol worker, const StreamStart& start) {
  return StartSubTask<AttackTask3B5StreamBlock>(c, owner, manager, handle, worker, [&](gp<AttackTask3B5StreamBlock> b) {
    FillStream(c, *b, params, start, true);
  });
}

Attack3BPoint Muzzle(gp<ObjectRecord> owner) { return AttackTask3B56UnitPoint(owner, 0, -kMuzzleRise); }

// The base angle shaken by (r - 8) steps for r drawn from 0..16.
int32_t Shaken(GuestContext& c, int32_t base, int32_t step) {
  const int32_t r = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 16u));
  return AddWrap(base, step * (r - 8));
}

// The frame of both workers: the idle countdown, then `shot` when a shot is
// due with the countdown reloaded by `interval`.
template <typename Shot>
uint32_t RunStream(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, int32_t growth,
                   Shot&& shot) {
  return AttackTask3B56WorkerFrame<AttackTask3B5StreamBlock>(
      c, owner, manager, handle, [&](const TaskRun& run, AttackTask3B5StreamBlock& b) {
        const int32_t interval = AddWrap(b.schedule.step_interval.get(), growth);
        if (!AttackTask3B56ShotDue(b.schedule, interval, [&] { b.shots = 0; })) return 1u;
        shot(run, b);
        return 1u;
      });
}

// ---- 3B5 ------------------------------------------------------------------------

// With the byte clear, a shot waits 10 frames more and is one 7-way group.
constexpr int32_t k3B5ThinnedIntervalGrowth = 10;
constexpr int32_t k3B5Shake = 3;

uint32_t AttackTask3B5StreamStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    gp<be<int32_t>> params) {
  return StartStream(c, owner, manager, handle, params, sym::AttackTask3B5StreamWorker, k3B5Start);
}

// Its bullets' request +22 (the word +56) is the library's.
uint32_t CommonAttackTask3B5StreamStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                          gp<be<int32_t>> params) {
  StreamStart start = k3B5Start;
  start.ways_set = Build().unit3a_random_spread_word_56;
  return StartCommonStream(c, owner, manager, handle, params, sym::AttackTask3B5StreamWorker, start);
}

// Once firing, the stream never runs out: its shots aren't counted down.
uint32_t AttackTask3B5StreamWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>>) {
  const bool players = PlayerStateSet(c);
  return RunStream(c, owner, manager, handle, players ? 0 : k3B5ThinnedIntervalGrowth,
                   [&](const TaskRun&, AttackTask3B5StreamBlock& b) {
                     const Attack3BPoint m = Muzzle(owner);
                     b.angle = static_cast<int32_t>(SubTaskAim(c, owner, m.x, m.y));
                     const int32_t angle = Shaken(c, b.angle.get(), k3B5Shake);
                     const int32_t groups = players ? b.ways.get() : 1;
                     const int32_t ways = players ? 9 : 7, spacing = players ? 32 : 64;
                     c.Call(sym::FireEnemyBulletAlt, owner.address(), static_cast<uint32_t>(b.kind.get()), m.x, m.y,
                            static_cast<uint32_t>(b.speed.get()), static_cast<uint32_t>(angle),
                            static_cast<uint32_t>(groups), static_cast<uint32_t>(b.spacing.get()),
                            static_cast<uint32_t>(ways), static_cast<uint32_t>(spacing), 1u);
                     b.shots = AddWrap(b.shots.get(), 1);
                   });
}

// ---- 3B6 ------------------------------------------------------------------------

constexpr int32_t k3B6Shake = 2;
constexpr int32_t k3B6Turn = 1;

uint32_t AttackTask3B6StreamStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    gp<be<int32_t>> params) {
  return StartStream(c, owner, manager, handle, params, sym::AttackTask3B6StreamWorker, k3B6Start);
}

uint32_t CommonAttackTask3B6StreamStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                          gp<be<int32_t>> params) {
  return StartCommonStream(c, owner, manager, handle, params, sym::AttackTask3B6StreamWorker, k3B6Start);
}

// A thinned shot still draws its offset and is counted.
uint32_t AttackTask3B6StreamWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>>) {
  return RunStream(c, owner, manager, handle, 0, [&](const TaskRun& run, AttackTask3B5StreamBlock& b) {
    const Attack3BPoint m = Muzzle(owner);
    const uint32_t aim = SubTaskAim(c, owner, m.x, m.y);
    if (AttackTask3B56FirstShot(b.schedule)) b.angle = static_cast<int32_t>(aim);
    b.angle = TurnSubTaskAngle(c, aim, b.angle.get(), k3B6Turn);
    const int32_t angle = Shaken(c, b.angle.get(), k3B6Shake);
    if (!AttackTask3B6ShotThinned(c)) {
      FireSubTaskFan(c, owner, {b.kind, m.x, m.y, b.speed, angle, b.ways, b.spacing, 0});
    }
    b.shots = AddWrap(b.shots.get(), 1);
    if (!AttackTask3B56BurstSpent(b.schedule)) return;
    b.bursts_left = SubWrap(b.bursts_left.get(), 1);
    if (b.bursts_left.get() <= 0) run.End();
  });
}

}  // namespace attack3b56_streams
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B5StreamStarter, &BuildDescriptor::unit3a_workers,
                        &attack3b56_streams::AttackTask3B5StreamStarter,
                        &attack3b56_streams::CommonAttackTask3B5StreamStarter);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B5StreamWorker, &BuildDescriptor::unit3a_workers,
                        &attack3b56_streams::AttackTask3B5StreamWorker, &CompositeUnit3ARandomSpreadWorker);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B6StreamStarter, &BuildDescriptor::unit3a_workers,
                        &attack3b56_streams::AttackTask3B6StreamStarter,
                        &attack3b56_streams::CommonAttackTask3B6StreamStarter);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B6StreamWorker, &BuildDescriptor::unit3a_workers,
                        &attack3b56_streams::AttackTask3B6StreamWorker, &CompositeUnit3ARandomSpreadBurstWorker);

}  // namespace orvane::module
