// The module's side of the callback channel to the main image: the hand-over
// of the request slots (the level words it posts are the channel levels'
// routine's). Each of the eight slots holds three request words; a slot is
// handed to the main image while the channel is open and cleared after.
// The main image counts the requests it has completed against those posted;
// the module reads both counts under their lock.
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

// 1 when no posted request is outstanding.
uint32_t HostRequestsIdle(GuestContext& c) {
  const uint32_t lock = c.Address(sym::HostRequestLock);
  c.Call(sym::__imp__RtlEnterCriticalSection, lock);
  const bool idle = Word(c, sym::HostRequestsPosted).get() == Word(c, sym::HostRequestsDone).get();
  c.Call(sym::__imp__RtlLeaveCriticalSection, lock);
  return idle ? 1 : 0;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::SendChannelLoop, SendChannelLoop);
XRT_GUEST_ROUTINE(sym::SendChannelTripleNoWait, SendChannelTripleNoWait);
XRT_GUEST_ROUTINE(sym::HostRequestsIdle, HostRequestsIdle);

}  // namespace orvane::module
