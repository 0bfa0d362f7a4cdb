// G2C's narrowing pairs and aimed fan bursts, which work as a pair. The
// narrowing pairs fire bursts of layered shots from a point above the attack
// origin, one on each side of the aim, with a spread that narrows by a fixed
// step per volley and finally crosses over; after each burst they start an
// aimed fan burst with a growing word and mirror the next burst, faster,
// with one more layer and a shorter interval, until their bursts are spent.
// An aimed fan burst waits, fires one burst of aimed fans and ends; it
// outlives the pairs that started it.
// The common build's pairs take their bullets from the pool themselves
// (whatever the no-fire word holds), and its starters never read the
// player-state byte.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/common_attack_starters.h"
#include "generated/module/composites/common_attack_tasks.h"
#include "generated/module/composites/g2c_sub_tasks.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g2c_pair_bursts {

// Both fire from 12 pixels above the origin, moved by the block's offsets.
constexpr int32_t kMuzzleUp = 0xC0000;
struct PairMuzzle {
  int32_t x, y;
};
PairMuzzle MuzzleOf(gp<ObjectRecord> owner, const be<int32_t>& dx, const be<int32_t>& dy) {
  const gp<G2CWorkArea> area = G2CWorkAreaOf(owner.address());
  return {AddWrap(area->attack_origin()[0].get(), dx.get()),
          SubWrap(AddWrap(area->attack_origin()[1].get(), dy.get()), kMuzzleUp)};
}

int32_t AimFrom(GuestContext& c, gp<ObjectRecord> owner, int32_t x, int32_t y) {
  return static_cast<int32_t>(SubTaskAim(c, owner, x, y));
}

// ---- the narrowing pairs -------------------------------------------------------------

constexpr int32_t kPairKind = 20;
constexpr int32_t kPairLean = 4;  // each shot leans this much further out
constexpr int32_t kLayerSlowdown = -4;
constexpr int32_t kArmAimDrop = 0x100000;  // the burst's aim is taken 16 pixels lower
constexpr int32_t kShortestInterval = 1;

// The base build's starter; the common libraries' one at its place writes the
// values of a set player-state byte (see the version row).
uint32_t G2CNarrowingPairsStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>> p) {
  const bool players = PlayerStateSet(c);
  return StartQuietSubTask<G2CNarrowingPairsBlock>(c, owner, manager, handle, sym::G2CNarrowingPairs,
                                                   [&](G2CNarrowingPairsBlock& b) {
                                                     b.kept_0 = p[0].get();
                                                     StartG2CSchedule(b.counters, {.wait = 30,
                                                                                   .pause = players ? 16 : 32,
                                                                                   .step_countdown = 0,
                                                                                   .step_interval = players ? 2 : 12,
                                                                                   .steps = players ? 16 : 12});
                                                     b.growth = 0;
                                                     b.bursts_left = p[2].get();
                                                     b.unused_40 = 49;
                                                     b.speed = players ? -16 : -31;
                                                     b.cleared_48 = 0;
                                                     b.muzzle_dx = 0;
                                                     b.muzzle_dy = 0;
                                                     b.raised_64 = 1;
                                                     b.spread_step = players ? 11 : 28;
                                                     b.layers = 1;
                                                     b.fan_burst_word = 1;
                                                     b.direction = p[1].get() != 0 ? 1 : -1;
                                                     b.aim = 64;
                                                   });
}

void ArmNarrowingPairs(GuestContext& c, gp<ObjectRecord> owner, G2CNarrowingPairsBlock& b) {
  G2CSchedule& n = b.counters;
  ArmG2CSeries(n);
  const PairMuzzle m = MuzzleOf(owner, b.muzzle_dx, b.muzzle_dy);
  b.aim = AimFrom(c, owner, m.x, AddWrap(m.y, kArmAimDrop));
  b.spread = MulWrap(b.spread_step.get(), n.steps.get() / 2);
}

// The burst's end: the follow-up fan burst, then the next burst mirrored,
// faster, one layer more, its volleys closer; the task ends after its last.
// The base pairs also clear +48 and raise +64 by 2, two words nothing reads;
// the common pairs' end leaves both as its starter wrote them.
template <bool Common>
void EndNarrowingBurst(GuestContext& c, const TaskRun& run, G2CNarrowingPairsBlock& b) {
  StartChainedSubTask(c, run.manager(), sym::G2CAimedFanBurstStarter, {b.fan_burst_word.get()});

  G2CSchedule& n = b.counters;
  n.steps_left = 0;
  if constexpr (!Common) b.cleared_48 = 0;
  n.steps = AddWrap(n.steps.get(), b.growth.get());
  b.speed = AddWrap(b.speed.get(), 2);
  b.fan_burst_word = AddWrap(b.fan_burst_word.get(), 2);
  b.layers = AddWrap(b.layers.get(), 1);
  b.direction = SubWrap(0, b.direction.get());
  n.pause = SubWrap(n.pause.get(), 1);
  const int32_t interval = SubWrap(n.step_interval.get(), 1);
  n.step_interval = interval > kShortestInterval ? interval : kShortestInterval;
  if constexpr (!Common) b.raised_64 = AddWrap(b.raised_64.get(), 2);

  b.bursts_left = SubWrap(b.bursts_left.get(), 1);
  if (b.bursts_left.get() <= 0) run.End();
}

// The common build's pair shot: a request of state 2 carrying the layers
// (+26) and their slowdown (+28), with the owner's template attached.
void PoolPairShot(GuestContext& c, gp<ObjectRecord> owner, int32_t x, int32_t y, int32_t speed, int32_t heading,
                  int32_t layers) {
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> t = OwnerTemplate(frame, owner.address());
  const gp<BulletRequest> r = AttachedPoolShot(c, {kPairKind, x, y, speed, heading}, t);
  if (!r) return;
  r->state = 2;
  r->speed_steps = static_cast<uint16_t>(layers);
  r->speed_increment = static_cast<int16_t>(kLayerSlowdown);
}

template <bool Pool>
uint32_t NarrowingPairs(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                        gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2CNarrowingPairsBlock>(run, [&](gp<G2CNarrowingPairsBlock> b) -> uint32_t {
    G2CSchedule& n = b->counters;
    if (SubTaskWaits(n, [&] { ArmNarrowingPairs(c, owner, *b); })) return 1;
    if (!SubTaskStepDue(n, n.step_interval)) return 1;

    const PairMuzzle m = MuzzleOf(owner, b->muzzle_dx, b->muzzle_dy);
    const int32_t aim = AimFrom(c, owner, m.x, m.y);
    const int32_t out = AddWrap(MulWrap(b->direction.get(), b->spread.get()), kPairLean);
    for (const int32_t heading : {AddWrap(aim, out), SubWrap(aim, out)}) {
      if constexpr (Pool) {
        PoolPairShot(c, owner, m.x, m.y, b->speed.get(), heading, b->layers.get());
        continue;
      }
      c.Call(sym::FireEnemyBulletVariant5, owner.address(), static_cast<uint32_t>(kPairKind), m.x, m.y,
             static_cast<uint32_t>(b->speed.get()), static_cast<uint32_t>(heading),
             static_cast<uint32_t>(b->layers.get()), static_cast<uint32_t>(kLayerSlowdown), 0u);
    }
    b->spread = SubWrap(b->spread.get(), b->spread_step.get());

    if (!CountStep(n)) EndNarrowingBurst<Pool>(c, run, *b);
    return 1;
  });
}

// ---- the aimed fan burst ---------------------------------------------------------------

constexpr int32_t kFanKind = 58;
struct FanShot {
  int32_t speed, ways, spacing, extra;
};
// While the byte is clear the fans are slower, thinner and wider.
constexpr FanShot kFan{0, 9, 12, 0}, kThinFan{-18, 5, 20, 1};

template <bool Common>
uint32_t StartAimedFanBurst(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>> p) {
  const Unit2BSweepWords& words = Build().unit_2b_sweep_words;
  // The starter leaves the owner's target player (+8) as it is. The fourth
  // character's summary of its group-5 tasks says this aimed shot starter
  // toggles that word; the starter's own steps, in the base and the common
  // build, toggle nothing, and they hold.
  // The common build's shot count and interval are the library's; the base
  // build halves the word and fires every 9 frames (17 with the byte clear).
  const int32_t shots = !Common || words.pause_shots_halved ? p[0].get() / 2 : p[0].get();
  const int32_t interval = Common ? words.pause_interval : 8;
  return StartQuietSubTask<G2CAimedFanBurstBlock>(
      c, owner, manager, handle, sym::G2CAimedFanBurst, [&](G2CAimedFanBurstBlock& b) {
        StartG2CSchedule(b.counters,
                         {.wait = 30, .pause = 16, .step_countdown = 0, .step_interval = interval, .steps = shots});
        b.unused_28 = 0;
        b.unused_36[0] = 256;
        b.unused_36[1] = 49;
        b.unused_36[2] = -16;
        b.unused_36[3] = 0;
        b.muzzle_dx = 0;
        b.muzzle_dy = 0;
        b.parity = static_cast<int32_t>(SubTaskRandomBit(c));
        if (!Common && !PlayerStateSet(c)) b.counters.step_interval = 16;
      });
}

// The base build's fans, thinner and slower while the player-state byte is
// clear. The common build runs its aimed shot here (AimedShotTask).
uint32_t G2CAimedFanBurst(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2CAimedFanBurstBlock>(run, [&](gp<G2CAimedFanBurstBlock> b) -> uint32_t {
    G2CSchedule& n = b->counters;
    if (SubTaskWaits(n, [&] { ArmG2CSeries(n); })) return 1;
    if (!SubTaskStepDue(n, n.step_interval)) return 1;

    const PairMuzzle m = MuzzleOf(owner, b->muzzle_dx, b->muzzle_dy);
    const int32_t aim = AimFrom(c, owner, m.x, m.y);
    const FanShot& shot = PlayerStateSet(c) ? kFan : kThinFan;
    // Every other volley's fan has one bullet more.
    const int32_t ways = AddWrap(b->parity.get() & 1, shot.ways);
    FireSubTaskFan(c, owner, {kFanKind, m.x, m.y, shot.speed, aim, ways, shot.spacing, shot.extra});
    b->parity = AddWrap(b->parity.get(), 1);

    return CountStep(n) ? 1 : run.End();
  });
}

}  // namespace g2c_pair_bursts
}  // namespace

// The common libraries' starter here writes the 84-byte block of a set
// byte, the sweep step 11 and the fan burst word 1 included, and hands the
// task to the narrowing pairs: word for word the group-2 attack starter
// that they run at the aimed sweep's place (g2c_sweeps.cpp), which installs
// the same worker, so the one body serves both places.
ORVANE_ROUTINE_VERSIONS(sym::G2CNarrowingPairsStarter, &BuildDescriptor::unit_2b_sweeps,
                        &g2c_pair_bursts::G2CNarrowingPairsStarter, &common_attack_starters::Group2AttackStarterA);
ORVANE_ROUTINE_VERSIONS(sym::G2CNarrowingPairs, &BuildDescriptor::unit_2b_sweeps,
                        &g2c_pair_bursts::NarrowingPairs<false>, &g2c_pair_bursts::NarrowingPairs<true>);
ORVANE_ROUTINE_VERSIONS(sym::G2CAimedFanBurstStarter, &BuildDescriptor::unit_2b_sweeps,
                        &g2c_pair_bursts::StartAimedFanBurst<false>, &g2c_pair_bursts::StartAimedFanBurst<true>);
ORVANE_ROUTINE_VERSIONS(sym::G2CAimedFanBurst, &BuildDescriptor::unit_2b_sweeps, &g2c_pair_bursts::G2CAimedFanBurst,
                        &AimedShotTask);

}  // namespace orvane::module
