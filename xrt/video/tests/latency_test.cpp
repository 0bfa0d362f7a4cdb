#include <gtest/gtest.h>

#include "xrt/video/latency.h"
#include "xrt/video/swap_pacing.h"

namespace xrt::latency {
namespace {

class LatencyTest : public ::testing::Test {
 protected:
  void SetUp() override { Report(); }  // starts a period of this test's own
};

TEST_F(LatencyTest, EachSwapGivesTheNextSerial) {
  const uint64_t before = SwapCount();
  NoteGuestSwap();
  EXPECT_EQ(SwapCount(), before + 1);
  NoteGuestSwap();
  EXPECT_EQ(SwapCount(), before + 2);
  EXPECT_EQ(kernel::xboxkrnl::GuestSwapCount(), SwapCount());
}

TEST_F(LatencyTest, ReportCoversThePresentedFramesOfItsPeriod) {
  EXPECT_EQ(Report(), "");  // nothing presented

  NoteGuestSwap();
  const uint64_t first = SwapCount();
  NoteGuestSwap();
  const uint64_t second = SwapCount();
  NoteGpuDone(first);
  NotePresented(first);
  NotePresented(second);
  const std::string text = Report();
  EXPECT_NE(text.find("2 frames presented"), std::string::npos) << text;
  EXPECT_NE(text.find("swap to GPU done"), std::string::npos) << text;
  EXPECT_EQ(Report(), "");  // the next period starts empty

  // A frame whose GPU work was not reported says nothing about the GPU.
  NoteGuestSwap();
  NotePresented(SwapCount());
  const std::string alone = Report();
  EXPECT_NE(alone.find("1 frames presented"), std::string::npos) << alone;
  EXPECT_EQ(alone.find("GPU"), std::string::npos) << alone;
}

TEST_F(LatencyTest, UnknownSerialsAreIgnored) {
  NoteGuestSwap();
  const uint64_t current = SwapCount();
  NotePresented(0);
  NoteGpuDone(0);
  NotePresented(current + 1);  // not swapped yet
  NotePresented(current + 16);
  EXPECT_EQ(Report(), "");

  // A serial that fell out of the tracked frames is not measured.
  for (int i = 0; i < 40; ++i) NoteGuestSwap();
  NotePresented(current);
  EXPECT_EQ(Report(), "");
}

}  // namespace
}  // namespace xrt::latency
