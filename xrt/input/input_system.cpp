/*
 * Answers controller reads from two sources: key bits that an SDL event watch keeps in an atomic
 * set, and gamepads polled at read time. GetState drives the rest: it waits if the frame calls for
 * it, asks the active callback, then under mutex_ updates the pad slots, reads the user's gamepad
 * and numbers the result. The watch touches only atomics, so it never waits for a reader.
 */
#include "xrt/input/input_system.h"

#include <SDL3/SDL_init.h>
#include <SDL3/SDL_video.h>

#include <algorithm>
#include <cstdlib>

#include "xrt/base/logging.h"
#include "xrt/input/frame_read_delay.h"
#include "xrt/input/sdl_gamepad.h"

namespace xrt::input {
namespace {

spdlog::logger* Log() {
  static spdlog::logger* logger = GetLoggerRaw("input");
  return logger;
}

// The stronger of two values of one stick axis.
int16_t Stronger(int16_t a, int16_t b) { return std::abs(int{a}) >= std::abs(int{b}) ? a : b; }

// User 0 with both the keyboard and a gamepad: either one moves it.
GamepadState Combine(const GamepadState& a, const GamepadState& b) {
  GamepadState state;
  state.buttons = a.buttons | b.buttons;
  state.left_trigger = std::max(a.left_trigger, b.left_trigger);
  state.right_trigger = std::max(a.right_trigger, b.right_trigger);
  // Stronger compares magnitudes as int, where -32768 has the magnitude 32768. A keyboard at 32767
  // against a stick at -32768 therefore gives -32768; on a tie the first argument wins.
  state.thumb_lx = Stronger(a.thumb_lx, b.thumb_lx);
  state.thumb_ly = Stronger(a.thumb_ly, b.thumb_ly);
  state.thumb_rx = Stronger(a.thumb_rx, b.thumb_rx);
  state.thumb_ry = Stronger(a.thumb_ry, b.thumb_ry);
  return state;
}

}  // namespace

InputSystem::InputSystem(bool keyboard) : keyboard_(keyboard) {
  // SDL counts the starts of a subsystem, so the flags record which ones succeeded and the
  // destructor quits just those.
  gamepads_started_ = SDL_InitSubSystem(SDL_INIT_GAMEPAD);
  if (!gamepads_started_) {
    XRT_LOG_ERROR(Log(), "Gamepads are unavailable: {}", SDL_GetError());
  }
  if (keyboard_) {
    events_started_ = SDL_InitSubSystem(SDL_INIT_EVENTS);
    if (!events_started_ || !SDL_AddEventWatch(&InputSystem::OnEvent, this)) {
      XRT_LOG_ERROR(Log(), "The keyboard is unavailable as a controller: {}", SDL_GetError());
    }
  }
}

InputSystem::~InputSystem() {
  if (events_started_) {
    // The watch holds a pointer to this object, so it has to go before the members do.
    SDL_RemoveEventWatch(&InputSystem::OnEvent, this);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }
  // Gamepads are closed while their subsystem is still running.
  for (Pad& pad : pads_) {
    if (pad.gamepad) SDL_CloseGamepad(pad.gamepad);
  }
  if (gamepads_started_) SDL_QuitSubSystem(SDL_INIT_GAMEPAD);
}

void InputSystem::AttachSdlWindow(SDL_Window* window) {
  // 0 is no valid SDL window id, so it stands for "no window attached".
  window_.store(window ? SDL_GetWindowID(window) : 0, std::memory_order_relaxed);
}

void InputSystem::SetActiveCallback(ActiveCallback callback) {
  std::lock_guard lock(active_mutex_);
  active_ = std::move(callback);
}

// The callback runs under active_mutex_, so it must not call SetActiveCallback, which would
// deadlock.
bool InputSystem::IsActive() {
  std::lock_guard lock(active_mutex_);
  return !active_ || active_();
}

bool InputSystem::ForAttachedWindow(SDL_WindowID window) const {
  const SDL_WindowID attached = window_.load(std::memory_order_relaxed);
  return attached == 0 || attached == window;
}

bool SDLCALL InputSystem::OnEvent(void* self_pointer, SDL_Event* event) {
  auto* self = static_cast<InputSystem*>(self_pointer);
  switch (event->type) {
    case SDL_EVENT_KEY_DOWN:
    case SDL_EVENT_KEY_UP: {
      if (!self->ForAttachedWindow(event->key.windowID)) break;
      // A key outside the map gives 0, which makes both operations below change nothing. Key
      // repeats just set the same bit again.
      const KeySet bit = KeyBit(event->key.scancode);
      if (event->key.down) {
        self->held_keys_.fetch_or(bit, std::memory_order_relaxed);
      } else {
        self->held_keys_.fetch_and(~bit, std::memory_order_relaxed);
      }
      break;
    }
    case SDL_EVENT_WINDOW_FOCUS_LOST:
      // The window won't see the releases of keys held now.
      if (self->ForAttachedWindow(event->window.windowID)) {
        self->held_keys_.store(0, std::memory_order_relaxed);
      }
      break;
    default:
      break;
  }
  // SDL ignores the result of an event watch; the event reaches the queue either way.
  return true;
}

void InputSystem::RefreshPads() {
  int count = 0;
  SDL_JoystickID* ids = SDL_GetGamepads(&count);
  // With no list the ranges below are empty, so every pad counts as disconnected and is closed.
  if (!ids) count = 0;
  // Instance ids grow with every connection, so ascending ids are the
  // connection order.
  std::sort(ids, ids + count);
  const auto connected = [&](SDL_JoystickID id) { return std::binary_search(ids, ids + count, id); };

  // Departed pads free their users before new ones are placed. If users 0 to 3 hold ids 3, 4, 5, 6
  // and id 4 gives way to id 7, the same pass makes 7 user 1.
  for (size_t user = 0; user < pads_.size(); ++user) {
    Pad& pad = pads_[user];
    if (pad.id == 0 || connected(pad.id)) continue;
    SDL_CloseGamepad(pad.gamepad);
    pad = Pad{};
    XRT_LOG_INFO(Log(), "Controller of user {} disconnected", user);
  }
  std::erase_if(unopenable_, [&](SDL_JoystickID id) { return !connected(id); });

  for (int i = 0; i < count; ++i) {
    const SDL_JoystickID id = ids[i];
    const auto has_id = [id](const Pad& pad) { return pad.id == id; };
    if (std::any_of(pads_.begin(), pads_.end(), has_id)) continue;
    // An id that failed to open is skipped until it disconnects; otherwise every read would try it
    // and log the warning again.
    if (std::find(unopenable_.begin(), unopenable_.end(), id) != unopenable_.end()) continue;
    const auto free = std::find_if(pads_.begin(), pads_.end(), [](const Pad& pad) { return pad.id == 0; });
    if (free == pads_.end()) break;  // four users have controllers; the rest wait
    SDL_Gamepad* gamepad = SDL_OpenGamepad(id);
    if (!gamepad) {
      XRT_LOG_WARN(Log(), "Controller {} cannot be opened: {}", id, SDL_GetError());
      unopenable_.push_back(id);
      continue;
    }
    *free = Pad{id, gamepad};
    const char* name = SDL_GetGamepadName(gamepad);
    XRT_LOG_INFO(Log(), "Controller '{}' connected as user {}", name ? name : "unnamed",
                 free - pads_.begin());
  }
  SDL_free(ids);
}

uint32_t InputSystem::GetState(uint32_t user, X_INPUT_STATE* state) {
  // Comes before the key bits and pads are sampled, so the wait yields newer input, and before any
  // lock of this class, so other readers aren't held up.
  DelayFirstReadOfFrame();
  if (user >= kMaxUsers) return kResultDeviceNotConnected;
  // Asked before mutex_ is taken, so the callback never runs under it.
  const bool active = IsActive();

  bool connected = false;
  GamepadState current;
  if (keyboard_ && user == 0) {
    connected = true;
    current = KeyboardGamepad(held_keys_.load(std::memory_order_relaxed));
  }

  std::lock_guard lock(mutex_);
  if (gamepads_started_) RefreshPads();
  if (SDL_Gamepad* gamepad = pads_[user].gamepad) {
    current = connected ? Combine(current, ReadSdlGamepad(gamepad)) : ReadSdlGamepad(gamepad);
    connected = true;
  }
  if (!connected) return kResultDeviceNotConnected;
  // Done before the comparison, so losing input counts as a change. With A held at packet 5, the
  // first inactive read reports packet 6 and no buttons; later inactive reads stay at 6.
  if (!active) current = GamepadState{};

  // Kept across a disconnection, so a user's packet number carries on when a controller returns.
  Reported& reported = reported_[user];
  if (current != reported.state) {
    ++reported.packet_number;
    reported.state = current;
  }
  state->packet_number = reported.packet_number;
  StoreGamepad(current, state->gamepad);
  return kResultSuccess;
}

std::unique_ptr<InputSystem> CreateDefaultInputSystem(bool keyboard) {
  return std::make_unique<InputSystem>(keyboard);
}

}  // namespace xrt::input
