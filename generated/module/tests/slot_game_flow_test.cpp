/*
 * Drives the game flow state machine and checks the state, queued jobs and block words it leaves.
 * A test usually puts the block into one state, sets the inputs that state looks at and runs one
 * or more frames; neighbouring routines are recorded, so a state moves on through the flow code
 * itself. The main path runs from start-up (0) through waiting for a press (1), the new game (2)
 * and the lead-in (3) to play (4), from which the end states and the report (8) are reached.
 * Further tests cover the reset and which builds use this version of the flow.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "generated/module/tests/slot_flow_fixture.h"

namespace orvane::module {
namespace slot_game_flow_test {

constexpr uint32_t kStartPress = 0x8000;
// The largest signed 32-bit value, which the countdown is set to while it is held.
constexpr uint32_t kHeld = 0x7FFFFFFF;

class SlotGameFlowTest : public SlotFlowTest {
 protected:
  // Runs one frame. The result is 1 while the flow goes on and 0 in the report state, as the tests
  // below show.
  uint32_t Frame() { return Call<uint32_t>(sym::RunGameFlow); }
  // The sub-state goes back to 0 unless given, so a test that enters a state in the middle has to
  // name its step.
  void SetState(uint16_t state, uint16_t sub_state = 0) {
    Block().flow_state = state;
    Block().sub_state = sub_state;
  }
  uint16_t State() { return Block().flow_state.get(); }
  uint16_t SubState() { return Block().sub_state.get(); }
  // Each pad has 88 bytes of state. The press stays in memory after the frame, as nothing here
  // releases it.
  void Press(uint32_t pad) { Poke<uint32_t>(Addr(sym::PadStates) + 8 + 88 * pad, kStartPress); }
  void SetLaunchByte(uint32_t offset, uint8_t value) { Poke<uint8_t>(Addr(sym::LaunchOptions) + offset, value); }
  uint8_t LaunchByte(uint32_t offset) { return Peek<uint8_t>(Addr(sym::LaunchOptions) + offset); }
  // A best-score table's first entry, highest digit first as the seed
  // entries keep it.
  void SetBest(uint32_t table, uint64_t value) {
    // A table holds five entries of 21 bytes, so tables lie 105 bytes apart. Digits gives units
    // first while these entries want the highest digit first, hence the reversed index.
    const std::vector<uint8_t> digits = Digits(value);
    for (uint32_t d = 0; d < kScoreDigits; ++d) {
      Poke<uint8_t>(Addr(sym::RankingTable) + 21 * 5 * table + d, digits[kScoreDigits - 1 - d]);
    }
  }
  std::vector<uint8_t> HighScore() { return {Block().high_score, Block().high_score + kScoreDigits}; }
  uint32_t SlotFlag(uint32_t k, uint32_t slot) { return Rec(k).slot(slot).flag.get(); }
};

// ---- State 0 ----

TEST_F(SlotGameFlowTest, StartUpBuildsTheLiveTablesAndWaitsForAStart) {
  // Seed entry 7: digits 0,0,0,0,0,0,1,2,3,4,5 (highest first), fields
  // 1 and 2, packed C/D 0xA7, fields 3 to 5 and four marks.
  const uint32_t seed = Addr(sym::WorkingRankingTable) + 21 * 7;
  const uint8_t bytes[21] = {0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 1, 2, 0xA7, 3, 4, 5, 'A', 'B', 'C', 0};
  std::memcpy(HostOf(seed), bytes, sizeof bytes);
  // Six tables of five entries make 30, so entry 29 shows that the copy reaches the end. Its first
  // byte, the highest digit, must arrive at index 10 of the live entry.
  Poke<uint8_t>(Addr(sym::WorkingRankingTable) + 21 * 29, 9);  // the last entry's highest digit

  EXPECT_EQ(Frame(), 1u);
  const LiveScoreEntry& live = Block().score_tables[7];
  EXPECT_EQ(std::vector<uint8_t>(live.digits, live.digits + kScoreDigits),
            (std::vector<uint8_t>{5, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(live.field_a.get(), 1u);
  EXPECT_EQ(live.field_b.get(), 2u);
  // The packed byte is split into halves: the low four bits of 0xA7 give 7, the high four give 10.
  EXPECT_EQ(live.field_c.get(), 7u);
  EXPECT_EQ(live.field_d.get(), 10u);
  EXPECT_EQ((std::vector<uint32_t>{live.field_e.get(), live.field_f.get(), live.field_g.get()}),
            (std::vector<uint32_t>{3, 4, 5}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(live.marks)), "ABC");
  EXPECT_EQ(Block().score_tables[29].digits[10], 9);

  EXPECT_EQ(FirstArguments(sym::SelectSegmentEntry), (std::vector<uint32_t>{block_}));
  EXPECT_EQ(CallsOf(sym::StartPlayJobs).size(), 1u);
  // No press is needed for this step: one frame of state 0 queues the waiting job and goes on to
  // state 1.
  EXPECT_EQ(queued_, (std::vector<QueuedEntry>{Entry(sym::StartWaitJob, 30, 0, 0x100)}));
  EXPECT_EQ(Block().start_wait_entry.get(), 0x100u);
  EXPECT_EQ(State(), 1);
  EXPECT_EQ(SubState(), 0);
  EXPECT_EQ(StatusByte(6), 1);
}

TEST_F(SlotGameFlowTest, StartUpAtPlayJoinsTheStartingSideAndGoesToANewGame) {
  // With 18 in this launch byte, start-up skips the wait of state 1 and joins the side already
  // stored in the block.
  SetLaunchByte(14, 18);
  Block().starting_side = 1;
  Frame();
  EXPECT_EQ(FirstArguments(sym::JoinPlayer), (std::vector<uint32_t>{1}));
  // The order matters: the new-game job is queued first and so gets 0x100, and the block must keep
  // each handle in its own word.
  EXPECT_EQ(queued_, (std::vector<QueuedEntry>{Entry(sym::NewGameJob, 31, block_, 0x100),
                                               Entry(sym::GameStartJob, 32, block_, 0x101)}));
  EXPECT_EQ(Block().fixed().new_game_job.get(), 0x100u);
  EXPECT_EQ(Block().fixed().game_start_job.get(), 0x101u);
  EXPECT_EQ(State(), 2);
}

// A direct start sets record 0's option bytes and slots by the variant.
struct DirectStartCase {
  uint32_t variant;
  int8_t player_index;
  uint8_t bytes[4];  // +7 to +10
  uint32_t own_active, other_active;
};

class SlotDirectStartTest : public SlotGameFlowTest, public ::testing::WithParamInterface<DirectStartCase> {};

TEST_P(SlotDirectStartTest, SetsRecordZeroByTheVariant) {
  const DirectStartCase& t = GetParam();
  Block().direct_start = 1;
  Block().start_variant = t.variant;
  SlotPlayerRecord& record = Rec(0);
  record.player_index = t.player_index;
  // The sevens here and the fives in the slot flags are marker values. They show which fields a
  // variant writes, since variant 3 has to leave them as they are.
  const uint8_t before[4] = {7, 7, 7, 7};
  // The copy starts at the field at +7 and runs over the three bytes after it, so the four must
  // stay adjacent in the record.
  std::memcpy(&record.record_owned_7, before, 4);
  record.slot(0).flag = 5;
  record.slot(1).flag = 5;

  EXPECT_EQ(Frame(), 1u);
  EXPECT_EQ(CallsOf(sym::SetUpDemoPlayback).size(), 1u);
  // Unlike a start through state 1 or the launch byte, a direct start queues no new-game job, and
  // the flow goes to state 3 without passing through state 2.
  EXPECT_EQ(queued_, (std::vector<QueuedEntry>{Entry(sym::GameStartJob, 32, block_, 0x100)}));
  EXPECT_EQ(Block().fixed().game_start_job.get(), 0x100u);
  EXPECT_EQ(Block().side_started[0].get(), 1u);
  EXPECT_EQ(FirstArguments(sym::InitPlayerRecord), (std::vector<uint32_t>{RecAddr(0)}));
  uint8_t bytes[4];
  std::memcpy(bytes, &record.record_owned_7, 4);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), std::vector<uint8_t>(t.bytes, t.bytes + 4));
  // The player index selects the record's own slot, and flipping its lowest bit gives the other.
  // With index 1, own is slot 1 and the other is slot 0.
  const uint32_t own = static_cast<uint32_t>(t.player_index);
  EXPECT_EQ(record.slot(own).flag.get(), t.own_active);
  EXPECT_EQ(record.slot(own ^ 1).flag.get(), t.other_active);
  EXPECT_EQ(State(), 3);
}

// Variants 0 and 2 make the own slot active and variant 1 the other one. Variant 1 is run with
// both player indexes to show that the choice follows the index and not a fixed slot.
INSTANTIATE_TEST_SUITE_P(Variants, SlotDirectStartTest,
                         ::testing::Values(DirectStartCase{0, 0, {0, 1, 0, 0}, 1, 0},
                                           DirectStartCase{1, 0, {2, 0, 0, 0}, 0, 1},
                                           DirectStartCase{1, 1, {2, 0, 0, 0}, 0, 1},
                                           DirectStartCase{2, 0, {4, 1, 1, 1}, 1, 0},
                                           DirectStartCase{3, 0, {7, 7, 7, 7}, 5, 5}));

// ---- The machine ----

TEST_F(SlotGameFlowTest, RunsTheSharedStatesAndCountsDown) {
  const std::vector<std::pair<uint16_t, CodeSymbol>> shared = {
      {2, sym::StartNewGame}, {5, sym::AwaitEndJob}, {6, sym::AwaitRecordJob}, {7, sym::AwaitQuitJob}};
  // The shared routines are only recorded here and change nothing, so the state set at the top of
  // the loop still holds when the countdown falls from 10 to 9.
  for (const auto& [state, routine] : shared) {
    SetState(state);
    Block().frame_countdown = 10;
    EXPECT_EQ(Frame(), 1u);
    EXPECT_EQ(CallsOf(routine).size(), 1u) << state;
    EXPECT_EQ(Block().frame_countdown.get(), 9) << state;
  }
  // A state past 8 only counts down; at 0 the countdown stays.
  SetState(9);
  // Starting from 1, the first frame reaches 0 and the second must not take it below.
  Block().frame_countdown = 1;
  EXPECT_EQ(Frame(), 1u);
  EXPECT_EQ(Frame(), 1u);
  EXPECT_EQ(Block().frame_countdown.get(), 0);
  EXPECT_EQ(State(), 9);
  // The hold keeps it full.
  Block().fixed().sounds_stopped = 1;
  // While the hold word is set, a frame refills the countdown and does not lower it, so two frames
  // in a row read the same value.
  Frame();
  EXPECT_EQ(Block().frame_countdown.get(), static_cast<int32_t>(kHeld));
  Frame();
  EXPECT_EQ(Block().frame_countdown.get(), static_cast<int32_t>(kHeld));
}

// ---- State 8 ----

struct ReportCase {
  std::string name;
  uint32_t pending;
  uint32_t quick_restart;  // the word 84 bytes before the block, after
  bool record;             // a score record is submitted
};

class SlotReportTest : public SlotGameFlowTest, public ::testing::WithParamInterface<ReportCase> {};

// The pending word decides the report: 0 submits a score record, 3 reports without a record and 5
// does the same but also asks for a quick restart. In all three cases the pending word is cleared
// and the flow jobs are ended.
TEST_P(SlotReportTest, SubmitsOrResetsByThePendingWord) {
  const ReportCase& t = GetParam();
  SetState(8);
  Game().play_kind() = t.pending;
  Block().play_mode = 2;
  Block().frame_countdown = 5;
  // State 8 is the one in which a frame returns 0, which tells the caller that the flow is over.
  EXPECT_EQ(Frame(), 0u);
  EXPECT_EQ(WordAt(sym::QuickRestartRequest), t.quick_restart);
  ASSERT_EQ(reports_.size(), 1u);
  // An empty report stands for a null record, so this separates the cases that submit a score from
  // those that don't.
  EXPECT_EQ(reports_[0].size(), t.record ? 24u : 0u);
  EXPECT_EQ(Game().play_kind().get(), 0u);
  // The play mode is passed on as the first ranking category word.
  EXPECT_EQ(WordAt(sym::RankingCategoryWords, 0), 2u);
  EXPECT_EQ(WordAt(sym::RankingCategoryWords, 1), 1u);
  EXPECT_EQ(CallsOf(sym::KillFlowJobs).size(), 1u);
  EXPECT_EQ(Block().frame_countdown.get(), 5);  // no countdown in state 8
  EXPECT_EQ(State(), 8);
}

INSTANTIATE_TEST_SUITE_P(Pending, SlotReportTest,
                         ::testing::Values(ReportCase{"Nothing", 0, 0, true}, ReportCase{"Quit", 3, 0, false},
                                           ReportCase{"Other", 5, 1, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(SlotGameFlowTest, TheScoreRecordTakesTheBlockBytesAndTheCappedCounts) {
  SetState(8);
  for (uint8_t i = 0; i < 8; ++i) {
    Block().score_record_a[i] = static_cast<uint8_t>(0x10 + i);
    Block().score_record_b[i] = static_cast<uint8_t>(0x20 + i);
  }
  // Each of these words gives just its low byte to the record: 0x1234 becomes 0x34 at byte 16,
  // 0x0102 becomes 0x02 at byte 18 and 0x0304 becomes 0x04 at byte 19.
  Block().score_record_word = 0x1234;
  Block().variant = 0x0102;
  Block().record_byte_word = 0x0304;
  // The two counts are added and capped at 9: 7 + 5 = 12 is reported as 9, while 3 + 4 = 7 further
  // down stays below the cap.
  Rec(0).start_sound = 7;  // the per-player counts at +36
  Rec(1).start_sound = 5;
  Frame();
  std::vector<uint8_t> expected = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                                   0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27,
                                   0x34, 9,    0x02, 0x04, 0,    0,    0,    0};
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0], expected);

  // A quit game's record reports 5 in place of the variant.
  Block().record_selector = 1;
  Rec(0).start_sound = 3;
  Rec(1).start_sound = 4;
  // State 8 does not move on by itself, so another frame produces a second report from the changed
  // block.
  Frame();
  expected[17] = 7;
  expected[18] = 5;
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_EQ(reports_[1], expected);
}

// ---- State 1 ----

TEST_F(SlotGameFlowTest, StateOneWaitsForAPressAndSideZeroWinsATie) {
  SetState(1);
  Frame();
  EXPECT_EQ(SubState(), 0);
  EXPECT_TRUE(CallsOf(sym::JoinPlayer).empty());
  Press(0);
  Press(1);
  // A leftover variant that an ordinary start must set back to 0.
  Block().start_variant = 9;
  // With both pads pressed in the same frame only side 0 is joined; the other press is not queued
  // for later.
  Frame();
  EXPECT_EQ(FirstArguments(sym::JoinPlayer), (std::vector<uint32_t>{0}));
  EXPECT_EQ(Block().starting_side.get(), 0);
  EXPECT_EQ(Block().start_variant.get(), 0u);
  EXPECT_EQ(SubState(), 1);
  // Sub-state 1 ends the wait's entries and starts the new game's.
  Block().start_wait_entry = 0x55;
  Block().fixed().start_wait_partner_job = 0x56;
  // Joining and starting take two frames: the press moves to sub-state 1, and this frame ends both
  // waiting entries by their handles before it queues the new game's jobs.
  Frame();
  EXPECT_EQ(FirstArguments(sym::CallTableEntryRoutine), (std::vector<uint32_t>{0x55, 0x56}));
  EXPECT_EQ(queued_, (std::vector<QueuedEntry>{Entry(sym::NewGameJob, 31, block_, 0x100),
                                               Entry(sym::GameStartJob, 32, block_, 0x101)}));
  EXPECT_EQ(State(), 2);
  EXPECT_EQ(StatusByte(6), 2);
}

TEST_F(SlotGameFlowTest, StartKindThreeEndsTheGameOnTheNextFrame) {
  SetState(1);
  // Status word 64 holds the start kind. It stays 0 in the test above, which gives the ordinary
  // start.
  SetStatusWord(64, 3);
  Press(1);
  Frame();
  EXPECT_EQ(Game().play_kind().get(), 3u);
  EXPECT_EQ(SubState(), 2);
  EXPECT_TRUE(CallsOf(sym::JoinPlayer).empty());
  // The kind has been stored as the pending word, so sub-state 2 leads to state 8, which then
  // reports it as a quit without asking for a restart.
  Frame();
  EXPECT_EQ(State(), 8);
  Frame();
  EXPECT_EQ(WordAt(sym::QuickRestartRequest), 0u);
}

TEST_F(SlotGameFlowTest, StartKindTwoSetsBothRecordsFromTheStartParameters) {
  SetState(1);
  SetStatusWord(64, 2);
  // s0 to s9: variant 2, flag s1, mode 1, choice 1, pick 4, set-up 6, both
  // flag markers, and s9 = 9.
  const uint8_t params[10] = {2, 1, 1, 1, 4, 6, 0xFF, 0xFF, 0, 9};
  std::memcpy(HostOf(Addr(sym::PlayKindTable)), params, sizeof params);
  Rec(1).player_index = 1;
  Press(1);
  Frame();
  EXPECT_EQ(FirstArguments(sym::JoinPlayer), (std::vector<uint32_t>{1}));
  EXPECT_EQ(Block().starting_side.get(), 1);
  EXPECT_EQ(Block().play_mode.get(), 1u);
  EXPECT_EQ(StatusByte(9), 1);
  // The gauges are reset for the starter alone; the other record is given its choice and slots
  // without it.
  EXPECT_EQ(FirstArguments(sym::ResetSlotGauges), (std::vector<uint32_t>{RecAddr(1)}));
  // The starter (record 1) takes the choice, its own slot active.
  EXPECT_EQ(Rec(1).slot_choice, 1);
  EXPECT_EQ(SlotFlag(1, 1), 1u);
  EXPECT_EQ(SlotFlag(1, 0), 0u);
  EXPECT_EQ(Rec(0).slot_choice, 0);
  EXPECT_EQ(SlotFlag(0, 0), 0u);
  EXPECT_EQ(SlotFlag(0, 1), 1u);
  // The pick and the set-up value are shared, so both records receive them whoever started.
  for (uint32_t k = 0; k < 2; ++k) {
    EXPECT_EQ(Rec(k).choice_source, 4);
    EXPECT_EQ(Rec(k).record_owned_7, 6);
  }
  EXPECT_EQ(Block().start_variant.get(), 2u);
  EXPECT_EQ(Block().variant.get(), 2u);
  EXPECT_EQ(Game().slot_gauge_gate().get(), 9u);
  EXPECT_EQ(Game().stock_frozen().get(), 1u);
  EXPECT_EQ(Game().unlimited_stock().get(), 1u);
  EXPECT_EQ(Game().late_phases().get(), 1u);
  EXPECT_EQ(SubState(), 1);
  // The fixed-lives flag keeps an extra life from being added.
  UseModuleRoutine(sym::AddLife);
  // From here the module's own AddLife runs in place of the replaced one, so the lives count would
  // change if the flag set by the start were ignored.
  Rec(1).lives() = 3;
  Call(sym::AddLife, RecAddr(1));
  EXPECT_EQ(Rec(1).lives().get(), 3);
}

TEST_F(SlotGameFlowTest, StartKindOneTakesTheStartOptions) {
  SetState(1);
  SetStatusWord(64, 1);
  // w0 to w7: mode 2, -, record 0 choice 1 pick 3, record 1 choice 0 pick 5,
  // starting side 1, both sides start.
  const uint8_t options[8] = {2, 0, 1, 3, 0, 5, 1, 3};
  // The two sides come from the options and not from the pad: pad 0 is pressed, but byte 6 makes
  // side 1 the starting side, and byte 7, with the value 3, lets both sides join.
  std::memcpy(HostOf(Addr(sym::PlayRecord) + 0x18), options, sizeof options);
  Rec(1).player_index = 1;
  Press(0);
  Frame();
  EXPECT_EQ(FirstArguments(sym::JoinPlayer), (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(Block().play_mode.get(), 2u);
  EXPECT_EQ(Block().starting_side.get(), 1);
  // Record 0 has its gauges reset although side 1 is the starting side; it is the record with
  // choice 1.
  EXPECT_EQ(FirstArguments(sym::ResetSlotGauges), (std::vector<uint32_t>{RecAddr(0)}));
  EXPECT_EQ(Rec(0).slot_choice, 1);
  EXPECT_EQ(SlotFlag(0, 0), 1u);
  EXPECT_EQ(SlotFlag(0, 1), 0u);
  EXPECT_EQ(Rec(1).slot_choice, 0);
  EXPECT_EQ(SlotFlag(1, 1), 0u);
  EXPECT_EQ(SlotFlag(1, 0), 1u);
  EXPECT_EQ(Rec(0).choice_source, 3);
  EXPECT_EQ(Rec(1).choice_source, 5);
  EXPECT_EQ(SubState(), 1);
}

// ---- State 3 ----

struct HighScoreCase {
  std::string name;
  bool side_0, side_1;
  uint64_t best_0, best_1;  // the two sides' tables' best scores
  uint64_t shown;
};

class SlotHighScoreTest : public SlotGameFlowTest, public ::testing::WithParamInterface<HighScoreCase> {};

TEST_P(SlotHighScoreTest, ShowsTheLargerBestScoreOfTheSidesInPlay) {
  const HighScoreCase& t = GetParam();
  SetState(3);
  Block().play_mode = 1;
  Rec(0).active = t.side_0 ? 1 : 0;
  Rec(1).active = t.side_1 ? 1 : 0;
  Rec(1).slot_choice = 1;
  // A table's number is 3 x choice + mode. With mode 1, choice 0 reads table 1 and choice 1 reads
  // table 4.
  SetBest(1, t.best_0);      // choice 0, mode 1
  SetBest(3 + 1, t.best_1);  // choice 1, mode 1
  // Filled with sevens so that the zeros expected with neither side in play must have been written
  // by the frame.
  std::memset(Block().high_score, 7, kScoreDigits);
  Frame();
  EXPECT_EQ(HighScore(), Digits(t.shown));
}

// In the last case the absent side's table holds the larger score, 900, yet 100 is shown: a side
// that isn't in play doesn't count.
INSTANTIATE_TEST_SUITE_P(
    Sides, SlotHighScoreTest,
    ::testing::Values(HighScoreCase{"NeitherInPlay", false, false, 500, 600, 0},
                      HighScoreCase{"SideOneLarger", true, true, 500, 98765432101, 98765432101},
                      HighScoreCase{"SideZeroLarger", true, true, 12345, 600, 12345},
                      HighScoreCase{"Equal", true, true, 777, 777, 777},
                      HighScoreCase{"OnlySideOne", false, true, 900, 100, 100}),
    [](const auto& info) { return info.param.name; });

// A choice byte past the two choices would name a table past the six: that
// side's best score stays 0 and nothing past the tables is read.
TEST_F(SlotGameFlowTest, AChoicePastTheTablesShowsNoBestScore) {
  SetState(3);
  Block().play_mode = 1;
  Rec(0).active = 1;
  Rec(1).active = 1;
  Rec(0).slot_choice = 0;
  // 3 x 2 + 1 = 7, while the tables are numbered 0 to 5.
  Rec(1).slot_choice = 2;  // table 7
  SetBest(1, 400);
  // What lies where a seventh and eighth table would be.
  for (uint32_t d = 0; d < kScoreDigits; ++d) Poke<uint8_t>(Addr(sym::RankingTable) + 21 * 5 * 7 + d, 9);
  Frame();
  EXPECT_EQ(HighScore(), Digits(400));
}

TEST_F(SlotGameFlowTest, StateThreeSetsThePauseWordAndTheEventFlag) {
  struct Row {
    uint32_t mode, count, match, direct, pending;
    uint32_t pause, flag;
  };
  // Mode 2 sets the pause word to 2000, the others to 500. The flag needs a count, a match and no
  // pending start kind; the last three rows each take one of these away.
  const std::vector<Row> rows = {
      {0, 1, 1, 0, 0, 500, 1}, {1, 1, 1, 0, 0, 500, 1}, {2, 1, 1, 0, 0, 2000, 1}, {3, 1, 1, 0, 0, 500, 1},
      {0, 0, 1, 0, 0, 500, 0}, {0, 1, 0, 0, 0, 500, 0}, {0, 1, 1, 0, 2, 500, 0},
  };
  for (const Row& row : rows) {
    SetState(3);
    Block().play_mode = row.mode;
    Game().play_kind() = row.pending;
    SetWord(sym::OneShotCount, row.count);
    // The marker 9 shows that the flag is written in both cases, set to 1 or cleared to 0.
    SetWord(sym::OneShotEnabled, 9);
    match_ = row.match;
    Frame();
    EXPECT_EQ(WordAt(sym::SidePhaseDivisor), row.pause) << row.mode;
    EXPECT_EQ(WordAt(sym::OneShotEnabled), row.flag) << row.mode << row.count << row.match << row.pending;
    EXPECT_EQ(SubState(), 1);
  }
  // State 3's first step selects the segment once and still runs the play step in the same frame.
  EXPECT_EQ(FirstArguments(sym::SelectSegmentEntry).size(), rows.size());
  EXPECT_EQ(CallsOf(sym::RunPlayStep).size(), rows.size());
}

TEST_F(SlotGameFlowTest, StateThreeWaitsForTheGateThenCountsDown64Frames) {
  // Enters state 3 at sub-state 1, after the selection step, where the gate is checked.
  SetState(3, 1);
  Block().start_gate = 1;
  Frame();
  EXPECT_TRUE(CallsOf(sym::RunPlayStep).empty());  // the early return skips the play step
  EXPECT_EQ(SubState(), 1);
  Block().start_gate = 0;
  Block().fixed().play_word_152 = 3;
  Block().word_156 = 3;
  Frame();
  EXPECT_EQ(SubState(), 2);
  EXPECT_EQ(Block().start_countdown.get(), 64);
  EXPECT_EQ(Game().panels_shown().get(), 1u);
  EXPECT_EQ(Block().fixed().play_word_152.get(), 0u);
  EXPECT_EQ(Block().word_156.get(), 0u);
  // With this word set, the random seed must be back at 0 by the time state 3 is left.
  SetWord(sym::SeedClearWord, 1);
  SetWord(sym::RandomSeed, 0x1234);
  // The countdown starts at 64 and these frames bring it to 0. The state changes only on a frame
  // that finds it at 0, so one more is needed.
  for (int frame = 0; frame < 64; ++frame) Frame();
  EXPECT_EQ(State(), 3);
  Frame();  // the 65th frame leaves
  EXPECT_EQ(State(), 4);
  EXPECT_EQ(Block().side_panel.panel.hold.get(), 1u);
  EXPECT_EQ(WordAt(sym::RandomSeed), 0u);
  // One play step for the frame that opened the gate, 64 during the countdown and one on leaving
  // make 66. The frame held by the gate adds none.
  EXPECT_EQ(CallsOf(sym::RunPlayStep).size(), 66u);
}

TEST_F(SlotGameFlowTest, ADirectStartGoesIntoPlayAtItsStageParameter) {
  SetState(3);
  Block().direct_start = 1;
  Block().start_variant = 2;
  Block().play_mode = 1;
  // The stage parameter is the first word of the level table's row 4 x variant
  // + mode, the row the level routines read.
  SetWord(sym::LevelTable, 0x1A5, 4 * (4 * 2 + 1));
  SetWord(sym::LevelTermPlayer0, 5);
  SetWord(sym::LevelTermPlayer1, 6);
  Block().fixed().level_frames = 3;
  Frame();
  EXPECT_EQ(Block().variant.get(), 2u);
  EXPECT_EQ(Block().fixed().level_base.get(), 0x1A5);
  EXPECT_EQ(WordAt(sym::DifficultyLevel), 0x1A5u);
  // The status byte keeps the low eight bits of the level: 0x1A5 becomes 0xA5.
  EXPECT_EQ(StatusByte(10), 0xA5);
  EXPECT_EQ(WordAt(sym::LevelTermPlayer0), 0u);
  EXPECT_EQ(WordAt(sym::LevelTermPlayer1), 0u);
  EXPECT_EQ(Block().fixed().level_frames.get(), 0u);
  EXPECT_EQ(queued_, (std::vector<QueuedEntry>{Entry(sym::StartSegmentJob, 43, block_, 0x100)}));
  EXPECT_EQ(Block().fixed().segment_run_job.get(), 0x100u);
  EXPECT_EQ((std::vector<uint32_t>{Block().fixed().flow_word_128.get(), Block().fixed().flow_word_132.get(), Block().word_9020.get(),
                                   Block().side_panel.panel.hold.get(), Game().panels_shown().get()}),
            (std::vector<uint32_t>{1, 0, 1, 1, 1}));
  // A single frame leads from state 3 to state 4, with neither the gate nor the 64-frame countdown
  // in between.
  EXPECT_EQ(State(), 4);
  EXPECT_EQ(SubState(), 0);
  EXPECT_EQ(FirstArguments(sym::SelectSegmentEntry), (std::vector<uint32_t>{block_}));
}

// ---- State 4 ----

TEST_F(SlotGameFlowTest, StateFourBranchesToTheEndOfPlay) {
  // The wait word holds everything back.
  SetState(4);
  Block().state4_wait = 1;
  Frame();
  EXPECT_TRUE(CallsOf(sym::RunPlayStep).empty());
  Block().state4_wait = 0;

  // Players in game: play goes on, the records' prompt words are copied.
  Game().players_in_game() = 1;
  Rec(0).word_144 = 0x1F1;
  Rec(1).word_144 = 0x2F2;
  // ContinuePlay is called directly so that its own result can be checked and no other step of the
  // frame adds to what is recorded.
  EXPECT_EQ(Call<uint32_t>(sym::ContinuePlay), 1u);
  // Just the low byte of each word is copied: 0x1F1 becomes 0xF1 and 0x2F2 becomes 0xF2.
  EXPECT_EQ(StatusByte(1), 0xF1);
  EXPECT_EQ(StatusByte(2), 0xF2);
  EXPECT_EQ(State(), 4);

  // A quit game with a pending start kind reports at once.
  Block().record_selector = 1;
  Game().play_kind() = 2;
  // A player is still in game at this point, so the quit is looked at before the player count. It
  // also returns 0, unlike the branch for continued play.
  EXPECT_EQ(Call<uint32_t>(sym::ContinuePlay), 0u);
  EXPECT_EQ(FirstArguments(sym::PostHostRequest), (std::vector<uint32_t>{16}));
  EXPECT_EQ(Block().ending_word.get(), 1u);
  EXPECT_EQ(State(), 8);

  // Without one it queues the quit entry.
  SetState(4);
  Game().play_kind() = 0;
  EXPECT_EQ(Call<uint32_t>(sym::ContinuePlay), 0u);
  EXPECT_EQ(queued_, (std::vector<QueuedEntry>{Entry(sym::QuitJob, 48, block_, 0x100)}));
  EXPECT_EQ(Block().fixed().quit_job.get(), 0x100u);
  EXPECT_EQ(State(), 7);

  // With no players left: state 5 and the end entry.
  SetState(4);
  Block().record_selector = 0;
  Game().players_in_game() = 0;
  // The reporting branch above has already set this word, so it is cleared to show that the end of
  // play sets it too.
  Block().ending_word = 0;
  SetStatusWord(32, 90);
  EXPECT_EQ(Call<uint32_t>(sym::ContinuePlay), 1u);
  EXPECT_EQ(Block().ending_word.get(), 1u);
  EXPECT_EQ(State(), 5);
  // The quit entry is still in the list with handle 0x100, so the end entry is the last one and
  // has 0x101.
  EXPECT_EQ(queued_.back(), Entry(sym::PlayEndJob, 46, block_, 0x101));
  EXPECT_EQ(Block().fixed().end_job.get(), 0x101u);
  EXPECT_EQ(StatusWord(32), 0u);
  EXPECT_EQ(StatusByte(3), 1);
}

TEST_F(SlotGameFlowTest, StateFourWaitsOutADirectStart) {
  SetState(4);
  Block().direct_start = 1;
  // Without a direct start, an empty game would go to state 5 here; with one, play steps go on and
  // the state stays at 4.
  Game().players_in_game() = 0;
  EXPECT_EQ(Call<uint32_t>(sym::ContinuePlay), 1u);
  EXPECT_EQ(CallsOf(sym::RunPlayStep).size(), 1u);
  EXPECT_EQ(State(), 4);
}

// ---- The reset ----

TEST_F(SlotGameFlowTest, TheResetPutsTheFlowWordsBack) {
  SlotGameBlock& b = Block();
  // The marker 0x77 makes a word that the reset misses stand out. The same list is checked after
  // the call, so a word added to one loop belongs in the other as well.
  for (be<uint32_t>* word : {&b.direct_start, &b.fixed().flow_word_136, &Game().join_mask(), &b.fixed().flow_word_128, &b.record_byte_word,
                             &Game().play_kind(), &b.state4_wait, &Game().stock_frozen(), &Game().unlimited_stock(), &Game().second_stage_hold(),
                             &Game().late_phases(), &Game().slot_gauge_gate()}) {
    *word = 0x77;
  }
  b.table_lead_byte = 9;
  std::memset(b.score_record_b, 9, 8);
  b.score_record_a[0] = 9;  // not the reset's
  // Both values are non-zero because the reset treats them differently: the state goes back to 0
  // and the sub-state does not.
  SetState(6, 2);
  Poke<uint8_t>(Addr(sym::FlowStatusBlock) + 8, 4);
  SetStatusWord(32, 90);
  SetLaunchByte(19, 1);

  Call(sym::ResetGameFlow, 1u);
  for (be<uint32_t>* word : {&b.direct_start, &b.fixed().flow_word_136, &Game().join_mask(), &b.fixed().flow_word_128, &b.record_byte_word,
                             &Game().play_kind(), &b.state4_wait, &Game().stock_frozen(), &Game().unlimited_stock(), &Game().second_stage_hold(),
                             &Game().late_phases(), &Game().slot_gauge_gate()}) {
    EXPECT_EQ(word->get(), 0u);
  }
  EXPECT_EQ(b.start_gate.get(), 1u);
  EXPECT_EQ(b.table_lead_byte, 0);
  EXPECT_EQ(std::vector<uint8_t>(b.score_record_b, b.score_record_b + 8), std::vector<uint8_t>(8, 0));
  EXPECT_EQ(b.score_record_a[0], 9);
  EXPECT_EQ(State(), 0);
  EXPECT_EQ(SubState(), 2);  // the sub-state keeps its value
  EXPECT_EQ(b.starting_side.get(), 0);  // the settings byte is not 18
  for (uint32_t offset : {12u, 16u, 20u, 24u}) EXPECT_EQ(StatusWord(offset), 0xFFFFFFFFu);
  EXPECT_EQ(StatusByte(8), 0);
  EXPECT_EQ(StatusWord(32), 0u);
  EXPECT_EQ(StatusByte(3), 1);
  EXPECT_EQ(LaunchByte(19), 0);

  // The same launch byte that lets start-up go straight to play also picks the side: 18 makes it
  // side 1, the value before left it at 0.
  SetLaunchByte(14, 18);
  Call(sym::ResetGameFlow, 1u);
  EXPECT_EQ(b.starting_side.get(), 1);
}

// ---- A row per library ----

class SlotFlowLibraryTest : public SlotFlowTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SlotFlowLibraryTest() : SlotFlowTest(*GetParam()) {}
};

TEST_P(SlotFlowLibraryTest, OnlyTheSlotRecordLibraryRunsTheseVersions) {
  // Exactly one build is expected to hold slot records; the checks below turn on this flag, so the
  // other builds confirm that the routines are absent.
  const bool slots = GetParam() == &kSelaNormalBuild;
  EXPECT_EQ(GetParam()->game_flow == GameFlowVersion::kSlotRecords, slots);
  // The routines of this module alone are registered in it alone.
  for (CodeSymbol own : {sym::GetStartSideRecord, sym::GetStartSideSlotSelector, sym::GetPlayerFlagPairA,
                         sym::GetPlayerFlagPairB, sym::SelectModeConstants}) {
    EXPECT_EQ(ThisImage().RoutineOf(own) != nullptr, slots);
  }
  // The shared entry reader's symbol runs the slot records' version, on
  // their 44-byte entries from +392.
  if (slots) {
    // Table 5, entry 4 is number 5 x 5 + 4 = 29, the last of the 30 live entries.
    EXPECT_EQ(Call<uint32_t>(sym::GetHighScoreEntry, block_, 5u, 4u), block_ + 392 + 44 * 29);
  }
  // The shared symbols run the library's own version: with the start gate
  // up, the slot records' reset writes +3504, the base form does not.
  Poke<uint32_t>(block_ + 3504, 0x77);
  Call(sym::ResetGameFlow, 0u);
  // The marker must become 0 in the slot build and stay non-zero in the others, which shows which
  // version ran behind the shared symbol.
  EXPECT_EQ(Peek<uint32_t>(block_ + 3504) == 0, slots);
}

INSTANTIATE_TEST_SUITE_P(Libraries, SlotFlowLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace slot_game_flow_test
}  // namespace orvane::module
