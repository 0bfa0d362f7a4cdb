// Composite unit B's entry: the unit's layer tasks, motion, first side task
// and attached pair are set up; once the side task has ended and the motion
// has come to its fighting stage the unit is armed and hands over to the
// attack task its mode word picks.
#include "generated/module/composites/c3b.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/objects/game_block.h"

namespace orvane::module {
namespace {

enum C3BEntryState : int32_t {
  kC3BEntrySetUp = 0,
  kC3BEntrySideTask = 1,
  kC3BEntryFightWait = 10,
  kC3BEntryHandOver = 20,
};

constexpr CodeSymbol kC3BFollowUpsE[3] = {sym::FollowUpE0, sym::FollowUpE1, sym::FollowUpE2};

void C3BEntrySetUp(GuestContext& c, uint32_t object, uint32_t manager, gp<C3BEntryBlock> block) {
  ThreePhaseCoreWork& w = *C3BWorkOf(object);
  Word(c, sym::SequenceModeWordB) = 1;
  c.Call<uint32_t>(sym::StartLayerPriorityTasks, manager, C3BWorkOf(object));
  w.word_28 = 4;
  w.word_32 = 0;
  C3BRestartPhaseMotion(c, manager, 120 * kUnit, 264 * kUnit);
  HoldEndFlag(c) = 1;
  block->side_task = c.Call<uint32_t>(sym::StartTask20, manager, c.Address(sym::EntrySideTask), 0u);
  c.Call<uint32_t>(sym::UnitAccessorC, object, 1u);
  c.Call<uint32_t>(sym::AttachPairE, object);
  block->countdown = 0;
  block->state = kC3BEntrySideTask;
}

uint32_t C3BEntryStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, object, manager, handle, TaskPool::k5);
  return StartWorker<C3BEntryBlock>(run, sym::Composite3BEntrySequence, [](gp<C3BEntryBlock> block) {
    block->state = kC3BEntrySetUp;
    block->countdown = 0;
    block->side_task = 0;
  });
}

uint32_t C3BEntrySequence(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, object, manager, handle, TaskPool::k5);
  return RunWorker<C3BEntryBlock>(run, [&](gp<C3BEntryBlock> block) -> uint32_t {
    C3BEntryBlock& b = *block;
    switch (b.state.get()) {
      case kC3BEntrySetUp:
        if (StepCountdown(b.countdown, 0)) C3BEntrySetUp(c, object, manager, block);
        break;
      case kC3BEntrySideTask:
        if (c.Call<uint32_t>(sym::HasRunningTask20, manager, b.side_task.get()) != 0) break;
        b.countdown = 0;
        b.state = kC3BEntryFightWait;
        break;
      case kC3BEntryFightWait: {
        // The unit is in place once its travel has handed the main record
        // over to the hover around the arrival point, as every other unit's
        // entry waits for its own approach to end.
        if (gp<TaskManager>(manager)->main.routine.get() != c.Address(sym::PhaseFightRoutine)) break;
        if (!StepCountdown(b.countdown, 0)) break;
        // The watched object learns that the unit fights; a unit set up
        // without one has nobody to tell.
        const GameBlock watched(C3BWorkOf(object)->game_block.get());
        if (watched.address() != 0) watched->segment_word_104 = 1;
        // The entry's mode byte is the stage advance byte: the other
        // composites' entries set it at this same step, between the watched
        // object's word and the encounter word. Kept apart, the byte would
        // be a word no stage code reads.
        StatusBytes(c).bytes[2] = 1;
        b.countdown = 0;
        Word(c, sym::SequenceModeWordB) = 2;
        b.state = kC3BEntryHandOver;
        break;
      }
      case kC3BEntryHandOver:
        C3BStartByMode(c, manager, C3BWorkOf(object)->mode.get(), kC3BFollowUpsE);
        return run.End();
      default:
        break;
    }
    return 1;
  });
}

}  // namespace

XRT_GUEST_ROUTINE(sym::Composite3BEntryStarter, C3BEntryStarter);
XRT_GUEST_ROUTINE(sym::Composite3BEntrySequence, C3BEntrySequence);

}  // namespace orvane::module
