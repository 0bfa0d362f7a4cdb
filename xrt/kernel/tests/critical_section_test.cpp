/*
 * Checks the guest's critical sections and spin locks through the kernel calls that guest code
 * makes, and reads the records back from guest memory. Single-threaded tests compare the record's
 * fields after each call. The threaded ones let guest threads add to a shared counter without
 * atomics, so a lock that fails to exclude shows up as a total that is too small.
 */
#include "xrt/kernel/critical_section.h"
#include "xrt/kernel/spin_lock.h"

#include <gtest/gtest.h>

#include <thread>

#include "xrt/kernel/status.h"
#include "xrt/kernel/tests/kernel_fixture.h"

namespace xrt::kernel::testing {
namespace {

class CriticalSectionTest : public KernelTest {
 protected:
  struct Counts {
    int32_t lock_count;
    int32_t recursion_count;
    bool owned;  // the owner word names somebody
  };
  // The counts follow a 16-byte event header: lock count at 16, recursion count at 20, owner at
  // 24, which makes 28 bytes in all.
  Counts Read(uint32_t section) {
    return {Peek<int32_t>(section + 16), Peek<int32_t>(section + 20),
            Peek<uint32_t>(section + 24) != 0};
  }
};

TEST_F(CriticalSectionTest, InitializeWritesTheRecord) {
  const uint32_t section = Alloc(28);
  // Filled with a pattern first, so a field that the call leaves unwritten can't pass as a zero.
  std::memset(memory().TranslateVirtual(section), 0xCD, 28);
  ASSERT_EQ(Call("RtlInitializeCriticalSectionAndSpinCount", {section, 1000}), kStatusSuccess);
  EXPECT_EQ(Peek<uint8_t>(section), 1u);                // a synchronization event
  // 1000 / 256 is 3.9, which is stored as 4.
  EXPECT_EQ(Peek<uint8_t>(section + 1), 4u);            // spin count in units of 256, rounded up
  EXPECT_EQ(Peek<uint8_t>(section + 2), 4u);            // header words
  EXPECT_EQ(Peek<int32_t>(section + 4), 0);             // not signalled
  // An empty list is a head whose two links both point back at the head itself.
  EXPECT_EQ(Peek<uint32_t>(section + 8), section + 8);  // empty wait list
  EXPECT_EQ(Peek<uint32_t>(section + 12), section + 8);
  // A free section counts -1, so the first entry brings it to 0.
  EXPECT_EQ(Read(section).lock_count, -1);
  EXPECT_EQ(Read(section).recursion_count, 0);
  EXPECT_FALSE(Read(section).owned);
}

TEST_F(CriticalSectionTest, OwnerEntersAgainAndLeavesOncePerEntry) {
  const uint32_t section = Alloc(28);
  Call("RtlInitializeCriticalSection", {section});
  // Each step's counts: lock count, recursion count, owned.
  const struct {
    const char* call;
    Counts after;
  } steps[] = {
      {"RtlEnterCriticalSection", {0, 1, true}}, {"RtlEnterCriticalSection", {1, 2, true}},
      {"RtlEnterCriticalSection", {2, 3, true}}, {"RtlLeaveCriticalSection", {1, 2, true}},
      {"RtlLeaveCriticalSection", {0, 1, true}}, {"RtlLeaveCriticalSection", {-1, 0, false}},
  };
  // With one thread and no waiters the lock count stays one below the recursion count: the third
  // entry gives 2 and 3. The owner word must stay set until the last leave, which returns the
  // record to -1 and 0.
  for (const auto& step : steps) {
    Call(step.call, {section});
    const Counts counts = Read(section);
    EXPECT_EQ(counts.lock_count, step.after.lock_count) << step.call;
    EXPECT_EQ(counts.recursion_count, step.after.recursion_count) << step.call;
    EXPECT_EQ(counts.owned, step.after.owned) << step.call;
  }
}

TEST_F(CriticalSectionTest, ThreadsTakeTurns) {
  constexpr uint32_t kRounds = 20000;
  const uint32_t section = Alloc(28);
  const uint32_t counter = Alloc(4);
  Call("RtlInitializeCriticalSection", {section});
  // Each round enters twice, so the first leave must keep the section owned; were it freed there,
  // another thread could get in too early.
  const uint32_t routine = NewRoutine([&](PPCContext& c, uint8_t* b) {
    for (uint32_t i = 0; i < kRounds; ++i) {
      CallOn(c, "RtlEnterCriticalSection", {section});
      CallOn(c, "RtlEnterCriticalSection", {section});
      // A read-modify-write that loses counts unless the section excludes.
      StoreBE<uint32_t>(b, counter, LoadBE<uint32_t>(b, counter) + 1);
      CallOn(c, "RtlLeaveCriticalSection", {section});
      CallOn(c, "RtlLeaveCriticalSection", {section});
    }
  });
  const uint32_t a = NewThread(routine, 0, false);
  const uint32_t b = NewThread(routine, 0, false);
  const uint32_t c = NewThread(routine, 0, false);
  for (uint32_t thread : {a, b, c}) EXPECT_EQ(WaitFor(thread), kStatusSuccess);
  // Three threads of 20000 rounds must give exactly 60000.
  EXPECT_EQ(Peek<uint32_t>(counter), 3 * kRounds);
  // Every entry was matched by a leave, so the section must be free again, with no waiter still
  // counted.
  EXPECT_EQ(Read(section).lock_count, -1);
  EXPECT_FALSE(Read(section).owned);
}

TEST_F(CriticalSectionTest, SpinLockExcludesAndRestoresTheLevel) {
  constexpr uint32_t kRounds = 20000;
  const uint32_t lock = Alloc(4);
  const uint32_t counter = Alloc(4);
  const uint32_t routine = NewRoutine([&](PPCContext& c, uint8_t* b) {
    for (uint32_t i = 0; i < kRounds; ++i) {
      // The acquire returns the level from before it, passive here, and the release below needs
      // that value to restore it.
      const uint32_t level = CallOn(c, "KfAcquireSpinLock", {lock});
      EXPECT_EQ(level, kPassiveLevel);
      // The level is kept per thread, so this must be read inside the routine, on the thread that
      // holds the lock.
      EXPECT_EQ(CurrentIrql(), kDispatchLevel);
      StoreBE<uint32_t>(b, counter, LoadBE<uint32_t>(b, counter) + 1);
      CallOn(c, "KfReleaseSpinLock", {lock, level});
      EXPECT_EQ(CurrentIrql(), kPassiveLevel);
    }
  });
  const uint32_t a = NewThread(routine, 0, false);
  const uint32_t b = NewThread(routine, 0, false);
  for (uint32_t thread : {a, b}) EXPECT_EQ(WaitFor(thread), kStatusSuccess);
  EXPECT_EQ(Peek<uint32_t>(counter), 2 * kRounds);
  // The last release leaves the word at 0, which means free.
  EXPECT_EQ(Peek<uint32_t>(lock), 0u);
}

}  // namespace
}  // namespace xrt::kernel::testing
