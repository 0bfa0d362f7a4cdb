/*
 * Runs the SDL window search against real windows on an X11 display: which window is picked, what
 * size is reported, and what happens with no window or a closed one. Windows are recorded in
 * windows_ so that TearDown can destroy them, since one left over would be found by the next test.
 * Without DISPLAY the tests are skipped.
 */
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "src/pavik_engine/gpu/backend/native_window/native_window.h"
#include "xrt/testkit/log_recorder.h"

namespace pavik::gpu {
namespace {

// SDL windows on the X server of the test's display; SDL's video is started
// once for the suite.
class NativeWindowTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (std::getenv("DISPLAY") == nullptr) return;
    // The hint has to precede SDL_Init, which picks the driver; the tests compare X11 window
    // numbers.
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "x11");
    video_ = SDL_Init(SDL_INIT_VIDEO);
  }
  static void TearDownTestSuite() {
    if (video_) SDL_Quit();
  }
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    ASSERT_TRUE(video_) << SDL_GetError();
  }
  void TearDown() override {
    // Newest first, so that a popup goes before its parent: SDL destroys a window's children along
    // with it, which would leave the popup's pointer stale in the list.
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) SDL_DestroyWindow(*it);
  }
  SDL_Window* Make(int width, int height, SDL_WindowFlags flags = 0) {
    SDL_Window* window = SDL_CreateWindow("orvane test", width, height, flags);
    EXPECT_NE(window, nullptr) << SDL_GetError();
    windows_.push_back(window);
    return window;
  }
  static unsigned long X11Window(SDL_Window* window) {
    return static_cast<unsigned long>(
        SDL_GetNumberProperty(SDL_GetWindowProperties(window), SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0));
  }

  static inline bool video_ = false;
  std::vector<SDL_Window*> windows_;
  xrt::testkit::LogRecorder log_;
};

TEST_F(NativeWindowTest, WithoutAWindowThereIsNoneAndTheSizeIsLeftAlone) {
  rhi::RenderWindow window;
  EXPECT_FALSE(GetNativeRenderWindow(window));
  EXPECT_TRUE(log_.Contains("No game window yet"));
  int32_t width = 7;
  int32_t height = 9;
  EXPECT_FALSE(GetNativeRenderWindowSize(width, height));
  EXPECT_EQ(width, 7);
  EXPECT_EQ(height, 9);
}

TEST_F(NativeWindowTest, HiddenWindowsAndPopupsAreSkipped) {
  Make(64, 48, SDL_WINDOW_HIDDEN);
  SDL_Window* game = Make(320, 200);
  SDL_Window* popup = SDL_CreatePopupWindow(game, 4, 4, 32, 32, SDL_WINDOW_TOOLTIP);
  // A null popup is tolerated: the test then still covers the hidden window.
  if (popup != nullptr) windows_.push_back(popup);

  rhi::RenderWindow window;
  ASSERT_TRUE(GetNativeRenderWindow(window));
  EXPECT_EQ(window.x11Window, X11Window(game));
  EXPECT_NE(window.x11Display, nullptr);
  int32_t width = 0;
  int32_t height = 0;
  ASSERT_TRUE(GetNativeRenderWindowSize(width, height));
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 200);
  ASSERT_TRUE(window.clientSize);
  uint32_t clientWidth = 0;
  uint32_t clientHeight = 0;
  window.clientSize(clientWidth, clientHeight);
  EXPECT_EQ(clientWidth, 320u);
  EXPECT_EQ(clientHeight, 200u);
}

TEST_F(NativeWindowTest, AClosedWindowReadsAsNoSize) {
  SDL_Window* game = Make(100, 80);
  rhi::RenderWindow window;
  ASSERT_TRUE(GetNativeRenderWindow(window));
  SDL_DestroyWindow(game);
  // The window is already gone; left in the list, it would be destroyed a second time by TearDown.
  windows_.clear();
  // Starting from 1 shows that the callback itself writes the zeros.
  uint32_t width = 1;
  uint32_t height = 1;
  window.clientSize(width, height);
  EXPECT_EQ(width, 0u);
  EXPECT_EQ(height, 0u);
}

}  // namespace
}  // namespace pavik::gpu
