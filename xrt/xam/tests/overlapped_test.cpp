/*
 * Exercises the overlapped queue together with the guest calls that read and cancel its records. A
 * blocked call holds the worker at a gate, which lets a test look at a record while it is surely
 * pending, queue others behind it, and then let it finish. Release opens that gate, and a test
 * that waits for the blocked call has to open it first.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>

#include "xrt/xam/overlapped.h"
#include "xrt/xam/tests/xam_fixture.h"

namespace xrt::system::xam::testing {
namespace {

class OverlappedTest : public XamTest {
 protected:
  OverlappedTest() : record_(Alloc(28)), length_(Alloc(4)) {
    // A manual-reset event, initially unset. An auto-reset one could be used up by the wait in
    // XGetOverlappedResult, and the later check of the event would time out.
    event_ = Call("CreateEvent", {0, 1, 0, 0});
    Poke<uint32_t>(record_ + 12, event_);
  }
  // Runs before the base class is torn down. The queue's destructor finishes its work, so a gate
  // still closed would block it for good.
  ~OverlappedTest() override { Release(); }

  // Starts a call on the record whose work waits until Release().
  void StartBlocked(OverlappedOutcome outcome) {
    // The work holds its own copies of the gate and the promise, because it may outlive this
    // class's members. Use it once per test: a second run would set the same promise again, which
    // throws.
    EXPECT_EQ(xam().overlapped().Start(record_,
                                       [gate = gate_, running = running_, outcome] {
                                         running->set_value();
                                         gate.wait();
                                         return outcome;
                                       }),
              kErrorIoPending);
  }
  // Waits until the worker runs the blocked call.
  void WaitUntilRunning() { running_future_.wait(); }
  void Release() {
    // Setting a promise twice throws, and the destructor calls this again after a test has already
    // done so.
    if (!released_) release_.set_value();
    released_ = true;
  }

  uint32_t Result(bool wait) { return Call("XGetOverlappedResult", {record_, length_, wait}); }

  uint32_t record_;
  uint32_t length_;
  uint32_t event_ = 0;
  std::promise<void> release_;
  // Has to stay below release_, since members are initialized in the order they are declared.
  std::shared_future<void> gate_ = release_.get_future().share();
  bool released_ = false;
  // Shared with the call, which may still finish after the test's body.
  std::shared_ptr<std::promise<void>> running_ = std::make_shared<std::promise<void>>();
  std::future<void> running_future_ = running_->get_future();
};

// How a call ends, and what the record and XGetOverlappedResult show.
struct OutcomeCase {
  const char* name;
  bool at_once;  // completed before the caller looks
  OverlappedOutcome outcome;
  // What the record must show: the outcome's own extended error, or its result when that is 0, so
  // 1392 with 0 gives 1392.
  uint32_t extended_error;
};

class OverlappedOutcomeTest : public OverlappedTest,
                              public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(OverlappedOutcomeTest, ResultLengthAndEvent) {
  const OutcomeCase& c = GetParam();
  if (c.at_once) {
    xam().overlapped().Complete(record_, c.outcome);
  } else {
    StartBlocked(c.outcome);
    EXPECT_EQ(Peek<uint32_t>(record_), kErrorIoPending);
    EXPECT_EQ(Result(false), kErrorIoIncomplete);
    // 0x102 is the wait's timeout code: the event must be unset while the call runs.
    EXPECT_EQ(Call("WaitForSingleObject", {event_, 0}), 0x102u);
    Release();
  }
  EXPECT_EQ(Result(true), c.outcome.result);
  EXPECT_EQ(Peek<uint32_t>(record_), c.outcome.result);
  EXPECT_EQ(Peek<uint32_t>(length_), c.outcome.length);
  EXPECT_EQ(Peek<uint32_t>(record_ + 24), c.extended_error);
  // The event is set after the result word is written, so a reader of the result can be slightly
  // ahead of it; hence a wait with a limit and not a mere look.
  EXPECT_EQ(Call("WaitForSingleObject", {event_, 5000}), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, OverlappedOutcomeTest,
    ::testing::Values(OutcomeCase{"at_once", true, {kErrorSuccess, 3, 0}, 0},
                      OutcomeCase{"pending_then_complete", false, {kErrorSuccess, 7, 0}, 0},
                      OutcomeCase{
                          "error", false, {kErrorFunctionFailed, 0, 0x80070005}, 0x80070005},
                      OutcomeCase{"error_without_extended", false, {1392, 0, 0}, 1392}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OverlappedTest, CancelOfAQueuedCallCompletesItCancelled) {
  StartBlocked({kErrorSuccess, 1, 0});  // keeps the worker busy
  WaitUntilRunning();
  const uint32_t second = Alloc(28);
  std::atomic<bool> ran{false};
  xam().overlapped().Start(second, [&ran] {
    ran = true;
    return OverlappedOutcome{};
  });
  EXPECT_EQ(Call("XCancelOverlapped", {second}), 0u);
  // Completed by the cancel itself, as the worker is still held at the gate.
  EXPECT_EQ(Peek<uint32_t>(second), kErrorCancelled);
  Release();
  EXPECT_EQ(Result(true), kErrorSuccess);
  // By now the worker is free and would have reached the second call if it were still queued. The
  // work refers to the local ran, so it must not be pending when the test ends.
  xam().overlapped().WaitFor(second);
  EXPECT_FALSE(ran);
}

TEST_F(OverlappedTest, CancelOfARunningCallReturnsOnceItEnded) {
  StartBlocked({kErrorSuccess, 9, 0});
  WaitUntilRunning();
  // Cancel blocks until the running work ends, so it needs a thread of its own while this one
  // opens the gate.
  auto cancelled =
      std::async(std::launch::async, [this] { return xam().overlapped().Cancel(record_); });
  EXPECT_EQ(cancelled.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  Release();
  EXPECT_TRUE(cancelled.get());
  // Which result the record ends with is left open; what counts is that it is final once Cancel
  // returns.
  EXPECT_NE(Peek<uint32_t>(record_), kErrorIoPending);
  EXPECT_FALSE(xam().overlapped().Cancel(record_));
}

TEST_F(OverlappedTest, RecordPendingWithoutACallIsNotWaitedForEver) {
  Poke<uint32_t>(record_, kErrorIoPending);
  Poke<uint32_t>(record_ + 12, 0);
  // No call is active and there is no event to wait on, so even a waiting read has to return at
  // once.
  EXPECT_EQ(Result(true), kErrorIoIncomplete);
}

}  // namespace
}  // namespace xrt::system::xam::testing
