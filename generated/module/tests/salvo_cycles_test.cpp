// The salvo cycle's three phases and the move-and-fire cycle's two legs on
// the module's task tick: the tasks they start, frame by frame, with probe
// tasks that end after a set number of frames.

#include <map>
#include <vector>

#include "generated/module/tests/phase_cycle_fixture.h"

namespace orvane::module {
namespace {

class CycleTest : public PhaseCycleTest {
 protected:
  static constexpr uint32_t kSeed = 0x13579BDF;
  static constexpr uint32_t kPartManager = 0x00ABC000;

  // A start seen on a frame: the routine and the first words it was given.
  struct Event {
    int frame;
    uint32_t routine;
    std::vector<uint32_t> words;
    bool operator==(const Event&) const = default;
  };

  explicit CycleTest(const BuildDescriptor& build = kSelaRuzareraBuild) : PhaseCycleTest(build) {
    Poke<uint32_t>(work_ + 24, kPartManager);
    SetWord(sym::RandomSeed, kSeed);
    RegisterRoutine(ThisImage(), sym::HasRunningTask20, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = running_.count(static_cast<uint32_t>(ctx.r4)) ? 1 : 0;
    });
    RegisterRoutine(ThisImage(), sym::MarkTask30, [this](PPCContext& ctx, uint8_t*) {
      signals_.push_back({frame_, static_cast<uint32_t>(ctx.r3), {static_cast<uint32_t>(ctx.r4)}});
      ctx.r3 = running_.count(static_cast<uint32_t>(ctx.r4)) ? 1 : 0;
    });
    // The legs' main tasks: movers that stay on their way.
    for (CodeSymbol s : {sym::QuadPartBodyMove, sym::StartMainTaskMoveToA}) RegisterRoutine(ThisImage(), s);
    SoilStack();
  }

  // The started tasks of `routine` run for `frames` frames after the one
  // that started them (0: they have ended by the next frame).
  void Lifetime(CodeSymbol routine, int frames) { lifetimes_[Addr(routine)] = frames; }
  // A 5-pool probe at a phase starter: logs the frame of each new task's
  // first run and ends that task.
  void Probe(CodeSymbol starter) {
    RegisterRoutine(ThisImage(), starter, [this, starter](PPCContext& ctx, uint8_t*) {
      probes_.push_back({frame_, Addr(starter), {}});
      GuestContext c = Guest();
      c.Call<uint32_t>(sym::KillTask5, static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5));
      ctx.r3 = 1;
    });
  }
  void Tick() {
    Frame();
    for (auto it = left_.begin(); it != left_.end();) {
      if (--it->second > 0) {
        ++it;
        continue;
      }
      running_.erase(it->first);
      it = left_.erase(it);
    }
    for (; seen_ < tasks_.size(); ++seen_) {
      const auto life = lifetimes_.find(tasks_[seen_].routine);
      if (life == lifetimes_.end() || life->second <= 0) continue;
      running_.insert(tasks_[seen_].handle);
      left_[tasks_[seen_].handle] = life->second;
    }
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) Tick();
  }
  // Ticks until a probe has logged a start (at most `limit` frames); its frame.
  int UntilProbe(int limit = 2000) {
    for (int i = 0; i < limit && probes_.empty(); ++i) Tick();
    return probes_.empty() ? -1 : probes_[0].frame;
  }
  // The starts of the given routines, in order, with `words` words each.
  std::vector<Event> Events(std::initializer_list<CodeSymbol> routines, uint32_t words = 4) {
    std::vector<Event> out;
    for (const Started& s : tasks_) {
      for (CodeSymbol r : routines) {
        if (s.routine != Addr(r)) continue;
        out.push_back({s.frame, s.routine, std::vector<uint32_t>(s.words.begin(), s.words.begin() + words)});
      }
    }
    return out;
  }
  Event At(int frame, CodeSymbol routine, std::vector<uint32_t> words = {0, 0, 0, 0}) {
    return {frame, Addr(routine), words};
  }
  // The managers the starts of `routine` went to.
  std::vector<uint32_t> ManagersOf(CodeSymbol routine) {
    std::vector<uint32_t> out;
    for (const auto& call : CallsOf(sym::StartTask20)) {
      if (call.r[1] == Addr(routine)) out.push_back(static_cast<uint32_t>(call.r[0]));
    }
    return out;
  }
  bool InPool5(CodeSymbol routine) {
    for (uint32_t r : Pool5Routines()) {
      if (r == Addr(routine)) return true;
    }
    return false;
  }
  // Takes every unit of task memory with a task of its own; its handle.
  uint32_t FillTaskMemory() {
    const uint32_t hog = Call<uint32_t>(sym::StartTask5, manager_, Addr(sym::GuestReturnOne), 0u);
    EXPECT_NE(Call<uint32_t>(sym::AllocTaskMemory5, manager_, hog, 399u * 64u), 0u);
    return hog;
  }
  uint32_t BlockWord(CodeSymbol worker, uint32_t offset) {
    return Peek<uint32_t>(BlockOf<uint32_t>(worker).address() + offset);
  }

  std::map<uint32_t, int> lifetimes_, left_;
  size_t seen_ = 0;
  std::vector<Event> probes_, signals_;
};

constexpr uint32_t W(int32_t v) { return static_cast<uint32_t>(v); }

// ---- salvo phase one -------------------------------------------------------------

struct PhaseOneRow {
  const char* name;
  CodeSymbol starter, first_shot, second_shot;
  std::vector<uint32_t> second_words;
  CodeSymbol phase_two;
  int second_frame;     // the frame of the second shot
  int phase_two_frame;  // the frame phase two starts
};

class SalvoPhaseOneTest : public CycleTest, public ::testing::WithParamInterface<PhaseOneRow> {};

// Frame 1 is the starter's; the worker opens the fourth part on its first
// frame, fires after 24 frames and waits for the first shot (5 frames) before
// its gap of 40 (A) or 24 frames; the second shot lives 10 frames.
TEST_P(SalvoPhaseOneTest, OpensFiresTwiceAroundTheGapAndEndsAfterTheSecondShot) {
  const PhaseOneRow& row = GetParam();
  Probe(row.phase_two);
  Lifetime(row.first_shot, 5);
  Lifetime(row.second_shot, 10);
  StartCycle(row.starter);
  const int s = row.second_frame;
  Ticks(s - 1);
  EXPECT_EQ(Peek<int32_t>(work_ + 56), 0);
  Tick();
  EXPECT_EQ(Peek<int32_t>(work_ + 56), 256);
  EXPECT_EQ(Peek<int32_t>(work_ + 60), 1);
  Ticks(11);
  EXPECT_TRUE(Pool5Routines().size() == 1u) << "phase one still runs on the frame it finds the second shot ended";
  Tick();
  EXPECT_TRUE(Pool5Routines().empty());
  EXPECT_EQ(Events({sym::CoreOpenStarter, sym::CoreCloseStarter, row.first_shot, row.second_shot}),
            (std::vector<Event>{At(2, sym::CoreOpenStarter), At(27, row.first_shot, {3, 1, W(-8), 0}),
                                At(33, sym::CoreCloseStarter),
                                At(s, row.second_shot, {row.second_words[0], row.second_words[1], 0, 0}),
                                At(s, sym::CoreOpenStarter), At(s + 11, sym::CoreCloseStarter)}));
  ASSERT_EQ(probes_.size(), 1u);
  EXPECT_EQ(probes_[0].frame, row.phase_two_frame);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, SalvoPhaseOneTest,
    ::testing::Values(PhaseOneRow{"A", sym::StartSalvoPhaseOneA, sym::StartSalvoShotTaskG, sym::StartSalvoShotTaskE,
                                  {4, 1}, sym::StartSalvoPhaseTwoA, 73, 33},
                      PhaseOneRow{"B", sym::StartSalvoPhaseOneB, sym::StartSalvoShotTaskB, sym::StartSalvoShotTaskA,
                                  {5, 5}, sym::StartSalvoPhaseTwoB, 57, 58},
                      PhaseOneRow{"C", sym::StartSalvoPhaseOneC, sym::StartSalvoShotTaskD, sym::StartSalvoShotTaskC,
                                  {3, 1}, sym::StartSalvoPhaseTwoC, 57, 58}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- salvo phase two -------------------------------------------------------------

struct PhaseTwoRow {
  const char* name;
  CodeSymbol starter, spawn, phase_three;
  int pause;
};

class SalvoPhaseTwoTest : public CycleTest, public ::testing::WithParamInterface<PhaseTwoRow> {};

// The spawning task starts on the worker's first frame and lives 7 frames;
// the pause counts from the frame after the one that found it ended.
TEST_P(SalvoPhaseTwoTest, PausesAfterTheSpawningTaskThenStartsPhaseThree) {
  const PhaseTwoRow& row = GetParam();
  Probe(row.phase_three);
  Lifetime(row.spawn, 7);
  StartCycle(row.starter);
  EXPECT_EQ(UntilProbe(), 10 + row.pause);
  EXPECT_EQ(Events({row.spawn}), (std::vector<Event>{At(2, row.spawn)}));
  EXPECT_TRUE(Pool5Routines().empty());
}

TEST_P(SalvoPhaseTwoTest, ASpawningTaskThatNeverEndsHoldsTheCycle) {
  const PhaseTwoRow& row = GetParam();
  Probe(row.phase_three);
  Lifetime(row.spawn, 100000);
  StartCycle(row.starter);
  EXPECT_EQ(UntilProbe(1000), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, SalvoPhaseTwoTest,
    ::testing::Values(
        PhaseTwoRow{"A", sym::StartSalvoPhaseTwoA, sym::StartSalvoSpawnTaskG, sym::StartSalvoPhaseThreeA, 128},
        PhaseTwoRow{"B", sym::StartSalvoPhaseTwoB, sym::StartSalvoSpawnTaskB, sym::StartSalvoPhaseThreeB, 160},
        PhaseTwoRow{"C", sym::StartSalvoPhaseTwoC, sym::StartSalvoSpawnTaskE, sym::StartSalvoPhaseThreeC, 160}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- salvo phase three, variant A ------------------------------------------------

struct BurstRow {
  const BuildDescriptor* build;
  int rise;                 // the worker frame of the rising sequence
  std::vector<int> bursts;  // the worker frame of each burst's first shot
  int gap;                  // frames between shots
};

class SalvoBurstTest : public CycleTest, public ::testing::WithParamInterface<BurstRow> {
 protected:
  SalvoBurstTest() : CycleTest(*GetParam().build) {}
};

// Three bursts of 3, 6 and 8 shots, spreading 0, 4 and 8; the side word
// alternates from the drawn bit. Shots live 3 frames; the parts fall on the
// frame after the one that finds the last shot ended, and phase one follows
// 128 frames later. Frames below are the worker's (the tick less one).
TEST_P(SalvoBurstTest, RaisesThePartsFiresThreeGrowingBurstsAndLowersThem) {
  const BurstRow& row = GetParam();
  Probe(sym::StartSalvoPhaseOneA);
  Lifetime(sym::StartSalvoShotTaskF, 3);
  StartCycle(sym::StartSalvoPhaseThreeA);
  const uint32_t side = (SeedAfter(kSeed, 1) >> 16) & 1;
  const int phase_one = UntilProbe();
  EXPECT_EQ(Seed(), SeedAfter(kSeed, 1));

  std::vector<Event> shots;
  const int lengths[] = {3, 6, 8};
  uint32_t n = 0;
  for (int b = 0; b < 3; ++b) {
    for (int i = 0; i < lengths[b]; ++i, ++n) {
      shots.push_back(At(row.bursts[b] + row.gap * i + 1, sym::StartSalvoShotTaskF, {3, W(4 * b), (side + n) & 1, 0}));
    }
  }
  EXPECT_EQ(Events({sym::StartSalvoShotTaskF}), shots);
  const int last = row.bursts[2] + row.gap * 7;
  const int fall = last + 5;
  EXPECT_EQ(phase_one, fall + 128 + 1);
  EXPECT_EQ(Events({sym::TrioUpStarterC, sym::TrioUpStarterB, sym::TrioUpStarterA, sym::TrioDownStarterC,
                    sym::TrioDownStarterB, sym::TrioDownStarterA},
                   1),
            (std::vector<Event>{At(row.rise + 1, sym::TrioUpStarterC, {0}), At(row.rise + 1, sym::TrioUpStarterB, {4}),
                                At(row.rise + 1, sym::TrioUpStarterA, {8}), At(fall + 1, sym::TrioDownStarterC, {8}),
                                At(fall + 1, sym::TrioDownStarterB, {4}), At(fall + 1, sym::TrioDownStarterA, {0})}));
  // The part tasks run on the manager the unit keeps in its work area.
  EXPECT_EQ(ManagersOf(sym::TrioUpStarterC), (std::vector<uint32_t>{kPartManager}));
  EXPECT_EQ(ManagersOf(sym::TrioDownStarterA), (std::vector<uint32_t>{kPartManager}));
  EXPECT_TRUE(Pool5Routines().empty());
}

INSTANTIATE_TEST_SUITE_P(Libraries, SalvoBurstTest,
                         ::testing::Values(BurstRow{&kSelaRuzareraBuild, 65, {179, 207, 274}, 13},
                                           BurstRow{&kVostikRuzareraBuild, 1, {115, 175, 262}, 9}),
                         [](const auto& info) { return std::string(info.index == 0 ? "Base" : "Vostik"); });

class SalvoBurstStarterTest : public CycleTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SalvoBurstStarterTest() : CycleTest(*GetParam()) {}
};

TEST_P(SalvoBurstStarterTest, BlockHoldsTheLibrarysBurstTiming) {
  const bool vostik = GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild;
  // The block comes out of a used unit: the shot handle (+8, first written
  // by the first shot) and the unused +12 keep what the unit held.
  SoilTaskMemoryUnits(1);
  StartCycle(sym::StartSalvoPhaseThreeA);
  Tick();
  ASSERT_TRUE(InPool5(sym::SalvoPhaseThreeA));
  const std::vector<uint32_t> want = {0,  vostik ? 0u : 64u, kTaskMemoryLeftover, kTaskMemoryLeftover, 0, 48,
                                      vostik ? 40u : 0u, 0, vostik ? 8u : 12u, 0, 3, 3, 3,
                                      (SeedAfter(kSeed, 1) >> 16) & 1, 0};
  std::vector<uint32_t> block;
  for (uint32_t i = 0; i < want.size(); ++i) block.push_back(BlockWord(sym::SalvoPhaseThreeA, 4 * i));
  EXPECT_EQ(block, want);
}

INSTANTIATE_TEST_SUITE_P(Libraries, SalvoBurstStarterTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- salvo phase three, variants B and C -----------------------------------------

struct SpawnRow {
  const char* name;
  CodeSymbol starter, first, second, phase_one;
};

class SalvoSpawnTest : public CycleTest, public ::testing::WithParamInterface<SpawnRow> {};

// A second spawning task that ends (20 frames) lets the phase end at once:
// the first one is told to stop, the parts fall on the next frame and phase
// one follows 128 frames later.
TEST_P(SalvoSpawnTest, SecondSpawnsEndStopsTheFirstAndLowersTheParts) {
  const SpawnRow& row = GetParam();
  Probe(row.phase_one);
  Lifetime(row.first, 100000);
  Lifetime(row.second, 20);
  StartCycle(row.starter);
  EXPECT_EQ(UntilProbe(), 88 + 128 + 1);
  EXPECT_EQ(Events({row.first, row.second}), (std::vector<Event>{At(2, row.first), At(67, row.second)}));
  ASSERT_EQ(signals_.size(), 1u);
  EXPECT_EQ(signals_[0].frame, 88);
  EXPECT_EQ(signals_[0].routine, manager_);
  EXPECT_EQ(signals_[0].words[0], tasks_[3].handle);  // after the three rising part tasks
  EXPECT_EQ(ManagersOf(sym::TrioDownStarterC), (std::vector<uint32_t>{kPartManager}));
}

// The game's second spawning tasks never end: the first is told to stop at
// the 256-frame mark, once, and the phase then stays, so the cycle runs once.
TEST_P(SalvoSpawnTest, SecondSpawnThatNeverEndsLeavesThePhaseWaitingAfterOneSignal) {
  const SpawnRow& row = GetParam();
  Probe(row.phase_one);
  Lifetime(row.first, 100000);
  Lifetime(row.second, 100000);
  StartCycle(row.starter);
  EXPECT_EQ(UntilProbe(1000), -1);
  ASSERT_EQ(signals_.size(), 1u);
  EXPECT_EQ(signals_[0].frame, 67 + 255 + 1);
  EXPECT_TRUE(Events({sym::TrioDownStarterC}).empty());
}

INSTANTIATE_TEST_SUITE_P(Variants, SalvoSpawnTest,
                         ::testing::Values(SpawnRow{"B", sym::StartSalvoPhaseThreeB, sym::StartSalvoSpawnTaskA,
                                                    sym::StartSalvoSpawnTaskC, sym::StartSalvoPhaseOneB},
                                           SpawnRow{"C", sym::StartSalvoPhaseThreeC, sym::StartSalvoSpawnTaskD,
                                                    sym::StartSalvoSpawnTaskF, sym::StartSalvoPhaseOneC}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the whole salvo cycle ------------------------------------------------------

// Variant A from its first phase to the next pass's first phase, every task
// it starts ending at once: phase two overlaps phase one, and phase three
// hands back to a fresh phase one.
TEST_F(CycleTest, SalvoCycleAClosesItsLoop) {
  UseModuleRoutine(sym::StartTask5);
  StartCycle(sym::StartSalvoPhaseOneA);
  Ticks(1200);
  std::vector<uint32_t> starts;
  for (const auto& call : CallsOf(sym::StartTask5)) starts.push_back(static_cast<uint32_t>(call.r[1]));
  ASSERT_GE(starts.size(), 4u);
  EXPECT_EQ((std::vector<uint32_t>(starts.begin(), starts.begin() + 4)),
            (std::vector<uint32_t>{Addr(sym::StartSalvoPhaseOneA), Addr(sym::StartSalvoPhaseTwoA),
                                   Addr(sym::StartSalvoPhaseThreeA), Addr(sym::StartSalvoPhaseOneA)}));
}

// ---- move and fire -----------------------------------------------------------------

struct LegRow {
  const char* name;
  CodeSymbol leg_one, first_shot, second_shot, leg_two, first_task, second_task;
  bool waits;  // B and C
};

class MoveFireTest : public CycleTest, public ::testing::WithParamInterface<LegRow> {};

constexpr uint32_t kMoveX = 0x00600000, kMoveY = 0x01180000;

// Leg one: the move, 32 frames, the opening step (4 frames), the first shot
// (6 frames), three steps, the second shot (6 frames), two steps and 48
// frames to the hand-over. Ticks are the worker's frames plus one.
TEST_P(MoveFireTest, LegOneMovesStepsFiresTwiceAndHandsOver) {
  const LegRow& row = GetParam();
  Probe(row.leg_two);
  Lifetime(sym::StartStepTaskB, 4);
  Lifetime(row.first_shot, 6);
  Lifetime(row.second_shot, 6);
  StartCycle(row.leg_one);
  EXPECT_EQ(UntilProbe(), 102);
  ASSERT_EQ(moves_.size(), 1u);
  EXPECT_EQ(moves_[0].frame, 1);
  EXPECT_EQ(moves_[0].routine, Addr(sym::QuadPartBodyMove));
  EXPECT_EQ(moves_[0].words, (std::vector<uint32_t>{2, kMoveX, kMoveY}));
  EXPECT_EQ(Events({sym::StartStepTaskB, row.first_shot, sym::QuadPartWithdrawTaskE, sym::StartStepTaskJ,
                    sym::StartStepTaskI, row.second_shot, sym::QuadPartWithdrawTaskA, sym::QuadPartWithdrawTaskB},
                   1),
            (std::vector<Event>{At(34, sym::StartStepTaskB, {0}), At(39, row.first_shot, {0}),
                                At(46, sym::QuadPartWithdrawTaskE, {0}), At(46, sym::StartStepTaskJ, {0}),
                                At(46, sym::StartStepTaskI, {0}), At(47, row.second_shot, {0}),
                                At(54, sym::QuadPartWithdrawTaskA, {0}), At(54, sym::QuadPartWithdrawTaskB, {0})}));
  EXPECT_TRUE(Pool5Routines().empty());
}

// Leg two: the move, two steps, both 30-pool tasks, 32 frames, then the two
// mid steps; B and C repeat them while the first task (40 frames) runs and
// then signal the second; the 112-frame rest runs only once the second task
// (50 frames) has ended.
TEST_P(MoveFireTest, LegTwoRestsAfterItsSecondTaskAndHandsBack) {
  const LegRow& row = GetParam();
  Probe(row.leg_one);
  Lifetime(row.first_task, 40);
  Lifetime(row.second_task, 50);
  StartCycle(row.leg_two);
  EXPECT_EQ(UntilProbe(), 165);
  ASSERT_EQ(moves_.size(), 1u);
  EXPECT_EQ(moves_[0].routine, Addr(sym::StartMainTaskMoveToA));
  EXPECT_EQ(moves_[0].words, (std::vector<uint32_t>{2, kMoveX, kMoveY}));

  std::vector<Event> want = {At(2, sym::StartStepTaskJ, {0}), At(2, sym::StartStepTaskI, {0}),
                             At(3, row.first_task, {0}), At(3, row.second_task, {0})};
  const int repeats = row.waits ? 9 : 1;
  for (int i = 0; i < repeats; ++i) {
    want.push_back(At(36 + i, sym::StartStepTaskF, {0}));
    want.push_back(At(36 + i, sym::StartStepTaskE, {4}));
  }
  for (CodeSymbol s : {sym::QuadPartWithdrawTaskC, sym::QuadPartWithdrawTaskD, sym::QuadPartWithdrawTaskA,
                       sym::QuadPartWithdrawTaskB})
    want.push_back(At(165, s, {0}));
  EXPECT_EQ(Events({sym::StartStepTaskJ, sym::StartStepTaskI, row.first_task, row.second_task, sym::StartStepTaskF,
                    sym::StartStepTaskE, sym::QuadPartWithdrawTaskC, sym::QuadPartWithdrawTaskD,
                    sym::QuadPartWithdrawTaskA, sym::QuadPartWithdrawTaskB},
                   1),
            want);
  if (row.waits) {
    ASSERT_EQ(signals_.size(), 1u);
    EXPECT_EQ(signals_[0].frame, 44);
    EXPECT_EQ(signals_[0].words[0], tasks_[3].handle);
  } else {
    EXPECT_TRUE(signals_.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Variants, MoveFireTest,
    ::testing::Values(LegRow{"A", sym::StartMoveFireLegOneA, sym::StartBodyTurningStream, sym::StartBodyTwinAimedBurst,
                             sym::StartMoveFireLegTwoA, sym::StartBodyGrowingPairBurst, sym::StartBodyQuadVolley, false},
                      LegRow{"B", sym::StartMoveFireLegOneB, sym::StartMoveFireShotTaskF, sym::StartMoveFireShotTaskE,
                             sym::StartMoveFireLegTwoB, sym::StartMoveFireSpawnTask, sym::StartMoveFireBarrageTaskA,
                             true},
                      LegRow{"C", sym::StartMoveFireLegOneC, sym::StartMoveFireShotTaskH, sym::StartMoveFireShotTaskG,
                             sym::StartMoveFireLegTwoC, sym::StartMoveFireShotTaskI, sym::StartMoveFireBarrageTaskB,
                             true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- starters without task memory ----------------------------------------------------

struct StarterRow {
  CodeSymbol starter, worker;
};

class CycleStarterTest : public CycleTest, public ::testing::WithParamInterface<StarterRow> {};

// A starter that gets no block writes nothing, starts nothing, leaves the
// main task and the seed alone and ends its task: only the task holding
// the memory is left in the pool.
TEST_P(CycleStarterTest, WithoutTaskMemoryEndsItsTask) {
  const uint32_t hog = FillTaskMemory();
  StartCycle(GetParam().starter);
  Ticks(3);
  EXPECT_EQ(Pool5Routines(), std::vector<uint32_t>{Addr(sym::GuestReturnOne)});
  EXPECT_TRUE(moves_.empty());
  EXPECT_TRUE(tasks_.empty());
  EXPECT_EQ(Seed(), kSeed);
  Call<uint32_t>(sym::KillTask5, manager_, hog);
}

// Any state value but the listed ones leaves a worker idle, frame after frame.
TEST_P(CycleStarterTest, UnknownStateDoesNothing) {
  StartCycle(GetParam().starter);
  Tick();
  ASSERT_TRUE(InPool5(GetParam().worker));
  Poke<int32_t>(BlockOf<uint32_t>(GetParam().worker).address(), 7);
  const size_t started = tasks_.size();
  Ticks(300);
  EXPECT_TRUE(InPool5(GetParam().worker));
  EXPECT_EQ(tasks_.size(), started);
}

INSTANTIATE_TEST_SUITE_P(
    Starters, CycleStarterTest,
    ::testing::Values(StarterRow{sym::StartSalvoPhaseOneA, sym::SalvoPhaseOneA},
                      StarterRow{sym::StartSalvoPhaseOneB, sym::SalvoPhaseOneB},
                      StarterRow{sym::StartSalvoPhaseOneC, sym::SalvoPhaseOneC},
                      StarterRow{sym::StartSalvoPhaseTwoA, sym::SalvoPhaseTwoA},
                      StarterRow{sym::StartSalvoPhaseTwoB, sym::SalvoPhaseTwoB},
                      StarterRow{sym::StartSalvoPhaseTwoC, sym::SalvoPhaseTwoC},
                      StarterRow{sym::StartSalvoPhaseThreeA, sym::SalvoPhaseThreeA},
                      StarterRow{sym::StartSalvoPhaseThreeB, sym::SalvoPhaseThreeB},
                      StarterRow{sym::StartSalvoPhaseThreeC, sym::SalvoPhaseThreeC},
                      StarterRow{sym::StartMoveFireLegOneA, sym::MoveFireLegOneA},
                      StarterRow{sym::StartMoveFireLegTwoA, sym::MoveFireLegTwoA},
                      StarterRow{sym::StartMoveFireLegOneB, sym::MoveFireLegOneB},
                      StarterRow{sym::StartMoveFireLegTwoB, sym::MoveFireLegTwoB},
                      StarterRow{sym::StartMoveFireLegOneC, sym::MoveFireLegOneC},
                      StarterRow{sym::StartMoveFireLegTwoC, sym::MoveFireLegTwoC}));

}  // namespace
}  // namespace orvane::module
