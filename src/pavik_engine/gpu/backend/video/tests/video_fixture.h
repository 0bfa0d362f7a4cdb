#pragma once
// A Video on Mesa's CPU Vulkan driver without a window: the device, queue,
// frame slots and the fixed objects that need no swap chain. The validation
// layer watches every test; a test during which it reported anything fails.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rhi/rhi.h"
#include "src/pavik_engine/gpu/backend/video/video.h"

namespace pavik::gpu::testing_support {

class HeadlessVideoTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  Video& video() { return *video_; }
  // A new Video in place of the current one (which retires its frames).
  void CreateVideo();
  // Ends the current frame and the next one, so that what the first
  // released has been given back.
  void RetireCurrentSlot();
  // Subresource (mip 0, `layer`) of a 1-texel-high texture of 4-byte texels,
  // `width` texels wide, read back through a buffer after the GPU is idle.
  std::vector<uint8_t> ReadTexels(rhi::RenderTexture& texture, uint32_t width, uint32_t layer = 0,
                                  rhi::RenderFormat format = rhi::RenderFormat::R8G8B8A8_UNORM);
  // Runs `record` in a command list of its own and waits for it.
  template <typename Record>
  void Run(Record&& record) {
    std::unique_ptr<rhi::RenderCommandList> list = video().queue->createCommandList();
    list->begin();
    record(*list);
    list->end();
    Submit(*list);
  }
  void Submit(rhi::RenderCommandList& list);
  // A 2D texture that shaders sample (and copies fill).
  std::unique_ptr<rhi::RenderTexture> CreateTexture(uint32_t width, uint32_t height, rhi::RenderFormat format,
                                                    rhi::RenderTextureFlags flags = rhi::RenderTextureFlag::NONE);
  // Fills subresource 0 of `texture` with the tightly packed texels at
  // `bytes` (`texelBytes` each) and leaves it in the shader-read layout.
  void Fill(rhi::RenderTexture& texture, rhi::RenderFormat format, uint32_t width, uint32_t height,
            const void* bytes, uint32_t texelBytes);

 private:
  void DestroyVideo();

  std::unique_ptr<Video> video_;
  size_t logOffset_ = 0;
};

}  // namespace pavik::gpu::testing_support
