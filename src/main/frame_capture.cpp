/*
 * Waits on a thread of its own, takes one presented frame from the renderer and stores it as a PPM
 * image. The thread owns its copy of the path but only borrows the caller's stop flag, so the flag
 * has to outlive the join.
 */
#include "src/main/frame_capture.h"

#include <chrono>
#include <fstream>
#include <string_view>
#include <utility>

#include "src/pavik_engine/gpu/backend/present/frame_capture.h"
#include "xrt/base/filesystem.h"
#include "xrt/base/logging.h"

namespace orvane {
namespace {

constexpr int32_t kFrameTimeoutMs = 2000;
constexpr std::chrono::milliseconds kDelayStep{100};

using xrt::CoreLog;

void CaptureBody(const std::string& path, int32_t delay_s, const std::atomic<bool>& stop) {
  // Short steps let a stop take effect within about 100 ms: a delay of 3 makes 30 steps. The
  // product is 64-bit so that a large delay can't overflow, and a negative one makes no step.
  for (int64_t step = 0; step < int64_t{10} * delay_s && !stop.load(); ++step) {
    std::this_thread::sleep_for(kDelayStep);
  }
  if (stop.load()) return;

  CapturedFrame frame;
  if (!pavik::gpu::WaitForFrameCapture(frame, kFrameTimeoutMs)) {
    XRT_LOG_ERROR(CoreLog(), "Pavik capture: no frame within 2 s");
    return;
  }
  if (!WritePpm(xrt::to_path(path), frame)) {
    XRT_LOG_ERROR(CoreLog(), "Pavik capture: {}x{} frame could not be written to {}", frame.width,
                  frame.height, path);
    return;
  }
  XRT_LOG_INFO(CoreLog(), "Pavik capture: {}x{} frame at {} s written to {}", frame.width,
               frame.height, delay_s, path);
}

}  // namespace

bool WritePpm(const std::filesystem::path& path, const CapturedFrame& frame) {
  const uint64_t row_bytes = uint64_t{frame.width} * 4;
  // The last row needs no padding: 2 pixels by 3 rows at a pitch of 16 needs 2 * 16 + 8 = 40
  // bytes. A frame of height 0 passes and gives a header alone.
  if (frame.height > 0 &&
      (frame.row_pitch < row_bytes ||
       frame.pixels.size() < (frame.height - 1) * frame.row_pitch + row_bytes)) {
    return false;
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file << "P6\n" << frame.width << ' ' << frame.height << "\n255\n";

  std::vector<char> row(size_t{frame.width} * 3);
  for (uint32_t y = 0; y < frame.height && file; ++y) {
    const uint8_t* pixel = frame.pixels.data() + y * frame.row_pitch;
    for (uint32_t x = 0; x < frame.width; ++x, pixel += 4) {
      row[x * 3 + 0] = static_cast<char>(pixel[0]);
      row[x * 3 + 1] = static_cast<char>(pixel[1]);
      row[x * 3 + 2] = static_cast<char>(pixel[2]);
    }
    file.write(row.data(), static_cast<std::streamsize>(row.size()));
  }
  // Closing flushes what is still buffered, so a full disk shows up in the result.
  file.close();
  return !file.fail();
}

std::thread StartFrameCapture(std::string path, int32_t delay_s, std::atomic<bool>& stop) {
  if (path.empty()) return {};
  return std::thread(
      [path = std::move(path), delay_s, &stop] { CaptureBody(path, delay_s, stop); });
}

}  // namespace orvane
