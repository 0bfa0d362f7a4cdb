/*
 * Checks the bookkeeping that lets a present be waited for, and the answers when no wait is
 * possible. PresentRecords hands out a serial for each Add and finds the record again by that
 * serial, as long as it is recent and brought a new present id. The other tests cover
 * WaitForPresent's failure result and the log line that says why present wait is off.
 */
#include "src/pavik_engine/gpu/backend/present/present_wait.h"

#include <gtest/gtest.h>

#include "src/pavik_engine/gpu/render/tests/fake_render_device.h"
#include "xrt/testkit/log_recorder.h"

namespace pavik::gpu {
namespace {

TEST(PresentRecordsTest, SerialsCountFromOneAndUnknownSerialsHaveNoRecord) {
  PresentRecords records;
  EXPECT_FALSE(records.Find(0));
  EXPECT_FALSE(records.Find(1));
  EXPECT_EQ(records.Add(5, 0, 100), 1u);
  EXPECT_EQ(records.Count(), 1u);
  const auto record = records.Find(1);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->presentId, 5u);
  EXPECT_EQ(record->timeNs, 100);
  EXPECT_FALSE(records.Find(0));
  EXPECT_FALSE(records.Find(2));
}

TEST(PresentRecordsTest, ARecordLastsUntilEightMorePresentsFollowIt) {
  PresentRecords records;
  records.Add(1, 0, 0);
  for (uint64_t id = 2; id <= 8; ++id) records.Add(id, 0, 0);  // 7 followers
  ASSERT_TRUE(records.Find(1));
  records.Add(9, 0, 0);  // the 8th
  EXPECT_FALSE(records.Find(1));
  EXPECT_TRUE(records.Find(2));
}

// Each Add uses up a serial even when it records nothing, so id 4 is found under serial 2 and its
// repeat leaves serial 3 empty.
TEST(PresentRecordsTest, OnlyANewPresentIdIsRecorded) {
  PresentRecords records;
  records.Add(0, 0, 0);   // present wait off
  records.Add(4, 3, 0);
  records.Add(4, 3, 0);   // the swap chain presented nothing new
  EXPECT_FALSE(records.Find(1));
  ASSERT_TRUE(records.Find(2));
  EXPECT_EQ(records.Find(2)->generation, 3u);
  EXPECT_FALSE(records.Find(3));
}

TEST(PresentWaitTest, WithoutRecordsOrPresentWaitNothingCanBeWaitedFor) {
  // A marker value: a failed wait must leave the caller's time untouched.
  int64_t time = -7;
  EXPECT_EQ(WaitForPresent(0, 1'000'000, &time), -1);
  EXPECT_EQ(WaitForPresent(PresentCount() + 1, 1'000'000, &time), -1);
  EXPECT_EQ(time, -7);
}

TEST(PresentWaitTest, ADeviceWithoutPresentWaitTurnsItOffAndSaysWhy) {
  xrt::testkit::LogRecorder log;
  testing_support::FakeRenderDevice device;  // no present wait in its capabilities
  EXPECT_FALSE(detail::PresentWaitWanted(&device));
  EXPECT_FALSE(PresentWaitActive());
  EXPECT_TRUE(log.Contains(
      "Present wait (display-locked guest vblank): off, the Vulkan driver has no VK_KHR_present_wait"));
  // The first message also contains the shorter text looked for next, so it has to go before the
  // null device is tried.
  log.Clear();
  EXPECT_FALSE(detail::PresentWaitWanted(nullptr));
  EXPECT_TRUE(log.Contains("Present wait (display-locked guest vblank): off"));
  EXPECT_FALSE(log.Contains("VK_KHR_present_wait"));
}

}  // namespace
}  // namespace pavik::gpu
