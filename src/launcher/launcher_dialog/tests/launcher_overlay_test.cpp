// The launcher's setup page, the program's first screen without game data,
// drawn through the overlay drawer over a test picture on Mesa's CPU Vulkan
// driver.

#include <gtest/gtest.h>

#include <filesystem>

#include "overlay_gpu_fixture.h"
#include "src/launcher/launcher_dialog/launcher_dialog.h"
#include "src/launcher/launcher_dialog/launcher_font.h"
#include "src/pavik_engine/gpu/overlay/overlay_drawer/overlay_drawer.h"
#include "vulkan_fixture.h"
#include "xrt/ui/imgui_drawer.h"

namespace pavik::gpu::testing_support {
namespace {

namespace fs = std::filesystem;

TEST_F(OverlayGpuTest, LauncherSetupPageIsDrawnOverThePicture) {
  const fs::path folder = rhi::testing_support::TempPath("overlay_launcher");
  fs::create_directories(folder / "program");
  // Declared outside the inner block so that it outlives the ImGui drawer that draws through it.
  OverlayDrawer overlay;
  {
    xrt::ui::ImGuiDrawer imgui(nullptr, 0, [](ImFontAtlas* atlas) { orvane::launcher::LoadLauncherFont(atlas); });
    imgui.SetImmediateDrawer(&overlay);
    orvane::launcher::LauncherDialog::Env env;
    env.exe_dir = folder / "program";
    env.exe_path = env.exe_dir / "orvane";
    env.game_dir = folder / "assets";
    env.dlc_dir = folder / "dlc";
    env.version = "1.5.5";
    env.pavik_offered = true;
    orvane::launcher::LauncherDialog dialog(&imgui, std::move(env), orvane::launcher::LauncherDialog::kSetupMode);
    ASSERT_EQ(dialog.page(), orvane::launcher::LauncherPage::setup);
    xrt::ui::UIDrawContext context(nullptr, 640, 360);
    imgui.Draw(context);
    imgui.Draw(context);
    ASSERT_TRUE(overlay::HasWork());

    // Presented into a window twice the size the dialogs were laid out for.
    OffscreenTarget target = MakeTarget(1280, 720);
    // The picture below is plain white, so each pixel of another colour must come from the
    // launcher.
    const std::vector<Bgra> image = Present(target, {1, 1, 1, 1}, [&](rhi::RenderCommandList& list,
                                                                      rhi::RenderFramebuffer& framebuffer) {
      DrawOverlayFrameOn(video(), &list, &framebuffer, target.width, target.height);
    });
    size_t covered = 0;
    for (const Bgra& pixel : image) covered += !(pixel == Bgra{255, 255, 255, 255});
    // Of 1280 x 720 = 921600 pixels more than 92160 must have changed, which a few stray marks
    // would not reach.
    EXPECT_GT(covered, image.size() / 10);
    for (const OverlayDraw& draw : LatestOverlayFrame()->draws) {
      // Draws without a texture carry a null pointer and have nothing to check.
      if (draw.texture) {
        EXPECT_FALSE(draw.texture->failed);
      }
    }
    // Detaches the overlay while both drawers still exist; the dialog and then the ImGui drawer
    // are destroyed at the end of this block.
    imgui.SetImmediateDrawer(nullptr);
  }
  // The latest frame is reached through a free function and not through the drawer, so it is
  // dropped explicitly and does not stay behind for a later test.
  DropOverlayFrame();
  std::error_code error;
  fs::remove_all(folder, error);
}

}  // namespace
}  // namespace pavik::gpu::testing_support
