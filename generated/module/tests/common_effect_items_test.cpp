// Tests of the launched score items' first frame in the common build and the
// third character's modules: the values by library, kind, owner and game
// mode, the random launch and layer, and a start with the sprite list full.
#include <gtest/gtest.h>

#include <cstdint>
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

}  // namespace
}  // namespace orvane::module
