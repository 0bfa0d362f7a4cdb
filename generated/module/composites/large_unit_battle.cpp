// The large unit's two tasks from its birth: the battle phase, which waits
// until the unit is ready, starts its battle behaviour and side objects and
// then the attack pattern of its variant; and the time limit, after which
// the unit ends all its tasks and leaves unbeaten.
#include <cstddef>
#include <iterator>

#include "generated/module/effects/burst_records.h"
#include "generated/module/enemies/assembly_frame.h"
#include "generated/module/enemies/timed_twin_core.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace large_unit_battle {

using xrt::kit::AddWrap;

struct BattlePhaseRecord {
  be<int32_t> state;
  be<int32_t> countdown;
  be<uint32_t> fade_task;  // the handle of the task started in the 20-record pool
};
XRT_CHECK_SIZE(BattlePhaseRecord, 12);

enum BattlePhaseState : int32_t { kWaiting = 0, kBehaviourStarted = 1, kSidesAttached = 10, kPatternDue = 20 };

constexpr int32_t kBattleFrames = 1200;
constexpr int32_t kLeavingMode = 16;
constexpr uint32_t kBehaviourPriority = 30;
constexpr uint32_t kUnitOutlasted = 2;
// The leaving move: its kind and the point it heads for (120.0, 520.0).
constexpr int32_t kLeavingMove[] = {4, 0x780000, 0x2080000};

// The attack patterns of the three variants.
constexpr CodeSymbol kPatterns[] = {sym::StartSwayPhaseA, sym::StartSwayPhaseC, sym::StartSwayPhaseB};

}  // namespace large_unit_battle
}  // namespace

uint32_t BattleTimeLimitTask(GuestContext& c, gp<ObjectRecord> object, uint32_t, uint32_t, uint32_t) {
  using namespace large_unit_battle;
  const gp<TimedCoreWork> work(object->work_address.get());
  const gp<TimedCoreLateWords> late = TimedCoreLate(work);
  late->clock = AddWrap(late->clock.get(), 1);
  if (late->clock.get() < kBattleFrames) return 1;
  // Every task of the unit ends, this one among them; the rest of this run
  // only touches the unit's own words.
  const uint32_t manager = work->task_manager.get();
  c.Call(sym::KillAllTasks30, manager);
  c.Call(sym::KillAllTasks5, manager);
  c.Call(sym::KillAllTasks20, manager);
  work->word_20 = kLeavingMode;
  WithParameterBlock(
      c, kTaskParameterBytes,
      [&](gp<be<int32_t>> p) {
        for (uint32_t i = 0; i < std::size(kLeavingMove); ++i) p[i] = kLeavingMove[i];
      },
      [&](gp<be<int32_t>> p) {
        return c.Call<uint32_t>(sym::InitMainTaskRecord, manager, c.Address(sym::G2BMoveStarter), p.address());
      });
  Word(c, sym::SpawnVetoWord) = 0;
  Word(c, sym::ThirdHoldWord) = 0;
  Word(c, sym::BreakUpSignal) = kUnitOutlasted;
  late->time_up = 1;
  c.Call(sym::UnitAccessorA, object.address(), 0u);
  HoldEndFlag(c) = 0;
  return 1;
}

uint32_t StartBattleTimeLimitTask(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle,
                                  uint32_t) {
  return TaskRun(c, object.address(), manager, handle, TaskPool::k5).SwitchTo(sym::BattleTimeLimitTask);
}

uint32_t BattlePhaseTask(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle, uint32_t) {
  using namespace large_unit_battle;
  const TaskRun run(c, object.address(), manager, handle, TaskPool::k5);
  return RunWorker<BattlePhaseRecord>(run, [&](gp<BattlePhaseRecord> r) -> uint32_t {
    const gp<TimedCoreWork> work(object->work_address.get());
    switch (r->state.get()) {
      case kWaiting: {
        if (work->ready.get() == 0) return 1;
        if (!CountDown(r->countdown)) return 1;
        Word(c, sym::SpawnVetoWord) = 2;
        Word(c, sym::ThirdHoldWord) = 1;
        const uint32_t body = work.address() + offsetof(TimedCoreWork, blocks) + offsetof(TwinBlock, colour);
        const uint32_t behaviour = WithParameterBlock(
            c, kTaskParameterBytes, [&](gp<be<int32_t>> p) { p[0] = static_cast<int32_t>(body); },
            [&](gp<be<int32_t>> p) {
              return c.Call<uint32_t>(sym::CreatePriorityTask, manager, kBehaviourPriority,
                                      c.Address(sym::PriorityControllerA), p.address());
            });
        // The behaviour task is the unit's type-3 sprite assembly: its handle
        // goes to that type's base word of the assembly handle table, where
        // the type's run-state accessor finds it.
        AssemblyHandleWord(c, kAssembly3BaseHandle) = behaviour;
        c.Call(sym::SetOwnTaskStateE, manager, 1u);
        r->fade_task = 0;
        r->countdown = 0;
        r->state = kBehaviourStarted;
        return 1;
      }
      case kBehaviourStarted:
        if (r->countdown.get() == 0) {
          r->fade_task = c.Call<uint32_t>(sym::StartTask20, manager, c.Address(sym::StartFadingControllerA), 0u);
          c.Call(sym::UnitAccessorA, object.address(), 1u);
          c.Call(sym::TimedCoreAddAttachments, object.address());
          r->countdown = 0;
          r->state = kSidesAttached;
        } else if (r->countdown.get() > 0) {
          r->countdown = r->countdown.get() - 1;
          if (r->countdown.get() <= 0) r->countdown = 0;
        }
        return 1;
      case kSidesAttached:
        if (CountDown(r->countdown)) {
          r->countdown = 0;
          r->state = kPatternDue;
        }
        return 1;
      case kPatternDue: {
        const uint32_t variant = work->mode.get();
        if (variant < std::size(kPatterns)) {
          c.Call(sym::StartTask5, manager, c.Address(kPatterns[variant]), 0u);
        }
        return run.End();
      }
      default:
        return 1;
    }
  });
}

uint32_t StartBattlePhaseTask(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle, uint32_t) {
  using namespace large_unit_battle;
  // Without task memory the phase has nowhere to keep its state: the task
  // ends and writes nothing.
  return StartWorker<BattlePhaseRecord>(TaskRun(c, object.address(), manager, handle, TaskPool::k5),
                                        sym::BattlePhaseTask, [](gp<BattlePhaseRecord> r) {
                                          r->state = kWaiting;
                                          r->countdown = 0;
                                        });
}

XRT_GUEST_ROUTINE(sym::BattleTimeLimitTask, BattleTimeLimitTask);
XRT_GUEST_ROUTINE(sym::StartBattleTimeLimitTask, StartBattleTimeLimitTask);
XRT_GUEST_ROUTINE(sym::BattlePhaseTask, BattlePhaseTask);
XRT_GUEST_ROUTINE(sym::StartBattlePhaseTask, StartBattlePhaseTask);

}  // namespace orvane::module
