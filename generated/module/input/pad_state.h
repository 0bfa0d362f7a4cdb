#pragma once
// The two players' pad records: buttons held, newly pressed, and a repeat
// set that fires on a press and then at an interval after an initial delay.
// The pad update keeps them every frame; the screens and the direction
// vector read them.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

inline constexpr uint32_t kPadButtonBits = 16;

struct PadState {
  be<uint32_t> previous;
  be<uint32_t> held;
  be<uint32_t> pressed;
  be<uint32_t> repeat;
  be<uint32_t> delay;
  be<uint32_t> interval;
  be<uint32_t> counters[kPadButtonBits];
};
XRT_CHECK_OFFSET(PadState, held, 4);
XRT_CHECK_OFFSET(PadState, pressed, 8);
XRT_CHECK_OFFSET(PadState, repeat, 12);
XRT_CHECK_OFFSET(PadState, delay, 16);
XRT_CHECK_OFFSET(PadState, counters, 24);
XRT_CHECK_SIZE(PadState, 88);

// Player 0, or player 1 for any other value.
inline PadState& Pad(const GuestContext& c, uint32_t player) {
  return c.Data<PadState>(sym::PadStates)[player == 0 ? 0 : 1];
}

// Buttons of the pad words.
enum PadButton : uint32_t {
  kPadUp = 0x0001,
  kPadDown = 0x0002,
  kPadLeft = 0x0004,
  kPadRight = 0x0008,
  kPadStart = 0x0010,
  kPadBack = 0x0020,
  kPadLeftThumb = 0x0040,
  kPadY = 0x8000,
};

// A button sequence entered on the first pad: the buttons it newly presses
// must match the next of the `length` masks of the data table `masks` while
// pad `hold_pad` holds any of `hold_buttons`. A matching press moves `step`
// on; any other new press starts it again (the breaking press doesn't count
// as a first one); a completed sequence stays as it is. True on the press
// that completes it.
inline bool StepButtonSequence(const GuestContext& c, DataSymbol masks, uint32_t length, uint32_t hold_pad,
                               uint32_t hold_buttons, uint32_t& step) {
  const uint32_t pressed = Pad(c, 0).pressed.get();
  if (pressed == 0 || step >= length) return false;
  const uint32_t mask = c.Data<be<uint32_t>>(masks)[step].get();
  if ((pressed & mask) == 0 || (Pad(c, hold_pad).held.get() & hold_buttons) == 0) {
    step = 0;
    return false;
  }
  return ++step == length;
}

}  // namespace orvane::module
