/*
 * Tests what becomes of threads when the title is terminated or the kernel object itself is
 * destroyed. Guest threads must end wherever they are, whether looping over kernel calls, blocked
 * in a wait or not yet resumed, while host threads survive the title's end. A thread that doesn't
 * enter the kernel can't be ended this way and is reported in the log. References to the thread
 * objects outlive the threads, so the tests can read their state afterwards.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

#include "xrt/kernel/status.h"
#include "xrt/kernel/tests/kernel_fixture.h"
#include "xrt/kernel/xthread.h"

namespace xrt::kernel::testing {
namespace {

using system::XThread;

class TitleEndTest : public KernelTest {
 protected:
  object_ref<XThread> Thread(uint32_t handle) {
    return kernel().object_table().LookupObject<XThread>(handle);
  }
  // Lets a thread get into what it does next.
  static void Settle(const std::atomic<bool>& started) {
    while (!started) std::this_thread::yield();
    // The flag is set before the thread makes its kernel call, so the pause lets it get as far as
    // blocking there.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
};

TEST_F(TitleEndTest, EndsRunningWaitingAndSuspendedThreads) {
  const uint32_t never = NewEvent(true);
  const uint32_t section = Alloc(28);
  Call("RtlInitializeCriticalSection", {section});
  // The test thread enters the section and doesn't leave it, so a guest thread that tries to enter
  // will block.
  Call("RtlEnterCriticalSection", {section});

  struct Case {
    const char* what;
    bool suspended;
    std::function<void(PPCContext& c)> body;
  };
  const Case cases[] = {
      {"running: kernel calls in a loop", false,
       [&](PPCContext& c) {
         for (;;) CallOn(c, "KeGetCurrentProcessType");
       }},
      {"waiting for an event", false,
       [&](PPCContext& c) { CallOn(c, "NtWaitForSingleObjectEx", {never, 0, 0, 0}); }},
      {"waiting for a critical section", false,
       [&](PPCContext& c) { CallOn(c, "RtlEnterCriticalSection", {section}); }},
      {"suspended", true, [](PPCContext&) {}},
  };
  struct Run {
    std::atomic<bool> started{false};
    std::atomic<bool> returned{false};
    uint32_t handle = 0;
  };
  // Sized once and not grown: the atomics can't be copied or moved, and the routines keep
  // references to the elements.
  std::vector<Run> runs(std::size(cases));
  for (size_t i = 0; i < runs.size(); ++i) {
    const uint32_t routine = NewRoutine([&c = cases[i], &run = runs[i]](PPCContext& ctx, uint8_t*) {
      run.started = true;
      c.body(ctx);
      run.returned = true;
    });
    runs[i].handle = NewThread(routine, 0, cases[i].suspended);
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    // A suspended thread doesn't set the flag, so waiting for it here would spin forever.
    if (!cases[i].suspended) Settle(runs[i].started);
  }

  kernel().TerminateTitle();
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    const object_ref<XThread> thread = Thread(runs[i].handle);
    ASSERT_TRUE(thread);
    EXPECT_TRUE(thread->ended());
    EXPECT_EQ(thread->exit_code(), XThread::kTerminatedExitCode);
    EXPECT_FALSE(runs[i].returned);
    // The suspended thread must end without having run any of its routine.
    EXPECT_EQ(runs[i].started.load(), !cases[i].suspended);
  }
  EXPECT_FALSE(log().Contains("has not ended"));

  // Nothing new starts afterwards.
  const uint32_t out = Alloc(8);
  EXPECT_EQ(Call("ExCreateThread", {out, 0, out + 4, 0, NewRoutine(), 0, 0}),
            kStatusProcessIsTerminating);
  EXPECT_TRUE(kernel().title_terminated());
}

TEST_F(TitleEndTest, LogsAThreadThatDoesNotEndAndLeavesHostThreads) {
  std::atomic<bool> release{false};
  std::atomic<bool> started{false};
  const uint32_t routine = NewRoutine([&](PPCContext&, uint8_t*) {
    started = true;
    while (!release) std::this_thread::yield();  // no kernel call
  });
  const uint32_t stuck = NewThread(routine, 0, false);
  Thread(stuck)->set_name("stuck worker");
  const uint32_t never = NewEvent(true);
  // The host thread waits on the object directly, without going through a handle.
  object_ref<system::XObject> never_object = kernel().object_table().LookupObject(never);
  auto host = MakeObject<system::XHostThread>(&kernel(), 0x20000, 0, [&] {
    return never_object->Wait(0, 0, false, nullptr);
  });
  ASSERT_EQ(host->Create(), kStatusSuccess);
  Settle(started);

  kernel().TerminateTitle();
  EXPECT_TRUE(log().Contains("Thread 'stuck worker'"));
  EXPECT_TRUE(log().Contains("has not ended"));
  EXPECT_FALSE(host->ended());

  // Let go only after the checks, so the thread really was still running when the title was
  // terminated; it then ends by returning.
  release = true;
  EXPECT_EQ(WaitFor(stuck), kStatusSuccess);
  Call("NtSetEvent", {never, 0});
  EXPECT_EQ(host->Wait(0, 0, false, nullptr), kStatusSuccess);
  // The host function returns its wait's status, so this shows that the event ended the wait and
  // not the termination.
  EXPECT_EQ(host->exit_code(), kStatusSuccess);
}

using KernelTeardownTest = testkit::GuestTest;

TEST_F(KernelTeardownTest, ThreadsLeftSuspendedEndWhenTheKernelGoes) {
  std::atomic<bool> ran{false};
  const uint32_t routine = NewRoutine([&](PPCContext&, uint8_t*) { ran = true; });
  // Held in an optional so that reset() destroys the kernel at a chosen point, with both threads
  // still suspended.
  std::optional<system::KernelState> kernel(std::in_place, memory());
  XThread::Options options;
  options.start_address = routine;
  options.creation_flags = XThread::kCreateSuspended;
  auto guest = MakeObject<XThread>(&*kernel, options);
  ASSERT_EQ(guest->Create(), kStatusSuccess);
  auto host = MakeObject<system::XHostThread>(&*kernel, 0x20000, XThread::kCreateSuspended, [&] {
    ran = true;
    return 0u;
  });
  ASSERT_EQ(host->Create(), kStatusSuccess);

  kernel.reset();
  EXPECT_TRUE(guest->ended());
  EXPECT_TRUE(host->ended());
  EXPECT_EQ(guest->exit_code(), XThread::kTerminatedExitCode);
  // Shared by both routines: neither the guest nor the host one may start while the kernel goes
  // away.
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace xrt::kernel::testing
