// The smaller services of the runtime: achievement notifications, the guest
// C runtime heap and the GPU plug-in loading.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xrt/guestlib/crt/allocator.h"
#include "xrt/runtime/achievement_manager.h"
#include "xrt/runtime/crt_heap.h"
#include "xrt/runtime/gpu_plugin.h"
#include "xrt/testkit/log_recorder.h"

namespace xrt::system {
namespace {

TEST(AchievementManagerTest, NotifiesTheRegisteredCallbacksInOrderUntilUnregistered) {
  AchievementManager manager;
  std::vector<std::string> seen;
  const uint64_t first = manager.RegisterNotificationCallback(
      [&](const AchievementEvent& e) { seen.push_back("first " + e.name); });
  const uint64_t second = manager.RegisterNotificationCallback(
      [&](const AchievementEvent& e) { seen.push_back("second " + e.name); });
  EXPECT_NE(first, 0u);
  EXPECT_NE(second, first);

  manager.Notify(AchievementEvent{0, 7, "Ace", "Clear a stage"});
  manager.UnregisterCallback(first);
  manager.UnregisterCallback(12345);
  manager.Notify(AchievementEvent{0, 8, "Boss", ""});
  EXPECT_EQ(seen, (std::vector<std::string>{"first Ace", "second Ace", "second Boss"}));
}

TEST(AchievementManagerTest, ACallbackThatUnregistersALaterOneStopsIt) {
  AchievementManager manager;
  int later_calls = 0;
  uint64_t later = 0;
  manager.RegisterNotificationCallback([&](const AchievementEvent&) {
    manager.UnregisterCallback(later);
  });
  later = manager.RegisterNotificationCallback([&](const AchievementEvent&) { ++later_calls; });
  manager.Notify(AchievementEvent{});
  EXPECT_EQ(later_calls, 0);
}

TEST(CrtHeapTest, SetsUpOneHeapOfAValidSize) {
  memory::Memory memory;
  ASSERT_TRUE(memory.Initialize());
  testkit::LogRecorder log;
  for (int32_t size_mb : {0, -1, 1025}) {
    EXPECT_FALSE(kernel::crt::InitHeap(size_mb, memory)) << size_mb;
  }
  EXPECT_TRUE(log.Contains("is not between 1 and 1024 MB"));
  ASSERT_TRUE(kernel::crt::InitHeap(16, memory));
  crt::GuestAllocator* heap = crt::ActiveAllocator();
  ASSERT_NE(heap, nullptr);
  const uint32_t block = heap->Allocate(0x100, 16);
  EXPECT_NE(block, 0u);
  EXPECT_FALSE(kernel::crt::InitHeap(16, memory));
  EXPECT_EQ(crt::ActiveAllocator(), heap);
  kernel::crt::ShutdownHeap();
  EXPECT_EQ(crt::ActiveAllocator(), nullptr);
}

TEST(GpuPluginTest, ARequestFailsWithALogLine) {
  testkit::LogRecorder log;
  EXPECT_EQ(LoadGpuPlugin("xenos", "any"), nullptr);
  EXPECT_TRUE(log.Contains("GPU plug-in 'xenos' (any) is not available"));
}

}  // namespace
}  // namespace xrt::system
