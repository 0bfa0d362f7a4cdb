// Row building of the ranking screens: the title, a row in every row slot
// with its cells hidden, and the layout list rebuilt with one template
// layout per row: the fixed texts, the column flags and the cell positions.

#include <array>

#include "generated/default/frontend/ranking_screens.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/text/font.h"
#include "generated/default/text/wide_text.h"
#include "generated/default/widgets/layer_slots.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kHighlightBarSize = sizeof(Widget);

// A column of the template layouts: its fixed text (a text of the image,
// or none), whether it shows, which colour and which font it takes.
struct Column {
  bool fixed_text;
  uint8_t visible;
  uint8_t takes_row_colour;
  uint8_t alt_font;
};

// Cell 0 is the row number, cell 12 a fixed text.
constexpr std::array<Column, 13> kLocalColumns = {{
    {true, 1, 1, 0},  {false, 0, 0, 0}, {false, 0, 1, 0}, {false, 0, 0, 0}, {false, 0, 1, 0},
    {false, 0, 1, 0}, {false, 0, 1, 1}, {false, 0, 0, 0}, {false, 0, 1, 0}, {false, 0, 1, 1},
    {false, 0, 1, 1}, {false, 0, 1, 1}, {true, 1, 1, 0},
}};
constexpr std::array<Column, 10> kOnlineColumns = {{
    {true, 1, 1, 0},  {false, 0, 1, 0}, {false, 0, 0, 0}, {false, 0, 1, 0}, {false, 0, 0, 0},
    {false, 0, 1, 0}, {false, 0, 1, 0}, {false, 0, 1, 1}, {false, 0, 1, 1}, {true, 1, 1, 0},
}};
constexpr int32_t kLocalPositionBias = 12;
constexpr int32_t kOnlinePositionBias = 10;

constexpr std::array<DataSymbol, 4> kLocalTitles = {sym::LocalRankingScreen_Title0, sym::LocalRankingScreen_Title1,
                                                    sym::LocalRankingScreen_Title2, sym::LocalRankingScreen_Title3};

// What one screen class puts into its template layouts.
struct RowTemplate {
  std::span<const Column> columns;
  DataSymbol positions;   // one packed line and offset per cell
  int32_t bias;
  DataSymbol first_text;  // cell 0's, after the row number on the local screen
  uint32_t first_length;
  DataSymbol last_text;
  uint32_t last_length;
  bool numbered;          // cell 0 starts with the row number
};

void SetTitle(GuestContext& c, uint32_t caption, DataSymbol title) {
  if (!caption) return;
  StackFrame frame(c.ctx, c.base, kFrameStringSize);
  const gp<GuestString> text = frame.Alloc<GuestString>();
  c.Call(sym::std_string_from_cstring, text, c.Address(title));
  c.Call(sym::CaptionWidget_SetText, caption, text);
  ReleaseString(c, text);
}

// Fills the empty row slots, then hides every row's cells.
void FillRowSlots(GuestContext& c, gp<RankingList> list, gp<be<uint32_t>> slots, uint32_t count) {
  const gp<TaskList> children = ParallelOf(list.at<TaskGroup>());
  for (uint32_t i = 0; i < count; ++i) {
    gp<be<uint32_t>> slot(slots.address() + 4 * i);
    if (!slot->get()) {
      // Without room for a row the slot stays empty.
      const gp<RankingRow> row = GuestNew<RankingRow>(c, sizeof(RankingRow));
      if (!row) continue;
      RankingRowConstructor(c, row, gp<void>(list->font), gp<void>(list->second_font),
                            gp<TaskList>(list->widget.display_node));
      *slot = row.address();
      LinkAtTail(children, row.at<Task>());
    }
    const gp<RankingRow> row(slot->get());
    row->fixed_colour = kRowNormal;
    HideRowCells(c, row);
  }
}

// Line and offset of a packed position, in character cells: with the bias
// B, v = number + B, line = v / 100 and offset = v - 100 line - B.
Vec2 CellPosition(int32_t number, int32_t bias, float w, float h) {
  const int32_t v = AddWrap(number, bias);
  const int32_t line = v / 100;
  const int32_t offset = SubWrap(SubWrap(v, MulWrap(100, line)), bias);
  return MakeVec2(float(offset) * w, float(line) * h);
}

void BuildLayouts(GuestContext& c, gp<RankingList> list, const RowTemplate& row_template) {
  const gp<GuestVector> layouts = LayoutsOf(list);
  const Vec2 cell = QuerySlot<Vec2>(c, gp<void>(list->font), kFontSlotScaledMetrics);
  ClearRowLayouts(c, layouts);
  StackFrame frame(c.ctx, c.base, sizeof(RowLayout) + kFrameStringSize);
  const gp<RowLayout> layout = frame.Alloc<RowLayout>();
  const gp<GuestString> number = frame.Alloc<GuestString>();
  const uint32_t positions = c.Address(row_template.positions);
  for (int32_t r = 0; r < list->row_count; ++r) {
    for (uint32_t i = 0; i < kRowCells; ++i) {
      MakeEmpty(layout.at<GuestString>(offsetof(RowLayout, cells) + i * uint32_t(sizeof(RowCell))));
    }
    layout->cell_count = int32_t(row_template.columns.size());
    for (uint32_t i = 0; i < row_template.columns.size(); ++i) {
      const Column& column = row_template.columns[i];
      RowCell& cell_record = layout->cells[i];
      const gp<GuestString> text = layout.at<GuestString>(offsetof(RowLayout, cells) + i * uint32_t(sizeof(RowCell)));
      if (i == 0 && row_template.numbered) {
        MakeEmpty(number);
        c.Call(sym::IntToText, number, uint64_t(r + 1), int32_t{2}, int32_t{0});
        AssignString(c, text, number);
        ReleaseString(c, number);
        c.Call(sym::std_string_append_chars, text, c.Address(row_template.first_text), row_template.first_length);
      } else if (column.fixed_text) {
        const bool first = i == 0;
        AssignChars(c, text, c.Address(first ? row_template.first_text : row_template.last_text),
                    first ? row_template.first_length : row_template.last_length);
      }
      cell_record.visible = column.visible;
      cell_record.takes_row_colour = column.takes_row_colour;
      cell_record.alt_font = column.alt_font;
      const int32_t packed = gp<be<int32_t>>(positions + 4 * i)->get();
      const Vec2 at = CellPosition(packed, row_template.bias, cell.x, cell.y);
      cell_record.x = at.x.get();
      cell_record.y = at.y.get();
    }
    AppendRowLayout(c, layouts, layout);
    RowLayoutDestructor(c, layout);
  }
}

}  // namespace

void BuildLocalRankingRows(GuestContext& c, gp<LocalRankingScreen> screen) {
  const gp<RankingList> list = screen.at<RankingList>();
  // The openers pass 0 or 1 for the menu word, so the view index is 0 to 3;
  // the mask keeps any other word within the four titles.
  SetTitle(c, screen->caption, kLocalTitles[uint32_t(LocalRankingPromptEntryId(c, screen)) & 3]);
  list->row_count = int32_t(kLocalRankingSlots);
  FillRowSlots(c, list, screen.at<be<uint32_t>>(offsetof(LocalRankingScreen, row_slots)), kLocalRankingSlots);
  BuildLayouts(c, list,
               {kLocalColumns, sym::LocalRankingScreen_ColumnPositions, kLocalPositionBias,
                sym::LocalRankingScreen_RowNumberSuffix, 1, sym::LocalRankingScreen_LastCellText, 7, true});
}

void BuildOnlineRankingRows(GuestContext& c, gp<OnlineRankingScreen> screen) {
  const gp<RankingList> list = screen.at<RankingList>();
  SetTitle(c, screen->caption, sym::OnlineRankingScreen_Title);
  list->row_count = int32_t(kOnlineRankingRows);
  FillRowSlots(c, list, screen.at<be<uint32_t>>(offsetof(OnlineRankingScreen, row_slots)), kOnlineRankingRows);
  if (!screen->highlight) {
    const gp<Task> bar = GuestNew<Task>(c, kHighlightBarSize);
    if (bar) {
      c.Call(sym::HighlightBar_HighlightBar, bar);
      screen->highlight = bar.address();
      LinkAtTail(ParallelOf(list.at<TaskGroup>()), bar);
    }
  }
  BuildLayouts(c, list,
               {kOnlineColumns, sym::OnlineRankingScreen_ColumnPositions, kOnlinePositionBias,
                sym::OnlineRankingScreen_FirstCellText, 5, sym::OnlineRankingScreen_LastCellText, 7, false});
}

XRT_GUEST_ROUTINE(sym::LocalRankingScreen_BuildRows, BuildLocalRankingRows);
XRT_GUEST_ROUTINE(sym::OnlineRankingScreen_BuildRows, BuildOnlineRankingRows);

}  // namespace orvane::main_image
