#include "xrt/kernel/dispatcher.h"

#include <algorithm>
#include <chrono>

#include "xrt/kernel/clock.h"
#include "xrt/kernel/status.h"
#include "xrt/kernel/xthread.h"

namespace xrt::kernel {
namespace {

// Sleeps until unparked or past the deadline; false at the deadline.
bool Park(Parker& parker, const std::optional<std::chrono::steady_clock::time_point>& deadline) {
  std::unique_lock lock(parker.mutex);
  const auto unparked = [&] { return parker.unparked; };
  if (!deadline) {
    parker.wake.wait(lock, unparked);
  } else if (!parker.wake.wait_until(lock, *deadline, unparked)) {
    return false;
  }
  parker.unparked = false;
  return true;
}

void Unpark(Parker& parker) {
  {
    std::lock_guard lock(parker.mutex);
    parker.unparked = true;
  }
  parker.wake.notify_one();
}

}  // namespace

Dispatcher::Guard::~Guard() {
  lock_.unlock();
  if (first_wake_) Unpark(*first_wake_);
  for (const std::shared_ptr<Parker>& parker : more_wakes_) Unpark(*parker);
}

void Dispatcher::Guard::Add(std::shared_ptr<Parker> parker) {
  if (!first_wake_) {
    first_wake_ = std::move(parker);
  } else {
    more_wakes_.push_back(std::move(parker));
  }
}

std::mutex& Dispatcher::lock() {
  static std::mutex dispatcher_lock;
  return dispatcher_lock;
}

int Dispatcher::Satisfier(const Waiter& waiter) {
  if (waiter.wait_type == WaitType::kAll) {
    for (const system::XObject* object : waiter.objects) {
      if (object->signal_state_ <= 0) return -1;
    }
    return 0;
  }
  for (size_t i = 0; i < waiter.objects.size(); ++i) {
    if (waiter.objects[i]->signal_state_ > 0) return static_cast<int>(i);
  }
  return -1;
}

void Dispatcher::Complete(Guard& guard, Waiter& waiter, uint32_t status) {
  Unlink(waiter);
  waiter.status = status;
  guard.Add(waiter.parker);
  // The waiter may leave as soon as it sees this; nothing of it is touched
  // afterwards.
  waiter.done.store(true, std::memory_order_release);
}

void Dispatcher::Unlink(Waiter& waiter) {
  for (system::XObject* object : waiter.objects) std::erase(object->waiters_, &waiter);
  if (waiter.thread) waiter.thread->waiter_ = nullptr;
}

uint32_t Dispatcher::Wait(std::span<system::XObject* const> objects, WaitType wait_type,
                          bool alertable, const int64_t* timeout) {
  system::XThread* const thread = system::XThread::GetCurrentThread();
  const auto deadline = DeadlineOf(timeout);
  system::XThread::StopIfHeld();

  std::unique_lock guard(lock());
  // Asking a thread to end takes this lock, so the request is either seen
  // here or ends the wait below.
  system::XThread::EndIfAsked();
  if (alertable && thread && thread->HasQueuedCallsLocked()) {
    guard.unlock();
    thread->RunQueuedCalls();
    return kStatusUserApc;
  }

  Waiter waiter;
  waiter.objects = objects;
  waiter.wait_type = wait_type;
  if (!objects.empty()) {
    const int index = Satisfier(waiter);
    if (index >= 0) {
      TakeSignals(waiter, index);
      return static_cast<uint32_t>(index);
    }
  }
  if (deadline && *deadline <= std::chrono::steady_clock::now()) return kStatusTimeout;

  // A wake object of this wait's own: no thread-local object with a
  // destructor, which the Windows build's thread exit can't run safely.
  waiter.parker = std::make_shared<Parker>();
  for (system::XObject* object : objects) object->waiters_.push_back(&waiter);
  if (thread) {
    waiter.thread = thread;
    waiter.alertable = alertable;
    thread->waiter_ = &waiter;
  }
  guard.unlock();
  // A hold may stand while the thread sleeps; it stays stopped on waking
  // until the hold ends.
  if (thread) thread->CountAsStopped();

  // A wake may be left over from an earlier wait whose completion raced its
  // time-out; only `done` tells.
  while (!waiter.done.load(std::memory_order_acquire)) {
    if (Park(*waiter.parker, deadline)) continue;
    guard.lock();
    if (!waiter.done.load(std::memory_order_relaxed)) {
      Unlink(waiter);
      waiter.status = kStatusTimeout;
      waiter.done.store(true, std::memory_order_relaxed);
    }
    guard.unlock();
  }
  system::XThread::StopIfHeld();

  if (waiter.status == kStatusThreadIsTerminating) {
    system::XThread::ExitCurrentThread(system::XThread::kTerminatedExitCode);
  }
  if (waiter.status == kStatusUserApc) thread->RunQueuedCalls();
  return waiter.status;
}

void Dispatcher::TakeSignals(Waiter& waiter, int index) {
  if (waiter.wait_type == WaitType::kAll) {
    for (system::XObject* object : waiter.objects) {
      if (object->auto_reset_) object->signal_state_ = 0;
    }
  } else {
    system::XObject* object = waiter.objects[static_cast<size_t>(index)];
    if (object->auto_reset_) object->signal_state_ = 0;
  }
}

int32_t Dispatcher::SetSignalState(Guard& guard, system::XObject& object, int32_t state) {
  const int32_t previous = object.signal_state_;
  object.signal_state_ = state;
  // Waiters before the current one stay unsatisfiable: taking signals only
  // lowers states. Completing a waiter removes it from this list, so the
  // index then already names the next one.
  auto& waiters = object.waiters_;
  size_t i = 0;
  while (object.signal_state_ > 0 && i < waiters.size()) {
    Waiter& waiter = *waiters[i];
    const int index = Satisfier(waiter);
    if (index < 0) {
      ++i;
      continue;
    }
    TakeSignals(waiter, index);
    Complete(guard, waiter, static_cast<uint32_t>(index));
  }
  return previous;
}

void Dispatcher::EndWait(Guard& guard, Waiter& waiter, uint32_t status) {
  if (!waiter.done.load(std::memory_order_relaxed)) Complete(guard, waiter, status);
}

}  // namespace xrt::kernel
