#pragma once
// Reading an SDL gamepad as the console's controller.

#include <SDL3/SDL_gamepad.h>

#include "xrt/input/input_state.h"

namespace xrt::input {

// The gamepad's current state: the face, shoulder, stick and d-pad buttons in
// the console's bits (the guide button has no counterpart), triggers scaled
// to 0..255 and the vertical stick axes turned so that up is positive.
GamepadState ReadSdlGamepad(SDL_Gamepad* gamepad);

}  // namespace xrt::input
