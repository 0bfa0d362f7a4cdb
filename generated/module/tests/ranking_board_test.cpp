// The ranking board: its set-up from the control words (a row they pick
// outside the six left unshown), the row shown with its slide-in, the fade in and out, the input (one bit a
// frame, only once the cells have settled), the table switch, the channel
// words' reset inside the channel's lock, and which libraries have it and
// which control word keeps their set.
#include <string>
#include <vector>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/screens/ranking_board.h"
#include "generated/module/tests/ranking_pages_fixture.h"

namespace orvane::module {
namespace {

class RankingBoardTest : public RankingPagesTest {
 protected:
  explicit RankingBoardTest(const BuildDescriptor& build = kSelaRuzareraBuild) : RankingPagesTest(build) {
    if (build.ranking_scores == RankingScoreVersion::kWord) {
      for (uint32_t cell = 0; cell < kRankingCells; ++cell) {
        SetEntry(sym::WorkingRankingTable, cell, 1000 + cell);
        SetEntry(sym::RankingTable, cell, 5000 + cell);
      }
    }
    SetUpBoardDrawing();
    for (const bool enter : {true, false}) {
      RegisterRoutine(ThisImage(), enter ? sym::__imp__RtlEnterCriticalSection : sym::__imp__RtlLeaveCriticalSection,
                      [this, enter](PPCContext& ctx, uint8_t*) {
                        locks_.push_back({enter, static_cast<uint32_t>(ctx.r3), WordAt(sym::CallbackChannelBlock, 4)});
                      });
    }
  }

  void SetEntry(DataSymbol table, uint32_t cell, uint32_t key) {
    const uint32_t e = Addr(table) + 16 * cell;
    Poke<uint32_t>(e, key);
    Poke<uint8_t>(e + 4, static_cast<uint8_t>(cell % 2));
    Poke<uint8_t>(e + 5, 1);
    Poke<uint8_t>(e + 6, 0x3A);
    Poke<uint8_t>(e + 7, 2);
    Poke<uint8_t>(e + 8, 1);
    Poke<uint8_t>(e + 9, static_cast<uint8_t>(cell));
  }
  void Init() { Call(sym::InitRankingBoard, kKey); }
  void Step() { Frame(sym::RunRankingBoard); }
  gp<RankingBoardBlock> Board() { return gp<RankingBoardBlock>(Block()); }
  RankingCell& Cell(uint32_t row, uint32_t k) { return Board()->cells[5 * row + k]; }
  void Settle() {
    for (RankingCell& cell : Board()->cells) {
      cell.phase = kCellStill;
      cell.cover = 0;
    }
  }
  void ShowBoard() {
    Init();
    while (Board()->state.get() == kBoardFadingIn) Step();
  }

  struct Lock {
    bool enter;
    uint32_t section, word_at_call;
  };
  std::vector<Lock> locks_;
};

TEST_F(RankingBoardTest, SetsUpFromTheControlWordsAndShowsTheirRow) {
  SetWord(sym::RankingCategoryWords, 2);
  SetWord(sym::RankingSetWord, 1);
  Init();
  EXPECT_EQ(block_sizes_, std::vector<uint32_t>{2116});
  const RankingBoardBlock& b = *Board();
  EXPECT_EQ(b.cover.get(), 255);
  EXPECT_EQ(b.category.get(), 2);
  EXPECT_EQ(b.set.get(), 1);
  EXPECT_EQ(b.categories.get(), 3);
  EXPECT_EQ(b.long_countdown.get(), 1800u);
  EXPECT_EQ(b.idle.get(), 576);
  EXPECT_EQ(b.hold_off.get(), 16);
  EXPECT_EQ(WordAt(sym::ScreenFadeWords, 0), 255u);
  EXPECT_EQ(WordAt(sym::ScreenFadeWords, 2), 248u);
  EXPECT_EQ(Peek<uint32_t>(node_ + 16), Addr(sym::ReleaseNodeBlockB));
  EXPECT_EQ(Peek<uint32_t>(node_ + 12), Addr(sym::RunRankingBoard));

  // A row not shown holds the working entry's first fields only.
  const RankingCell& other = b.cells[7];
  EXPECT_EQ(other.key.get(), 1007u);
  EXPECT_EQ(other.attribute_d.get(), 7);
  EXPECT_EQ(other.attribute_a.get(), 0x0A);
  EXPECT_EQ(other.attribute_c.get(), 0);
  EXPECT_EQ(other.row.get(), 1);
  EXPECT_EQ(other.category.get(), 1);
  EXPECT_EQ(other.cover.get(), 255);
  EXPECT_EQ(other.table_switch.get(), 1);
  EXPECT_EQ(other.phase.get(), kCellStill);

  // Row 3 x 1 + 2, from the working table, wound out 36 steps along angle
  // 128 (straight along x).
  for (uint32_t k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    const RankingCell& cell = b.cells[25 + k];
    EXPECT_EQ(cell.key.get(), 1025u + k);
    EXPECT_EQ(cell.attribute_c.get(), 2);
    EXPECT_EQ(cell.kind.get(), 1);
    EXPECT_EQ(cell.player_byte.get(), 1);
    EXPECT_EQ(cell.phase.get(), kCellSlidingIn);
    EXPECT_EQ(cell.delay.get(), static_cast<int16_t>(6 * k));
    EXPECT_EQ(cell.steps.get(), 36);
    EXPECT_EQ(cell.radius.get(), 144);
    EXPECT_EQ(cell.slide_x.get(), 65536 * (36 * 37 / 2) * 4);
    EXPECT_EQ(cell.drift_speed.get(), 256);
  }
  EXPECT_EQ(b.words.working_row.get(), 1u);
}

// The control words outlast the board and come back from other screens:
// the category is their signed remainder and the set is taken as it comes;
// a row they pick outside the six is left unshown, nothing written past the
// cells.
TEST_F(RankingBoardTest, TakesTheCategoryAsItsSignedRemainderAndLeavesARowOutsideTheSixUnshown) {
  struct Row {
    int32_t category_word, set_word, category, set;
    int32_t shown;  // the row filled, -1 for none
  };
  for (const Row& r : {Row{4, 0, 1, 0, 1}, Row{-1, 1, -1, 1, 2}, Row{-4, 1, -1, 1, 2}, Row{-1, 3, -1, 3, -1},
                       Row{7, -2, 1, -2, -1}, Row{0x7FFFFFFF, -1, 1, -1, -1}, Row{-1, 0, -1, 0, -1}}) {
    SCOPED_TRACE(::testing::Message() << r.category_word << " " << r.set_word);
    SetWord(sym::RankingCategoryWords, static_cast<uint32_t>(r.category_word));
    SetWord(sym::RankingSetWord, static_cast<uint32_t>(r.set_word));
    Init();
    EXPECT_EQ(Board()->category.get(), r.category);
    EXPECT_EQ(Board()->set.get(), r.set);
    EXPECT_EQ(Board()->idle.get(), r.shown < 0 ? 0 : 576);
    for (uint32_t i = 0; i < kRankingCells; ++i) {
      EXPECT_EQ(Board()->cells[i].phase.get(), static_cast<int32_t>(i / 5) == r.shown ? kCellSlidingIn : kCellStill)
          << i;
    }
    EXPECT_EQ(Peek<uint32_t>(node_ + 12), Addr(sym::RunRankingBoard));
  }
}

TEST_F(RankingBoardTest, FadesInThenFadesOutAfterTheIdleCountdownAndEnds) {
  SetWord(sym::CallbackChannelOpen, 1);
  SetWord(sym::CallbackChannelLock, 0x4444);
  SetWord(sym::CallbackChannelBlock, 0x90000003, 3);
  Init();
  int frames = 0;
  while (Board()->state.get() == kBoardFadingIn) {
    Step();
    ++frames;
  }
  EXPECT_EQ(frames, 64);
  EXPECT_EQ(Board()->cover.get(), 0);
  EXPECT_EQ(WordAt(sym::ScreenFadeWords, 0), 0u);
  Board()->long_countdown = 0;

  for (int i = 0; i < 577; ++i) Step();
  EXPECT_EQ(Board()->state.get(), kBoardFadingOut);
  ASSERT_EQ(locks_.size(), 2u);
  EXPECT_TRUE(locks_[0].enter);
  EXPECT_EQ(locks_[0].section, 0x4444u);
  EXPECT_EQ(locks_[1].word_at_call, 0x00000006u);
  EXPECT_EQ(WordAt(sym::CallbackChannelBlock, 5), 0x00000006u);

  frames = 0;
  while (Board()->state.get() == kBoardFadingOut) {
    Step();
    ++frames;
  }
  EXPECT_EQ(frames, 64);
  EXPECT_EQ(Board()->state.get(), kBoardFinished);
  ASSERT_EQ(EndRequests(), 1u);
  EXPECT_EQ(EndRoutine(), Addr(sym::ReleaseNodeBlockB));
}

TEST_F(RankingBoardTest, ResetsTheChannelWordsWhenTheLongCountdownEndsOnlyWhileOpen) {
  ShowBoard();
  Board()->long_countdown = 2;
  Step();
  Step();
  EXPECT_TRUE(locks_.empty());
  SetWord(sym::CallbackChannelOpen, 1);
  Board()->long_countdown = 1;
  Step();
  EXPECT_EQ(locks_.size(), 2u);
  Step();
  EXPECT_EQ(locks_.size(), 2u);
}

struct InputCase {
  const char* name;
  uint32_t buttons;
  int32_t category, set;
  bool confirm;
};

// From category 1 of set 0, one bit a frame in the order confirm, down, up,
// left, right.
const InputCase kInputCases[] = {
    {"confirm", 0x10, 1, 0, true},      {"confirm_over_down", 0x22, 1, 0, true},
    {"down", 0x02, 0, 0, false},        {"down_over_up", 0x03, 0, 0, false},
    {"up", 0x01, 2, 0, false},          {"left_wraps", 0x04, 1, 1, false},
    {"right_wraps", 0x08, 1, 1, false}, {"left_over_right", 0x0C, 1, 1, false},
};

class RankingBoardInputTest : public RankingBoardTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(RankingBoardInputTest, ActsOnOneBitAndShowsTheNewRow) {
  const InputCase& k = GetParam();
  SetWord(sym::RankingCategoryWords, 1);
  ShowBoard();
  Settle();
  SetHeld(1, k.buttons);
  Step();
  const RankingBoardBlock& b = *Board();
  EXPECT_EQ(b.category.get(), k.category);
  EXPECT_EQ(b.set.get(), k.set);
  EXPECT_EQ(WordAt(sym::RankingCategoryWords, 0), static_cast<uint32_t>(k.category));
  EXPECT_EQ(WordAt(sym::RankingCategoryWords, 1), k.category == 2 ? 1u : static_cast<uint32_t>(k.category));
  EXPECT_EQ(WordAt(sym::RankingSetWord), static_cast<uint32_t>(k.set));
  const uint32_t row = 3 * static_cast<uint32_t>(k.set) + static_cast<uint32_t>(k.category);
  for (uint32_t r = 0; r < 6; ++r) {
    EXPECT_EQ(Cell(r, 2).phase.get(), r == row ? kCellSlidingIn : kCellLeaving) << r;
    EXPECT_EQ(Cell(r, 2).table_switch.get(), k.confirm ? 2 : 1) << r;
  }
  // A confirm rebuilds the row from the stored table.
  EXPECT_EQ(Cell(row, 2).key.get(), (k.confirm ? 5000u : 1000u) + 5 * row + 2);
  EXPECT_EQ(b.words.working_row.get(), k.confirm ? 0u : 1u);
  EXPECT_EQ(b.idle.get(), 575);
}

INSTANTIATE_TEST_SUITE_P(Bits, RankingBoardInputTest, ::testing::ValuesIn(kInputCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RankingBoardTest, IgnoresInputWhileFourCellsMove) {
  ShowBoard();
  Settle();
  for (uint32_t k = 0; k < 4; ++k) Cell(5, k).phase = kCellLeaving;
  SetHeld(0, 0x08);
  Step();
  EXPECT_EQ(Board()->set.get(), 0);
  Cell(5, 0).phase = kCellStill;
  Cell(5, 1).phase = kCellStill;
  Step();
  EXPECT_EQ(Board()->set.get(), 1);
}

TEST_F(RankingBoardTest, ALeftAloneRowDriftsAfterItsHoldOffAndBrakes) {
  ShowBoard();
  Settle();
  Board()->hold_off = 1;
  Step();
  EXPECT_EQ(Board()->hold_off.get(), 0);
  EXPECT_EQ(Cell(0, 0).drift.get(), 0);
  Step();
  EXPECT_EQ(Cell(0, 0).drift.get(), 256 / 16 * 4096);
  Cell(0, 0).drift = 0x01780000 - 0x10000;
  Step();
  EXPECT_EQ(Cell(0, 0).drift_speed.get(), 251);
  // One unit short of the braking line (speed 251 adds 15 x 4096) the
  // speed stays.
  Cell(0, 0).drift = 0x01780000 - 15 * 4096 - 1;
  Step();
  EXPECT_EQ(Cell(0, 0).drift.get(), 0x01780000 - 1);
  EXPECT_EQ(Cell(0, 0).drift_speed.get(), 251);
  Cell(0, 0).drift = 0x01980000;
  Cell(0, 0).drift_speed = 3;
  Step();
  EXPECT_EQ(Cell(0, 0).drift.get(), 0x01980000);
  EXPECT_EQ(Cell(0, 0).drift_speed.get(), 0);
}

TEST_F(RankingBoardTest, ACellSlidesInOnceItsColumnsTurnHasCome) {
  Init();
  // Column 4 waits its delay, then runs back 36 steps; column 0 waits for
  // the drift (it needs three rows of it).
  RankingCell& right = Cell(0, 4);
  RankingCell& left = Cell(0, 0);
  for (int i = 0; i < 24; ++i) Step();
  EXPECT_EQ(right.steps.get(), 36);
  Step();
  EXPECT_EQ(right.steps.get(), 35);
  EXPECT_EQ(right.cover.get(), 247);
  EXPECT_EQ(right.radius.get(), 140);
  for (int i = 0; i < 35; ++i) Step();
  EXPECT_EQ(right.phase.get(), kCellStill);
  EXPECT_EQ(right.slide_x.get(), 0);
  EXPECT_EQ(left.steps.get(), 36);
  left.drift = 3 * 0x00880000 - 0x00440000;
  Step();
  EXPECT_EQ(left.steps.get(), 35);
}

TEST_F(RankingBoardTest, ABoardWithoutABlockEndsItsNode) {
  refuse_blocks_ = true;
  Init();
  EXPECT_EQ(Block(), 0u);
  EXPECT_EQ(Peek<uint32_t>(node_ + 12), 0u);
  ASSERT_EQ(EndRequests(), 1u);
  EXPECT_EQ(EndRoutine(), Addr(sym::ReleaseNodeBlockB));
}

TEST_F(RankingBoardTest, FindsLettersInTheAlphabetButNeverTheUnusedMark) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.";
  for (uint32_t i = 0; i < alphabet.size(); ++i) Poke<uint8_t>(Addr(sym::RankingAlphabet) + i, alphabet[i]);
  Poke<uint8_t>(Addr(sym::RankingAlphabet) + 27, 0xFE);
  struct Row {
    uint32_t character;
    int32_t index;
  };
  for (const Row& r : {Row{'A', 0}, Row{'Z', 25}, Row{'.', 26}, Row{0x141, 0}, Row{'a', -1}, Row{0xFE, -1}}) {
    EXPECT_EQ(Call<int32_t>(sym::FindAlphabetIndex, r.character), r.index) << r.character;
  }
}

struct BoardBuildRow {
  const BuildDescriptor* build;
  bool has_board;
  bool draws_cells;  // the library's own cell and number drawing are built
  int32_t categories, categories_with_option;
  bool in_mode_block;  // the board writes its set to the mode block's +144; the category is its +28
};

// The first character's normal module and the third character's two run
// their board over their digit cells, whose drawing is their own; the third
// character's board writes the set chosen to the control block's word +144,
// their mode block's, and keeps the category in its +28; the others keep
// them in words of their own (the control block's +140 and +28 in the base
// module).
const BoardBuildRow kBoardBuilds[] = {
    {&kSelaRuzareraBuild, true, true, 3, 3, false},  {&kSelaNormalBuild, true, false, 3, 3, false},
    {&kTamoRuzareraBuild, true, true, 3, 3, false},  {&kTamoNormalBuild, true, true, 3, 3, false},
    {&kAmbrelRuzareraBuild, true, false, 3, 3, true}, {&kAmbrelNormalBuild, true, false, 3, 3, true},
    {&kVostikRuzareraBuild, true, true, 2, 3, false}, {&kVostikNormalBuild, true, true, 2, 3, false},
};

class RankingBoardBuildTest : public RankingBoardTest, public ::testing::WithParamInterface<BoardBuildRow> {
 protected:
  RankingBoardBuildTest() : RankingBoardTest(*GetParam().build) {
    mode_block_ = Alloc(4096);
    SetWord(sym::GameBlockPointer, mode_block_ + 160);
  }
  uint32_t SetWordAt() { return GetParam().in_mode_block ? mode_block_ + 144 : Addr(sym::RankingSetWord); }
  uint32_t CategoryWordAt() { return GetParam().in_mode_block ? mode_block_ + 28 : Addr(sym::RankingCategoryWords); }
  uint32_t mode_block_ = 0;
};

TEST_P(RankingBoardBuildTest, OffersTheLibrarysCategoriesWhereItsBoardIsBuilt) {
  const BoardBuildRow& row = GetParam();
  EXPECT_EQ(ThisImage().RoutineOf(sym::RunRankingBoard) != nullptr, row.has_board);
  for (const CodeSymbol routine : {sym::DrawRankingCell, sym::DrawNumber}) {
    EXPECT_EQ(ThisImage().RoutineOf(routine) != nullptr, row.draws_cells);
  }
  // The digit libraries' row fill and set-up are tested with their tables.
  const bool digits = row.build->ranking_scores == RankingScoreVersion::kDecimalDigits;
  EXPECT_EQ(ThisImage().RoutineOf(sym::ShowRankingRow) != nullptr, row.has_board || digits);
  EXPECT_EQ(ThisImage().RoutineOf(sym::InitRankingBoard) != nullptr,
            row.has_board || row.build->best_score_routines == BestScoreRoutines::kDigitScores);
  for (const CodeSymbol routine : {sym::DrawRankingFrame, sym::DrawRankingBackdrop, sym::DrawPiecedGlyph,
                                   sym::FindAlphabetIndex, sym::ReleaseNodeBlockB}) {
    EXPECT_NE(ThisImage().RoutineOf(routine), nullptr);
  }
  if (!row.has_board) return;
  Poke<uint32_t>(CategoryWordAt(), 2);
  Init();
  EXPECT_EQ(Board()->categories.get(), row.categories);
  EXPECT_EQ(Board()->category.get(), 2 % row.categories);
  SetWord(sym::RankingThirdCategory, 1);
  Init();
  EXPECT_EQ(Board()->categories.get(), row.categories_with_option);
}

// The board opens on the set its set word holds and writes the set chosen
// back there, and its category into the category words; in the third
// character's libraries it writes the set to the mode block's +144, so the
// set word keeps what it held, and the module's category words stay as they
// are.
TEST_P(RankingBoardBuildTest, OpensOnTheSetOfTheLibrarysSetWordAndWritesTheChosenSetThere) {
  const BoardBuildRow& row = GetParam();
  SetWord(sym::RankingSetWord, 1);
  if (row.in_mode_block) Poke<uint32_t>(SetWordAt(), 7);
  Poke<uint32_t>(CategoryWordAt(), 1);
  SetWord(sym::RankingCategoryWords, row.in_mode_block ? 7 : 1);
  Init();
  EXPECT_EQ(Board()->category.get(), 1);
  EXPECT_EQ(Board()->set.get(), 1);
  // Every cell still and covered, so the next input is taken and no cell is
  // drawn.
  const uint32_t cell_size = row.build->ranking_scores == RankingScoreVersion::kWord ? 68 : 76;
  for (uint32_t i = 0; i < kRankingCells; ++i) {
    Poke<int16_t>(Block() + 36 + cell_size * i + (cell_size == 68 ? 20 : 28), kCellStill);
  }
  Board()->state = kBoardShown;
  Poke<uint32_t>(CategoryWordAt(), 5);
  Poke<uint32_t>(CategoryWordAt() + 4, 5);
  SetHeld(0, 0x08);
  Step();
  EXPECT_EQ(Board()->set.get(), 0);
  EXPECT_EQ(Peek<uint32_t>(SetWordAt()), 0u);
  EXPECT_EQ(Peek<uint32_t>(CategoryWordAt()), 1u);
  EXPECT_EQ(Peek<uint32_t>(CategoryWordAt() + 4), 1u);
  if (row.in_mode_block) {
    EXPECT_EQ(WordAt(sym::RankingSetWord), 1u);
    EXPECT_EQ(WordAt(sym::RankingCategoryWords), 7u);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, RankingBoardBuildTest, ::testing::ValuesIn(kBoardBuilds),
                         [](const auto& info) { return std::string(info.param.build->library); });

}  // namespace
}  // namespace orvane::module
