#pragma once
// The play-once task: plays one named block on a model that another object
// owns, then removes itself. After the hiding block it also hides the
// model, so that a closing animation leaves nothing on screen.

#include "generated/default/widgets/widget.h"

namespace orvane::main_image {

struct PlayOnceTask {
  TaskGroup group;
  be<uint32_t> state_routine;
  be<uint32_t> target;  // the model
  GuestString block_name;
};
XRT_CHECK_OFFSET(PlayOnceTask, state_routine, 72);
XRT_CHECK_OFFSET(PlayOnceTask, target, 76);
XRT_CHECK_OFFSET(PlayOnceTask, block_name, 80);
XRT_CHECK_SIZE(PlayOnceTask, 108);

}  // namespace orvane::main_image
