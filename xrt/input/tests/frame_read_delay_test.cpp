#include <gtest/gtest.h>

#include <chrono>

#include "xrt/input/frame_read_delay.h"
#include "xrt/input/input_system.h"
#include "xrt/video/latency.h"

namespace xrt::input {
namespace {

class FrameReadDelayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFrameReadDelayFunction({});
    Read();  // ends a frame an earlier test may have left started
  }
  void TearDown() override { SetFrameReadDelayFunction({}); }

  uint32_t Read(uint32_t user = 0) {
    X_INPUT_STATE state{};
    return input_->GetState(user, &state);
  }

  std::unique_ptr<InputSystem> input_ = CreateDefaultInputSystem(true);
};

TEST_F(FrameReadDelayTest, AskedOnceForTheFirstReadOfEachFrame) {
  int asked = 0;
  SetFrameReadDelayFunction([&] {
    ++asked;
    return 0u;
  });
  Read();
  EXPECT_EQ(asked, 0);  // no frame has started yet
  latency::NoteGuestSwap();
  Read(0);
  Read(1);  // later reads of the frame, of any user, don't wait
  Read(0);
  EXPECT_EQ(asked, 1);
  latency::NoteGuestSwap();
  latency::NoteGuestSwap();
  Read(3);
  Read(0);
  EXPECT_EQ(asked, 2);
}

TEST_F(FrameReadDelayTest, TheFirstReadWaitsTheGivenTime) {
  SetFrameReadDelayFunction([] { return 20000u; });
  latency::NoteGuestSwap();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Read(), kResultSuccess);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::microseconds(20000));
}

TEST_F(FrameReadDelayTest, WithoutAFunctionNothingWaits) {
  latency::NoteGuestSwap();
  EXPECT_EQ(Read(), kResultSuccess);
  // A function installed later is asked only from the next frame on.
  int asked = 0;
  SetFrameReadDelayFunction([&] {
    ++asked;
    return 0u;
  });
  Read();
  EXPECT_EQ(asked, 0);
}

}  // namespace
}  // namespace xrt::input
