/*
 * Exercises the window search with real top-level windows of two registered classes, varying
 * visibility, owner and order of creation. SetUpTestSuite registers the classes and makes a probe
 * window; if the probe fails, the tests are skipped. Make records its windows for TearDown,
 * because one left open would be found by the search in the next test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "src/pavik_engine/gpu/backend/native_window/native_window.h"
#include "xrt/testkit/log_recorder.h"

namespace pavik::gpu {
namespace {

// Top-level windows of this process, of the class SDL's windows have and of
// another class.
class NativeWindowTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const wchar_t* name : {L"SDL_app", L"orvane_console"}) {
      WNDCLASSW windowClass = {};
      windowClass.lpfnWndProc = DefWindowProcW;
      windowClass.hInstance = GetModuleHandleW(nullptr);
      windowClass.lpszClassName = name;
      RegisterClassW(&windowClass);
    }
    // Under wine without an X server no window can be made.
    HWND probe = CreateWindowExW(0, L"orvane_console", L"probe", 0, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    windows_work_ = probe != nullptr;
    if (probe != nullptr) DestroyWindow(probe);
  }
  void SetUp() override {
    if (!windows_work_) GTEST_SKIP() << "no display for windows";
  }
  void TearDown() override {
    // Newest first, so that an owned window goes before its owner: destroying the owner takes its
    // owned windows with it and would leave a stale handle in the list.
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) DestroyWindow(*it);
  }
  HWND Make(const wchar_t* className, bool visible, int width = 200, int height = 100, HWND owner = nullptr) {
    // The size asked for is the client area's. AdjustWindowRect grows the rectangle by frame and
    // caption, so that GetClientRect reads back 320 x 200 for a window made with those numbers.
    RECT rect = {0, 0, width, height};
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowExW(0, className, L"orvane test", WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), 0,
                                  0, rect.right - rect.left, rect.bottom - rect.top, owner, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    EXPECT_NE(window, nullptr);
    windows_.push_back(window);
    return window;
  }

  static inline bool windows_work_ = false;
  std::vector<HWND> windows_;
  xrt::testkit::LogRecorder log_;
};

TEST_F(NativeWindowTest, WithoutAWindowThereIsNone) {
  rhi::RenderWindow window = nullptr;
  EXPECT_FALSE(GetNativeRenderWindow(window));
  EXPECT_EQ(window, nullptr);
  EXPECT_TRUE(log_.Contains("No game window yet"));
}

TEST_F(NativeWindowTest, TheSdlWindowWinsOverOtherWindowsInAnyOrder) {
  // Windows of the other class are made both before and after the game's, so that the result does
  // not rest on the order of the walk; the hidden one shows that the class name alone is not
  // enough.
  Make(L"orvane_console", true);
  Make(L"SDL_app", false);
  HWND game = Make(L"SDL_app", true, 320, 200);
  Make(L"orvane_console", true);
  rhi::RenderWindow window = nullptr;
  ASSERT_TRUE(GetNativeRenderWindow(window));
  EXPECT_EQ(window, game);
  int32_t width = 0;
  int32_t height = 0;
  ASSERT_TRUE(GetNativeRenderWindowSize(width, height));
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 200);
}

TEST_F(NativeWindowTest, WithoutAnSdlWindowAVisibleUnownedWindowIsTaken) {
  HWND owner = Make(L"orvane_console", true);
  // Has SDL's class and still must lose, since the owner is checked before the class name.
  Make(L"SDL_app", true, 100, 100, owner);  // owned: a dialog of the first
  Make(L"orvane_console", false);
  rhi::RenderWindow window = nullptr;
  ASSERT_TRUE(GetNativeRenderWindow(window));
  EXPECT_EQ(window, owner);
}

}  // namespace
}  // namespace pavik::gpu
