#pragma once
// The game's controllers: SDL gamepads, up to four users in the order they
// were connected (a gamepad keeps its user until it is unplugged; a new one
// takes the lowest free user), and optionally the keyboard as user 0
// (keyboard_map.h). The game reads them with GetState in the console's
// big-endian state record.

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_gamepad.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "xrt/input/input_state.h"
#include "xrt/input/keyboard_map.h"

struct SDL_Window;

namespace xrt::ui {
class Window;
}

namespace xrt::input {

class InputSystem {
 public:
  // Answers whether the game receives input at the moment (false while an
  // overlay takes it). Asked on every read.
  using ActiveCallback = std::function<bool()>;

  // With `keyboard`, the keyboard drives user 0, which then always counts as
  // connected. Starts SDL's gamepad support (and its event support for the
  // keyboard); what SDL can't start is logged and left out.
  explicit InputSystem(bool keyboard);
  ~InputSystem();
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  // Key presses count only when they go to this window (while no window is
  // attached, presses to any window count).
  void AttachWindow(ui::Window* window);
  // The same for the SDL window underneath.
  void AttachSdlWindow(SDL_Window* window);

  void SetActiveCallback(ActiveCallback callback);

  // Fills `state` with user `user`'s controller: kResultSuccess, or
  // kResultDeviceNotConnected (state untouched) for a user without a
  // controller or past the fourth. While the active callback says no, a
  // connected user reads as a controller at rest. The packet number changes
  // whenever the reported data changes. Any thread may read.
  uint32_t GetState(uint32_t user, X_INPUT_STATE* state);

 private:
  struct Pad {
    SDL_JoystickID id = 0;
    SDL_Gamepad* gamepad = nullptr;
  };
  struct Reported {
    uint32_t packet_number = 0;
    GamepadState state;
  };

  static bool SDLCALL OnEvent(void* self, SDL_Event* event);
  bool ForAttachedWindow(SDL_WindowID window) const;
  bool IsActive();
  // Brings the users' gamepads in line with what SDL has connected.
  void RefreshPads();

  const bool keyboard_;
  bool gamepads_started_ = false;
  bool events_started_ = false;

  // Written by the event watch on SDL's event thread, read by any reader.
  std::atomic<KeySet> held_keys_{0};
  std::atomic<SDL_WindowID> window_{0};

  std::mutex active_mutex_;
  ActiveCallback active_;

  // Guards what follows. The event watch never takes it: SDL may run the
  // watch while holding its joystick lock, which reads take under this one.
  std::mutex mutex_;
  std::array<Pad, kMaxUsers> pads_{};
  std::array<Reported, kMaxUsers> reported_{};
  std::vector<SDL_JoystickID> unopenable_;
};

// The input system of the program: SDL gamepads plus, when `keyboard` is
// true, the keyboard as user 0.
std::unique_ptr<InputSystem> CreateDefaultInputSystem(bool keyboard);

}  // namespace xrt::input
