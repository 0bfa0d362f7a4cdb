// The eleven-digit score: its conversions, comparison and addition, and the
// high-score tables built on it, in the libraries that keep it.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_record.h"
#include "generated/module/score/score_digits.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

using Digits = std::array<uint8_t, kScoreDigits>;

// Calls the score digit and high-score routines on numbers held in guest memory and checks the
// bytes they leave. Expected digits come from host arithmetic in UnitsFirst, while NewDigits, Put
// and At carry eleven-byte numbers between host arrays and guest addresses. The high-score fixture
// builds on these helpers: it lays out a game block and a player record, Insert writes the score
// into the record before calling the routine, and Scores turns a table back into integers. Field
// offsets come from the build descriptor, so the last suite can repeat the checks on every build,
// stopping early where the digit routines are not registered.
Digits UnitsFirst(uint64_t value) {
  Digits d{};
  // The loop stops after eleven digits, so the rest of value is dropped: 123 gives 3, 2, 1 and
  // eight zeros, but 100000000000 gives eleven zeros.
  for (uint8_t& digit : d) {
    digit = static_cast<uint8_t>(value % 10);
    value /= 10;
  }
  return d;
}

// The build is a constructor argument so that derived fixtures can run the same helpers on another
// library.
class ScoreDigitTest : public ModuleTest {
 protected:
  explicit ScoreDigitTest(const BuildDescriptor& build = kSelaNormalBuild) : ModuleTest(build) {}
  // Sixteen bytes are requested although Put writes eleven. The spare bytes let a test mark the
  // byte just past the number.
  uint32_t NewDigits(uint64_t value) {
    const uint32_t at = Alloc(16);
    Put(at, UnitsFirst(value));
    return at;
  }
  // Digits are single bytes, so a plain copy needs no byte swapping; the eleven bytes from the
  // address must belong to the caller.
  void Put(uint32_t at, const Digits& d) { std::memcpy(HostOf(at), d.data(), d.size()); }
  Digits At(uint32_t at) {
    Digits d{};
    std::memcpy(d.data(), HostOf(at), d.size());
    return d;
  }
};

TEST_F(ScoreDigitTest, ConversionsKeepElevenDigitsUnitsFirst) {
  const uint32_t d = Alloc(16);
  Call(sym::ScoreDigitsFromU32, d, 4294967295u);
  EXPECT_EQ(At(d), (Digits{5, 9, 2, 7, 6, 9, 4, 9, 2, 4, 0}));
  // The same buffer still holds the previous ten digits, so a conversion that stopped once the
  // value reached 0 would leave them behind and fail here.
  Call(sym::ScoreDigitsFromU32, d, 0u);
  EXPECT_EQ(At(d), Digits{});

  // The scratch number: each conversion overwrites it.
  const uint32_t scratch = Call<uint32_t>(sym::ScoreToDigits, 1234567u);
  EXPECT_EQ(At(scratch), UnitsFirst(1234567u));
  // Both calls return one address, so a caller that needs the first number must copy it before it
  // converts another.
  EXPECT_EQ(Call<uint32_t>(sym::ScoreToDigits, 4294967295u), scratch);
  EXPECT_EQ(At(scratch), (Digits{5, 9, 2, 7, 6, 9, 4, 9, 2, 4, 0}));

  // A twelfth digit is dropped.
  Call(sym::ScoreDigitsFromU64, d, uint64_t{100000000000ull});
  EXPECT_EQ(At(d), Digits{});
  Call(sym::ScoreDigitsFromU64, d, uint64_t{98765432109ull});
  EXPECT_EQ(At(d), UnitsFirst(98765432109ull));
  EXPECT_EQ(Call<uint64_t>(sym::ScoreDigitsToU64, d), 98765432109ull);

  // Bytes above 9 count by their value.
  Put(d, Digits{12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // The byte 12 stands in the units place and counts as 12 x 1; it is neither clamped nor refused.
  EXPECT_EQ(Call<uint64_t>(sym::ScoreDigitsToU64, d), 12u);

  const uint32_t copy = Alloc(16);
  // Byte 11 is marked beforehand to show that the copy is exactly eleven bytes long; one rounded
  // up to twelve would overwrite the mark.
  Poke<uint8_t>(copy + 11, 0xAB);
  Call(sym::CopyScoreDigits, copy, NewDigits(31415926535ull));
  EXPECT_EQ(At(copy), UnitsFirst(31415926535ull));
  EXPECT_EQ(Peek<uint8_t>(copy + 11), 0xAB);
}

// In 99999999999 + 1 each 9 becomes 10, stores 0 and passes the carry on, and the last carry is
// lost, which leaves 0. Likewise 99999999999 + 4294967295 is 104294967294, of which 4294967294
// remains.
TEST_F(ScoreDigitTest, AdditionCarriesAndWrapsPastElevenDigits) {
  struct Case {
    uint64_t score;
    uint32_t points;
    uint64_t sum;
  } const cases[] = {
      {5, 7, 12},
      {99999999999ull, 1, 0},
      {0, 4294967295u, 4294967295ull},
      {99999999999ull, 4294967295u, 4294967294ull},
      {12345678901ull, 0, 12345678901ull},
  };
  for (const Case& k : cases) {
    const uint32_t d = NewDigits(k.score);
    // The number is changed in place: the first argument is both an operand and the destination.
    Call(sym::AddToScoreDigits, d, k.points);
    EXPECT_EQ(At(d), UnitsFirst(k.sum)) << k.score << " + " << k.points;
    // The addition also leaves the points as digits in its scratch number. The last case adds 0
    // after a ten-digit value, so old scratch digits must be cleared too.
    EXPECT_EQ(At(Addr(sym::ScoreAddScratch)), UnitsFirst(k.points));
  }
}

// The pair 10000000000 and 9999999999 separates the top digit from the rest: a walk from the units
// up would meet 0 against 9 first and give the opposite answer. For 21 and 19 the tens decide,
// although the units point the other way.
TEST_F(ScoreDigitTest, ComparisonGoesByTheHighestDifferingDigit) {
  struct Case {
    Digits a, b;
    int32_t order;
  } const cases[] = {
      {UnitsFirst(123), UnitsFirst(123), 0},
      {UnitsFirst(10000000000ull), UnitsFirst(9999999999ull), 1},
      {UnitsFirst(9999999999ull), UnitsFirst(10000000000ull), -1},
      {UnitsFirst(21), UnitsFirst(19), 1},
      // Unsigned bytes: a byte of 200 is larger than any digit.
      {Digits{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200}, UnitsFirst(99999999999ull), 1},
  };
  for (const Case& k : cases) {
    const uint32_t a = Alloc(16), b = Alloc(16);
    Put(a, k.a);
    Put(b, k.b);
    // The result comes back as an unsigned register word, so -1 arrives as 0xFFFFFFFF and has to
    // be cast before it is compared.
    EXPECT_EQ(static_cast<int32_t>(Call<uint32_t>(sym::CompareScoreDigits, a, b)), k.order);
  }
}

TEST_F(ScoreDigitTest, PlayerDigitsAndHeldDigitsAreCopied) {
  const uint32_t record = Alloc(kSlotPlayerRecordSize);
  Put(record + offsetof(SlotPlayerRecord, score), UnitsFirst(5550001ull));
  const uint32_t d = Alloc(16);
  // The record, which is the source, comes first here, while CopyScoreDigits takes its destination
  // first.
  Call(sym::CopyPlayerScoreDigits, record, d);
  EXPECT_EQ(At(d), UnitsFirst(5550001ull));
  Call(sym::SetHeldScoreDigits, NewDigits(777ull));
  EXPECT_EQ(At(Addr(sym::HeldScoreDigits)), UnitsFirst(777ull));
}

// The score-table rows (the ranking display the decimal-digit libraries
// build): each packed entry's digits turned units first, its values as
// words and its empty name places as full stops.
TEST_F(ScoreDigitTest, TheScoreTableRowsShowThePackedEntries) {
  const uint32_t packed = Addr(sym::RankingTable), rows = Addr(sym::ScoreTableRows);
  for (uint32_t n = 0; n < 30; ++n) {
    const uint32_t e = packed + 21 * n;
    // Packed digits run from the top digit down. Entry 3 holds 3 in byte 0 and (3 + 10) % 10 = 3
    // in byte 10.
    for (uint32_t k = 0; k < 11; ++k) Poke<uint8_t>(e + k, static_cast<uint8_t>((n + k) % 10));
    Poke<uint8_t>(e + 11, static_cast<uint8_t>(n));
    // Entry 7 has bits set above the low four to show that they are ignored: 0x2F & 15 is 15, and
    // the row shows 15 + 1 = 16.
    Poke<uint8_t>(e + 13, n == 7 ? 0x2F : static_cast<uint8_t>(n & 15));
    Poke<uint8_t>(e + 16, static_cast<uint8_t>(0x80 + n));
    const char* name = n == 3 ? "---" : "A-Z";
    for (uint32_t k = 0; k < 3; ++k) Poke<uint8_t>(e + 17 + k, static_cast<uint8_t>(name[k]));
    // The byte between the digits and the first word of the row gets a nonzero mark, so that even
    // a write of 0 would be noticed.
    Poke<uint8_t>(rows + 28 * n + 11, 0x77);
  }
  Call(sym::FillScoreTableRows);
  for (uint32_t n = 0; n < 30; ++n) {
    SCOPED_TRACE(n);
    const uint32_t r = rows + 28 * n;
    // Row digit k is packed digit 10 - k, which was seeded with (n + 10 - k) % 10. For n = 3 and k
    // = 1 that is 12 % 10 = 2.
    for (uint32_t k = 0; k < 11; ++k) EXPECT_EQ(Peek<uint8_t>(r + k), (n + 10 - k) % 10);
    EXPECT_EQ(Peek<uint8_t>(r + 11), 0x77);  // never written
    EXPECT_EQ(Peek<uint32_t>(r + 12), n);
    EXPECT_EQ(Peek<uint32_t>(r + 16), n == 7 ? 16u : (n & 15) + 1);
    // The packed byte lands in the first byte of a big-endian word: entry 5 stores 0x85 and reads
    // back as 0x85000000.
    EXPECT_EQ(Peek<uint32_t>(r + 20), (0x80u + n) << 24);
    // An explicit length of 4 keeps the closing zero byte in the comparison.
    const std::string shown(reinterpret_cast<const char*>(HostOf(r + 24)), 4);
    EXPECT_EQ(shown, n == 3 ? std::string("...\0", 4) : std::string("A.Z\0", 4));
  }
}

// A game block of the library's layout, its tables seeded falling, and a
// player record that points at it.
class DecimalHighScoreTest : public ScoreDigitTest {
 protected:
  explicit DecimalHighScoreTest(const BuildDescriptor& build = kSelaNormalBuild)
      : ScoreDigitTest(build), block_(Alloc(4096)), record_(Alloc(kSlotPlayerRecordSize)) {
    const DecimalScoreLayout& score = build.decimal_score;
    // Insert passes the record and no block address, so the routine has to find the game block
    // through this word.
    Poke<uint32_t>(record_ + score.game_block, block_);
    Poke<uint8_t>(record_ + 1, 1);       // player 1
    Poke<uint8_t>(record_ + 8, 1);       // ship 1
    Poke<uint8_t>(record_ + 9, 0x5C);
    Poke<uint32_t>(record_ + build.decimal_high_scores.record_word, 0xC0DE0004);
    Poke<uint32_t>(block_ + 84, 1);      // course 1: table 4
    Poke<uint32_t>(block_ + 92, 0x11111111);
    Poke<uint32_t>(block_ + 100, 0x22222222);
    Poke<uint32_t>(block_ + 104, 0x33333333);
    // All six tables start with the same scores, 5000 down to 1000, so an insertion into the wrong
    // one shows up.
    for (uint32_t t = 0; t < 6; ++t) {
      for (uint32_t p = 0; p < kDecimalHighScorePlaces; ++p) Put(Entry(t, p), UnitsFirst(5000 - 1000 * p));
    }
    SetBest(4000, 0);
  }
  const DecimalHighScoreLayout& Layout() const { return Build().decimal_high_scores; }
  // The indexes are not checked, which one test uses to address table 6, just behind the last.
  // Table 4, place 1 lies four tables and 44 bytes past the start of the tables.
  uint32_t Entry(uint32_t table, uint32_t place) const {
    return block_ + Layout().tables + kDecimalHighScoreTableBytes * table + 44 * place;
  }
  // The best score is kept as a 64-bit number, unlike the table entries, which hold digits.
  void SetBest(uint64_t value, int32_t player) {
    Poke<uint64_t>(block_ + Layout().best_score, value);
    Poke<int32_t>(block_ + Layout().best_player, player);
  }
  // The digits must be in the record before the call, because the routine takes the score from
  // there.
  void Insert(uint64_t score) {
    Put(record_ + Build().decimal_score.digits, UnitsFirst(score));
    Call(sym::InsertHighScore, record_, 0xDEADu);
  }
  std::vector<uint64_t> Scores(uint32_t table) {
    std::vector<uint64_t> out;
    for (uint32_t p = 0; p < kDecimalHighScorePlaces; ++p) {
      uint64_t v = 0;
      // Runs from the top digit down, so bytes 2, 1, 0 and so on give 12. Testing before the
      // decrement lets the unsigned counter end at 0 without wrapping.
      for (uint32_t k = kScoreDigits; k-- > 0;) v = v * 10 + Peek<uint8_t>(Entry(table, p) + k);
      out.push_back(v);
    }
    return out;
  }

  uint32_t block_, record_;
};

TEST_F(DecimalHighScoreTest, AScoreGoesAboveTheFirstPlaceItReachesOrPasses) {
  struct Case {
    const char* name;
    uint64_t score;
    std::vector<uint64_t> table;
  } const cases[] = {
      {"equal to the first", 5000, {5000, 5000, 4000, 3000, 2000}},
      {"between", 3500, {5000, 4000, 3500, 3000, 2000}},
      {"equal to the last", 1000, {5000, 4000, 3000, 2000, 1000}},
      {"below the last", 999, {5000, 4000, 3000, 2000, 1000}},
      {"past ten digits", 99999999999ull, {99999999999ull, 5000, 4000, 3000, 2000}},
  };
  // The table is filled again for each case, because the previous insertion has shifted its
  // places. An equal score goes in above the old one: 5000 pushes the old 5000 to second place and
  // 1000 off the end.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (uint32_t p = 0; p < kDecimalHighScorePlaces; ++p) Put(Entry(4, p), UnitsFirst(5000 - 1000 * p));
    Poke<uint8_t>(Entry(4, 0) + 40, 'A');
    Insert(k.score);
    EXPECT_EQ(Scores(4), k.table);
    EXPECT_EQ(Scores(3), (std::vector<uint64_t>{5000, 4000, 3000, 2000, 1000}));
  }
}

TEST_F(DecimalHighScoreTest, TheNewEntryCarriesThePlayerAndTheGameWords) {
  Poke<uint8_t>(Entry(4, 1) + 11, 0x99);
  Insert(4500);
  const uint32_t e = Entry(4, 1);
  EXPECT_EQ(At(e), UnitsFirst(4500));
  EXPECT_EQ(Peek<uint8_t>(e + 11), 0x99);  // never written
  // The player is a single byte in the record but a full signed word in the entry.
  EXPECT_EQ(Peek<int32_t>(e + 12), 1);
  // The ship byte is stored at the word's first address, so 1 reads as 0x01000000; the byte 0x5C
  // further down behaves the same way.
  EXPECT_EQ(Peek<uint32_t>(e + 16), 0x01000000u);
  EXPECT_EQ(Peek<uint32_t>(e + 20), 0x11111111u);
  EXPECT_EQ(Peek<uint32_t>(e + 24), 0x22222222u);
  EXPECT_EQ(Peek<uint32_t>(e + 28), 0x33333333u);
  EXPECT_EQ(Peek<uint32_t>(e + 32), 0x5C000000u);
  EXPECT_EQ(Peek<uint32_t>(e + 36), 0xC0DE0004u);
  EXPECT_EQ(Peek<uint32_t>(e + 40), 0xFEFEFEFEu);  // player 1's marker
  EXPECT_EQ(Scores(4), (std::vector<uint64_t>{5000, 4500, 4000, 3000, 2000}));
}

// An equal score leaves the best score and its holder alone, whereas in the tables an equal score
// is placed above the older one.
TEST_F(DecimalHighScoreTest, TheBestScoreMovesOnlyOnAGreaterScore) {
  struct Case {
    uint64_t score;
    uint64_t best;
    int32_t player;
  } const cases[] = {{3999, 4000, 0}, {4000, 4000, 0}, {4001, 4001, 1}};
  for (const Case& k : cases) {
    SetBest(4000, 0);
    Insert(k.score);
    EXPECT_EQ(Peek<uint64_t>(block_ + Layout().best_score), k.best) << k.score;
    EXPECT_EQ(Peek<int32_t>(block_ + Layout().best_player), k.player) << k.score;
  }
}

TEST_F(DecimalHighScoreTest, NothingIsRecordedWhileTheHostIsQuiet) {
  // The hold word lives in the module's own player block, not in the block this fixture allocated.
  // Without it 9000 would lead table 4 and replace the best score of 4000.
  GameBlock(Addr(sym::PlayerBlock)).sound_hold() = 1;
  Insert(9000);
  EXPECT_EQ(Scores(4), (std::vector<uint64_t>{5000, 4000, 3000, 2000, 1000}));
  EXPECT_EQ(Peek<uint64_t>(block_ + Layout().best_score), 4000u);
}

// A course word and ship byte naming a table past the six would write into
// the player records behind the tables: the score goes into no table.
TEST_F(DecimalHighScoreTest, ATableIndexPastTheTablesIsRefused) {
  Poke<uint32_t>(block_ + 84, 4);  // 4 + 3 x 1 = table 7
  const uint32_t past = Entry(6, 0);
  // The snapshot covers tables 6 to 8, so index 7 falls in its middle and a write on either side
  // would show as well.
  std::vector<uint8_t> before(HostOf(past), HostOf(past) + 3 * kDecimalHighScoreTableBytes);
  Insert(9000);
  EXPECT_EQ(std::vector<uint8_t>(HostOf(past), HostOf(past) + before.size()), before);
  EXPECT_EQ(Peek<uint64_t>(block_ + Layout().best_score), 9000u);  // the best score still counts
  Poke<uint32_t>(block_ + 84, 0xFFFFFFFF);  // a negative course word
  Insert(9500);
  EXPECT_EQ(std::vector<uint8_t>(HostOf(past), HostOf(past) + before.size()), before);
}

TEST_F(DecimalHighScoreTest, TheTableIndexIsTheCoursePlusThreeTimesTheShip) {
  // Each ship owns three consecutive tables, so courses 0 to 2 with ships 0 and 1 fill tables 0 to
  // 5.
  EXPECT_EQ(Call<uint32_t>(sym::HighScoreTableIndex, record_), 4u);
}

// The digit routines and the 44-byte tables are the eleven-digit libraries'
// own; the others register no digit routine and keep the 36-byte tables.
class ScoreDigitLibraryTest : public DecimalHighScoreTest,
                              public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GoogleTest sets the parameter before it constructs the fixture, so GetParam can already be
  // used for the base class.
  ScoreDigitLibraryTest() : DecimalHighScoreTest(*GetParam()) {}
};

TEST_P(ScoreDigitLibraryTest, OnlyTheDecimalLibrariesCarryTheDigitsAndTheirTables) {
  const std::string library = GetParam()->library;
  const bool decimal = library == "orvane_sela_normal" || library.find("ambrel") != std::string::npos;
  for (const CodeSymbol s : {sym::ScoreDigitsFromU64, sym::ScoreDigitsToU64, sym::ScoreDigitsFromU32,
                             sym::CopyScoreDigits, sym::CompareScoreDigits, sym::AddToScoreDigits, sym::ScoreToDigits,
                             sym::CopyPlayerScoreDigits, sym::SetHeldScoreDigits}) {
    // The check works both ways: a decimal library must register every routine in the list and any
    // other library none of them.
    EXPECT_EQ(ThisImage().RoutineOf(s) != nullptr, decimal);
  }
  if (!decimal) return;
  // The six tables end before the first player record.
  EXPECT_LE(Layout().tables + 6 * kDecimalHighScoreTableBytes, GetParam()->player_block_a);
  // Repeats one insertion with this library's own offsets for the block, the digits and the
  // tables.
  Insert(4500);
  EXPECT_EQ(Scores(4), (std::vector<uint64_t>{5000, 4500, 4000, 3000, 2000}));
  EXPECT_EQ(Peek<uint32_t>(Entry(4, 1) + 36), 0xC0DE0004u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, ScoreDigitLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
