// The ranking board's node: six rows of five ranking entries shown one row
// at a time. It fades in, lets the player pick the category and set of the
// row and switch between the stored and the working table, and fades out
// after a while without input. Its end and its long countdown also reset
// the callback channel's ring words, inside the channel's critical section.
// The libraries whose rankings keep decimal digits run the same set-up and
// frame over their wider cells; the third character's keep the set in a
// control word of their own.
#include "generated/module/screens/ranking_board.h"

#include <cstring>
#include <optional>

#include "generated/module/build/routine_versions.h"
#include "generated/module/input/pad_state.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/players/ambrel_mode_block.h"
#include "generated/module/screens/page_nodes.h"
#include "generated/module/screens/screen_fade.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace ranking_board {

constexpr int32_t kPixel = 0x10000;
constexpr int32_t kCovered = 255, kFadeStep = 4, kCellFadeStep = 8;
constexpr int32_t kIdleFrames = 576, kHoldOffFrames = 16;
constexpr uint32_t kLongCountdown = 1800;
constexpr int32_t kCategories = 3, kFewerCategories = 2, kSets = 2;
// Input is taken while at most this many cells move.
constexpr uint32_t kSettledCells = 3;
constexpr int16_t kSlideAngle = 128;
constexpr int16_t kSlideSteps = 36, kRadiusStep = 4, kDelayPerColumn = 6;
constexpr int16_t kDriftSpeed = 256, kDriftBrake = 5;
constexpr int32_t kDriftLimit = 0x01980000, kDriftBraking = 0x01780000;
constexpr int32_t kRowHeight = 0x00880000;
constexpr uint32_t kConfirm = kPadStart | kPadBack | kPadLeftThumb;

gp<RankingEntry> Entry(GuestContext& c, bool working, uint32_t row, uint32_t column) {
  const DataSymbol table = working ? sym::WorkingRankingTable : sym::RankingTable;
  return gp<RankingEntry>(c.Address(table) + RankingRowSize() * row +
                          static_cast<uint32_t>(sizeof(RankingEntry)) * column);
}

// The cell at a row and column of either board's block.
template <class Board>
auto& Cell(Board& b, uint32_t row, uint32_t column) {
  return b.cells[kRankingPlaces * row + column];
}

// The row that the set and the category pick: 3 x set + category. The
// control words they come from outlast the board and come back from other
// screens as those left them, and the set is taken as it comes, so the row
// can lie outside the six: it is then left unshown rather than filled past
// the cells, and the board waits for an input that picks one of the six.
std::optional<uint32_t> SelectedRow(int32_t set, int32_t category) {
  const uint32_t row = static_cast<uint32_t>(AddWrap(MulWrap(3, set), category));
  if (row >= kRankingRows) return std::nullopt;
  return row;
}

void ShowRankingRow(GuestContext& c, gp<RankingBoardBlock> b, uint32_t row) {
  b->idle = kIdleFrames;
  b->hold_off = kHoldOffFrames;
  for (uint32_t k = 0; k < kRankingPlaces; ++k) {
    RankingCell& cell = Cell(*b, row, k);
    const bool working = (cell.table_switch.get() & 1) != 0;
    const RankingEntry& e = *Entry(c, working, row, k);
    cell.attribute_d = e.attribute_d;
    cell.attribute_a = static_cast<int16_t>(e.attributes & 0x0F);
    cell.attribute_c = e.attribute_c;
    cell.player = e.player;
    cell.kind = e.kind;
    cell.player_byte = e.player_byte;
    cell.key = e.key.get();
    b->words.working_row = working ? 1 : 0;

    cell.phase = kCellSlidingIn;
    cell.angle = kSlideAngle;
    cell.steps = 0;
    cell.radius = 0;
    cell.delay = static_cast<int16_t>(kDelayPerColumn * k);
    cell.cover = kCovered;
    cell.slide_x = 0;
    cell.slide_y = 0;
    cell.drift = 0;
    cell.drift_speed = kDriftSpeed;

    // Wound out along the slide, so that the slide-in brings the cell back
    // to its place in as many steps.
    const uint32_t a = static_cast<uint32_t>(cell.angle.get()) & kAngleMask;
    int16_t radius = 0;
    for (int16_t i = 0; i < kSlideSteps; ++i) {
      radius = static_cast<int16_t>(radius + kRadiusStep);
      cell.steps = static_cast<int16_t>(cell.steps.get() + 1);
      cell.radius = radius;
      cell.slide_x = AddWrap(cell.slide_x.get(), MulWrap(Sine(c, a), radius));
      cell.slide_y = AddWrap(cell.slide_y.get(), MulWrap(Sine(c, a + 128), radius));
    }
  }
}

// What the set-up takes of the working entry into a cell of the word
// board.
void TakeSetUpFields(GuestContext& c, RankingCell& cell, uint32_t row, uint32_t column) {
  const RankingEntry& e = *Entry(c, true, row, column);
  cell.attribute_d = e.attribute_d;
  cell.attribute_a = static_cast<int16_t>(e.attributes & 0x0F);
  cell.player = e.player;
  cell.key = e.key.get();
}

// The set-up of either board: a cleared block with the category and set
// from the control words, every cell with its working entry's first fields,
// and the selected row shown through the board's row fill.
template <class Board, auto TakeFields, auto FillRow>
void InitBoard(GuestContext& c, uint32_t key) {
  const uint32_t block = AllocPageBlock(c, key, sizeof(Board), c.Address(sym::ReleaseNodeBlockB));
  if (block == 0) return;
  SetPageNodeBlock(c, key, block);
  const gp<Board> b(block);
  std::memset(b.get(), 0, sizeof(Board));
  b->cover = kCovered;
  int32_t categories = kCategories;
  if (Build().ranking_third_category_optional && RankingThirdCategoryWord(c).get() == 0) {
    categories = kFewerCategories;
  }
  // The signed remainder: a negative word gives a negative category.
  b->category = static_cast<int32_t>(RankingCategory(c, 0).get()) % categories;
  b->set = static_cast<int32_t>(RankingSet(c).get());
  b->categories = categories;
  b->word_28 = 2;
  b->long_countdown = kLongCountdown;
  SetScreenFade(c, kCovered, 0);

  for (uint32_t r = 0; r < kRankingRows; ++r) {
    for (uint32_t k = 0; k < kRankingPlaces; ++k) {
      auto& cell = Cell(*b, r, k);
      TakeFields(c, cell, r, k);
      cell.row = static_cast<int16_t>(r);
      cell.category = static_cast<int16_t>(r % 3);
      cell.cover = kCovered;
      cell.table_switch = 1;
    }
  }
  if (const std::optional<uint32_t> row = SelectedRow(b->set, b->category)) FillRow(c, b, *row);
  InstallPageNode(c, key, block, c.Address(sym::ReleaseNodeBlockB), c.Address(sym::RunRankingBoard));
}

void InitRankingBoard(GuestContext& c, uint32_t key) {
  InitBoard<RankingBoardBlock, &TakeSetUpFields, &ShowRankingRow>(c, key);
}

void InitDigitRankingBoard(GuestContext& c, uint32_t key) {
  InitBoard<DigitRankingBoardBlock, &TakeDigitSetUpFields, &ShowDigitRankingRow>(c, key);
}

// Resets the callback channel's two ring words from its base word, under
// the channel's lock, while the channel is open.
void ResetChannelWords(GuestContext& c) {
  if (Word(c, sym::CallbackChannelOpen).get() == 0) return;
  const uint32_t lock = Word(c, sym::CallbackChannelLock);
  c.Call(sym::__imp__RtlEnterCriticalSection, lock);
  const uint32_t reset = (Word(c, sym::CallbackChannelBlock, 3).get() * 2) & 0x0FFFFFFE;
  Word(c, sym::CallbackChannelBlock, 4) = reset;
  Word(c, sym::CallbackChannelBlock, 5) = reset;
  c.Call(sym::__imp__RtlLeaveCriticalSection, lock);
}

// The cells drift while the player leaves the row alone.
template <class Board>
void Drift(Board& b) {
  for (auto& cell : b.cells) {
    int32_t drift = AddWrap(cell.drift.get(), cell.drift_speed.get() / 16 * 4096);
    if (drift > kDriftLimit) drift = kDriftLimit;
    cell.drift = drift;
    if (drift >= kDriftBraking) {
      cell.drift_speed = static_cast<int16_t>(cell.drift_speed.get() - kDriftBrake);
      if (cell.drift_speed.get() < 0) cell.drift_speed = 0;
    }
  }
}

// One input bit a frame, in the order confirm, down, up, left, right.
template <class Board, auto FillRow>
void TakeInput(GuestContext& c, gp<Board> b) {
  const uint32_t held = Pad(c, 0).held.get() | Pad(c, 1).held.get();
  const int32_t categories = b->categories;
  bool confirm = false;
  if ((held & kConfirm) != 0) {
    confirm = true;
  } else if ((held & kPadDown) != 0) {
    b->category = b->category.get() == 0 ? categories - 1 : SubWrap(b->category.get(), 1);
  } else if ((held & kPadUp) != 0) {
    b->category = b->category.get() == categories - 1 ? 0 : AddWrap(b->category.get(), 1);
  } else if ((held & kPadLeft) != 0) {
    b->set = b->set.get() == 0 ? kSets - 1 : SubWrap(b->set.get(), 1);
  } else if ((held & kPadRight) != 0) {
    b->set = b->set.get() == kSets - 1 ? 0 : AddWrap(b->set.get(), 1);
  } else {
    if (b->hold_off.get() == 0) {
      Drift(*b);
    } else if (b->hold_off.get() > 0) {
      b->hold_off = b->hold_off.get() - 1;
    }
    return;
  }

  const int32_t category = b->category;
  RankingCategory(c, 0) = static_cast<uint32_t>(category);
  RankingCategory(c, 1) = static_cast<uint32_t>(category == 2 ? 1 : category);
  RankingBoardChosenSet(c) = static_cast<uint32_t>(b->set.get());
  if (confirm) {
    for (auto& cell : b->cells) cell.table_switch = static_cast<int16_t>(cell.table_switch.get() + 1);
  }
  const std::optional<uint32_t> row = SelectedRow(b->set, category);
  if (row) FillRow(c, b, *row);
  for (uint32_t r = 0; r < kRankingRows; ++r) {
    if (r == row) continue;
    for (uint32_t k = 0; k < kRankingPlaces; ++k) Cell(*b, r, k).phase = kCellLeaving;
  }
}

template <class Board, auto FillRow>
void StepShown(GuestContext& c, gp<Board> b) {
  uint32_t moving = 0;
  for (const auto& cell : b->cells) {
    if (cell.phase.get() != kCellStill) ++moving;
  }
  if (moving <= kSettledCells) TakeInput<Board, FillRow>(c, b);

  b->idle = b->idle.get() - 1;
  if (b->idle.get() < 0) {
    b->state = kBoardFadingOut;
    ResetChannelWords(c);
  }
}

// A sliding cell runs back along its slide once the drift has brought its
// column's turn.
template <class BoardCell>
void SlideIn(GuestContext& c, BoardCell& cell, uint32_t column) {
  if (cell.delay.get() != 0) {
    cell.delay = static_cast<int16_t>(cell.delay.get() - 1);
    return;
  }
  const int32_t q = AddWrap(cell.drift.get(), kRowHeight / 2) / kRowHeight;
  if (q < 3 - static_cast<int32_t>(column)) return;
  cell.cover = static_cast<int16_t>(cell.cover.get() - kCellFadeStep < 0 ? 0 : cell.cover.get() - kCellFadeStep);
  const int16_t steps = static_cast<int16_t>(cell.steps.get() - 1);
  const int16_t radius = cell.radius;
  const uint32_t a = static_cast<uint32_t>(cell.angle.get());
  cell.slide_x = SubWrap(cell.slide_x.get(), MulWrap(Sine(c, a), radius));
  cell.slide_y = SubWrap(cell.slide_y.get(), MulWrap(Sine(c, a + 128), radius));
  cell.radius = static_cast<int16_t>(radius - kRadiusStep);
  cell.steps = steps;
  if (steps == 0) {
    cell.slide_x = 0;
    cell.slide_y = 0;
    cell.phase = kCellStill;
  }
}

// One frame of either board: its row fill and its cell drawing are the
// ones of its cells, the set goes to the library's set word.
template <class Board, class BoardCell, auto FillRow, auto DrawBoardCell>
void RunBoard(GuestContext& c, uint32_t key) {
  const uint32_t block = PageNodeBlock(c, key);
  const gp<Board> b(block);

  switch (b->state.get()) {
    case kBoardFadingIn:
      b->cover = b->cover.get() - kFadeStep;
      if (b->cover.get() <= 0) {
        b->cover = 0;
        b->state = kBoardShown;
        b->idle = kIdleFrames;
      }
      break;
    case kBoardShown:
      StepShown<Board, FillRow>(c, b);
      break;
    case kBoardFadingOut:
      b->cover = b->cover.get() + kFadeStep;
      if (b->cover.get() >= kCovered) {
        b->cover = kCovered;
        b->state = kBoardFinished;
        EndPageNode(c, key, c.Address(sym::ReleaseNodeBlockB));
      }
      break;
    default:
      break;
  }

  DrawRankingBackdrop(c, block);
  DrawRankingFrame(c, block);
  for (uint32_t r = 0; r < kRankingRows; ++r) {
    for (uint32_t k = 0; k < kRankingPlaces; ++k) {
      BoardCell& cell = Cell(*b, r, k);
      if (cell.phase.get() == kCellSlidingIn) {
        SlideIn(c, cell, k);
      } else if (cell.phase.get() == kCellLeaving) {
        cell.cover = static_cast<int16_t>(cell.cover.get() + kCellFadeStep);
        if (cell.cover.get() >= kCovered) {
          cell.cover = kCovered;
          cell.phase = kCellStill;
        }
      }
      if (cell.cover.get() != kCovered) {
        DrawBoardCell(c, k, gp<BoardCell>(block + static_cast<uint32_t>(offsetof(Board, cells)) +
                                          static_cast<uint32_t>(sizeof(BoardCell)) * (kRankingPlaces * r + k)));
      }
    }
  }

  if (b->long_countdown.get() != 0) {
    b->long_countdown = b->long_countdown.get() - 1;
    if (b->long_countdown.get() == 0) ResetChannelWords(c);
  }
  SetScreenFade(c, b->cover, 0);
}

void RunRankingBoard(GuestContext& c, uint32_t key) {
  RunBoard<RankingBoardBlock, RankingCell, &ShowRankingRow, &DrawRankingCell>(c, key);
}

// The digit board's cells are drawn by the library's own cell drawing.
void DrawDigitRankingCell(GuestContext& c, uint32_t column, gp<DigitRankingCell> cell) {
  c.Call(sym::DrawRankingCell, column, cell);
}

void RunDigitRankingBoard(GuestContext& c, uint32_t key) {
  RunBoard<DigitRankingBoardBlock, DigitRankingCell, &ShowDigitRankingRow, &DrawDigitRankingCell>(c, key);
}

}  // namespace ranking_board
}  // namespace

int32_t FindAlphabetIndex(GuestContext& c, uint32_t character) {
  const uint8_t* alphabet = HostOf(c.Address(sym::RankingAlphabet));
  const uint8_t wanted = static_cast<uint8_t>(character);
  for (int32_t p = 0; p < kRankingAlphabetSize; ++p) {
    if (alphabet[p] != wanted) continue;
    return wanted == kUnusedLetter ? -1 : p;
  }
  return -1;
}

// The libraries whose rankings keep decimal digits have a board of their own
// over wider cells: its row fill, its set-up and its frame; the third
// character's modules run the same board, which writes the set chosen on it
// to their mode block.
ORVANE_ROUTINE_VERSIONS(sym::InitRankingBoard, &BuildDescriptor::best_score_routines,
                        &ranking_board::InitRankingBoard, &ranking_board::InitDigitRankingBoard,
                        &ranking_board::InitDigitRankingBoard);
ORVANE_ROUTINE_VERSIONS(sym::ShowRankingRow, &BuildDescriptor::ranking_scores, &ranking_board::ShowRankingRow,
                        &ShowDigitRankingRow);
ORVANE_ROUTINE_VERSIONS(sym::RunRankingBoard, &BuildDescriptor::best_score_routines,
                        &ranking_board::RunRankingBoard, &ranking_board::RunDigitRankingBoard,
                        &ranking_board::RunDigitRankingBoard);
XRT_GUEST_ROUTINE(sym::FindAlphabetIndex, FindAlphabetIndex);

}  // namespace orvane::module
