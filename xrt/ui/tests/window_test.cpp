/*
 * Runs real SDL windows and the UI thread's message loop, and skips where SDL has no display. The
 * fixture makes the context first and then a window that is not yet open; tests open it, push SDL
 * events or queue deferred calls, and let RunQueued turn the loop until they are handled.
 * Listeners, dialogs and drawers are mostly locals of a test, so they are detached before they go
 * out of scope, ahead of the fixture's window.
 */
#include "xrt/ui/window.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_video.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "xrt/ui/imgui_dialog.h"
#include "xrt/ui/imgui_drawer.h"
#include "xrt/ui/key_bindings.h"
#include "xrt/ui/sdl_renderer_presenter.h"
#include "xrt/ui/sdl_windowed_app_context.h"

namespace xrt::ui {
namespace {

// What a window told its listener, in order.
class RecordingListener final : public WindowListener {
 public:
  void OnOpened(Window&) override { events.push_back("opened"); }
  void OnClosing(Window&) override { events.push_back("closing"); }
  void OnClosed(Window&) override { events.push_back("closed"); }
  bool OnCloseRequested(Window&) override {
    events.push_back("close requested");
    // The answer decides whether the close goes ahead; with false, neither "closing" nor "closed"
    // may follow.
    return allow_close;
  }
  bool allow_close = true;
  std::vector<std::string> events;
};

// Hands key presses to the bindings as the application does.
class BindingListener final : public WindowInputListener {
 public:
  bool OnKeyDown(Window&, const KeyEvent& event) override { return ProcessKeyEvent(event); }
};

// SDL's video stays up for the whole run, so that each test's context does
// not connect to the display anew.
class SDLVideoEnvironment final : public ::testing::Environment {
 public:
  // SDL counts the starts of a subsystem, so while this one is held, a context that quits video
  // doesn't shut it down. The result is kept so that TearDown gives back only a start that worked.
  void SetUp() override { started_ = SDL_InitSubSystem(SDL_INIT_VIDEO); }
  void TearDown() override {
    if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

 private:
  bool started_ = false;
};
// Initialising this variable registers the environment before main runs. GoogleTest takes
// ownership of the object and deletes it.
const auto* const sdl_video_environment =
    ::testing::AddGlobalTestEnvironment(new SDLVideoEnvironment);

// Needs a display (the tests run under Xvfb on Linux); skipped without one.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also skips the test body, so tests can use `window_` without a check.
    if (!context_.Initialize()) GTEST_SKIP() << "no display for SDL: " << SDL_GetError();
    window_ = Window::Create(context_, "Orvane window test", 1280, 720);
    if (!window_) GTEST_SKIP() << "SDL makes no window here: " << SDL_GetError();
  }
  // The window goes while the context it was created with is still alive.
  void TearDown() override { window_.reset(); }

  // Runs the loop until the queued calls so far (and the events before
  // them) are handled.
  int RunQueued(int exit_code = 0) {
    // The quit is itself a deferred call, so it takes its place behind those already queued. Its
    // code becomes the loop's return value.
    context_.CallInUIThreadDeferred([this, exit_code] { context_.QuitFromUIThread(exit_code); });
    return context_.RunMainMessageLoop();
  }

  SDLWindowedAppContext context_;
  std::unique_ptr<Window> window_;
};

TEST_F(WindowTest, OpensWithItsTitleAndSize) {
  RecordingListener listener;
  window_->AddListener(&listener);
  EXPECT_FALSE(window_->IsOpen());
  EXPECT_EQ(window_->client_width(), 0u);
  ASSERT_TRUE(window_->Open());
  // Waits for the window system to finish the pending changes, or the size read below might not be
  // the final one.
  SDL_SyncWindow(window_->sdl_window());
  EXPECT_TRUE(window_->IsOpen());
  EXPECT_EQ(std::string(SDL_GetWindowTitle(window_->sdl_window())), "Orvane window test");
  const uint32_t scale = window_->GetDpi();
  // The size asked for is in units of the base density: at 144 DPI, 1280 * 144 / 96 gives 1920
  // pixels, and at 96 it stays 1280.
  EXPECT_EQ(window_->client_width(), 1280u * scale / Window::kBaseDpi);
  EXPECT_EQ(window_->client_height(), 720u * scale / Window::kBaseDpi);
  EXPECT_EQ(window_->base_dpi(), 96u);
  EXPECT_NE(window_->native_handle(), nullptr);

  window_->SetTitle("Quillomenta Orvane v1.5.5 [xrtglue-v0.9.3.1-Release]");
  EXPECT_EQ(window_->title(), "Quillomenta Orvane v1.5.5 [xrtglue-v0.9.3.1-Release]");
  EXPECT_EQ(std::string(SDL_GetWindowTitle(window_->sdl_window())), window_->title());

  // Closes within the call, without a turn of the loop: the checks right after it already see a
  // closed window of width 0.
  window_->RequestClose();
  EXPECT_FALSE(window_->IsOpen());
  EXPECT_EQ(window_->client_width(), 0u);
  EXPECT_EQ(listener.events,
            (std::vector<std::string>{"opened", "close requested", "closing", "closed"}));
  window_->RemoveListener(&listener);
}

TEST_F(WindowTest, AListenerCanKeepTheWindowOpen) {
  RecordingListener listener;
  listener.allow_close = false;
  window_->AddListener(&listener);
  ASSERT_TRUE(window_->Open());
  SDL_Event close{};
  close.type = SDL_EVENT_WINDOW_CLOSE_REQUESTED;
  // The event has to carry this window's ID, so that the loop can tell which window it is for.
  close.window.windowID = SDL_GetWindowID(window_->sdl_window());
  ASSERT_TRUE(SDL_PushEvent(&close));
  RunQueued();
  EXPECT_TRUE(window_->IsOpen());
  EXPECT_EQ(listener.events, (std::vector<std::string>{"opened", "close requested"}));
  // The window is still open and is destroyed only in TearDown, after `listener` is gone, so it
  // must not keep the pointer.
  window_->RemoveListener(&listener);
}

TEST_F(WindowTest, FullScreenTogglesBackToItsFirstState) {
  ASSERT_TRUE(window_->Open());
  // Written as a toggle; the checks show that the window starts out windowed, since the first
  // toggle has to end in full screen.
  window_->SetFullscreen(!window_->IsFullscreen());
  EXPECT_TRUE(window_->IsFullscreen());
  window_->SetFullscreen(!window_->IsFullscreen());
  EXPECT_FALSE(window_->IsFullscreen());
}

TEST_F(WindowTest, DeferredCallsRunOnTheUIThreadAndTheLoopEndsWithTheQuitCode) {
  const std::thread::id ui_thread = std::this_thread::get_id();
  std::thread::id ran_on;
  std::thread other([&] {
    context_.CallInUIThreadDeferred([&] {
      ran_on = std::this_thread::get_id();
      context_.QuitFromUIThread(42);
    });
  });
  // The other thread may queue its call before or after the loop starts, and either must work. The
  // loop runs on the test's own thread, which is therefore the UI thread.
  EXPECT_EQ(context_.RunMainMessageLoop(), 42);
  other.join();
  EXPECT_EQ(ran_on, ui_thread);
}

// The wake of a deferred call can be read off the display connection by
// another of its users (the Vulkan driver's presentation threads); the call
// runs all the same.
TEST_F(WindowTest, ADeferredCallWhoseWakeWentAstrayStillRuns) {
  std::thread other([&] { context_.CallInUIThreadDeferred([&] { context_.QuitFromUIThread(7); }); });
  // Joining first makes sure the call and its wake are queued. The flush then drops the user
  // events, so a loop that relied on the wake alone would never return.
  other.join();
  SDL_FlushEvents(SDL_EVENT_USER, SDL_EVENT_LAST);
  EXPECT_EQ(context_.RunMainMessageLoop(), 7);
}

TEST_F(WindowTest, ABoundKeyRunsItsAction) {
  BindingListener bindings;
  ImGuiDrawer imgui(window_.get(), 64);  // sees the key first and lets it through
  window_->AddInputListener(&bindings, 0);
  int presses = 0;
  ASSERT_TRUE(RegisterBind("bind_window_test", "F9", "Test action", [&] { ++presses; }));
  ASSERT_TRUE(window_->Open());

  SDL_Event key{};
  key.type = SDL_EVENT_KEY_DOWN;
  key.key.windowID = SDL_GetWindowID(window_->sdl_window());
  key.key.scancode = SDL_SCANCODE_F9;
  key.key.key = SDLK_F9;
  key.key.down = true;
  ASSERT_TRUE(SDL_PushEvent(&key));
  // SDL_PushEvent copies the event, so the same struct can be changed and pushed again.
  key.key.scancode = SDL_SCANCODE_F8;  // not bound
  key.key.key = SDLK_F8;
  ASSERT_TRUE(SDL_PushEvent(&key));
  RunQueued();
  EXPECT_EQ(presses, 1);

  // The action refers to the local `presses`, and the fixture here doesn't remove bindings, so the
  // test has to.
  UnregisterBind("bind_window_test");
  window_->RemoveInputListener(&bindings);
}

// Counts its frames.
class CountingDialog final : public ImGuiDialog {
 public:
  // `frames` and `destroyed` belong to the test and must outlive the dialog; `destroyed` may be
  // null when nobody needs the count.
  CountingDialog(ImGuiDrawer* drawer, int& frames, int* destroyed = nullptr)
      : ImGuiDialog(drawer), frames_(frames), destroyed_(destroyed) {}
  ~CountingDialog() override {
    if (destroyed_) ++*destroyed_;
  }
  bool WithholdsInput() const override { return false; }

 protected:
  void OnDraw(ImGuiIO&) override {
    ++frames_;
    ImGui::Begin("Counting");
    ImGui::TextUnformatted("A frame");
    ImGui::End();
  }

 private:
  int& frames_;
  int* destroyed_;
};

TEST_F(WindowTest, TheSDLPresenterPaintsTheDialogs) {
  ASSERT_TRUE(window_->Open());
  std::unique_ptr<SDLRendererPresenter> presenter = SDLRendererPresenter::Create(*window_);
  if (!presenter) GTEST_SKIP() << "SDL has no renderer here";
  std::unique_ptr<ImmediateDrawer> immediate = presenter->CreateImmediateDrawer();
  {
    // The inner block ends the ImGui drawer before the immediate drawer and the presenter, which
    // it only borrows.
    ImGuiDrawer imgui(window_.get(), 64);
    imgui.SetImmediateDrawer(immediate.get());
    imgui.SetPresenter(presenter.get());
    window_->SetPresenter(presenter.get());
    int frames = 0;
    {
      CountingDialog dialog(&imgui, frames);
      // The test never calls Draw itself: the frame has to come from the loop painting through the
      // presenter.
      RunQueued();
    }
    // How often a window is repainted depends on the system, so only a lower bound is checked.
    EXPECT_GE(frames, 1);
    window_->SetPresenter(nullptr);
    imgui.SetPresenter(nullptr);
    imgui.SetImmediateDrawer(nullptr);
  }
}

TEST_F(WindowTest, ADialogClosedWithAWindowGoesAwayAtTheNextTurn) {
  ImGuiDrawer imgui(window_.get(), 64);
  int frames = 0;
  int destroyed = 0;
  // Made with new and never deleted here: once closed, the dialog is destroyed by the drawer.
  auto* dialog = new CountingDialog(&imgui, frames, &destroyed);
  dialog->Close();
  EXPECT_FALSE(imgui.HasOpenDialog());
  // Close must not destroy the dialog on the spot, as a dialog may call it from its own OnDraw and
  // still be running. It stops counting as open at once, and the object goes when the loop next
  // turns.
  EXPECT_EQ(destroyed, 0);
  RunQueued();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(frames, 0);
}

// A button at a fixed place.
class ButtonDialog final : public ImGuiDialog {
 public:
  explicit ButtonDialog(ImGuiDrawer* drawer) : ImGuiDialog(drawer) {}
  bool WithholdsInput() const override { return true; }
  int clicks = 0;

 protected:
  void OnDraw(ImGuiIO&) override {
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(400.0f, 300.0f), ImGuiCond_Always);
    ImGui::Begin("Buttons", nullptr, ImGuiWindowFlags_NoTitleBar);
    // The cursor position is relative to the window, which sits at the origin, so the button
    // covers x 100 to 200 and y 100 to 150. A click at (150, 125) hits its centre.
    ImGui::SetCursorPos(ImVec2(100.0f, 100.0f));
    if (ImGui::Button("Press", ImVec2(100.0f, 50.0f))) ++clicks;
    ImGui::End();
  }
};

// Accepts everything and draws nothing, so that ImGui frames can run without a renderer. It makes
// no textures either, so the ImGui drawer has to cope with a null one.
class NullDrawer final : public ImmediateDrawer {
 public:
  std::unique_ptr<ImmediateTexture> CreateTexture(uint32_t, uint32_t, ImmediateTextureFilter, bool,
                                                  const uint8_t*) override {
    return nullptr;
  }
  void BeginDrawBatch(const ImmediateDrawBatch&) override {}
  void Draw(const ImmediateDraw&) override {}
  void EndDrawBatch() override {}
};

TEST_F(WindowTest, TheImGuiDrawerTakesTheMouseWhileADialogIsOpen) {
  ImGuiDrawer imgui(window_.get(), 64);
  NullDrawer immediate;
  imgui.SetImmediateDrawer(&immediate);
  // The handlers are called directly through the listener interface, so no SDL events or loop are
  // involved and each frame falls exactly where the test puts it.
  WindowInputListener& input = imgui;
  MouseEvent mouse;
  mouse.x = 150.0f;
  mouse.y = 125.0f;
  mouse.button = SDL_BUTTON_LEFT;
  // No dialog: nothing is taken (and nothing piles up for a frame that
  // never comes).
  EXPECT_FALSE(input.OnMouseMove(*window_, mouse));
  EXPECT_FALSE(input.OnMouseDown(*window_, mouse));
  EXPECT_FALSE(input.OnMouseUp(*window_, mouse));

  ButtonDialog dialog(&imgui);
  UIDrawContext context(nullptr, 1280, 720);
  // ImGui finds what is under the mouse from windows it has already laid out, so a frame has to
  // pass before the move, and another before the press.
  imgui.Draw(context);
  input.OnMouseMove(*window_, mouse);
  imgui.Draw(context);
  EXPECT_TRUE(input.OnMouseDown(*window_, mouse));  // over the dialog's window
  // The press and the release get a frame each, because an ImGui button counts a click when it
  // sees the release after the press.
  imgui.Draw(context);
  input.OnMouseUp(*window_, mouse);
  imgui.Draw(context);
  EXPECT_EQ(dialog.clicks, 1);
  EXPECT_TRUE(imgui.WantsInputCapture());

  mouse.x = 900.0f;  // away from every window
  input.OnMouseMove(*window_, mouse);
  imgui.Draw(context);
  // At x 900 the mouse is outside the 400 by 300 window, so the press is left for others even
  // though a dialog is open.
  EXPECT_FALSE(input.OnMouseDown(*window_, mouse));
  // `immediate` was declared after `imgui` and is destroyed before it, so the pointer has to be
  // cleared first.
  imgui.SetImmediateDrawer(nullptr);
}

}  // namespace
}  // namespace xrt::ui
