/*
 * Holds the state the title's kernel shares: the list of live threads, the map of TLS slots and
 * the termination flag, and passes module requests on to the image services. Threads enter the
 * list through AddThread, which also clears out those that have ended, and leave it through
 * RemoveThread. Ending the title and destroying the kernel share one path: set the flag, ask the
 * listed threads to end, then wait for a limited time. The flag has to come first, since it stops
 * new threads from joining the list behind the request.
 */
#include "xrt/kernel/kernel_state.h"

#include <algorithm>
#include <atomic>

#include "xrt/kernel/critical_section.h"
#include "xrt/kernel/dispatcher.h"
#include "xrt/kernel/kernel_log.h"
#include "xrt/kernel/module_services.h"
#include "xrt/kernel/status.h"
#include "xrt/kernel/xthread.h"

namespace xrt::system {
namespace {

std::atomic<KernelState*> g_kernel_state{nullptr};

using kernel::KernelLog;

}  // namespace

KernelState* kernel_state() { return g_kernel_state.load(std::memory_order_acquire); }

KernelState::KernelState(memory::Memory& memory) : memory_(memory) {
  // The release store pairs with the acquire load in kernel_state(), so a thread that sees the
  // pointer also sees memory_ set.
  g_kernel_state.store(this, std::memory_order_release);
}

KernelState::~KernelState() {
  // Nothing runs the title once its kernel goes; a thread left suspended
  // would otherwise never end.
  terminated_.store(true, std::memory_order_release);
  // Host threads are asked as well, unlike in TerminateTitle. This wait is limited, but the joins
  // below are not.
  WaitForThreadsToEnd(AskThreadsToEnd(true));
  std::vector<kernel::object_ref<XThread>> threads;
  {
    std::lock_guard guard(threads_mutex_);
    // Taking the list out under the lock lets the joins run without it. A thread that calls
    // RemoveThread meanwhile gets the mutex and finds nothing to remove.
    threads.swap(threads_);
  }
  for (auto& thread : threads) thread->JoinHostThread();
  // The references go while kernel_state() can still return this object.
  threads.clear();
  KernelState* self = this;
  // The pointer is cleared only if it still names this object, so a kernel published later stays
  // in place.
  g_kernel_state.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

bool KernelState::AddThread(XThread* thread) {
  // Threads that have ended are joined and let go here, on a thread other
  // than their own (a host thread can't join itself).
  std::vector<kernel::object_ref<XThread>> ended;
  {
    std::lock_guard guard(threads_mutex_);
    // TerminateTitle sets the flag before it takes this lock to pick the
    // threads, so a thread added here is either picked or refused.
    if (terminated_.load(std::memory_order_acquire)) return false;
    // Running threads keep their order at the front. With A ended, B running and C ended, the list
    // becomes B, A, C; A and C move to `ended` and B stays.
    auto first_ended = std::stable_partition(threads_.begin(), threads_.end(),
                                             [](const auto& t) { return !t->ended(); });
    std::move(first_ended, threads_.end(), std::back_inserter(ended));
    threads_.erase(first_ended, threads_.end());
    threads_.push_back(kernel::object_ref<XThread>::Retain(thread));
  }
  // Joining can block, so it waits until threads_mutex_ is free again.
  for (auto& t : ended) t->JoinHostThread();
  return true;
}

void KernelState::RemoveThread(XThread* thread) {
  // Declared before the guard and so destroyed after it: if this is the last reference, the thread
  // is released with the mutex already unlocked.
  kernel::object_ref<XThread> removed;
  std::lock_guard guard(threads_mutex_);
  auto it = std::find_if(threads_.begin(), threads_.end(),
                         [thread](const auto& t) { return t.get() == thread; });
  if (it == threads_.end()) return;
  removed = std::move(*it);
  threads_.erase(it);
}

// The reference is copied under the lock, so the thread stays alive for the caller even if it
// leaves the list. An unknown id gives an empty reference.
kernel::object_ref<XThread> KernelState::FindThreadById(uint32_t thread_id) const {
  std::lock_guard guard(threads_mutex_);
  for (const auto& thread : threads_) {
    if (thread->thread_id() == thread_id) return thread;
  }
  return {};
}

kernel::object_ref<XThread> KernelState::FindThreadByGuestObject(uint32_t guest_object) const {
  if (guest_object == 0) return {};
  std::lock_guard guard(threads_mutex_);
  for (const auto& thread : threads_) {
    if (thread->guest_object() == guest_object) return thread;
  }
  return {};
}

// Gives the lowest free slot: with 0, 1 and 2 taken and 1 then freed, the next call returns 1.
uint32_t KernelState::AllocateTlsSlot() {
  std::lock_guard guard(tls_mutex_);
  for (uint32_t slot = 0; slot < kTlsSlotCount; ++slot) {
    if (!tls_slots_[slot]) {
      tls_slots_[slot] = true;
      return slot;
    }
  }
  return kTlsInvalidSlot;
}

bool KernelState::FreeTlsSlot(uint32_t slot) {
  // The values are cleared before the slot can be allocated again.
  std::lock_guard guard(tls_mutex_);
  if (slot >= kTlsSlotCount || !tls_slots_[slot]) return false;
  {
    // tls_mutex_ is taken before threads_mutex_; code that needs both must keep this order to
    // avoid a deadlock.
    std::lock_guard threads_guard(threads_mutex_);
    for (const auto& thread : threads_)
      thread->tls_values_[slot].store(0, std::memory_order_relaxed);
  }
  tls_slots_[slot] = false;
  return true;
}

bool KernelState::IsTlsSlotAllocated(uint32_t slot) const {
  std::lock_guard guard(tls_mutex_);
  return slot < kTlsSlotCount && tls_slots_[slot];
}


void KernelState::RegisterRecompiledModule(const char* file_name, const char* image_path,
                                           const char* library_stem) {
  if (!services_.modules) {
    XRT_LOG_ERROR(KernelLog(), "Module {} is not registered: the kernel has no image services",
                  file_name ? file_name : "");
    return;
  }
  services_.modules->RegisterRecompiledModule(file_name, image_path, library_stem);
}

kernel::object_ref<UserModule> KernelState::GetExecutableModule() const {
  if (!services_.modules) return {};
  return services_.modules->GetExecutableModule();
}

kernel::object_ref<UserModule> KernelState::LoadUserModule(std::string_view guest_path,
                                                           bool call_entry) {
  if (call_entry) {
    XRT_LOG_ERROR(KernelLog(),
                  "Cannot load {} with its entry routine: images here have none to run",
                  guest_path);
    return {};
  }
  if (!services_.modules) {
    XRT_LOG_ERROR(KernelLog(), "Cannot load {}: the kernel has no image services", guest_path);
    return {};
  }
  // The image services log why a load fails.
  kernel::object_ref<UserModule> module;
  // The status is dropped here; callers see a failure only as an empty reference.
  if (services_.modules->LoadUserModule(guest_path, &module) != kernel::kStatusSuccess) return {};
  return module;
}

void KernelState::UnloadUserModule(const kernel::object_ref<UserModule>& module,
                                   bool call_entry) {
  if (call_entry) {
    XRT_LOG_ERROR(KernelLog(),
                  "Cannot unload {} with its entry routine: images here have none to run",
                  module ? module->name() : std::string("(none)"));
    return;
  }
  if (services_.modules) services_.modules->UnloadUserModule(module);
}

uint32_t KernelState::title_id() const {
  const kernel::object_ref<UserModule> executable = GetExecutableModule();
  return executable ? executable->title_id() : 0;
}

std::vector<kernel::object_ref<XThread>> KernelState::AskThreadsToEnd(bool host_threads_too) {
  std::vector<kernel::object_ref<XThread>> asked;
  {
    std::lock_guard guard(threads_mutex_);
    for (const auto& thread : threads_) {
      // The calling thread is left out, as it would otherwise wait for its own end.
      if (thread.get() == XThread::GetCurrentThread() || thread->ended()) continue;
      if (host_threads_too || !thread->is_host_thread()) asked.push_back(thread);
    }
  }
  // The requests go out after threads_mutex_ is released, and the copied references keep the
  // threads alive. Waiters on critical sections are woken last, when each picked thread has
  // already been asked.
  for (const auto& thread : asked) thread->AskToEnd();
  kernel::WakeCriticalSectionWaiters();
  return asked;
}

void KernelState::WaitForThreadsToEnd(const std::vector<kernel::object_ref<XThread>>& threads) {
  if (threads.empty()) return;
  std::vector<XObject*> objects;
  for (const auto& thread : threads) objects.push_back(thread.get());
  // In the kernel's 100-ns units; negative: relative.
  const int64_t timeout =
      -std::chrono::duration_cast<std::chrono::nanoseconds>(kThreadEndPatience).count() / 100;
  kernel::Dispatcher::Wait(objects, kernel::WaitType::kAll, false, &timeout);
  // The wait's result isn't used: each thread is checked instead, so the log names those still
  // running. The function returns even then.
  for (const auto& thread : threads) {
    if (thread->ended()) continue;
    XRT_LOG_WARN(KernelLog(), "Thread '{}' (id {}) has not ended {} ms after it was asked to",
                 thread->name(), thread->thread_id(), kThreadEndPatience.count());
  }
}

void KernelState::TerminateTitle() {
  // Only the first caller goes on. A later one returns at once, perhaps before the threads have
  // ended.
  if (terminated_.exchange(true, std::memory_order_acq_rel)) return;
  const uint32_t id = title_id();
  WaitForThreadsToEnd(AskThreadsToEnd(false));
  XRT_LOG_INFO(KernelLog(), "Title {:08X} terminated", id);
}

}  // namespace xrt::system
