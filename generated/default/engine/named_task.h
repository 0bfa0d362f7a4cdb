#pragma once
// A named task: the root group that wraps one child (a whole scene), owns
// an optional second object, draws its child into the default render target
// and finishes one frame after the child has finished.

#include "generated/default/engine/task_group.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {

struct NamedTask {
  TaskGroup group;
  GuestString name;
  be<uint32_t> owned;  // freed with operator delete, no destructor
  be_gp<Task> child;
};
XRT_CHECK_OFFSET(NamedTask, name, 72);
XRT_CHECK_OFFSET(NamedTask, owned, 100);
XRT_CHECK_OFFSET(NamedTask, child, 104);
XRT_CHECK_SIZE(NamedTask, 108);

gp<NamedTask> CreateNamedTask(GuestContext& c, gp<GuestString> name, uint32_t owned, gp<Task> child);

}  // namespace orvane::main_image
