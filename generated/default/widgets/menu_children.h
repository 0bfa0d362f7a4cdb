#pragma once
// The text group that a menu screen queues in front of itself to show the
// menu's closing texts: a task group stepped by a state routine. (The frame
// it queues before a child screen is the play-once task of the block it
// names on the screen's model.)

#include "generated/default/engine/task_group.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {

struct TextGroup {
  TaskGroup group;
  be<uint32_t> state_routine;  // guest code address
  uint8_t texts[8200];
  be<uint32_t> result;  // where the group reports, 0 for nowhere
  uint8_t pad8280[4];
  uint8_t flag;
  uint8_t pad8285[19];
};
XRT_CHECK_OFFSET(TextGroup, state_routine, 72);
XRT_CHECK_OFFSET(TextGroup, result, 8276);
XRT_CHECK_OFFSET(TextGroup, flag, 8284);
XRT_CHECK_SIZE(TextGroup, 0x2070);

// What a text group reports when there is no active user to show it to.
inline constexpr uint32_t kTextGroupNoUser = 4;

}  // namespace orvane::main_image
