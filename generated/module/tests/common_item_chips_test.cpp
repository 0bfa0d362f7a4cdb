// Tests of the first character's normal module's item hit routines and
// score chip start: the drain's points, gauge multiplier by mode, floor of
// 0, tally stop at 999,999 and the second mode word that holds the player's
// words; the pickup's tally with the collected forms of kinds 4 and 5, its
// points and shown tally; the chip's start, refused while the guard runs
// (the item then ends); and the chip's number: its display window, count,
// sprites by size, fade and the travelling tally.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/effects/score_items.h"
#include "generated/module/objects/creation_words.h"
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


// ---- The score chip's number ---------------------------------------------------

class ChipNumberTest : public EffectManagerTest {
 protected:
  ChipNumberTest() : EffectManagerTest(kSelaNormalBuild) {
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t command = NewDrawCommand();
      sprites.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                         static_cast<uint32_t>(ctx.r6), command});
      ctx.r3 = command;
    });
  }
  struct Sprite {
    uint32_t id;
    int32_t x, y;
    uint32_t layer, command;
  };
  // A chip far from its corner (0, 280.0) counting from `shown` to `target`.
  EffectRecord Chip(int32_t shown, int32_t target, int32_t fade = 200) {
    const EffectRecord r = Record(4);
    r.fade() = fade;
    r.shown_number() = shown;
    r.target_number() = target;
    r.display_x() = 50 * kU;
    r.display_y() = 90 * kU;
    r.display_vx() = 2 * kU;
    r.display_vy() = -3 * kU;
    r.corner_x() = 0;
    r->x = 100 * kU;
    r->y = 100 * kU;
    r->nearest_distance = 9;
    r.catch_distance() = 9;
    r.chip_flag() = 0;
    return r;
  }
  uint32_t Frame(const EffectRecord& r, CodeSymbol number = sym::UpdatePickupNumberB) {
    sprites.clear();
    return Call<uint32_t>(number, r.address());
  }
  uint32_t Window() { return Creation(c()).extra; }
  uint32_t Travelling() { return WordAt(sym::FrameTallies, 4); }
  std::vector<Sprite> sprites;
};

// The first chip of a window opens it; chips while it is open show; later
// ones go out at once. The pickup number and the value pop-up of a falling
// item are both this routine.
TEST_F(ChipNumberTest, OnlyChipsInTheDisplayWindowShow) {
  for (const CodeSymbol number : {sym::UpdatePickupNumberB, sym::DrawValuePopup}) {
    SCOPED_TRACE(ThisImage().symbols()[number.index].name);
    Manager().popup_draw_count() = 0;
    for (const uint32_t window : {0u, 4u, 3u, 1u}) {
      SCOPED_TRACE(window);
      Creation(c()).extra = window;
      const EffectRecord r = Chip(5, 5);
      const bool open = window == 0 || window == 4;
      EXPECT_EQ(Frame(r, number), open ? 1u : 0u);
      EXPECT_EQ(Window(), open ? 4u : window);
      EXPECT_EQ(r.chip_flag(), open ? 1 : 0);
      EXPECT_EQ(r.fade(), open ? 184 : 0);
      EXPECT_EQ(sprites.size(), open ? 2u : 0u);
    }
    EXPECT_EQ(Manager().popup_draw_count(), 4);
  }
}

constexpr int32_t kUnit = 0x10000;  // 1.0

struct ChipSpriteRow {
  int32_t number;
  std::vector<uint32_t> ids;  // the prefix first
  int32_t raise, first_offset, step;
};

class ChipSpritesTest : public ChipNumberTest, public ::testing::WithParamInterface<ChipSpriteRow> {};

TEST_P(ChipSpritesTest, TheNumbersSizeChoosesItsSprites) {
  const ChipSpriteRow& t = GetParam();
  const EffectRecord r = Chip(t.number, t.number);
  Frame(r);
  ASSERT_EQ(sprites.size(), t.ids.size());
  for (size_t k = 0; k < sprites.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(sprites[k].id, t.ids[k]);
    EXPECT_EQ(sprites[k].layer, 154u);
    EXPECT_EQ(sprites[k].y, k == 0 ? 90 * kU - t.raise : 90 * kU);
    const int32_t x = k == 0 ? 50 * kU : 50 * kU + t.first_offset + static_cast<int32_t>(k - 1) * t.step;
    EXPECT_EQ(sprites[k].x, x);
    EXPECT_EQ(Peek<uint32_t>(sprites[k].command) & 0xFFFFFF00u, 0x0223C800u);  // fade 200
    EXPECT_EQ(Peek<uint32_t>(sprites[k].command + 48), 0x848484u);
  }
  EXPECT_EQ(r.display_x(), 52 * kU);
  EXPECT_EQ(r.display_y(), 87 * kU);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ChipSpritesTest,
    ::testing::Values(ChipSpriteRow{7, {1742, 1719}, 3 * kUnit, 10 * kUnit, 8 * kUnit},
                      ChipSpriteRow{999, {1742, 1721, 1721, 1721}, 3 * kUnit, 10 * kUnit, 8 * kUnit},
                      ChipSpriteRow{1000, {1742, 1723, 1722, 1722, 1722}, 3 * kUnit, 11 * kUnit, 12 * kUnit},
                      ChipSpriteRow{99999, {1742, 1731, 1731, 1731, 1731, 1731}, 3 * kUnit, 11 * kUnit, 12 * kUnit},
                      ChipSpriteRow{100000, {1744, 1733, 1732, 1732, 1732, 1732, 1732}, 5 * kUnit, 15 * kUnit, 16 * kUnit}));

TEST_F(ChipNumberTest, TheNumberCountsByHalvesThenFadesWhileFarChipsCountAsTravelling) {
  const EffectRecord r = Chip(0, 100, 40);
  EXPECT_EQ(Frame(r), 1u);
  EXPECT_EQ(r.shown_number(), 51);
  EXPECT_EQ(r->nearest_distance, 9);
  EXPECT_EQ(r.fade(), 40);
  EXPECT_EQ(Travelling(), 1u);
  EXPECT_EQ(Frame(r), 1u);  // 76
  EXPECT_EQ(Frame(r), 1u);  // 89
  EXPECT_EQ(Frame(r), 1u);  // 95
  EXPECT_EQ(Frame(r), 1u);  // 98
  EXPECT_EQ(Frame(r), 1u);  // 100: reached, fading
  EXPECT_EQ(r.shown_number(), 100);
  EXPECT_EQ(r->nearest_distance, 0);
  EXPECT_EQ(r.catch_distance(), 0);
  EXPECT_EQ(r.fade(), 24);
  EXPECT_EQ(Travelling(), 5u);  // a fading chip no longer counts
  EXPECT_EQ(Frame(r), 1u);
  EXPECT_EQ(Frame(r), 0u);
  EXPECT_EQ(r.fade(), 0);
  // A faded chip draws nothing and ends.
  EXPECT_EQ(Frame(r), 0u);
  EXPECT_TRUE(sprites.empty());
}

TEST_F(ChipNumberTest, AChipNearItsCornerIsNotTravelling) {
  const EffectRecord r = Chip(0, 100);
  r->x = 10 * kU;
  r->y = 270 * kU;  // 10 + 10 / 2 = 15.0 from the corner
  EXPECT_EQ(Frame(r), 1u);
  EXPECT_EQ(Travelling(), 0u);
}

// ---- The chip's flight -----------------------------------------------------------

// The flight steps the chip's number each frame and takes the chip along
// with it: the chip's own position follows the number, so a chip that has
// come near its corner stops counting as travelling; it ends once the
// number has faded out.
TEST_F(ChipNumberTest, TheFlightCarriesTheChipWithItsNumberUntilItFades) {
  const EffectRecord r = Chip(0, 100, 40);
  r.display_x() = 10 * kU;
  r.display_y() = 272 * kU;
  r.display_vx() = 1 * kU;
  r.display_vy() = 1 * kU;
  const auto flight = [&] {
    sprites.clear();
    return Call<uint32_t>(sym::StepScoreChipFlight, r.address());
  };
  EXPECT_EQ(flight(), 1u);
  EXPECT_FALSE(sprites.empty());
  EXPECT_EQ(r.shown_number(), 51);
  EXPECT_EQ(r->x, 11 * kU);
  EXPECT_EQ(r->y, 273 * kU);
  EXPECT_EQ(Travelling(), 1u);  // measured from where the chip was caught
  EXPECT_EQ(flight(), 1u);
  EXPECT_EQ(r->x, 12 * kU);
  EXPECT_EQ(Travelling(), 1u);  // now 11.0 + 3.5 from the corner
  int frames = 2;
  while (frames < 20 && flight() != 0) ++frames;
  EXPECT_EQ(frames, 7);
  EXPECT_EQ(r.fade(), 0);
  EXPECT_EQ(flight(), 0u);
  EXPECT_TRUE(sprites.empty());
}

class ChipFlightBuildTest : public EffectManagerTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ChipFlightBuildTest() : EffectManagerTest(*GetParam()) {}
};

// Only the library whose chip start installs the flight carries it.
TEST_P(ChipFlightBuildTest, OnlyTheChipStartsLibraryCarriesTheFlight) {
  EXPECT_EQ(ThisImage().RoutineOf(sym::StepScoreChipFlight) != nullptr, GetParam() == &kSelaNormalBuild);
}

INSTANTIATE_TEST_SUITE_P(Libraries, ChipFlightBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace common_item_chips_test
}  // namespace
}  // namespace orvane::module
