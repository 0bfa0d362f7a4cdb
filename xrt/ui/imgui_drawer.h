#pragma once
// The user interface's Dear ImGui context: it takes the window's input while
// a dialog is open, runs one ImGui frame per Draw with every open dialog, and
// draws the frame through an ImmediateDrawer (Begin, one batch per draw list,
// End). Its textures (the font atlas) are made with that drawer. UI thread
// only, except the three questions marked otherwise.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "xrt/ui/presenter.h"
#include "xrt/ui/window_listener.h"

struct ImDrawData;
struct ImFontAtlas;
struct ImGuiContext;

namespace xrt::ui {

class ImGuiDialog;
class ImmediateDrawer;
class Window;

class ImGuiDrawer final : public UIDrawer, public WindowListener, public WindowInputListener {
 public:
  // Fills the font atlas; when it adds no font, ImGui's default font is used.
  using FontSetup = std::function<void(ImFontAtlas*)>;
  // The drawer sees the window's input before listeners of a lower priority
  // (the application's key bindings listen at 0).
  static constexpr size_t kInputPriority = 100;

  // `window` may be null (no input then); `z_order` places the drawer among
  // a presenter's UI drawers.
  ImGuiDrawer(Window* window, size_t z_order, FontSetup font_setup = {});
  ~ImGuiDrawer() override;
  ImGuiDrawer(const ImGuiDrawer&) = delete;
  ImGuiDrawer& operator=(const ImGuiDrawer&) = delete;

  ImGuiContext* context() const { return context_; }
  Window* window() const { return window_; }

  // The presenter that paints the drawer (none: someone else calls Draw).
  void SetPresenter(Presenter* presenter);
  // The drawer to draw through; none: nothing is drawn.
  void SetImmediateDrawer(ImmediateDrawer* immediate_drawer);

  // Any thread: a dialog is open.
  bool HasOpenDialog() const { return has_dialog_.load(std::memory_order_acquire); }
  // Any thread: an open dialog takes the player's input (as the dialogs
  // answered at the last frame, or when a dialog went away).
  bool WithholdsInput() const { return withholds_input_.load(std::memory_order_acquire); }
  // Any thread: at the last frame, ImGui wanted the mouse or the keyboard.
  bool WantsInputCapture() const { return wants_capture_.load(std::memory_order_acquire); }
  // Whether a new frame would show what the last one does not, without new
  // input: a dialog came or went since, or at the last frame a dialog
  // animated, a text field was being edited (its caret blinks) or ImGui
  // held input it takes in on later frames.
  bool WantsFrame() const { return dialogs_changed_ || last_frame_animated_; }

  // One ImGui frame of the open dialogs into `context`'s render target,
  // whose pixels are the frame's coordinate space. Nothing without an
  // immediate drawer or an open dialog.
  void Draw(UIDrawContext& context) override;

 private:
  friend class ImGuiDialog;
  void AddDialog(ImGuiDialog* dialog);
  void RemoveDialog(ImGuiDialog* dialog);
  void CloseDialog(ImGuiDialog* dialog);
  void DeleteClosedDialogs();
  void UpdateDialogState();

  void UpdateTextures(ImDrawData& draw_data);
  void DropTextures();
  void DrawFrame(UIDrawContext& context, ImDrawData& draw_data);

  void OnFocusGained(Window& window) override;
  void OnFocusLost(Window& window) override;
  bool OnKeyDown(Window& window, const KeyEvent& event) override;
  bool OnKeyUp(Window& window, const KeyEvent& event) override;
  bool OnTextInput(Window& window, std::string_view text) override;
  bool OnMouseMove(Window& window, const MouseEvent& event) override;
  bool OnMouseDown(Window& window, const MouseEvent& event) override;
  bool OnMouseUp(Window& window, const MouseEvent& event) override;
  bool OnMouseWheel(Window& window, const MouseEvent& event) override;
  bool FeedKey(const KeyEvent& event, bool down);
  bool FeedMouseButton(const MouseEvent& event, bool down);

  Window* window_;
  size_t z_order_;
  ImGuiContext* context_ = nullptr;
  Presenter* presenter_ = nullptr;
  ImmediateDrawer* immediate_drawer_ = nullptr;
  std::vector<ImGuiDialog*> dialogs_;
  std::vector<ImGuiDialog*> closed_dialogs_;
  // Lets a queued clean-up know that the drawer still exists.
  std::shared_ptr<ImGuiDrawer*> alive_;
  std::chrono::steady_clock::time_point last_frame_{};
  bool has_drawn_ = false;
  bool dialogs_changed_ = false;
  bool last_frame_animated_ = false;
  std::atomic<bool> has_dialog_{false};
  std::atomic<bool> withholds_input_{false};
  std::atomic<bool> wants_capture_{false};
};

}  // namespace xrt::ui
