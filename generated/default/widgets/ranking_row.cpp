// The ranking rows: layout copies and the layout list, the row's
// construction with its sixteen cells, showing, hiding, placing and
// colouring the cells, and destruction.

#include "generated/default/widgets/ranking_row.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/text/wide_text.h"
#include "xrt/guestlib/containers/library_errors.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// The code keeps the text records of ranking entries and puts them on screen through rows of
// sixteen cell widgets. A layout owns sixteen strings, so copying, clearing and destroying go
// through all sixteen even when fewer are in use. A row is constructed with hidden cells and no
// used ones; applying a layout then sets fonts, texts and visibility and places the cells.
// Showing, hiding, placing and colouring afterwards touch only the cells that the applied layout
// uses and the row really has.
constexpr uint32_t kLayoutSize = sizeof(RowLayout);

gp<RowCell> CellOf(gp<RowLayout> layout, uint32_t i) {
  // The cells start 4 bytes into the layout and take 40 bytes each, so cell 2 is at offset 84.
  return layout.at<RowCell>(offsetof(RowLayout, cells) + i * uint32_t(sizeof(RowCell)));
}

gp<GuestVector> CellsOf(gp<RankingRow> row) { return row.at<GuestVector>(offsetof(RankingRow, cells)); }
gp<RowLayout> LayoutOf(gp<RankingRow> row) { return row.at<RowLayout>(offsetof(RankingRow, layout)); }

// Cell i of the row; the callers keep i below UsedCells.
gp<ItemWidget> CellWidgetAt(gp<RankingRow> row, uint32_t i) {
  return gp<ItemWidget>(gp<be<uint32_t>>(row->cells.first + i * 4)->get());
}

// The cells the layout uses. A row whose cells could not all be made keeps
// the ones it has, and the layout's further cells are left alone.
uint32_t UsedCells(gp<RankingRow> row) {
  const int32_t count = row->layout.cell_count;
  // Tested before the cast below, where a negative count would turn into a huge one and select
  // every cell.
  if (count <= 0) return 0;
  // A layout of 12 cells on a row that has only 10 gives 10, which keeps CellWidgetAt inside the
  // pointer vector.
  return std::min(uint32_t(count), VectorCount(CellsOf(row), 4));
}

void CopyCellFields(GuestContext& c, gp<RowCell> to, gp<RowCell> from) {
  // The string is assigned and not copied bytewise, so each layout has its own text; the target
  // must already hold a valid string.
  AssignString(c, to.at<GuestString>(), from.at<GuestString>());
  to->x = from->x.get();
  to->y = from->y.get();
  to->visible = from->visible;
  to->takes_row_colour = from->takes_row_colour;
  to->alt_font = from->alt_font;
}

void MakeEmptyLayout(gp<RowLayout> layout) {
  // Only the strings are set up. The cell count and the other cell fields stay as they were until
  // a layout is assigned or the caller sets them.
  for (uint32_t i = 0; i < kRowCells; ++i) MakeEmpty(CellOf(layout, i).at<GuestString>());
}

}  // namespace

// ---- Layouts --------------------------------------------------------------

gp<RowLayout> RowLayoutCopy(GuestContext& c, gp<RowLayout> to, gp<RowLayout> from) {
  // The target is raw storage here, and the assignment needs valid strings to write over.
  // AssignRowLayout alone is for layouts that already exist.
  MakeEmptyLayout(to);
  return AssignRowLayout(c, to, from);
}

gp<RowLayout> AssignRowLayout(GuestContext& c, gp<RowLayout> to, gp<RowLayout> from) {
  // Every cell, used or not.
  to->cell_count = from->cell_count.get();
  for (uint32_t i = 0; i < kRowCells; ++i) CopyCellFields(c, CellOf(to, i), CellOf(from, i));
  return to;
}

void RowLayoutDestructor(GuestContext& c, gp<RowLayout> layout) {
  // Runs from cell 15 down to 0; the test comes before the decrement takes effect, so the unsigned
  // index ends cleanly at 0.
  for (uint32_t i = kRowCells; i-- > 0;) ReleaseString(c, CellOf(layout, i).at<GuestString>());
}

uint32_t RowLayoutCount(gp<GuestVector> layouts) { return VectorCount(layouts, kLayoutSize); }

void ClearRowLayouts(GuestContext& c, gp<GuestVector> layouts) {
  const uint32_t count = RowLayoutCount(layouts);
  // The strings are released while the vector still holds the layouts, as the generic clear knows
  // nothing of them.
  for (uint32_t i = 0; i < count; ++i) RowLayoutDestructor(c, gp<RowLayout>(layouts->first + i * kLayoutSize));
  xrt::containers::ClearVector(c, layouts);
}

void AppendRowLayout(GuestContext& c, gp<GuestVector> layouts, gp<RowLayout> layout) {
  StackFrame frame(c.ctx, c.base, kLayoutSize);
  const gp<RowLayout> copy = frame.Alloc<RowLayout>();
  RowLayoutCopy(c, copy, layout);
  std::array<uint8_t, kLayoutSize> bytes;
  // The bytes are moved into the list as they are, strings included. After a successful append the
  // list's element owns those strings, so the local copy must not be destroyed as well.
  std::memcpy(bytes.data(), HostOf(copy.address()), kLayoutSize);
  // Without room for the list's growth the copy goes and the list stays.
  if (!AppendElement(c, kImageHeap, layouts, bytes)) RowLayoutDestructor(c, copy);
}

gp<RowLayout> RowLayoutAt(GuestContext& c, gp<GuestVector> layouts, int32_t index) {
  // A negative index turns into a large unsigned one and ends in the same error.
  if (uint32_t(index) >= RowLayoutCount(layouts)) xrt::containers::RaiseSubscriptError(c);
  return gp<RowLayout>(layouts->first + uint32_t(index) * kLayoutSize);
}

// ---- Rows -----------------------------------------------------------------

gp<RankingRow> RankingRowConstructor(GuestContext& c, gp<RankingRow> row, gp<void> font, gp<void> alt_font,
                                     gp<TaskList> cell_list) {
  c.Call(sym::TaskGroup_TaskGroup, row);
  row->group.task.vtable = c.Address(sym::RankingRow_vtable);
  row->font = font.address();
  row->alt_font = alt_font.address();

  MakeEmptyLayout(LayoutOf(row));
  const float d = ImageFloat(c, sym::ZeroFloat);
  row->x = d;
  row->y = d;
  row->row_colour = kRowNormal;
  row->fixed_colour = kRowNormal;
  ConstructVector(c, CellsOf(row));
  // No cell counts as used until a layout is applied, so hiding, placing or colouring a fresh row
  // does nothing.
  row->layout.cell_count = 0;

  Vec2 spacing;
  spacing.x = d;
  spacing.y = d;
  for (uint32_t i = 0; i < kRowCells; ++i) {
    // Without room for a cell, or for its pointer, the row keeps the cells
    // it has.
    const gp<ItemWidget> cell = GuestNew<ItemWidget>(c, sizeof(ItemWidget));
    if (!cell) break;
    ItemWidgetInit(c, cell, font, ByValue<Vec2>{spacing});
    cell->layer.group.task.hidden = 1;
    PushBackWord(c, CellsOf(row), cell.address());
    // The vector held i pointers before the push, so a count that is still i means the push
    // failed. For cell 5, a count of 5 is a failure and 6 a success. The cell is in no list yet,
    // so it is deleted here.
    if (VectorCount(CellsOf(row), 4) == i) {
      c.CallVirtual(cell.at<Task>(), kTaskSlotDeletingDestructor, kDeleteObject);
      break;
    }
    // Linked only once its pointer is stored, so the vector and the task list hold the same cells
    // in the same order.
    LinkAtTail(cell_list, cell.at<Task>());
  }
  return row;
}

void HideRowCells(GuestContext&, gp<RankingRow> row) {
  const uint32_t used = UsedCells(row);
  const gp<be<uint32_t>> cells(row->cells.first);
  for (uint32_t i = 0; i < used; ++i) gp<ItemWidget>(cells[i])->layer.group.task.hidden = 1;
}

void ShowVisibleRowCells(GuestContext&, gp<RankingRow> row) {
  const uint32_t used = UsedCells(row);
  for (uint32_t i = 0; i < used; ++i) {
    // This only reveals cells and never hides one, so a cell whose flag is off keeps the state it
    // had.
    if (CellOf(LayoutOf(row), i)->visible) CellWidgetAt(row, i)->layer.group.task.hidden = 0;
  }
}

gp<Vec2> GetRowPosition(GuestContext&, Hidden<Vec2> result, gp<RankingRow> row) {
  result.destination->x = row->x.get();
  result.destination->y = row->y.get();
  return result.destination;
}

void SetRowPosition(GuestContext& c, gp<RankingRow> row, ByValue<Vec2> position) {
  // The position is stored first, as the cells below are placed from it and ApplyRowLayout reads
  // it again later.
  row->x = position.value.x.get();
  row->y = position.value.y.get();
  const uint32_t used = UsedCells(row);
  for (uint32_t i = 0; i < used; ++i) {
    const gp<RowCell> cell = CellOf(LayoutOf(row), i);
    Vec2 at;
    // A row at (100, 50) puts a cell with offset (20, 0) at (120, 50).
    at.x = cell->x.get() + row->x.get();
    at.y = cell->y.get() + row->y.get();
    c.CallVirtual(CellWidgetAt(row, i).at<Task>(), kItemWidgetSlotSetPosition, ByValue<Vec2>{at});
  }
}

void ApplyRowCellColours(GuestContext&, gp<RankingRow> row) {
  const uint32_t used = UsedCells(row);
  for (uint32_t i = 0; i < used; ++i) {
    const bool takes_row_colour = CellOf(LayoutOf(row), i)->takes_row_colour != 0;
    // Writing `row_colour` alone changes nothing on the cells; this pass has to follow for a new
    // selection colour to reach them.
    CellWidgetAt(row, i)->colour = takes_row_colour ? row->row_colour.get() : row->fixed_colour.get();
  }
}

void ApplyRowLayout(GuestContext& c, gp<RankingRow> row, gp<RowLayout> layout) {
  AssignRowLayout(c, LayoutOf(row), layout);
  const uint32_t used = UsedCells(row);
  StackFrame frame(c.ctx, c.base, 2 * kFrameStringSize);
  const gp<GuestString> copy = frame.Alloc<GuestString>();
  const gp<GuestString> wide = frame.Alloc<GuestString>();
  for (uint32_t i = 0; i < used; ++i) {
    const gp<RowCell> cell = CellOf(LayoutOf(row), i);
    const gp<ItemWidget> widget = CellWidgetAt(row, i);
    // The font is chosen before the text is set, because the text is measured with it.
    widget->font = cell->alt_font ? row->alt_font.get() : row->font.get();
    // The conversion is given a copy, and the row's layout keeps its own text.
    CopyString(c, copy, cell.at<GuestString>());
    c.Call(sym::Utf8ToWide, wide, copy);
    // Takes the text, measures it in the cell's font and releases `wide`.
    SetItemWideText(c, widget, wide);
    widget->layer.group.task.hidden = 1;
    if (cell->visible) widget->layer.group.task.hidden = 0;
  }
  Vec2 position;
  position.x = row->x.get();
  position.y = row->y.get();
  // The row itself does not move; setting its present position again places the cells by the new
  // layout's offsets. Colours are not applied here.
  c.CallVirtual(row.at<Task>(), kRowSlotSetPosition, ByValue<Vec2>{position});
  RowLayoutDestructor(c, layout);
}

void RankingRowDestructor(GuestContext& c, gp<RankingRow> row) {
  row->group.task.vtable = c.Address(sym::RankingRow_vtable);
  // The cells themselves belong to the list's item layer.
  DestroyVector(c, CellsOf(row));
  RowLayoutDestructor(c, LayoutOf(row));
  const gp<TaskGroup> group = row.at<TaskGroup>();
  // Deletes the tasks in the row's own two child lists. The sixteen cells are not among them, as
  // they were linked into the list given to the constructor.
  c.Call(sym::TaskList_DeleteAll, ParallelOf(group));
  c.Call(sym::TaskList_DeleteAll, SequenceOf(group));
  row->group.task.vtable = c.Address(sym::Task_vtable);
}

XRT_GUEST_ROUTINE(sym::RowLayout_RowLayout, RowLayoutCopy);
XRT_GUEST_ROUTINE(sym::RowLayout_Assign, AssignRowLayout);
XRT_GUEST_ROUTINE(sym::RowLayout_Destructor, RowLayoutDestructor);
XRT_GUEST_ROUTINE(sym::RowLayoutList_Clear, ClearRowLayouts);
XRT_GUEST_ROUTINE(sym::RowLayoutList_Append, AppendRowLayout);
XRT_GUEST_ROUTINE(sym::RowLayoutList_At, RowLayoutAt);
XRT_GUEST_ROUTINE(sym::RankingRow_RankingRow, RankingRowConstructor);
XRT_GUEST_ROUTINE(sym::RankingRow_HideCells, HideRowCells);
XRT_GUEST_ROUTINE(sym::RankingRow_ShowVisibleCells, ShowVisibleRowCells);
XRT_GUEST_ROUTINE(sym::RankingRow_GetPosition, GetRowPosition);
XRT_GUEST_ROUTINE(sym::RankingRow_SetPosition, SetRowPosition);
XRT_GUEST_ROUTINE(sym::RankingRow_ApplyCellColours, ApplyRowCellColours);
XRT_GUEST_ROUTINE(sym::RankingRow_ApplyLayout, ApplyRowLayout);
XRT_GUEST_ROUTINE(sym::RankingRow_Destructor, RankingRowDestructor);
XRT_GUEST_ROUTINE(sym::RankingRow_DeletingDestructor, DeleteWithBody<RankingRowDestructor>);

}  // namespace orvane::main_image
