// The result records of the callback channel's eight channels: a caller
// that wants a channel to itself clears the channel's record while the
// channel is idle and tests its first word (0: the channel is free).

#include <cstddef>

#include "generated/module/entry/module_interface.h"
#include "xrt/kit/layout.h"

namespace orvane::module {
namespace {

constexpr uint32_t kChannels = 8;

// One channel's busy word and its 12-byte result record.
struct ChannelResult {
  be<uint32_t> busy;
  be<uint32_t> record[3];
};
XRT_CHECK_OFFSET(ChannelResult, record, 4);
XRT_CHECK_SIZE(ChannelResult, 16);

// Gives the result record of channel `channel` & 7, cleared first when the
// channel is not busy.
uint32_t ClearChannelResult(GuestContext& c, uint32_t channel) {
  const uint32_t address = c.Address(sym::CallbackChannelResults) +
                           static_cast<uint32_t>(sizeof(ChannelResult)) * (channel % kChannels);
  ChannelResult& entry = *gp<ChannelResult>(address);
  if (entry.busy.get() == 0) {
    for (be<uint32_t>& word : entry.record) word = 0;
  }
  return address + static_cast<uint32_t>(offsetof(ChannelResult, record));
}

XRT_GUEST_ROUTINE(sym::ClearChannelResult, ClearChannelResult);

}  // namespace
}  // namespace orvane::module
