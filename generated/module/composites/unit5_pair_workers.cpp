// The group-5 boss's paired sub-tasks as the common build has them: the
// swinging pair (two bullets that start 54 units off the aim and swing
// across it) with its starter, the twin-muzzle aimed pair (each muzzle keeps the aim it took
// at the first shot) with its starter, and the mirror point stream (bullet
// pairs from mirrored points of the game's point table on an aim that
// follows the player slowly, opened once the attack sequence raises its
// flag). Their shots are queued from the pool directly, held only by the
// no-fire word; the player-state byte is never read.

#include "generated/module/composites/unit5_pair_workers.h"

#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/boss_patterns.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/composites/unit5_gun_fans.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace unit5_pair_workers {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// ---- the two aimed pairs ------------------------------------------------------

struct SwingingPairBlock {
  SubTaskSchedule schedule;
  be<int32_t> left_angle;   // +24
  be<int32_t> right_angle;  // +28
  be<int32_t> unread_32;    // a random bit
  be<int32_t> unread_36;
  be<int32_t> unset_40;
  be<int32_t> kind;         // +44
  be<int32_t> speed;        // +48: the right bullet flies at this - 4
  be<int32_t> start_speed;  // +52
};
XRT_CHECK_OFFSET(SwingingPairBlock, left_angle, 24);
XRT_CHECK_OFFSET(SwingingPairBlock, kind, 44);
XRT_CHECK_SIZE(SwingingPairBlock, 56);

struct TwinMuzzleAimedPairBlock {
  SubTaskSchedule schedule;
  be<int32_t> left_angle;   // +24
  be<int32_t> right_angle;  // +28
  be<int32_t> unread_32;    // parameter word 3
  be<int32_t> unread_36;    // a random bit
  be<int32_t> unread_40;    // 256
  be<int32_t> unread_44;    // parameter word 1
  be<int32_t> unset_48;
  be<int32_t> kind;         // +52
  be<int32_t> speed;        // +56: both bullets
  be<int32_t> start_speed;  // +60
};
XRT_CHECK_OFFSET(TwinMuzzleAimedPairBlock, left_angle, 24);
XRT_CHECK_OFFSET(TwinMuzzleAimedPairBlock, kind, 52);
XRT_CHECK_SIZE(TwinMuzzleAimedPairBlock, 64);

// How a pair places, aims and moves its two bullets.
struct PairRules {
  int32_t muzzle_out, muzzle_up;
  int32_t first_off;    // the right bullet starts this far below its aim, the left one above
  uint32_t turn;        // turned toward the fresh aim by this much a shot (0: kept)
  int32_t swing;        // after a shot the right bullet moves up by this, the left one down
  int32_t right_slower; // taken off the right bullet's speed
};
constexpr PairRules kSwingingPair{12 * kUnit, 28 * kUnit, 54, 2, 18, 4};
constexpr PairRules kTwinMuzzlePair{64 * kUnit, 68 * kUnit, 0, 0, 0, 0};

// One muzzle's shot: aims from it, places the bullet's angle on the first
// shot, turns it, fires (unless fire is held) and swings it.
void PairShot(GuestContext& c, gp<ObjectRecord> owner, const PairRules& rules, be<int32_t>& angle, bool first,
              int32_t x, int32_t y, int32_t kind, int32_t speed, int32_t side) {
  const uint32_t aim = SubTaskAim(c, owner, x, y);
  if (first) angle = AddWrap(static_cast<int32_t>(aim), MulWrap(-side, rules.first_off));
  if (rules.turn != 0) angle = TurnSubTaskAngle(c, aim, angle.get(), rules.turn);
  if (!PoolNoFire(c)) TakeOwnedPoolShot(c, owner.address(), {kind, x, y, speed, angle.get()});
  angle = AddWrap(angle.get(), MulWrap(side, rules.swing));
}

template <typename Block>
uint32_t PairFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, Block& b, be<int32_t>& speed,
                   const PairRules& rules) {
  if (ScheduleWaits(b.schedule, [&] { speed = b.start_speed.get(); })) return 1;
  if (!SubTaskStepDue(b.schedule, b.schedule.step_interval.get())) return 1;
  const int32_t v = speed.get();
  const bool first = b.schedule.steps_left.get() == b.schedule.steps.get();
  const G2COrigin at = BossLaunchPoint(owner);
  const int32_t y = SubWrap(at.y, rules.muzzle_up);
  PairShot(c, owner, rules, b.right_angle, first, AddWrap(at.x, rules.muzzle_out), y, b.kind.get(),
           SubWrap(v, rules.right_slower), 1);
  PairShot(c, owner, rules, b.left_angle, first, SubWrap(at.x, rules.muzzle_out), y, b.kind.get(), v, -1);
  b.schedule.steps_left = SubWrap(b.schedule.steps_left.get(), 1);
  if (b.schedule.steps_left.get() <= 0) return run.End();
  return 1;
}

uint32_t TwinMuzzleAimedPairWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<TwinMuzzleAimedPairBlock>(run, [&](gp<TwinMuzzleAimedPairBlock> block) {
    return PairFrame(c, owner, run, *block, block->speed, kTwinMuzzlePair);
  });
}

uint32_t TwinMuzzleAimedPairStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    gp<be<int32_t>> params) {
  return StartSubTask<TwinMuzzleAimedPairBlock>(
      c, owner, manager, handle, sym::TwinFixedAimWorker, [&](gp<TwinMuzzleAimedPairBlock> block) {
        TwinMuzzleAimedPairBlock& b = *block;
        FillSubTaskCounters(b.schedule, 128, params[2].get(), params[0].get());
        b.unread_32 = params[3].get();
        b.unread_36 = static_cast<int32_t>(SubTaskRandomBit(c));
        b.unread_40 = 256;
        b.unread_44 = params[1].get();
        b.kind = 40;
        b.speed = -2;
        b.start_speed = -2;
      });
}

// ---- the mirror point stream --------------------------------------------------

struct MirrorPointStreamBlock {
  SubTaskSchedule schedule;  // +16 is set once from +20 and then only tells it isn't waiting
  be<int32_t> first_point;   // +24: i, 0..3
  be<int32_t> second_point;  // +28: j, 0..3
  be<int32_t> steps;         // +32: volleys on odd steps
  be<int32_t> spread;        // +36: +1 a step while the flag is up, at most 32
  uint8_t unset_40[8];
  be<int32_t> tracked_aim;   // +48: turned toward the fresh aim by 1 a step
  be<int32_t> unset_52;
  be<int32_t> unread_56;
  be<int32_t> speed;         // +60
  be<int32_t> start_speed;   // +64
};
XRT_CHECK_OFFSET(MirrorPointStreamBlock, first_point, 24);
XRT_CHECK_OFFSET(MirrorPointStreamBlock, spread, 36);
XRT_CHECK_OFFSET(MirrorPointStreamBlock, tracked_aim, 48);
XRT_CHECK_OFFSET(MirrorPointStreamBlock, speed, 60);
XRT_CHECK_SIZE(MirrorPointStreamBlock, 68);

// The base worker's two tables of the game: four (dx, dy) byte pairs in
// whole units (MirrorSpiralOffsets), and the four angle offsets
// (MirrorSpiralDirections).
struct MirrorPoint {
  int8_t dx, dy;
};
XRT_CHECK_SIZE(MirrorPoint, 2);

constexpr int32_t kMirrorAimUp = 40 * kUnit;
constexpr int32_t kMirrorKind = 19;
constexpr int32_t kWidestSpread = 32;

}  // namespace unit5_pair_workers
}  // namespace

uint32_t MirrorPointStreamWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>>) {
  using namespace unit5_pair_workers;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<MirrorPointStreamBlock>(run, [&](gp<MirrorPointStreamBlock> block) -> uint32_t {
    MirrorPointStreamBlock& b = *block;
    if (ScheduleWaits(b.schedule, [&] { b.speed = b.start_speed.get(); })) return 1;
    if (!SubTaskStepDue(b.schedule, b.schedule.step_interval.get())) return 1;

    const G2COrigin at = BossLaunchPoint(owner);
    const uint32_t aim = SubTaskAim(c, owner, at.x, SubWrap(at.y, kMirrorAimUp));
    const int32_t tracked = TurnSubTaskAngle(c, aim, b.tracked_aim.get(), 1);
    b.tracked_aim = tracked;

    if ((b.steps.get() & 1) != 0) {
      const gp<MirrorPoint> points = c.Data<MirrorPoint>(sym::MirrorSpiralOffsets);
      const gp<be<int32_t>> angle_offsets = c.Data<be<int32_t>>(sym::MirrorSpiralDirections);
      const bool held = PoolNoFire(c);
      const uint32_t i = static_cast<uint32_t>(b.first_point.get()) & 3;
      if (!held) {
        const int32_t angle = SubWrap(AddWrap(tracked, b.spread.get()), angle_offsets[i].get());
        TakeOwnedPoolShot(c, owner.address(),
                          {kMirrorKind, AddWrap(at.x, points[i].dx * kUnit), AddWrap(at.y, points[i].dy * kUnit),
                           b.speed.get(), angle});
      }
      b.first_point = (b.first_point.get() + 1) & 3;
      const uint32_t j = static_cast<uint32_t>(b.second_point.get()) & 3;
      if (!held) {
        const int32_t angle = SubWrap(AddWrap(tracked, angle_offsets[j].get()), b.spread.get());
        TakeOwnedPoolShot(c, owner.address(),
                          {kMirrorKind, SubWrap(at.x, points[j].dx * kUnit), AddWrap(at.y, points[j].dy * kUnit),
                           b.speed.get(), angle});
      }
      b.second_point = (b.second_point.get() + 1) & 3;
    }
    const uint32_t flag = gp<be<uint32_t>>(owner->work_address + Build().mirror_stream_spread_flag)->get();
    if (flag != 0 && b.spread.get() < kWidestSpread) b.spread = AddWrap(b.spread.get(), 1);
    b.steps = AddWrap(b.steps.get(), 1);
    return 1;
  });
}

// The mirror point stream's start: the set byte's step and its four-volley
// wave (the worker only ever uses the wave's first word).
uint32_t MirrorPointStreamStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>>) {
  using namespace unit5_pair_workers;
  return StartSubTask<MirrorPointStreamBlock>(c, owner, manager, handle, sym::MirrorPointStreamWorker,
                                              [&](gp<MirrorPointStreamBlock> block) {
                                                MirrorPointStreamBlock& b = *block;
                                                FillSubTaskCounters(b.schedule, 96, 1, 4);
                                                b.first_point = 0;
                                                b.second_point = 0;
                                                b.steps = static_cast<int32_t>(SubTaskRandomBit(c));
                                                b.spread = 0;
                                                b.tracked_aim = 256;
                                                b.unread_56 = 46;
                                                b.speed = -2;
                                                b.start_speed = -2;
                                              });
}

// The swinging pair: two bullets that start 54 units outside the aim and
// swing across it, turned back toward it by 2 a shot. Its speed words start
// at -3, as the pair's own block has them, although the fourth character's
// starter (which starts them at 0) is said to write what this one writes.
uint32_t SwingingPairStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>> params) {
  using namespace unit5_pair_workers;
  return StartSubTask<SwingingPairBlock>(c, owner, manager, handle, sym::SwingingPairWorker,
                                         [&](gp<SwingingPairBlock> block) {
                                           SwingingPairBlock& b = *block;
                                           FillSubTaskCounters(b.schedule, 128, 3, params[0].get());
                                           b.unread_32 = static_cast<int32_t>(SubTaskRandomBit(c));
                                           b.unread_36 = 256;
                                           b.kind = 58;
                                           b.speed = -3;
                                           b.start_speed = -3;
                                         });
}

uint32_t SwingingPairWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>>) {
  using namespace unit5_pair_workers;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<SwingingPairBlock>(run, [&](gp<SwingingPairBlock> block) {
    return PairFrame(c, owner, run, *block, block->speed, kSwingingPair);
  });
}

// The twin-muzzle aimed pair of the seven common libraries: the final
// phase's volley, which the base library fires as its twin fixed aim (the
// boss's pattern of the same name in the base library is another routine,
// whose common form is the paired-gun fans).
uint32_t CommonTwinMuzzleAimedPairStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                          gp<be<int32_t>> params) {
  return unit5_pair_workers::TwinMuzzleAimedPairStarter(c, owner, manager, handle, params);
}
uint32_t CommonTwinMuzzleAimedPairWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                         gp<be<int32_t>> params) {
  return unit5_pair_workers::TwinMuzzleAimedPairWorker(c, owner, manager, handle, params);
}

}  // namespace orvane::module
