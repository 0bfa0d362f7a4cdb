// The segmented unit's movement through its entries: the pose step (trail
// history, oscillators, arm reach and turn, cycling parts), the heading
// move, and the four modes on the owner's real main task record, with
// doubles at the layer scroll, the direction and aiming services, the
// 20-pool start and the main record's restart.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/tests/segmented_fixture.h"

namespace orvane::module {
namespace segmented_tests {
namespace {

// Runs the unit's pose step, heading move and mode routines one call at a time against guest
// memory, then checks the work area, the main task record and a log of the doubled services. A
// test seeds the work area, and often the main record's block, then calls a routine through
// RunMain or directly and reads the same words back. The move checks count log entries since the
// last clear, so the log has to be cleared between a set-up call that may move the unit and the
// call under test. The AngleStep double answers with whatever direction_ holds, so steering
// results depend on the chosen number and not on real geometry. One case puts the module's own
// InitMainTaskRecord back to follow a hand-over across two frames.
class SegmentedMotionTest : public SegmentedTest {
 protected:
  explicit SegmentedMotionTest(const BuildDescriptor& build = kSelaRuzareraBuild) : SegmentedTest(build) {
    // The main record lies inside the task manager, so its address is an offset from the manager
    // and stays good for the whole test.
    main_ = manager_ + static_cast<uint32_t>(offsetof(TaskManager, main));
    Record(sym::ApplyLayerScroll, 4);
    // The logged arguments are target x, target y, own x, own y in that order, which is how the
    // tests tell who looks toward whom. The result is direction_ as it stands at the time of the
    // call.
    RegisterRoutine(ThisImage(), sym::AngleStep, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({frame_,
                      Addr(sym::AngleStep),
                      {static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                       static_cast<int32_t>(ctx.r6)}});
      ctx.r3 = direction_;
    });
    // The third argument is an address, so the double copies the first parameter word while the
    // call is running and appends it as args[3]. Reading it after the routine has returned could
    // find the memory reused.
    Record(sym::InitMainTaskRecord, 3,
           [this](Logged& l) { l.args.push_back(Peek<int32_t>(static_cast<uint32_t>(l.args[2]))); });
    Unit().layer = kLayer;
    // A layer offset other than zero lets the steering tests tell a corrected target from a raw
    // one: a stored x of 160 pixels must be aimed at as 157.
    GameBlock(state_).layer_x_offset(kLayer) = kLayerOffset;
  }

  static constexpr uint32_t kLayer = 1;
  static constexpr int32_t kLayerOffset = 3 * kPx;

  // Runs a main-task routine once, as the task runner calls it.
  uint32_t RunMain(CodeSymbol routine) {
    // The frame count goes up before the call, so log entries made by this run carry the new frame
    // number.
    ++frame_;
    // Calls the named routine whatever the record's routine word holds, and does not set that
    // word. A test that checks for a routine staying installed must therefore write the word
    // itself first.
    return Call<uint32_t>(routine, object_, manager_, main_,
                          main_ + static_cast<uint32_t>(offsetof(MainTaskRecord, parameters)));
  }
  uint32_t MainRoutine() { return Peek<uint32_t>(main_ + offsetof(MainTaskRecord, routine)); }
  uint32_t MainBlock() { return Peek<uint32_t>(main_ + offsetof(MainTaskRecord, memory)); }
  // Gives the main record a block of its own, as a starter would.
  uint32_t TakeMainBlock() {
    // The allocator is handed the address of the record's memory word and stores the block there,
    // so the result is read back from the record. It is 0 if no block was to be had.
    Call<uint32_t>(sym::AllocTaskMemoryUnits, main_ + static_cast<uint32_t>(offsetof(MainTaskRecord, memory)), 48u);
    return MainBlock();
  }
  void SetPosition(int32_t x, int32_t y) {
    Unit().x = x;
    Unit().y = y;
  }
  // The layer scroll happened once, on the unit's position words.
  void ExpectOneMove() {
    // The service receives the addresses of the position words, not their values, with the x
    // address passed twice.
    const uint32_t x = area_ + offsetof(SegmentedUnitWorkArea, x), y = area_ + offsetof(SegmentedUnitWorkArea, y);
    const std::vector<Logged> scrolls = Of(sym::ApplyLayerScroll);
    // A fatal assertion leaves only this helper, so the calling test carries on after a wrong
    // count. The size check still has to come first, because the next line indexes the first
    // entry.
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(scrolls[0].args, Args({static_cast<int32_t>(kLayer), static_cast<int32_t>(x), static_cast<int32_t>(x),
                                     static_cast<int32_t>(y)}));
  }

  uint32_t main_ = 0;
  // The angle the AngleStep double returns. Angles run over 512 steps to the turn.
  uint32_t direction_ = 0;
};

// ---- pose step -------------------------------------------------------------------

// Every trail block's history moves down one entry; the oscillators of
// blocks 0 to 12 advance by 8 and swing their offsets; block 14 hangs
// along the arm; 13 and 15 to 20 only age.
TEST_F(SegmentedMotionTest, PoseStepAgesTheTrailAndSwingsTheSegments) {
  SetRampSine();
  // Each block holds six entries of 48 bytes, 6 * 48 = 288, and the 21 blocks fill bytes 92 to
  // 6139 of the work area.
  constexpr uint32_t kTrail = 92, kBlockSize = 288, kEntrySize = 48;
  // The pattern gives neighbouring entries different bytes: 48 bytes further on the value differs
  // by 48 * 7 = 336, which is 80 modulo 256. An entry that was not shifted, or was shifted by the
  // wrong distance, therefore shows up in the comparison.
  for (uint32_t i = 0; i < 21 * kBlockSize; ++i) Poke<uint8_t>(area_ + kTrail + i, static_cast<uint8_t>(i * 7 + 3));
  for (uint32_t b = 0; b < 21; ++b) {
    SegmentTrailEntry& e = Unit().trail[b].entries[0];
    e.phase = 20 * b + 600;  // the phase is masked after the step
    e.offset_x = 1000 * static_cast<int32_t>(b);
    e.offset_y = -2000 * static_cast<int32_t>(b);
  }
  Unit().arm_tip().angle = 612;
  std::vector<uint8_t> before(21 * kBlockSize);
  // The step shifts the history in place, so the old contents must be copied out before the call.
  std::memcpy(before.data(), gp<uint8_t>(area_ + kTrail).get(), before.size());

  Call(sym::SegmentPoseStep, area_);
  ExpectOneMove();

  for (uint32_t b = 0; b < 21; ++b) {
    SCOPED_TRACE(b);
    const uint32_t block = kTrail + b * kBlockSize;
    // New entries 1 to 5 must equal old entries 0 to 4, and the old entry 5 drops out. Entry 0 is
    // left out because the step rewrites it for some blocks; it is checked field by field below.
    EXPECT_EQ(
        std::memcmp(gp<uint8_t>(area_ + block + kEntrySize).get(), before.data() + b * kBlockSize, 5 * kEntrySize), 0);
  }
  struct Swing {
    uint32_t block;
    int32_t side, x_amplitude, y_amplitude;
  };
  // Blocks 4 to 11 swing sideways in pairs, with side giving opposite signs to even and odd
  // blocks. The others here have side 0 and move only in y.
  const Swing swings[] = {{0, 0, 0, 52},   {1, 0, 0, 44},    {2, 0, 0, 44},   {3, 0, 0, 80},  {4, 1, 50, 25},
                          {5, -1, 50, 25}, {6, 1, 50, 25},   {7, -1, 50, 25}, {8, 1, 46, 23}, {9, -1, 46, 23},
                          {10, 1, 46, 23}, {11, -1, 46, 23}, {12, 0, 0, 46}};
  for (const Swing& s : swings) {
    SCOPED_TRACE(s.block);
    const SegmentTrailEntry& e = Unit().trail[s.block].entries[0];
    // 608 is the seeded 600 plus the step of 8. Block 0 comes to 608 & 511 = 96 and block 4 to 688
    // & 511 = 176.
    const uint32_t p = (20 * s.block + 608) & 511;
    EXPECT_EQ(e.phase.get(), p);
    // The swing is added to the offset already there, so offsets build up from frame to frame. The
    // division by 4 truncates toward zero before the side's sign is applied.
    EXPECT_EQ(e.offset_x.get(), 1000 * static_cast<int32_t>(s.block) + s.side * (s.x_amplitude * Sin(p) / 4));
    EXPECT_EQ(e.offset_y.get(), -2000 * static_cast<int32_t>(s.block) + s.y_amplitude * Cos(p));
  }
  for (uint32_t b : {13u, 15u, 16u, 17u, 18u, 19u, 20u}) {
    SCOPED_TRACE(b);
    const SegmentTrailEntry& e = Unit().trail[b].entries[0];
    // These phases are neither advanced nor masked: block 13 keeps 860, although that is above
    // 511.
    EXPECT_EQ(e.phase.get(), 20 * b + 600);
    EXPECT_EQ(e.offset_x.get(), 1000 * static_cast<int32_t>(b));
  }
  const SegmentTrailEntry& arm = Unit().trail[14].entries[0];
  // The arm angle 612 is used as 612 & 511 = 100. Unlike the swinging blocks, this offset is
  // replaced: the seeded 14000 does not enter into the result.
  EXPECT_EQ(arm.offset_x.get(), 2560 * Sin(100));
  EXPECT_EQ(arm.offset_y.get(), 2560 * (Cos(100) + 4096));
  EXPECT_EQ(arm.phase.get(), 20u * 14 + 600);
}

TEST_F(SegmentedMotionTest, HeadingMoveStepsAlongTheLowNineBitsOfTheHeading) {
  SetRampSine();
  SetPosition(100 * kPx, 200 * kPx);
  Unit().speed = 3;
  Unit().heading = 512 + 100;  // moves as 100
  EXPECT_EQ(Call<uint32_t>(sym::SegmentHeadingMove, area_), 1u);
  EXPECT_EQ(Unit().x.get(), 100 * kPx + 3 * Sin(100));
  EXPECT_EQ(Unit().y.get(), 200 * kPx + 3 * Cos(100));
  ExpectOneMove();
}

// The aimed arm: toward the requested angle at the turn rate, or toward
// the player by 2 within 192..320; the two inner records follow, clamped.
TEST_F(SegmentedMotionTest, PoseStepTurnsTheArm) {
  struct Row {
    const char* name;
    uint32_t mode, source, angle, request, rate;
    int32_t tip_x, tip_y;  // the aim double gives 3 x + y (pixels)
    uint32_t expected;
  };
  // Differences are taken modulo 512. From 2 to 510 is 4 steps down, so a rate of 3 gives 2 - 3 =
  // -1, which wraps to 511. From 100 to 356 is exactly half a turn and goes down. Words that are
  // equal are left alone even above 511, but 700 and 188 are different words for the same angle,
  // so the masked 188 is stored. With source 0 the rate of 9 is ignored: an aim of 100 is clamped
  // to 192 and 250 moves by 2 to 248, while an aim of 400 is clamped to 320.
  const Row rows[] = {
      {"TurnsUp", 3, 1, 100, 110, 3, 0, 0, 103},
      {"SnapsWithinTheRate", 3, 1, 100, 102, 3, 0, 0, 102},
      {"OppositeTurnsDown", 3, 1, 100, 356, 3, 0, 0, 97},
      {"DownAcrossZero", 3, 1, 2, 510, 3, 0, 0, 511},
      {"EqualWordsUntouched", 3, 1, 600, 600, 3, 0, 0, 600},
      {"SameAngleIsMasked", 3, 1, 700, 188, 3, 0, 0, 188},
      {"PlayerBelowTheRange", 3, 0, 250, 0, 9, 0, 100 * kPx, 248},
      {"PlayerAboveTheRange", 3, 0, 319, 0, 9, 100 * kPx, 100 * kPx, 320},
      {"NotAimed", 2, 1, 100, 110, 3, 0, 0, 100},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SegmentPartRecord& tip = Unit().arm_tip();
    tip.mode = row.mode;
    tip.aim_source = row.source;
    tip.angle = row.angle;
    tip.x = row.tip_x;
    tip.y = row.tip_y;
    Unit().arm_request = row.request;
    Unit().arm_turn_rate = row.rate;
    Call(sym::SegmentPoseStep, area_);
    EXPECT_EQ(tip.angle.get(), row.expected);
  }
}

TEST_F(SegmentedMotionTest, TheInnerArmRecordsAreClampedToo) {
  SegmentedUnitWorkArea& w = Unit();
  w.arm_tip().mode = 3;
  w.arm_tip().aim_source = 1;
  // Every record gets a position of its own, so the logged arguments identify which record asked
  // and which one it looked at. Record 22 is the arm tip here.
  for (uint32_t k : {20u, 21u, 22u}) {
    w.parts[k].x = static_cast<int32_t>(k) * kPx;
    w.parts[k].y = static_cast<int32_t>(2 * k) * kPx;
  }
  // The inner records take the clamped direction at once with no turn rate: the second pass goes
  // from 192 to 320 in a single step.
  for (const auto& [direction, clamped] : {std::pair<uint32_t, uint32_t>{100, 192}, {400, 320}, {250, 250}}) {
    log_.clear();
    direction_ = direction;
    Call(sym::SegmentPoseStep, area_);
    EXPECT_EQ(w.parts[21].angle.get(), clamped);
    EXPECT_EQ(w.parts[20].angle.get(), clamped);
    const std::vector<Logged> calls = Of(sym::AngleStep);
    ASSERT_EQ(calls.size(), 2u);
    // Record 21 looks toward 20, then 20 toward the tip.
    EXPECT_EQ(calls[0].args, Args({20 * kPx, 40 * kPx, 21 * kPx, 42 * kPx}));
    EXPECT_EQ(calls[1].args, Args({22 * kPx, 44 * kPx, 20 * kPx, 40 * kPx}));
  }
}

// The four cycling parts wrap their phases at 1024; a table entry outside
// the 24 part records is skipped; record 23 takes 18's frame index.
TEST_F(SegmentedMotionTest, PoseStepCyclesTheTablesParts) {
  struct Row {
    int32_t speed, phase, expected;
  };
  // The sum is masked to ten bits: 0 - 1 becomes 1023 and 1022 + 5 = 1027 becomes 3. The last row
  // shows that the mask applies even at speed 0, where 2000 becomes 976.
  const Row rows[] = {{-1, 0, 1023}, {5, 1022, 3}, {-3, 10, 7}, {7, 100, 107}, {0, 2000, 976}};
  // Entries -1 and 24 lie just outside the valid range 0 to 23 on either side. The valid entry 18
  // comes last, so skipping must not end the loop early.
  const int32_t table[] = {3, -1, 24, 18};
  for (uint32_t i = 0; i < 4; ++i) SetWord(sym::SegmentCyclingParts, static_cast<uint32_t>(table[i]), i);
  // The part records start at byte 6140, right after the trail, and are 84 bytes each. These are
  // the places where records -1 and 24 would begin.
  constexpr uint32_t kBelow = 6140 - 84, kAbove = 6140 + 84 * 24;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.phase);
    Unit().cycle.level = row.speed;
    Unit().parts[3].phase = row.phase;
    Unit().parts[18].phase = row.phase;
    Poke<uint32_t>(area_ + kAbove, 0x5EED5EED);
    Call(sym::SegmentPoseStep, area_);
    EXPECT_EQ(Unit().parts[3].phase.get(), row.expected);
    EXPECT_EQ(Unit().parts[18].phase.get(), row.expected);
    // The ten-bit phase is scaled to an index from 0 to 19: 1023 * 20 / 1024 gives 19 and 107 * 20
    // / 1024 gives 2.
    EXPECT_EQ(Unit().parts[23].phase.get(), row.expected * 20 / 1024);
    EXPECT_EQ(Peek<uint32_t>(area_ + kAbove), 0x5EED5EEDu);
    EXPECT_EQ(Peek<uint32_t>(area_ + kBelow), 0u);  // in trail block 20, all zero
  }
}

// ---- swim and rest ------------------------------------------------------------------

TEST_F(SegmentedMotionTest, SwimRestStarterPreparesTheModeWithoutMoving) {
  Unit().speed = 2;
  Unit().heading = 300;
  const uint32_t x = Unit().x.get();
  EXPECT_EQ(RunMain(sym::StartSegmentSwimRestMode), 1u);
  ASSERT_NE(MainBlock(), 0u);
  EXPECT_EQ(Peek<uint32_t>(MainBlock()), 0u);
  EXPECT_EQ(Unit().speed.get(), 16);
  EXPECT_EQ(Unit().heading.get(), 0u);
  EXPECT_EQ(MainRoutine(), Addr(sym::SegmentSwimRestMode));
  EXPECT_TRUE(Of(sym::ApplyLayerScroll).empty());
  EXPECT_EQ(static_cast<uint32_t>(Unit().x.get()), x);
}

struct SwimRow {
  const char* name;
  uint32_t state;
  int32_t y;
  uint32_t ending;
  int32_t ramp_target;  // the ramp asked for before the frame
  uint32_t new_state;
  int32_t new_speed;
  bool ramp_started;
  int32_t new_ramp_target;
};

class SwimRestTest : public SegmentedMotionTest, public ::testing::WithParamInterface<SwimRow> {};

TEST_P(SwimRestTest, SwitchesAtItsDepthsAndAsksForTheCycleSpeed) {
  const SwimRow& row = GetParam();
  RunMain(sym::StartSegmentSwimRestMode);
  log_.clear();
  // State 0 is the dive and state 1 the rest; the word sits at the start of the mode's block,
  // which is why the starter has to run first.
  Poke<uint32_t>(MainBlock(), row.state);
  SetPosition(100 * kPx, row.y);
  Unit().speed = 5;
  Unit().ending = row.ending;
  Unit().cycle.target = row.ramp_target;
  Unit().cycle.period = 2;
  EXPECT_EQ(RunMain(sym::SegmentSwimRestMode), 1u);
  EXPECT_EQ(Peek<uint32_t>(MainBlock()), row.new_state);
  EXPECT_EQ(Unit().speed.get(), row.new_speed);
  // The StartTask20 double only logs, so a changed target here was written by the mode itself and
  // not by the ramp task.
  EXPECT_EQ(Unit().cycle.target.get(), row.new_ramp_target);
  EXPECT_EQ(Unit().cycle.period.get(), 2);
  const std::vector<Logged> ramps = Of(sym::StartTask20);
  if (row.ramp_started) {
    ASSERT_EQ(ramps.size(), 1u);
    EXPECT_EQ(ramps[0].args[0], static_cast<int32_t>(manager_));
    EXPECT_EQ(ramps[0].args[1], static_cast<int32_t>(Addr(sym::LevelRampStarter)));
    EXPECT_EQ(ramps[0].args[2], 0);
  } else {
    EXPECT_TRUE(ramps.empty());
  }
  ExpectOneMove();
}

// In 16.16 the dive ends at y 280.0 or below it on the screen, and the rest ends at 250.0 or above
// it. The rows one unit short of each limit show that the limits themselves count as reached. A
// ramp is started only if the wanted target differs from the one already asked for. With ending
// set, even y 320.0 changes nothing.
INSTANTIATE_TEST_SUITE_P(Rows, SwimRestTest,
                         ::testing::Values(SwimRow{"DiveEnds", 0, 0x1180000, 0, -8, 1, 0, true, 0},
                                           SwimRow{"DiveEndsRampAlreadyAsked", 0, 0x1180000, 0, 0, 1, 0, false, 0},
                                           SwimRow{"StillDiving", 0, 0x1180000 - 1, 0, -8, 0, 5, false, -8},
                                           SwimRow{"RestEnds", 1, 0xFA0000, 0, 0, 0, 8, true, -8},
                                           SwimRow{"StillResting", 1, 0xFA0000 + 1, 0, 0, 1, 5, false, 0},
                                           SwimRow{"EndingHoldsTheStates", 0, 0x1400000, 1, -8, 0, 5, false, -8}),
                         [](const ::testing::TestParamInfo<SwimRow>& info) { return std::string(info.param.name); });

// The rest ends on one of 17 headings from 480 round to 32, turned toward
// the centre line; a draw of 0 right of it is kept as 512.
TEST_F(SegmentedMotionTest, TheSwimHeadingTurnsTowardTheCentreLine) {
  struct Row {
    uint32_t draw;
    int32_t x;
    uint32_t heading;
  };
  // The draw gives 480 + 4 * draw, masked to nine bits, and is mirrored as 512 - heading if it
  // does not point toward x 120. A draw of 4 gives 496, which is kept at x 130. A draw of 0 gives
  // 480, kept at 121 but mirrored to 32 at 120. A draw of 16 gives 544 & 511 = 32, kept at 100 and
  // mirrored to 480 at 120. On the line itself both sides are mirrored.
  const Row rows[] = {{8, 120 * kPx, 512},  {8, 119 * kPx, 0},   {0, 120 * kPx, 32}, {0, 121 * kPx, 480},
                      {16, 120 * kPx, 480}, {16, 100 * kPx, 32}, {4, 130 * kPx, 496}};
  RunMain(sym::StartSegmentSwimRestMode);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.draw);
    uint32_t seed = 1;
    while (HostSeed{seed}.Int(16) != row.draw) ++seed;
    SetSeed(seed);
    // Ending the rest puts the state back to 0, so each row has to set it to 1 again.
    Poke<uint32_t>(MainBlock(), 1);
    SetPosition(row.x, 0xFA0000);
    RunMain(sym::SegmentSwimRestMode);
    EXPECT_EQ(Unit().heading.get(), row.heading);
    // Exactly one random number is used for each heading; a second draw would shift everything
    // that later reads the same seed.
    EXPECT_EQ(Seed(), SeedAfter(seed, 1));
  }
}

// With the task memory full the starter moves the unit and stays; the
// mode without a block only moves.
TEST_F(SegmentedMotionTest, WithoutABlockTheSwimModeOnlyMoves) {
  FillTaskMemory();
  // With its own address left in the routine word, the starter is what the record names for the
  // next frame, so it can try for a block again.
  Poke<uint32_t>(main_ + offsetof(MainTaskRecord, routine), Addr(sym::StartSegmentSwimRestMode));
  Unit().speed = 2;
  EXPECT_EQ(RunMain(sym::StartSegmentSwimRestMode), 1u);
  EXPECT_EQ(MainRoutine(), Addr(sym::StartSegmentSwimRestMode));
  EXPECT_EQ(Unit().speed.get(), 2);
  ExpectOneMove();

  log_.clear();
  // This depth is past the end of the dive, so a mode that went on without its block would have
  // set the speed to 0.
  SetPosition(100 * kPx, 0x1400000);
  EXPECT_EQ(RunMain(sym::SegmentSwimRestMode), 1u);
  EXPECT_EQ(MainBlock(), 0u);
  EXPECT_EQ(Unit().speed.get(), 2);
  EXPECT_TRUE(Of(sym::StartTask20).empty());
  ExpectOneMove();
}

// ---- anchored -------------------------------------------------------------------------

struct AnchoredRow {
  const BuildDescriptor* build;
  uint32_t pair;  // where the layer's pair starts in the game block
};

class AnchoredModeTest : public SegmentedMotionTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // The test parameter is already set while the fixture is being constructed, so the base can be
  // built for the library under test.
  AnchoredModeTest() : SegmentedMotionTest(*GetParam()) {}
};

// The layer's pair of words is taken off the position, y at 1/128 toward
// zero; three libraries keep the pair 4 bytes earlier.
TEST_P(AnchoredModeTest, RidesTheLayersPair) {
  const std::vector<AnchoredRow> rows = {
      {&kSelaRuzareraBuild, 272},   {&kSelaNormalBuild, 272},     {&kTamoRuzareraBuild, 268},
      {&kTamoNormalBuild, 268},     {&kAmbrelRuzareraBuild, 268}, {&kAmbrelNormalBuild, 268},
      {&kVostikRuzareraBuild, 268}, {&kVostikNormalBuild, 268},
  };
  const AnchoredRow& row = LibraryRow(rows, GetParam());
  EXPECT_EQ(RunMain(sym::StartSegmentAnchoredMode), 1u);
  EXPECT_NE(MainBlock(), 0u);
  EXPECT_EQ(MainRoutine(), Addr(sym::SegmentAnchoredMode));
  const uint32_t pair = game_block_ + row.pair + 8 * kLayer;
  // Marker words on both sides of the pair make an offset that is wrong by 4 bytes visible,
  // because 0x7777 would then end up in the position.
  Poke<int32_t>(pair - 4, 0x7777);
  Poke<int32_t>(pair, 0x3000);
  Poke<int32_t>(pair + 4, -1000);  // -7.8 at 1/128: -7
  Poke<int32_t>(pair + 8, 0x7777);
  SetPosition(100 * kPx, 100 * kPx);
  Unit().speed = 4;
  Unit().heading = 100;
  log_.clear();
  EXPECT_EQ(RunMain(sym::SegmentAnchoredMode), 1u);
  EXPECT_EQ(Unit().x.get(), 100 * kPx - 0x3000);
  // Subtracting the truncated -7 adds 7. An arithmetic shift would round -1000 / 128 down to -8
  // and give 8.
  EXPECT_EQ(Unit().y.get(), 100 * kPx + 7);
  EXPECT_EQ(Unit().speed.get(), 4);
  EXPECT_EQ(Unit().heading.get(), 100u);
  ExpectOneMove();
}

INSTANTIATE_TEST_SUITE_P(Builds, AnchoredModeTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// An object without a game block has no layer to ride: the move runs alone.
TEST_F(SegmentedMotionTest, AnchoredWithoutAGameBlockOnlyMoves) {
  RunMain(sym::StartSegmentAnchoredMode);
  // Clears the object's game block pointer after the starter has run, so only the mode itself
  // meets the null.
  Poke<uint32_t>(object_ + 2300, 0);
  SetPosition(100 * kPx, 100 * kPx);
  log_.clear();
  EXPECT_EQ(RunMain(sym::SegmentAnchoredMode), 1u);
  EXPECT_EQ(Unit().x.get(), 100 * kPx);
  EXPECT_EQ(Unit().y.get(), 100 * kPx);
  ExpectOneMove();
}

// ---- wander ------------------------------------------------------------------------------

TEST_F(SegmentedMotionTest, WanderStarterDrawsATargetNearHome) {
  constexpr uint32_t kSeed = 31337;
  SetSeed(kSeed);
  SetPosition(100 * kPx, 150 * kPx);
  Poke<int32_t>(main_ + offsetof(MainTaskRecord, parameters), 6);
  EXPECT_EQ(RunMain(sym::StartSegmentWanderMode), 1u);
  HostSeed h{kSeed};
  // Int includes its upper bound, so dx runs from -24 to 24 and dy from -12 to 12. The x draw must
  // come before the y draw to match the routine's use of the seed, and the order of the two
  // declarators guarantees that.
  const int32_t dx = static_cast<int32_t>(h.Int(48)) - 24, dy = static_cast<int32_t>(h.Int(24)) - 12;
  const uint32_t m = MainBlock();
  // The block keeps home at bytes 8 and 12 and the current target at 16 and 20. Home is where the
  // unit stood when the mode started.
  EXPECT_EQ(Peek<int32_t>(m + 8), 100 * kPx);
  EXPECT_EQ(Peek<int32_t>(m + 12), 150 * kPx);
  EXPECT_EQ(Peek<int32_t>(m + 16), (100 + dx) * kPx);
  EXPECT_EQ(Peek<int32_t>(m + 20), (150 + dy) * kPx);
  EXPECT_EQ(Unit().speed.get(), 6);
  EXPECT_EQ(MainRoutine(), Addr(sym::SegmentWanderMode));
  EXPECT_EQ(Seed(), h.seed);
  EXPECT_TRUE(Of(sym::ApplyLayerScroll).empty());
}

struct WanderRow {
  const char* name;
  uint32_t fixed;
  int32_t target_x;  // pixels, before the layer's offset
  uint32_t heading, direction, new_heading;
  bool new_target;
};

class WanderModeTest : public SegmentedMotionTest, public ::testing::WithParamInterface<WanderRow> {};

// Steers by at most 4 toward the target (less the layer's x offset unless
// the target is fixed) and draws the next one within 16.0 of it.
TEST_P(WanderModeTest, TurnsTowardItsTarget) {
  const WanderRow& row = GetParam();
  const uint32_t m = TakeMainBlock();
  // Home is set apart from the unit's position, so a new target drawn around the wrong one of the
  // two would be noticed.
  Poke<int32_t>(m + 8, 90 * kPx);
  Poke<int32_t>(m + 12, 140 * kPx);
  Poke<int32_t>(m + 16, row.target_x * kPx);
  Poke<int32_t>(m + 20, 100 * kPx);
  SetPosition(100 * kPx, 100 * kPx);
  Unit().fixed_target = row.fixed;
  Unit().heading = row.heading;
  direction_ = row.direction;
  constexpr uint32_t kSeed = 4242;
  SetSeed(kSeed);
  EXPECT_EQ(RunMain(sym::SegmentWanderMode), 1u);
  // The layer offset is taken off a copy: the stored target stays uncorrected, as the check for
  // the unchanged case shows.
  const int32_t tx = row.target_x * kPx - (row.fixed == 0 ? kLayerOffset : 0);
  const std::vector<Logged> aims = Of(sym::AngleStep);
  ASSERT_EQ(aims.size(), 1u);
  EXPECT_EQ(aims[0].args, Args({tx, 100 * kPx, 100 * kPx, 100 * kPx}));
  EXPECT_EQ(Unit().heading.get(), row.new_heading);
  if (row.new_target) {
    HostSeed h{kSeed};
    const int32_t dx = static_cast<int32_t>(h.Int(48)) - 24, dy = static_cast<int32_t>(h.Int(24)) - 12;
    EXPECT_EQ(Peek<int32_t>(m + 16), (90 + dx) * kPx);
    EXPECT_EQ(Peek<int32_t>(m + 20), (140 + dy) * kPx);
    EXPECT_EQ(Seed(), h.seed);
  } else {
    EXPECT_EQ(Peek<int32_t>(m + 16), row.target_x * kPx);
    EXPECT_EQ(Seed(), kSeed);
  }
  ExpectOneMove();
}

// From 290 toward 300 a step of 4 gives 294, while 298 is within 4 and snaps to 300. From 44 to
// 300 is half a turn, so it goes down to 40. Reached has 119 - 3 = 116, exactly 16 from the unit
// at 100, so the limit counts as reached. JustOutside is fixed, stays at 117 and is 17 away.
INSTANTIATE_TEST_SUITE_P(Rows, WanderModeTest,
                         ::testing::Values(WanderRow{"TurnsUp", 0, 160, 290, 300, 294, false},
                                           WanderRow{"Snaps", 0, 160, 298, 300, 300, false},
                                           WanderRow{"OppositeTurnsDown", 0, 160, 44, 300, 40, false},
                                           WanderRow{"FixedTargetIgnoresTheLayer", 1, 160, 10, 8, 8, false},
                                           // 16.0 away after the layer's offset: a new target.
                                           WanderRow{"Reached", 0, 119, 10, 10, 10, true},
                                           WanderRow{"JustOutside", 1, 117, 10, 10, 10, false}),
                         [](const ::testing::TestParamInfo<WanderRow>& info) { return std::string(info.param.name); });

// ---- approach -------------------------------------------------------------------------------

struct ApproachRow {
  const char* name;
  uint32_t state;
  int32_t distance;  // 16.16, along x past the layer's offset
  int32_t braking, countdown, speed;
  uint32_t new_state;
  int32_t new_countdown, new_speed;
  bool steered, wanders;
};

class ApproachModeTest : public SegmentedMotionTest, public ::testing::WithParamInterface<ApproachRow> {};

// The approach has no installer in the game's code: its block is seeded as
// an installer would fill it (reload 2, step 3).
TEST_P(ApproachModeTest, SpeedsUpBrakesAndHandsOverToWander) {
  const ApproachRow& row = GetParam();
  const uint32_t m = TakeMainBlock();
  Poke<uint32_t>(m + 0, row.state);
  // The layer's offset is added here because the mode subtracts it, which leaves exactly
  // row.distance between the unit and the corrected target.
  Poke<int32_t>(m + 16, 100 * kPx + kLayerOffset + row.distance);
  Poke<int32_t>(m + 20, 100 * kPx);
  Poke<int32_t>(m + 24, row.countdown);
  Poke<int32_t>(m + 28, 2);
  Poke<int32_t>(m + 32, 3);
  Poke<int32_t>(m + 36, row.braking);
  SetPosition(100 * kPx, 100 * kPx);
  Unit().speed = row.speed;
  Unit().heading = 290;
  direction_ = 300;
  EXPECT_EQ(RunMain(sym::SegmentApproachMode), 1u);
  EXPECT_EQ(Peek<uint32_t>(m + 0), row.new_state);
  EXPECT_EQ(Peek<int32_t>(m + 24), row.new_countdown);
  // Handing over to the wander zeroes the speed, so new_speed counts only in rows that do not
  // wander.
  EXPECT_EQ(Unit().speed.get(), row.wanders ? 0 : row.new_speed);
  // Only the speeding-up state steers, by 4 toward 300; once braking at the start of the frame,
  // the unit keeps its heading.
  EXPECT_EQ(Unit().heading.get(), row.steered ? 294u : 290u);
  if (row.steered) {
    const std::vector<Logged> aims = Of(sym::AngleStep);
    ASSERT_EQ(aims.size(), 1u);
    EXPECT_EQ(aims[0].args, Args({100 * kPx + row.distance, 100 * kPx, 100 * kPx, 100 * kPx}));
  }
  const std::vector<Logged> restarts = Of(sym::InitMainTaskRecord);
  if (row.wanders) {
    ASSERT_EQ(restarts.size(), 1u);
    EXPECT_EQ(restarts[0].args[0], static_cast<int32_t>(manager_));
    EXPECT_EQ(restarts[0].args[1], static_cast<int32_t>(Addr(sym::StartSegmentWanderMode)));
    // The first parameter word given to the wander's starter is its speed.
    EXPECT_EQ(restarts[0].args[3], 4);
  } else {
    EXPECT_TRUE(restarts.empty());
  }
  ExpectOneMove();
}

// A countdown of 0 changes the speed by the step of 3 and reloads to 2; otherwise it only counts
// down. BrakesWithinEight first speeds up from 5 to 8 and reloads to 2, then switches state and
// uses its first braking step to count down to 1, so the speed stays 8. StopsWithoutSpeed hands
// over because 3 - 3 = 0, ArrivesWithin4 because of the distance, though its countdown is still
// running.
INSTANTIATE_TEST_SUITE_P(
    Rows, ApproachModeTest,
    ::testing::Values(ApproachRow{"SpeedsUp", 0, 50 * kPx, 20 * kPx, 0, 5, 0, 2, 8, true, false},
                      ApproachRow{"CountsDown", 0, 50 * kPx, 20 * kPx, 1, 5, 0, 0, 5, true, false},
                      ApproachRow{"BrakesWithinTheDistance", 0, 10 * kPx, 20 * kPx, 0, 5, 1, 2, 2, true, false},
                      // Past the braking distance but within 8.0: the speed-up and
                      // the first braking step in one frame.
                      ApproachRow{"BrakesWithinEight", 0, 7 * kPx, 5 * kPx, 0, 5, 1, 1, 8, true, false},
                      ApproachRow{"Braking", 1, 50 * kPx, 20 * kPx, 0, 5, 1, 2, 2, false, false},
                      ApproachRow{"StopsWithoutSpeed", 1, 50 * kPx, 20 * kPx, 0, 3, 1, 2, 0, false, true},
                      ApproachRow{"ArrivesWithin4", 1, 3 * kPx, 20 * kPx, 5, 5, 1, 4, 5, false, true}),
    [](const ::testing::TestParamInfo<ApproachRow>& info) { return std::string(info.param.name); });

TEST_F(SegmentedMotionTest, ApproachDoesNotRestartAWanderAlreadyStarted) {
  const uint32_t m = TakeMainBlock();
  Poke<uint32_t>(m + 0, 1);
  Poke<int32_t>(m + 16, 100 * kPx + kLayerOffset);
  Poke<int32_t>(m + 20, 100 * kPx);
  // The record's initial word already names the wander's starter, which suppresses the restart.
  // The unit is still stopped.
  Poke<uint32_t>(main_ + offsetof(MainTaskRecord, initial), Addr(sym::StartSegmentWanderMode));
  SetPosition(100 * kPx, 100 * kPx);
  Unit().speed = 5;
  RunMain(sym::SegmentApproachMode);
  EXPECT_EQ(Unit().speed.get(), 0);
  EXPECT_TRUE(Of(sym::InitMainTaskRecord).empty());
}

// The hand-over on the real main record: the approach restarts it on the
// wander's starter, which takes a fresh block on the next frame and
// wanders at speed 4 around where the unit stopped.
TEST_F(SegmentedMotionTest, ApproachHandsOverToWanderOnTheMainRecord) {
  // Replaces the logging double with the module's own routine, so the record really is changed by
  // the hand-over.
  UseModuleRoutine(sym::InitMainTaskRecord);
  Poke<uint32_t>(main_ + offsetof(MainTaskRecord, routine), Addr(sym::SegmentApproachMode));
  const uint32_t m = TakeMainBlock();
  Poke<uint32_t>(m + 0, 1);
  Poke<int32_t>(m + 16, 150 * kPx);
  Poke<int32_t>(m + 32, 3);
  SetPosition(100 * kPx, 100 * kPx);
  // Speed 3 with a step of 3 and a countdown of 0 stops the unit in this one frame, while the
  // target is still far off.
  Unit().speed = 3;
  RunMain(sym::SegmentApproachMode);
  EXPECT_EQ(Unit().speed.get(), 0);
  EXPECT_EQ(MainRoutine(), Addr(sym::StartSegmentWanderMode));
  EXPECT_EQ(MainBlock(), 0u);

  GuestContext c = Guest();
  ++frame_;
  // Calls the address stored in the record, not a symbol, so the second frame runs whatever the
  // restart installed.
  EXPECT_EQ(c.Call<uint32_t>(MainRoutine(), object_, manager_, main_,
                             main_ + static_cast<uint32_t>(offsetof(MainTaskRecord, parameters))),
            1u);
  EXPECT_EQ(MainRoutine(), Addr(sym::SegmentWanderMode));
  EXPECT_EQ(Unit().speed.get(), 4);
  ASSERT_NE(MainBlock(), 0u);
  EXPECT_EQ(Peek<int32_t>(MainBlock() + 8), 100 * kPx);
  EXPECT_EQ(Peek<int32_t>(MainBlock() + 12), 100 * kPx);
}

// Without a block the approach and the wander only move.
TEST_F(SegmentedMotionTest, WithoutABlockWanderAndApproachOnlyMove) {
  FillTaskMemory();
  for (CodeSymbol mode : {sym::SegmentWanderMode, sym::SegmentApproachMode}) {
    log_.clear();
    Unit().speed = 0;
    EXPECT_EQ(RunMain(mode), 1u);
    EXPECT_TRUE(Of(sym::AngleStep).empty());
    EXPECT_TRUE(Of(sym::InitMainTaskRecord).empty());
    ExpectOneMove();
  }
  log_.clear();
  EXPECT_EQ(RunMain(sym::StartSegmentWanderMode), 1u);
  // The routine word was never written in this test, so 0 means that the starter did not install
  // the wander mode without a block.
  EXPECT_EQ(MainRoutine(), 0u);
  ExpectOneMove();
}

}  // namespace
}  // namespace segmented_tests
}  // namespace orvane::module
