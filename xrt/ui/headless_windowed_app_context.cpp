/*
 * Sleeps until calls are queued, runs them, and repeats until a quit is requested.
 */
#include "xrt/ui/headless_windowed_app_context.h"

namespace xrt::ui {

void HeadlessWindowedAppContext::NotifyUILoopOfPendingFunctions() {
  {
    std::lock_guard lock(wake_mutex_);
    woken_ = true;
  }
  wake_.notify_one();
}

int HeadlessWindowedAppContext::RunMainMessageLoop() {
  while (!HasQuitFromUIThread()) {
    {
      std::unique_lock lock(wake_mutex_);
      wake_.wait(lock, [this] { return woken_; });
      // Cleared before the calls run, so one queued meanwhile wakes the loop again.
      woken_ = false;
    }
    ExecutePendingFunctionsFromUIThread(false);
  }
  return exit_code();
}

}  // namespace xrt::ui
