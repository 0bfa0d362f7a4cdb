#pragma once
// The ranking list: the base of the local and the online ranking screens.
// It owns the rows' two fonts, the list area's size, the rows and one layout
// per row, the selection and the first row of the visible page, and the two
// scroll arrows; the screens build, fill and page the rows.

#include "generated/default/widgets/container_widget.h"
#include "generated/default/widgets/ranking_row.h"

namespace orvane::main_image {

struct RankingList {
  Widget widget;
  be<uint32_t> font_table;  // root of the text-table slot with id 3, or 0
  be<float> font_scale;
  be<uint32_t> font;        // owned; also the arrows' font
  be<uint32_t> second_font_table;  // root of the slot with id 4, or 0
  be<float> second_font_scale;
  be<uint32_t> second_font;  // owned
  be<float> list_width;
  be<float> list_height;
  be<int32_t> row_count;
  be<int32_t> page_size;
  GuestVector layouts;        // RowLayout, one per row
  GuestVector rows;           // RankingRow pointers, in display order
  be<int32_t> selected;
  be<int32_t> reported_selected;   // at the last selection notice, -1 before the first
  be<int32_t> first_visible;
  be<int32_t> shown_first_visible;  // at the last page refresh, -1 before the first
  be_gp<ItemWidget> up_arrow;
  be_gp<ItemWidget> down_arrow;
};
XRT_CHECK_OFFSET(RankingList, font_table, 192);
XRT_CHECK_OFFSET(RankingList, font, 200);
XRT_CHECK_OFFSET(RankingList, second_font_table, 204);
XRT_CHECK_OFFSET(RankingList, second_font, 212);
XRT_CHECK_OFFSET(RankingList, list_width, 216);
XRT_CHECK_OFFSET(RankingList, row_count, 224);
XRT_CHECK_OFFSET(RankingList, page_size, 228);
XRT_CHECK_OFFSET(RankingList, layouts, 232);
XRT_CHECK_OFFSET(RankingList, rows, 256);
XRT_CHECK_OFFSET(RankingList, selected, 280);
XRT_CHECK_OFFSET(RankingList, reported_selected, 284);
XRT_CHECK_OFFSET(RankingList, first_visible, 288);
XRT_CHECK_OFFSET(RankingList, shown_first_visible, 292);
XRT_CHECK_OFFSET(RankingList, up_arrow, 296);
XRT_CHECK_OFFSET(RankingList, down_arrow, 300);
XRT_CHECK_SIZE(RankingList, 304);

// The list's virtual operations: its input in the running state's place,
// the report in the container's place for it, then its own after the
// widget's: the three the build runs in order, the two responses, and the
// activation sound.
inline constexpr uint32_t kListSlotHandleInput = kContainerSlotHandleInput;
inline constexpr uint32_t kListSlotReport = kContainerSlotReport;
inline constexpr uint32_t kListSlotBuildRows = 21;
inline constexpr uint32_t kListSlotFillRows = 22;
inline constexpr uint32_t kListSlotRefreshPage = 23;
inline constexpr uint32_t kListSlotSelectionChanged = 24;
inline constexpr uint32_t kListSlotRowActivated = 25;
inline constexpr uint32_t kListSlotPlayActivateSound = 26;

// The list's buttons: up and down in the repeat word, decide and cancel in
// the pressed word.
inline constexpr uint32_t kListRowUp = 0x40000;
inline constexpr uint32_t kListRowDown = 0x80000;
inline constexpr uint32_t kListDecide = 0x1;
inline constexpr uint32_t kListCancel = 0x2;

// The selection and the one last reported, as the list's responses take
// them.
inline IntPair SelectionPair(gp<RankingList> list) {
  IntPair pair;
  pair.first = list->selected.get();
  pair.second = list->reported_selected.get();
  return pair;
}

// The text-table slot of the rows' second font.
inline constexpr uint32_t kRowSecondFontTable = 4;

gp<GuestVector> LayoutsOf(gp<RankingList> list);
gp<GuestVector> RowsOf(gp<RankingList> list);
uint32_t RowSlotCount(gp<RankingList> list);
// Row i of the rows; the callers keep i below RowSlotCount.
gp<RankingRow> RowAt(gp<RankingList> list, uint32_t i);
// The bounds-tested access: an index past the rows ends the program with
// the library's subscript error.
gp<RankingRow> CheckedRowAt(GuestContext& c, gp<RankingList> list, int32_t i);

gp<RankingList> RankingListConstructor(GuestContext& c, gp<RankingList> list, uint32_t result);
void BuildRankingList(GuestContext& c, gp<RankingList> list);
void RankingListDestructor(GuestContext& c, gp<RankingList> list);

// The input steps the list's screens share: up and down with wrap-around
// (none without rows), the notice of a changed selection, and decide or
// cancel (true when one of them acted). Each test reads the active
// controller again; one outside 0 to 4 reads no buttons.
void StepRankingSelection(GuestContext& c, gp<RankingList> list);
void ReportRankingSelection(GuestContext& c, gp<RankingList> list);
bool DecideOrCancelRankingList(GuestContext& c, gp<RankingList> list);
void HandleRankingListInput(GuestContext& c, gp<RankingList> list);
void RankingListSelectionChanged(GuestContext& c, gp<RankingList> list, ByValue<IntPair> selection);
void ReportRankingListAndClose(GuestContext& c, gp<RankingList> list, int32_t status);
void PlayRankingListActivateSound(GuestContext& c, gp<RankingList> list);

}  // namespace orvane::main_image
