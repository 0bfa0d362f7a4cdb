// The list screen's build, its cursor move and the entry transition task.
//
// The picture carries one block per entry, named by the entry's text. At
// most one transition runs: a new move drops the running one where it
// stands.

#include "generated/default/widgets/entry_transition_task.h"

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/widgets/menu_screens.h"
#include "generated/default/widgets/model_blocks.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kTransitionSound = 6;
constexpr int32_t kShortestBlock = 2;

gp<GuestString> ArrivingOf(gp<EntryTransitionTask> task) {
  return task.at<GuestString>(offsetof(EntryTransitionTask, arriving_name));
}
gp<GuestString> LeavingOf(gp<EntryTransitionTask> task) {
  return task.at<GuestString>(offsetof(EntryTransitionTask, leaving_name));
}

// Moves the picture to the last frame of the block it stands on.
void SeekToEnd(GuestContext& c, gp<AnimatedLayout> list, int32_t frames) {
  c.Call(sym::Entry524List_Seek, list, static_cast<float>(frames));
}

}  // namespace

// The names are the caller's copies: the task keeps its own and frees the
// caller's. A transition without a target or an arriving name removes
// itself without touching anything.
gp<EntryTransitionTask> EntryTransitionTaskConstructor(GuestContext& c, gp<EntryTransitionTask> task, uint32_t target,
                                                       gp<GuestString> arriving, gp<GuestString> leaving,
                                                       uint8_t rewind) {
  ConstructTaskGroup(c, task.at<TaskGroup>());
  task->group.task.vtable = c.Address(sym::EntryTransitionTask_vtable);
  task->target = target;
  for (const auto& [own, from] : {std::pair{ArrivingOf(task), arriving}, std::pair{LeavingOf(task), leaving}}) {
    MakeEmpty(own);
    AssignString(c, own, from);
    ReleaseString(c, from);
  }
  task->rewind = rewind;

  if (!target || ArrivingOf(task)->size == 0) {
    task->group.task.state = kTaskFinished;
    return task;
  }
  const gp<AnimatedLayout> list = EntryListOf(target);
  if (!rewind) {
    StartBlock(c, list, TextOf(ArrivingOf(task)), kBlockStart);
    return task;
  }
  StartBlock(c, list, TextOf(LeavingOf(task)), kBlockNoRestartWhilePlaying);
  SeekToEnd(c, list, list->end_frame);
  list->rate = ImageFloat(c, sym::WidgetIndentFactor);
  return task;
}

void EntryTransitionTaskDestructor(GuestContext& c, gp<EntryTransitionTask> task) {
  task->group.task.vtable = c.Address(sym::EntryTransitionTask_vtable);
  ReleaseString(c, ArrivingOf(task));
  ReleaseString(c, LeavingOf(task));
  DestroyGroupLists(c, task.at<TaskGroup>());
  task->group.task.vtable = c.Address(sym::Task_vtable);
}

// Forward: ends once the block has played (a block under two frames at
// once). Backward: once the rewind has run down or stopped, the arriving
// block is started in place and the picture parked at the rewound block's
// length, which the seek clamps to the new block.
void UpdateEntryTransition(GuestContext& c, gp<EntryTransitionTask> task) {
  const gp<AnimatedLayout> list = EntryListOf(task->target);
  const int32_t frames = list->end_frame;
  const int32_t at = PlayFrame(list);
  if (!task->rewind) {
    if (frames >= kShortestBlock && at < frames) return;
    task->group.task.state = kTaskFinished;
    return;
  }
  if (at >= kShortestBlock && list->block_applied) return;
  StartBlock(c, list, TextOf(ArrivingOf(task)), kBlockKeepPosition);
  SeekToEnd(c, list, frames);
  list->rate = ImageFloat(c, sym::WidgetRestOffset);
  task->group.task.state = kTaskFinished;
}

// The picture stands hidden on the last frame of the first entry's block.
// What could not be made is skipped; without entries the picture starts on
// no block.
void BuildListScreen(GuestContext& c, gp<ListScreen> screen) {
  const gp<Widget> owner(screen.address());
  MakePicture(c, owner);
  if (const uint32_t model = screen->model; model) {
    const gp<AnimatedLayout> list = EntryListOf(model);
    const gp<GuestVector> entries = EntriesOf(screen);
    if (EntryCount(entries) > 0) {
      StartBlock(c, list, TextOf(EntryAt(entries, 0).at<GuestString>()), kBlockStart);
      SeekToEnd(c, list, list->end_frame);
    }
    ShowModel(model, false);
  }
  LinkPicture(owner);

  const gp<TaskList> transitions = GuestNew<TaskList>(c, sizeof(TaskList));
  if (transitions) {
    ConstructList(c, transitions, sym::ParallelList_vtable);
    LinkAtTail(ParallelOf(screen.at<TaskGroup>()), transitions.at<Task>());
  }
  screen->transition_list = transitions.address();
  SelectState(c, screen, kListSlotSlideIn);
}

// The first display (old -1) makes no transition and plays no sound. A
// transition that finds no room is left out.
void MoveListScreenCursor(GuestContext& c, gp<ListScreen> screen, int32_t new_index, int32_t old_index) {
  const gp<GuestVector> entries = EntriesOf(screen);
  const int32_t count = EntryCount(entries);
  if (new_index < 0 || new_index >= count) return;
  const int32_t cursor = screen->cursor;
  if (cursor < 0 || cursor >= count) return;
  const gp<MenuEntry> shown = EntryAt(entries, cursor);

  if (old_index >= 0) {
    const int32_t before = screen->shown_cursor;
    if (screen->model && screen->transition_list && before >= 0 && before < count) {
      c.Call(sym::TaskList_DeleteAll, screen->transition_list.get());
      const gp<EntryTransitionTask> task = GuestNew<EntryTransitionTask>(c, sizeof(EntryTransitionTask));
      if (task) {
        StackFrame frame(c.ctx, c.base, 2 * (sizeof(GuestString) + 4));
        const gp<GuestString> arriving = frame.Alloc<GuestString>();
        const gp<GuestString> leaving = frame.Alloc<GuestString>();
        MakeEmpty(arriving);
        MakeEmpty(leaving);
        AssignString(c, arriving, shown.at<GuestString>());
        AssignString(c, leaving, EntryAt(entries, before).at<GuestString>());
        EntryTransitionTaskConstructor(c, task, screen->model, arriving, leaving, screen->direction == 0 ? 1 : 0);
        LinkAtTail(gp<TaskList>(screen->transition_list), task.at<Task>());
      }
    }
    PlaySound(c, kTransitionSound);
  }
  if (const uint32_t list = screen->list_widget) {
    c.Call(sym::ListWidget_ShowRowText, list, EntryAt(entries, new_index)->value.get(),
           shown->unavailable & kEntryDisabled);
  }
}

XRT_GUEST_ROUTINE(sym::ListScreen_Build, BuildListScreen);
XRT_GUEST_ROUTINE(sym::ListScreen_MoveCursor, MoveListScreenCursor);
XRT_GUEST_ROUTINE(sym::EntryTransitionTask_EntryTransitionTask, EntryTransitionTaskConstructor);
XRT_GUEST_ROUTINE(sym::EntryTransitionTask_Destructor, EntryTransitionTaskDestructor);
XRT_GUEST_ROUTINE(sym::EntryTransitionTask_DeletingDestructor, DeleteWithBody<EntryTransitionTaskDestructor>);
XRT_GUEST_ROUTINE(sym::EntryTransitionTask_Update, UpdateEntryTransition);

constexpr auto kEntryTransitionTaskTable =
    TaskGroupTable(sym::EntryTransitionTask_DeletingDestructor, sym::EntryTransitionTask_Update);
XRT_GUEST_DATA_FILLER(sym::EntryTransitionTask_vtable, FillRoutineTable<kEntryTransitionTaskTable>);

}  // namespace orvane::main_image
