#pragma once
// Asynchronous system calls and the guest's XOVERLAPPED records they report
// into. A call that runs asynchronously marks its record pending (its first
// word ERROR_IO_PENDING, 997), hands its work to the OverlappedQueue and
// returns 997; the queue's worker thread runs the work, writes the record's
// length and extended error, then its result word, and sets its event.
// XGetOverlappedResult and XCancelOverlapped are the guest's view of it.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "xrt/kernel/object_table.h"
#include "xrt/kernel/xevent.h"
#include "xrt/kit/be.h"
#include "xrt/kit/layout.h"
#include "xrt/xam/system_errors.h"

namespace xrt::system::xam {

// The guest's record of an asynchronous call: seven big-endian words.
struct X_OVERLAPPED {
  kit::be<uint32_t> result;  // 997 while the call runs, then its result
  kit::be<uint32_t> length;  // what the call produced (bytes, items)
  kit::be<uint32_t> context;
  kit::be<uint32_t> event;  // a handle, or 0
  kit::be<uint32_t> completion_routine;
  kit::be<uint32_t> completion_context;
  kit::be<uint32_t> extended_error;
};
XRT_CHECK_OFFSET(X_OVERLAPPED, event, 12);
XRT_CHECK_OFFSET(X_OVERLAPPED, extended_error, 24);
XRT_CHECK_SIZE(X_OVERLAPPED, 28);

// What an asynchronous call ends with.
struct OverlappedOutcome {
  uint32_t result = kErrorSuccess;
  uint32_t length = 0;
  uint32_t extended_error = 0;  // 0: the result itself
};

class OverlappedQueue {
 public:
  using Work = std::function<OverlappedOutcome()>;

  // `base` is the guest memory the records lie in; `handles` finds their
  // events.
  OverlappedQueue(uint8_t* base, kernel::ObjectTable& handles);
  // Runs the work still queued, then stops the worker.
  ~OverlappedQueue();
  OverlappedQueue(const OverlappedQueue&) = delete;
  OverlappedQueue& operator=(const OverlappedQueue&) = delete;

  // Marks the record at `overlapped` pending, resets its event and queues
  // `work` for the worker thread; returns kErrorIoPending. Calls run one
  // after another in the order they were started. The work must not touch
  // the record itself.
  uint32_t Start(uint32_t overlapped, Work work);

  // Completes the record at once, as a call that had nothing to wait for.
  void Complete(uint32_t overlapped, const OverlappedOutcome& outcome);

  // Whether a call of the record is queued or running.
  bool IsActive(uint32_t overlapped) const;
  // Blocks until no call of the record is queued or running.
  void WaitFor(uint32_t overlapped) const;
  // Waits until the record is no longer pending, with its event; false when
  // it has none.
  bool WaitForEvent(uint32_t overlapped) const;
  // Cancels the record's call: one still queued never runs and the record
  // completes with ERROR_CANCELLED; one already running is waited for, so
  // nothing writes into the record after this returns. False when no call
  // of the record was active.
  bool Cancel(uint32_t overlapped);

 private:
  struct Job {
    uint32_t overlapped;
    kernel::object_ref<kernel::XEvent> event;
    Work work;
  };

  kernel::object_ref<kernel::XEvent> EventOf(uint32_t overlapped) const;
  void Finish(uint32_t overlapped, const kernel::object_ref<kernel::XEvent>& event,
              const OverlappedOutcome& outcome);
  void Run();

  uint8_t* const base_;
  kernel::ObjectTable& handles_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::deque<Job> jobs_;
  uint32_t running_ = 0;  // the record whose work runs, 0 for none
  bool stopping_ = false;
  std::thread worker_;
};

// Registers XGetOverlappedResult(record, length out, wait) and
// XCancelOverlapped(record) on `queue`; RegisterOverlappedExports({})
// removes them.
void RegisterOverlappedExports(OverlappedQueue* queue);

}  // namespace xrt::system::xam
