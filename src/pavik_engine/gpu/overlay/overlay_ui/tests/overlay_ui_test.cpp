// The renderer's overlay started on a game window of SDL's window-less video
// driver: the tick thread's posts, input through the event watch, and a
// panel's frame drawn at present on Mesa's CPU Vulkan driver. The overlay is
// started once per process, so the tests share it and run in order.

#include "src/pavik_engine/gpu/overlay/overlay_ui/overlay_ui.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "overlay_gpu_fixture.h"

namespace pavik::gpu::overlay {
namespace {

using testing_support::Bgra;
using testing_support::OffscreenTarget;
using testing_support::PixelAt;

// What the tick thread hands to the UI thread, kept for the test to run.
class Poster {
 public:
  void Post(std::function<void()> call) {
    const std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  size_t Count() {
    const std::lock_guard lock(mutex_);
    return calls_.size();
  }
  void RunAll() {
    std::vector<std::function<void()>> calls;
    {
      const std::lock_guard lock(mutex_);
      calls.swap(calls_);
    }
    for (auto& call : calls) call();
  }
  bool WaitForCall() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Count() == 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> calls_;
};

// A red 32 x 32 window at (8, 8) that notes where ImGui saw the mouse.
class RedPanel final : public OverlayPanel {
 public:
  void Draw() override {
    mouse = ImGui::GetIO().MousePos;
    ImGui::SetNextWindowPos(ImVec2(8, 8));
    ImGui::SetNextWindowSize(ImVec2(32, 32));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(1, 0, 0, 1));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    ImGui::End();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
  }
  ImVec2 mouse{0, 0};
};

class OverlayUiTest : public testing_support::OverlayGpuTest {
 protected:
  static void SetUpTestSuite() {
    OverlayGpuTest::SetUpTestSuite();
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "dummy");
    if (SDL_Init(SDL_INIT_VIDEO)) window_ = SDL_CreateWindow("orvane test", 64, 64, 0);
  }
  static void TearDownTestSuite() {
    Stop();
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }
  void SetUp() override {
    OverlayGpuTest::SetUp();
    ASSERT_NE(window_, nullptr) << SDL_GetError();
  }

  static bool StartOverlay() {
    return Start([](std::function<void()> call) { poster_.Post(std::move(call)); });
  }

  static inline SDL_Window* window_ = nullptr;
  static inline Poster poster_;
};

TEST_F(OverlayUiTest, StartNeedsAPoster) { EXPECT_FALSE(Start({})); }

TEST_F(OverlayUiTest, APanelOfTheFirstTickIsDrawnAtEveryPresent) {
  // The overlay's first tick is the one that asks for the font texture: its
  // commands must already carry that texture's id.
  RedPanel panel;
  AddPanel(&panel);
  ASSERT_TRUE(StartOverlay());
  ASSERT_TRUE(poster_.WaitForCall());
  poster_.RunAll();
  RemovePanel(&panel);

  OffscreenTarget target = MakeTarget(64, 64);
  const auto present = [&] {
    return Present(target, {1, 1, 1, 1}, [&](rhi::RenderCommandList& list, rhi::RenderFramebuffer&) {
      DrawAtPresentOn(video(), &list, target.width, target.height);
    });
  };
  const std::vector<Bgra> first = present();
  const uint32_t slots = video().UsedTextureSlotCount();
  EXPECT_EQ(PixelAt(first, target, 20, 20), (Bgra{0, 0, 255, 255}));
  EXPECT_EQ(PixelAt(first, target, 4, 4), (Bgra{255, 255, 255, 255}));
  EXPECT_EQ(PixelAt(first, target, 50, 50), (Bgra{255, 255, 255, 255}));
  // The font texture is made once; a second present draws the same.
  EXPECT_EQ(present(), first);
  EXPECT_EQ(video().UsedTextureSlotCount(), slots);

  // The same frame is not drawn without a command list, nor into a
  // framebuffer of no size, whose viewport the device refuses.
  struct Case {
    const char* what;
    bool with_list;
    uint32_t width;
    uint32_t height;
  };
  const Case cases[] = {
      {"no command list", false, target.width, target.height},
      {"width 0", true, 0, target.height},
      {"height 0", true, target.width, 0},
  };
  for (const Case& c : cases) {
    const std::vector<Bgra> image =
        Present(target, {1, 1, 1, 1}, [&](rhi::RenderCommandList& list, rhi::RenderFramebuffer&) {
          DrawAtPresentOn(video(), c.with_list ? &list : nullptr, c.width, c.height);
        });
    EXPECT_EQ(PixelAt(image, target, 20, 20), (Bgra{255, 255, 255, 255})) << c.what;
  }
}

TEST_F(OverlayUiTest, TickThreadKeepsOneTickPending) {
  ASSERT_TRUE(StartOverlay());
  EXPECT_TRUE(StartOverlay());
  ASSERT_TRUE(poster_.WaitForCall());
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  EXPECT_EQ(poster_.Count(), 1u);
  poster_.RunAll();
  EXPECT_TRUE(poster_.WaitForCall());
  poster_.RunAll();
}

TEST_F(OverlayUiTest, WindowInputReachesThePanels) {
  RedPanel panel;
  AddPanel(&panel);
  SDL_Event motion{};
  motion.type = SDL_EVENT_MOUSE_MOTION;
  motion.motion.windowID = SDL_GetWindowID(window_);
  motion.motion.x = 20.0f;
  motion.motion.y = 30.0f;
  ASSERT_TRUE(SDL_PushEvent(&motion)) << SDL_GetError();
  Tick();
  RemovePanel(&panel);
  EXPECT_EQ(panel.mouse.x, 20.0f);
  EXPECT_EQ(panel.mouse.y, 30.0f);
}

TEST_F(OverlayUiTest, AProcessThatNeverStopsTheOverlayExitsCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (!StartOverlay()) std::_Exit(3);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(OverlayUiTest, StopEndsTheTicksAndStartDoesNotRestartThem) {
  Stop();
  poster_.RunAll();
  EXPECT_TRUE(StartOverlay());
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(poster_.Count(), 0u);
}

}  // namespace
}  // namespace pavik::gpu::overlay
