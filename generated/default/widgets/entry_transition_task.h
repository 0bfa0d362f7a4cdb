#pragma once
// The entry transition of a list screen: animates the screen's picture from
// the block of the entry that was shown to the block of the entry that now
// is, forward by playing the arriving block, or backward by rewinding the
// leaving block and then parking the picture on the arriving one.

#include "generated/default/engine/task_group.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {

struct EntryTransitionTask {
  TaskGroup group;
  be<uint32_t> target;  // the model
  GuestString arriving_name;
  GuestString leaving_name;
  uint8_t rewind;
  uint8_t pad133[3];
};
XRT_CHECK_OFFSET(EntryTransitionTask, target, 72);
XRT_CHECK_OFFSET(EntryTransitionTask, arriving_name, 76);
XRT_CHECK_OFFSET(EntryTransitionTask, leaving_name, 104);
XRT_CHECK_OFFSET(EntryTransitionTask, rewind, 132);
XRT_CHECK_SIZE(EntryTransitionTask, 136);

}  // namespace orvane::main_image
