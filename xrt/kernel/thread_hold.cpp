// The hold of the title's guest threads: one thread (a debug check that
// writes test patterns into memory the others use) has every other guest
// thread stop at a hold point (a kernel call, the start and the end of a
// wait, a spin on a lock, the start of the thread) for as long as it holds.

#include <algorithm>

#include "xrt/kernel/kernel_log.h"
#include "xrt/kernel/kernel_state.h"
#include "xrt/kernel/xthread.h"

namespace xrt::system {

bool KernelState::OtherThreadsStoppedLocked(const XThread* self) const {
  std::lock_guard guard(threads_mutex_);
  return std::all_of(threads_.begin(), threads_.end(), [self](const auto& t) {
    return t.get() == self || t->is_host_thread() || t->hold_stopped_ || t->ended();
  });
}

bool KernelState::HoldOtherThreads() {
  XThread* const self = XThread::GetCurrentThread();
  std::unique_lock lock(hold_mutex_);
  // Another hold first runs to its end; the caller is stopped meanwhile.
  if (self) self->hold_stopped_ = true;
  hold_changed_.notify_all();
  hold_changed_.wait(lock, [this] { return !hold_active_.load(std::memory_order_relaxed); });
  hold_owner_ = std::this_thread::get_id();
  hold_active_.store(true, std::memory_order_release);
  if (self) self->hold_stopped_ = false;

  if (hold_changed_.wait_for(lock, kHoldPatience, [&] { return OtherThreadsStoppedLocked(self); })) {
    return true;
  }
  {
    std::lock_guard guard(threads_mutex_);
    for (const auto& t : threads_) {
      if (t.get() != self && !t->is_host_thread() && !t->hold_stopped_ && !t->ended()) {
        XRT_LOG_WARN(kernel::KernelLog(), "Thread {:08X} ({}) runs on through a hold of the guest threads",
                     t->thread_id(), t->name());
      }
    }
  }
  hold_active_.store(false, std::memory_order_release);
  hold_changed_.notify_all();
  return false;
}

void KernelState::ReleaseOtherThreads() {
  std::lock_guard lock(hold_mutex_);
  hold_active_.store(false, std::memory_order_release);
  hold_changed_.notify_all();
}

void KernelState::StopWhileHeld(XThread& thread) {
  // A running thread passes without the lock while no hold stands; a thread
  // that counts as stopped takes it, so that no hold misses its start.
  if (!thread.hold_stopped_ && !hold_active_.load(std::memory_order_acquire)) return;
  const std::thread::id me = std::this_thread::get_id();
  std::unique_lock lock(hold_mutex_);
  auto free = [&] {
    return !hold_active_.load(std::memory_order_relaxed) || hold_owner_ == me || thread.end_requested();
  };
  if (!free()) {
    thread.hold_stopped_ = true;
    hold_changed_.notify_all();
    hold_changed_.wait(lock, free);
  }
  thread.hold_stopped_ = false;
}

void KernelState::MarkStoppedForHold(XThread& thread) {
  std::lock_guard lock(hold_mutex_);
  thread.hold_stopped_ = true;
  hold_changed_.notify_all();
}

void KernelState::WakeHeldThreads() {
  std::lock_guard lock(hold_mutex_);
  hold_changed_.notify_all();
}

void XThread::StopIfHeld() {
  XThread* const self = GetCurrentThread();
  if (self && !self->host_thread_) self->kernel_state_->StopWhileHeld(*self);
}

void XThread::CountAsStopped() {
  if (!host_thread_) kernel_state_->MarkStoppedForHold(*this);
}

}  // namespace xrt::system
