#pragma once
// The keyboard as user 0's controller. The default map, by key position (a
// layout other than QWERTY keeps the same physical keys):
//
//   arrow keys           d-pad
//   W A S D              left stick (full deflection)
//   I J K L              right stick (full deflection)
//   Z, Space             A
//   X                    B
//   C                    X
//   V                    Y
//   Enter, keypad Enter  Start
//   Backspace            Back
//   Q / E                left / right shoulder
//   1 / 3                left / right trigger (fully pressed)
//   F / G                left / right stick click
//
// Escape and the function keys are left to the program's own key bindings.
// Opposite directions held together cancel out.

#include <SDL3/SDL_scancode.h>

#include <cstdint>

#include "xrt/input/input_state.h"

namespace xrt::input {

// Keys of the map that are held, one bit per entry of the map.
using KeySet = uint64_t;

// The bit of a key in a KeySet, or 0 for a key the map doesn't use.
KeySet KeyBit(SDL_Scancode key);

// The controller state that a set of held keys gives.
GamepadState KeyboardGamepad(KeySet held);

}  // namespace xrt::input
