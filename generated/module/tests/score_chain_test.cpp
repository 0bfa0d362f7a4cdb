// A score's whole way in the first character's normal module: a scoring hit
// credits its points to the player's eleven digits (stopping at the cap),
// the status display takes the score as its high score, the end of the game
// enters it into a best-score list, which is written through to the save
// area at once, and loading the save area gives back the same entries.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/players/player_record.h"
#include "generated/module/screens/slot_status.h"
#include "generated/module/tests/slot_status_fixture.h"

namespace orvane::module {
namespace score_chain_test {

using Digits = std::array<uint8_t, kScoreDigits>;
constexpr uint32_t kEntryBytes = 21, kListBytes = 105, kTableBytes = 630;
constexpr uint32_t kRecordBytes = 24, kSaveBytes = 720;
constexpr uint32_t kList = 4;
constexpr uint64_t kAllNines = 99999999999ull;

Digits UnitsFirst(uint64_t value) {
  Digits d{};
  for (uint8_t& digit : d) {
    digit = static_cast<uint8_t>(value % 10);
    value /= 10;
  }
  return d;
}

// The status display over a player record whose points go through the
// module's own score and digit routines; the event table is doubled (the
// player may always score), the effect spawner records.
class ScoreChainTest : public PlayerStatusTest {
 protected:
  ScoreChainTest() {
    UseModuleRoutine(sym::AddScore);
    RegisterRoutine(ThisImage(), sym::EventTableLookup, [](PPCContext& c, uint8_t*) { c.r3 = 1; });
    UseModuleRoutine(sym::AddToScoreDigits);
    UseModuleRoutine(sym::CompareScoreDigits);
    UseModuleRoutine(sym::ScoreDigitsFromU64);
    RegisterRoutine(ThisImage(), sym::SpawnEffect);
    Put(Addr(sym::DecimalScoreCap), UnitsFirst(kAllNines));

    // The hit: a collision entry whose first hit node takes the entry's word.
    entry_ = Alloc(40);
    node_ = Alloc(104);
    Poke<uint32_t>(entry_ + 24, 0x77);
    Poke<uint32_t>(entry_ + 28, node_);
    message_ = Words({1, 5, 0, entry_});
    position_ = Words({static_cast<uint32_t>(12 * kPx), static_cast<uint32_t>(34 * kPx)});

    // Every best-score entry different, its digits most significant first.
    for (uint32_t i = 0; i < kTableBytes; ++i) Poke<uint8_t>(Best() + i, static_cast<uint8_t>((i * 7) % 10));
  }

  uint32_t Score() { return Record(0) + offsetof(SlotPlayerRecord, score); }
  uint32_t High() { return block_ + offsetof(StatusDisplayBlock, high_score); }
  uint32_t Best() { return Addr(sym::RankingTable); }
  uint32_t Place(uint32_t list, uint32_t place) { return Best() + kListBytes * list + kEntryBytes * place; }
  uint32_t SaveArea() { return Addr(sym::SavedRankingBlock); }
  void Put(uint32_t at, const Digits& d) { std::memcpy(HostOf(at), d.data(), d.size()); }
  Digits At(uint32_t at) {
    Digits d{};
    std::memcpy(d.data(), HostOf(at), d.size());
    return d;
  }
  std::vector<uint8_t> Bytes(uint32_t at, uint32_t size) { return {HostOf(at), HostOf(at) + size}; }
  // A best-score list of five scores, falling.
  void SetList(uint32_t list, const std::array<uint64_t, 5>& scores) {
    for (uint32_t p = 0; p < 5; ++p) {
      Digits d = UnitsFirst(scores[p]);
      std::reverse(d.begin(), d.end());
      Put(Place(list, p), d);
    }
  }
  // The save area the table's entries give: each entry's digits taken from
  // the units up as a 64-bit number, then its name bytes and its six byte
  // fields; the record's last six bytes are never written.
  std::vector<uint8_t> SaveImageOf(const std::vector<uint8_t>& table, uint8_t untouched) {
    std::vector<uint8_t> image(kSaveBytes, untouched);
    for (uint32_t n = 0; n < 30; ++n) {
      const uint8_t* e = table.data() + kEntryBytes * n;
      uint8_t* r = image.data() + kRecordBytes * n;
      uint64_t number = 0;
      for (uint32_t i = kScoreDigits; i-- > 0;) number = number * 10 + e[i];
      for (uint32_t b = 0; b < 8; ++b) r[b] = static_cast<uint8_t>(number >> (56 - 8 * b));
      std::copy_n(e + 17, 4, r + 8);
      std::copy_n(e + 11, 6, r + 12);
    }
    return image;
  }

  uint32_t entry_ = 0, node_ = 0, message_ = 0, position_ = 0;
};

struct ChainCase {
  const char* name;
  uint64_t score;   // before the hit
  uint32_t level;   // the hit scores 10 (level + 1)
  uint64_t after;   // the score after the hit
  uint64_t high;    // the display's high score before the frame
  bool new_high;    // the display takes the score
  uint32_t place;   // where the list takes the display's high score
};

TEST_F(ScoreChainTest, AHitsPointsReachTheSavedBestScoresAndComeBack) {
  const std::array<uint64_t, 5> kList4 = {90000000000ull, 50000, 40000, 12390, 10000};
  const ChainCase cases[] = {
      {"an ordinary hit", 12340, 4, 12390, 12000, true, 4},
      {"a hit on a score of nines carries up the digits", 39999, 0, 40009, 40000, true, 2},
      {"a hit that ties the high score leaves it", 49990, 0, 50000, 50000, false, 2},
      {"a hit past eleven digits stops at the cap", 99999999950ull, 9, kAllNines, 99999999000ull, true, 0},
      {"a hit at the cap keeps it", kAllNines, 3, kAllNines, 0, true, 0},
  };
  for (const ChainCase& k : cases) {
    SCOPED_TRACE(k.name);
    SetList(kList, kList4);
    std::memset(HostOf(SaveArea()), 0xEE, kSaveBytes);
    FlowStatus().ranking_block_changed = 0;
    Put(Score(), UnitsFirst(k.score));
    Put(High(), UnitsFirst(k.high));
    Block().sides[0].new_high_score = 0;
    ClearCalls();

    // The hit: the points go through the module's score routine.
    Call(sym::AwardScoreWithEffect, message_, Record(0), k.level, position_, 1u);
    ASSERT_EQ(CallsOf(sym::AddScore).size(), 1u);
    EXPECT_EQ(CallsOf(sym::AddScore)[0].r[1], 10u * (k.level + 1));
    EXPECT_EQ(Peek<uint32_t>(node_ + 64), 0x77u);
    EXPECT_EQ(CallsOf(sym::SpawnEffect).size(), 1u);
    EXPECT_EQ(At(Score()), UnitsFirst(k.after));

    // The frame's status display takes a score that passes its high score.
    Draw();
    EXPECT_EQ(At(High()), UnitsFirst(k.new_high ? k.after : k.high));
    EXPECT_EQ(Block().sides[0].new_high_score.get(), k.new_high ? 1u : 0u);

    // The game's end enters the high score with the player's fields.
    const uint32_t entry = Alloc(kEntryBytes);
    Put(entry, At(High()));
    for (uint32_t b = kScoreDigits; b < kEntryBytes; ++b) Poke<uint8_t>(entry + b, static_cast<uint8_t>(0xA0 + b));
    std::vector<uint8_t> expected = Bytes(Best(), kTableBytes);
    const uint32_t list = kListBytes * kList;
    std::copy_backward(expected.begin() + list + kEntryBytes * k.place, expected.begin() + list + kEntryBytes * 4,
                       expected.begin() + list + kEntryBytes * 5);
    Digits stored = At(High());
    std::reverse(stored.begin(), stored.end());
    std::copy(stored.begin(), stored.end(), expected.begin() + list + kEntryBytes * k.place);
    for (uint32_t b = kScoreDigits; b < kEntryBytes; ++b) {
      expected[list + kEntryBytes * k.place + b] = static_cast<uint8_t>(0xA0 + b);
    }
    Call(sym::InsertBestScore, kList, entry);
    EXPECT_EQ(Bytes(Best(), kTableBytes), expected);
    // The save area is rewritten whole from a cleared block.
    EXPECT_EQ(Bytes(SaveArea(), kSaveBytes), SaveImageOf(expected, 0));
    EXPECT_EQ(FlowStatus().ranking_block_changed.get(), 1u);

    // Loading the save area gives back every entry, and the list's score
    // getter the player's digits.
    std::memset(HostOf(Best()), 0x55, kTableBytes);
    Call(sym::LoadBestScores, SaveArea());
    EXPECT_EQ(Bytes(Best(), kTableBytes), expected);
    const uint32_t back = Alloc(16);
    Call(sym::GetBestEntryScore, kList, k.place, back);
    EXPECT_EQ(At(back), At(High()));
  }
}

// A score that passes no stored score leaves the list, the save area and the
// changed flag as they were.
TEST_F(ScoreChainTest, AScoreBelowTheWholeListIsNotSaved) {
  SetList(kList, {90000, 80000, 70000, 60000, 50000});
  std::memset(HostOf(SaveArea()), 0xEE, kSaveBytes);
  FlowStatus().ranking_block_changed = 0;
  Put(Score(), UnitsFirst(49990));
  Call(sym::AwardScoreWithEffect, message_, Record(0), 0u, position_, 1u);
  Draw();
  EXPECT_EQ(At(High()), UnitsFirst(50000));
  const std::vector<uint8_t> table = Bytes(Best(), kTableBytes);
  const uint32_t entry = Alloc(kEntryBytes);
  Put(entry, At(High()));
  Call(sym::InsertBestScore, kList, entry);
  EXPECT_EQ(Bytes(Best(), kTableBytes), table);
  EXPECT_EQ(Bytes(SaveArea(), kSaveBytes), std::vector<uint8_t>(kSaveBytes, 0xEE));
  EXPECT_EQ(FlowStatus().ranking_block_changed.get(), 0u);
}

}  // namespace score_chain_test
}  // namespace orvane::module
