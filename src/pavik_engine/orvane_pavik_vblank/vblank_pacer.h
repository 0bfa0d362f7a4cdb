#pragma once
// The vertical-blank thread's body: a timer at the video mode's rate, or the
// guest vertical blank locked to the refreshes at which the display shows
// the presents. Everything it reads of time, the runtime, the present path
// and the display comes through a VblankEnvironment.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace orvane::pavik_vblank {

class VblankEnvironment {
 public:
  virtual ~VblankEnvironment() = default;

  // Monotonic nanoseconds.
  virtual uint64_t Now() = 0;
  virtual void Sleep(uint64_t microseconds) = 0;
  virtual void YieldThread() = 0;
  // Raises one guest vertical blank (skipped silently when it can't be).
  virtual void RaiseVblank() = 0;
  // The raising thread runs at the highest priority (best effort).
  virtual void RaisePriority() = 0;

  // The video mode's refresh rate in Hz.
  virtual double VideoModeRefresh() = 0;
  virtual bool VblankPerSwap() = 0;
  virtual uint64_t GuestSwapCount() = 0;
  virtual bool WaitSwapForVblank(uint64_t& last_seen, const std::atomic<bool>& running) = 0;

  // The present path: present wait in use, the serial of the last present,
  // and a wait for a present to be shown (1 shown, with the time just after
  // its present call in `submit_ns`; 0 time-out; -1 not waitable).
  virtual bool PresentWaitActive() = 0;
  virtual uint64_t PresentCount() = 0;
  virtual int WaitForPresent(uint64_t serial, uint64_t timeout_ns, uint64_t* submit_ns) = 0;
  // The refresh rate the display reports, 0 when it reports none.
  virtual double DisplayRefresh() = 0;

  // Runs the measuring thread's body on a plain host thread (false when
  // the thread cannot be started), and waits for it to end.
  virtual bool StartWatcher(std::function<void()> body) = 0;
  virtual void JoinWatcher() = 0;
  // One wait on `cv` with `lock` held, at most `milliseconds` long.
  virtual void WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                       uint64_t milliseconds) = 0;
};

// The thread body: runs until `running` is clear.
void RunVblankThread(VblankEnvironment& env, const std::atomic<bool>& running);

}  // namespace orvane::pavik_vblank
