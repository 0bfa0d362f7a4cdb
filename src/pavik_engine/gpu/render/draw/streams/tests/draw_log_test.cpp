/*
 * Feeds a DrawLogger frame numbers and times chosen by the test, and reads back what an in-memory
 * spdlog sink collected. The fixture's draw description points at its own call, geometry, targets
 * and key, so a test edits those members and the next Log or FormatDrawLogLine call sees the
 * change. Line formatting is checked directly, without a logger, and the rule for keeping draw
 * counts is checked as a plain table.
 */
#include <gtest/gtest.h>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "src/pavik_engine/gpu/render/draw/streams/draw_log.h"
#include "src/pavik_engine/gpu/render/surfaces/host_surfaces.h"

namespace pavik::gpu {
namespace {

// Times given to Log are in nanoseconds, while the DrawLogger constructor takes whole seconds.
constexpr uint64_t kSecond = 1000000000ull;

class DrawLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sink = std::make_shared<spdlog::sinks::ostream_sink_st>(lines);
    // Only the bare message is written, without time or level, so the tests can match a line from
    // its first character.
    sink->set_pattern("%v");
    logger = std::make_shared<spdlog::logger>("drawlog test", sink);
    logger->set_level(spdlog::level::info);
    key = PipelineKey{};
    draw.call = &call;
    draw.geometry = &geometry;
    draw.targets = &targets;
    draw.key = &key;
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    std::istringstream in(lines.str());
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

  std::ostringstream lines;
  std::shared_ptr<spdlog::sinks::ostream_sink_st> sink;
  std::shared_ptr<spdlog::logger> logger;
  DrawCall call;
  DrawGeometry geometry;
  DrawTargets targets;
  PipelineKey key;
  DrawLogDraw draw;
};

// The clock starts at 100 s with frame 10; 4 s later is too early, and 5 s later falls in frame
// 12, so logging covers frames 13 and 14. Two draws in each give four lines, and frame 15 adds
// none.
TEST_F(DrawLogTest, LogsTheTwoFramesAfterTheFrameThatReachesTheTime) {
  DrawLogger log(5, logger.get());
  const uint64_t t = 100 * kSecond;
  log.Log(draw, 10, t);                  // starts the clock
  log.Log(draw, 11, t + 4 * kSecond);    // too early
  log.Log(draw, 12, t + 5 * kSecond);    // reaches the time: F = 13
  log.Log(draw, 12, t + 5 * kSecond);
  for (uint64_t frame = 13; frame <= 15; ++frame) {
    log.Log(draw, frame, t + 6 * kSecond);
    log.Log(draw, frame, t + 6 * kSecond);
  }
  EXPECT_EQ(log.FirstFrame(), 13u);
  const std::vector<std::string> out = Lines();
  ASSERT_EQ(out.size(), 4u);
  // rfind with position 0 is a starts-with test; the draw number restarts at 0 in each logged
  // frame.
  EXPECT_EQ(out[0].rfind("[drawlog] frame 13 draw 0:", 0), 0u) << out[0];
  EXPECT_EQ(out[1].rfind("[drawlog] frame 13 draw 1:", 0), 0u) << out[1];
  EXPECT_EQ(out[2].rfind("[drawlog] frame 14 draw 0:", 0), 0u) << out[2];
  EXPECT_EQ(out[3].rfind("[drawlog] frame 14 draw 1:", 0), 0u) << out[3];
}

TEST_F(DrawLogTest, ALoggerAboveInfoWritesNothingButTheFramesAreStillChosen) {
  logger->set_level(spdlog::level::warn);
  DrawLogger log(5, logger.get());
  // A time of 0 is a valid clock start: if it counted as unset, frame 2 would only start the clock
  // and FirstFrame would not be 3.
  log.Log(draw, 1, 0);
  log.Log(draw, 2, 5 * kSecond);
  log.Log(draw, 3, 5 * kSecond);
  EXPECT_EQ(log.FirstFrame(), 3u);
  EXPECT_TRUE(Lines().empty());
}

TEST_F(DrawLogTest, ZeroOrNegativeSecondsLogNothing) {
  for (int32_t seconds : {0, -3}) {
    DrawLogger log(seconds, logger.get());
    for (uint64_t frame = 1; frame < 100; ++frame) log.Log(draw, frame, frame * 60 * kSecond);
    EXPECT_EQ(log.FirstFrame(), 0u);
  }
  EXPECT_TRUE(Lines().empty());
}

TEST_F(DrawLogTest, TheLineNamesShadersCountsTargetsAndState) {
  call.primitive_type = 4;
  call.count_word = 36;
  draw.vertexShaderHash = 0x0123456789ABCDEFull;
  draw.fetchDataBytes = 48;
  draw.exportCount = 1;
  geometry.indexed = 1;
  geometry.indexCount = 36;
  geometry.instanceCount = 1;
  key.depthControl = 0x0070;
  key.blendControl[0] = 0x00010001;
  key.colorWriteMask = 0xF;
  std::string line;
  FormatDrawLogLine(draw, 7, 2, line);
  EXPECT_EQ(line,
            "[drawlog] frame 7 draw 2: vs 0123456789ABCDEF ps 0000000000000000 prim 4 count 36 -> indices 36 inst 1 "
            "target 0x0 fmt -1 x0 depth -1 dc 00000070 blend 00010001 mask F a2c 0 vfetch 48 bytes, exports 1");

  Surface color;
  color.width = 1280;
  color.height = 720;
  color.format = rhi::RenderFormat::R8G8B8A8_UNORM;
  Surface depth;
  depth.format = rhi::RenderFormat::D32_FLOAT;
  targets.colors[0] = &color;
  targets.colorCount = 1;
  targets.depth = &depth;
  // indexCount is still 36 from above, so the expected "vertices 6" shows that the indexed flag
  // picks the count.
  geometry.indexed = 0;
  geometry.vertexCount = 6;
  geometry.instanceCount = 3;
  geometry.tessellated = 1;
  FormatDrawLogLine(draw, 7, 3, line);
  const std::string expected = "-> vertices 6 inst 3 tess target 1280x720 fmt " +
                               std::to_string(int(rhi::RenderFormat::R8G8B8A8_UNORM)) + " x1 depth " +
                               std::to_string(int(rhi::RenderFormat::D32_FLOAT)) + " dc";
  EXPECT_NE(line.find(expected), std::string::npos) << line;
}

TEST(DrawCountsTest, KeptWithoutLeanDiagnosticsOrWhileInfoLinesAreLogged) {
  // Levels are spdlog's numbers: info is 2, warn 3, off 6. With lean set, -1 gives false although
  // it is below info, so a bare "level <= 2" would not do.
  const struct {
    bool lean;
    int level;
    bool kept;
  } cases[] = {
      {false, -1, true}, {false, 6, true}, {true, 0, true}, {true, 2, true}, {true, 3, false}, {true, 6, false},
      {true, -1, false},
  };
  for (const auto& c : cases) EXPECT_EQ(DrawCountsKeptFor(c.lean, c.level), c.kept) << c.lean << " " << c.level;
}

}  // namespace
}  // namespace pavik::gpu
