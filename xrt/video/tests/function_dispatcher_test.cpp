/*
 * Checks guest calls from the inside: a routine written in C++ records its context, the bound
 * thread state and whether the critical region is free, and the test compares that with what the
 * caller set up. One test covers an interrupt raised from a guest thread, one a plain call with
 * another thread's state, and one the calls that are refused.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "xrt/guest/critical_region.h"
#include "xrt/guest/guest_thread.h"
#include "xrt/testkit/guest_fixture.h"
#include "xrt/video/function_dispatcher.h"

namespace xrt {
namespace {

using runtime::FunctionDispatcher;
using runtime::ThreadState;

// What a guest routine saw when it ran.
struct Seen {
  PPCContext ctx{};
  ThreadState* bound = nullptr;
  bool region_free_for_others = false;
};

class FunctionDispatcherTest : public testkit::GuestTest {
 protected:
  // A routine that records its context, answers r3 + r4 and sets the
  // floating-point control word to `fpscr_out`.
  uint32_t RecordingRoutine(Seen& seen, uint32_t fpscr_out = 0) {
    return NewRoutine([&seen, fpscr_out](PPCContext& ctx, uint8_t*) {
      seen.ctx = ctx;
      seen.bound = ThreadState::Get();
      bool free = false;
      // Tried from a second thread, because the routine's own thread may hold the region and its
      // try_lock would not show what others get. The join makes `free` final before it is read.
      std::thread other([&] {
        free = runtime::GlobalCriticalRegion().try_lock();
        if (free) runtime::GlobalCriticalRegion().unlock();
      });
      other.join();
      seen.region_free_for_others = free;
      if (fpscr_out) ctx.fpscr = fpscr_out;
      ctx.r3 = ctx.r3 + ctx.r4;
    });
  }

  FunctionDispatcher dispatcher_{memory()};
};

TEST_F(FunctionDispatcherTest, InterruptRunsOnTheHostThreadWithAFreshContext) {
  Seen seen;
  // Differs from the 0x1F80 the thread sets below, so the value read after the call shows that the
  // routine's change came back.
  const uint32_t handler = RecordingRoutine(seen, 0x9F80);
  uint64_t result = 0;
  uint64_t thread_r1 = 0, thread_r13 = 0;
  uint32_t fpscr_after = 0;
  std::thread::id handler_thread, host_thread;
  runtime::GuestThread host(
      memory(),
      [&](ThreadState& state) -> uint64_t {
        host_thread = std::this_thread::get_id();
        // Leftovers of the thread's own work must not reach the handler.
        state.context().r5 = 0x5555;
        state.context().f1 = 2.5;
        state.context().fpscr = 0x1F80;
        thread_r1 = state.context().r1;
        thread_r13 = state.context().r13;
        const uint64_t args[] = {0x1000, 0x0234};
        result = dispatcher_.ExecuteInterrupt(&state, handler, args, 2);
        handler_thread = std::this_thread::get_id();
        fpscr_after = state.context().fpscr;
        return 0;
      },
      {.name = "interrupt source"});
  ASSERT_TRUE(host.Start());
  // The thread writes the captured locals, so they may be read only after it has ended.
  host.Join();

  EXPECT_EQ(result, 0x1234u);
  EXPECT_EQ(handler_thread, host_thread);
  EXPECT_EQ(seen.bound, &host.state());
  EXPECT_EQ(seen.ctx.msr, kMsrHostCall);
  EXPECT_EQ(seen.ctx.r1, thread_r1 - runtime::kHostCallStackGap);
  EXPECT_EQ(seen.ctx.r13, thread_r13);
  EXPECT_EQ(seen.ctx.r3, 0x1000u);
  EXPECT_EQ(seen.ctx.r4, 0x0234u);
  EXPECT_EQ(seen.ctx.r5, 0u);
  EXPECT_EQ(seen.ctx.f1, 0.0);
  // The control word is the exception to the fresh context: the thread's 0x1F80 is carried in,
  // while its leftovers in r5 and f1 arrive as zero.
  EXPECT_EQ(seen.ctx.fpscr, 0x1F80u);
  EXPECT_EQ(fpscr_after, 0x9F80u);  // the control word comes back
  EXPECT_FALSE(seen.region_free_for_others);
  EXPECT_TRUE(runtime::GlobalCriticalRegion().try_lock());  // released afterwards
  runtime::GlobalCriticalRegion().unlock();
}

TEST_F(FunctionDispatcherTest, ACallBindsTheGivenStateOnlyWhileItRuns) {
  Seen seen;
  const uint32_t callback = RecordingRoutine(seen);
  ThreadState* const own = ThreadState::Get();
  // Supplies a state other than the test thread's own. The thread has ended before the call, but
  // `other` still owns a state that can be bound.
  runtime::GuestThread other(memory(), [](ThreadState&) -> uint64_t { return 0; }, {.name = "idle"});
  ASSERT_TRUE(other.Start());
  other.Join();

  const uint64_t args[] = {7, 8};
  EXPECT_EQ(dispatcher_.Execute(&other.state(), callback, args, 2), 15u);
  EXPECT_EQ(seen.bound, &other.state());
  EXPECT_TRUE(seen.region_free_for_others);  // a plain call takes no region
  EXPECT_EQ(ThreadState::Get(), own);
}

TEST_F(FunctionDispatcherTest, RefusedCallsRunNothing) {
  Seen seen;
  const uint32_t callback = RecordingRoutine(seen);
  // One more than the limit: std::size gives 9, while the call without a thread state passes only
  // 1 and so fails for the missing state alone.
  const uint64_t args[FunctionDispatcher::kMaxArguments + 1] = {};
  EXPECT_EQ(dispatcher_.Execute(nullptr, callback, args, 1), 0u);
  EXPECT_EQ(dispatcher_.ExecuteInterrupt(&thread(), callback, args, std::size(args)), 0u);
  EXPECT_TRUE(calls().empty());
  EXPECT_TRUE(log().Contains("without a guest thread state"));
  EXPECT_TRUE(log().Contains("9 arguments"));
}

}  // namespace
}  // namespace xrt
