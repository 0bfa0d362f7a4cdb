/*
 * Exercises the four ways the body is steered, with the direction, the player position and the
 * random seed under the test's control. A starter is installed in the manager's main record; its
 * first run fills the record's move block and hands the record to its worker, which then steers
 * the body and changes its speed frame by frame. Tests either call a routine directly, to
 * overwrite the block between runs, or run whole frames to follow the hand-over from one routine
 * to the next. The block exists only once a starter has run with task memory, so tests run the
 * starter before they read or change it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/tests/g2a_fixture.h"

namespace orvane::module {
namespace {

class G2AMovesTest : public G2ATest {
 protected:
  explicit G2AMovesTest(const BuildDescriptor& build = kSelaRuzareraBuild) : G2ATest(build) {
    // The value comes before the index in SetWord, so profile entry n is the word pair n, 100 + n.
    // A countdown of 3 beside a step of 103 therefore shows that both came from entry 3.
    for (uint32_t n = 0; n < 16; ++n) {
      SetWord(sym::G2AMoveProfile, n, 2 * n);
      SetWord(sym::G2AMoveProfile, 100 + n, 2 * n + 1);
    }
    // Without a target the double answers 0 and leaves both output words untouched, so a caller
    // that used them anyway would read whatever they held before.
    RegisterRoutine(ThisImage(), sym::GetTargetPlayerPosition, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = has_target_ ? 1 : 0;
      if (!has_target_) return;
      Poke<int32_t>(static_cast<uint32_t>(ctx.r4), target_x_);
      Poke<int32_t>(static_cast<uint32_t>(ctx.r5), target_y_);
    });
  }

  MainTaskRecord& Record() { return manager_->main; }
  uint32_t RecordAddress() { return manager_.address() + offsetof(TaskManager, main); }
  // Follows the record's current memory address, so fetch it again after another starter has been
  // installed and run; before that there is no block to refer to.
  G2AMoveBlock& Block() { return *gp<G2AMoveBlock>(Record().memory.address.get()); }
  // Installs `starter` as the G2A tasks do.
  void Start(CodeSymbol starter, std::vector<int32_t> parameters = {}) {
    // The list must fit in kTaskParameterSize bytes, one word per parameter, since nothing here
    // checks its length.
    const uint32_t p = Alloc(kTaskParameterSize);
    for (size_t n = 0; n < parameters.size(); ++n) Poke<int32_t>(p + 4 * static_cast<uint32_t>(n), parameters[n]);
    Call(sym::InitMainTaskRecord, manager_, Addr(starter), p);
  }
  // One run of a routine of the record, as the task system calls it.
  uint32_t Run(CodeSymbol routine) {
    // Calls the routine whatever the record currently names, so a worker can be run again without
    // a frame of the task system. The last argument points at the record's own parameters, where
    // Start's values are read from.
    return Call<uint32_t>(routine, owner_.address(), manager_, RecordAddress(),
                          RecordAddress() + offsetof(MainTaskRecord, parameters));
  }
  // Runs whatever routine the record names at that moment, which makes it the way to observe a
  // hand-over.
  void Frame() { Call(sym::RunTasks, owner_.address(), manager_); }
  bool Runs(CodeSymbol routine) { return Record().routine.get() == Addr(routine); }
  void FillTaskMemory() {
    // A descriptor of its own for each request keeps them all held at once, so a starter that runs
    // afterwards gets no memory.
    for (uint32_t n = 0; n < kTaskMemoryUnits; ++n)
      Call<uint32_t>(sym::AllocTaskMemoryUnits, Alloc(sizeof(TaskMemoryDescriptor)), 0u);
  }
  // The x the direction routine was last asked to aim at.
  int32_t LastAimX() { return static_cast<int32_t>(CallsOf(sym::AngleStep).back().r[0]); }

  // The double reads these at call time, so a test can change the target between the starter and
  // the worker.
  bool has_target_ = true;
  int32_t target_x_ = 0, target_y_ = 0;
};

// ---- Move ----------------------------------------------------------------------

TEST_F(G2AMovesTest, MoveStarterTakesTheClampedProfileAndAimsAtTheLayerPoint) {
  struct Row {
    int32_t index, speed;
    int32_t profile, speed_after;
  };
  // The index is held to the 16 entries: -5 takes entry 0 and 20 takes entry 15. A speed of 0 is
  // raised to 1, while 7 and 2 stay as they are.
  const Row rows[] = {{3, 0, 3, 1}, {-5, 7, 0, 7}, {20, 2, 15, 2}};
  SetLayerOffset(10 * kPx);
  direction_ = 77;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    W().origin_x = 20 * kPx;
    W().origin_y = 0;
    W().move_param = row.speed;
    Start(sym::G2AMoveStarter, {row.index, 110 * kPx, 40 * kPx});
    EXPECT_EQ(Run(sym::G2AMoveStarter), 1u);
    const G2AMoveBlock& m = Block();
    EXPECT_EQ(m.state.get(), 0);
    EXPECT_EQ(m.countdown.get(), row.profile);
    EXPECT_EQ(m.reload.get(), row.profile);
    EXPECT_EQ(m.step.get(), 100 + row.profile);
    // The block keeps the target as given; the layer's offset is taken off only for aiming, 110 -
    // 10 = 100 pixels.
    EXPECT_EQ(m.target_x.get(), 110 * kPx);
    EXPECT_EQ(m.target_y.get(), 40 * kPx);
    // The aim point (100, 40) lies 80 + 40 / 2 pixels from the body.
    EXPECT_EQ(m.half_distance.get(), 50 * kPx);
    EXPECT_EQ(LastAimX(), 100 * kPx);
    EXPECT_EQ(W().move_heading.get(), 77);
    EXPECT_EQ(W().move_param.get(), row.speed_after);
    EXPECT_TRUE(Runs(sym::G2AMove));
  }
}

// One frame of the speed ramp: the body stands at 0 (the sine table is 0,
// so the velocity does not move it) and the target lies `distance` pixels
// along x; the direction routine answers 100.
struct RampRow {
  const char* name;
  // The half distance is in pixels and is written over the one the starter worked out, so a row
  // can choose on which side of halfway the body stands.
  int32_t state, distance, half, countdown, reload, speed;
  // The countdown is not compared for rows that arrive, and the Track test does not compare it at
  // all.
  int32_t state_after, speed_after, countdown_after;
  bool arrives;
};
constexpr int32_t kStep = 3;

TEST_F(G2AMovesTest, MoveSpeedsUpToHalfwayThenBrakesAndHoversOnArrival) {
  // A step is applied when the countdown is 0, which then reloads: 5 + 3 = 8 speeding up, 5 - 3 =
  // 2 braking. The halfway row changes state before its step, so it already brakes. The 8-pixel
  // row first speeds up to 8 and reloads to 1, then changes state, and the braking of that same
  // frame merely counts 1 down to 0.
  const RampRow rows[] = {
      {"speeding up", 0, 100, 50, 0, 2, 5, 0, 8, 2, false},
      {"waiting for the step", 0, 100, 50, 2, 2, 5, 0, 5, 1, false},
      {"no upper limit", 0, 100, 50, 0, 2, 1000, 0, 1003, 2, false},
      {"from halfway it brakes", 0, 50, 50, 0, 2, 5, 1, 2, 2, false},
      {"within 8 pixels it brakes in the same frame", 0, 8, 2, 0, 1, 5, 1, 8, 0, false},
      {"braking", 1, 100, 50, 0, 2, 5, 1, 2, 2, false},
      {"another state keeps the speed", 5, 100, 50, 0, 2, 5, 5, 5, 0, false},
      {"within 4 pixels it has arrived", 0, 3, 50, 2, 2, 5, 1, 0, 1, true},
      {"no speed left: arrived", 1, 100, 50, 0, 2, 3, 1, 0, 2, true},
  };
  direction_ = 100;
  for (const RampRow& row : rows) {
    SCOPED_TRACE(row.name);
    Start(sym::G2AMoveStarter, {0, row.distance * kPx, 0});
    Run(sym::G2AMoveStarter);
    G2AMoveBlock& m = Block();
    m.state = row.state;
    m.half_distance = row.half * kPx;
    m.countdown = row.countdown;
    m.reload = row.reload;
    // Replaces the 100 taken from profile entry 0, so that one step is small enough to tell
    // speeding up, braking and running out of speed apart.
    m.step = kStep;
    W().origin_x = 0;
    W().origin_y = 0;
    W().move_param = row.speed;
    // Ten units short of the answered 100, so a turn limited to 4 gives 94. The turn goes by the
    // state at the start of the frame: the rows that switch to braking are still steered.
    W().move_heading = 90;
    EXPECT_EQ(Run(sym::G2AMove), 1u);
    EXPECT_EQ(m.state.get(), row.state_after);
    EXPECT_EQ(W().move_param.get(), row.arrives ? 0 : row.speed_after);
    if (!row.arrives) {
      EXPECT_EQ(m.countdown.get(), row.countdown_after);
    }
    // Steered by at most 4 units while speeding up.
    EXPECT_EQ(W().move_heading.get(), row.state == 0 ? 94 : 90);
    EXPECT_EQ(Record().initial.get(), Addr(row.arrives ? sym::G2AHoverStarter : sym::G2AMoveStarter));
    if (row.arrives) {
      // This first parameter is the speed that Hover's starter will take up.
      EXPECT_EQ(Peek<int32_t>(RecordAddress() + offsetof(MainTaskRecord, parameters)), 3);
    }
  }
}

TEST_F(G2AMovesTest, ArrivalWithHoverAlreadyInstalledStartsNothing) {
  Start(sym::G2AMoveStarter, {0, 0, 0});
  Run(sym::G2AMoveStarter);
  // Only the record's note of its starter changes; the routine is still the move. Arrival compares
  // that note, so it stops the body but installs nothing, and a second installation would show as
  // a changed routine.
  Record().initial = Addr(sym::G2AHoverStarter);
  W().move_param = 4;
  Run(sym::G2AMove);
  EXPECT_EQ(W().move_param.get(), 0);
  EXPECT_TRUE(Runs(sym::G2AMove));
}

// A move to where the body stands: the starter's frame, the move's frame
// (which lays out the body and arrives), then Hover's starter.
TEST_F(G2AMovesTest, MoveToTheBodysOwnPlaceHandsOverToHoverAtSpeed3) {
  W().origin_x = 20 * kPx;
  W().origin_y = 30 * kPx;
  Start(sym::G2AMoveStarter, {2, 20 * kPx, 30 * kPx});
  Frame();
  EXPECT_TRUE(Runs(sym::G2AMove));
  Frame();
  EXPECT_TRUE(Runs(sym::G2AHoverStarter));
  // Arrival clears the speed, and it stays 0 until Hover's starter runs in the next frame and
  // takes the 3 from its parameter.
  EXPECT_EQ(W().move_param.get(), 0);
  EXPECT_EQ(W().position_trail[0][0].get(), 20 * kPx);
  Frame();
  EXPECT_TRUE(Runs(sym::G2AHover));
  EXPECT_EQ(W().move_param.get(), 3);
  // Only the move's frame ran the body frame.
  EXPECT_EQ(W().part_blocks[0].poses[0].sway_phase.get(), 6);
}

// ---- Track ---------------------------------------------------------------------

TEST_F(G2AMovesTest, TrackStarterFollowsTheTargetOrElseTheProfileIndex) {
  struct Row {
    bool target;
    int32_t index, target_x;
  };
  // Without a target the clamped profile index itself becomes the x, as a raw fixed-point value: 4
  // means 4/65536 of a pixel, not 4 pixels.
  const Row rows[] = {{true, 4, 123 * kPx}, {false, 4, 4}, {false, 20, 15}, {false, -3, 0}};
  SetLayerOffset(10 * kPx);
  target_x_ = 123 * kPx;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    has_target_ = row.target;
    // The second parameter, 120 pixels, turns up in no row's result; the third, 270 pixels, is
    // kept as the target's y.
    Start(sym::G2ATrackStarter, {row.index, 0x780000, 0x10E0000});
    Run(sym::G2ATrackStarter);
    EXPECT_EQ(Block().target_x.get(), row.target_x);
    EXPECT_EQ(Block().target_y.get(), 0x10E0000);
    EXPECT_EQ(LastAimX(), row.target_x - 10 * kPx);
    EXPECT_TRUE(Runs(sym::G2ATrack));
  }
}

class G2ATrackBuildTest : public G2AMovesTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  G2ATrackBuildTest() : G2AMovesTest(*GetParam()) {}
};

// The tracked x is held between 80 and 160 pixels (vostik's libraries
// store it as it is); without a target the last one is kept.
TEST_P(G2ATrackBuildTest, TrackHoldsTheTargetsXInItsBand) {
  // A search from the end limited to position 0 matches only at the start, so this is a prefix
  // test.
  const bool unclamped = std::string(GetParam()->library).rfind("orvane_vostik", 0) == 0;
  struct Row {
    const char* name;
    bool target;
    int32_t x, stored, stored_unclamped;
  };
  const Row rows[] = {
      {"inside", true, 120 * kPx, 120 * kPx, 120 * kPx},
      {"beyond the right edge", true, 200 * kPx, 160 * kPx, 200 * kPx},
      {"beyond the left edge", true, 50 * kPx, 80 * kPx, 50 * kPx},
      {"no target", false, 0, 130 * kPx, 130 * kPx},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Start(sym::G2ATrackStarter, {0, 0, 100 * kPx});
    Run(sym::G2ATrackStarter);
    // Set after the starter, which stores a target x of its own. In the row without a target this
    // 130 must survive the run unchanged.
    Block().target_x = 130 * kPx;
    has_target_ = row.target;
    target_x_ = row.x;
    Run(sym::G2ATrack);
    EXPECT_EQ(Block().target_x.get(), unclamped ? row.stored_unclamped : row.stored);
  }
}

// The library name becomes the test's name suffix, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(AllLibraries, G2ATrackBuildTest, ::testing::ValuesIn(AllBuilds()),
                         [](const auto& info) { return std::string(info.param->library); });

TEST_F(G2AMovesTest, TrackSpeedsUpTo12AndStopsWithoutEnding) {
  // Unlike the move, tracking has a top speed: 11 + 3 = 14 is cut to 12. On arrival the speed
  // drops to 0 and the state returns to 0, with the routine still in place to follow the target
  // when it moves on.
  const RampRow rows[] = {
      {"speeding up", 0, 50, 20, 0, 2, 5, 0, 8, 2, false},
      {"capped at 12", 0, 50, 20, 0, 2, 11, 0, 12, 2, false},
      {"braking", 1, 50, 20, 0, 2, 5, 1, 2, 2, false},
      {"arrived: state 0 again", 1, 3, 20, 0, 2, 9, 0, 0, 2, true},
  };
  direction_ = 100;
  target_y_ = 0;
  for (const RampRow& row : rows) {
    SCOPED_TRACE(row.name);
    // With the body at 100 pixels the targets lie at 150 and 103, inside the band of 80 to 160, so
    // the clamp changes nothing and the rows hold for clamped and unclamped builds alike.
    target_x_ = (100 + row.distance) * kPx;
    Start(sym::G2ATrackStarter, {0, 0, 0});
    Run(sym::G2ATrackStarter);
    G2AMoveBlock& m = Block();
    m.state = row.state;
    m.half_distance = row.half * kPx;
    m.countdown = row.countdown;
    m.reload = row.reload;
    m.step = kStep;
    W().origin_x = 100 * kPx;
    W().origin_y = 0;
    W().move_param = row.speed;
    Run(sym::G2ATrack);
    EXPECT_EQ(m.state.get(), row.state_after);
    EXPECT_EQ(W().move_param.get(), row.speed_after);
    EXPECT_TRUE(Runs(sym::G2ATrack));
  }
}

// ---- Hover -----------------------------------------------------------------------

TEST_F(G2AMovesTest, HoverStarterAnchorsAndDrawsItsFirstPoint) {
  W().origin_x = 100 * kPx;
  W().origin_y = 50 * kPx;
  W().move_heading = 33;
  Start(sym::G2AHoverStarter, {6});
  Run(sym::G2AHoverStarter);
  uint32_t seed = kSeed;
  // The x offset must be drawn before the y offset, as both come from one seed. A draw of 0 to 48
  // less 24 gives -24 to 24 whole pixels around the anchor, and y gets -12 to 12.
  const int32_t dx = static_cast<int32_t>(G2ADraw(seed, 48)) - 24;
  const int32_t dy = static_cast<int32_t>(G2ADraw(seed, 24)) - 12;
  const G2AMoveBlock& m = Block();
  EXPECT_EQ(m.anchor_x.get(), 100 * kPx);
  EXPECT_EQ(m.anchor_y.get(), 50 * kPx);
  EXPECT_EQ(m.target_x.get(), (100 + dx) * kPx);
  EXPECT_EQ(m.target_y.get(), (50 + dy) * kPx);
  EXPECT_EQ(Seed(), seed);
  EXPECT_EQ(W().move_param.get(), 6);
  EXPECT_EQ(W().move_heading.get(), 33);
  EXPECT_TRUE(Runs(sym::G2AHover));
}

TEST_F(G2AMovesTest, HoverTurnsToItsPointAndDrawsANewOneWithin16Pixels) {
  struct Row {
    const char* name;
    int32_t fixed, point_x;  // the point, pixels right of the body (before the offset)
    int32_t aim_x;
    bool redraws;
  };
  const Row rows[] = {
      {"far, in layer coordinates", 0, 40, 30, false},
      {"near once offset", 0, 26, 16, true},
      {"fixed target ignores the offset", 1, 26, 26, false},
      {"fixed and near", 1, 16, 16, true},
  };
  SetLayerOffset(10 * kPx);
  direction_ = 200;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    W().origin_x = 0;
    W().origin_y = 0;
    W().fixed_target = row.fixed;
    Start(sym::G2AHoverStarter, {0});
    Run(sym::G2AHoverStarter);
    G2AMoveBlock& m = Block();
    // An anchor far from both the body and the point shows that a new point is laid around the
    // anchor, not around where the body is.
    m.anchor_x = 500 * kPx;
    m.anchor_y = 600 * kPx;
    m.target_x = row.point_x * kPx;
    m.target_y = 0;
    W().move_heading = 190;
    // Read after the starter, which has already used two draws; a row that keeps its point must
    // leave this seed as it is.
    uint32_t seed = Seed();
    Run(sym::G2AHover);
    // The aim is taken before any new point is drawn, so even the redrawing rows aim at the old
    // one. The limit is inclusive: 16 pixels redraws, 26 does not.
    EXPECT_EQ(LastAimX(), row.aim_x * kPx);
    EXPECT_EQ(W().move_heading.get(), 194);
    if (row.redraws) {
      const int32_t dx = static_cast<int32_t>(G2ADraw(seed, 48)) - 24;
      const int32_t dy = static_cast<int32_t>(G2ADraw(seed, 24)) - 12;
      EXPECT_EQ(m.target_x.get(), (500 + dx) * kPx);
      EXPECT_EQ(m.target_y.get(), (600 + dy) * kPx);
    } else {
      EXPECT_EQ(m.target_x.get(), row.point_x * kPx);
    }
    EXPECT_EQ(Seed(), seed);
    EXPECT_TRUE(Runs(sym::G2AHover));
  }
}

// ---- Drift -----------------------------------------------------------------------

TEST_F(G2AMovesTest, DriftWaitsForTheImpulseThenLeaves17FramesLater) {
  W().push_count = 4;
  Start(sym::G2ADriftStarter);
  Run(sym::G2ADriftStarter);
  EXPECT_EQ(Block().state.get(), 0);
  EXPECT_EQ(W().move_param.get(), 1);
  EXPECT_EQ(W().move_heading.get(), 256);
  EXPECT_TRUE(Runs(sym::G2ADrift));
  // Frames 1 and 2 still see the impulse (4, then 2); frame 3 starts the
  // count; 17 frames later the body leaves.
  int left_on = 0;
  // The bound ends the loop if the body never leaves; left_on then stays 0 and the check below
  // fails.
  for (int frame = 1; frame <= 30 && left_on == 0; ++frame) {
    Run(sym::G2ADrift);
    if (frame == 3) {
      EXPECT_EQ(Block().state.get(), 1);
    }
    if (W().move_param.get() == 13) left_on = frame;
  }
  // The count starts in frame 3 and runs 17 frames: 3 + 17 = 20.
  EXPECT_EQ(left_on, 20);
  EXPECT_EQ(Block().state.get(), 2);
  // Leaving also gives the body a new impulse. The count falls by 2 in a body frame, so the 46
  // below means it was set to 48.
  EXPECT_EQ(W().push_angle.get(), 256);
  // The body frame ran after the push: it has decayed once.
  EXPECT_EQ(W().push_count.get(), 46);
}

// ---- Without task memory -------------------------------------------------------------

TEST_F(G2AMovesTest, StartersWithoutMemoryWaitAndWorkersLeaveTheBodyInPlace) {
  // A nonzero sine at heading 128 lets speed move the body; with a table of zeros the position
  // check below could not fail.
  SetSine(128, 4096);
  FillTaskMemory();
  for (const CodeSymbol starter :
       {sym::G2AMoveStarter, sym::G2ATrackStarter, sym::G2AHoverStarter, sym::G2ADriftStarter}) {
    SCOPED_TRACE(Addr(starter));
    W().move_param = 0;
    W().move_heading = 128;
    Start(starter, {5, 100 * kPx, 100 * kPx});
    Frame();
    // The starter keeps its place in the record, so it is called again in the next frame and can
    // still start once memory is free.
    EXPECT_TRUE(Runs(starter));
    EXPECT_EQ(W().move_param.get(), 0);
    EXPECT_EQ(W().move_heading.get(), 128);
  }
  for (const CodeSymbol worker : {sym::G2AMove, sym::G2ATrack, sym::G2AHover, sym::G2ADrift}) {
    SCOPED_TRACE(Addr(worker));
    W().move_param = 5;
    W().origin_x = 0;
    // Written directly, because without memory no starter hands over to its worker.
    Record().routine = Addr(worker);
    Frame();
    EXPECT_EQ(W().origin_x.get(), 0);
    EXPECT_EQ(W().move_param.get(), 5);
    // One body frame would have advanced this phase to 6, so 0 shows that the worker skipped the
    // body frame altogether.
    EXPECT_EQ(W().part_blocks[0].poses[0].sway_phase.get(), 0);
    EXPECT_TRUE(Runs(worker));
  }
}

}  // namespace
}  // namespace orvane::module
