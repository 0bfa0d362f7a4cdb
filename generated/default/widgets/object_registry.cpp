// The registry of the objects that follow the front end's menus: a list of
// object addresses in the image, ended by 0. Each object names its channel
// through a virtual query; an object whose channel is 0xFFFF has none and is
// passed over.

#include "generated/default/image.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kChannelSlot = 16;
constexpr uint32_t kNotifySlot = 17;
constexpr uint32_t kBroadcastSlot = 19;
constexpr uint32_t kNoChannel = 0xFFFF;

// Runs `slot` with (channel, value) on every registered object that has a
// channel, in the list's order.
void SendToRegistered(GuestContext& c, uint32_t slot, uint32_t value) {
  for (gp<be<uint32_t>> entry = c.Data<be<uint32_t>>(sym::ObjectRegistry_Objects); entry->get() != 0; entry = entry + 1) {
    const gp<void> object(entry->get());
    const uint32_t channel = c.CallVirtual<uint32_t>(object, kChannelSlot);
    if (channel != kNoChannel) c.CallVirtual(object, slot, channel, value);
  }
}

}  // namespace

void BroadcastToRegistered(GuestContext& c, uint32_t value) { SendToRegistered(c, kBroadcastSlot, value); }

void NotifyAllRegistered(GuestContext& c) { SendToRegistered(c, kNotifySlot, 1); }

XRT_GUEST_ROUTINE(sym::ObjectRegistry_Broadcast, BroadcastToRegistered);
XRT_GUEST_ROUTINE(sym::ObjectRegistry_NotifyAll, NotifyAllRegistered);

}  // namespace orvane::main_image
