// The menu screen's cursor move and the pulse of the line under the
// cursor.
//
// A move plays the leave block on the line the cursor left and the arrive
// block on the line it reached, tints disabled lines, shows the new line's
// texts and starts a pulse task for it; with no line shown before (old
// cursor -1) every line plays its leave block.

#include "generated/default/widgets/entry_pulse_task.h"

#include <cmath>

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/layouts/layout_tree.h"
#include "generated/default/widgets/layer_slots.h"
#include "generated/default/widgets/menu_screens.h"
#include "generated/default/widgets/model_blocks.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kMoveSound = 5;
constexpr int32_t kPulseRange = 20;
constexpr uint32_t kPulsedParts = 4;

}  // namespace

gp<EntryPulseTask> EntryPulseTaskConstructor(GuestContext& c, gp<EntryPulseTask> task, uint32_t owner) {
  ConstructTaskGroup(c, task.at<TaskGroup>());
  task->group.task.vtable = c.Address(sym::EntryPulseTask_vtable);
  task->state_routine = c.Address(sym::EntryPulseTask_Start);
  task->owner = owner;
  task->pulse_counter = 0;
  task->pulse_step = 1;
  task->entry_index = gp<MenuScreen>(owner)->cursor.get();
  return task;
}

void EntryPulseTaskDestructor(GuestContext& c, gp<EntryPulseTask> task) {
  task->group.task.vtable = c.Address(sym::EntryPulseTask_vtable);
  DestroyGroupLists(c, task.at<TaskGroup>());
  task->group.task.vtable = c.Address(sym::Task_vtable);
}

void StartEntryPulse(GuestContext& c, gp<EntryPulseTask> task) {
  task->state_routine = c.Address(sym::EntryPulseTask_Step);
}

// The counter turns at the ends without being clamped: 0, 1, ..., 20, 19,
// ..., 0, -1, 0, 1, ... (42 updates a period). The task ends once its screen
// leaves its input state or the cursor leaves its line.
void StepEntryPulse(GuestContext& c, gp<EntryPulseTask> task) {
  const gp<MenuScreen> owner(task->owner);
  if (owner->state_routine != c.Address(SlotStub(kMenuSlotInput)) || owner->cursor != task->entry_index) {
    task->state_routine = c.Address(sym::EntryPulseTask_Finish);
    return;
  }
  const int32_t counter = AddWrap(task->pulse_counter.get(), task->pulse_step.get());
  task->pulse_counter = counter;
  if (counter < 0 || counter >= kPulseRange) task->pulse_step = -task->pulse_step.get();

  const float scale = std::fma(static_cast<float>(counter), ImageFloat(c, sym::EntryPulseStep),
                               ImageFloat(c, sym::WidgetRestOffset));
  const gp<GuestVector> entries = EntriesOf(owner);
  const int32_t index = task->entry_index;
  if (index < 0 || index >= EntryCount(entries)) return;
  const gp<AnimatedLayout> nested = EntryLine(c, owner, index);
  if (!nested) return;
  // The four parts count as the part look-up counts them: the line's own,
  // then those of the layouts it holds. A line with fewer pulses those it
  // has.
  uint32_t parts = PartCount(nested);
  if (parts < kPulsedParts) parts = TreePartCount(c, nested);
  for (uint32_t k = 0; k < kPulsedParts && k < parts; ++k) {
    const uint32_t entry = c.Call<uint32_t>(sym::Entry524List_At, nested, k);
    *gp<Vec2>(entry + kItemEntryScale) = MakeVec2(scale, scale);
  }
}

// A line without a nested animation is skipped whole: no block, no pulse,
// no sound, no texts, even under the new cursor. A pulse task that finds
// no room is left out.
void MoveMenuCursor(GuestContext& c, gp<MenuScreen> screen, int32_t new_index, int32_t old_index) {
  const gp<GuestVector> entries = EntriesOf(screen);
  for (int32_t i = 0; i < EntryCount(entries); ++i) {
    const gp<AnimatedLayout> nested = EntryLine(c, screen, i);
    if (!nested) continue;
    const bool disabled = EntryDisabled(entries, i);

    if (old_index < 0 || old_index == i) {
      StartBlock(c, nested, disabled ? sym::EntryPulseTask_DeselectDisabledBlock : sym::EntryPulseTask_DeselectBlock,
                 kBlockKeepNameAndPosition);
      if (disabled) c.Call(sym::SetColourRecursive, nested, kEntryColourDisabled);
    }
    if (new_index != i) continue;
    StartBlock(c, nested, disabled ? sym::EntryPulseTask_SelectDisabledBlock : sym::EntryPulseTask_SelectBlock,
               kBlockKeepNameAndPosition);
    if (disabled) c.Call(sym::SetColourRecursive, nested, kEntryColourDisabledSelected);
    const gp<EntryPulseTask> pulse = GuestNew<EntryPulseTask>(c, sizeof(EntryPulseTask));
    if (pulse) {
      EntryPulseTaskConstructor(c, pulse, screen.address());
      LinkAtTail(ParallelOf(screen.at<TaskGroup>()), pulse.at<Task>());
    }
    if (old_index >= 0) PlaySound(c, kMoveSound);
    if (const uint32_t list = screen->list_widget) {
      c.Call(sym::ListWidget_ShowRowText, list, MenuEntryKey(c, screen, new_index), uint32_t{disabled});
    }
  }
}

XRT_GUEST_ROUTINE(sym::MenuScreen_MoveCursor, MoveMenuCursor);
XRT_GUEST_ROUTINE(sym::EntryPulseTask_EntryPulseTask, EntryPulseTaskConstructor);
XRT_GUEST_ROUTINE(sym::EntryPulseTask_DeletingDestructor, DeleteWithBody<EntryPulseTaskDestructor>);
XRT_GUEST_ROUTINE(sym::EntryPulseTask_Start, StartEntryPulse);
XRT_GUEST_ROUTINE(sym::EntryPulseTask_Step, StepEntryPulse);
XRT_GUEST_ROUTINE(sym::EntryPulseTask_Finish, FinishWidget);

constexpr auto kEntryPulseTaskTable = TaskGroupTable(sym::EntryPulseTask_DeletingDestructor, sym::RunStateRoutine);
XRT_GUEST_DATA_FILLER(sym::EntryPulseTask_vtable, FillRoutineTable<kEntryPulseTaskTable>);

}  // namespace orvane::main_image
