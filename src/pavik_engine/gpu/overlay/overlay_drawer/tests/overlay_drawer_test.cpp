// What the overlay drawer records from the runtime's drawing and publishes,
// without a GPU.

#include "src/pavik_engine/gpu/overlay/overlay_drawer/overlay_drawer.h"

#include <gtest/gtest.h>

#include <vector>

#include "src/pavik_engine/gpu/overlay/overlay_drawer/overlay_pipeline.h"
#include "xrt/ui/presenter.h"

namespace pavik::gpu {
namespace {

using xrt::ui::ImmediateDraw;
using xrt::ui::ImmediateDrawBatch;
using xrt::ui::ImmediatePrimitiveType;
using xrt::ui::ImmediateTextureFilter;
using xrt::ui::ImmediateVertex;

// Drives one OverlayDrawer the way the runtime would and reads the result back as a published
// frame. A drawing test calls BeginFrame, hands over batches, draws, then ends the frame and looks
// at LatestOverlayFrame. The fixture owns the context and the vertex and index arrays that the
// current batch points into. The latest frame and its serial are reached through free functions
// rather than through the drawer, so they are state shared between tests.
class OverlayDrawerTest : public testing::Test {
 protected:
  // Clears the shared latest frame, so a test that expects none cannot pick up the one published
  // before it.
  void TearDown() override { DropOverlayFrame(); }

  void BeginFrame(uint32_t width = 1280, uint32_t height = 720) {
    context_ = std::make_unique<xrt::ui::UIDrawContext>(nullptr, width, height);
    drawer_.Begin(*context_, static_cast<float>(width), static_cast<float>(height));
  }
  // A batch of `vertex_count` vertices and the given indices.
  void Batch(uint32_t vertex_count, std::vector<uint16_t> indices) {
    // Refilling the arrays ends the validity of pointers an earlier Batch handed over; a frame
    // with two batches therefore also checks that the drawer does not rely on them later.
    vertices_.assign(vertex_count, ImmediateVertex{});
    indices_ = std::move(indices);
    ImmediateDrawBatch batch;
    // data() of an empty vector may be non-null, so null is passed explicitly. An empty index list
    // stands for a draw straight from the vertices.
    batch.vertices = vertices_.empty() ? nullptr : vertices_.data();
    batch.vertex_count = vertex_count;
    batch.indices = indices_.empty() ? nullptr : indices_.data();
    batch.index_count = static_cast<uint32_t>(indices_.size());
    drawer_.BeginDrawBatch(batch);
  }
  // The count is in elements, not triangles: with six indices, Triangles(6) draws two triangles
  // and Triangles(3, 3) only the second.
  static ImmediateDraw Triangles(uint32_t count, uint32_t index_offset = 0, uint32_t base_vertex = 0) {
    ImmediateDraw draw;
    draw.primitive_type = ImmediatePrimitiveType::kTriangles;
    draw.count = count;
    draw.index_offset = index_offset;
    draw.base_vertex = base_vertex;
    return draw;
  }
  // Closes the frame before counting. A result of 0 does not tell an empty frame from no frame at
  // all.
  size_t PublishedDraws() {
    drawer_.End();
    const auto frame = LatestOverlayFrame();
    return frame ? frame->draws.size() : 0;
  }

  OverlayDrawer drawer_;
  std::unique_ptr<xrt::ui::UIDrawContext> context_;
  std::vector<ImmediateVertex> vertices_;
  std::vector<uint16_t> indices_;
};

TEST_F(OverlayDrawerTest, CreateTextureNeedsSizeAndPixels) {
  const std::vector<uint8_t> pixels(2 * 3 * 4, 0x7F);
  EXPECT_EQ(drawer_.CreateTexture(0, 3, ImmediateTextureFilter::kLinear, false, pixels.data()), nullptr);
  EXPECT_EQ(drawer_.CreateTexture(2, 0, ImmediateTextureFilter::kLinear, false, pixels.data()), nullptr);
  EXPECT_EQ(drawer_.CreateTexture(2, 3, ImmediateTextureFilter::kLinear, false, nullptr), nullptr);

  const auto linear = drawer_.CreateTexture(2, 3, ImmediateTextureFilter::kLinear, false, pixels.data());
  const auto nearest = drawer_.CreateTexture(2, 3, ImmediateTextureFilter::kNearest, false, pixels.data());
  // Fatal checks, because both pointers are dereferenced below.
  ASSERT_NE(linear, nullptr);
  ASSERT_NE(nearest, nullptr);
  const auto& data = static_cast<OverlayTexture&>(*linear).data();
  EXPECT_EQ(linear->width(), 2u);
  EXPECT_EQ(linear->height(), 3u);
  EXPECT_EQ(data->pixels, pixels);
  EXPECT_EQ(data->sampler_index, kLinearClampSamplerSlot);
  // The two textures differ only in the filter argument, so a differing sampler slot must come
  // from it.
  EXPECT_EQ(static_cast<OverlayTexture&>(*nearest).data()->sampler_index, kPointClampSamplerSlot);
}

TEST(OverlayTextureSizeTest, ImageBytesDoNotWrap) {
  EXPECT_EQ(Rgba8Bytes(2, 3), 24u);
  // 65536 x 65536 x 4 is 0 in 32 bits.
  EXPECT_EQ(Rgba8Bytes(65536, 65536), uint64_t{1} << 34);
  // 0x10000000 x 16 is already 2^32 texels, so the product has to be 64 bits wide before the
  // factor 4 is applied.
  EXPECT_EQ(Rgba8Bytes(0x10000000u, 16), uint64_t{1} << 34);
}

// A draw is recorded on its element count and its batch's vertices alone;
// its index and vertex range is the runtime's drawer's to keep.
TEST_F(OverlayDrawerTest, DrawsAreRecordedByCountAndBatchVertices) {
  struct Case {
    const char* what;
    uint32_t vertex_count;
    std::vector<uint16_t> indices;
    ImmediateDraw draw;
    bool recorded;
  };
  // Out-of-range rows are expected to be recorded: Triangles(6, 3) on six indices covers 3 to 8,
  // three past the end. With offset 0xFFFFFFFF and count 3 the end wraps to 2 in 32 bits, which
  // would look in range.
  const Case cases[] = {
      {"indexed, whole batch", 4, {0, 1, 2, 2, 1, 3}, Triangles(6), true},
      {"indexed, second triangle", 4, {0, 1, 2, 2, 1, 3}, Triangles(3, 3), true},
      {"indexed, base vertex keeps indices inside", 5, {0, 1, 2, 2, 1, 3}, Triangles(6, 0, 1), true},
      {"no elements", 4, {0, 1, 2}, Triangles(0), false},
      {"batch without vertices", 0, {0, 1, 2}, Triangles(3), false},
      {"index range past the batch", 4, {0, 1, 2, 2, 1, 3}, Triangles(6, 3), true},
      {"index range wrapping", 4, {0, 1, 2}, Triangles(3, 0xFFFFFFFFu), true},
      {"index past the vertices", 3, {0, 1, 3}, Triangles(3), true},
      {"base vertex pushes an index out", 4, {0, 1, 3}, Triangles(3, 0, 1), true},
      {"base vertex wrapping", 4, {0, 1, 2}, Triangles(3, 0, 0xFFFFFFFFu), true},
      {"vertices, whole batch", 6, {}, Triangles(6), true},
      {"vertices past the batch", 6, {}, Triangles(6, 0, 1), true},
      {"vertices wrapping", 6, {}, Triangles(3, 0, 0xFFFFFFFEu), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A frame of its own for each row, so the count cannot include the draw of the row before.
    BeginFrame();
    Batch(c.vertex_count, c.indices);
    drawer_.Draw(c.draw);
    EXPECT_EQ(PublishedDraws(), c.recorded ? 1u : 0u);
  }
}

TEST_F(OverlayDrawerTest, DrawBeforeAnyBatchRecordsNothing) {
  BeginFrame();
  drawer_.Draw(Triangles(3));
  EXPECT_EQ(PublishedDraws(), 0u);
}

TEST_F(OverlayDrawerTest, RecordsBatchesDrawsAndScissors) {
  BeginFrame(1280, 720);
  // This batch is never drawn; it makes the second one start at non-zero offsets.
  Batch(3, {0, 1, 2});
  Batch(4, {0, 1, 2, 2, 1, 3});
  ImmediateDraw lines = Triangles(6);
  lines.primitive_type = ImmediatePrimitiveType::kLines;
  lines.scissor = true;
  // The fractional edges show the rounding direction: left 10.5 goes down to 10 and right 100.2 up
  // to 101, so the rectangle grows outwards and cuts off no partly covered pixel.
  lines.scissor_left = 10.5f;
  lines.scissor_top = 20.0f;
  lines.scissor_right = 100.2f;
  lines.scissor_bottom = 30.0f;
  drawer_.Draw(lines);
  drawer_.End();

  const auto frame = LatestOverlayFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->target_width, 1280u);
  EXPECT_EQ(frame->target_height, 720u);
  // Scale and translate take pixels to clip space with y turned over: x = 1280 gives 2 - 1 = 1, y
  // = 0 gives 1 and y = 720 gives -2 + 1 = -1.
  EXPECT_FLOAT_EQ(frame->scale[0], 2.0f / 1280.0f);
  EXPECT_FLOAT_EQ(frame->scale[1], -2.0f / 720.0f);
  EXPECT_EQ(frame->translate[0], -1.0f);
  EXPECT_EQ(frame->translate[1], 1.0f);
  ASSERT_EQ(frame->batches.size(), 2u);
  EXPECT_EQ(frame->batches[1].first_vertex, 3u);
  EXPECT_EQ(frame->batches[1].vertex_count, 4u);
  EXPECT_EQ(frame->batches[1].first_index, 3u);
  EXPECT_EQ(frame->batches[1].index_count, 6u);
  EXPECT_EQ(frame->vertices.size(), 7u);
  EXPECT_EQ(frame->indices.size(), 9u);
  ASSERT_EQ(frame->draws.size(), 1u);
  const OverlayDraw& draw = frame->draws[0];
  // A draw belongs to the batch begun last before it, here index 1.
  EXPECT_EQ(draw.batch, 1u);
  EXPECT_TRUE(draw.lines);
  EXPECT_EQ(draw.scissor.left, 10);
  EXPECT_EQ(draw.scissor.top, 20);
  EXPECT_EQ(draw.scissor.right, 101);
  EXPECT_EQ(draw.scissor.bottom, 30);
  EXPECT_TRUE(overlay::HasWork());
}

TEST_F(OverlayDrawerTest, EndPublishesAndCounts) {
  // Earlier tests in the process may have advanced the serial, so only the difference is checked.
  const uint64_t serial = OverlayFrameSerial();
  BeginFrame();
  Batch(3, {0, 1, 2});
  drawer_.Draw(Triangles(3));
  drawer_.End();
  EXPECT_EQ(OverlayFrameSerial(), serial + 1);
  EXPECT_TRUE(overlay::HasWork());

  // End without Begin publishes no frame, and still counts.
  drawer_.End();
  EXPECT_EQ(OverlayFrameSerial(), serial + 2);
  // The second End also takes away the frame published above instead of leaving it as the latest.
  EXPECT_EQ(LatestOverlayFrame(), nullptr);
  EXPECT_FALSE(overlay::HasWork());
}

TEST_F(OverlayDrawerTest, PublishedFrameOutlivesItsReplacementWhileHeld) {
  BeginFrame();
  Batch(3, {0, 1, 2});
  drawer_.Draw(Triangles(3));
  drawer_.End();
  const auto held = LatestOverlayFrame();
  // Dropping affects later calls of LatestOverlayFrame only; a reader that already holds the frame
  // can go on using it.
  DropOverlayFrame();
  EXPECT_EQ(LatestOverlayFrame(), nullptr);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->draws.size(), 1u);
}

TEST_F(OverlayDrawerTest, DestroyingTheDrawerDropsItsFrames) {
  {
    // A local drawer, so that its destructor runs inside the test. The context is declared after
    // it and is therefore destroyed first.
    OverlayDrawer drawer;
    xrt::ui::UIDrawContext context(nullptr, 64, 64);
    drawer.Begin(context, 64, 64);
    drawer.End();
    // Leaves a second frame open, so the drawer is destroyed with one frame published and one
    // unfinished.
    drawer.Begin(context, 64, 64);
  }
  EXPECT_EQ(LatestOverlayFrame(), nullptr);
}

}  // namespace
}  // namespace pavik::gpu
