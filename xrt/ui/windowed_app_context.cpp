/*
 * Passes work from any thread to the UI thread and keeps the quit state. Enqueue adds a call under
 * pending_mutex_ and wakes the loop, which is to drain the queue through
 * ExecutePendingFunctionsFromUIThread; the final drain closes the queue for good.
 */
#include "xrt/ui/windowed_app_context.h"

#include <utility>

namespace xrt::ui {

WindowedAppContext::WindowedAppContext() : ui_thread_id_(std::this_thread::get_id()) {}

WindowedAppContext::~WindowedAppContext() = default;

bool WindowedAppContext::CallInUIThread(std::function<void()> function) {
  if (!IsInUIThread()) return Enqueue(std::move(function));
  {
    std::lock_guard lock(pending_mutex_);
    if (!accepting_) return false;
  }
  // Runs without the mutex, so that the function may itself queue calls.
  function();
  return true;
}

bool WindowedAppContext::CallInUIThreadDeferred(std::function<void()> function) {
  return Enqueue(std::move(function));
}

bool WindowedAppContext::Enqueue(std::function<void()> function) {
  {
    std::lock_guard lock(pending_mutex_);
    if (!accepting_) return false;
    pending_.push_back(std::move(function));
  }
  NotifyUILoopOfPendingFunctions();
  return true;
}

bool WindowedAppContext::HasPendingFunctions() {
  std::lock_guard lock(pending_mutex_);
  return !pending_.empty();
}

void WindowedAppContext::ExecutePendingFunctionsFromUIThread(bool is_final) {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(pending_mutex_);
    if (is_final) accepting_ = false;
    // Taking the whole queue at once lets the calls run unlocked; what they queue lands in the
    // emptied pending_.
    batch.swap(pending_);
  }
  for (std::function<void()>& function : batch) function();
}

void WindowedAppContext::QuitFromUIThread(int exit_code) {
  if (has_quit_) return;
  has_quit_ = true;
  exit_code_ = exit_code;
  PlatformQuitFromUIThread();
}

}  // namespace xrt::ui
