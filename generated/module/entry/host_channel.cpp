// The module's side of the callback channel to the main image: the hand-over
// of the request slots (the level words it posts are the channel levels'
// routine's). Each of the eight slots holds three request words; a slot is
// handed to the main image while the channel is open and cleared after.
#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {
namespace {

constexpr uint32_t kChannelSlots = 8;
constexpr uint32_t kWordsPerSlot = 3;

bool ChannelOpen(GuestContext& c) { return Word(c, sym::CallbackChannelOpen).get() != 0; }

void HandOverSlot(GuestContext& c, uint32_t slot) {
  if (ChannelOpen(c)) c.Call(sym::HostChannelCall, slot);
  for (uint32_t k = 0; k < kWordsPerSlot; ++k) Word(c, sym::HostChannelRequests, kWordsPerSlot * slot + k) = 0;
}

void SendChannelLoop(GuestContext& c) {
  for (uint32_t slot = 0; slot < kChannelSlots; ++slot) HandOverSlot(c, slot);
}

// The slot is the channel's low three bits.
void SendChannelTripleNoWait(GuestContext& c, uint32_t channel) { HandOverSlot(c, channel & (kChannelSlots - 1)); }

}  // namespace

XRT_GUEST_ROUTINE(sym::SendChannelLoop, SendChannelLoop);
XRT_GUEST_ROUTINE(sym::SendChannelTripleNoWait, SendChannelTripleNoWait);

}  // namespace orvane::module
