// The third composite group's aimed bursts, tracking fans and drops: fans
// fired through the firing services from 104 pixels above the unit, and a
// line of listed objects dropped along the top edge.
#include <algorithm>

#include "generated/module/composites/attack3c.h"
#include "generated/module/math/random_angles.h"

namespace orvane::module {
namespace {
namespace attack3c_fans {

// Fires aimed and tracking fans from a point above the unit and drops listed objects along the top
// edge. Each attack pairs a starter, which fills a task block, with a worker, named by symbol,
// which then runs on that block; the block carries counters, speed and angle from frame to frame.
// The fan workers leave the timing to a shared burst frame and give it two callbacks, one for a
// volley and one for the end of a burst. The drop pair only forwards to two general routines,
// which take the worker and the table as arguments.
constexpr int32_t kMuzzleRise = 104 * kAttack3CPixel;

// The aimed bursts ramp up every third burst, to at most these.
constexpr int32_t kRampBursts = 2, kMostVolleys = 5, kMostWays = 7;
// The aimed bursts cut their pause by 4 after each burst, so a start of 28 reaches this floor
// after two bursts and a start of 52 after eight.
constexpr int32_t kShortestPause = 20;


uint32_t AttackTask3CAimedBurstStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                       uint32_t) {
  return StartSubTask<Attack3CAimedBurstBlock>(
      c, owner, manager, handle, sym::AttackTask3CAimedBurstWorker, [&](gp<Attack3CAimedBurstBlock> block) {
        Attack3CAimedBurstBlock& b = *block;
        const bool players = PlayerStateSet(c);
        // The counters are the pause before a burst, the interval between volleys and the volleys
        // in a burst, in that order.
        FillSubTaskCounters(b.schedule, players ? 28 : 52, players ? 2 : 4, players ? 6 : 3);
        b.word_24 = 3;
        b.aim = 256;
        b.kind = 19;
        b.speed = players ? 0 : -12;
        b.start_speed = b.speed.get();
        b.ramp_bursts = 0;
        b.ways = players ? 3 : 1;
      });
}

uint32_t AttackTask3CAimedBurstWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                      uint32_t) {
  return AttackTask3AWorkerFrame<Attack3CAimedBurstBlock>(
      c, owner, manager, handle, [&](const TaskRun& run, Attack3CAimedBurstBlock& b) {
        const gp<Attack3CArea> area = Attack3CAreaOf(owner);
        return AttackTask3ABurstFrame(
            b.schedule,
            [&] {
              const int32_t y = SubWrap(area->y.get(), kMuzzleRise);
              const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, area->x, y));
              // Only the first volley stores its aim. Later volleys of the burst repeat that angle
              // even if the target moves, while the muzzle position is read afresh for every
              // volley.
              if (AttackTask3AFirstVolley(b.schedule)) b.aim = aim;
              FireSubTaskFan(c, owner, {b.kind, area->x, y, b.speed, b.aim, b.ways, PlayerStateSet(c) ? 28 : 36, -1});
            },
            [&] {
              b.ramp_bursts = b.ramp_bursts.get() + 1;
              // The count passes 2 on the third burst and restarts at 0, so the ramp comes once in
              // three bursts. From the start values for a clear player state, volleys go 3, 4, 5
              // and ways go 1, 3, 5, 7, then both hold.
              if (b.ramp_bursts.get() > kRampBursts) {
                b.ramp_bursts = 0;
                b.schedule.steps = std::min(AddWrap(b.schedule.steps.get(), 1), kMostVolleys);
                b.ways = std::min(AddWrap(b.ways.get(), 2), kMostWays);
              }
              b.schedule.pause = std::max(SubWrap(b.schedule.pause.get(), 4), kShortestPause);
              // Speed rises after every burst, not just on a ramp: from 0 by 2 up to 24, or from
              // -12 by 1 up to 12. The state is read again here, so a change during the task
              // switches both step and cap.
              b.speed =
                  PlayerStateSet(c) ? std::min(AddWrap(b.speed.get(), 2), 24) : std::min(AddWrap(b.speed.get(), 1), 12);
              // A stop request is looked at only here, once the burst is over, so a burst that has
              // begun is fired in full.
              if (SubTaskStopRequested(run)) run.End();
            });
      });
}

uint32_t AttackTask3CTrackingFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                        gp<be<int32_t>> p) {
  return StartSubTask<Attack3CTrackingFanBlock>(c, owner, manager, handle, sym::AttackTask3CTrackingFanWorker,
                                                [&](gp<Attack3CTrackingFanBlock> block) {
                                                  Attack3CTrackingFanBlock& b = *block;
                                                  // The caller sets the length: p[0] is the number of
                                                  // volleys and p[1] the interval between them. The
                                                  // zero pause lets the single burst begin without a
                                                  // wait of its own.
                                                  FillSubTaskCounters(b.schedule, 0, p[1], p[0]);
                                                  b.word_24 = 8;
                                                  b.kind = 19;
                                                  b.speed = PlayerStateSet(c) ? -8 : -17;
                                                  b.start_speed = b.speed.get();
                                                });
}

uint32_t AttackTask3CTrackingFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                       uint32_t) {
  return AttackTask3AWorkerFrame<Attack3CTrackingFanBlock>(
      c, owner, manager, handle, [&](const TaskRun& run, Attack3CTrackingFanBlock& b) {
        const gp<Attack3CArea> area = Attack3CAreaOf(owner);
        return AttackTask3ABurstFrame(
            b.schedule,
            [&] {
              const int32_t y = SubWrap(area->y.get(), kMuzzleRise);
              const uint32_t target = SubTaskAim(c, owner, area->x, y);
              // The first volley points straight at the target. Each later one turns the stored
              // angle by one unit toward the target's present direction, so the fan lags behind a
              // fast target.
              b.aim = AttackTask3AFirstVolley(b.schedule) ? static_cast<int32_t>(target)
                                                          : TurnSubTaskAngle(c, target, b.aim, 1);
              const bool players = PlayerStateSet(c);
              FireSubTaskFan(c, owner, {b.kind, area->x, y, b.speed, b.aim, players ? 15 : 9, players ? 16 : 32, 0});
              // Each volley is faster than the one before: from -8 the speeds run -8, -5, -2, and
              // from -17 they run -17, -16, -15.
              b.speed = AddWrap(b.speed.get(), players ? 3 : 1);
            },
            [&] {
              b.speed = b.start_speed.get();
              // This task ends after one burst without waiting for a stop request.
              run.End();
            });
      });
}

uint32_t AttackTask3CDropStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>> p) {
  return StartTopEdgeDrops(c, owner, manager, handle, p, sym::AttackTask3CDropWorker);
}

uint32_t AttackTask3CDropWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return RunTopEdgeDrops(c, owner, manager, handle, sym::Attack3CDropTable);
}

}  // namespace attack3c_fans
}  // namespace

// Kept outside the unnamed namespace because the barrage cycle's shift spawn starts the same drops
// with its own worker.
uint32_t StartTopEdgeDrops(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>> p, CodeSymbol worker) {
  // This must equal the count in RunTopEdgeDrops: the first read uses the index drawn here before
  // any wrap, so a larger value here could read past the entries the worker cycles through.
  constexpr uint32_t kDropEntries = 30;
  return StartSubTask<Attack3CDropBlock>(c, owner, manager, handle, worker, [&](gp<Attack3CDropBlock> block) {
    Attack3CDropBlock& b = *block;
    const bool longer = p[0].get() != 0;
    b.countdown = 32;
    b.reload = longer ? 2 : 3;
    b.drops_left = longer ? 184 : 100;
    // The upper half of the seed modulo 30 gives a first entry from 0 to 29, so runs begin at
    // different places in the same fixed order.
    b.index = static_cast<int32_t>(((AdvanceRandomSeed(c) >> 16) & 0xFFFF) % kDropEntries);
  });
}

uint32_t RunTopEdgeDrops(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                         DataSymbol table) {
  constexpr uint32_t kDropKind = 161;
  constexpr uint32_t kDropEntries = 30;
  return AttackTask3AWorkerFrame<Attack3CDropBlock>(
      c, owner, manager, handle, [&](const TaskRun& run, Attack3CDropBlock& b) {
        // The first drop waits for the starter's 32; after that the reload of 2 or 3 sets the gap.
        if (!CountDown(b.countdown)) return 1u;
        b.countdown = b.reload.get();
        const uint32_t entry = static_cast<uint32_t>(b.index.get());
        // Each entry is a two-byte whole-pixel position, shifted into the upper half of a 16.16
        // coordinate: an entry of 64 becomes 0x00400000. Shifting as unsigned keeps entries of
        // 0x8000 and above from overflowing a signed value.
        const int32_t x =
            static_cast<int32_t>(static_cast<uint32_t>(gp<be<uint16_t>>(c.Address(table) + 2 * entry)->get()) << 16);
        // Entry 29 is followed by entry 0, so the 100 or 184 drops pass through the table several
        // times.
        b.index = static_cast<int32_t>((entry + 1) % kDropEntries);
        // The spawn block carries only the owner's work area; the rest is zero.
        WithParameterBlock(
            c, kSpawnParameterBytes, [&](gp<be<int32_t>> s) { s[3] = static_cast<int32_t>(owner->work_address.get()); },
            [&](gp<be<int32_t>> s) { return c.Call<uint32_t>(sym::StartListedObject, kDropKind, x, 0u, s.address()); });
        b.drops_left = SubWrap(b.drops_left.get(), 1);
        if (b.drops_left.get() <= 0) run.End();
        return 1u;
      });
}

// Starters hand over to their workers by symbol, so both halves of each pair have to be bound
// here.
XRT_GUEST_ROUTINE(sym::AttackTask3CAimedBurstStarter, attack3c_fans::AttackTask3CAimedBurstStarter);
XRT_GUEST_ROUTINE(sym::AttackTask3CAimedBurstWorker, attack3c_fans::AttackTask3CAimedBurstWorker);
XRT_GUEST_ROUTINE(sym::AttackTask3CTrackingFanStarter, attack3c_fans::AttackTask3CTrackingFanStarter);
XRT_GUEST_ROUTINE(sym::AttackTask3CTrackingFanWorker, attack3c_fans::AttackTask3CTrackingFanWorker);
XRT_GUEST_ROUTINE(sym::AttackTask3CDropStarter, attack3c_fans::AttackTask3CDropStarter);
XRT_GUEST_ROUTINE(sym::AttackTask3CDropWorker, attack3c_fans::AttackTask3CDropWorker);

}  // namespace orvane::module
