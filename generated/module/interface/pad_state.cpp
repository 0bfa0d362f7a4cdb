// The players' pad records: buttons held, newly pressed, and a repeat set
// that fires on a press and then at an interval after an initial delay.

#include "generated/module/interface/play_words.h"

namespace orvane::module {
namespace {

constexpr uint32_t kPadButtonMask = 0xB0FF;
constexpr uint32_t kButtonBits = 16;

struct PadState {
  be<uint32_t> previous;
  be<uint32_t> held;
  be<uint32_t> pressed;
  be<uint32_t> repeat;
  be<uint32_t> delay;
  be<uint32_t> interval;
  be<uint32_t> counters[kButtonBits];
};
XRT_CHECK_OFFSET(PadState, delay, 16);
XRT_CHECK_OFFSET(PadState, counters, 24);
XRT_CHECK_SIZE(PadState, 88);

// Player 0, or player 1 for any other value.
PadState& Pad(const GuestContext& c, uint32_t player) {
  return c.Data<PadState>(sym::PadStates)[player == 0 ? 0 : 1];
}

// Must run before UpdatePadStates in a frame, which works only from the `held` words stored here.
// The mask keeps bits 0 to 7, 12, 13 and 15.
void ReadPadButtons(GuestContext& c) {
  for (uint32_t player = 0; player < kPlayerCount; ++player) {
    Pad(c, player).held = Half(c, sym::PadButtons, player).get() & kPadButtonMask;
  }
}

void UpdatePadStates(GuestContext& c) {
  for (uint32_t player = 0; player < kPlayerCount; ++player) {
    PadState& pad = Pad(c, player);
    // Needs the old `previous`, so it comes before the copy below: previous 0x1 and held 0x3 give
    // pressed 0x2.
    pad.pressed = pad.held.get() & ~pad.previous.get();
    pad.previous = pad.held.get();
  }
  for (uint32_t player = 0; player < kPlayerCount; ++player) {
    PadState& pad = Pad(c, player);
    const uint32_t held = pad.held;
    uint32_t repeat = 0;
    for (uint32_t k = 0; k < kButtonBits; ++k) {
      const uint32_t mask = 1u << k;
      be<uint32_t>& counter = pad.counters[k];
      // Clearing the counter on release makes the next press fire at once instead of resuming an
      // old countdown.
      if (!(held & mask)) {
        counter = 0;
      } else if (counter.get() == 0) {
        // With delay 3 and interval 2, a button held from call 1 fires on calls 1, 4 and 6. A
        // delay of 0 leaves the counter at 0, so the button fires on every call.
        repeat |= mask;
        counter = pad.delay.get();
      } else {
        counter = counter.get() - 1;
        if (counter.get() == 0) {
          repeat |= mask;
          // An interval of 0 sends the next call into the branch above, which fires again and
          // reloads the initial delay.
          counter = pad.interval.get();
        }
      }
    }
    pad.repeat = repeat;
  }
}

uint32_t GetPadHeld(GuestContext& c, uint32_t player) { return Pad(c, player).held; }
uint32_t GetPadPressed(GuestContext& c, uint32_t player) { return Pad(c, player).pressed; }
uint32_t GetPadRepeat(GuestContext& c, uint32_t player) { return Pad(c, player).repeat; }
uint32_t GetModuleFlagNibble(GuestContext& c) { return Byte(c, sym::ModuleFlagByte) & 0x0F; }

}  // namespace

XRT_GUEST_ROUTINE(sym::ReadPadButtons, ReadPadButtons);
XRT_GUEST_ROUTINE(sym::UpdatePadStates, UpdatePadStates);
XRT_GUEST_ROUTINE(sym::GetPadHeld, GetPadHeld);
XRT_GUEST_ROUTINE(sym::GetPadPressed, GetPadPressed);
XRT_GUEST_ROUTINE(sym::GetPadRepeat, GetPadRepeat);
XRT_GUEST_ROUTINE(sym::GetModuleFlagNibble, GetModuleFlagNibble);

}  // namespace orvane::module
