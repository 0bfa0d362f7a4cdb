// The list screen base: construction with its list widget, destruction,
// the result and the entry queries, and its states from the definition
// look-up to the report.
//
// A list screen reads the active controller, without repeat: only new
// presses move its cursor. Backing out moves the cursor to the last entry,
// which is the way back.

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/frontend/front_end_root.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/widgets/container_widget.h"
#include "generated/default/widgets/menu_screens.h"
#include "generated/default/widgets/slide_task.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kListCursorSound = 2;
constexpr uint32_t kListBackSound = 4;
constexpr uint32_t kBackwards = 0;
constexpr uint32_t kForwards = 1;

// A slide of the model, queued in front of the state routine; one that
// finds no room is left out.
void QueueSlide(GuestContext& c, gp<ListScreen> screen, uint8_t closing) {
  // The constructor runs only on a block that was really allocated.
  const gp<SlideTask> slide = GuestNew<SlideTask>(c, sizeof(SlideTask));
  if (slide) SlideTaskConstructor(c, slide, screen->model, closing);
  QueueTask(screen.at<TaskGroup>(), slide.at<Task>());
}

}  // namespace

gp<ListScreen> ListScreenConstructor(GuestContext& c, gp<ListScreen> screen, uint32_t result_out) {
  ConstructScreenHead(c, gp<Widget>(screen.address()), sym::ListScreen_vtable, kListSlotLoadDefinition);
  screen->list_widget = NewContentList(c, screen.at<TaskGroup>(), sym::ListScreen_ListCaption);
  ConstructVector(c, EntriesOf(screen));
  // The cursor starts at the first entry, while the shown cursor holds the marker for none. The
  // input state compares the two and reports a difference as a cursor move.
  screen->cursor = 0;
  screen->shown_cursor = kNoCursor;
  screen->opener_result = result_out;
  return screen;
}

// The list widget goes with the second list.
void ListScreenDestructor(GuestContext& c, gp<ListScreen> screen) {
  // The entries and the layout name go first. The tasks in both group lists are deleted before the
  // lists themselves are destroyed, since the lists are needed to reach them.
  screen->group.task.vtable = c.Address(sym::ListScreen_vtable);
  DestroyEntries(c, EntriesOf(screen));
  ReleaseString(c, screen.at<GuestString>(offsetof(ListScreen, layout_name)));
  c.Call(sym::TaskList_DeleteAll, ParallelOf(screen.at<TaskGroup>()));
  c.Call(sym::TaskList_DeleteAll, SequenceOf(screen.at<TaskGroup>()));
  DestroyGroupLists(c, screen.at<TaskGroup>());
  screen->group.task.vtable = c.Address(sym::Task_vtable);
}

void SetListScreenResult(GuestContext&, gp<ListScreen> screen, int32_t value) {
  // A zero address means that the opener wants no result, and the value is dropped.
  if (const uint32_t result = screen->opener_result) *gp<be<int32_t>>(result) = value;
}

int32_t ListScreenEntryKey(GuestContext&, gp<ListScreen> screen, int32_t index) {
  const gp<GuestVector> entries = EntriesOf(screen);
  // Covers an empty list as well: with no entries, index 0 already gives -1. With three entries, 0
  // to 2 are valid and 3 gives -1.
  if (index < 0 || index >= EntryCount(entries)) return -1;
  return EntryAt(entries, index)->value.get();
}

void PlayListCursorSound(GuestContext& c, gp<ListScreen> screen, int32_t index) {
  // An index outside the entries makes no sound, so the marker for no cursor can be passed in as
  // long as it is not a valid index.
  if (index >= 0 && index < EntryCount(EntriesOf(screen))) PlaySound(c, kListCursorSound);
}

void LoadListScreenDefinition(GuestContext& c, gp<ListScreen> screen) {
  // The screen's kind word picks the text table, and its root is stored before the build state is
  // selected.
  screen->definition = TextTableRoot(c, screen->kind_word);
  SelectState(c, screen, kListSlotBuild);
}

// The state machine waits until the slide has brought the picture in.
void SlideListScreenIn(GuestContext& c, gp<ListScreen> screen) {
  QueueSlide(c, screen, 0);
  SelectState(c, screen, kListSlotInput);
}

void HandleListScreenInput(GuestContext& c, gp<ListScreen> screen) {
  const uint32_t pressed = ActiveControllerButtons(c).pressed;
  const int32_t count = EntryCount(EntriesOf(screen));
  // The two direction tests are independent. With three entries, moving back from 0 gives -1 and
  // wraps to 2; moving on from 2 gives 3 and wraps to 0. When both directions are pressed in one
  // pass, the steps cancel out and the direction ends as forwards.
  if (pressed & (kButtonLeft | kButtonUp)) {
    screen->cursor = screen->cursor - 1;
    if (screen->cursor < 0) screen->cursor = count - 1;
    screen->direction = kBackwards;
  }
  if (pressed & (kButtonRight | kButtonDown)) {
    screen->cursor = screen->cursor + 1;
    if (screen->cursor >= count) screen->cursor = 0;
    screen->direction = kForwards;
  }
  // The slot receives the new and the previous cursor, so the shown cursor is updated only after
  // the call. This comes before the confirm test, so a move and a confirm in the same pass are
  // handled in that order.
  if (screen->cursor != screen->shown_cursor) {
    c.CallVirtual(screen, kListSlotCursorMoved, screen->cursor.get(), screen->shown_cursor.get());
    screen->shown_cursor = screen->cursor.get();
  }

  // Confirm wins when both buttons are pressed together.
  if (pressed & kButtonConfirm) {
    c.CallVirtual(screen, kListSlotConfirm);
    SelectState(c, screen, kListSlotSlideOut);
  } else if (pressed & kButtonBack) {
    // This follows the comparison above, so the jump to the last entry does not call the
    // cursor-moved slot in this pass.
    screen->cursor = count - 1;
    PlaySound(c, kListBackSound);
    SelectState(c, screen, kListSlotReportCancel);
  }
}

void SlideListScreenOut(GuestContext& c, gp<ListScreen> screen) {
  // The closing slide is queued before the next state is selected, so the choice is reported once
  // the slide is done.
  QueueSlide(c, screen, 1);
  ShowNoRowText(c, screen->list_widget);
  SelectState(c, screen, kListSlotReportChoice);
}

void ReportListScreenCancel(GuestContext& c, gp<ListScreen> screen) {
  // The result goes through the virtual slot, so a derived screen can replace how it is stored.
  // The fixed backed-out value is reported, not the key of the last entry the cursor was moved to.
  c.CallVirtual(screen, kListSlotSetResult, kBackedOut);
  SelectState(c, screen, kListSlotRest);
}

void ReportListScreenChoice(GuestContext& c, gp<ListScreen> screen) {
  // The opener gets the value stored in the chosen entry, not its position in the list, or -1 if
  // the cursor names no entry.
  c.CallVirtual(screen, kListSlotSetResult, ListScreenEntryKey(c, screen, screen->cursor));
  SelectState(c, screen, kListSlotRest);
}

XRT_GUEST_ROUTINE(sym::ListScreen_ListScreen, ListScreenConstructor);
XRT_GUEST_ROUTINE(sym::ListScreen_Destructor, ListScreenDestructor);
XRT_GUEST_ROUTINE(sym::ListScreen_DeletingDestructor, DeleteWithBody<ListScreenDestructor>);
XRT_GUEST_ROUTINE(sym::ListScreen_SetResult, SetListScreenResult);
XRT_GUEST_ROUTINE(sym::ListScreen_EntryKeyAt, ListScreenEntryKey);
XRT_GUEST_ROUTINE(sym::ListScreen_PlayCursorSound, PlayListCursorSound);
XRT_GUEST_ROUTINE(sym::ListScreen_LoadDefinition, LoadListScreenDefinition);
XRT_GUEST_ROUTINE(sym::ListScreen_SlideIn, SlideListScreenIn);
XRT_GUEST_ROUTINE(sym::ListScreen_HandleInput, HandleListScreenInput);
XRT_GUEST_ROUTINE(sym::ListScreen_SlideOut, SlideListScreenOut);
XRT_GUEST_ROUTINE(sym::ListScreen_ReportCancel, ReportListScreenCancel);
XRT_GUEST_ROUTINE(sym::ListScreen_ReportChoice, ReportListScreenChoice);
XRT_GUEST_ROUTINE(sym::ListScreen_Finish, FinishWidget);

}  // namespace orvane::main_image
