/*
 * Runs overlapped calls on one worker thread, in the order they were started. Start marks the
 * guest's record pending and queues a job; Run takes it, does the work and lets Finish write the
 * outcome and set the event. mutex_ guards jobs_, running_ and stopping_, and changed_ signals
 * each change to them, to the worker and to waiting callers alike. The record itself is guest
 * memory outside that lock, so the order of writes to it matters.
 */
#include "xrt/xam/overlapped.h"

#include <atomic>

#include "xrt/guest/imports.h"
#include "xrt/guest/memory.h"
#include "xrt/guest/memory_access.h"
#include "xrt/kernel/exports/export_support.h"

namespace xrt::system::xam {
namespace {

using kernel::exports::Arg;

X_OVERLAPPED& Record(uint8_t* base, uint32_t address) {
  return *reinterpret_cast<X_OVERLAPPED*>(memory::TranslateVirtual(base, address));
}

}  // namespace

// The thread starts within the initializer list and uses the mutex, condition and job list at
// once, so those members have to be constructed before worker_.
OverlappedQueue::OverlappedQueue(uint8_t* base, kernel::ObjectTable& handles)
    : base_(base), handles_(handles), worker_([this] { Run(); }) {}

OverlappedQueue::~OverlappedQueue() {
  {
    // The flag is set under the lock so the worker cannot miss it between testing its condition
    // and going to sleep. Jobs still queued are run before join returns.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

kernel::object_ref<kernel::XEvent> OverlappedQueue::EventOf(uint32_t overlapped) const {
  const uint32_t handle = Record(base_, overlapped).event;
  return handle ? handles_.LookupObject<kernel::XEvent>(handle)
                : kernel::object_ref<kernel::XEvent>{};
}

uint32_t OverlappedQueue::Start(uint32_t overlapped, Work work) {
  X_OVERLAPPED& record = Record(base_, overlapped);
  // The record and event are prepared before the job is queued. Afterwards the worker may finish
  // at any moment, and a late pending mark or Reset would erase its result.
  record.length = 0;
  record.extended_error = kErrorIoPending;
  record.result = kErrorIoPending;
  kernel::object_ref<kernel::XEvent> event = EventOf(overlapped);
  if (event) event->Reset();
  {
    std::lock_guard lock(mutex_);
    // The job holds its own reference to the event, so completion does not depend on the guest
    // keeping the handle open.
    jobs_.push_back(Job{overlapped, std::move(event), std::move(work)});
  }
  changed_.notify_all();
  return kErrorIoPending;
}

void OverlappedQueue::Complete(uint32_t overlapped, const OverlappedOutcome& outcome) {
  Finish(overlapped, EventOf(overlapped), outcome);
}

// The result word goes last: a guest that sees it no longer pending finds
// the other words final.
void OverlappedQueue::Finish(uint32_t overlapped, const kernel::object_ref<kernel::XEvent>& event,
                             const OverlappedOutcome& outcome) {
  X_OVERLAPPED& record = Record(base_, overlapped);
  record.length = outcome.length;
  // An outcome without an extended error repeats its result there; for success both are 0.
  record.extended_error = outcome.extended_error ? outcome.extended_error : outcome.result;
  std::atomic_thread_fence(std::memory_order_release);
  record.result = outcome.result;
  // Set follows the result word, so a thread woken by the event finds the record complete.
  if (event) event->Set();
}

bool OverlappedQueue::IsActive(uint32_t overlapped) const {
  std::lock_guard lock(mutex_);
  if (running_ == overlapped) return true;
  for (const Job& job : jobs_) {
    if (job.overlapped == overlapped) return true;
  }
  return false;
}

void OverlappedQueue::WaitFor(uint32_t overlapped) const {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] {
    // A job passes from jobs_ to running_ within one hold of the lock, so this test cannot miss it
    // in between. A record the queue does not know returns at once.
    if (running_ == overlapped) return false;
    for (const Job& job : jobs_) {
      if (job.overlapped == overlapped) return false;
    }
    return true;
  });
}

bool OverlappedQueue::WaitForEvent(uint32_t overlapped) const {
  const kernel::object_ref<kernel::XEvent> event = EventOf(overlapped);
  if (!event) return false;
  // The result word decides, not the event: a wake-up with the record still pending just waits
  // again.
  while (Record(base_, overlapped).result == kErrorIoPending) {
    event->Wait(0, 0, false, nullptr);
  }
  return true;
}

bool OverlappedQueue::Cancel(uint32_t overlapped) {
  std::unique_lock lock(mutex_);
  for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
    if (it->overlapped != overlapped) continue;
    Job job = std::move(*it);
    jobs_.erase(it);
    // Once erased, the job belongs to this thread alone, so Finish can run without the lock and
    // the worker will never start it.
    lock.unlock();
    Finish(job.overlapped, job.event, OverlappedOutcome{kErrorCancelled});
    changed_.notify_all();
    return true;
  }
  if (running_ != overlapped) return false;
  // Work already running is not interrupted; it ends with its own result. Work must not cancel its
  // own record, as it would wait here for itself.
  changed_.wait(lock, [&] { return running_ != overlapped; });
  return true;
}

void OverlappedQueue::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
    // Waking with no jobs means stopping_ is set, so the thread ends only after the list is
    // drained.
    if (jobs_.empty()) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    running_ = job.overlapped;
    // Work runs unlocked so that other threads, or the work itself, can call Start meanwhile.
    lock.unlock();
    const OverlappedOutcome outcome = job.work();
    Finish(job.overlapped, job.event, outcome);
    lock.lock();
    // Cleared only after Finish, so whoever waits for this record to leave running_ then reads
    // final values. 0 means idle.
    running_ = 0;
    changed_.notify_all();
  }
}

void RegisterOverlappedExports(OverlappedQueue* queue) {
  if (!queue) {
    runtime::RegisterImport("XGetOverlappedResult", {});
    runtime::RegisterImport("XCancelOverlapped", {});
    return;
  }
  // XGetOverlappedResult(record, length out, wait) -> the record's result,
  // ERROR_IO_INCOMPLETE (996) while it is pending and not waited for.
  runtime::RegisterImport("XGetOverlappedResult", [queue](PPCContext& ctx, uint8_t* base) {
    const uint32_t overlapped = Arg(ctx, base, 0);
    const uint32_t length_out = Arg(ctx, base, 1);
    const bool wait = Arg(ctx, base, 2) != 0;
    if (!overlapped) {
      ctx.r3 = 87;  // ERROR_INVALID_PARAMETER
      return;
    }
    X_OVERLAPPED& record = Record(base, overlapped);
    if (record.result == kErrorIoPending) {
      if (!wait) {
        ctx.r3 = kErrorIoIncomplete;
        return;
      }
      queue->WaitFor(overlapped);
      // A call that another service runs ends with the record's event.
      if (record.result == kErrorIoPending && !queue->WaitForEvent(overlapped)) {
        ctx.r3 = kErrorIoIncomplete;
        return;
      }
    }
    // Pairs with the release fence in Finish: having seen a final result word, this thread also
    // reads the final length.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (length_out) StoreBE<uint32_t>(base, length_out, record.length);
    ctx.r3 = record.result;
  });
  // XCancelOverlapped(record) -> 0. Returns once the call can no longer
  // write into the record.
  runtime::RegisterImport("XCancelOverlapped", [queue](PPCContext& ctx, uint8_t* base) {
    const uint32_t overlapped = Arg(ctx, base, 0);
    // The guest gets success whether or not the queue knew the record.
    if (overlapped) queue->Cancel(overlapped);
    ctx.r3 = kErrorSuccess;
  });
}

}  // namespace xrt::system::xam
