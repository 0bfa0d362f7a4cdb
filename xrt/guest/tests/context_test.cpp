/*
 * Checks the machine state around guest execution: the interrupt bit that holds the global
 * critical region, the context built for a host-to-guest call, and the logging of traps. The tests
 * set registers on the fixture's context, run one operation and compare registers, lock depth or
 * log lines. Steps within a test build on one another, since the context and the region keep their
 * state between them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "xrt/guest/critical_region.h"
#include "xrt/guest/thread_state.h"
#include "xrt/guest/trap.h"
#include "xrt/testkit/guest_fixture.h"

namespace xrt {
namespace {

using ContextTest = testkit::GuestTest;

// True when another host thread can take the global critical region now.
bool RegionFreeForOthers() {
  // The attempt has to come from another thread because the region nests: its holder could take it
  // again and would wrongly see it as free. The lock is dropped when the lambda returns, so the
  // probe leaves nothing held.
  return std::async(std::launch::async, [] {
           std::unique_lock lock(runtime::GlobalCriticalRegion(), std::try_to_lock);
           return lock.owns_lock();
         }).get();
}

TEST_F(ContextTest, InterruptEnableBitTakesAndReleasesTheGlobalRegion) {
  struct Step {
    uint32_t msr;
    int depth;
    bool free_for_others;
  };
  // Disabling twice nests; enabling without holding it gives nothing back.
  const Step steps[] = {
      {0x00000000, 1, false}, {0x00000000, 2, false}, {kMsrInterruptEnable, 1, false},
      {kMsrInterruptEnable, 0, true}, {kMsrInterruptEnable, 0, true},
  };
  // The depth goes 1, 2, 1, 0, 0. Others get in only once both disables are undone, and the last
  // enable must not take the depth below zero.
  for (const Step& step : steps) {
    WriteMsr(ctx(), step.msr);
    EXPECT_EQ(ctx().msr, step.msr);
    EXPECT_EQ(runtime::GlobalCriticalRegionDepth(), step.depth);
    EXPECT_EQ(RegionFreeForOthers(), step.free_for_others);
  }
}

TEST_F(ContextTest, HostToGuestCallBuildsAFreshContext) {
  ctx().r1 = 0x7000F000;
  ctx().r13 = 0x00123000;
  ctx().r14 = 0xDEAD;
  ctx().fpscr = 0x5F80;
  PPCContext seen{};
  const uint32_t routine = NewRoutine([&](PPCContext& callee, uint8_t*) {
    // The copy is taken before the callee changes anything, so it shows the context exactly as the
    // call built it.
    seen = callee;
    callee.fpscr = 0x7F80;  // the callee changes the rounding mode
    callee.r3 = 99;
  });
  const uint64_t args[] = {1, 2, 3};
  EXPECT_EQ(runtime::HostToGuestCall(thread(), routine, args), 99u);

  EXPECT_EQ(seen.msr, 0x0200A000u);
  // 0x7000F000 - 0x70 = 0x7000EF90.
  EXPECT_EQ(seen.r1, 0x7000F000u - 0x70);
  EXPECT_EQ(seen.r13, 0x00123000u);
  EXPECT_EQ(seen.fpscr, 0x5F80u);
  EXPECT_EQ(seen.r3, 1u);
  EXPECT_EQ(seen.r4, 2u);
  EXPECT_EQ(seen.r5, 3u);
  EXPECT_EQ(seen.r6, 0u);
  EXPECT_EQ(seen.r14, 0u) << "nothing else comes from the caller";
  EXPECT_EQ(seen.lr, 0u);
  EXPECT_EQ(ctx().fpscr, 0x7F80u) << "the control word comes back";
  EXPECT_EQ(ctx().r1, 0x7000F000u);
  EXPECT_EQ(ctx().r14, 0xDEADu);
}

TEST_F(ContextTest, HostToGuestCallOfMissingCodeStops) {
  // A C++ array cannot be empty, so one zero argument stands in for none.
  const uint64_t none[] = {0};
  EXPECT_THROW(runtime::HostToGuestCall(thread(), 0x82345670, none), runtime::GuestThreadStop);
  EXPECT_TRUE(log().Contains("82345670"));
}

TEST_F(ContextTest, TrapsLogAndContinue) {
  const uint32_t text = String("guest says hello, and more");
  struct Case {
    uint16_t type;
    spdlog::level::level_enum level;
    std::string line;  // empty: nothing is logged
  };
  const Case cases[] = {
      {0, spdlog::level::warn, "tw/td trap hit (type 0)"},
      {22, spdlog::level::warn, "tw/td trap hit (type 22)"},
      {20, spdlog::level::debug, "guest says hello"},
      {26, spdlog::level::debug, "guest says hello"},
      {25, spdlog::level::off, ""},
      {7, spdlog::level::warn, "Unknown trap type 7"},
  };
  for (const Case& c : cases) {
    log().Clear();
    ctx().r3 = text;
    // The register holds 0xABCD0010, whose low half is 16, the length of "guest says hello". If
    // the upper half counted, the rest of the text would be logged too.
    ctx().r4 = 0xABCD0000u | 16;  // only the low 16 bits are the length
    ppc_trap(ctx(), base(), c.type);
    const auto lines = log().lines();
    if (c.line.empty()) {
      EXPECT_TRUE(lines.empty()) << "type " << c.type;
      continue;
    }
    ASSERT_EQ(lines.size(), 1u) << "type " << c.type;
    EXPECT_EQ(lines[0].text, c.line);
    EXPECT_EQ(lines[0].level, c.level);
    EXPECT_EQ(lines[0].logger, "cpu");
  }
}

TEST_F(ContextTest, DebugPrintTrapWithNullTextLogsNothing) {
  ctx().r3 = 0;
  ctx().r4 = 12;
  // Address 0 lies below the low guard, so the length of 12 is never used to read text.
  ppc_trap(ctx(), base(), 20);
  EXPECT_TRUE(log().lines().empty());
}

}  // namespace
}  // namespace xrt
