/*
 * Checks how guest code ends: abort, and the routines recorded with atexit. One abort test lets a
 * child process really exit; the other swaps in a handler that returns, so the steps around the
 * exit can be observed in this process. The atexit tests record guest routines, run them through
 * RunAtExitRoutines and compare the order of the recorded calls.
 */
#include "xrt/guestlib/crt/process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "crt_test.h"
#include "xrt/guest/code_space.h"
#include "xrt/guestlib/crt/common.h"

namespace xrt::crt {
namespace {

using ::testing::ElementsAre;

using CrtAbortDeathTest = CrtTest;

// EXPECT_EXIT runs the call in a child process, so the test program survives it. GoogleTest runs
// suites whose names end in DeathTest before the others.
TEST_F(CrtAbortDeathTest, EndsTheProgramWithExitCodeThree) {
  EXPECT_EXIT(Call("abort"), ::testing::ExitedWithCode(kAbortExitCode), "");
}

// Counts the flushes of the logger it is attached to.
class FlushCounter final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  int flushes = 0;

 protected:
  void sink_it_(const spdlog::details::log_msg&) override {}
  void flush_() override { ++flushes; }
};

// The exit handler is a plain function pointer and cannot capture anything, so its state has to be
// global.
std::shared_ptr<FlushCounter> g_flush_counter;
std::vector<std::pair<int, int>> g_exits;  // (exit code, flushes before it)

// Copying the counter at this moment proves the order: a flush made after the exit call would not
// be in the stored number.
void RecordExit(int code) { g_exits.emplace_back(code, g_flush_counter->flushes); }

TEST_F(CrtTest, AbortFlushesTheLogsAndStopsTheGuestThreadWhenTheExitReturns) {
  g_flush_counter = std::make_shared<FlushCounter>();
  g_exits.clear();
  CrtLog()->sinks().push_back(g_flush_counter);
  const ExitHandler previous = SetExitHandler(&RecordExit);
  // With a handler that returns, abort still must not return to guest code, so it unwinds the
  // guest thread by throwing.
  EXPECT_THROW(Call("abort"), runtime::GuestThreadStop);
  // The handler and the sink are process-wide, so both are taken back before any ASSERT can leave
  // the test early.
  SetExitHandler(previous);
  auto& sinks = CrtLog()->sinks();
  sinks.erase(std::find(sinks.begin(), sinks.end(), g_flush_counter));

  ASSERT_EQ(g_exits.size(), 1u);
  EXPECT_EQ(g_exits[0].first, kAbortExitCode);
  EXPECT_GT(g_exits[0].second, 0) << "logs flushed before the program ends";
  EXPECT_TRUE(log().Contains("Guest code called abort"));
}

class AtexitTest : public CrtTest {
 protected:
  int32_t Register(uint32_t routine) {
    ctx().r3 = routine;
    Call("atexit");
    return static_cast<int32_t>(ctx().r3);
  }
  std::vector<uint32_t> CalledRoutines() {
    std::vector<uint32_t> order;
    for (const auto& call : calls()) order.push_back(call.address);
    return order;
  }
};

TEST_F(AtexitTest, RunsRoutinesLastRecordedFirstAtTitleExit) {
  const uint32_t first = NewRoutine();
  const uint32_t late = NewRoutine();
  // The second routine records another one while the exit routines run.
  const uint32_t second = NewRoutine([this, late](PPCContext& ctx, uint8_t* base) {
    kit::GuestContext c{ctx, base, RoutineImage()};
    EXPECT_EQ(Atexit(c, late), 0);
  });
  // The throw ends this routine only; those recorded before it still have to run.
  const uint32_t stopping =
      NewRoutine([](PPCContext&, uint8_t*) { throw runtime::GuestThreadStop{0}; });
  const uint32_t third = NewRoutine();
  for (uint32_t routine : {first, second, stopping, third}) EXPECT_EQ(Register(routine), 0);
  EXPECT_TRUE(calls().empty()) << "nothing runs before the title exits";

  RunAtExitRoutines(thread());

  // Recorded as first, second, stopping, third and run from the back. The routine that second
  // records becomes the newest entry left, so it runs next, ahead of first.
  EXPECT_THAT(CalledRoutines(), ElementsAre(third, stopping, second, late, first));
  EXPECT_TRUE(log().Contains("stopped; running the remaining ones"));
  ClearCalls();
  RunAtExitRoutines(thread());
  EXPECT_TRUE(calls().empty()) << "each routine runs once";
}

TEST_F(AtexitTest, RefusesANullRoutine) {
  EXPECT_EQ(Register(0), -1);
  RunAtExitRoutines(thread());
  EXPECT_TRUE(calls().empty());
}

}  // namespace
}  // namespace xrt::crt
