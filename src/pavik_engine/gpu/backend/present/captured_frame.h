#pragma once
// A presented frame as the renderer's frame capture copies it, the record
// the program's capture writes out (src/main/frame_capture.h).

#include <cstdint>
#include <vector>

namespace pavik::gpu {

// Rows from top to bottom, `row_pitch` bytes apart, 4 bytes per pixel in the
// order red, green, blue, alpha.
struct CapturedFrame {
  uint32_t width = 0;
  uint32_t height = 0;
  uint64_t row_pitch = 0;
  std::vector<uint8_t> pixels;
};

}  // namespace pavik::gpu
