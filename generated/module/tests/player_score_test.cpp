/*
 * Checks how points and lives change a player record and which events and callbacks follow.
 * Scoring first asks whether the player's job is alive and the player is in play, then adds, caps
 * and compares the old and new score with the event marks. The tests mostly stop at a double for
 * the event channel; the last one runs the module's own channel to follow an event to its done
 * bit. Case tables share one record, so each loop rewrites the fields that its calls change.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/player_score_fixture.h"

namespace orvane::module {
namespace {


class PlayerScoreTest : public PlayerRecordTest {};

TEST_F(PlayerScoreTest, AddsPointsUpToTheCapAndRaisesTheCourseEvent) {
  struct Case {
    uint32_t course, score, points;
    uint32_t stored;
    EventList events;
  };
  // The event belongs to the step across 100000000: the score must be below it before and at or
  // above it after. Course 0 raises 29, course 1 raises 31 and course 2 none. Scores stop at
  // 3999999999.
  const Case cases[] = {
      {2, 1000, 234, 1234, {}},
      {2, 3999999000u, 5000, 3999999999u, {}},
      {2, 3999999999u, 0, 3999999999u, {}},
      // A sum that carries past 32 bits wraps before the cap is tested.
      {2, 3999999000u, 0xFFFFFF00u, 3999998744u, {}},
      {2, 0xFFFFFFF0u, 0x20, 0x10u, {}},
      {0, 99999990, 20, 100000010, {29}},
      {0, 100000000, 20, 100000020, {}},
      {1, 99999990, 20, 100000010, {31}},
      {2, 99999990, 20, 100000010, {}},
      {0, 99999999, 1, 100000000, {29}},
  };
  for (const Case& k : cases) {
    // Calls recorded for the previous case would otherwise count as this case's events.
    ClearCalls();
    SetB(kCourse, k.course);
    SetR(kScore, k.score);
    EXPECT_EQ(Call<uint32_t>(sym::AddScore, record_, k.points), 1u) << k.score;
    EXPECT_EQ(R(kScore), k.stored) << k.score << " + " << k.points;
    EXPECT_EQ(Events(), k.events) << k.score << " + " << k.points;
  }
}

TEST_F(PlayerScoreTest, PlayersWithoutALiveJobOrOutOfPlayEarnNothing) {
  struct Case {
    uint8_t number;
    std::vector<uint32_t> alive;
    uint32_t out_of_play;
    uint8_t flags;
    uint32_t can_score, active;
  };
  const Case cases[] = {
      {0, {kPlayerJob}, 0, 1, 1, 1},
      {0, {kPlayerJob}, 0, 0, 1, 0},   // not in play: active asks the flag first
      {0, {kOtherJob}, 0, 1, 0, 0},    // player 0's job has ended
      {1, {kOtherJob}, 0, 1, 1, 1},    // player 1 reads its own job slot
      {1, {kPlayerJob}, 0, 1, 0, 0},
      {0, {kPlayerJob}, 7, 1, 0, 0},   // out of play
  };
  for (const Case& k : cases) {
    alive_jobs_ = k.alive;
    Poke<int8_t>(record_ + kNumber, static_cast<int8_t>(k.number));
    Poke<uint8_t>(record_ + kFlags, k.flags);
    SetR(kOutOfPlay, k.out_of_play);
    SetR(kScore, 500);
    EXPECT_EQ(Call<uint32_t>(sym::PlayerCanScore, record_), k.can_score);
    EXPECT_EQ(Call<uint32_t>(sym::IsPlayerActive, record_), k.active);
    // AddScore returns the same answer as PlayerCanScore. The points are large but the sum,
    // 2147484147, stays under the cap, so the expected score is a plain addition.
    EXPECT_EQ(Call<uint32_t>(sym::AddScore, record_, 0x7FFFFFFFu), k.can_score);
    EXPECT_EQ(R(kScore), k.can_score ? 500u + 0x7FFFFFFFu : 500u);
  }
}

TEST_F(PlayerScoreTest, PlayerCanScoreOfNoRecordAsksNothing) {
  // A null record is answered with 0 before the job list is asked.
  EXPECT_EQ(Call<uint32_t>(sym::PlayerCanScore, 0u), 0u);
  EXPECT_TRUE(CallsOf(sym::IsJobAlive).empty());
}

TEST_F(PlayerScoreTest, AddScoreBRaisesTheExtendEventAsTheThresholdIsCrossed) {
  struct Case {
    uint32_t mode;
    std::vector<uint32_t> thresholds;
    uint32_t index, score, points;
    int16_t stock;
    uint32_t respawn_hold;
    EventList events;
  };
  // The event needs the old score below the current threshold and the new one at or above it: 900
  // + 200 crosses 1000, but starting at 1000 does not. Index 3 would address offset 100, which is
  // the index word itself and not a threshold.
  const Case cases[] = {
      {0, {1000, 5000, 0xFFFFFFFF}, 0, 900, 200, 3, 0, {48}},
      {0, {1000, 5000, 0xFFFFFFFF}, 0, 1000, 200, 3, 0, {}},     // already past it
      {0, {1000, 5000, 0xFFFFFFFF}, 1, 900, 200, 3, 0, {}},      // the list is at 5000
      {0, {1000, 5000, 0xFFFFFFFF}, 2, 900, 200000, 3, 0, {}},   // the list has ended
      {0, {1000, 5000, 0xFFFFFFFF}, 0, 900, 200, 3, 1, {}},      // respawning
      {1, {1000, 3000, 0}, 0, 900, 200, 3, 0, {48}},
      {1, {1000, 3000, 0}, 0, 900, 200, 9, 0, {}},               // stock full
      {2, {1000, 3000, 0}, 0, 900, 200, 3, 0, {}},               // no extends
      // An index past the list's three words reads no further.
      {0, {1000, 5000, 6000}, 3, 900, 200000, 3, 0, {}},
  };
  for (const Case& k : cases) {
    ClearCalls();
    SetR(kExtendMode, k.mode);
    for (uint32_t i = 0; i < 3; ++i) SetR(kExtends + 4 * i, k.thresholds[i]);
    SetR(kExtendIndex, k.index);
    SetR(kScore, k.score);
    SetStock(k.stock, k.stock);
    SetB(kRespawnHold, k.respawn_hold);
    SetB(kCourse, 2);
    EXPECT_EQ(Call<uint32_t>(sym::AddScoreB, record_, k.points), 1u);
    EXPECT_EQ(R(kScore), k.score + k.points);
    EXPECT_EQ(Events(), k.events) << k.mode << "/" << k.index << "/" << k.score;
    // The threshold moves only in the per-frame extend check.
    EXPECT_EQ(R(kExtendIndex), k.index);
  }
}

TEST_F(PlayerScoreTest, AddLifeKeepsTheStockAtNine) {
  struct Case {
    int16_t stock, highest;
    uint32_t frozen;
    uint32_t result;
    int16_t stock_after, highest_after;
  };
  // The result is 0 when the stock would pass nine, and it is then set to nine. Freezing adds
  // nothing, so 9 stays 9 and returns 1, yet 12 is still cut to 9 and returns 0. The highest stock
  // follows upwards, as 3 to 4, and keeps a larger earlier value such as 7.
  const Case cases[] = {
      {3, 3, 0, 1, 4, 4},
      {3, 7, 0, 1, 4, 7},
      {8, 8, 0, 1, 9, 9},
      {9, 9, 0, 0, 9, 9},
      {9, 9, 1, 1, 9, 9},   // frozen: nothing added
      {2, 5, 1, 1, 2, 5},
      {12, 12, 1, 0, 9, 9},
  };
  for (const Case& k : cases) {
    SetStock(k.stock, k.highest);
    SetB(kStockFrozen, k.frozen);
    EXPECT_EQ(Call<uint32_t>(sym::AddLife, record_), k.result) << k.stock;
    EXPECT_EQ(Stock(), k.stock_after) << k.stock;
    EXPECT_EQ(HighestStock(), k.highest_after) << k.stock;
  }
}

TEST_F(PlayerScoreTest, LoseLifeReportsAPlayerWhoseStockRunsOut) {
  const uint32_t callback = NewRoutine();
  const uint32_t object = 0x12340;
  struct Case {
    int16_t stock;
    uint8_t number;
    uint32_t frozen, routine;
    int16_t stock_after;
    bool reported;
  };
  // Reaching zero is what gets reported. A frozen stock is not reduced, but one that already
  // stands at 0 is reported all the same. Without a routine the stock still drops and no call is
  // made.
  const Case cases[] = {
      {2, 0, 0, callback, 1, false},
      {1, 0, 0, callback, 0, true},
      {1, 1, 0, callback, 0, true},
      {1, 0, 0, 0, 0, false},   // no routine handed over
      {0, 1, 1, callback, 0, true},
      {3, 0, 1, callback, 3, false},
  };
  for (const Case& k : cases) {
    ClearCalls();
    SetStock(k.stock, 9);
    Poke<int8_t>(record_ + kNumber, static_cast<int8_t>(k.number));
    SetB(kStockFrozen, k.frozen);
    // The main image hands its player-out routine over as command 9's
    // fourth pair.
    ASSERT_EQ(Command(9, Words({0, 0, 0, 0, 0, 0, k.routine, object})), 0u);
    Call<void>(sym::LoseLife, record_);
    EXPECT_EQ(Stock(), k.stock_after);
    ASSERT_EQ(CallsTo(callback), k.reported ? 1u : 0u) << k.stock;
    if (k.reported) {
      const auto& call = calls().back();
      EXPECT_EQ(call.r[0], object);
      // The routine is told the player as 0 or 1, after the object that was handed over with it.
      EXPECT_EQ(call.r[1], k.number != 0 ? 1u : 0u);
      EXPECT_EQ(call.r[2], 0u);
    }
  }
}

// The event channel itself: its enable word, its limit and its holds.
TEST_F(PlayerScoreTest, TheCourseEventPassesTheChannelsGuards) {
  // Puts the module's own channel in place of the fixture's recording double.
  UseModuleRoutine(sym::ArmOneShotEvent);
  // Each event has one done bit: event 29 is bit 5 of byte 3.
  const uint32_t done_byte = Addr(sym::OneShotDoneBits) + 29 / 8;
  const uint8_t done_bit = 1u << (29 % 8);
  struct Case {
    uint32_t enabled, limit, hold;
    bool signalled;
    uint32_t pending;
  };
  // The limit is exclusive, so 29 shuts out event 29 and 30 lets it through. A nonzero hold delays
  // the event: no done bit is set, but its pending word becomes 1.
  const Case cases[] = {
      {1, 64, 0, true, 0}, {0, 64, 0, false, 0}, {1, 29, 0, false, 0}, {1, 30, 0, true, 0},
      {1, 64, 5, false, 1},
  };
  for (const Case& k : cases) {
    Poke<uint8_t>(done_byte, 0);
    SetWord(sym::OneShotEnabled, k.enabled);
    SetWord(sym::OneShotCount, k.limit);
    // Each event has two words here, the hold and then the pending mark, so event 29 uses indexes
    // 58 and 59.
    SetWord(sym::OneShotKeys, k.hold, 2 * 29);
    SetWord(sym::OneShotKeys, 0, 2 * 29 + 1);
    SetB(kCourse, 0);
    SetR(kScore, 99999999);
    // The points count and the call returns 1 whether or not the channel lets the event through.
    EXPECT_EQ(Call<uint32_t>(sym::AddScore, record_, 10u), 1u);
    EXPECT_EQ(R(kScore), 100000009u);
    EXPECT_EQ((Peek<uint8_t>(done_byte) & done_bit) != 0, k.signalled)
        << k.enabled << "/" << k.limit << "/" << k.hold;
    EXPECT_EQ(WordAt(sym::OneShotKeys, 2 * 29 + 1), k.pending);
  }
}

}  // namespace
}  // namespace orvane::module
