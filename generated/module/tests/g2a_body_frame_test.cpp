/*
 * Checks what one frame does to G2A's work area: each test fills the area and the tables it needs,
 * runs a routine and reads the area back. All but two go through Layout(), which sways the parts,
 * applies impulses and drift, records the trail, counts segment frames and moves the arms. The
 * body step adds the velocities of the two points first and then lays out in the same way; the
 * frame routine does so from the owner object's address. Rows of one test share a single work
 * area, so each row sets again the values its result depends on.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/tests/g2a_fixture.h"

namespace orvane::module {
namespace {

// The sway phase every part starts from, and the table words at the phase
// it steps to.
constexpr uint32_t kPhase = 100, kSwayed = 106;
// The cosine is read from the sine table a quarter turn on, at phase + 128 of 512, so the two
// words can be set apart from each other.
constexpr int32_t kSwaySine = -1003, kSwayCosine = -1001;
constexpr int32_t kUnused = 99;  // a segment the area does not have

// One table entry. The fields stand in the order of the entry's three words, which the braced rows
// below rely on.
struct CounterEntry {
  int32_t segment, count, delay;
};

// Starts with counter tables that count nothing, so a segment's frame changes only where a test
// adds an entry or sets up state 3.
class G2ABodyFrameTest : public G2ATest {
 protected:
  explicit G2ABodyFrameTest(const BuildDescriptor& build = kSelaRuzareraBuild) : G2ATest(build) {
    for (const DataSymbol table :
         {sym::G2AFrameCountersA, sym::G2AFrameCountersB, sym::G2AFrameCountersC, sym::G2AFrameCountersD}) {
      // Segment 99 is outside the area and the pass skips it, so these entries are inert without
      // ending the table early.
      for (uint32_t i = 0; i < 6; ++i) SetCounter(table, i, {kUnused, 0, 0});
    }
  }
  // Entries are 12 bytes apart: segment at 0, frame count at 4, delay at 8.
  void SetCounter(DataSymbol table, uint32_t i, CounterEntry e) {
    const uint32_t at = Addr(table) + 12 * i;
    Poke<int32_t>(at, e.segment);
    Poke<int32_t>(at + 4, e.count);
    Poke<int32_t>(at + 8, e.delay);
  }
  // Runs the layout once, which is one frame: phases, countdowns, the trail and impulses each move
  // on by a single step.
  void Layout() { Call(sym::G2ALayoutParts, Work()); }
};

// ---- Sway and poses --------------------------------------------------------

TEST_F(G2ABodyFrameTest, PartsSwayByTheirRulesAndKeepTheirLastPoses) {
  SetSine(kSwayed, kSwaySine);
  SetSine(kSwayed + 128, kSwayCosine);
  // Gives each part and pose its own offsets, so a pose copied from the wrong slot or part shows
  // up in the checks.
  for (uint32_t g = 0; g < G2AWorkArea::kPictures; ++g) {
    G2APartBlock& part = W().part_blocks[g];
    for (uint32_t k = 0; k < G2APartBlock::kPoses; ++k) {
      part.poses[k].offset_x = static_cast<int32_t>(1000 * g + k);
      part.poses[k].offset_y = static_cast<int32_t>(-1000 * static_cast<int32_t>(g) - static_cast<int32_t>(k));
      part.poses[k].sway_phase = static_cast<int32_t>(kPhase);
    }
  }
  // The change of each part's (y, x) offsets: A x cos in full, halved or
  // shifted, and A x sin shifted by two or divided by three toward zero.
  struct Row {
    uint32_t part;
    int32_t dy, dx;
  };
  // Part 1 has an amplitude of 28: dy = 28 x -1001 = -28028 and dx = 28 x -1003 / 4 = -7021, and
  // part 2 mirrors dx. Part 26 halves dy to -14014 and divides dx by three: -28084 / 3 = -9361.33
  // gives -9361, where rounding down would give -9362. Parts with zeros do not move, yet their
  // phase still steps.
  const Row rows[] = {
      {0, -32032, 0},
      {1, -28028, -7021},
      {2, -28028, 7021},
      {3, 0, 0},
      {4, 0, 0},
      {5, -28028, 0},
      {6, 0, 0},
      {7, 0, 0},
      {8, 0, 0},
      {9, -12012, -3009},
      {10, -12012, 3009},
      {11, -28028, -7021},
      {12, -28028, 7021},
      {13, -28028, -7021},
      {14, -28028, 7021},
      {15, -28028, -7021},
      {16, -28028, 7021},
      {17, -28028, -7021},
      {18, -28028, 7021},
      {19, -32032, -8024},
      {20, -32032, 8024},
      {21, -28028, 0},
      {22, -32032, -8024},
      {23, -32032, 8024},
      {24, -36036, -9027},
      {25, -36036, 9027},
      {26, -14014, -9361},
      {27, -14014, 9361},
      {28, -32032, -10698},
      {29, -32032, 10698},
  };
  Layout();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.part);
    const G2APartBlock& part = W().part_blocks[row.part];
    const int32_t g = static_cast<int32_t>(row.part);
    EXPECT_EQ(part.poses[0].sway_phase.get(), static_cast<int32_t>(kSwayed));
    // The sway is added to the old pose 0, not to a rest position, so offsets build up from frame
    // to frame.
    EXPECT_EQ(part.poses[0].offset_y.get(), -1000 * g + row.dy);
    EXPECT_EQ(part.poses[0].offset_x.get(), 1000 * g + row.dx);
    // Pose k is last frame's pose k - 1; pose 5's old value is gone.
    for (uint32_t k = 1; k < G2APartBlock::kPoses; ++k) {
      EXPECT_EQ(part.poses[k].offset_x.get(), 1000 * g + static_cast<int32_t>(k) - 1) << k;
      EXPECT_EQ(part.poses[k].sway_phase.get(), static_cast<int32_t>(kPhase)) << k;
    }
  }
}

TEST_F(G2ABodyFrameTest, SwayPhaseWrapsAtAFullTurn) {
  // The phase steps by 6: 509 + 6 = 515, which masked to 512 steps is 3.
  W().part_blocks[3].poses[0].sway_phase = 509;
  Layout();
  EXPECT_EQ(W().part_blocks[3].poses[0].sway_phase.get(), 3);
}

// ---- Points, impulses, drift and trail ----------------------------------------

// Direction 128 moves along +x by 4096 per unit of speed.
constexpr uint32_t kAlongX = 128;
constexpr int32_t kUnitStep = 4096;

TEST_F(G2ABodyFrameTest, ImpulsesMoveOnceAndDecayByTwo) {
  SetSine(kAlongX, kUnitStep);
  struct Row {
    const char* name;
    int32_t impulse, moved, left;
  };
  // The whole impulse moves the point in this frame, and only then is 2 taken off. A result of
  // zero or less is stored as 0, so 5 leaves 3, while 1 and -3 both end after one move.
  const Row rows[] = {
      {"none", 0, 0, 0},
      {"one moves once and is cleared", 1, kUnitStep, 0},
      {"two is cleared", 2, 2 * kUnitStep, 0},
      {"five goes on", 5, 5 * kUnitStep, 3},
      {"negative moves back once", -3, -3 * kUnitStep, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    G2AWorkArea& w = W();
    w.origin_x = 10 * kPx;
    w.second_x = 20 * kPx;
    w.push_count = row.impulse;
    w.push_angle = static_cast<int32_t>(kAlongX);
    w.second_push_count = row.impulse;
    w.second_push_angle = static_cast<int32_t>(kAlongX);
    Layout();
    EXPECT_EQ(w.origin_x.get(), 10 * kPx + row.moved);
    EXPECT_EQ(w.second_x.get(), 20 * kPx + row.moved);
    EXPECT_EQ(w.push_count.get(), row.left);
    EXPECT_EQ(w.second_push_count.get(), row.left);
  }
}

// Drift shifts x only, and must reach the older trail entries and the arm tips as well as the
// body, or they would come apart while the layer scrolls.
TEST_F(G2ABodyFrameTest, LayerDriftMovesBodyTrailAndArmTipsUnlessPaused) {
  for (const bool paused : {false, true}) {
    SCOPED_TRACE(paused);
    SetDrift(3 * kPx);
    SetWord(sym::ModulePauseWord, paused ? 1 : 0);
    const int32_t s = paused ? 0 : 3 * kPx;
    G2AWorkArea& w = W();
    w.origin_x = 50 * kPx;
    w.origin_y = 60 * kPx;
    for (uint32_t k = 0; k < G2AWorkArea::kTrailLength; ++k) {
      w.position_trail[k][0] = static_cast<int32_t>(k) * kPx;
      w.position_trail[k][1] = -static_cast<int32_t>(k) * kPx;
    }
    w.mover_a.mover_x = 7 * kPx;
    w.mover_b.mover_x = 8 * kPx;
    Layout();
    EXPECT_EQ(w.origin_x.get(), 50 * kPx + s);
    // The newest entry is the origin after its drift. It equals the origin exactly, so the drift
    // is not added to it a second time.
    EXPECT_EQ(w.position_trail[0][0].get(), 50 * kPx + s);
    EXPECT_EQ(w.position_trail[0][1].get(), 60 * kPx);
    // Entry k is last frame's entry k - 1, drifted; entry 71 is lost.
    for (uint32_t k = 1; k < G2AWorkArea::kTrailLength; ++k) {
      EXPECT_EQ(w.position_trail[k][0].get(), static_cast<int32_t>(k - 1) * kPx + s) << k;
      EXPECT_EQ(w.position_trail[k][1].get(), -static_cast<int32_t>(k - 1) * kPx) << k;
    }
    EXPECT_EQ(w.mover_a.mover_x.get(), 7 * kPx + s);
    EXPECT_EQ(w.mover_b.mover_x.get(), 8 * kPx + s);
  }
}

TEST_F(G2ABodyFrameTest, StepBodyMovesBothPointsByTheirVelocitiesThenLaysOut) {
  SetSine(kAlongX, kUnitStep);
  struct Row {
    const char* name;
    int32_t second_speed, second_impulse, second_moved;
  };
  // Speed and impulse are separate additions: with speed 0, an impulse of 4 still moves the second
  // point by 4 x 4096.
  const Row rows[] = {
      {"second point moving", 3, 0, 3 * kUnitStep},
      {"second point still", 0, 0, 0},
      {"still, but pushed", 0, 4, 4 * kUnitStep},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    G2AWorkArea& w = W();
    w.origin_x = 0;
    w.second_x = 0;
    w.move_param = 2;
    w.move_heading = static_cast<int32_t>(kAlongX);
    w.second_speed = row.second_speed;
    w.second_heading = static_cast<int32_t>(kAlongX);
    w.second_push_count = row.second_impulse;
    w.second_push_angle = static_cast<int32_t>(kAlongX);
    EXPECT_EQ(Call<uint32_t>(sym::G2AStepBody, Work()), 1u);
    EXPECT_EQ(w.origin_x.get(), 2 * kUnitStep);
    EXPECT_EQ(w.second_x.get(), row.second_moved);
    // The trail already holds the moved origin, which shows that the velocity is applied before
    // the layout and not after it.
    EXPECT_EQ(w.position_trail[0][0].get(), 2 * kUnitStep);
  }
}

TEST_F(G2ABodyFrameTest, FrameRoutineStepsTheObjectsWorkArea) {
  SetSine(kAlongX, kUnitStep);
  W().move_param = 5;
  W().move_heading = static_cast<int32_t>(kAlongX);
  // Takes the object's address, not the work area's, and has to find the area from it.
  EXPECT_EQ(Call<uint32_t>(sym::G2AFrameRoutine, owner_.address()), 1u);
  EXPECT_EQ(W().origin_x.get(), 5 * kUnitStep);
  EXPECT_EQ(W().position_trail[0][0].get(), 5 * kUnitStep);
}

// ---- Segment frames ----------------------------------------------------------

TEST_F(G2ABodyFrameTest, FrameCountersAdvanceTheirSegments) {
  struct Row {
    const char* name;
    DataSymbol table;
    CounterEntry entry;
    int32_t state, frame, countdown;
    int32_t frame_after, countdown_after, delay_after;
  };
  // The countdown drops by one and the frame advances only once it falls below zero: 1 goes to 0
  // and waits, 0 goes to -1 and advances. Advancing also loads the delay into both the countdown
  // and the reload word. A next frame at or past the count restarts, at 0 or in pass 3 at 16, so
  // 19 + 1 = 20 becomes 16. A segment in a skipped state keeps its countdown too.
  const Row rows[] = {
      {"counting down", sym::G2AFrameCountersA, {5, 4, 3}, 0, 1, 2, 1, 1, 0},
      {"at zero it still waits", sym::G2AFrameCountersA, {5, 4, 3}, 0, 1, 1, 1, 0, 0},
      {"below zero it advances", sym::G2AFrameCountersA, {5, 4, 3}, 0, 1, 0, 2, 3, 3},
      {"delay 0 advances at once", sym::G2AFrameCountersD, {6, 4, 0}, 7, 0, 0, 1, 0, 0},
      {"the last frame restarts at 0", sym::G2AFrameCountersD, {6, 4, 2}, 0, 3, 0, 0, 2, 2},
      {"beyond the count restarts at 0", sym::G2AFrameCountersA, {5, 4, 2}, 0, 9, 0, 0, 2, 2},
      {"pass 2 counts state 0", sym::G2AFrameCountersB, {7, 4, 2}, 0, 1, 0, 2, 2, 2},
      {"pass 2 skips other states", sym::G2AFrameCountersB, {7, 4, 2}, 3, 1, 0, 1, 0, 0},
      {"pass 3 restarts at 16", sym::G2AFrameCountersC, {8, 20, 1}, 3, 19, 0, 16, 1, 1},
      {"pass 3 skips other states", sym::G2AFrameCountersC, {8, 20, 1}, 0, 19, 0, 19, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Slot 1 lies behind an entry that is skipped, so the pass has to go on past it to reach this
    // one.
    SetCounter(row.table, 1, row.entry);
    G2ASegment& g = W().part_records[row.entry.segment];
    g.anim_state = row.state;
    g.anim_frame = row.frame;
    g.frame_countdown = row.countdown;
    g.countdown_reload = 0;
    Layout();
    EXPECT_EQ(g.anim_frame.get(), row.frame_after);
    EXPECT_EQ(g.frame_countdown.get(), row.countdown_after);
    EXPECT_EQ(g.countdown_reload.get(), row.delay_after);
    SetCounter(row.table, 1, {kUnused, 0, 0});
  }
}

TEST_F(G2ABodyFrameTest, CounterEntriesOutsideTheSegmentsAreSkipped) {
  // Valid segments are 0 to 34, so 35 and -1 are the nearest misses on either side. The entry for
  // 34 follows a bad one in the same table and must still count.
  SetCounter(sym::G2AFrameCountersA, 0, {35, 1, 0});
  SetCounter(sym::G2AFrameCountersD, 0, {-1, 1, 0});
  SetCounter(sym::G2AFrameCountersA, 1, {34, 4, 5});
  W().position_trail[0][0] = 0x1234;
  const uint32_t trail_at = Work() + offsetof(G2AWorkArea, position_trail);
  // A segment -1 would begin 88 bytes before the first record; its second word is kept here to
  // compare after the frame.
  const int32_t before_area = Peek<int32_t>(Work() + offsetof(G2AWorkArea, part_records) - 88 + 4);
  Layout();
  // The entries after them still count.
  EXPECT_EQ(W().part_records[34].anim_frame.get(), 1);
  EXPECT_EQ(W().part_records[34].frame_countdown.get(), 5);
  // Neither the trail behind the last segment nor the part block before the
  // first took a count (the trail moved on by one entry as every frame).
  EXPECT_EQ(Peek<int32_t>(trail_at + 8), 0x1234);
  EXPECT_EQ(Peek<int32_t>(Work() + offsetof(G2AWorkArea, part_records) - 88 + 4), before_area);
}

TEST_F(G2ABodyFrameTest, SegmentsInState3ShowTheMappedFrameOfTheSegmentFourOn) {
  for (uint32_t i = 0; i < 10; ++i) SetWord(sym::G2AFrameMapA, 100 + i, i);
  for (uint32_t i = 0; i < 14; ++i) SetWord(sym::G2AFrameMapB, 200 + i, i);
  // Only 21 and 23 are in state 3. Segment 21 looks up segment 25's frame, 2, in map A and gets
  // 102; segment 23 looks up segment 27's frame, 4, in map B and gets 204. The other two keep
  // their 50.
  const int32_t states[] = {3, 0, 3, 4};  // segments 21 to 24
  for (uint32_t k = 0; k < 4; ++k) {
    W().part_records[21 + k].anim_state = states[k];
    W().part_records[21 + k].anim_frame = 50;
    W().part_records[25 + k].anim_frame = static_cast<int32_t>(k + 2);
  }
  Layout();
  EXPECT_EQ(W().part_records[21].anim_frame.get(), 102);
  EXPECT_EQ(W().part_records[22].anim_frame.get(), 50);
  EXPECT_EQ(W().part_records[23].anim_frame.get(), 204);
  EXPECT_EQ(W().part_records[24].anim_frame.get(), 50);
}

// ---- Arms ----------------------------------------------------------------------

// With heading 0 the reach point lies 448 x cos(0) = 28 pixels below the
// segment's reach point, 6 pixels to the arm's side.
constexpr int32_t kCos0 = 4096;

TEST_F(G2ABodyFrameTest, ArmTipsTurnAndChangeSpeedByTheirDistance) {
  SetSine(128, kCos0);
  struct Row {
    const char* name;
    int32_t tip_distance;  // pixels right of the reach target
    uint32_t aim, travel;
    bool odd_frame;
    int32_t speed;
    uint32_t travel_after;
    int32_t speed_after;
  };
  // The travel angle turns toward the aim by at most 8, or 16 when the tip is under 16 pixels
  // away. From 10 to 500 the short way is 22 steps down through 0, so one frame gives 10 - 8 = 2.
  // An aim that stays slightly off costs 2 speed, never going below 1. Otherwise odd frames add 1,
  // with a cap of 16 far away and 4 near.
  const Row rows[] = {
      {"far: turns by 8, speeds up on odd frames", 100, 100, 0, true, 10, 8, 11},
      {"far: even frames keep the speed", 100, 100, 0, false, 10, 8, 10},
      {"far: capped at 16", 100, 100, 0, true, 16, 8, 16},
      {"near: turns by 16, cut to 4", 10, 100, 0, false, 10, 16, 4},
      {"near: aimed exactly, speeds up to the cap", 10, 10, 0, true, 2, 10, 3},
      {"far: almost aimed, slows by 2", 100, 20, 0, true, 10, 8, 8},
      {"far: almost aimed, at least 1", 100, 20, 0, true, 2, 8, 1},
      {"near: almost aimed, slows by 2 only", 10, 20, 0, true, 9, 16, 7},
      {"the short way round", 100, 500, 10, true, 10, 2, 8},
      {"16 pixels is far", 16, 100, 0, true, 10, 8, 11},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    G2AWorkArea& w = W();
    G2ASegment& r = w.part_records[33];
    r.anchor_x = 100 * kPx;
    r.anchor_y = 50 * kPx;
    G2AArm& arm = w.mover_a;
    arm.mover_heading = 0;
    arm.mover_param = 0;
    // The target is at (94, 78) pixels. The tip sits level with it, so the distance between them
    // is tip_distance alone.
    arm.mover_x = (100 - 6 + row.tip_distance) * kPx;
    arm.mover_y = (50 + 28) * kPx;
    arm.mover_angle = static_cast<int32_t>(row.travel);
    arm.mover_speed = row.speed;
    // The aim is handed in and not worked out from the positions, so rows can vary distance and
    // angle independently.
    direction_ = row.aim;
    SetWord(sym::StageFrameCounter, row.odd_frame ? 7 : 8);
    Layout();
    EXPECT_EQ(arm.mover_angle.get(), static_cast<int32_t>(row.travel_after));
    EXPECT_EQ(arm.mover_speed.get(), row.speed_after);
  }
}

TEST_F(G2ABodyFrameTest, ArmsTurnTheirHeadingsBy16AndReachFromTheirSide) {
  W().mover_a.mover_heading = 100;
  W().mover_a.mover_param = 0;
  // Headings turn the short way toward mover_param: 100 drops to 84, while 500 + 16 = 516 wraps to
  // 4 on its way to 20.
  W().mover_b.mover_heading = 500;
  W().mover_b.mover_param = 20;
  Layout();
  EXPECT_EQ(W().mover_a.mover_heading.get(), 84);
  EXPECT_EQ(W().mover_b.mover_heading.get(), 4);
  // The direction routine is asked about each arm's reach target: side -1
  // is 6 pixels left of its segment's reach point, side +1 6 right.
  const auto calls = CallsOf(sym::AngleStep);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(static_cast<int32_t>(calls[0].r[0]), -6 * kPx);
  EXPECT_EQ(static_cast<int32_t>(calls[1].r[0]), 6 * kPx);
}

TEST_F(G2ABodyFrameTest, ArmJointsRunFromTheSegmentBaseToTheTip) {
  SetSine(128, kCos0);
  SetDrift(kPx);
  struct Row {
    const char* name;
    int32_t tip_dx, tip_dy;  // from P0, whole pixels, before the drift
    int32_t links, p1_dy, p2_dy;
  };
  // D' = 55: links min(27, 7); m1 = 293, m2 = 586 along +y (heading 0).
  const Row rows[] = {
      {"long arm", 29, 40, 7, 18, 36},
      {"within a pixel of the base", 0, 0, 0, 0, 0},
      {"short arm", 5, 2, 3, 2, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    G2AWorkArea& w = W();
    G2ASegment& r = w.part_records[33];
    r.pos_x = 100 * kPx + 0x8000;  // fractions are dropped
    r.pos_y = 50 * kPx;
    G2AArm& arm = w.mover_a;
    arm.mover_heading = 0;
    arm.mover_param = 0;
    arm.mover_x = (92 + row.tip_dx) * kPx;
    arm.mover_y = (50 + row.tip_dy) * kPx;
    Layout();
    // Joints are whole pixels. The tip includes this frame's drift of one pixel, but the base at
    // 92, which is 8 left of the segment, does not.
    const int32_t x3 = 92 + row.tip_dx + 1, y3 = 50 + row.tip_dy;
    const int32_t expected[4][2] = {{92, 50}, {92, 50 + row.p1_dy}, {92, 50 + row.p2_dy}, {x3, y3}};
    for (uint32_t k = 0; k < 4; ++k) {
      EXPECT_EQ(arm.joints[k][0].get(), expected[k][0]) << k;
      EXPECT_EQ(arm.joints[k][1].get(), expected[k][1]) << k;
    }
    EXPECT_EQ(arm.link_count.get(), row.links);
  }
}

// ---- Per library -----------------------------------------------------------------

class G2ABodyFrameBuildTest : public G2ABodyFrameTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // Hands the parameter's build down to the fixture, so the inherited setup runs against that
  // library.
  G2ABodyFrameBuildTest() : G2ABodyFrameTest(*GetParam()) {}
};

// The sela libraries keep the layer's step at word 52 + L of the stage
// record, the others one word earlier.
TEST_P(G2ABodyFrameBuildTest, LayerStepComesFromTheLibrarysWord) {
  const bool sela = std::string(GetParam()->library).rfind("orvane_sela", 0) == 0;
  // Both candidate words are filled with different steps, so reading the wrong one gives a wrong
  // origin and not a plain zero.
  Poke<int32_t>(block_ + 208 + 4 * kLayer, 0x30000);
  Poke<int32_t>(block_ + 204 + 4 * kLayer, 0x50000);
  W().origin_x = 0;
  Layout();
  EXPECT_EQ(W().origin_x.get(), sela ? 0x30000 : 0x50000);
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, G2ABodyFrameBuildTest, ::testing::ValuesIn(AllBuilds()),
                         [](const auto& info) { return std::string(info.param->library); });

}  // namespace
}  // namespace orvane::module
