#pragma once
// Fixture of the ranking list tests: the container fixture's widget layer,
// text, sound and font doubles, with the ranking rows' virtual table and
// helpers that write and read rows and layouts.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "generated/default/tests/container_test.h"
#include "generated/default/frontend/ranking_screens.h"
#include "generated/default/widgets/ranking_list.h"
#include "generated/default/widgets/ranking_row.h"

namespace orvane::main_image {

// One cell of a layout as the tests write it.
struct TestCell {
  std::string text = {};
  float x = 0.0f;
  float y = 0.0f;
  uint8_t visible = 1;
  uint8_t takes_row_colour = 0;
  uint8_t alt_font = 0;
};

// The ranking list's constants in the image.
inline constexpr float kSecondFontScale = 1.5f;
inline constexpr float kListWidth = 300.0f;
inline constexpr float kListHeight = 200.0f;
inline constexpr float kEdgeFactor = 0.5f;
inline constexpr float kScreenY = 40.0f;
inline constexpr float kLocalWidth = 500.0f;
inline constexpr float kOnlineWidth = 560.0f;
inline constexpr float kScreenHeight = 320.0f;
inline constexpr float kPageTop = -0.5f;
inline constexpr float kRowPitch = 1.5f;
inline constexpr float kHighlightWidth = 40.0f;
inline constexpr float kHighlightMargin = 2.0f;
// The root of the rows' second font table (text-table id 4).
inline constexpr uint32_t kSecondFontTableRoot = 0x4E000;

// The selection pair as one 64-bit argument, the selected index high.
inline uint64_t SelectionArgument(int32_t selected, int32_t previous) {
  return uint64_t{uint32_t(selected)} << 32 | uint32_t(previous);
}

class RankingTest : public ContainerTest {
 protected:
  RankingTest();

  // A constructed ranking list (not built) whose row building, fill, page
  // refresh, row reaction and size are logged.
  uint32_t NewList(uint32_t result = 0);
  // Gives the list `count` rows (each with sixteen cells) and sets rowCount.
  void GiveRows(uint32_t list, int32_t count);
  uint32_t ListRow(uint32_t list, uint32_t i) { return VectorWords(list + offsetof(RankingList, rows)).at(i); }
  uint32_t RowColour(uint32_t list, uint32_t i) {
    return Peek<uint32_t>(ListRow(list, i) + offsetof(RankingRow, row_colour));
  }

  // Writes the cells and the count into a layout whose texts are built.
  void WriteLayout(uint32_t layout, int32_t cell_count, const std::vector<TestCell>& cells);
  // A layout in scratch memory with all sixteen texts built.
  uint32_t NewLayout(int32_t cell_count, const std::vector<TestCell>& cells);
  TestCell ReadCell(uint32_t layout, uint32_t i);

  // A constructed row whose cells are linked into `cell_list`.
  uint32_t NewRow(uint32_t cell_list, uint32_t font = 0x5000, uint32_t alt_font = 0x6000);
  uint32_t NewCellList();
  uint32_t RowCellAt(uint32_t row, uint32_t i) { return VectorWords(row + offsetof(RankingRow, cells)).at(i); }
  uint8_t CellHidden(uint32_t row, uint32_t i) { return Peek<uint8_t>(RowCellAt(row, i) + offsetof(Task, hidden)); }
  std::vector<uint8_t> HiddenFlags(uint32_t row);

  // Constructed screens (not built), with the screens' tables seeded.
  uint32_t NewLocalScreen(uint32_t result, int32_t opened_from_menu, int32_t kind_filter);
  uint32_t NewOnlineScreen(int32_t view_id, int32_t list_choice, uint32_t read_gate, uint32_t view);

  // The texts and doubles of row building and paging: titles and fixed
  // texts, IntToText, the caption's title, the highlight bar, the text
  // widget and the leaderboard records' bounds-tested access.
  void SeedPageDoubles();
  // The console services' user state, with the active user index.
  uint32_t GiveUserState(uint32_t active_user);
  // Appends leaderboard records (rank, XUID) to an online screen's page.
  void GiveRecords(uint32_t screen, const std::vector<std::pair<uint32_t, uint64_t>>& ranks_and_ids);

  uint32_t row_table_ = 0;
  uint32_t highlight_table_ = 0;
  uint32_t local_table_ = 0;
  uint32_t online_table_ = 0;
  // What the help list was given: "entries ..." and "rows ..." lines.
  std::vector<std::string> help_;
  uint32_t list_table_ = 0;
};

}  // namespace orvane::main_image
