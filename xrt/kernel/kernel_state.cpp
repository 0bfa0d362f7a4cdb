#include "xrt/kernel/kernel_state.h"

#include <algorithm>
#include <atomic>

#include "xrt/base/logging.h"
#include "xrt/kernel/xthread.h"

namespace xrt::system {
namespace {

std::atomic<KernelState*> g_kernel_state{nullptr};

spdlog::logger* Log() {
  static spdlog::logger* logger = GetLoggerRaw("kernel");
  return logger;
}

}  // namespace

KernelState* kernel_state() { return g_kernel_state.load(std::memory_order_acquire); }

KernelState::KernelState(memory::Memory& memory) : memory_(memory) {
  g_kernel_state.store(this, std::memory_order_release);
}

KernelState::~KernelState() {
  std::vector<kernel::object_ref<XThread>> threads;
  {
    std::lock_guard guard(threads_mutex_);
    threads.swap(threads_);
  }
  for (auto& thread : threads) {
    if (!thread->ended()) {
      XRT_LOG_WARN(Log(), "Waiting for guest thread '{}' (id {}) to end", thread->name(),
                   thread->thread_id());
    }
    thread->JoinHostThread();
  }
  threads.clear();
  KernelState* self = this;
  g_kernel_state.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

void KernelState::AddThread(XThread* thread) {
  // Threads that have ended are joined and let go here, on a thread other
  // than their own (a host thread can't join itself).
  std::vector<kernel::object_ref<XThread>> ended;
  {
    std::lock_guard guard(threads_mutex_);
    auto first_ended = std::stable_partition(threads_.begin(), threads_.end(),
                                             [](const auto& t) { return !t->ended(); });
    std::move(first_ended, threads_.end(), std::back_inserter(ended));
    threads_.erase(first_ended, threads_.end());
    threads_.push_back(kernel::object_ref<XThread>::Retain(thread));
  }
  for (auto& t : ended) t->JoinHostThread();
}

void KernelState::RemoveThread(XThread* thread) {
  kernel::object_ref<XThread> removed;
  std::lock_guard guard(threads_mutex_);
  auto it = std::find_if(threads_.begin(), threads_.end(),
                         [thread](const auto& t) { return t.get() == thread; });
  if (it == threads_.end()) return;
  removed = std::move(*it);
  threads_.erase(it);
}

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

}  // namespace xrt::system
