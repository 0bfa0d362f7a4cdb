// The score items' player targeting and accessors, their hit routines and
// collect phase, and the pickup number displays.
#include "generated/module/effects/score_items.h"

#include <gtest/gtest.h>

#include <vector>

#include "generated/module/screens/status_overlay.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/tests/effect_manager_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kU = 0x10000;

class ScoreItemTest : public EffectManagerTest {
 protected:
  explicit ScoreItemTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EffectManagerTest(build) {
    for (uint32_t k = 0; k < 2; ++k) {
      const PlayerBlock p = Player(k);
      Poke<uint8_t>(p.address(), 1);
      Poke<int8_t>(p.address() + 1, static_cast<int8_t>(k));
      p.game_block() = stage_;
    }
    // The players' iterator calls the routine for the players accepted.
    RegisterRoutine(ThisImage(), sym::RunCallbackSlotD, [this](PPCContext& ctx, uint8_t*) {
      const GameBlock stage(static_cast<uint32_t>(ctx.r3));
      const uint32_t routine = static_cast<uint32_t>(ctx.r4), argument = static_cast<uint32_t>(ctx.r5);
      uint32_t ran = 0;
      for (uint32_t k = 0; k < 2; ++k) {
        if (!accepted[k]) continue;
        GuestContext g = Guest();
        g.Call(routine, stage.player(k).address(), argument);
        ran = 1;
      }
      ctx.r3 = ran;
    });
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t command = NewDrawCommand();
      sprites.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                         static_cast<uint32_t>(ctx.r6), command});
      ctx.r3 = command;
    });
    // The tallies raise the player's item value and total, so that the
    // order of counting and reading shows.
    for (const CodeSymbol tally : {sym::AddKindCountsA, sym::AddKindCountsB, sym::AddKindCountsC}) {
      RegisterRoutine(ThisImage(), tally, [](PPCContext& ctx, uint8_t*) {
        if (ctx.r3 == 0) return;
        const PlayerBlock p(static_cast<uint32_t>(ctx.r3));
        p.item_value() = p.item_value() + kValueStep;
        p.item_total() = p.item_total() + kTotalStep;
        ctx.r3 = 1;
      });
    }
    for (const CodeSymbol neighbour : {sym::AddScore, sym::PushSoundCommandB}) RegisterRoutine(ThisImage(), neighbour);
  }

  static constexpr int32_t kValueStep = 7, kTotalStep = 70;

  // Record k as an item of the game block with an enabled hit entry.
  EffectRecord Item(uint32_t k = 0) {
    const EffectRecord r = Record(k);
    r->in_use = 1;
    r.game_block() = stage_;
    r.sprite_entry() = NewHitEntry();
    r.target_player() = -1;
    return r;
  }
  uint32_t EntryActive(const EffectRecord& r) { return Peek<uint32_t>(r.sprite_entry() + 8); }
  // A hit report of a touch by `player`.
  uint32_t Touch(uint32_t player) {
    const uint32_t report = Alloc(32);
    Poke<uint32_t>(report + 8, player);
    return report;
  }
  uint32_t Collect(const EffectRecord& r, uint32_t player) {
    return Call<uint32_t>(sym::CollectItem, Touch(player), 0u, r.address());
  }
  std::vector<uint32_t> Args(CodeSymbol symbol, size_t count) {
    std::vector<uint32_t> all;
    for (const auto& call : CallsOf(symbol)) {
      for (size_t i = 0; i < count; ++i) all.push_back(static_cast<uint32_t>(call.r[i]));
    }
    return all;
  }
  uint32_t Blended() { return WordAt(sym::FrameTallies, kFlaggedSpriteTally); }
  uint32_t Header(size_t i) { return Peek<uint32_t>(sprites.at(i).command); }
  uint32_t Colour(size_t i) { return Peek<uint32_t>(sprites.at(i).command + 48); }

  struct Drawn {
    uint32_t id;
    int32_t x, y;
    uint32_t layer, command;
  };
  std::vector<Drawn> sprites;
  bool accepted[2] = {true, true};
};

// ---- Targeting
// ----------------------------------------------------------------------

struct NearerCase {
  const char* name;
  bool second_test;        // PickNearerPlayerB
  int32_t x0, y0, x1, y1;  // the players' target points (pixels)
  bool forced0, forced1;
  bool accept0, accept1;
  int32_t target;    // -1: none
  int32_t distance;  // 16.16
};

class NearerPlayerTest : public ScoreItemTest, public ::testing::WithParamInterface<NearerCase> {};

TEST_P(NearerPlayerTest, KeepsTheNearestAcceptedPlayer) {
  const NearerCase& t = GetParam();
  const EffectRecord r = Item();
  r->x = 100 * kU;
  r->y = 100 * kU;
  const int32_t points[2][2] = {{t.x0, t.y0}, {t.x1, t.y1}};
  const bool forced[2] = {t.forced0, t.forced1};
  for (uint32_t k = 0; k < 2; ++k) {
    ItemTarget& target = Manager().item_target(k);
    target.player = Player(k).address();
    target.x = points[k][0] * kU;
    target.y = points[k][1] * kU;
    target.forced_distance = forced[k] ? 1 : 0;
    target.number = static_cast<int32_t>(k);
  }
  accepted[0] = t.accept0;
  accepted[1] = t.accept1;
  GuestContext g = c();
  const uint32_t ran = SearchNearestPlayer(g, r, t.second_test ? sym::PickNearerPlayerB : sym::PickNearerPlayerA);
  EXPECT_EQ(ran, t.accept0 || t.accept1 ? 1u : 0u);
  EXPECT_EQ(r.target_player().get(), t.target);
  EXPECT_EQ(r->nearest_distance.get(), t.distance);
}

INSTANTIATE_TEST_SUITE_P(
    Searches, NearerPlayerTest,
    ::testing::Values(
        // max(30, 41) + 30 / 2 against max(60, 0) + 0
        NearerCase{"SecondNearer", false, 160, 100, 130, 59, false, false, true, true, 1, 56 * kU},
        NearerCase{"TieKeepsFirst", false, 140, 100, 100, 60, false, false, true, true, 0, 40 * kU},
        NearerCase{"HalfOfTheSmaller", false, 103, 99, 200, 200, false, false, true, true, 0, 3 * kU + kU / 2},
        NearerCase{"ForcedCountsAs24", false, 300, 300, 130, 100, true, false, true, true, 0, 24 * kU},
        NearerCase{"ForcedNeverChosenBySecondTest", true, 100, 100, 300, 300, true, false, true, true, 1, 300 * kU},
        NearerCase{"BothForcedSecondTest", true, 100, 100, 100, 100, true, true, true, true, -1, 320 * kU},
        NearerCase{"FarAwayIsNoTarget", false, 500, 500, 500, 500, false, false, true, true, -1, 320 * kU},
        NearerCase{"OnlyAcceptedCount", false, 101, 101, 150, 100, false, false, false, true, 1, 50 * kU},
        NearerCase{"NoneAccepted", false, 101, 101, 150, 100, false, false, false, false, -1, 320 * kU}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScoreItemTest, AimWithoutTargetExaminesNoPlayer) {
  const EffectRecord r = Item();
  SetWord(sym::PlayerSlotTable, 0x1234, 0);
  EXPECT_EQ(Call<uint32_t>(sym::AimItemAtTargetPlayer, r.address(), 5 * kU, 6 * kU), 256u);
  EXPECT_TRUE(CallsOf(sym::RunCallbackSlotD).empty());
  EXPECT_TRUE(angle_calls.empty());
  EXPECT_EQ(WordAt(sym::PlayerSlotTable, 0), 0x1234u);
}

TEST_F(ScoreItemTest, AimIsAtTheTargetNumbersSlotAndKeepsItsLowHalf) {
  const EffectRecord r = Item();
  Player(0).x() = 10 * kU;
  Player(0).y() = 20 * kU;
  Player(1).x() = 30 * kU;
  Player(1).y() = 40 * kU;
  angle = 0x12340123;
  r.target_player() = 1;
  EXPECT_EQ(Call<uint32_t>(sym::AimItemAtTargetPlayer, r.address(), 5 * kU, 6 * kU), 0x123u);
  EXPECT_EQ(WordAt(sym::PlayerSlotTable, 0), Player(0).address());
  EXPECT_EQ(WordAt(sym::PlayerSlotTable, 1), Player(1).address());
  ASSERT_EQ(angle_calls.size(), 1u);
  EXPECT_EQ(angle_calls[0], (std::vector<int32_t>{30 * kU, 40 * kU, 5 * kU, 6 * kU}));

  // Any target number but 0 takes the second slot.
  r.target_player() = 7;
  Call<uint32_t>(sym::AimItemAtTargetPlayer, r.address(), 0, 0);
  EXPECT_EQ(angle_calls.back()[0], 30 * kU);
}

TEST_F(ScoreItemTest, AimWithNobodyAcceptedUsesTheSlotLeftBefore) {
  const EffectRecord r = Item();
  r.target_player() = 0;
  accepted[0] = accepted[1] = false;
  // Never written: no angle.
  EXPECT_EQ(Call<uint32_t>(sym::AimItemAtTargetPlayer, r.address(), 0, 0), 256u);
  EXPECT_TRUE(angle_calls.empty());
  // Written by an earlier aim: still aims at that player.
  accepted[0] = true;
  Call<uint32_t>(sym::AimItemAtTargetPlayer, r.address(), 0, 0);
  accepted[0] = false;
  Player(0).x() = 77 * kU;
  angle = 40;
  EXPECT_EQ(Call<uint32_t>(sym::AimItemAtTargetPlayer, r.address(), 0, 0), 40u);
  EXPECT_EQ(angle_calls.back()[0], 77 * kU);
}

// ---- Accessors
// ----------------------------------------------------------------------

TEST_F(ScoreItemTest, AccessorsWriteTheirWordsAndRefuseNoRecord) {
  const EffectRecord r = Item();
  SetWord(sym::EffectRoutineTable, 0xABCD, 2);
  EXPECT_EQ(Call<uint32_t>(sym::GetEffectKindRoutine, 2u), 0xABCDu);
  EXPECT_EQ(Call<uint32_t>(sym::SetEffectRoutine, r.address(), 0x5555u), 1u);
  EXPECT_EQ(r.routine().get(), 0x5555u);
  EXPECT_EQ(Call<uint32_t>(sym::SetEffectWord176, r.address(), 0x6666u), 1u);
  EXPECT_EQ(r.offset_pair().get(), 0x6666u);
  EXPECT_EQ(Call<uint32_t>(sym::SetEffectWord16, r.address(), 3u), 1u);
  EXPECT_EQ(r->shift_index.get(), 3u);
  // Without a record nothing is written (a write would land in the null
  // page).
  EXPECT_EQ(Call<uint32_t>(sym::SetEffectWord176, 0u, 1u), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::SetEffectWord16, 0u, 1u), 0u);
}

// ---- Pickups
// ----------------------------------------------------------------------

struct PickupCase {
  const char* name;
  uint32_t game_mode;
  int32_t early;                 // the early-pickup countdown
  const CodeSymbol* tally;       // null: nothing counted
  std::vector<uint32_t> points;  // the scores, in order
  int32_t value_after;           // the item's value word afterwards
  const CodeSymbol* display;     // null: no phase
  int32_t guard;
  bool event;
};

constexpr int32_t kItemValue = 100, kItemTotal = 1000, kOwnValue = 200;

const PickupCase kPickups[] = {
    {"ModeZero", 0, 0, &sym::AddKindCountsB, {107}, 1070, &sym::UpdatePickupNumberB, 3, false},
    {"ModeZeroEarly", 0, 5, &sym::AddKindCountsB, {107, 107}, 1070, &sym::UpdatePickupNumberB, 3, true},
    {"ModeOne", 1, 0, &sym::AddKindCountsC, {200}, 107, &sym::UpdatePickupNumberA, 1, false},
    {"ModeOneEarly", 1, 5, &sym::AddKindCountsC, {200}, 107, &sym::UpdatePickupNumberA, 1, true},
    {"ModeTwo", 2, 0, &sym::AddKindCountsA, {107}, 1070, &sym::UpdatePickupNumberB, 3, false},
    {"ModeTwoEarly", 2, 5, &sym::AddKindCountsA, {107, 107}, 1070, &sym::UpdatePickupNumberB, 3, true},
    {"OtherMode", 3, 0, nullptr, {}, kOwnValue, nullptr, 0, false},
};

class PickupModeTest : public ScoreItemTest, public ::testing::WithParamInterface<PickupCase> {};

TEST_P(PickupModeTest, CountsScoresAndStartsTheModesPhase) {
  const PickupCase& t = GetParam();
  // Event 24 is raised at once (no key), with the events enabled.
  SetWord(sym::OneShotEnabled, 1);
  SetWord(sym::OneShotCount, 25);
  Stage()->mode = t.game_mode;
  const PlayerBlock p = Player(0);
  p.item_value() = kItemValue;
  p.item_total() = kItemTotal;
  const EffectRecord r = Item();
  r->kind = 2;
  r->value = kOwnValue;
  r.early_countdown() = t.early;
  const uint32_t routine = r.routine();

  EXPECT_EQ(Collect(r, p.address()), 0u);
  EXPECT_EQ(r.player().get(), p.address());
  for (const CodeSymbol s : {sym::AddKindCountsA, sym::AddKindCountsB, sym::AddKindCountsC}) {
    const bool counted = t.tally != nullptr && Addr(*t.tally) == Addr(s);
    EXPECT_EQ(Args(s, 3), counted ? std::vector<uint32_t>({p.address(), 2u, static_cast<uint32_t>(t.early)})
                                  : std::vector<uint32_t>{});
  }
  std::vector<uint32_t> scores;
  for (const uint32_t points : t.points) scores.insert(scores.end(), {p.address(), points});
  EXPECT_EQ(Args(sym::AddScore, 2), scores);
  EXPECT_EQ(r->value.get(), t.value_after);
  EXPECT_EQ(Manager().collect_guard().get(), t.guard);
  EXPECT_EQ(r.routine().get(), t.display ? Addr(*t.display) : routine);
  // Only a phase switches the hit entry off.
  EXPECT_EQ(EntryActive(r), t.display ? 0u : 1u);
  EXPECT_EQ(r->in_use.get(), 1);
  EXPECT_EQ(signalled, t.event ? std::vector<uint32_t>{24} : std::vector<uint32_t>{});
}

INSTANTIATE_TEST_SUITE_P(Modes, PickupModeTest, ::testing::ValuesIn(kPickups),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScoreItemTest, EarlyPickupEventIsGuardedRaise) {
  Stage()->mode = 0;
  const EffectRecord r = Item();
  r.early_countdown() = 1;
  // Disabled, or too few events: nothing.
  SetWord(sym::OneShotEnabled, 0);
  SetWord(sym::OneShotCount, 25);
  Collect(r, Player(0).address());
  SetWord(sym::OneShotEnabled, 1);
  SetWord(sym::OneShotCount, 24);
  Collect(Item(1), Player(0).address());
  EXPECT_TRUE(signalled.empty());
  // With a key the event waits pending.
  SetWord(sym::OneShotCount, 25);
  SetWord(sym::OneShotKeys, 9, 48);
  const EffectRecord third = Item(2);
  third.early_countdown() = 1;
  Manager().collect_guard() = 0;
  Collect(third, Player(0).address());
  EXPECT_TRUE(signalled.empty());
  EXPECT_EQ(WordAt(sym::OneShotKeys, 49), 1u);
}

TEST_F(ScoreItemTest, SecondPickupInOneGuardPeriodCountsAndVanishes) {
  Stage()->mode = 0;
  const EffectRecord first = Item(0), second = Item(1);
  Collect(first, Player(0).address());
  Collect(second, Player(1).address());
  EXPECT_EQ(CallsOf(sym::AddKindCountsB).size(), 2u);
  EXPECT_EQ(CallsOf(sym::AddScore).size(), 2u);
  EXPECT_EQ(first.routine().get(), Addr(sym::UpdatePickupNumberB));
  EXPECT_EQ(first->in_use.get(), 1);
  EXPECT_EQ(second->in_use.get(), -1);
  EXPECT_EQ(EntryActive(second), 0u);
}

TEST_F(ScoreItemTest, PickupSoundPlaysOnlyWithBothGuardsClear) {
  struct {
    uint32_t cooldown, guard;
    bool plays;
  } const cases[] = {{0, 0, true}, {1, 0, false}, {0, 1, false}};
  Stage()->mode = 0;
  for (const auto& t : cases) {
    ClearCalls();
    SetWord(sym::SoundCooldownWord, t.cooldown);
    SetWord(sym::PickupSoundGuard, t.guard);
    Manager().collect_guard() = 0;
    Collect(Item(), Player(0).address());
    EXPECT_EQ(Args(sym::PushSoundCommandB, 4),
              t.plays ? std::vector<uint32_t>({6, 111, 24, 16}) : std::vector<uint32_t>{});
    EXPECT_EQ(WordAt(sym::SoundCooldownWord), t.plays ? 3u : t.cooldown);
  }
}

// A touch with no player record reads the player's words as 0 and writes
// none of them.
TEST_F(ScoreItemTest, TouchWithoutPlayerReadsZero) {
  const int32_t modes[] = {0, 1};
  for (const int32_t mode : modes) {
    Stage()->mode = static_cast<uint32_t>(mode);
    Manager().collect_guard() = 0;
    const EffectRecord r = Item();
    r->value = 55;
    EXPECT_EQ(Collect(r, 0), 0u);
    EXPECT_EQ(r->value.get(), 0);
    EXPECT_EQ(r.corner_x().get(), 0x80000);
  }
  const EffectRecord drain = Item(1);
  EXPECT_EQ(Call<uint32_t>(sym::CollectDrainItem, Touch(0), 0u, drain.address()), 0u);
  EXPECT_EQ(drain->in_use.get(), -1);
}

struct DrainCase {
  uint32_t game_mode;
  int32_t value, drain, after;
};

class DrainPickupTest : public ScoreItemTest, public ::testing::WithParamInterface<DrainCase> {};

TEST_P(DrainPickupTest, ScoresLowersTheValueAndVanishes) {
  const DrainCase& t = GetParam();
  Stage()->mode = t.game_mode;
  const PlayerBlock p = Player(1);
  p.item_value() = t.value;
  const EffectRecord r = Item();
  r->value = 10;
  r.target_number() = 7;  // the multiplier
  r.pickup_mode() = t.drain;
  EXPECT_EQ(Call<uint32_t>(sym::CollectDrainItem, Touch(p.address()), 0u, r.address()), 0u);
  EXPECT_EQ(Args(sym::AddScore, 2), (std::vector<uint32_t>{p.address(), 70}));
  EXPECT_EQ(p.item_value().get(), t.after);
  EXPECT_EQ(r->value.get(), t.after);
  EXPECT_EQ(r.player().get(), p.address());
  EXPECT_EQ(EntryActive(r), 0u);
  EXPECT_EQ(r->in_use.get(), -1);
  EXPECT_EQ(Args(sym::PushSoundCommandB, 4), (std::vector<uint32_t>{6, 112, 24, 17}));
  EXPECT_EQ(WordAt(sym::PickupSoundGuard), 3u);
}

INSTANTIATE_TEST_SUITE_P(Clamps, DrainPickupTest,
                         ::testing::Values(DrainCase{0, 100, 30, 70}, DrainCase{0, 20, 30, 0}, DrainCase{0, 30, 30, 0},
                                           DrainCase{1, 100, 15, 85}, DrainCase{1, 16, 15, 1}, DrainCase{1, 10, 15, 1},
                                           DrainCase{2, 5, 15, 0}));

TEST_F(ScoreItemTest, DrainSoundWaitsForItsGuard) {
  SetWord(sym::PickupSoundGuard, 2);
  Call<uint32_t>(sym::CollectDrainItem, Touch(Player(0).address()), 0u, Item().address());
  EXPECT_TRUE(CallsOf(sym::PushSoundCommandB).empty());
  EXPECT_EQ(WordAt(sym::PickupSoundGuard), 2u);
}

// An item that never got a hit entry is left without one: nothing is
// written through the missing entry.
TEST_F(ScoreItemTest, ItemWithoutEntryCollectsWithoutTouchingAnEntry) {
  Stage()->mode = 0;
  const EffectRecord r = Item();
  r.sprite_entry() = 0;
  Collect(r, Player(0).address());
  EXPECT_EQ(r.routine().get(), Addr(sym::UpdatePickupNumberB));
  const EffectRecord drain = Item(1);
  drain.sprite_entry() = 0;
  Call<uint32_t>(sym::CollectDrainItem, Touch(Player(0).address()), 0u, drain.address());
  EXPECT_EQ(drain->in_use.get(), -1);
  EXPECT_EQ(Call<uint32_t>(sym::StartCollectPhase, r.address(), 0), 0u);
}

// ---- The collect phase
// -----------------------------------------------------------------------

TEST_F(ScoreItemTest, NumberPhaseStartsAtTheItemTowardThePlayersCorner) {
  StatusOverlay::Of(c()).panel_offset() = -4 * kU;
  angle = 128 + 512;  // toward +x, with bits beyond the angle
  struct {
    uint32_t player;
    int32_t mode;
    int32_t corner;
    const CodeSymbol* display;
  } const cases[] = {{0, -1, 0x80000, &sym::UpdatePickupNumberB}, {1, -2, 0xB50000, &sym::UpdatePickupNumberA}};
  for (const auto& t : cases) {
    Manager().collect_guard() = 0;
    angle_calls.clear();
    const EffectRecord r = Item();
    r.player() = Player(t.player).address();
    r->x = 50 * kU;
    r->y = 60 * kU;
    r->value = 321;
    r.shown_number() = 9;
    EXPECT_EQ(Call<uint32_t>(sym::StartCollectPhase, r.address(), t.mode), 1u);
    EXPECT_EQ(r.pickup_mode().get(), t.mode);
    EXPECT_EQ(r.display_x().get(), 50 * kU);
    EXPECT_EQ(r.display_y().get(), 60 * kU);
    EXPECT_EQ(r.corner_x().get(), t.corner);
    EXPECT_EQ(angle_calls.at(0), (std::vector<int32_t>{t.corner, 258 * kU, 50 * kU, 60 * kU}));
    EXPECT_EQ(r.display_vx().get(), SineAt(128) * 24);
    EXPECT_EQ(r.display_vy().get(), SineAt(256) * 24);
    EXPECT_EQ(r.shown_number().get(), 0);
    EXPECT_EQ(r.target_number().get(), 321);
    EXPECT_EQ(r.layer().get(), 140);
    EXPECT_EQ(r->speed.get(), 56);
    EXPECT_EQ(r->anim_reload.get(), 1);
    EXPECT_EQ(r.fly_off().get(), 0);
    EXPECT_EQ(r.routine().get(), Addr(*t.display));
  }
}

struct FlyOffCase {
  int32_t mode;
  uint32_t player;
  int32_t x, y, alpha, heading, mirrored;
};

class FlyOffPhaseTest : public ScoreItemTest, public ::testing::WithParamInterface<FlyOffCase> {};

TEST_P(FlyOffPhaseTest, StartsAtTheModesPlace) {
  const FlyOffCase& t = GetParam();
  const EffectRecord r = Item();
  r.player() = Player(t.player).address();
  EXPECT_EQ(Call<uint32_t>(sym::StartCollectPhase, r.address(), t.mode), 1u);
  EXPECT_EQ(r->x.get(), t.x);
  EXPECT_EQ(r->y.get(), t.y);
  EXPECT_EQ(r.alpha().get(), t.alpha);
  EXPECT_EQ(r->heading.get(), t.heading);
  EXPECT_EQ(r.mirrored().get(), t.mirrored);
  EXPECT_EQ(r.fly_off().get(), 1);
  EXPECT_EQ(Manager().collect_guard().get(), 3);
  EXPECT_EQ(r.routine().get(), Addr(sym::UpdateFlyingValue));
  EXPECT_EQ(EntryActive(r), 0u);
}

INSTANTIATE_TEST_SUITE_P(Places, FlyOffPhaseTest,
                         ::testing::Values(FlyOffCase{0, 0, -31 * kU, 322 * kU, 40, 180, 0},
                                           FlyOffCase{0, 1, 220 * kU, 322 * kU, 40, 332, 1},
                                           FlyOffCase{4, 0, 8 * kU, 262 * kU, 240, 264, 0},
                                           FlyOffCase{4, 1, 181 * kU, 262 * kU, 240, 248, 1}));

TEST_F(ScoreItemTest, GuardRefusesThePhaseButSwitchesTheEntryOff) {
  const EffectRecord r = Item();
  Manager().collect_guard() = 2;
  const uint32_t routine = r.routine();
  EXPECT_EQ(Call<uint32_t>(sym::StartCollectPhase, r.address(), -1), 0u);
  EXPECT_EQ(EntryActive(r), 0u);
  EXPECT_EQ(r.routine().get(), routine);
  EXPECT_EQ(Manager().collect_guard().get(), 2);
}

// ---- The counting numbers
// -----------------------------------------------------------------------

// A counting display at (20.0, 30.0) moving by (1.0, -2.0) a frame.
EffectRecord CountingDisplay(EffectRecord r, int32_t target) {
  r.fade() = 255;
  r.shown_number() = 0;
  r.target_number() = target;
  r.display_x() = 20 * kU;
  r.display_y() = 30 * kU;
  r.display_vx() = kU;
  r.display_vy() = -2 * kU;
  return r;
}

TEST_F(ScoreItemTest, NumberCountsUpThenFadesAndEnds) {
  const EffectRecord r = CountingDisplay(Item(), 300);
  std::vector<int32_t> shown;
  uint32_t frames = 0;
  while (Call<uint32_t>(sym::UpdatePickupNumberA, r.address()) != 0 && frames < 100) {
    ++frames;
    if (shown.empty() || shown.back() != r.shown_number()) shown.push_back(r.shown_number());
  }
  EXPECT_EQ(shown, (std::vector<int32_t>{101, 168, 213, 243, 263, 276, 285, 291, 295, 297, 299, 300}));
  // The twelfth frame reaches 300 and fades to 239; the fade stays above 0
  // for 14 frames more, and the one after ends the display.
  EXPECT_EQ(frames, 26u);
  EXPECT_EQ(r.fade().get(), 0);
  EXPECT_EQ(r.display_x().get(), 20 * kU + 27 * kU);
}

TEST_F(ScoreItemTest, NumberDrawsItsDigitsWhereItWas) {
  const EffectRecord r = CountingDisplay(Item(), 0);
  r.shown_number() = 4050;
  r.target_number() = 4050;
  r.fade() = 0x1F0;  // its low byte is the alpha
  EXPECT_EQ(Call<uint32_t>(sym::UpdatePickupNumberA, r.address()), 1u);
  ASSERT_EQ(sprites.size(), 4u);
  const uint32_t ids[] = {276, 272, 277, 272};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(sprites[i].id, ids[i]);
    EXPECT_EQ(sprites[i].x, 20 * kU + static_cast<int32_t>(i) * 12 * kU);
    EXPECT_EQ(sprites[i].y, 30 * kU);
    EXPECT_EQ(sprites[i].layer, 154u);
    EXPECT_EQ(Header(i), 0x0223F000u);
    EXPECT_EQ(Colour(i), (0xF8u + 64) << 16 | (0xF8u + 64) << 8 | 0xF8u);
  }
  EXPECT_EQ(Blended(), 4u);
  EXPECT_EQ(r.display_x().get(), 21 * kU);
  EXPECT_EQ(r.display_y().get(), 28 * kU);
  EXPECT_EQ(r.fade().get(), 0x1E0);
}

TEST_F(ScoreItemTest, FadedOrEmptyNumbers) {
  // A display already faded keeps its record and draws nothing.
  const EffectRecord faded = CountingDisplay(Item(0), 300);
  faded.fade() = 0;
  EXPECT_EQ(Call<uint32_t>(sym::UpdatePickupNumberA, faded.address()), 1u);
  EXPECT_EQ(faded.display_x().get(), 20 * kU);
  // A target of 0 moves once and ends.
  const EffectRecord empty = CountingDisplay(Item(1), 0);
  EXPECT_EQ(Call<uint32_t>(sym::UpdatePickupNumberB, empty.address()), 0u);
  EXPECT_EQ(empty.display_x().get(), 21 * kU);
  EXPECT_TRUE(sprites.empty());
}

struct NumberColourCase {
  const char* name;
  const CodeSymbol* display;
  int32_t shown, early;
  uint32_t period;
  uint32_t colour;       // at fade 120: h = 60, a third 40
  uint32_t first_digit;  // sprite of the first digit drawn
};

class NumberColourTest : public ScoreItemTest, public ::testing::WithParamInterface<NumberColourCase> {};

TEST_P(NumberColourTest, ColoursAndDigits) {
  const NumberColourCase& t = GetParam();
  SetWord(sym::SidePhaseDivisor, t.period);
  const EffectRecord r = CountingDisplay(Item(), t.shown);
  r.shown_number() = t.shown;
  r.fade() = 120;
  r.early_countdown() = t.early;
  Call<uint32_t>(*t.display, r.address());
  ASSERT_FALSE(sprites.empty());
  EXPECT_EQ(Colour(0), t.colour);
  EXPECT_EQ(sprites[0].id, t.first_digit);
}

INSTANTIATE_TEST_SUITE_P(
    Displays, NumberColourTest,
    ::testing::Values(NumberColourCase{"Value", &sym::UpdatePickupNumberA, 5, 0, 0, 0x7C7C3C, 277},
                      NumberColourCase{"ValueEarly", &sym::UpdatePickupNumberA, 5, 3, 0, 0x3C783C, 277},
                      // Five places: a value of 100,000 or more shows 10 and up first.
                      NumberColourCase{"ValueOverFiveDigits", &sym::UpdatePickupNumberA, 123456, 0, 0, 0x7C7C3C, 284},
                      NumberColourCase{"Total", &sym::UpdatePickupNumberB, 123456, 3, 0, 0x3C783C, 273},
                      NumberColourCase{"TotalEvenPeriod", &sym::UpdatePickupNumberB, 250, 0, 100, 0x3C783C, 274},
                      NumberColourCase{"TotalOddPeriod", &sym::UpdatePickupNumberB, 150, 0, 100, 0x3C3C78, 273}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The flying value
// -----------------------------------------------------------------------

EffectRecord FlyingValue(EffectRecord r, int32_t mode, int32_t value, int32_t mirrored) {
  r.pickup_mode() = mode;
  r->value = value;
  r->speed = 0;
  r->heading = 0;
  r.alpha() = mode == 0 ? 40 : 240;
  r.mirrored() = mirrored;
  r.layer() = 140;
  r->x = 100 * kU;
  r->y = 200 * kU;
  return r;
}

TEST_F(ScoreItemTest, FlyingValueLivesUntilItsAlphaRunsOut) {
  struct {
    int32_t mode, mirrored;
    uint32_t frames;
    int32_t heading;
  } const cases[] = {{0, 0, 19, 60}, {0, 1, 19, 512 - 60}, {5, 0, 23, 72}, {5, 1, 23, 512 - 72}};
  for (const auto& t : cases) {
    const EffectRecord r = FlyingValue(Item(), t.mode, 7, t.mirrored);
    uint32_t frames = 0;
    while (Call<uint32_t>(sym::UpdateFlyingValue, r.address()) != 0 && frames < 100) ++frames;
    EXPECT_EQ(frames, t.frames) << t.mode;
    // Every frame turned it, the last included.
    EXPECT_EQ(r->heading.get(), t.heading) << t.mode;
  }
}

TEST_F(ScoreItemTest, FlyingValueMovesAlongItsHeading) {
  const EffectRecord r = FlyingValue(Item(), 5, 7, 0);
  r->speed = 56;
  r->heading = 128;
  Call<uint32_t>(sym::UpdateFlyingValue, r.address());
  EXPECT_EQ(r->vx.get(), SineAt(128) * 56);
  EXPECT_EQ(r->vy.get(), SineAt(256) * 56);
  EXPECT_EQ(r->x.get(), 100 * kU + SineAt(128) * 56);
  EXPECT_EQ(r->heading.get(), 131);
  EXPECT_EQ(r.alpha().get(), 230);
}

TEST_F(ScoreItemTest, FadingValueEndsOffTheScreensSide) {
  struct {
    int32_t mode, mirrored, x;
    bool ends;
  } const cases[] = {{5, 0, -65 * kU, true}, {5, 0, -64 * kU, false}, {0, 0, -65 * kU, false},
                     {5, 1, 257 * kU, true}, {5, 1, 256 * kU, false}, {0, 1, 257 * kU, false}};
  for (const auto& t : cases) {
    const EffectRecord r = FlyingValue(Item(), t.mode, 7, t.mirrored);
    r->x = t.x;
    EXPECT_EQ(Call<uint32_t>(sym::UpdateFlyingValue, r.address()), t.ends ? 0u : 1u) << t.x;
  }
}

struct FlyingDrawCase {
  const char* name;
  int32_t mode, value, mirrored, x;
  std::vector<uint32_t> ids;
  std::vector<int32_t> xs;  // pixels
};

class FlyingDrawTest : public ScoreItemTest, public ::testing::WithParamInterface<FlyingDrawCase> {};

TEST_P(FlyingDrawTest, LabelAndDigitsInPlace) {
  const FlyingDrawCase& t = GetParam();
  StatusOverlay::Of(c()).panel_offset() = -3 * kU;
  const EffectRecord r = FlyingValue(Item(), t.mode, t.value, t.mirrored);
  r->x = t.x * kU;
  Call(sym::DrawFlyingValue, r.address());
  std::vector<uint32_t> ids;
  std::vector<int32_t> xs;
  for (const Drawn& d : sprites) {
    ids.push_back(d.id);
    xs.push_back(d.x / kU);
    EXPECT_EQ(d.y, (d.id == 88 ? 195 : 197) * kU);
    EXPECT_EQ(d.layer, 140u);
  }
  EXPECT_EQ(ids, t.ids);
  EXPECT_EQ(xs, t.xs);
}

INSTANTIATE_TEST_SUITE_P(
    Values, FlyingDrawTest,
    ::testing::Values(
        FlyingDrawCase{"Zero", 5, 0, 0, 100, {}, {}},
        FlyingDrawCase{"Plain", 5, 305, 0, 100, {88, 275, 272, 277}, {100, 112, 124, 136}},
        // Digits at or left of -8.0 are skipped and keep their room.
        FlyingDrawCase{"LeftEdge", 5, 305, 0, -32, {88, 277}, {-32, 4}},
        FlyingDrawCase{"MirroredField", 5, 305, 1, 100, {88, 275, 272, 277}, {112, 124, 136, 148}},
        FlyingDrawCase{"MirroredFull", 5, 12345, 1, 100, {88, 273, 274, 275, 276, 277}, {88, 100, 112, 124, 136, 148}},
        // Only the places left of 256.0 are drawn.
        FlyingDrawCase{"MirroredRightEdge", 5, 12345, 1, 220, {88, 273, 274, 275}, {208, 220, 232, 244}},
        FlyingDrawCase{"MirroredPastTheEdge", 5, 5, 1, 220, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScoreItemTest, FlyingValueTreatsItsSpritesByMode) {
  // Brightening: the label is coloured and blended, the digits only coloured.
  const EffectRecord up = FlyingValue(Item(0), 0, 12, 0);
  up.alpha() = 0x150;
  Call(sym::DrawFlyingValue, up.address());
  ASSERT_EQ(sprites.size(), 3u);
  EXPECT_EQ(Header(0), 0x02235000u);
  EXPECT_EQ(Colour(0), 0xF0F000u | 0xA8u);
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(Header(i), 0u);
    EXPECT_EQ(Colour(i), 0xF0F000u | 0xA8u);
  }
  EXPECT_EQ(Blended(), 1u);

  // Fading: the label as before, the digits blended in their own colour.
  sprites.clear();
  const EffectRecord down = FlyingValue(Item(1), 5, 12, 0);
  down.alpha() = 100;
  Call(sym::DrawFlyingValue, down.address());
  ASSERT_EQ(sprites.size(), 3u);
  EXPECT_EQ(Colour(0), 50u << 16 | 50u << 8 | 0xF0u);
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(Header(i), 0x02236400u);
    EXPECT_EQ(Colour(i), 0u);
  }
  EXPECT_EQ(Blended(), 4u);

  // Mirrored, the label too takes the mode's treatment.
  sprites.clear();
  const EffectRecord mirrored = FlyingValue(Item(2), 0, 12, 1);
  Call(sym::DrawFlyingValue, mirrored.address());
  ASSERT_EQ(sprites.size(), 3u);
  EXPECT_EQ(Header(0), 0u);
  EXPECT_EQ(Blended(), 4u);
}

// ---- Every library
// ------------------------------------------------------------------

struct ItemLibraryRow {
  const BuildDescriptor* build;
  bool pick_b, collect, drain, phase, number_b;
  uint32_t layer;
  bool six_digit_a;
  bool sub_entry_aim;
};

const std::vector<ItemLibraryRow>& ItemLibraryRows() {
  static const std::vector<ItemLibraryRow> rows = {
      {&kSelaRuzareraBuild, true, true, true, true, true, 140, false, false},
      {&kSelaNormalBuild, true, true, true, true, true, 125, true, true},
      {&kTamoRuzareraBuild, true, true, true, true, true, 140, false, false},
      {&kTamoNormalBuild, true, true, true, true, true, 140, false, false},
      {&kAmbrelRuzareraBuild, true, true, true, true, true, 125, false, false},
      {&kAmbrelNormalBuild, true, true, true, true, true, 125, false, false},
      {&kVostikRuzareraBuild, true, true, true, true, true, 140, false, false},
      {&kVostikNormalBuild, true, true, true, true, true, 140, false, false},
  };
  return rows;
}

class ItemBuildTest : public ScoreItemTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ItemBuildTest() : ScoreItemTest(*GetParam()) {}
  const ItemLibraryRow& Row() { return LibraryRow(ItemLibraryRows(), GetParam()); }
};

TEST_P(ItemBuildTest, RegistersTheSharedRoutinesOnly) {
  const ItemLibraryRow& row = Row();
  const auto registered = [](CodeSymbol s) { return ThisImage().RoutineOf(s) != nullptr; };
  EXPECT_EQ(registered(sym::PickNearerPlayerB), row.pick_b);
  EXPECT_EQ(registered(sym::CollectItem), row.collect);
  EXPECT_EQ(registered(sym::CollectDrainItem), row.drain);
  EXPECT_EQ(registered(sym::StartCollectPhase), row.phase);
  EXPECT_EQ(registered(sym::UpdatePickupNumberB), row.number_b);
  for (const CodeSymbol s : {sym::AimItemAtTargetPlayer, sym::StorePlayerSlot, sym::PickNearerPlayerA,
                             sym::UpdatePickupNumberA, sym::UpdateFlyingValue, sym::DrawFlyingValue}) {
    EXPECT_TRUE(registered(s));
  }
}

TEST_P(ItemBuildTest, CollectPhaseUsesTheLibrarysFieldsAndLayer) {
  const ItemLibraryRow& row = Row();
  // The first character's normal module turns items into its own score
  // chips (their tests are the common item chips').
  if (!row.phase || row.build == &kSelaNormalBuild) return;
  // (The fourth character's reset leaves the guard at 1.)
  Manager().collect_guard() = 0;
  const EffectRecord r = Item();
  r.player() = Player(1).address();
  r->value = 42;
  EXPECT_EQ(Call<uint32_t>(sym::StartCollectPhase, r.address(), -2), 1u);
  EXPECT_EQ(r.layer().get(), static_cast<int32_t>(row.layer));
  EXPECT_EQ(r.corner_x().get(), 0xB50000);
  EXPECT_EQ(r.target_number().get(), 42);
  EXPECT_EQ(r.routine().get(), Addr(sym::UpdatePickupNumberA));
  EXPECT_EQ(EntryActive(r), 0u);
  EXPECT_EQ(Manager().collect_guard().get(), 1);
}

TEST_P(ItemBuildTest, ValueDisplayShowsTheLibrarysDigits) {
  const ItemLibraryRow& row = Row();
  const EffectRecord r = CountingDisplay(Item(), 123456);
  r.shown_number() = 123456;
  r.fade() = 120;
  r.early_countdown() = 1;
  Call<uint32_t>(sym::UpdatePickupNumberA, r.address());
  ASSERT_FALSE(sprites.empty());
  EXPECT_EQ(sprites.size(), row.six_digit_a ? 6u : 5u);
  EXPECT_EQ(sprites[0].id, row.six_digit_a ? 273u : 284u);
  // Six digits: a grey from a third of the fade, without the early tint.
  EXPECT_EQ(Colour(0), row.six_digit_a ? 0x686828u : 0x3C783Cu);
}

TEST_P(ItemBuildTest, AimIsAtTheLibrarysTargetPoint) {
  const ItemLibraryRow& row = Row();
  const PlayerBlock p = Player(0);
  p.x() = 10 * kU;
  p.y() = 20 * kU;
  p->current_sub_entry = 1;
  p.sub_entry_x(1) = 30 * kU;
  p.sub_entry_y(1) = 40 * kU;
  const EffectRecord r = Item();
  r.target_player() = 0;
  accepted[1] = false;
  Call<uint32_t>(sym::AimItemAtTargetPlayer, r.address(), 0, 0);
  ASSERT_EQ(angle_calls.size(), 1u);
  EXPECT_EQ(angle_calls[0][0], (row.sub_entry_aim ? 30 : 10) * kU);
  EXPECT_EQ(angle_calls[0][1], (row.sub_entry_aim ? 40 : 20) * kU);
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, ItemBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
