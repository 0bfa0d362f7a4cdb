/*
 * Checks what one frame of the body's layout step, and once the move that runs before it, leaves
 * in the work area. Each test writes the words its case needs through W() and Part(), runs the
 * step and compares the result. The whole step runs each time, so the stage and turret phase
 * records decide which other sections also change words, draw from the seed or ask for an aim.
 * Positions are fixed point with kPixel to the pixel, and angles run from 0 to 511 round the
 * circle.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/tests/body_fixture.h"

namespace orvane::module {
namespace {

using BodyLayoutTest = BodyTest;

// A move adds speed times sine to x and speed times cosine to y, with 4096 standing for 1 in the
// table. At heading 128 and speed 2, x gains 8192, an eighth of a pixel, and y gains nothing.
TEST_F(BodyLayoutTest, TheBodyAndTheMovingAnchorsMoveBeforeTheLayout) {
  BodyWork& w = W();
  w.x = 100 * kPixel;
  w.heading = 128;  // along +x
  w.speed = 2;
  w.anchor_heading[1] = 0;  // along +y
  w.anchor_speed[1] = 5;
  w.anchor_heading[2] = 128;  // standing: speed 0

  EXPECT_EQ(MoveAndLayout(), 1u);

  // The layout followed: the scroll is added after the move.
  EXPECT_EQ(w.x.get(), 100 * kPixel + 2 * 4096 + kScroll);
  EXPECT_EQ(w.y.get(), 0);
  EXPECT_EQ(w.anchor_pos[1][1].get(), 5 * 4096);
  EXPECT_EQ(w.anchor_pos[2][0].get(), 0);
  EXPECT_EQ(w.trail[0][0].get(), w.x.get());
}

// The scroll goes into x alone and is 0 while paused. Both passes share one work area, so each
// writes the position and the trail afresh.
TEST_F(BodyLayoutTest, TheBodyAndItsTrailFollowTheScrollUnlessPaused) {
  for (const bool paused : {false, true}) {
    SCOPED_TRACE(paused);
    Pause(paused);
    BodyWork& w = W();
    w.x = 10 * kPixel;
    w.y = 20 * kPixel;
    for (uint32_t n = 0; n < BodyWork::kTrail; ++n) {
      // Entry n starts at n pixels in x and -n in y, so its place can be told: entry 5 must end
      // with entry 4's 4 pixels plus the scroll, and y at -4.
      w.trail[n][0] = static_cast<int32_t>(n) * kPixel;
      w.trail[n][1] = -static_cast<int32_t>(n);
    }

    Layout();

    const int32_t dx = paused ? 0 : kScroll;
    EXPECT_EQ(w.x.get(), 10 * kPixel + dx);
    EXPECT_EQ(w.trail[0][0].get(), 10 * kPixel + dx);
    EXPECT_EQ(w.trail[0][1].get(), 20 * kPixel);
    // Each entry moved one place on with the scroll; the oldest dropped out.
    for (uint32_t n = 1; n < BodyWork::kTrail; ++n) {
      EXPECT_EQ(w.trail[n][0].get(), static_cast<int32_t>(n - 1) * kPixel + dx) << n;
      EXPECT_EQ(w.trail[n][1].get(), -static_cast<int32_t>(n - 1)) << n;
    }
  }
}

TEST_F(BodyLayoutTest, SegmentHistoriesShiftEvenWhileTheFirstWavesStand) {
  BodyWork& w = W();
  Part(kBodyTurretPhase).anim_state = 1;  // segments 0 to 13 stand
  // Slot n is filled with the byte n + 1, so a copy shows where it came from: slot 2 goes in as 3s
  // and must come out as slot 1's 2s.
  for (uint32_t k : {0u, 36u}) {
    for (uint32_t slot = 0; slot < SegmentRecord::kSlots; ++slot) {
      std::memset(&w.segments[k].slots[slot], static_cast<int>(slot + 1), sizeof(SegmentRecord::Slot));
    }
  }

  Layout();

  // Each slot took the one before it; slot 0 kept its bytes and the oldest
  // state dropped out.
  for (uint32_t k : {0u, 36u}) {
    const SegmentRecord& s = w.segments[k];
    for (uint32_t slot = 0; slot < SegmentRecord::kSlots; ++slot) {
      const int32_t fill = 0x01010101 * static_cast<int32_t>(slot == 0 ? 1 : slot);
      EXPECT_EQ(s.slots[slot].angle.get(), fill) << k << " " << slot;
      EXPECT_EQ(s.slots[slot].owner_owned_40[7], fill & 0xFF) << k << " " << slot;
    }
  }
}

// A segment's swing, with the sine entries of the new angle replaced where
// a row shows the truncation toward zero.
struct SwingRow {
  const char* name;
  uint32_t segment;
  int32_t stage, turret_phase;
  int32_t angle;  // before the step
  int32_t sine;   // the entry of the new angle, 0 for the table's own
  int32_t dx, dy;
};

class SegmentSwingTest : public BodyLayoutTest, public ::testing::WithParamInterface<SwingRow> {};

// A swing turns slot 0 by 8, then adds the amplitude times the sine of the new angle to x and
// times its cosine to y; the sign in x depends on the segment.
TEST_P(SegmentSwingTest, SwingsBySegmentAndStage) {
  const SwingRow& row = GetParam();
  const uint32_t next = (static_cast<uint32_t>(row.angle) + 8) & 511;
  // At angle 128 this changes only the sine used for x. The cosine is read 128 entries further on,
  // at 256, and stays 0.
  if (row.sine != 0) SetWord(sym::SineTable512, static_cast<uint32_t>(row.sine), next);
  Part(kBodyStage).anim_state = row.stage;
  Part(kBodyTurretPhase).anim_state = row.turret_phase;
  SegmentRecord::Slot& s = W().segments[row.segment].slots[0];
  s.angle = row.angle;
  s.x = 1000 * kPixel;
  s.y = 2000 * kPixel;

  Layout();

  // A row without a shift means the segment stood, so its angle must stay too. Segment 12 is the
  // exception: it turns while its position keeps still.
  const bool moved = row.dx != 0 || row.dy != 0 || row.segment == 12;
  EXPECT_EQ(s.angle.get(), moved ? static_cast<int32_t>(next) : row.angle);
  EXPECT_EQ(s.x.get(), 1000 * kPixel + row.dx);
  EXPECT_EQ(s.y.get(), 2000 * kPixel + row.dy);
}

// The truncating rows multiply the replaced sine by a fractional amplitude: 4097 * 3.75 is
// 15363.75 and counts as 15363 for segments 4 and 5, and 4097 * 6.5 is 26630.5 and counts as 26630
// for segment 19. Rounding down would give -15364 for segment 5.
INSTANTIATE_TEST_SUITE_P(Rows, SegmentSwingTest,
                         ::testing::Values(
                             // The new angle 0: y swings by the amplitude, x stays.
                             SwingRow{"Segment0", 0, 0, 0, 504, 0, 0, 52 * 4096},
                             SwingRow{"Segment0StandsWhileTheTurretPhaseIsOn", 0, 2, 1, 504, 0, 0, 0},
                             // The new angle 128: x swings.
                             SwingRow{"Segment1Minus", 1, 0, 0, 120, 0, -24 * 4096, 0},
                             SwingRow{"Segment2Plus", 2, 0, 0, 120, 0, 24 * 4096, 0},
                             SwingRow{"Segment4TruncatesPositive", 4, 0, 0, 120, 4097, -15363, 0},
                             SwingRow{"Segment5TruncatesTowardZero", 5, 0, 0, 120, -4097, -15363, 0},
                             SwingRow{"Segment10", 10, 0, 0, 120, 0, -3 * 4096, 0},
                             SwingRow{"Segment12TurnsOnly", 12, 0, 0, 120, 0, 0, 0},
                             SwingRow{"Segment14NeedsStage2", 14, 1, 0, 504, 0, 0, 0},
                             SwingRow{"Segment14Stage3", 14, 3, 0, 504, 0, 0, 52 * 4096},
                             SwingRow{"Segment19", 19, 2, 1, 120, 4097, -26630, 0},
                             SwingRow{"Segment24", 24, 2, 0, 120, 0, 22 * 4096, 0},
                             SwingRow{"Segment25OnlyInStage2", 25, 3, 0, 120, 0, 0, 0},
                             SwingRow{"Segment27Stage2", 27, 2, 0, 120, 0, -18 * 4096, 0},
                             SwingRow{"Segment28Stage2", 28, 2, 0, 504, 0, 0, 36 * 4096},
                             SwingRow{"Segment29NeverSwings", 29, 2, 0, 504, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// In stage 2 the angle goes from 504 to 0, where the cosine is 4096, so y gains 44 * 4096. In
// stage 1 both stay as set.
TEST_F(BodyLayoutTest, TheArmsWaveEntriesSwingInStage2Only) {
  for (const int32_t stage : {1, 2}) {
    SCOPED_TRACE(stage);
    Part(kBodyStage).anim_state = stage;
    ArmRecord& arm = W().arms[1];
    arm.wave(8).angle = 504;
    arm.wave(8).y = 0;
    arm.word_800 = 77;

    Layout();

    EXPECT_EQ(arm.wave(8).angle.get(), stage == 2 ? 0 : 504);
    EXPECT_EQ(arm.wave(8).y.get(), stage == 2 ? 44 * 4096 : 0);
    EXPECT_EQ(arm.word_800.get(), 77);
  }
}

// A turret's step: its target from the aim or from its held angle, the
// clamp, the turn by 2 and the frame.
struct TurretRow {
  const char* name;
  uint32_t record;
  // State 3 is the active one. With hold 0 the target comes from the aim, with hold 1 from the
  // held angle.
  int32_t state, hold;
  uint32_t aim;
  uint32_t angle, held;
  uint32_t expect_angle, expect_held;
  int32_t expect_frame;
};

class TurretTest : public BodyLayoutTest, public ::testing::WithParamInterface<TurretRow> {};

TEST_P(TurretTest, TurnsWithinItsRange) {
  const TurretRow& row = GetParam();
  UnitPartRecord& t = Part(row.record);
  t.anim_state = row.state;
  t.hold_flag = row.hold;
  t.turn_angle = row.angle;
  t.angle_b = row.held;
  t.anim_frame = 99;
  aim_ = row.aim;

  Layout();

  EXPECT_EQ(t.turn_angle.get(), row.expect_angle);
  EXPECT_EQ(t.angle_b.get(), row.expect_held);
  EXPECT_EQ(t.anim_frame.get(), row.expect_frame);
  EXPECT_EQ(CallsOf(sym::AimAtTargetPlayer).size(), row.state == 3 && row.hold == 0 ? 1u : 0u);
}

// The expected frames fit 10 plus a quarter of the angle's distance from 256, cut toward zero.
// Turret A counts up with the angle: 292 gives 10 + 36 / 4 = 19. Turret B counts up as the angle
// falls: 238 gives 10 + 18 / 4 = 14. The clamp acts on the target, not on the current angle: 319
// with an aim of 400 stops at 320, while 238 only turns by 2 to 240.
INSTANTIATE_TEST_SUITE_P(Rows, TurretTest,
                         ::testing::Values(TurretRow{"AAimsAndStoresBoth", 1, 3, 0, 300, 290, 0, 292, 292, 19},
                                           TurretRow{"AClampsTheAim", 1, 3, 0, 400, 319, 0, 320, 320, 26},
                                           // Outside its range the turret turns back; the frame leaves 10 to 26.
                                           TurretRow{"AFromOutsideItsRange", 1, 3, 0, 300, 238, 0, 240, 240, 6},
                                           TurretRow{"AHeldTurnsTowardItsHeldAngle", 1, 3, 1, 300, 270, 250, 268, 250,
                                                     13},
                                           TurretRow{"BClampsLow", 2, 3, 0, 100, 200, 0, 198, 198, 24},
                                           TurretRow{"BFrameCountsDown", 2, 3, 0, 230, 240, 0, 238, 238, 14},
                                           TurretRow{"BHeldAboveItsRange", 2, 3, 1, 0, 250, 300, 252, 300, 11},
                                           TurretRow{"InactiveStands", 1, 2, 0, 300, 290, 5, 290, 5, 99}),
                         [](const auto& info) { return std::string(info.param.name); });

// A nonzero state in the turret phase record switches the turrets off. Turret A is otherwise ready
// and would turn from 290 to 292.
TEST_F(BodyLayoutTest, TurretsStandWhileTheTurretPhaseIsOff) {
  Part(kBodyTurretPhase).anim_state = 1;
  Part(kBodyTurretA).anim_state = 3;
  Part(kBodyTurretA).turn_angle = 290;
  aim_ = 300;

  Layout();

  EXPECT_EQ(Part(kBodyTurretA).turn_angle.get(), 290u);
  EXPECT_TRUE(CallsOf(sym::AimAtTargetPlayer).empty());
}

// One animation timer's frame: the countdown, its reload and the frame
// going back at its limit.
struct TimerRow {
  const char* name;
  uint32_t record;
  int32_t stage, turret_phase, timer_35_runs, state;
  int32_t countdown, reload, frame;
  int32_t expect_countdown, expect_reload, expect_frame;
};

class PartTimerTest : public BodyLayoutTest, public ::testing::WithParamInterface<TimerRow> {};

// A nonzero countdown only drops by 1. At 0 the frame goes on by 1, or back to 0 at its limit, and
// a new reload is written to both words. Record 35 follows its own rule.
TEST_P(PartTimerTest, Steps) {
  const TimerRow& row = GetParam();
  Part(kBodyStage).anim_state = row.stage;
  Part(kBodyTurretPhase).anim_state = row.turret_phase;
  W().timer_35_runs = row.timer_35_runs;
  UnitPartRecord& r = Part(row.record);
  // The stage record keeps the stage itself in anim_state, so writing the row's state there would
  // undo the stage set above.
  if (row.record != kBodyStage) r.anim_state = row.state;
  r.frame_countdown = row.countdown;
  r.countdown_reload = row.reload;
  r.anim_frame = row.frame;

  Layout();

  EXPECT_EQ(r.frame_countdown.get(), row.expect_countdown);
  EXPECT_EQ(r.countdown_reload.get(), row.expect_reload);
  EXPECT_EQ(r.anim_frame.get(), row.expect_frame);
}

// Timer16Advances shows that a step writes the reload word instead of reading it: 7 goes in and
// both words come out as 1. A limit is the first frame that is not reached: 14 + 1 would be 15 and
// becomes 0. Record 35 keeps its countdown at 0 and goes from 27 back to 15.
INSTANTIATE_TEST_SUITE_P(Rows, PartTimerTest,
                         ::testing::Values(TimerRow{"Timer15CountsDown", 15, 0, 0, 0, 0, 1, 7, 3, 0, 7, 3},
                                           TimerRow{"Timer16Advances", 16, 0, 0, 0, 0, 0, 7, 3, 1, 1, 4},
                                           TimerRow{"Timer15WrapsAt15", 15, 0, 0, 0, 0, 0, 1, 14, 1, 1, 0},
                                           TimerRow{"Timer15StandsWithTheTurretPhaseOff", 15, 0, 1, 0, 0, 0, 1, 14, 0,
                                                    1, 14},
                                           TimerRow{"Timer26WrapsAt26", 26, 2, 1, 0, 0, 0, 1, 25, 1, 1, 0},
                                           TimerRow{"Timer28WrapsAt6", 31, 2, 1, 0, 0, 0, 1, 5, 1, 1, 0},
                                           TimerRow{"Timer28StandsInStage3", 28, 3, 1, 0, 0, 0, 1, 5, 0, 1, 5},
                                           TimerRow{"Timer17InStage3", 17, 3, 1, 0, 0, 0, 1, 25, 1, 1, 0},
                                           TimerRow{"Timer17StandsInStage1", 17, 1, 1, 0, 0, 0, 1, 25, 0, 1, 25},
                                           // Timer 35 advances every frame and runs 15 to 27 once past 27.
                                           TimerRow{"Timer35Advances", 35, 2, 1, 1, 3, 0, 0, 20, 0, 0, 21},
                                           TimerRow{"Timer35GoesBackTo15", 35, 3, 1, 1, 3, 0, 0, 27, 0, 0, 15},
                                           TimerRow{"Timer35NeedsItsSwitch", 35, 3, 1, 0, 3, 0, 0, 20, 0, 0, 20},
                                           TimerRow{"Timer35NeedsState3", 35, 2, 1, 1, 2, 0, 0, 20, 0, 0, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodyLayoutTest, RandomTimersDrawOnlyWhenTheyStepAndInRecordOrder) {
  Part(kBodyStage).anim_state = 2;
  // Records 5 and 9 and 18 and 25 run out; the others count down.
  for (uint32_t q : {5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 18u, 19u, 20u, 21u, 22u, 23u, 24u, 25u}) {
    // A countdown left at its zeroed value would step and draw as well, and the seed check below
    // would fail.
    Part(q).frame_countdown = 5;
  }
  for (uint32_t q : {5u, 9u, 18u, 25u}) Part(q).frame_countdown = 0;
  Part(9).anim_frame = 26;
  Part(25).anim_frame = 24;

  Layout();

  uint32_t seed = kSeed;
  // Declarators are evaluated from left to right, so the draws fall in the order 5, 9, 18, 25. The
  // first two reloads are 0 to 2, the last two 1 or 2.
  const int32_t r5 = NextDraw(seed) % 3, r9 = NextDraw(seed) % 3;
  const int32_t r18 = (NextDraw(seed) & 1) + 1, r25 = (NextDraw(seed) & 1) + 1;
  EXPECT_EQ(Seed(), seed);
  const std::vector<std::pair<uint32_t, int32_t>> stepped = {{5, r5}, {9, r9}, {18, r18}, {25, r25}};
  for (const auto& [q, reload] : stepped) {
    SCOPED_TRACE(q);
    EXPECT_EQ(Part(q).frame_countdown.get(), reload);
    EXPECT_EQ(Part(q).countdown_reload.get(), reload);
  }
  EXPECT_EQ(Part(5).anim_frame.get(), 1);
  EXPECT_EQ(Part(9).anim_frame.get(), 0);   // 27 is its limit
  EXPECT_EQ(Part(25).anim_frame.get(), 0);  // 25 is its limit
  EXPECT_EQ(Part(6).frame_countdown.get(), 4);
}

TEST_F(BodyLayoutTest, JointsHangBelowTheBodyOrTurnTheirArmsAim) {
  BodyWork& w = W();
  w.x = 200 * kPixel;
  w.y = 100 * kPixel;
  w.joint_base = 80;  // joint 0 at 128 (+x), joint 1 at 32
  UnitPartRecord& joint0 = Part(kBodyJoint);
  joint0.turn_angle = 10;
  joint0.angle_b = 20;
  UnitPartRecord& joint1 = Part(kBodyJoint + 1);
  joint1.burst_flag = 1;  // rotate flag
  joint1.pos_x = 5;
  w.arms[0].aim = 4;
  w.arms[1].aim = 508;

  // Stage 3 comes first: had it acted on the joints too, joint 0 would end at 14 instead of 12 and
  // arm 1's aim at 12 instead of 4.
  for (const int32_t stage : {3, 1}) {
    SCOPED_TRACE(stage);
    Part(kBodyStage).anim_state = stage;
    Layout();
  }

  // Stage 3 left both alone; stage 1 ran once.
  EXPECT_EQ(joint0.pos_x.get(), 200 * kPixel + kScroll * 2 + 1024 * 4096);
  // At angle 128 the sine is 4096 and the cosine 0. Joint 0 is therefore 1024 * 4096, or 64
  // pixels, from the body in x, and in y only the fixed 32 pixels are taken off, giving 68.
  EXPECT_EQ(joint0.pos_y.get(), 100 * kPixel + 1024 * CosOf(128) - 0x200000);
  EXPECT_EQ(joint0.turn_angle.get(), 12u);
  EXPECT_EQ(joint1.pos_x.get(), 5);
  EXPECT_EQ(w.arms[1].aim.get(), 4);  // 508 + 8, round the circle
  EXPECT_EQ(w.arms[0].aim.get(), 4);
}

TEST_F(BodyLayoutTest, ALiveTentacleBaseSwingsItsSegmentRunsItsTimerAndAims) {
  UnitPartRecord& base = Part(kBodyTentacleBase + 1);
  base.anim_state = 1;
  base.angle_b = 330;  // above its range: turns back by 2
  base.anim_frame = 7;
  aim_ = 400;
  SegmentRecord::Slot& s = W().segments[34].slots[0];
  s.angle = 504;
  UnitPartRecord& idle = Part(kBodyTentacleBase);  // state 0: stands
  idle.angle_b = 330;

  Layout();

  EXPECT_EQ(s.angle.get(), 0);
  EXPECT_EQ(s.y.get(), 44 * 4096);
  EXPECT_EQ(base.anim_frame.get(), 0);  // 8 is its limit
  EXPECT_EQ(base.frame_countdown.get(), 3);
  // The aim of 400 lies higher still, yet the angle falls from 330 to 328, so the target is
  // clamped before the turn.
  EXPECT_EQ(base.angle_b.get(), 328u);
  EXPECT_EQ(idle.angle_b.get(), 330u);
  // Base 0 is idle, so its segment 33 does not turn; a swing would have left 8 here.
  EXPECT_EQ(W().segments[33].slots[0].angle.get(), 0);
  ASSERT_EQ(CallsOf(sym::AimAtTargetPlayer).size(), 1u);
  EXPECT_EQ(CallsOf(sym::AimAtTargetPlayer)[0].r[0], owner_.address());
}

TEST_F(BodyLayoutTest, AHeldTentacleBaseKeepsItsAngle) {
  UnitPartRecord& base = Part(kBodyTentacleBase);
  base.anim_state = 1;
  base.hold_flag = 1;
  base.angle_b = 330;

  Layout();

  EXPECT_EQ(base.angle_b.get(), 330u);
  EXPECT_TRUE(CallsOf(sym::AimAtTargetPlayer).empty());
}

// The push moves the body by the full impulse before it dies down: 1 still shifts y by 4096 and
// then ends at 0. A negative impulse pushes the other way and is cleared after one frame, as -5
// shows.
TEST_F(BodyLayoutTest, ImpulsesMoveThenDieDownByTwo) {
  struct Row {
    int32_t impulse, after;
  };
  // An odd impulse passes 1 and ends at 0.
  for (const Row row : {Row{3, 1}, Row{1, 0}, Row{2, 0}, Row{-5, 0}, Row{0, 0}}) {
    SCOPED_TRACE(row.impulse);
    Pause(true);
    BodyWork& w = W();
    w.x = 0;
    w.y = 0;
    w.impulse_speed = row.impulse;
    w.impulse_heading = 0;  // along +y
    w.anchor_pos[3][1] = 0;
    w.anchor_impulse[3] = row.impulse;
    w.anchor_impulse_heading[3] = 0;

    Layout();

    EXPECT_EQ(w.y.get(), row.impulse * 4096);
    EXPECT_EQ(w.anchor_pos[3][1].get(), row.impulse * 4096);
    EXPECT_EQ(w.impulse_speed.get(), row.after);
    EXPECT_EQ(w.anchor_impulse[3].get(), row.after);
  }
}

}  // namespace
}  // namespace orvane::module
