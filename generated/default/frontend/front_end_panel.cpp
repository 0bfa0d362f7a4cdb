// The front-end panel: four items that the whole front end shares, built
// from one definition file. Item 1 is the loading item, faded in while the
// text tables load and out when the front end is ready; items 2 and 3 show
// while a text widget of their kind is up; item 4 is built hidden and the
// notices hide it again.
//
//   Set-up      FrontEndPanelTask, NewItemList, NewItemLayer, NewNamedItem
//   States      StartState, LoadState, BuildState, FadeState
//   Show        SetFadeOptionAndRefresh, SetByteOptionAndRefresh2,
//               SetByteOptionAndRefresh, HideItem4
//   Removal     ~FrontEndPanelTask

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/frontend/front_end_root.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/graphics/video_config.h"
#include "generated/default/text/wide_text.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// Loads a definition file, builds the shared items from it and then fades the loading item for as
// long as the panel lives. Each state stores its successor in state_routine, and the last one
// stays. The show operations come from outside at any time and meet the states through the item
// words and the shown bytes: a zero item word turns a request away, and FadeState takes its
// direction from shown.
constexpr uint32_t kTaskListSize = 28;
// Passed as the character count of PanelDefinitionName, so the two must change together.
constexpr uint32_t kPanelDefinitionNameLength = 25;
constexpr uint32_t kPanelReadLimit = 0x400000;

// The panel's items in order: their names and parameter blocks.
struct PanelItemNames {
  DataSymbol name;
  DataSymbol parameters;
};
// A row's index is also its index in panel->items. The order must agree with the three index
// constants below, and the last row is the one that the build places by its own coordinates.
constexpr PanelItemNames kPanelItemNames[kPanelItems] = {
    {sym::PanelItem1Name, sym::PanelItem1Parameters},
    {sym::PanelItem2Name, sym::PanelItem2Parameters},
    {sym::PanelItem3Name, sym::PanelItem3Parameters},
    {sym::PanelItem4Name, sym::PanelItem4Parameters},
};
constexpr uint32_t kLoadingItem = 0;
constexpr uint32_t kWidgetItemA = 1;
constexpr uint32_t kWidgetItemB = 2;

// Only the value 1 counts as wide; any other setting gets the 4:3 placement.
bool WideScreen(GuestContext& c) { return c.Data<VideoConfig>(sym::VideoSettings)->widescreen == 1; }

// Entry 0 of items 1 to 3 at the wide-screen or the 4:3 x on the common y.
void PlacePanelItem(GuestContext& c, gp<NamedItem> item, bool wide) {
  const gp<LayoutPart> part = FirstPartOf(item);
  // An item without a first part keeps its position, and the caller still shows or hides it.
  if (!part) return;
  part->base.x = ImageFloat(c, wide ? sym::PanelWideX : sym::PanelNarrowX);
  part->base.y = ImageFloat(c, sym::PanelItemY);
}

// The show operations: nothing when the item is not built or already in
// that state; else the flag, the placement and the item.
void SetPanelItemShown(GuestContext& c, gp<StageOverlay> panel, uint32_t index, uint8_t& flag, uint8_t show,
                       bool hide_now) {
  // The flag is left alone when the item is missing, so a request made before the build is
  // dropped, not remembered, and has to be made again. FadeState compares shown with exactly 1 and
  // 0, so show should be one of these.
  const gp<NamedItem> item(panel->items[index].get());
  if (show == flag || !item) return;
  flag = show;
  // Read afresh at each change: a new screen setting takes effect the next time the item is shown
  // or hidden. The wide x needs both a wide screen and a clear kNarrowPanelPlacement bit.
  PlacePanelItem(c, item, WideScreen(c) && !(TheSaveData(c)->screen_settings->quarter_b & kNarrowPanelPlacement));
  // With hide_now false a hide request only clears the flag, and the item stays visible for its
  // fade.
  if (show || hide_now) ShowItem(item, show != 0);
}

// The loading item's colour: its alpha from the fade level.
void ColourLoadingItem(GuestContext& c, gp<StageOverlay> panel, gp<NamedItem> item) {
  const float scaled = Single(panel->fade_level.get() * ImageFloat(c, sym::PanelAlphaScale));
  // Alpha is the low byte of the tint, and the upper three bytes are kept: tint 0x11223344 with
  // alpha 0x80 gives 0x11223380. The mask wraps rather than clamps, so a scaled level of 256 would
  // become 0.
  const uint32_t alpha = static_cast<uint32_t>(TruncateSaturate64(scaled)) & 0xFF;
  const uint32_t colour = (item->layout.tint.get() & ~0xFFu) | alpha;
  c.Call(sym::BuildNodeChain, item.address() + uint32_t(offsetof(NamedItem, layout)), colour);
}

}  // namespace

gp<TaskList> NewItemList(GuestContext& c) {
  const gp<TaskList> list = GuestNew<TaskList>(c, kTaskListSize);
  // Must come before any link: it points the tail link at the head field, where LinkAtTail stores
  // the first task.
  if (list) ConstructList(c, list, sym::ItemList_vtable);
  return list;
}

gp<ItemLayer> NewItemLayer(GuestContext& c) {
  const gp<ItemLayer> layer = GuestNew<ItemLayer>(c, sizeof(ItemLayer));
  if (!layer) return layer;
  // A layer begins with a task list, so it can hold the items and itself be linked into the item
  // list as a task.
  ConstructList(c, layer.at<TaskList>(), sym::ItemLayer_vtable);
  const float zero = ImageFloat(c, sym::ZeroFloat);
  const float one = ImageFloat(c, sym::OneFloat);
  const float depth = ImageFloat(c, sym::ItemLayerDepth);
  // The position in this array is the position in the layer: 0 to 3 and 6 are zero, 4, 5, 7 and 8
  // are one, 9 and 10 are the depth.
  const float values[11] = {zero, zero, zero, zero, one, one, zero, one, one, depth, depth};
  for (uint32_t i = 0; i < 11; ++i) layer->values[i] = values[i];
  return layer;
}

// The parent is a guest address and is 0 when the definition objects could not be allocated. The
// item is allocated before the name string is made, so the early return has no string to release.
gp<NamedItem> NewNamedItem(GuestContext& c, uint32_t parent, DataSymbol name, DataSymbol parameters) {
  const gp<NamedItem> item = GuestNew<NamedItem>(c, sizeof(NamedItem));
  if (!item) return item;
  {
    StackFrame frame(c.ctx, c.base, kFrameStringSize);
    const gp<GuestString> text = frame.Alloc<GuestString>();
    MakeEmpty(text);
    AssignText(c, text, c.Address(name));
    c.Call(sym::NamedItem_NamedItem, item, parent, text);
  }
  // Read after the constructor, so that nothing the constructor sets in the layout can replace the
  // block's values.
  c.Call(sym::ReadParameterBlock, item.address() + uint32_t(offsetof(NamedItem, layout)), c.Address(parameters),
         uint32_t{0});
  return item;
}

void FrontEndPanelConstructor(GuestContext& c, gp<StageOverlay> panel) {
  ConstructTaskGroup(c, panel.at<TaskGroup>());
  panel->group.task.vtable = c.Address(sym::FrontEndPanelTask_vtable);
  // Level zero with shown at 0 is the resting state: FadeState changes nothing until the loading
  // item is asked for.
  panel->fade_level = ImageFloat(c, sym::ZeroFloat);
  panel->objects = 0;
  // Zero means not built, which the show operations and HidePanelItem4 test before they touch an
  // item.
  for (auto& item : panel->items) item = 0;
  panel->unused108 = 0;
  panel->built = 0;
  panel->shown = 0;
  panel->item2_shown = 0;
  panel->item3_shown = 0;
  panel->item4_shown = 0;
  panel->unused117 = 0;
  panel->state_routine = c.Address(sym::FrontEndPanelTask_StartState);
}

// Uses up one step: RunStateRoutine has already fetched this routine, so LoadState runs on the
// next one.
void FrontEndPanelStartState(GuestContext& c, gp<StageOverlay> panel) {
  panel->state_routine = c.Address(sym::FrontEndPanelTask_LoadState);
}

void FrontEndPanelLoadState(GuestContext& c, gp<StageOverlay> panel) {
  {
    StackFrame frame(c.ctx, c.base, kFrameStringSize);
    const gp<GuestString> name = frame.Alloc<GuestString>();
    MakeEmpty(name);
    AssignChars(c, name, c.Address(sym::PanelDefinitionName), kPanelDefinitionNameLength);
    // The request is given the address of definition_root, the word that BuildState reads and the
    // destructor releases.
    c.Call(sym::FileRequestQueue_Submit, FrontEndServiceHub(c)->file_queue.get(), name,
           panel.address() + uint32_t(offsetof(StageOverlay, definition_root)), uint32_t{0}, uint32_t{1},
           uint32_t{0}, kPanelReadLimit);
  }
  // BuildState uses the loaded definition at once, so it relies on this queued task to come before
  // it.
  QueueTask(panel.at<StateMachineTask>().at<TaskGroup>(), c.Call<gp<Task>>(sym::FileRequest_New));
  panel->state_routine = c.Address(sym::FrontEndPanelTask_BuildState);
}

// A part that could not be allocated is left out of its list; the build
// goes on with the others.
void FrontEndPanelBuildState(GuestContext& c, gp<StageOverlay> panel) {
  const gp<TaskList> item_list = NewItemList(c);
  panel->item_list = item_list;
  const gp<ItemLayer> layer = NewItemLayer(c);
  panel->item_layer = layer;

  const gp<Task> objects = GuestNew<Task>(c, kDefinitionObjectSize);
  if (objects) {
    c.Call(sym::FourPartObject_FourPartObject, objects);
    c.Call(sym::BuildObjectsFromDefinition, objects, panel->definition_root.get());
    objects->hidden = 0;
  }
  panel->objects = objects.address();

  const bool wide = WideScreen(c);
  for (uint32_t i = 0; i < kPanelItems; ++i) {
    const gp<NamedItem> item = NewNamedItem(c, objects.address(), kPanelItemNames[i].name,
                                            kPanelItemNames[i].parameters);
    panel->items[i] = item.address();
    if (!item) continue;
    // Called directly because SetPanelItemShown would return at once: the flags are already 0 from
    // the constructor. This brings the items into line with them.
    ShowItem(item, false);
    if (i == kPanelItems - 1) {
      if (const gp<LayoutPart> part = FirstPartOf(item)) {
        part->base.x = ImageFloat(c, sym::PanelItem4X);
        part->base.y = ImageFloat(c, sym::PanelItem4Y);
      }
    } else {
      // Only the screen's shape counts here. The saved placement option comes in when
      // SetPanelItemShown places the item again, before it is first shown through that path.
      PlacePanelItem(c, item, wide);
    }
    if (layer) LinkAtTail(layer.at<TaskList>(), item.at<Task>());
  }

  // The nesting from the outside in is parallel list, item list, layer, then the items with the
  // definition objects behind them. Each link needs both of its ends, hence the separate tests.
  if (layer && objects) LinkAtTail(layer.at<TaskList>(), objects);
  if (item_list && layer) LinkAtTail(item_list, layer.at<Task>());
  if (item_list) LinkAtTail(ParallelOf(panel.at<TaskGroup>()), item_list.at<Task>());

  // Says that the build has run, not that each part exists; the item words must still be tested.
  panel->built = 1;
  panel->state_routine = c.Address(sym::FrontEndPanelTask_FadeState);
}

void FrontEndPanelFadeState(GuestContext& c, gp<StageOverlay> panel) {
  const gp<NamedItem> item(panel->items[kLoadingItem].get());
  if (!item) return;
  const float step = ImageFloat(c, sym::PanelFadeStep);
  const float ceiling = ImageFloat(c, sym::OneFloat);
  const float floor = ImageFloat(c, sym::ZeroFloat);
  const float level = panel->fade_level;
  // Both directions work on the same level, so a request that reverses a fade continues from where
  // it stands. Steps are clamped: with a ceiling of 1 and, for example, a step of 0.25, a level of
  // 0.9 goes to 1, not 1.15.
  if (panel->shown == 1) {
    if (!(level < ceiling)) return;
    const float raised = Single(level + step);
    panel->fade_level = raised > ceiling ? ceiling : raised;
    ColourLoadingItem(c, panel, item);
  } else if (panel->shown == 0) {
    if (!(level > floor)) return;
    const float lowered = Single(level - step);
    panel->fade_level = lowered < floor ? floor : lowered;
    ColourLoadingItem(c, panel, item);
    // The exact comparison works because the clamp stores the floor itself. The hide happens once,
    // since the next step finds the level no longer above the floor and returns.
    if (panel->fade_level.get() == floor) ShowItem(item, false);
  }
}

// The loading item is only shown here; FadeState hides it at the floor.
void SetFadeOptionAndRefresh(GuestContext& c, gp<StageOverlay> panel, uint8_t show) {
  SetPanelItemShown(c, panel, kLoadingItem, panel->shown, show, false);
}

// Items 2 and 3 have no fade, so they pass true and a hide takes effect immediately.
void SetByteOptionAndRefresh2(GuestContext& c, gp<StageOverlay> panel, uint8_t show) {
  SetPanelItemShown(c, panel, kWidgetItemA, panel->item2_shown, show, true);
}

void SetByteOptionAndRefresh(GuestContext& c, gp<StageOverlay> panel, uint8_t show) {
  SetPanelItemShown(c, panel, kWidgetItemB, panel->item3_shown, show, true);
}

void HidePanelItem4(GuestContext&, gp<StageOverlay> panel) {
  const gp<NamedItem> item(panel->items[kPanelItems - 1].get());
  // A second call finds the flag clear and does nothing. Unlike the other show operations, this
  // one leaves the placement as the build set it.
  if (!panel->item4_shown || !item) return;

  panel->item4_shown = 0;
  ShowItem(item, false);
}

void FrontEndPanelDestructor(GuestContext& c, gp<StageOverlay> panel) {
  panel->group.task.vtable = c.Address(sym::FrontEndPanelTask_vtable);
  if (panel->definition_root) {
    c.Call(sym::PackedData_Release, panel->definition_root.get());
    // Cleared so that the released data cannot be released again through this word.
    panel->definition_root = 0;
  }
  DestroyGroupLists(c, panel.at<TaskGroup>());
  panel->group.task.vtable = c.Address(sym::Task_vtable);
}

// The states are stored as addresses of these symbols, so a new state needs an entry here besides
// its function.
XRT_GUEST_ROUTINE(sym::FrontEndPanelTask_FrontEndPanelTask, FrontEndPanelConstructor);
XRT_GUEST_ROUTINE(sym::FrontEndPanelTask_StartState, FrontEndPanelStartState);
XRT_GUEST_ROUTINE(sym::FrontEndPanelTask_LoadState, FrontEndPanelLoadState);
XRT_GUEST_ROUTINE(sym::FrontEndPanelTask_BuildState, FrontEndPanelBuildState);
XRT_GUEST_ROUTINE(sym::FrontEndPanelTask_FadeState, FrontEndPanelFadeState);
XRT_GUEST_ROUTINE(sym::SetFadeOptionAndRefresh, SetFadeOptionAndRefresh);
XRT_GUEST_ROUTINE(sym::SetByteOptionAndRefresh2, SetByteOptionAndRefresh2);
XRT_GUEST_ROUTINE(sym::SetByteOptionAndRefresh, SetByteOptionAndRefresh);
XRT_GUEST_ROUTINE(sym::FrontEndPanelTask_HideItem4, HidePanelItem4);
XRT_GUEST_ROUTINE(sym::FrontEndPanelTask_Destructor, FrontEndPanelDestructor);
XRT_GUEST_ROUTINE(sym::FrontEndPanelTask_DeletingDestructor, DeleteWithBody<FrontEndPanelDestructor>);

// The table names the shared RunStateRoutine as the step, which is why storing an address in
// state_routine is enough to change state.
constexpr auto kFrontEndPanelTaskTable =
    TaskGroupTable(sym::FrontEndPanelTask_DeletingDestructor, sym::RunStateRoutine);
XRT_GUEST_DATA_FILLER(sym::FrontEndPanelTask_vtable, FillRoutineTable<kFrontEndPanelTaskTable>);

}  // namespace orvane::main_image
