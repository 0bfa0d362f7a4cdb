/*
 * Draws through SDLRendererImmediateDrawer into a surface in memory and reads the pixels back, so
 * no display is needed. The fixture owns the surface and the software renderer on it; Paint
 * clears, draws one ImGui frame and presents, and Pixel reads the result. Further tests call the
 * immediate drawer directly with textures and batches it has to refuse.
 */
#include <SDL3/SDL_render.h>
#include <SDL3/SDL_surface.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>

#include "xrt/ui/imgui_dialog.h"
#include "xrt/ui/imgui_drawer.h"
#include "xrt/ui/sdl_renderer_immediate_drawer.h"

namespace xrt::ui {
namespace {

// A filled rectangle at a fixed place, drawn through ImGui.
class BoxDialog final : public ImGuiDialog {
 public:
  using ImGuiDialog::ImGuiDialog;
  bool WithholdsInput() const override { return false; }

 protected:
  void OnDraw(ImGuiIO&) override {
    // Opaque red over x 100 to 200 and y 50 to 150, so a test can expect exact values at a point
    // such as (150, 100).
    ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(100.0f, 50.0f), ImVec2(200.0f, 150.0f),
                                                  IM_COL32(255, 0, 0, 255));
    // Fixed on each frame, so the window covers x 300 to 500 and y 50 to 150 whatever ImGui would
    // have chosen.
    ImGui::SetNextWindowPos(ImVec2(300.0f, 50.0f), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(200.0f, 100.0f), ImGuiCond_Always);
    ImGui::Begin("Box");
    ImGui::TextUnformatted("Text in a window");
    ImGui::End();
  }
};

// Draws into memory with SDL's software renderer.
class SDLRendererDrawerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // RGBA32 puts the bytes in memory in the order red, green, blue, alpha on any byte order,
    // which Pixel relies on.
    surface_ = SDL_CreateSurface(kWidth, kHeight, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface_, nullptr) << SDL_GetError();
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(renderer_, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    // The renderer draws into the surface, so it goes first. The checks matter because TearDown
    // also runs when SetUp failed halfway.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_DestroySurface(surface_);
  }

  void Paint(ImGuiDrawer& drawer) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    UIDrawContext context(nullptr, kWidth, kHeight);
    drawer.Draw(context);
    // SDL queues its drawing commands; presenting carries them out, so the surface must not be
    // read before this.
    SDL_RenderPresent(renderer_);
  }
  SDL_Color Pixel(int x, int y) const {
    // A row may be padded, so rows are stepped by the pitch in bytes and not by width times 4.
    // Pixel(150, 100) reads at 100 * pitch + 600.
    const auto* row = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch;
    const uint8_t* pixel = row + x * 4;
    return SDL_Color{pixel[0], pixel[1], pixel[2], pixel[3]};
  }

  static constexpr int kWidth = 640;
  static constexpr int kHeight = 360;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

TEST_F(SDLRendererDrawerTest, DrawsImGuiFramesIntoTheRenderer) {
  // Declared outside the block so that it outlives the ImGui drawer that uses it.
  SDLRendererImmediateDrawer immediate(renderer_);
  {
    ImGuiDrawer drawer(nullptr, 64);
    drawer.SetImmediateDrawer(&immediate);
    BoxDialog dialog(&drawer);
    Paint(drawer);
    // The second frame clears the first, so the checks below also show that what the first frame
    // set up, such as the font texture, still works when used again.
    Paint(drawer);

    const SDL_Color inside = Pixel(150, 100);
    EXPECT_EQ(inside.r, 255);
    EXPECT_EQ(inside.g, 0);
    EXPECT_EQ(inside.b, 0);
    const SDL_Color outside = Pixel(50, 300);
    EXPECT_EQ(outside.r, 0);
    EXPECT_EQ(outside.g, 0);
    EXPECT_EQ(outside.b, 0);
    // The window's background, from the font atlas's white texel.
    const SDL_Color window = Pixel(400, 120);
    EXPECT_GT(window.r + window.g + window.b, 0);
    drawer.SetImmediateDrawer(nullptr);
  }
}

TEST_F(SDLRendererDrawerTest, RefusesATextureWithoutPixels) {
  SDLRendererImmediateDrawer immediate(renderer_);
  EXPECT_EQ(immediate.CreateTexture(4, 4, ImmediateTextureFilter::kLinear, false, nullptr),
            nullptr);
  // The data pointer isn't null here, so it is the zero width that has to be refused.
  EXPECT_EQ(immediate.CreateTexture(0, 4, ImmediateTextureFilter::kLinear, false,
                                    reinterpret_cast<const uint8_t*>("pixels")),
            nullptr);
  const uint8_t pixels[4 * 4 * 4] = {};
  auto texture = immediate.CreateTexture(4, 4, ImmediateTextureFilter::kNearest, false, pixels);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->width(), 4u);
  EXPECT_EQ(texture->height(), 4u);
}

TEST_F(SDLRendererDrawerTest, SkipsDrawsOutsideTheirBatch) {
  SDLRendererImmediateDrawer immediate(renderer_);
  const ImmediateVertex vertices[3] = {
      {10, 10, 0, 0, 0xFFFFFFFFu}, {100, 10, 0, 0, 0xFFFFFFFFu}, {10, 100, 0, 0, 0xFFFFFFFFu}};
  const uint16_t indices[3] = {0, 1, 7};  // the last one is past the vertices
  UIDrawContext context(nullptr, kWidth, kHeight);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  immediate.Begin(context, kWidth, kHeight);
  immediate.BeginDrawBatch(ImmediateDrawBatch{vertices, 3, indices, 3});
  ImmediateDraw draw;
  // Covers the indices 0, 1 and 7, while the batch has only vertices 0 to 2.
  draw.count = 3;
  immediate.Draw(draw);  // bad index
  // Starting at 2 with a count of 3 would read up to index 4 of an array of 3.
  draw.index_offset = 2;
  immediate.Draw(draw);  // past the indices
  immediate.EndDrawBatch();
  immediate.End();
  SDL_RenderPresent(renderer_);
  // (20, 20) lies inside the triangle that the three white vertices span, so black here means
  // neither draw left a mark.
  EXPECT_EQ(Pixel(20, 20).r, 0);
}

}  // namespace
}  // namespace xrt::ui
