#pragma once
// The statistics lines of what the renderer counted: a ten-second
// report run on the spot, which also empties every counter.

#include <string>
#include <vector>

#include "src/pavik_engine/gpu/drune_pavik_tuning/tests/stats_fixture.h"

namespace pavik::gpu::testing_support {

// The "core" lines of a report of everything counted since the last call.
inline std::vector<std::string> StatisticsLines() {
  using drune::pavik_gpu::testing::kSecond;
  drune::pavik_gpu::Tuning();
  drune::pavik_gpu::testing::ResetStatsPeriod();
  drune::pavik_gpu::StatsGameFrameAt(kSecond);
  xrt::testkit::LogRecorder log;
  drune::pavik_gpu::StatsGameFrameAt(11 * kSecond);
  std::vector<std::string> lines;
  for (const xrt::testkit::LogLine& line : log.lines()) {
    if (line.logger == "core") lines.push_back(line.text);
  }
  return lines;
}

// The one report line that starts with `prefix`, or "" when there is none.
inline std::string StatisticsLine(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& line : lines) {
    if (line.rfind(prefix, 0) == 0) return line;
  }
  return {};
}

}  // namespace pavik::gpu::testing_support
