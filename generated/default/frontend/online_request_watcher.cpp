// The watcher of an online screen's request: while the screen waits for
// the network, a network that can no longer be used ends the wait and
// sends the screen to an error state. While it can be used, the watcher
// notes whether the active user was seen signed in online, which chooses
// the error the screen shows.

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/online_screens.h"

namespace orvane::main_image {

void StepOnlineRequestWatcher(GuestContext& c, gp<OnlineRequestWatcher> watcher) {
  const gp<OnlineScreen> screen = watcher->screen;
  if (!screen || !screen->request_in_flight) return;

  // The online features count as lost without the status or the storage
  // device part.
  const gp<ConsoleServices> services = FrontEndServiceHub(c)->console;
  const gp<SystemStatus> status = services->status;
  const bool unusable =
      !status || c.Call<uint32_t>(sym::SystemVersion_IsSupported, status) != 0 || !services->storage_device.get();
  if (!unusable) {
    if (ActiveUserSignedIn(c)) watcher->seen_online = 1;
    return;
  }

  screen->request_in_flight = 0;
  c.Call(sym::TaskList_DeleteAll, SequenceOf(screen.at<TaskGroup>()));
  screen->machine.state_routine =
      c.Address(watcher->seen_online ? sym::OnlineScreen_SecondErrorState : sym::OnlineScreen_FirstErrorState);
}

XRT_GUEST_ROUTINE(sym::OnlineRequestWatcher_Step, StepOnlineRequestWatcher);

}  // namespace orvane::main_image
