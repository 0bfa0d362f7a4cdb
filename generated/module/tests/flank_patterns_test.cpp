// The flanking composite's flank patterns, run under the module's own task
// tick with recording doubles at the attack tasks, the movers and the
// random generator: the volley stage's timeline per pattern, the
// reposition rule at its edges, the flank runs single and double, the
// stages that find no task memory and the hand-over into a full pool.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <ostream>
#include <vector>

#include "generated/module/composites/g5a.h"
#include "generated/module/tests/phase_cycle_fixture.h"

namespace orvane::module {
namespace {
namespace flank_patterns_test {

constexpr int32_t kLeftX = 0x00280000, kRightX = 0x00C80000, kFlankY = 0x00F80000;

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
  CodeSymbol root, volley, move, drop;
  CodeSymbol burst, aimed, sweep, drop_object;
};
const Pattern kPatterns[] = {
    {sym::PatternFlankRoot0, sym::PatternFlankVolley0, sym::PatternFlankMove0, sym::PatternFlankDrop0,
     sym::StartSweepVolleyMode0G5A, sym::StartAimedStreamMode0G5A, sym::StartAimedPairBurstMode0G5A,
     sym::StartLaunchOnceMode0G5A},
    {sym::PatternFlankRoot1, sym::PatternFlankVolley1, sym::PatternFlankMove1, sym::PatternFlankDrop1,
     sym::StartSweepLaunchMode1G5A, sym::StartAimedStreamMode1G5A, sym::StartAimedBurstMode1G5A,
     sym::StartLaunchOnceMode1G5A},
    {sym::PatternFlankRoot2, sym::PatternFlankVolley2, sym::PatternFlankMove2, sym::PatternFlankDrop2,
     sym::StartSweepLaunchMode2G5A, sym::StartTrackingStreamMode2G5A, sym::StartAimedBurstMode2G5A,
     sym::StartLaunchOnceMode2G5A},
};

class FlankPatternTest : public PhaseCycleTest {
 protected:
  FlankPatternTest() {
    RegisterRoutine(ThisImage(), sym::MarkTask30, [this](PPCContext& ctx, uint8_t*) {
      signals_.push_back({frame_, static_cast<uint32_t>(ctx.r4)});
      ctx.r3 = 0;
    });
    // The movers and the resting routine stand still: the tests say when a
    // move has ended.
    for (CodeSymbol s : {sym::StartMainTaskDashBodyA, sym::StartMainTaskSeekBodyA, sym::MainTaskRestBodyA})
      RegisterRoutine(ThisImage(), s);
    Work()->x = 0x00600000;
    Work()->y = 0x00F00000;
  }

  gp<CompositeEnemyG5AWorkArea> Work() { return gp<CompositeEnemyG5AWorkArea>(work_); }
  // Draws come from a script (0 when it has run out); each logs its n.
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
  void Rest() { Arrive(sym::MainTaskRestBodyA); }
  // Frames with the guest stack soiled first, so that a parameter word
  // left unfilled would show.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      SoilStack();
      Frame();
    }
  }
  std::vector<Event> Events(const Pattern& p) {
    std::vector<Event> out;
    for (const Started& s : tasks_) {
      for (CodeSymbol k : {p.burst, p.aimed, p.sweep, p.drop_object}) {
        if (Addr(k) == s.routine) out.push_back({s.frame, k, s.words});
      }
    }
    return out;
  }

  struct Signal {
    int frame;
    uint32_t handle;
  };
  std::vector<Signal> signals_;
  std::deque<uint32_t> script_;
  std::vector<uint32_t> draws_;
};

// The volley stage of each pattern with sub-tasks that end at once and a
// move to the centre that never ends: the bursts after 128 frames (pattern
// 0 two of them, 17 frames apart), the stream and sweep together after 64
// or 96 more, the stream's stop on the next frame and the flank-move set-up
// at once (pattern 0) or 65 frames later. The root runs on frame 1.
TEST_F(FlankPatternTest, VolleyStageTimeline) {
  struct Row {
    int pattern;
    std::vector<Event> events;
    int signal_frame, move_frame;
  };
  const Pattern& p0 = kPatterns[0];
  const Pattern& p1 = kPatterns[1];
  const Pattern& p2 = kPatterns[2];
  const Row rows[] = {
      {0,
       {{130, p0.burst, W({2, 4})}, {147, p0.burst, W({3, 2})}, {212, p0.aimed, W({10})}, {212, p0.sweep, W({5})}},
       213,
       214},
      {1, {{130, p1.burst, W({2})}, {227, p1.aimed, W({10})}, {227, p1.sweep, W({5})}}, 228, 293},
      {2, {{130, p2.burst, W({2})}, {227, p2.aimed, W({20})}, {227, p2.sweep, W({20})}}, 228, 293},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pattern);
    const Pattern& p = kPatterns[row.pattern];
    tasks_.clear();
    signals_.clear();
    moves_.clear();
    frame_ = 0;
    StartCycle(p.root);
    Frame();
    ASSERT_EQ(moves_.size(), 1u);
    EXPECT_EQ(moves_[0].routine, Addr(sym::StartMainTaskDashBodyA));
    EXPECT_EQ(moves_[0].words, (std::vector<uint32_t>{3, 0x00600000, 0x00F00000}));
    EXPECT_EQ(Pool5Routines(), (std::vector<uint32_t>{Addr(p.volley)}));
    // The set-up started on the hand-over's frame runs later in the pool
    // and turns into the drop stage at once.
    const int move_frame = RunUntil([&] { return Pool5Routines() == std::vector<uint32_t>{Addr(p.drop)}; });
    EXPECT_EQ(Events(p), row.events);
    ASSERT_EQ(signals_.size(), 1u);
    EXPECT_EQ(signals_[0].frame, row.signal_frame);
    EXPECT_EQ(signals_[0].handle, TasksOf(p.aimed)[0].handle);
    EXPECT_EQ(move_frame, row.move_frame);
    Call<uint32_t>(sym::KillAllTasks5, manager_);
  }
}

// A burst or sweep task that runs holds its stage; the timers stand still.
TEST_F(FlankPatternTest, RunningSubTasksHoldTheVolleyStage) {
  const Pattern& p = kPatterns[0];
  StartCycle(p.root);
  RunUntil([&] { return !TasksOf(p.burst).empty(); });
  // Held for 40 frames, the first burst delays the second: it comes on the
  // 17th frame after the first has ended.
  running_.insert(TasksOf(p.burst)[0].handle);
  Frames(40);
  EXPECT_EQ(TasksOf(p.burst).size(), 1u);
  running_.clear();
  int ended = frame_;
  RunUntil([&] { return TasksOf(p.burst).size() == 2; });
  EXPECT_EQ(TasksOf(p.burst)[1].frame - ended, 17);
  // The stream waits for the second burst's end, then 64 frames.
  running_.insert(TasksOf(p.burst)[1].handle);
  Frames(70);
  EXPECT_TRUE(TasksOf(p.aimed).empty());
  running_.clear();
  ended = frame_;
  RunUntil([&] { return !TasksOf(p.aimed).empty(); });
  EXPECT_EQ(TasksOf(p.aimed)[0].frame - ended, 65);
  // The stream is stopped on the first frame that finds the sweep over.
  running_.insert(TasksOf(p.sweep)[0].handle);
  Frames(50);
  EXPECT_TRUE(signals_.empty());
  running_.clear();
  ended = frame_;
  Frame();
  ASSERT_EQ(signals_.size(), 1u);
  EXPECT_EQ(signals_[0].frame, ended + 1);
}

// Once the unit rests, the volley stage waits 16 frames and on the 17th
// sends it to the far side (draws 8, 10, 16 in that order), unless it stands
// at y 304 or lower; the next wait is 2 * (k + 24).
TEST_F(FlankPatternTest, RepositionEdges) {
  struct Row {
    int32_t x, y;
    bool ordered;
    int32_t target_x;
  };
  const Row rows[] = {
      {0x00600000, 0x00F00000, true, 0x00780000 + (3 + 8) * 0x80000},  // left of the centre: to the right
      {0x00780000, 0x00F00000, true, 0x00780000 - (3 + 8) * 0x80000},  // exactly 120: to the left
      {0x00A00000, 0x012FFFFF, true, 0x00780000 - (3 + 8) * 0x80000},
      {0x00600000, 0x01300000, false, 0},  // at 304: nothing, tested again each frame
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.y);
    moves_.clear();
    draws_.clear();
    ScriptRandom({1, 3, 9, 5});
    Work()->x = row.x;
    Work()->y = row.y;
    StartCycle(kPatterns[1].root);
    Frame();  // root: one draw for the reposition count
    Frame();  // first volley frame: the timer is set, nothing ordered
    Frames(10);
    EXPECT_EQ(moves_.size(), 1u);  // the timer stands while the unit moves
    Rest();
    Frames(16);
    EXPECT_EQ(moves_.size(), 1u);
    Frame();
    const gp<uint32_t> block = BlockOf<uint32_t>(kPatterns[1].volley);
    if (row.ordered) {
      ASSERT_EQ(moves_.size(), 2u);
      EXPECT_EQ(moves_[1].routine, Addr(sym::StartMainTaskDashBodyA));
      EXPECT_EQ(moves_[1].words, (std::vector<uint32_t>{3, static_cast<uint32_t>(row.target_x), (9 + 40) * 0x80000}));
      EXPECT_EQ(draws_, (std::vector<uint32_t>{1, 8, 10, 16}));
      EXPECT_EQ(Peek<int32_t>(block.address() + 48), 2);   // the count: 1 drawn, 1 added
      EXPECT_EQ(Peek<int32_t>(block.address() + 44), 58);  // 2 * (5 + 24)
    } else {
      EXPECT_EQ(moves_.size(), 1u);
      EXPECT_EQ(draws_, (std::vector<uint32_t>{1}));
      EXPECT_EQ(Peek<int32_t>(block.address() + 44), 0);
      Work()->y = 0x012F0000;
      Frame();
      EXPECT_EQ(moves_.size(), 2u);
    }
    Call<uint32_t>(sym::KillAllTasks5, manager_);
  }
}

// The flank half: an arc move to the side that bit 0 of the side counter
// picks, the drop 17 frames after the order, the wait for the move's end
// and then 96 frames; in double-run mode a second arc move to the other
// flank as soon as the first has ended. Patterns 0 and 1 turn double runs
// on after a single one; pattern 2 leaves the flag; pattern 0 draws its
// side counter. The set-up runs on frame 1; the unit rests from frame 30,
// and 20 frames after a second arc move.
TEST_F(FlankPatternTest, FlankRuns) {
  struct Row {
    int pattern;
    int32_t side_counter, double_run;
    std::vector<std::vector<uint32_t>> arcs;
    std::vector<int> drop_frames;
    int root_frame;
    int32_t side_after, double_after;
  };
  const Row rows[] = {
      {1, 0, 0, {W({kRightX, kFlankY})}, {18}, 127, 1, 1},
      {1, 5, 0, {W({kLeftX, kFlankY})}, {18}, 127, 6, 1},
      {2, 5, 0, {W({kLeftX, kFlankY})}, {18}, 127, 6, 0},
      {1, 4, 1, {W({kRightX, kFlankY}), W({kLeftX, kFlankY})}, {18, 48}, 148, 6, 1},
      {2, 3, 1, {W({kLeftX, kFlankY}), W({kRightX, kFlankY})}, {18, 48}, 148, 5, 1},
      // Pattern 0's side counter is its draw (7 here).
      {0, 0, 0, {W({kLeftX, kFlankY})}, {18}, 127, 8, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.pattern << " " << row.side_counter << " " << row.double_run);
    const Pattern& p = kPatterns[row.pattern];
    moves_.clear();
    tasks_.clear();
    frame_ = 0;
    ScriptRandom({7});
    Work()->side_counter = row.side_counter;
    Work()->double_run = row.double_run;
    Work()->arc_flag = 1;
    StartCycle(p.move);
    Frame();
    EXPECT_EQ(Work()->arc_flag.get(), 0);
    EXPECT_EQ(Pool5Routines(), (std::vector<uint32_t>{Addr(p.drop)}));
    int rest_at = 30;
    const int root_frame = RunUntil([&] {
      if (moves_.size() == 2 && rest_at == 30) rest_at = frame_ + 20;
      if (frame_ == rest_at || frame_ == 30) Rest();
      SoilStack();
      // The root, started on the hand-over's frame, runs later in the
      // pool and turns into the volley stage at once.
      return Pool5Routines() == std::vector<uint32_t>{Addr(p.volley)};
    });
    // The arc moves, without the root's move to the centre at the end.
    ASSERT_EQ(moves_.size(), row.arcs.size() + 1);
    std::vector<std::vector<uint32_t>> arcs;
    for (size_t i = 0; i < row.arcs.size(); ++i) {
      EXPECT_EQ(moves_[i].routine, Addr(sym::StartMainTaskSeekBodyA));
      arcs.push_back(W({static_cast<int32_t>(moves_[i].words[0]), static_cast<int32_t>(moves_[i].words[1])}));
    }
    EXPECT_EQ(moves_.back().routine, Addr(sym::StartMainTaskDashBodyA));
    EXPECT_EQ(arcs, row.arcs);
    std::vector<int> drops;
    for (const Started& s : TasksOf(p.drop_object)) {
      drops.push_back(s.frame);
      EXPECT_EQ(s.words, W({}));  // the drop reads no words: the block goes zeroed
    }
    EXPECT_EQ(drops, row.drop_frames);
    EXPECT_EQ(root_frame, row.root_frame);
    EXPECT_EQ(Work()->side_counter.get(), row.side_after);
    EXPECT_EQ(Work()->double_run.get(), row.double_after);
    Call<uint32_t>(sym::KillAllTasks5, manager_);
  }
}

// A root or a set-up that gets no task memory writes nothing, orders no
// move, draws nothing and ends its task.
TEST_F(FlankPatternTest, StagesWithoutTaskMemoryEndTheirTask) {
  for (const Pattern& p : kPatterns) {
    for (CodeSymbol first : {p.root, p.move}) {
      SCOPED_TRACE(first.index);
      moves_.clear();
      RegisterRoutine(ThisImage(), sym::AllocTaskMemory5, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
      const uint32_t seed = Seed();
      const int32_t side = Work()->side_counter.get();
      Work()->arc_flag = 1;
      StartCycle(first);
      Frames(3);
      EXPECT_TRUE(Pool5Routines().empty());
      EXPECT_TRUE(moves_.empty());
      EXPECT_EQ(Seed(), seed);
      EXPECT_EQ(Work()->side_counter.get(), side);
      EXPECT_EQ(Work()->arc_flag.get(), 1);
      UseModuleRoutine(sym::AllocTaskMemory5);
    }
  }
}

// A hand-over that finds the 5-pool full still ends its own task: the
// pattern stops and the main task keeps its last move.
TEST_F(FlankPatternTest, HandOverIntoFullPoolEndsThePattern) {
  StartCycle(kPatterns[2].move);
  // Four tasks that run for good fill the pool.
  const uint32_t idle = Addr(sym::StartLaunchOnceMode0G5A);
  RegisterRoutine(ThisImage(), sym::StartLaunchOnceMode0G5A);
  for (int i = 0; i < 4; ++i) Call<uint32_t>(sym::StartTask5, manager_, idle, 0u);
  Rest();
  Frame();
  Rest();
  Frames(200);
  EXPECT_EQ(Pool5Routines(), (std::vector<uint32_t>{idle, idle, idle, idle}));
  EXPECT_EQ(Manager()->main.routine.get(), Addr(sym::MainTaskRestBodyA));
}

}  // namespace flank_patterns_test
}  // namespace
}  // namespace orvane::module
