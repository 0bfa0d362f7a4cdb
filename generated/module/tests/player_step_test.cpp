/*
 * Runs the per-frame step of one player record on tables of start words and expected words. A row
 * writes words of the record and of the game block, runs a single frame through Step and reads the
 * results back. One call does several jobs, among them gauge and tally decay, bonus points,
 * extends, the continue wait and voice cues, so a change to one can show up in another's table.
 * Sounds and events are compared as whole lists, which catches an extra one as well as a missing
 * one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/player_score_fixture.h"

namespace orvane::module {
namespace {


// gtest builds a new fixture for each test but not for each row, so a loop has to write again any
// word that an earlier row's step may have changed.
class PlayerStepTest : public PlayerRecordTest {
 protected:
  void Step() { Call<void>(sym::StepPlayerRecord, record_); }
};

// The idle word goes up first and is then compared, so a start of 19 already takes the fast path:
// gauge 3 loses 4 and stops at 0. That path leaves the gauge's own countdown at 5. Below 20 idle
// frames the gauge loses 1 only as its countdown runs out, which also reloads the countdown.
TEST_F(PlayerStepTest, CountsDownAndDecaysTheGauge) {
  struct Case {
    uint32_t segment;
    int32_t idle, gauge, hold, flag, countdown;
    int32_t idle_after, gauge_after, countdown_after;
  };
  // In the reload notes h is 2, 1 and 0 for segments 0, 2 and 4: segment 0 reloads 4 - 2 = 2, and
  // a flagged 45 in segment 2 reloads 8 - 1 = 7. The limit of 40 is tested on the gauge before its
  // drop, since 40 ends at 39 yet reloads 6.
  const Case cases[] = {
      {0, 19, 3, 0, 0, 5, 20, 0, 5},      // idle reached: 4 a frame, not below 0
      {0, 30, 30, 0, 0, 5, 20, 26, 5},
      {0, 0, 10, 0, 0, 0, 1, 9, 2},       // reload 4 - h
      {4, 0, 10, 0, 0, 0, 1, 9, 4},
      {0, 0, 10, 0, 0, 3, 1, 10, 2},
      {0, 0, 39, 0, 1, 0, 1, 38, 1},      // flagged, below 40: every second frame
      {0, 0, 40, 0, 1, 0, 1, 39, 6},      // flagged, 40 or more: 8 - h
      {2, 0, 45, 0, 1, 0, 1, 44, 7},
      {0, 0, 10, 1, 0, 0, 1, 10, 0},      // held
      {0, 0, 0, 0, 0, 0, 1, 0, 0},        // an empty gauge stays
      {0, 0, 1, 0, 0, 0, 1, 0, 2},
  };
  for (const Case& k : cases) {
    SetB(kSegment, k.segment);
    SetR(kIdle, static_cast<uint32_t>(k.idle));
    SetR(kGauge, static_cast<uint32_t>(k.gauge));
    SetR(kGaugeHold, static_cast<uint32_t>(k.hold));
    // Flag A starts nonzero so that its clearing shows. Flag B is cleared as well, but only after
    // it has chosen the reload, so it must be raised again for a later frame to see it.
    SetR(kFrameFlagA, 5);
    SetR(kFrameFlagB, static_cast<uint32_t>(k.flag));
    SetR(kGaugeCountdown, static_cast<uint32_t>(k.countdown));
    SetR(kCountdown, 5);
    Step();
    EXPECT_EQ(RS(kIdle), k.idle_after);
    EXPECT_EQ(RS(kGauge), k.gauge_after) << k.segment << "/" << k.idle << "/" << k.gauge;
    EXPECT_EQ(RS(kGaugeCountdown), k.countdown_after) << k.segment << "/" << k.idle << "/" << k.gauge;
    EXPECT_EQ(R(kCountdown), 4u);
    EXPECT_EQ(R(kFrameFlagA), 0u);
    EXPECT_EQ(R(kFrameFlagB), 0u);
  }
  // An expired countdown rests at 0 instead of wrapping to 0xFFFFFFFF.
  SetR(kCountdown, 0);
  Step();
  EXPECT_EQ(R(kCountdown), 0u);
}

TEST_F(PlayerStepTest, AHighTallyTotalEarnsItsBonusRows) {
  struct Case {
    uint32_t high_tally, phase, course;
    int32_t total;
    uint32_t points;
  };
  // The first threshold is inclusive: 69,999 earns nothing, 70,000 earns 1,111. The total compares
  // as signed, because -100,000 read as unsigned would exceed 4.29 billion and earn the top bonus.
  const Case cases[] = {
      {1, 0, 0, 69999, 0},        {1, 0, 0, 70000, 1111},  {1, 0, 0, 100000, 31108},
      {1, 0, 0, 115000, 61106},   {1, 0, 0, 9999999, 61106}, {0, 0, 0, 100000, 0},
      {1, 1, 0, 100000, 0},       {1, 0, 1, 100000, 0},    {1, 0, 0, -100000, 0},
  };
  for (const Case& k : cases) {
    SetB(kHighTally, k.high_tally);
    SetWord(sym::EnemyDefeatWord, k.phase);
    SetB(kCourse, k.course);
    SetR(kTallyTotal, static_cast<uint32_t>(k.total));
    SetR(kScore, 1000);
    Step();
    EXPECT_EQ(R(kScore), 1000 + k.points) << k.total;
  }
}

// Value and total share one countdown. It is lowered and reloaded in the same frame, so 1 ends at
// 7 in segment 0, never showing 0, while 3 just becomes 2. A start of 0 counts as run out too.
TEST_F(PlayerStepTest, TalliesDecayInTheirPhase) {
  struct Case {
    uint32_t course, segment;
    int32_t idle, countdown, value, total;
    int32_t countdown_after, value_after, total_after;
  };
  // The floor holds for each word by itself: in course 2 the value stays at 0 while the total
  // still goes from 1 to 0. The reload happens even when nothing can drop.
  const Case cases[] = {
      {0, 0, 0, 1, 10, 20, 7, 9, 19},   // reload 7 - segment
      {0, 3, 0, 1, 10, 20, 4, 9, 19},
      {0, 0, 19, 1, 10, 20, 2, 9, 19},  // idle reached: reload 2
      {0, 0, 0, 3, 10, 20, 2, 10, 20},  // not yet
      {1, 0, 0, 0, 1, 1, 7, 1, 1},      // course 1 stops at 1
      {2, 0, 0, 0, 0, 1, 7, 0, 0},      // the others at 0
  };
  SetWord(sym::EnemyDefeatWord, 2);
  for (const Case& k : cases) {
    SetB(kCourse, k.course);
    SetB(kSegment, k.segment);
    SetR(kIdle, static_cast<uint32_t>(k.idle));
    SetR(kTallyCountdown, static_cast<uint32_t>(k.countdown));
    SetR(kTallyValue, static_cast<uint32_t>(k.value));
    SetR(kTallyTotal, static_cast<uint32_t>(k.total));
    Step();
    EXPECT_EQ(RS(kTallyCountdown), k.countdown_after) << k.course << "/" << k.countdown;
    EXPECT_EQ(RS(kTallyValue), k.value_after) << k.course << "/" << k.value;
    EXPECT_EQ(RS(kTallyTotal), k.total_after) << k.course << "/" << k.total;
  }
}

// Mode 0 walks a list by index, and a score of 5000 passes only the 1000 entry in one frame
// although 2000 is reached too. Mode 1 keeps its next threshold in the first word and adds the
// second to it, 1000 + 500 = 1500. Mode 2 gives no extends.
TEST_F(PlayerStepTest, TheExtendCheckPassesOneThresholdAFrame) {
  struct Case {
    uint32_t mode, index;
    std::vector<uint32_t> thresholds;
    uint32_t score, respawn_hold;
    int16_t stock;
    uint32_t index_after, first_after;
    int16_t stock_after;
    bool sound;
    EventList events;
  };
  // At stock 9 the modes differ: mode 1 still raises its threshold to 1500, but without the sound
  // and the event that mode 0 gives.
  const Case cases[] = {
      {0, 0, {1000, 2000, 0xFFFFFFFF}, 5000, 0, 3, 1, 1000, 4, true, {42}},
      {0, 1, {1000, 2000, 0xFFFFFFFF}, 5000, 0, 3, 2, 1000, 4, true, {42}},
      {0, 2, {1000, 2000, 0xFFFFFFFF}, 5000, 0, 3, 2, 1000, 3, false, {}},
      {0, 0, {1000, 2000, 0xFFFFFFFF}, 999, 0, 3, 0, 1000, 3, false, {}},
      {0, 0, {1000, 2000, 0xFFFFFFFF}, 5000, 1, 3, 0, 1000, 3, false, {}},
      // At stock 9 the list still advances, sounds and raises its event.
      {0, 0, {1000, 2000, 0xFFFFFFFF}, 5000, 0, 9, 1, 1000, 9, true, {42}},
      // A list the data leaves unended stops after its three words.
      {0, 3, {1000, 2000, 3000}, 5000, 0, 3, 3, 1000, 3, false, {}},
      {1, 0, {1000, 500, 0}, 1200, 0, 3, 0, 1500, 4, true, {42}},
      {1, 0, {1000, 500, 0}, 999, 0, 3, 0, 1000, 3, false, {}},
      {1, 0, {1000, 500, 0}, 1200, 0, 9, 0, 1500, 9, false, {}},
      {2, 0, {1000, 500, 0}, 1200, 0, 3, 0, 1000, 3, false, {}},
  };
  for (const Case& k : cases) {
    ClearCalls();
    SetR(kExtendMode, k.mode);
    SetR(kExtendIndex, k.index);
    for (uint32_t i = 0; i < 3; ++i) SetR(kExtends + 4 * i, k.thresholds[i]);
    SetR(kScore, k.score);
    SetB(kRespawnHold, k.respawn_hold);
    SetStock(k.stock, k.stock);
    Step();
    EXPECT_EQ(R(kExtendIndex), k.index_after) << k.mode << "/" << k.index << "/" << k.score;
    EXPECT_EQ(R(kExtends), k.first_after) << k.mode << "/" << k.index << "/" << k.score;
    EXPECT_EQ(Stock(), k.stock_after) << k.mode << "/" << k.index << "/" << k.score;
    const std::vector<Sound> extend_sound = {{7, 113, 100, 254}};
    EXPECT_EQ(Sounds(sym::PushSoundCommandC), k.sound ? extend_sound : std::vector<Sound>());
    EXPECT_EQ(Events(), k.events) << k.mode << "/" << k.index << "/" << k.score;
  }
}

// Only a wait with neither the segment job nor the ending running is handled. Running out clears
// both the wait word and the record's flags; otherwise a count of -1 has no effect.
TEST_F(PlayerStepTest, AContinueWaitEndsAsTheCountdownRunsOut) {
  struct Case {
    uint8_t number;
    uint32_t wait;
    bool segment_job_alive;
    uint32_t ending, pressed;
    int8_t count;
    uint8_t frames_after;
    uint32_t wait_after;
    uint8_t flags_after;
  };
  const Case cases[] = {
      {0, 1, false, 0, 0x10, 3, 0, 1, 1},     // a press restarts the frame counter
      {1, 1, false, 0, 0x80, 3, 0, 1, 1},     // player 1's pad
      {0, 1, false, 0, 0x0F, 3, 9, 1, 1},     // other buttons
      {0, 1, false, 0, 0, -1, 9, 0, 0},       // run out without a press
      {0, 1, true, 0, 0x10, -1, 9, 1, 1},     // the segment job runs
      {0, 1, false, 1, 0x10, -1, 9, 1, 1},    // the ending runs
      {0, 0, false, 0, 0x10, -1, 9, 0, 1},    // no wait
  };
  for (const Case& k : cases) {
    alive_jobs_ = {kPlayerJob, kOtherJob};
    if (k.segment_job_alive) alive_jobs_.push_back(kSegmentJobId);
    Poke<int8_t>(record_ + kNumber, static_cast<int8_t>(k.number));
    Poke<uint8_t>(record_ + kFlags, 1);
    SetR(kContinueWait, k.wait);
    SetB(kEnding, k.ending);
    // Both pads are emptied first, so a press from an earlier row cannot stay behind on the other
    // player's pad. A pad's state takes 22 bytes, which puts player 1's word at 22 + 2 = 24.
    SetWord(sym::PadStates, 0, 2);
    SetWord(sym::PadStates, 0, 22 + 2);
    SetWord(sym::PadStates, k.pressed, 22 * k.number + 2);
    Poke<int8_t>(block_ + kContinueCount, k.count);
    Poke<uint8_t>(block_ + kContinueFrames, 9);
    Step();
    EXPECT_EQ(Peek<uint8_t>(block_ + kContinueFrames), k.frames_after) << int(k.number) << "/" << k.pressed;
    EXPECT_EQ(R(kContinueWait), k.wait_after);
    EXPECT_EQ(Peek<uint8_t>(record_ + kFlags), k.flags_after);
  }
}

// A cue sounds only on the frame whose clock equals its trigger. Some cues that were missed are
// stepped over silently, others keep waiting. In segment 3 a clock of 832 passes two missed cues
// and plays the third in one frame, so the state goes from 0 to 3.
TEST_F(PlayerStepTest, VoiceCuesFollowTheSegmentClocks) {
  struct Case {
    uint32_t segment;
    uint8_t ship, number;
    uint32_t players, state;
    int32_t clock, cue_clock;
    uint32_t state_after;
    std::vector<Sound> sounds;
  };
  // In these rows the first sound word is 5 plus the player number, and the third is 95 for ship 0
  // and 105 for ship 1. Segments 4 and 0xFFFFFFFF have no cue and leave the state alone.
  const Case cases[] = {
      {0, 0, 0, 1, 0, 1, 0, 1, {{5, 223, 95, 254}}},
      {0, 0, 1, 2, 0, 1, 0, 1, {{6, 224, 95, 254}}},
      {0, 0, 0, 1, 0, 0, 0, 0, {}},                       // before the trigger
      {0, 0, 0, 1, 0, 5, 0, 1, {}},                       // caught up silently
      {0, 0, 0, 1, 1, 5, 217, 2, {{5, 225, 95, 254}}},
      {0, 0, 0, 1, 1, 5, 218, 1, {}},                     // no catch-up there
      {0, 1, 0, 2, 0, 69, 0, 1, {{5, 184, 105, 254}}},
      {0, 1, 0, 2, 0, 1, 0, 0, {}},
      {1, 1, 0, 2, 0, 30, 0, 1, {}},
      {1, 1, 0, 2, 1, 584, 0, 2, {{5, 188, 105, 254}}},
      {2, 1, 0, 1, 1, 644, 0, 2, {{5, 191, 105, 254}}},
      {3, 0, 0, 1, 0, 900, 0, 2, {}},                     // two catch-ups in one frame
      {3, 0, 0, 1, 0, 832, 0, 3, {{5, 234, 95, 254}}},
      {3, 0, 0, 2, 1, 809, 0, 2, {{5, 233, 95, 254}}},
      {3, 1, 0, 1, 2, 832, 0, 3, {{5, 194, 105, 254}}},
      {4, 0, 0, 1, 0, 1, 0, 0, {}},
      {0xFFFFFFFF, 0, 0, 1, 0, 1, 0, 0, {}},
  };
  for (const Case& k : cases) {
    ClearCalls();
    SetB(kSegment, k.segment);
    Poke<uint8_t>(record_ + kShip, k.ship);
    Poke<int8_t>(record_ + kNumber, static_cast<int8_t>(k.number));
    SetB(kPlayers, k.players);
    SetR(kCueState, k.state);
    SetB(kSequenceClock, static_cast<uint32_t>(k.clock));
    SetB(kCueClock, static_cast<uint32_t>(k.cue_clock));
    Step();
    EXPECT_EQ(R(kCueState), k.state_after) << k.segment << "/" << int(k.ship) << "/" << k.clock;
    EXPECT_EQ(Sounds(sym::PushSoundCommand), k.sounds) << k.segment << "/" << int(k.ship) << "/" << k.clock;
  }
}

TEST_F(PlayerStepTest, AnInactivePlayerHearsNoCue) {
  SetB(kSequenceClock, 1);
  // Either condition alone must silence the player: first cleared flags with the out-of-play word
  // at 0, then set flags with that word at 1. The state staying at 0 shows that the cue was not
  // stepped over silently either.
  for (uint32_t out_of_play : {0u, 1u}) {
    Poke<uint8_t>(record_ + kFlags, out_of_play ? 1 : 0);
    SetR(kOutOfPlay, out_of_play);
    Step();
    EXPECT_EQ(R(kCueState), 0u);
  }
  EXPECT_TRUE(CallsOf(sym::PushSoundCommand).empty());
}

}  // namespace
}  // namespace orvane::module
