/*
 * Tests how a player's pose moves between states and which sprite it shows, by running the
 * module's pose routines on records in guest memory. The fixture builds two artificial part
 * tables, initialises record 0 and gives it a type; tests then write fields of that record and run
 * the routines. Control passes through shared fields: a request names the wanted state, PoseStep
 * moves the state and the frame counters, and GetPoseFrame turns them into a sprite, attribute and
 * offset. Because timers and frames carry over from step to step, the exact number of steps
 * matters in the animation tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/players/player_pose.h"
#include "generated/module/players/player_ship.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module::player_pose_test {
namespace {

// Frame counts and loop starts of the seven parts of the test's tables.
constexpr int8_t kCounts[7] = {3, 4, 4, 4, 4, 16, 2};
// Parts 0 to 2 (idle, right lean, left lean) loop: idle repeats frames 1 and 2, the leans repeat 2
// and 3. The releases, the destruction and the special pose end after their last frame instead.
constexpr int8_t kLoopStarts[7] = {1, 2, 2, 0, 0, 0, 0};
// The release frame each lean frame starts its release at.
constexpr uint8_t kReleaseStarts[4] = {0, 1, 2, 3};

class PoseTest : public ModuleTest {
 protected:
  // InitPose clears the record, so the type has to be set after it. Tests therefore start from an
  // idle state with an idle request and type 0, which uses the first table.
  PoseTest() {
    FillTable(Addr(sym::PoseTableA), false);
    FillTable(Addr(sym::PoseTableB), true);
    for (uint32_t i = 0; i < 4; ++i) Poke<uint8_t>(Addr(sym::PoseReleaseStarts) + i, kReleaseStarts[i]);
    Call(sym::InitPose, 0u, 0x1000u);
    Call<uint32_t>(sym::SetPoseType, Record(), 0u);
  }
  // Part k's frame i shows sprite 100 * k + i (+ 1,000 in the second table),
  // offset (i, -i); the part's attribute is k and its offset (k, 2k).
  void FillTable(uint32_t table, bool second) {
    for (uint32_t k = 0; k < 7; ++k) {
      // A part takes 16 bytes: pointers to its frames and offsets, then the count, the loop start,
      // a 16-bit attribute and a signed x and y offset.
      const uint32_t part = table + 16 * k;
      const uint32_t frames = Alloc(64);
      const uint32_t offsets = Alloc(32);
      // All 16 entries are filled even for shorter parts, so a frame index past the count gives a
      // recognisable sprite number: 1203 can only be frame 3 of part 2 in the second table.
      for (uint32_t i = 0; i < 16; ++i) {
        Poke<uint32_t>(frames + 4 * i, 100 * k + i + (second ? 1000 : 0));
        Poke<int8_t>(offsets + 2 * i, static_cast<int8_t>(i));
        Poke<int8_t>(offsets + 2 * i + 1, static_cast<int8_t>(-static_cast<int>(i)));
      }
      Poke<uint32_t>(part, frames);
      Poke<uint32_t>(part + 4, offsets);
      Poke<int8_t>(part + 8, kCounts[k]);
      Poke<int8_t>(part + 9, kLoopStarts[k]);
      Poke<int16_t>(part + 10, static_cast<int16_t>(k));
      Poke<int8_t>(part + 12, static_cast<int8_t>(k));
      Poke<int8_t>(part + 13, static_cast<int8_t>(2 * k));
    }
  }
  uint32_t Record() { return PoseRecordOf(Guest(), 0); }
  gp<PlayerPose> Pose() { return gp<PlayerPose>(Record()); }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) Call(sym::PoseStep, Record());
  }
  // Timers that don't run out within a test's frames.
  void HoldTimers() {
    Pose()->idle_timer = 100;
    Pose()->lean_timer = 100;
    Pose()->release_timer = 100;
  }
};

// ---- Transitions ------------------------------------------------------------

struct TransitionCase {
  const char* name;
  int32_t requested, state, releasing, lean, release, idle, allow;
  // The wanted release frame comes before the wanted lean frame here, the reverse of the input
  // order above; swapping them in a row would still compile.
  int32_t want_state, want_releasing, want_release, want_lean, want_idle;
};

// Example: an idle request in state 2 at lean frame 2 keeps state 2, sets releasing and starts the
// release at kReleaseStarts[2] = 2. A release in state 3 starts at frame 0 whatever the lean
// frame. States 4 and 5 are entered only with a non-zero allow word.
const TransitionCase kTransitions[] = {
    {"IdleRequestInDestroyedStartsItsRelease", 0, 3, 0, 2, 0, 1, 0, 3, 1, 0, 2, 1},
    {"TiltRequestAfterAnExternalStateGoesToDestroyed", 1, 4, 0, 2, 3, 1, 0, 3, 1, 0, 2, 1},
    {"IdleRequestAtLeanFrameZeroLeavesTheTilt", 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1},
    {"IdleRequestStartsTheReleaseAtTheLeansFrame", 0, 2, 0, 2, 0, 1, 0, 2, 1, 2, 2, 1},
    {"IdleRequestWhileReleasingKeepsTheRelease", 0, 1, 1, 3, 1, 1, 0, 1, 1, 1, 3, 1},
    {"TiltRequestFromIdleTakesTheState", 2, 0, 1, 2, 0, 2, 0, 2, 0, 0, 0, 0},
    {"TiltToTheOtherTilt", 1, 2, 0, 3, 0, 1, 0, 1, 0, 0, 0, 0},
    {"NegativeRequestIsTakenFromAnyState", -1, 5, 1, 3, 0, 2, 0, -1, 0, 0, 0, 0},
    {"DestroyedRequestOverAnExternalStateReleases", 3, 5, 0, 3, 0, 1, 1, 5, 1, 3, 3, 1},
    {"DestroyedRequestWhileReleasingKeepsTheFrame", 3, 4, 1, 3, 1, 1, 1, 4, 1, 1, 3, 1},
    {"DestroyedRequestFromATiltClearsTheIdleFrame", 3, 1, 1, 2, 0, 2, 0, 3, 0, 0, 0, 0},
    {"DestroyedRequestKeepsTheIdleFrameWhenExternalAllowed", 3, 0, 0, 0, 0, 2, 1, 3, 0, 0, 0, 2},
    {"ExternalRequestRefusedWithoutTheAllowWord", 4, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 2},
    {"ExternalRequestTakenWithTheAllowWord", 5, 1, 1, 2, 0, 2, 1, 5, 0, 0, 0, 2},
};

class PoseTransitionTest : public PoseTest, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(PoseTransitionTest, OneStepMovesThePoseByTheRequest) {
  const TransitionCase& t = GetParam();
  // With the timers held, no animation frame advances during the step, so any change comes from
  // the transition alone.
  HoldTimers();
  Pose()->requested = t.requested;
  Pose()->state = t.state;
  Pose()->releasing = t.releasing;
  Pose()->lean_frame = t.lean;
  Pose()->release_frame = t.release;
  Pose()->idle_frame = t.idle;
  Pose()->allow_external = t.allow;

  Step();

  EXPECT_EQ(Pose()->state.get(), t.want_state);
  EXPECT_EQ(Pose()->releasing.get(), t.want_releasing);
  EXPECT_EQ(Pose()->release_frame.get(), t.want_release);
  EXPECT_EQ(Pose()->lean_frame.get(), t.want_lean);
  EXPECT_EQ(Pose()->idle_frame.get(), t.want_idle);
  // The request survives the step even when it is refused, as in the row that asks for state 4
  // without the allow word.
  EXPECT_EQ(Pose()->requested.get(), t.requested);
}

INSTANTIATE_TEST_SUITE_P(Rows, PoseTransitionTest, ::testing::ValuesIn(kTransitions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PoseTest, AnIdleRequestOutOfATiltResetsTheIdleTimer) {
  HoldTimers();
  // The request is still idle from InitPose and the lean frame is 0, so the state itself stays in
  // the tilt; the idle timer is restarted all the same.
  Pose()->state = kPoseTiltRight;
  Step();
  EXPECT_EQ(Pose()->idle_timer.get(), 0);
  EXPECT_EQ(Pose()->idle_reload.get(), 1);
}

// ---- Animation --------------------------------------------------------------

TEST_F(PoseTest, TheIdleLoopReturnsToItsLoopStart) {
  Pose()->idle_reload = 0;
  std::vector<int32_t> frames;
  for (int i = 0; i < 5; ++i) {
    Step();
    frames.push_back(Pose()->idle_frame);
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{1, 2, 1, 2, 1}));
}

TEST_F(PoseTest, TheLeanLoopsAndTheReleaseEndsInIdle) {
  Pose()->requested = kPoseTiltLeft;
  Pose()->state = kPoseTiltLeft;
  Pose()->lean_reload = 0;
  std::vector<int32_t> frames;
  for (int i = 0; i < 5; ++i) {
    Step();
    frames.push_back(Pose()->lean_frame);
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{1, 2, 3, 2, 3}));

  Pose()->requested = kPoseIdle;
  // The lean goes from frame 3 back to its loop start 2 first, which is why the release begins at
  // 2 and not at 3.
  Step();  // the lean advances, then the release starts at its frame
  EXPECT_EQ(Pose()->releasing.get(), 1);
  EXPECT_EQ(Pose()->release_frame.get(), 2);
  // A zero reload advances the release on every step: 2, then 3, then past the count of 4, which
  // hands over to idle and clears the release and lean frames.
  Pose()->release_reload = 0;
  Step();
  EXPECT_EQ(Pose()->release_frame.get(), 3);
  EXPECT_EQ(Pose()->state.get(), kPoseTiltLeft);
  Step();
  EXPECT_EQ(Pose()->state.get(), kPoseIdle);
  EXPECT_EQ(Pose()->releasing.get(), 0);
  EXPECT_EQ(Pose()->release_frame.get(), 0);
  EXPECT_EQ(Pose()->lean_frame.get(), 0);
}

TEST_F(PoseTest, TheDestructionRunsSixteenFramesOfThreeThenCallsItsEndAndMovesToDestroyed) {
  std::vector<uint32_t> ends;
  const uint32_t end = NewRoutine([&](PPCContext& ctx, uint8_t*) {
    ends.push_back(static_cast<uint32_t>(ctx.r3));
    ends.push_back(static_cast<uint32_t>(ctx.r4));
    EXPECT_EQ(Pose()->destruction.get(), 1) << "the end runs before the record is reset";
  });
  { GuestContext g = Guest(); StartPoseDestruction(g, Pose(), 0x2468); }
  Pose()->end_routine = end;
  // Set after the start on purpose: the steps must force the request back to destruction.
  Pose()->requested = kPoseTiltRight;
  Pose()->lean_frame = 2;
  Pose()->allow_external = 1;

  // One step short of 16 * 3 = 48, so the last frame is still held and nothing has been called.
  Step(47);
  EXPECT_TRUE(ends.empty());
  EXPECT_EQ(Pose()->state.get(), kPoseDestruction);
  EXPECT_EQ(Pose()->requested.get(), kPoseDestruction);
  EXPECT_EQ(Pose()->destruction_frame.get(), 15);
  EXPECT_EQ(Call<uint32_t>(sym::RequestPoseState, Record(), 1u), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::StartPoseSpecial, Record()), 0u);
  EXPECT_EQ(Pose()->special.get(), 0);

  // Step 48 calls the routine with the record and the start argument, then resets the record. The
  // state only leaves destruction on the following step, and the frame stays at 15.
  Step();
  EXPECT_EQ(ends, (std::vector<uint32_t>{Record(), 0x2468}));
  EXPECT_EQ(Pose()->destruction.get(), 0);
  EXPECT_EQ(Pose()->destruction_frame.get(), 15);
  EXPECT_EQ(Pose()->idle_timer.get(), 0);
  EXPECT_EQ(Pose()->idle_reload.get(), 1);
  EXPECT_EQ(Pose()->requested.get(), kPoseIdle);
  EXPECT_EQ(Pose()->lean_frame.get(), 0);
  EXPECT_EQ(Pose()->allow_external.get(), 0);
  EXPECT_EQ(Pose()->state.get(), kPoseDestruction);

  Step();
  EXPECT_EQ(Pose()->state.get(), kPoseDestroyed);
  EXPECT_EQ(ends.size(), 2u);
}

TEST_F(PoseTest, TheDestructionEndsWithoutACallWhenNoRoutineIsSet) {
  { GuestContext g = Guest(); StartPoseDestruction(g, Pose(), 0); }
  // Zero means no routine; the destruction must still finish after the same 48 steps.
  Pose()->end_routine = 0;
  Step(48);
  EXPECT_EQ(Pose()->destruction.get(), 0);
}

TEST_F(PoseTest, TheSpecialPoseRunsItsFramesThenHandsOverToIdle) {
  EXPECT_EQ(Call<uint32_t>(sym::StartPoseSpecial, Record()), 1u);
  EXPECT_EQ(Call<uint32_t>(sym::StartPoseSpecial, Record()), 0u) << "refused while it runs";
  // A tilt is set up as both state and request to show that the running special pose overrides
  // them and clears the lean when it ends.
  Pose()->state = kPoseTiltRight;
  Pose()->requested = kPoseTiltRight;
  Pose()->lean_frame = 3;

  Step();  // the timer runs from 1 to 0
  EXPECT_EQ(Pose()->state.get(), kPoseSpecial);
  EXPECT_EQ(Pose()->special_frame.get(), 0);
  Step(2);
  EXPECT_EQ(Pose()->special_frame.get(), 1);
  EXPECT_EQ(Pose()->special.get(), 1);
  Step(2);
  EXPECT_EQ(Pose()->special.get(), 0);
  EXPECT_EQ(Pose()->special_frame.get(), 0);
  EXPECT_EQ(Pose()->state.get(), kPoseIdle);
  EXPECT_EQ(Pose()->requested.get(), kPoseIdle);
  EXPECT_EQ(Pose()->lean_frame.get(), 0);
  EXPECT_EQ(Pose()->idle_reload.get(), 1);
  EXPECT_EQ(Pose()->idle_frame.get(), 1) << "the idle step runs in the same frame";
}

// ---- Frames -----------------------------------------------------------------

struct FrameCase {
  const char* name;
  int32_t state, releasing;
  uint32_t part, index;
};
// The releasing flag moves a tilt from its lean part to its release part: state 1 from part 1 to
// 3, state 2 from part 2 to 4.
const FrameCase kFrames[] = {
    {"Idle", 0, 0, 0, 2},        {"LeanRight", 1, 0, 1, 3},  {"ReleaseRight", 1, 1, 3, 1},
    {"LeanLeft", 2, 0, 2, 3},    {"ReleaseLeft", 2, 1, 4, 1}, {"Destruction", 6, 0, 5, 5},
    {"Special", 7, 0, 6, 1},
};

class PoseFrameTest : public PoseTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(PoseFrameTest, TheStateChoosesThePartAndItsFrame) {
  const FrameCase& f = GetParam();
  // Type 3 selects the second table, hence the 1000 in the expected sprite.
  Call<uint32_t>(sym::SetPoseType, Record(), 3u);
  Pose()->state = f.state;
  Pose()->releasing = f.releasing;
  Pose()->idle_frame = 2;
  Pose()->lean_frame = 3;
  Pose()->release_frame = 1;
  Pose()->destruction_frame = 5;
  Pose()->special_frame = 1;
  const uint32_t out = Alloc(20);
  Poke<uint32_t>(out + 8, 0xDEAD);

  EXPECT_EQ(Call<uint32_t>(sym::GetPoseFrame, Record(), out), 1u);

  EXPECT_EQ(Peek<uint32_t>(out), 1000 + 100 * f.part + f.index);
  EXPECT_EQ(Peek<int32_t>(out + 4), static_cast<int32_t>(f.part));
  EXPECT_EQ(Peek<uint32_t>(out + 8), 0xDEADu);
  // Offsets are the part's plus the frame's, in 16.16 fixed point. For the destruction row, x is 5
  // + 5 = 10 and y is 10 - 5 = 5, each times 65536.
  EXPECT_EQ(Peek<int32_t>(out + 12), static_cast<int32_t>(f.part + f.index) << 16);
  // This sum can be negative (idle gives 0 - 2), so it is multiplied rather than shifted.
  EXPECT_EQ(Peek<int32_t>(out + 16), (2 * static_cast<int32_t>(f.part) - static_cast<int32_t>(f.index)) * 65536);
}

INSTANTIATE_TEST_SUITE_P(States, PoseFrameTest, ::testing::ValuesIn(kFrames),
                         [](const auto& info) { return std::string(info.param.name); });

// States 3 to 5 still answer 1, so a caller can't tell from the result that nothing was written.
TEST_F(PoseTest, TheHeldStatesLeaveTheFrameBlockAlone) {
  for (int32_t state : {3, 4, 5}) {
    Pose()->state = state;
    const uint32_t out = Alloc(20);
    for (uint32_t at = 0; at < 20; at += 4) Poke<uint32_t>(out + at, 0x5A5A5A5A);
    EXPECT_EQ(Call<uint32_t>(sym::GetPoseFrame, Record(), out), 1u);
    for (uint32_t at = 0; at < 20; at += 4) EXPECT_EQ(Peek<uint32_t>(out + at), 0x5A5A5A5Au) << state;
  }
}

// ---- Accessors --------------------------------------------------------------

TEST_F(PoseTest, InitPoseClearsTheRecordAndSetsItsOwnerAndTimers) {
  const uint32_t record = PoseRecordOf(Guest(), 1);
  // Filling with ones first shows that InitPose writes every word and doesn't rely on zeroed
  // memory.
  for (uint32_t at = 0; at < kPlayerPoseSize; at += 4) Poke<uint32_t>(record + at, 0xFFFFFFFF);
  Call(sym::InitPose, 1u, 0xABCDu);
  EXPECT_EQ(Call<uint32_t>(sym::GetPoseRecord, 1u), record);
  EXPECT_EQ(record - Call<uint32_t>(sym::GetPoseRecord, 0u), kPlayerPoseSize);
  for (uint32_t at = 0; at < kPlayerPoseSize; at += 4) {
    uint32_t want = 0;
    if (at == 0) want = 0xABCD;
    if (at == 36 || at == 52 || at == 64 || at == 76) want = 1;
    EXPECT_EQ(Peek<uint32_t>(record + at), want) << "+" << at;
  }
}

TEST_F(PoseTest, ThePoseTypeChoosesItsTableAndTypesOutsideZeroToThreeChangeNothing) {
  for (uint32_t type = 0; type < 4; ++type) {
    EXPECT_EQ(Call<uint32_t>(sym::SetPoseType, Record(), type), 1u);
    const uint32_t table = Addr(type < 2 ? sym::PoseTableA : sym::PoseTableB);
    EXPECT_EQ(Pose()->table.get(), table);
    EXPECT_EQ(Pose()->type.get(), static_cast<int32_t>(type));
    EXPECT_EQ(Call<uint32_t>(sym::GetPoseTable, Record()), table);
  }
  // The answer is 1 even for a rejected type; the record keeps type 3 from the loop above.
  for (int32_t type : {4, -1, 0x7FFFFFFF}) {
    EXPECT_EQ(Call<uint32_t>(sym::SetPoseType, Record(), type), 1u);
    EXPECT_EQ(Pose()->type.get(), 3);
    EXPECT_EQ(Pose()->table.get(), Addr(sym::PoseTableB));
  }
  // Writing the field directly bypasses the range check. The stored table is still set, yet the
  // answer is 0, so the lookup goes by the type.
  Pose()->type = 9;
  EXPECT_EQ(Call<uint32_t>(sym::GetPoseTable, Record()), 0u);
}

TEST_F(PoseTest, RequestsAreRefusedWhileTheRequestedStateIsDestruction) {
  EXPECT_EQ(Call<uint32_t>(sym::RequestPoseState, Record(), 2u), 1u);
  EXPECT_EQ(Pose()->requested.get(), 2);
  // The state is still idle here: the refusal depends on the requested field alone.
  Pose()->requested = kPoseDestruction;
  EXPECT_EQ(Call<uint32_t>(sym::RequestPoseState, Record(), 2u), 0u);
  EXPECT_EQ(Pose()->requested.get(), kPoseDestruction);
}

TEST_F(PoseTest, TheCallbackIsTheRoutineThatAnswersOne) {
  // The value passed is kept only as the end routine's argument; the routine itself is a fixed
  // one.
  EXPECT_EQ(Call<uint32_t>(sym::SetPoseCallback, Record(), 0x4444u), 1u);
  EXPECT_EQ(Pose()->end_argument.get(), 0x4444u);
  EXPECT_EQ(Pose()->end_routine.get(), Addr(sym::PoseEndReturnOne));
  EXPECT_EQ(Call<uint32_t>(sym::PoseEndReturnOne), 1u);
}

}  // namespace
}  // namespace orvane::module::player_pose_test
