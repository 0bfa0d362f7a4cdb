#pragma once
// The number of recorded log lines that contain a text.

#include <cstddef>
#include <string>

#include "xrt/testkit/log_recorder.h"

namespace pavik::gpu::testing_support {

inline size_t LinesContaining(const xrt::testkit::LogRecorder& log, const std::string& text) {
  size_t count = 0;
  for (const xrt::testkit::LogLine& line : log.lines()) count += line.text.find(text) != std::string::npos;
  return count;
}

}  // namespace pavik::gpu::testing_support
