// G2A's curve sub-tasks fire from points on the two curves of its body:
// the fan and the line fire rows of eight along curve 1 until they are
// stopped, the walk and the sweep fire from a point that walks along a
// curve until its end, and the mines lay 32 aimed, still bullets on both
// curves at once.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/composites/g2a_sub_tasks.h"
#include "generated/module/composites/unit2_pattern_tasks.h"
#include "generated/module/composites/unit2a_common_tasks.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {

G2APoint G2ACurvePoint(GuestContext& c, int32_t curve, int32_t t, gp<G2AWorkArea> w) {
  xrt::kit::StackFrame frame(c.ctx, c.base, 8);
  const gp<be<int32_t>> xy = frame.Alloc<be<int32_t>>(2);
  c.Call(sym::UnitPatternStep, static_cast<uint32_t>(curve), static_cast<uint32_t>(t), xy.address(), xy.address() + 4,
         w.address());
  return {xy[0].get(), xy[1].get()};
}

void G2AFireChecked(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, G2APoint at, int32_t speed, int32_t angle,
                    int32_t tag) {
  c.Call(sym::FireEnemyBulletChecked, owner.address(), static_cast<uint32_t>(kind), at.x, at.y,
         static_cast<uint32_t>(speed), static_cast<uint32_t>(angle), static_cast<uint32_t>(tag));
}

namespace {
namespace g2a_curve_tasks {

constexpr int32_t kCurveEnd = 128;
constexpr int32_t kRowShots = 8, kRowStep = 16;
constexpr int32_t kRowKind = 20, kWalkKind = 18;

// The tail every curve starter writes, with its one random draw.
void FillCurveTail(const GuestContext& c, G2ACurveTail& tail, int32_t unused_92, int32_t speed) {
  tail.drawn_bit = static_cast<int32_t>(SubTaskRandomBit(c));
  tail.unused_44 = 256;
  tail.unused_52 = 64;
  tail.unused_64 = 64;
  tail.unused_92 = unused_92;
  tail.speed = speed;
  tail.start_speed = speed;
}

// Each wave of a curve sub-task starts at its first speed.
template <typename Block>
void ResetCurveSpeed(Block& b) {
  b.tail.speed = b.tail.start_speed.get();
}

// ---- fan and line ------------------------------------------------------------------

uint32_t StartRow(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>> p,
                  CodeSymbol worker, int32_t interval) {
  return StartSubTask<G2ACurveFanBlock>(c, owner, manager, handle, worker, [&](gp<G2ACurveFanBlock> b) {
    FillSubTaskCounters(b->schedule, 0, interval, 1);
    b->params[0] = p[0].get();
    b->params[1] = p[1].get();
    FillCurveTail(c, b->tail, 68, -32);
  });
}

// The row's volley every `step_interval` + 1 frames, once armed; `fire`
// shoots from the k-th point of curve 1.
template <typename Fire>
uint32_t RunRow(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, Fire&& fire) {
  return RunG2AWorker<G2ACurveFanBlock>(c, owner, manager, handle, ResetCurveSpeed<G2ACurveFanBlock>, kG2AStepInterval,
                                        [&](const TaskRun& run, G2ACurveFanBlock& b, gp<G2AWorkArea> w) -> uint32_t {
                                          for (int32_t k = 0; k < kRowShots; ++k) {
                                            fire(k, G2ACurvePoint(c, 1, kRowStep * k, w), b.tail.speed.get(),
                                                 static_cast<int32_t>(w->Tail().swing_angle.get()));
                                          }
                                          return G2AEndOnStop(run);
                                        });
}

uint32_t G2ACurveFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>> p) {
  return StartRow(c, owner, manager, handle, p, sym::G2ACurveFan, 4);
}

// Fans of three that follow the swing, or single bullets at fixed angles
// while the player-state byte is clear (read for every shot).
uint32_t G2ACurveFan(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  return RunRow(c, owner, manager, handle, [&](int32_t k, G2APoint at, int32_t speed, int32_t swing) {
    if (!PlayerStateSet(c)) {
      FireSubTaskFan(c, owner, {kRowKind, at.x, at.y, speed, 320 - kRowStep * k, 1, 32, -1});
    } else {
      FireSubTaskFan(c, owner, {kRowKind, at.x, at.y, speed, AddWrap(swing, 64 - kRowStep * k), 3, 32, -1});
    }
  });
}

uint32_t G2ACurveLineStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>> p) {
  return StartRow(c, owner, manager, handle, p, sym::G2ACurveLine, 24);
}

uint32_t G2ACurveLine(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  return RunRow(c, owner, manager, handle, [&](int32_t k, G2APoint at, int32_t speed, int32_t swing) {
    G2AFireChecked(c, owner, kRowKind, at, speed, AddWrap(swing, 64 - kRowStep * k), 1);
  });
}

// ---- walk and sweep ----------------------------------------------------------------

// The parameter words: the direction, the curve and the step of t.
enum WalkWord : uint32_t { kWalkMirroredWord, kWalkCurveWord, kWalkStepWord };

uint32_t StartWalk(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>> p,
                   CodeSymbol worker, int32_t pause, int32_t interval, int32_t steps) {
  return StartSubTask<G2ACurveWalkBlock>(c, owner, manager, handle, worker, [&](gp<G2ACurveWalkBlock> b) {
    FillSubTaskCounters(b->schedule, pause, interval, steps);
    b->t = 0;
    b->curve = p[kWalkCurveWord].get();
    b->mirrored = p[kWalkMirroredWord].get();
    b->t_step = p[kWalkStepWord].get();
    FillCurveTail(c, b->tail, 18, -20);
  });
}

// The walk's point at its t.
G2APoint WalkPoint(GuestContext& c, const G2ACurveWalkBlock& b, gp<G2AWorkArea> w) {
  const int32_t t = b.t;
  return G2ACurvePoint(c, b.curve, b.mirrored.get() == 0 ? t : kCurveEnd - t, w);
}

// After a shot: the walk ends when the walk-stop flag is up or its next t
// would pass the curve's end.
uint32_t WalkOn(const TaskRun& run, G2ACurveWalkBlock& b, const G2AWorkArea& w) {
  if (w.Tail().walk_stop.get() != 0) return run.End();
  b.t = AddWrap(b.t.get(), b.t_step.get());
  return b.t.get() > kCurveEnd ? run.End() : 1;
}

uint32_t G2ACurveWalkStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>> p) {
  return StartWalk(c, owner, manager, handle, p, sym::G2ACurveWalk, 20, 8, 1);
}

// A shot straight down every 9 frames; while the player-state byte is
// clear only one in four (by a draw of 0..3) fires.
uint32_t G2ACurveWalk(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  return RunG2AWorker<G2ACurveWalkBlock>(c, owner, manager, handle, ResetCurveSpeed<G2ACurveWalkBlock>,
                                         kG2AStepInterval,
                                         [&](const TaskRun& run, G2ACurveWalkBlock& b, gp<G2AWorkArea> w) -> uint32_t {
                                           const G2APoint at = WalkPoint(c, b, w);
                                           if (PlayerStateSet(c) || c.Call<uint32_t>(sym::RandomInt, 3u) == 0) {
                                             G2AFireChecked(c, owner, kWalkKind, at, b.tail.speed, 256, 0);
                                           }
                                           return WalkOn(run, b, *w);
                                         });
}

// The libraries that run the common build's aimed walk in the sweep's place
// never read the player-state byte: their sweeps start as with the byte set.
uint32_t G2ACurveSweepStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>> p) {
  const bool players = PlayerStateSet(c) || Build().unit_2_common_tasks != Unit2CommonTaskVersion::kNone;
  return StartWalk(c, owner, manager, handle, p, sym::G2ACurveSweep, players ? 20 : 60, 2, players ? 6 : 2);
}

// Groups of shots whose angle turns with the walk, away from the arm angle
// on the side the walk starts from; every 3 frames, or 5 while the
// player-state byte is clear.
uint32_t G2ACurveSweep(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  return RunG2AWorker<G2ACurveWalkBlock>(
      c, owner, manager, handle, ResetCurveSpeed<G2ACurveWalkBlock>,
      [&](const G2ACurveWalkBlock& b) {
        const int32_t interval = b.schedule.step_interval;
        return PlayerStateSet(c) ? interval : MulWrap(2, interval);
      },
      [&](const TaskRun& run, G2ACurveWalkBlock& b, gp<G2AWorkArea> w) -> uint32_t {
        const int32_t t = b.t, arm = static_cast<int32_t>(w->Tail().arm_angle.get());
        const int32_t angle = b.mirrored.get() == 0 ? SubWrap(SubWrap(arm, 32), t) : AddWrap(AddWrap(arm, 32), t);
        G2AFireChecked(c, owner, kWalkKind, WalkPoint(c, b, w), b.tail.speed, angle, 0);
        CountStep(b.schedule);
        return WalkOn(run, b, *w);
      });
}

// ---- mines -------------------------------------------------------------------------

constexpr int32_t kMinePoints = 16, kMineStep = 8;
constexpr int32_t kMineAimDrop = 0x100000;

uint32_t G2ACurveMinesStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>>) {
  return StartSubTask<G2AVolleyBlock>(c, owner, manager, handle, sym::G2ACurveMines, [&](gp<G2AVolleyBlock> b) {
    FillSubTaskCounters(b->schedule, 0, 0, 1);
    b->fan = 1;
    b->kind = 40;
    b->speed = 0;
    b->start_speed = 0;
  });
}

// The mines are taken from the bullet pool directly, as the checked firing
// routine would queue them, while the no-fire word is clear.
void LayMine(GuestContext& c, gp<BulletTemplate> bullet_template, const G2AVolleyBlock& b, G2APoint at, uint32_t aim) {
  if (Word(c, sym::NoFireTimer).get() != 0) return;
  const uint32_t entry = c.Call<uint32_t>(sym::AllocBullet, static_cast<uint32_t>(b.kind.get()) & 0xFF, at.x, at.y,
                                          static_cast<int32_t>(static_cast<int16_t>(b.speed.get())), aim & 0xFFFF);
  c.Call(sym::CopyBulletTemplate, entry, bullet_template.address());
}

// On its second frame one still bullet aimed at the target from each of 16
// points of both curves, then the task ends. While the player-state byte is
// clear nothing is laid: only on every third step of the stage counter are
// curve 0's points taken and aimed from.
uint32_t G2ACurveMines(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  return RunG2AWorker<G2AVolleyBlock>(
      c, owner, manager, handle, ResetG2AVolleySpeed, kG2AStepInterval,
      [&](const TaskRun& run, G2AVolleyBlock& b, gp<G2AWorkArea> w) -> uint32_t {
        b.angle = static_cast<int32_t>(SubTaskAim(c, owner, w->origin_x, AddWrap(w->origin_y.get(), kMineAimDrop)));

        xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
        const gp<BulletTemplate> bullet_template = frame.Alloc<BulletTemplate>();
        bullet_template->owner = owner.address();
        for (int32_t t = 0; t < kMinePoints * kMineStep; t += kMineStep) {
          const G2APoint on1 = G2ACurvePoint(c, 1, t, w);
          const uint32_t aim1 = SubTaskAim(c, owner, on1.x, on1.y);
          if (PlayerStateSet(c)) {
            LayMine(c, bullet_template, b, on1, aim1);
            const G2APoint on0 = G2ACurvePoint(c, 0, t, w);
            LayMine(c, bullet_template, b, on0, SubTaskAim(c, owner, on0.x, on0.y));
          } else if (static_cast<int32_t>(Word(c, sym::StageFrameCounter).get()) % 3 == 0) {
            const G2APoint on0 = G2ACurvePoint(c, 0, t, w);
            SubTaskAim(c, owner, on0.x, on0.y);
          }
        }
        return CountStep(b.schedule) ? 1 : run.End();
      });
}

}  // namespace g2a_curve_tasks
}  // namespace

// The common build's libraries run their pattern tasks in the places of the
// four curve workers: rings and walks straight from the pool, whatever the
// player-state byte.
XRT_GUEST_ROUTINE(sym::G2ACurveFanStarter, g2a_curve_tasks::G2ACurveFanStarter);
ORVANE_ROUTINE_VERSIONS(sym::G2ACurveFan, &BuildDescriptor::unit_2_common_tasks, &g2a_curve_tasks::G2ACurveFan,
                        &unit2_pattern_tasks::PatternRingTask<true>, &unit2_pattern_tasks::PatternRingTask<true>);
XRT_GUEST_ROUTINE(sym::G2ACurveLineStarter, g2a_curve_tasks::G2ACurveLineStarter);
ORVANE_ROUTINE_VERSIONS(sym::G2ACurveLine, &BuildDescriptor::unit_2_common_tasks, &g2a_curve_tasks::G2ACurveLine,
                        &unit2_pattern_tasks::PatternRingTask<false>, &unit2_pattern_tasks::PatternRingTask<false>);
XRT_GUEST_ROUTINE(sym::G2ACurveWalkStarter, g2a_curve_tasks::G2ACurveWalkStarter);
// The fourth character's walk gives its bullets the moving shot's words.
ORVANE_ROUTINE_VERSIONS(sym::G2ACurveWalk, &BuildDescriptor::unit_2_common_tasks, &g2a_curve_tasks::G2ACurveWalk,
                        &unit2_pattern_tasks::PatternWalkTask<false>, &unit2_pattern_tasks::PatternWalkTask<true>);
XRT_GUEST_ROUTINE(sym::G2ACurveSweepStarter, g2a_curve_tasks::G2ACurveSweepStarter);
ORVANE_ROUTINE_VERSIONS(sym::G2ACurveSweep, &BuildDescriptor::unit_2_common_tasks, &g2a_curve_tasks::G2ACurveSweep,
                        &unit2_pattern_tasks::PatternWalkAimedTask, &unit2_pattern_tasks::PatternWalkAimedTask);
// The libraries of the common build's sub-tasks lay the curve volley in the
// mines' place, whatever the player-state byte.
ORVANE_ROUTINE_VERSIONS(sym::G2ACurveMinesStarter, &BuildDescriptor::unit2a_common_tasks,
                        &g2a_curve_tasks::G2ACurveMinesStarter, &CompositeUnit2ACurveVolleyStarter);
ORVANE_ROUTINE_VERSIONS(sym::G2ACurveMines, &BuildDescriptor::unit2a_common_tasks, &g2a_curve_tasks::G2ACurveMines,
                        &CompositeUnit2ACurveVolleyTask);

}  // namespace orvane::module
