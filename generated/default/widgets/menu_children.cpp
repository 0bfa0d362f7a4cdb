// The text group that a menu screen queues in front of itself.

#include "generated/default/widgets/menu_children.h"

#include "generated/default/frontend/front_end_services.h"

namespace orvane::main_image {

// Without an active user the group has nothing to show: it ends at once and
// says so through its result word.
gp<TextGroup> TextGroupConstructor(GuestContext& c, gp<TextGroup> group, uint32_t result, uint8_t flag) {
  ConstructTaskGroup(c, group.at<TaskGroup>());
  group->group.task.vtable = c.Address(sym::TextGroup_vtable);
  group->result = result;
  group->flag = flag;
  if (ActiveUser(c) >= kNoUser) {
    group->group.task.state = kTaskFinished;
    if (result) *gp<be<uint32_t>>(result) = kTextGroupNoUser;
  } else {
    group->state_routine = c.Address(sym::TextGroup_FirstState);
  }
  return group;
}

XRT_GUEST_ROUTINE(sym::TextGroup_TextGroup, TextGroupConstructor);

}  // namespace orvane::main_image
