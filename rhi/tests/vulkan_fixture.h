// Tests on a real Vulkan device: Mesa's CPU driver with the Khronos
// validation layer on. The layer writes what it reports to a log, and a test
// during which it reported anything fails.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "rhi/rhi.h"
#include "rhi/rhi_vulkan.h"

namespace rhi::testing_support {

// A colour target of R8G8B8A8_UNORM with its framebuffer.
struct ColorTarget {
  std::unique_ptr<RenderTexture> texture;
  std::unique_ptr<RenderFramebuffer> framebuffer;
};

// The position and colour of one vertex of the test shaders.
struct Vertex {
  float x, y;
  float r, g, b, a;
};

class VulkanTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  RenderDevice& device() { return *device_; }
  VulkanDevice& vulkanDevice() { return static_cast<VulkanDevice&>(*device_); }
  RenderCommandQueue& queue() { return *queue_; }

  std::unique_ptr<RenderBuffer> CreateBuffer(uint64_t size, RenderHeapType heapType, RenderBufferFlags flags);
  // A buffer of the UPLOAD heap holding `bytes`.
  std::unique_ptr<RenderBuffer> UploadBuffer(const void* bytes, size_t size, RenderBufferFlags flags);
  ColorTarget CreateColorTarget(uint32_t width, uint32_t height, uint32_t sampleCount = 1);
  // Records with `record` between begin and end, submits and waits.
  template <typename Record>
  void Run(Record&& record) {
    list_->begin();
    record(*list_);
    list_->end();
    Submit(*list_);
  }
  void Submit(RenderCommandList& list);
  // Mip `mipLevel` of a 2D texture, rows packed, read back through a buffer.
  std::vector<uint8_t> ReadTexture(RenderTexture& texture, uint32_t mipLevel = 0);
  std::unique_ptr<RenderPipelineLayout> CreateEmptyLayout();
  // The test shaders' pipeline: position and colour per vertex, one target.
  std::unique_ptr<RenderPipeline> CreateTrianglePipeline(const RenderPipelineLayout& layout,
                                                         RenderFormat format = RenderFormat::R8G8B8A8_UNORM,
                                                         uint32_t sampleCount = 1,
                                                         const RenderBlendDesc& blend = RenderBlendDesc());

  static inline std::unique_ptr<RenderInterface> interface_;
  static inline std::unique_ptr<RenderDevice> device_;
  static inline std::unique_ptr<RenderCommandQueue> queue_;
  static inline std::unique_ptr<RenderCommandList> list_;
  static inline std::unique_ptr<RenderCommandFence> fence_;
  static inline std::unique_ptr<RenderShader> vertexShader_;
  static inline std::unique_ptr<RenderShader> pixelShader_;

 private:
  size_t logOffset_ = 0;
};

// A file name in the temporary folder that is this process's own.
std::filesystem::path TempPath(const std::string& name);

// Points the Vulkan loader at Mesa's CPU driver and the validation layer;
// once per process, before the first instance.
void PrepareVulkanEnvironment();
// The same for benchmarks, which time the driver as the game runs it:
// Mesa's CPU driver without the validation layer (whose checks would be
// most of a draw's CPU). Called before any fixture prepares the
// environment; nothing is logged then, so the fixtures' log checks pass.
void PrepareVulkanEnvironmentWithoutValidation();

// What the validation layer has logged so far, from `offset` on.
std::string ValidationLogSince(size_t offset);
size_t ValidationLogSize();

}  // namespace rhi::testing_support
