/*
 * Runs a guest or host body on a guest thread and carries it from Create to End. Run waits until
 * the thread is resumed, calls the body and catches the exceptions by which it ends early; End
 * records the result and signals the object. Another thread can only ask for the end: AskToEnd
 * sets a flag and wakes the thread, which leaves by itself. mutex_ guards the name and suspend
 * count, the dispatcher lock the exit code, queued calls and waiter.
 */
#include "xrt/kernel/xthread.h"

#include <algorithm>

#include "xrt/guest/code_space.h"
#include "xrt/kernel/dispatcher.h"
#include "xrt/kernel/kernel_log.h"
#include "xrt/kernel/status.h"

namespace xrt::system {
namespace {

// Set by Run once the thread may start and cleared by End; null on a thread that no XThread runs.
thread_local XThread* t_current_thread = nullptr;

// The least guest stack a thread gets, whatever smaller size it asks for:
// room for the frames of the routines it starts with.
constexpr uint32_t kMinimumStackSize = 0x4000;

// Thrown by ExitCurrentThread and caught where the thread's body started.
// Not a std::exception, so no catch-all of host code takes it.
struct ThreadExit {
  uint32_t exit_code;
};

using kernel::KernelLog;

// Must run on the new thread, as it uses the calling thread's state. A startup routine gets the
// start address and context as arguments and has to call the start address itself; the low 32 bits
// of the result become the exit code.
uint32_t RunGuestStart(const XThread::Options& options) {
  runtime::ThreadState& state = *runtime::ThreadState::Get();
  const uint64_t result =
      options.startup_routine
          ? runtime::CallGuestEntry(state, options.startup_routine,
                                    {options.start_address, options.start_context})
          : runtime::CallGuestEntry(state, options.start_address, {options.start_context});
  return static_cast<uint32_t>(result);
}

}  // namespace

// The options are copied into the body because it runs later, when the caller's may be gone.
XThread::XThread(KernelState* kernel_state, const Options& options)
    : XThread(kernel_state, options.stack_size, options.creation_flags, false,
              [options] { return RunGuestStart(options); }) {}

XThread::XThread(KernelState* kernel_state, uint32_t stack_size, uint32_t creation_flags,
                 bool host_thread, HostBody body)
    : XObject(kObjectType, false),
      kernel_state_(kernel_state),
      stack_size_(stack_size),
      host_thread_(host_thread),
      body_(std::move(body)),
      suspend_count_((creation_flags & kCreateSuspended) ? 1 : 0) {}

XThread::~XThread() = default;

uint32_t XThread::Create() {
  // created_ stays set after a failure too, so a thread gets one attempt.
  if (created_) return kernel::kStatusUnsuccessful;
  created_ = true;
  runtime::GuestThread::Options options;
  // A size of 0 keeps the guest thread's default; 0x1000 is raised to 0x4000.
  if (stack_size_) options.stack_size = std::max(stack_size_, kMinimumStackSize);
  options.name = name();
  guest_thread_ = std::make_unique<runtime::GuestThread>(
      kernel_state_->memory(), [this](runtime::ThreadState&) { return uint64_t{Run()}; },
      std::move(options));
  // The thread is listed before it starts, so its code never runs unlisted; a failed start takes
  // it off again.
  if (!kernel_state_->AddThread(this)) {
    guest_thread_.reset();
    XRT_LOG_WARN(KernelLog(), "No thread is created once the title has been terminated");
    return kernel::kStatusProcessIsTerminating;
  }
  if (!guest_thread_->Start()) {
    kernel_state_->RemoveThread(this);
    guest_thread_.reset();
    return kernel::kStatusNoMemory;
  }
  return kernel::kStatusSuccess;
}

uint32_t XThread::Run() {
  {
    std::unique_lock guard(mutex_);
    // A request to end also gets a suspended thread out of here, and its body then never runs.
    resumed_.wait(guard, [this] { return suspend_count_ == 0 || end_requested(); });
  }
  if (end_requested()) {
    End(kTerminatedExitCode, false);
    return kTerminatedExitCode;
  }
  // Must come before StopIfHeld, which finds the thread through this pointer.
  t_current_thread = this;
  StopIfHeld();
  uint32_t exit_code = 0;
  try {
    exit_code = body_();
  } catch (const ThreadExit& exit) {
    exit_code = exit.exit_code;
  } catch (const runtime::GuestThreadStop&) {
    // Whoever stopped the thread has logged why; the guest thread ends.
    End(kStoppedExitCode, true);
    // Passed on only after End, so waiters on this object are released first.
    throw;
  }
  End(exit_code, false);
  return exit_code;
}

void XThread::End(uint32_t exit_code, bool stopped) {
  t_current_thread = nullptr;
  // Wakes a hold that waits for this thread. It comes before the dispatcher guard, so the hold
  // lock isn't taken inside the dispatcher lock.
  CountAsStopped();
  // Declared before the guard and therefore destroyed after it: destroying a call's captures may
  // run code that needs the lock.
  std::deque<std::function<void()>> dropped;
  kernel::Dispatcher::Guard guard;
  exit_code_ = exit_code;
  stopped_ = stopped;
  dropped.swap(queued_calls_);  // destroyed after the lock is released
  ended_.store(true, std::memory_order_release);
  // Comes last, so a woken waiter finds the exit code and ended_ already set.
  kernel::Dispatcher::SetSignalState(guard, *this, 1);
}

void XThread::JoinHostThread() {
  if (guest_thread_) guest_thread_->Join();
}

// Wakes the thread from a dispatcher wait, a hold or its suspension, taking the three locks one
// after another, never nested.
void XThread::AskToEnd() {
  {
    kernel::Dispatcher::Guard guard;
    end_requested_.store(true, std::memory_order_release);
    if (waiter_) kernel::Dispatcher::EndWait(guard, *waiter_, kernel::kStatusThreadIsTerminating);
  }
  kernel_state_->WakeHeldThreads();
  // The flag isn't guarded by mutex_, but without the lock the notification could fall between
  // Run's check of the flag and its sleep, and be lost.
  std::lock_guard guard(mutex_);
  resumed_.notify_all();
}

uint32_t XThread::Resume(uint32_t* out_previous_suspend_count) {
  std::lock_guard guard(mutex_);
  const uint32_t previous = suspend_count_;
  // A count of 0 stays 0; going from 1 to 0 lets Run go on.
  if (suspend_count_ > 0 && --suspend_count_ == 0) resumed_.notify_all();
  if (out_previous_suspend_count) *out_previous_suspend_count = previous;
  return kernel::kStatusSuccess;
}

uint32_t XThread::suspend_count() const {
  std::lock_guard guard(mutex_);
  return suspend_count_;
}

XThread* XThread::GetCurrentThread() { return t_current_thread; }

void XThread::ExitCurrentThread(uint32_t exit_code) {
  if (!t_current_thread) {
    XRT_LOG_ERROR(KernelLog(),
                  "A thread that is not a kernel thread asked to end (exit code {:08X}); "
                  "stopping its guest code",
                  exit_code);
    // No Run is there to catch a ThreadExit on such a thread.
    throw runtime::GuestThreadStop{0};
  }
  throw ThreadExit{exit_code};
}

// Acts on the calling thread only, which unwinds to Run; it does nothing on a thread without an
// XThread.
void XThread::EndIfAsked() {
  if (t_current_thread && t_current_thread->end_requested()) throw ThreadExit{kTerminatedExitCode};
}

runtime::ThreadState* XThread::thread_state() {
  return guest_thread_ ? &guest_thread_->state() : nullptr;
}

uint32_t XThread::thread_id() const {
  return guest_thread_ ? guest_thread_->state().thread_id() : 0;
}

uint32_t XThread::guest_object() const {
  return guest_thread_ ? guest_thread_->state().tls_address() : 0;
}

std::string XThread::name() const {
  std::lock_guard guard(mutex_);
  return name_;
}

void XThread::set_name(std::string_view name) {
  std::lock_guard guard(mutex_);
  name_ = name;
}

uint32_t XThread::SetAffinity(uint32_t affinity) {
  return affinity_.exchange(affinity, std::memory_order_relaxed);
}

int32_t XThread::SetPriority(int32_t priority) {
  return priority_.exchange(priority, std::memory_order_relaxed);
}

bool XThread::GetTlsValue(uint32_t slot, uint32_t* out_value) const {
  // Checked before the slot is used as an index; on false the output is left as it was.
  if (!kernel_state_->IsTlsSlotAllocated(slot)) return false;
  *out_value = tls_values_[slot].load(std::memory_order_relaxed);
  return true;
}

bool XThread::SetTlsValue(uint32_t slot, uint32_t value) {
  if (!kernel_state_->IsTlsSlotAllocated(slot)) return false;
  tls_values_[slot].store(value, std::memory_order_relaxed);
  return true;
}

// Guest references are real references that are also counted apart, so that DropGuestReference
// can't give up one held by host code.
void XThread::AddGuestReference() {
  Retain();
  guest_references_.fetch_add(1, std::memory_order_relaxed);
}

bool XThread::DropGuestReference() {
  uint32_t count = guest_references_.load(std::memory_order_relaxed);
  do {
    // A plain subtraction would wrap below 0. With a count of 1 and two drops at once, one
    // succeeds and the other reloads 0 and returns false.
    if (count == 0) return false;
  } while (!guest_references_.compare_exchange_weak(count, count - 1, std::memory_order_relaxed));
  // May destroy the object, so no member is touched after it.
  Release();
  return true;
}

bool XThread::QueueApc(std::function<void()> call) {
  kernel::Dispatcher::Guard guard;
  // Tested under the lock in which End empties the queue, so no call is added after that.
  if (ended()) return false;
  queued_calls_.push_back(std::move(call));
  // A thread in a wait that isn't alertable sleeps on, and the call stays queued.
  if (waiter_ && waiter_->alertable) {
    kernel::Dispatcher::EndWait(guard, *waiter_, kernel::kStatusUserApc);
  }
  return true;
}

void XThread::RunQueuedCalls() {
  for (;;) {
    // Each call runs without the dispatcher lock, so it may queue another, which this loop then
    // runs as well, in order.
    std::function<void()> call;
    {
      std::lock_guard guard(kernel::Dispatcher::lock());
      if (queued_calls_.empty()) return;
      call = std::move(queued_calls_.front());
      queued_calls_.pop_front();
    }
    call();
  }
}

uint32_t XThread::exit_code() const {
  std::lock_guard guard(kernel::Dispatcher::lock());
  return exit_code_;
}

bool XThread::stopped() const {
  std::lock_guard guard(kernel::Dispatcher::lock());
  return stopped_;
}

// Passing true for host_thread keeps the thread out of holds: it neither stops for one nor is
// waited for.
XHostThread::XHostThread(KernelState* kernel_state, uint32_t stack_size, uint32_t creation_flags,
                         std::function<uint32_t()> host_body)
    : XThread(kernel_state, stack_size, creation_flags, true, std::move(host_body)) {}

}  // namespace xrt::system
