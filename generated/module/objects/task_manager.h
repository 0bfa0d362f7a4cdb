#pragma once
// The task managers: ten per module, each claimed by one object, with three
// pools of task records (5, 30 and 20), a main task, an owner routine and a
// prioritised list of up to 30 tasks, addressed by 16-bit handles; and the
// task memory heap of 400 units of 64 bytes.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

inline constexpr uint32_t kTaskManagerCount = 10;
inline constexpr uint32_t kTaskParameterSize = 80;
inline constexpr uint32_t kPriorityTaskCount = 30;
inline constexpr uint32_t kTaskMemoryUnits = 400;
inline constexpr uint32_t kTaskMemoryUnitSize = 64;

// The block of task memory a task owns.
struct TaskMemoryDescriptor {
  be<uint32_t> address;  // 0 = none
  be<uint16_t> first;
  be<uint16_t> count;    // units, 0 = no block
};
XRT_CHECK_SIZE(TaskMemoryDescriptor, 8);

struct TaskRecord {
  be<uint32_t> manager;
  be<uint16_t> handle;
  be<uint16_t> state;  // 0 free, non-zero running
  be<uint16_t> mark;
  uint8_t reserved[2];
  be<uint32_t> routine;
  uint8_t parameters[kTaskParameterSize];
  TaskMemoryDescriptor memory;
};
XRT_CHECK_OFFSET(TaskRecord, routine, 12);
XRT_CHECK_OFFSET(TaskRecord, memory, 96);
XRT_CHECK_SIZE(TaskRecord, 104);

struct MainTaskRecord {
  be<uint32_t> manager;
  be<uint32_t> routine;  // 0 = stopped
  be<uint32_t> initial;
  uint8_t reserved[4];
  uint8_t parameters[kTaskParameterSize];
  TaskMemoryDescriptor memory;
};
XRT_CHECK_SIZE(MainTaskRecord, 104);

struct PriorityTask {
  be<uint32_t> next;
  be<uint32_t> previous;
  be<uint32_t> routine;
  uint8_t parameters[kTaskParameterSize];
  be<uint16_t> handle;
  be<uint16_t> priority;  // lower runs earlier
  be<uint16_t> state;     // 0 = suspended
  uint8_t reserved[2];
};
XRT_CHECK_OFFSET(PriorityTask, handle, 92);
XRT_CHECK_SIZE(PriorityTask, 100);

struct TaskManager {
  TaskRecord pool5[5];
  TaskRecord pool30[30];
  TaskRecord pool20[20];
  MainTaskRecord main;
  be<uint32_t> owner;
  be<uint16_t> in_use;
  be<uint16_t> serial;  // the last handle given out
  be<uint32_t> game_block;
  be<uint16_t> priority_count;
  uint8_t reserved[2];
  PriorityTask entries[kPriorityTaskCount];
  be<uint32_t> head;
  be<uint32_t> tail;
};
XRT_CHECK_OFFSET(TaskManager, pool30, 520);
XRT_CHECK_OFFSET(TaskManager, pool20, 3640);
XRT_CHECK_OFFSET(TaskManager, main, 5720);
XRT_CHECK_OFFSET(TaskManager, owner, 5824);
XRT_CHECK_OFFSET(TaskManager, priority_count, 5836);
XRT_CHECK_OFFSET(TaskManager, entries, 5840);
XRT_CHECK_OFFSET(TaskManager, head, 8840);
XRT_CHECK_SIZE(TaskManager, 8848);

// The frame tallies that count the task routines run in a frame.
inline constexpr uint32_t kPool5Tally = 12;
inline constexpr uint32_t kPool30Tally = 13;
inline constexpr uint32_t kPool20Tally = 14;
inline constexpr uint32_t kPriorityTally = 15;

uint32_t InitTaskManager(GuestContext& c, uint32_t object, uint32_t owner);
uint32_t ReleaseTaskManager(GuestContext& c, gp<TaskManager> manager);
void ResetTaskSystem(GuestContext& c);
uint32_t CreatePriorityTask(GuestContext& c, gp<TaskManager> manager, uint32_t priority,
                            uint32_t routine, uint32_t parameters);
void RunTasks(GuestContext& c, uint32_t object, gp<TaskManager> manager);
// The pools' part of the runner: the owner routine, the main task and the
// three pools of `pools`, their routines given `object` and `manager`.
void RunTaskPools(GuestContext& c, uint32_t object, gp<TaskManager> manager, gp<TaskManager> pools);
// The 20-pool's task routines.
uint32_t StartTask20(GuestContext& c, gp<TaskManager> manager, uint32_t routine, uint32_t parameters);
uint32_t KillTask20(GuestContext& c, gp<TaskManager> manager, uint32_t handle);
uint32_t SetTaskRoutine20(GuestContext& c, gp<TaskManager> manager, uint32_t handle, uint32_t routine);
uint32_t AllocTaskMemory20(GuestContext& c, gp<TaskManager> manager, uint32_t handle, uint32_t size);
uint32_t AllocTaskMemoryUnits(GuestContext& c, gp<TaskMemoryDescriptor> descriptor, uint32_t size);
void FreeTaskMemory(GuestContext& c, gp<TaskMemoryDescriptor> descriptor);

}  // namespace orvane::module
