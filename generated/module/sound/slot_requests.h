#pragma once
// What was asked of each cue slot, as the sound code outside the cue slots
// reads it: one record per slot, reached through GetSlotRequest.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

inline constexpr uint32_t kCueSlots = 8;

struct SlotRequest {
  be<uint32_t> requested;  // 0 = the slot is free
  be<uint32_t> sound;
  be<uint32_t> tag;  // the priority of the sound started there
};
XRT_CHECK_SIZE(SlotRequest, 12);

// The slot's request, cleared first when its cue no longer plays.
inline gp<SlotRequest> RequestOf(GuestContext& c, uint32_t slot) {
  return gp<SlotRequest>(c.Call<uint32_t>(sym::GetSlotRequest, slot));
}

}  // namespace orvane::module
