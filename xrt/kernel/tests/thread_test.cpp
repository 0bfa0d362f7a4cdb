/*
 * Tests the life of kernel threads: creation, suspension, waits, exit codes, thread-local slots,
 * queued calls, naming, and stops caused by exceptions or bug checks. Guest routines are host
 * lambdas registered with NewRoutine; they reach the kernel through CallOn with their own context,
 * while the test body uses Call. Results come back through atomics or guest memory, and the test
 * waits for a thread before it checks what the thread left there. Exit codes are read from the
 * thread object, which the handle still finds after the thread has ended.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "xrt/kernel/exceptions.h"
#include "xrt/kernel/status.h"
#include "xrt/kernel/tests/kernel_fixture.h"
#include "xrt/kernel/xthread.h"

namespace xrt::kernel::testing {
namespace {

class ThreadTest : public KernelTest {
 protected:
  // The exception record of RtlRaiseException with three argument words.
  uint32_t ExceptionRecord(uint32_t code, uint32_t a0, uint32_t a1, uint32_t a2) {
    // The 32-bit record has five header words and room for 15 argument words: 20 + 60 = 80 bytes.
    const uint32_t record = Alloc(80);
    Poke<uint32_t>(record, code);
    const uint32_t words[] = {3, a0, a1, a2};
    // The argument count 3 lands at +16 and the arguments follow at +20, +24 and +28.
    for (uint32_t i = 0; i < 4; ++i) Poke<uint32_t>(record + 16 + i * 4, words[i]);
    return record;
  }
};

// Reads a thread's exit code through its handle. A handle that finds no thread gives 0xDEADBEEF,
// which matches none of the codes expected here, so a failed lookup shows up as a mismatch.
uint32_t Exit(system::KernelState& kernel, uint32_t handle) {
  object_ref<system::XThread> thread = kernel.object_table().LookupObject<system::XThread>(handle);
  return thread ? thread->exit_code() : 0xDEADBEEF;
}

// The module worker's frame handshake: the worker sets event 0 (frame
// done) and waits for event 3 (go) or event 4 (quit); the main side resets
// 0, sets 3 and waits for 0, once per frame; at the end it sets 4 and waits
// for the worker to end.
TEST_F(ThreadTest, WorkerFrameHandshakeRunsInLockStep) {
  constexpr uint32_t kFrames = 300;
  const uint32_t events = Alloc(8 * 4);
  for (uint32_t i = 0; i < 8; ++i) Poke<uint32_t>(events + i * 4, NewEvent(false));
  auto event = [&](uint32_t i) { return Peek<uint32_t>(events + i * 4); };
  // The order in this guest array sets the wait's result: 0 for event 3 (go), 1 for event 4
  // (quit).
  const uint32_t go_or_quit = Alloc(8);
  Poke<uint32_t>(go_or_quit, event(3));
  Poke<uint32_t>(go_or_quit + 4, event(4));
  const uint32_t ticks = Alloc(4);

  const uint32_t worker = NewRoutine([&](PPCContext& c, uint8_t* b) {
    for (;;) {
      // A plain read and write is enough, as the worker alone changes the counter and the test
      // reads it after the worker has ended.
      StoreBE<uint32_t>(b, ticks, LoadBE<uint32_t>(b, ticks) + 1);
      CallOn(c, "NtSetEvent", {event(0), 0});
      const uint32_t woken = CallOn(c, "NtWaitForMultipleObjectsEx", {2, go_or_quit, 1, 1, 0, 0});
      // This call doesn't return, which makes it the loop's only way out.
      if (woken == 1) CallOn(c, "ExTerminateThread", {0});
    }
  });
  const uint32_t thread = NewThread(worker, 0, true);
  const uint32_t previous = Alloc(4);
  ASSERT_EQ(Call("NtResumeThread", {thread, previous}), kStatusSuccess);
  // The thread was created suspended, so the count before the resume is 1.
  EXPECT_EQ(Peek<uint32_t>(previous), 1u);

  uint32_t frames = 0;
  for (; frames < kFrames; ++frames) {
    // Done must be cleared before go is set. In the other order the clear could wipe out the
    // worker's answer to this very go, and the wait below would not end.
    Call("NtClearEvent", {event(0)});
    Call("NtSetEvent", {event(3), 0});
    ASSERT_EQ(WaitFor(event(0)), kStatusSuccess);
  }
  Call("NtSetEvent", {event(4), 0});
  EXPECT_EQ(WaitFor(thread), kStatusSuccess);
  EXPECT_EQ(Exit(kernel(), thread), 0u);
  // One tick before the first go, then one per go consumed; two gos that
  // meet one wait count once.
  EXPECT_GE(Peek<uint32_t>(ticks), kFrames);
  // The spread of one comes from the worker's first done signal. If it arrives after the first
  // clear, it answers the first wait before the worker has taken the first go, and the second go
  // can then merge with that one: 300 ticks instead of 301.
  EXPECT_LE(Peek<uint32_t>(ticks), kFrames + 1);
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(Call("NtClose", {event(i)}), kStatusSuccess);
  EXPECT_EQ(Call("NtClose", {thread}), kStatusSuccess);
  // With the eight events and the thread closed, a count of 0 shows that neither thread left a
  // handle behind.
  EXPECT_EQ(kernel().object_table().handle_count(), 0u);
}

TEST_F(ThreadTest, SuspendedThreadRunsOnlyOnceResumed) {
  std::atomic<bool> ran{false};
  const uint32_t routine = NewRoutine([&](PPCContext& c, uint8_t*) {
    ran = true;
    // In the PowerPC calling convention r3 carries the first argument in and the result out, so
    // the start argument 41 comes back as exit code 42.
    c.r3 = c.r3 + 1;
  });
  const uint32_t thread = NewThread(routine, 41, true);
  EXPECT_EQ(WaitFor(thread, &kPoll), kStatusTimeout);
  EXPECT_FALSE(ran);
  EXPECT_EQ(Call("ResumeThread", {thread}), 1u);
  EXPECT_EQ(WaitFor(thread), kStatusSuccess);
  EXPECT_TRUE(ran);
  EXPECT_EQ(Exit(kernel(), thread), 42u);  // the routine's result
  // The handle still finds the ended thread. The result is the suspend count before the call: 1
  // for the first resume, 0 now that nothing is suspended.
  EXPECT_EQ(Call("ResumeThread", {thread}), 0u);
}

// How a thread ends and the exit code the wait then finds.
struct EndCase {
  const char* name;
  const char* export_name;  // called with 7; null: the routine returns 9
  uint32_t exit_code;
};

class ThreadEndTest : public ThreadTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ThreadEndTest, WaitFindsTheExitCode) {
  const EndCase& c = GetParam();
  std::atomic<bool> after_end{false};
  const uint32_t routine = NewRoutine([&](PPCContext& ctx, uint8_t*) {
    if (c.export_name) {
      CallOn(ctx, c.export_name, {7});
      // Reached only if the export returns, which neither of the two may do.
      after_end = true;
    }
    // Becomes the exit code only in the case without an export; in the others the 7 passed to the
    // export must win.
    ctx.r3 = 9;
  });
  const uint32_t thread = NewThread(routine, 0, false);
  EXPECT_EQ(WaitFor(thread), kStatusSuccess);
  EXPECT_EQ(Exit(kernel(), thread), c.exit_code);
  EXPECT_FALSE(after_end);
}

INSTANTIATE_TEST_SUITE_P(Ways, ThreadEndTest,
                         ::testing::Values(EndCase{"returns", nullptr, 9},
                                           EndCase{"terminates", "ExTerminateThread", 7},
                                           EndCase{"exits", "ExitThread", 7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThreadTest, ThreadLocalSlotsHoldOneValuePerThread) {
  const uint32_t slot = Call("KeTlsAlloc");
  ASSERT_NE(slot, 0xFFFFFFFFu);
  std::atomic<uint32_t> seen[2] = {0, 0};
  const uint32_t routine = NewRoutine([&](PPCContext& c, uint8_t*) {
    // The start argument, 0 or 1, picks the thread's value and its place in seen.
    const uint32_t which = static_cast<uint32_t>(c.r3);
    EXPECT_EQ(CallOn(c, "KeTlsGetValue", {slot}), 0u);
    EXPECT_EQ(CallOn(c, "KeTlsSetValue", {slot, 100 + which}), 1u);
    // Gives the other thread time to store its own value between this thread's set and get, so a
    // slot shared by both would show the wrong number.
    CallOn(c, "Sleep", {1});
    seen[which] = CallOn(c, "KeTlsGetValue", {slot});
  });
  const uint32_t a = NewThread(routine, 0, false);
  const uint32_t b = NewThread(routine, 1, false);
  EXPECT_EQ(WaitFor(a), kStatusSuccess);
  EXPECT_EQ(WaitFor(b), kStatusSuccess);
  EXPECT_EQ(seen[0], 100u);
  EXPECT_EQ(seen[1], 101u);
  EXPECT_EQ(Call("KeTlsFree", {slot}), 1u);
  // The slot is already free, so a second release is refused.
  EXPECT_EQ(Call("KeTlsFree", {slot}), 0u);
}

TEST_F(ThreadTest, AffinityAndPriorityAreRecorded) {
  const uint32_t routine = NewRoutine();
  const uint32_t thread = NewThread(routine, 0, true);
  const uint32_t object_out = Alloc(4);
  // The Ke calls below take the thread's object address rather than its handle. The reference
  // gained here is given back by ObDereferenceObject once they are done.
  ASSERT_EQ(Call("ObReferenceObjectByHandle", {thread, 0, object_out}), kStatusSuccess);
  const uint32_t object = Peek<uint32_t>(object_out);
  const uint32_t previous = Alloc(4);
  EXPECT_EQ(Call("KeSetAffinityThread", {object, 0x2, previous}), kStatusSuccess);
  EXPECT_EQ(Peek<uint32_t>(previous), system::XThread::kAllProcessors);
  EXPECT_EQ(Call("KeSetBasePriorityThread", {object, 15}), 0u);
  // Each call returns the priority it replaces, so this second one proves that 15 was stored.
  EXPECT_EQ(Call("KeSetBasePriorityThread", {object, 0}), 15u);
  Call("ObDereferenceObject", {object});
  EXPECT_EQ(Call("XSetThreadProcessor", {thread, 4}), 0u);
  EXPECT_EQ(Call("XSetThreadProcessor", {thread, 1}), 4u);
  // Processor 6 is refused, so the 1 set by the call before still stands when active_cpu() is
  // read.
  EXPECT_EQ(Call("XSetThreadProcessor", {thread, 6}), 0xFFFFFFFFu);
  object_ref<system::XThread> x = kernel().object_table().LookupObject<system::XThread>(thread);
  EXPECT_EQ(x->affinity(), 0x2u);
  EXPECT_EQ(x->active_cpu(), 1u);
  // The thread stayed suspended while its settings were changed; it has to run so that the wait
  // can end.
  Call("NtResumeThread", {thread, 0});
  EXPECT_EQ(WaitFor(thread), kStatusSuccess);
}

TEST_F(ThreadTest, AlertableWaitRunsQueuedCallsOnItsThread) {
  const uint32_t never = NewEvent(true);
  std::atomic<uint32_t> status{0};
  std::atomic<system::XThread*> ran_on{nullptr};
  std::atomic<bool> waiting{false};
  const uint32_t routine = NewRoutine([&](PPCContext& c, uint8_t*) {
    waiting = true;
    // The third argument makes the wait alertable. The event stays unset and there is no timeout,
    // so the queued call is what ends the wait.
    status = CallOn(c, "NtWaitForSingleObjectEx", {never, 1, 1, 0});
  });
  const uint32_t thread = NewThread(routine, 0, false);
  // This reference keeps the object alive past the thread's end, so its address can still be
  // compared with ran_on.
  object_ref<system::XThread> x = kernel().object_table().LookupObject<system::XThread>(thread);
  while (!waiting) std::this_thread::yield();
  // The flag is set just before the wait, so the call may be queued a moment too early; a call
  // already pending must end the wait as well.
  ASSERT_TRUE(x->QueueApc([&] { ran_on = system::XThread::GetCurrentThread(); }));
  EXPECT_EQ(WaitFor(thread), kStatusSuccess);
  EXPECT_EQ(status, kStatusUserApc);
  EXPECT_EQ(ran_on, x.get());
}

TEST_F(ThreadTest, ThreadNamingExceptionNamesAndReturns) {
  const uint32_t name = String("module worker");
  const uint32_t other_name = String("loader");
  std::atomic<bool> returned{false};
  std::atomic<uint32_t> record_for_other{0};
  // The argument words are the type, the name's address and a thread id, where 0xFFFFFFFF means
  // the calling thread.
  const uint32_t self_record =
      ExceptionRecord(kThreadNameException, kThreadNameInfoType, name, 0xFFFFFFFF);
  const uint32_t idle = NewRoutine();
  // Left suspended so that it is still alive, with a valid id, when the other thread names it.
  const uint32_t other = NewThread(idle, 0, true);
  object_ref<system::XThread> other_thread =
      kernel().object_table().LookupObject<system::XThread>(other);
  record_for_other = ExceptionRecord(kThreadNameException, kThreadNameInfoType, other_name,
                                     other_thread->thread_id());
  const uint32_t routine = NewRoutine([&](PPCContext& c, uint8_t*) {
    CallOn(c, "RtlRaiseException", {self_record});
    CallOn(c, "RtlRaiseException", {record_for_other});
    returned = true;
  });
  const uint32_t thread = NewThread(routine, 0, false);
  EXPECT_EQ(WaitFor(thread), kStatusSuccess);
  // A naming exception must come back to its caller, unlike the exceptions in ThreadStopTest.
  EXPECT_TRUE(returned);
  EXPECT_EQ(kernel().object_table().LookupObject<system::XThread>(thread)->name(), "module worker");
  EXPECT_EQ(other_thread->name(), "loader");
  Call("NtResumeThread", {other, 0});
  EXPECT_EQ(WaitFor(other), kStatusSuccess);
}

// What stops a guest thread, and the log line that says so.
struct StopCase {
  const char* name;
  const char* export_name;
  // Goes into the exception record for RtlRaiseException and is the direct argument of the other
  // export.
  uint32_t code;
  const char* logged;
};

class ThreadStopTest : public ThreadTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(ThreadStopTest, LogsAndStopsTheThread) {
  const StopCase& c = GetParam();
  // The arguments are zero, so the first is not kThreadNameInfoType; that makes the naming code
  // count as an ordinary exception that stops the thread.
  const uint32_t record = ExceptionRecord(c.code, 0, 0, 0);
  std::atomic<bool> returned{false};
  const uint32_t routine = NewRoutine([&](PPCContext& ctx, uint8_t*) {
    CallOn(ctx, c.export_name,
           {std::string_view(c.export_name) == "RtlRaiseException" ? record : c.code});
    returned = true;
  });
  const uint32_t thread = NewThread(routine, 0, false);
  EXPECT_EQ(WaitFor(thread), kStatusSuccess);
  EXPECT_FALSE(returned);
  // A stopped thread has its own exit code, and waiting for it still succeeds as for one that
  // ended by itself.
  EXPECT_EQ(Exit(kernel(), thread), system::XThread::kStoppedExitCode);
  EXPECT_TRUE(kernel().object_table().LookupObject<system::XThread>(thread)->stopped());
  EXPECT_TRUE(log().Contains(c.logged));
}

INSTANTIATE_TEST_SUITE_P(
    Causes, ThreadStopTest,
    ::testing::Values(StopCase{"other_exception", "RtlRaiseException", 0xC0000005,
                               "Guest exception C0000005"},
                      StopCase{"naming_without_its_arguments", "RtlRaiseException",
                               kThreadNameException, "Guest exception 406D1388"},
                      StopCase{"bug_check", "KeBugCheck", 0xF4, "Guest bug check 000000F4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThreadTest, HostThreadIsAKernelThread) {
  std::atomic<bool> has_state{false};
  // Runs a host function instead of a guest routine. It has no handle here, so the test waits on
  // the object itself, and the function's return value becomes the exit code.
  auto thread = MakeObject<system::XHostThread>(&kernel(), 0x20000, 0, [&] {
    has_state =
        runtime::ThreadState::Get() != nullptr && system::XThread::GetCurrentThread() != nullptr;
    return 5u;
  });
  ASSERT_EQ(thread->Create(), kStatusSuccess);
  EXPECT_EQ(thread->Wait(0, 0, false, nullptr), kStatusSuccess);
  EXPECT_TRUE(has_state);
  EXPECT_EQ(thread->exit_code(), 5u);
  EXPECT_NE(thread->thread_id(), 0u);
}

}  // namespace
}  // namespace xrt::kernel::testing
