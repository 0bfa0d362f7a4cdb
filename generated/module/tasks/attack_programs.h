#pragma once
// The attack programs of the composite unit that moves by its move-to-point
// main task and holds in its wander routine (the unit whose work area is
// `G2AWorkArea`): chains of task routines in the 5-record pool of the unit's
// task manager. The unit's phase routines pick a program by the variant word
// and start its first routine; every routine of a program is a starter that
// takes its block and installs its worker, or a worker that runs one state
// a frame and in the end hands over to the next program step.
//
// What they all share lives here: the run of one routine, the two
// countdowns, the arrival test, the move request, the hand-over, and the
// sub-tasks (part orders in the pool of 20, shot and spawn tasks in the pool
// of 30) they start, wait for, signal and kill.
//
// A starter that finds the task memory full writes nothing and ends its
// task; its worker is only ever installed together with its block, and one
// that finds none ends as well. The task memory isn't cleared when it is
// handed out: a block word that a starter doesn't write keeps what the
// block held. Every parameter block handed on from the stack starts zeroed,
// so that the words a routine leaves unset there carry no stale stack bytes
// into guest memory.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/enemies/unit_c.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {

// The count-down step: while the word is non-zero it drops by one (never
// below 0) and the frame is spent (true). A state that waits n frames acts
// on the (n + 1)th call.
inline bool TickDown(be<int32_t>& word) {
  if (word.get() == 0) return false;
  const int32_t next = xrt::kit::SubWrap(word.get(), 1);
  word = next <= 0 ? 0 : next;
  return true;
}

// The period step: the word drops by one; below 0 it is reloaded and the
// period fires (true). From 0 it fires at once, then every reload + 1 calls.
inline bool TickPeriod(be<int32_t>& word, int32_t reload) {
  const int32_t next = xrt::kit::SubWrap(word.get(), 1);
  if (next >= 0) {
    word = next;
    return false;
  }
  word = reload;
  return true;
}

// An entry of the unit's link table: the links of its two chains.
using LinkEntry = SatelliteSlot;

// The unit's three link-chain words (the first chain's bend, the second
// sway angle and the chains' flag), among the words that one library keeps
// a word further on (G2AWorkArea::Tail()).
struct LinkChainWords {
  gp<be<int32_t>> bend;   // angle A
  gp<be<int32_t>> sway;   // angle B
  gp<be<int32_t>> flag;
};
inline LinkChainWords LinkChainWordsOf(gp<G2AWorkArea> work) {
  const auto at = [&](size_t offset) {
    return gp<be<int32_t>>(work.address() + G2AWorkArea::TailOffset(offset));
  };
  return {at(offsetof(G2ATail, arm_angle)), at(offsetof(G2ATail, swing_angle)), at(offsetof(G2ATail, walk_stop))};
}

// One call of an attack program routine (owner, manager, handle).
class AttackProgramRun : public TaskRun {
 public:
  AttackProgramRun(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle)
      : TaskRun(c, owner, manager, handle, TaskPool::k5) {}

  gp<G2AWorkArea> Work() const { return G2AWorkAreaOf(owner()); }
  gp<TaskManager> Manager() const { return gp<TaskManager>(manager()); }

  // The last requested move has ended: the unit holds in its wander routine.
  bool UnitHasArrived() const { return Manager()->main.routine.get() == c().Address(sym::MainTaskWanderE); }

  // Replaces the unit's move with one to (x, y) at speed index `speed`.
  void RequestUnitMove(uint32_t speed, int32_t x, int32_t y) const {
    StartWith(sym::InitMainTaskRecord, sym::StartMainTaskMoveToE,
              {speed, static_cast<uint32_t>(x), static_cast<uint32_t>(y)});
  }

  // Starts the next step of the program and ends this one.
  uint32_t HandOverStage(CodeSymbol next) const {
    c().Call<uint32_t>(sym::StartTask5, manager(), c().Address(next), 0u);
    End();
    return 1;
  }

  // A part order in the pool of 20. The orders read no parameters and get
  // no block: the record keeps the parameter words its last task left there.
  uint32_t StartPartOrder(CodeSymbol order) const {
    return c().Call<uint32_t>(sym::StartTask20, manager(), c().Address(order), 0u);
  }
  // A shot or spawn task in the pool of 30 with the first parameter words
  // given; its handle (0 when the pool is full).
  uint32_t StartSubTask(CodeSymbol starter, std::initializer_list<uint32_t> words = {}) const {
    return StartWith(sym::StartTask30, starter, words);
  }
  // True while the pool-30 task `handle` runs (never for handle 0).
  bool SubTaskRuns(uint32_t handle) const {
    return c().Call<uint32_t>(sym::FindTaskIndex30, manager(), handle) != 0;
  }
  // Raises the signal flag of the pool-30 task `handle`, which asks it to end.
  void SignalSubTask(uint32_t handle) const { c().Call<uint32_t>(sym::IsTaskRunning30, manager(), handle); }
  void KillSubTask(uint32_t handle) const { c().Call<uint32_t>(sym::KillTask30, manager(), handle); }

  // Places an object of `type` at (x, y); the spawn parameter words given
  // as (index, value) are set, the others are 0.
  void PlaceObject(uint32_t type, int32_t x, int32_t y,
                   std::initializer_list<std::pair<uint32_t, uint32_t>> words) const {
    xrt::kit::StackFrame frame(c().ctx, c().base, kSpawnParameterBytes);
    const gp<be<uint32_t>> block = frame.Alloc<be<uint32_t>>(kSpawnParameterBytes / 4);
    for (const auto& [index, value] : words) block[index] = value;
    c().Call<uint32_t>(sym::StartListedObject, type, x, y, block);
  }

  int32_t Random(uint32_t n) const { return static_cast<int32_t>(c().Call<uint32_t>(sym::RandomInt, n)); }

  // Starts `routine` through `starter` with a zeroed 80-byte parameter block
  // whose first words are given; the starter's result.
  uint32_t StartWith(CodeSymbol starter, CodeSymbol routine, std::initializer_list<uint32_t> words) const {
    xrt::kit::StackFrame frame(c().ctx, c().base, kTaskParameterBytes);
    const gp<be<uint32_t>> block = frame.Alloc<be<uint32_t>>(kTaskParameterBytes / 4);
    uint32_t i = 0;
    for (uint32_t word : words) block[i++] = word;
    return c().Call<uint32_t>(starter, manager(), c().Address(routine), block);
  }
};

// The starter shape: takes the block, lets `fill` write it and installs
// `worker`. Without a block nothing is written and the task ends.
template <typename Block, typename Fill>
uint32_t StartProgramStep(const AttackProgramRun& run, CodeSymbol worker, Fill&& fill) {
  const gp<Block> block = run.template Take<Block>();
  if (!block) return run.End();
  fill(block);
  run.SwitchTo(worker);
  return 1;
}

// The worker shape: runs `step` over the block. Every routine returns 1.
template <typename Block, typename Step>
uint32_t RunProgramStep(const AttackProgramRun& run, Step&& step) {
  const gp<Block> block = run.template Resume<Block>();
  if (!block) return run.End();
  step(block);
  return 1;
}

}  // namespace orvane::module
