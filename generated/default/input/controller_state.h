#pragma once
// What the system fills when a controller is read: a packet number and the
// gamepad (buttons, triggers, sticks).

#include <cstdint>

#include "generated/default/image.h"
#include "xrt/kit/layout.h"

namespace orvane::main_image {

struct Gamepad {
  be<uint16_t> buttons;
  uint8_t left_trigger;
  uint8_t right_trigger;
  be<int16_t> left_x;
  be<int16_t> left_y;
  be<int16_t> right_x;
  be<int16_t> right_y;
};
XRT_CHECK_OFFSET(Gamepad, left_trigger, 2);
XRT_CHECK_OFFSET(Gamepad, left_x, 4);
XRT_CHECK_SIZE(Gamepad, 12);

struct ControllerState {
  be<uint32_t> packet;
  Gamepad gamepad;
};
XRT_CHECK_SIZE(ControllerState, 16);

}  // namespace orvane::main_image
