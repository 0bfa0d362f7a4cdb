#pragma once
// The front end's root object (its address in `FrontEndRootPointer`, also
// `TextTablePtr`): the text table task with its eight loaded files, and the
// front-end panel (the overlay over the game picture during a play) that
// it owns.

#include "generated/default/engine/task_group.h"
#include "generated/default/layouts/definition_library.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {

inline constexpr uint32_t kTextTableSlots = 8;

// The definition objects the front end builds from its files.
inline constexpr uint32_t kDefinitionObjectSize = 144;  // a four-part object
inline constexpr uint32_t kSpriteObjectSize = 92;       // a font or sprite

// The kinds of the text table's files.
enum TextFileKind : uint32_t {
  kTextFile = 1,
  kSpriteDefinitionFile = 2,
  kObjectDefinitionFile = 3,
};

// A loaded file of the text table, and the start-up list's entry it is
// copied from (same layout).
struct TextTableSlot {
  GuestString name;
  be<uint32_t> id;
  be<uint32_t> kind;  // TextFileKind
  uint8_t done;       // set by the file read once the data is in
  uint8_t pad37[3];
  be<uint32_t> file;    // the loaded packed-data record, 0 until then
  be<uint32_t> object;  // kind 3: the four-part object built from the file
  be<uint32_t> sprite;  // kind 2: the sprite object built from the file
};
XRT_CHECK_OFFSET(TextTableSlot, id, 28);
XRT_CHECK_OFFSET(TextTableSlot, kind, 32);
XRT_CHECK_OFFSET(TextTableSlot, done, 36);
XRT_CHECK_OFFSET(TextTableSlot, file, 40);
XRT_CHECK_OFFSET(TextTableSlot, object, 44);
XRT_CHECK_OFFSET(TextTableSlot, sprite, 48);
XRT_CHECK_SIZE(TextTableSlot, 52);
inline constexpr uint32_t kFirstTextTableSlot = 76;
inline constexpr uint32_t kTextTableSlotSize = sizeof(TextTableSlot);

// The panel's eleven layer values follow its list.
struct ItemLayer {
  TaskList list;  // the panel's or the title's items, then their objects
  be<float> values[11];
};
XRT_CHECK_SIZE(ItemLayer, 72);

// The front-end panel: item 1 is the loading item that fades in and out,
// items 2 and 3 show while a text widget of their kind is up, item 4 is
// built hidden.
inline constexpr uint32_t kPanelItems = 4;
struct StageOverlay {
  TaskGroup group;  // the second list holds the item list after the build
  be<uint32_t> state_routine;
  be_gp<TaskList> item_list;
  be_gp<ItemLayer> item_layer;
  be<uint32_t> definition_root;  // the loaded definition file, of the four-part objects drawn over the play
  be<uint32_t> objects;          // the four-part object built from it
  be<uint32_t> items[kPanelItems];  // named items, 0 until the panel has built them
  be<uint32_t> unused108;
  uint8_t built;
  uint8_t shown;  // the loading item's request: 1 fades it in, 0 out
  uint8_t item2_shown;
  uint8_t item3_shown;
  uint8_t item4_shown;
  uint8_t unused117;
  uint8_t pad118[2];
  be<float> fade_level;  // of the loading item
};
XRT_CHECK_OFFSET(StageOverlay, state_routine, 72);
XRT_CHECK_OFFSET(StageOverlay, item_list, 76);
XRT_CHECK_OFFSET(StageOverlay, item_layer, 80);
XRT_CHECK_OFFSET(StageOverlay, definition_root, 84);
XRT_CHECK_OFFSET(StageOverlay, objects, 88);
XRT_CHECK_OFFSET(StageOverlay, items, 92);
XRT_CHECK_OFFSET(StageOverlay, built, 112);
XRT_CHECK_OFFSET(StageOverlay, shown, 113);
XRT_CHECK_OFFSET(StageOverlay, item4_shown, 116);
XRT_CHECK_OFFSET(StageOverlay, fade_level, 120);
XRT_CHECK_SIZE(StageOverlay, 124);

// The text table task; its state routine runs while its first list is
// empty.
struct FrontEndRoot {
  TaskGroup group;  // the first list holds the file reads while they run
  be<uint32_t> state_routine;
  TextTableSlot slots[kTextTableSlots];
  uint8_t ready;  // 1 once every file is in and built
  uint8_t pad493[3];
  be_gp<StageOverlay> stage_overlay;
};
XRT_CHECK_OFFSET(FrontEndRoot, state_routine, 72);
XRT_CHECK_OFFSET(FrontEndRoot, slots, kFirstTextTableSlot);
XRT_CHECK_OFFSET(FrontEndRoot, ready, 492);
XRT_CHECK_OFFSET(FrontEndRoot, stage_overlay, 496);
XRT_CHECK_SIZE(FrontEndRoot, 500);

inline gp<FrontEndRoot> TheFrontEndRoot(GuestContext& c) {
  return gp<FrontEndRoot>(c.Data<be<uint32_t>>(sym::FrontEndRootPointer)->get());
}
inline gp<StageOverlay> TheStageOverlay(GuestContext& c) { return TheFrontEndRoot(c)->stage_overlay; }

inline gp<TextTableSlot> TextTableSlotOf(gp<FrontEndRoot> root, uint32_t slot) {
  return root.at<TextTableSlot>(kFirstTextTableSlot + kTextTableSlotSize * slot);
}

// The loaded file of the first slot (0 to 7) whose id is `id`, or 0; the
// file word itself is 0 while that slot's file is not in yet.
inline uint32_t FindTextTableData(gp<FrontEndRoot> table, uint32_t id) {
  for (uint32_t slot = 0; slot < kTextTableSlots; ++slot) {
    if (TextTableSlotOf(table, slot)->id == id) return TextTableSlotOf(table, slot)->file;
  }
  return 0;
}
inline uint32_t TextTableRoot(GuestContext& c, uint32_t id) { return FindTextTableData(TheFrontEndRoot(c), id); }

// The first part of an item (its entry 0), 0 when the item has none: the
// writes to entry 0 are skipped then.
inline gp<LayoutPart> FirstPartOf(gp<NamedItem> item) {
  const GuestVector& parts = item->layout.parts;
  if (parts.first.get() == parts.last.get()) return gp<LayoutPart>();
  return gp<LayoutPart>(parts.first.get());
}
// Hides or shows an item together with its entry 0.
inline void ShowItem(gp<NamedItem> item, bool show) {
  item->task.hidden = show ? 0 : 1;
  if (const gp<LayoutPart> part = FirstPartOf(item)) part->base.visible = show ? 1 : 0;
}

// The front-end panel's and the title's item list and item layer, empty:
// 0 when the allocation failed.
gp<TaskList> NewItemList(GuestContext& c);
gp<ItemLayer> NewItemLayer(GuestContext& c);
// A named item under `parent`, named by an image text, with its named
// parameter block read; 0 when the allocation failed.
gp<NamedItem> NewNamedItem(GuestContext& c, uint32_t parent, DataSymbol name, DataSymbol parameters);

void FrontEndPanelConstructor(GuestContext& c, gp<StageOverlay> panel);
void SetFadeOptionAndRefresh(GuestContext& c, gp<StageOverlay> panel, uint8_t show);
void HidePanelItem4(GuestContext& c, gp<StageOverlay> panel);
void TextTableConstructor(GuestContext& c, gp<FrontEndRoot> table);

}  // namespace orvane::main_image
