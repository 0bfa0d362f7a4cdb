#pragma once
// Overlay drawing on a real Vulkan device (Mesa's CPU driver, validation
// layer on): a Video with the renderer's utility layout, bindless tables,
// samplers, null textures and upload ring, but no window, and off-screen
// B8G8R8A8 targets that a test "presents" into and reads back.
//
// The Video is made once per process and never destroyed: the overlays'
// pipelines and textures are process-wide and go at exit, after the tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "rhi/rhi.h"
#include "src/pavik_engine/gpu/backend/video/video.h"

namespace pavik::gpu::testing_support {

struct OffscreenTarget {
  uint32_t width = 0;
  uint32_t height = 0;
  std::unique_ptr<rhi::RenderTexture> texture;
  std::unique_ptr<rhi::RenderFramebuffer> framebuffer;
};

// One pixel of a read-back B8G8R8A8 image.
struct Bgra {
  uint8_t b, g, r, a;
  bool operator==(const Bgra&) const = default;
};

class OverlayGpuTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  static Video& video() { return *video_; }
  OffscreenTarget MakeTarget(uint32_t width, uint32_t height);
  // One frame: the target cleared to `clear` (the test picture), `draw`
  // recording into the open frame with the target's framebuffer bound, the
  // frame submitted and waited for, its slot freed; returns the target's
  // pixels.
  std::vector<Bgra> Present(OffscreenTarget& target, rhi::RenderColor clear,
                            const std::function<void(rhi::RenderCommandList&, rhi::RenderFramebuffer&)>& draw);

  static inline Video* video_ = nullptr;

 private:
  size_t log_offset_ = 0;
};

inline Bgra PixelAt(const std::vector<Bgra>& image, const OffscreenTarget& target, uint32_t x, uint32_t y) {
  return image[size_t{y} * target.width + x];
}

}  // namespace pavik::gpu::testing_support
