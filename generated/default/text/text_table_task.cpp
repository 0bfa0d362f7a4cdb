// The text table task: it loads the front end's eight data files at
// start-up into its slots, builds the sprite and object definitions among
// them and then says that the front end's texts are ready. It owns the
// front-end panel, which is updated and drawn with the video set-up's top
// layer.
//
//   Set-up      TextTable
//   States      WaitPanelState, LoadState, BuildState
//   Removal     ~TextTable

#include "generated/default/crt_calls.h"
#include "generated/default/data/packed_tree.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/frontend/front_end_root.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/graphics/video_setup.h"
#include "generated/default/text/wide_text.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {

namespace {

constexpr uint32_t kTextFileReadLimit = 0x100000;

gp<TextTableSlot> TextFileEntryOf(GuestContext& c, uint32_t entry) {
  return gp<TextTableSlot>(c.Address(sym::TextFileList) + kTextTableSlotSize * entry);
}

// A slot whose definition a stopped pass has built already keeps it.
bool SlotBuilt(gp<TextTableSlot> slot) {
  if (slot->kind == kSpriteDefinitionFile) return slot->sprite != 0u;
  if (slot->kind == kObjectDefinitionFile) return slot->object != 0u;
  return false;
}

void BuildSlot(GuestContext& c, gp<TextTableSlot> slot) {
  const uint32_t kind = slot->kind;
  const gp<PackedTree> file(slot->file.get());
  if (kind == kSpriteDefinitionFile) {
    c.Call(sym::PackedData_Split, file);
    const gp<void> sprite = GuestNew(c, kSpriteObjectSize);
    if (sprite) c.Call(sym::CreateSpriteFromDefinition, sprite, file, ImageFloat(c, sym::OneFloat));
    slot->sprite = sprite.address();
  } else if (kind == kObjectDefinitionFile) {
    c.Call(sym::PackedData_Split, file);
    const gp<Task> object = GuestNew<Task>(c, kDefinitionObjectSize);
    slot->object = object.address();
    if (object) {
      c.Call(sym::FourPartObject_FourPartObject, object);
      c.Call(sym::BuildObjectsFromDefinition, object, file);
      object->hidden = 0;
    }
  } else {
    // The text file stays as loaded for LookUpText.
    slot->object = 0;
    slot->sprite = 0;
    return;
  }
  if (file->blob_data) {
    GuestDeleteArray(c, file->blob_data.get());
    file->blob_data = 0;
  }
}

}  // namespace

void TextTableConstructor(GuestContext& c, gp<FrontEndRoot> table) {
  ConstructTaskGroup(c, table.at<TaskGroup>());
  table->group.task.vtable = c.Address(sym::TextTable_vtable);
  for (uint32_t i = 0; i < kTextTableSlots; ++i) MakeEmpty(TextTableSlotOf(table, i).at<GuestString>());
  table->ready = 0;

  const gp<StageOverlay> panel = GuestNew<StageOverlay>(c, sizeof(StageOverlay));
  if (panel) FrontEndPanelConstructor(c, panel);
  table->stage_overlay = panel;
  const gp<VideoSetup> video(c.Data<be<uint32_t>>(sym::VideoSetupPointer)->get());
  if (panel && video && video->top_layer.get()) LinkAtTail(ParallelOf(video->top_layer), panel.at<Task>());

  table->state_routine = c.Address(sym::TextTable_WaitPanelState);
}

// Without a panel (its allocation failed) the files load at once.
void TextTableWaitPanelState(GuestContext& c, gp<FrontEndRoot> table) {
  const gp<StageOverlay> panel = table->stage_overlay;
  if (!panel || panel->built) table->state_routine = c.Address(sym::TextTable_LoadState);
}

void TextTableLoadState(GuestContext& c, gp<FrontEndRoot> table) {
  const uint32_t queue = FrontEndServiceHub(c)->file_queue;
  for (uint32_t i = 0; i < kTextTableSlots; ++i) {
    const gp<TextTableSlot> slot = TextTableSlotOf(table, i);
    const gp<TextTableSlot> entry = TextFileEntryOf(c, i);
    AssignString(c, slot.at<GuestString>(), entry.at<GuestString>());
    slot->id = entry->id.get();
    slot->kind = entry->kind.get();
    slot->done = entry->done;
    slot->file = entry->file.get();
    slot->object = entry->object.get();
    slot->sprite = entry->sprite.get();
    {
      StackFrame frame(c.ctx, c.base, kFrameStringSize);
      const gp<GuestString> name = frame.Alloc<GuestString>();
      MakeEmpty(name);
      AssignString(c, name, slot.at<GuestString>());
      c.Call(sym::FileRequestQueue_Submit, queue, name, slot.address() + uint32_t(offsetof(TextTableSlot, file)),
             uint32_t{0}, uint32_t{1}, slot.address() + uint32_t(offsetof(TextTableSlot, done)),
             kTextFileReadLimit);
    }
    QueueTask(table.at<StateMachineTask>().at<TaskGroup>(), c.Call<gp<Task>>(sym::FileRequest_New));
  }
  if (const gp<StageOverlay> panel = table->stage_overlay) SetFadeOptionAndRefresh(c, panel, 1);
  table->state_routine = c.Address(sym::TextTable_BuildState);
}

// A slot still loading stops the pass; the next pass starts again at slot
// 0 and passes over the definitions already built.
void TextTableBuildState(GuestContext& c, gp<FrontEndRoot> table) {
  for (uint32_t i = 0; i < kTextTableSlots; ++i) {
    const gp<TextTableSlot> slot = TextTableSlotOf(table, i);
    if (!slot->done) return;
    if (!SlotBuilt(slot)) BuildSlot(c, slot);
  }
  table->ready = 1;
  table->state_routine = c.Address(sym::EmptyGuestFunction);
}

void TextTableDestructor(GuestContext& c, gp<FrontEndRoot> table) {
  table->group.task.vtable = c.Address(sym::TextTable_vtable);
  for (uint32_t i = 0; i < kTextTableSlots; ++i) {
    const gp<TextTableSlot> slot = TextTableSlotOf(table, i);
    if (slot->object) DeleteTask(c, gp<Task>(slot->object.get()));
    if (slot->sprite) DeleteTask(c, gp<Task>(slot->sprite.get()));
    if (slot->file) c.Call(sym::PackedData_Release, slot->file.get());
  }
  // The top layer deletes the panel at its next turn.
  if (const gp<StageOverlay> panel = table->stage_overlay) panel->group.task.state = kTaskFinished;
  for (uint32_t i = kTextTableSlots; i-- > 0;) ReleaseString(c, TextTableSlotOf(table, i).at<GuestString>());
  DestroyGroupLists(c, table.at<TaskGroup>());
  table->group.task.vtable = c.Address(sym::Task_vtable);
}

XRT_GUEST_ROUTINE(sym::TextTable_TextTable, TextTableConstructor);
XRT_GUEST_ROUTINE(sym::TextTable_WaitPanelState, TextTableWaitPanelState);
XRT_GUEST_ROUTINE(sym::TextTable_LoadState, TextTableLoadState);
XRT_GUEST_ROUTINE(sym::TextTable_BuildState, TextTableBuildState);
XRT_GUEST_ROUTINE(sym::TextTable_Destructor, TextTableDestructor);
XRT_GUEST_ROUTINE(sym::TextTable_DeletingDestructor, DeleteWithBody<TextTableDestructor>);

constexpr auto kTextTableTable = TaskGroupTable(sym::TextTable_DeletingDestructor, sym::RunStateRoutine);
XRT_GUEST_DATA_FILLER(sym::TextTable_vtable, FillRoutineTable<kTextTableTable>);

}  // namespace orvane::main_image
