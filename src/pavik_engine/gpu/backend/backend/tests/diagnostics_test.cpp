/*
 * Checks the Vulkan debug variables, the choice of host shader blobs, the device-lost latch and
 * the handling of absent native objects. A fake device stands in for the GPU, and a log recorder
 * catches the error lines. The environment test compares only the returned list; it sets no
 * variable in the process.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "src/pavik_engine/gpu/backend/backend/device_diagnostics.h"
#include "src/pavik_engine/gpu/backend/backend/host_shader.h"
#include "src/pavik_engine/gpu/backend/backend/render_interface.h"
#include "src/pavik_engine/gpu/render/tests/fake_render_device.h"
#include "xrt/testkit/log_recorder.h"

namespace pavik::gpu {
namespace {

using testing_support::FakeRenderDevice;
using testing_support::FakeShader;

// Comparing whole vectors fixes the order of the variables as well as their values. The expected
// paths are built with the same path operations, so the separators match on each platform.
TEST(VulkanDebugEnvironmentTest, LayersAndTheirLogsGoUnderTheLogsFolder) {
  const std::filesystem::path logs = std::filesystem::path("base") / "logs";
  const auto crash = logs / "vulkan_crash";
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"VK_INSTANCE_LAYERS", "VK_LAYER_KHRONOS_validation;VK_LAYER_LUNARG_crash_diagnostic"},
      {"VK_LOADER_LAYERS_ENABLE", "*validation,*crash_diagnostic"},
      {"VK_KHRONOS_VALIDATION_DEBUG_ACTION", "VK_DBG_LAYER_ACTION_LOG_MSG"},
      {"VK_KHRONOS_VALIDATION_REPORT_FLAGS", "error,warn"},
      {"VK_KHRONOS_VALIDATION_LOG_FILENAME", (logs / "vulkan_validation.log").string()},
      {"CDL_OUTPUT_PATH", crash.string()},
      {"CDL_TRACK_SEMAPHORES", "1"},
      {"CDL_DUMP_QUEUE_SUBMITS", "all"},
      {"CDL_LOG_FILE", (crash / "cdl.log").string()},
  };
  EXPECT_EQ(VulkanDebugEnvironment(logs), expected);
}

// GoogleTest builds a new fixture for each test, so the device and the recorded lines do not carry
// over from one test to the next.
class HostShaderTest : public testing::Test {
 protected:
  // The two blobs differ in length and content, so a mix-up shows in the compared bytes.
  static constexpr uint8_t kSpirv[8] = {3, 2, 0x23, 7, 0, 0, 1, 0};
  static constexpr uint8_t kDxil[4] = {'D', 'X', 'B', 'C'};
  FakeRenderDevice device_;
  xrt::testkit::LogRecorder log_;
};

TEST_F(HostShaderTest, EachBackEndTakesItsOwnBlob) {
  const HostShaderBlobs blobs = {{kSpirv, sizeof(kSpirv)}, {kDxil, sizeof(kDxil)}, {}};
  auto vulkan = detail::CreateHostShaderFor(Backend::Vulkan, &device_, blobs, "present_vs");
  auto d3d12 = detail::CreateHostShaderFor(Backend::D3D12, &device_, blobs, "present_vs");
  ASSERT_NE(vulkan, nullptr);
  ASSERT_NE(d3d12, nullptr);
  // The cast relies on the fake device handing out FakeShader objects, which keep the format and
  // bytes they were created from.
  const auto& spirv = static_cast<FakeShader&>(*vulkan);
  const auto& dxil = static_cast<FakeShader&>(*d3d12);
  EXPECT_EQ(spirv.format, rhi::RenderShaderFormat::SPIRV);
  EXPECT_EQ(spirv.bytes, std::vector<uint8_t>(kSpirv, kSpirv + sizeof(kSpirv)));
  EXPECT_EQ(dxil.format, rhi::RenderShaderFormat::DXIL);
  EXPECT_EQ(dxil.bytes, std::vector<uint8_t>(kDxil, kDxil + sizeof(kDxil)));
  // Success on both back ends must log nothing.
  EXPECT_TRUE(log_.lines().empty());
}

TEST_F(HostShaderTest, AMissingBlobIsNamedWithTheBackEnd) {
  const HostShaderBlobs spirvOnly = {{kSpirv, sizeof(kSpirv)}, {}, {}};
  EXPECT_EQ(detail::CreateHostShaderFor(Backend::D3D12, &device_, spirvOnly, "texture_mip_ps"), nullptr);
  EXPECT_TRUE(log_.Contains("Host shader 'texture_mip_ps' has no D3D12 blob"));
  // A valid pointer with size 0 counts as missing, just like a null pointer.
  const HostShaderBlobs emptySize = {{kSpirv, 0}, {}, {}};
  EXPECT_EQ(detail::CreateHostShaderFor(Backend::Vulkan, &device_, emptySize, "present_ps"), nullptr);
  EXPECT_TRUE(log_.Contains("Host shader 'present_ps' has no Vulkan blob"));
}

TEST_F(HostShaderTest, TheActiveBackEndsBlobIsTaken) {
  // Both builds draw with Vulkan (neither carries DXIL for the game).
  const HostShaderBlobs blobs = {{kSpirv, sizeof(kSpirv)}, {kDxil, sizeof(kDxil)}, {}};
  auto shader = CreateHostShader(&device_, blobs, "overlay_vs");
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(static_cast<FakeShader&>(*shader).format, rhi::RenderShaderFormat::SPIRV);
  // Only DXIL is supplied here: the missing SPIR-V must give null rather than fall back to another
  // back end's blob.
  EXPECT_EQ(CreateHostShader(&device_, {{}, {kDxil, sizeof(kDxil)}, {}}, "overlay_ps"), nullptr);
  EXPECT_TRUE(log_.Contains("Host shader 'overlay_ps' has no Vulkan blob"));
}

// Set() must return true to exactly one of the callers. The outcome of a race depends on timing,
// so it is run 50 times, each round with a fresh latch.
TEST(DeviceLostLatchTest, OfTwoThreadsDetectingALossOnlyOneReportsIt) {
  for (int round = 0; round < 50; ++round) {
    detail::DeviceLostLatch latch;
    std::atomic<int> reporters{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
      threads.emplace_back([&] {
        if (latch.Set()) reporters.fetch_add(1);
      });
    }
    // Both threads hold references to this round's latch and counter, so they must end before
    // these go out of scope; joining also makes the final count readable.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(reporters.load(), 1);
    EXPECT_TRUE(latch.IsSet());
  }
}

// Each query must accept a null object and answer false or invalid instead of reading through it.
TEST(NativeObjectTest, NullObjectsAreAbsentAndAFakeDeviceIsHealthy) {
  FakeRenderDevice device;
  // The casts choose the overload, since a bare nullptr would fit several pointer types.
  EXPECT_FALSE(IsNativeObjectPresent(static_cast<const rhi::RenderTexture*>(nullptr)));
  EXPECT_FALSE(IsNativeObjectPresent(static_cast<const rhi::RenderBuffer*>(nullptr)));
  EXPECT_FALSE(IsNativeObjectPresent(static_cast<const rhi::RenderDevice*>(nullptr)));
  EXPECT_FALSE(IsNativePipelinePresent(nullptr));
  EXPECT_TRUE(IsNativeObjectPresent(&device));
  EXPECT_FALSE(ReportDeviceLost(nullptr));
  // A working device must not be reported as lost either, so false here has a different reason
  // than for null.
  EXPECT_FALSE(ReportDeviceLost(&device));
  EXPECT_FALSE(QueryVideoMemory(nullptr).valid);
  EXPECT_FALSE(SetBlendConstants(nullptr, 1, 1, 1, 1));
}

}  // namespace
}  // namespace pavik::gpu
