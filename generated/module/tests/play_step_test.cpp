/*
 * Checks the per-frame play step and the routines around it: spawning players, counting them,
 * ending or renewing a player's life, the continue countdown, the reset for a segment, and
 * quitting. Most tests fill words of the game block and of the two player records, call one
 * routine and compare the words, the started jobs and the logged calls. A job counts as live while
 * its handle is in the fixture's alive set, so a handle stored in the block but not put there
 * stands for a job that has ended. Table rows carry the cases, and each row's name becomes its
 * test name.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/tests/game_flow_fixture.h"

namespace orvane::module {
namespace play_step_test {

constexpr uint32_t kUnitX = 0x10000;
// A handle apart from the players' 0x80 and 0x81 and from those given to started jobs, which begin
// at 0x100.
constexpr uint32_t kSegmentJob = 0x40;

class PlayStepTest : public GameFlowTest {
 protected:
  // 1 once the per-frame step of player k's record has run (its idle
  // counter counts up from 0).
  uint32_t StepsOf(uint32_t k) { return R(k, kRecordIdle); }
  // The best score is a 64-bit value in the game block. It starts at 0 here, so a test sees that a
  // player's score was recorded by finding that score in it.
  uint64_t BestScore() { return Peek<uint64_t>(block_ + 1872); }
};

// ---- Spawning the requested players ----

struct SpawnRow {
  const char* name;
  bool requests[2];
  bool partner_playing[2];  // in play with a live job already
  uint32_t x[2];            // the placed x, 0 for a player not placed
};
// The x values are whole pixels, which the test scales to 16.16. One player alone goes to 120 and
// two go to 60 and 180. A partner already in play counts towards the two but isn't moved, so its
// expected x stays 0.
const SpawnRow kSpawnRows[] = {
    {"PlayerZeroAloneInTheMiddle", {true, false}, {false, false}, {120, 0}},
    {"PlayerOneAloneInTheMiddle", {false, true}, {false, false}, {0, 120}},
    {"TwoTogetherSideBySide", {true, true}, {false, false}, {60, 180}},
    {"PlayerOneJoinsAPlayingPartner", {false, true}, {true, false}, {0, 180}},
};

class SpawnTest : public PlayStepTest, public ::testing::WithParamInterface<SpawnRow> {};

TEST_P(SpawnTest, StartsTheRequestedJobsAndPlacesThePlayers) {
  const SpawnRow& row = GetParam();
  std::vector<StartedJob> expected;
  std::vector<uint32_t> loaded;
  for (uint32_t k = 0; k < 2; ++k) {
    SetRByte(k, kRecordPick, static_cast<uint8_t>(0x30 + k));
    // A stale index of 9 must go back to 0 for a player that is spawned and stay for the others,
    // which is how the reload is detected below.
    SetR(k, kRecordExtendIndex, 9);
    if (row.partner_playing[k]) Enter(k);
    if (!row.requests[k]) continue;
    SetRByte(k, kRecordFlags, 1);
    SetB(60 + 4 * k, 1);
    // Handles are given out from 0x100 in the order of the starts, so the size of the list so far
    // is the offset of the next one.
    expected.push_back(Job(sym::PlayerJob, k == 0 ? 40 : 39, Record(k), 0x100 + static_cast<uint32_t>(expected.size())));
    loaded.push_back(Record(k));
  }

  Call(sym::SpawnRequestedPlayers);

  EXPECT_EQ(started_, expected);
  // The extend setting loaded afresh restarts the extend list.
  std::vector<uint32_t> reloaded;
  for (uint32_t k = 0; k < 2; ++k) {
    if (R(k, kRecordExtendIndex) == 0 && R(k, 104) == 2) reloaded.push_back(Record(k));
  }
  EXPECT_EQ(reloaded, loaded);
  for (uint32_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(B(60 + 4 * k), 0u);
    if (!row.requests[k]) {
      // A player who didn't ask isn't placed, even when already in play.
      EXPECT_EQ(R(k, kRecordX), 0u);
      continue;
    }
    // Player one gets the second handle, 0x101, only when player zero was started before it. Alone
    // it gets 0x100.
    EXPECT_EQ(B(52 + 4 * k), JobOf(sym::PlayerJob) + (row.requests[0] ? k : 0));
    EXPECT_EQ(RByte(k, kRecordCopiedPick), 0x30 + k);
    // The start position and the current position are both written, each as x followed by y four
    // bytes later.
    for (uint32_t offset : {kRecordStartX, kRecordX}) {
      EXPECT_EQ(R(k, offset), row.x[k] * kUnitX);
      EXPECT_EQ(R(k, offset + 4), 50 * kUnitX);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Requests, SpawnTest, ::testing::ValuesIn(kSpawnRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayStepTest, StartPlayerJobNeedsTheRequest) {
  EXPECT_EQ(Call<uint32_t>(sym::StartPlayerJob, block_, 1u), 0u);
  EXPECT_TRUE(started_.empty());
  // Words 60 and 64 are the requests of players zero and one, and 52 and 56 hold their job
  // handles. A start uses up the request, stores the handle and returns the record, while a call
  // without a request returns 0 and starts nothing.
  SetB(64, 1);
  SetRByte(1, kRecordPick, 7);
  EXPECT_EQ(Call<uint32_t>(sym::StartPlayerJob, block_, 1u), Record(1));
  EXPECT_EQ(started_, (std::vector<StartedJob>{Job(sym::PlayerJob, 39, Record(1), 0x100)}));
  EXPECT_EQ(B(56), 0x100u);
  EXPECT_EQ(B(64), 0u);
  EXPECT_EQ(RByte(1, kRecordCopiedPick), 7);
}

// ---- The play step's counters ----

struct CountdownRow {
  const char* name;
  int32_t play_countdown, play_after;
  uint32_t block_countdown, freeze;
  uint32_t flow, flow_after;
};
// The play countdown moves in each step and stops at 0, with a negative value such as -3 raised to
// 0. The flow countdown is held by a block countdown or a freeze: with 7 in the block it stays at
// 3 while the play countdown still goes from 2 to 1.
const CountdownRow kCountdownRows[] = {
    {"BothCountDown", 5, 4, 0, 0, 3, 2},
    {"OneGoesToZero", 1, 0, 0, 0, 1, 0},
    {"ANegativeCountdownGoesToZero", -3, 0, 0, 0, 0, 0},
    {"ZeroStays", 0, 0, 0, 0, 0, 0},
    {"TheBlockCountdownHoldsTheFlowCountdown", 2, 1, 7, 0, 3, 3},
    {"TheFreezeHoldsTheFlowCountdown", 2, 1, 0, 1, 3, 3},
};

class PlayCountdownTest : public PlayStepTest, public ::testing::WithParamInterface<CountdownRow> {};

TEST_P(PlayCountdownTest, StepsTheCountdowns) {
  const CountdownRow& row = GetParam();
  SetB(168, static_cast<uint32_t>(row.play_countdown));
  SetB(120, row.block_countdown);
  SetWord(sym::ModulePauseWord, row.freeze);
  SetWord(sym::NoFireTimer, row.flow);
  SetB(kBlockEntryWord, 7);
  Call(sym::RunPlayStep);
  EXPECT_EQ(static_cast<int32_t>(B(168)), row.play_after);
  EXPECT_EQ(WordAt(sym::NoFireTimer), row.flow_after);
  EXPECT_EQ(B(kBlockEntryWord), 0u);  // the segment meter stepped without an entry
}

INSTANTIATE_TEST_SUITE_P(Countdowns, PlayCountdownTest, ::testing::ValuesIn(kCountdownRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct CountRow {
  const char* name;
  bool in_play[2];
  bool job_alive[2];
  bool out_of_play[2];
  uint32_t segment_state[2];
  int32_t tally_total[2];
  uint32_t players, joined, live;  // +328, +332, +336
  uint32_t flagged, high_tally;    // +320, +364
};
// Joined counts the players in play, live those whose job runs as well, and players leaves out
// those marked out of play. With two in play and one job ended the counts are 1, 2 and 1. The high
// tally begins at 70000, so 69999 misses it, and the comparison is signed, so -70000 does too.
const CountRow kCountRows[] = {
    {"NoPlayer", {false, false}, {false, false}, {false, false}, {0, 0}, {0, 0}, 0, 0, 0, 0, 0},
    {"TwoPlaying", {true, true}, {true, true}, {false, false}, {0, 0}, {100, 69999}, 2, 2, 2, 0, 0},
    {"OutOfPlayCountsOnlyAsLive", {true, true}, {true, true}, {false, true}, {0, 0}, {0, 0}, 1, 2, 2, 0, 0},
    {"AnEndedJobCountsOnlyAsJoined", {true, true}, {true, false}, {false, false}, {0, 0}, {0, 0}, 1, 2, 1, 0, 0},
    {"PlayerOneReachesTheHighTally", {true, true}, {true, true}, {false, false}, {0, 0}, {0, 70000}, 2, 2, 2, 0, 1},
    {"ANegativeTotalIsNoHighTally", {true, false}, {true, false}, {false, false}, {0, 0}, {-70000, 0}, 1, 1, 1, 0, 0},
    {"ASegmentStateFlagsThePlayer", {false, true}, {false, true}, {false, false}, {0, 5}, {0, 0}, 1, 1, 1, 1, 0},
};

class CountTest : public PlayStepTest, public ::testing::WithParamInterface<CountRow> {};

TEST_P(CountTest, CountsThePlayersAndCopiesTheirWords) {
  const CountRow& row = GetParam();
  // Stale counts and copies from the last frame.
  for (uint32_t offset : {328u, 332u, 336u, 1936u, 1940u, 1944u, 1948u}) SetB(offset, 9);
  for (uint32_t k = 0; k < 2; ++k) {
    SetRByte(k, kRecordFlags, row.in_play[k] ? 1 : 0);
    SetB(52 + 4 * k, 0x80 + k);
    if (row.job_alive[k]) alive_.insert(0x80 + k);
    SetR(k, 136, row.out_of_play[k] ? 1 : 0);
    SetR(k, kRecordSegmentState, row.segment_state[k]);
    SetR(k, kRecordTallyTotal, static_cast<uint32_t>(row.tally_total[k]));
    // Stock keeps a player whose job has ended from leaving or waiting for a continue, so the rows
    // differ only in what is counted.
    SetStock(k, 1);
  }
  Call(sym::RunPlayStep);
  EXPECT_EQ(B(328), row.players);
  EXPECT_EQ(B(332), row.joined);
  EXPECT_EQ(B(336), row.live);
  EXPECT_EQ(B(320), row.flagged);
  EXPECT_EQ(B(364), row.high_tally);
  for (uint32_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    // The copied word is only a flag, so a segment state of 5 is stored as 1. The tally total is
    // copied as it is, sign included, and both copies are 0 for a player not in play.
    EXPECT_EQ(B(1936 + 4 * k), row.in_play[k] && row.segment_state[k] != 0 ? 1u : 0u);
    EXPECT_EQ(static_cast<int32_t>(B(1944 + 4 * k)), row.in_play[k] ? row.tally_total[k] : 0);
    // Every player in play runs its life, and its record's step with it.
    EXPECT_EQ(StepsOf(k), row.in_play[k] ? 1u : 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Players, CountTest, ::testing::ValuesIn(kCountRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayStepTest, ASegmentStateClearsTheContinueFlag) {
  SetBByte(371, 1);
  // The first step runs without a segment state and leaves the flag set, so the clearing in the
  // second can only come from the state.
  Call(sym::RunPlayStep);
  EXPECT_EQ(BByte(371), 1);
  SetR(1, kRecordSegmentState, 3);  // read even for a player out of play
  Call(sym::RunPlayStep);
  EXPECT_EQ(BByte(371), 0);
}

// The game freezes on the ninth frame after the last live player job; a
// player without stock and without continues leaves play only then.
TEST_F(PlayStepTest, FreezesNineFramesAfterTheLastPlayerJob) {
  Enter(0);
  SetR(0, kRecordScore, 4321);
  Call(sym::RunPlayStep);
  // A live job reloads the delay to 8. Without one it drops by one a frame and is 0 after the
  // eighth, and the freeze comes in the step that finds it at 0.
  EXPECT_EQ(B(340), 8u);
  EXPECT_EQ(Freeze(), 0u);

  End(0x80);
  for (uint32_t frame = 1; frame <= 8; ++frame) {
    SCOPED_TRACE(frame);
    Call(sym::RunPlayStep);
    EXPECT_EQ(B(340), 8 - frame);
    EXPECT_EQ(Freeze(), 0u);
    EXPECT_EQ(RByte(0, kRecordFlags), 1);
  }
  Call(sym::RunPlayStep);
  EXPECT_EQ(Freeze(), 1u);
  // The player leaves in the same step that sets the freeze, so the life update sees the new
  // freeze word and not the one from the frame before.
  EXPECT_EQ(RByte(0, kRecordFlags), 0);
  EXPECT_EQ(BestScore(), 4321u);  // its score went to the tables

  // The next step clears the freeze first; a live job keeps it clear.
  Enter(1);
  Call(sym::RunPlayStep);
  EXPECT_EQ(Freeze(), 0u);
  EXPECT_EQ(B(340), 8u);
}

// ---- A player's life ----

enum class Life { kPlaysOn, kRespawns, kLeaves, kWaitsForContinue };

struct LifeRow {
  const char* name;
  uint32_t k;
  bool job_alive;
  uint32_t respawn_hold;
  int16_t stock;
  uint8_t continues;     // launch byte +15
  uint32_t freeze;
  uint32_t play_kind;
  uint32_t joined;       // +332
  uint32_t continue_wait;
  Life life;
  uint32_t respawn_x;    // for kRespawns
  bool recorded;         // the score went to the high-score tables
};
// The checks go in this order. A live job changes nothing. A held respawn ignores the stock and
// lets the player go only when frozen and without continues, with no score recorded. Otherwise any
// stock other than 0 respawns, so -1 does too. Without stock, a continue starts the wait and
// records the score, and with no continues the player leaves once the game is frozen.
const LifeRow kLifeRows[] = {
    {"ALiveJobPlaysOn", 0, true, 0, 0, 0, 1, 0, 1, 0, Life::kPlaysOn, 0, false},
    {"HeldWithoutContinuesLeavesWhenFrozen", 0, false, 1, 3, 0, 1, 0, 1, 0, Life::kLeaves, 0, false},
    {"HeldAndNotFrozenStays", 0, false, 1, 3, 0, 0, 0, 1, 0, Life::kPlaysOn, 0, false},
    {"HeldWithContinuesStays", 0, false, 1, 3, 1, 1, 0, 1, 0, Life::kPlaysOn, 0, false},
    {"StockAloneRespawnsInTheMiddle", 0, false, 0, 2, 0, 0, 0, 1, 0, Life::kRespawns, 120, false},
    {"StockOfPlayerZeroOfTwo", 0, false, 0, 2, 0, 0, 0, 2, 0, Life::kRespawns, 60, false},
    {"StockOfPlayerOneOfTwo", 1, false, 0, -1, 0, 0, 0, 2, 0, Life::kRespawns, 180, false},
    {"NoStockNotFrozenStays", 1, false, 0, 0, 0, 0, 0, 1, 0, Life::kPlaysOn, 0, false},
    {"NoStockFrozenLeaves", 1, false, 0, 0, 0, 1, 0, 1, 0, Life::kLeaves, 0, true},
    {"NoStockFrozenLeavesUnrecordedOutsideNormalPlay", 0, false, 0, 0, 0, 1, 2, 1, 0, Life::kLeaves, 0, false},
    {"NoStockWithContinuesWaits", 0, false, 0, 0, 1, 0, 0, 1, 0, Life::kWaitsForContinue, 0, true},
    {"AWaitingPlayerWaitsOn", 0, false, 0, 0, 1, 1, 0, 1, 1, Life::kPlaysOn, 0, false},
};

class LifeTest : public PlayStepTest, public ::testing::WithParamInterface<LifeRow> {};

TEST_P(LifeTest, UpdatesThePlayersLife) {
  const LifeRow& row = GetParam();
  const uint32_t k = row.k;
  SetRByte(k, kRecordFlags, 1);
  SetB(52 + 4 * k, 0x80 + k);
  if (row.job_alive) alive_.insert(0x80 + k);
  SetB(148, row.respawn_hold);
  SetStock(k, row.stock);
  SetLaunchByte(15, row.continues);
  SetWord(sym::ModulePauseWord, row.freeze);
  SetB(1864, row.play_kind);
  // The routine is called directly because the play step would recount the joined players and
  // rewrite the freeze before reaching it, losing the values of the row.
  SetB(332, row.joined);
  SetR(k, kRecordContinueWait, row.continue_wait);
  SetR(k, kRecordScore, 999);
  // The marker shows whether the record was placed, since only a respawn may overwrite it.
  SetR(k, kRecordX, 0x5A5A5A5A);

  Call(sym::UpdatePlayerLife, Record(k), block_);

  EXPECT_EQ(RByte(k, kRecordFlags), row.life == Life::kLeaves ? 0 : 1);
  EXPECT_EQ(BestScore(), row.recorded ? 999u : 0u);
  // The record's step runs once whatever the outcome, even for a player who has just left.
  EXPECT_EQ(StepsOf(k), 1u);
  if (row.life == Life::kRespawns) {
    // The respawn places the record and cues its sound.
    EXPECT_EQ(R(k, kRecordX), row.respawn_x * kUnitX);
    EXPECT_EQ(R(k, kRecordX + 4), 50 * kUnitX);
    EXPECT_EQ(CallsOf(sym::PushSoundCommand).size(), 1u);
    EXPECT_EQ(started_, (std::vector<StartedJob>{Job(sym::PlayerJob, k == 0 ? 40 : 39, Record(k), 0x100)}));
    EXPECT_EQ(B(52 + 4 * k), 0x100u);
    EXPECT_EQ(B(60 + 4 * k), 0u);
  } else {
    EXPECT_EQ(R(k, kRecordX), 0x5A5A5A5Au);
    EXPECT_TRUE(CallsOf(sym::PushSoundCommand).empty());
    EXPECT_TRUE(started_.empty());
  }
  const bool waits = row.life == Life::kWaitsForContinue;
  EXPECT_EQ(R(k, kRecordContinueWait), waits ? 1u : row.continue_wait);
  // A new wait loads a count of 9 with 90 frames for each count, and byte 370 keeps the 90 for
  // later reloads. A player already waiting must not load them again, or the countdown would never
  // run out.
  EXPECT_EQ(static_cast<int8_t>(BByte(368)), waits ? 9 : 0);
  EXPECT_EQ(BByte(369), waits ? 90 : 0);
  EXPECT_EQ(BByte(370), waits ? 90 : 0);
}

INSTANTIATE_TEST_SUITE_P(Lives, LifeTest, ::testing::ValuesIn(kLifeRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A respawn hands the library's version at RespawnPlayer the record and the
// column in every library: the third character's restart set-up, which
// takes the game block, is its segment reset and is never called here, and
// its libraries have no respawn (the call stops there).
class RespawnFormTest : public GameFlowTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  RespawnFormTest() : GameFlowTest(*GetParam()) {}
};

TEST_P(RespawnFormTest, HandsTheRespawnTheColumn) {
  // The job start and the record's step run on each library's own layout;
  // only the respawn's form is looked at here.
  for (CodeSymbol s : {sym::RespawnPlayer, sym::StartPlayerJob, sym::StepPlayerRecord}) RegisterRoutine(ThisImage(), s);
  if (Build().player_counters == PlayerCounterVersion::kAmbrel) ExpectKnownUnreached(sym::RespawnPlayer);
  const GameBlock block(block_);
  // The fields are set through the block types and not by byte offset, because their places differ
  // between the libraries.
  const PlayerBlock record = block.player(1);
  record->number = 1;
  record.stock() = 2;
  block.players_in_game() = 2;

  Call(sym::UpdatePlayerLife, record.address(), block_);

  const auto respawns = CallsOf(sym::RespawnPlayer);
  ASSERT_EQ(respawns.size(), 1u);
  EXPECT_EQ(respawns[0].r[0], record.address());
  // With two players in the game player one's column is 180, passed in 16.16 as the second
  // argument.
  EXPECT_EQ(respawns[0].r[1], 180 * kUnitX);
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, RespawnFormTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// The job start and the record's step are the routines the library registers
// at their symbols: the first character's normal module has its own.
TEST_F(PlayStepTest, ALifeStartsTheJobAndStepsTheRecordThroughTheirSymbols) {
  RegisterRoutine(ThisImage(), sym::StartPlayerJob);
  RegisterRoutine(ThisImage(), sym::StepPlayerRecord);
  SetRByte(1, kRecordFlags, 1);
  // The handle isn't in the alive set, so the job counts as ended and the stock of 2 leads to a
  // start.
  SetB(56, 0x81);
  SetStock(1, 2);
  SetB(332, 1);

  Call(sym::UpdatePlayerLife, Record(1), block_);

  const auto starts = CallsOf(sym::StartPlayerJob);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].r[0], block_);
  EXPECT_EQ(starts[0].r[1], 1u);
  const auto steps = CallsOf(sym::StepPlayerRecord);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].r[0], Record(1));
  EXPECT_TRUE(started_.empty());
  EXPECT_EQ(StepsOf(1), 0u);
}

// ---- The continue countdown ----

TEST_F(PlayStepTest, TheContinueCountdownTicksNinetyFramesACount) {
  SetR(0, kRecordContinueWait, 1);  // out of play, waiting for a continue
  SetBByte(368, 9);
  SetBByte(369, 90);
  SetBByte(370, 90);
  SetBByte(371, 1);
  // Ninety steps bring the frames from 90 to 0 and leave the count at 9. The next step finds 0,
  // lowers the count to 8, loads 90 again and cues one sound.
  for (uint32_t frame = 1; frame <= 90; ++frame) Call(sym::RunPlayStep);
  EXPECT_EQ(BByte(368), 9);
  EXPECT_EQ(BByte(369), 0);
  EXPECT_EQ(BByte(371), 0);
  EXPECT_TRUE(CallsOf(sym::PushSoundCommandB).empty());

  Call(sym::RunPlayStep);
  EXPECT_EQ(BByte(368), 8);
  EXPECT_EQ(BByte(369), 90);
  const auto ticks = CallsOf(sym::PushSoundCommandB);
  ASSERT_EQ(ticks.size(), 1u);
  const auto& tick = ticks[0];
  std::vector<uint32_t> words;
  for (int i = 0; i < 4; ++i) words.push_back(static_cast<uint32_t>(tick.r[i]));
  EXPECT_EQ(words, (std::vector<uint32_t>{6, 0x81, 0x2D, 0x50}));
}

struct CountdownHoldRow {
  const char* name;
  bool segment_job;
  uint32_t ending;
};
const CountdownHoldRow kCountdownHoldRows[] = {
    {"WhileTheSegmentJobRuns", true, 0},
    {"WhilePlayIsEnding", false, 1},
};

class CountdownHoldTest : public PlayStepTest, public ::testing::WithParamInterface<CountdownHoldRow> {};

TEST_P(CountdownHoldTest, ReloadsTheFramesAndKeepsTheCount) {
  const CountdownHoldRow& row = GetParam();
  SetB(12, kSegmentJob);
  if (row.segment_job) alive_.insert(kSegmentJob);
  SetB(308, row.ending);
  SetR(1, kRecordContinueWait, 1);
  SetBByte(368, 4);
  // With no frames left, a step that wasn't held would lower the count to 3. The hold loads 90
  // again in each step instead, so a full count follows when it ends, and byte 371 stays set
  // because no frame was counted.
  SetBByte(369, 0);
  SetBByte(370, 90);
  SetBByte(371, 1);
  for (int frame = 0; frame < 3; ++frame) Call(sym::RunPlayStep);
  EXPECT_EQ(BByte(368), 4);
  EXPECT_EQ(BByte(369), 90);
  EXPECT_EQ(BByte(371), 1);
  EXPECT_TRUE(CallsOf(sym::PushSoundCommandB).empty());
}

INSTANTIATE_TEST_SUITE_P(Holds, CountdownHoldTest, ::testing::ValuesIn(kCountdownHoldRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A segment's player reset ----

struct SegmentResetRow {
  const char* name;
  uint32_t course;
  uint32_t play_kind;
  int32_t segment;
  uint32_t row_word;     // the course row's first word
  int32_t tally_value;
  uint32_t level_frames; // +112 after the reset
  bool setup_cleared;
};
// Play kind 2 takes the tally and the level frames from the table: course 2 reads 100 * 3 = 300
// and the frames become 4444. The set-up byte is cleared only when the segment is 0 and the row
// word is 6, so the first row keeps it in segment 1 despite its 6.
const SegmentResetRow kSegmentResetRows[] = {
    {"CourseZeroClearsTheTally", 0, 0, 1, 6, 0, 77, false},
    {"CourseOneKeepsATallyOfOne", 1, 0, 1, 0, 1, 77, false},
    {"TheTableSetsThePlayKindTwoSegment", 2, 2, 1, 0, 300, 4444, false},
    {"AFirstSegmentOnRowSixClearsTheSetUpByte", 1, 0, 0, 6, 1, 77, true},
    {"AFirstSegmentOnAnotherRowKeepsIt", 1, 0, 0, 5, 1, 77, false},
    {"ACourseBeyondTheTablesReadsNone", 5, 2, 0, 6, 0, 4444, false},
};

class SegmentResetTest : public PlayStepTest, public ::testing::WithParamInterface<SegmentResetRow> {};

TEST_P(SegmentResetTest, ClearsTheSegmentWords) {
  const SegmentResetRow& row = GetParam();
  SetB(84, row.course);
  SetB(1864, row.play_kind);
  SetB(92, static_cast<uint32_t>(row.segment));
  SetB(112, 77);
  const uint32_t table = Addr(sym::PlayKindTable);
  Poke<uint32_t>(table + 36, 4444);
  for (uint32_t course = 0; course < 3; ++course) Poke<uint32_t>(table + 16 + 4 * course, 100 * (course + 1));
  // Word +20 of the course table's three rows of six words; a course beyond
  // them has none.
  for (uint32_t course = 0; course < 3; ++course) {
    // Other courses get 0, so reading the wrong row would show. For a course beyond the table each
    // row holds the 6 that would clear the set-up byte, and the byte must still be kept.
    SetWord(sym::CourseTable, course == row.course || row.course >= 3 ? row.row_word : 0, 6 * course + 5);
  }
  const uint32_t k = 1;
  // The filler exposes a word that the reset skips. Word 160 is filled as well but left out of the
  // check for zero below.
  for (uint32_t offset : {12u, 32u, 108u, 144u, 148u, 152u, 156u, 160u, 168u, 176u, 180u}) SetR(k, offset, 0x55);
  SetRByte(k, kRecordSetup, 3);

  Call(sym::ResetPlayerForSegment, Record(k), block_);

  for (uint32_t offset : {12u, 32u, 108u, 144u, 148u, 152u, 156u, 168u, 176u, 180u}) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(R(k, offset), 0u);
  }
  EXPECT_EQ(static_cast<int32_t>(R(k, kRecordTallyValue)), row.tally_value);
  EXPECT_EQ(B(112), row.level_frames);
  EXPECT_EQ(RByte(k, kRecordSetup), row.setup_cleared ? 0 : 3);
}

INSTANTIATE_TEST_SUITE_P(Segments, SegmentResetTest, ::testing::ValuesIn(kSegmentResetRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Quitting ----

struct QuitRequestRow {
  const char* name;
  uint32_t play_kind;
  bool retired;
};
const QuitRequestRow kQuitRequestRows[] = {
    {"NormalPlayRetiresThePlayers", 0, true},
    {"OtherPlayKeepsThem", 1, false},
};

class QuitRequestTest : public PlayStepTest, public ::testing::WithParamInterface<QuitRequestRow> {};

// The quit word is set in both kinds of play. Only normal play also retires both players, and that
// is what sends the score of 50 to the tables.
TEST_P(QuitRequestTest, SetsTheQuitWord) {
  const QuitRequestRow& row = GetParam();
  SetB(1864, row.play_kind);
  SetRByte(0, kRecordFlags, 1);
  SetRByte(1, kRecordFlags, 1);
  SetR(1, kRecordScore, 50);
  Call(sym::RequestQuit);
  EXPECT_EQ(B(356), 1u);
  EXPECT_EQ(RByte(0, kRecordFlags), row.retired ? 0 : 1);
  EXPECT_EQ(RByte(1, kRecordFlags), row.retired ? 0 : 1);
  EXPECT_EQ(BestScore(), row.retired ? 50u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, QuitRequestTest, ::testing::ValuesIn(kQuitRequestRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayStepTest, RetirePlayerClearsThePlayerItsRecordNames) {
  SetRByte(0, kRecordFlags, 1);
  SetRByte(1, kRecordFlags, 1);
  SetR(0, kRecordScore, 70);
  // The player to retire is found from the record that is passed, so the other player's flag has
  // to survive the call.
  Call(sym::RetirePlayer, Record(0), block_);
  EXPECT_EQ(RByte(0, kRecordFlags), 0);
  EXPECT_EQ(RByte(1, kRecordFlags), 1);
  EXPECT_EQ(BestScore(), 70u);
}

}  // namespace play_step_test
}  // namespace orvane::module
