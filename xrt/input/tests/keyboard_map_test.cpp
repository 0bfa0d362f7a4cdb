/*
 * Checks the keyboard map without SDL events or an input system: scancodes are turned into a set
 * of held-key bits, and that set into a complete gamepad state. One test covers which controls the
 * keys drive, the other that the bits of different keys stay apart.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "xrt/input/keyboard_map.h"

namespace xrt::input {
namespace {

// A key without a bit adds nothing to the set, and naming a key twice changes nothing.
KeySet Held(std::initializer_list<SDL_Scancode> keys) {
  KeySet held = 0;
  for (SDL_Scancode key : keys) held |= KeyBit(key);
  return held;
}

struct KeyCase {
  // The list doesn't own its elements, so a copy of a row must not outlive the table.
  std::initializer_list<SDL_Scancode> keys;
  GamepadState expected;
};

TEST(KeyboardMapTest, KeysGiveTheirControls) {
  const KeyCase cases[] = {
      {{SDL_SCANCODE_UP, SDL_SCANCODE_LEFT}, {.buttons = kButtonDpadUp | kButtonDpadLeft}},
      {{SDL_SCANCODE_DOWN, SDL_SCANCODE_RIGHT}, {.buttons = kButtonDpadDown | kButtonDpadRight}},
      {{SDL_SCANCODE_Z}, {.buttons = kButtonA}},
      {{SDL_SCANCODE_SPACE}, {.buttons = kButtonA}},
      {{SDL_SCANCODE_X, SDL_SCANCODE_C, SDL_SCANCODE_V}, {.buttons = kButtonB | kButtonX | kButtonY}},
      {{SDL_SCANCODE_RETURN}, {.buttons = kButtonStart}},
      {{SDL_SCANCODE_KP_ENTER}, {.buttons = kButtonStart}},
      {{SDL_SCANCODE_BACKSPACE}, {.buttons = kButtonBack}},
      {{SDL_SCANCODE_Q, SDL_SCANCODE_E}, {.buttons = kButtonLeftShoulder | kButtonRightShoulder}},
      {{SDL_SCANCODE_F, SDL_SCANCODE_G}, {.buttons = kButtonLeftThumb | kButtonRightThumb}},
      {{SDL_SCANCODE_1}, {.left_trigger = 255}},
      {{SDL_SCANCODE_3}, {.right_trigger = 255}},
      {{SDL_SCANCODE_W, SDL_SCANCODE_D}, {.thumb_lx = 32767, .thumb_ly = 32767}},
      {{SDL_SCANCODE_S, SDL_SCANCODE_A}, {.thumb_lx = -32767, .thumb_ly = -32767}},
      {{SDL_SCANCODE_I, SDL_SCANCODE_J}, {.thumb_rx = -32767, .thumb_ry = 32767}},
      {{SDL_SCANCODE_K, SDL_SCANCODE_L}, {.thumb_rx = 32767, .thumb_ry = -32767}},
      // Opposite directions cancel out.
      {{SDL_SCANCODE_A, SDL_SCANCODE_D, SDL_SCANCODE_W}, {.thumb_ly = 32767}},
      {{SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT}, {.buttons = kButtonDpadLeft}},
      // Keys outside the map do nothing; Escape stays with the program.
      {{SDL_SCANCODE_ESCAPE, SDL_SCANCODE_F11, SDL_SCANCODE_P}, {}},
  };
  for (const KeyCase& c : cases) {
    // The whole state is compared, so a key that also moves an unrelated control fails its row.
    // Full deflection is 32767 either way, which lets A and D together come to 0.
    const GamepadState state = KeyboardGamepad(Held(c.keys));
    EXPECT_EQ(state, c.expected) << "keys starting with " << *c.keys.begin();
  }
}

// Z and Space press the same button, as do Return and keypad Enter, but each needs its own bit so
// that one can be released while the other stays held.
TEST(KeyboardMapTest, EveryMappedKeyHasItsOwnBit) {
  const SDL_Scancode keys[] = {
      SDL_SCANCODE_UP, SDL_SCANCODE_Z, SDL_SCANCODE_SPACE, SDL_SCANCODE_RETURN,
      SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_W, SDL_SCANCODE_1, SDL_SCANCODE_G};
  KeySet seen = 0;
  for (SDL_Scancode key : keys) {
    const KeySet bit = KeyBit(key);
    // A zero bit would pass the overlap check below unnoticed, so it is ruled out first.
    EXPECT_NE(bit, 0u) << key;
    EXPECT_EQ(seen & bit, 0u) << key;
    seen |= bit;
  }
  EXPECT_EQ(KeyBit(SDL_SCANCODE_ESCAPE), 0u);
}

}  // namespace
}  // namespace xrt::input
