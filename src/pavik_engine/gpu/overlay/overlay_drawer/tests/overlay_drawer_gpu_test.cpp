// The overlay drawer's frames drawn over a test picture on Mesa's CPU Vulkan
// driver and read back.

#include <gtest/gtest.h>
#include <imgui.h>

#include <vector>

#include "overlay_gpu_fixture.h"
#include "src/pavik_engine/gpu/overlay/overlay_drawer/overlay_drawer.h"
#include "xrt/ui/imgui_dialog.h"
#include "xrt/ui/imgui_drawer.h"
#include "xrt/ui/presenter.h"

namespace pavik::gpu::testing_support {
namespace {

using xrt::ui::ImmediateDraw;
using xrt::ui::ImmediateDrawBatch;
using xrt::ui::ImmediatePrimitiveType;
using xrt::ui::ImmediateVertex;

// The test picture: white, so that opaque overlay pixels come out as they
// are drawn.
constexpr rhi::RenderColor kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Bgra kWhitePixel{255, 255, 255, 255};

// Red sits in the lowest byte, so on a little-endian machine the bytes lie in memory as R, G, B,
// A, the order the vertex colour format reads. Rgba(255, 0, 0, 128) is 0x800000FF.
uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return uint32_t{r} | uint32_t{g} << 8 | uint32_t{b} << 16 | uint32_t{a} << 24;
}

// Each test records a frame through `drawer_`, draws it into an offscreen target and compares the
// pixels read back. Colours go in as RGBA and come back as BGRA, so red is expected as {0, 0, 255,
// 255}.
class OverlayDrawerGpuTest : public OverlayGpuTest {
 protected:
  void TearDown() override {
    // The published frame is process-wide. Dropping it before the base teardown lets go of its
    // texture references first and leaves nothing for the next test to draw.
    DropOverlayFrame();
    OverlayGpuTest::TearDown();
  }

  // Records one frame of a `size` x `size` target: quads (x0, y0, x1, y1 in
  // the coordinate space, colour), each its own draw, with an optional
  // scissor and texture.
  struct Quad {
    float x0, y0, x1, y1;
    uint32_t color;
    bool scissor = false;
    float scissor_rect[4] = {0, 0, 0, 0};
    xrt::ui::ImmediateTexture* texture = nullptr;
  };
  // All quads share a single batch, and each draw picks its own six indices out of it through
  // `index_offset`. Coordinate space and render target have the same size, so one unit is one
  // target pixel.
  void RecordQuads(uint32_t size, const std::vector<Quad>& quads) {
    xrt::ui::UIDrawContext context(nullptr, size, size);
    drawer_.Begin(context, static_cast<float>(size), static_cast<float>(size));
    std::vector<ImmediateVertex> vertices;
    std::vector<uint16_t> indices;
    for (const Quad& quad : quads) {
      const auto first = static_cast<uint16_t>(vertices.size());
      vertices.push_back({quad.x0, quad.y0, 0.0f, 0.0f, quad.color});
      vertices.push_back({quad.x1, quad.y0, 1.0f, 0.0f, quad.color});
      vertices.push_back({quad.x0, quad.y1, 0.0f, 1.0f, quad.color});
      vertices.push_back({quad.x1, quad.y1, 1.0f, 1.0f, quad.color});
      // Two triangles, 0-1-2 and 2-1-3, share the diagonal from top right to bottom left. The
      // second quad starts at vertex 4 and so gets 4, 5, 6, 6, 5, 7.
      for (uint16_t corner : {0, 1, 2, 2, 1, 3}) indices.push_back(static_cast<uint16_t>(first + corner));
    }
    // The local vectors may die when this function returns, because the drawer copies the batch.
    drawer_.BeginDrawBatch({vertices.data(), static_cast<uint32_t>(vertices.size()), indices.data(),
                            static_cast<uint32_t>(indices.size())});
    for (size_t i = 0; i < quads.size(); ++i) {
      ImmediateDraw draw;
      draw.count = 6;
      draw.index_offset = static_cast<uint32_t>(i * 6);
      draw.texture = quads[i].texture;
      draw.scissor = quads[i].scissor;
      draw.scissor_left = quads[i].scissor_rect[0];
      draw.scissor_top = quads[i].scissor_rect[1];
      draw.scissor_right = quads[i].scissor_rect[2];
      draw.scissor_bottom = quads[i].scissor_rect[3];
      drawer_.Draw(draw);
    }
    drawer_.EndDrawBatch();
    drawer_.End();
  }

  // Can be called repeatedly for one recorded frame, since drawing does not use the frame up. The
  // target's size may differ from the recorded one, which is how the scaling tests work.
  std::vector<Bgra> PresentOverlay(OffscreenTarget& target, rhi::RenderColor picture = kWhite) {
    return Present(target, picture, [&](rhi::RenderCommandList& list, rhi::RenderFramebuffer& framebuffer) {
      DrawOverlayFrameOn(video(), &list, &framebuffer, target.width, target.height);
    });
  }

  OverlayDrawer drawer_;
};

// A borderless window filled with opaque red, with a line of text.
class RedPanel final : public xrt::ui::ImGuiDialog {
 public:
  using ImGuiDialog::ImGuiDialog;
  bool WithholdsInput() const override { return false; }

 protected:
  void OnDraw(ImGuiIO&) override {
    ImGui::SetNextWindowPos(ImVec2(16, 16));
    ImGui::SetNextWindowSize(ImVec2(96, 64));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(1, 0, 0, 1));
    // Rounded corners or a border would mix other colours into the panel; without them it is plain
    // red wherever there is no text.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin("red", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    ImGui::TextUnformatted("Orvane");
    ImGui::End();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
  }
};

TEST_F(OverlayDrawerGpuTest, ImGuiFrameIsDrawnOverThePicture) {
  xrt::ui::ImGuiDrawer imgui(nullptr, 0);
  imgui.SetImmediateDrawer(&drawer_);
  RedPanel panel(&imgui);
  xrt::ui::UIDrawContext context(nullptr, 128, 128);
  imgui.Draw(context);
  ASSERT_TRUE(overlay::HasWork());

  OffscreenTarget target = MakeTarget(128, 128);
  const std::vector<Bgra> image = PresentOverlay(target);
  EXPECT_EQ(PixelAt(image, target, 4, 4), kWhitePixel);
  EXPECT_EQ(PixelAt(image, target, 120, 120), kWhitePixel);
  // The panel spans x 16 to 112 and y 16 to 80, so this point lies inside it, near the bottom
  // right corner and away from the text at the top left. The two points before it lie outside.
  EXPECT_EQ(PixelAt(image, target, 100, 70), (Bgra{0, 0, 255, 255}));
  // The text's draws sample the font texture, made on the GPU at this present.
  const auto frame = LatestOverlayFrame();
  ASSERT_NE(frame, nullptr);
  // Guards the loop: without a textured draw its expectations would never run, and the test would
  // pass without checking a texture.
  size_t textured = 0;
  for (const OverlayDraw& draw : frame->draws) {
    if (!draw.texture) continue;
    ++textured;
    EXPECT_FALSE(draw.texture->failed);
    EXPECT_NE(draw.texture->slot, kNoTextureSlot);
  }
  EXPECT_GT(textured, 0u);
  imgui.SetImmediateDrawer(nullptr);
}

// A 64-pixel frame on a 128-pixel target has factor 2, so the scissor 8 to 24 becomes 16 to 48;
// the added 0.5 on the far edge is truncated away. The quad covers the whole target, so the
// scissor alone decides which pixels turn green.
TEST_F(OverlayDrawerGpuTest, ScissorsScaleWithTheFramebuffer) {
  Quad quad{0, 0, 64, 64, Rgba(0, 255, 0, 255)};
  quad.scissor = true;
  const float rect[4] = {8, 8, 24, 24};
  std::copy(rect, rect + 4, quad.scissor_rect);
  RecordQuads(64, {quad});

  OffscreenTarget target = MakeTarget(128, 128);
  const std::vector<Bgra> image = PresentOverlay(target);
  const Bgra green{0, 255, 0, 255};
  for (uint32_t y = 0; y < 128; ++y) {
    for (uint32_t x = 0; x < 128; ++x) {
      const bool inside = x >= 16 && x < 48 && y >= 16 && y < 48;
      ASSERT_EQ(PixelAt(image, target, x, y), inside ? green : kWhitePixel) << x << ", " << y;
    }
  }
}

// From 64 pixels down to 2 the factor is 1/32. The left edge gives trunc(0.25) = 0 and the right
// edge trunc(0.28125 + 0.5) = 0, so the rectangle is empty and all four pixels keep the picture.
TEST_F(OverlayDrawerGpuTest, ScissorEmptyAfterScalingSkipsTheDraw) {
  Quad quad{0, 0, 64, 64, Rgba(0, 255, 0, 255)};
  quad.scissor = true;
  const float rect[4] = {8, 8, 9, 9};
  std::copy(rect, rect + 4, quad.scissor_rect);
  RecordQuads(64, {quad});
  OffscreenTarget target = MakeTarget(2, 2);
  const std::vector<Bgra> image = PresentOverlay(target);
  EXPECT_EQ(image, std::vector<Bgra>(4, kWhitePixel));
}

// Puts both cases in one frame: the left quad must show its vertex colour unchanged through the
// white texel, and the right one, with white vertices, must show its texel. The distinct channel
// values would expose swapped red and blue.
TEST_F(OverlayDrawerGpuTest, UntexturedDrawsUseTheWhiteTexture) {
  const std::vector<uint8_t> texel = {128, 64, 255, 255};
  auto texture = drawer_.CreateTexture(1, 1, xrt::ui::ImmediateTextureFilter::kNearest, false, texel.data());
  Quad plain{0, 0, 32, 64, Rgba(10, 200, 30, 255)};
  Quad textured{32, 0, 64, 64, Rgba(255, 255, 255, 255)};
  textured.texture = texture.get();
  RecordQuads(64, {plain, textured});

  OffscreenTarget target = MakeTarget(64, 64);
  const std::vector<Bgra> image = PresentOverlay(target);
  EXPECT_EQ(PixelAt(image, target, 10, 10), (Bgra{30, 200, 10, 255}));
  EXPECT_EQ(PixelAt(image, target, 50, 10), (Bgra{255, 64, 128, 255}));
}

// The first present frees the CPU pixels, so the later ones can only match by sampling the texture
// already made. An unchanged slot count shows that no second one was created.
TEST_F(OverlayDrawerGpuTest, StalledRepresentsDrawTheSameFrameAgain) {
  const std::vector<uint8_t> texel = {0, 0, 0, 255};
  auto texture = drawer_.CreateTexture(1, 1, xrt::ui::ImmediateTextureFilter::kLinear, false, texel.data());
  Quad quad{8, 8, 40, 40, Rgba(255, 255, 255, 255)};
  quad.texture = texture.get();
  RecordQuads(64, {quad});
  const auto& data = static_cast<OverlayTexture&>(*texture).data();

  OffscreenTarget target = MakeTarget(64, 64);
  const std::vector<Bgra> first = PresentOverlay(target);
  // Counted after the first present, when the white texture and the quad's own texture already
  // hold their slots.
  const uint32_t slots = video().UsedTextureSlotCount();
  EXPECT_TRUE(data->pixels.empty());
  EXPECT_NE(data->slot, kNoTextureSlot);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(PresentOverlay(target), first);
    EXPECT_EQ(video().UsedTextureSlotCount(), slots);
  }
  EXPECT_EQ(PixelAt(first, target, 20, 20), (Bgra{0, 0, 0, 255}));
  EXPECT_EQ(PixelAt(first, target, 50, 50), kWhitePixel);
}

// Also covers batches without indices, which take the non-indexed draw call.
TEST_F(OverlayDrawerGpuTest, LinePrimitivesDrawLines) {
  xrt::ui::UIDrawContext context(nullptr, 64, 64);
  drawer_.Begin(context, 64, 64);
  const uint32_t red = Rgba(255, 0, 0, 255);
  // 10.5 is the centre of pixel row 10, so the line falls squarely on that row; rows 8 and 12 must
  // stay white.
  const ImmediateVertex line[2] = {{0.0f, 10.5f, 0, 0, red}, {64.0f, 10.5f, 0, 0, red}};
  drawer_.BeginDrawBatch({line, 2, nullptr, 0});
  ImmediateDraw draw;
  draw.primitive_type = ImmediatePrimitiveType::kLines;
  draw.count = 2;
  drawer_.Draw(draw);
  drawer_.EndDrawBatch();
  drawer_.End();

  OffscreenTarget target = MakeTarget(64, 64);
  const std::vector<Bgra> image = PresentOverlay(target);
  EXPECT_EQ(PixelAt(image, target, 32, 10), (Bgra{0, 0, 255, 255}));
  EXPECT_EQ(PixelAt(image, target, 32, 12), kWhitePixel);
  EXPECT_EQ(PixelAt(image, target, 32, 8), kWhitePixel);
}

TEST_F(OverlayDrawerGpuTest, TranslucentPixelsBlendOverThePicture) {
  // Alpha 128 is just over one half, so both the red quad and the blue picture must show in the
  // result.
  RecordQuads(8, {{0, 0, 8, 8, Rgba(255, 0, 0, 128)}});
  OffscreenTarget target = MakeTarget(8, 8);
  const std::vector<Bgra> image = PresentOverlay(target, {0.0f, 0.0f, 1.0f, 1.0f});
  // Colour: red x 128/255 + blue x (1 - 128/255); alpha: 128/255 + 1 x (1 - 128/255).
  const Bgra pixel = PixelAt(image, target, 4, 4);
  // The tolerance of 1 allows for rounding in the blend. Alpha is expected exactly, because its
  // two terms add up to 1.
  EXPECT_NEAR(pixel.r, 128, 1);
  EXPECT_EQ(pixel.g, 0);
  EXPECT_NEAR(pixel.b, 127, 1);
  EXPECT_EQ(pixel.a, 255);
}

// With nothing published, the draw call returns before it records anything, so all 8 x 8 = 64
// pixels keep the picture's white.
TEST_F(OverlayDrawerGpuTest, NothingIsDrawnWithoutAFrame) {
  OffscreenTarget target = MakeTarget(8, 8);
  EXPECT_EQ(PresentOverlay(target), std::vector<Bgra>(64, kWhitePixel));
}

}  // namespace
}  // namespace pavik::gpu::testing_support
