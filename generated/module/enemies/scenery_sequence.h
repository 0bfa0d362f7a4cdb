#pragma once
// The scenery sequence of the stage: the motion channels that the sequence
// controller drives and the scenery pieces move their sprites by, and the
// anchor positions the pieces publish, where the controller throws its
// debris groups from. Both are module data that other object types read
// and write too.

#include <cstdint>

#include "generated/module/module_image.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

inline constexpr uint32_t kMotionChannels = 11;
inline constexpr uint32_t kChannelX = 0, kChannelY = 1;

// Eleven channels of an x and a y axis each (16.16). Readers add the offset
// to a sprite position; channels 4 and 6 to 10 keep their speed in the x
// offset and their offset in the y one. The step is the whole-pixel part of
// this frame's movement, the remainder what is left of it.
struct MotionChannelTable {
  be<int32_t> step[kMotionChannels][2];
  be<int32_t> remainder[kMotionChannels][2];
  be<int32_t> offset[kMotionChannels][2];
};
XRT_CHECK_OFFSET(MotionChannelTable, remainder, 88);
XRT_CHECK_OFFSET(MotionChannelTable, offset, 176);
XRT_CHECK_SIZE(MotionChannelTable, 264);

inline MotionChannelTable& MotionChannels(const GuestContext& c) {
  return *c.Data<MotionChannelTable>(sym::MotionChannelTable);
}

// Moves an axis of a channel by `rate`: the whole pixels of its remainder
// become the frame's step. A negative rate floors.
inline void AdvanceChannel(MotionChannelTable& t, uint32_t channel, uint32_t axis, int32_t rate) {
  const auto remainder = static_cast<uint32_t>(AddWrap(t.remainder[channel][axis], rate));
  const uint32_t step = remainder & 0xFFFF0000u;
  t.step[channel][axis] = static_cast<int32_t>(step);
  t.remainder[channel][axis] = static_cast<int32_t>(step != 0 ? remainder & 0xFFFFu : remainder);
}

inline constexpr uint32_t kAnchorSlots = 11;

struct AnchorPosition {
  be<int32_t> x, y;  // 16.16 world position
};
XRT_CHECK_SIZE(AnchorPosition, 8);

inline AnchorPosition& Anchor(const GuestContext& c, uint32_t slot) {
  return *gp<AnchorPosition>(c.Address(sym::AnchorPositionTable) + slot * sizeof(AnchorPosition));
}

}  // namespace orvane::module
