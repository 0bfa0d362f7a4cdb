// The first character's normal module's effect ring: the spawn (no refusal
// at the players' end signals, the gauge or tally word by the mode words, the
// faster pickup display), the full ring and the take index's wrap, the
// release and its sprite-list record, and the frame's window words, player
// table and timeouts; the stage set-up's progress mask and its events; the
// stock specials' step: drains, kind routines, slot ends and a row per
// library.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/screens/screen_work_block.h"
#include "generated/module/tests/effect_manager_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kU = 0x10000;
constexpr uint32_t kRecords = 1000;

class CommonEffectRingTest : public EffectManagerTest {
 protected:
  CommonEffectRingTest() : EffectManagerTest(kSelaNormalBuild) {}
  uint32_t TakeIndex() { return WordAt(sym::EffectAllocIndex); }
};

// ---- The spawn
// ----------------------------------------------------------------------

struct SpawnWordCase {
  const char* name;
  int32_t mode_a, mode_b;
  bool tally;  // the record shows the item tally, not the gauge word
};

class CommonSpawnWordTest : public CommonEffectRingTest, public ::testing::WithParamInterface<SpawnWordCase> {};

TEST_P(CommonSpawnWordTest, ARecordForAPlayerShowsTheGaugeOrTheTallyAndHeadsForItsCorner) {
  const SpawnWordCase& row = GetParam();
  SetWord(sym::ModeWordA, static_cast<uint32_t>(row.mode_a));
  SetWord(sym::ModeWordB, static_cast<uint32_t>(row.mode_b));
  const PlayerBlock p = Player(1);
  p->number = 1;
  p.common_gauge() = 700;
  p.common_tally() = 4321;
  angle = 0x300 + 40;  // only the low 9 bits count
  const EffectRecord r(Spawn(30 * kU, 50 * kU, 2, p.address(), 125));
  ASSERT_NE(r.address(), 0u);
  EXPECT_EQ(r.target_number(), row.tally ? 4321 : 700);
  EXPECT_EQ(r.corner_x(), 0xB50000);
  ASSERT_EQ(angle_calls.size(), 1u);
  EXPECT_EQ(angle_calls[0][0], 0xB50000);
  EXPECT_EQ(angle_calls[0][2], 30 * kU);
  EXPECT_EQ(angle_calls[0][3], 50 * kU);
  EXPECT_EQ(r.display_vx(), SineAt(296) * 28);
  EXPECT_EQ(r.display_vy(), SineAt(296 + 128) * 28);
  EXPECT_EQ(r.player(), p.address());
  EXPECT_EQ(r.routine(), kind_routines_[2]);
  EXPECT_EQ(r.layer(), 125);
}

INSTANTIATE_TEST_SUITE_P(ModeWords, CommonSpawnWordTest,
                         ::testing::Values(SpawnWordCase{"BothClear", 0, 0, false},
                                           SpawnWordCase{"BOne", 0, 1, false},
                                           SpawnWordCase{"BThree", 0, 3, false},
                                           SpawnWordCase{"BTwo", 0, 2, true},
                                           SpawnWordCase{"ATwo", 2, 0, true},
                                           SpawnWordCase{"ATwoBOne", 2, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommonEffectRingTest, ASpawnFillsTheRecordAndIgnoresTheEndSignals) {
  Player(0)->end_signal = 1;
  Player(1)->end_signal = 1;
  Stage().layer_step(1) = 6 * kU;
  const EffectRecord first = Record(0);
  // Words a former occupant left.
  first.chip_flag() = 9;
  first.corner_x() = 77;
  first.display_vx() = 5;
  first->nearest_distance = 3;
  const EffectRecord r(Spawn(40 * kU, 60 * kU, 1, 0, 125));
  ASSERT_EQ(r.address(), first.address());
  EXPECT_EQ(r->in_use, 1);
  EXPECT_EQ(r->x, 46 * kU);
  EXPECT_EQ(r->y, 60 * kU);
  EXPECT_EQ(r.display_x(), 40 * kU);
  EXPECT_EQ(r.display_y(), 60 * kU);
  EXPECT_EQ(r->nearest_distance, 0x1400000);
  EXPECT_EQ(r.chip_flag(), 0);
  EXPECT_EQ(r.fade(), 255);
  // Without a player: no corner, no velocity, no number.
  EXPECT_EQ(r.corner_x(), 77);
  EXPECT_EQ(r.display_vx(), 0);
  EXPECT_EQ(r.target_number(), 0);
  EXPECT_TRUE(angle_calls.empty());
  EXPECT_EQ(Manager().count(), 1);
  EXPECT_EQ(TakeIndex(), 1u);
}

TEST_F(CommonEffectRingTest, TheFirstPlayersEffectHeadsForTheLeftCorner) {
  const PlayerBlock p = Player(0);
  p->number = 0;
  const EffectRecord r(Spawn(30 * kU, 50 * kU, 0, p.address()));
  EXPECT_EQ(r.corner_x(), 0x80000);
}

TEST_F(CommonEffectRingTest, AFullRingRefusesAndLeavesTheTakeIndex) {
  for (uint32_t k = 0; k < kRecords; ++k) ASSERT_NE(Spawn(), 0u) << k;
  EXPECT_EQ(TakeIndex(), 0u);  // wrapped from 999
  EXPECT_EQ(Spawn(), 0u);
  EXPECT_EQ(Manager().count(), static_cast<int32_t>(kRecords));
  EXPECT_EQ(TakeIndex(), 0u);
  // Without the ring's block nothing is spawned either.
  SetWord(sym::EffectManagerPtr, 0);
  EXPECT_EQ(Spawn(), 0u);
}

TEST_F(CommonEffectRingTest, RecordsFreedOutOfOrderComeBackInTheOrderOfFreeing) {
  std::vector<uint32_t> live;
  for (uint32_t k = 0; k < kRecords; ++k) live.push_back(Spawn());
  const uint32_t freed[] = {live[500], live[3], live[999]};
  for (const uint32_t r : freed) Unlink(r);
  EXPECT_EQ(Manager().count(), static_cast<int32_t>(kRecords - 3));
  EXPECT_EQ(EffectRecord(live[3])->in_use, 0);
  for (const uint32_t r : freed) EXPECT_EQ(Spawn(), r);
  EXPECT_EQ(Spawn(), 0u);
}

// ---- The release
// --------------------------------------------------------------------

TEST_F(CommonEffectRingTest, AReleaseMendsTheListAndHandsItsSpriteRecordBack) {
  const uint32_t a = Spawn(), b = Spawn(), c3 = Spawn();
  const uint32_t sprite = NewHitEntry();
  EffectRecord(b).sprite_entry() = sprite;
  SetWord(sym::HitRemovalCount, 17);
  EXPECT_EQ(Unlink(b), c3);
  EXPECT_EQ(List(), (std::vector<uint32_t>{a, c3}));
  EXPECT_EQ(EffectRecord(c3)->previous, a);
  EXPECT_EQ(EffectRecord(b).sprite_entry(), 0u);
  EXPECT_EQ(Peek<uint32_t>(sprite + 8), 0u);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 18u);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, 17), sprite);
  EXPECT_EQ(Unlink(c3), 0u);
  EXPECT_EQ(Manager()->tail, a);
}

TEST_F(CommonEffectRingTest, TheSpriteRecordStackHoldsTenThousand) {
  const uint32_t a = Spawn(), b = Spawn();
  const uint32_t first = NewHitEntry(), second = NewHitEntry();
  EffectRecord(a).sprite_entry() = first;
  EffectRecord(b).sprite_entry() = second;
  SetWord(sym::HitRemovalCount, 9999);
  Unlink(a);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 10000u);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, 9999), first);
  // A full stack takes no more; the record is switched off all the same.
  Unlink(b);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 10000u);
  EXPECT_EQ(Peek<uint32_t>(second + 8), 0u);
  EXPECT_EQ(EffectRecord(b).sprite_entry(), 0u);
}

// ---- The frame
// ----------------------------------------------------------------------

TEST_F(CommonEffectRingTest, TheFrameSetsTheCeilingAndCountsItsWindowWordsDown) {
  CreationWords& spawn = Creation(c());
  for (uint32_t k = 0; k < 12; ++k) Spawn();
  Manager().collect_guard() = 5;
  Manager().popup_draw_count() = 3;
  spawn.extra = 4;
  Frame();
  EXPECT_EQ(Manager().collect_guard(), 4);
  EXPECT_EQ(Manager().popup_draw_count(), 0);
  EXPECT_EQ(spawn.extra, 3u);
  EXPECT_EQ(Manager().ceiling_word(), 250);
  EXPECT_EQ(WordAt(sym::FrameTallies, 3), 12u);

  // With fewer than ten live the ring's countdown ends at once; a window
  // word at 0 stays there.
  for (uint32_t k = 0; k < 3; ++k) Unlink(Manager()->head);
  spawn.extra = 0;
  Frame();
  EXPECT_EQ(Manager().collect_guard(), 0);
  EXPECT_EQ(spawn.extra, 0u);
}

TEST_F(CommonEffectRingTest, AnEmptyRingLeavesTheWindowWordsAndTheReset) {
  CreationWords& spawn = Creation(c());
  spawn.extra = 4;
  Manager().collect_guard() = 5;
  Frame();
  EXPECT_EQ(spawn.extra, 4u);
  EXPECT_EQ(Manager().collect_guard(), 5);
  // The reset closes the window and clears the ceiling.
  Manager().ceiling_word() = 250;
  Call(sym::ResetEffectPool, stage_);
  EXPECT_EQ(spawn.extra, 0u);
  EXPECT_EQ(Manager().ceiling_word(), 0);
}

TEST_F(CommonEffectRingTest, ThePlayerTableTakesTheCurrentFormsPosition) {
  Spawn();
  const PlayerBlock p = Player(1);
  p->current_sub_entry = 2;
  p.sub_entry_x(2) = 11 * kU;
  p.sub_entry_y(2) = 22 * kU;
  p.sub_entry_x(0) = 99 * kU;
  p->chain_hold = 6;
  Stage().layer_x(3) = 44;
  Frame();
  const ItemTarget& t = Manager().item_target(1);
  EXPECT_EQ(t.player, p.address());
  EXPECT_EQ(t.x, 11 * kU);
  EXPECT_EQ(t.y, 22 * kU);
  EXPECT_EQ(t.forced_distance, 6);
  EXPECT_EQ(t.number, 1);
  EXPECT_EQ(Manager().item_shift(6), 44);
}

TEST_F(CommonEffectRingTest, ARecordOffScreenIsFreedOnItsHundredAndEightiethFrameAndOneThatLeftAtOnce) {
  const EffectRecord never(Spawn(0, -100 * kU));
  const EffectRecord left(Spawn(100 * kU, 100 * kU));
  Frame();
  ASSERT_EQ(left->seen, 1);
  left->y = 400 * kU;
  Frame();
  EXPECT_EQ(left->in_use, 0);
  EXPECT_EQ(List(), (std::vector<uint32_t>{never.address()}));
  for (int frame = 3; frame < 180; ++frame) Frame();
  EXPECT_EQ(never.outside_frames(), 179);
  EXPECT_EQ(Manager().count(), 1);
  Frame();
  EXPECT_EQ(Manager().count(), 0);
  EXPECT_EQ(never->in_use, 0);
}

TEST_F(CommonEffectRingTest, TheScrollStepFollowsTheStageWordAndSparesLockedRecords) {
  Stage().layer_step(1) = 0;
  const EffectRecord free_r(Spawn(100 * kU, 100 * kU));
  const EffectRecord locked(Spawn(100 * kU, 100 * kU));
  locked.fly_off() = 1;
  Stage().layer_step(1) = 3 * kU;
  Stage().layer_step(2) = 7 * kU;
  Stage().item_drift_selector() = 0;
  Frame();
  EXPECT_EQ(free_r->x, 107 * kU);
  EXPECT_EQ(locked->x, 100 * kU);
  Stage().item_drift_selector() = 1;
  Frame();
  EXPECT_EQ(free_r->x, 110 * kU);
}

TEST_F(CommonEffectRingTest, ATypeRoutineThatReturnsZeroIsFreedAndTheNextRuns) {
  const uint32_t a = Spawn(), b = Spawn(), c3 = Spawn();
  results[b] = 0;
  Frame();
  EXPECT_EQ(ran, (std::vector<uint32_t>{a, b, c3}));
  EXPECT_EQ(List(), (std::vector<uint32_t>{a, c3}));
  EXPECT_EQ(EffectRecord(b)->in_use, 0);
}

// ---- The stage set-up's progress mask
// -----------------------------------------------------------------

constexpr uint32_t kKey = 0x4D, kOtherKey = 0x4E;

class CommonStageSetUpTest : public ModuleTest {
 protected:
  explicit CommonStageSetUpTest(const BuildDescriptor& build = kSelaNormalBuild) : ModuleTest(build) {
    RegisterRoutine(ThisImage(), sym::AllocPhysicalBlock, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = refuse_block_ ? 0 : Alloc(static_cast<uint32_t>(ctx.r3));
      block_ = static_cast<uint32_t>(ctx.r3);
    });
    RegisterRoutine(ThisImage(), sym::EventTableLookup,
                    [this](PPCContext& ctx, uint8_t*) { ctx.r3 = live_.count(static_cast<uint32_t>(ctx.r3)); });
    RegisterRoutine(ThisImage(), sym::LoadStageTable,
                    [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0x100 + static_cast<uint32_t>(ctx.r3); });
    for (const CodeSymbol symbol : {sym::ArmOneShotEvent, sym::CopyRecordArrays, sym::SignalKeyedEvents}) {
      RegisterRoutine(ThisImage(), symbol);
    }
    nodes_ = ListEventNodes(kKey, kOtherKey);
    game_ = Alloc(4096);
    for (uint32_t k = 0; k < 2; ++k) {
      const PlayerBlock p = Game().player(k);
      p->number = static_cast<int8_t>(k);
      p.game_block() = game_;
      Game()->player_jobs[k] = 0x60 + k;
    }
  }

  GameBlock Game() { return GameBlock(game_); }
  void Init() { Call(sym::InitScreen, kKey, game_); }
  uint32_t Mask() { return WordAt(sym::ProgressMaskWord); }
  std::vector<uint32_t> Events() {
    std::vector<uint32_t> out;
    for (const auto& call : CallsOf(sym::ArmOneShotEvent)) out.push_back(static_cast<uint32_t>(call.r[0]));
    return out;
  }

  ListedNodes nodes_{};
  uint32_t game_ = 0, block_ = 0;
  bool refuse_block_ = false;
  std::set<uint32_t> live_ = {0x60, 0x61};
};

struct MaskCase {
  const char* name;
  uint32_t mask_before;
  uint32_t mode;
  uint8_t kind;
  uint32_t second_word;  // the player's word that, while 0, moves the mark two nibbles up
  uint32_t mask_after;
  std::vector<uint32_t> events;
};

class CommonStageMaskTest : public CommonStageSetUpTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(CommonStageMaskTest, TheCurrentPlayerMarksItsModeAndNibbleAndTheFullMasksRaiseTheirEvents) {
  const MaskCase& row = GetParam();
  SetWord(sym::ProgressMaskWord, row.mask_before);
  Game()->mode = row.mode;
  Game().player(0)->kind = row.kind;
  Game().player(0).screen_second_event() = row.second_word;
  Init();
  EXPECT_EQ(Mask(), row.mask_after);
  EXPECT_EQ(Events(), row.events);
}

INSTANTIATE_TEST_SUITE_P(
    Marks, CommonStageMaskTest,
    ::testing::Values(MaskCase{"ModeOneKindOneWordClear", 0, 1, 1, 0, 0x2020, {}},
                      MaskCase{"ModeTwoKindOneWordClear", 0, 2, 1, 0, 0x4040, {}},
                      MaskCase{"ModeZeroKindZeroWordSet", 0, 0, 0, 1, 0x0001, {}},
                      // Modes 0, 1 and 2 in nibble 0: event 36 only.
                      MaskCase{"EveryModeInNibbleZero", 0x0006, 0, 0, 1, 0x0007, {36}},
                      // In nibble 2 (and so in nibble 0): both.
                      MaskCase{"EveryModeInNibbleTwo", 0x0600, 0, 0, 0, 0x0701, {36, 33}},
                      MaskCase{"ModesSpreadOverNibbles", 0x0420, 0, 1, 1, 0x0430, {36}},
                      // A bit past the low half leaves no mark in the lower one.
                      MaskCase{"AHighModeMarksOnlyItsBit", 0, 5, 3, 0, 0x2020000, {}},
                      MaskCase{"APositionPastTheWordMarksNothing", 0x0700, 40, 0, 1, 0x0700, {36, 33}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommonStageSetUpTest, OnlyTheCurrentPlayerMarksTheMask) {
  Game()->current_player = 1;
  Game().player(0)->kind = 0;
  Game().player(1)->kind = 1;
  Game().player(0).screen_second_event() = 1;
  Game().player(1).screen_second_event() = 1;
  Init();
  EXPECT_EQ(Mask(), 0x10u);
  EXPECT_EQ(gp<ScreenWorkBlock>(block_)->variant, 1u);
  ASSERT_EQ(CallsOf(sym::SignalKeyedEvents).size(), 1u);
  EXPECT_EQ(CallsOf(sym::SignalKeyedEvents)[0].r[0], 2u);
}

struct NoMarkCase {
  const char* name;
  bool current_live;
  uint32_t busy;  // the player's word that keeps it out
  uint32_t skip;  // the game block word that runs the screen without content
  uint32_t variant;
};

class CommonStageNoMarkTest : public CommonStageSetUpTest, public ::testing::WithParamInterface<NoMarkCase> {};

TEST_P(CommonStageNoMarkTest, APlayerThatDoesNotCountMarksNothing) {
  const NoMarkCase& row = GetParam();
  if (!row.current_live) live_ = {0x61};
  Game().player(0).screen_busy() = row.busy;
  Game().screen_skip() = row.skip;
  Game().player(0)->kind = 0;
  Game().player(1)->kind = 1;
  SetWord(sym::ProgressMaskWord, 0x0606);
  Init();
  EXPECT_EQ(Mask(), 0x0606u);
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(gp<ScreenWorkBlock>(block_)->variant, row.variant);
  // The node's routines are installed all the same.
  EXPECT_EQ(Peek<uint32_t>(nodes_.node + 12), Addr(sym::RunScreenFrame));
  EXPECT_EQ(Peek<uint32_t>(nodes_.node + 16), Addr(sym::ReleaseScreenBlock));
  if (row.skip != 0) {
    EXPECT_TRUE(CallsOf(sym::LoadStageTable).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Players, CommonStageNoMarkTest,
                         ::testing::Values(NoMarkCase{"NotRegistered", false, 0, 0, 1},
                                           NoMarkCase{"Busy", true, 1, 0, 1},
                                           NoMarkCase{"WithoutContent", true, 0, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommonStageSetUpTest, WithoutABlockNothingIsMarkedOrInstalled) {
  refuse_block_ = true;
  Init();
  EXPECT_EQ(Mask(), 0u);
  EXPECT_EQ(Peek<uint32_t>(nodes_.node + 12), 0u);
  EXPECT_EQ(Peek<uint32_t>(nodes_.node + 28), 0u);
  EXPECT_TRUE(CallsOf(sym::LoadStageTable).empty());
  EXPECT_TRUE(CallsOf(sym::SignalKeyedEvents).empty());
}

// The fourth character's modules: the same block, no events of any kind.
class FourthCharacterStageSetUpTest : public CommonStageSetUpTest {
 protected:
  FourthCharacterStageSetUpTest() : CommonStageSetUpTest(kVostikNormalBuild) {}
};

TEST_F(FourthCharacterStageSetUpTest, SetsUpTheBlockWithoutEventsOrKeyedSignal) {
  Game().player(0)->kind = 0;
  Init();
  EXPECT_EQ(Mask(), 0u);
  EXPECT_TRUE(Events().empty());
  EXPECT_TRUE(CallsOf(sym::SignalKeyedEvents).empty());
  ASSERT_EQ(CallsOf(sym::LoadStageTable).size(), 2u);
  EXPECT_EQ(CallsOf(sym::LoadStageTable)[0].r[0], 3u);
  EXPECT_EQ(Peek<uint32_t>(nodes_.node + 12), Addr(sym::RunScreenFrame));
}

// ---- The stock specials' step
// ------------------------------------------------------------------------

class StockSpecialStepTest : public ModuleTest {
 protected:
  explicit StockSpecialStepTest(const BuildDescriptor& build = kSelaNormalBuild) : ModuleTest(build) {
    game_ = Alloc(4096);
    SetWord(sym::StockSpecialGameBlock, game_);
    for (uint32_t k = 0; k < 2; ++k) Game().player(k).game_block() = game_;
    for (const CodeSymbol kind : {sym::StepStockSpecialKindA, sym::StepStockSpecialKindB}) {
      RegisterRoutine(ThisImage(), kind, [this](PPCContext& ctx, uint8_t*) {
        const uint32_t slot = static_cast<uint32_t>(ctx.r3);
        ran.push_back(slot);
        if (ends.count(slot) != 0) Poke<uint32_t>(slot + 4, 0);
      });
    }
    RegisterRoutine(ThisImage(), sym::StepStockSpecialParticles);
  }
  GameBlock Game() { return GameBlock(game_); }
  uint32_t Slot(uint32_t k) { return Addr(sym::StockSpecialSlots) + Build().stock_special_step.slot_size * k; }
  // Starts slot k of `kind` for player `number`.
  void Start(uint32_t k, uint32_t kind, uint32_t number, uint32_t sprite = 0) {
    Poke<uint32_t>(Slot(k), kind);
    Poke<uint32_t>(Slot(k) + 4, 1);
    Poke<uint32_t>(Slot(k) + 8, number);
    Poke<uint32_t>(Slot(k) + 56, Game().player(number).address());
    Poke<uint32_t>(Slot(k) + 80, sprite);
    SetWord(sym::StockSpecialCount, WordAt(sym::StockSpecialCount) + 1);
  }
  void Step() { Call(sym::StepStockSpecials); }
  uint32_t NewSprite() {
    const uint32_t entry = Alloc(40);
    Poke<uint32_t>(entry + 8, 1);
    return entry;
  }

  uint32_t game_ = 0;
  std::vector<uint32_t> ran;
  std::set<uint32_t> ends;
};

struct CommonDrainCase {
  const char* name;
  int32_t mode_b, gauge, tally;
  int32_t gauge_after, tally_after;
};

class CommonStockDrainTest : public StockSpecialStepTest, public ::testing::WithParamInterface<CommonDrainCase> {};

TEST_P(CommonStockDrainTest, AnActiveSlotDrainsItsPlayersGaugeAndTally) {
  const CommonDrainCase& row = GetParam();
  SetWord(sym::ModeWordB, static_cast<uint32_t>(row.mode_b));
  Start(0, 0, 1);
  const PlayerBlock p = Game().player(1);
  p.common_gauge() = row.gauge;
  p.common_tally() = row.tally;
  Step();
  EXPECT_EQ(p.common_gauge(), row.gauge_after);
  EXPECT_EQ(p.common_tally(), row.tally_after);
}

INSTANTIATE_TEST_SUITE_P(Drains, CommonStockDrainTest,
                         ::testing::Values(CommonDrainCase{"RaisedThenLoweredToZero", 0, 2, 0, 0, 0},
                                           CommonDrainCase{"Ordinary", 0, 100, 10, 97, 8},
                                           CommonDrainCase{"BelowTwoSigned", -1, 100, 10, 97, 8},
                                           CommonDrainCase{"TheTallyStopsAtItsCeiling", 1, 5, 999999, 2, 999996},
                                           CommonDrainCase{"ModeTwoLeavesTheGauge", 2, 100, 10, 100, 7},
                                           CommonDrainCase{"ModeThreeTallyHeldAtZero", 3, 5, 2, 5, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StockSpecialStepTest, KindsRunTheirRoutinesAndALargerKindStaysActiveUnstepped) {
  struct Case {
    uint32_t kind;
    size_t a, b;
  };
  for (const Case& k : {Case{0, 1, 0}, Case{1, 1, 0}, Case{2, 0, 1}, Case{3, 0, 1}, Case{4, 0, 0}}) {
    SCOPED_TRACE(k.kind);
    ClearCalls();
    Poke<uint32_t>(Slot(0) + 4, 0);
    Start(1, k.kind, 0);
    Step();
    EXPECT_EQ(CallsOf(sym::StepStockSpecialKindA).size(), k.a);
    EXPECT_EQ(CallsOf(sym::StepStockSpecialKindB).size(), k.b);
    EXPECT_EQ(Peek<uint32_t>(Slot(1) + 4), 1u);
  }
}

TEST_F(StockSpecialStepTest, WithoutAnActiveSlotOnlyTheParticlePoolsStep) {
  Game().player(0).common_gauge() = 50;
  Step();
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(Game().player(0).common_gauge(), 50);
  const auto pools = CallsOf(sym::StepStockSpecialParticles);
  ASSERT_EQ(pools.size(), 2u);
  EXPECT_EQ(pools[0].r[0], Slot(2));
  EXPECT_EQ(pools[1].r[0], Slot(2) + 15368);
}

TEST_F(StockSpecialStepTest, ASlotItsRoutineEndsIsReleasedInTheSameFrame) {
  const uint32_t sprite = NewSprite();
  Start(1, 2, 1, sprite);
  Poke<uint32_t>(Slot(1) + 8, 0);  // the common build goes by the record, not the index
  Game().player(0)->end_signal = 1;
  Game().player(1)->end_signal = 1;
  ends.insert(Slot(1));
  SetWord(sym::HitRemovalCount, 4);
  Step();
  EXPECT_EQ(Game().player(0)->end_signal, 1u);
  EXPECT_EQ(Game().player(1)->end_signal, 0u);
  EXPECT_EQ(WordAt(sym::StockSpecialCount), 0u);
  EXPECT_EQ(Game().burst_end_word(), 64u);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 5u);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, 4), sprite);
  EXPECT_EQ(Peek<uint32_t>(sprite + 8), 0u);
  EXPECT_EQ(Peek<uint32_t>(Slot(1) + 80), sprite);  // the slot keeps the address
  // Ended, the slot is passed over from now on.
  ClearCalls();
  Step();
  EXPECT_TRUE(CallsOf(sym::StepStockSpecialKindB).empty());
}

TEST_F(StockSpecialStepTest, AFullStackTakesNoRecordButTheSlotEndsAllTheSame) {
  const uint32_t sprite = NewSprite();
  Start(0, 0, 0, sprite);
  ends.insert(Slot(0));
  SetWord(sym::HitRemovalCount, 10000);
  Step();
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 10000u);
  EXPECT_EQ(Peek<uint32_t>(sprite + 8), 0u);  // switched off where it stands
  EXPECT_EQ(WordAt(sym::StockSpecialCount), 0u);
}

// Each library's step: the drained words of a player of mode `mode`, and the
// player whose word +12 an ended slot clears (the slot's own player record
// in the common build, else the player its index names).
struct StockLibraryRow {
  const BuildDescriptor* build;
  bool built;
  uint32_t first, second;  // the drained words (0: none)
  int32_t step;
  // From 3 and from -100 after one frame, in mode 0 and in mode 1.
  int32_t first_mode0, first_mode1, second_mode0, second_mode1;
  bool by_index;
};

const std::vector<StockLibraryRow>& StockLibraryRows() {
  static const std::vector<StockLibraryRow> rows = {
      {&kSelaRuzareraBuild, false, 0, 0, 0, 0, 0, 0, 0, false},
      {&kSelaNormalBuild, true, 164, 168, 3, 0, 0, 0, 0, false},
      {&kTamoRuzareraBuild, true, 160, 164, 7, 0, 1, 0, -107, true},
      {&kTamoNormalBuild, true, 160, 164, 7, 0, 1, 0, -107, true},
      {&kAmbrelRuzareraBuild, true, 180, 184, 55, 0, 1, 0, -155, true},
      {&kAmbrelNormalBuild, true, 180, 184, 55, 0, 1, 0, -155, true},
      {&kVostikRuzareraBuild, true, 160, 0, 11, 1, 1, 0, 0, true},
      {&kVostikNormalBuild, true, 160, 0, 11, 1, 1, 0, 0, true},
  };
  return rows;
}

class StockSpecialBuildTest : public StockSpecialStepTest,
                              public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  StockSpecialBuildTest() : StockSpecialStepTest(*GetParam()) {}
  const StockLibraryRow& Row() { return LibraryRow(StockLibraryRows(), GetParam()); }
};

TEST_P(StockSpecialBuildTest, DrainsTheLibrarysWordsAndClearsItsPlayer) {
  const StockLibraryRow& row = Row();
  ASSERT_EQ(ThisImage().RoutineOf(sym::StepStockSpecials) != nullptr, row.built);
  if (!row.built || row.second == 168) return;  // the common build's drains have a table of their own
  const PlayerBlock p = Game().player(0);
  for (const uint32_t mode : {0u, 1u}) {
    SCOPED_TRACE(mode);
    Game()->mode = mode;
    Poke<uint32_t>(Slot(0) + 4, 0);
    Start(0, 0, 0);
    Poke<int32_t>(p.address() + row.first, 3);
    Poke<int32_t>(p.address() + 164, -100);
    if (row.second != 0) Poke<int32_t>(p.address() + row.second, -100);
    Step();
    EXPECT_EQ(Peek<int32_t>(p.address() + row.first), mode == 0 ? row.first_mode0 : row.first_mode1);
    if (row.second != 0) {
      EXPECT_EQ(Peek<int32_t>(p.address() + row.second), mode == 0 ? row.second_mode0 : row.second_mode1);
    } else {
      EXPECT_EQ(Peek<int32_t>(p.address() + 164), -100);  // not touched
    }
  }

  // The slot's index names the player whose word +12 is cleared; its player
  // record is drained.
  Poke<uint32_t>(Slot(0) + 4, 0);
  Start(0, 0, 0);
  Poke<uint32_t>(Slot(0) + 8, 1);
  ends.insert(Slot(0));
  Game().player(0)->end_signal = 1;
  Game().player(1)->end_signal = 1;
  Step();
  EXPECT_EQ(Game().player(0)->end_signal, 1u);
  EXPECT_EQ(Game().player(1)->end_signal, 0u);
  EXPECT_EQ(Game().burst_end_word(), 64u);
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, StockSpecialBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
