#pragma once
// The waits behind every kernel object. One lock guards all signal states and
// wait lists, so a wait for several objects sees them at one moment and takes
// their signals together. Whoever signals an object satisfies the waiters it
// can, in the order they came, under the lock; the satisfied threads are
// woken once the lock is released, so none of them wakes only to wait for it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "xrt/kernel/xobject.h"

namespace xrt::system {
class XThread;
}

namespace xrt::kernel {

// What a waiting thread sleeps on. Each thread has one for its lifetime; it
// is shared, so that a wake that comes after the thread has left its wait
// (or ended) still reaches a live object.
struct Parker {
  std::mutex mutex;
  std::condition_variable wake;
  bool unparked = false;
};

// One waiting thread, on its own stack for the length of the wait.
struct Waiter {
  std::shared_ptr<Parker> parker;
  std::span<system::XObject* const> objects;
  WaitType wait_type = WaitType::kAny;
  system::XThread* thread = nullptr;  // the kernel thread that waits, if it is one
  bool alertable = false;             // queued calls end the wait
  uint32_t status = 0;                // written before `done`
  std::atomic<bool> done{false};
};

class Dispatcher {
 public:
  // Holds the dispatcher lock. Waiters completed while it is held are woken
  // when it is released.
  class Guard {
   public:
    Guard() : lock_(Dispatcher::lock()) {}
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    friend class Dispatcher;
    void Add(std::shared_ptr<Parker> parker);

    std::unique_lock<std::mutex> lock_;
    // Most changes wake one thread or none; that one needs no allocation.
    std::shared_ptr<Parker> first_wake_;
    std::vector<std::shared_ptr<Parker>> more_wakes_;
  };

  // The lock alone, for reading what it guards.
  static std::mutex& lock();

  // Waits as XObject::WaitMultiple describes. An empty list waits only for
  // the time-out (or, alertable, for queued calls). A kernel thread that is
  // asked to end (XThread::end_requested) ends here instead of waiting.
  static uint32_t Wait(std::span<system::XObject* const> objects, WaitType wait_type,
                       bool alertable, const int64_t* timeout);

  // Sets an object's signal state and satisfies the waiters that the new
  // state allows. Returns the previous state.
  static int32_t SetSignalState(Guard& guard, system::XObject& object, int32_t state);

  // Ends a thread's wait early with `status`: kStatusUserApc when a call is
  // queued to a thread that waits alertably, kStatusThreadIsTerminating when
  // the thread is asked to end.
  static void EndWait(Guard& guard, Waiter& waiter, uint32_t status);

 private:
  // Index of the object that satisfies the waiter now (0 for a wait for all),
  // or -1.
  static int Satisfier(const Waiter& waiter);
  // Takes the signals of the auto-reset objects that satisfied the waiter.
  static void TakeSignals(Waiter& waiter, int index);
  // Ends the wait with `status`; the guard wakes the waiter.
  static void Complete(Guard& guard, Waiter& waiter, uint32_t status);
  // Takes the waiter off its objects' lists and its thread.
  static void Unlink(Waiter& waiter);
};

}  // namespace xrt::kernel
