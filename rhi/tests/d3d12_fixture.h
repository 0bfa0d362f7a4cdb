// Tests on a real Direct3D 12 device. They skip when no device can be
// created: no adapter gives the version-8 device interface (wine's Direct3D
// 12 gives none), or wine has no display and Vulkan driver for its Direct3D
// 12. They also skip when the shader compiler of the system (d3dcompiler_47)
// is not there.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rhi/rhi.h"
#include "rhi/rhi_d3d12.h"

namespace rhi::testing_support {

struct D3D12ColorTarget {
  std::unique_ptr<RenderTexture> texture;
  std::unique_ptr<RenderFramebuffer> framebuffer;
};

// The position and colour of one vertex of the test shaders.
struct D3D12Vertex {
  float x, y;
  float r, g, b, a;
};

// Shader bytecode compiled from HLSL by the system's compiler; empty when the
// compiler is missing or refused the source (its message is printed).
std::vector<uint8_t> CompileHlsl(const char* source, const char* entryPoint, const char* target);

// Wine's Direct3D 12 runs the tests; a few of its gaps are skipped by name.
bool RunningUnderWine();

class D3D12Test : public testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  RenderDevice& device() { return *device_; }
  D3D12Device& d3d12Device() { return static_cast<D3D12Device&>(*device_); }
  RenderCommandQueue& queue() { return *queue_; }

  std::unique_ptr<RenderBuffer> CreateBuffer(uint64_t size, RenderHeapType heapType, RenderBufferFlags flags = 0);
  std::unique_ptr<RenderBuffer> UploadBuffer(const void* bytes, size_t size, RenderBufferFlags flags = 0);
  static RenderTextureDesc Texture2D(uint32_t width, uint32_t height, uint32_t mipLevels = 1,
                                     RenderFormat format = RenderFormat::R8G8B8A8_UNORM);
  D3D12ColorTarget CreateColorTarget(uint32_t width, uint32_t height, uint32_t sampleCount = 1);
  // Records with `record` between begin and end, submits and waits.
  template <typename Record>
  void Run(Record&& record) {
    list_->begin();
    record(*list_);
    list_->end();
    Submit(*list_);
  }
  void Submit(RenderCommandList& list);
  // Mip `mipLevel` of a 2D R8G8B8A8 texture, rows packed, read back through a
  // buffer; the texture is left in COPY_SOURCE.
  std::vector<uint8_t> ReadTexture(RenderTexture& texture, uint32_t mipLevel = 0);
  // The test shaders (position and colour per vertex); skips the test when
  // they cannot be compiled.
  bool CompileTriangleShaders();
  std::unique_ptr<RenderPipelineLayout> CreateInputLayout();
  std::unique_ptr<RenderPipeline> CreateTrianglePipeline(const RenderPipelineLayout& layout, uint32_t targetCount = 1,
                                                         const RenderBlendDesc* blends = nullptr,
                                                         uint32_t sampleCount = 1);

  static inline std::unique_ptr<RenderInterface> interface_;
  static inline std::unique_ptr<RenderDevice> device_;
  static inline std::unique_ptr<RenderCommandQueue> queue_;
  static inline std::unique_ptr<RenderCommandList> list_;
  static inline std::unique_ptr<RenderCommandFence> fence_;
  static inline std::unique_ptr<RenderShader> vertexShader_;
  static inline std::unique_ptr<RenderShader> pixelShader_;
};

}  // namespace rhi::testing_support
