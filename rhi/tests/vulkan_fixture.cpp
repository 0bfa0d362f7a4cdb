/*
 * Prepares the process for Vulkan and gives a suite of tests one shared device, with helpers that
 * make buffers, images and pipelines on it. Outside Windows, the environment variables for the
 * driver and the validation layer are set before the interface is created. SetUp notes how long
 * the validation log is, and TearDown fails the test if text was added after that point. The
 * device, queue, command list and fence are static, so Submit waits for the GPU before it returns
 * and the list can be recorded again.
 */
#include "vulkan_fixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "triangle_frag_spv.h"
#include "triangle_vert_spv.h"

namespace rhi::testing_support {
namespace {

namespace fs = std::filesystem;

long ProcessId() {
#if defined(_WIN32)
  return long(GetCurrentProcessId());
#else
  return long(getpid());
#endif
}

fs::path LogPath() { return TempPath("orvane_rhi_validation.log"); }

// Set by PrepareVulkanEnvironmentWithoutValidation before the environment
// is prepared.
bool g_without_validation = false;

#if !defined(_WIN32)
void SetEnvironment(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }
#endif

}  // namespace

fs::path TempPath(const std::string& name) {
  // The process number keeps test programs that run side by side out of each other's files:
  // process 4321 gets 4321_orvane_rhi_validation.log.
  return fs::temp_directory_path() / (std::to_string(ProcessId()) + "_" + name);
}

void PrepareVulkanEnvironment() {
  static std::once_flag once;
  std::call_once(once, [] {
#if !defined(_WIN32)
    const char* driver = "/usr/share/vulkan/icd.d/lvp_icd.json";
    // A driver already chosen through either variable wins, and without this manifest the loader
    // is left to its own search.
    if (std::getenv("VK_ICD_FILENAMES") == nullptr && std::getenv("VK_DRIVER_FILES") == nullptr && fs::exists(driver)) {
      SetEnvironment("VK_ICD_FILENAMES", driver);
    }
    // Read inside the call_once body, so the flag counts just for the first call; setting it later
    // changes nothing.
    if (g_without_validation) return;
    // Static so that the atexit handler, a lambda without captures, can name it. It is constructed
    // before the handler is registered, so the handler runs before its destructor.
    static const fs::path settings = TempPath("orvane_rhi_vk_layer_settings.txt");
    std::ofstream(settings) << "khronos_validation.debug_action = VK_DBG_LAYER_ACTION_LOG_MSG\n"
                            << "khronos_validation.log_filename = " << LogPath().string() << "\n"
                            << "khronos_validation.report_flags = error,warn\n";
    // Creates an empty log and drops what an earlier process with the same number may have left.
    std::ofstream(LogPath(), std::ios::trunc);
    SetEnvironment("VK_LAYER_SETTINGS_PATH", settings.string());
    SetEnvironment("VK_INSTANCE_LAYERS", "VK_LAYER_KHRONOS_validation");
    std::atexit([] {
      std::error_code error;
      fs::remove(settings, error);
      fs::remove(LogPath(), error);
    });
#endif
  });
}

void PrepareVulkanEnvironmentWithoutValidation() {
  g_without_validation = true;
  PrepareVulkanEnvironment();
}

size_t ValidationLogSize() {
  std::error_code error;
  const auto size = fs::file_size(LogPath(), error);
  return error ? 0 : size_t(size);
}

std::string ValidationLogSince(size_t offset) {
  // Binary mode keeps offsets equal to the byte counts of file_size. With 120 bytes at SetUp and
  // 200 now, the last 80 are returned; a missing file gives an empty string.
  std::ifstream in(LogPath(), std::ios::binary);
  if (!in) {
    return {};
  }
  in.seekg(std::streamoff(offset));
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void VulkanTest::SetUpTestSuite() {
  PrepareVulkanEnvironment();
  interface_ = CreateVulkanInterface();
  // An early return leaves device_ null, which SetUp turns into a skip or a failure of the test.
  if (interface_ == nullptr) {
    return;
  }
  device_ = interface_->createDevice("");
  if (device_ == nullptr) {
    return;
  }
  queue_ = device_->createCommandQueue(RenderCommandListType::DIRECT);
  list_ = queue_->createCommandList();
  fence_ = device_->createCommandFence();
  vertexShader_ =
      device_->createShader(triangle_vert_spv, sizeof(triangle_vert_spv), "main", RenderShaderFormat::SPIRV);
  pixelShader_ = device_->createShader(triangle_frag_spv, sizeof(triangle_frag_spv), "main", RenderShaderFormat::SPIRV);
}

// Releases in reverse order of creation: a Vulkan device has to outlive the objects made from it,
// and the instance the device.
void VulkanTest::TearDownTestSuite() {
  pixelShader_.reset();
  vertexShader_.reset();
  fence_.reset();
  list_.reset();
  queue_.reset();
  device_.reset();
  interface_.reset();
}

void VulkanTest::SetUp() {
  if (device_ == nullptr) {
#if defined(_WIN32)
    GTEST_SKIP() << "no Vulkan device";
#else
    FAIL() << "no Vulkan device: Mesa's CPU driver (mesa-vulkan-drivers) is needed";
#endif
  }
  // Taken last, so messages from creating the suite's device are not charged to this test.
  logOffset_ = ValidationLogSize();
}

void VulkanTest::TearDown() {
  const std::string reported = ValidationLogSince(logOffset_);
  EXPECT_TRUE(reported.empty()) << "the validation layer reported:\n" << reported;
}

std::unique_ptr<RenderBuffer> VulkanTest::CreateBuffer(uint64_t size, RenderHeapType heapType,
                                                       RenderBufferFlags flags) {
  RenderBufferDesc desc;
  desc.size = size;
  desc.heapType = heapType;
  desc.flags = flags;
  return device_->createBuffer(desc);
}

std::unique_ptr<RenderBuffer> VulkanTest::UploadBuffer(const void* bytes, size_t size, RenderBufferFlags flags) {
  auto buffer = CreateBuffer(size, RenderHeapType::UPLOAD, flags);
  void* mapped = buffer->map();
  std::memcpy(mapped, bytes, size);
  const RenderRange written = {0, size};
  buffer->unmap(0, &written);
  return buffer;
}

ColorTarget VulkanTest::CreateColorTarget(uint32_t width, uint32_t height, uint32_t sampleCount) {
  ColorTarget target;
  RenderTextureDesc desc;
  desc.dimension = RenderTextureDimension::TEXTURE_2D;
  desc.width = width;
  desc.height = height;
  desc.depth = 1;
  desc.mipLevels = 1;
  desc.arraySize = 1;
  desc.multisampling.sampleCount = sampleCount;
  desc.format = RenderFormat::R8G8B8A8_UNORM;
  desc.flags = RenderTextureFlag::RENDER_TARGET;
  target.texture = device_->createTexture(desc);
  const RenderTexture* attachments[] = {target.texture.get()};
  RenderFramebufferDesc framebufferDesc;
  framebufferDesc.colorAttachments = attachments;
  framebufferDesc.colorAttachmentsCount = 1;
  target.framebuffer = device_->createFramebuffer(framebufferDesc);
  return target;
}

void VulkanTest::Submit(RenderCommandList& list) {
  const RenderCommandList* lists[] = {&list};
  // The fence alone tells when the GPU is done; after the wait, readback memory can be read and
  // the buffers used can be destroyed.
  queue_->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, fence_.get());
  queue_->waitForCommandFence(fence_.get());
}

std::vector<uint8_t> VulkanTest::ReadTexture(RenderTexture& texture, uint32_t mipLevel) {
  const RenderTextureDesc& desc = static_cast<VulkanTexture&>(texture).desc;
  // A mip halves the size, but not below 1: mip 2 of a 64x32 texture is 16x8, so 16 * 8 * 4 = 512
  // bytes. Four bytes per texel are assumed, whatever the format.
  const uint32_t width = std::max(desc.width >> mipLevel, 1u);
  const uint32_t height = std::max(desc.height >> mipLevel, 1u);
  const uint32_t texelBytes = 4;
  auto readback = CreateBuffer(uint64_t(width) * height * texelBytes, RenderHeapType::READBACK, 0);
  Run([&](RenderCommandList& list) {
    // The texture stays in COPY_SOURCE afterwards, so a caller that draws to it again has to add a
    // barrier.
    const RenderTextureBarrier toSource = {&texture, RenderTextureLayout::COPY_SOURCE};
    list.barriers(RenderBarrierStage::COPY, nullptr, 0, &toSource, 1);
    list.copyTextureRegion(RenderCopyLocation::PlacedFootprint(readback.get(), desc.format, width, height, 1, width),
                           RenderCopyLocation::Subresource(&texture, mipLevel));
  });
  const auto* mapped = static_cast<const uint8_t*>(readback->map());
  std::vector<uint8_t> bytes(mapped, mapped + size_t(width) * height * texelBytes);
  readback->unmap();
  return bytes;
}

std::unique_ptr<RenderPipelineLayout> VulkanTest::CreateEmptyLayout() {
  RenderPipelineLayoutDesc desc;
  desc.allowInputLayout = true;
  return device_->createPipelineLayout(desc);
}

std::unique_ptr<RenderPipeline> VulkanTest::CreateTrianglePipeline(const RenderPipelineLayout& layout,
                                                                   RenderFormat format, uint32_t sampleCount,
                                                                   const RenderBlendDesc& blend) {
  static const RenderInputSlot slot = {0, sizeof(Vertex), RenderInputSlotClassification::PER_VERTEX_DATA};
  // Has to match Vertex: the position's two floats fill bytes 0 to 7, so the colour starts at 8
  // and ends at 24, the stride.
  static const RenderInputElement elements[] = {
      {"POSITION", 0, 0, RenderFormat::R32G32_FLOAT, 0, 0},
      {"COLOR", 0, 1, RenderFormat::R32G32B32A32_FLOAT, 0, 8},
  };
  RenderGraphicsPipelineDesc desc;
  desc.pipelineLayout = &layout;
  desc.vertexShader = vertexShader_.get();
  desc.pixelShader = pixelShader_.get();
  desc.renderTargetFormat[0] = format;
  desc.renderTargetBlend[0] = blend;
  desc.renderTargetCount = 1;
  desc.multisampling.sampleCount = sampleCount;
  desc.inputSlots = &slot;
  desc.inputSlotsCount = 1;
  desc.inputElements = elements;
  desc.inputElementsCount = 2;
  return device_->createGraphicsPipeline(desc);
}

}  // namespace rhi::testing_support
