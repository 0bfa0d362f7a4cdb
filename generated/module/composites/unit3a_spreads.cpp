// The composite unit 3A's workers that fire from a point above the unit:
// an endless aimed stream scattered at random, the same scattered stream in
// a set number of bursts, bursts of a bullet pair along an aim fixed when
// the burst starts (one bullet a shot in the fourth character's libraries),
// and one aimed bullet an interval until the task is asked to stop. The
// common build fires the set byte's patterns and never reads the byte.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/composites/unit3a_workers.h"
#include "generated/module/enemies/two_block_core.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace unit3a_spreads {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// The scattered streams' block.
struct SpreadBlock {
  be<int32_t> unused_0;
  be<int32_t> pause, pause_reload;  // +4, +8
  be<int32_t> shot, shot_reload;    // +12, +16
  be<int32_t> shots_left;           // +20
  be<int32_t> shots_per_burst;      // +24
  be<int32_t> bursts_left;          // +28
  be<int32_t> aim;                  // +32
  be<int32_t> kind;                 // +36
  be<int32_t> speed;                // +40
  be<int32_t> shot_count;           // +44
  uint8_t unused_48[8];
  be<int32_t> param_a, param_b;  // +56, +60
};
XRT_CHECK_OFFSET(SpreadBlock, bursts_left, 28);
XRT_CHECK_OFFSET(SpreadBlock, shot_count, 44);
XRT_CHECK_OFFSET(SpreadBlock, param_a, 56);
XRT_CHECK_SIZE(SpreadBlock, 64);

// The fixed-aim pair's block.
struct PairBlock {
  be<int32_t> starter_0;
  be<int32_t> pause, pause_reload;  // +4, +8
  be<int32_t> shot, shot_reload;    // +12, +16
  be<int32_t> shots_left;           // +20
  be<int32_t> shots_per_burst;      // +24
  be<int32_t> starter_28;
  be<int32_t> aim;  // +32
  be<int32_t> starter_36;
  be<int32_t> speed;    // +40
  be<int32_t> param;    // +44, the single shot's +18
  be<int32_t> spacing;  // +48
};
XRT_CHECK_OFFSET(PairBlock, aim, 32);
XRT_CHECK_OFFSET(PairBlock, spacing, 48);
XRT_CHECK_SIZE(PairBlock, 52);

// The stoppable stream's block, with a header of its own.
struct StoppableBlock {
  be<int32_t> pause, pause_reload;  // +0, +4
  be<int32_t> shot, shot_reload;    // +8, +12
  be<int32_t> active;               // +16
  be<int32_t> activation;           // +20, copied to +16
  uint8_t starter_24[36];
};
XRT_CHECK_OFFSET(StoppableBlock, active, 16);
XRT_CHECK_SIZE(StoppableBlock, 60);

constexpr int32_t kSpreadRise = 0x400000, kStoppableRise = 0x580000;
constexpr int32_t kPairKind = 52, kStoppableKind = 46, kStoppableSpeed = -32;

struct UnitPoint {
  int32_t x, y;
};
UnitPoint Above(gp<ObjectRecord> owner, int32_t rise) {
  const gp<TwinBlockCoreWork> area(owner->work_address);
  return {area->x.get(), SubWrap(area->y.get(), rise)};
}

// The scattered streams' pause: at its end the shot count starts again and
// the burst is armed. True while pausing.
bool SpreadPause(SpreadBlock& b) {
  if (b.shots_left.get() != 0) return false;
  b.pause = SubWrap(b.pause.get(), 1);
  if (b.pause.get() < 0) {
    b.shot_count = 0;
    b.pause = b.pause_reload.get();
    b.shots_left = b.shots_per_burst.get();
  }
  return true;
}

// The due shot's angle: the aim is taken afresh at a burst's first shot,
// turned at most 1 unit toward the target, then scattered by `step` times
// a draw of -8..8.
int32_t SpreadAngle(GuestContext& c, gp<ObjectRecord> owner, SpreadBlock& b, UnitPoint at, int32_t step) {
  const uint32_t target = SubTaskAim(c, owner, at.x, at.y);
  if (b.shots_left.get() == b.shots_per_burst.get()) b.aim = static_cast<int32_t>(target);
  const int32_t aim = TurnSubTaskAngle(c, target, b.aim.get(), 1);
  b.aim = aim;
  const int32_t r = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 16u));
  return AddWrap(aim, MulWrap(step, SubWrap(r, 8)));
}

bool ShotDue(be<int32_t>& shot, const be<int32_t>& reload) {
  shot = SubWrap(shot.get(), 1);
  if (shot.get() >= 0) return false;
  shot = reload.get();
  return true;
}

}  // namespace unit3a_spreads
}  // namespace

// Never lowers its shots left, so every shot aims afresh; runs until its
// owner ends it.
uint32_t CompositeUnit3ARandomSpreadWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                           uint32_t) {
  using namespace unit3a_spreads;
  return RunWorker<SpreadBlock>(SubTaskRun(c, owner, manager, handle), [&](gp<SpreadBlock> bp) -> uint32_t {
    SpreadBlock& b = *bp;
    if (SpreadPause(b) || !ShotDue(b.shot, b.shot_reload)) return 1;
    const UnitPoint at = Above(owner, kSpreadRise);
    const int32_t angle = SpreadAngle(c, owner, b, at, 3);
    c.Call(sym::FireEnemyBulletAlt, owner.address(), static_cast<uint32_t>(b.kind.get()), at.x, at.y,
           static_cast<uint32_t>(b.speed.get()), static_cast<uint32_t>(angle), static_cast<uint32_t>(b.param_a.get()),
           static_cast<uint32_t>(b.param_b.get()), 9u, 32u, 1u);
    b.shot_count = AddWrap(b.shot_count.get(), 1);
    return 1;
  });
}

// Bursts of a narrower scatter, made here; ends after its last burst.
uint32_t CompositeUnit3ARandomSpreadBurstWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager,
                                                uint32_t handle, uint32_t) {
  using namespace unit3a_spreads;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<SpreadBlock>(run, [&](gp<SpreadBlock> bp) -> uint32_t {
    SpreadBlock& b = *bp;
    if (SpreadPause(b) || !ShotDue(b.shot, b.shot_reload)) return 1;
    const UnitPoint at = Above(owner, kSpreadRise);
    const int32_t angle = SpreadAngle(c, owner, b, at, 2);
    if (!PoolNoFire(c)) {
      Unit3ABullet(c, owner.address(), b.kind.get(), at.x, at.y, b.speed.get(), angle,
                   static_cast<uint16_t>(b.param_a.get()), static_cast<uint16_t>(b.param_b.get()));
    }
    b.shot_count = AddWrap(b.shot_count.get(), 1);
    b.shots_left = SubWrap(b.shots_left.get(), 1);
    if (b.shots_left.get() <= 0) {
      b.shots_left = 0;
      b.bursts_left = SubWrap(b.bursts_left.get(), 1);
      if (b.bursts_left.get() <= 0) run.End();
    }
    return 1;
  });
}

// One burst along the aim of its first shot. The bullets name the object
// that owns the unit's work area.
uint32_t CompositeUnit3AFixedAimPairWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                           uint32_t) {
  using namespace unit3a_spreads;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<PairBlock>(run, [&](gp<PairBlock> bp) -> uint32_t {
    PairBlock& b = *bp;
    if (b.shots_left.get() == 0) {
      b.pause = SubWrap(b.pause.get(), 1);
      if (b.pause.get() < 0) {
        b.pause = b.pause_reload.get();
        b.shots_left = b.shots_per_burst.get();
      }
      return 1;
    }
    if (!ShotDue(b.shot, b.shot_reload)) return 1;
    const UnitPoint at = Above(owner, kSpreadRise);
    const uint32_t target = SubTaskAim(c, owner, at.x, at.y);
    if (b.shots_left.get() == b.shots_per_burst.get()) b.aim = static_cast<int32_t>(target);
    if (!PoolNoFire(c)) {
      const uint32_t unit = gp<TwinBlockCoreWork>(owner->work_address)->object.get();
      const int32_t spacing = b.spacing.get();
      if (Build().unit3a_single_fixed_aim_shot) {
        Unit3ABullet(c, unit, kPairKind, at.x, at.y, b.speed.get(), b.aim.get(), static_cast<uint16_t>(b.param.get()),
                     static_cast<uint16_t>(spacing));
      } else {
        // The pair's own steps give both bullets +18 = 2 and +20 = 2 and 4
        // times the spacing plus 16, held back by the usual no-fire word;
        // a shorter account, given beside the fourth character's version,
        // of a first bullet offset by 8 and a no-fire word read elsewhere
        // is not this routine's, and the routine's own steps hold.
        Unit3ABullet(c, unit, kPairKind, at.x, at.y, b.speed.get(), b.aim.get(), 2,
                     static_cast<uint16_t>(AddWrap(MulWrap(2, spacing), 16)));
        Unit3ABullet(c, unit, kPairKind, at.x, at.y, b.speed.get(), b.aim.get(), 2,
                     static_cast<uint16_t>(AddWrap(MulWrap(4, spacing), 16)));
      }
    }
    b.shots_left = SubWrap(b.shots_left.get(), 1);
    if (b.shots_left.get() <= 0) {
      b.shots_left = 0;
      run.End();
    }
    return 1;
  });
}

// Inactive for one pause, then an aimed bullet every interval, until the
// task's stop word is set: it ends then, before any counter moves.
uint32_t CompositeUnit3AStoppableAimedWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                             uint32_t) {
  using namespace unit3a_spreads;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<StoppableBlock>(run, [&](gp<StoppableBlock> bp) -> uint32_t {
    if (SubTaskStopRequested(run)) {
      run.End();
      return 1;
    }
    StoppableBlock& b = *bp;
    if (b.active.get() == 0) {
      b.pause = SubWrap(b.pause.get(), 1);
      if (b.pause.get() < 0) {
        b.pause = b.pause_reload.get();
        b.active = b.activation.get();
      }
    }
    if (b.active.get() != 0 && ShotDue(b.shot, b.shot_reload)) {
      const UnitPoint at = Above(owner, kStoppableRise);
      const int32_t target = static_cast<int32_t>(SubTaskAim(c, owner, at.x, at.y));
      if (!PoolNoFire(c)) {
        Unit3ABullet(c, owner.address(), kStoppableKind, at.x, at.y, kStoppableSpeed, target, 9, 8);
      }
    }
    return 1;
  });
}

}  // namespace orvane::module
