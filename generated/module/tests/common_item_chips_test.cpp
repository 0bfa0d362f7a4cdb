// Tests of the first character's normal module's item hit routines and
// score chip start: the drain's points, gauge multiplier by mode, floor of
// 0, tally stop at 999,999 and the second mode word that holds the player's
// words; the pickup's tally with the collected forms of kinds 4 and 5, its
// points and shown tally; and the chip's start, refused while the guard
// runs (the item then ends).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/effects/score_items.h"
#include "generated/module/tests/effect_manager_fixture.h"

namespace orvane::module {
namespace {
namespace common_item_chips_test {

class CommonItemTest : public EffectManagerTest {
 protected:
  CommonItemTest() : EffectManagerTest(kSelaNormalBuild) {
    for (uint32_t k = 0; k < 2; ++k) Player(k).game_block() = stage_;
    for (const CodeSymbol neighbour : {sym::AddScore, sym::PushSoundCommandB, sym::CountPickup}) {
      RegisterRoutine(ThisImage(), neighbour);
    }
  }

  EffectRecord Item() {
    const EffectRecord r = Record(2);
    r->in_use = 1;
    r.game_block() = stage_;
    r.sprite_entry() = NewHitEntry();
    return r;
  }
  uint32_t Hit(CodeSymbol routine, const EffectRecord& r, uint32_t player) {
    const uint32_t report = Alloc(32);
    Poke<uint32_t>(report + 8, player);
    return Call<uint32_t>(routine, report, 0u, r.address());
  }
  std::vector<uint32_t> Args(CodeSymbol symbol, size_t count) {
    std::vector<uint32_t> all;
    for (const auto& call : CallsOf(symbol)) {
      for (size_t i = 0; i < count; ++i) all.push_back(static_cast<uint32_t>(call.r[i]));
    }
    return all;
  }
  uint32_t EntryActive(const EffectRecord& r) { return Peek<uint32_t>(r.sprite_entry() + 8); }
};

// ---- The drain item ------------------------------------------------------------

struct DrainRow {
  int32_t mode_word_b, mode_copy, gauge, cost, tally;
  int32_t gauge_after, tally_after;
};

class CommonDrainTest : public CommonItemTest, public ::testing::WithParamInterface<DrainRow> {};

TEST_P(CommonDrainTest, ScoresATenthTakesTheCostTimesTheModeAndCounts) {
  const DrainRow& t = GetParam();
  SetWord(sym::ModeWordB, static_cast<uint32_t>(t.mode_word_b));
  const PlayerBlock p = Player(1);
  p.common_gauge() = t.gauge;
  p.common_tally() = t.tally;
  const EffectRecord r = Item();
  r->value = 10;
  r.target_number() = 7;
  r.pickup_mode() = t.cost;
  r.mode_copy() = t.mode_copy;
  EXPECT_EQ(Hit(sym::CollectDrainItem, r, p.address()), 0u);
  EXPECT_EQ(Args(sym::AddScore, 2), (std::vector<uint32_t>{p.address(), 7}));
  EXPECT_EQ(p.common_gauge(), t.gauge_after);
  EXPECT_EQ(p.common_tally(), t.tally_after);
  EXPECT_EQ(r->value, t.gauge_after);
  EXPECT_EQ(r.player(), p.address());
  EXPECT_EQ(EntryActive(r), 0u);
  EXPECT_EQ(r->in_use, -1);
  EXPECT_EQ(Args(sym::PushSoundCommandB, 4), (std::vector<uint32_t>{6, 112, 24, 17}));
  EXPECT_EQ(WordAt(sym::PickupSoundGuard), 3u);
}

// Modes 0 to 2 multiply the cost by 1 to 3, any other mode by the gauge
// itself; the gauge stops at 0 and the tally at 999,999; from a second mode
// word of 2 on the player's words stay.
INSTANTIATE_TEST_SUITE_P(Rows, CommonDrainTest,
                         ::testing::Values(DrainRow{0, 0, 100, 15, 5, 85, 6},       //
                                           DrainRow{1, 1, 100, 15, 5, 70, 6},       //
                                           DrainRow{-1, 2, 100, 15, 5, 55, 6},      //
                                           DrainRow{0, 3, 4, 1, 5, 0, 6},           // 4 - 4 x 1
                                           DrainRow{0, 3, 9, 1, 5, 0, 6},           // 9 - 9 x 1
                                           DrainRow{0, 0, 10, 15, 0, 0, 1},         // floor 0
                                           DrainRow{0, 1, 100, 8, 999999, 84, 999999},
                                           DrainRow{0, 0, 100, 15, 999998, 85, 999999},
                                           DrainRow{2, 0, 100, 15, 5, 100, 5},
                                           DrainRow{7, 2, 100, 15, 999999, 100, 999999}));

TEST_F(CommonItemTest, TheDrainDividesTheProductTruncatingAndKeepsTheSoundGuard) {
  SetWord(sym::PickupSoundGuard, 2);
  const EffectRecord r = Item();
  r->value = 5;
  r.target_number() = 3;
  Hit(sym::CollectDrainItem, r, 0);
  EXPECT_EQ(Args(sym::AddScore, 2), (std::vector<uint32_t>{0, 1}));
  EXPECT_TRUE(CallsOf(sym::PushSoundCommandB).empty());
  EXPECT_EQ(WordAt(sym::PickupSoundGuard), 2u);
  EXPECT_EQ(r->value, 0);
  EXPECT_EQ(r->in_use, -1);
}

// ---- The other items -----------------------------------------------------------

struct PickupRow {
  int32_t kind;
  uint32_t tallied_kind;
};

class CommonPickupTest : public CommonItemTest, public ::testing::WithParamInterface<PickupRow> {
 protected:
  CommonPickupTest() {
    RegisterRoutine(ThisImage(), sym::StartCollectPhase, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = chip; });
  }
  uint32_t chip = 1;
};

TEST_P(CommonPickupTest, TalliesOnceScoresTheValueAndShowsTheTally) {
  const PlayerBlock p = Player(0);
  p.common_gauge() = 100;
  p.common_tally() = 1234;
  const EffectRecord r = Item();
  r->value = 10;
  r->kind = GetParam().kind;
  r.early_countdown() = 42;
  r.sprite_set() = 36;
  EXPECT_EQ(Hit(sym::CollectItem, r, p.address()), 0u);
  EXPECT_EQ(r.player(), p.address());
  EXPECT_EQ(Args(sym::PushSoundCommandB, 4), (std::vector<uint32_t>{6, 111, 24, 16}));
  EXPECT_EQ(Args(sym::CountPickup, 4), (std::vector<uint32_t>{p.address(), GetParam().tallied_kind, 42, 36}));
  EXPECT_EQ(Args(sym::AddScore, 2), (std::vector<uint32_t>{p.address(), 10}));
  EXPECT_EQ(r->value, 1234);
  EXPECT_EQ(Args(sym::StartCollectPhase, 1), (std::vector<uint32_t>{r.address()}));
  EXPECT_EQ(r->in_use, 1);
  EXPECT_EQ(p.common_gauge(), 100);
}

// Kinds 4 and 5 count as their collected forms, apart from every other kind.
INSTANTIATE_TEST_SUITE_P(Kinds, CommonPickupTest,
                         ::testing::Values(PickupRow{0, 0}, PickupRow{3, 3}, PickupRow{4, 6}, PickupRow{5, 7},
                                           PickupRow{6, 6}));

TEST_F(CommonPickupTest, NoChipEndsTheItemAndAnotherSoundHoldsThePickupSound) {
  chip = 0;
  SetWord(sym::PickupSoundGuard, 1);
  const EffectRecord r = Item();
  r->value = 5;
  Hit(sym::CollectItem, r, 0);
  EXPECT_TRUE(CallsOf(sym::PushSoundCommandB).empty());
  EXPECT_EQ(Args(sym::AddScore, 2), (std::vector<uint32_t>{0, 5}));
  EXPECT_EQ(r->value, 0);
  EXPECT_EQ(r->in_use, -1);
}

// ---- The score chip ------------------------------------------------------------

TEST_F(CommonItemTest, TheChipStartsWhereTheItemWasAndFliesToThePlayersCorner) {
  for (const uint32_t k : {0u, 1u}) {
    SCOPED_TRACE(k);
    Player(k)->number = static_cast<int32_t>(k);
    Manager().collect_guard() = 0;
    const EffectRecord r = Item();
    r.player() = Player(k).address();
    r->x = 50 * kU;
    r->y = 60 * kU;
    r->value = 4321;
    r->anim_frame = 9;
    r.layer() = 77;
    r.mirrored() = 1;
    r.shown_number() = 99;
    EXPECT_EQ(Call<uint32_t>(sym::StartCollectPhase, r.address()), 1u);
    EXPECT_EQ(EntryActive(r), 0u);
    EXPECT_EQ(Manager().collect_guard(), 1);
    EXPECT_EQ(r->motion_state, 0);
    EXPECT_EQ(r->anim_reload, 1);
    EXPECT_EQ(r->anim_frame, 0);
    EXPECT_EQ(r->anim_countdown, 0);
    EXPECT_EQ(r.layer(), 125);
    EXPECT_EQ(r.mirrored(), 0);
    EXPECT_EQ(r->speed, 56);
    EXPECT_EQ(r.pickup_mode(), -1);
    EXPECT_EQ(r.display_x(), 50 * kU);
    EXPECT_EQ(r.display_y(), 60 * kU);
    EXPECT_EQ(r.corner_x(), k != 0 ? 181 * kU : 8 * kU);
    EXPECT_EQ(r.display_vx(), SineAt(angle) * 24);
    EXPECT_EQ(r.display_vy(), SineAt(angle + 128) * 24);
    EXPECT_EQ(r.shown_number(), 0);
    EXPECT_EQ(r.target_number(), 4321);
    EXPECT_EQ(r.routine(), Addr(sym::StepScoreChipFlight));
  }
}

// While the guard runs a collected item makes no chip and is freed.
TEST_F(CommonItemTest, WhileTheGuardRunsACollectedItemMakesNoChipAndEnds) {
  Manager().collect_guard() = 1;
  const EffectRecord r = Item();
  r->value = 5;
  r.routine() = 0x1234;
  r.layer() = 77;
  Hit(sym::CollectItem, r, 0);
  EXPECT_EQ(EntryActive(r), 0u);
  EXPECT_EQ(r->in_use, -1);
  EXPECT_EQ(r.routine(), 0x1234u);
  EXPECT_EQ(r.layer(), 77);
  EXPECT_EQ(Manager().collect_guard(), 1);
}

}  // namespace common_item_chips_test
}  // namespace
}  // namespace orvane::module
