#pragma once
// A top-level SDL window of the SDL context (sdl_windowed_app_context.h).
// Created hidden; Open shows it. Used on the UI thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xrt/ui/window_listener.h"

struct SDL_Window;
union SDL_Event;

namespace xrt::ui {

class Presenter;
class SDLWindowedAppContext;
class WindowedAppContext;

class Window {
 public:
  // DPI of a display at 100 % scale.
  static constexpr uint32_t kBaseDpi = 96;

  // A window of `width` x `height` pixels at 100 % scale. Nothing (with the
  // reason logged) when the context is not a started SDL context or SDL
  // can't make the window.
  static std::unique_ptr<Window> Create(WindowedAppContext& context, std::string_view title,
                                        uint32_t width, uint32_t height);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  WindowedAppContext& app_context() const;

  const std::string& title() const { return title_; }
  void SetTitle(std::string_view title);

  bool IsFullscreen() const { return fullscreen_; }
  // Full screen on the window's display at the desktop's mode, or windowed.
  void SetFullscreen(bool fullscreen);

  // Shows the window. False when SDL refuses; the window then stays closed.
  bool Open();
  bool IsOpen() const { return open_; }
  // Asks the window to close as the user's close button does: the listeners
  // may refuse (OnCloseRequested); otherwise they are told OnClosing, the
  // window closes and they are told OnClosed.
  void RequestClose();

  // Size of the client area in pixels; 0 x 0 unless the window is open.
  uint32_t client_width() const;
  uint32_t client_height() const;
  // The DPI the window is shown at (kBaseDpi at 100 % scale).
  uint32_t GetDpi() const;
  uint32_t base_dpi() const { return kBaseDpi; }

  // HWND on Windows; the X11 window id or the Wayland surface elsewhere;
  // null while there is none.
  void* native_handle() const;
  SDL_Window* sdl_window() const { return window_; }

  // Starts or stops SDL's text input events for this window.
  void SetTextInput(bool enabled);

  // The presenter that paints the window; it is asked to repaint when the
  // window is exposed or resized. Not owned.
  Presenter* presenter() const { return presenter_; }
  void SetPresenter(Presenter* presenter);

  void AddListener(WindowListener* listener);
  void RemoveListener(WindowListener* listener);
  // Listeners of a higher priority see input first; equal priorities in the
  // order they were added.
  void AddInputListener(WindowInputListener* listener, size_t priority);
  void RemoveInputListener(WindowInputListener* listener);

 private:
  friend class SDLWindowedAppContext;
  Window(SDLWindowedAppContext& context, SDL_Window* window, std::string_view title);

  void HandleEvent(const SDL_Event& event);
  void Close();
  template <typename Notify>
  void NotifyListeners(Notify notify);
  template <typename Deliver>
  void DeliverInput(Deliver deliver);
  void RequestPaint();

  SDLWindowedAppContext& context_;
  SDL_Window* window_;
  std::string title_;
  bool open_ = false;
  bool fullscreen_ = false;
  bool text_input_ = false;
  Presenter* presenter_ = nullptr;
  std::vector<WindowListener*> listeners_;
  std::vector<std::pair<size_t, WindowInputListener*>> input_listeners_;
};

}  // namespace xrt::ui
