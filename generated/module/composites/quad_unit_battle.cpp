// The four-part unit's two tasks from its birth, on its 5-record pool: the
// battle start (wait for the unit to be ready, send the body to its battle
// place, start its battle behaviour and the attack pattern of its variant)
// and the time limit (after 900 frames the unit withdraws unbeaten).

#include "generated/module/composites/part_layout_a.h"
#include "generated/module/composites/quad_unit.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace quad_unit_battle {

using xrt::kit::AddWrap;

gp<UnitCCoreWork> WorkOf(gp<ObjectRecord> object) { return gp<UnitCCoreWork>(object->work_address.get()); }

constexpr int32_t kBattleMode = 4;    // the unit's mode word while it fights and as it leaves
constexpr uint32_t kBattleWord = 2;   // the battle-phase word while the unit fights
constexpr int32_t kMoveSpeedClass = 1;
constexpr int32_t kBattleX = 0x780000, kBattleY = 0x1000000;  // (120.0, 256.0)
constexpr int32_t kLeaveX = 0x780000, kLeaveY = 0x2400000;    // (120.0, 576.0)

// Moves the body toward (x, y) through the unit's main task.
void MoveBodyTo(GuestContext& c, uint32_t manager, int32_t x, int32_t y) {
  WithParameterBlock(
      c, kTaskParameterBytes,
      [&](gp<be<int32_t>> words) {
        words[0] = kMoveSpeedClass;
        words[1] = x;
        words[2] = y;
      },
      [&](gp<be<int32_t>> words) {
        return c.Call<uint32_t>(sym::InitMainTaskRecord, manager, c.Address(sym::QuadPartBodyMove), words);
      });
}

// ---- the time limit -----------------------------------------------------------

constexpr int32_t kTimeLimitFrames = 900;
// The unit's withdrawal tasks on the 20-pool, started in this order.
constexpr CodeSymbol kWithdrawTasks[] = {sym::QuadPartWithdrawTaskA, sym::QuadPartWithdrawTaskB,
                                         sym::QuadPartWithdrawTaskC, sym::QuadPartWithdrawTaskD,
                                         sym::QuadPartWithdrawTaskE};
constexpr uint32_t kTimedOut = 2;

uint32_t StartQuadPartTimeLimit(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle,
                                uint32_t) {
  const TaskRun run(c, object.address(), manager, handle, TaskPool::k5);
  return StartWorker<QuadPartTimeLimitRecord>(run, sym::QuadPartTimeLimitTask,
                                              [](gp<QuadPartTimeLimitRecord> r) { r->frames = 0; });
}

uint32_t QuadPartTimeLimitTask(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle,
                               uint32_t) {
  const TaskRun run(c, object.address(), manager, handle, TaskPool::k5);
  return RunWorker<QuadPartTimeLimitRecord>(run, [&](gp<QuadPartTimeLimitRecord> r) -> uint32_t {
    r->frames = AddWrap(r->frames.get(), 1);
    if (r->frames.get() < kTimeLimitFrames) return 1;

    // Every task of the unit ends, this one among them (its block is gone
    // from here on).
    UnitCCoreWork& w = *WorkOf(object);
    const uint32_t unit_manager = w.task_manager.get();
    c.Call<uint32_t>(sym::KillAllTasks30, unit_manager);
    c.Call<uint32_t>(sym::KillAllTasks5, unit_manager);
    c.Call<uint32_t>(sym::KillAllTasks20, unit_manager);
    for (CodeSymbol task : kWithdrawTasks) c.Call<uint32_t>(sym::StartTask20, manager, c.Address(task), 0u);

    w.end_task_started = kTimedOut;
    w.speed = kBattleMode;
    MoveBodyTo(c, manager, kLeaveX, kLeaveY);
    w.dying = 1;  // hits no longer count
    Word(c, sym::SpawnVetoWord) = 0;
    HoldEndFlag(c) = 0;
    return 1;
  });
}

// ---- the battle start ---------------------------------------------------------

enum BattleState : int32_t { kWaitForReady = 0, kBattleTask = 10, kAttack = 20 };
constexpr uint32_t kBehaviourPriority = 30;
// The attack patterns of variants 0, 1 and 2.
constexpr CodeSymbol kAttackPatterns[] = {sym::QuadPartAttackPattern0, sym::QuadPartAttackPattern1,
                                          sym::QuadPartAttackPattern2};

uint32_t StartQuadPartBattlePhase(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle,
                                  uint32_t) {
  const TaskRun run(c, object.address(), manager, handle, TaskPool::k5);
  return StartWorker<QuadPartBattlePhaseRecord>(run, sym::QuadPartBattlePhaseTask,
                                                [&](gp<QuadPartBattlePhaseRecord> r) {
                                                  r->state = kWaitForReady;
                                                  r->word_8 = 0;
                                                  // Two generator steps, one bit of each.
                                                  r->bits[0] = (AdvanceRandomSeed(c) >> 16) & 1;
                                                  r->bits[1] = (AdvanceRandomSeed(c) >> 16) & 1;
                                                });
}

void BeginBattle(GuestContext& c, uint32_t manager, QuadPartBattlePhaseRecord& r, gp<UnitCCoreWork> work) {
  work->speed = kBattleMode;
  Word(c, sym::SpawnVetoWord) = kBattleWord;
  // A body already on its way to the battle place keeps its course.
  RestartMotion(c, gp<TaskManager>(manager), sym::QuadPartBodyMove, [&](gp<be<int32_t>> words) {
    words[0] = kMoveSpeedClass;
    words[1] = kBattleX;
    words[2] = kBattleY;
  });
  const uint32_t behaviour = WithParameterBlock(
      c, kTaskParameterBytes,
      [&](gp<be<int32_t>> words) {
        words[0] = static_cast<int32_t>(work.address() + static_cast<uint32_t>(offsetof(UnitCCoreWork, tint)));
        words[1] = 0;
      },
      [&](gp<be<int32_t>> words) {
        return c.Call<uint32_t>(sym::CreatePriorityTask, manager, kBehaviourPriority, c.Address(sym::DrawMirroredBody),
                                words);
      });
  Word(c, sym::MirroredBodyDrawHandle) = behaviour;
  r.state = kBattleTask;
}

uint32_t QuadPartBattlePhaseTask(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle,
                                 uint32_t) {
  const TaskRun run(c, object.address(), manager, handle, TaskPool::k5);
  return RunWorker<QuadPartBattlePhaseRecord>(run, [&](gp<QuadPartBattlePhaseRecord> block) -> uint32_t {
    QuadPartBattlePhaseRecord& r = *block;
    const gp<UnitCCoreWork> work = WorkOf(object);
    switch (r.state.get()) {
      case kWaitForReady:
        if (work->ready.get() != 0) BeginBattle(c, manager, r, work);
        return 1;
      case kBattleTask:
        r.battle_task = c.Call<uint32_t>(sym::StartTask20, manager, c.Address(sym::QuadPartBattleTask), 0u);
        c.Call(sym::SetQuadPartLinkWord, object, 1u);
        r.state = kAttack;
        return 1;
      case kAttack: {
        // Only the three known variants have an attack pattern.
        const uint32_t variant = work->mode.get();
        if (variant < std::size(kAttackPatterns)) {
          c.Call<uint32_t>(sym::StartTask5, manager, c.Address(kAttackPatterns[variant]), 0u);
        }
        run.End();
        return 0;
      }
      default:
        return 1;
    }
  });
}

}  // namespace quad_unit_battle
}  // namespace

XRT_GUEST_ROUTINE(sym::QuadPartTimeLimitTask, quad_unit_battle::QuadPartTimeLimitTask);
XRT_GUEST_ROUTINE(sym::StartQuadPartTimeLimit, quad_unit_battle::StartQuadPartTimeLimit);
XRT_GUEST_ROUTINE(sym::QuadPartBattlePhaseTask, quad_unit_battle::QuadPartBattlePhaseTask);
XRT_GUEST_ROUTINE(sym::StartQuadPartBattlePhase, quad_unit_battle::StartQuadPartBattlePhase);

}  // namespace orvane::module
