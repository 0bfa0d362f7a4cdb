/*
 * Checks the exact text of a variant line, then that the log writes each distinct line once and
 * only while its setting is on. The second test works on the real log file and process-wide state,
 * so its order of calls matters.
 */
#include "src/pavik_engine/gpu/render/pipeline/variant_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "xrt/base/cvar.h"
#include "xrt/base/filesystem.h"

namespace pavik::gpu {
namespace {

TEST(VariantLog, LineText) {
  ShaderCacheEntry vertex{}, pixel{};
  vertex.hash = 0x00000000000000ABull;
  pixel.hash = 0xFEDCBA9876543210ull;
  PipelineKey key = testing_support::BasicKey(&vertex, &pixel);
  key.blendControl[0] = 0x07060706;
  key.colorWriteMask = 0x3F;
  key.depthControl = 0x76;
  key.alphaToCoverage = 1;
  struct Case {
    const PipelineKey key;
    std::vector<rhi::RenderSpecConstant> constants;
    std::string line;
  };
  PipelineKey noPixel = key;
  // A null pixel entry must print as sixteen zeros, and the point sprite flag alone must turn "gs
  // 0" into "gs 1".
  noPixel.pixelShader = nullptr;
  noPixel.pointSpriteExpansion = 1;
  const Case cases[] = {
      {key,
       {},
       "vs 00000000000000AB ps FEDCBA9876543210 | targets 1 format0 20 blend0 07060706 mask 003F depth 00000076 a2c 1 "
       "gs 0"},
      {noPixel,
       {{903, 4}, {907, 0}},
       "vs 00000000000000AB ps 0000000000000000 903=4 907=0 | targets 1 format0 20 blend0 07060706 mask 003F depth "
       "00000076 a2c 1 gs 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(VariantLogLine(c.key, c.constants), c.line);
}

// Once per process: the log keeps its file and its lines for the run.
TEST(VariantLog, EachLineOncePerRunWhileOn) {
  const std::filesystem::path path = xrt::filesystem::GetExecutableFolder() / "deko3d_variants.txt";
  std::error_code ignored;
  // The log appends, so lines left by an earlier run would upset the count below.
  std::filesystem::remove(path, ignored);
  ShaderCacheEntry vertex{}, pixel{};
  vertex.hash = 1;
  pixel.hash = 2;
  PipelineKey key = testing_support::BasicKey(&vertex, &pixel);
  // Has to precede the first call with the setting on, which opens the file for the rest of the
  // process.
  LogPipelineVariant(key, {});  // off: nothing
  EXPECT_FALSE(std::filesystem::exists(path));

  xrt::cvar::SetFlagByName("drune_deko3d_variant_log", "true");
  LogPipelineVariant(key, {});
  PipelineKey otherTarget = key;
  otherTarget.colorFormats[1] = 7;  // not part of the line
  otherTarget.colorCount = 1;
  LogPipelineVariant(otherTarget, {});
  // The constant adds " 911=1" to the text, making a new line. Three calls while on therefore
  // leave two lines.
  LogPipelineVariant(key, {{911, 1}});
  xrt::cvar::SetFlagByName("drune_deko3d_variant_log", "false");

  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], VariantLogLine(key, {}));
  EXPECT_EQ(lines[1], VariantLogLine(key, {{911, 1}}));
  // Some hosts refuse to remove a file that is still open, so the reader is closed first.
  in.close();
  std::filesystem::remove(path, ignored);  // the log still has it open on some hosts
}

}  // namespace
}  // namespace pavik::gpu
