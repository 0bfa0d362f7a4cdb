// The steps both leaderboard flows take: queued tasks, text widgets and the
// flow's own end.

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deferred_tasks.h"
#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/frontend/text_lookup.h"
#include "generated/default/text/wide_text.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {

namespace {
// Supplies the pieces that the leaderboard flows' states share. A state stores its successor with
// SetFlowState, may show a widget from NewFlowTextWidget, and ends the flow with EndFlow, whose
// deletion leads through the flow's destructor to DestroyFlow.
constexpr uint32_t kFlowTextWidgetSize = 264;
}  // namespace

gp<Task> NewFlowTextWidget(GuestContext& c, DataSymbol key, DataSymbol section, uint32_t kind, uint32_t answer,
                           uint32_t last_word, uint32_t build_delay) {
  StackFrame frame(c.ctx, c.base, kFrameStringSize);
  const gp<GuestString> text = frame.Alloc<GuestString>();
  MakeEmpty(text);
  LookUpTextInto(c, text, c.Address(key), c.Address(section));
  const gp<Task> widget = GuestNew<Task>(c, kFlowTextWidgetSize);
  if (!widget) {
    // No widget takes the string over on this path, so it is released here.
    ReleaseString(c, text);
    return widget;
  }
  c.Call(sym::TextWidget_TextWidget, widget, text, kind, answer, build_delay, last_word);
  return widget;
}

// The deletion is left to a queued callback because the calling state is still running on the
// flow.
void EndFlow(GuestContext& c, gp<StateMachineTask> flow) {
  QueueTask(flow.at<TaskGroup>(), NewCallback(c, flow.address(), sym::DeleteTargetRoutine));
}

void SetFlowState(GuestContext& c, gp<StateMachineTask> flow, CodeSymbol state) {
  flow->state_routine = c.Address(state);
}

// Belongs at the end of a flow's destructor, after the flow's own buffers are freed.
void DestroyFlow(GuestContext& c, gp<StateMachineTask> flow) {
  DestroyGroupLists(c, flow.at<TaskGroup>());
  flow->group.task.vtable = c.Address(sym::Task_vtable);
}

}  // namespace orvane::main_image
