// The four-phase attack cycle: each phase's timeline as the frames of the
// tasks it starts, its parameter words, the waits for the resting body and
// for running shot tasks, the hand-overs, a starter without task memory,
// and the libraries that have no such cycle.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "generated/module/tests/phase_cycle_fixture.h"

namespace orvane::module {
namespace {

using Frames = std::vector<int>;

class AttackPhaseCycleTest : public PhaseCycleTest {
 protected:
  explicit AttackPhaseCycleTest(const BuildDescriptor& build = kSelaRuzareraBuild) : PhaseCycleTest(build) {
    // The move records its target and holds the mover in both routine
    // words until the body arrives.
    RegisterRoutine(ThisImage(), sym::InitMainTaskRecord, [this](PPCContext& ctx, uint8_t*) {
      moves_.push_back({frame_, static_cast<uint32_t>(ctx.r4), Block(static_cast<uint32_t>(ctx.r5), 3)});
      Manager()->main.routine = static_cast<uint32_t>(ctx.r4);
      Manager()->main.initial = static_cast<uint32_t>(ctx.r4);
    });
    RegisterRoutine(ThisImage(), sym::MarkTask30);
    // The body's movers stand still: the tests say when the body rests.
    for (CodeSymbol mover : {sym::StartMainTaskMoveToB, sym::StartMainTaskMoveToC, sym::MainTaskHoverAtPoint}) {
      RegisterRoutine(ThisImage(), mover);
    }
    RegisterRoutine(ThisImage(), sym::StartObjectMotion, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = aims_.empty() ? 0 : aims_.front();
      if (!aims_.empty()) aims_.pop_front();
    });
    Poke<int32_t>(work_ + 8, 0x500000);
    Poke<int32_t>(work_ + 12, 0x900000);
  }

  // The body comes to rest at its hovering routine.
  void Rest() {
    Manager()->main.routine = Addr(sym::MainTaskHoverAtPoint);
    Manager()->main.initial = Addr(sym::MainTaskHoverAtPoint);
  }
  Frames FramesOf(CodeSymbol routine) {
    Frames out;
    for (const Started& s : TasksOf(routine)) out.push_back(s.frame);
    return out;
  }
  std::vector<std::vector<uint32_t>> WordsOf(CodeSymbol routine, size_t n) {
    std::vector<std::vector<uint32_t>> out;
    for (const Started& s : TasksOf(routine)) out.emplace_back(s.words.begin(), s.words.begin() + n);
    return out;
  }
  // The frame on which a new task of `starter` first runs in the pool.
  // (its starter, or the worker it has switched to already).
  int RunUntilStarted(CodeSymbol starter, int limit = 3000) {
    const uint32_t at = Addr(starter);
    const CodeSymbol worker = at == Addr(sym::StartAttackPhaseA)   ? sym::AttackPhaseA
                              : at == Addr(sym::StartAttackPhaseB) ? sym::AttackPhaseB
                              : at == Addr(sym::StartAttackPhaseC) ? sym::AttackPhaseC
                                                                   : sym::AttackPhaseD;
    return RunUntil([&] { return Pool5Has(starter) || Pool5Has(worker); }, limit);
  }
  bool Pool5Has(CodeSymbol routine) {
    for (uint32_t r : Pool5Routines()) {
      if (r == Addr(routine)) return true;
    }
    return false;
  }
  int32_t WorkWord(uint32_t offset) { return Peek<int32_t>(work_ + offset); }

  std::deque<uint32_t> aims_;
};

// Phase A: the opening object and sound once the body rests, the open
// sequence 65 frames later with the wandering begun, the stream, six shots
// ever closer together, the close sequence with the stream told to stop,
// and the hand-over with the pass counted.
TEST_F(AttackPhaseCycleTest, PhaseATimeline) {
  Poke<int32_t>(work_ + 1680, 4);
  Poke<int32_t>(work_ + 1684, 7);
  StartCycle(sym::StartAttackPhaseA);
  const uint32_t seed = Seed();
  Frame();
  ASSERT_EQ(moves_.size(), 1u);
  EXPECT_EQ(moves_[0].words, (std::vector<uint32_t>{4, 0x780000, 0x1040000}));
  EXPECT_EQ(WorkWord(1684), 0);
  EXPECT_EQ(WorkWord(16), 6);
  EXPECT_EQ(WorkWord(20), 0);
  const int32_t side = (SeedAfter(seed, 1) >> 16 & 1) ? -1 : 1;
  EXPECT_EQ(BlockOf<be<int32_t>>(sym::AttackPhaseA)[2].get(), side);

  // The first state waits for the body to rest.
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_TRUE(objects_.empty());
  Rest();
  Frame();  // frame 12
  ASSERT_EQ(objects_.size(), 1u);
  EXPECT_EQ(objects_[0].frame, 12);
  EXPECT_EQ(objects_[0].routine, 246u);
  EXPECT_EQ(objects_[0].words[0], 0x500000u);
  EXPECT_EQ(objects_[0].words[1], 0x800000u);
  EXPECT_EQ(objects_[0].words[2 + 3], owner_);
  EXPECT_EQ(ArgumentsOf(sym::PushSoundCommand, 4), (std::vector<std::vector<uint32_t>>{{6, 215, 125, 254}}));

  // The wandering starts on the frame the state-10 timer runs out; its
  // first point is drawn on the next, before the open sequence starts.
  RunUntil([&] { return frame_ == 76; });
  EXPECT_EQ(moves_.size(), 1u);
  EXPECT_EQ(BlockOf<be<int32_t>>(sym::AttackPhaseA)[0].get(), 1);
  const uint32_t before = Seed();
  GuestContext c = Guest();
  const uint32_t s = c.Call<uint32_t>(sym::RandomInt, 1u), u = c.Call<uint32_t>(sym::RandomInt, 6u),
                 v = c.Call<uint32_t>(sym::RandomInt, 4u), wait = c.Call<uint32_t>(sym::RandomInt, 16u);
  SetWord(sym::RandomSeed, before);
  Frame();  // 77
  ASSERT_EQ(moves_.size(), 2u);
  EXPECT_EQ(moves_[1].words, (std::vector<uint32_t>{s + 2, static_cast<uint32_t>((15 + side * static_cast<int32_t>(u + 3)) * 0x80000),
                                                    (v + 28) * 0x80000}));
  EXPECT_EQ(BlockOf<be<int32_t>>(sym::AttackPhaseA)[1].get(), static_cast<int32_t>(wait));
  EXPECT_EQ(BlockOf<be<int32_t>>(sym::AttackPhaseA)[2].get(), -side);

  EXPECT_EQ(RunUntilStarted(sym::StartAttackPhaseB), 958);
  EXPECT_EQ(FramesOf(sym::StartOpenSequence), (Frames{77}));
  EXPECT_EQ(FramesOf(sym::StartPhaseAStream), (Frames{142}));
  EXPECT_EQ(FramesOf(sym::StartPhaseAShot), (Frames{335, 464, 577, 674, 755, 828}));
  EXPECT_EQ(FramesOf(sym::StartCloseSequence), (Frames{893}));
  EXPECT_EQ(CallsOf(sym::MarkTask30).size(), 1u);
  EXPECT_EQ(CallsOf(sym::MarkTask30)[0].r[1], TasksOf(sym::StartPhaseAStream)[0].handle);
  EXPECT_EQ(WorkWord(1680), 5);
  EXPECT_EQ(WorkWord(1684), 0);
  EXPECT_FALSE(Pool5Has(sym::AttackPhaseA));
}

// The closing flag is up from the close step until the hand-over.
TEST_F(AttackPhaseCycleTest, PhaseAClosingFlagSpansTheCloseStep) {
  StartCycle(sym::StartAttackPhaseA);
  Frame();
  Rest();
  RunUntil([&] { return !TasksOf(sym::StartCloseSequence).empty(); });
  EXPECT_EQ(WorkWord(1684), 1);
  Frame();
  EXPECT_EQ(WorkWord(1684), 1);
}

// A shot task still running holds the next shot's countdown.
TEST_F(AttackPhaseCycleTest, PhaseAWaitsForTheRunningShot) {
  StartCycle(sym::StartAttackPhaseA);
  Frame();
  Rest();
  RunUntil([&] { return !TasksOf(sym::StartPhaseAShot).empty(); });
  running_.insert(TasksOf(sym::StartPhaseAShot)[0].handle);
  for (int i = 0; i < 300; ++i) Frame();
  EXPECT_EQ(TasksOf(sym::StartPhaseAShot).size(), 1u);
  running_.clear();
  const int ended = frame_;
  RunUntil([&] { return TasksOf(sym::StartPhaseAShot).size() == 2; });
  EXPECT_EQ(TasksOf(sym::StartPhaseAShot)[1].frame - ended, 129);
}

// Phase B: a 96-frame wait, the open sequence, six volleys of two side
// shots (sides from the seed's bit, counts rising to 11), the finale, the
// hand-over once the finale has ended.
TEST_F(AttackPhaseCycleTest, PhaseBTimeline) {
  StartCycle(sym::StartAttackPhaseB);
  const uint32_t seed = Seed();
  Frame();
  ASSERT_EQ(moves_.size(), 1u);
  EXPECT_EQ(moves_[0].words, (std::vector<uint32_t>{4, 0x780000, 0xFA0000}));
  EXPECT_EQ(WorkWord(16), 6);
  const uint32_t first = SeedAfter(seed, 1) >> 16 & 1;
  RunUntil([&] { return TasksOf(sym::StartPhaseBFinale).size() == 1; });
  EXPECT_EQ(FramesOf(sym::StartOpenSequence), (Frames{98}));
  EXPECT_EQ(FramesOf(sym::StartPhaseBSideShot),
            (Frames{163, 163, 292, 292, 405, 405, 502, 502, 583, 583, 664, 664}));
  std::vector<std::vector<uint32_t>> words;
  for (uint32_t count : {6u, 8u, 10u, 11u, 11u, 11u}) {
    words.push_back({first, count});
    words.push_back({1 - first, count});
  }
  EXPECT_EQ(WordsOf(sym::StartPhaseBSideShot, 2), words);
  EXPECT_EQ(FramesOf(sym::StartPhaseBFinale), (Frames{889}));
  EXPECT_LE(TasksOf(sym::StartPhaseBFinale)[0].words[0], 1u);
  // The finale holds the hand-over while it runs.
  running_.insert(TasksOf(sym::StartPhaseBFinale)[0].handle);
  for (int i = 0; i < 100; ++i) Frame();
  EXPECT_FALSE(Pool5Has(sym::StartAttackPhaseC));
  running_.clear();
  const int ended = frame_;
  EXPECT_EQ(RunUntilStarted(sym::StartAttackPhaseC) - ended, 65);
}

// Phase B wanders whenever the body rests, between 72.0 and 168.0.
TEST_F(AttackPhaseCycleTest, PhaseBWandersWheneverTheBodyRests) {
  StartCycle(sym::StartAttackPhaseB);
  Frame();
  Rest();
  const uint32_t before = Seed();
  GuestContext c = Guest();
  const uint32_t h = c.Call<uint32_t>(sym::RandomInt, 12u), u = c.Call<uint32_t>(sym::RandomInt, 2u);
  SetWord(sym::RandomSeed, before);
  Frame();
  ASSERT_EQ(moves_.size(), 2u);
  EXPECT_EQ(moves_[1].words, (std::vector<uint32_t>{3, (h + 9) * 0x80000, u * 0x80000 + 0xF20000}));
}

// Phase C: the move restarted even while one runs, the open sequence with
// its sound once the body rests, a burst of 4 shots 65 frames apart and one
// of 8 shots 53 frames apart, each turned at most 8 units toward the aim.
TEST_F(AttackPhaseCycleTest, PhaseCTimeline) {
  Manager()->main.initial = Addr(sym::StartMainTaskMoveToB);
  StartCycle(sym::StartAttackPhaseC);
  Frame();
  ASSERT_EQ(moves_.size(), 1u);
  EXPECT_EQ(moves_[0].words, (std::vector<uint32_t>{4, 0x780000, 0x1180000}));
  Rest();
  aims_ = {100, 120, 130, 131, 300, 290, 290, 290, 290, 290, 290, 290};
  RunUntilStarted(sym::StartAttackPhaseD);
  EXPECT_EQ(frame_, 1054);
  EXPECT_EQ(FramesOf(sym::StartOpenSequence), (Frames{2}));
  EXPECT_EQ(CallsOf(sym::PushSoundCommand).size(), 1u);
  EXPECT_EQ(FramesOf(sym::StartPhaseCAimedShot),
            (Frames{68, 133, 198, 263, 457, 510, 563, 616, 669, 722, 775, 828}));
  EXPECT_EQ(WordsOf(sym::StartPhaseCAimedShot, 1),
            (std::vector<std::vector<uint32_t>>{{100}, {108}, {116}, {124}, {300}, {292}, {290}, {290},
                                                 {290}, {290}, {290}, {290}}));
  EXPECT_EQ(FramesOf(sym::StartCloseSequence), (Frames{925}));
  const auto aim = ArgumentsOf(sym::StartObjectMotion, 3);
  ASSERT_FALSE(aim.empty());
  EXPECT_EQ(aim[0], (std::vector<uint32_t>{owner_, 0x500000, 0x800000}));
}

// Phase D: the open sequence once the body rests, the two streams, three
// shots (words 2, 3, 4), the streams told to stop with the close sequence,
// the hand-over back to phase A.
TEST_F(AttackPhaseCycleTest, PhaseDTimeline) {
  StartCycle(sym::StartAttackPhaseD);
  Frame();
  ASSERT_EQ(moves_.size(), 1u);
  EXPECT_EQ(moves_[0].words, (std::vector<uint32_t>{4, 0x780000, 0xFA0000}));
  Rest();
  EXPECT_EQ(RunUntilStarted(sym::StartAttackPhaseA), 777);
  EXPECT_EQ(FramesOf(sym::StartOpenSequence), (Frames{2}));
  EXPECT_EQ(FramesOf(sym::StartPhaseDStreamA), (Frames{67}));
  EXPECT_EQ(FramesOf(sym::StartPhaseDStreamB), (Frames{132}));
  EXPECT_EQ(FramesOf(sym::StartPhaseDShot), (Frames{325, 454, 583}));
  EXPECT_EQ(WordsOf(sym::StartPhaseDShot, 1), (std::vector<std::vector<uint32_t>>{{2}, {3}, {4}}));
  EXPECT_EQ(FramesOf(sym::StartCloseSequence), (Frames{584}));
  const auto marks = ArgumentsOf(sym::MarkTask30, 2);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0][1], TasksOf(sym::StartPhaseDStreamA)[0].handle);
  EXPECT_EQ(marks[1][1], TasksOf(sym::StartPhaseDStreamB)[0].handle);
}

// With the 30-pool full every shot start gives handle 0, which counts as
// ended: the shots still count down and the phase goes on.
TEST_F(AttackPhaseCycleTest, AFullShotPoolStillCountsTheShots) {
  RegisterRoutine(ThisImage(), sym::StartTask30, [this](PPCContext& ctx, uint8_t*) {
    tasks_.push_back({frame_, static_cast<uint32_t>(ctx.r4), Block(static_cast<uint32_t>(ctx.r5), 4), 0});
    ctx.r3 = 0;
  });
  StartCycle(sym::StartAttackPhaseD);
  Frame();
  Rest();
  EXPECT_EQ(RunUntilStarted(sym::StartAttackPhaseA), 777);
  EXPECT_EQ(FramesOf(sym::StartPhaseDShot), (Frames{325, 454, 583}));
}

// A starter without task memory writes nothing, starts nothing and ends
// its task.
TEST_F(AttackPhaseCycleTest, AStarterWithoutTaskMemoryEndsItsTask) {
  for (CodeSymbol starter :
       {sym::StartAttackPhaseA, sym::StartAttackPhaseB, sym::StartAttackPhaseC, sym::StartAttackPhaseD}) {
    SCOPED_TRACE(Addr(starter));
    RegisterRoutine(ThisImage(), sym::AllocTaskMemory5, [&](PPCContext& ctx, uint8_t* base) {
      if (ctx.r5 != 0) {
        ctx.r3 = 0;
        return;
      }
      ThisImage().RoutineOf(sym::AllocTaskMemory5)(ctx, base);
    });
    const uint32_t seed = Seed();
    moves_.clear();
    Poke<int32_t>(work_ + 16, 99);
    StartCycle(starter);
    Frame();
    EXPECT_TRUE(moves_.empty());
    EXPECT_TRUE(tasks_.empty());
    EXPECT_EQ(Seed(), seed);
    EXPECT_EQ(WorkWord(16), 99);
    EXPECT_TRUE(Pool5Routines().empty());
    UseModuleRoutine(sym::AllocTaskMemory5);
  }
}

// The third character's libraries have no such cycle; the others run it.
class AttackPhaseCycleLibraryTest : public AttackPhaseCycleTest,
                                    public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  AttackPhaseCycleLibraryTest() : AttackPhaseCycleTest(*GetParam()) {}
};

TEST_P(AttackPhaseCycleLibraryTest, RegistersTheCycleUnlessTheLibraryHasNone) {
  const bool none = GetParam()->no_attack_phase_cycle;
  EXPECT_EQ(none, std::string(GetParam()->library).find("ambrel") != std::string::npos);
  for (CodeSymbol routine : {sym::StartAttackPhaseA, sym::AttackPhaseA, sym::StartAttackPhaseB, sym::AttackPhaseB,
                             sym::StartAttackPhaseC, sym::AttackPhaseC, sym::StartAttackPhaseD, sym::AttackPhaseD}) {
    EXPECT_EQ(ThisImage().RoutineOf(routine) == nullptr, none);
  }
  if (none) return;
  StartCycle(sym::StartAttackPhaseD);
  Frame();
  Rest();
  EXPECT_EQ(RunUntilStarted(sym::StartAttackPhaseA), 777);
}

INSTANTIATE_TEST_SUITE_P(Libraries, AttackPhaseCycleLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
