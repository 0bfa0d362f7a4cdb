#pragma once
// The menu container: the front end's menu widget, a caption over a column
// of menu items, each shown as a label cell and a value cell. The options,
// settings, ranking and button assignment menus derive from it and fill its
// item list from tables of menu item records.

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/graphics/guest_vector.h"
#include "generated/default/widgets/item_widget.h"
#include "generated/default/widgets/widget.h"

namespace orvane::main_image {

// Item flags.
inline constexpr uint32_t kItemTextIsKey = 0x1;
inline constexpr uint32_t kItemDisabled = 0x2;
inline constexpr uint32_t kItemSoundOnActivate = 0x8;

// Item kinds.
inline constexpr int32_t kItemPlain = 0;
inline constexpr int32_t kItemNumber = 1;
inline constexpr int32_t kItemSteppedNumber = 2;
inline constexpr int32_t kItemChoice = 3;
inline constexpr int32_t kItemAction = 4;

// The id of a spacer row, whose value is its height in pixels.
inline constexpr int32_t kSpacerId = -199;
// A value not set yet; the first value text makes it 0.
inline constexpr int32_t kValueNotSet = -9999;

struct MenuItemRecord {
  GuestString text;  // a text-table key while kItemTextIsKey is set in a table
  be<int32_t> id;
  be<uint32_t> flags;
  be<int32_t> kind;
  be<int32_t> value;
  be<int32_t> previous_value;  // the value at the last notified change
  be<int32_t> minimum;         // kind 3: above maximum for a wrapping choice
  be<int32_t> maximum;
  GuestVector options;         // MenuItemRecord, only their texts used
};
XRT_CHECK_OFFSET(MenuItemRecord, id, 28);
XRT_CHECK_OFFSET(MenuItemRecord, flags, 32);
XRT_CHECK_OFFSET(MenuItemRecord, kind, 36);
XRT_CHECK_OFFSET(MenuItemRecord, value, 40);
XRT_CHECK_OFFSET(MenuItemRecord, previous_value, 44);
XRT_CHECK_OFFSET(MenuItemRecord, minimum, 48);
XRT_CHECK_OFFSET(MenuItemRecord, maximum, 52);
XRT_CHECK_OFFSET(MenuItemRecord, options, 56);
XRT_CHECK_SIZE(MenuItemRecord, 80);

struct ContainerWidget {
  Widget widget;
  be<uint32_t> font_table;  // root of the text-table slot with id 3, or 0
  be<float> font_scale;
  be<uint32_t> font;        // owned
  Vec2 text_spacing;        // every cell's spacing
  Vec2 cell_spacing;        // added to the font's cell to give the column unit and row height
  GuestString caption;
  be_gp<ItemWidget> caption_widget;
  GuestVector label_widgets;  // ItemWidget pointers, one per item
  GuestVector value_widgets;  // ItemWidget pointers, one per item
  be<float> label_column_width;
  be<float> value_column_width;
  be<float> column_gap;
  GuestVector items;          // MenuItemRecord, in display order
  be<int32_t> current;
  be<int32_t> previous;       // the current index at the last selection notice, -1 before the first
  be<int32_t> controller;     // 0 to 4; any other index reads no buttons
  be<int32_t> min_value_cells;
  uint8_t fade_enabled;       // the see-through button fades the frame graphic
  uint8_t pad353[3];
};
XRT_CHECK_OFFSET(ContainerWidget, font_table, 192);
XRT_CHECK_OFFSET(ContainerWidget, font, 200);
XRT_CHECK_OFFSET(ContainerWidget, text_spacing, 204);
XRT_CHECK_OFFSET(ContainerWidget, cell_spacing, 212);
XRT_CHECK_OFFSET(ContainerWidget, caption, 220);
XRT_CHECK_OFFSET(ContainerWidget, caption_widget, 248);
XRT_CHECK_OFFSET(ContainerWidget, label_widgets, 252);
XRT_CHECK_OFFSET(ContainerWidget, value_widgets, 276);
XRT_CHECK_OFFSET(ContainerWidget, label_column_width, 300);
XRT_CHECK_OFFSET(ContainerWidget, items, 312);
XRT_CHECK_OFFSET(ContainerWidget, current, 336);
XRT_CHECK_OFFSET(ContainerWidget, previous, 340);
XRT_CHECK_OFFSET(ContainerWidget, controller, 344);
XRT_CHECK_OFFSET(ContainerWidget, min_value_cells, 348);
XRT_CHECK_OFFSET(ContainerWidget, fade_enabled, 352);
XRT_CHECK_SIZE(ContainerWidget, 356);

// Two i32 passed together by value, the first in the high half.
struct IntPair {
  be<int32_t> first;
  be<int32_t> second;
};
XRT_CHECK_SIZE(IntPair, 8);

// The container's own virtual operations: the input state in the running
// state's place, the three responses the derived screens override (each
// calling the container's first), and the report and id lookup.
inline constexpr uint32_t kContainerSlotHandleInput = 12;
inline constexpr uint32_t kContainerSlotItemIdAt = 19;
inline constexpr uint32_t kContainerSlotReport = 20;
inline constexpr uint32_t kContainerSlotSelectionChanged = 21;
inline constexpr uint32_t kContainerSlotValueChanged = 22;
inline constexpr uint32_t kContainerSlotItemActivated = 23;

// The menu sounds.
inline constexpr uint32_t kSoundActivate = 1;
inline constexpr uint32_t kSoundCancel = 3;
inline constexpr uint32_t kSoundCursor = 5;
inline constexpr uint32_t kSoundValue = 6;

// ---- Items ----------------------------------------------------------------

gp<GuestVector> ItemsOf(gp<ContainerWidget> container);
uint32_t ItemCount(gp<ContainerWidget> container);
// The bounds-tested accesses of the guest library: an index at or past the
// end ends the program with its out-of-range error.
gp<MenuItemRecord> ItemAt(GuestContext& c, gp<ContainerWidget> container, int32_t index);
gp<ItemWidget> LabelCellAt(GuestContext& c, gp<ContainerWidget> container, int32_t index);
gp<ItemWidget> ValueCellAt(GuestContext& c, gp<ContainerWidget> container, int32_t index);
// Rows with cells: every item's after a full build.
uint32_t CellCount(gp<ContainerWidget> container);
// A cell's colour for the item: normal or disabled, or, highlighted, the
// highlight or the disabled highlight.
uint32_t ItemCellColour(gp<MenuItemRecord> item, bool highlighted);

gp<GuestVector> MenuItemListConstructor(GuestContext& c, gp<GuestVector> list, gp<MenuItemRecord> records,
                                        int32_t count);
void AssignMenuItems(GuestContext& c, gp<GuestVector> list, gp<MenuItemRecord> records, int32_t count);
// A deep copy of `from` into the unbuilt record `to`; false, with nothing
// left to release in `to`, when the heap had no room for the copy.
bool CopyMenuItem(GuestContext& c, gp<MenuItemRecord> to, gp<MenuItemRecord> from);
gp<MenuItemRecord> MenuItemRecordCopy(GuestContext& c, gp<MenuItemRecord> to, gp<MenuItemRecord> from);
// The record's text := the text-table text under the key it holds, within
// the section (a zero-terminated text of the image; 0 for the table's root).
void LookUpItemText(GuestContext& c, gp<MenuItemRecord> record, uint32_t section);
void DestroyMenuItem(GuestContext& c, gp<MenuItemRecord> record);
// Moves a built record's bytes into destroyed room.
void MoveMenuItem(gp<MenuItemRecord> to, gp<MenuItemRecord> from);
// Destroys every record and leaves the list empty with its storage kept.
void ClearMenuItems(GuestContext& c, gp<GuestVector> list);

// ---- The container --------------------------------------------------------

gp<ContainerWidget> ContainerWidgetConstructor(GuestContext& c, gp<ContainerWidget> container, uint32_t result,
                                               int32_t controller, int32_t min_value_cells, uint8_t fade_enabled);
void ContainerWidgetDestructor(GuestContext& c, gp<ContainerWidget> container);
uint32_t SetItemFlags(GuestContext& c, gp<ContainerWidget> container, int32_t id, uint32_t flags);
void ReplaceItem(GuestContext& c, gp<ContainerWidget> container, int32_t id, gp<MenuItemRecord> record);

void BuildContainer(GuestContext& c, gp<ContainerWidget> container);

// `out` := the value text of the item (the empty text for no item).
gp<GuestString> FormatValueText(GuestContext& c, gp<GuestString> out, gp<MenuItemRecord> item,
                                uint8_t highlighted);
void RefreshValueTexts(GuestContext& c, gp<ContainerWidget> container);

void HandleContainerInput(GuestContext& c, gp<ContainerWidget> container);

void ContainerSelectionChanged(GuestContext& c, gp<ContainerWidget> container, ByValue<IntPair> selection);
void ContainerValueChanged(GuestContext& c, gp<ContainerWidget> container, ByValue<IntPair> values,
                           ByValue<IntPair> bounds);
void ContainerItemActivated(GuestContext& c, gp<ContainerWidget> container, ByValue<IntPair> activation);

void ReportCurrentAndClose(GuestContext& c, gp<ContainerWidget> container);
int32_t ItemIdAt(GuestContext& c, gp<ContainerWidget> container, int32_t index);

// Plays a menu sound on the first free sound slot from 1 to 7, or on slot 1
// when all are busy.
void PlayMenuSound(GuestContext& c, uint32_t id);

// ---- Shared with the ranking lists ----------------------------------------

// The text-table slot of the menus' font.
inline constexpr uint32_t kMenuFontTable = 3;
// A font made from the definition at the scale; 0 without room for it.
gp<void> NewMenuFont(GuestContext& c, uint32_t table, float scale);

// The screen's help list under the name (a zero-terminated text of the
// image), linked into the widget's second child list; the widget's help
// list stays 0 without room for it.
inline constexpr uint32_t kHelpListSize = 300;
void AddHelpList(GuestContext& c, gp<Widget> widget, uint32_t name_text);

}  // namespace orvane::main_image
