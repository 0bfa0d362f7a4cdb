#pragma once
// What the overlapped online tasks share: a state-machine task that starts
// one asynchronous system call, polls its record once a frame behind a
// wait text the player can cancel, and ends through a callback task that
// has it deleted at the end of that frame.

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/online_screens.h"

namespace orvane::main_image {

// The wait text's answer when the player cancelled.
inline constexpr uint32_t kWaitCancelled = 2;

// The task-group part of a new task (both lists empty) and its class.
void StartOverlappedTask(GuestContext& c, gp<StateMachineTask> task, DataSymbol vtable);
// The state routine that runs from the next frame on.
inline void NextState(GuestContext& c, gp<StateMachineTask> task, CodeSymbol state) {
  task->state_routine = c.Address(state);
}

// A wait text (waiting for cancel) for a key and section of the image,
// appended to the task's second list; 0 and nothing appended without room.
gp<Task> AppendWaitText(GuestContext& c, gp<StateMachineTask> task, DataSymbol key, DataSymbol section,
                        uint32_t answer, uint32_t time);
// The finish step: a callback task on the first list that ends the task.
// Without room for it the step runs again next frame.
void FinishOverlappedTask(GuestContext& c, gp<StateMachineTask> task);
// The destructor's part for a call still pending: the wait text is asked
// to close, then the call is cancelled, before any of its memory goes.
void CancelPendingCall(GuestContext& c, gp<Overlapped> overlapped, gp<Task> wait_text);
// The teardown after the task's own memory: both lists (the wait text
// with the second), then the task base's virtual table.
void DestroyOverlappedTask(GuestContext& c, gp<StateMachineTask> task);

}  // namespace orvane::main_image
