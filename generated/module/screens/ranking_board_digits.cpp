// The cells of the ranking board of the libraries whose scores are eleven
// decimal digits: what the set-up takes of a working entry into a cell, and
// the row fill, which loads a row's five cells from the working or the
// stored table and winds each cell out along its slide so that the board's
// frame brings it in. The set-up and the frame are the board's own
// (ranking_board.cpp).
#include "generated/module/math/random_angles.h"
#include "generated/module/screens/ranking_board.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace ranking_board_digits {

constexpr int32_t kCovered = 255;
constexpr int32_t kIdleFrames = 576, kHoldOffFrames = 16;
constexpr int16_t kSlideAngle = 128, kSlideSteps = 36, kRadiusStep = 4;
constexpr int16_t kDelayPerColumn = 6, kRiseBase = 64, kRisePerColumn = 12;
constexpr int16_t kDriftSpeed = 256;

gp<DigitRankingEntry> Entry(const GuestContext& c, bool working, uint32_t row, uint32_t column) {
  const DataSymbol table = working ? sym::WorkingRankingTable : sym::RankingTable;
  return gp<DigitRankingEntry>(c.Address(table) +
                               static_cast<uint32_t>(sizeof(DigitRankingEntry)) * (kRankingPlaces * row + column));
}

DigitRankingCell& Cell(DigitRankingBoardBlock& b, uint32_t row, uint32_t column) {
  return b.cells[kRankingPlaces * row + column];
}

// The cell shows the digits the units first; the table keeps them the other
// way round.
void CopyDigits(DigitRankingCell& cell, const DigitRankingEntry& e) {
  for (uint32_t i = 0; i < kRankingDigits; ++i) cell.digits[i] = e.digits[kRankingDigits - 1 - i];
}

}  // namespace ranking_board_digits
}  // namespace

void ShowDigitRankingRow(GuestContext& c, gp<DigitRankingBoardBlock> b, uint32_t row) {
  using namespace ranking_board_digits;
  b->idle = kIdleFrames;
  b->hold_off = kHoldOffFrames;
  for (uint32_t k = 0; k < kRankingPlaces; ++k) {
    DigitRankingCell& cell = Cell(*b, row, k);
    cell.phase = kCellSlidingIn;
    cell.angle = kSlideAngle;
    cell.steps = 0;
    cell.slide_x = 0;
    cell.slide_y = 0;
    cell.drift = 0;
    cell.drift_speed = kDriftSpeed;
    cell.delay = static_cast<int16_t>(kDelayPerColumn * k);
    cell.cover = kCovered;
    cell.radius = 0;
    cell.rise = static_cast<int16_t>(kRiseBase + kRisePerColumn * k);
    cell.word_44 = 0;
    cell.word_40 = 0;
    cell.word_46 = 0;

    const bool working = (cell.table_switch.get() & 1) != 0;
    const DigitRankingEntry& e = *Entry(c, working, row, k);
    cell.attribute_d = e.attribute_d;
    cell.attribute_a = static_cast<int16_t>(e.attributes & 0x0F);
    cell.attribute_c = e.attribute_c;
    cell.player = e.player;
    cell.kind = e.kind;
    cell.player_byte = e.player_byte;
    CopyDigits(cell, e);
    b->words.working_row = working ? 1 : 0;

    // Wound out along the slide, so that the slide-in brings the cell back
    // to its place in as many steps.
    for (int16_t i = 0; i < kSlideSteps; ++i) {
      cell.radius = static_cast<int16_t>(cell.radius.get() + kRadiusStep);
      cell.steps = static_cast<int16_t>(cell.steps.get() + 1);
      const uint32_t a = static_cast<uint32_t>(static_cast<uint16_t>(cell.angle.get())) & kAngleMask;
      const int32_t radius = cell.radius.get();
      cell.slide_x = AddWrap(cell.slide_x.get(), MulWrap(Sine(c, a), radius));
      cell.slide_y = AddWrap(cell.slide_y.get(), MulWrap(Sine(c, (a + 128) & kAngleMask), radius));
    }
  }
}

void TakeDigitSetUpFields(GuestContext& c, DigitRankingCell& cell, uint32_t row, uint32_t column) {
  using namespace ranking_board_digits;
  const DigitRankingEntry& e = *Entry(c, true, row, column);
  cell.attribute_d = e.attribute_d;
  cell.attribute_a = static_cast<int16_t>(e.attributes & 0x0F);
  cell.player = e.player;
  CopyDigits(cell, e);
}

}  // namespace orvane::module
