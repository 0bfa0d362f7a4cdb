/*
 * Runs the high-score routines of a loaded module image against a game block in its memory and
 * checks the tables, names and best score they leave behind. The fixture builds the block and two
 * player records; each test picks a table through the mode and the player's kind, fills places,
 * records scores and then reads memory back directly or through the module's own routines. A new
 * entry carries a marker byte in its name, 255 for player 0 and 254 for player 1, and the rank
 * lookup and entry readers give 0 once a typed name has replaced it. So a score has to be recorded
 * before it is ranked or read, and the name comes last.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "generated/module/entry/module_interface.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/high_score_entry.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kBlockBytes = 8192;
constexpr uint32_t kPlaces = GameBlock::kHighScorePlaces;

// A game block of the library's layout with its two player records, and
// the segment words an entry keeps drawn from a seeded random word.
class HighScoreTest : public ModuleTest {
 protected:
  // The tests count on Alloc giving zeroed memory: mode and kind then start at 0, which selects
  // table 0, and unseeded places read as score 0.
  explicit HighScoreTest(const BuildDescriptor& build = kSelaRuzareraBuild)
      : ModuleTest(build), block_(Alloc(kBlockBytes)) {
    // The fixed seed gives the same words on every run, so a failing comparison can be reproduced.
    std::mt19937 random(0x5EED0114u);
    block_->stage_segment = static_cast<int32_t>(random() & 0xFF);
    block_->segment_pair[1] = random();
    block_->segment_word_104 = random();
    for (uint32_t k = 0; k < 2; ++k) {
      const PlayerBlock r = Player(k);
      // The module's routines get only a player record's address, so each record has to point back
      // to its block before any call.
      r.game_block() = block_.address();
      r->number = static_cast<int8_t>(k);
      r->ranking_byte = static_cast<uint8_t>(random());
      r.continues() = random() % 10;
      // -1 is neither a rank (1 to 5) nor the 0 for no entry, so a test that later reads 2 or 5
      // here knows the module wrote it.
      r.high_score_rank() = -1;
    }
  }
  PlayerBlock Player(uint32_t k) const { return block_.player(k); }
  gp<HighScoreEntry> Entry(uint32_t table, uint32_t place) const {
    return gp<HighScoreEntry>(block_.high_score_entry(table, place));
  }
  // Table t's places scored as given, each named "AAA".
  void SeedTable(uint32_t table, const std::array<uint32_t, kPlaces>& scores) {
    // Every name byte is set to 'A', which matches neither player's marker, so a seeded place is
    // never taken for a player's new entry.
    for (uint32_t i = 0; i < kPlaces; ++i) {
      Entry(table, i)->score = scores[i];
      for (uint8_t& byte : Entry(table, i)->name) byte = 'A';
    }
  }
  std::vector<uint32_t> Scores(uint32_t table) const {
    std::vector<uint32_t> scores;
    for (uint32_t i = 0; i < kPlaces; ++i) scores.push_back(Entry(table, i)->score.get());
    return scores;
  }
  // Overwrites the player's score, since the routine reads it from the record and takes no score
  // argument.
  void Record(uint32_t k, uint32_t score) {
    Player(k).score() = score;
    Call(sym::RecordHighScore, Player(k).address());
  }
  // The rank counts from 1, so rank r is place r - 1 in Entry; 0 means that no entry bears the
  // player's marker.
  uint32_t Rank(uint32_t k) { return Call<uint32_t>(sym::GetHighScoreRank, Player(k).address()); }

  GameBlock block_;
};

struct InsertCase {
  const char* name;
  uint32_t score;
  uint32_t rank;  // 0: not recorded
  std::vector<uint32_t> scores;
};

// All cases start from 500, 400, 300, 200, 100. For example, 350 passes 300 but not 400, so it
// takes rank 3, moves 300 and 200 down one place and pushes 100 out.
const InsertCase kInsertCases[] = {
    {"EqualToTheFifthIsNotRecorded", 100, 0, {500, 400, 300, 200, 100}},
    {"BelowAllIsNotRecorded", 50, 0, {500, 400, 300, 200, 100}},
    {"EqualToTheFirstGoesSecond", 500, 2, {500, 500, 400, 300, 200}},
    {"AboveAllGoesFirstAndDropsTheFifth", 600, 1, {600, 500, 400, 300, 200}},
    {"BetweenPlaces", 350, 3, {500, 400, 350, 300, 200}},
    {"AboveTheFifthReplacesIt", 150, 5, {500, 400, 300, 200, 150}},
    {"ComparedUnsigned", 0x80000000u, 1, {0x80000000u, 500, 400, 300, 200}},
};

class HighScoreInsertTest : public HighScoreTest, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(HighScoreInsertTest, InsertsBelowEqualScoresAndShiftsTheRestDown) {
  const InsertCase& t = GetParam();
  block_->mode = 1;
  Player(0)->kind = 1;
  // The table index is mode + 3 * kind, so mode 1 and kind 1 give table 4. Mode and kind must be
  // set before recording, or the score goes to another table.
  const uint32_t table = 1 + 3 * 1;
  SeedTable(table, {500, 400, 300, 200, 100});
  Record(0, t.score);
  EXPECT_EQ(Scores(table), t.scores);
  EXPECT_EQ(Rank(0), t.rank);
  // Rank 1 has no entry above it. For 500 against 500 the rank is 2, and place 0 must still be
  // named 'A', which shows that the older of two equal scores stays ahead.
  if (t.rank > 1) {
    EXPECT_EQ(Entry(table, t.rank - 2)->name[0], 'A');  // the entry above keeps its name
  }
  // The other tables stay empty.
  for (uint32_t other = 0; other < GameBlock::kHighScoreTableCount; ++other) {
    if (other != table) {
      EXPECT_EQ(Scores(other), std::vector<uint32_t>(kPlaces, 0)) << other;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Places, HighScoreInsertTest, ::testing::ValuesIn(kInsertCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HighScoreTest, TheNewEntryKeepsTheRecordAndTheSegmentWords) {
  // Mode 2 with kind 0 selects table 2, and its empty places hold score 0, so 777 lands at place
  // 0.
  block_->mode = 2;
  Player(1)->kind = 0;
  Player(1).score() = 777;
  Call(sym::RecordHighScore, Player(1).address());
  const HighScoreEntry& e = *Entry(2, 0);
  EXPECT_EQ(e.score.get(), 777u);
  EXPECT_EQ(e.player.get(), 1);
  EXPECT_EQ(e.ship.get(), 0u);
  EXPECT_EQ(e.segment_number.get(), block_->stage_segment.get());
  EXPECT_EQ(static_cast<uint32_t>(e.segment_pair_b.get()), block_->segment_pair[1].get());
  EXPECT_EQ(e.segment_word.get(), block_->segment_word_104.get());
  EXPECT_EQ(e.setup_byte.get(), Player(1)->ranking_byte);
  EXPECT_EQ(e.continues.get(), Player(1).continues().get());
  // All four name bytes hold the marker, 255 less the player number, so player 1 gives 254.
  for (uint8_t byte : e.name) EXPECT_EQ(byte, 254);
  EXPECT_EQ(block_.best_score().get(), 777u);
  EXPECT_EQ(block_.best_score_player().get(), 1);
}

TEST_F(HighScoreTest, TheBestScoreRisesOnlyOnAHigherScore) {
  block_.best_score() = 0x100000000ull;  // above any 32-bit score
  // The best score is 64 bits wide: 0xFFFFFFFF is one less than the value held, so the comparison
  // must not drop the upper word.
  Record(0, 0xFFFFFFFFu);
  EXPECT_EQ(block_.best_score().get(), 0x100000000ull);
  block_.best_score() = 900;
  block_.best_score_player() = 0;
  // A tie with 900 leaves player 0 as the holder.
  Record(1, 900);
  EXPECT_EQ(block_.best_score_player().get(), 0);
  // The top bit is set, so this also shows the score is widened without a sign; sign extension
  // would store 0xFFFFFFFF90000000.
  Record(1, 0x90000000u);
  EXPECT_EQ(block_.best_score().get(), 0x90000000ull);
  EXPECT_EQ(block_.best_score_player().get(), 1);
}

TEST_F(HighScoreTest, ADemoRecordsNothing) {
  // While this value is 1, recording changes neither the best score nor the table.
  block_.sound_hold() = 1;
  Record(0, 1000);
  EXPECT_EQ(block_.best_score().get(), 0u);
  EXPECT_EQ(Scores(0), std::vector<uint32_t>(kPlaces, 0));
}

TEST_F(HighScoreTest, EachPlayerFindsOnlyItsOwnEntry) {
  SeedTable(0, {500, 400, 300, 200, 100});
  // 450 goes to place 1 and leaves 500, 450, 400, 300, 200; then 250 replaces the 200 at place 4.
  // The ranks are therefore 2 and 5.
  Record(0, 450);
  Record(1, 250);
  EXPECT_EQ(Entry(0, 1)->name[0], 255);
  EXPECT_EQ(Entry(0, 4)->name[0], 254);
  EXPECT_EQ(Rank(0), 2u);
  EXPECT_EQ(Rank(1), 5u);
  EXPECT_EQ(Player(0).high_score_rank().get(), 2);
  EXPECT_EQ(Player(1).high_score_rank().get(), 5);
  EXPECT_EQ(Call<uint32_t>(sym::GetRankedEntryScore, Player(0).address()), 450u);
  EXPECT_EQ(Call<uint32_t>(sym::GetRankedEntryScore, Player(1).address()), 250u);
}

// The readers return the word of the player's entry, or 0 while it has none.
struct ReaderCase {
  const char* name;
  CodeSymbol reader;
  // Byte offset of the word within the 36-byte entry; it has to match the word the reader returns.
  uint32_t offset;
};

const ReaderCase kReaderCases[] = {
    {"Score", sym::GetRankedEntryScore, 0},   {"Word12", sym::GetRankedEntryWord12, 12},
    {"Word16", sym::GetRankedEntryWord16, 16}, {"Word20", sym::GetRankedEntryWord20, 20},
    {"Word28", sym::GetRankedEntryWord28, 28},
};

class RankedEntryReaderTest : public HighScoreTest, public ::testing::WithParamInterface<ReaderCase> {};

TEST_P(RankedEntryReaderTest, ReadsThePlayersEntryUntilItIsNamed) {
  const ReaderCase& t = GetParam();
  const uint32_t record = Player(0).address();
  // Nothing has been recorded yet, so no entry bears player 0's marker.
  EXPECT_EQ(Call<uint32_t>(t.reader, record), 0u);
  SeedTable(0, {500, 400, 300, 200, 100});
  Record(0, 350);
  // 350 falls below 500 and 400, so the entry is at place 2.
  const uint32_t entry = block_.high_score_entry(0, 2);
  // The offset in the low bits makes each case's word distinct, such as 0xFEDC000C for offset 12.
  // At offset 0 this overwrites the score itself, and the reader must still find the entry.
  Poke<uint32_t>(entry + t.offset, 0xFEDC0000u | t.offset);
  EXPECT_EQ(Call<uint32_t>(t.reader, record), 0xFEDC0000u | t.offset);
  const uint32_t name = String("JKL");
  Call(sym::EnterHighScoreName, record, name);
  // The typed name has replaced the marker, so the entry stays in the table but no longer counts
  // as the player's.
  EXPECT_EQ(Call<uint32_t>(t.reader, record), 0u);
}

INSTANTIATE_TEST_SUITE_P(Readers, RankedEntryReaderTest, ::testing::ValuesIn(kReaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HighScoreTest, AnEnteredNameReplacesEveryMarkerOfThePlayer) {
  SeedTable(0, {500, 400, 300, 200, 100});
  // The three records leave 500, 450, 420, 410, 400: player 0 holds places 1 and 2 under one
  // marker, and player 1 holds place 3.
  Record(0, 450);
  Record(0, 420);
  Record(1, 410);
  const uint32_t name = Words({0x4A4B4C21u});  // "JKL!"
  Call(sym::EnterHighScoreName, Player(0).address(), name);
  for (uint32_t place : {1u, 2u}) {
    // The name sits at byte 32 of the entry, and all four bytes are copied there, including the
    // '!'.
    EXPECT_EQ(Peek<uint32_t>(block_.high_score_entry(0, place) + 32), 0x4A4B4C21u) << place;
  }
  EXPECT_EQ(Entry(0, 3)->name[0], 254);  // player 1's entry keeps its marker
  // The player's own copy keeps three characters, with the fourth byte set to zero.
  EXPECT_EQ(Peek<uint32_t>(block_.entered_name(0)), 0x4A4B4C00u);
  EXPECT_EQ(Rank(0), 0u);
  EXPECT_EQ(Rank(1), 4u);
}

TEST_F(HighScoreTest, SetPlayerNameStoresThreeCharactersAndAZero) {
  Poke<uint32_t>(block_.entered_name(1) + 4, 0x11223344u);  // the bytes after it stay
  // The fourth character, a second 'Z', is there to be dropped: 0x58595A5A must be stored as
  // 0x58595A00.
  Call(sym::SetPlayerName, block_.address(), 1u, Words({0x58595A5Au}));
  EXPECT_EQ(Peek<uint32_t>(block_.entered_name(1)), 0x58595A00u);
  EXPECT_EQ(Peek<uint32_t>(block_.entered_name(1) + 4), 0x11223344u);
  EXPECT_EQ(Peek<uint32_t>(block_.entered_name(0)), 0u);
}

TEST_F(HighScoreTest, TableIndexEntryAddressAndBestScore) {
  block_->mode = 2;
  Player(1)->kind = 1;
  EXPECT_EQ(Call<uint32_t>(sym::GetHighScoreTableIndex, Player(1).address()), 5u);
  // Tables start at byte 372 of the block, with five 36-byte entries each, so table 5, place 4 is
  // entry 5 * 5 + 4 = 29.
  EXPECT_EQ(Call<uint32_t>(sym::GetHighScoreEntry, block_.address(), 5u, 4u), block_.address() + 372 + 36 * 29);
  // The value needs more than 32 bits, so a truncated argument or result would show up.
  Call(sym::SetBestScore, block_.address(), 1u, 0x123456789ull);
  EXPECT_EQ(Call<uint64_t>(sym::GetBestScore, block_.address()), 0x123456789ull);
  EXPECT_EQ(block_.best_score_player().get(), 1);
}

// A course word or ship byte past the six tables has no table: nothing is
// inserted (the place past the tables is player 0's record), and the best
// score is still kept.
TEST_F(HighScoreTest, ATableIndexPastTheTablesHasNoEntries) {
  // Mode 3 with kind 1 gives index 3 + 3 = 6, one past the last table.
  block_->mode = 3;
  Player(1)->kind = 1;
  Player(0).score() = 0x12345678u;
  Player(1).score() = 600;
  // A copy of the 196 bytes of player 0's record, taken after its score is set and compared after
  // both recording and name entry.
  const std::vector<uint8_t> before(base() + Player(0).address(), base() + Player(0).address() + 196);
  Call(sym::RecordHighScore, Player(1).address());
  EXPECT_EQ(std::vector<uint8_t>(base() + Player(0).address(), base() + Player(0).address() + 196), before);
  EXPECT_EQ(block_.best_score().get(), 600u);
  EXPECT_EQ(Rank(1), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::GetRankedEntryScore, Player(1).address()), 0u);
  Call(sym::EnterHighScoreName, Player(1).address(), String("ABC"));
  EXPECT_EQ(std::vector<uint8_t>(base() + Player(0).address(), base() + Player(0).address() + 196), before);
  // With no entry to rename, the name is still stored for the player.
  EXPECT_EQ(Peek<uint32_t>(block_.entered_name(1)), 0x41424300u);
}

// In every library's layout the tables lie below the player records: a
// full table of player 1's leaves both records as they were.
class HighScoreLayoutTest : public HighScoreTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam is static in GoogleTest, so it can be called here before the parameter base class is
  // constructed.
  HighScoreLayoutTest() : HighScoreTest(*GetParam()) {}
};

TEST_P(HighScoreLayoutTest, TheTablesStayClearOfThePlayerRecords) {
  // The eleven-digit libraries keep tables of their own, tested with them;
  // the name entry, the place finder and the readers of the word tables'
  // 36-byte entries are none of theirs. The first character's normal module
  // reads its place's entry with a reader of its own, the third character's
  // libraries have none.
  const bool decimal = GetParam()->score_digits == ScoreDigitsVersion::kDecimal;
  for (const CodeSymbol reader : {sym::EnterHighScoreName, sym::GetHighScoreRank, sym::GetRankedEntryWord12,
                                  sym::GetRankedEntryWord16, sym::GetRankedEntryWord20, sym::GetRankedEntryWord28}) {
    // The two sides must agree: the routine is missing from the image exactly when the library
    // keeps decimal digits.
    EXPECT_EQ(ThisImage().RoutineOf(reader) == nullptr, decimal);
  }
  // The score reader follows a different rule from the loop above, so it is checked apart. Both
  // checks come before the skip so that they run for every library.
  EXPECT_EQ(ThisImage().RoutineOf(sym::GetRankedEntryScore) == nullptr,
            GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild);
  if (decimal) GTEST_SKIP() << "the library keeps digit tables";
  block_->mode = 2;
  Player(1)->kind = 1;
  // Each score from 1 to 6 beats the ones before it and enters at the top, so the sixth pushes out
  // the 1. All five places then bear player 1's marker, and the rank lookup returns the highest,
  // 1.
  for (uint32_t score = 1; score <= kPlaces + 1; ++score) Record(1, score);
  EXPECT_EQ(Scores(5), (std::vector<uint32_t>{6, 5, 4, 3, 2}));
  EXPECT_EQ(Player(0).game_block().get(), block_.address());
  EXPECT_EQ(Player(1).game_block().get(), block_.address());
  EXPECT_EQ(Player(1)->number, 1);
  EXPECT_EQ(Player(1).score().get(), kPlaces + 1);
  EXPECT_EQ(Rank(1), 1u);
  // The end of the last entry of the last table may touch player 0's record but not overlap it.
  EXPECT_LE(block_.high_score_entry(5, 4) + 36, Player(0).address());
}

INSTANTIATE_TEST_SUITE_P(Libraries, HighScoreLayoutTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
