#pragma once
// A context without windows: its message loop only runs the queued calls.
// For tests and for tool modes that show nothing.

#include <condition_variable>
#include <mutex>

#include "xrt/ui/windowed_app_context.h"

namespace xrt::ui {

class HeadlessWindowedAppContext final : public WindowedAppContext {
 public:
  HeadlessWindowedAppContext() = default;
  ~HeadlessWindowedAppContext() override = default;

  bool SupportsWindows() const override { return false; }

  // Runs queued calls as they come until QuitFromUIThread; returns its code.
  int RunMainMessageLoop() override;

 private:
  void NotifyUILoopOfPendingFunctions() override;
  void PlatformQuitFromUIThread() override {}

  std::mutex wake_mutex_;
  std::condition_variable wake_;
  bool woken_ = false;  // guarded by wake_mutex_
};

}  // namespace xrt::ui
