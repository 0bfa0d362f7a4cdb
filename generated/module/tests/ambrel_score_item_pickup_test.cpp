// The third character's score item pick-up: the sound, the tally and score
// by the mode copied at set-up, the mode-0 multiplier, the value the pop-up
// shows, the pop-up start and its refusal; and a touch without a player
// record, which gets the sound and no award.

#include <gtest/gtest.h>

#include <vector>

#include "generated/module/effects/score_items.h"
#include "generated/module/tests/effect_manager_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kCounterC = 1234;  // the player's item value
constexpr int32_t kCounterA = 777;   // the player's item total
constexpr int32_t kOwnValue = 500;

class AmbrelScoreItemPickUpTest : public EffectManagerTest {
 protected:
  AmbrelScoreItemPickUpTest() : EffectManagerTest(kAmbrelRuzareraBuild) {
    for (const CodeSymbol s : {sym::AddScore, sym::PushSoundCommandB, sym::AddKindCountsA, sym::AddKindCountsB,
                               sym::AddKindCountsC}) {
      RegisterRoutine(ThisImage(), s);
    }
    RegisterRoutine(ThisImage(), sym::StartCollectPhase, [this](PPCContext& ctx, uint8_t*) {
      phases_.push_back(static_cast<int32_t>(ctx.r4));
      ctx.r3 = phase_refused_ ? 0 : 1;
    });
    Player(0).item_value() = kCounterC;
    Player(0).item_total() = kCounterA;
  }

  EffectRecord Item(uint32_t mode, int32_t category, int32_t early = 0, int32_t sprite_set = 0) {
    const EffectRecord r = Record(0);
    r->in_use = 1;
    r.game_block() = stage_;
    r.sprite_entry() = NewHitEntry();
    r->kind = category;
    r->value = kOwnValue;
    r.mode_copy() = static_cast<int32_t>(mode);
    r.early_countdown() = early;
    r.second_countdown() = sprite_set;
    return r;
  }
  uint32_t Touch(const EffectRecord& r, uint32_t player) {
    const uint32_t report = Alloc(32);
    Poke<uint32_t>(report + 8, player);
    return Call<uint32_t>(sym::CollectItem, report, 0u, r.address());
  }
  std::vector<uint32_t> Args(CodeSymbol symbol, size_t count) {
    std::vector<uint32_t> all;
    for (const auto& call : CallsOf(symbol)) {
      for (size_t i = 0; i < count; ++i) all.push_back(static_cast<uint32_t>(call.r[i]));
    }
    return all;
  }

  std::vector<int32_t> phases_;
  bool phase_refused_ = false;
};

TEST_F(AmbrelScoreItemPickUpTest, TallyScoreAndPopUpByMode) {
  struct Case {
    uint32_t mode;
    int32_t category, early, sprite_set;
    bool bonus;  // the player block's flag word +372
    CodeSymbol tally;
    uint32_t counted_category, points;
    int32_t shown, phase;
  };
  const uint32_t p = Player(0).address();
  for (const Case& k : {
           // Mode 0: counter C times 1, 2, 4 or 8; the pop-up shows counter A.
           Case{0, 2, 0, 0, false, sym::AddKindCountsB, 2, kCounterC, kCounterA, -1},
           Case{0, 3, 0, 0, true, sym::AddKindCountsB, 3, 2 * kCounterC, kCounterA, -1},
           Case{0, 1, 1, 0, false, sym::AddKindCountsB, 1, 2 * kCounterC, kCounterA, -1},
           Case{0, 1, 1, 0, true, sym::AddKindCountsB, 1, 4 * kCounterC, kCounterA, -1},
           Case{0, 1, 0, 1, false, sym::AddKindCountsB, 1, 4 * kCounterC, kCounterA, -1},
           Case{0, 1, 1, 1, true, sym::AddKindCountsB, 1, 8 * kCounterC, kCounterA, -1},
           // A category above 3 counts as 0 and scores a tenth (unsigned).
           Case{0, 5, 0, 0, false, sym::AddKindCountsB, 0, kCounterC / 10, kCounterA, -1},
           Case{0, -1, 0, 0, false, sym::AddKindCountsB, 0, kCounterC / 10, kCounterA, -1},
           // Modes 1 and 2: the item's own value; the pop-up shows counter C.
           Case{1, 2, 1, 1, true, sym::AddKindCountsC, 2, kOwnValue, kCounterC, -2},
           Case{2, 7, 0, 0, false, sym::AddKindCountsA, 7, kOwnValue, kCounterC, -2},
       }) {
    ClearCalls();
    phases_.clear();
    SetWord(sym::SoundCooldownWord, 0);
    Stage().pickup_bonus_word() = k.bonus ? 1 : 0;
    const EffectRecord r = Item(k.mode, k.category, k.early, k.sprite_set);
    const std::string at = std::to_string(k.mode) + "/" + std::to_string(k.category);
    EXPECT_EQ(Touch(r, p), 0u) << at;
    EXPECT_EQ(r.player().get(), p) << at;
    EXPECT_EQ(Args(sym::PushSoundCommandB, 4), (std::vector<uint32_t>{6, 111, 24, 16})) << at;
    EXPECT_EQ(Args(k.tally, 4), (std::vector<uint32_t>{p, k.counted_category, static_cast<uint32_t>(k.early),
                                                      static_cast<uint32_t>(k.sprite_set)}))
        << at;
    EXPECT_EQ(Args(sym::AddScore, 2), (std::vector<uint32_t>{p, k.points})) << at;
    EXPECT_EQ(r->kind.get(), static_cast<int32_t>(k.counted_category)) << at;
    EXPECT_EQ(r->value.get(), k.shown) << at;
    EXPECT_EQ(phases_, std::vector<int32_t>{k.phase}) << at;
    EXPECT_EQ(r->in_use.get(), 1) << at;
  }
}

TEST_F(AmbrelScoreItemPickUpTest, AModeAbove2DoesNothingAfterTheSound) {
  const EffectRecord r = Item(3, 1);
  EXPECT_EQ(Touch(r, Player(0).address()), 0u);
  EXPECT_EQ(CallsOf(sym::PushSoundCommandB).size(), 1u);
  EXPECT_TRUE(CallsOf(sym::AddScore).empty());
  EXPECT_TRUE(phases_.empty());
  EXPECT_EQ(r->value.get(), kOwnValue);
}

TEST_F(AmbrelScoreItemPickUpTest, ARefusedPopUpRemovesTheItem) {
  phase_refused_ = true;
  const EffectRecord r = Item(1, 1);
  Touch(r, Player(0).address());
  EXPECT_EQ(CallsOf(sym::AddScore).size(), 1u);
  EXPECT_EQ(r->in_use.get(), -1);
}

TEST_F(AmbrelScoreItemPickUpTest, TheSoundWaitsForItsCooldownAndTheAwardDoesNot) {
  SetWord(sym::SoundCooldownWord, 2);
  const EffectRecord r = Item(1, 1);
  Touch(r, Player(0).address());
  EXPECT_TRUE(CallsOf(sym::PushSoundCommandB).empty());
  EXPECT_EQ(CallsOf(sym::AddScore).size(), 1u);
  EXPECT_EQ(WordAt(sym::SoundCooldownWord), 2u);
}

// A toucher without a player record: the sound plays, nothing is tallied or
// scored, and the pop-up starts with 0 to show (it ends on its first frame).
TEST_F(AmbrelScoreItemPickUpTest, AToucherWithoutAPlayerRecordGetsTheSoundAndNoAward) {
  for (const uint32_t mode : {0u, 1u, 2u}) {
    ClearCalls();
    phases_.clear();
    SetWord(sym::SoundCooldownWord, 0);
    const EffectRecord r = Item(mode, 2);
    EXPECT_EQ(Touch(r, 0), 0u) << mode;
    EXPECT_EQ(CallsOf(sym::PushSoundCommandB).size(), 1u) << mode;
    for (const CodeSymbol s : {sym::AddScore, sym::AddKindCountsA, sym::AddKindCountsB, sym::AddKindCountsC}) {
      EXPECT_TRUE(CallsOf(s).empty()) << mode;
    }
    EXPECT_EQ(r->value.get(), 0) << mode;
    EXPECT_EQ(phases_.size(), 1u) << mode;
  }
}

}  // namespace
}  // namespace orvane::module
