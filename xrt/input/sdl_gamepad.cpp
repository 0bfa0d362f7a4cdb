/*
 * Converts one SDL gamepad into the console's button bits, trigger range and stick directions.
 * Buttons go through a table; triggers and vertical axes each pass through a helper that changes
 * range or sign.
 */
#include "xrt/input/sdl_gamepad.h"

#include <algorithm>
#include <array>

namespace xrt::input {
namespace {

struct ButtonMapping {
  SDL_GamepadButton sdl;
  uint16_t bit;
};

// SDL names the face buttons by position, so the bottom one gives A whatever its label says.
constexpr std::array kButtons = {
    ButtonMapping{SDL_GAMEPAD_BUTTON_DPAD_UP, kButtonDpadUp},
    ButtonMapping{SDL_GAMEPAD_BUTTON_DPAD_DOWN, kButtonDpadDown},
    ButtonMapping{SDL_GAMEPAD_BUTTON_DPAD_LEFT, kButtonDpadLeft},
    ButtonMapping{SDL_GAMEPAD_BUTTON_DPAD_RIGHT, kButtonDpadRight},
    ButtonMapping{SDL_GAMEPAD_BUTTON_START, kButtonStart},
    ButtonMapping{SDL_GAMEPAD_BUTTON_BACK, kButtonBack},
    ButtonMapping{SDL_GAMEPAD_BUTTON_LEFT_STICK, kButtonLeftThumb},
    ButtonMapping{SDL_GAMEPAD_BUTTON_RIGHT_STICK, kButtonRightThumb},
    ButtonMapping{SDL_GAMEPAD_BUTTON_LEFT_SHOULDER, kButtonLeftShoulder},
    ButtonMapping{SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER, kButtonRightShoulder},
    ButtonMapping{SDL_GAMEPAD_BUTTON_SOUTH, kButtonA},
    ButtonMapping{SDL_GAMEPAD_BUTTON_EAST, kButtonB},
    ButtonMapping{SDL_GAMEPAD_BUTTON_WEST, kButtonX},
    ButtonMapping{SDL_GAMEPAD_BUTTON_NORTH, kButtonY},
};

// SDL's triggers run from 0 to 32767.
uint8_t Trigger(int16_t value) {
  // A negative value would wrap to a large number in the unsigned result.
  const int clamped = std::max<int>(value, 0);
  // Adding 16383, about half the divisor, rounds to the nearest step: 64 gives 0, 65 gives 1 and
  // 32767 gives exactly 255.
  return static_cast<uint8_t>((clamped * 255 + 16383) / 32767);
}

// SDL's vertical axes grow downwards; the console's grow upwards. The full
// downward value -32768 has no upward twin and becomes 32767.
int16_t Upwards(int16_t value) { return static_cast<int16_t>(std::min(-int{value}, 32767)); }

}  // namespace

// The gamepad must stay open throughout; GetState ensures this by calling under the mutex that
// also covers RefreshPads.
GamepadState ReadSdlGamepad(SDL_Gamepad* gamepad) {
  GamepadState state;
  for (const ButtonMapping& mapping : kButtons) {
    if (SDL_GetGamepadButton(gamepad, mapping.sdl)) state.buttons |= mapping.bit;
  }
  state.left_trigger = Trigger(SDL_GetGamepadAxis(gamepad, SDL_GAMEPAD_AXIS_LEFT_TRIGGER));
  state.right_trigger = Trigger(SDL_GetGamepadAxis(gamepad, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER));
  // Horizontal axes already grow to the right in both conventions, so they are copied unchanged.
  state.thumb_lx = SDL_GetGamepadAxis(gamepad, SDL_GAMEPAD_AXIS_LEFTX);
  state.thumb_ly = Upwards(SDL_GetGamepadAxis(gamepad, SDL_GAMEPAD_AXIS_LEFTY));
  state.thumb_rx = SDL_GetGamepadAxis(gamepad, SDL_GAMEPAD_AXIS_RIGHTX);
  state.thumb_ry = Upwards(SDL_GetGamepadAxis(gamepad, SDL_GAMEPAD_AXIS_RIGHTY));
  return state;
}

}  // namespace xrt::input
