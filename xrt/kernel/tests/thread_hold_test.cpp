/*
 * Exercises OtherThreadsHold, a scoped object that stops the kernel's other guest threads at their
 * kernel calls for as long as it lives. Each test starts a guest routine, spins until the routine
 * signals that it runs, takes the hold and watches what the thread does meanwhile. The routines
 * capture atomics on the test's stack by reference, so the threads have to end before the test
 * returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "xrt/kernel/status.h"
#include "xrt/kernel/tests/kernel_fixture.h"
#include "xrt/kernel/xthread.h"

namespace xrt::kernel::testing {
namespace {

using system::OtherThreadsHold;

class ThreadHoldTest : public KernelTest {
 protected:
  static void Until(const std::atomic<bool>& flag) {
    while (!flag) std::this_thread::yield();
  }
  // Gives a thread that is not held time to show it runs.
  static void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }
};

TEST_F(ThreadHoldTest, ARunningThreadStopsAtItsNextKernelCallUntilTheHoldEnds) {
  std::atomic<bool> started{false}, stop{false};
  std::atomic<uint32_t> calls{0};
  const uint32_t routine = NewRoutine([&](PPCContext& c, uint8_t*) {
    started = true;
    while (!stop) {
      CallOn(c, "KeGetCurrentProcessType");
      ++calls;
    }
  });
  const uint32_t thread = NewThread(routine, 0, false);
  Until(started);
  {
    OtherThreadsHold hold(&kernel());
    ASSERT_TRUE(hold.held());
    // Read only after held() is true: the thread is then stopped inside its kernel call and can't
    // reach the increment.
    const uint32_t seen = calls;
    Pause();
    EXPECT_EQ(calls.load(), seen);
  }
  // The hold ended with the scope above, so a count beyond this one shows that the thread went on.
  const uint32_t after = calls;
  while (calls == after) std::this_thread::yield();
  stop = true;
  EXPECT_EQ(WaitFor(thread), kStatusSuccess);
}

TEST_F(ThreadHoldTest, AWaitThatEndsDuringAHoldReturnsOnlyAfterIt) {
  const uint32_t event = NewEvent(true);
  std::atomic<bool> waiting{false}, returned{false};
  const uint32_t routine = NewRoutine([&](PPCContext& c, uint8_t*) {
    // Set before the call, so the hold may find the thread already waiting or just about to wait;
    // the test accepts both.
    waiting = true;
    CallOn(c, "NtWaitForSingleObjectEx", {event, 0, 0, 0});
    returned = true;
  });
  const uint32_t thread = NewThread(routine, 0, false);
  Until(waiting);
  {
    OtherThreadsHold hold(&kernel());
    ASSERT_TRUE(hold.held());
    // This thread is not held and can satisfy the wait, yet the waiter must not get back to its
    // routine before the scope ends.
    Call("NtSetEvent", {event, 0});
    Pause();
    EXPECT_FALSE(returned);
  }
  EXPECT_EQ(WaitFor(thread), kStatusSuccess);
  EXPECT_TRUE(returned);
}

TEST_F(ThreadHoldTest, AThreadThatNeverCallsTheKernelLeavesTheHoldUnheld) {
  std::atomic<bool> started{false}, stop{false};
  const uint32_t routine = NewRoutine([&](PPCContext&, uint8_t*) {
    started = true;
    while (!stop) std::this_thread::yield();  // no kernel call
  });
  const uint32_t thread = NewThread(routine, 0, false);
  // The name makes the log line below recognisable.
  kernel().object_table().LookupObject<system::XThread>(thread)->set_name("busy loop");
  Until(started);
  {
    OtherThreadsHold hold(&kernel());
    EXPECT_FALSE(hold.held());
  }
  EXPECT_TRUE(log().Contains("(busy loop) runs on through a hold"));
  // Nothing stays held: a thread started now runs.
  std::atomic<bool> ran{false};
  const uint32_t other = NewThread(NewRoutine([&](PPCContext&, uint8_t*) { ran = true; }), 0, false);
  EXPECT_EQ(WaitFor(other), kStatusSuccess);
  EXPECT_TRUE(ran);
  // Released only now, so the new thread has run while the busy one was still spinning.
  stop = true;
  EXPECT_EQ(WaitFor(thread), kStatusSuccess);
}

TEST_F(ThreadHoldTest, AThreadAskedToEndLeavesTheHoldAndEnds) {
  std::atomic<bool> started{false};
  const uint32_t routine = NewRoutine([&](PPCContext& c, uint8_t*) {
    started = true;
    for (;;) CallOn(c, "KeGetCurrentProcessType");
  });
  const uint32_t thread = NewThread(routine, 0, false);
  Until(started);
  // No inner scope here: the hold is still in place when the title is terminated, so the thread
  // must end from within it.
  OtherThreadsHold hold(&kernel());
  ASSERT_TRUE(hold.held());
  kernel().TerminateTitle();
  const auto ended = kernel().object_table().LookupObject<system::XThread>(thread);
  EXPECT_TRUE(ended->ended());
  EXPECT_EQ(ended->exit_code(), system::XThread::kTerminatedExitCode);
}

}  // namespace
}  // namespace xrt::kernel::testing
