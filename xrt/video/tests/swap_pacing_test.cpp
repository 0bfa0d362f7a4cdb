/*
 * Exercises the wait that ties vblanks to game swaps, using a swap count shared by the whole
 * process. NoteGuestSwap raises the count, and WaitSwapForVblank compares it with the caller's
 * `seen`. Because earlier tests leave swaps behind, each test takes its counts relative to
 * GuestSwapCount().
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "xrt/base/cvar.h"
#include "xrt/video/latency.h"
#include "xrt/video/swap_pacing.h"

namespace xrt::kernel::xboxkrnl {
namespace {

TEST(SwapPacingTest, WaitReturnsAtOnceWhenTheGameHasSwappedPastTheCount) {
  std::atomic<bool> running{true};
  latency::NoteGuestSwap();
  uint64_t seen = GuestSwapCount() - 1;
  latency::NoteGuestSwap();
  // Two swaps are noted and `seen` lies before both: from a count of 1, seen is 0 and ends at 2.
  // One wait catches up completely instead of stepping by one.
  EXPECT_TRUE(WaitSwapForVblank(seen, running));
  EXPECT_EQ(seen, GuestSwapCount());
}

TEST(SwapPacingTest, WaitBlocksUntilTheNextSwap) {
  std::atomic<bool> running{true};
  uint64_t seen = GuestSwapCount();
  // Computed before the thread starts, since the waiter changes `seen` through its reference.
  const uint64_t expected = seen + 1;
  std::atomic<bool> returned{false};
  std::thread waiter([&] {
    EXPECT_TRUE(WaitSwapForVblank(seen, running));
    returned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(returned);
  latency::NoteGuestSwap();
  waiter.join();
  EXPECT_EQ(seen, expected);
}

TEST(SwapPacingTest, WaitGivesUpWhenTheRunningFlagClears) {
  std::atomic<bool> running{true};
  uint64_t seen = GuestSwapCount() + 1000;  // a swap that won't come
  std::thread waiter([&] { EXPECT_FALSE(WaitSwapForVblank(seen, running)); });
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  running = false;
  waiter.join();

  uint64_t current = GuestSwapCount() - 1;
  EXPECT_FALSE(WaitSwapForVblank(current, running));  // cleared before the call
}

TEST(SwapPacingTest, VblankPerSwapFollowsItsSetting) {
  ASSERT_TRUE(cvar::SetFlagByName("vblank_per_swap", "true"));
  EXPECT_TRUE(VblankPerSwap());
  ASSERT_TRUE(cvar::SetFlagByName("vblank_per_swap", "false"));
  EXPECT_FALSE(VblankPerSwap());
}

}  // namespace
}  // namespace xrt::kernel::xboxkrnl
