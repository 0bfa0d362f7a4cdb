// The frame and the text group that a menu screen queues in front of itself.

#include "generated/default/widgets/menu_children.h"

#include "generated/default/frontend/front_end_services.h"

namespace orvane::main_image {

// The name is taken by value: the frame keeps a copy and the argument is
// released.
gp<FrameWidget> FrameWidgetConstructor(GuestContext& c, gp<FrameWidget> frame, uint32_t parent,
                                       gp<GuestString> name) {
  ConstructTaskGroup(c, frame.at<TaskGroup>());
  frame->group.task.vtable = c.Address(sym::FrameWidget_vtable);
  frame->state_routine = c.Address(sym::FrameWidget_FirstState);
  frame->parent = parent;
  const gp<GuestString> own = frame.at<GuestString>(offsetof(FrameWidget, name));
  MakeEmpty(own);
  AssignString(c, own, name);
  ReleaseString(c, name);
  return frame;
}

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

XRT_GUEST_ROUTINE(sym::FrameWidget_FrameWidget, FrameWidgetConstructor);
XRT_GUEST_ROUTINE(sym::TextGroup_TextGroup, TextGroupConstructor);

}  // namespace orvane::main_image
