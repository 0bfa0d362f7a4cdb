/*
 * Draws one known triangle into a 64x64 target, reads the image back and compares it with coverage
 * computed on the CPU. The fixture uploads the vertices, RenderTriangle records the clear and all
 * fixed state and then calls the test's lambda for the draw, and ExpectTriangleImage judges the
 * pixels. The tests vary one thing at a time, such as blending, index width, sample count or
 * number of targets. They share the same vertices and colours, so a change to those constants
 * affects every expected image.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "vulkan_fixture.h"

namespace rhi {
namespace {

using testing_support::ColorTarget;
using testing_support::Vertex;
using testing_support::VulkanTest;

constexpr uint32_t kSize = 64;
// Each channel is the float times 255, rounded: 0.25 * 255 = 63.75 gives 64. kClear has to match
// the clearColor call in RenderTriangle, and kTriangle the colours in kVertices.
constexpr std::array<uint8_t, 4> kClear = {51, 102, 153, 255};   // 0.2, 0.4, 0.6, 1.0
constexpr std::array<uint8_t, 4> kTriangle = {255, 64, 0, 255};  // 1.0, 0.25, 0.0, 1.0

// A triangle whose edges pass through no pixel centre of the 64x64 target.
const Vertex kVertices[3] = {
    {-0.81f, -0.73f, 1.0f, 0.25f, 0.0f, 1.0f},
    {0.77f, -0.61f, 1.0f, 0.25f, 0.0f, 1.0f},
    {0.13f, 0.87f, 1.0f, 0.25f, 0.0f, 1.0f},
};

// Signed distances (in pixels) of a point from the triangle's three edges,
// positive inside.
std::array<double, 3> EdgeDistances(double px, double py) {
  std::array<double, 3> distances;
  double area = 0;
  for (int i = 0; i < 3; i++) {
    const Vertex& a = kVertices[i];
    const Vertex& b = kVertices[(i + 1) % 3];
    // Sums the trapezoids under the edges, which gives minus twice the signed area. For these
    // vertices it is about -2.415, so the orientation below is 1.0.
    area += (b.x - a.x) * (b.y + a.y);
  }
  // Makes the distances positive inside for either winding, so the vertices may be reordered
  // freely.
  const double orientation = area < 0 ? 1.0 : -1.0;
  for (int i = 0; i < 3; i++) {
    const Vertex& a = kVertices[i];
    const Vertex& b = kVertices[(i + 1) % 3];
    // Maps clip space -1..1 to 0..64 pixels, with y = -1 at row 0. Vertex 0 at (-0.81, -0.73)
    // lands at about (6.08, 8.64).
    const double ax = (a.x + 1) * kSize / 2, ay = (a.y + 1) * kSize / 2;
    const double bx = (b.x + 1) * kSize / 2, by = (b.y + 1) * kSize / 2;
    const double cross = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    // Dividing by the edge length turns the cross product into a distance in pixels. The
    // thresholds 1e-3 and 1.0 used by the tests rely on that unit.
    distances[i] = orientation * cross / std::hypot(bx - ax, by - ay);
  }
  return distances;
}

std::array<uint8_t, 4> Pixel(const std::vector<uint8_t>& image, uint32_t x, uint32_t y) {
  // Expects tightly packed rows of kSize pixels with four bytes each: pixel (0, 63) starts at 63 *
  // 64 * 4 = 16128.
  const size_t at = (size_t(y) * kSize + x) * 4;
  return {image[at], image[at + 1], image[at + 2], image[at + 3]};
}

class VulkanDrawTest : public VulkanTest {
 protected:
  void SetUp() override {
    VulkanTest::SetUp();
    // Google Test skips the test body after a skip or fatal failure, so the members left null here
    // are not used by a test.
    if (IsSkipped() || HasFatalFailure()) return;
    layout_ = CreateEmptyLayout();
    vertices_ = UploadBuffer(kVertices, sizeof(kVertices), RenderBufferFlag::VERTEX);
  }

  // Clears the target and draws the triangle; `draw` records the draw call.
  template <typename Draw>
  void RenderTriangle(ColorTarget& target, const RenderPipeline& pipeline, Draw&& draw) {
    Run([&](RenderCommandList& list) {
      const RenderTextureBarrier toTarget = {target.texture.get(), RenderTextureLayout::COLOR_WRITE};
      // The texture has to be in COLOR_WRITE before the clear, because the clear is what opens the
      // render pass.
      list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toTarget, 1);
      list.setFramebuffer(target.framebuffer.get());
      list.clearColor(0, {0.2f, 0.4f, 0.6f, 1.0f});
      const RenderViewport viewport = {0, 0, float(kSize), float(kSize), 0, 1};
      const RenderRect scissor = {0, 0, int32_t(kSize), int32_t(kSize)};
      list.setViewports(&viewport, 1);
      list.setScissors(&scissor, 1);
      list.setGraphicsPipelineLayout(layout_.get());
      list.setPipeline(&pipeline);
      const RenderVertexBufferView view = {{vertices_.get(), 0}, sizeof(kVertices)};
      const RenderInputSlot slot = {0, sizeof(Vertex), RenderInputSlotClassification::PER_VERTEX_DATA};
      list.setVertexBuffers(0, &view, 1, &slot);
      // Runs last, with all state bound, and inside the same recording. A test can therefore add
      // further commands after its draw, as the resolve test does.
      draw(list);
    });
  }

  // Every pixel whose centre lies clearly inside has the triangle's colour,
  // every other one the clear colour.
  void ExpectTriangleImage(const std::vector<uint8_t>& image) {
    uint32_t inside = 0;
    for (uint32_t y = 0; y < kSize; y++) {
      for (uint32_t x = 0; x < kSize; x++) {
        const auto distances = EdgeDistances(x + 0.5, y + 0.5);
        // The smallest of the three distances is positive only for a point inside all three edges.
        const double nearest = std::min({distances[0], distances[1], distances[2]});
        // Guards the test data, not the renderer: for a centre this close to an edge, coverage
        // would depend on rounding and the exact comparison would be unreliable.
        ASSERT_GT(std::abs(nearest), 1e-3) << "the test triangle touches a pixel centre";
        const auto expected = nearest > 0 ? kTriangle : kClear;
        inside += nearest > 0;
        ASSERT_EQ(Pixel(image, x, y), expected) << "pixel " << x << ", " << y;
      }
    }
    // Guards against an empty expectation. The triangle covers roughly 2.415 / 2 * 32 * 32 = 1237
    // pixels, well above the limit.
    EXPECT_GT(inside, 500u);
  }

  std::unique_ptr<RenderPipelineLayout> layout_;
  std::unique_ptr<RenderBuffer> vertices_;
};

TEST_F(VulkanDrawTest, ClearAndTriangleMatchPixelForPixel) {
  ColorTarget target = CreateColorTarget(kSize, kSize);
  auto pipeline = CreateTrianglePipeline(*layout_);
  RenderTriangle(target, *pipeline, [](RenderCommandList& list) { list.drawInstanced(3, 1, 0, 0); });
  ExpectTriangleImage(ReadTexture(*target.texture));
}

TEST_F(VulkanDrawTest, BlendFactorsMixTheTriangleWithTheClearColour) {
  // The triangle (1.0, 0.25, 0.0, 1.0) over the clear colour (0.2, 0.4, 0.6, 1.0).
  struct Case {
    RenderBlend source;
    RenderBlend destination;
    std::array<uint8_t, 4> inside;
  };
  // Expected values are source * factor + destination * factor, clamped to 1. In the last case
  // green is 0.25 * 0.75 + 0.4 * 0.6 = 0.4275, which is 109. Alpha is 1 * 0 + 1 * 0 = 0. With ONE
  // and ONE, red reaches 1.2 and is clamped to 255.
  const Case cases[] = {
      {RenderBlend::SRC_ALPHA, RenderBlend::INV_SRC_ALPHA, kTriangle},
      {RenderBlend::INV_DEST_ALPHA, RenderBlend::ONE, kClear},
      {RenderBlend::ONE, RenderBlend::ONE, {255, 166, 153, 255}},
      {RenderBlend::ZERO, RenderBlend::SRC_COLOR, {51, 26, 0, 255}},
      {RenderBlend::DEST_COLOR, RenderBlend::ZERO, {51, 26, 0, 255}},
      {RenderBlend::INV_SRC_COLOR, RenderBlend::INV_DEST_COLOR, {41, 109, 61, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "source " << uint32_t(c.source) << ", destination "
                                    << uint32_t(c.destination));
    RenderBlendDesc blend;
    blend.blendEnabled = true;
    // Alpha uses the same factors as colour. For alpha, a colour factor takes the alpha component.
    blend.srcBlend = blend.srcBlendAlpha = c.source;
    blend.dstBlend = blend.dstBlendAlpha = c.destination;
    blend.blendOp = blend.blendOpAlpha = RenderBlendOperation::ADD;
    ColorTarget target = CreateColorTarget(kSize, kSize);
    auto pipeline = CreateTrianglePipeline(*layout_, RenderFormat::R8G8B8A8_UNORM, 1, blend);
    RenderTriangle(target, *pipeline, [](RenderCommandList& list) { list.drawInstanced(3, 1, 0, 0); });
    const std::vector<uint8_t> image = ReadTexture(*target.texture);
    const auto inside = Pixel(image, kSize / 2, kSize / 2);
    for (int channel = 0; channel < 4; channel++) {
      // A tolerance of 1 absorbs rounding: 0.4 * 0.25 * 255 = 25.5 may be stored as 25 or 26.
      EXPECT_NEAR(inside[channel], c.inside[channel], 1) << "channel " << channel;
    }
    // The triangle begins at about x = 6, so column 0 must keep the clear colour whatever the
    // blend factors are.
    EXPECT_EQ(Pixel(image, 0, kSize - 1), kClear);
  }
}

TEST_F(VulkanDrawTest, EightBitIndicesDrawTheSameTriangle) {
  const uint8_t indices[4] = {0, 1, 2, 0};
  auto indexBuffer = UploadBuffer(indices, sizeof(indices), RenderBufferFlag::INDEX);
  ColorTarget target = CreateColorTarget(kSize, kSize);
  auto pipeline = CreateTrianglePipeline(*layout_);
  RenderTriangle(target, *pipeline, [&](RenderCommandList& list) {
    const RenderIndexBufferView view = {{indexBuffer.get(), 0}, sizeof(indices), RenderFormat::R8_UINT};
    list.setIndexBuffer(&view);
    // Draws the first three of the four indices, which name the vertices in their stored order, so
    // the image must equal the non-indexed one.
    list.drawIndexedInstanced(3, 1, 0, 0, 0);
  });
  ExpectTriangleImage(ReadTexture(*target.texture));
}

TEST_F(VulkanDrawTest, EightBitIndicesAreWidenedWithoutTheExtension) {
  // As on a device without VK_EXT_index_type_uint8.
  struct Restore {
    // Refers to the device's own flag, while value holds a copy of its state. The guard must be
    // built before the flag is changed.
    bool& flag;
    bool value;
    // Puts the flag back on every way out of the test.
    ~Restore() { flag = value; }
  } restore{vulkanDevice().indexTypeUint8, vulkanDevice().indexTypeUint8};
  vulkanDevice().indexTypeUint8 = false;
  // A rotation of 0, 1, 2: the same triangle with the same winding, so the expected image does not
  // change.
  const uint8_t indices[3] = {2, 0, 1};
  auto indexBuffer = UploadBuffer(indices, sizeof(indices), RenderBufferFlag::INDEX);
  ColorTarget target = CreateColorTarget(kSize, kSize);
  auto pipeline = CreateTrianglePipeline(*layout_);
  RenderTriangle(target, *pipeline, [&](RenderCommandList& list) {
    const RenderIndexBufferView view = {{indexBuffer.get(), 0}, sizeof(indices), RenderFormat::R8_UINT};
    list.setIndexBuffer(&view);
    auto& vulkanList = static_cast<VulkanCommandList&>(list);
    // Widening happens in setIndexBuffer, before any draw. The list holds the 16-bit replacement,
    // and the cached index type must describe that buffer, not the 8-bit one passed in.
    ASSERT_EQ(vulkanList.widenedIndexBuffers.size(), 1u);
    EXPECT_EQ(vulkanList.indexBufferCache.indexType, VK_INDEX_TYPE_UINT16);
    list.drawIndexedInstanced(3, 1, 0, 0, 0);
  });
  ExpectTriangleImage(ReadTexture(*target.texture));
}

TEST_F(VulkanDrawTest, FourSamplesResolveToAveragedEdges) {
  ColorTarget multisampled = CreateColorTarget(kSize, kSize, 4);
  ColorTarget resolved = CreateColorTarget(kSize, kSize);
  // The pipeline's sample count must match the four samples of the target it draws into.
  auto pipeline = CreateTrianglePipeline(*layout_, RenderFormat::R8G8B8A8_UNORM, 4);
  RenderTriangle(multisampled, *pipeline, [&](RenderCommandList& list) {
    list.drawInstanced(3, 1, 0, 0);
    const RenderTextureBarrier toResolve[] = {{multisampled.texture.get(), RenderTextureLayout::RESOLVE_SOURCE},
                                              {resolved.texture.get(), RenderTextureLayout::RESOLVE_DEST}};
    // A resolve is a transfer command and may not run inside a render pass. This barrier ends the
    // pass and moves both textures into their resolve layouts.
    list.barriers(RenderBarrierStage::COPY, nullptr, 0, toResolve, 2);
    list.resolveTexture(resolved.texture.get(), multisampled.texture.get());
  });
  const std::vector<uint8_t> image = ReadTexture(*resolved.texture);
  uint32_t blended = 0;
  for (uint32_t y = 0; y < kSize; y++) {
    for (uint32_t x = 0; x < kSize; x++) {
      const auto distances = EdgeDistances(x + 0.5, y + 0.5);
      const double nearest = std::min({distances[0], distances[1], distances[2]});
      const auto pixel = Pixel(image, x, y);
      // A pixel's corner is at most about 0.71 pixels from its centre. Beyond 1.0 from the edges
      // all four samples therefore agree, and the resolved colour must be exact.
      if (nearest > 1.0) {
        ASSERT_EQ(pixel, kTriangle) << "pixel " << x << ", " << y;
      } else if (nearest < -1.0) {
        ASSERT_EQ(pixel, kClear) << "pixel " << x << ", " << y;
      } else if (pixel != kTriangle && pixel != kClear) {
        // A mixed pixel averages its samples: with one of four covered, red is (255 + 3 * 51) / 4
        // = 102. It therefore stays between 51 and 255.
        blended++;
        EXPECT_GE(pixel[0], kClear[0]);
        EXPECT_LE(pixel[0], kTriangle[0]);
      }
    }
  }
  EXPECT_GT(blended, 20u) << "edge pixels mix the triangle with the clear colour";
}

// Binds two colour attachments but sets a single viewport and scissor, and expects the first
// attachment to match the ordinary triangle image.
TEST_F(VulkanDrawTest, PipelinesOfTwoTargetsDrawWithOneViewportAndScissor) {
  ColorTarget first = CreateColorTarget(kSize, kSize);
  ColorTarget second = CreateColorTarget(kSize, kSize);
  const RenderTexture* attachments[] = {first.texture.get(), second.texture.get()};
  RenderFramebufferDesc framebufferDesc;
  framebufferDesc.colorAttachments = attachments;
  framebufferDesc.colorAttachmentsCount = 2;
  auto framebuffer = device().createFramebuffer(framebufferDesc);

  const RenderInputSlot slot = {0, sizeof(Vertex), RenderInputSlotClassification::PER_VERTEX_DATA};
  const RenderInputElement elements[] = {{"POSITION", 0, 0, RenderFormat::R32G32_FLOAT, 0, 0},
                                         {"COLOR", 0, 1, RenderFormat::R32G32B32A32_FLOAT, 0, 8}};
  RenderGraphicsPipelineDesc desc;
  desc.pipelineLayout = layout_.get();
  desc.vertexShader = vertexShader_.get();
  desc.pixelShader = pixelShader_.get();
  desc.renderTargetFormat[0] = desc.renderTargetFormat[1] = RenderFormat::R8G8B8A8_UNORM;
  // The draw leaves the second attachment untouched, and only the first is read back.
  desc.renderTargetBlend[1].renderTargetWriteMask = 0;
  desc.renderTargetCount = 2;
  desc.inputSlots = &slot;
  desc.inputSlotsCount = 1;
  desc.inputElements = elements;
  desc.inputElementsCount = 2;
  auto pipeline = device().createGraphicsPipeline(desc);
  // Pairs the first texture with the framebuffer of both attachments so that RenderTriangle can be
  // used unchanged. Moving the owning pointer does not move the texture the framebuffer refers to.
  ColorTarget target{std::move(first.texture), std::move(framebuffer)};
  // RenderTriangle moves only target.texture to COLOR_WRITE. The second attachment needs its own
  // barrier before a render pass uses it.
  Run([&](RenderCommandList& list) {
    const RenderTextureBarrier toTarget[] = {{target.texture.get(), RenderTextureLayout::COLOR_WRITE},
                                             {second.texture.get(), RenderTextureLayout::COLOR_WRITE}};
    list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, toTarget, 2);
  });
  RenderTriangle(target, *pipeline, [](RenderCommandList& list) { list.drawInstanced(3, 1, 0, 0); });
  ExpectTriangleImage(ReadTexture(*target.texture));
}

}  // namespace
}  // namespace rhi
