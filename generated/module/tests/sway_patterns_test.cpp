// The three-block core's sway patterns, run under the module's own task
// tick (the loop starts and signals its set-up through the real task
// services) with recording doubles at the attack tasks and the mover: the
// loop's cycles and direction, the worker's timeline per pattern, player
// byte and library, the swings, and the routines that find no task memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <ostream>
#include <vector>

#include "generated/module/enemies/three_block_core.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/tests/phase_cycle_fixture.h"

namespace orvane::module {
namespace {
namespace sway_patterns_test {

struct Event {
  int frame;
  CodeSymbol routine;
  std::vector<uint32_t> words;
};
bool operator==(const Event& a, const Event& b) {
  return a.frame == b.frame && a.routine.index == b.routine.index && a.words == b.words;
}
void PrintTo(const Event& e, std::ostream* os) {
  *os << "{" << e.frame << ", #" << e.routine.index << ",";
  for (uint32_t w : e.words) *os << " " << static_cast<int32_t>(w);
  *os << "}";
}

std::vector<uint32_t> W(std::initializer_list<int32_t> words) {
  std::vector<uint32_t> out;
  for (int32_t w : words) out.push_back(static_cast<uint32_t>(w));
  out.resize(4, 0);
  return out;
}

struct Pattern {
  CodeSymbol root, loop, setup, worker;
  CodeSymbol side_fire, burst, launch;
};
const Pattern kPatterns[] = {
    {sym::PatternSwayRoot0, sym::PatternSwayLoop0, sym::PatternSwaySetup0, sym::PatternSwayWorker0,
     sym::G2CArcSideVolleyStarter, sym::G2CEndlessSweepStarter, sym::G2CEndlessSweepStarter},
    {sym::PatternSwayRoot1, sym::PatternSwayLoop1, sym::PatternSwaySetup1, sym::PatternSwayWorker1,
     sym::G2CArcVolleyStarter, sym::G2CAimedSweepStarter, sym::G2CFanSpawnStarter},
    {sym::PatternSwayRoot2, sym::PatternSwayLoop2, sym::PatternSwaySetup2, sym::PatternSwayWorker2,
     sym::G2CArcStreamStarter, sym::G2CNarrowingPairsStarter, sym::G2CTripleFanSpawnStarter},
};

// A routine that runs in the 5-pool for good.
constexpr CodeSymbol kIdleTask = sym::StartLaunchOnceMode0G5A;

class SwayPatternTest : public PhaseCycleTest {
 protected:
  explicit SwayPatternTest(const BuildDescriptor& build = kSelaRuzareraBuild) : PhaseCycleTest(build) {
    // The mover and the hover routine stand still: the tests say when a
    // move has ended. Each move records the core's speed word.
    for (CodeSymbol s : {sym::StartMainTaskMoveToBodyB, sym::MainTaskWanderBodyB, kIdleTask})
      RegisterRoutine(ThisImage(), s);
    RegisterRoutine(ThisImage(), sym::InitMainTaskRecord, [this](PPCContext& ctx, uint8_t*) {
      moves_.push_back({frame_, static_cast<uint32_t>(ctx.r4), Block(static_cast<uint32_t>(ctx.r5), 3)});
      speeds_.push_back(Work()->word_16.get());
      Work()->word_16 = 0;
      Manager()->main.routine = static_cast<uint32_t>(ctx.r4);
    });
    game_block_ = Alloc(1024);
    SetWord(sym::GameBlockPointer, game_block_);
    SetPlayerByte(1);
    Work()->x = 0x00500000;
  }

  gp<G2CWorkArea> Work() { return gp<G2CWorkArea>(work_); }
  void SetPlayerByte(uint8_t value) { gp<GameBlockFixed>(game_block_)->fire_anywhere = value; }
  void ScriptRandom(std::initializer_list<uint32_t> values) {
    script_.assign(values);
    RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& ctx, uint8_t*) {
      draws_.push_back(static_cast<uint32_t>(ctx.r3));
      ctx.r3 = 0;
      if (!script_.empty()) {
        ctx.r3 = script_.front();
        script_.pop_front();
      }
    });
  }
  void Hover() { Arrive(sym::MainTaskWanderBodyB); }
  // Frames with the guest stack soiled first, so that a parameter word
  // left unfilled would show.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      SoilStack();
      Frame();
    }
  }
  std::vector<Event> Events(const Pattern& p, int until) {
    std::vector<Event> out;
    for (const Started& s : tasks_) {
      if (s.frame > until) continue;
      for (CodeSymbol k : {p.side_fire, p.burst, p.launch}) {
        if (Addr(k) == s.routine) {
          out.push_back({s.frame, k, s.words});
          break;
        }
      }
    }
    return out;
  }
  // The running 5-pool record with `routine`.
  const TaskRecord* RecordOf(CodeSymbol routine) {
    for (const TaskRecord& r : Manager()->pool5) {
      if (r.state.get() != 0 && r.routine.get() == Addr(routine)) return &r;
    }
    return nullptr;
  }
  int32_t WorkerWord(const Pattern& p, uint32_t offset) {
    return Peek<int32_t>(BlockOf<uint32_t>(p.worker).address() + offset);
  }

  uint32_t game_block_ = 0;
  std::deque<uint32_t> script_;
  std::vector<uint32_t> draws_;
  std::vector<int32_t> speeds_;
};

// The root picks the first direction by the core's x (exactly 120 gives
// -1), clears the cycle counter and turns into the loop; the loop starts
// the set-up on its second run with the direction and raises its signal
// word. A worker that never ends holds the loop: no cycle is counted.
TEST_F(SwayPatternTest, LoopStartsOneCyclePerWorker) {
  struct Row {
    int32_t x, direction;
  };
  for (const Row& row : {Row{0x0077FFFF, 1}, Row{0x00780000, -1}, Row{0x00900000, -1}}) {
    SCOPED_TRACE(row.x);
    for (const Pattern& p : kPatterns) {
      Work()->x = row.x;
      Work()->sway_cycles = 77;
      StartCycle(p.root);
      Frames(2);
      EXPECT_EQ(Work()->sway_cycles.get(), 0);
      EXPECT_EQ(Pool5Routines(), (std::vector<uint32_t>{Addr(p.loop)}));
      Frame();
      EXPECT_EQ(Pool5Routines(), (std::vector<uint32_t>{Addr(p.loop), Addr(p.worker)}));
      ASSERT_NE(RecordOf(p.worker), nullptr);
      EXPECT_EQ(RecordOf(p.worker)->mark.get(), 1u);
      EXPECT_EQ(WorkerWord(p, 40), row.direction);
      Frames(300);
      EXPECT_EQ(Work()->sway_cycles.get(), 0);
      Call<uint32_t>(sym::KillAllTasks5, manager_);
    }
  }
}

// A worker ended from outside: the loop counts the cycle on its next run
// and starts the next one, the other way, on the run after.
TEST_F(SwayPatternTest, EndedWorkerStartsTheNextCycleTheOtherWay) {
  const Pattern& p = kPatterns[1];
  StartCycle(p.root);
  Frames(10);
  Call<uint32_t>(sym::KillTask5, manager_, uint32_t{RecordOf(p.worker)->handle.get()});
  Frame();
  EXPECT_EQ(Work()->sway_cycles.get(), 1);
  EXPECT_EQ(Pool5Routines(), (std::vector<uint32_t>{Addr(p.loop)}));
  Frame();
  EXPECT_EQ(Pool5Routines(), (std::vector<uint32_t>{Addr(p.loop), Addr(p.worker)}));
  EXPECT_EQ(WorkerWord(p, 40), -1);
  EXPECT_EQ(RecordOf(p.worker)->mark.get(), 1u);
}

// With the 5-pool full the start fails: the loop counts a cycle on every
// second run and tries again.
TEST_F(SwayPatternTest, FullPoolCountsACycleEverySecondRun) {
  StartCycle(kPatterns[2].root);
  for (int i = 0; i < 4; ++i) Call<uint32_t>(sym::StartTask5, manager_, Addr(kIdleTask), 0u);
  Frames(6);  // root, state 0, failed start, count, failed start, count
  EXPECT_EQ(Work()->sway_cycles.get(), 2);
  Frames(4);
  EXPECT_EQ(Work()->sway_cycles.get(), 4);
  EXPECT_EQ(BlockOf<uint32_t>(kPatterns[2].setup).address(), 0u);
}

// -- A row per library ------------------------------------------------------------

class SwayPatternBuildTest : public SwayPatternTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SwayPatternBuildTest() : SwayPatternTest(*GetParam()) {}
  bool Base() const { return GetParam() == &kSelaRuzareraBuild; }
  bool Vostik() const { return GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild; }
};

// The worker with a core that never hovers and attack tasks that end at
// once: the side-fire pair on its 64th run, the first burst 64 runs later,
// then pattern 0's growing bursts every 33 runs, patterns 1 and 2's launch
// 16 runs after their one burst. Pattern 2's counts are 3 while the player
// byte is clear, which only the base library reads. The worker's first run
// is frame 4.
TEST_P(SwayPatternBuildTest, WorkerTimeline) {
  for (uint8_t byte : {uint8_t{0}, uint8_t{1}}) {
    for (int pattern = 0; pattern < 3; ++pattern) {
      SCOPED_TRACE(testing::Message() << "pattern " << pattern << " byte " << int{byte});
      const Pattern& p = kPatterns[pattern];
      SetPlayerByte(byte);
      tasks_.clear();
      frame_ = 0;
      Work()->attack_mode = 0;
      StartCycle(p.root);
      Frames(400);
      std::vector<Event> want = {{67, p.side_fire, W({10, 0})}, {67, p.side_fire, W({10, 1})}};
      if (pattern == 0) {
        int frame = 131;
        for (int32_t count : {5, 7, 9, 11, 13, 15, 16, 16, 16}) {
          want.push_back({frame, p.burst, W({20, 0, count})});
          frame += 33;
        }
      } else {
        const int32_t count = pattern == 2 && byte == 0 && Base() ? 3 : 5;
        want.push_back({131, p.burst, W({20, 0, count})});
        want.push_back({147, p.launch, W({})});
      }
      EXPECT_EQ(Events(p, 400), want);
      EXPECT_EQ(Work()->attack_mode.get(), pattern == 0 ? 0u : 1u);
      Call<uint32_t>(sym::KillAllTasks5, manager_);
    }
  }
}

// Each swing comes on the 65th hovering run after the last (the draws give
// 64 + 0); it sets the speed word to 12 and moves the core to the other
// side: 20 units from the centre, pattern 2 only 10 outside the vostik
// libraries. The countdown stands while the core moves.
TEST_P(SwayPatternBuildTest, SwingsAlternateAroundTheCentre) {
  for (int pattern = 0; pattern < 3; ++pattern) {
    SCOPED_TRACE(pattern);
    const Pattern& p = kPatterns[pattern];
    moves_.clear();
    speeds_.clear();
    frame_ = 0;
    ScriptRandom({});
    Hover();
    StartCycle(p.root);
    Frames(3);  // root, loop, set-up; the worker runs from frame 4
    std::vector<int> frames;
    for (int swing = 0; swing < 3; ++swing) {
      const size_t before = moves_.size();
      RunUntil([&] { return moves_.size() > before; });
      frames.push_back(frame_);
      Frames(10);  // moving: the countdown stands
      Hover();
    }
    const int32_t k = pattern == 2 && !Vostik() ? 10 : 20;
    ASSERT_EQ(moves_.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      const int32_t x = 120 + (i % 2 == 0 ? -k : k);
      EXPECT_EQ(moves_[i].routine, Addr(sym::StartMainTaskMoveToBodyB));
      EXPECT_EQ(moves_[i].words, (std::vector<uint32_t>{1, static_cast<uint32_t>(x) << 16, 0x01100000}));
      EXPECT_EQ(speeds_[i], 12);
    }
    EXPECT_EQ(frames, (std::vector<int>{68, 68 + 10 + 65, 68 + 2 * (10 + 65)}));
    Call<uint32_t>(sym::KillAllTasks5, manager_);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, SwayPatternBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// A burst that never ends holds the worker: no further burst, no launch.
TEST_F(SwayPatternTest, RunningBurstHoldsTheWorker) {
  for (const Pattern& p : {kPatterns[0], kPatterns[1]}) {
    tasks_.clear();
    StartCycle(p.root);
    RunUntil([&] { return !TasksOf(p.burst).empty(); });
    running_.insert(TasksOf(p.burst)[0].handle);
    Frames(300);
    EXPECT_EQ(TasksOf(p.burst).size(), 1u);
    if (p.launch.index != p.burst.index) {
      EXPECT_TRUE(TasksOf(p.launch).empty());
    }
    running_.clear();
    Call<uint32_t>(sym::KillAllTasks5, manager_);
  }
}

// A root or a set-up that gets no task memory writes nothing, draws
// nothing and ends its task.
TEST_F(SwayPatternTest, RoutinesWithoutTaskMemoryEndTheirTask) {
  for (const Pattern& p : kPatterns) {
    for (CodeSymbol first : {p.root, p.setup}) {
      SCOPED_TRACE(first.index);
      RegisterRoutine(ThisImage(), sym::AllocTaskMemory5, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
      Work()->sway_cycles = 77;
      const uint32_t seed = Seed();
      StartCycle(first);
      Frames(3);
      EXPECT_TRUE(Pool5Routines().empty());
      EXPECT_EQ(Seed(), seed);
      EXPECT_EQ(Work()->sway_cycles.get(), 77);
      UseModuleRoutine(sym::AllocTaskMemory5);
    }
  }
}

}  // namespace sway_patterns_test
}  // namespace
}  // namespace orvane::module
