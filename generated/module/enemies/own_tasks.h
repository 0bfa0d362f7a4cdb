#pragma once
// The draw-task types' own tasks: the base and overlay instances of draw
// task 1a-1, draw component 1a-8 and draw task 1a-11 run as priority tasks of
// their owner's task manager, their handles kept in module words; the owner's
// controllers suspend (state 0) and resume them by those handles.

#include <cstdint>

#include "generated/module/enemies/assembly_frame.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/task_manager.h"

namespace orvane::module {

// Sets the run state of the task of `manager` whose handle is the low half of
// `handle_word`; a word of 0 or a handle no longer listed changes nothing.
inline void SetTaskStateByHandle(GuestContext& c, gp<TaskManager> manager, uint32_t handle_word,
                                 uint32_t state) {
  c.Call<uint32_t>(sym::SetPriorityTaskState, manager, handle_word & 0xFFFF, state & 0xFFFF);
}

// The switches of a task by the handle word its creator keeps (a word of
// its own or one of the sprite assemblies' handle table): state 0 suspends
// it (the task runner skips it), state 1 runs it again.
template <AssemblyHandleSlot kHandle>
void StopTaskByHandle(GuestContext& c, gp<TaskManager> manager) {
  SetTaskStateByHandle(c, manager, AssemblyHandleWord(c, kHandle), 0);
}
template <AssemblyHandleSlot kHandle>
void ResumeTaskByHandle(GuestContext& c, gp<TaskManager> manager) {
  SetTaskStateByHandle(c, manager, AssemblyHandleWord(c, kHandle), 1);
}

// Unit C's picture handle is a word of its tinted creator's three type
// words, which unit C's init clears. Which of the three holds it is not
// given; it is taken as the second, as the other tinted types keep theirs
// after one type word.
inline constexpr AssemblyHandleSlot kUnitCPictureHandle{sym::UnitCTypeGlobals, 1};

void SuspendType1a1OverlayTask(GuestContext& c, gp<TaskManager> manager);
// The low 16 bits of `state` become the base instance's state.
void SetOwnTaskStateA(GuestContext& c, gp<TaskManager> manager, uint32_t state);
void SuspendType1a8OverlayTask(GuestContext& c, gp<TaskManager> manager);
void ResumeType1a8OverlayTask(GuestContext& c, gp<TaskManager> manager);
void SuspendType1a8BaseTask(GuestContext& c, gp<TaskManager> manager);
void SuspendType1a11OverlayTask(GuestContext& c, gp<TaskManager> manager);
void ResumeType1a11OverlayTask(GuestContext& c, gp<TaskManager> manager);
// Suspends draw task 1a-11's base instance.
void SetOwnTaskStateB(GuestContext& c, gp<TaskManager> manager);

}  // namespace orvane::module
