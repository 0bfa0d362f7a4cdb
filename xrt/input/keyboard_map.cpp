/*
 * Turns held keys into a controller state through one table. KeyBit gives a key the bit of its
 * table index, the caller gathers these bits in a KeySet, and KeyboardGamepad walks the same table
 * to turn them back into buttons, triggers and sticks. Nothing is stored here between calls, so
 * the result depends only on the set passed in.
 */
#include "xrt/input/keyboard_map.h"

#include <array>

namespace xrt::input {
namespace {

enum class Control : uint8_t {
  kButton,
  kLeftTrigger,
  kRightTrigger,
  kLeftStickUp,
  kLeftStickDown,
  kLeftStickLeft,
  kLeftStickRight,
  kRightStickUp,
  kRightStickDown,
  kRightStickLeft,
  kRightStickRight,
  // Not a control: it sizes the array of held directions and must stay last.
  kCount,
};

struct KeyMapping {
  SDL_Scancode key;
  Control control;
  uint16_t button;  // for kButton
};

// An entry's index is its bit number. Two keys may share a button: Z and Space have separate bits,
// so releasing one while the other is held keeps A pressed.
constexpr std::array kKeyMap = {
    KeyMapping{SDL_SCANCODE_UP, Control::kButton, kButtonDpadUp},
    KeyMapping{SDL_SCANCODE_DOWN, Control::kButton, kButtonDpadDown},
    KeyMapping{SDL_SCANCODE_LEFT, Control::kButton, kButtonDpadLeft},
    KeyMapping{SDL_SCANCODE_RIGHT, Control::kButton, kButtonDpadRight},
    KeyMapping{SDL_SCANCODE_W, Control::kLeftStickUp, 0},
    KeyMapping{SDL_SCANCODE_S, Control::kLeftStickDown, 0},
    KeyMapping{SDL_SCANCODE_A, Control::kLeftStickLeft, 0},
    KeyMapping{SDL_SCANCODE_D, Control::kLeftStickRight, 0},
    KeyMapping{SDL_SCANCODE_I, Control::kRightStickUp, 0},
    KeyMapping{SDL_SCANCODE_K, Control::kRightStickDown, 0},
    KeyMapping{SDL_SCANCODE_J, Control::kRightStickLeft, 0},
    KeyMapping{SDL_SCANCODE_L, Control::kRightStickRight, 0},
    KeyMapping{SDL_SCANCODE_Z, Control::kButton, kButtonA},
    KeyMapping{SDL_SCANCODE_SPACE, Control::kButton, kButtonA},
    KeyMapping{SDL_SCANCODE_X, Control::kButton, kButtonB},
    KeyMapping{SDL_SCANCODE_C, Control::kButton, kButtonX},
    KeyMapping{SDL_SCANCODE_V, Control::kButton, kButtonY},
    KeyMapping{SDL_SCANCODE_RETURN, Control::kButton, kButtonStart},
    KeyMapping{SDL_SCANCODE_KP_ENTER, Control::kButton, kButtonStart},
    KeyMapping{SDL_SCANCODE_BACKSPACE, Control::kButton, kButtonBack},
    KeyMapping{SDL_SCANCODE_Q, Control::kButton, kButtonLeftShoulder},
    KeyMapping{SDL_SCANCODE_E, Control::kButton, kButtonRightShoulder},
    KeyMapping{SDL_SCANCODE_1, Control::kLeftTrigger, 0},
    KeyMapping{SDL_SCANCODE_3, Control::kRightTrigger, 0},
    KeyMapping{SDL_SCANCODE_F, Control::kButton, kButtonLeftThumb},
    KeyMapping{SDL_SCANCODE_G, Control::kButton, kButtonRightThumb},
};
static_assert(kKeyMap.size() <= 64, "a KeySet holds one bit per entry");

// The negative side uses -32767 rather than -32768, so both directions are equally strong.
constexpr int16_t kFullDeflection = 32767;

// -full, 0 or +full for a pair of opposite directions.
int16_t Axis(bool negative, bool positive) {
  // Covers both neither and both directions held.
  if (negative == positive) return 0;
  return positive ? kFullDeflection : static_cast<int16_t>(-kFullDeflection);
}

}  // namespace

KeySet KeyBit(SDL_Scancode key) {
  for (size_t i = 0; i < kKeyMap.size(); ++i) {
    // W is entry 4, so its bit is 0x10. The first match wins, so a key listed twice would never
    // set its second entry's bit. The shift is done in 64 bits because an int would run out at bit
    // 31.
    if (kKeyMap[i].key == key) return KeySet{1} << i;
  }
  return 0;
}

GamepadState KeyboardGamepad(KeySet held) {
  GamepadState state;
  // Directions are gathered first and resolved after the loop, since a stick axis depends on two
  // keys that can come in any order.
  bool directions[static_cast<int>(Control::kCount)] = {};
  for (size_t i = 0; i < kKeyMap.size(); ++i) {
    if (!(held & (KeySet{1} << i))) continue;
    const KeyMapping& mapping = kKeyMap[i];
    if (mapping.control == Control::kButton) {
      state.buttons |= mapping.button;
    } else {
      directions[static_cast<int>(mapping.control)] = true;
    }
  }
  auto held_control = [&](Control control) { return directions[static_cast<int>(control)]; };
  state.left_trigger = held_control(Control::kLeftTrigger) ? 255 : 0;
  state.right_trigger = held_control(Control::kRightTrigger) ? 255 : 0;
  state.thumb_lx = Axis(held_control(Control::kLeftStickLeft), held_control(Control::kLeftStickRight));
  // Down is the negative argument, because up is positive for the console. W alone gives 32767, S
  // alone -32767.
  state.thumb_ly = Axis(held_control(Control::kLeftStickDown), held_control(Control::kLeftStickUp));
  state.thumb_rx = Axis(held_control(Control::kRightStickLeft), held_control(Control::kRightStickRight));
  state.thumb_ry = Axis(held_control(Control::kRightStickDown), held_control(Control::kRightStickUp));
  // Opposite d-pad directions cancel out like the sticks do.
  constexpr uint16_t kVertical = kButtonDpadUp | kButtonDpadDown;
  constexpr uint16_t kHorizontal = kButtonDpadLeft | kButtonDpadRight;
  // Up, Down and Left together are 0x0007; clearing the vertical pair leaves 0x0004, so Left still
  // counts.
  if ((state.buttons & kVertical) == kVertical) state.buttons &= ~kVertical;
  if ((state.buttons & kHorizontal) == kHorizontal) state.buttons &= ~kHorizontal;
  return state;
}

}  // namespace xrt::input
