#pragma once
// The pad manager: the engine singleton that reads the four controllers once
// per frame and reduces each to a word of digital bits (buttons through the
// image's map, triggers and the left stick beyond their thresholds). It is
// told at list C that a new frame has begun and polls at list A, unless a
// player input set has already polled it in between.

#include "generated/default/engine/system_object.h"

namespace orvane::main_image {

inline constexpr uint32_t kControllerPorts = 4;

struct PadManager {
  SystemObject reset_base;  // list C: forgets the poll
  SystemObject poll_base;   // list A: polls
  uint8_t reserved[256];    // zeroed, never used
  be<uint32_t> pad_words[kControllerPorts];
  uint8_t polled;  // 1 once the pad words hold this frame's poll
  uint8_t pad297[3];
};
XRT_CHECK_OFFSET(PadManager, poll_base, 12);
XRT_CHECK_OFFSET(PadManager, reserved, 24);
XRT_CHECK_OFFSET(PadManager, pad_words, 280);
XRT_CHECK_OFFSET(PadManager, polled, 296);
XRT_CHECK_SIZE(PadManager, 300);

// The pad manager named by its global word (0 when it could not be made).
gp<PadManager> ThePadManager(GuestContext& c);

void PollAllPads(GuestContext& c, gp<PadManager> pads);
// Polls unless this frame's poll has already been taken.
void PollPadsOnce(GuestContext& c, gp<PadManager> pads);

}  // namespace orvane::main_image
