// The leaderboard id table: eight tables of three rows, each row a main
// board (column 0) and up to four sub-boards; the view id of table a, row
// b, column c is 100 (a + 1) + 10 b + c.

#include "generated/default/services/leaderboard_ids.h"

#include <array>

namespace orvane::main_image {
namespace {

constexpr uint32_t kTables = 8;
constexpr uint32_t kRows = 3;

// The columns each table's rows have: table 2 has only its main boards,
// tables 4 and 5 two sub-boards each.
constexpr std::array<uint32_t, kTables> kColumns = {5, 5, 1, 5, 3, 3, 5, 5};

}  // namespace

// The table has no entry past its rows and columns; such a look-up gives 0,
// no view.
uint32_t LookUpLeaderboardId(GuestContext&, uint32_t table, uint32_t row, uint32_t column) {
  if (table >= kTables || row >= kRows || column >= kColumns[table]) return 0;
  return 100 * (table + 1) + 10 * row + column;
}

// The sub-board column 1 to 4 chosen by two option bits.
uint32_t LeaderboardSubIndex(GuestContext&, uint32_t x, uint32_t y) { return 1 + (x & 1) + 2 * (y & 1); }

// The column slots past the eighth are left as they are.
void FillStatsSpec(GuestContext&, uint32_t view_id, gp<StatsSpec> spec) {
  spec->view_id = view_id;
  spec->column_count = kRequestedColumns;
  for (uint32_t i = 0; i < kRequestedColumns; ++i) spec->column_ids[i] = uint16_t(i + 1);
}

XRT_GUEST_ROUTINE(sym::LeaderboardIdTable_Lookup, LookUpLeaderboardId);
XRT_GUEST_ROUTINE(sym::LeaderboardSubIndex, LeaderboardSubIndex);
XRT_GUEST_ROUTINE(sym::FillStatsSpec, FillStatsSpec);

}  // namespace orvane::main_image
