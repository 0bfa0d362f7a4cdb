// The pad update: the players' held buttons from the frame's pad words,
// and from them the newly pressed and the repeating buttons.

#include "generated/module/input/pad_state.h"

#include "generated/module/input/play_words.h"

namespace orvane::module {
namespace {

// Keeps button bits 0 to 7, 12, 13 and 15. Bit 14 (0x4000) is dropped, so it doesn't reach held,
// pressed or repeat.
constexpr uint32_t kPadButtonMask = 0xB0FF;

// Copies what RunInputStep left in the status block, so it belongs after that step and before
// UpdatePadStates.
void ReadPadButtons(GuestContext& c) {
  for (uint32_t player = 0; player < kPlayerCount; ++player) {
    Pad(c, player).held = PadButtons(c, player).get() & kPadButtonMask;
  }
}

void UpdatePadStates(GuestContext& c) {
  for (uint32_t player = 0; player < kPlayerCount; ++player) {
    PadState& pad = Pad(c, player);
    // With previous 0x1 and held 0x3, pressed is 0x2. The old value must be used before the next
    // line replaces it.
    pad.pressed = pad.held.get() & ~pad.previous.get();
    pad.previous = pad.held.get();
  }
  for (uint32_t player = 0; player < kPlayerCount; ++player) {
    PadState& pad = Pad(c, player);
    const uint32_t held = pad.held;
    uint32_t repeat = 0;
    for (uint32_t k = 0; k < kPadButtonBits; ++k) {
      const uint32_t mask = 1u << k;
      be<uint32_t>& counter = pad.counters[k];
      if (!(held & mask)) {
        // Releasing a button zeroes its counter, so the next press fires at once.
        counter = 0;
      } else if (counter.get() == 0) {
        // A zero counter on a held button means a new press. With delay 20 and interval 4 it fires
        // on frame 0, then on frames 20, 24 and 28.
        repeat |= mask;
        counter = pad.delay.get();
      } else {
        counter = counter.get() - 1;
        if (counter.get() == 0) {
          repeat |= mask;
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
