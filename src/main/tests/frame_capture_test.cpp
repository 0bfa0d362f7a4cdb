/*
 * Checks the PPM writer alone and then the whole capture thread. Frames come from a pattern
 * computed from the coordinates, and the expected file is computed from the same pattern, so pitch
 * and channel mistakes show as a difference. In the thread tests StartFrameCapture makes a request
 * and a Presenter on another thread answers it through the queue that ProcessFrameCaptures
 * returns. The presenter must be running before the capture is waited for.
 */
#include "src/main/frame_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

#include "src/main/tests/temp_folder.h"
#include "src/pavik_engine/gpu/backend/present/frame_capture.h"
#include "xrt/base/filesystem.h"
#include "xrt/testkit/log_recorder.h"

namespace orvane {
namespace {

using testing::TempFolder;

// A frame whose every pixel tells its place; the alpha byte is 0xAB, which
// must never reach the file.
CapturedFrame Frame(uint32_t width, uint32_t height, uint64_t row_pitch = 0) {
  // A pitch of 0 stands for tightly packed rows. The width is widened first so that the product is
  // computed in 64 bits.
  CapturedFrame frame{width, height, row_pitch ? row_pitch : uint64_t{width} * 4, {}};
  // The fill stays visible only in row padding, where it would betray a writer that copies whole
  // rows.
  frame.pixels.assign(frame.row_pitch * height, 0xEE);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* pixel = frame.pixels.data() + y * frame.row_pitch + x * 4;
      pixel[0] = static_cast<uint8_t>(x);
      pixel[1] = static_cast<uint8_t>(y);
      // The casts keep the low byte, so pixel (300, 2) holds 44, 2 and 58.
      pixel[2] = static_cast<uint8_t>(x + 7 * y);
      pixel[3] = 0xAB;
    }
  }
  return frame;
}

// The PPM file the frame must give.
std::string Ppm(const CapturedFrame& frame) {
  // The pixels are recomputed from the coordinates and never read from the frame, so this holds
  // only for frames made by Frame().
  std::string bytes =
      "P6\n" + std::to_string(frame.width) + " " + std::to_string(frame.height) + "\n255\n";
  for (uint32_t y = 0; y < frame.height; ++y) {
    for (uint32_t x = 0; x < frame.width; ++x) {
      bytes += static_cast<char>(x);
      bytes += static_cast<char>(y);
      bytes += static_cast<char>(x + 7 * y);
    }
  }
  return bytes;
}

std::string Read(const std::filesystem::path& path) {
  // Binary mode keeps line ends untranslated. A file that cannot be opened reads as an empty
  // string.
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(WritePpmTest, A720pFrameGivesItsHeaderAndThreeBytesAPixel) {
  TempFolder folder;
  // Longer than the 2,764,816 bytes written over it, so a writer that did not truncate would fail
  // the size check.
  const auto path = folder.Write("frame.ppm", std::string(4'000'000, 'x'));  // replaced
  const CapturedFrame frame = Frame(1280, 720);

  ASSERT_TRUE(WritePpm(path, frame));

  const std::string file = Read(path);
  // The header is 3 + 9 + 4 bytes and the pixels are 1280 * 720 * 3.
  EXPECT_EQ(file.size(), 16u + 2'764'800u);
  EXPECT_EQ(file.substr(0, 16), "P6\n1280 720\n255\n");
  // A plain comparison, so that a mismatch does not print megabytes of pixels.
  EXPECT_TRUE(file == Ppm(frame));
}

TEST(WritePpmTest, RowsFollowThePitchAndPaddingIsLeftOut) {
  TempFolder folder;
  // Each row has 12 bytes of pixels and 8 of padding; the file must hold only 2 * 9 bytes after
  // its header.
  const CapturedFrame frame = Frame(3, 2, 20);
  ASSERT_TRUE(WritePpm(folder.path() / "small.ppm", frame));
  EXPECT_EQ(Read(folder.path() / "small.ppm"), Ppm(frame));
}

TEST(WritePpmTest, FailsWhenTheFileCannotBeWrittenOrThePixelsAreShort) {
  TempFolder folder;
  EXPECT_FALSE(WritePpm(folder.path() / "no such folder" / "frame.ppm", Frame(4, 4)));
  CapturedFrame short_frame = Frame(4, 4);
  // The missing byte is the last pixel's alpha, which is not written to the file, yet the frame
  // must still be refused.
  short_frame.pixels.resize(short_frame.pixels.size() - 1);
  EXPECT_FALSE(WritePpm(folder.path() / "short.ppm", short_frame));
  EXPECT_FALSE(WritePpm(folder.path() / "pitch.ppm", Frame(4, 4, 8)));
}

// Stands in for the renderer's presentation: serves the capture thread's
// request, once it is made, with `frame` (or with a failed read-back).
class Presenter {
 public:
  Presenter(CapturedFrame frame, bool ok)
      : thread_([this, frame = std::move(frame), ok]() mutable {
          pavik::gpu::FrameCaptureQueue& captures = pavik::gpu::ProcessFrameCaptures();
          while (!captures.Pending()) {
            // The stop is looked at only while nothing is pending, so a request already made is
            // still served.
            if (stop_.load()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
          served_ = true;
          captures.Serve(captures.Requests(), std::move(frame), ok);
        }) {}
  // Joins on every way out of a test, since destroying a joinable std::thread ends the program.
  ~Presenter() { Served(); }
  // Whether a request came and was served; stops waiting for one first.
  bool Served() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    // A plain bool is enough because the join above orders the thread's write before this read.
    return served_;
  }

 private:
  std::atomic<bool> stop_{false};
  bool served_ = false;
  // Declared last because the thread starts in the constructor and uses stop_ and served_ at once.
  std::thread thread_;
};

class FrameCaptureTest : public ::testing::Test {
 protected:
  // Runs a capture to its end.
  void Capture(std::string path, int32_t delay_s) {
    std::thread thread = StartFrameCapture(std::move(path), delay_s, stop_);
    ASSERT_TRUE(thread.joinable());
    thread.join();
  }
  std::vector<std::string> CoreLines() const {
    std::vector<std::string> lines;
    for (const auto& line : log_.lines()) {
      if (line.logger == "core") lines.push_back(line.text);
    }
    return lines;
  }

  TempFolder folder_;
  std::atomic<bool> stop_{false};
  xrt::testkit::LogRecorder log_;
};

TEST_F(FrameCaptureTest, WritesTheFramePresentedNextAndSaysSo) {
  const std::string path = xrt::path_to_utf8(folder_.path() / "capture.ppm");
  // Capture() blocks until its thread ends, so the presenter has to be waiting already.
  Presenter presenter(Frame(1280, 720), true);
  Capture(path, 0);

  EXPECT_TRUE(presenter.Served());
  EXPECT_EQ(Read(folder_.path() / "capture.ppm"), Ppm(Frame(1280, 720)));
  EXPECT_EQ(CoreLines(),
            std::vector<std::string>{"Pavik capture: 1280x720 frame at 0 s written to " + path});
}

TEST_F(FrameCaptureTest, FailuresWriteNoFileAndAreNotReportedAsWritten) {
  struct Case {
    const char* name;
    std::filesystem::path file;
    // Passed on as the presenter's `ok`: false still serves the request, but as a failed
    // read-back, which is logged as no frame.
    bool presented;
    std::string line;
  };
  const std::filesystem::path unwritable = folder_.path() / "missing folder" / "capture.ppm";
  const Case cases[] = {
      {"no frame", folder_.path() / "capture.ppm", false, "Pavik capture: no frame within 2 s"},
      {"unwritable path", unwritable, true,
       "Pavik capture: 8x8 frame could not be written to " + xrt::path_to_utf8(unwritable)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases share one recorder, so the first case's line would otherwise count in the second.
    log_.Clear();
    Presenter presenter(Frame(8, 8), c.presented);
    // A negative delay must still lead to a request, as Served() confirms.
    Capture(xrt::path_to_utf8(c.file), -5);
    EXPECT_TRUE(presenter.Served());
    EXPECT_FALSE(std::filesystem::exists(c.file));
    EXPECT_EQ(CoreLines(), std::vector<std::string>{c.line});
  }
}

TEST_F(FrameCaptureTest, NoPathStartsNoThread) {
  EXPECT_FALSE(StartFrameCapture("", 0, stop_).joinable());
  EXPECT_TRUE(CoreLines().empty());
}

TEST_F(FrameCaptureTest, AStopDuringTheDelayEndsTheThreadWithoutACapture) {
  Presenter presenter(Frame(8, 8), true);
  std::thread thread =
      StartFrameCapture(xrt::path_to_utf8(folder_.path() / "capture.ppm"), 600, stop_);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  stop_ = true;
  thread.join();
  // The presenter was ready all along, so a request made at any point would have been served.
  EXPECT_FALSE(presenter.Served());
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "capture.ppm"));
  EXPECT_TRUE(CoreLines().empty());
}

}  // namespace
}  // namespace orvane
