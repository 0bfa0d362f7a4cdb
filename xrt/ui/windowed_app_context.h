#pragma once
// The UI thread's side of the program: the thread that constructs a context
// is its UI thread; windows, drawers and dialogs are used there only. Other
// threads hand work to it through CallInUIThread and CallInUIThreadDeferred.
//
// Two implementations: the SDL one (sdl_windowed_app_context.h) runs the
// window message loop, the headless one (headless_windowed_app_context.h)
// only runs the queued calls and opens no windows, for tests and for the
// tool modes, which also run on a machine without a display.

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace xrt::ui {

class WindowedAppContext {
 public:
  virtual ~WindowedAppContext();
  WindowedAppContext(const WindowedAppContext&) = delete;
  WindowedAppContext& operator=(const WindowedAppContext&) = delete;

  bool IsInUIThread() const { return std::this_thread::get_id() == ui_thread_id_; }

  // Whether windows can be opened on this context.
  virtual bool SupportsWindows() const = 0;

  // Runs the message loop until QuitFromUIThread and returns its code. UI
  // thread only.
  virtual int RunMainMessageLoop() = 0;

  // Runs `function` on the UI thread: at once when called there, otherwise
  // queued for the next turn of the message loop. False (and nothing runs)
  // once the context has stopped taking calls (after the final run of the
  // queue).
  bool CallInUIThread(std::function<void()> function);
  // Queues `function` for a later turn of the loop, even when called on the
  // UI thread, so that it runs after the current UI step has returned.
  bool CallInUIThreadDeferred(std::function<void()> function);

  // Runs, in the order they were queued, the calls that are queued now; calls
  // they queue in turn wait for the next run. With `is_final`, the context
  // takes no further calls from now on (the calls of this run included).
  // UI thread only.
  void ExecutePendingFunctionsFromUIThread(bool is_final);

  // Ends the message loop, which then returns `exit_code`. The first request
  // fixes the code; later ones change nothing. UI thread only.
  void QuitFromUIThread(int exit_code = 0);
  bool HasQuitFromUIThread() const { return has_quit_; }
  int exit_code() const { return exit_code_; }

 protected:
  WindowedAppContext();

  // Wakes the message loop so that it runs the queue soon. Any thread.
  virtual void NotifyUILoopOfPendingFunctions() = 0;
  // Makes the running message loop return. UI thread.
  virtual void PlatformQuitFromUIThread() = 0;

  bool HasPendingFunctions();

 private:
  bool Enqueue(std::function<void()> function);

  const std::thread::id ui_thread_id_;
  std::mutex pending_mutex_;
  std::vector<std::function<void()>> pending_;
  bool accepting_ = true;  // guarded by pending_mutex_
  bool has_quit_ = false;
  int exit_code_ = 0;
};

}  // namespace xrt::ui
