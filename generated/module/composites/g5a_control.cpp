// Composite enemy G5A's controller and time-out task. The controller sets up
// the body's drawing, brings the unit in, starts its flash (the tinted
// picture D's creator, tasks/orbit_tasks.cpp) and hands over to the attack
// sequencer of the unit's mode; the time-out task sends the unit away once
// its pools have run 1,500 frames.
#include <cstddef>
#include <iterator>

#include "generated/module/composites/g5a.h"
#include "generated/module/composites/part_layout_a.h"
#include "generated/module/enemies/assembly_frame.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g5a_control {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

// Runs the unit's life up to the attack sequencer as a state machine, with a separate time-out
// task beside it in pool 5. The starter zeroes state and countdown, so the first controller call
// already does the set-up; each step then writes the next state itself, and the hand-over ends the
// task. SetUp leaves a task handle that Enter polls. Both tasks meet in the unit's work area, and
// the veto word, hold flag and shown word that SetUp and Enter raise are put back by the time-out
// task.
struct ControllerBlock {
  be<int32_t> state;  // 0, 1, 10, 20
  // Put back to 0 at each step change, because RanOut leaves it at -1.
  be<int32_t> countdown;
  // Holds the entry move's handle while Enter waits; Enter then overwrites it with the flash
  // task's handle.
  be<uint32_t> entry_task;  // the 20-pool task waited for
};
XRT_CHECK_SIZE(ControllerBlock, 12);

enum State : int32_t { kSetUp = 0, kEnter = 1, kSettle = 10, kHandOver = 20 };

constexpr uint32_t kDrawPriority = 30;
constexpr int32_t kTimeOutFrames = 1500;
constexpr int32_t kLeaveSpeed = 16;

// Counts down first and tests for below zero, so a countdown of n runs out on call n + 1: from 2
// the calls leave 1, 0 and -1, and the third returns true. From 0 the very first call does.
bool RanOut(be<int32_t>& countdown) {
  countdown = SubWrap(countdown.get(), 1);
  return countdown.get() < 0;
}

// Shows or hides both body records; a record the full sprite list refused
// has no entry.
void ShowBodies(CompositeEnemyG5AWorkArea& w, uint32_t shown) {
  constexpr uint32_t kShownWord = 2;  // the entry's +8 word
  // Index 2 of 4-byte words is byte offset 8. The null test matters because the write goes
  // straight through the entry's address.
  for (const CompositeEnemyG5ABody& body : w.bodies)
    if (body.sprite_entry.get() != 0) gp<be<uint32_t>>(body.sprite_entry.get())[kShownWord] = shown;
}

void SetUp(GuestContext& c, gp<TaskManager> manager, gp<CompositeEnemyG5AWorkArea> work, ControllerBlock& b) {
  if (!RanOut(b.countdown)) return;
  Word(c, sym::SpawnVetoWord) = 2;
  // Guest address of the first body's colour: the work area's address plus both offsets. The
  // drawing task gets the address, not the colour, through word 0 of the parameter block.
  const uint32_t colour = work.address() + static_cast<uint32_t>(offsetof(CompositeEnemyG5AWorkArea, bodies) +
                                                                 offsetof(CompositeEnemyG5ABody, colour));
  // The body's drawing task is the unit's type-1 sprite assembly: its handle
  // goes to that type's base word of the assembly handle table, where the
  // run-state accessors look for it.
  AssemblyHandleWord(c, kAssembly1BaseHandle) = WithParameterBlock(
      c, kTaskParameterBytes, [&](gp<be<int32_t>> block) { block[0] = static_cast<int32_t>(colour); },
      [&](gp<be<int32_t>> block) {
        return c.Call<uint32_t>(sym::CreatePriorityTask, manager, kDrawPriority, c.Address(sym::UnitDrawTaskC), block);
      });
  // Stays at 1 until the defeat sequence's FlashHeld sets it to 0.
  c.Call(sym::SetOwnTaskStateC, work->manager.get(), 1u);
  // The handle must be stored before the state moves on, as Enter's wait depends on it.
  b.entry_task = c.Call<uint32_t>(sym::StartTask20, manager, c.Address(sym::StartUnitEntryMove), 0u);
  ReinstallLayout(c, manager, sym::InstallMoverA);
  b.countdown = 0;
  b.state = kEnter;
}

void Enter(GuestContext& c, gp<TaskManager> manager, CompositeEnemyG5AWorkArea& w, ControllerBlock& b) {
  if (b.countdown.get() > 0) {
    b.countdown = b.countdown.get() - 1;
    return;
  }
  // Polled on each call while the entry move runs; the bodies are shown and the flash started only
  // once it has ended.
  if (c.Call<uint32_t>(sym::HasRunningTask20, manager, b.entry_task.get()) != 0) return;
  b.entry_task = c.Call<uint32_t>(sym::StartTask20, manager, c.Address(sym::StartUnitFlashFade), 0u);
  ShowBodies(w, 1);
  // Lowered again by whichever comes first, the time-out or the start of the defeat sequence.
  HoldEndFlag(c) = 1;
  // With 0 here kSettle runs out on its first call, so the sequencer starts on the call after that
  // one.
  b.countdown = 0;
  b.state = kSettle;
}

uint32_t HandOver(const TaskRun& run, const CompositeEnemyG5AWorkArea& w) {
  static constexpr CodeSymbol kSequencers[] = {sym::StartAttackSequencerMode0, sym::StartAttackSequencerMode1,
                                               sym::StartAttackSequencerMode2};
  // The cast to unsigned lets one comparison reject both ends: a mode of -1 becomes 0xFFFFFFFF and
  // fails the test, as does 3. No sequencer starts then, yet the controller still ends.
  const uint32_t mode = static_cast<uint32_t>(w.mode.get());
  if (mode < std::size(kSequencers))
    run.c().Call<uint32_t>(sym::StartTask5, run.manager(), run.c().Address(kSequencers[mode]), 0u);
  return run.End();
}

}  // namespace g5a_control
}  // namespace

uint32_t StartCompositeEnemyG5AController(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  using namespace g5a_control;
  return StartWorker<ControllerBlock>(TaskRun(c, object, manager, handle, TaskPool::k5),
                                      sym::CompositeEnemyG5AController, [](gp<ControllerBlock> b) {
                                        b->state = kSetUp;
                                        b->countdown = 0;
                                      });
}

uint32_t CompositeEnemyG5AController(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  using namespace g5a_control;
  const TaskRun run(c, object, manager, handle, TaskPool::k5);
  const gp<CompositeEnemyG5AWorkArea> work = CompositeEnemyG5AOf(gp<ObjectRecord>(object));
  return RunWorker<ControllerBlock>(run, [&](gp<ControllerBlock> b) -> uint32_t {
    switch (b->state.get()) {
      case kSetUp:
        SetUp(c, gp<TaskManager>(manager), work, *b);
        break;
      case kEnter:
        Enter(c, gp<TaskManager>(manager), *work, *b);
        break;
      case kSettle:
        if (RanOut(b->countdown)) {
          b->countdown = 0;
          b->state = kHandOver;
        }
        break;
      case kHandOver:
        return HandOver(run, *work);
      // An unknown state does nothing and stays as it is.
      default:
        break;
    }
    return 1;
  });
}

uint32_t StartCompositeEnemyG5ATimeoutTask(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return TaskRun(c, object, manager, handle, TaskPool::k5).SwitchTo(sym::CompositeEnemyG5ATimeoutTask);
}

uint32_t CompositeEnemyG5ATimeoutTask(GuestContext& c, uint32_t object, uint32_t, uint32_t) {
  using namespace g5a_control;
  CompositeEnemyG5AWorkArea& w = *CompositeEnemyG5AOf(gp<ObjectRecord>(object));
  // The count lives in the work area, not in a block of this task.
  w.frames = AddWrap(w.frames.get(), 1);
  // A stored count of 1,499 still returns here; the next call stores 1,500 and goes on to the
  // departure.
  if (w.frames.get() < kTimeOutFrames) return 1;
  // Read once up front, since every kill and start below needs it.
  const uint32_t manager = w.manager.get();
  // Ends this task too; the run goes on to its end.
  c.Call(sym::KillAllTasks30, manager);
  c.Call(sym::KillAllTasks5, manager);
  // The pools are emptied before anything new is started: the two animation tasks below go into
  // pool 20 and would be ended too if this came after them.
  c.Call(sym::KillAllTasks20, manager);
  // SpawnPartDebrisG5A links debris to the attacker only while this word equals kG5ADebrisLinked.
  w.debris_target = kG5ADebrisTimedOut;
  c.Call(sym::StartTask20, manager, c.Address(sym::StartPartModeAnimB), 0u);
  c.Call(sym::StartTask20, manager, c.Address(sym::StartPartModeAnimA), 0u);
  w.speed = kLeaveSpeed;
  WithParameterBlock(
      c, kTaskParameterBytes,
      [](gp<be<int32_t>> block) {
        block[0] = 4;
        // Coordinates carry 16 fraction bits: 120 * 65536 = 0x780000, and 520 * 65536 = 0x2080000.
        block[1] = 0x780000;   // 120.0
        block[2] = 0x2080000;  // 520.0
      },
      [&](gp<be<int32_t>> block) {
        return c.Call<uint32_t>(sym::InitMainTaskRecord, manager, c.Address(sym::StartLeaveTowardPoint), block);
      });
  w.timed_out = 1;
  // The defeat sequence's start writes 1 to the same word, so the value tells a time-out from a
  // defeat.
  Word(c, sym::BreakUpSignal) = 2;
  // Clears the 2 that SetUp wrote; on the defeat path Whitened does this instead.
  Word(c, sym::SpawnVetoWord) = 0;
  ShowBodies(w, 0);
  HoldEndFlag(c) = 0;
  return 1;
}

XRT_GUEST_ROUTINE(sym::StartCompositeEnemyG5AController, StartCompositeEnemyG5AController);
XRT_GUEST_ROUTINE(sym::CompositeEnemyG5AController, CompositeEnemyG5AController);
XRT_GUEST_ROUTINE(sym::StartCompositeEnemyG5ATimeoutTask, StartCompositeEnemyG5ATimeoutTask);
XRT_GUEST_ROUTINE(sym::CompositeEnemyG5ATimeoutTask, CompositeEnemyG5ATimeoutTask);

}  // namespace orvane::module
