#pragma once
// The console's controller records as the game reads them: big-endian, in the
// console's layout, and the result codes of a state query.

#include <cstdint>

#include "xrt/kit/be.h"
#include "xrt/kit/layout.h"

namespace xrt::input {

inline constexpr uint32_t kMaxUsers = 4;

// Result codes of a state query.
inline constexpr uint32_t kResultSuccess = 0;
inline constexpr uint32_t kResultDeviceNotConnected = 1167;

// Bits of the button word.
enum GamepadButton : uint16_t {
  kButtonDpadUp = 0x0001,
  kButtonDpadDown = 0x0002,
  kButtonDpadLeft = 0x0004,
  kButtonDpadRight = 0x0008,
  kButtonStart = 0x0010,
  kButtonBack = 0x0020,
  kButtonLeftThumb = 0x0040,
  kButtonRightThumb = 0x0080,
  kButtonLeftShoulder = 0x0100,
  kButtonRightShoulder = 0x0200,
  kButtonA = 0x1000,
  kButtonB = 0x2000,
  kButtonX = 0x4000,
  kButtonY = 0x8000,
};

// One controller's state in host byte order: triggers 0..255, sticks signed
// with up and right positive.
struct GamepadState {
  uint16_t buttons = 0;
  uint8_t left_trigger = 0;
  uint8_t right_trigger = 0;
  int16_t thumb_lx = 0;
  int16_t thumb_ly = 0;
  int16_t thumb_rx = 0;
  int16_t thumb_ry = 0;

  bool operator==(const GamepadState&) const = default;
};

// The guest's gamepad record.
struct X_INPUT_GAMEPAD {
  kit::be<uint16_t> buttons;
  uint8_t left_trigger;
  uint8_t right_trigger;
  kit::be<int16_t> thumb_lx;
  kit::be<int16_t> thumb_ly;
  kit::be<int16_t> thumb_rx;
  kit::be<int16_t> thumb_ry;
};
XRT_CHECK_OFFSET(X_INPUT_GAMEPAD, left_trigger, 2);
XRT_CHECK_OFFSET(X_INPUT_GAMEPAD, thumb_lx, 4);
XRT_CHECK_OFFSET(X_INPUT_GAMEPAD, thumb_ry, 10);
XRT_CHECK_SIZE(X_INPUT_GAMEPAD, 12);

// The guest's state record: a packet number that changes whenever the
// gamepad data changes, then the gamepad data.
struct X_INPUT_STATE {
  kit::be<uint32_t> packet_number;
  X_INPUT_GAMEPAD gamepad;
};
XRT_CHECK_OFFSET(X_INPUT_STATE, gamepad, 4);
XRT_CHECK_SIZE(X_INPUT_STATE, 16);

inline void StoreGamepad(const GamepadState& from, X_INPUT_GAMEPAD& to) {
  to.buttons = from.buttons;
  to.left_trigger = from.left_trigger;
  to.right_trigger = from.right_trigger;
  to.thumb_lx = from.thumb_lx;
  to.thumb_ly = from.thumb_ly;
  to.thumb_rx = from.thumb_rx;
  to.thumb_ry = from.thumb_ry;
}

}  // namespace xrt::input
