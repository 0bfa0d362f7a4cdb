// Composite unit 2A's attack sub-tasks in the common build: the crossing
// side streams, the four-gun burst, the curve volley, the quickening column
// and the scissor pair. They replace the base build's workers of the same
// roles one for one; none of them looks at the player-state byte. Every
// shot is held back by the no-fire word alone, except the scissor pair's,
// which are made whatever that word holds.
//
// The starters clear the whole block before they fill it: the task memory
// is handed out as the last task left it, and a worker must not pick up a
// word (the column's side counter) from another task.

#include "generated/module/composites/unit2a_common_tasks.h"

#include <cstring>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/g2a_sub_tasks.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace unit2a_common_tasks {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// The blocks are the base workers' blocks: the crossing streams keep the
// stream spawner's, the four guns the segment aimed fan's, the curve volley
// and the column the 60-byte volley block (the column's side counter at
// +28 and its p18 at +44), the scissor pair the split pair's (its p26 at
// +48).
using CrossStreamBlock = G2AStreamSpawnerBlock;
using FourGunBlock = G2ASegmentAimedFanBlock;
using ColumnBlock = G2AVolleyBlock;
using ScissorBlock = G2ASplitPairBlock;

constexpr int32_t kStreamSpread = 96;  // the streams and pairs start this far either side of the aim
constexpr int32_t kScissorClose = 24;  // and close by this much a volley
constexpr int32_t kStraightDown = 256;
constexpr int32_t kCurveSteps = 128, kCurveStride = 8;

bool NoFire(const GuestContext& c) { return Word(c, sym::NoFireTimer).get() != 0; }

// The starters: the block is cleared, filled, the owner's target player
// flipped and the worker installed.
template <typename Block, typename Fill>
uint32_t StartCleared(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, CodeSymbol worker,
                      Fill&& fill) {
  return StartSubTask<Block>(c, owner, manager, handle, worker, [&](gp<Block> b) {
    std::memset(b.get(), 0, sizeof(Block));
    fill(*b);
  });
}

// The shot the workers queue themselves (the pool's owned shot);
// `fields` writes the request's words once one is had.
template <typename Fields>
void InlineShot(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, G2APoint at, int32_t speed, int32_t angle,
                Fields&& fields) {
  TakeOwnedPoolShot(c, owner.address(), PoolShot{kind, at.x, at.y, speed, angle},
                    [&](gp<BulletRequest> request) { fields(*request); });
}

// The owner's point 48 pixels to the left or right and 16 above.
G2APoint Muzzle(const G2AWorkArea& w, bool right) { return G2ASideMuzzle(w, right); }

// The four part guns of the four-gun burst.
constexpr uint32_t kGuns = 4, kFirstGunPart = 21;

G2APoint Gun(const G2AWorkArea& w, uint32_t g) {
  const G2ASegment& part = w.part_records[kFirstGunPart + g];
  return {part.anchor_x, part.anchor_y};
}

}  // namespace unit2a_common_tasks
}  // namespace

using namespace unit2a_common_tasks;

// The workers that stand in for the base unit's own, with their starters.

// ---- crossing side streams --------------------------------------------------------

uint32_t CompositeUnit2ACrossStreamStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                           gp<be<int32_t>>) {
  return StartCleared<CrossStreamBlock>(c, owner, manager, handle, sym::CompositeUnit2ACrossStreamTask,
                                        [](CrossStreamBlock& b) {
                                          FillSubTaskCounters(b.schedule, 16, 2, 14);
                                          b.cycles_left = 3;
                                          b.stream_count = 6;
                                          b.unused_52 = 1;
                                          b.unused_56 = 19;
                                          b.unused_60 = 4;
                                          b.unused_64 = 4;
                                        });
}

// Each volley starts a stream on either side of the aim; the two close in
// and cross from volley to volley, and every burst's streams are twice as
// long as the last's. A full task pool just starts no stream.
uint32_t CompositeUnit2ACrossStreamTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                        gp<be<int32_t>>) {
  return RunG2AWorker<CrossStreamBlock>(
      c, owner, manager, handle,
      [](CrossStreamBlock& b) {
        b.offset = 0;
        b.unused_60 = b.unused_64.get();
      },
      kG2AStepInterval,
      [&](const TaskRun& run, CrossStreamBlock& b, gp<G2AWorkArea> w) -> uint32_t {
        const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, w->origin_x, w->origin_y));
        const int32_t offset = b.offset.get();
        WithParameterBlock(
            c, kTaskParameterBytes, [&](gp<be<int32_t>> p) { p[kG2AStreamCount] = b.stream_count.get(); },
            [&](gp<be<int32_t>> p) {
              p[kG2AStreamSide] = 0;
              p[kG2AStreamAngle] = AddWrap(SubWrap(aim, offset), kStreamSpread);
              c.Call(sym::StartTask30, manager, c.Address(sym::SideStreamStarter), p.address());
              p[kG2AStreamSide] = 1;
              p[kG2AStreamAngle] = SubWrap(AddWrap(aim, offset), kStreamSpread);
              c.Call(sym::StartTask30, manager, c.Address(sym::SideStreamStarter), p.address());
              return 0u;
            });
        b.offset = AddWrap(offset, Build().unit2a_common_task_rules.cross_stream_close_step);
        if (CountStep(b.schedule)) return 1;
        b.stream_count = MulWrap(b.stream_count.get(), 2);
        b.cycles_left = b.cycles_left.get() - 1;
        return b.cycles_left.get() > 0 ? 1 : run.End();
      });
}

// ---- four-gun burst ----------------------------------------------------------------

uint32_t CompositeUnit2AFourGunBurstStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                            gp<be<int32_t>>) {
  return StartCleared<FourGunBlock>(c, owner, manager, handle, sym::CompositeUnit2AFourGunBurstTask,
                                    [](FourGunBlock& b) {
                                      FillSubTaskCounters(b.schedule, 32, 2, 6);
                                      b.kind = 25;
                                      b.speed = -24;
                                      b.start_speed = -24;
                                    });
}

// A bullet from each of four part guns, aimed per gun at the burst's first
// volley and kept for the burst, each volley 2 faster; it ends at the end of
// a burst once its owner has asked it to stop.
uint32_t CompositeUnit2AFourGunBurstTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                         gp<be<int32_t>>) {
  return RunG2AWorker<FourGunBlock>(
      c, owner, manager, handle, [](FourGunBlock& b) { b.speed = b.start_speed.get(); }, kG2AStepInterval,
      [&](const TaskRun& run, FourGunBlock& b, gp<G2AWorkArea> w) -> uint32_t {
        SubTaskSchedule& s = b.schedule;
        for (uint32_t g = 0; g < kGuns; ++g) {
          const G2APoint at = Gun(*w, g);
          const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, at.x, at.y));
          if (s.steps_left.get() == s.steps.get()) b.aims[g] = aim;
          if (NoFire(c)) continue;
          InlineShot(c, owner, b.kind.get(), at, b.speed.get(), b.aims[g].get(), [](BulletRequest& r) {
            r.state = 2;
            r.fan_count = 5;
            r.fan_spacing = 32;
          });
        }
        b.speed = AddWrap(b.speed.get(), 2);
        if (CountStep(s)) return 1;
        if (Build().unit2a_common_task_rules.four_gun_bursts_lengthen) s.steps = AddWrap(s.steps.get(), 1);
        return G2AEndOnStop(run);
      });
}

// ---- curve volley --------------------------------------------------------------------

uint32_t CompositeUnit2ACurveVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                           gp<be<int32_t>>) {
  return StartCleared<ColumnBlock>(c, owner, manager, handle, sym::CompositeUnit2ACurveVolleyTask, [](ColumnBlock& b) {
    FillSubTaskCounters(b.schedule, 0, 0, 1);
    b.fan = 1;
    b.kind = 40;
    b.speed = 0;
    b.start_speed = 0;
  });
}

// 32 bullets along the unit's two curves, each aimed at the target from its
// point, in one volley; then the task ends.
uint32_t CompositeUnit2ACurveVolleyTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                        gp<be<int32_t>>) {
  return RunG2AWorker<ColumnBlock>(c, owner, manager, handle, ResetG2AVolleySpeed, kG2AStepInterval,
                                   [&](const TaskRun& run, ColumnBlock& b, gp<G2AWorkArea> w) -> uint32_t {
                                     for (int32_t t = 0; t < kCurveSteps; t += kCurveStride) {
                                       for (int32_t curve : {1, 0}) {
                                         const G2APoint at = G2ACurvePoint(c, curve, t, w);
                                         const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, at.x, at.y));
                                         if (!NoFire(c))
                                           InlineShot(c, owner, b.kind.get(), at, b.speed.get(), aim,
                                                      [](BulletRequest&) {});
                                       }
                                     }
                                     return CountStep(b.schedule) ? 1 : run.End();
                                   });
}

// ---- quickening column ------------------------------------------------------------------

uint32_t CompositeUnit2AQuickeningColumnStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager,
                                                uint32_t handle, gp<be<int32_t>>) {
  return StartCleared<ColumnBlock>(c, owner, manager, handle, sym::CompositeUnit2AQuickeningColumnTask,
                                   [](ColumnBlock& b) {
                                     FillSubTaskCounters(b.schedule, 16, 34, 6);
                                     b.fan = 5;
                                     b.kind = 19;
                                     b.speed = -28;
                                     b.start_speed = -28;
                                   });
}

// One bullet straight down from beside the owner, the sides alternating,
// each volley 2 frames sooner and 2 faster than the last, with a p18 one
// higher.
uint32_t CompositeUnit2AQuickeningColumnTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                             gp<be<int32_t>>) {
  return RunG2AWorker<ColumnBlock>(
      c, owner, manager, handle, ResetG2AVolleySpeed, kG2AStepInterval,
      [&](const TaskRun& run, ColumnBlock& b, gp<G2AWorkArea> w) -> uint32_t {
        const G2APoint at = Muzzle(*w, (b.counter.get() & 1) == 0);
        SubTaskAim(c, owner, at.x, at.y);
        c.Call(sym::FireEnemyBullet, owner.address(), static_cast<uint32_t>(b.kind.get()), at.x, at.y,
               static_cast<uint32_t>(b.speed.get()), static_cast<uint32_t>(kStraightDown),
               static_cast<uint32_t>(b.fan.get()), 6u, 1u);
        b.counter = AddWrap(b.counter.get(), 1);
        b.fan = AddWrap(b.fan.get(), 1);
        b.schedule.step_interval = SubWrap(b.schedule.step_interval.get(), 2);
        b.speed = SubWrap(b.speed.get(), 2);
        return CountStep(b.schedule) ? 1 : run.End();
      });
}

// ---- scissor pair ------------------------------------------------------------------------

uint32_t CompositeUnit2AScissorPairStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                           gp<be<int32_t>>) {
  return StartCleared<ScissorBlock>(c, owner, manager, handle, sym::CompositeUnit2AScissorPairTask,
                                    [](ScissorBlock& b) {
                                      FillSubTaskCounters(b.schedule, 16, 4, 7);
                                      b.cycles_left = 3;
                                      b.layers = 1;
                                      b.kind = 19;
                                      b.speed = 4;
                                      b.start_speed = 4;
                                    });
}

// Two aimed bullets from either side of the owner whose angles close in and
// cross from volley to volley; made whatever the no-fire word holds.
uint32_t CompositeUnit2AScissorPairTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                        gp<be<int32_t>>) {
  return RunG2AWorker<ScissorBlock>(
      c, owner, manager, handle,
      [](ScissorBlock& b) {
        b.offset = 0;
        b.speed = b.start_speed.get();
      },
      kG2AStepInterval,
      [&](const TaskRun& run, ScissorBlock& b, gp<G2AWorkArea> w) -> uint32_t {
        const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, w->origin_x, w->origin_y));
        const int32_t offset = b.offset.get();
        const auto fields = [&](BulletRequest& r) {
          r.state = 2;
          r.speed_increment = -5;
          r.speed_steps = static_cast<uint16_t>(b.layers.get());
        };
        InlineShot(c, owner, b.kind.get(), Muzzle(*w, false), b.speed.get(),
                   AddWrap(SubWrap(aim, offset), kStreamSpread), fields);
        InlineShot(c, owner, b.kind.get(), Muzzle(*w, true), b.speed.get(),
                   SubWrap(AddWrap(aim, offset), kStreamSpread), fields);
        b.offset = AddWrap(offset, kScissorClose);
        if (CountStep(b.schedule)) return 1;
        b.layers = AddWrap(b.layers.get(), 1);
        b.cycles_left = b.cycles_left.get() - 1;
        return b.cycles_left.get() > 0 ? 1 : run.End();
      });
}

}  // namespace orvane::module
