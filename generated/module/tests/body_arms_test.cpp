/*
 * Sets up arm and tentacle words, runs one frame of the body layout through Layout() and checks
 * what it left behind. Positions are fixed-point words with 65536 units to a pixel, speeds count
 * sixteenths of a pixel per frame, and angles run over 512 steps with 0 along +y and 128 along +x.
 * Within a frame the hand is moved first and the reach state then works on the moved hand. A test
 * chooses the steering direction through direction_, whatever the real geometry is.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "generated/module/tests/body_fixture.h"

namespace orvane::module {
namespace {

// The arms run in stages 1 and 2. Joint 0's rotate flag keeps it where a
// test puts it (the layout then turns arm 0's aim by -8 instead).
class BodyArmTest : public BodyTest {
 protected:
  // Pausing keeps the scroll out of the expected positions; the tests that check the scroll switch
  // the pause off again. The joint at (10, 20) is arm 0's shoulder.
  BodyArmTest() {
    Part(kBodyStage).anim_state = 1;
    Pause(true);
    Joint().burst_flag = 1;
    Joint().pos_x = 10 * kPixel;
    Joint().pos_y = 20 * kPixel;
    Arm().reach_state = 7;                             // idle
    Poke<uint32_t>(Addr(sym::ArmReachTable) + 16, 5);  // entry 2: reload 5, step 7
    Poke<uint32_t>(Addr(sym::ArmReachTable) + 20, 7);
  }
  ArmRecord& Arm() { return W().arms[0]; }
  UnitPartRecord& Joint() { return Part(kBodyJoint); }
};

TEST_F(BodyArmTest, TheHandMovesBySpeedScrollAndPushAndAimsWhileActiveAndFree) {
  struct Row {
    int32_t active, hold, expect_aim;
  };
  // The aim goes from 296 to 298, toward aim_ at 300, only when the arm is active and its hold is
  // off; either condition missing leaves it alone.
  for (const Row row : {Row{1, 0, 298}, Row{1, 1, 296}, Row{0, 0, 296}}) {
    SCOPED_TRACE(testing::Message() << row.active << row.hold);
    Pause(false);
    Joint().burst_flag = 0;
    ArmRecord& a = W().arms[1];
    a.active = row.active;
    a.aim_hold = row.hold;
    a.aim = 296;
    a.hand_x = 100 * kPixel;
    a.hand_y = 50 * kPixel;
    a.heading = 128;
    a.speed = 3;
    a.push_speed = 6;
    a.push_heading = 0;
    a.reach_state = 7;
    aim_ = 300;

    Layout();

    // Heading 128 sends the speed along +x, 3 sixteenths of a pixel, while the push with heading 0
    // acts along +y, 6 sixteenths; the scroll is added to x only.
    EXPECT_EQ(a.hand_x.get(), 100 * kPixel + 3 * 4096 + kScroll);
    EXPECT_EQ(a.hand_y.get(), 50 * kPixel + 6 * 4096);
    EXPECT_EQ(a.aim.get(), row.expect_aim);
    EXPECT_EQ(a.push_speed.get(), 3);  // the push decays after the move
  }
}

TEST_F(BodyArmTest, ThePushDecaysByItsRateOrBy3) {
  struct Row {
    int32_t push, decay, after;
  };
  // A decay of 0 means the default of 3, so 6 becomes 3, while 6 with a decay of 4 becomes 2. The
  // result stops at 0: 2 less 3 gives 0, not -1.
  for (const Row row : {Row{6, 0, 3}, Row{6, 4, 2}, Row{2, 0, 0}, Row{5, 5, 0}}) {
    SCOPED_TRACE(testing::Message() << row.push << " " << row.decay);
    Arm().push_speed = row.push;
    Arm().push_decay = row.decay;
    Layout();
    EXPECT_EQ(Arm().push_speed.get(), row.after);
  }
}

TEST_F(BodyArmTest, TheFirstChainPlacesTheElbowsAndFillsEveryHistory) {
  ArmRecord& a = Arm();
  a.active = 1;
  a.chain = 1;
  a.elbow_mode = 1;
  a.aim = 264;  // turned to 256 by the joint: the loose second elbow hangs below the hand
  a.hand_x = 40 * kPixel;
  a.hand_y = 20 * kPixel;
  direction_ = 128;  // along +x: shoulder to hand, and each elbow to its target

  Layout();

  // Shoulder (10, 20), hand (40, 20): 30 pixels apart.
  EXPECT_EQ(a.links.get(), 9);
  EXPECT_EQ(a.elbow_mode.get(), 2);
  // Placed 8D below the shoulder and the hand, then one step of 96 toward
  // the thirds of the line ((20, 20) and (30, 20)).
  const int32_t below = 240 * CosOf(0) / 65536;
  EXPECT_EQ(a.elbow[0][0].get(), 10 * kPixel + 96 * 4096);
  EXPECT_EQ(a.elbow[0][1].get(), (20 + below) * kPixel);
  // The fixed direction sends this elbow along +x too, from 40 to 46 pixels, although its target
  // at 30 lies the other way; 96 sixteenths are 6 pixels.
  EXPECT_EQ(a.elbow[1][0].get(), 40 * kPixel + 96 * 4096);
  EXPECT_EQ(a.elbow[1][1].get(), (20 + below) * kPixel);
  EXPECT_EQ(a.settled[0].get(), 0);
  // The chain's four points in whole pixels: shoulder, two elbows, hand. The first frame writes
  // them to all kHistory entries, so no entry is left with an older point.
  const int32_t points[4][2] = {{10, 20}, {16, 20 + below}, {46, 20 + below}, {40, 20}};
  for (uint32_t j = 0; j < 4; ++j) {
    for (uint32_t n = 0; n < ArmRecord::kHistory; ++n) {
      EXPECT_EQ(a.history[j][n][0].get(), points[j][0]) << j << " " << n;
      EXPECT_EQ(a.history[j][n][1].get(), points[j][1]) << j << " " << n;
    }
  }
}

TEST_F(BodyArmTest, ALaterChainMovesTheHistoriesWithTheScroll) {
  Pause(false);
  ArmRecord& a = Arm();
  a.chain = 1;
  a.elbow_mode = 2;
  a.hand_x = 40 * kPixel;
  a.hand_y = 20 * kPixel;
  for (uint32_t n = 0; n < ArmRecord::kHistory; ++n) {
    a.history[0][n][0] = static_cast<int32_t>(n) + 1;
    a.history[0][n][1] = 100 + static_cast<int32_t>(n);
  }

  Layout();

  EXPECT_EQ(a.history[0][0][0].get(), 10);  // this frame's shoulder
  EXPECT_EQ(a.history[0][0][1].get(), 20);
  for (uint32_t n = 1; n < ArmRecord::kHistory; ++n) {
    // Entry n takes over entry n - 1, whose x was n, so with 3 pixels of scroll it becomes n + 3;
    // y is shifted along without any scroll.
    EXPECT_EQ(a.history[0][n][0].get(), static_cast<int32_t>(n) + 3) << n;  // + 3 pixels of scroll
    EXPECT_EQ(a.history[0][n][1].get(), 100 + static_cast<int32_t>(n) - 1) << n;
  }
}

TEST_F(BodyArmTest, AnElbowSettlesOnlyOnAnActiveArm) {
  for (const int32_t active : {0, 1}) {
    SCOPED_TRACE(active);
    ArmRecord& a = Arm();
    a.active = active;
    a.aim_hold = 1;
    a.chain = 1;
    a.elbow_mode = 2;
    a.hand_x = 40 * kPixel;
    a.hand_y = 20 * kPixel;
    a.settled[0] = 0;
    a.elbow[0][0] = 21 * kPixel;  // a pixel from its target (20, 20)
    a.elbow[0][1] = 20 * kPixel;
    a.settled[1] = 1;  // settled: the chain point is its target
    a.elbow[1][0] = 0;
    a.elbow[1][1] = 0;
    direction_ = 128;

    Layout();

    EXPECT_EQ(a.settled[0].get(), active);
    // A pixel off is close enough to take no step, also on the inactive arm that does not settle.
    EXPECT_EQ(a.elbow[0][0].get(), 21 * kPixel);
    EXPECT_EQ(a.history[1][0][0].get(), 21);
    EXPECT_EQ(a.history[2][0][0].get(), 30);
    EXPECT_EQ(a.history[2][0][1].get(), 20);
    EXPECT_EQ(a.elbow[1][0].get(), 0);
  }
}

TEST_F(BodyArmTest, AReachToZeroTakesTheHandAsItsTargetAndStartsSpeedingUp) {
  ArmRecord& a = Arm();
  a.active = 1;
  a.aim_hold = 1;
  a.reach_state = 0;
  a.reach_index = 2;
  a.hand_x = 100 * kPixel;
  a.hand_y = 50 * kPixel;
  direction_ = 200;

  Layout();

  // The hand's words as they stand: no horizontal offset added.
  EXPECT_EQ(a.target_x.get(), 100 * kPixel);
  EXPECT_EQ(a.target_y.get(), 50 * kPixel);
  EXPECT_EQ(a.reload.get(), 5);
  EXPECT_EQ(a.speed_step.get(), 7);
  EXPECT_EQ(W().speed.get(), 1);
  // The target is the stage x: 40 pixels from the hand on the screen.
  EXPECT_EQ(a.half_distance.get(), 20 * kPixel);
  EXPECT_EQ(a.heading.get(), 200);
  // State 1 ran in the same frame.
  EXPECT_EQ(a.reach_state.get(), 1);
  // The reload of 5 was loaded and state 1 then took 1 off it; the speed stays 0 until the
  // countdown is used up.
  EXPECT_EQ(a.countdown.get(), 4);
  EXPECT_EQ(a.speed.get(), 0);
}

// One frame of a reach state, the hand standing at (100, 50) on the screen
// (stage x 140).
struct ReachRow {
  const char* name;
  int32_t active, elbow_mode, state;
  int32_t target_dx, target_dy;  // pixels from the hand's stage position
  int32_t half_distance, countdown, speed;
  int32_t expect_state, expect_countdown, expect_speed;
  // In pixels like target_dx, but 999 stands for the saved x, which the test sets to 1.
  int32_t expect_target_dx;
};

class ArmReachTest : public BodyArmTest, public ::testing::WithParamInterface<ReachRow> {};

TEST_P(ArmReachTest, Steps) {
  const ReachRow& row = GetParam();
  ArmRecord& a = Arm();
  a.active = row.active;
  a.aim_hold = 1;
  a.elbow_mode = row.elbow_mode;
  a.reach_state = row.state;
  a.hand_x = 100 * kPixel;
  a.hand_y = 50 * kPixel;
  // The speed moves the hand before the reach: along +y, which the rows
  // allow for.
  a.heading = 0;
  a.speed = row.speed;
  const int32_t stage_x = 100 * kPixel + kLayerOffset;
  a.target_x = stage_x + row.target_dx * kPixel;
  a.target_y = 50 * kPixel + row.target_dy * kPixel;
  a.saved_x = 1;
  a.saved_y = 2;
  a.half_distance = row.half_distance * kPixel;
  a.countdown = row.countdown;
  a.reload = 5;
  a.speed_step = 7;
  direction_ = 0;

  Layout();

  EXPECT_EQ(a.reach_state.get(), row.expect_state);
  EXPECT_EQ(a.countdown.get(), row.expect_countdown);
  EXPECT_EQ(a.speed.get(), row.expect_speed);
  EXPECT_EQ(a.target_x.get(), row.expect_target_dx == 999 ? 1 : stage_x + row.expect_target_dx * kPixel);
}

// In states 1 and 2 a countdown above 0 loses 1, unless the half distance ends the state first; at
// 0 it reloads to 5 and the speed changes by 7, so slowing down from 20 gives 13. In the row
// within 4 pixels the speed of 20 first moves the hand 1.25 pixels along +y, and 3 across with
// 1.25 down is still under 4. A hold takes the saved target back at 10 pixels but not at 17.
INSTANTIATE_TEST_SUITE_P(
    Rows, ArmReachTest,
    ::testing::Values(ReachRow{"SpeedUpArrivesAtHalfTheDistance", 1, 0, 1, 30, 0, 30, 3, 0, 2, 3, 0, 30},
                      ReachRow{"SpeedUpCountsDown", 1, 0, 1, 100, 0, 30, 3, 0, 1, 2, 0, 100},
                      ReachRow{"SpeedUpReloadsAndSpeedsUp", 1, 0, 1, 100, 0, 30, 0, 0, 1, 5, 7, 100},
                      ReachRow{"SpeedUpEndsWithin8Pixels", 1, 0, 1, 8, 0, 2, 3, 0, 2, 2, 0, 8},
                      // State 2 leaves the arm with speed 4, not 0.
                      ReachRow{"SlowDownStopsWhenTheSpeedIsGone", 1, 0, 2, 100, 0, 0, 0, 0, 3, 5, 4, 100},
                      ReachRow{"SlowDownStopsWithin4Pixels", 1, 0, 2, 3, 0, 0, 3, 20, 3, 2, 4, 3},
                      ReachRow{"SlowDownGoesOn", 1, 0, 2, 100, 0, 0, 0, 20, 2, 5, 13, 100},
                      ReachRow{"ArrivedSavesTheHandsStagePosition", 1, 0, 3, 100, 0, 0, 3, 0, 4, 3, 0, 0},
                      ReachRow{"HoldRefreshesNearItsTarget", 1, 0, 4, 10, 0, 0, 3, 0, 4, 3, 0, 999},
                      ReachRow{"HoldKeepsAFarTarget", 1, 0, 4, 17, 0, 0, 3, 0, 4, 3, 0, 17},
                      ReachRow{"AnInactiveArmWithElbowsRuns", 0, 1, 3, 100, 0, 0, 3, 0, 4, 3, 0, 0},
                      ReachRow{"AnInactiveLooseArmStands", 0, 0, 3, 100, 0, 0, 3, 0, 3, 3, 0, 100},
                      ReachRow{"State7Stands", 1, 0, 7, 100, 0, 0, 3, 0, 7, 3, 0, 100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodyArmTest, ACapturedHandRetractsWithXDividedFirstAndYAfter) {
  ArmRecord& a = Arm();
  a.active = 1;
  a.aim_hold = 1;
  a.reach_state = 5;
  // With the joint at (10, 20) these offsets put the shoulder point at (11, 22), from which
  // hand_dx and hand_dy are measured.
  a.shoulder_dx = 1 * kPixel;
  a.shoulder_dy = 2 * kPixel;
  a.hand_x = 50 * kPixel + 100;
  a.hand_y = 60 * kPixel + 100;
  a.retraction = 64;

  Layout();

  EXPECT_EQ(a.reach_state.get(), 6);
  EXPECT_EQ(a.hand_dx.get(), 39 * kPixel + 100);
  EXPECT_EQ(a.hand_dy.get(), 38 * kPixel + 100);
  // The 100 extra units tell the two orders apart. For x the division comes first and drops them,
  // as 39 pixels divide evenly by 128 and 100 / 128 is 0, so exactly half of 39 pixels is left.
  // For y the product comes first and 64 * 100 / 128 keeps 50 units.
  EXPECT_EQ(a.hand_x.get(), 11 * kPixel + 64 * ((39 * kPixel + 100) / 128));
  EXPECT_EQ(a.hand_y.get(), 22 * kPixel + 64 * (38 * kPixel + 100) / 128);
}

TEST_F(BodyArmTest, ArmsStandInStage3) {
  Part(kBodyStage).anim_state = 3;
  // Speed and push both point along +y here, so a hand still at 0 shows that neither moved it, and
  // the push keeps its 6 without decay.
  Arm().speed = 5;
  Arm().heading = 0;
  Arm().push_speed = 6;

  Layout();

  EXPECT_EQ(Arm().hand_y.get(), 0);
  EXPECT_EQ(Arm().push_speed.get(), 6);
}

// The tentacles run while base 38 is live; its hold flag keeps its angle.
class BodyTentacleTest : public BodyTest {
 protected:
  BodyTentacleTest() {
    Pause(true);
    UnitPartRecord& base = Part(kBodyTentacleBase);
    base.anim_state = 1;
    base.hold_flag = 1;
    base.pos_x = 100 * kPixel;
    base.pos_y = 100 * kPixel;
  }
  TentacleRecord& T(uint32_t i = 0) { return W().tentacles[i]; }
};

TEST_F(BodyTentacleTest, TheTipSteersAndTheControlPointsFollowTheRootAndTip) {
  TentacleRecord& t = T();
  t.tip_x = 100 * kPixel;
  t.tip_y = 200 * kPixel;
  t.speed = 1;
  t.facing = 256;
  t.wave(15).angle = 504;
  direction_ = 0;

  Layout();

  // Root 34 pixels below the base; the steering point 58 below that.
  const auto calls = CallsOf(sym::DirectionToPoint);
  ASSERT_EQ(calls.size(), 8u);
  EXPECT_EQ(static_cast<int32_t>(calls[0].r[0]), 100 * kPixel);
  EXPECT_EQ(static_cast<int32_t>(calls[0].r[1]), 192 * kPixel);
  // The tip moves by the old speed of 1, a sixteenth of a pixel, before the speed goes up to 2.
  EXPECT_EQ(t.tip_y.get(), 200 * kPixel + 4096);
  EXPECT_EQ(t.speed.get(), 2);
  EXPECT_EQ(t.links.get(), 14);
  EXPECT_EQ(t.phase_a.get(), 4);
  EXPECT_EQ(t.phase_b.get(), 508);
  EXPECT_EQ(t.wobble_a[0].get(), 112 * SineOf(508));
  EXPECT_EQ(t.wobble_a[1].get(), 112 * CosOf(508));
  EXPECT_EQ(t.wobble_b[0].get(), 84 * SineOf(508));
  // Control points in whole pixels: root, two points pushed sideways by the wobble, tip. 352 and
  // 528 sixteenths are 22 and 33 pixels, so the second lies at y 156 and the third at 233.
  const int32_t control[4][2] = {{100, 134},
                                 {100 + 112 * SineOf(508) / 65536, 134 + 352 * 4096 / 65536},
                                 {100 + 84 * SineOf(508) / 65536, 200 + 528 * 4096 / 65536},
                                 {100, 200}};
  for (uint32_t n = 0; n < 4; ++n) {
    EXPECT_EQ(t.control[n][0].get(), control[n][0]) << n;
    EXPECT_EQ(t.control[n][1].get(), control[n][1]) << n;
  }
  EXPECT_EQ(t.wave(15).angle.get(), 0);
  EXPECT_EQ(t.wave(15).y.get(), 28 * 4096);
}

TEST_F(BodyTentacleTest, TheTipSpeedsUpWhenAlignedOrFarOffAndSlowsWhenSlightlyOff) {
  struct Row {
    int32_t off;  // heading minus the steering direction, before the turn by 4
    int32_t speed, expect;
  };
  // The offset counts as it is after the turn: 20 becomes 16, still slightly off, and costs 2,
  // while 21 becomes 17 and gains 1 like an aligned tip. The speed stays between 1 and 16: 2 less
  // 2 gives 1, and 16 does not grow.
  for (const Row row :
       {Row{0, 5, 6}, Row{4, 5, 6}, Row{20, 5, 3}, Row{-20, 5, 3}, Row{21, 5, 6}, Row{20, 2, 1}, Row{0, 16, 16}}) {
    SCOPED_TRACE(testing::Message() << row.off << " " << row.speed);
    TentacleRecord& t = T(2);
    t.tip_x = 500 * kPixel;  // far from the steering point: turns by 4
    t.tip_y = 500 * kPixel;
    t.extension_state = TentacleRecord::kGrown;
    direction_ = 100;
    t.heading = 100 + row.off;
    t.speed = row.speed;

    Layout();

    EXPECT_EQ(t.speed.get(), row.expect);
    EXPECT_EQ(t.tip_x.get(), 500 * kPixel);  // a grown tentacle's tip stands
  }
}

TEST_F(BodyTentacleTest, TheExtensionGrowsAndShrinks) {
  struct Row {
    int32_t state, extension, expect_state, expect_extension;
    bool cleared;
  };
  // A step is 6. Growing from 124 would pass 128, so it stops there and goes to state 3. Shrinking
  // from 6 reaches 0 but keeps state 4; only a result below 0, as from 5, ends in state 0 and
  // clears the retract words. The other states listed leave the extension alone.
  for (const Row row :
       {Row{2, 120, 2, 126, false}, Row{2, 124, 3, 128, false}, Row{4, 6, 4, 0, false}, Row{4, 5, 0, 0, true},
        Row{3, 50, 3, 50, false}, Row{5, 50, 5, 50, false}, Row{1, 50, 1, 50, false}, Row{-1, 50, -1, 50, false}}) {
    SCOPED_TRACE(testing::Message() << row.state << " " << row.extension);
    TentacleRecord& t = T(7);
    t.extension_state = row.state;
    t.extension = row.extension;
    t.retract_words[0] = 11;
    t.retract_words[1] = 12;

    Layout();

    EXPECT_EQ(t.extension_state.get(), row.expect_state);
    EXPECT_EQ(t.extension.get(), row.expect_extension);
    EXPECT_EQ(t.retract_words[0].get(), row.cleared ? 0 : 11);
    EXPECT_EQ(t.retract_words[1].get(), row.cleared ? 0 : 12);
  }
}

TEST_F(BodyTentacleTest, TentaclesStandWhileBase38IsNotLive) {
  // The frame is not paused and the next base is live, so only base 38's own state can be what
  // holds the tentacles still.
  Pause(false);
  Part(kBodyTentacleBase).anim_state = 0;
  Part(kBodyTentacleBase + 1).anim_state = 1;
  T(1).tip_x = 7;

  Layout();

  EXPECT_EQ(T(1).tip_x.get(), 7);
  EXPECT_TRUE(CallsOf(sym::DirectionToPoint).empty());
}

}  // namespace
}  // namespace orvane::module
