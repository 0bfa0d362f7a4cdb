#pragma once
// The rows of the ranking lists: a row is a task group that places sixteen
// text cells by its layout, a record that says for every cell its text,
// offset from the row, whether it shows, which of the row's two colours and
// which of its two fonts it takes. Every list keeps one layout per entry in
// its layout list and copies a layout into a row to show the entry.

#include "generated/default/graphics/guest_vector.h"
#include "generated/default/widgets/item_widget.h"

namespace orvane::main_image {

inline constexpr uint32_t kRowCells = 16;

struct RowCell {
  GuestString text;  // empty while the cell is not in use
  be<float> x;       // offsets from the row's position
  be<float> y;
  uint8_t visible;          // shown while the row is on the visible page
  uint8_t takes_row_colour;  // the row's selection colour, else its fixed colour
  uint8_t alt_font;          // the row's second font
  uint8_t pad39;
};
XRT_CHECK_OFFSET(RowCell, x, 28);
XRT_CHECK_OFFSET(RowCell, y, 32);
XRT_CHECK_OFFSET(RowCell, visible, 36);
XRT_CHECK_OFFSET(RowCell, takes_row_colour, 37);
XRT_CHECK_OFFSET(RowCell, alt_font, 38);
XRT_CHECK_SIZE(RowCell, 40);

struct RowLayout {
  be<int32_t> cell_count;  // cells 0 to cell_count - 1 are applied to a row
  RowCell cells[kRowCells];
};
XRT_CHECK_OFFSET(RowLayout, cells, 4);
XRT_CHECK_SIZE(RowLayout, 644);

struct RankingRow {
  TaskGroup group;
  be<uint32_t> font;      // also every cell's font at construction
  be<uint32_t> alt_font;
  RowLayout layout;       // the layout applied to the row
  be<float> x;
  be<float> y;
  be<uint32_t> row_colour;    // the lists mark the selected row with it
  be<uint32_t> fixed_colour;
  GuestVector cells;          // ItemWidget pointers, tasks of the list's item layer
};
XRT_CHECK_OFFSET(RankingRow, font, 72);
XRT_CHECK_OFFSET(RankingRow, alt_font, 76);
XRT_CHECK_OFFSET(RankingRow, layout, 80);
XRT_CHECK_OFFSET(RankingRow, x, 724);
XRT_CHECK_OFFSET(RankingRow, y, 728);
XRT_CHECK_OFFSET(RankingRow, row_colour, 732);
XRT_CHECK_OFFSET(RankingRow, fixed_colour, 736);
XRT_CHECK_OFFSET(RankingRow, cells, 740);
XRT_CHECK_SIZE(RankingRow, 764);

// The row's own operations, after the position setter the cells have in
// the same place.
inline constexpr uint32_t kRowSlotSetPosition = kItemWidgetSlotSetPosition;
inline constexpr uint32_t kRowSlotGetPosition = 5;
inline constexpr uint32_t kRowSlotApplyCellColours = 6;

// The colours of the selected row and of the others.
inline constexpr uint32_t kRowSelected = kCellHighlight;
inline constexpr uint32_t kRowNormal = kCellNormal;

// ---- Layouts --------------------------------------------------------------

gp<RowLayout> RowLayoutCopy(GuestContext& c, gp<RowLayout> to, gp<RowLayout> from);
gp<RowLayout> AssignRowLayout(GuestContext& c, gp<RowLayout> to, gp<RowLayout> from);
void RowLayoutDestructor(GuestContext& c, gp<RowLayout> layout);

// The layout list: clear, append a copy, and the bounds-tested access (an
// index past the end ends the program with the library's subscript error).
uint32_t RowLayoutCount(gp<GuestVector> layouts);
void ClearRowLayouts(GuestContext& c, gp<GuestVector> layouts);
void AppendRowLayout(GuestContext& c, gp<GuestVector> layouts, gp<RowLayout> layout);
gp<RowLayout> RowLayoutAt(GuestContext& c, gp<GuestVector> layouts, int32_t index);

// ---- Rows -----------------------------------------------------------------

gp<RankingRow> RankingRowConstructor(GuestContext& c, gp<RankingRow> row, gp<void> font, gp<void> alt_font,
                                     gp<TaskList> cell_list);
void HideRowCells(GuestContext& c, gp<RankingRow> row);
void ShowVisibleRowCells(GuestContext& c, gp<RankingRow> row);
gp<Vec2> GetRowPosition(GuestContext& c, Hidden<Vec2> result, gp<RankingRow> row);
void SetRowPosition(GuestContext& c, gp<RankingRow> row, ByValue<Vec2> position);
void ApplyRowCellColours(GuestContext& c, gp<RankingRow> row);
// The layout is a copy handed over by value, destroyed before the return.
void ApplyRowLayout(GuestContext& c, gp<RankingRow> row, gp<RowLayout> layout);
void RankingRowDestructor(GuestContext& c, gp<RankingRow> row);

}  // namespace orvane::main_image
