#pragma once
// Composite enemy A: an owner of object type 1a-3 whose body library B lays
// out in the owner's work area, and four phases, each a task of the owner's
// pool of 5 (a starter and a phase main routine with its state machine).
// Phases 1 to 3 hand over to a follow-up task and end themselves; phase 4
// breaks the body up, explodes and then signals the end of the fight every
// frame.

#include <cstddef>
#include <cstdint>

#include "generated/module/composites/composite_debris.h"
#include "generated/module/composites/part_layout_b.h"
#include "generated/module/enemies/type_1a3.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tasks/task_run.h"

namespace orvane::module {

// Phase 1's block.
struct CompositeAOpeningBlock {
  PhaseBlock phase;  // states 0, 1, 10, 20
  be<int32_t> countdown;
  be<uint32_t> sub_task;  // handle of the running sub-task (pool of 20)
};
XRT_CHECK_SIZE(CompositeAOpeningBlock, 12);

// The block of phases 2 and 3.
struct CompositeABreakBlock {
  PhaseBlock phase;
  be<int32_t> countdowns[3];  // the timed bursts; +4 is then the wait of the later states
  be<int32_t> spare[2];       // phase 3: written 0, counted in the sum that ends its bursts
  uint8_t unused_24[8];
  be<uint32_t> approach_restarted;  // phase 3
  be<uint32_t> awaited_task;        // a sub-task whose end the hand-over waits for
};
XRT_CHECK_OFFSET(CompositeABreakBlock, spare, 16);
XRT_CHECK_OFFSET(CompositeABreakBlock, approach_restarted, 32);
XRT_CHECK_SIZE(CompositeABreakBlock, 40);

// Phase 4's block.
struct CompositeAFinalBlock {
  PhaseBlock phase;  // states 0 to 40
  be<int32_t> burst_countdown, burst_reload;
  be<int32_t> offset_index, record_index;  // 0..7
  be<int32_t> bursts_left;
  be<int32_t> countdown;  // the main countdown of most states
  be<int32_t> second_burst, third_burst;
  be<int32_t> switch_countdown;  // to the stage switch words
  uint8_t unused_40[16];
  be<int32_t> word_56;
};
XRT_CHECK_OFFSET(CompositeAFinalBlock, countdown, 24);
XRT_CHECK_OFFSET(CompositeAFinalBlock, switch_countdown, 36);
XRT_CHECK_SIZE(CompositeAFinalBlock, 60);

// What the phases work on: the owner, its work area with the enemy's words
// and library B's.
struct CompositeAPhase {
  GuestContext& c;
  TaskRun run;
  gp<ObjectRecord> owner;
  gp<Type1a3Work> work;
  gp<PartLayoutAreaB> body;  // the same work area, as library B lays it out

  CompositeAPhase(GuestContext& context, uint32_t owner_address, uint32_t manager, uint32_t handle)
      : c(context),
        run(context, owner_address, manager, handle, TaskPool::k5),
        owner(owner_address),
        work(Type1a3WorkOf(owner_address)),
        body(work.address()) {}

  gp<TaskManager> manager() const { return gp<TaskManager>(run.manager()); }
  // The owner's draw-priority base plus `k`.
  int32_t Priority(int32_t k) const { return BaseDrawOrder(owner) + k; }
  // The work area's link records: 0 for phase 2, 1 for phase 3, 2 for 4.
  gp<PartLink> Link(uint32_t k) const {
    return gp<PartLink>(work.address() +
                        Type1a3Work::LateOffset(offsetof(Type1a3LateWords, phase_ends) + sizeof(PartLink) * k));
  }
  int32_t Random(uint32_t n) const { return static_cast<int16_t>(c.Call<uint32_t>(sym::RandomInt, n)); }
  uint32_t StartSubTask(uint32_t manager_address, CodeSymbol routine, uint32_t parameters = 0) const {
    return c.Call<uint32_t>(sym::StartTask20, manager_address, c.Address(routine), parameters);
  }
  bool SubTaskRunning(uint32_t handle) const {
    return c.Call<uint32_t>(sym::HasRunningTask20, run.manager(), handle) != 0;
  }
  // Enables (1) or disables (0) the hit entry the part record `part` holds.
  void SetPartEnabled(uint32_t part, uint32_t value) const;
  // Library B's approach to a resting point: the index of its path and the
  // point (16.16).
  struct Approach {
    int32_t index, x, y;
  };
  // Restarts the main task record with the approach; `unless_running`
  // leaves a record that was started with it alone.
  void StartApproach(const Approach& approach, bool unless_running) const;
  // Restarts the main task record with `starter` (its parameters kept)
  // unless it was started with it.
  void EnsureMotion(CodeSymbol starter) const;
  // `burst` with link record `link` from (x, y), the burst flag the work
  // area's.
  void Burst(LinkedDebrisBurst burst, uint32_t link, DataSymbol table, int32_t count, int32_t x, int32_t y,
             int32_t priority) const;
};

// The third character's form of phase 4's main routine, which its modules
// run at that routine's symbol (ambrel_composite_main_task.cpp).
uint32_t AmbrelCompositeMainTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t);

}  // namespace orvane::module
