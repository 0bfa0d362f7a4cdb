// The best-score tables of the decimal-digit libraries: the accessors'
// fields and digit order, the saved block's numbers, insertion (an equal
// score goes below), the board's set-up, row fill and frame over digit cells,
// the result screen's score drawing, and which library registers which
// version.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "generated/module/records/ranking_tables.h"
#include "generated/module/screens/ranking_board.h"
#include "generated/module/tests/ranking_pages_fixture.h"
#include "generated/module/tests/score_digit_doubles.h"

namespace orvane::module {
namespace {

using Digits = std::array<uint8_t, 11>;
constexpr uint32_t kEntry = 21, kRow = 105;

// The digit routines of the score code, as host code over guest memory.
class BestScoresTest : public RankingPagesTest {
 protected:
  explicit BestScoresTest(const BuildDescriptor& build = kSelaNormalBuild) : RankingPagesTest(build) {
    RegisterRoutine(ThisImage(), sym::CompareScoreDigits, CompareScoreDigitsDouble());
    RegisterRoutine(ThisImage(), sym::WideScoreToDigits, WideScoreToDigitsDouble());
  }
  uint32_t Seed() { return Addr(sym::WorkingRankingTable); }
  uint32_t Best() { return Addr(sym::RankingTable); }
  uint32_t At(uint32_t table, uint32_t list, uint32_t place) { return table + kRow * list + kEntry * place; }
  Digits DigitsAt(uint32_t address) {
    Digits d{};
    std::memcpy(d.data(), HostOf(address), d.size());
    return d;
  }
  void PutDigits(uint32_t address, const Digits& d) { std::memcpy(HostOf(address), d.data(), d.size()); }
  // A score as digits with the units first.
  static Digits UnitsFirst(uint64_t v) {
    Digits d{};
    for (uint32_t k = 0; k < 11; ++k, v /= 10) d[k] = static_cast<uint8_t>(v % 10);
    return d;
  }
  static Digits Reversed(Digits d) {
    std::reverse(d.begin(), d.end());
    return d;
  }
  // Every best entry of one list with a score, its fields from its place.
  void FillList(uint32_t list, std::array<uint64_t, 5> scores) {
    for (uint32_t p = 0; p < 5; ++p) {
      PutDigits(At(Best(), list, p), Reversed(UnitsFirst(scores[p])));
      for (uint32_t b = 11; b < kEntry; ++b) Poke<uint8_t>(At(Best(), list, p) + b, static_cast<uint8_t>(16 * p + b));
    }
  }
  uint64_t ScoreAt(uint32_t list, uint32_t place) {
    uint64_t v = 0;
    for (uint32_t i = 0; i < 11; ++i) v = v * 10 + Peek<uint8_t>(At(Best(), list, place) + i);
    return v;
  }
  uint32_t SaveArea() { return Addr(sym::SavedRankingBlock); }
};

// Byte fields: the setter writes the seed table, the getters read their own.
struct ByteAccessor {
  CodeSymbol set, get_seed, get_best;  // get_best may be the seed getter where the best table has none
  uint32_t offset;
  uint8_t before;
  uint32_t value;
  uint8_t stored, read;
};
const ByteAccessor kByteAccessors[] = {
    {sym::SetWorkingRankingAttributeD, sym::GetWorkingRankingAttributeD, sym::GetStoredRankingAttributeD, 16, 0, 0x1AB, 0xAB, 0xAB},
    {sym::SetWorkingRankingPlayerByte, sym::GetWorkingRankingPlayerByte, sym::GetStoredRankingPlayerByte, 15, 0, 0x205, 0x05, 0x05},
    {sym::SetWorkingRankingAttributeC, sym::GetWorkingRankingAttributeC, sym::GetStoredRankingAttributeC, 14, 0, 0x7F, 0x7F, 0x7F},
    // The packed byte: D in the high nibble, C in the low one.
    {sym::SetWorkingRankingAttributeB, sym::GetWorkingRankingAttributeB, sym::GetWorkingRankingAttributeB, 13, 0x37, 0x1F, 0xF7, 0x0F},
    {sym::SetWorkingRankingAttributeA, sym::GetWorkingRankingAttributeA, sym::GetStoredRankingAttributeA, 13, 0x37, 0x1F, 0x3F, 0x0F},
    {sym::SetWorkingRankingKind, sym::GetWorkingRankingKind, sym::GetStoredRankingKind, 12, 0, 0x1FE, 0xFE, 0xFE},
    {sym::SetWorkingRankingPlayer, sym::GetWorkingRankingPlayer, sym::GetStoredRankingPlayer, 11, 0, 0x42, 0x42, 0x42},
};

TEST_F(BestScoresTest, ByteAccessorsReachTheirFieldsSevenBytesOnAndKeepTheOtherNibble) {
  for (const ByteAccessor& a : kByteAccessors) {
    const uint32_t seed = At(Seed(), 4, 3), best = At(Best(), 4, 3);
    std::memset(HostOf(seed), 0xEE, kEntry);
    Poke<uint8_t>(seed + a.offset, a.before);
    Call(a.set, 4u, 3u, a.value);
    EXPECT_EQ(Peek<uint8_t>(seed + a.offset), a.stored) << a.offset;
    for (uint32_t b = 0; b < kEntry; ++b) {
      if (b != a.offset) {
        EXPECT_EQ(Peek<uint8_t>(seed + b), 0xEEu) << a.offset << " byte " << b;
      }
    }
    EXPECT_EQ(Call<uint32_t>(a.get_seed, 4u, 3u), a.read) << a.offset;
    std::memcpy(HostOf(best), HostOf(seed), kEntry);
    EXPECT_EQ(Call<uint32_t>(a.get_best, 4u, 3u), a.read) << a.offset;
  }
}

TEST_F(BestScoresTest, ScoreAccessorsTurnTheDigitsRoundBothWays) {
  const uint32_t array = Alloc(16), back = Alloc(16);
  PutDigits(array, Digits{5, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0});
  Call(sym::SetWorkingRankingKey, 2u, 1u, array);
  EXPECT_EQ(DigitsAt(At(Seed(), 2, 1)), (Digits{0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5}));
  Call(sym::GetWorkingRankingKey, 2u, 1u, back);
  EXPECT_EQ(DigitsAt(back), (Digits{5, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0}));

  PutDigits(At(Best(), 5, 4), Digits{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 7});
  Call(sym::GetStoredRankingKey, 5u, 4u, back);
  EXPECT_EQ(DigitsAt(back), (Digits{7, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

  // The four name bytes: their address in either table, and the setter.
  EXPECT_EQ(Call<uint32_t>(sym::GetStoredRankingName, 1u, 2u), At(Best(), 1, 2) + 17);
  EXPECT_EQ(Call<uint32_t>(sym::GetWorkingRankingName, 1u, 2u), At(Seed(), 1, 2) + 17);
  const uint32_t name = Alloc(4);
  for (uint32_t i = 0; i < 4; ++i) Poke<uint8_t>(name + i, static_cast<uint8_t>(0x41 + i));
  Call(sym::SetWorkingRankingName, 1u, 2u, name);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Peek<uint8_t>(At(Seed(), 1, 2) + 17 + i), 0x41u + i);
}

TEST_F(BestScoresTest, TheSavedBlockHoldsTheReversedDigitsAsANumberAndComesBackUnchanged) {
  for (uint32_t i = 0; i < 30; ++i) {
    for (uint32_t b = 0; b < kEntry; ++b) Poke<uint8_t>(Best() + kEntry * i + b, static_cast<uint8_t>((i * 7 + b) % 10));
  }
  PutDigits(Best(), Digits{0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5});
  const std::vector<uint8_t> table(HostOf(Best()), HostOf(Best()) + 630);
  const uint32_t block = Alloc(720);
  std::memset(HostOf(block), 0xEE, 720);
  Call(sym::PackRankingBlock, block);
  EXPECT_EQ(Peek<uint64_t>(block), 54321000000u);
  for (uint32_t i = 0; i < 30; ++i) {
    const uint32_t r = block + 24 * i, e = Best() + kEntry * i;
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Peek<uint8_t>(r + 8 + k), Peek<uint8_t>(e + 17 + k)) << i;
    for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(Peek<uint8_t>(r + 12 + k), Peek<uint8_t>(e + 11 + k)) << i;
    for (uint32_t k = 18; k < 24; ++k) EXPECT_EQ(Peek<uint8_t>(r + k), 0xEEu) << i << " reserved " << k;
  }

  std::memset(HostOf(Best()), 0, 630);
  Call(sym::UnpackRankingBlock, block);
  EXPECT_EQ(std::vector<uint8_t>(HostOf(Best()), HostOf(Best()) + 630), table);
}

TEST_F(BestScoresTest, LoadingKeepsOnlyTheElevenLowestDigits) {
  const uint32_t block = Alloc(720);
  std::memset(HostOf(block), 0, 720);
  Poke<uint64_t>(block, 123456789012345u);
  Call(sym::UnpackRankingBlock, block);
  EXPECT_EQ(DigitsAt(Best()), (Digits{5, 4, 3, 2, 1, 0, 9, 8, 7, 6, 5}));
}

TEST_F(BestScoresTest, InsertionPlacesAScoreBelowEqualOnesAndWritesTheSaveAreaThrough) {
  struct Case {
    uint64_t score;
    int place;  // -1: beats none
    std::array<uint64_t, 5> after;
  };
  const std::array<uint64_t, 5> kBefore = {90000000000u, 5000, 4000, 3000, 2000};
  const Case cases[] = {
      {1999, -1, kBefore},
      {2000, -1, kBefore},
      {2001, 4, {90000000000u, 5000, 4000, 3000, 2001}},
      {4000, 3, {90000000000u, 5000, 4000, 4000, 3000}},
      {99999999999u, 0, {99999999999u, 90000000000u, 5000, 4000, 3000}},
  };
  for (const Case& k : cases) {
    FillList(3, kBefore);
    std::memset(HostOf(SaveArea()), 0xEE, 720);
    FlowStatus().ranking_block_changed = 7;
    const uint32_t entry = Alloc(kEntry);
    PutDigits(entry, UnitsFirst(k.score));
    for (uint32_t b = 11; b < kEntry; ++b) Poke<uint8_t>(entry + b, static_cast<uint8_t>(0xA0 + b));
    const std::vector<uint8_t> other(HostOf(At(Best(), 2, 0)), HostOf(At(Best(), 2, 0)) + kRow);

    Call(sym::InsertRankingEntry, 3u, entry);
    for (uint32_t p = 0; p < 5; ++p) EXPECT_EQ(ScoreAt(3, p), k.after[p]) << k.score << " place " << p;
    EXPECT_EQ(std::vector<uint8_t>(HostOf(At(Best(), 2, 0)), HostOf(At(Best(), 2, 0)) + kRow), other);
    if (k.place < 0) {
      EXPECT_EQ(FlowStatus().ranking_block_changed.get(), 7u) << k.score;
      EXPECT_EQ(Peek<uint32_t>(SaveArea()), 0xEEEEEEEEu) << k.score;
      continue;
    }
    const uint32_t placed = At(Best(), 3, static_cast<uint32_t>(k.place));
    for (uint32_t b = 11; b < kEntry; ++b) EXPECT_EQ(Peek<uint8_t>(placed + b), 0xA0u + b) << k.score;
    // The old place 4 is gone; the others moved one place down whole.
    if (k.place < 4) {
      EXPECT_EQ(Peek<uint8_t>(At(Best(), 3, static_cast<uint32_t>(k.place) + 1) + 11), 16u * k.place + 11);
    }
    EXPECT_EQ(FlowStatus().ranking_block_changed.get(), 1u) << k.score;
    const uint32_t record = SaveArea() + 24 * (15 + static_cast<uint32_t>(k.place));
    uint64_t number = 0;
    for (uint32_t i = 11; i-- > 0;) number = number * 10 + Peek<uint8_t>(placed + i);
    EXPECT_EQ(Peek<uint64_t>(record), number) << k.score;
    // The save area's records are written from a zeroed block.
    EXPECT_EQ(Peek<uint32_t>(record + 20), 0u) << k.score;
  }
}

TEST_F(BestScoresTest, AnInsertedEntryComesBackFromTheSaveArea) {
  FillList(0, {50000, 40000, 30000, 20000, 10000});
  const uint32_t entry = Alloc(kEntry);
  PutDigits(entry, UnitsFirst(35000));
  Call(sym::InsertRankingEntry, 0u, entry);
  const std::vector<uint8_t> table(HostOf(Best()), HostOf(Best()) + 630);
  std::memset(HostOf(Best()), 0x55, 630);
  Call(sym::UnpackRankingBlock, SaveArea());
  EXPECT_EQ(std::vector<uint8_t>(HostOf(Best()), HostOf(Best()) + 630), table);
  EXPECT_EQ(ScoreAt(0, 2), 35000u);
}

// ---- Preparing the tables ----

// The three digit libraries prepare their tables alike, over 105-byte lists.
class DigitPreparationTest : public BestScoresTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  DigitPreparationTest() : BestScoresTest(*GetParam()) {
    for (uint32_t list = 0; list < 6; ++list) {
      defaults_[list] = Alloc(kRow + 16);
      for (uint32_t b = 0; b < kRow + 16; ++b) {
        Poke<uint8_t>(defaults_[list] + b, static_cast<uint8_t>(b % kEntry < 11 ? (list + b) % 10 : 0x40 + list + b));
      }
      SetWord(sym::DefaultRankingRows, defaults_[list], list);
    }
  }
  std::vector<uint8_t> Read(uint32_t address, uint32_t size) {
    return std::vector<uint8_t>(HostOf(address), HostOf(address) + size);
  }
  std::array<uint32_t, 6> defaults_{};
};

TEST_P(DigitPreparationTest, AnEmptySaveAreaTakesTheDefaultListsAndSavesThemAsNumbers) {
  struct Case {
    CodeSymbol routine;
    bool seed;  // the seed table is filled too
  };
  for (const Case& k : {Case{sym::PrepareRankingTables, true}, Case{sym::PrepareStoredRankings, false}}) {
    SCOPED_TRACE(k.seed);
    std::memset(HostOf(SaveArea()), 0, 720);
    std::memset(HostOf(Seed()), 0x77, 630);
    std::memset(HostOf(Best()), 0x77, 630);
    // Whatever the stack held never reaches the save area.
    std::memset(HostOf(static_cast<uint32_t>(ctx().r1) - 0x1000), 0xCD, 0x1000);
    FlowStatus().ranking_block_changed = 7;
    Call(k.routine);

    for (uint32_t list = 0; list < 6; ++list) {
      EXPECT_EQ(Read(At(Best(), list, 0), kRow), Read(defaults_[list], kRow)) << list;
      EXPECT_EQ(Read(At(Seed(), list, 0), kRow),
                k.seed ? Read(defaults_[list], kRow) : std::vector<uint8_t>(kRow, 0x77)) << list;
    }
    for (uint32_t i = 0; i < 30; ++i) {
      const uint32_t e = Best() + kEntry * i, r = SaveArea() + 24 * i;
      uint64_t number = 0;
      for (uint32_t d = 11; d-- > 0;) number = number * 10 + Peek<uint8_t>(e + d);
      EXPECT_EQ(Peek<uint64_t>(r), number) << i;
      EXPECT_EQ(Read(r + 8, 4), Read(e + 17, 4)) << i;
      EXPECT_EQ(Read(r + 12, 6), Read(e + 11, 6)) << i;
      EXPECT_EQ(Read(r + 18, 6), std::vector<uint8_t>(6, 0)) << i;
    }
    EXPECT_EQ(FlowStatus().ranking_block_changed.get(), 0u);
  }
}

TEST_P(DigitPreparationTest, ASavedAreaIsLoadedAndOnlyTheFullPreparationResetsTheSeedTable) {
  struct Case {
    CodeSymbol routine;
    bool full;  // the seed table is reset too
  };
  for (const Case& k : {Case{sym::PrepareRankingTables, true}, Case{sym::PrepareStoredRankings, false}}) {
    const bool full = k.full;
    SCOPED_TRACE(full);
    std::memset(HostOf(SaveArea()), 0, 720);
    Poke<uint64_t>(SaveArea() + 24 * 29, 54321000000u);
    std::memset(HostOf(Seed()), 0x77, 630);
    FlowStatus().ranking_block_changed = 7;
    Call(k.routine);

    EXPECT_EQ(DigitsAt(At(Best(), 5, 4)), (Digits{0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Read(SaveArea() + 24 * 29, 8), (std::vector<uint8_t>{0, 0, 0, 0x0C, 0xA5, 0xC8, 0xAE, 0x40}));
    for (uint32_t list = 0; list < 6; ++list) {
      EXPECT_EQ(Read(At(Seed(), list, 0), kRow),
                full ? Read(defaults_[list], kRow) : std::vector<uint8_t>(kRow, 0x77)) << list;
    }
    EXPECT_EQ(FlowStatus().ranking_block_changed.get(), 7u);
  }
}

INSTANTIATE_TEST_SUITE_P(DigitLibraries, DigitPreparationTest,
                         ::testing::Values(&kSelaNormalBuild, &kAmbrelRuzareraBuild, &kAmbrelNormalBuild), BuildName);

// ---- The board ----

// The three digit libraries' boards: the first character's normal module
// keeps the set and the category in words of its own, the third character's
// two in their mode block's words +144 and +28.
class BestScoreBoardTest : public BestScoresTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  BestScoreBoardTest() : BestScoresTest(*GetParam()) {
    mode_block_ = Alloc(4096);
    SetWord(sym::GameBlockPointer, mode_block_ + 160);
  }
  bool InModeBlock() const { return GetParam() != &kSelaNormalBuild; }
  // The board opens on the set word and writes the set chosen on it there,
  // or, in the third character's libraries, to the mode block's +144.
  uint32_t OpeningSetWordAt() { return Addr(sym::RankingSetWord); }
  uint32_t SetWordAt() { return InModeBlock() ? mode_block_ + 144 : Addr(sym::RankingSetWord); }
  void SetCategory(uint32_t category) {
    Poke<uint32_t>(InModeBlock() ? mode_block_ + 28 : Addr(sym::RankingCategoryWords), category);
  }
  uint32_t mode_block_ = 0;
  gp<DigitRankingBoardBlock> Board() { return gp<DigitRankingBoardBlock>(Block()); }
  void SeedTables() {
    for (uint32_t i = 0; i < 30; ++i) {
      for (uint32_t b = 0; b < kEntry; ++b) {
        Poke<uint8_t>(Seed() + kEntry * i + b, static_cast<uint8_t>(i + b));
        Poke<uint8_t>(Best() + kEntry * i + b, static_cast<uint8_t>(100 + i + b));
      }
    }
  }
  int32_t SineAt(uint32_t a) { return static_cast<int32_t>(WordAt(sym::SineTable512, a)); }
};

TEST_P(BestScoreBoardTest, SetUpFillsTheCellsFromTheSeedTableAndShowsTheChosenRow) {
  SeedTables();
  SetCategory(5);
  Poke<uint32_t>(OpeningSetWordAt(), 1);
  Call(sym::InitRankingBoard, kKey);
  ASSERT_EQ(block_sizes_, std::vector<uint32_t>{2356});
  ASSERT_NE(Block(), 0u);
  const DigitRankingBoardBlock& b = *Board();
  EXPECT_EQ(b.cover.get(), 255);
  EXPECT_EQ(b.category.get(), 2);
  EXPECT_EQ(b.set.get(), 1);
  EXPECT_EQ(b.categories.get(), 3);
  EXPECT_EQ(b.word_28.get(), 2u);
  EXPECT_EQ(b.long_countdown.get(), 1800u);
  EXPECT_EQ(b.idle.get(), 576);
  EXPECT_EQ(b.hold_off.get(), 16);
  EXPECT_EQ(b.words.working_row.get(), 1u);
  EXPECT_EQ(WordAt(sym::ScreenFadeWords, 0), 255u);
  EXPECT_EQ(WordAt(sym::ScreenFadeWords, 1), 0u);
  EXPECT_EQ(WordAt(sym::ScreenFadeWords, 2), 248u);

  // Row 5 (3 x 1 + 2) shows all fields, the other rows those of the set-up.
  for (uint32_t r = 0; r < 6; ++r) {
    for (uint32_t p = 0; p < 5; ++p) {
      const DigitRankingCell& cell = b.cells[5 * r + p];
      const uint32_t i = 5 * r + p;
      EXPECT_EQ(cell.attribute_d.get(), static_cast<int16_t>(i + 16));
      EXPECT_EQ(cell.attribute_a.get(), static_cast<int16_t>((i + 13) & 15));
      EXPECT_EQ(cell.player.get(), static_cast<int16_t>(i + 11));
      EXPECT_EQ(cell.digits[0], i + 10);
      EXPECT_EQ(cell.digits[10], i);
      EXPECT_EQ(cell.row.get(), static_cast<int16_t>(r));
      EXPECT_EQ(cell.category.get(), static_cast<int16_t>(r % 3));
      EXPECT_EQ(cell.cover.get(), 255);
      EXPECT_EQ(cell.table_switch.get(), 1);
      EXPECT_EQ(cell.kind.get(), r == 5 ? static_cast<int16_t>(i + 12) : 0) << r;
      EXPECT_EQ(cell.steps.get(), r == 5 ? 36 : 0);
    }
  }
  // The node: block, release routine and its argument, frame routine.
  EXPECT_EQ(Peek<uint32_t>(node_ + 20), Block());
  EXPECT_EQ(Peek<uint32_t>(node_ + 16), Addr(sym::ReleaseNodeBlockB));
  EXPECT_EQ(Peek<uint32_t>(node_ + 12), Addr(sym::RunRankingBoard));
}

TEST_P(BestScoreBoardTest, ARowFillTakesEachCellsTableAndWindsItOutAlongItsSlide) {
  SeedTables();
  const uint32_t block = Alloc(2356);
  const gp<DigitRankingBoardBlock> b(block);
  b->cells[5 * 4 + 0].table_switch = 1;  // the seed table
  b->cells[5 * 4 + 1].table_switch = 2;  // the best table
  b->cells[5 * 4 + 1].angle = 77;        // reset to 128 before the slide
  Call(sym::ShowRankingRow, block, 4u);
  for (uint32_t p = 0; p < 2; ++p) {
    const DigitRankingCell& cell = b->cells[20 + p];
    const uint32_t first = (p == 0 ? 0 : 100) + 20 + p;
    EXPECT_EQ(cell.attribute_d.get(), static_cast<int16_t>(first + 16));
    EXPECT_EQ(cell.attribute_a.get(), static_cast<int16_t>((first + 13) & 15));
    EXPECT_EQ(cell.attribute_c.get(), static_cast<int16_t>(first + 14));
    EXPECT_EQ(cell.player.get(), static_cast<int16_t>(first + 11));
    EXPECT_EQ(cell.kind.get(), static_cast<int16_t>(first + 12));
    EXPECT_EQ(cell.player_byte.get(), static_cast<int16_t>(first + 15));
    for (uint32_t i = 0; i < 11; ++i) EXPECT_EQ(cell.digits[i], first + 10 - i);
    EXPECT_EQ(cell.radius.get(), 144);
    EXPECT_EQ(cell.steps.get(), 36);
    EXPECT_EQ(cell.angle.get(), 128);
    EXPECT_EQ(cell.rise.get(), static_cast<int16_t>(64 + 12 * p));
    EXPECT_EQ(cell.delay.get(), static_cast<int16_t>(6 * p));
    EXPECT_EQ(cell.drift_speed.get(), 256);
    EXPECT_EQ(cell.slide_x.get(), 2664 * SineAt(128));
    EXPECT_EQ(cell.slide_y.get(), 2664 * SineAt(256));
  }
  // The last cell came from the seed table only when place 4 did.
  EXPECT_EQ(b->words.working_row.get(), 0u);
  EXPECT_EQ(b->idle.get(), 576);
  EXPECT_EQ(b->hold_off.get(), 16);
}

// Without a block the board is not built and its node asks for its end, as
// the other libraries' board does.
TEST_P(BestScoreBoardTest, WithoutABlockTheNodeEndsAndWithoutANodeTheBoardStandsAlone) {
  refuse_blocks_ = true;
  SetWord(sym::ScreenFadeWords, 9, 0);
  const std::vector<uint8_t> node(HostOf(node_), HostOf(node_) + 40);
  Call(sym::InitRankingBoard, kKey);
  EXPECT_EQ(std::vector<uint8_t>(HostOf(node_), HostOf(node_) + 40), node);
  EXPECT_EQ(WordAt(sym::ScreenFadeWords, 0), 9u);
  ASSERT_EQ(EndRequests(), 1u);
  EXPECT_EQ(EndRoutine(), Addr(sym::ReleaseNodeBlockB));

  refuse_blocks_ = false;
  SeedTables();
  Call(sym::InitRankingBoard, kKey + 7);
  EXPECT_EQ(std::vector<uint8_t>(HostOf(node_), HostOf(node_) + 40), node);
  EXPECT_EQ(WordAt(sym::ScreenFadeWords, 0), 255u);
}

TEST_P(BestScoreBoardTest, TheColumnIsTheSignedRemainderAndARowOutsideTheSixIsNotShown) {
  struct Case {
    int32_t mode, set;
    int32_t column, shown;  // shown: the row filled, -1 for none
  };
  const Case cases[] = {{7, 0, 1, 1}, {-4, 1, -1, 2}, {0, 2, 0, -1}, {-1, 0, -1, -1}};
  for (const Case& k : cases) {
    SetCategory(static_cast<uint32_t>(k.mode));
    Poke<uint32_t>(OpeningSetWordAt(), static_cast<uint32_t>(k.set));
    Call(sym::InitRankingBoard, kKey);
    ASSERT_NE(Block(), 0u);
    EXPECT_EQ(Board()->category.get(), k.column) << k.mode;
    for (uint32_t i = 0; i < 30; ++i) {
      EXPECT_EQ(Board()->cells[i].steps.get(), static_cast<int32_t>(i / 5) == k.shown ? 36 : 0) << k.mode << " " << i;
    }
    EXPECT_EQ(Peek<uint32_t>(node_ + 12), Addr(sym::RunRankingBoard));
  }
}

// The board's frame over the digit cells: the same frame as the other
// libraries', with every cell field from the cover on 8 bytes further on, and
// the cells handed to the library's own cell drawing.
class DigitBoardFrameTest : public BestScoreBoardTest {
 protected:
  DigitBoardFrameTest() {
    SetUpBoardDrawing();
    RegisterRoutine(ThisImage(), sym::DrawRankingCell, [this](PPCContext& ctx, uint8_t*) {
      cells_drawn_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4)});
    });
    // This library's cell drawing is not described.
    ExpectKnownUnreached(sym::DrawRankingCell);
    SeedTables();
  }
  void Init(uint32_t category, uint32_t set) {
    SetCategory(category);
    Poke<uint32_t>(OpeningSetWordAt(), set);
    Call(sym::InitRankingBoard, kKey);
  }
  void Step() {
    cells_drawn_.clear();
    Frame(sym::RunRankingBoard);
  }
  DigitRankingCell& Cell(uint32_t row, uint32_t k) { return Board()->cells[5 * row + k]; }
  uint32_t CellAddress(uint32_t row, uint32_t k) { return Block() + 36 + 380 * row + 76 * k; }
  void Settle() {
    for (DigitRankingCell& cell : Board()->cells) {
      cell.phase = kCellStill;
      cell.cover = 0;
    }
  }

  struct DrawnCell {
    uint32_t column, cell;
    bool operator==(const DrawnCell&) const = default;
  };
  std::vector<DrawnCell> cells_drawn_;
};

// 64 frames of fade-in, 577 shown without input, 64 of fade-out, then the
// one end request.
TEST_P(DigitBoardFrameTest, FadesInAndAfterTheIdleCountdownFadesOutAndEnds) {
  Init(0, 0);
  std::vector<int> changes;
  uint32_t state = kBoardFadingIn;
  for (int frame = 1; frame <= 800; ++frame) {
    Step();
    if (Board()->state.get() != state) {
      state = Board()->state.get();
      changes.push_back(frame);
      EXPECT_EQ(WordAt(sym::ScreenFadeWords, 0), state == kBoardFinished ? 255u : 0u) << frame;
    }
  }
  EXPECT_EQ(changes, (std::vector<int>{64, 64 + 577, 64 + 577 + 64}));
  EXPECT_EQ(state, kBoardFinished);
  ASSERT_EQ(EndRequests(), 1u);
  EXPECT_EQ(EndRoutine(), Addr(sym::ReleaseNodeBlockB));
}

// The shown row's cells wait their column's delay and, once the drift has
// brought their turn, slide in and are drawn from their first uncovering.
TEST_P(DigitBoardFrameTest, ACellSlidesInAfterItsDelayAndIsHandedToTheCellDrawing) {
  Init(0, 0);
  for (int i = 0; i < 18; ++i) Step();
  EXPECT_TRUE(cells_drawn_.empty());
  Step();
  EXPECT_EQ(cells_drawn_, (std::vector<DrawnCell>{{3, CellAddress(0, 3)}}));
  EXPECT_EQ(Peek<int16_t>(CellAddress(0, 3) + 26), 247);  // the cover
  EXPECT_EQ(Peek<int16_t>(CellAddress(0, 3) + 34), 140);  // the radius
  EXPECT_EQ(Peek<int16_t>(CellAddress(0, 3) + 38), 35);   // the steps left
  EXPECT_EQ(Cell(0, 4).delay.get(), 5);
  // Column 0 needs three rows of drift.
  EXPECT_EQ(Cell(0, 0).steps.get(), 36);
  Cell(0, 0).delay = 0;
  Cell(0, 0).drift = 3 * 0x00880000 - 0x00440000;
  Step();
  EXPECT_EQ(Cell(0, 0).steps.get(), 35);
}

TEST_P(DigitBoardFrameTest, ALeftAloneRowDriftsItsWiderCells) {
  Init(0, 0);
  Board()->state = kBoardShown;
  Settle();
  Board()->hold_off = 0;
  Step();
  // The shown row's cells start their drift at speed 256.
  EXPECT_EQ(Peek<int32_t>(CellAddress(0, 1) + 64), 256 / 16 * 4096);
  EXPECT_EQ(Peek<int16_t>(CellAddress(0, 1) + 68), 256);
}

// From category 1 of set 0 (row 1, from the seed table), one bit a frame.
TEST_P(DigitBoardFrameTest, AnInputShowsItsRowFromTheCellsTable) {
  struct Case {
    const char* name;
    uint32_t buttons;
    int32_t category, set;
    bool confirm;
  };
  const Case cases[] = {
      {"confirm", 0x10, 1, 0, true}, {"down", 0x02, 0, 0, false}, {"up", 0x01, 2, 0, false},
      {"left", 0x04, 1, 1, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init(1, 0);
    Board()->state = kBoardShown;
    Settle();
    SetHeld(0, k.buttons);
    Step();
    EXPECT_EQ(Board()->category.get(), k.category);
    EXPECT_EQ(Board()->set.get(), k.set);
    const uint32_t row = 3 * static_cast<uint32_t>(k.set) + static_cast<uint32_t>(k.category);
    for (uint32_t r = 0; r < 6; ++r) {
      EXPECT_EQ(Peek<int16_t>(CellAddress(r, 2) + 28), r == row ? kCellSlidingIn : kCellLeaving) << r;
      EXPECT_EQ(Peek<int16_t>(CellAddress(r, 2) + 30), k.confirm ? 2 : 1) << r;
    }
    // A confirm fills the row from the best table; the units digit is the
    // entry's last digit byte.
    const uint32_t entry = 5 * row + 2;
    EXPECT_EQ(Cell(row, 2).digits[0], (k.confirm ? 100 : 0) + entry + 10);
    EXPECT_EQ(Board()->words.working_row.get(), k.confirm ? 0u : 1u);
  }
}

// The set word outlasts the board and is taken as it comes: a row past the
// six is not filled, and nothing past the block is written.
TEST_P(DigitBoardFrameTest, ARowPastTheSixIsNotFilledPastTheBlock) {
  constexpr uint32_t kBlock = 2356, kPast = 2800;
  const uint32_t region = Alloc(kBlock + kPast);
  RegisterRoutine(ThisImage(), sym::AllocPhysicalBlock, [region](PPCContext& ctx, uint8_t*) { ctx.r3 = region; });
  Init(0, 3);
  ASSERT_EQ(Block(), region);
  std::memset(HostOf(region + kBlock), 0xAB, kPast);
  Board()->state = kBoardShown;
  Settle();
  SetHeld(1, 0x08);
  Step();
  EXPECT_EQ(Board()->set.get(), 4);
  EXPECT_EQ(Peek<uint32_t>(SetWordAt()), 4u);
  EXPECT_EQ(std::vector<uint8_t>(HostOf(region + kBlock), HostOf(region + kBlock) + kPast),
            std::vector<uint8_t>(kPast, 0xAB));
  for (uint32_t r = 0; r < 6; ++r) EXPECT_EQ(Cell(r, 0).phase.get(), kCellLeaving) << r;
}

INSTANTIATE_TEST_SUITE_P(DigitLibraries, BestScoreBoardTest,
                         ::testing::Values(&kSelaNormalBuild, &kAmbrelRuzareraBuild, &kAmbrelNormalBuild), BuildName);
INSTANTIATE_TEST_SUITE_P(DigitLibraries, DigitBoardFrameTest,
                         ::testing::Values(&kSelaNormalBuild, &kAmbrelRuzareraBuild, &kAmbrelNormalBuild), BuildName);

// ---- The result screen's score ----

TEST_F(BestScoresTest, TheScoreDrawsItsSignificantDigitsFromTheUnitsLeftward) {
  struct Case {
    Digits digits;
    std::vector<std::pair<uint32_t, int32_t>> drawn;  // (digit, pixels right of x)
  };
  const Case cases[] = {
      {Digits{}, {}},
      {Digits{5, 4, 3, 2, 1}, {{5, 99}, {4, 88}, {3, 77}, {2, 66}, {1, 55}}},
      {Digits{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}, {{0, 99}, {0, 88}, {0, 77}, {0, 66}, {0, 55}, {0, 44}, {0, 33},
                                                 {0, 22}, {0, 11}, {0, 0}, {7, -11}}},
  };
  const uint32_t digits = Alloc(11);
  for (const Case& k : cases) {
    drawn_.clear();
    PutDigits(digits, k.digits);
    Call(sym::DrawDecimal, digits, 300u, 10 * kPixel, 20 * kPixel);
    ASSERT_EQ(drawn_.size(), k.drawn.size());
    for (size_t j = 0; j < k.drawn.size(); ++j) {
      EXPECT_EQ(drawn_[j].id, 300 + k.drawn[j].first);
      EXPECT_EQ(drawn_[j].x, (10 + k.drawn[j].second) * kPixel);
      EXPECT_EQ(drawn_[j].y, 20 * kPixel);
      EXPECT_EQ(drawn_[j].layer, 245u);
    }
  }
}

TEST_F(BestScoresTest, NoticesGoIntoTheWiderRecordsRingAndANinthIsDropped) {
  const uint32_t block = Alloc(36 + 2 * 2920 + 28);
  const uint32_t ring = block + 104 + 2920, index = block + 2912 + 2920;
  for (uint32_t n = 0; n < 9; ++n) Call(sym::SpawnSmallEffect, block, 1u, 100 + n, 200 + n, 300 + n);
  for (uint32_t n = 0; n < 8; ++n) {
    const uint32_t slot = ring + 20 * ((n + 1) % 8);
    EXPECT_EQ(Peek<uint32_t>(slot), 1u);
    EXPECT_EQ(Peek<uint32_t>(slot + 4), 200 + n);
    EXPECT_EQ(Peek<uint32_t>(slot + 8), 300 + n);
    EXPECT_EQ(Peek<uint32_t>(slot + 12), 63u);
    EXPECT_EQ(Peek<uint32_t>(slot + 16), 100 + n);
  }
  EXPECT_EQ(Peek<uint32_t>(index), 0u);
  EXPECT_EQ(Peek<uint32_t>(block + 104), 0u);  // player 0's ring untouched
}

// ---- Which library registers what ----

struct ScoreLibraryRow {
  const BuildDescriptor* build;
  bool digits;      // the digit tables' accessors, packing, board and score drawing
  bool insertion;   // the digit insertion
};
const std::vector<ScoreLibraryRow> kLibraryRows = {
    {&kSelaRuzareraBuild, false, false}, {&kSelaNormalBuild, true, true},    {&kTamoRuzareraBuild, false, false},
    {&kTamoNormalBuild, false, false},   {&kAmbrelRuzareraBuild, true, false}, {&kAmbrelNormalBuild, true, false},
    {&kVostikRuzareraBuild, false, false}, {&kVostikNormalBuild, false, false},
};

class BestScoresLibraryTest : public BestScoresTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  BestScoresLibraryTest() : BestScoresTest(*GetParam()) {}
};

TEST_P(BestScoresLibraryTest, DigitLibrariesRunTheDigitVersionsAndTheThirdCharactersInsertionIsItsOwn) {
  const ScoreLibraryRow& row = LibraryRow(kLibraryRows, GetParam());
  const bool word = !row.digits;
  // The score getter: a word key returns it, a digit entry fills an array.
  const uint32_t array = Alloc(16);
  std::memset(HostOf(array), 0xEE, 16);
  Poke<uint32_t>(Best(), 0x01020304);
  const uint32_t got = Call<uint32_t>(sym::GetStoredRankingKey, 0u, 0u, array);
  if (word) {
    EXPECT_EQ(got, 0x01020304u);
    EXPECT_EQ(Peek<uint32_t>(array), 0xEEEEEEEEu);
  } else {
    EXPECT_EQ(Peek<uint32_t>(array + 7), 0x04030201u);
  }
  // The digit score drawing against the word number's ten cells.
  drawn_.clear();
  const uint32_t digits = Alloc(11);
  PutDigits(digits, Digits{});
  Call(sym::DrawDecimal, word ? 0u : digits, 300u, 0, 0);
  EXPECT_EQ(drawn_.size(), word ? 1u : 0u);

  // A notice goes into the record of the library's size, after its score.
  const uint32_t screen = Alloc(6000);
  Call(sym::SpawnSmallEffect, screen, 0u, 1u, 2u, 3u);
  const uint32_t ring = screen + (word ? 96 : 104);
  EXPECT_EQ(Peek<uint32_t>(ring + 20), 1u);
  EXPECT_EQ(Peek<uint32_t>(ring + 20 + 16), 1u);
  EXPECT_EQ(Peek<uint32_t>(screen + (word ? 2904 : 2912)), 1u);

  // The digit row fill takes the stored entry's digits turned round.
  if (!word) {
    const uint32_t board = Alloc(2356);
    PutDigits(At(Best(), 1, 0), Digits{0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5});
    Call(sym::ShowRankingRow, board, 1u);
    EXPECT_EQ(DigitsAt(board + 36 + 380 + 12), (Digits{5, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Peek<uint32_t>(board + 2316), 0u);
  }

  EXPECT_EQ(ThisImage().RoutineOf(sym::InsertRankingEntry) != nullptr, word || row.insertion);
  for (CodeSymbol routine : {sym::UnpackRankingBlock, sym::PackRankingBlock, sym::ShowRankingRow, sym::InitRankingBoard,
                             sym::RunRankingBoard, sym::SetWorkingRankingName, sym::GetWorkingRankingAttributeB}) {
    EXPECT_NE(ThisImage().RoutineOf(routine), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, BestScoresLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
