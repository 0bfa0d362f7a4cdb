// The two-bar attacker's hit routine: the bar thresholds and the grace
// period, the first bar's end with its score, sound and burst (with and
// without free pools), the second bar's end, the killer's words and the
// draw order the burst takes.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/killer_words.h"
#include "generated/module/tests/two_bar_fixture.h"

namespace orvane::module {
namespace {

// Starts each test with the two-bar attacker at (100, 60) units, on its first bar and outside the
// grace period, plus a hit record and a striking record to hit it with. Tests choose the bar and
// its points by writing work words, then call Hit.
class TwoBarHitTest : public TwoBarTest {
 protected:
  explicit TwoBarHitTest(const BuildDescriptor& build = kSelaRuzareraBuild) : TwoBarTest(build) {
    Spawn(100 * kUnit, 60 * kUnit);
    Init(1, 1);
    // Both addresses come from what Init built, so they go stale when a test runs Init again.
    entry_ = WorkWord(kHitEntry);
    box_ = Peek<uint32_t>(entry_ + 28);
    hit_ = Alloc(32);
    attacker_ = Alloc(2048);
    // Three different values show which word ended up where; these offsets fit the default build,
    // and the library test fills in its own.
    Poke<uint32_t>(attacker_ + 20, 0x20);
    Poke<uint32_t>(attacker_ + 164, 0x164);
    Poke<uint32_t>(attacker_ + 176, 0x176);
    // Init leaves the grace timer running, and a hit during it would take nothing off the bar.
    SetWorkWord(kGraceTimer, 0);
    ClearCalls();
    spawned_.clear();
  }
  // A hit of `damage` from the attacker (or none), through the entry's
  // routine as the collision pass calls it.
  uint32_t Hit(int32_t damage, bool with_attacker = true) {
    Poke<int32_t>(hit_ + 4, damage);
    Poke<uint32_t>(hit_ + 8, with_attacker ? attacker_ : 0);
    GuestContext c = Guest();
    return c.Call<uint32_t>(Peek<uint32_t>(entry_ + 32), hit_, box_ + 24, object_);
  }
  uint32_t entry_ = 0, box_ = 0, hit_ = 0, attacker_ = 0;
};

// A bar survives only with 1 or more; the grace period and an empty bar
// take no damage at all.
TEST_F(TwoBarHitTest, BarThresholdsAndGrace) {
  struct Row {
    int32_t hit_points, grace, damage;
    int32_t after;
    bool bar_ends;
  };
  // The bar ends at 0 or below: 100 - 99 leaves 1, while 100 - 100 and 100 - 250 both restart at
  // 0x3000, or 12288. Negative damage adds, so -50 takes 100 to 150.
  const Row rows[] = {
      {100, 0, 99, 1, false},    {100, 0, 100, 0x3000, true}, {100, 0, 250, 0x3000, true},  // no carry-over
      {100, 1, 500, 100, false}, {100, 96, 100, 100, false},  {0, 0, 10, 0, false},
      {-3, 0, 10, -3, false},    {100, 0, -50, 150, false},
  };
  for (const Row& r : rows) {
    // A row that ends the bar leaves the second bar word at 1 and the grace timer at 96, so both
    // are reset before each hit.
    SetWorkWord(kSecondBar, 0);
    SetWorkWord(kHitPoints, static_cast<uint32_t>(r.hit_points));
    SetWorkWord(kGraceTimer, static_cast<uint32_t>(r.grace));
    ClearCalls();
    EXPECT_EQ(Hit(r.damage), 1u);
    EXPECT_EQ(W(kHitPoints), r.after) << r.hit_points << " " << r.damage;
    EXPECT_EQ(W(kSecondBar), r.bar_ends ? 1 : 0) << r.hit_points << " " << r.damage;
    EXPECT_EQ(CallsOf(sym::AwardKillScore).size(), r.bar_ends ? 1u : 0u);
  }
}

TEST_F(TwoBarHitTest, ModePastTheThreeIgnoresEveryHit) {
  // Zeroing the block map lets the second Init allocate as if the constructor's had not run.
  for (uint32_t b = 0; b < 1500; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 0);
  Spawn();
  Init(4, 1);
  entry_ = WorkWord(kHitEntry);
  box_ = Peek<uint32_t>(entry_ + 28);
  ClearCalls();
  // Mode 4 leaves the bar at 0, and an empty bar takes no damage, so even 1000 changes nothing.
  EXPECT_EQ(Hit(1000), 1u);
  EXPECT_EQ(W(kHitPoints), 0);
  EXPECT_TRUE(CallsOf(sym::AwardKillScore).empty());
}

// One expected call of a spawner. The order is the burst's base order plus order_add, a spread of
// 0 means no random draw, and speed is compared for list objects only.
struct ExpectedSpawn {
  bool list_object;
  bool left;
  uint32_t kind, order_add;
  int32_t speed, angle_base, spread;  // spread < 0: the draw turns left
  // Byte offsets into the spawned record, each with the word expected there; an empty list leaves
  // only the angle to check.
  std::vector<std::pair<uint32_t, uint32_t>> words;
};

// The rows stand in call order, which matters because each draw depends on the one before. The ten
// list objects come first, then six pooled effects, two of them with no draw.
const std::vector<ExpectedSpawn>& BarBurstRows() {
  static const std::vector<ExpectedSpawn> rows = {
      {true, true, 6, 0, 16, 352, 8, {{148, 1}, {100, 8}}},
      {true, false, 6, 0, 16, 160, -8, {{148, 0}, {100, 8}}},
      {true, true, 3, 1, 16, 352, 8, {{148, 1}, {100, 8}}},
      {true, false, 3, 1, 16, 160, -8, {{148, 0}, {100, 8}}},
      {true, true, 5, 1, 32, 224, 64, {{112, 3}, {140, 144}, {100, 10}, {148, 1}}},
      {true, false, 5, 1, 32, 224, 64, {{112, 3}, {140, 144}, {100, 10}, {148, 0}}},
      {true, true, 0, 1, 48, 224, 64, {{112, 6}, {140, 128}, {100, 10}, {148, 1}}},
      {true, false, 0, 1, 48, 224, 64, {{112, 6}, {140, 128}, {100, 10}, {148, 0}}},
      {true, true, 4, 1, 64, 224, 64, {{112, 9}, {140, 112}, {100, 10}, {148, 1}}},
      {true, false, 4, 1, 64, 224, 64, {{112, 9}, {140, 112}, {100, 10}, {148, 1}}},
      {false, true, 25, 1, 0, 224, 64, {}},
      {false, true, 24, 1, 0, 224, 64, {}},
      {false, true, 0, 1, 0, 0, 0, {}},
      {false, false, 25, 1, 0, 224, 64, {}},
      {false, false, 24, 1, 0, 224, 64, {}},
      {false, false, 0, 1, 0, 0, 0, {}},
  };
  return rows;
}

TEST_F(TwoBarHitTest, FirstBarEndBringsTheSecondBarWithItsBurst) {
  SetWorkWord(kHitPoints, 40);
  Poke<int32_t>(object_ + 168, 120);
  Poke<int32_t>(object_ + 184, 5);
  // Spawn left the override negative, so the order is the word at +168 plus the one at +184: 120 +
  // 5.
  const int32_t p = 125;
  uint32_t seed = WordAt(sym::RandomSeed);
  EXPECT_EQ(Hit(40), 1u);

  EXPECT_EQ(W(kHitPoints), 0x3000);
  EXPECT_EQ(W(kBarFull), 0x3000);
  EXPECT_EQ(Peek<uint32_t>(box_ + 48), 0x3000u);  // the box's value word shows the second bar
  EXPECT_EQ(W(kGraceTimer), 96);
  EXPECT_EQ(W(kSecondBar), 1);
  EXPECT_EQ(W(kDeathState), 0);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);

  // Score, then the sound, then the burst.
  const auto score = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(score.size(), 1u);
  EXPECT_EQ(score[0].r[0], object_);
  EXPECT_EQ(score[0].r[1], hit_);
  EXPECT_EQ(score[0].r[2], 11130u);
  const auto sound = CallsOf(sym::PushSoundCommandB);
  ASSERT_EQ(sound.size(), 1u);
  EXPECT_EQ((std::vector<uint64_t>{sound[0].r[0], sound[0].r[1], sound[0].r[2], sound[0].r[3]}),
            (std::vector<uint64_t>{5, 90, 30, 32}));
  const std::vector<uint32_t> order = CalledAddresses();
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order[0], Addr(sym::AwardKillScore));
  EXPECT_EQ(order[1], Addr(sym::PushSoundCommandB));
  EXPECT_TRUE(CallsOf(sym::PushSoundCommandC).empty());

  const auto& rows = BarBurstRows();
  ASSERT_EQ(spawned_.size(), rows.size());
  const auto velocities = CallsOf(sym::SetVelocityFromAngle);
  // One velocity call for each list object; as those rows come first, row i and velocity i belong
  // together.
  ASSERT_EQ(velocities.size(), 10u);
  for (size_t i = 0; i < rows.size(); ++i) {
    const ExpectedSpawn& e = rows[i];
    const Spawned& s = spawned_[i];
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(s.routine, Addr(e.list_object ? sym::SpawnListObject : sym::SpawnPooledEffect));
    EXPECT_EQ(s.kind, e.kind);
    EXPECT_EQ(s.order, static_cast<uint32_t>(p + e.order_add));
    EXPECT_EQ(s.x, e.left ? 52 * kUnit : 148 * kUnit);
    EXPECT_EQ(s.y, 60 * kUnit);
    if (e.spread != 0) {
      const uint32_t n = static_cast<uint32_t>(e.spread < 0 ? -e.spread : e.spread);
      seed = SeedAfter(seed, 1);
      // The upper 16 bits modulo n + 1 give 0 to n inclusive: the first row lands on 352 to 360,
      // the second, turning left, on 160 down to 152.
      const int32_t d = static_cast<int32_t>((seed >> 16) % (n + 1));
      const int32_t angle = e.spread < 0 ? e.angle_base - d : e.angle_base + d;
      if (e.list_object) {
        EXPECT_EQ(velocities[i].r[0], s.record);
        EXPECT_EQ(static_cast<int32_t>(velocities[i].r[1]), e.speed);
        EXPECT_EQ(static_cast<int32_t>(velocities[i].r[2]), angle);
      } else {
        // Pooled effects get no velocity call; their angle is kept as a 16-bit word at +26.
        EXPECT_EQ(Peek<uint16_t>(s.record + 26), static_cast<uint16_t>(angle));
      }
    } else {
      EXPECT_EQ(Peek<uint16_t>(s.record + 26), 0u);
    }
    for (const auto& [offset, value] : e.words) EXPECT_EQ(Peek<uint32_t>(s.record + offset), value) << offset;
  }
  // Only the last puff is given the order and kind words.
  EXPECT_EQ(spawned_[15].number, static_cast<uint32_t>(p + 1));
  EXPECT_EQ(spawned_[15].spawn_kind, 0u);
  EXPECT_NE(spawned_[14].number, static_cast<uint32_t>(p + 1));
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
}

// With every pool full nothing is written, but every random number is
// drawn and every velocity set is still asked for.
TEST_F(TwoBarHitTest, FullPoolsStillTakeEveryDraw) {
  pools_full_ = true;
  SetWorkWord(kHitPoints, 1);
  const uint32_t seed = WordAt(sym::RandomSeed);
  EXPECT_EQ(Hit(5), 1u);
  EXPECT_EQ(spawned_.size(), 16u);
  EXPECT_EQ(CallsOf(sym::SetVelocityFromAngle).size(), 10u);
  for (const auto& v : CallsOf(sym::SetVelocityFromAngle)) EXPECT_EQ(v.r[0], 0u);
  EXPECT_EQ(WordAt(sym::RandomSeed), SeedAfter(seed, 14));
  EXPECT_EQ(W(kSecondBar), 1);
}

TEST_F(TwoBarHitTest, SecondBarEndHandsTheDestructionToTheUpdate) {
  SetWorkWord(kSecondBar, 1);
  SetWorkWord(kHitPoints, 30);
  const uint32_t seed = WordAt(sym::RandomSeed);
  EXPECT_EQ(Hit(31), 1u);
  const std::vector<uint32_t> order = CalledAddresses();
  ASSERT_EQ(order.size(), 2u);
  // The sound comes before the score here, the reverse of the first bar's end.
  EXPECT_EQ(order[0], Addr(sym::PushSoundCommandC));
  EXPECT_EQ(order[1], Addr(sym::AwardKillScore));
  const auto sound = CallsOf(sym::PushSoundCommandC)[0];
  EXPECT_EQ((std::vector<uint64_t>{sound.r[0], sound.r[1], sound.r[2], sound.r[3]}),
            (std::vector<uint64_t>{5, 93, 40, 32}));
  EXPECT_EQ(CallsOf(sym::AwardKillScore)[0].r[2], 16450u);
  EXPECT_EQ(W(kDeathState), 1);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
  EXPECT_EQ(W(kFinalHit), 1);
  EXPECT_EQ(W(kKillFlag), 1);
  EXPECT_EQ(W(kKillClear), 0);
  // No refill follows this bar, so the overshoot stays: 30 - 31 is -1, which later hits treat as
  // empty.
  EXPECT_EQ(W(kHitPoints), -1);
  EXPECT_TRUE(spawned_.empty());
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  // Later hits find the bar empty.
  ClearCalls();
  EXPECT_EQ(Hit(31), 1u);
  EXPECT_TRUE(CalledAddresses().empty());
}

TEST_F(TwoBarHitTest, SecondBarEndWithoutAHitEntry) {
  // Only the work's link is cleared; entry_ still holds the address, so Hit can reach the routine,
  // which must then cope with a zero entry.
  SetWorkWord(kHitEntry, 0);
  SetWorkWord(kSecondBar, 1);
  SetWorkWord(kHitPoints, 30);
  EXPECT_EQ(Hit(30), 1u);
  EXPECT_EQ(W(kDeathState), 1);
  EXPECT_EQ(W(kFinalHit), 1);
}

TEST_F(TwoBarHitTest, KillerWordsComeFromTheAttackerOrAreZero) {
  struct Row {
    bool attacker;
    uint32_t word, copy_a, copy_b;
  };
  for (const Row& r : {Row{true, 0x20, 0x164, 0x176}, Row{false, 0, 0, 0}}) {
    SetWorkWord(kSecondBar, 1);
    SetWorkWord(kHitPoints, 1);
    // A filler that neither row expects proves the zeros are written and not just left over.
    for (uint32_t offset : {2416u, 2420u, 2424u, 2428u}) SetWorkWord(offset, 0xEEEE);
    Poke<uint32_t>(object_ + 2328, 0xEEEE);
    Poke<uint32_t>(object_ + 2332, 0xEEEE);
    Hit(1, r.attacker);
    EXPECT_EQ(WorkWord(2416), r.word);
    EXPECT_EQ(WorkWord(2420), r.attacker ? attacker_ : 0u);
    EXPECT_EQ(WorkWord(2424), r.copy_a);
    EXPECT_EQ(WorkWord(2428), r.copy_b);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), r.copy_a);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2332), r.copy_b);
  }
}

// The killing hit reads the attacker's words where each library's player
// record keeps them.
class TwoBarHitLibraryTest : public TwoBarHitTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam is static and gtest sets the parameter before it constructs the fixture, so it can be
  // read here although the WithParamInterface base isn't constructed yet.
  TwoBarHitLibraryTest() : TwoBarHitTest(*GetParam()) {}
};

TEST_P(TwoBarHitLibraryTest, KillerWordsComeFromTheAttackersRecordOfItsLibrary) {
  const KillerWordsRow& row = KillerWordsOf(GetParam());
  // Each word holds 0x1000 plus its own offset, so a copied value tells where it was read: 0x1014
  // came from +20.
  for (uint32_t w : kKillerWordOffsets) Poke<uint32_t>(attacker_ + w, 0x1000 + w);
  SetWorkWord(kSecondBar, 1);
  SetWorkWord(kHitPoints, 1);
  Hit(1);
  EXPECT_EQ(WorkWord(2416), 0x1014u);
  EXPECT_EQ(WorkWord(2420), attacker_);
  EXPECT_EQ(WorkWord(2424), 0x1000u + row.word_b);
  EXPECT_EQ(WorkWord(2428), 0x1000u + row.word_c);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x1000u + row.word_b);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x1000u + row.word_c);
}

INSTANTIATE_TEST_SUITE_P(Libraries, TwoBarHitLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// The burst's draw order: the base order while the override is negative,
// else the override's.
TEST_F(TwoBarHitTest, BurstOrderFollowsTheOverride) {
  struct Row {
    int32_t override_order;
    int32_t p;
  };
  // Zero already counts as an override: -1 gives 120 + 5 = 125 from +168 and +184, while 0 gives 0
  // + 7 = 7 and 200 gives 207 from +172 and +188.
  for (const Row& r : {Row{-1, 120 + 5}, Row{0, 0 + 7}, Row{200, 207}}) {
    SetWorkWord(kSecondBar, 0);
    SetWorkWord(kHitPoints, 1);
    SetWorkWord(kGraceTimer, 0);
    Poke<int32_t>(object_ + 168, 120);
    Poke<int32_t>(object_ + 184, 5);
    Poke<int32_t>(object_ + 172, r.override_order);
    Poke<int32_t>(object_ + 188, 7);
    // The first spawn of a burst adds nothing to the order, so index 0 shows p itself once older
    // spawns are gone.
    spawned_.clear();
    Hit(1);
    ASSERT_FALSE(spawned_.empty());
    EXPECT_EQ(spawned_[0].order, static_cast<uint32_t>(r.p)) << r.override_order;
  }
}

}  // namespace
}  // namespace orvane::module
