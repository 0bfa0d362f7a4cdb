/*
 * Runs the routines that start the player sides, read the player block, spend a slot's stock and
 * advance a player record by one frame, then checks what they leave in memory. Each test writes
 * its inputs into the block and records, sets the answers that the helper routines are to give,
 * and calls one routine by its symbol. The results are read back from the same fields, from the
 * queue of units and from the log of calls and sounds. State carries over between calls within a
 * test, so the table tests rewrite their inputs for each row, and clear the call log where they
 * count calls.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/tests/slot_flow_fixture.h"

namespace orvane::module {
namespace slot_player_step_test {

// One screen unit in 16.16 fixed point, so 120 * kPx is 120.0 units and one sixteenth of a unit is
// 4096.
constexpr int32_t kPx = 0x10000;

class SlotPlayerTest : public SlotFlowTest {
 protected:
  // One call is one frame of record k. Countdowns, gauges and trail points stay in the record, so
  // calling it twice tests two successive frames.
  void Step(uint32_t k = 0) { Call(sym::StepPlayerRecord, RecAddr(k)); }
  // Puts record k in play with a live unit entry, so that the slot step runs.
  void InPlay(uint32_t k = 0) {
    Rec(k).active = 1;
    Block().unit_entries[k] = 0x80 + k;
    // The stored entry number is not enough: the slot step also needs that number to be live, as
    // the NoUnit row further down shows.
    live_.insert(0x80 + k);
  }
  // Gives the raw fixed-point x of every trail point in index order; index 0 is the front, where a
  // steering step puts the slot's own position.
  std::vector<int32_t> TrailXs(uint32_t k, uint32_t slot) {
    std::vector<int32_t> xs;
    for (const TrailPoint& p : Rec(k).slot(slot).trail) xs.push_back(p.x.get());
    return xs;
  }
  std::vector<int32_t> TrailYs(uint32_t k, uint32_t slot) {
    std::vector<int32_t> ys;
    for (const TrailPoint& p : Rec(k).slot(slot).trail) ys.push_back(p.y.get());
    return ys;
  }
};

// ---- Side starts and placement ----

TEST_F(SlotPlayerTest, NoStartedSideQueuesAndPlacesNothing) {
  counted_players_ = 1;
  // A marker value: it must still be 5 afterwards, which shows that the placement was skipped
  // although one player is counted.
  Rec(0).slot(0).x = 5;
  Call(sym::SpawnRequestedPlayers);
  EXPECT_TRUE(queued_.empty());
  EXPECT_EQ(CallsOf(sym::RunCallbackSlotD).size(), 1u);
  const auto walk = CallsOf(sym::RunCallbackSlotD);
  // The first three registers of the walk: the block, the address of the counting callback, and
  // the block again.
  EXPECT_EQ((std::vector<uint64_t>(walk[0].r, walk[0].r + 3)),
            (std::vector<uint64_t>{block_, Addr(sym::CountActivePlayer), block_}));
  EXPECT_TRUE(CallsOf(sym::LoadExtendSetting).empty());
  EXPECT_EQ(Rec(0).slot(0).x.get(), 5);
}

TEST_F(SlotPlayerTest, ALoneStartedSideTakesTheCentreWithTrailsAtBothSides) {
  Block().side_started[0] = 1;
  // The current slot starts at 1 so that the expected 0 proves a reset to the side's own number,
  // not just an untouched field.
  Rec(0).current_slot = 1;
  Rec(0).choice_source = 3;
  counted_players_ = 1;
  Call(sym::SpawnRequestedPlayers);
  // One side start queues two units, and their entries 0x100 and 0x101 land in unit_entries in
  // queue order.
  EXPECT_EQ(queued_, (std::vector<QueuedEntry>{Entry(sym::InitPlayerUnit, 40, 0, 0x100),
                                               Entry(sym::InitPlayerUnit, 39, 1, 0x101)}));
  EXPECT_EQ(Block().unit_entries[0].get(), 0x100u);
  EXPECT_EQ(Block().unit_entries[1].get(), 0x101u);
  // The started word is used up by the start; left set, it would start the side again on the next
  // call.
  EXPECT_EQ(Block().side_started[0].get(), 0u);
  EXPECT_EQ(Rec(0).current_slot.get(), 0u);
  EXPECT_EQ(Rec(0).choice_copy, 3);
  EXPECT_EQ(FirstArguments(sym::LoadExtendSetting), (std::vector<uint32_t>{RecAddr(0)}));
  EXPECT_EQ(Rec(0).slot(0).x.get(), 120 * kPx);
  EXPECT_EQ(Rec(0).slot(0).y.get(), 50 * kPx);
  EXPECT_EQ(Rec(0).start_x().get(), 120 * kPx);
  EXPECT_EQ(Rec(0).start_y().get(), 50 * kPx);
  // The whole trail is filled with one position: 60 units for slot 0 and 180 for slot 1, which is
  // 60 to either side of the centre at 120.
  EXPECT_EQ(TrailXs(0, 0), std::vector<int32_t>(kSlotTrailPoints, 60 * kPx));
  EXPECT_EQ(TrailXs(0, 1), std::vector<int32_t>(kSlotTrailPoints, 180 * kPx));
  EXPECT_EQ(TrailYs(0, 1), std::vector<int32_t>(kSlotTrailPoints, 50 * kPx));
  EXPECT_EQ(Rec(1).slot(0).x.get(), 0);
}

TEST_F(SlotPlayerTest, BothSidesInOneFrameQueueTheUnitsTwiceAndTakeTheirSides) {
  Block().side_started[0] = 1;
  Block().side_started[1] = 1;
  counted_players_ = 2;
  Call(sym::SpawnRequestedPlayers);
  // Two units for each of the two sides. The second start writes the same two unit_entries, so
  // they end with 0x102 and 0x103 rather than 0x100 and 0x101.
  ASSERT_EQ(queued_.size(), 4u);
  EXPECT_EQ(Block().unit_entries[0].get(), 0x102u);
  EXPECT_EQ(Block().unit_entries[1].get(), 0x103u);
  EXPECT_EQ(Rec(1).current_slot.get(), 1u);
  // With two players the sides stand at 60 and 180 units, the places where a lone player's trails
  // would begin.
  EXPECT_EQ(Rec(0).slot(0).x.get(), 60 * kPx);
  EXPECT_EQ(Rec(1).slot(1).x.get(), 180 * kPx);  // its current slot is slot 1
  EXPECT_EQ(Rec(1).slot(1).y.get(), 50 * kPx);
  EXPECT_EQ(Rec(1).start_x().get(), 180 * kPx);
  EXPECT_EQ(TrailXs(0, 0), std::vector<int32_t>(kSlotTrailPoints, 0));  // no trails with two players
}

TEST_F(SlotPlayerTest, ThePlayStepStartsTheSidesThroughThisModulesOwnStart) {
  // Runs the module's own play step, so that the start is reached through its caller and not by a
  // direct call.
  UseModuleRoutine(sym::RunPlayStep);
  Block().side_started[0] = 1;
  counted_players_ = 1;
  Call(sym::RunPlayStep);
  ASSERT_FALSE(queued_.empty());
  EXPECT_EQ(queued_.front(), Entry(sym::InitPlayerUnit, 40, 0, 0x100));
  EXPECT_EQ(Block().side_started[0].get(), 0u);
}

TEST_F(SlotPlayerTest, ALoneSideOneTrailsItsOwnSlotFromTheLeft) {
  Block().side_started[1] = 1;
  counted_players_ = 1;
  EXPECT_EQ(Call<uint32_t>(sym::StartPlayerJob, block_, 0u), 0u);  // side 0 has not started
  EXPECT_TRUE(queued_.empty());
  Call(sym::SpawnRequestedPlayers);
  EXPECT_EQ(Rec(1).slot(1).x.get(), 120 * kPx);
  // The side's own slot gets the left position and the other slot the right one. For side 1 that
  // is slot 1 at 60 and slot 0 at 180, the mirror of a lone side 0.
  EXPECT_EQ(TrailXs(1, 1), std::vector<int32_t>(kSlotTrailPoints, 60 * kPx));
  EXPECT_EQ(TrailXs(1, 0), std::vector<int32_t>(kSlotTrailPoints, 180 * kPx));
  // A side past 1 has no started word.
  EXPECT_EQ(Call<uint32_t>(sym::StartPlayerJob, block_, 2u), 0u);
}

// ---- Accessors ----

TEST_F(SlotPlayerTest, TheAccessorsReadTheBlock) {
  Block().starting_side = 1;
  Rec(1).current_slot = 1;
  EXPECT_EQ(Call<uint32_t>(sym::GetStartSideRecord), RecAddr(1));
  EXPECT_EQ(Call<uint32_t>(sym::GetStartSideSlotSelector), 1u);

  struct PairRow {
    uint32_t low, high, result;
  };
  // The second word of a pair outranks the first: second set gives 2, only the first set gives 1,
  // none gives 0. Pair B is filled in reverse, so the row {1, 0} must give 1 for A and 2 for B in
  // the same pass, which catches a reader that takes the wrong pair.
  for (const PairRow& row : std::vector<PairRow>{{0, 0, 0}, {1, 0, 1}, {0, 1, 2}, {1, 1, 2}}) {
    Block().flag_pair_a[0] = row.low;
    Block().flag_pair_a[1] = row.high;
    Block().flag_pair_b[0] = row.high;
    Block().flag_pair_b[1] = row.low;
    EXPECT_EQ(Call<uint32_t>(sym::GetPlayerFlagPairA, block_), row.result);
    EXPECT_EQ(Call<uint32_t>(sym::GetPlayerFlagPairB, block_), row.high && !row.low ? 1u : row.low ? 2u : 0u);
  }

  struct ModeRow {
    uint32_t mode, a0, a1, result;
  };
  // Only mode 0 is tried with differing flags: either word of pair A turns 53 into 63. The other
  // modes have one row each.
  for (const ModeRow& row : std::vector<ModeRow>{
           {0, 0, 0, 53}, {0, 0, 1, 63}, {0, 1, 0, 63}, {1, 0, 0, 55}, {2, 1, 1, 60}, {3, 0, 0, 10}}) {
    Block().play_mode = row.mode;
    Block().flag_pair_a[0] = row.a0;
    Block().flag_pair_a[1] = row.a1;
    EXPECT_EQ(Call<uint32_t>(sym::SelectModeConstants, block_), row.result) << row.mode;
  }

  // The shared readers' symbols run this library's versions.
  EXPECT_EQ(Call<uint32_t>(sym::GetHighScoreEntry, block_, 5u, 4u), block_ + 392 + 44 * 29);
  EXPECT_EQ(Call<uint32_t>(sym::GetHighScoreEntry, block_, 0u, 0u), block_ + 392);

  // The ranked entry: none without a place, else the place's entry of the
  // record's table (its choice and the play mode).
  Rec(0).slot_choice = 1;
  Block().play_mode = 2;
  ranked_place_ = 0;
  EXPECT_EQ(Call<uint32_t>(sym::GetRankedEntryScore, RecAddr(0)), 0u);
  ranked_place_ = 3;
  // Choice 1 and mode 2 select table 3 * 1 + 2 = 5. Places count from 1, so place 3 is entry 2 of
  // that table, or 27 overall.
  EXPECT_EQ(Call<uint32_t>(sym::GetRankedEntryScore, RecAddr(0)), block_ + 392 + 44 * (5 * 5 + 2));
  // The place is looked up afresh on each read, including the one that found none.
  EXPECT_EQ(FirstArguments(sym::FindRankedEntry), (std::vector<uint32_t>{RecAddr(0), RecAddr(0)}));
}

// The place is the first entry of the record's table (three per ship
// choice, one per play mode) whose first name byte is the player's marker,
// the complement of its index; another table, the other player's marker or
// a later byte of the name don't count, and a table index past the six
// tables finds nothing.
TEST_F(SlotPlayerTest, TheRankedPlaceIsTheFirstEntryCarryingThePlayersMarker) {
  UseModuleRoutine(sym::FindRankedEntry);
  struct Row {
    uint32_t choice, mode, table;  // the table whose entries are marked
    std::vector<std::pair<uint32_t, uint8_t>> marks;  // entry, byte +40 .. +43 index
    uint8_t marker;
    uint32_t place;
  };
  // The record has player index 1, so its marker is 0xFE and 0xFF belongs to player 0. In the
  // second row the marks are written as entry 3, then entry 1; the lowest entry wins, giving place
  // 2. The fifth row marks table 4 while choice 1 and mode 2 search table 5.
  const std::vector<Row> rows = {
      {1, 2, 5, {{2, 0}}, 0xFE, 3},
      {1, 2, 5, {{3, 0}, {1, 0}}, 0xFE, 2},
      {1, 2, 5, {{0, 0}}, 0xFF, 0},
      {1, 2, 5, {{4, 1}}, 0xFE, 0},
      {1, 2, 4, {{0, 0}}, 0xFE, 0},
      {0, 0, 0, {{4, 0}}, 0xFE, 5},
      // Table 6 would lie over the first player record.
      {2, 0, 6, {{0, 0}}, 0xFE, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.table);
    // Clears the name bytes of all thirty entries, because a mark left by an earlier row could be
    // found first.
    for (uint32_t k = 0; k < 6 * 5; ++k) {
      for (uint32_t b = 0; b < 4; ++b) Poke<uint8_t>(block_ + 392 + 44 * k + 40 + b, 0);
    }
    for (const auto& [entry, byte] : row.marks) {
      Poke<uint8_t>(block_ + 392 + 44 * (5 * row.table + entry) + 40 + byte, row.marker);
    }
    // These fields are set after the marks because the mark of table 6 falls inside the first
    // player record.
    Rec(0).player_index = 1;
    Rec(0).slot_choice = static_cast<uint8_t>(row.choice);
    Block().play_mode = row.mode;
    EXPECT_EQ(Call<uint32_t>(sym::FindRankedEntry, RecAddr(0)), row.place);
  }
  // The place's entry is the one the ranked reader gives.
  for (uint32_t k = 0; k < 4; ++k) Poke<uint8_t>(block_ + 392 + 44 * 27 + 40 + k, 0xFE);
  Rec(0).slot_choice = 1;
  Block().play_mode = 2;
  EXPECT_EQ(Call<uint32_t>(sym::GetRankedEntryScore, RecAddr(0)), block_ + 392 + 44 * 27);
}

// ---- Stock use ----

TEST_F(SlotPlayerTest, UsingTheStockSpendsTheCurrentSlotsStock) {
  // Slot 1 is current and holds 1, slot 0 holds 4. Only slot 1 may drop, which would fail if the
  // routine always spent slot 0's stock.
  SlotPlayerRecord& r = Rec(0);
  r.current_slot = 1;
  r.slot(1).stock = 1;
  r.slot(0).stock = 4;
  r.x = 30 * kPx;
  r.y = 40 * kPx;
  EXPECT_EQ(Call<uint32_t>(sym::TriggerSpecial, RecAddr(0), 7u, 9u), 1u);
  const auto calls = CallsOf(sym::StartPlayerSpecial);
  ASSERT_EQ(calls.size(), 1u);
  // The special gets the current slot and the record's position; the caller's 7 and 9 pass through
  // as third and sixth arguments.
  EXPECT_EQ((std::vector<uint64_t>(calls[0].r, calls[0].r + 6)),
            (std::vector<uint64_t>{RecAddr(0), 1, 7, static_cast<uint32_t>(30 * kPx), static_cast<uint32_t>(40 * kPx), 9}));
  EXPECT_EQ(r.slot(1).stock.get(), 0);
  EXPECT_EQ(r.slot(0).stock.get(), 4);
  EXPECT_EQ(Block().stock_action_block.get(), 64u);
  EXPECT_EQ(Block().frame_countdown.get(), 0x7FFFFFFF);
  // An empty stock refuses before anything else.
  Block().stock_action_block = 0;
  EXPECT_EQ(Call<uint32_t>(sym::TriggerSpecial, RecAddr(0), 7u, 9u), 0u);
  EXPECT_EQ(CallsOf(sym::StartPlayerSpecial).size(), 1u);
}

TEST_F(SlotPlayerTest, TheStockIsRefusedOrKeptAsTheBlockSays) {
  struct Row {
    std::string name;
    uint32_t blocked, unlimited, started;
    uint32_t result;
    int32_t stock_after;
    uint32_t block_after;
  };
  // Blocked has a helper that would agree, so the block word alone refuses. Refused passes the
  // block word but the special does not start, and nothing may change. Unlimited succeeds and sets
  // the block and countdown, yet keeps the stock at 2.
  for (const Row& row : std::vector<Row>{{"Blocked", 5, 0, 1, 0, 2, 5},
                                         {"Refused", 0, 0, 0, 0, 2, 0},
                                         {"Unlimited", 0, 1, 1, 1, 2, 64}}) {
    Rec(0).slot(0).stock = 2;
    Block().stock_action_block = row.blocked;
    Game().unlimited_stock() = row.unlimited;
    Block().frame_countdown = 3;
    special_result_ = row.started;
    EXPECT_EQ(Call<uint32_t>(sym::TriggerSpecial, RecAddr(0), 0u, 0u), row.result) << row.name;
    EXPECT_EQ(Rec(0).slot(0).stock.get(), row.stock_after) << row.name;
    EXPECT_EQ(Block().stock_action_block.get(), row.block_after) << row.name;
    EXPECT_EQ(Block().frame_countdown.get(), row.result ? 0x7FFFFFFF : 3) << row.name;
  }
}

// ---- The player step ----

TEST_F(SlotPlayerTest, TheStepCountsDownAndDecaysTheGauge) {
  struct Row {
    std::string name;
    int32_t frames;     // +200 before
    uint32_t hold;      // +188
    int32_t step;       // +192 before
    uint32_t word_20;   // last frame's word
    uint32_t variant;
    uint32_t gauge;     // before
    uint32_t gauge_after;
    int32_t step_after;
  };
  // From 19 frames on the counter reaches its cap of 20 and the gauge falls by 4 a frame, stopping
  // at 0 (3 becomes 0, not -1). At low counts it loses 1 only when the step count is 0, and the
  // step is then reloaded: 2 in calm, 4 in variant 3, and after a busy frame 6 from a gauge of 40
  // but 1 from 39. A hold or an empty gauge changes neither value.
  const std::vector<Row> rows = {
      {"FastDrop", 19, 0, 5, 0, 0, 10, 6, 5},       {"FastDropFloor", 25, 0, 5, 0, 0, 3, 0, 5},
      {"Held", 3, 1, 0, 0, 0, 10, 10, 0},           {"StepRuns", 3, 0, 2, 0, 0, 10, 10, 1},
      {"ReloadCalm", 3, 0, 0, 0, 0, 10, 9, 2},      {"ReloadCalmVariant3", 3, 0, 0, 0, 3, 10, 9, 4},
      {"ReloadBusyHigh", 3, 0, 0, 1, 0, 40, 39, 6}, {"ReloadBusyLow", 3, 0, 0, 1, 0, 39, 38, 1},
      {"Empty", 3, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SlotPlayerRecord& r = Rec(0);
    r.frame_counter() = row.frames;
    r.words_184[1] = row.hold;
    r.gauge_step() = row.step;
    r.cost_flag = row.word_20;
    // Set to 5 in every row so that the check for 0 proves the step clears it each frame,
    // whichever gauge path runs.
    r.unit_fire_flag() = 5;
    Block().variant = row.variant;
    r.words_184[0] = row.gauge;
    Step();
    EXPECT_EQ(r.words_184[0].get(), row.gauge_after) << row.name;
    EXPECT_EQ(r.gauge_step().get(), row.step_after) << row.name;
    EXPECT_EQ(r.frame_counter().get(), std::min(row.frames + 1, 20)) << row.name;
    EXPECT_EQ(r.cost_flag.get(), 0u) << row.name;
    EXPECT_EQ(r.unit_fire_flag().get(), 0u) << row.name;
  }
  // The countdowns at +116 and +844.
  Rec(0).link_value = 2;
  Rec(0).word_844 = 1;
  Step();
  EXPECT_EQ(Rec(0).link_value.get(), 1);
  EXPECT_EQ(Rec(0).word_844.get(), 0u);
  // Two more steps take link_value from 1 to 0 and then try to go below it; both countdowns must
  // rest at 0.
  Step();
  Step();
  EXPECT_EQ(Rec(0).link_value.get(), 0);
  EXPECT_EQ(Rec(0).word_844.get(), 0u);
}

TEST_F(SlotPlayerTest, TheCounterDrainsInTheDrainPhase) {
  struct Row {
    uint32_t phase, mode, delay;
    int32_t counter;
    uint32_t delay_after;
    int32_t counter_after;
  };
  // Only phase 2 drains. A delay of 3 just becomes 2; a delay of 1 runs out, takes 3 from the
  // counter (10 to 7, and 2 to 0 rather than -1) and is reloaded with 1, except in mode 3, where
  // it ends at 0.
  for (const Row& row : std::vector<Row>{{2, 0, 1, 10, 1, 7},
                                         {2, 2, 1, 2, 1, 0},
                                         {2, 3, 1, 10, 0, 7},
                                         {2, 0, 3, 10, 2, 10},
                                         {1, 0, 1, 10, 1, 10}}) {
    SetWord(sym::EnemyDefeatWord, row.phase);
    Block().play_mode = row.mode;
    Rec(0).word_172 = row.delay;
    Rec(0).lifetime_pickups = row.counter;
    Step();
    EXPECT_EQ(Rec(0).word_172.get(), row.delay_after) << row.mode << " " << row.delay;
    EXPECT_EQ(Rec(0).lifetime_pickups.get(), row.counter_after) << row.mode << " " << row.delay;
  }
}

TEST_F(SlotPlayerTest, ExtraLivesComeAtTheThresholds) {
  struct Row {
    std::string name;
    uint32_t mode, extend_switch;
    uint32_t thresholds[2];  // the table (+96, +100)
    uint32_t index;
    uint64_t score;
    uint32_t life_result;
    uint32_t first_after, index_after;
    size_t jingles, lives;
  };
  // Mode 0 walks a list: reaching the threshold at the index, equality included, advances the
  // index. Mode 1 keeps one threshold and adds the second word to it, 70000 + 30000 = 100000, once
  // per step however high the score is. ListEnd uses a score above 0xFFFFFFFF, so the end word
  // must be recognised as an end and not compared as a threshold.
  const std::vector<Row> rows = {
      {"ListEqual", 0, 0, {50000, 0xFFFFFFFF}, 0, 50000, 1, 50000, 1, 1, 1},
      {"ListBelow", 0, 0, {50000, 0xFFFFFFFF}, 0, 49999, 1, 50000, 0, 0, 0},
      {"ListEnd", 0, 0, {50000, 0xFFFFFFFF}, 1, 99999999999, 1, 50000, 1, 0, 0},
      {"ListJingleFirst", 0, 0, {50000, 0xFFFFFFFF}, 0, 60000, 0, 50000, 1, 1, 1},
      {"EveryStep", 1, 0, {70000, 30000}, 0, 70000, 1, 100000, 0, 1, 1},
      {"EveryStepAtLimit", 1, 0, {70000, 30000}, 0, 80000, 0, 100000, 0, 0, 1},
      {"Switched", 0, 1, {50000, 0xFFFFFFFF}, 0, 90000, 1, 50000, 0, 0, 0},
      {"ScoreAboveAWord", 1, 0, {70000, 30000}, 0, 10000000000, 1, 100000, 0, 1, 1},
  };
  for (const Row& row : rows) {
    ClearCalls();
    SlotPlayerRecord& r = Rec(0);
    r.mode_param_4 = row.mode;
    r.mode_params[0] = row.thresholds[0];
    r.mode_params[1] = row.thresholds[1];
    r.word_108 = row.index;
    Block().fixed().respawn_hold = row.extend_switch;
    SetScore(0, row.score);
    // The answer of AddLife matters only in mode 1: a refused life there plays no jingle but still
    // moves the threshold. In list mode the jingle plays even when the life is refused.
    life_result_ = row.life_result;
    Step();
    EXPECT_EQ(r.mode_params[0].get(), row.first_after) << row.name;
    EXPECT_EQ(r.word_108.get(), row.index_after) << row.name;
    EXPECT_EQ(Sounds(sym::PushSoundCommandC).size(), row.jingles) << row.name;
    if (row.jingles) {
      EXPECT_EQ(Sounds(sym::PushSoundCommandC)[0], (std::vector<uint32_t>{7, 113, 100, 254}));
    }
    EXPECT_EQ(CallsOf(sym::AddLife).size(), row.lives) << row.name;
  }
}

TEST_F(SlotPlayerTest, TheContinuePromptTakesThePadAndEnds) {
  SlotPlayerRecord& r = Rec(1);
  r.word_144 = 1;
  r.active = 1;
  // Pad input for record 1, which uses the second pad state, 88 bytes after the first.
  Poke<uint32_t>(Addr(sym::PadStates) + 88 + 8, 0x10);
  Game().continue_frames(0) = 30;
  Game().continue_digit() = 0;
  Step(1);
  // The held button cuts the remaining 30 frames to 0, but with the digit still at 0 the prompt
  // stays open.
  EXPECT_EQ(Game().continue_frames(0), 0);
  EXPECT_EQ(r.word_144.get(), 1u);
  // While the permission entry is listed nothing happens.
  Block().fixed().segment_job = 0x90;
  live_.insert(0x90);
  // A digit below 0 means the count has run out. The prompt still closes only once the entry 0x90
  // is no longer live, and closing it also takes the player out of play.
  Game().continue_digit() = -1;
  Step(1);
  EXPECT_EQ(r.word_144.get(), 1u);
  live_.erase(0x90);
  Step(1);
  EXPECT_EQ(r.word_144.get(), 0u);
  EXPECT_EQ(r.active, 0);
}

TEST_F(SlotPlayerTest, EachSlotAnnouncesTheStageOnItsOwnChannel) {
  announcing_ = 1;
  Block().variant = 3;
  Rec(0).slot(0).flag = 1;  // slot 0 active, slot 1 not
  // C = 1: slot 0 plays its first sample; slot 1's first step needs 15 and
  // is passed at once only beyond it.
  Block().counter_c = 1;
  Step();
  EXPECT_EQ(Sounds(sym::PushSoundCommand), (std::vector<std::vector<uint32_t>>{{5, 192, 105, 254}}));
  EXPECT_EQ(Rec(0).slot(0).announcement_step().get(), 1u);
  EXPECT_EQ(Rec(0).slot(1).announcement_step().get(), 0u);
  // C jumps from 700 to 900: slot 0 passes 794 silently and never plays 832;
  // slot 1 passes 15 and 809 silently.
  ClearCalls();
  // At 700, slot 0 still waits for 794 while slot 1 passes 15. At 900 each slot moves on by a
  // single entry, from step 1 to step 2, although 832 is behind the counter as well.
  Block().counter_c = 700;
  Step();
  Block().counter_c = 900;
  Step();
  EXPECT_TRUE(Sounds(sym::PushSoundCommand).empty());
  EXPECT_EQ(Rec(0).slot(0).announcement_step().get(), 2u);
  EXPECT_EQ(Rec(0).slot(1).announcement_step().get(), 2u);
  // Setting the counter back to 832 shows that both slots still wait on their third entry: an
  // exact match plays it, on channel 5 for slot 0 and 6 for slot 1.
  Block().counter_c = 832;
  Step();
  EXPECT_EQ(Sounds(sym::PushSoundCommand),
            (std::vector<std::vector<uint32_t>>{{5, 194, 105, 254}, {6, 234, 95, 254}}));
}

TEST_F(SlotPlayerTest, TheAnnouncementsFollowTheVariantsTable) {
  struct Row {
    uint32_t variant, active;
    int32_t c, d;
    uint32_t from;
    std::vector<uint32_t> sample;  // none, or the one played
  };
  // An entry plays only when its counter equals the listed time: for variant 0, C = 69 plays 184
  // and C = 70 nothing. Variant 0 takes its second time from counter D, not C. An active and an
  // inactive slot have their own times and samples, 220 with 185 against 217 with 225.
  const std::vector<Row> rows = {
      {0, 1, 69, 0, 0, {184}},  {0, 1, 70, 0, 0, {}},     {0, 1, 0, 220, 1, {185}}, {0, 0, 0, 217, 1, {225}},
      {0, 0, 2, 0, 0, {}},      {1, 1, 21, 0, 0, {187}},  {1, 0, 584, 0, 1, {228}}, {1, 1, 585, 0, 1, {}},
      {2, 1, 644, 0, 1, {191}}, {2, 0, 1, 0, 0, {230}},   {3, 0, 809, 0, 1, {233}}, {4, 1, 1, 0, 0, {}},
      {0, 1, 0, 0, 0, {}},
  };
  announcing_ = 1;
  for (const Row& row : rows) {
    ClearCalls();
    Block().variant = row.variant;
    Block().counter_c = row.c;
    Block().counter_d = row.d;
    Rec(0).slot(0).flag = row.active;
    Rec(0).slot(0).announcement_step() = row.from;
    Rec(0).slot(1).announcement_step() = 3;  // slot 1 has nothing left
    Step();
    std::vector<uint32_t> played;
    // Keeps just the sample number, the second word of the sound command.
    for (const auto& sound : Sounds(sym::PushSoundCommand)) played.push_back(sound[1]);
    EXPECT_EQ(played, row.sample) << row.variant << " " << row.c << " " << row.d;
  }
  // Without the announcement permission nothing plays.
  announcing_ = 0;
  ClearCalls();
  Block().variant = 0;
  // The same counter value played sample 184 in the first row, so silence here comes from the
  // missing permission alone.
  Block().counter_c = 69;
  Rec(0).slot(0).announcement_step() = 0;
  Step();
  EXPECT_TRUE(Sounds(sym::PushSoundCommand).empty());
}

TEST_F(SlotPlayerTest, ASwitchMakesTheOtherSlotCurrentAndDrawsItsTrail) {
  InPlay();
  SlotPlayerRecord& r = Rec(0);
  r.slot(0).x = 100 * kPx;
  r.slot(0).y = 60 * kPx;
  r.slot(1).x = 100 * kPx;  // slot 1 lies 34 units further down
  r.slot(1).y = 94 * kPx;
  // The new slot's active flag picks the switch sound: inactive slot 1 gives 222 here, while
  // active slot 0 gives 182 in the next test.
  r.slot(1).flag = 0;
  r.switch_request() = 1;
  r.switch_cooldown() = 5;  // a running cooldown does not hold the switch back
  angle_ = 256;             // from slot 1 toward slot 0: -y
  // sine(256) = 0, sine(256 + 128) = -1.0 (4096 to the unit)
  SetWord(sym::SineTable512, 0, 256);
  SetWord(sym::SineTable512, static_cast<uint32_t>(-4096), 384);
  Step();
  EXPECT_EQ(r.current_slot.get(), 1u);
  EXPECT_EQ(r.switch_request().get(), 0u);
  EXPECT_EQ(r.switch_cooldown().get(), 32u);
  EXPECT_EQ(Sounds(sym::PushSoundCommand), (std::vector<std::vector<uint32_t>>{{6, 222, 95, 254}}));
  const auto angle_calls = CallsOf(sym::VectorAngle);
  ASSERT_EQ(angle_calls.size(), 1u);
  EXPECT_EQ(static_cast<int32_t>(angle_calls[0].r[0]), 100 * kPx);
  EXPECT_EQ(static_cast<int32_t>(angle_calls[0].r[3]), 94 * kPx);
  // The distance is 544 sixteenths of a unit, spread over 34 points: point
  // k lies 16k sixteenths (k units) up toward slot 0.
  EXPECT_EQ(FirstArguments(sym::IntegerSquareRoot), (std::vector<uint32_t>{544 * 544}));
  const std::vector<int32_t> ys = TrailYs(0, 1);
  // For k = 1 the offset is 4096 * (544 / 34) = 4096 * 16, exactly one unit, so y goes from 94 to
  // 93 units. The loop stops before the last point: the formula would give 61 there, but that
  // point is set to the target itself, 60.
  for (int32_t k = 0; k < 33; ++k) EXPECT_EQ(ys[k], 94 * kPx - 4096 * (k * 544 / 34)) << k;
  EXPECT_EQ(ys[33], 60 * kPx);  // the point it was drawn toward
  EXPECT_EQ(TrailXs(0, 1), std::vector<int32_t>(kSlotTrailPoints, 100 * kPx));
}

TEST_F(SlotPlayerTest, SlotsAtOnePointGiveATrailAtThatPoint) {
  InPlay();
  SlotPlayerRecord& r = Rec(0);
  r.current_slot = 1;
  for (uint32_t j = 0; j < 2; ++j) {
    r.slot(j).x = 40 * kPx;
    r.slot(j).y = 70 * kPx;
  }
  r.slot(0).flag = 1;
  r.switch_request() = 1;
  // A non-zero sine entry makes the test strict: the points stay put only because the distance
  // between the slots is 0.
  SetWord(sym::SineTable512, 0x8000, 0);
  Step();
  EXPECT_EQ(r.current_slot.get(), 0u);
  EXPECT_EQ(Sounds(sym::PushSoundCommand), (std::vector<std::vector<uint32_t>>{{5, 182, 105, 254}}));
  EXPECT_EQ(TrailXs(0, 0), std::vector<int32_t>(kSlotTrailPoints, 40 * kPx));
  EXPECT_EQ(TrailYs(0, 0), std::vector<int32_t>(kSlotTrailPoints, 70 * kPx));
}

TEST_F(SlotPlayerTest, TrailsFollowTheCurrentUnitOrMoveBackWhileSteering) {
  InPlay();
  SlotPlayerRecord& r = Rec(0);
  r.current_slot = 1;
  r.slot(1).vx = 3;
  r.slot(1).vy = -2;
  for (uint32_t j = 0; j < 2; ++j) {
    r.slot(j).x = 1000 + static_cast<int32_t>(j);
    r.slot(j).y = 2000;
    // Point k starts with x = k, so a value read later tells both which point it came from and how
    // far it moved.
    for (uint32_t k = 0; k < kSlotTrailPoints; ++k) {
      r.slot(j).trail[k].x = static_cast<int32_t>(k);
      r.slot(j).trail[k].y = 0;
    }
  }
  // Last frame's word 1: every point of both trails moves with slot 1.
  r.cost_flag = 1;
  Step();
  // Point 5 of slot 0 goes from 5 to 5 + 3 = 8: the trail of the slot that is not current follows
  // slot 1's speed too.
  EXPECT_EQ(TrailXs(0, 0)[5], 8);
  EXPECT_EQ(TrailYs(0, 1)[33], -2);
  EXPECT_TRUE(CallsOf(sym::ReadPlayerControls).empty());

  // Otherwise: no direction held keeps the trails, a direction moves them
  // back by one point with the slot's own position in front.
  direction_ = 0x10;
  // The step before cleared cost_flag, so this one reads the controls, once for each slot, and
  // with 0x10 leaves the trails alone.
  Step();
  EXPECT_EQ(CallsOf(sym::ReadPlayerControls).size(), 2u);
  EXPECT_EQ(TrailXs(0, 0)[5], 8);
  direction_ = 0x14;
  Step();
  EXPECT_EQ(TrailXs(0, 0)[0], 1000);
  // The old point 5, still 8, is now point 6, and the front point took the slot's x of 1000.
  EXPECT_EQ(TrailXs(0, 0)[6], 8);
  EXPECT_EQ(TrailXs(0, 1)[0], 1001);
  EXPECT_EQ(TrailYs(0, 1)[0], 2000);
}

TEST_F(SlotPlayerTest, TheSlotStepNeedsThePlayerInPlayWithItsUnitAndNoLock) {
  struct Row {
    std::string name;
    uint8_t active;
    bool unit_live;
    uint32_t lock;
  };
  // Each row breaks one condition and asks for a switch with a cooldown of 4. The request must be
  // ignored and the cooldown must not even count down, so the whole slot step is skipped.
  for (const Row& row : std::vector<Row>{{"OutOfPlay", 0, true, 0}, {"NoUnit", 1, false, 0}, {"Locked", 1, true, 1}}) {
    Rec(0).active = row.active;
    Block().unit_entries[0] = 0x80;
    if (row.unit_live) {
      live_.insert(0x80);
    } else {
      live_.erase(0x80);
    }
    Rec(0).scoring_lock = row.lock;
    Rec(0).current_slot = 0;
    Rec(0).switch_request() = 1;
    Rec(0).switch_cooldown() = 4;
    Step();
    EXPECT_EQ(Rec(0).current_slot.get(), 0u) << row.name;
    EXPECT_EQ(Rec(0).switch_cooldown().get(), 4u) << row.name;
  }
  // In play the cooldown runs down to 0 and stays there.
  Rec(0).scoring_lock = 0;
  Rec(0).switch_request() = 0;
  Rec(0).switch_cooldown() = 1;
  Step();
  Step();
  EXPECT_EQ(Rec(0).switch_cooldown().get(), 0u);
}

}  // namespace slot_player_step_test
}  // namespace orvane::module
