/*
 * Runs the stage-clear tally frame by frame in guest memory and checks the points, states, sounds
 * and sprites it produces. SetupTallyEntry copies a player's counts into an entry, and
 * StageClearTally then takes that entry through its items, the banner, the bonus and, after the
 * last stage, the final awards. Once neither player's entry is still at work, the tally moves the
 * controller on to the fade to white. Points are read from the recorded AddScore calls, so the
 * tests see each payment and its order. Most tests place an entry straight into the state they
 * need, and the frame counter has to run along because the bonus pays on odd frames only.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/input/pad_state.h"
#include "generated/module/tests/stage_change_fixture.h"

namespace orvane::module::stage_change_test {
namespace {

// This bit skips a line whichever value word_52 has, as the skip cases below show.
constexpr uint32_t kFire = 0x10;

class StageClearTallyTest : public StageChangeTest {
 protected:
  // Puts the controller in the tally state with both players in play. The next stage is 2 and not
  // the final one, so a test gets no final awards unless it changes that.
  explicit StageClearTallyTest(const BuildDescriptor& build = kSelaRuzareraBuild) : StageChangeTest(build) {
    const gp<StageTransitionWork> w = Work();
    w->state = kTransitionTally;
    w->result_layer = 220;
    w->solid_alpha = 255;
    w->current_stage = 1;
    w->next_stage = 2;
    for (TallyLine& line : w->lines) {
      line.grey = 255;
      line.glow = 255;
      // A reload of 1 puts one waiting frame between two label turns, hence 8 turns in 16 frames.
      line.reload = 1;
    }
    for (uint32_t k = 0; k < 2; ++k) {
      Player(k)->flags = 1;
      Player(k)->number = static_cast<int8_t>(k);
      Player(k).stock() = 3;
    }
  }

  // The entries start 80 bytes into the work area. The set-up receives the start of the array and
  // finds the entry from the player's number.
  uint32_t Entries() { return Addr(sym::StageTransitionWork) + 80; }
  // The reference points into guest memory, so assignments to it are seen by the next tally frame.
  TallyEntry& Entry(uint32_t k) { return Work()->entries[k]; }
  void Setup(uint32_t k) { Call(sym::SetupTallyEntry, Player(k).address(), Entries()); }
  // Counts 0 to 3 and the special stock of player k.
  void Counts(uint32_t k, std::initializer_list<int32_t> counts, int8_t stock) {
    uint32_t i = 0;
    for (int32_t n : counts) Player(k).kind_count(i++) = n;
    // The default build takes its stock item from this byte. Builds whose stock_words are set read
    // tally_stock_word instead, so this helper does not give them a stock.
    Player(k).aimed_item_level() = static_cast<uint8_t>(stock);
  }
  void Buttons(uint32_t k, uint32_t pressed) { Pad(Guest(), k).pressed = pressed; }
  // One tally frame; the frame counter runs with it.
  void Frame() {
    // The counter gets the value before the increment: with frame_ at 1, the next call runs as
    // frame 1, an odd one.
    SetWord(sym::StageFrameCounter, frame_++);
    Call(sym::StageClearTally);
  }
  void Frames(uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) Frame();
  }
  // Runs until both entries are done (at most `limit` frames).
  uint32_t RunToEnd(uint32_t limit = 5000) {
    // Returns the number of frames run. Reaching the limit looks like a normal return, so callers
    // have to check the outcome themselves.
    uint32_t n = 0;
    while (n < limit && Work()->state.get() != kTransitionFadeToWhite) {
      Frame();
      ++n;
    }
    return n;
  }
  // Item k of player 0 revealed with `remaining` units and no frames to wait.
  void AtItem(uint32_t k, int32_t remaining) {
    // The set-up must come first: it writes the step delays read below and would overwrite the
    // values placed here.
    Setup(0);
    TallyEntry& e = Entry(0);
    e.item = k;
    e.items[k].remaining = remaining;
    e.items[k].reveal = 0;
    e.step_delay = e.items[k].step_delay.get();
    // The countdown starts at the full delay, so the stock line still waits 32 steps before its
    // first unit, while a line with delay 0 pays at once.
    e.step_countdown = e.items[k].step_delay.get();
  }
  size_t Sounds(uint32_t kind, uint32_t first) const {
    size_t n = 0;
    // The comparison adds 1 for each recorded call whose first two arguments both match.
    for (const auto& call : CallsOf(sym::PushSoundCommandB)) n += call.r[0] == kind && call.r[1] == first;
    return n;
  }

  uint32_t frame_ = 1;
};

// ---- Set-up -------------------------------------------------------------------------

TEST_F(StageClearTallyTest, TheSetUpTakesThePlayersCountsOfTheStage) {
  Counts(1, {7, 2, 4, 1}, 3);
  // Zero in this word is what earns the no-miss flag expected below.
  Player(1).segment_word_32() = 0;
  Setup(1);
  const TallyEntry& e = Entry(1);
  EXPECT_EQ(e.state.get(), kTallyItemsState);
  EXPECT_EQ(e.item.get(), 0u);
  EXPECT_EQ(e.player.get(), Player(1).address());
  // The fifth value is the stock, which is counted as the last item.
  const int32_t counts[] = {7, 2, 4, 1, 3};
  for (uint32_t k = 0; k < kTallyItems; ++k) {
    EXPECT_EQ(e.items[k].remaining.get(), counts[k]) << k;
    EXPECT_EQ(e.items[k].reveal.get(), 32) << k;
    EXPECT_EQ(e.items[k].step_delay.get(), k == kTallyStockItem ? 32 : 0) << k;
  }
  EXPECT_EQ(Entry(1).no_miss().get(), 1);
  EXPECT_EQ(Entry(0).state.get(), kTallyNone);
}

// The first three values go into player 0 and the last three are the expected result. A non-zero
// hold keeps the player out of the tally, and a non-zero missed value clears the no-miss flag.
struct SetupCase {
  std::string name;
  uint32_t hold, missed;
  int8_t number;
  uint32_t state0, state1;
  int32_t no_miss;
};

class TallySetupTest : public StageClearTallyTest, public ::testing::WithParamInterface<SetupCase> {};

TEST_P(TallySetupTest, TheSetUpPicksItsEntryByTheSide) {
  const SetupCase& row = GetParam();
  Player(0).event_hold() = row.hold;
  Player(0).segment_word_32() = row.missed;
  // The number, not the player's position in the block, selects the entry: player 0 with number 1
  // fills entry 1, and 2 or -1 fills neither.
  Player(0)->number = row.number;
  Setup(0);
  EXPECT_EQ(Entry(0).state.get(), row.state0);
  EXPECT_EQ(Entry(1).state.get(), row.state1);
  // Looks at entry 1 only if that one was filled, which relies on kTallyNone being zero. When
  // neither is filled, entry 0 must still hold 0.
  EXPECT_EQ(Entry(row.state1 ? 1 : 0).no_miss().get(), row.no_miss);
  // Nothing is written past the two entries.
  EXPECT_EQ(Work()->lines[0].shown.get(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Entries, TallySetupTest,
                         ::testing::Values(SetupCase{"NoMiss", 0, 0, 0, kTallyItemsState, kTallyNone, 1},
                                           SetupCase{"Missed", 0, 2, 0, kTallyItemsState, kTallyNone, 0},
                                           SetupCase{"OutOfPlayGetsNoTally", 1, 0, 0, kTallyNone, kTallyNone, 0},
                                           SetupCase{"SecondSide", 0, 0, 1, kTallyNone, kTallyItemsState, 1},
                                           SetupCase{"SideOutOfRangeIsSkipped", 0, 0, 2, kTallyNone, kTallyNone, 0},
                                           SetupCase{"NegativeSideIsSkipped", 0, 0, -1, kTallyNone, kTallyNone, 0}),
                         [](const auto& info) { return info.param.name; });

// ---- Counting --------------------------------------------------------------------------

TEST_F(StageClearTallyTest, ALineShowsAfter32FramesAndCountsTwoUnitsAFrame) {
  Counts(0, {3, 0, 0, 0}, 0);
  Setup(0);
  // The reveal count of 32 ends on frame 32, which only shows the line. Frame 33 pays two units
  // and frame 34 the third.
  Frames(31);
  EXPECT_EQ(Entry(0).items[0].shown.get(), 0u);
  Frame();
  EXPECT_EQ(Entry(0).items[0].shown.get(), 1u);
  EXPECT_TRUE(ScoresOf(Player(0).address()).empty());
  Frame();
  EXPECT_EQ(ScoresOf(Player(0).address()), (std::vector<int32_t>{100, 100}));
  EXPECT_EQ(Entry(0).items[0].counted.get(), 2);
  Frame();
  EXPECT_EQ(ScoresOf(Player(0).address()), (std::vector<int32_t>{100, 100, 100}));
  EXPECT_EQ(Entry(0).items[0].remaining.get(), 0);
  EXPECT_EQ(Entry(0).item.get(), 1u);  // the empty item gave way in the same frame
  // One tick: the cooldown word holds the second.
  EXPECT_EQ(Sounds(5, 0x76), 1u);
  EXPECT_EQ(WordAt(sym::SoundCooldownWord), 2u);
}

// A frame makes two steps, so 33 frames are 66 steps. The countdown from 32 lets a unit through on
// steps 33 and 66, which gives two payments.
TEST_F(StageClearTallyTest, TheStockLineCountsOneUnitEvery33Steps) {
  AtItem(kTallyStockItem, 5);
  Frames(33);
  EXPECT_EQ(ScoresOf(Player(0).address()), (std::vector<int32_t>{500000, 500000}));
  EXPECT_EQ(Entry(0).items[kTallyStockItem].counted.get(), 2);
}

TEST_F(StageClearTallyTest, AnItemWaitsForTheOtherPlayersCount) {
  Counts(0, {1, 0, 0, 0}, 0);
  Counts(1, {6, 0, 0, 0}, 0);
  Setup(0);
  Setup(1);
  // 32 frames reveal the line and three more pay player 1's six units, two in each. Player 0 has
  // been finished since frame 33 but stays on item 0, and both move on together in frame 36.
  Frames(35);
  EXPECT_EQ(Entry(0).items[0].remaining.get(), 0);
  EXPECT_EQ(Entry(1).items[0].remaining.get(), 0);
  EXPECT_EQ(Entry(0).item.get(), 0u);
  EXPECT_EQ(Entry(1).item.get(), 0u);
  Frame();
  EXPECT_EQ(Entry(0).item.get(), 1u);
  EXPECT_EQ(Entry(1).item.get(), 1u);
}

// word_52 selects the set of skipping buttons: 0x10 and 0x80 when it is 0, 0x10 and 0x40 when it
// is 1.
struct SkipCase {
  std::string name;
  uint32_t word_52, buttons;
  bool skips;
};

class TallySkipTest : public StageClearTallyTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(TallySkipTest, AHeldButtonPaysTheRestOfTheLineAndHalvesTheNextReveal) {
  const SkipCase& row = GetParam();
  Player(0).word_52() = row.word_52;
  // Item 1 pays 1000 a unit, so the nine units make 9000 when skipped and 2000 after one ordinary
  // frame.
  AtItem(1, 9);
  Buttons(0, row.buttons);
  Frame();
  if (row.skips) {
    // The rest is paid in one call, not as nine single ones.
    EXPECT_EQ(ScoresOf(Player(0).address()), (std::vector<int32_t>{9000}));
    EXPECT_EQ(Entry(0).items[1].counted.get(), 9);
    EXPECT_EQ(Entry(0).item.get(), 2u);
    // Half of the usual 32 frames, so a skip also shortens the wait for the following line.
    EXPECT_EQ(Entry(0).items[2].reveal.get(), 16);
    EXPECT_EQ(Work()->lines[1].shown.get(), 1u);
    EXPECT_EQ(Sounds(6, 0x77), 1u);
  } else {
    EXPECT_EQ(ScoresOf(Player(0).address()), (std::vector<int32_t>{1000, 1000}));
    EXPECT_EQ(Entry(0).item.get(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Buttons, TallySkipTest,
                         ::testing::Values(SkipCase{"Fire", 0, kFire, true}, SkipCase{"Button80", 0, 0x80, true},
                                           SkipCase{"Button40NotInThatSet", 0, 0x40, false},
                                           SkipCase{"OtherSetButton40", 1, 0x40, true},
                                           SkipCase{"OtherSetFire", 1, kFire, true},
                                           SkipCase{"OtherSetButton80NotInIt", 1, 0x80, false},
                                           SkipCase{"NoButton", 0, 0, false}),
                         [](const auto& info) { return info.param.name; });

// ---- Banner and bonus ---------------------------------------------------------------------

struct BonusCase {
  std::string name;
  uint32_t mode;
  // The expected units are the stage plus one, times 10, 20 or 50 for mode 0, 1 or 2. Stage 4 in
  // mode 2 gives 5 * 50 = 250.
  int32_t stage;
  int32_t units;
};

class TallyBonusTest : public StageClearTallyTest, public ::testing::WithParamInterface<BonusCase> {};

TEST_P(TallyBonusTest, TheLastItemLeadsToTheBannerWithTheStagesBonus) {
  Block()->mode = GetParam().mode;
  Work()->current_stage = GetParam().stage;
  // An empty last item is finished in its first frame, so a single frame reaches the banner.
  AtItem(kTallyStockItem, 0);
  Frame();
  EXPECT_EQ(Entry(0).state.get(), kTallyBanner);
  EXPECT_EQ(Entry(0).bonus_count.get(), GetParam().units);
}

INSTANTIATE_TEST_SUITE_P(Modes, TallyBonusTest,
                         ::testing::Values(BonusCase{"Mode0Stage0", 0, 0, 10}, BonusCase{"Mode0Stage3", 0, 3, 40},
                                           BonusCase{"Mode1Stage1", 1, 1, 40}, BonusCase{"Mode2Stage1", 2, 1, 100},
                                           BonusCase{"Mode2Stage4", 2, 4, 250}),
                         [](const auto& info) { return info.param.name; });

TEST_F(StageClearTallyTest, TheBannerSlidesInAndHandsItsOffsetToTheResultScreen) {
  AtItem(kTallyStockItem, 0);
  Frame();
  ASSERT_EQ(Entry(0).state.get(), kTallyBanner);
  std::vector<int32_t> positions;
  // Collects the position after each frame, including the frame that leaves the banner state.
  while (Entry(0).state.get() == kTallyBanner) {
    Frame();
    positions.push_back(Entry(0).banner_position.get());
  }
  // Speed rises by 0.5 a frame from 0.
  EXPECT_EQ(positions[0], 0);
  EXPECT_EQ(positions[1], -0x8000);
  EXPECT_EQ(positions[2], -0x18000);
  // The position stops at -32.0. Eleven frames add up to 27.5 and the twelfth would make 33.0, so
  // the last step is cut short.
  EXPECT_EQ(positions.back(), -0x200000);
  EXPECT_EQ(positions.size(), 12u);
  EXPECT_EQ(Entry(0).state.get(), kTallyBonus);
  EXPECT_EQ(Entry(0).bonus_delay.get(), 32);
  EXPECT_EQ(Entry(0).banner_visible().get(), 1u);
  // The result screen keeps one 36-byte banner record per player, starting at byte 336 of its work
  // area.
  const uint32_t banner = Addr(sym::StageResultWork) + 336;
  EXPECT_EQ(Peek<int32_t>(banner + 32), 0);
  EXPECT_EQ(Peek<uint32_t>(banner + 20), 255u);
  EXPECT_EQ(Peek<uint32_t>(banner + 36 + 20), 0u);  // player 1's banner untouched
}

TEST_F(StageClearTallyTest, WithoutTheNoMissFlagTheBannerNeverShows) {
  // This has to be set before AtItem, because the set-up inside it turns the word into the no-miss
  // flag.
  Player(0).segment_word_32() = 1;
  AtItem(kTallyStockItem, 0);
  Frames(3);
  EXPECT_EQ(Entry(0).state.get(), kTallyDone);
  EXPECT_EQ(Entry(0).banner_visible().get(), 0u);
  EXPECT_TRUE(ScoresOf(Player(0).address()).empty());
}

// Frames 1 and 2 use up the delay, frames 3 and 5 pay a unit each, and frame 7 pays the last one.
TEST_F(StageClearTallyTest, TheBonusPaysAUnitOnEveryOtherFrameAfterItsDelay) {
  Setup(0);
  TallyEntry& e = Entry(0);
  e.state = kTallyBonus;
  e.bonus_count = 3;
  e.bonus_delay = 2;
  frame_ = 1;
  Frames(2);  // the delay
  EXPECT_TRUE(ScoresOf(Player(0).address()).empty());
  Frames(4);  // frames 3 to 6: the odd ones pay
  EXPECT_EQ(ScoresOf(Player(0).address()), (std::vector<int32_t>{100000, 100000}));
  Frames(2);
  EXPECT_EQ(ScoresOf(Player(0).address()), (std::vector<int32_t>{100000, 100000, 100000}));
  EXPECT_EQ(e.state.get(), kTallyDone);
}

TEST_F(StageClearTallyTest, AButtonDuringTheBonusPaysTheRestAtOnce) {
  Setup(0);
  TallyEntry& e = Entry(0);
  e.state = kTallyBonus;
  e.bonus_count = 30;
  // Frame 1 is odd, so the regular unit is paid first and the button then pays the other 29 in one
  // call: 100000 and 2900000.
  frame_ = 1;
  Buttons(0, 0x40);
  Frame();
  EXPECT_EQ(ScoresOf(Player(0).address()), (std::vector<int32_t>{100000, 2900000}));
  EXPECT_EQ(e.bonus_count.get(), 0);
  EXPECT_EQ(e.state.get(), kTallyDone);
}

// ---- Final award ------------------------------------------------------------------------

struct AwardCase {
  std::string name;
  // Ships are the player's stock when the awards begin. One ship earns no award, so three give
  // two, and a used continue or a next stage other than the final one gives none.
  int16_t ships;
  uint32_t continues;
  int32_t next;
  int32_t awards;
};

class TallyAwardTest : public StageClearTallyTest, public ::testing::WithParamInterface<AwardCase> {};

TEST_P(TallyAwardTest, AfterTheLastStageTheShipsButOneBecomeAwards) {
  const AwardCase& row = GetParam();
  Player(0).stock() = row.ships;
  Player(0).continues() = row.continues;
  Work()->next_stage = row.next;
  Setup(0);
  TallyEntry& e = Entry(0);
  // Starts at the bonus with one unit to pay, so that frame 1 finishes it and the awards follow
  // directly.
  e.state = kTallyBonus;
  e.bonus_count = 1;
  frame_ = 1;
  const uint32_t frames = RunToEnd();
  // Each award takes a ship through LoseLife. That routine is a double here, so the number of its
  // calls is checked and not the stock.
  EXPECT_EQ(static_cast<int32_t>(CallsOf(sym::LoseLife).size()), row.awards);
  std::vector<int32_t> expected{100000};
  for (int32_t i = 0; i < row.awards; ++i) expected.push_back(10000000);
  EXPECT_EQ(ScoresOf(Player(0).address()), expected);
  EXPECT_EQ(Sounds(6, 0x42), static_cast<size_t>(row.awards));
  // The hold is set by finishing the game without a continue, even when there was no spare ship to
  // award.
  EXPECT_EQ(Block()->respawn_hold.get(), row.next == kFinalStage && row.continues == 0 ? 1u : 0u);
  // One award every 65 frames after the bonus frame.
  if (row.awards == 2) {
    // Two awards end after 1 + 130 = 131 frames.
    EXPECT_EQ(frames, 1u + 2 * 65);
  }
}

INSTANTIATE_TEST_SUITE_P(Ships, TallyAwardTest,
                         ::testing::Values(AwardCase{"ThreeShipsTwoAwards", 3, 0, kFinalStage, 2},
                                           AwardCase{"OneShipNoAward", 1, 0, kFinalStage, 0},
                                           AwardCase{"NoShipNoAward", 0, 0, kFinalStage, 0},
                                           AwardCase{"AContinueUsed", 3, 1, kFinalStage, 0},
                                           AwardCase{"NotTheLastStage", 3, 0, 3, 0}),
                         [](const auto& info) { return info.param.name; });

// ---- The frame and its hand-over ----------------------------------------------------------

TEST_F(StageClearTallyTest, TheStartDelayDrawsNothing) {
  Setup(0);
  Work()->lines[0].shown = 1;
  // The delay uses up two whole frames and reaches 0 in the second, so drawing begins with the
  // third.
  Work()->tally_delay = 2;
  Frames(2);
  EXPECT_TRUE(drawn_.empty());
  EXPECT_EQ(Work()->tally_delay.get(), 0);
  Frame();
  EXPECT_FALSE(drawn_.empty());
}

// An entry without a player counts as finished. The hand-over also needs the controller to be in
// the tally state, which keeps a finished tally from restarting a fade or disturbing a later
// state.
struct HandOverCase {
  std::string name;
  uint32_t state0, state1, controller;
  bool hands_over;
};

class TallyHandOverTest : public StageClearTallyTest, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(TallyHandOverTest, BothPlayersDoneMoveTheControllerOnOnce) {
  const HandOverCase& row = GetParam();
  // The entries are filled by hand here, so they need the player addresses that the set-up would
  // have stored.
  Entry(0).player = Player(0).address();
  Entry(1).player = Player(1).address();
  Entry(0).state = row.state0;
  Entry(1).state = row.state1;
  Work()->state = row.controller;
  // An arbitrary start value: it must become 128 on the hand-over and stay 3 otherwise.
  Work()->count = 3;
  Frame();
  EXPECT_EQ(Work()->state.get(), row.hands_over ? kTransitionFadeToWhite : row.controller);
  EXPECT_EQ(Work()->count.get(), row.hands_over ? 128 : 3);
}

INSTANTIATE_TEST_SUITE_P(
    States, TallyHandOverTest,
    ::testing::Values(HandOverCase{"NoPlayers", kTallyNone, kTallyNone, kTransitionTally, true},
                      HandOverCase{"OneDone", kTallyDone, kTallyNone, kTransitionTally, true},
                      HandOverCase{"BothDone", kTallyDone, kTallyDone, kTransitionTally, true},
                      HandOverCase{"OneStillCounting", kTallyDone, kTallyItemsState, kTransitionTally, false},
                      HandOverCase{"AlreadyFadingToWhite", kTallyDone, kTallyDone, kTransitionFadeToWhite, false},
                      HandOverCase{"NextStageDrawing", kTallyDone, kTallyDone, kTransitionNextStage, false}),
    [](const auto& info) { return info.param.name; });

// Grey falls by 8 a frame and stops at 128, glow falls by 16 and stops at 0. After 16 frames the
// plain results would be 127 and -1, so both limits are reached.
TEST_F(StageClearTallyTest, ShownLinesFadeToGreyAndTheirLabelsTurnEveryOtherFrame) {
  Work()->lines[0].shown = 1;
  Work()->lines[kTallyBonusLine].shown = 1;
  Work()->lines[5].shown = 1;
  Frame();
  EXPECT_EQ(Work()->lines[0].grey.get(), 247);
  EXPECT_EQ(Work()->lines[0].glow.get(), 239);
  EXPECT_EQ(Work()->lines[5].grey.get(), 255);  // line 5 keeps its grey
  EXPECT_EQ(Work()->lines[1].grey.get(), 255);  // not shown
  EXPECT_EQ(Work()->lines[0].frame.get(), 1u);
  Frames(15);
  EXPECT_EQ(Work()->lines[0].grey.get(), 128);
  EXPECT_EQ(Work()->lines[0].glow.get(), 0);
  EXPECT_EQ(Work()->lines[kTallyBonusLine].grey.get(), 128);
  EXPECT_EQ(Work()->lines[0].frame.get(), 8u);
  // The second icon counter turns every frame, the first every other.
  EXPECT_EQ(Work()->icon_frames[0], 8);
  EXPECT_EQ(Work()->icon_frames[1], 16);
  // That makes 128 frames in all: the second icon counter has gone round twice, and the label's 64
  // turns bring it back to 0 as well.
  Frames(112);
  EXPECT_EQ(Work()->icon_frames[1], 0);  // wrapped at 64
  EXPECT_EQ(Work()->lines[0].frame.get(), 0u);
}

TEST_F(StageClearTallyTest, AShownLabelIsDrawnTwiceInItsGrey) {
  Work()->lines[2].shown = 1;
  Work()->lines[2].frame = 4;
  // A countdown above zero keeps the label on picture 4 during this frame, so the expected sprite
  // id is 875 + 4.
  Work()->lines[2].countdown = 5;
  Work()->lines[2].grey = 200;
  Work()->lines[2].glow = 100;
  const uint32_t blends = BlendCount();
  Frame();
  ASSERT_EQ(drawn_.size(), 2u);
  for (const DrawnSprite& s : drawn_) {
    EXPECT_EQ(s.id, 875u + 4);
    EXPECT_EQ(s.x, 0x780000);
    EXPECT_EQ(s.y, 0xB60000);
    EXPECT_EQ(s.layer, 220u);
    // The fade comes before the drawing: a grey of 200 is drawn as 192, repeated in three bytes,
    // and a glow of 100 as 84.
    EXPECT_EQ(Peek<uint32_t>(s.command + 48), 192u * 0x010101);
  }
  EXPECT_EQ(Peek<uint32_t>(drawn_[0].command), 0x02230000u | 255 << 8);
  // The second pass carries the glow in the byte where the first has 255, and its header differs
  // as well.
  EXPECT_EQ(Peek<uint32_t>(drawn_[1].command), 0x02210000u | 84 << 8);
  EXPECT_EQ(BlendCount(), blends + 2);
}

// ---- Numbers ---------------------------------------------------------------------------------

struct NumberCase {
  std::string name;
  uint32_t value;
  // The number has nine positions and the first one takes everything from the hundred millions up.
  // For 1234567890 that is 12, so the sprite there is 12 past the zero digit.
  std::vector<uint32_t> digits;  // sprite offsets from the zero digit
  uint32_t first_position;       // of nine
};

class TallyNumberTest : public StageClearTallyTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(TallyNumberTest, ANumberLeavesItsLeadingZerosEmpty) {
  const NumberCase& row = GetParam();
  const uint32_t blends = BlendCount();
  Call(sym::DrawTallyNumber, row.value, 0x100000, 0x200000, 128u, 0x1C0u);
  // Each digit is drawn twice in a row before the next one, hence the index 2 * i + pass below.
  ASSERT_EQ(drawn_.size(), 2 * row.digits.size());
  for (size_t i = 0; i < row.digits.size(); ++i) {
    for (size_t pass = 0; pass < 2; ++pass) {
      const DrawnSprite& s = drawn_[2 * i + pass];
      EXPECT_EQ(s.id, 567 + row.digits[i]) << i;
      // Positions are 8 units apart in 16.16. The five digits of 40302 begin at position 4 and end
      // at the ninth, so numbers line up on the right.
      EXPECT_EQ(s.x, 0x100000 + 0x80000 * static_cast<int32_t>(row.first_position + i)) << i;
      EXPECT_EQ(s.y, 0x200000);
      EXPECT_EQ(s.layer, 222u);
      EXPECT_EQ(Peek<uint32_t>(s.command + 48), 0x808080u);
    }
    EXPECT_EQ(Peek<uint32_t>(drawn_[2 * i].command), 0x0223FF00u);
    EXPECT_EQ(Peek<uint32_t>(drawn_[2 * i + 1].command), 0x0221C000u);  // the glow's low byte
  }
  EXPECT_EQ(BlendCount(), blends + 2 * row.digits.size());
}

INSTANTIATE_TEST_SUITE_P(
    Values, TallyNumberTest,
    ::testing::Values(NumberCase{"Zero", 0, {0}, 8}, NumberCase{"Seven", 7, {7}, 8},
                      NumberCase{"InnerZerosShow", 40302, {4, 0, 3, 0, 2}, 4},
                      NumberCase{"NineDigits", 123456789, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0},
                      NumberCase{"TenDigitsCrowdTheFirstPosition", 1234567890, {12, 3, 4, 5, 6, 7, 8, 9, 0}, 0}),
    [](const auto& info) { return info.param.name; });

// The two digits of 55 make four attempts. With no command returned, neither a command word nor
// the blend tally may be written.
TEST_F(StageClearTallyTest, AnUndrawnDigitChangesNoRecordAndNoCount) {
  no_commands_ = true;
  const uint32_t blends = BlendCount();
  Call(sym::DrawTallyNumber, 55u, 0, 0, 128u, 255u);
  EXPECT_EQ(drawn_.size(), 4u);
  EXPECT_EQ(BlendCount(), blends);
}

// ---- The result screen's words ------------------------------------------------------------

TEST_F(StageClearTallyTest, TheSmallRoutinesWriteTheirWords) {
  Call(sym::SetTallyBannerOffset, 1u, 0x1000);
  const uint32_t banner = Addr(sym::StageResultWork) + 336 + 36;
  // The offset is stored multiplied by four: 0x1000 becomes 0x4000.
  EXPECT_EQ(Peek<uint32_t>(banner + 32), 0x4000u);
  EXPECT_EQ(Peek<uint32_t>(banner + 20), 255u);

  Call(sym::SetGameCompleted);
  EXPECT_EQ(Block()->respawn_hold.get(), 1u);

  // Fills the work area with a marker, so words the routine sets to zero can be told from words it
  // leaves alone, such as the one at byte 48.
  for (uint32_t i = 0; i < 412 / 4; ++i) SetWord(sym::StageResultWork, 0xEEEEEEEE, i);
  Call(sym::InitResultPanels);
  const std::vector<std::pair<uint32_t, uint32_t>> words = {
      {24, 0}, {28, 16}, {32, 128}, {36, 160}, {40, 0}, {44, 0}, {72, 0}, {76, 16},
      {80, 384}, {84, 0}, {88, 0}, {92, 0}, {120, 80}, {132, 0}, {136, 0}};
  for (const auto& [offset, value] : words) EXPECT_EQ(WordAt(sym::StageResultWork, offset / 4), value) << offset;
  EXPECT_EQ(WordAt(sym::StageResultWork, 48 / 4), 0xEEEEEEEEu);
}

// ---- A whole tally ----------------------------------------------------------------------------

TEST_F(StageClearTallyTest, AWholeTallyScoresEveryLineTheBonusAndHandsOver) {
  Counts(0, {3, 1, 0, 2}, 2);
  Setup(0);
  RunToEnd();
  // 3 x 100, 1 x 1,000, 2 x 2,000, 2 x 500,000 and stage 1's 20 bonus units.
  EXPECT_EQ(ScoreTotal(Player(0).address()), 300 + 1000 + 4000 + 1000000 + 2000000);
  EXPECT_EQ(Entry(0).state.get(), kTallyDone);
  EXPECT_EQ(Work()->count.get(), 128);
  // Item 2 had a count of zero and its line is still shown.
  for (uint32_t k = 0; k < kTallyItems; ++k) EXPECT_EQ(Work()->lines[k].shown.get(), 1u) << k;
}

// ---- Per build -----------------------------------------------------------------------------------

class TallyBuildTest : public StageClearTallyTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  TallyBuildTest() : StageClearTallyTest(*GetParam()) {}
};

TEST_P(TallyBuildTest, TheStockLineAndTheBonusPayTheModulesPoints) {
  const StageTallyValues& values = GetParam()->stage_tally;
  AtItem(kTallyStockItem, 1);
  // 17 frames make 34 steps, just past step 33 on which the only unit is paid.
  Frames(17);
  ASSERT_EQ(ScoresOf(Player(0).address()).size(), 1u);
  EXPECT_EQ(ScoresOf(Player(0).address())[0], values.stock_points);

  // Forces the entry into the bonus, whatever state it reached after its last item. Frame 1 with
  // no delay then pays one unit.
  TallyEntry& e = Entry(0);
  e.state = kTallyBonus;
  e.bonus_count = 2;
  e.bonus_delay = 0;
  frame_ = 1;
  Frame();
  EXPECT_EQ(ScoresOf(Player(0).address()).back(), values.bonus_points);
}

TEST_P(TallyBuildTest, TheStockCountComesFromTheModulesWords) {
  Player(0).aimed_item_level() = 3;
  // Builds with stock words add the two together and ignore the byte set above: 4 + 5 = 9, where
  // the others give 3.
  if (GetParam()->stage_tally.stock_words[0] != 0) {
    Player(0).tally_stock_word(0) = 4;
    Player(0).tally_stock_word(1) = 5;
  }
  Setup(0);
  EXPECT_EQ(Entry(0).items[kTallyStockItem].remaining.get(), GetParam()->stage_tally.stock_words[0] != 0 ? 9 : 3);
}

TEST_P(TallyBuildTest, TheBannerIsDrawnWithTheModulesSprites) {
  const StageTallyValues& values = GetParam()->stage_tally;
  Setup(0);
  TallyEntry& e = Entry(0);
  e.state = kTallyBonus;
  // A running delay keeps this frame from paying, so the number drawn is still 7.
  e.bonus_delay = 5;
  e.banner_visible() = 1;
  e.banner_position = -0x200000;
  e.bonus_count = 7;
  frame_ = 1;
  Frame();
  ASSERT_GE(drawn_.size(), 3u);
  EXPECT_EQ(drawn_.front().id, values.banner_sprites[0]);
  EXPECT_EQ(drawn_.front().x, 0x340000);
  EXPECT_EQ(drawn_.front().y, 0x400000);
  EXPECT_EQ(Peek<uint32_t>(drawn_.front().command), 0x02230000u | 224 << 8);
  // The bonus number: 7 units, its last digit at the ninth position.
  const DrawnSprite& digit = drawn_[drawn_.size() - 3];
  EXPECT_EQ(digit.x, 0x340000 - values.bonus_number_left + 8 * 0x80000);
  // The banner's distance from its rest at -32.0 is scaled by four, as for the stored offset: -20
  // + 32 = 12, which gives 48.0.
  EXPECT_EQ(digit.y, 4 * (-0x140000 + 0x200000));
  EXPECT_EQ(drawn_.back().id, values.banner_sprites[1]);
  EXPECT_EQ(Peek<uint32_t>(drawn_.back().command), 0x02210000u | 224 << 8);
}

TEST_P(TallyBuildTest, TheFinalAwardFollowsTheModeAndTheAwardLevel) {
  struct Row {
    uint32_t mode, level;
    // Builds that award by stock pay the second amount once for each of the three stock units, so
    // mode 2 at level 2 gives 60000000. There the amount doubles from level 2, in the other builds
    // at level 3, and mode 0 stays at the base even at level 5.
    int32_t plain, by_stock;  // per award; by_stock per stock unit
  };
  const Row rows[] = {{0, 5, 10000000, 10000000},
                      {2, 1, 10000000, 10000000},
                      {2, 2, 10000000, 20000000},
                      {2, 3, 20000000, 20000000}};
  for (const Row& row : rows) {
    // Removes the calls of the row before, since the check below expects exactly one payment.
    ClearCalls();
    Block()->mode = row.mode;
    Block()->segment_word_104 = row.level;
    Player(0).aimed_item_level() = 3;
    Setup(0);
    TallyEntry& e = Entry(0);
    e.state = kTallyFinalAward;
    e.final_awards = 1;
    // With the countdown at zero the single award is paid in this very frame.
    e.award_countdown = 0;
    e.award_interval = 64;
    Frame();
    const int32_t expected = GetParam()->stage_tally.award_by_stock ? 3 * row.by_stock : row.plain;
    ASSERT_EQ(ScoresOf(Player(0).address()).size(), 1u) << row.mode << " " << row.level;
    EXPECT_EQ(ScoresOf(Player(0).address())[0], expected) << row.mode << " " << row.level;
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, TallyBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::stage_change_test
