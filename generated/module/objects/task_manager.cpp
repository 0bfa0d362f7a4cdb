/*
 * Runs the tasks of game objects and hands out the memory blocks that tasks keep between frames.
 * InitTaskManager claims a manager for an object, StartTask and CreatePriorityTask put routines on
 * it, and RunTasks calls them: the owner routine, the main task and the three pools first, then
 * the priority list, which goes on while the module is paused. Callers hold 16-bit handles, which
 * a manager's pools and priority list draw from one serial. The blocks come from one heap whose
 * unit map is shared by the managers, so they have to go back through FreeTaskMemory, as the kill
 * routines and ReleaseTaskManager do.
 */
#include "generated/module/objects/task_manager.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {
namespace {

// The three pools of a manager.
struct Pool {
  uint32_t offset;  // in the manager
  uint32_t count;
  uint32_t tally;    // the frame tally of its routine calls
  bool clears_mark;  // a new task's mark word starts at 0
};
// A task started on the pool of 5 keeps the mark word its record's previous
// task left; only the pools of 30 and 20 start it at 0.
constexpr Pool kPools[] = {
    {offsetof(TaskManager, pool5), 5, kPool5Tally, false},
    {offsetof(TaskManager, pool30), 30, kPool30Tally, true},
    {offsetof(TaskManager, pool20), 20, kPool20Tally, true},
};
// These are positions in kPools and must follow its order. That order is also the order in which
// RunPoolTasks walks the pools.
constexpr int kPool5 = 0;
constexpr int kPool30 = 1;
constexpr int kPool20 = 2;

// The index is not checked against the pool's count; callers keep it below.
gp<TaskRecord> Record(gp<TaskManager> manager, const Pool& pool, uint32_t index) {
  return gp<TaskRecord>(manager.address() + pool.offset + index * sizeof(TaskRecord));
}

gp<TaskManager> Manager(const GuestContext& c, uint32_t index) {
  return gp<TaskManager>(c.Address(sym::TaskManagerArray) + index * sizeof(TaskManager));
}

// One byte a unit of the task heap: 0 is free, anything else is taken.
uint8_t* UnitMap(const GuestContext& c) { return HostOf(c.Address(sym::TaskMemoryMap)); }

// Copies the full parameter size whatever the task uses, so the source must be that long;
// StartOverlayTasks builds a whole block for two words. With address 0 nothing is copied and the
// record keeps the bytes it had.
void CopyParameters(uint8_t* destination, uint32_t parameters) {
  if (parameters) std::memcpy(destination, HostOf(parameters), kTaskParameterSize);
}

// The frame tallies, or null in a library that doesn't count task runs.
be<uint32_t>* Tallies(const GuestContext& c) {
  return Build().counts_task_runs ? &Word(c, sym::FrameTallies) : nullptr;
}

void CountRun(be<uint32_t>* tallies, uint32_t tally) {
  if (tallies) tallies[tally] = tallies[tally].get() + 1;
}

// The running record of the pool with the handle's low 16 bits.
gp<TaskRecord> FindTask(gp<TaskManager> manager, const Pool& pool, uint32_t handle) {
  // Callers pass handles as 32-bit words while the records hold 16 bits. 0 is the "no task" answer
  // of StartTask, so it must never match a record.
  const uint16_t wanted = static_cast<uint16_t>(handle);
  if (wanted == 0) return gp<TaskRecord>();
  // The pool's records lie one after another inside the manager, so one
  // translation serves the whole walk.
  const TaskRecord* records = &*Record(manager, pool, 0);
  for (uint32_t i = 0; i < pool.count; ++i) {
    // A killed task leaves its handle in the record, so the state has to be tested too, or a dead
    // task would be found by its old handle.
    if (records[i].state.get() != 0 && records[i].handle.get() == wanted) return Record(manager, pool, i);
  }
  return gp<TaskRecord>();
}

gp<TaskMemoryDescriptor> MemoryOf(gp<TaskRecord> record) {
  return gp<TaskMemoryDescriptor>(record.address() + offsetof(TaskRecord, memory));
}

gp<TaskMemoryDescriptor> MainMemory(gp<TaskManager> manager) {
  return gp<TaskMemoryDescriptor>(manager.address() + offsetof(TaskManager, main) + offsetof(MainTaskRecord, memory));
}

uint32_t MainRecordAddress(gp<TaskManager> manager) { return manager.address() + offsetof(TaskManager, main); }

// The serial runs from 1 to 65535 and then goes back to 1, skipping 0, which stands for a failed
// start. It is shared by the three pools and the priority list, so a handle does not tell which of
// them it belongs to; the caller must know.
uint32_t NextHandle(gp<TaskManager> manager) {
  uint16_t serial = static_cast<uint16_t>(manager->serial.get() + 1);
  if (serial == 0) serial = 1;
  manager->serial = serial;
  return serial;
}

// Moves the serial on by one and drops the handle; no task is started.
void NextTaskHandle(GuestContext&, gp<TaskManager> manager) { NextHandle(manager); }

// Takes the first idle record of the pool and returns the new handle, or 0 when all are running.
// The record's place matters: a task started from a record or pool that the walk has already
// passed waits for the next pass, while one placed ahead of the walk still runs in the current
// one.
template <int kPool>
uint32_t StartTask(GuestContext&, gp<TaskManager> manager, uint32_t routine, uint32_t parameters) {
  const Pool& pool = kPools[kPool];
  for (uint32_t i = 0; i < pool.count; ++i) {
    const gp<TaskRecord> record = Record(manager, pool, i);
    if (record->state.get() != 0) continue;
    // The handle is drawn only once a free record is found, so a start that fails leaves the
    // serial alone.
    const uint32_t handle = NextHandle(manager);
    record->manager = manager.address();
    record->routine = routine;
    record->state = 1;
    record->handle = static_cast<uint16_t>(handle);
    if (pool.clears_mark) record->mark = 0;
    CopyParameters(record->parameters, parameters);
    return handle;
  }
  return 0;
}

// Ends a running task and gives its block back; the answer is 0 when no running task has the
// handle. A task may end itself this way from its own routine, but must not use its block
// afterwards, since the units may be handed to another task.
template <int kPool>
uint32_t KillTask(GuestContext& c, gp<TaskManager> manager, uint32_t handle) {
  const gp<TaskRecord> record = FindTask(manager, kPools[kPool], handle);
  if (!record) return 0;
  record->state = 0;
  FreeTaskMemory(c, MemoryOf(record));
  return 1;
}

// Only the routine word changes: handle, parameters, mark and memory block stay. This is how a
// starter such as StartPulseCounter hands a filled block to its worker, which the pool walk calls
// when it next reaches the record.
template <int kPool>
uint32_t SetTaskRoutine(GuestContext&, gp<TaskManager> manager, uint32_t handle, uint32_t routine) {
  const gp<TaskRecord> record = FindTask(manager, kPools[kPool], handle);
  if (!record) return 0;
  record->routine = routine;
  return 1;
}

// Idle records are passed over. Called from a running task, it also stops the tasks of the pool
// that the current walk has not reached yet, as the walk tests the state at each record.
template <int kPool>
uint32_t KillAllTasks(GuestContext& c, gp<TaskManager> manager) {
  const Pool& pool = kPools[kPool];
  for (uint32_t i = 0; i < pool.count; ++i) {
    const gp<TaskRecord> record = Record(manager, pool, i);
    if (record->state.get() == 0) continue;
    record->state = 0;
    FreeTaskMemory(c, MemoryOf(record));
  }
  return 1;
}

// Gives the address of the task's block, taking one on the first call. The answer is 0 when the
// handle is unknown or the heap has no long enough run of free units; workers call it with size 0
// to fetch the block their starter took.
template <int kPool>
uint32_t AllocTaskMemory(GuestContext& c, gp<TaskManager> manager, uint32_t handle, uint32_t size) {
  const gp<TaskRecord> record = FindTask(manager, kPools[kPool], handle);
  if (!record) return 0;
  // A task that owns a block gets that block back, whatever the size.
  AllocTaskMemoryUnits(c, MemoryOf(record), size);
  // The allocator's result is not needed: it is 0 both for a block already owned and for a full
  // heap, and the address tells these apart, since FreeTaskMemory sets it to 0.
  return record->memory.address;
}

template <int kPool>
uint32_t HasRunningTask(GuestContext&, gp<TaskManager> manager, uint32_t handle) {
  return FindTask(manager, kPools[kPool], handle) ? 1 : 0;
}

template <int kPool>
uint32_t MarkTask(GuestContext&, gp<TaskManager> manager, uint32_t handle) {
  const gp<TaskRecord> record = FindTask(manager, kPools[kPool], handle);
  if (!record) return 0;
  record->mark = 1;
  return 1;
}

// A result of 0 means either that the mark is not set or that there is no such running task.
template <int kPool>
uint32_t GetTaskWord(GuestContext&, gp<TaskManager> manager, uint32_t handle) {
  const gp<TaskRecord> record = FindTask(manager, kPools[kPool], handle);
  return record ? record->mark.get() : 0;
}

template <int kPool>
uint32_t FindTaskRecord(GuestContext&, gp<TaskManager> manager, uint32_t handle) {
  return FindTask(manager, kPools[kPool], handle).address();
}

// Starts the main task afresh, replacing any earlier one. The routine is stored twice: `routine`
// is the one called and may be switched later, while `initial` remembers what the task was started
// with. A block left by the earlier task is freed, so the new one begins without memory.
uint32_t InitMainTaskRecord(GuestContext& c, gp<TaskManager> manager, uint32_t routine, uint32_t parameters) {
  MainTaskRecord& main = manager->main;
  main.manager = manager.address();
  main.routine = routine;
  main.initial = routine;
  CopyParameters(main.parameters, parameters);
  if (main.memory.address.get() != 0) FreeTaskMemory(c, MainMemory(manager));
  return MainRecordAddress(manager);
}

uint32_t EnsureMainTask(GuestContext& c, gp<TaskManager> manager, uint32_t routine, uint32_t parameters) {
  // The test is on the starting routine, not the current one. If the task was started with A and
  // has since switched itself to B, asking for A again leaves it running in B, and the new
  // parameters are ignored.
  if (manager->main.initial.get() == routine) return MainRecordAddress(manager);
  return InitMainTaskRecord(c, manager, routine, parameters);
}

// Takes the main task's record, which RunPoolTasks passes to the routine as its third argument,
// and not the manager. `initial` stays, so EnsureMainTask still recognises the task.
uint32_t SetMainTaskRoutine(GuestContext&, gp<MainTaskRecord> main, uint32_t routine) {
  main->routine = routine;
  return 1;
}

// A routine of 0 is what stops the main task, as it has no state word. `initial` is kept, so a
// later EnsureMainTask with the same routine returns the record without starting it again;
// InitMainTaskRecord does start it.
uint32_t KillMainTask(GuestContext& c, gp<TaskManager> manager) {
  manager->main.routine = 0;
  if (manager->main.memory.address.get() != 0) FreeTaskMemory(c, MainMemory(manager));
  return 1;
}

uint32_t IsMainTaskRoutine(GuestContext&, gp<TaskManager> manager, uint32_t routine) {
  return manager->main.routine.get() == routine ? 1 : 0;
}

// Empties the list by its count and ends alone. The entries keep their contents, which
// CreatePriorityTask overwrites field by field when it uses them again.
uint32_t ClearPriorityList(GuestContext&, gp<TaskManager> manager) {
  manager->priority_count = 0;
  manager->head = 0;
  manager->tail = 0;
  return 1;
}

// State 0 makes RunTasks skip the entry but keeps its place in the list and its slot in the array;
// any other state lets it run again. Only the low 16 bits are stored, so 0x10000 would count as 0.
uint32_t SetPriorityTaskState(GuestContext&, gp<TaskManager> manager, uint32_t handle, uint32_t state) {
  if (manager->priority_count.get() == 0 || manager->head.get() == 0) return 0;
  const uint16_t wanted = static_cast<uint16_t>(handle);
  for (uint32_t at = manager->head; at != 0; at = gp<PriorityTask>(at)->next) {
    const gp<PriorityTask> entry(at);
    if (entry->handle.get() == wanted) {
      entry->state = static_cast<uint16_t>(state);
      return 1;
    }
  }
  return 0;
}

uint32_t AllocMainTaskMemory(GuestContext& c, gp<MainTaskRecord> main, uint32_t size) {
  const gp<TaskMemoryDescriptor> descriptor(main.address() + offsetof(MainTaskRecord, memory));
  AllocTaskMemoryUnits(c, descriptor, size);
  return descriptor->address;
}

// The owner routine, the main task and the three pools of `pools`; the
// routines get `manager` (the third character's runner may pass another
// manager's pools than the one it hands on; every caller here passes the
// same one). A record's state and routine are read as the walk reaches it,
// so a task started later in the walk runs in the same pass and a state
// switch runs its new routine at the next visit.
void RunPoolTasks(GuestContext& c, uint32_t object, gp<TaskManager> manager, gp<TaskManager> pools,
                  be<uint32_t>* tallies) {
  // The owner routine has no handle, so it gets 0 in that place.
  if (const uint32_t owner = pools->owner) c.Call(owner, object, manager, 0u);
  if (const uint32_t routine = pools->main.routine) {
    const uint32_t main = MainRecordAddress(pools);
    // The main task gets its record's address where pool tasks get a handle. Both get the address
    // of the record's own parameter copy, so what a routine writes there is still there at its
    // next run.
    c.Call(routine, object, manager, main, main + offsetof(MainTaskRecord, parameters));
  }
  for (const Pool& pool : kPools) {
    for (uint32_t i = 0; i < pool.count; ++i) {
      const gp<TaskRecord> record = Record(pools, pool, i);
      if (record->state.get() == 0) continue;
      c.Call(record->routine.get(), object, manager, static_cast<uint32_t>(record->handle.get()),
             record.address() + offsetof(TaskRecord, parameters));
      // Counted after the call, even if the task ended itself in it. The owner routine and the
      // main task are not counted.
      CountRun(tallies, pool.tally);
    }
  }
}

// With a speed word of 2 or more, frames 10 and 11 make one pass and two passes, three in two
// frames: half as fast again.
bool RunsPoolsTwice(GuestContext& c) {
  if (!Build().doubled_pool_run) return false;
  const uint32_t speed = Word(c, sym::SpeedModeWord);
  if (speed == 0 || speed == 1) return false;
  if ((Word(c, sym::StageFrameCounter).get() & 1) == 0) return false;
  // The speed mode runs the pools twice on odd stage frames unless the game
  // is in mode 2.
  return GameBlock::Current(c)->mode.get() != 2;
}

}  // namespace

// The pool of 20 is used from other files, as by pool_task_frame.h. The templates sit in the
// unnamed namespace and cannot be named there, so these plain functions stand in front of them.
uint32_t StartTask20(GuestContext& c, gp<TaskManager> manager, uint32_t routine, uint32_t parameters) {
  return StartTask<kPool20>(c, manager, routine, parameters);
}
uint32_t KillTask20(GuestContext& c, gp<TaskManager> manager, uint32_t handle) {
  return KillTask<kPool20>(c, manager, handle);
}
uint32_t SetTaskRoutine20(GuestContext& c, gp<TaskManager> manager, uint32_t handle, uint32_t routine) {
  return SetTaskRoutine<kPool20>(c, manager, handle, routine);
}
uint32_t AllocTaskMemory20(GuestContext& c, gp<TaskManager> manager, uint32_t handle, uint32_t size) {
  return AllocTaskMemory<kPool20>(c, manager, handle, size);
}

// Claims the first free manager, writes its address into the object record and returns it. When
// all are in use it returns 0 and leaves the object's word as it was.
uint32_t InitTaskManager(GuestContext& c, uint32_t object, uint32_t owner) {
  for (uint32_t i = 0; i < kTaskManagerCount; ++i) {
    const gp<TaskManager> manager = Manager(c, i);
    if (manager->in_use.get() != 0) continue;
    // The clear further down stops at the `owner` field, so the three words set here must lie at
    // or after it in the layout to survive.
    manager->owner = owner;
    manager->in_use = 1;
    manager->game_block = GameBlock::Current(c).address();
    // The serial and the reserved bytes after the count keep theirs.
    std::memset(manager.get(), 0, offsetof(TaskManager, owner));
    manager->priority_count = 0;
    std::memset(manager->entries, 0, sizeof(manager->entries));
    manager->head = 0;
    manager->tail = 0;
    gp<ObjectRecord>(object)->task_manager = manager.address();
    return manager.address();
  }
  return 0;
}

// Blocks are freed here because InitTaskManager gives nothing back to the shared map: units still
// marked would stay taken until ResetTaskSystem. The manager is offered again only as the last
// step, once its tasks and list are gone.
uint32_t ReleaseTaskManager(GuestContext& c, gp<TaskManager> manager) {
  KillAllTasks<kPool30>(c, manager);
  KillAllTasks<kPool20>(c, manager);
  KillAllTasks<kPool5>(c, manager);
  manager->main.routine = 0;
  if (manager->main.memory.address.get() != 0) FreeTaskMemory(c, MainMemory(manager));
  ClearPriorityList(c, manager);
  manager->in_use = 0;
  return 1;
}

// The three areas belong together: managers cleared without the map would leave units marked that
// no descriptor owns. No task is told, and the serials go back to 0, so the next handle is 1.
void ResetTaskSystem(GuestContext& c) {
  std::memset(HostOf(c.Address(sym::TaskManagerArray)), 0, kTaskManagerCount * sizeof(TaskManager));
  std::memset(HostOf(c.Address(sym::TaskMemoryHeap)), 0, kTaskMemoryUnits * kTaskMemoryUnitSize);
  std::memset(UnitMap(c), 0, kTaskMemoryUnits);
}

// Adds an entry to a list kept in ascending priority, so lower numbers run first and equal ones
// run in the order of their creation. Slots are taken in array order and only the links carry the
// priority order. With 10 and 30 in the list, a new 10 is below the tail's 30, finds the first 10
// before it and goes between the two.
uint32_t CreatePriorityTask(GuestContext&, gp<TaskManager> manager, uint32_t priority, uint32_t routine,
                            uint32_t parameters) {
  const uint32_t count = manager->priority_count;
  // The count is also the next slot's index. It falls only when the whole list is cleared, so
  // entries switched off with state 0 still use up slots.
  if (count >= kPriorityTaskCount) return 0;
  PriorityTask& entry = manager->entries[count];
  const uint32_t address = manager.address() + offsetof(TaskManager, entries) + count * sizeof(PriorityTask);
  entry.state = 1;
  const uint32_t handle = NextHandle(manager);
  const uint16_t rank = static_cast<uint16_t>(priority);
  // After every entry of equal or lower priority.
  if (count == 0) {
    entry.next = 0;
    entry.previous = 0;
    manager->head = address;
    manager->tail = address;
  } else if (rank >= gp<PriorityTask>(manager->tail)->priority.get()) {
    const uint32_t tail = manager->tail;
    entry.next = 0;
    entry.previous = tail;
    gp<PriorityTask>(tail)->next = address;
    manager->tail = address;
  } else {
    // The new entry ranks below the tail, so the tail stays. The walk goes towards the head and
    // `current` is always an entry that must come after the new one.
    uint32_t current = manager->tail;
    for (;;) {
      const uint32_t previous = gp<PriorityTask>(current)->previous;
      if (previous == 0) {
        entry.previous = 0;
        entry.next = current;
        gp<PriorityTask>(current)->previous = address;
        // Everything in the list ranks higher, so the new entry becomes the head.
        manager->head = address;
        break;
      }
      if (rank >= gp<PriorityTask>(previous)->priority.get()) {
        entry.previous = previous;
        entry.next = current;
        gp<PriorityTask>(current)->previous = address;
        gp<PriorityTask>(previous)->next = address;
        break;
      }
      current = previous;
    }
  }
  entry.priority = rank;
  entry.routine = routine;
  entry.handle = static_cast<uint16_t>(handle);
  CopyParameters(entry.parameters, parameters);
  manager->priority_count = static_cast<uint16_t>(count + 1);
  return handle;
}

void RunTasks(GuestContext& c, uint32_t object, gp<TaskManager> manager) {
  if (!manager) return;
  be<uint32_t>* const tallies = Tallies(c);
  if (!ModulePaused(c)) {
    RunPoolTasks(c, object, manager, manager, tallies);
    // The speed mode's second step; the words it tests are read after the
    // first pass, which may have changed them.
    if (RunsPoolsTwice(c)) RunPoolTasks(c, object, manager, manager, tallies);
  }
  // Read after the pools have run, so an entry that a pool task adds is called in the same frame.
  // This part lies outside the pause test, which is why an overlay made by StartOverlayTasks is
  // still called during a pause.
  if (manager->priority_count.get() == 0) return;
  for (uint32_t at = manager->head; at != 0;) {
    const gp<PriorityTask> entry(at);
    if (entry->state.get() != 0) {
      c.Call(entry->routine.get(), object, manager, static_cast<uint32_t>(entry->handle.get()),
             at + offsetof(PriorityTask, parameters));
      CountRun(tallies, kPriorityTally);
    }
    // The link is read after the call, so an entry that the routine adds behind its own is reached
    // in this walk, while one added in front waits for the next.
    at = entry->next;
  }
}

// The third character's runner keeps the pools' part as a routine of its
// own, with the manager whose pools run as a third argument.
void RunTaskPools(GuestContext& c, uint32_t object, gp<TaskManager> manager, gp<TaskManager> pools) {
  // Makes one pass only: unlike RunTasks it does not test for a null manager or a pause, does not
  // repeat the pass in the speed mode and leaves the priority list alone.
  RunPoolTasks(c, object, manager, pools, Tallies(c));
}

// Takes the first run of free units that is long enough and returns 1, or 0 if there is none. The
// bytes are not cleared, so the new owner must set the words it reads.
uint32_t AllocTaskMemoryUnits(GuestContext& c, gp<TaskMemoryDescriptor> descriptor, uint32_t size) {
  // A second request must not overwrite the descriptor, or the units it names could no longer be
  // freed.
  if (descriptor->count.get() != 0) return 0;
  // Every size takes one unit more than its whole units: 64 bytes take two.
  const uint32_t needed = size / kTaskMemoryUnitSize + 1;
  uint8_t* map = UnitMap(c);
  uint32_t start = 0;
  uint32_t run = 0;
  for (uint32_t unit = 0; unit < kTaskMemoryUnits; ++unit) {
    if (map[unit]) {
      // A taken unit ends the run, and the next can start just behind it. With two units needed
      // and a map of 1 0 1 0 0, `start` goes to 1, then to 3, and units 3 and 4 are taken.
      start = unit + 1;
      run = 0;
      continue;
    }
    if (++run < needed) continue;
    descriptor->first = static_cast<uint16_t>(start);
    descriptor->count = static_cast<uint16_t>(needed);
    descriptor->address = c.Address(sym::TaskMemoryHeap) + kTaskMemoryUnitSize * start;
    std::memset(map + start, 1, needed);
    return 1;
  }
  return 0;
}

void FreeTaskMemory(GuestContext& c, gp<TaskMemoryDescriptor> descriptor) {
  const uint32_t count = descriptor->count;
  // Makes a second call harmless, so KillTask can call this for tasks that never took a block.
  if (count == 0) return;
  // A descriptor overwritten by an object type's own code never frees
  // beyond the map.
  const uint32_t first = descriptor->first;
  // The test also keeps the subtraction from wrapping below zero. With `first` beyond the map no
  // unit is released, but the descriptor is still emptied.
  if (first < kTaskMemoryUnits) {
    std::memset(UnitMap(c) + first, 0, std::min(count, kTaskMemoryUnits - first));
  }
  // A count of 0 is what lets the descriptor take a new block; `first` may keep its old value, as
  // it is not read while the count is 0.
  descriptor->count = 0;
  descriptor->address = 0;
}

XRT_GUEST_ROUTINE(sym::InitTaskManager, InitTaskManager);
XRT_GUEST_ROUTINE(sym::ReleaseTaskManager, ReleaseTaskManager);
XRT_GUEST_ROUTINE(sym::ResetTaskSystem, ResetTaskSystem);
XRT_GUEST_ROUTINE(sym::NextTaskHandle, NextTaskHandle);
XRT_GUEST_ROUTINE(sym::CreatePriorityTask, CreatePriorityTask);
XRT_GUEST_ROUTINE(sym::InitMainTaskRecord, InitMainTaskRecord);
XRT_GUEST_ROUTINE(sym::EnsureMainTask, EnsureMainTask);
XRT_GUEST_ROUTINE(sym::SetMainTaskRoutine, SetMainTaskRoutine);
XRT_GUEST_ROUTINE(sym::KillMainTask, KillMainTask);
XRT_GUEST_ROUTINE(sym::IsMainTaskRoutine, IsMainTaskRoutine);
XRT_GUEST_ROUTINE(sym::ClearPriorityList, ClearPriorityList);
XRT_GUEST_ROUTINE(sym::SetPriorityTaskState, SetPriorityTaskState);
XRT_GUEST_ROUTINE(sym::AllocMainTaskMemory, AllocMainTaskMemory);
XRT_GUEST_ROUTINE(sym::AllocTaskMemoryUnits, AllocTaskMemoryUnits);
XRT_GUEST_ROUTINE(sym::FreeTaskMemory, FreeTaskMemory);
XRT_GUEST_ROUTINE(sym::RunTasks, RunTasks);
ORVANE_ROUTINE_VERSIONS(sym::RunTaskPools, &BuildDescriptor::ambrel_mode_routines, kNotBuilt, &RunTaskPools);
// Each pool has its own routines, as a handle is looked up only in the pool it is asked for:
// killing a pool 5 handle through KillTask30 finds nothing and returns 0, unless that pool has a
// running task with the same number.
XRT_GUEST_ROUTINE(sym::StartTask5, StartTask<kPool5>);
XRT_GUEST_ROUTINE(sym::StartTask30, StartTask<kPool30>);
XRT_GUEST_ROUTINE(sym::StartTask20, StartTask20);
XRT_GUEST_ROUTINE(sym::KillTask5, KillTask<kPool5>);
XRT_GUEST_ROUTINE(sym::KillTask30, KillTask<kPool30>);
XRT_GUEST_ROUTINE(sym::KillTask20, KillTask20);
XRT_GUEST_ROUTINE(sym::SetTaskRoutine5, SetTaskRoutine<kPool5>);
XRT_GUEST_ROUTINE(sym::SetTaskRoutine30, SetTaskRoutine<kPool30>);
XRT_GUEST_ROUTINE(sym::SetTaskRoutine20, SetTaskRoutine20);
XRT_GUEST_ROUTINE(sym::KillAllTasks5, KillAllTasks<kPool5>);
XRT_GUEST_ROUTINE(sym::KillAllTasks30, KillAllTasks<kPool30>);
XRT_GUEST_ROUTINE(sym::KillAllTasks20, KillAllTasks<kPool20>);
XRT_GUEST_ROUTINE(sym::AllocTaskMemory5, AllocTaskMemory<kPool5>);
XRT_GUEST_ROUTINE(sym::AllocTaskMemory30, AllocTaskMemory<kPool30>);
XRT_GUEST_ROUTINE(sym::AllocTaskMemory20, AllocTaskMemory20);
XRT_GUEST_ROUTINE(sym::HasRunningTask30, HasRunningTask<kPool30>);
XRT_GUEST_ROUTINE(sym::HasRunningTask20, HasRunningTask<kPool20>);
XRT_GUEST_ROUTINE(sym::MarkTask5, MarkTask<kPool5>);
XRT_GUEST_ROUTINE(sym::MarkTask30, MarkTask<kPool30>);
XRT_GUEST_ROUTINE(sym::GetTaskWord5, GetTaskWord<kPool5>);
XRT_GUEST_ROUTINE(sym::GetTaskWord30, GetTaskWord<kPool30>);
XRT_GUEST_ROUTINE(sym::FindTaskRecord5, FindTaskRecord<kPool5>);
XRT_GUEST_ROUTINE(sym::FindTaskRecord30, FindTaskRecord<kPool30>);
XRT_GUEST_ROUTINE(sym::FindTaskRecord20, FindTaskRecord<kPool20>);

}  // namespace orvane::module
