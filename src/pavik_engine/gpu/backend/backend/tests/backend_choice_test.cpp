#include "src/pavik_engine/gpu/backend/backend/backend.h"

#include <gtest/gtest.h>

#include <string>

#include "xrt/base/cvar.h"
#include "xrt/testkit/log_recorder.h"

namespace pavik::gpu {
namespace {

struct ChoiceCase {
  const char* setting;
  bool d3d12Built;
  bool d3d12GameShaders;
  Backend expected;
  bool fallsBack;  // the reason is logged
};

class BackendChoiceTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(BackendChoiceTest, SettingPlatformAndShadersDecide) {
  const ChoiceCase& c = GetParam();
  const BackendChoice choice = ChooseBackend(c.setting, {c.d3d12Built, c.d3d12GameShaders});
  EXPECT_EQ(choice.backend, c.expected);
  EXPECT_EQ(!choice.fallback.empty(), c.fallsBack) << choice.fallback;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BackendChoiceTest,
    testing::Values(
        // Windows with Direct3D 12 shaders: the setting is taken as given.
        ChoiceCase{"d3d12", true, true, Backend::D3D12, false},
        ChoiceCase{"vulkan", true, true, Backend::Vulkan, false},
        ChoiceCase{"deko3d", true, true, Backend::Vulkan, false},
        ChoiceCase{"D3D12", true, true, Backend::Vulkan, false},
        ChoiceCase{"d3d12 ", true, true, Backend::Vulkan, false},
        ChoiceCase{"", true, true, Backend::Vulkan, false},
        // Windows whose program carries no Direct3D 12 code for the game:
        // Direct3D 12 would show nothing of it, so Vulkan draws, and says why.
        ChoiceCase{"d3d12", true, false, Backend::Vulkan, true},
        ChoiceCase{"vulkan", true, false, Backend::Vulkan, false},
        // A build without Direct3D 12 always draws with Vulkan.
        ChoiceCase{"d3d12", false, true, Backend::Vulkan, true},
        ChoiceCase{"d3d12", false, false, Backend::Vulkan, true},
        ChoiceCase{"vulkan", false, false, Backend::Vulkan, false}));

TEST(BackendFallbackTest, TheReasonNamesTheMissingShaders) {
  const BackendChoice choice = ChooseBackend("d3d12", {true, false});
  EXPECT_NE(choice.fallback.find("no Direct3D 12 shaders"), std::string::npos) << choice.fallback;
  EXPECT_NE(choice.fallback.find("Vulkan"), std::string::npos) << choice.fallback;
}

TEST(ActiveBackendTest, DecidedOnceForTheProcessAndKeptInTheCacheByte) {
  // Neither build carries Direct3D 12 code for the game's shaders, so every
  // setting draws with Vulkan here; what shows the one-time decision is that
  // a later change of the setting is not looked at again (no fallback line).
  const std::string saved = pavik_gpu_backend();
  ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_gpu_backend", "vulkan"));
  EXPECT_EQ(ActiveBackend(), Backend::Vulkan);
  EXPECT_EQ(g_backend_cache.load(), static_cast<uint8_t>(Backend::Vulkan) + 1);
  {
    xrt::testkit::LogRecorder log;
    ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_gpu_backend", "d3d12"));
    EXPECT_EQ(ActiveBackend(), Backend::Vulkan);
    EXPECT_EQ(CachedBackend(), Backend::Vulkan);
    EXPECT_FALSE(log.Contains("drawing with Vulkan"));
  }
  // The argument-free values are those of the active back end.
  EXPECT_EQ(ShaderFormatForBackend(), rhi::RenderShaderFormat::SPIRV);
  EXPECT_EQ(FetchBufferFlags(), 1032u);
  EXPECT_EQ(ExportBufferFlags(), 516u);
  ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_gpu_backend", saved));
}

TEST(BackendValuesTest, NamesFormatsAndBufferFlagsPerBackEnd) {
  struct Row {
    Backend backend;
    const char* name;
    uint32_t shaderFormat;
    uint32_t fetchFlags;
    uint32_t exportFlags;
  };
  const Row rows[] = {
      {Backend::D3D12, "D3D12", 1, 1024, 512},
      {Backend::Vulkan, "Vulkan", 2, 1032, 516},
      {Backend::Deko3d, "deko3d", 4, 1032, 516},
      {static_cast<Backend>(7), "D3D12", 4, 1032, 516},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_STREQ(BackendName(row.backend), row.name);
    EXPECT_EQ(static_cast<uint32_t>(detail::ShaderFormatFor(row.backend)), row.shaderFormat);
    EXPECT_EQ(detail::FetchBufferFlagsFor(row.backend), row.fetchFlags);
    EXPECT_EQ(detail::ExportBufferFlagsFor(row.backend), row.exportFlags);
  }
}

}  // namespace
}  // namespace pavik::gpu
