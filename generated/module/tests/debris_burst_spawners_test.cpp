// The debris burst spawners: the pieces' words, the credit link after every
// piece, the smoke, and the random draws taken whether or not a pool had a
// record.

#include <gtest/gtest.h>

#include <cstdint>

#include "generated/module/tests/layer_targets_fixture.h"

namespace orvane::module {
namespace {

// A row is ten words, 40 bytes. FillRows lists its fields in this same order, so a field moved
// here has to move in that word list too.
struct Row {
  uint32_t piece_word, tag;
  int32_t dx, dy, speed, angle, timer_base;
  uint32_t smoke_kind;
  int32_t smoke_count;
  uint32_t extra;
};

class DebrisBurstTest : public LayerTargetsTest {
 protected:
  void FillRows(DataSymbol table, uint32_t rows, int32_t smoke_count) {
    for (uint32_t i = 0; i < rows; ++i) {
      // The offsets have opposite signs so that mixed-up axes show: row 3 gets 3 << 16 and -(3 <<
      // 16). Row 0's angle of 4 can be jittered below zero, and the later rows start past 511, so
      // both ends of the table wrap get used. Row 1 has no smoke whatever count is asked for.
      const Row r{100 + i, 0xABCD0000u | i, static_cast<int32_t>(i) << 16, -(static_cast<int32_t>(i) << 16),
                  3 + static_cast<int32_t>(i), i == 0 ? 4 : 600 + static_cast<int32_t>(i), 10, 20 + i,
                  i == 1 ? 0 : smoke_count, 0x5000 + i};
      const uint32_t a = Addr(table) + 40 * i;
      const uint32_t words[10] = {r.piece_word, r.tag, static_cast<uint32_t>(r.dx), static_cast<uint32_t>(r.dy),
                                  static_cast<uint32_t>(r.speed), static_cast<uint32_t>(r.angle),
                                  static_cast<uint32_t>(r.timer_base), r.smoke_kind,
                                  static_cast<uint32_t>(r.smoke_count), r.extra};
      for (uint32_t k = 0; k < 10; ++k) Poke<uint32_t>(a + 4 * k, words[k]);
    }
  }
  uint32_t Point(int32_t x, int32_t y) { return Words({static_cast<uint32_t>(x), static_cast<uint32_t>(y)}); }
  // The mask folds any angle into the 512 entries: -4 reads entry 508 and 605 reads entry 93.
  int32_t SineOf(uint32_t a) { return static_cast<int32_t>(WordAt(sym::SineTable512, a & 511)); }
};

TEST_F(DebrisBurstTest, CreditedBurstFillsEveryPieceAndLinksItToTheKiller) {
  FillRows(sym::DebrisBurstRows, 11, 2);
  const uint32_t seed = WordAt(sym::RandomSeed);
  // The checks below follow these arguments: puffs get 41, one more than 40; 2 lands in each
  // piece's word at 144; 11 and 15 reach the link call; 8 is added to each timer.
  Call(sym::SpawnDebrisBurst, Point(0x500000, 0x600000), 40u, 2u, 11u, 12u, 13u, 14u, 15u, 8);

  ASSERT_EQ(pieces_.size(), 11u);
  ASSERT_EQ(CallsOf(sym::SetObjectTarget).size(), 11u);
  const auto links = CallsOf(sym::SetObjectTarget);
  uint32_t s = seed;
  for (uint32_t i = 0; i < 11; ++i) {
    const uint32_t q = pieces_[i];
    s = SeedAfter(s, 1);
    // The jitter runs from -8 to 8, so row 0 can end at -4 and row 10 at 618. The angle draw must
    // be stepped before the timer bit, or every later expectation shifts.
    const int32_t angle = (i == 0 ? 4 : 600 + static_cast<int32_t>(i)) + static_cast<int32_t>((s >> 16) % 17) - 8;
    s = SeedAfter(s, 1);
    const int32_t b = static_cast<int32_t>((s >> 16) & 1);
    const int32_t speed = 2 * (3 + static_cast<int32_t>(i));
    EXPECT_EQ(Peek<int32_t>(q + 108), angle) << i;  // kept unmasked
    EXPECT_EQ(Peek<int32_t>(q + 104), speed) << i;
    // Adding 128, a quarter of the 512 steps, turns the sine lookup into a cosine.
    EXPECT_EQ(Peek<int32_t>(q + 40), SineOf(static_cast<uint32_t>(angle) + 128) * speed) << i;
    EXPECT_EQ(Peek<int32_t>(q + 36), SineOf(static_cast<uint32_t>(angle)) * speed) << i;
    EXPECT_EQ(Peek<uint32_t>(q + 148), 0x5000 + i);
    EXPECT_EQ(Peek<uint32_t>(q + 144), 2u);
    EXPECT_EQ(Peek<uint32_t>(q + 140), 112u);
    // Base and random bit are doubled before the last argument is added: 2 * (10 + 1) + 8 = 30, or
    // 28 when the bit is 0.
    EXPECT_EQ(Peek<int32_t>(q + 112), 2 * (10 + b) + 8) << i;
    // The tag was written as 0xABCD0000 | i, so reading back plain i shows that its upper half is
    // dropped.
    EXPECT_EQ(Peek<uint32_t>(q + 100), i);
    const auto& link = links[i];
    EXPECT_EQ(link.r[0], q);
    EXPECT_EQ(link.r[1], 11u);
    EXPECT_EQ(link.r[5], 15u);
    // A smoke count of 2 makes four puffs with one draw each.
    s = SeedAfter(s, i == 1 ? 0 : 4);
  }
  // Ten rows of four puffs (row 1 has none), each with its own random word.
  ASSERT_EQ(puffs_.size(), 40u);
  EXPECT_EQ(WordAt(sym::RandomSeed), s);
  EXPECT_EQ(WordAt(sym::RandomSeed), SeedAfter(seed, 11 * 2 + 10 * 4));
  const auto puffs = CallsOf(sym::SpawnPooledEffect);
  EXPECT_EQ(puffs[0].r[0], 20u);
  EXPECT_EQ(puffs[0].r[1], 41u);
  for (uint32_t p : puffs_) {
    const uint16_t w = Peek<uint16_t>(p + 26);
    EXPECT_GE(w, 8);
    EXPECT_LE(w, 88);
  }
  // The spawn words hold the last puff's: the last row's offset and kind.
  EXPECT_EQ(Peek<int32_t>(Addr(sym::SpawnParamBlock)), 0x500000 + (10 << 16));
  EXPECT_EQ(Peek<int32_t>(Addr(sym::SpawnParamBlock) + 8), 0x600000 - (10 << 16));
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::SpawnParamBlock) + 12), 41u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::SpawnParamBlock) + 16), 30u);
}

// A full pool or ring takes the same draws: the seed never depends on them.
TEST_F(DebrisBurstTest, FullPoolsTakeTheSameDraws) {
  struct Case {
    const char* name;
    int pieces, puffs;
  };
  for (const Case& k : {Case{"both free", 1 << 20, 1 << 20}, Case{"no pieces", 0, 1 << 20},
                        Case{"no puffs", 1 << 20, 0}, Case{"nothing", 0, 0}}) {
    FillRows(sym::DebrisBurstRows, 11, 1);
    FillRows(sym::DebrisBurstRowsB, 8, 1);
    SetWord(sym::RandomSeed, 77);
    pieces_left_ = k.pieces;
    puffs_left_ = k.puffs;
    Call(sym::SpawnDebrisBurst, Point(0, 0), 40u, 1u, 0u, 0u, 0u, 0u, 0u, 0);
    EXPECT_EQ(WordAt(sym::RandomSeed), SeedAfter(77, 11 * 2 + 10 * 2)) << k.name;
    Call(sym::SpawnDebrisBurstB, Point(0, 0), 40u, 1u);
    // The first burst takes 22 + 20 = 42 draws. This one adds three for each of 8 pieces and two
    // for each of 7 smoking rows, 38 more, which makes 80.
    EXPECT_EQ(WordAt(sym::RandomSeed), SeedAfter(77, 11 * 2 + 10 * 2 + 8 * 3 + 7 * 2)) << k.name;
  }
  // Without pieces the link is still asked for, with no record.
  const auto links = CallsOf(sym::SetObjectTarget);
  ASSERT_FALSE(links.empty());
  // The call list runs across all four cases, so its last entry belongs to the case with nothing
  // free.
  EXPECT_EQ(links.back().r[0], 0u);
}

TEST_F(DebrisBurstTest, PlainBurstJittersThePiecesButNotTheSmoke) {
  FillRows(sym::DebrisBurstRowsB, 8, 1);
  SetWord(sym::RandomSeed, 5);
  // Record the spawn position at each piece.
  std::vector<std::pair<int32_t, int32_t>> at;
  RegisterRoutine(ThisImage(), sym::SpawnDelayedEffect, [&](PPCContext& c, uint8_t*) {
    at.emplace_back(Peek<int32_t>(Addr(sym::SpawnParamBlock)), Peek<int32_t>(Addr(sym::SpawnParamBlock) + 8));
    pieces_.push_back(Alloc(188));
    c.r3 = pieces_.back();
  });
  Call(sym::SpawnDebrisBurstB, Point(0x100000, 0x200000), 60u, 3u);
  ASSERT_EQ(pieces_.size(), 8u);
  uint32_t s = 5;
  for (uint32_t i = 0; i < 8; ++i) {
    s = SeedAfter(s, 1);
    const int32_t jx = static_cast<int32_t>((s >> 16) % 9) - 4;
    s = SeedAfter(s, 1);
    const int32_t jy = static_cast<int32_t>((s >> 16) % 9) - 4;
    EXPECT_EQ(at[i].first, 0x100000 + (static_cast<int32_t>(i) << 16) + jx * 0x10000) << i;
    EXPECT_EQ(at[i].second, 0x200000 - (static_cast<int32_t>(i) << 16) + jy * 0x10000) << i;
    // After the two jitter draws each piece takes a third, whose value is not checked here but
    // which must be stepped over to stay in sequence. The row's two puffs follow.
    s = SeedAfter(s, 1 + (i == 1 ? 0 : 2));
    const uint32_t q = pieces_[i];
    EXPECT_EQ(Peek<uint32_t>(q + 140), 112u);
    EXPECT_EQ(Peek<uint32_t>(q + 144), 3u);
    EXPECT_EQ(Peek<uint32_t>(q + 112), 0u);  // no timer in this burst
  }
  EXPECT_TRUE(CallsOf(sym::SetObjectTarget).empty());
  // The last puff stands at its row's offset without jitter.
  EXPECT_EQ(Peek<int32_t>(Addr(sym::SpawnParamBlock)), 0x100000 + (7 << 16));
  EXPECT_EQ(Peek<int32_t>(Addr(sym::SpawnParamBlock) + 8), 0x200000 - (7 << 16));
}

TEST_F(DebrisBurstTest, RowsWithoutSmokeMakeNoPuffsAndTakeNoDraws) {
  // The count is a signed word, so a negative one has to act like zero rather than as a huge
  // unsigned number.
  for (const int32_t count : {0, -3}) {
    FillRows(sym::DebrisBurstRows, 11, count);
    SetWord(sym::RandomSeed, 9);
    puffs_.clear();
    Call(sym::SpawnDebrisBurst, Point(0, 0), 40u, 1u, 0u, 0u, 0u, 0u, 0u, 0);
    EXPECT_TRUE(puffs_.empty()) << count;
    // The 22 draws are the two per piece for 11 pieces, with nothing added for smoke.
    EXPECT_EQ(WordAt(sym::RandomSeed), SeedAfter(9, 22)) << count;
  }
}

}  // namespace
}  // namespace orvane::module
