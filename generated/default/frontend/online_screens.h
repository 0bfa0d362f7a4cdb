#pragma once
// The front end's online screens and the tasks that serve them: a screen
// that waits for an online request, and the watcher in its parallel list
// that gives the request up when the network goes.

#include "generated/default/engine/task_group.h"

namespace orvane::main_image {

// A task group stepped by its state routine.
struct StateMachineTask {
  TaskGroup group;
  be<uint32_t> state_routine;  // guest code address, 0 for none
};
XRT_CHECK_OFFSET(StateMachineTask, state_routine, 72);
XRT_CHECK_SIZE(StateMachineTask, 76);

struct OnlineScreen {
  StateMachineTask machine;
  be<uint32_t> request_in_flight;  // non-zero while an online request is waited for
};
XRT_CHECK_OFFSET(OnlineScreen, request_in_flight, 76);

struct OnlineRequestWatcher {
  TaskGroup group;
  be_gp<OnlineScreen> screen;  // where a state machine keeps its routine
  uint8_t seen_online;         // the active user was seen signed in online
};
XRT_CHECK_OFFSET(OnlineRequestWatcher, screen, 72);
XRT_CHECK_OFFSET(OnlineRequestWatcher, seen_online, 76);

void StepOnlineRequestWatcher(GuestContext& c, gp<OnlineRequestWatcher> watcher);

}  // namespace orvane::main_image
