// The first character's normal module's effect ring: the spawn (no refusal
// at the players' end signals, the gauge or tally word by the mode words, the
// faster pickup display), the full ring and the take index's wrap, the
// release and its sprite-list record, and the frame's window words, player
// table and timeouts; the stage set-up's progress mask and its events.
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

// Checks two parts of the modules by the words they leave in memory. The ring tests drive Spawn,
// Unlink and Frame from the effect manager's fixture, then read the records, the live list, the
// take index and the manager's words; they share one ring within a test, so the order of calls
// decides which record comes next. The set-up tests fill a game block with two players, run
// InitScreen once and compare the progress mask, the armed events and the node's routine words.
// Positions are 16.16 fixed point, with kU as 1.0.
constexpr int32_t kU = 0x10000;
// The ring's capacity. The take index runs from 0 to 999 and then returns to 0, so a test that
// needs a full ring must spawn exactly this many.
constexpr uint32_t kRecords = 1000;

class CommonEffectRingTest : public EffectManagerTest {
 protected:
  CommonEffectRingTest() : EffectManagerTest(kSelaNormalBuild) {}
  // Where the next spawn takes its record. A successful spawn moves it on by one; a refused one
  // must leave it.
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

// In the table's cases the tally is shown when either mode word is 2: A = 2 decides even while B
// is 1, and B = 3 still gives the gauge. The two amounts, 700 and 4321, differ so that a swapped
// choice fails.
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
  // 0xB50000 is 181.0, the second player's corner. The angle routine gets the same corner x as its
  // first argument and the spawn place as its third and fourth.
  EXPECT_EQ(r.corner_x(), 0xB50000);
  ASSERT_EQ(angle_calls.size(), 1u);
  EXPECT_EQ(angle_calls[0][0], 0xB50000);
  EXPECT_EQ(angle_calls[0][2], 30 * kU);
  EXPECT_EQ(angle_calls[0][3], 50 * kU);
  // The angle 0x300 + 40 is 808, and 808 & 511 = 296. One velocity component is 28 times the sine
  // at 296, the other 28 times the sine 128 steps on, a quarter of the 512-step turn.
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
  // The spawn adds this step to the record's x but not to its display x: 40 + 6 = 46 against a
  // plain 40. A step of 0 would hide the difference.
  Stage().layer_step(1) = 6 * kU;
  const EffectRecord first = Record(0);
  // Words a former occupant left.
  first.chip_flag() = 9;
  // The spawn without a player leaves this word at 77, so the corner of such a record may be a
  // former occupant's and means nothing.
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
  // 0x1400000 is 320.0. The spawn has to replace the stale 3, or the new record would start with a
  // distance measured for another one.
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
  // The refusal must not move the index, because the next record to be freed is expected back from
  // that place.
  EXPECT_EQ(Spawn(), 0u);
  EXPECT_EQ(Manager().count(), static_cast<int32_t>(kRecords));
  EXPECT_EQ(TakeIndex(), 0u);
  // Without the ring's block nothing is spawned either.
  SetWord(sym::EffectManagerPtr, 0);
  EXPECT_EQ(Spawn(), 0u);
}

// Free records form a queue: a release appends to it and a spawn takes from its front. With all
// 1,000 live the queue is empty, so 500, 3 and 999 come back in just that order, not sorted by
// index, and the spawn after them is refused.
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
  // With 17 entries already waiting, the sprite record goes to slot 17 and the count becomes 18.
  SetWord(sym::HitRemovalCount, 17);
  // Unlink returns the record after the freed one, so a walk over the list can go on from a
  // release; 0 says that the freed record was the tail.
  EXPECT_EQ(Unlink(b), c3);
  EXPECT_EQ(List(), (std::vector<uint32_t>{a, c3}));
  EXPECT_EQ(EffectRecord(c3)->previous, a);
  // The pointer is cleared with the hand-over, so that the freed effect no longer refers to a
  // record now waiting in the removal queue.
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
  // Leaves a single slot, index 9999, without filling the others: the first release takes it and
  // the second meets a full stack.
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
  // Twelve live records keep the countdown going, 5 to 4. After the three releases below nine are
  // left, under the limit of ten, and the 4 drops straight to 0 instead of 3.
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
  // With no live record the frame skips its countdowns, so 4 and 5 stay as they are. A window open
  // at that point is closed by the reset, not by more empty frames.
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
  // A live record is needed here, since the frame of an empty ring skips work.
  Spawn();
  const PlayerBlock p = Player(1);
  p->current_sub_entry = 2;
  p.sub_entry_x(2) = 11 * kU;
  p.sub_entry_y(2) = 22 * kU;
  // A different x in entry 0 shows that the table follows current_sub_entry and not simply the
  // first entry.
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
  // Layer 3's x lands in shift slot 6, so the two tables do not share an index.
  EXPECT_EQ(Manager().item_shift(6), 44);
}

TEST_F(CommonEffectRingTest, ARecordOffScreenIsFreedOnItsHundredAndEightiethFrameAndOneThatLeftAtOnce) {
  const EffectRecord never(Spawn(0, -100 * kU));
  const EffectRecord left(Spawn(100 * kU, 100 * kU));
  Frame();
  ASSERT_EQ(left->seen, 1);
  // The record has been seen on screen, so being outside now frees it on the next frame. The other
  // has not been seen yet and gets the long wait instead.
  left->y = 400 * kU;
  Frame();
  EXPECT_EQ(left->in_use, 0);
  EXPECT_EQ(List(), (std::vector<uint32_t>{never.address()}));
  // Two frames have run and the loop adds 177, which makes 179; the frame after it is the 180th
  // and frees the record.
  for (int frame = 3; frame < 180; ++frame) Frame();
  EXPECT_EQ(never.outside_frames(), 179);
  EXPECT_EQ(Manager().count(), 1);
  Frame();
  EXPECT_EQ(Manager().count(), 0);
  EXPECT_EQ(never->in_use, 0);
}

TEST_F(CommonEffectRingTest, TheScrollStepFollowsTheStageWordAndSparesLockedRecords) {
  // A spawn adds layer step 1 to x, so the step stays 0 until both records stand at 100.0.
  Stage().layer_step(1) = 0;
  const EffectRecord free_r(Spawn(100 * kU, 100 * kU));
  const EffectRecord locked(Spawn(100 * kU, 100 * kU));
  locked.fly_off() = 1;
  Stage().layer_step(1) = 3 * kU;
  Stage().layer_step(2) = 7 * kU;
  // Selector 0 scrolls by layer step 2, 100 + 7 = 107; selector 1 by layer step 1, 107 + 3 = 110.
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
  // The middle record asks to be freed. The walk must still reach the third in the same frame, so
  // it cannot depend on the freed record's own link after the release.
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
      // The size comes in and the address goes out in r3, so block_ is read after the replacement;
      // a refusal leaves it at 0.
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
      // These job numbers match live_, so the event lookup reports both players as registered
      // until a test takes one out.
      Game()->player_jobs[k] = 0x60 + k;
    }
  }

  GameBlock Game() { return GameBlock(game_); }
  void Init() { Call(sym::InitScreen, kKey, game_); }
  // The mask goes back to the main image with the finished record.
  uint32_t Mask() { return WordAt(sym::RecordTagWord); }
  // The event numbers in the order they were armed. Tests compare the whole list, so order and
  // repeats count.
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

// A mark is bit mode + 4 * kind, and while the second word is 0 also the bit eight places higher.
// Mode 1 with kind 1 sets bits 5 and 13, 0x2020; mode 0 with kind 0 and the word set gives bit 0
// alone.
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
  // The main image hands over the mask it keeps with module command 20 (a
  // mask of 0 leaves the word as it is).
  EXPECT_EQ(Command(20, Words({0, row.mask_before})), 0u);
  Game()->mode = row.mode;
  Game().player(0)->kind = row.kind;
  Game().player(0).screen_second_event() = row.second_word;
  Init();
  EXPECT_EQ(Mask(), row.mask_after);
  // Event 36 needs modes 0, 1 and 2 marked, but not in one nibble: 0x0430 has modes 0 and 1 in
  // nibble 1 and mode 2 in nibble 2. Event 33 needs the three together in nibble 2, as in 0x0701,
  // and follows 36.
  EXPECT_EQ(Events(), row.events);
}

// Mode 5 with kind 3 gives bit 5 + 4 * 5 = 25 and its pair 17, both above the low 16 bits, so no
// event follows. Mode 40 lies past the 32-bit word and adds nothing, yet 0x0700 still raises both
// events: the mask is tested even when the run has not changed it.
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
  // The kinds differ so that a mark by the wrong player shows: in mode 0 player 0 would set bit 0,
  // while player 1 sets bit 4, 0x10.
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
  Game().play_kind() = row.skip;
  Game().player(0)->kind = 0;
  Game().player(1)->kind = 1;
  // Nibbles 0 and 2 each lack just mode 0. A mark by player 0, with kind 0 and its second word
  // clear, would add 0x0101 and complete both, so an unwanted mark would show in the mask and in
  // the events.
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
  // The node's routine words stay 0, so no frame routine can run for a screen that has no block.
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
  // In the first character's module this scene would mark 0x0101. Here the mask stays 0, although
  // the tables are loaded and the frame routine is installed.
  Game().player(0)->kind = 0;
  Init();
  EXPECT_EQ(Mask(), 0u);
  EXPECT_TRUE(Events().empty());
  EXPECT_TRUE(CallsOf(sym::SignalKeyedEvents).empty());
  ASSERT_EQ(CallsOf(sym::LoadStageTable).size(), 2u);
  EXPECT_EQ(CallsOf(sym::LoadStageTable)[0].r[0], 3u);
  EXPECT_EQ(Peek<uint32_t>(nodes_.node + 12), Addr(sym::RunScreenFrame));
}

}  // namespace
}  // namespace orvane::module
