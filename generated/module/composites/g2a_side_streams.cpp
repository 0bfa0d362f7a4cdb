// G2A's side streams: pairs from the two side muzzles whose angles start
// wide of the aim and sweep across it. The spawner fires nothing itself:
// each of its shots starts two streams, one a muzzle, that fire single
// bullets at one angle. The split pair fires its pairs itself as layered
// bullets.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/g2a_sub_tasks.h"
#include "generated/module/composites/unit2a_common_tasks.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g2a_side_streams {

constexpr int32_t kSweepStep = 24;

// The aim from the body's position.
int32_t AimFromBody(GuestContext& c, gp<ObjectRecord> owner, const G2AWorkArea& w) {
  return static_cast<int32_t>(SubTaskAim(c, owner, w.origin_x, w.origin_y));
}

// After a cycle's last shot: one cycle fewer; the task ends after the last.
uint32_t CycleEnd(const TaskRun& run, be<int32_t>& cycles_left) {
  cycles_left = SubWrap(cycles_left.get(), 1);
  return cycles_left.get() > 0 ? 1 : run.End();
}

// ---- stream spawner ----------------------------------------------------------------

uint32_t G2AStreamSpawnerStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>>) {
  return StartSubTask<G2AStreamSpawnerBlock>(c, owner, manager, handle, sym::G2AStreamSpawner,
                                             [&](gp<G2AStreamSpawnerBlock> b) {
                                               FillSubTaskCounters(b->schedule, 16, 2, PlayerStateSet(c) ? 14 : 7);
                                               b->cycles_left = 3;
                                               b->stream_count = 6;
                                               b->unused_52 = 1;
                                               b->unused_56 = 19;
                                               b->unused_60 = 4;
                                               b->unused_64 = 4;
                                             });
}

// Every 3 frames two streams, on the left turned from the aim by +w - the
// offset and on the right by the opposite (w 96, or 156 while the
// player-state byte is clear, so that the two sides never cross); three
// cycles, the streams twice as long each cycle. A stream the pool can't
// take is lost.
uint32_t G2AStreamSpawner(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  return RunG2AWorker<G2AStreamSpawnerBlock>(
      c, owner, manager, handle,
      [](G2AStreamSpawnerBlock& b) {
        b.offset = 0;
        b.unused_60 = b.unused_64.get();
      },
      kG2AStepInterval,
      [&](const TaskRun& run, G2AStreamSpawnerBlock& b, gp<G2AWorkArea> w) -> uint32_t {
        const int32_t aim = AimFromBody(c, owner, *w);
        const int32_t wide = PlayerStateSet(c) ? 96 : 156;
        const int32_t offset = b.offset, count = b.stream_count;
        StartChainedSubTask(c, manager, sym::G2AStreamStarter, {0, AddWrap(SubWrap(aim, offset), wide), count});
        StartChainedSubTask(c, manager, sym::G2AStreamStarter, {1, SubWrap(AddWrap(aim, offset), wide), count});
        b.offset = AddWrap(offset, kSweepStep);
        if (CountStep(b.schedule)) return 1;
        b.stream_count = MulWrap(2, b.stream_count.get());
        return CycleEnd(run, b.cycles_left);
      });
}

// ---- stream ------------------------------------------------------------------------

uint32_t G2AStreamStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                          gp<be<int32_t>> p) {
  return StartSubTask<G2AVolleyBlock>(c, owner, manager, handle, sym::G2AStream, [&](gp<G2AVolleyBlock> b) {
    const bool players = PlayerStateSet(c);
    FillSubTaskCounters(b->schedule, players ? 16 : 32, 2, players ? p[kG2AStreamCount].get() : 4);
    b->angle = p[kG2AStreamAngle].get();
    b->fan = p[kG2AStreamSide].get();
    b->kind = 18;
    b->speed = -8;
    b->start_speed = -8;
  });
}

// A bullet every 3 frames from its muzzle at its angle, then the task
// ends: a stream has a single cycle.
uint32_t G2AStream(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  constexpr int32_t kClearSpeed = -20;
  return RunG2AWorker<G2AVolleyBlock>(c, owner, manager, handle, ResetG2AVolleySpeed, kG2AStepInterval,
                                      [&](const TaskRun& run, G2AVolleyBlock& b, gp<G2AWorkArea> w) -> uint32_t {
                                        const G2APoint muzzle = G2ASideMuzzle(*w, b.fan.get() != 0);
                                        G2AFireChecked(c, owner, b.kind, muzzle,
                                                       PlayerStateSet(c) ? b.speed.get() : kClearSpeed, b.angle, 0);
                                        return CountStep(b.schedule) ? 1 : run.End();
                                      });
}

// ---- split pair --------------------------------------------------------------------

uint32_t G2ASplitPairStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>>) {
  return StartSubTask<G2ASplitPairBlock>(c, owner, manager, handle, sym::G2ASplitPair, [&](gp<G2ASplitPairBlock> b) {
    FillSubTaskCounters(b->schedule, 16, 4, 7);
    b->cycles_left = 3;
    b->layers = 1;
    b->kind = 19;
    b->speed = 4;
    b->start_speed = 4;
  });
}

// Every 5 frames (10 while the player-state byte is clear, and 5 units
// slower) a layered bullet from each side muzzle, turned off the aim by
// 96 - the offset to either side; three cycles of 7 pairs, a layer more
// each cycle.
uint32_t G2ASplitPair(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  constexpr int32_t kClearSlower = 5, kLayerSpeedStep = -5, kWide = 96;
  return RunG2AWorker<G2ASplitPairBlock>(
      c, owner, manager, handle,
      [](G2ASplitPairBlock& b) {
        b.offset = 0;
        b.speed = b.start_speed.get();
      },
      [&](const G2ASplitPairBlock& b) {
        const int32_t interval = b.schedule.step_interval;
        return PlayerStateSet(c) ? interval : AddWrap(interval, kClearSlower);
      },
      [&](const TaskRun& run, G2ASplitPairBlock& b, gp<G2AWorkArea> w) -> uint32_t {
        const int32_t aim = AimFromBody(c, owner, *w);
        const int32_t speed = PlayerStateSet(c) ? b.speed.get() : SubWrap(b.speed.get(), kClearSlower);
        const int32_t offset = b.offset;
        const auto fire = [&](G2APoint muzzle, int32_t angle) {
          c.Call(sym::FireEnemyBulletVariant5, owner.address(), static_cast<uint32_t>(b.kind.get()), muzzle.x, muzzle.y,
                 static_cast<uint32_t>(speed), static_cast<uint32_t>(angle), static_cast<uint32_t>(b.layers.get()),
                 static_cast<uint32_t>(kLayerSpeedStep), 0u);
        };
        fire(G2ASideMuzzle(*w, false), AddWrap(SubWrap(aim, offset), kWide));
        fire(G2ASideMuzzle(*w, true), SubWrap(AddWrap(aim, offset), kWide));
        b.offset = AddWrap(offset, kSweepStep);
        if (CountStep(b.schedule)) return 1;
        b.layers = AddWrap(b.layers.get(), 1);
        return CycleEnd(run, b.cycles_left);
      });
}

}  // namespace g2a_side_streams
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::G2AStreamSpawnerStarter, &BuildDescriptor::unit2a_common_tasks,
                        &g2a_side_streams::G2AStreamSpawnerStarter, &CompositeUnit2ACrossStreamStarter);
ORVANE_ROUTINE_VERSIONS(sym::G2AStreamSpawner, &BuildDescriptor::unit2a_common_tasks,
                        &g2a_side_streams::G2AStreamSpawner, &CompositeUnit2ACrossStreamTask);
XRT_GUEST_ROUTINE(sym::G2AStreamStarter, g2a_side_streams::G2AStreamStarter);
XRT_GUEST_ROUTINE(sym::G2AStream, g2a_side_streams::G2AStream);
ORVANE_ROUTINE_VERSIONS(sym::G2ASplitPairStarter, &BuildDescriptor::unit2a_common_tasks,
                        &g2a_side_streams::G2ASplitPairStarter, &CompositeUnit2AScissorPairStarter);
ORVANE_ROUTINE_VERSIONS(sym::G2ASplitPair, &BuildDescriptor::unit2a_common_tasks, &g2a_side_streams::G2ASplitPair,
                        &CompositeUnit2AScissorPairTask);

}  // namespace orvane::module
