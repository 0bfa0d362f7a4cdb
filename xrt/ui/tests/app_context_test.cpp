/*
 * Checks the queue of UI-thread calls and the quitting of the loop on a context that needs no
 * window. The thread that runs the loop is the UI thread; what the calls did is recorded and
 * compared once the loop has returned. One test leaves the loop out and empties the queue by hand.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "xrt/ui/headless_windowed_app_context.h"

namespace xrt::ui {
namespace {

TEST(HeadlessAppContextTest, RunsQueuedCallsInOrderOnTheUIThread) {
  HeadlessWindowedAppContext context;
  const std::thread::id ui_thread = std::this_thread::get_id();
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  std::thread other([&] {
    for (int i = 0; i < 50; ++i) {
      context.CallInUIThread([&, i] {
        order.push_back(i);
        threads.push_back(std::this_thread::get_id());
      });
    }
    // Queued after the fifty calls, so the loop can't end before they have run.
    context.CallInUIThreadDeferred([&] { context.QuitFromUIThread(7); });
  });
  EXPECT_EQ(context.RunMainMessageLoop(), 7);
  other.join();
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
  for (const std::thread::id& thread : threads) EXPECT_EQ(thread, ui_thread);
}

TEST(HeadlessAppContextTest, DeferredCallsRunAfterTheCurrentStep) {
  HeadlessWindowedAppContext context;
  std::vector<std::string> steps;
  context.CallInUIThreadDeferred([&] {
    // Already on the UI thread, so this runs before the call returns, while the deferred one waits
    // for the step to end.
    context.CallInUIThread([&] { steps.push_back("at once"); });
    context.CallInUIThreadDeferred([&] {
      steps.push_back("deferred");
      context.QuitFromUIThread(3);
    });
    steps.push_back("step ends");
  });
  EXPECT_EQ(context.RunMainMessageLoop(), 3);
  EXPECT_EQ(steps, (std::vector<std::string>{"at once", "step ends", "deferred"}));
}

TEST(HeadlessAppContextTest, TheFirstQuitFixesTheExitCode) {
  HeadlessWindowedAppContext context;
  context.CallInUIThreadDeferred([&] {
    context.QuitFromUIThread(2);
    context.QuitFromUIThread(5);
  });
  EXPECT_EQ(context.RunMainMessageLoop(), 2);
  EXPECT_TRUE(context.HasQuitFromUIThread());
}

TEST(HeadlessAppContextTest, TheFinalRunRefusesFurtherCalls) {
  HeadlessWindowedAppContext context;
  int ran = 0;
  // Starts as true, so only the refused call can make it false.
  bool queued_from_final_run = true;
  context.CallInUIThreadDeferred([&] {
    ++ran;
    queued_from_final_run = context.CallInUIThreadDeferred([&] { ++ran; });
  });
  context.ExecutePendingFunctionsFromUIThread(true);
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(queued_from_final_run);
  EXPECT_FALSE(context.CallInUIThread([&] { ++ran; }));
  std::thread other([&] { EXPECT_FALSE(context.CallInUIThreadDeferred([&] { ++ran; })); });
  other.join();
  // A refused call must not be left in the queue for a later run.
  context.ExecutePendingFunctionsFromUIThread(false);
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace xrt::ui
