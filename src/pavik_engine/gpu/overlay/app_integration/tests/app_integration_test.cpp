// The renderer's start without a game window, and the overlay pump's tick:
// what it publishes for the runtime's dialogs, and when it drops the frame.

#include "src/pavik_engine/gpu/overlay/app_integration/app_integration.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/device_hooks.h"
#include "src/pavik_engine/gpu/overlay/app_integration/renderer_links.h"
#include "src/pavik_engine/gpu/overlay/overlay_drawer/overlay_drawer.h"
#include "src/pavik_engine/gpu/render/tests/shader_fixture.h"
#include "xrt/runtime/runtime.h"
#include "xrt/testkit/log_recorder.h"
#include "xrt/ui/headless_windowed_app_context.h"
#include "xrt/ui/imgui_dialog.h"
#include "xrt/ui/imgui_drawer.h"

namespace pavik::gpu {
namespace {

// The least that makes the drawer report an open dialog. It draws nothing itself, yet the drawer's
// pass over it still publishes a frame.
class EmptyDialog final : public xrt::ui::ImGuiDialog {
 public:
  using ImGuiDialog::ImGuiDialog;
  bool WithholdsInput() const override { return false; }

 protected:
  void OnDraw(ImGuiIO&) override {}
};

// An SDL window of SDL's window-less video driver stands for the game window.
class OverlayPumpTest : public testing::Test {
 protected:
  void SetUp() override {
    // Has to come before SDL_Init, which picks the video driver.
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "dummy");
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    drawer_.SetImmediateDrawer(&overlay_);
  }
  void TearDown() override {
    drawer_.SetImmediateDrawer(nullptr);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
    // The published frame lives outside the fixture and would otherwise be met by the next test.
    DropOverlayFrame();
  }
  void OpenWindow(int width, int height) {
    window_ = SDL_CreateWindow("orvane test", width, height, 0);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
  }
  // A frame published before the tick, which the tick has to replace or drop.
  void PublishStaleFrame() {
    // Begin and End with nothing between them publish an empty frame. Its 8 by 8 size differs from
    // the tests' 320 by 200 window, so the stale frame can't pass for a new one.
    xrt::ui::UIDrawContext context(nullptr, 8, 8);
    overlay_.Begin(context, 8, 8);
    overlay_.End();
    ASSERT_NE(LatestOverlayFrame(), nullptr);
  }
  ImGuiDrawerSource Source() {
    return [this] { return &drawer_; };
  }

  // Declared before drawer_, so it is destroyed after the drawer that points to it.
  OverlayDrawer overlay_;
  xrt::ui::ImGuiDrawer drawer_{nullptr, 0};
  SDL_Window* window_ = nullptr;
};

#if !defined(_WIN32)
// (On Windows the game window is found among the native windows, which SDL's
// window-less driver does not make.)
TEST_F(OverlayPumpTest, DialogsAreDrawnAtTheWindowsSize) {
  OpenWindow(320, 200);
  EmptyDialog dialog(&drawer_);
  PublishStaleFrame();
  const uint64_t serial = OverlayFrameSerial();
  OverlayPumpTick(Source());
  // One tick publishes exactly one frame. OverlayPumpTick compares this same serial before and
  // after drawing to tell whether anything was published.
  EXPECT_EQ(OverlayFrameSerial(), serial + 1);
  const auto frame = LatestOverlayFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->target_width, 320u);
  EXPECT_EQ(frame->target_height, 200u);
}
#endif

TEST_F(OverlayPumpTest, TheFrameIsDroppedWhenNothingIsDrawn) {
  struct Case {
    const char* what;
    bool window;
    bool dialog;
    bool immediate_drawer;
    bool null_source;
  };
  // The first three cases each fail one part of the tick's condition and take its else branch. In
  // the last the condition can hold, but without an immediate drawer no frame is published, so the
  // serial stays the same and the tick drops the stale frame.
  const Case cases[] = {
      {"no ImGui drawer", true, true, true, true},
      {"no dialog", true, false, true, false},
      {"no game window", false, true, true, false},
      {"the dialogs reach no End", true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.window) OpenWindow(320, 200);
    // Lives for one case only, so the dialog of the first case is gone when "no dialog" runs.
    std::unique_ptr<EmptyDialog> dialog;
    if (c.dialog) dialog = std::make_unique<EmptyDialog>(&drawer_);
    PublishStaleFrame();
    drawer_.SetImmediateDrawer(c.immediate_drawer ? &overlay_ : nullptr);
    OverlayPumpTick(c.null_source ? ImGuiDrawerSource([] { return nullptr; }) : Source());
    EXPECT_EQ(LatestOverlayFrame(), nullptr);
    drawer_.SetImmediateDrawer(&overlay_);
    if (window_) SDL_DestroyWindow(window_);
    // Cleared so that neither a following case without a window nor TearDown destroys the same
    // window twice.
    window_ = nullptr;
  }
}

TEST(StartRendererTest, WithoutAGameWindowNothingStarts) {
  xrt::testkit::LogRecorder log;
  xrt::ui::HeadlessWindowedAppContext app_context;
  int sources_asked = 0;
  // The source counts its calls: only a pump tick would ask it for the drawer, so the count shows
  // whether a pump ran.
  EXPECT_FALSE(StartRenderer(app_context, [&] {
    ++sources_asked;
    return nullptr;
  }));
  EXPECT_TRUE(log.Contains("Renderer initialisation failed"));
  // No pump: nothing is posted to the UI thread.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // A started pump posts its first tick at once, and the 50 ms wait spans three of its 16 ms
  // ticks. Running the queue here would execute such a tick and raise the count.
  app_context.ExecutePendingFunctionsFromUIThread(false);
  EXPECT_EQ(sources_asked, 0);
  // Stopping has to work after a failed start too, when the pump has no thread to join and the
  // hooks' link is already null.
  StopRenderer();
}

TEST(PipelineCacheKeyTest, NamesTheProgramsShadersAndItsSpirvPackage) {
  testing_support::TempFolder folder("pipeline_cache_key");
  testing_support::UsePackage(folder.Write("vulkan_spirv.bin", testing_support::PackageBytes({})));
  // Sets the source of the key's parts, which is all the key needs; no device is created.
  ConnectDeviceCreationLinks();
  const std::string key = drune::pavik_gpu::PipelineCacheKey();
  DisconnectRendererLinks();
  // The two zeros after "spirv" are the blob's compressed and decompressed sizes. The package's 16
  // hex digits may be any, and the bars are escaped because a bare one means "or" in a regex.
  EXPECT_TRUE(std::regex_match(key, std::regex(R"(pavik\|layout 7\|spirv 0 0\|entries 0\|package 0 [0-9A-F]{16})")))
      << key;
}

TEST(ResetStartStateTest, ClearsTheGpuPlugin) {
  xrt::RuntimeConfig config;
  config.gpu_plugin = "xenos";
  ResetStartState(config);
  EXPECT_TRUE(config.gpu_plugin.empty());
  EXPECT_EQ(config.graphics_system, nullptr);
}

}  // namespace
}  // namespace pavik::gpu
