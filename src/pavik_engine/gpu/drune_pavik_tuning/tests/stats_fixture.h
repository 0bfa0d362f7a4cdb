#pragma once
// A fixture for the statistics and the A/B test: the process's period state
// back at its start, the counters drained, settings restored and the log
// recorded.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/renderer_statistics.h"
#include "xrt/base/cvar.h"
#include "xrt/testkit/log_recorder.h"

namespace drune::pavik_gpu::testing {

inline constexpr uint64_t kSecond = 1'000'000'000;

// The process's period state as it is before the first game frame.
inline void ResetStatsPeriod() {
  StatsState& stats = Stats();
  std::lock_guard<std::mutex> lock(stats.lock);
  stats.started = stats.period_start = stats.last_game_frame = 0;
  stats.game_frames = stats.render_frames = stats.gpu_frames = 0;
  stats.render_ms = stats.gpu_ms = 0;
  stats.half = 1;
  stats.half_start = 0;
  stats.published_half = -1;
  stats.halves[0] = stats.halves[1] = AbHalf{};
  AbOffTarget.store(0);
}

class StatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Tuning();  // the snapshot is taken, as the renderer's first draw would
    ResetPeriod();
    StatsGameFrameAt(now_);
    now_ += 10 * kSecond;
    StatsGameFrameAt(now_);  // a report that empties every counter
    ResetPeriod();
    log_.Clear();
  }
  void TearDown() override {
    // Newest first, so a setting changed twice gets its first text back.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) xrt::cvar::SetFlagByName(it->first, it->second);
  }

  void Set(const char* name, const char* text) {
    saved_.emplace_back(name, *xrt::cvar::Query(name));
    ASSERT_TRUE(xrt::cvar::SetFlagByName(name, text)) << name;
  }
  static void ResetPeriod() { ResetStatsPeriod(); }
  // Lines of the "core" category that start with `prefix`.
  std::vector<std::string> Lines(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const auto& line : log_.lines()) {
      if (line.logger == "core" && line.text.rfind(prefix, 0) == 0) found.push_back(line.text);
    }
    return found;
  }
  std::string Line(const std::string& prefix) const {
    const std::vector<std::string> found = Lines(prefix);
    EXPECT_EQ(found.size(), 1u) << prefix;
    return found.empty() ? std::string() : found[0];
  }

  uint64_t now_ = 5 * kSecond;
  xrt::testkit::LogRecorder log_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

}  // namespace drune::pavik_gpu::testing
