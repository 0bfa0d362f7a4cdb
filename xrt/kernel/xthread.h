#pragma once
// Kernel threads. Each one runs on a host thread with its own guest register
// file, guest stack and r13 block (a runtime::GuestThread). A guest thread
// starts at a guest routine; a host thread registered with the kernel
// (XHostThread) runs a host function instead but is otherwise the same: it
// has a thread id, a guest thread state for calls into guest code, and is
// signalled when it ends.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "xrt/guest/guest_thread.h"
#include "xrt/kernel/kernel_state.h"
#include "xrt/kernel/xobject.h"

namespace xrt::system {

class XThread : public XObject {
 public:
  static constexpr kernel::ObjectType kObjectType = kernel::ObjectType::kThread;

  // Creation flag: the thread waits for Resume before it runs.
  static constexpr uint32_t kCreateSuspended = 0x4;
  // The console's six hardware threads.
  static constexpr uint32_t kAllProcessors = 0x3F;
  // Exit code of a thread that a fatal guest error stopped.
  static constexpr uint32_t kStoppedExitCode = 0xC0000001;
  // Exit code of a thread that ended because it was asked to (the title was
  // terminated or the kernel state goes).
  static constexpr uint32_t kTerminatedExitCode = 0xC000004B;

  struct Options {
    uint32_t stack_size = 0;      // 0: the default guest stack
    uint32_t creation_flags = 0;  // kCreateSuspended
    uint32_t start_address = 0;   // the guest routine the thread runs
    uint32_t start_context = 0;   // its argument
    // When non-zero, the thread calls this routine with (start_address,
    // start_context) instead, and it calls the start routine.
    uint32_t startup_routine = 0;
  };

  // `kernel_state` must outlive the thread.
  XThread(KernelState* kernel_state, const Options& options);
  ~XThread() override;

  // Allocates the guest stack and starts the host thread (which waits while
  // suspended). kStatusNoMemory when guest memory is exhausted;
  // kStatusProcessIsTerminating once the title has been terminated;
  // kStatusUnsuccessful when called a second time.
  uint32_t Create();

  // Lowers the suspend count by one; the thread runs once it reaches 0.
  // The count before the call goes to `out_previous_suspend_count`.
  uint32_t Resume(uint32_t* out_previous_suspend_count = nullptr);
  uint32_t suspend_count() const;

  // The kernel thread that the calling host thread runs, or null.
  static XThread* GetCurrentThread();
  // Ends the calling kernel thread with `exit_code`, unwinding everything
  // it runs. Called on a thread that is not a kernel thread, it stops that
  // guest thread instead.
  [[noreturn]] static void ExitCurrentThread(uint32_t exit_code);
  // Ends the calling kernel thread with kTerminatedExitCode when it has been
  // asked to end; every kernel call and wait begins with this.
  static void EndIfAsked();
  // Stops the calling kernel thread while another thread holds the title's
  // guest threads (KernelState::HoldOtherThreads); every kernel call and
  // wait begins with this, and a wait ends with it.
  static void StopIfHeld();

  KernelState* kernel_state() const { return kernel_state_; }
  // A host thread registered with the kernel (XHostThread), as opposed to
  // a guest thread of the title.
  bool is_host_thread() const { return host_thread_; }
  // The thread's guest state; null before Create.
  runtime::ThreadState* thread_state();
  uint32_t thread_id() const;
  // The guest address that stands for the thread in guest structures (a
  // lock's owner word, an object pointer handed to guest code): its r13
  // block. 0 before Create.
  uint32_t guest_object() const;

  std::string name() const;
  void set_name(std::string_view name);

  // Recorded for the guest; host threads are not pinned. Each setter
  // returns the value before.
  uint32_t affinity() const { return affinity_.load(std::memory_order_relaxed); }
  uint32_t SetAffinity(uint32_t affinity);
  uint32_t active_cpu() const { return active_cpu_.load(std::memory_order_relaxed); }
  void SetActiveCpu(uint32_t cpu) { active_cpu_.store(cpu, std::memory_order_relaxed); }
  int32_t priority() const { return priority_.load(std::memory_order_relaxed); }
  int32_t SetPriority(int32_t priority);

  // This thread's value of a thread-local slot; false when the slot is not
  // allocated.
  bool GetTlsValue(uint32_t slot, uint32_t* out_value) const;
  bool SetTlsValue(uint32_t slot, uint32_t value);

  // A reference that guest code holds through the thread's guest object
  // (ObReferenceObjectByHandle), and its release; a release without such a
  // reference does nothing and answers false.
  void AddGuestReference();
  bool DropGuestReference();

  // Queues a call that the thread runs itself at its next alertable wait,
  // which then returns kStatusUserApc. False once the thread has ended.
  bool QueueApc(std::function<void()> call);

  bool ended() const { return ended_.load(std::memory_order_acquire); }
  bool end_requested() const { return end_requested_.load(std::memory_order_acquire); }
  // Valid once ended.
  uint32_t exit_code() const;
  bool stopped() const;

 protected:
  using HostBody = std::function<uint32_t()>;
  XThread(KernelState* kernel_state, uint32_t stack_size, uint32_t creation_flags, bool host_thread,
          HostBody body);

 private:
  friend class kernel::Dispatcher;
  friend class KernelState;

  uint32_t Run();
  void End(uint32_t exit_code, bool stopped);
  void JoinHostThread();
  // Has the thread end at its next kernel call or wait: ends its current
  // wait, and lets it out of a suspension to end without running.
  void AskToEnd();
  bool HasQueuedCallsLocked() const { return !queued_calls_.empty(); }
  void RunQueuedCalls();
  // The thread enters a wait or ends: it counts as stopped for a hold
  // until its next StopIfHeld.
  void CountAsStopped();

  KernelState* const kernel_state_;
  const uint32_t stack_size_;
  const bool host_thread_;
  HostBody body_;
  std::unique_ptr<runtime::GuestThread> guest_thread_;
  bool created_ = false;

  mutable std::mutex mutex_;  // suspend count and name
  std::condition_variable resumed_;
  uint32_t suspend_count_;
  std::string name_;

  std::atomic<uint32_t> affinity_{kAllProcessors};
  std::atomic<uint32_t> active_cpu_{0};
  std::atomic<int32_t> priority_{0};
  std::array<std::atomic<uint32_t>, KernelState::kTlsSlotCount> tls_values_{};
  std::atomic<uint32_t> guest_references_{0};

  // Under the dispatcher lock.
  std::deque<std::function<void()>> queued_calls_;
  kernel::Waiter* waiter_ = nullptr;  // the wait the thread is in, if any
  uint32_t exit_code_ = 0;
  bool stopped_ = false;
  std::atomic<bool> ended_{false};
  std::atomic<bool> end_requested_{false};  // set under the dispatcher lock
  // Not running guest code: not started yet, in a wait, stopped by a hold
  // or ended. Under the kernel state's hold mutex; read by the thread itself
  // without it.
  bool hold_stopped_ = true;
};

// A host thread registered as a kernel thread.
class XHostThread final : public XThread {
 public:
  // `host_body`'s result becomes the exit code.
  XHostThread(KernelState* kernel_state, uint32_t stack_size, uint32_t creation_flags,
              std::function<uint32_t()> host_body);
};

}  // namespace xrt::system
