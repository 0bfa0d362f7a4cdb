// The button assignment screen: construction, the first state that makes
// and links the two panels, the wait for an outcome and the wait for the
// panels to go, and the destructor.

#include "generated/default/frontend/button_assign_screen.h"

#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/frontend/front_end_services.h"

namespace orvane::main_image {
namespace {

constexpr int32_t kAssignActiveController = -1;
constexpr int32_t kAssignNoController = 999;
constexpr int32_t kAssignConfirmed = 5;
constexpr int32_t kAssignBackedOut = -1;

void CloseAssignPanel(GuestContext& c, gp<ButtonAssignPanel> panel) {
  if (panel) panel->container.widget.state_routine = c.Address(sym::Widget_FinishStub);
}

}  // namespace

gp<ButtonAssignScreen> ButtonAssignScreenConstructor(GuestContext& c, gp<ButtonAssignScreen> screen,
                                                     uint32_t result_out, uint32_t context, int32_t second) {
  ConstructTaskGroup(c, screen.at<TaskGroup>());
  screen->group.task.vtable = c.Address(sym::ButtonAssignScreen_vtable);
  screen->first_controller = kAssignActiveController;
  screen->second_controller = second;
  screen->result_out = result_out;
  screen->context = context;
  screen->panel0 = gp<ButtonAssignPanel>();
  screen->panel1 = gp<ButtonAssignPanel>();
  screen->result = 0;
  if (second == ActivePad(c) || second < 0) screen->second_controller = kAssignNoController;
  screen->state_routine = c.Address(sym::ButtonAssignScreen_CreatePanels);
  return screen;
}

// Without room for a panel the screen ends as after a back.
void EndAssignWithoutPanels(GuestContext& c, gp<ButtonAssignScreen> screen) {
  screen->result = kAssignBackedOut;
  if (const gp<be<int32_t>> out(screen->result_out); out) *out = kAssignBackedOut;
  screen->state_routine = c.Address(sym::ButtonAssignScreen_WaitForPanelsGone);
}

void CreateButtonAssignPanels(GuestContext& c, gp<ButtonAssignScreen> screen) {
  const uint32_t result = screen.address() + uint32_t(offsetof(ButtonAssignScreen, result));
  const gp<ButtonAssignPanel> first = GuestNew<ButtonAssignPanel>(c, sizeof(ButtonAssignPanel));
  if (!first) return EndAssignWithoutPanels(c, screen);
  ButtonAssignPanelConstructor(c, first, 0, result, screen->context, screen->first_controller);
  screen->panel0 = first;
  const gp<ButtonAssignPanel> second = GuestNew<ButtonAssignPanel>(c, sizeof(ButtonAssignPanel));
  if (!second) {
    // The first panel, built and linked nowhere, goes again.
    screen->panel0 = gp<ButtonAssignPanel>();
    c.CallVirtual(first.at<Task>(), kTaskSlotDeletingDestructor, kDeleteObject);
    return EndAssignWithoutPanels(c, screen);
  }
  ButtonAssignPanelConstructor(c, second, 1, result, screen->context, screen->second_controller);
  screen->panel1 = second;
  LinkAtTail(ParallelOf(screen.at<TaskGroup>()), first.at<Task>());
  LinkAtTail(ParallelOf(screen.at<TaskGroup>()), second.at<Task>());
  screen->state_routine = c.Address(sym::ButtonAssignScreen_WaitForResult);
}

// Both panels are sent to their closing state (which reports nothing), so
// the outcome stays as the reporting panel left it. The screen's close
// request is made here directly rather than through the panels' class
// table: the table slot it would go through is the widget's result store,
// which would overwrite a confirmed outcome with the request's -1, and no
// panel routine is known to close on it.
void WaitForAssignResult(GuestContext& c, gp<ButtonAssignScreen> screen) {
  const int32_t result = screen->result;
  if (result != kAssignConfirmed && result != kAssignBackedOut) return;
  CloseAssignPanel(c, screen->panel0);
  CloseAssignPanel(c, screen->panel1);
  if (const gp<be<int32_t>> out(screen->result_out); out) *out = result;
  screen->state_routine = c.Address(sym::ButtonAssignScreen_WaitForPanelsGone);
}

void WaitForAssignPanelsGone(GuestContext& c, gp<ButtonAssignScreen> screen) {
  if (screen->group.parallel.head.get()) return;
  const gp<Task> finish(c.Call<uint32_t>(sym::NewCallbackTask, screen, c.Address(sym::Task_Finish)));
  // Without room for the callback the screen tries again next frame.
  QueueTask(screen.at<TaskGroup>(), finish);
}

void ButtonAssignScreenDestructor(GuestContext& c, gp<ButtonAssignScreen> screen) {
  DestroyGroupLists(c, screen.at<TaskGroup>());
  screen->group.task.vtable = c.Address(sym::Task_vtable);
}

XRT_GUEST_ROUTINE(sym::ButtonAssignScreen_ButtonAssignScreen, ButtonAssignScreenConstructor);
XRT_GUEST_ROUTINE(sym::ButtonAssignScreen_CreatePanels, CreateButtonAssignPanels);
XRT_GUEST_ROUTINE(sym::ButtonAssignScreen_WaitForResult, WaitForAssignResult);
XRT_GUEST_ROUTINE(sym::ButtonAssignScreen_WaitForPanelsGone, WaitForAssignPanelsGone);
XRT_GUEST_ROUTINE(sym::ButtonAssignScreen_Destructor, ButtonAssignScreenDestructor);
XRT_GUEST_ROUTINE(sym::ButtonAssignScreen_DeletingDestructor, DeleteWithBody<ButtonAssignScreenDestructor>);

constexpr auto kButtonAssignScreenTable =
    TaskGroupTable(sym::ButtonAssignScreen_DeletingDestructor, sym::RunStateRoutine);
XRT_GUEST_DATA_FILLER(sym::ButtonAssignScreen_vtable, FillRoutineTable<kButtonAssignScreenTable>);

}  // namespace orvane::main_image
