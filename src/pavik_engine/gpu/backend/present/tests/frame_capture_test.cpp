/*
 * Tests the hand-over of captured frames between a waiting thread and the thread that serves them,
 * and the conversion of padded capture rows to packed pixels. The queue tests poll Pending before
 * they serve, so the request is known to be there.
 */
#include "src/pavik_engine/gpu/backend/present/frame_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace pavik::gpu {
namespace {

// A frame filled with one byte value and without row padding: width 3 gives a row pitch of 12.
FrameCaptureRequest Frame(uint32_t width, uint32_t height) {
  FrameCaptureRequest frame{width, height, uint64_t{width} * 4, {}};
  frame.pixels.assign(size_t{width} * height * 4, 0x5A);
  return frame;
}

TEST(FrameCaptureQueueTest, NoTimeOutGivesUpAtOnceAndLeavesTheRequestForTheNextPresent) {
  FrameCaptureQueue queue;
  FrameCaptureRequest out;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(queue.Wait(out, 0));
  EXPECT_FALSE(queue.Wait(out, -5));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  // Giving up does not withdraw the request; it stays pending until a service answers it.
  EXPECT_TRUE(queue.Pending());
  queue.Serve(queue.Requests(), Frame(2, 2), true);
  EXPECT_FALSE(queue.Pending());
}

TEST(FrameCaptureQueueTest, AWaiterGetsTheFrameOfTheServiceAfterItsRequest) {
  FrameCaptureQueue queue;
  FrameCaptureRequest out;
  bool captured = false;
  // The long time-out is only a limit for a broken queue; the service is what should end the wait.
  std::thread waiter([&] { captured = queue.Wait(out, 10'000); });
  while (!queue.Pending()) std::this_thread::yield();
  queue.Serve(queue.Requests(), Frame(3, 1), true);
  waiter.join();
  ASSERT_TRUE(captured);
  EXPECT_EQ(out.width, 3u);
  EXPECT_EQ(out.height, 1u);
  EXPECT_EQ(out.row_pitch, 12u);
  EXPECT_EQ(out.pixels.size(), 12u);
}

TEST(FrameCaptureQueueTest, AFailedServiceAnswersAtOnceRatherThanAtTheTimeOut) {
  FrameCaptureQueue queue;
  FrameCaptureRequest out;
  bool captured = true;
  // The flag starts as true, so only a false result from Wait can satisfy the check below.
  const auto start = std::chrono::steady_clock::now();
  std::thread waiter([&] { captured = queue.Wait(out, 60'000); });
  while (!queue.Pending()) std::this_thread::yield();
  queue.Serve(queue.Requests(), {}, false);
  waiter.join();
  EXPECT_FALSE(captured);
  // Half of the waiter's 60-second time-out, so a wait that ran to its end would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST(UnpackCaptureTest, PaddedBlueGreenRedRowsBecomePackedRgbWithOpaqueAlpha) {
  // The padded width is in pixels: each source row takes 256 bytes, of which 12 are picture.
  const uint32_t width = 3, height = 2, padded = 64;
  // The fill value marks the padding, so a row read at the wrong offset shows up in the
  // comparison.
  std::vector<uint8_t> bgra(size_t{padded} * height * 4, 0xEE);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* pixel = bgra.data() + (size_t{y} * padded + x) * 4;
      pixel[0] = uint8_t(10 * x + y);  // blue
      pixel[1] = uint8_t(100 + x);     // green
      pixel[2] = uint8_t(200 + y);     // red
      pixel[3] = 7;
    }
  }
  const FrameCaptureRequest frame = UnpackCapture(bgra.data(), width, height, padded);
  ASSERT_EQ(frame.pixels.size(), size_t{width} * height * 4);
  EXPECT_EQ(frame.row_pitch, 12u);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* pixel = frame.pixels.data() + (size_t{y} * width + x) * 4;
      // Red and blue change places and alpha 7 becomes 255: at x 2, y 1 the source bytes 21, 102,
      // 201, 7 come out as 201, 102, 21, 255.
      EXPECT_EQ(pixel[0], 200 + y);
      EXPECT_EQ(pixel[1], 100 + x);
      EXPECT_EQ(pixel[2], 10 * x + y);
      EXPECT_EQ(pixel[3], 255);
    }
  }
}

}  // namespace
}  // namespace pavik::gpu
