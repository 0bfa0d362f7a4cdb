/*
 * Renders small scenes offscreen and compares the pixels read back with colors that can be worked
 * out by hand. A test creates its targets, moves them to the color write layout, sets the
 * framebuffer, clears and usually draws one triangle; after Run the texture is read into bytes.
 * The triangles are placed so that their edges fall between pixels or outside the target, which
 * makes exact comparison possible. DrawTriangle holds the binding steps that the drawing tests
 * share.
 */
#include <gtest/gtest.h>

#include <array>

#include "d3d12_fixture.h"

namespace rhi {
namespace {

using testing_support::D3D12ColorTarget;
using testing_support::D3D12Test;
using testing_support::D3D12Vertex;

using Pixel = std::array<uint8_t, 4>;

// Expects four bytes per pixel and rows without padding. The first factor is widened before the
// multiplication, so the offset is not computed in 32 bits.
Pixel At(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t x, uint32_t y) {
  const size_t i = (size_t(y) * width + x) * 4;
  return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

class D3D12DrawTest : public D3D12Test {
 protected:
  // A skip in the base SetUp returns from that function alone, so it is asked for here; otherwise
  // the shaders would be compiled after the fixture had already given up.
  void SetUp() override {
    D3D12Test::SetUp();
    if (!IsSkipped() && !CompileTriangleShaders()) {
      GTEST_SKIP() << "d3dcompiler_47.dll is not available to compile the test shaders";
    }
  }

  // Draws into the framebuffer the caller has set, whose texture must already be in the color
  // write layout. Viewport and scissor are set to the full target because a Direct3D 12 list
  // starts without them, and an empty scissor rectangle would discard the whole triangle.
  void DrawTriangle(RenderCommandList& list, const RenderFramebuffer& framebuffer, const RenderPipelineLayout& layout,
                    const RenderPipeline& pipeline, const RenderBuffer& vertices) {
    const RenderViewport viewport = {0, 0, float(framebuffer.getWidth()), float(framebuffer.getHeight()), 0, 1};
    const RenderRect scissor = {0, 0, int32_t(framebuffer.getWidth()), int32_t(framebuffer.getHeight())};
    const RenderVertexBufferView view = {{&vertices, 0}, uint32_t(3 * sizeof(D3D12Vertex))};
    const RenderInputSlot slot = {0, sizeof(D3D12Vertex), RenderInputSlotClassification::PER_VERTEX_DATA};
    list.setGraphicsPipelineLayout(&layout);
    list.setPipeline(&pipeline);
    list.setViewports(&viewport, 1);
    list.setScissors(&scissor, 1);
    list.setVertexBuffers(0, &view, 1, &slot);
    list.drawInstanced(3, 1, 0, 0);
  }

  // A red triangle over the left half of the target: its right edge runs
  // down x = 0 of clip space.
  std::unique_ptr<RenderBuffer> LeftHalfTriangle() {
    // The slanted edge from (0, 3) to (-2, -1) passes exactly through (-1, 1), the upper left
    // corner of clip space, so the left half is fully covered.
    const D3D12Vertex vertices[] = {{0, -1, 1, 0, 0, 1}, {0, 3, 1, 0, 0, 1}, {-2, -1, 1, 0, 0, 1}};
    return UploadBuffer(vertices, sizeof(vertices), RenderBufferFlag::VERTEX);
  }
};

TEST_F(D3D12DrawTest, ClearFillsTheWholeTarget) {
  D3D12ColorTarget target = CreateColorTarget(16, 8);
  Run([&](RenderCommandList& list) {
    const RenderTextureBarrier barrier = {target.texture.get(), RenderTextureLayout::COLOR_WRITE};
    list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
    list.setFramebuffer(target.framebuffer.get());
    list.clearColor(0, {0.0f, 1.0f, 0.0f, 1.0f});
    // The right and bottom sides are exclusive, so this clears 4 by 4 pixels and leaves the green
    // of the first clear elsewhere.
    const RenderRect corner = {0, 0, 4, 4};
    list.clearColor(0, {0.0f, 0.0f, 1.0f, 1.0f}, &corner, 1);
  });
  const std::vector<uint8_t> pixels = ReadTexture(*target.texture);
  for (uint32_t y = 0; y < 8; y++) {
    for (uint32_t x = 0; x < 16; x++) {
      const Pixel expected = x < 4 && y < 4 ? Pixel{0, 0, 255, 255} : Pixel{0, 255, 0, 255};
      ASSERT_EQ(At(pixels, 16, x, y), expected) << x << "," << y;
    }
  }
}

TEST_F(D3D12DrawTest, ATriangleRendersOffscreen) {
  D3D12ColorTarget target = CreateColorTarget(32, 32);
  auto layout = CreateInputLayout();
  auto pipeline = CreateTrianglePipeline(*layout);
  ASSERT_NE(static_cast<D3D12GraphicsPipeline*>(pipeline.get())->pipelineState, nullptr);
  auto vertices = LeftHalfTriangle();
  Run([&](RenderCommandList& list) {
    const RenderTextureBarrier barrier = {target.texture.get(), RenderTextureLayout::COLOR_WRITE};
    list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
    list.setFramebuffer(target.framebuffer.get());
    list.clearColor(0, {0.0f, 0.0f, 0.0f, 1.0f});
    DrawTriangle(list, *target.framebuffer, *layout, *pipeline, *vertices);
  });
  const std::vector<uint8_t> pixels = ReadTexture(*target.texture);
  for (uint32_t y = 0; y < 32; y++) {
    for (uint32_t x = 0; x < 32; x++) {
      // x = 0 in clip space is the border between columns 15 and 16 of 32. Pixel centers lie half
      // a pixel to either side, so no pixel is in doubt.
      const Pixel expected = x < 16 ? Pixel{255, 0, 0, 255} : Pixel{0, 0, 0, 255};
      ASSERT_EQ(At(pixels, 32, x, y), expected) << x << "," << y;
    }
  }
}

// Direct3D 12 applies the first target's blend state to all targets unless independent blending is
// switched on. In that case the second target would come out white here.
TEST_F(D3D12DrawTest, EveryTargetKeepsItsOwnBlendState) {
  D3D12ColorTarget first = CreateColorTarget(8, 8);
  D3D12ColorTarget second = CreateColorTarget(8, 8);
  const RenderTexture* attachments[] = {first.texture.get(), second.texture.get()};
  RenderFramebufferDesc framebufferDesc;
  framebufferDesc.colorAttachments = attachments;
  framebufferDesc.colorAttachmentsCount = 2;
  auto framebuffer = device().createFramebuffer(framebufferDesc);
  RenderBlendDesc blends[2];
  blends[1].renderTargetWriteMask = 0x2;  // the second target takes only green
  auto layout = CreateInputLayout();
  auto pipeline = CreateTrianglePipeline(*layout, 2, blends);
  // One triangle covers the whole target: its long edge from (-1, -3) to (3, 1) passes through the
  // corner (1, -1). It winds the opposite way to LeftHalfTriangle, so the shared pipeline must
  // cull neither side.
  const D3D12Vertex vertices[] = {{-1, -3, 1, 1, 1, 1}, {-1, 1, 1, 1, 1, 1}, {3, 1, 1, 1, 1, 1}};
  auto vertexBuffer = UploadBuffer(vertices, sizeof(vertices), RenderBufferFlag::VERTEX);
  Run([&](RenderCommandList& list) {
    const RenderTextureBarrier barriers[] = {{first.texture.get(), RenderTextureLayout::COLOR_WRITE},
                                             {second.texture.get(), RenderTextureLayout::COLOR_WRITE}};
    list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, barriers, 2);
    list.setFramebuffer(framebuffer.get());
    list.clearColor(0, {0.0f, 0.0f, 0.0f, 0.0f});
    list.clearColor(1, {0.0f, 0.0f, 0.0f, 0.0f});
    DrawTriangle(list, *framebuffer, *layout, *pipeline, *vertexBuffer);
  });
  EXPECT_EQ(At(ReadTexture(*first.texture), 8, 4, 4), (Pixel{255, 255, 255, 255}));
  // Clears ignore the write mask, so the channels the mask keeps out, alpha among them, still hold
  // the 0 of the clear.
  EXPECT_EQ(At(ReadTexture(*second.texture), 8, 4, 4), (Pixel{0, 255, 0, 0}))
      << "the second target's write mask holds";
}

TEST_F(D3D12DrawTest, AFourSampleTargetResolves) {
  // In this mask the bit of value 4 stands for four samples.
  if ((device().getSampleCountsSupported(RenderFormat::R8G8B8A8_UNORM) & 4u) == 0) {
    GTEST_SKIP() << "the device offers no 4-sample R8G8B8A8 targets";
  }
  D3D12ColorTarget multisampled = CreateColorTarget(16, 16, 4);
  auto resolved = device().createTexture(Texture2D(16, 16));
  auto layout = CreateInputLayout();
  // The pipeline's sample count has to match that of the target it draws into.
  auto pipeline = CreateTrianglePipeline(*layout, 1, nullptr, 4);
  auto vertices = LeftHalfTriangle();
  Run([&](RenderCommandList& list) {
    const RenderTextureBarrier toTarget = {multisampled.texture.get(), RenderTextureLayout::COLOR_WRITE};
    list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toTarget, 1);
    list.setFramebuffer(multisampled.framebuffer.get());
    list.clearColor(0, {0.0f, 0.0f, 1.0f, 1.0f});
    DrawTriangle(list, *multisampled.framebuffer, *layout, *pipeline, *vertices);
    const RenderTextureBarrier toResolve[] = {{multisampled.texture.get(), RenderTextureLayout::RESOLVE_SOURCE},
                                              {resolved.get(), RenderTextureLayout::RESOLVE_DEST}};
    // Both textures change layout in one call after the draw: the resolve reads the one and writes
    // the other, and Direct3D 12 has a separate state for each side.
    list.barriers(RenderBarrierStage::COPY, nullptr, 0, toResolve, 2);
    list.resolveTexture(resolved.get(), multisampled.texture.get());
  });
  const std::vector<uint8_t> pixels = ReadTexture(*resolved);
  // The triangle ends at column 8. Columns 2 and 13 are well away from it, so the four samples of
  // each pixel agree and their average is the plain color.
  EXPECT_EQ(At(pixels, 16, 2, 8), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(At(pixels, 16, 13, 8), (Pixel{0, 0, 255, 255}));
}

}  // namespace
}  // namespace rhi
