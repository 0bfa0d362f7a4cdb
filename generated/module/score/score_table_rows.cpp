// The score-table display's rows in the eleven-digit libraries: each of the
// thirty packed entries (six tables of five) becomes a row with its digits
// turned units first, its three values as words and its name with every
// empty place (a hyphen) shown as a full stop.

#include "generated/module/build/routine_versions.h"
#include "generated/module/players/player_record.h"

namespace orvane::module {
namespace {
namespace score_table_rows {

struct PackedScoreEntry {
  uint8_t digits[kScoreDigits];  // the most significant first
  uint8_t first;
  uint8_t unknown_12;
  uint8_t second;                // its low four bits, plus 1
  uint8_t unknown_14[2];
  uint8_t third;
  uint8_t name[3];
  uint8_t unknown_20;
};
XRT_CHECK_OFFSET(PackedScoreEntry, first, 11);
XRT_CHECK_OFFSET(PackedScoreEntry, second, 13);
XRT_CHECK_OFFSET(PackedScoreEntry, third, 16);
XRT_CHECK_OFFSET(PackedScoreEntry, name, 17);
XRT_CHECK_SIZE(PackedScoreEntry, 21);

struct ScoreTableRow {
  uint8_t digits[kScoreDigits];  // the units first
  uint8_t unused_11;             // never written
  be<uint32_t> first;
  be<uint32_t> second;
  uint8_t third[4];              // the value, then three zero bytes
  uint8_t name[3];
  uint8_t end;                   // 0
};
XRT_CHECK_OFFSET(ScoreTableRow, first, 12);
XRT_CHECK_OFFSET(ScoreTableRow, third, 20);
XRT_CHECK_OFFSET(ScoreTableRow, name, 24);
XRT_CHECK_SIZE(ScoreTableRow, 28);

constexpr uint32_t kTables = 6, kPlaces = 5;
constexpr uint8_t kEmptyPlace = '-', kShownEmpty = '.';

void FillScoreTableRows(GuestContext& c) {
  const gp<PackedScoreEntry> from(c.Address(sym::RankingTable));
  const gp<ScoreTableRow> to(c.Address(sym::ScoreTableRows));
  for (uint32_t n = 0; n < kTables * kPlaces; ++n) {
    const PackedScoreEntry& e = from[n];
    ScoreTableRow& row = to[n];
    for (uint32_t k = 0; k < kScoreDigits; ++k) row.digits[k] = e.digits[kScoreDigits - 1 - k];
    row.first = e.first;
    row.second = static_cast<uint32_t>(e.second & 15) + 1;
    row.third[0] = e.third;
    row.third[1] = row.third[2] = row.third[3] = 0;
    for (uint32_t k = 0; k < 3; ++k) row.name[k] = e.name[k] == kEmptyPlace ? kShownEmpty : e.name[k];
    row.end = 0;
  }
}

}  // namespace score_table_rows
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::FillScoreTableRows, &BuildDescriptor::score_digits, kNotBuilt,
                        &score_table_rows::FillScoreTableRows);

}  // namespace orvane::module
