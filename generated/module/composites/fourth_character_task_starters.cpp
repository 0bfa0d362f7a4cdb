// The fourth character's own starters: a unit-group-5 attack and the first
// composite unit's entry into its first break. Each runs once: it takes its
// task's block, fills it and switches the task to the routine that runs from
// then on. A task whose block can't be had ends at once and installs
// nothing. Its starter of the salvo cycle's bursting phase is the common one
// (salvo_cycle.cpp), which reads these libraries' burst timing.
#include "generated/module/composites/fourth_character_task_starters.h"

#include <cstdint>

#include "generated/module/composites/common_attack_tasks.h"
#include "generated/module/composites/composite_b.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {
namespace {
namespace fourth_character_task_starters {

// The attack's block: the wait and step counters, its start word from the
// parameter block, a random bit, and the worker's settings.
struct Group5AttackBlock {
  be<int32_t> words[14];
  void Set(uint32_t offset, int32_t value) { words[offset / 4] = value; }
};
XRT_CHECK_SIZE(Group5AttackBlock, 56);

struct StarterWord {
  uint32_t offset;
  int32_t value;
};

// The stage's block: only its step word is set here.
struct UnitStageBlock {
  be<int32_t> step;
  uint8_t owned_4[40];
};
XRT_CHECK_SIZE(UnitStageBlock, 44);

}  // namespace fourth_character_task_starters
}  // namespace

// The large unit's swinging pair (the cross sweep of the base library) as the
// fourth character starts it: the pair's speed starts at 0, not -3.
uint32_t Group5AttackStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>> p) {
  using namespace fourth_character_task_starters;
  return StartSubTask<Group5AttackBlock>(c, owner, manager, handle, sym::Group5AttackWorker,
                                         [&](gp<Group5AttackBlock> b) {
    const StarterWord words[] = {{0, 0},  {4, 128}, {8, 0},   {12, 3},  {16, 0},
                                 {20, p[0].get()},  {36, 256}, {44, 58}, {48, 0}, {52, 0}};
    for (const StarterWord& w : words) b->Set(w.offset, w.value);
    b->Set(32, static_cast<int32_t>(SharedRandomHalf(c) & 1));
  });
}

// The first composite unit's entry into its first break as the fourth
// character builds it, run at the common starter's symbol: the unit's hit
// entry stops taking hits for the break, but its box keeps its size.
uint32_t EnterUnitStageA(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  using namespace fourth_character_task_starters;
  const TaskRun run(c, owner.address(), manager, handle, TaskPool::k5);
  return StartWorker<UnitStageBlock>(run, sym::CompositeBBreakPhase1, [&](gp<UnitStageBlock> b) {
    b->step = 0;
    const gp<HitEntry> entry(CompositeBWordsOf(owner)->hit_entry.get());
    if (entry) entry->enabled = 0;
    Word(c, sym::BreakUpSignal) = 1;
  });
}

}  // namespace orvane::module
