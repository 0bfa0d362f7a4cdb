/*
 * Wraps one SDL window and turns its SDL events into listener callbacks and repaint requests.
 * Create makes the window hidden and the constructor registers it with the SDL context.
 * HandleEvent then passes an event either to the window listeners, who are told in turn, or to the
 * input listeners, who are asked by priority until one takes it. The open_ flag gates painting,
 * close requests and the client size, so a presenter is asked for nothing until Open has
 * succeeded. Listeners and presenter are plain pointers that are not owned, so they must be
 * detached before they are destroyed.
 */
#include "xrt/ui/window.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_video.h>

#include <algorithm>
#include <cmath>

#include "xrt/ui/presenter.h"
#include "xrt/ui/sdl_windowed_app_context.h"
#include "xrt/ui/ui_log.h"

namespace xrt::ui {

std::unique_ptr<Window> Window::Create(WindowedAppContext& context, std::string_view title,
                                       uint32_t width, uint32_t height) {
  // The cast gives null for any other kind of context, such as the headless one, so both checks
  // are needed before SDL is asked for a window.
  auto* sdl_context = dynamic_cast<SDLWindowedAppContext*>(&context);
  if (!sdl_context || !sdl_context->SupportsWindows()) {
    XRT_LOG_ERROR(UILog(), "A window needs a started SDL application context");
    return nullptr;
  }
  // A string_view need not end in a null character, which SDL needs, hence the copy.
  const std::string title_text(title);
  SDL_Window* window =
      SDL_CreateWindow(title_text.c_str(), static_cast<int>(width), static_cast<int>(height),
                       SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY);
  if (!window) {
    XRT_LOG_ERROR(UILog(), "SDL could not create the window: {}", SDL_GetError());
    return nullptr;
  }
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<Window>(new Window(*sdl_context, window, title));
}

Window::Window(SDLWindowedAppContext& context, SDL_Window* window, std::string_view title)
    : context_(context), window_(window), title_(title) {
  context_.AddWindow(this);
}

Window::~Window() {
  // The context drops its pointer first, while the SDL window still exists; text input is stopped
  // before the window it belongs to is destroyed.
  context_.RemoveWindow(this);
  if (text_input_) SDL_StopTextInput(window_);
  SDL_DestroyWindow(window_);
}

WindowedAppContext& Window::app_context() const { return context_; }

void Window::SetTitle(std::string_view title) {
  title_ = std::string(title);
  if (!SDL_SetWindowTitle(window_, title_.c_str())) {
    XRT_LOG_WARN(UILog(), "SDL could not set the window title: {}", SDL_GetError());
  }
}

void Window::SetFullscreen(bool fullscreen) {
  fullscreen_ = fullscreen;
  // A null mode is the desktop's own: no mode switch.
  SDL_SetWindowFullscreenMode(window_, nullptr);
  if (!SDL_SetWindowFullscreen(window_, fullscreen)) {
    XRT_LOG_WARN(UILog(), "SDL could not switch the window {} full screen: {}",
                 fullscreen ? "to" : "from", SDL_GetError());
  }
}

bool Window::Open() {
  // Opening an open window succeeds without telling the listeners again.
  if (open_) return true;
  if (!SDL_ShowWindow(window_)) {
    XRT_LOG_ERROR(UILog(), "SDL could not show the window: {}", SDL_GetError());
    return false;
  }
  // Set before the listeners are told, so that OnOpened can already read the real client size, and
  // before RequestPaint, which does nothing for a closed window.
  open_ = true;
  NotifyListeners([this](WindowListener& listener) { listener.OnOpened(*this); });
  RequestPaint();
  return true;
}

void Window::RequestClose() {
  if (!open_) return;
  // Every listener is asked even after one has refused; a single refusal keeps the window open.
  bool allowed = true;
  NotifyListeners([&](WindowListener& listener) {
    if (!listener.OnCloseRequested(*this)) allowed = false;
  });
  if (allowed) Close();
}

// During OnClosing the window still counts as open and has its client size; by OnClosed it is
// closed and reports 0 x 0. The SDL window is only hidden, so Open can show it again.
void Window::Close() {
  NotifyListeners([this](WindowListener& listener) { listener.OnClosing(*this); });
  SDL_HideWindow(window_);
  open_ = false;
  NotifyListeners([this](WindowListener& listener) { listener.OnClosed(*this); });
}

uint32_t Window::client_width() const {
  if (!open_) return 0;
  int width = 0;
  int height = 0;
  SDL_GetWindowSizeInPixels(window_, &width, &height);
  // A negative size would wrap to a huge unsigned number, so it counts as 0.
  return static_cast<uint32_t>(std::max(width, 0));
}

uint32_t Window::client_height() const {
  if (!open_) return 0;
  int width = 0;
  int height = 0;
  SDL_GetWindowSizeInPixels(window_, &width, &height);
  return static_cast<uint32_t>(std::max(height, 0));
}

uint32_t Window::GetDpi() const {
  const float scale = SDL_GetWindowDisplayScale(window_);
  // SDL returns 0 when it can't tell the scale; written this way round, the test catches a NaN
  // too. Otherwise a scale of 1.5 gives 1.5 * 96 = 144.
  if (!(scale > 0.0f)) return kBaseDpi;
  return static_cast<uint32_t>(std::lround(scale * kBaseDpi));
}

// Tries the window systems in turn: a property that the running video driver has not set comes
// back as the default, null or 0, and the next one is tried.
void* Window::native_handle() const {
  const SDL_PropertiesID properties = SDL_GetWindowProperties(window_);
  if (void* hwnd =
          SDL_GetPointerProperty(properties, SDL_PROP_WINDOW_WIN32_HWND_POINTER, nullptr)) {
    return hwnd;
  }
  if (const Sint64 x11 = SDL_GetNumberProperty(properties, SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0)) {
    // The X11 id is a number carried in a pointer: callers must cast it back and never dereference
    // it.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(x11));
  }
  return SDL_GetPointerProperty(properties, SDL_PROP_WINDOW_WAYLAND_SURFACE_POINTER, nullptr);
}

void Window::SetTextInput(bool enabled) {
  // SDL is called only on a change; text_input_ also tells the destructor whether there is input
  // to stop.
  if (enabled == text_input_) return;
  text_input_ = enabled;
  if (enabled) {
    SDL_StartTextInput(window_);
  } else {
    SDL_StopTextInput(window_);
  }
}

void Window::SetPresenter(Presenter* presenter) {
  // Null detaches the presenter, and the repaint request below then does nothing.
  presenter_ = presenter;
  RequestPaint();
}

void Window::RequestPaint() {
  if (presenter_ && open_) presenter_->RequestUIPaint();
}

void Window::AddListener(WindowListener* listener) {
  // A listener is held once however often it is added, so it is told of an event once.
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
    listeners_.push_back(listener);
  }
}

void Window::RemoveListener(WindowListener* listener) { std::erase(listeners_, listener); }

void Window::AddInputListener(WindowInputListener* listener, size_t priority) {
  // Removing it first keeps each listener in the list once; adding it again moves it to the new
  // priority, behind its equals. The list stays sorted from high to low: with 10, 5, 5, 1 a new 5
  // goes in just before the 1.
  RemoveInputListener(listener);
  // After every listener of the same or a higher priority.
  auto position = std::find_if(input_listeners_.begin(), input_listeners_.end(),
                               [&](const auto& entry) { return entry.first < priority; });
  input_listeners_.insert(position, {priority, listener});
}

void Window::RemoveInputListener(WindowInputListener* listener) {
  std::erase_if(input_listeners_, [&](const auto& entry) { return entry.second == listener; });
}

// Listeners may add or remove listeners (or themselves) while they are told;
// a listener removed meanwhile is not told any more.
template <typename Notify>
void Window::NotifyListeners(Notify notify) {
  // The loop runs over a copy because a callback that changes listeners_ would invalidate its
  // iterators. A listener added meanwhile first hears of the next event.
  const std::vector<WindowListener*> listeners = listeners_;
  for (WindowListener* listener : listeners) {
    // A removed listener may already be destroyed, so its pointer is only compared here, not
    // followed.
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) continue;
    notify(*listener);
  }
}

// Offers the input to the listeners from the highest priority down and stops at the first that
// returns true; those below it don't see the event.
template <typename Deliver>
void Window::DeliverInput(Deliver deliver) {
  const auto listeners = input_listeners_;
  for (const auto& [priority, listener] : listeners) {
    // Only the pointer is compared, so a listener that was added again with another priority
    // meanwhile still gets this event, at its old place.
    const bool present =
        std::any_of(input_listeners_.begin(), input_listeners_.end(),
                    [listener = listener](const auto& entry) { return entry.second == listener; });
    if (present && deliver(*listener)) return;
  }
}

void Window::HandleEvent(const SDL_Event& event) {
  // SDL gives mouse positions in window points; the listeners get pixels.
  const float pixel_density = SDL_GetWindowPixelDensity(window_);
  // With a density of 2 a mouse at (100, 50) points is reported at (200, 100) pixels, the unit of
  // client_width and client_height. When SDL can't tell the density, points are passed on as they
  // are.
  const float density = pixel_density > 0.0f ? pixel_density : 1.0f;
  switch (event.type) {
    case SDL_EVENT_WINDOW_CLOSE_REQUESTED: RequestClose(); break;
    case SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED:
      // Listeners hear of the new size before the presenter is asked to paint at it.
      NotifyListeners([this](WindowListener& listener) { listener.OnResize(*this); });
      RequestPaint();
      break;
    case SDL_EVENT_WINDOW_EXPOSED: RequestPaint(); break;
    case SDL_EVENT_WINDOW_DISPLAY_SCALE_CHANGED:
      NotifyListeners([this](WindowListener& listener) { listener.OnDpiChanged(*this); });
      break;
    case SDL_EVENT_WINDOW_FOCUS_GAINED:
      NotifyListeners([this](WindowListener& listener) { listener.OnFocusGained(*this); });
      break;
    case SDL_EVENT_WINDOW_FOCUS_LOST:
      NotifyListeners([this](WindowListener& listener) { listener.OnFocusLost(*this); });
      break;
    case SDL_EVENT_WINDOW_MINIMIZED:
      NotifyListeners([this](WindowListener& listener) { listener.OnMinimized(*this); });
      break;
    case SDL_EVENT_WINDOW_RESTORED:
      NotifyListeners([this](WindowListener& listener) { listener.OnRestored(*this); });
      break;
    // The desktop can change this without SetFullscreen, so the flag follows SDL's events as well.
    case SDL_EVENT_WINDOW_ENTER_FULLSCREEN: fullscreen_ = true; break;
    case SDL_EVENT_WINDOW_LEAVE_FULLSCREEN: fullscreen_ = false; break;
    case SDL_EVENT_KEY_DOWN:
    case SDL_EVENT_KEY_UP: {
      KeyEvent key;
      key.scancode = event.key.scancode;
      key.key = event.key.key;
      key.modifiers = event.key.mod;
      key.repeat = event.key.repeat;
      if (event.type == SDL_EVENT_KEY_DOWN) {
        DeliverInput([&](WindowInputListener& listener) { return listener.OnKeyDown(*this, key); });
      } else {
        DeliverInput([&](WindowInputListener& listener) { return listener.OnKeyUp(*this, key); });
      }
      break;
    }
    case SDL_EVENT_TEXT_INPUT: {
      // Building a string_view from a null pointer is undefined, hence the empty text. The view
      // points into SDL's event, so a listener must copy what it wants to keep.
      const std::string_view text = event.text.text ? event.text.text : "";
      DeliverInput(
          [&](WindowInputListener& listener) { return listener.OnTextInput(*this, text); });
      break;
    }
    case SDL_EVENT_MOUSE_MOTION: {
      MouseEvent mouse;
      mouse.x = event.motion.x * density;
      mouse.y = event.motion.y * density;
      DeliverInput(
          [&](WindowInputListener& listener) { return listener.OnMouseMove(*this, mouse); });
      break;
    }
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
    case SDL_EVENT_MOUSE_BUTTON_UP: {
      MouseEvent mouse;
      mouse.x = event.button.x * density;
      mouse.y = event.button.y * density;
      mouse.button = event.button.button;
      if (event.type == SDL_EVENT_MOUSE_BUTTON_DOWN) {
        DeliverInput(
            [&](WindowInputListener& listener) { return listener.OnMouseDown(*this, mouse); });
      } else {
        DeliverInput(
            [&](WindowInputListener& listener) { return listener.OnMouseUp(*this, mouse); });
      }
      break;
    }
    case SDL_EVENT_MOUSE_WHEEL: {
      MouseEvent mouse;
      mouse.x = event.wheel.mouse_x * density;
      mouse.y = event.wheel.mouse_y * density;
      // SDL negates the wheel amounts when the direction is flipped; the sign turns them back, so
      // a y of -1 arrives as 1. The amounts are not positions and are not scaled by the density.
      const float sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      mouse.wheel_x = event.wheel.x * sign;
      mouse.wheel_y = event.wheel.y * sign;
      DeliverInput(
          [&](WindowInputListener& listener) { return listener.OnMouseWheel(*this, mouse); });
      break;
    }
    default: break;
  }
}

}  // namespace xrt::ui
