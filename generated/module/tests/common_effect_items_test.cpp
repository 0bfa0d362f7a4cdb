// Tests of the launched score items' first frame in the common build and the
// third character's modules: the values by library, kind, owner and game
// mode, the random launch and layer, and a start with the sprite list full;
// and of the third and fourth characters' item hit routines: the drains'
// floors and growth, the pickups' tallies, points, shown numbers and
// collect phases by mode; and the third and fourth characters' counting
// numbers.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/effects/score_items.h"
#include "generated/module/tests/effect_manager_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kSeed = 0x2468ACE1;

uint32_t Step(uint32_t seed) { return seed * 1103515245u + 12345u; }

class LaunchedItemTest : public EffectManagerTest {
 protected:
  explicit LaunchedItemTest(const BuildDescriptor& build = kSelaNormalBuild) : EffectManagerTest(build) {
    SetWord(sym::RandomSeed, kSeed);
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& ctx, uint8_t*) {
      requests.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4)});
      if (list_full) {
        ctx.r3 = 0;
        return;
      }
      const uint32_t entry = Alloc(40), box = Alloc(100);
      Poke<uint32_t>(entry + 28, box);
      Poke<uint32_t>(box + 68, 0xBAD);  // a stale word the start clears
      ctx.r3 = entry;
    });
  }

  // A record as a spawn leaves it, for `player` (0: none), started by `init`.
  EffectRecord Start(CodeSymbol init, uint32_t player, uint32_t mode) {
    GameBlock(Addr(sym::PlayerBlock))->mode = mode;
    const EffectRecord r = Record(3);
    r.player() = player;
    r.layer() = 77;
    r.sprite_entry() = 0;
    EXPECT_EQ(Call<uint32_t>(init, r.address()), 1u);
    return r;
  }

  std::vector<std::vector<uint32_t>> requests;
  bool list_full = false;
};

// ---- Values by library, kind, owner and mode ---------------------------------

struct StartRow {
  const BuildDescriptor* build;
  bool kind_d, owned;
  uint32_t mode;
  int32_t value, cost, catch_distance, early, alpha, anim_reload;
  uint8_t sprite_set;
};

constexpr int32_t kUnset = 0x5A5A;

class LaunchedItemValuesTest : public LaunchedItemTest, public ::testing::WithParamInterface<StartRow> {
 protected:
  LaunchedItemValuesTest() : LaunchedItemTest(*GetParam().build) {}
};

TEST_P(LaunchedItemValuesTest, TheKindOwnerAndModeGiveTheItemsValues) {
  const StartRow& t = GetParam();
  Record(3).pickup_mode() = kUnset;
  const uint32_t player = t.owned ? Player(0).address() : 0;
  const EffectRecord r = Start(t.kind_d ? sym::InitItemKindD : sym::InitItemKindC, player, t.mode);
  EXPECT_EQ(r->value, t.value);
  EXPECT_EQ(r.pickup_mode(), t.cost);
  EXPECT_EQ(r.catch_distance(), t.catch_distance);
  EXPECT_EQ(r.early_countdown(), t.early);
  EXPECT_EQ(r.alpha(), t.alpha);
  EXPECT_EQ(r->anim_reload, t.anim_reload);
  EXPECT_EQ(r->anim_countdown, t.anim_reload);
  EXPECT_EQ(r.sprite_set(), t.sprite_set);
  EXPECT_EQ(r.mode_copy(), static_cast<int32_t>(t.mode));
  EXPECT_EQ(r.routine(), Addr(t.kind_d ? sym::UpdateItemKindD : sym::UpdateItemKindC));

  ASSERT_EQ(requests, (std::vector<std::vector<uint32_t>>{{1, 19}}));
  const gp<HitEntry> entry(r.sprite_entry());
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->context, r.address());
  EXPECT_EQ(entry->enabled, 1u);
  EXPECT_EQ(entry->handler, Addr(t.owned ? sym::CollectDrainItem : sym::CollectItem));
  const gp<HitShape> box(entry->first_shape);
  EXPECT_EQ(box->params.extent_right, 20);
  EXPECT_EQ(box->params.extent_left, 20);
  EXPECT_EQ(box->params.extent_down, 20);
  EXPECT_EQ(box->params.extent_up, 20);
  EXPECT_EQ(box->params.position, r.address() + 68);
  EXPECT_EQ(box->params.recorded_box[0], 0u);
}

// The common build's item and the third character's differ in the early
// frames, the alpha, the owned costs, the 5-point item's owned value and the
// loose catch distances; the sprite set and owned catch follow the mode.
INSTANTIATE_TEST_SUITE_P(
    ByLibrary, LaunchedItemValuesTest,
    ::testing::Values(StartRow{&kSelaNormalBuild, false, false, 0, 10, kUnset, 0x480000, 42, 144, 1, 38},
                      StartRow{&kSelaNormalBuild, false, false, 1, 10, kUnset, 0x519999, 42, 144, 1, 35},
                      StartRow{&kSelaNormalBuild, false, false, 2, 10, kUnset, 0x600000, 42, 144, 1, 36},
                      StartRow{&kSelaNormalBuild, false, false, 7, 10, kUnset, 0x519999, 42, 144, 1, 35},
                      StartRow{&kSelaNormalBuild, false, true, 0, 10, 15, 0xF00000, 42, 144, 1, 38},
                      StartRow{&kSelaNormalBuild, false, true, 2, 10, 15, 0x1180000, 42, 144, 1, 36},
                      StartRow{&kSelaNormalBuild, true, false, 0, 5, kUnset, 0x480000, 42, 144, 0, 38},
                      StartRow{&kSelaNormalBuild, true, true, 1, 1, 8, 0xF00000, 42, 144, 0, 35},
                      StartRow{&kAmbrelRuzareraBuild, false, false, 0, 10, kUnset, 0x780000, 48, 80, 1, 38},
                      StartRow{&kAmbrelRuzareraBuild, false, false, 1, 10, kUnset, 0x819999, 48, 80, 1, 35},
                      StartRow{&kAmbrelRuzareraBuild, false, false, 2, 10, kUnset, 0x900000, 48, 80, 1, 36},
                      StartRow{&kAmbrelRuzareraBuild, false, true, 2, 10, 30, 0x1180000, 48, 80, 1, 36},
                      StartRow{&kAmbrelNormalBuild, true, false, 0, 5, kUnset, 0x780000, 48, 64, 0, 38},
                      StartRow{&kAmbrelNormalBuild, true, true, 0, 5, 15, 0xF00000, 48, 64, 0, 38}));

// ---- The random launch and layer ----------------------------------------------

// Four steps of the random word: the speed, the heading (from the upper byte
// of the second number), the animation frame and the layer.
TEST_F(LaunchedItemTest, TheLaunchFrameAndLayerComeFromFourRandomSteps) {
  uint32_t seed = kSeed;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    uint32_t numbers[4];
    for (uint32_t& n : numbers) {
      seed = Step(seed);
      n = seed >> 16;
    }
    const EffectRecord r = Start(sym::InitItemKindC, 0, 0);
    const int32_t speed = static_cast<int32_t>(numbers[0] % 31) + 3;
    const int32_t heading = static_cast<int32_t>(numbers[1] / 256 % 64) + 224;
    EXPECT_EQ(r->speed, speed);
    EXPECT_EQ(r->heading, heading);
    EXPECT_EQ(r->vx, speed * SineAt(static_cast<uint32_t>(heading)));
    EXPECT_EQ(r->vy, speed * SineAt(static_cast<uint32_t>(heading) + 128));
    EXPECT_EQ(r->anim_frame, static_cast<int32_t>(numbers[2] & 15));
    EXPECT_EQ(r.layer(), (numbers[3] & 1) != 0 ? 140 : 125);
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  }
}

// ---- A full sprite list --------------------------------------------------------

// Without a sprite-list record nothing is written through one; the item is
// still given its values and falls with its update.
TEST_F(LaunchedItemTest, AFullSpriteListLeavesTheItemWithoutABoxButFalling) {
  list_full = true;
  for (const bool owned : {false, true}) {
    SCOPED_TRACE(owned);
    const EffectRecord r = Start(sym::InitItemKindD, owned ? Player(1).address() : 0, 2);
    EXPECT_EQ(r.sprite_entry(), 0u);
    EXPECT_EQ(r.routine(), Addr(sym::UpdateItemKindD));
    EXPECT_EQ(r->value, owned ? 1 : 5);
    EXPECT_EQ(r.catch_distance(), owned ? 0x1180000 : 0x600000);
    EXPECT_EQ(r.sprite_set(), 36);
    EXPECT_EQ(r->anim_reload, 0);
  }
}


// ---- The third and fourth characters' hit routines ------------------------------

class ItemHitTest : public EffectManagerTest {
 protected:
  explicit ItemHitTest(const BuildDescriptor& build) : EffectManagerTest(build) {
    for (uint32_t k = 0; k < 2; ++k) Player(k).game_block() = stage_;
    // The tallies raise the player's item value and total, so that the order
    // of counting and reading shows.
    for (const CodeSymbol tally :
         {sym::AddKindCountsA, sym::AddKindCountsB, sym::AddKindCountsC, sym::AddPickupCounters}) {
      RegisterRoutine(ThisImage(), tally, [](PPCContext& ctx, uint8_t*) {
        if (ctx.r3 == 0) return;
        const PlayerBlock p(static_cast<uint32_t>(ctx.r3));
        p.item_value() = p.item_value() + kValueStep;
        p.item_total() = p.item_total() + kTotalStep;
      });
    }
    RegisterRoutine(ThisImage(), sym::StartCollectPhase, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = phase_result; });
    for (const CodeSymbol neighbour : {sym::AddScore, sym::PushSoundCommandB}) RegisterRoutine(ThisImage(), neighbour);
  }

  static constexpr int32_t kValueStep = 7, kTotalStep = 70;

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

  uint32_t phase_result = 1;
};

struct DrainRow {
  const BuildDescriptor* build;
  uint32_t game_mode;
  int32_t mode_copy, value, cost, after;
  uint32_t points;  // the item's value is 10, its multiplier 7
};

class ItemDrainTest : public ItemHitTest, public ::testing::WithParamInterface<DrainRow> {
 protected:
  ItemDrainTest() : ItemHitTest(*GetParam().build) {}
};

TEST_P(ItemDrainTest, ScoresTakesTheCostAndEnds) {
  const DrainRow& t = GetParam();
  Stage()->mode = t.game_mode;
  const PlayerBlock p = Player(1);
  p.item_value() = t.value;
  const EffectRecord r = Item();
  r->value = 10;
  r.target_number() = 7;
  r.pickup_mode() = t.cost;
  if (GetParam().build->item_routines == ItemRoutineSet::kOwnCollect) r.mode_copy() = t.mode_copy;
  EXPECT_EQ(Hit(sym::CollectDrainItem, r, p.address()), 0u);
  EXPECT_EQ(Args(sym::AddScore, 2), (std::vector<uint32_t>{p.address(), t.points}));
  EXPECT_EQ(p.item_value(), t.after);
  EXPECT_EQ(r->value, t.after);
  EXPECT_EQ(r.player(), p.address());
  EXPECT_EQ(EntryActive(r), 0u);
  // The fourth character's drain flies off as a fading number (its own
  // tests are the score item fly-off's); the third character's vanishes.
  if (GetParam().build->item_routines == ItemRoutineSet::kOwnHits) {
    EXPECT_EQ(Args(sym::StartCollectPhase, 2), (std::vector<uint32_t>{r.address(), 1}));
    EXPECT_EQ(r->in_use, 1);
  } else {
    EXPECT_EQ(r->in_use, -1);
  }
  EXPECT_EQ(Args(sym::PushSoundCommandB, 4), (std::vector<uint32_t>{6, 112, 24, 17}));
  EXPECT_EQ(WordAt(sym::PickupSoundGuard), 3u);
}

// The third character's cost is taken once more for every 3,000 (mode copy
// 1) or 5,000 of the item value, down to 1 in modes other than 0; the
// fourth character's once, down to 1, for five points a multiplier.
INSTANTIATE_TEST_SUITE_P(
    ByLibrary, ItemDrainTest,
    ::testing::Values(DrainRow{&kAmbrelRuzareraBuild, 0, 1, 6500, 30, 6410, 70},
                      DrainRow{&kAmbrelRuzareraBuild, 0, 0, 6500, 30, 6440, 70},
                      DrainRow{&kAmbrelNormalBuild, 0, 2, 4999, 30, 4969, 70},
                      DrainRow{&kAmbrelNormalBuild, 0, 0, 20, 30, 0, 70},
                      DrainRow{&kAmbrelNormalBuild, 1, 0, 20, 30, 1, 70},
                      DrainRow{&kAmbrelNormalBuild, 2, 0, 10, 15, 1, 70},
                      DrainRow{&kVostikRuzareraBuild, 0, 0, 100, 16, 84, 35},
                      DrainRow{&kVostikRuzareraBuild, 0, 0, 10, 16, 1, 35},
                      DrainRow{&kVostikNormalBuild, 2, 0, 8, 8, 1, 35}));

struct PickupRow {
  const char* name;
  const BuildDescriptor* build;
  uint32_t mode;
  int32_t kind;
  int32_t sprite_set, early, bonus;  // the third character's multiplier words
  CodeSymbol tally;                  // nullptr symbol: no tally
  uint32_t tallied_kind;
  uint32_t points;  // with the item's value 10 and the player's value 100
  int32_t shown;
  int32_t phase;  // 0: none
};

class ItemPickupTest : public ItemHitTest, public ::testing::WithParamInterface<PickupRow> {
 protected:
  ItemPickupTest() : ItemHitTest(*GetParam().build) {}
};

TEST_P(ItemPickupTest, TalliesScoresAndStartsThePhaseByMode) {
  const PickupRow& t = GetParam();
  const bool third = t.build->item_routines == ItemRoutineSet::kOwnCollect;
  const PlayerBlock p = Player(0);
  p.item_value() = 100;
  p.item_total() = 1000;
  const EffectRecord r = Item();
  r->value = 10;
  r->kind = t.kind;
  r.early_countdown() = t.early;
  if (third) {
    r.mode_copy() = static_cast<int32_t>(t.mode);
    r.second_countdown() = t.sprite_set;
    Stage().pickup_bonus_word() = static_cast<uint32_t>(t.bonus);
  } else {
    Stage()->mode = t.mode;
  }
  EXPECT_EQ(Hit(sym::CollectItem, r, p.address()), 0u);
  EXPECT_EQ(r.player(), p.address());
  EXPECT_EQ(Args(sym::PushSoundCommandB, 4), (std::vector<uint32_t>{6, 111, 24, 16}));
  if (t.phase == 0) {
    EXPECT_TRUE(CallsOf(sym::AddScore).empty());
    EXPECT_TRUE(CallsOf(sym::StartCollectPhase).empty());
    return;
  }
  std::vector<uint32_t> tally = {p.address(), t.tallied_kind, static_cast<uint32_t>(t.early)};
  if (third) tally.push_back(static_cast<uint32_t>(t.sprite_set));
  EXPECT_EQ(Args(t.tally, tally.size()), tally);
  EXPECT_EQ(Args(sym::AddScore, 2), (std::vector<uint32_t>{p.address(), t.points}));
  EXPECT_EQ(r->value, t.shown);
  EXPECT_EQ(Args(sym::StartCollectPhase, 2), (std::vector<uint32_t>{r.address(), static_cast<uint32_t>(t.phase)}));
  EXPECT_EQ(r->in_use, 1);
}

// After a tally the player's value is 107 and total 1,070.
INSTANTIATE_TEST_SUITE_P(
    ByLibrary, ItemPickupTest,
    ::testing::Values(
        PickupRow{"third, mode 1", &kAmbrelRuzareraBuild, 1, 2, 0, 5, 0, sym::AddKindCountsC, 2, 10, 107, -2},
        PickupRow{"third, mode 2", &kAmbrelRuzareraBuild, 2, 5, 0, 0, 0, sym::AddKindCountsA, 5, 10, 107, -2},
        PickupRow{"third, mode 0 plain", &kAmbrelNormalBuild, 0, 3, 0, 0, 0, sym::AddKindCountsB, 3, 107, 1070, -1},
        PickupRow{"third, mode 0 early", &kAmbrelNormalBuild, 0, 3, 0, 4, 0, sym::AddKindCountsB, 3, 214, 1070, -1},
        PickupRow{"third, mode 0 bonus", &kAmbrelNormalBuild, 0, 3, 0, 0, 1, sym::AddKindCountsB, 3, 214, 1070, -1},
        PickupRow{"third, mode 0 early bonus", &kAmbrelNormalBuild, 0, 1, 0, 4, 1, sym::AddKindCountsB, 1, 428, 1070,
                  -1},
        PickupRow{"third, mode 0 set", &kAmbrelNormalBuild, 0, 1, 38, 4, 0, sym::AddKindCountsB, 1, 428, 1070, -1},
        PickupRow{"third, mode 0 set bonus", &kAmbrelNormalBuild, 0, 1, 38, 0, 1, sym::AddKindCountsB, 1, 856, 1070,
                  -1},
        PickupRow{"third, mode 0 kind 5 a tenth", &kAmbrelNormalBuild, 0, 5, 0, 0, 0, sym::AddKindCountsB, 0, 10,
                  1070, -1},
        PickupRow{"third, mode 3", &kAmbrelNormalBuild, 3, 1, 0, 0, 0, sym::AddKindCountsB, 0, 0, 0, 0},
        PickupRow{"fourth, mode 1", &kVostikRuzareraBuild, 1, 4, 0, 6, 0, sym::AddPickupCounters, 4, 10, 100, -2},
        PickupRow{"fourth, mode 0", &kVostikRuzareraBuild, 0, 4, 0, 6, 0, sym::AddKindCountsB, 4, 100, 100, -1},
        PickupRow{"fourth, mode 2", &kVostikNormalBuild, 2, 1, 0, 0, 0, sym::AddKindCountsA, 1, 100, 100, -1},
        PickupRow{"fourth, mode 4", &kVostikNormalBuild, 4, 1, 0, 0, 0, sym::AddKindCountsA, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<PickupRow>& info) {
      std::string name;
      for (const char* ch = info.param.name; *ch != 0; ++ch) {
        if (std::isalnum(static_cast<unsigned char>(*ch))) name += *ch;
      }
      return name;
    });

// A guard that refuses the phase has the item removed; a touch without a
// player reads the player's words as 0.
TEST_P(ItemPickupTest, ARefusedPhaseRemovesTheItem) {
  if (GetParam().phase == 0) return;
  phase_result = 0;
  const EffectRecord r = Item();
  r->value = 10;
  if (GetParam().build->item_routines == ItemRoutineSet::kOwnCollect) {
    r.mode_copy() = static_cast<int32_t>(GetParam().mode);
  } else {
    Stage()->mode = GetParam().mode;
  }
  Hit(sym::CollectItem, r, 0);
  EXPECT_EQ(r->in_use, -1);
  EXPECT_EQ(r.player(), 0u);
}

// ---- The fourth character's counting number --------------------------------------

class CountingNumberTest : public EffectManagerTest {
 protected:
  explicit CountingNumberTest(const BuildDescriptor& build) : EffectManagerTest(build) {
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
  EffectRecord Number(int32_t target, int32_t fade) {
    const EffectRecord r = Record(4);
    r.fade() = fade;
    r.shown_number() = 0;
    r.target_number() = target;
    r.display_x() = 50 * kU;
    r.display_y() = 90 * kU;
    r.display_vx() = 2 * kU;
    r.display_vy() = -3 * kU;
    return r;
  }
  uint32_t Frame(const EffectRecord& r) {
    sprites.clear();
    return Call<uint32_t>(sym::UpdatePickupNumberB, r.address());
  }
  std::vector<Sprite> sprites;
};

class FourthNumberTest : public CountingNumberTest {
 protected:
  FourthNumberTest() : CountingNumberTest(kVostikRuzareraBuild) {}
};

// The number counts by a third of the distance left and one more, drawn at
// the place before the frame's move with the prefix 3.0 above it.
TEST_F(FourthNumberTest, TheNumberCountsDrawsAndMovesEachFrame) {
  const EffectRecord r = Number(1234, 200);
  EXPECT_EQ(Frame(r), 1u);
  EXPECT_EQ(r.shown_number(), 412);
  EXPECT_EQ(r.display_x(), 52 * kU);
  EXPECT_EQ(r.display_y(), 87 * kU);
  ASSERT_EQ(sprites.size(), 4u);
  const uint32_t ids[] = {1742, 1716, 1713, 1714};
  const int32_t xs[] = {50 * kU, 60 * kU, 68 * kU, 76 * kU};
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(sprites[k].id, ids[k]);
    EXPECT_EQ(sprites[k].x, xs[k]);
    EXPECT_EQ(sprites[k].y, k == 0 ? 87 * kU : 90 * kU);
    EXPECT_EQ(sprites[k].layer, 154u);
    EXPECT_EQ(Peek<uint32_t>(sprites[k].command + 48), 0x848484u);  // 200 / 2 + 32
  }
  // Above 999 the wider digits.
  for (int frame = 0; frame < 4; ++frame) Frame(r);
  EXPECT_GT(r.shown_number(), 999);
  ASSERT_FALSE(sprites.empty());
  EXPECT_EQ(sprites[1].id, 1722u + static_cast<uint32_t>(r.shown_number() / 1000));
  EXPECT_EQ(sprites[1].x - sprites[0].x, 11 * kU);
}

// Once reached, the number fades by 16 a frame and ends at 0; a faded
// number stays without drawing, and nothing to show ends it at once.
TEST_F(FourthNumberTest, TheReachedNumberFadesOutAndANumberOfZeroEnds) {
  const EffectRecord r = Number(5, 40);
  EXPECT_EQ(Frame(r), 1u);
  EXPECT_EQ(r.shown_number(), 2);
  EXPECT_EQ(Frame(r), 1u);
  EXPECT_EQ(Frame(r), 1u);  // 5: the fade starts
  EXPECT_EQ(r.fade(), 24);
  EXPECT_EQ(Frame(r), 1u);
  EXPECT_EQ(Frame(r), 0u);
  EXPECT_EQ(r.fade(), 0);
  EXPECT_EQ(Frame(r), 1u);
  EXPECT_TRUE(sprites.empty());

  const EffectRecord zero = Number(0, 100);
  EXPECT_EQ(Frame(zero), 0u);
  EXPECT_TRUE(sprites.empty());
  EXPECT_EQ(zero.display_x(), 52 * kU);
}

// ---- The third character's counting number -----------------------------------------

class ThirdNumberTest : public CountingNumberTest {
 protected:
  ThirdNumberTest() : CountingNumberTest(kAmbrelRuzareraBuild) {}
  // A number whose item is far from its corner (0, 280.0).
  EffectRecord FarNumber(int32_t target, int32_t fade) {
    const EffectRecord r = Number(target, fade);
    r.corner_x() = 0;
    r->x = 100 * kU;
    r->y = 100 * kU;
    r->nearest_distance = 9;
    r.catch_distance() = 9;
    return r;
  }
  uint32_t Travelling() { return WordAt(sym::FrameTallies, 4); }
};

TEST_F(ThirdNumberTest, TheNumberCountsByHalvesAndDrawsItsPrefixAndDigits) {
  const EffectRecord r = FarNumber(100, 200);
  EXPECT_EQ(Frame(r), 1u);
  EXPECT_EQ(r.shown_number(), 51);
  EXPECT_EQ(r->nearest_distance, 9);
  EXPECT_EQ(Manager().popup_draw_count(), 1);
  EXPECT_EQ(Travelling(), 1u);
  EXPECT_EQ(r.display_x(), 52 * kU);
  ASSERT_EQ(sprites.size(), 3u);
  const uint32_t ids[] = {1758, 1719, 1715};
  const int32_t xs[] = {50 * kU, 60 * kU, 68 * kU};
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(sprites[k].id, ids[k]);
    EXPECT_EQ(sprites[k].x, xs[k]);
    EXPECT_EQ(sprites[k].y, k == 0 ? 87 * kU : 90 * kU);
    EXPECT_EQ(Peek<uint32_t>(sprites[k].command + 48), 0x848484u);
    EXPECT_EQ(Peek<uint32_t>(sprites[k].command), 0x0223C800u) << "the fade level 200 in the blend";
  }
  // Reaching the number clears the two banner words, and the fade begins.
  EXPECT_EQ(Frame(r), 1u);  // 76
  EXPECT_EQ(Frame(r), 1u);  // 89
  for (int frame = 0; frame < 4; ++frame) Frame(r);
  EXPECT_EQ(r.shown_number(), 100);
  EXPECT_EQ(r->nearest_distance, 0);
  EXPECT_EQ(r.catch_distance(), 0);
  EXPECT_LT(r.fade(), 200);
  ASSERT_EQ(sprites.size(), 4u);
  EXPECT_EQ(sprites[1].id, 1715u);  // "100" in the small digits

  // Above 999 the wider digits, 11.0 after the prefix.
  const EffectRecord wide = FarNumber(2500, 200);
  wide.shown_number() = 2499;
  Frame(wide);
  ASSERT_EQ(sprites.size(), 5u);
  EXPECT_EQ(sprites[1].id, 1726u);
  EXPECT_EQ(sprites[1].x - sprites[0].x, 11 * kU);
  EXPECT_EQ(sprites[2].x - sprites[1].x, 12 * kU);
}

// At 30,000 a cycling banner stands in for the digits, and the fade waits
// 16 frames.
TEST_F(ThirdNumberTest, ThirtyThousandShowsTheBannerAndWaitsBeforeFading) {
  const EffectRecord r = FarNumber(30000, 64);
  r.shown_number() = 29999;
  EXPECT_EQ(Frame(r), 1u);
  EXPECT_EQ(r.shown_number(), 30000);
  ASSERT_EQ(sprites.size(), 6u);
  EXPECT_EQ(sprites[0].id, 1751u);
  EXPECT_EQ(sprites[0].y, 87 * kU);
  EXPECT_EQ(sprites[1].id, 1743u);
  EXPECT_EQ(sprites[1].x, 66 * kU);
  for (size_t k = 2; k < 6; ++k) {
    EXPECT_EQ(sprites[k].id, 1735u);
    EXPECT_EQ(sprites[k].x, (50 + 16 * static_cast<int32_t>(k)) * kU);
  }
  EXPECT_EQ(r.fade(), 64);
  for (int frame = 1; frame < 15; ++frame) Frame(r);
  EXPECT_EQ(r.fade(), 64);
  EXPECT_EQ(sprites[0].id, 1750u + 15 % 8);
  EXPECT_EQ(Frame(r), 1u);
  EXPECT_EQ(r.fade(), 48);
}

// Beyond the frame's pop-up limit the number counts and fades but neither
// draws nor moves; near its corner it ends.
TEST_F(ThirdNumberTest, BeyondTheLimitItOnlyCountsAndNearTheCornerItEnds) {
  const EffectRecord r = FarNumber(4, 40);
  Manager().popup_draw_count() = 449;
  EXPECT_EQ(Frame(r), 1u);
  EXPECT_TRUE(sprites.empty());
  EXPECT_EQ(r.display_x(), 50 * kU);
  EXPECT_EQ(r.shown_number(), 3);

  const EffectRecord near = Number(4, 40);
  Manager().popup_draw_count() = 0;
  near.corner_x() = 8 * kU;
  near->x = 20 * kU;
  near->y = 270 * kU;
  EXPECT_EQ(Frame(near), 0u);
  EXPECT_EQ(sprites.size(), 2u);
  EXPECT_EQ(near.fade(), 40);

  // Faded out already: it stays, counted among the frame's pop-ups, but
  // neither counts on nor draws.
  const EffectRecord dark = FarNumber(100, 0);
  sprites.clear();
  Manager().popup_draw_count() = 0;
  EXPECT_EQ(Frame(dark), 1u);
  EXPECT_EQ(Manager().popup_draw_count(), 1);
  EXPECT_EQ(dark.shown_number(), 0);
  EXPECT_TRUE(sprites.empty());
}

}  // namespace
}  // namespace orvane::module
