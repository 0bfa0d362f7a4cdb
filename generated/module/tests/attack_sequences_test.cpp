// Composite enemy B's attack sequences frame by frame on the owner's task
// manager: probe attack and sequence starters in the pools of 30 and 20 that
// log their starts and end after a set number of frames, a probe move that
// arrives after a set number of frames, and the owner's effect fade run after
// every frame as its update does it.

#include <gtest/gtest.h>

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "generated/module/composites/composite_b.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kUnit = 0x10000;

struct Event {
  int frame;
  std::string what;
};

struct MoveLog {
  int frame;
  int32_t index, x, y, ex, ey, speed;
};

class AttackSequencesTest : public ModuleTest {
 protected:
  explicit AttackSequencesTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    owner_ = gp<ObjectRecord>(Addr(sym::ObjectTable));
    owner_->active = 1;
    area_ = Alloc(10400);
    owner_->work_address = area_;
    manager_ = Call<uint32_t>(sym::InitTaskManager, owner_.address(), 0u);
    // Three hit shapes on the owner's entry.
    entry_ = Alloc(sizeof(HitEntry));
    for (uint32_t& s : shapes_) s = Alloc(sizeof(HitShape));
    gp<HitEntry>(entry_)->first_shape = shapes_[0];
    gp<HitShape>(shapes_[0])->next = shapes_[1];
    gp<HitShape>(shapes_[1])->next = shapes_[2];
    B()->hit_entry = entry_;

    for (const auto& [symbol, name] : Attacks()) Probe(symbol, name, 30);
    Probe(sym::StartCloseSequenceB, "closeB", 20);
    Probe(sym::StartOpenSequenceC, "openC", 20);
    Probe(sym::StartCloseSequenceC, "closeC", 20);
    RegisterRoutine(ThisImage(), sym::MainTaskHoverInBox);
    RegisterRoutine(ThisImage(), sym::StartMainTaskMoveAndHover, [this](PPCContext& ctx, uint8_t*) {
      if (++travelled_ >= travel_)
        Call<uint32_t>(sym::InitMainTaskRecord, static_cast<uint32_t>(ctx.r4), Addr(sym::MainTaskHoverInBox), 0u);
      ctx.r3 = 1;
    });
    // The move requests as the sequences make them.
    RegisterRoutine(ThisImage(), sym::InitMainTaskRecord, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t routine = static_cast<uint32_t>(ctx.r4), p = static_cast<uint32_t>(ctx.r5);
      TaskManager& m = *gp<TaskManager>(static_cast<uint32_t>(ctx.r3));
      m.main.routine = routine;
      m.main.initial = routine;
      if (routine == Addr(sym::StartMainTaskMoveAndHover) && p != 0) {
        const gp<be<int32_t>> w(p);
        moves_.push_back({frame_, w[0], w[1], w[2], w[3], w[4], W().speed.get()});
        travelled_ = 0;
        EXPECT_EQ(W().heading.get(), 0u);
        for (int i = 5; i < 20; ++i) EXPECT_EQ(w[i].get(), 0) << "parameter word " << i;
      }
      ctx.r3 = static_cast<uint32_t>(ctx.r3) + offsetof(TaskManager, main);
    });
  }

  static std::map<uint32_t, std::string>& Names() {
    static std::map<uint32_t, std::string> names;
    return names;
  }
  std::vector<std::pair<CodeSymbol, std::string>> Attacks() {
    return {{sym::StartRunOnceAttackA1, "A1"},  {sym::StartRunOnceAttackA2, "A2"},  {sym::StartRunOnceAttackA3, "A3"},
            {sym::StartRunOnceAttackB1, "B1"},  {sym::StartRunOnceAttackB2, "B2"},  {sym::StartRunOnceAttackB3, "B3"},
            {sym::StartRunOnceAttackC1, "C1"},  {sym::StartRunOnceAttackC2, "C2"},  {sym::StartRunOnceAttackC3, "C3"},
            {sym::StartLoopPairAttackA1, "PA1"}, {sym::StartLoopPairAttackA2, "PA2"}, {sym::StartLoopPairAttackB1, "PB1"},
            {sym::StartLoopPairAttackB2, "PB2"}, {sym::StartLoopPairAttackC1, "PC1"}, {sym::StartLoopPairAttackC2, "PC2"},
            {sym::StartLoopQuadAttackA1, "QA1"}, {sym::StartLoopQuadAttackA2, "QA2"}, {sym::StartLoopQuadAttackA3, "QA3"},
            {sym::StartLoopQuadAttackA4, "QA4"}, {sym::StartLoopQuadAttackB1, "QB1"}, {sym::StartLoopQuadAttackB2, "QB2"},
            {sym::StartLoopQuadAttackB3, "QB3"}, {sym::StartLoopQuadAttackB4, "QB4"}, {sym::StartLoopQuadAttackC1, "QC1"},
            {sym::StartLoopQuadAttackC2, "QC2"}, {sym::StartLoopQuadAttackC3, "QC3"}, {sym::StartLoopQuadAttackC4, "QC4"}};
  }
  // A task of the pool `pool` that logs its first run and ends itself on its
  // `lives_`-th run.
  void Probe(CodeSymbol symbol, const std::string& name, int pool) {
    RegisterRoutine(ThisImage(), symbol, [this, name, pool](PPCContext& ctx, uint8_t*) {
      const uint32_t handle = static_cast<uint32_t>(ctx.r5);
      const int runs = ++runs_[handle];
      if (runs == 1) events_.push_back({frame_, name});
      const int lives = pool == 30 ? attack_lives_ : sequence_lives_;
      if (runs >= lives) {
        Call<uint32_t>(pool == 30 ? sym::KillTask30 : sym::KillTask20, static_cast<uint32_t>(ctx.r4), handle);
        events_.push_back({frame_, name + " ends"});
      }
      ctx.r3 = 1;
    });
  }

  gp<CompositeBWords> B() { return gp<CompositeBWords>(area_); }
  PartLayoutAreaC& W() { return *gp<PartLayoutAreaC>(area_); }
  CompositeBEffect& E() { return *CompositeBEffectOf(B()); }
  TaskManager& M() { return *gp<TaskManager>(manager_); }
  gp<be<int32_t>> Block() { return gp<be<int32_t>>(M().pool5[0].memory.address.get()); }
  int32_t State() { return Block()[0].get(); }

  void Start(CodeSymbol starter) { Call<uint32_t>(sym::StartTask5, manager_, Addr(starter), 0u); }
  // One frame: the tasks, then the owner's update of the effect level.
  void Frame() {
    ++frame_;
    const int32_t code = E().code.get();
    Call(sym::RunTasks, owner_.address(), manager_);
    if (E().code.get() != code && E().flag.get() != 0) events_.push_back({frame_, "effect " + std::to_string(E().code.get())});
    if (E().flag.get() != 0) {
      E().level = std::min(E().level.get() + 4, 255);
    } else if (E().level.get() > 0) {
      E().level = std::max(E().level.get() - 8, 0);
      if (E().level.get() == 0) E().code = 0;
    }
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Frames until the worker is in `state` (at most `limit`); the frame.
  int RunTo(int32_t state, int limit = 2000) {
    for (int i = 0; i < limit && State() != state; ++i) Frame();
    EXPECT_EQ(State(), state);
    return frame_;
  }
  int FrameOf(const std::string& what) {
    for (const Event& e : events_)
      if (e.what == what) return e.frame;
    return -1;
  }

  gp<ObjectRecord> owner_;
  uint32_t area_ = 0, manager_ = 0, entry_ = 0;
  uint32_t shapes_[3] = {};
  int frame_ = 0, travel_ = 3, travelled_ = 0, attack_lives_ = 20, sequence_lives_ = 6;
  std::map<uint32_t, int> runs_;
  std::vector<Event> events_;
  std::vector<MoveLog> moves_;
};

// ---- starters ---------------------------------------------------------------------

TEST_F(AttackSequencesTest, StartersTakeTheirBlockAndHandOver) {
  struct Row {
    CodeSymbol starter, worker;
    uint32_t units;  // size / 64 + 1
    int32_t countdown;
  };
  const Row rows[] = {{sym::StartAttackRunOnceA, sym::AttackRunOnceA, 1, 77},
                      {sym::StartAttackRunOnceB, sym::AttackRunOnceB, 1, 77},
                      {sym::StartAttackRunOnceC, sym::AttackRunOnceC, 1, 77},
                      {sym::StartAttackLoopPairA, sym::AttackLoopPairA, 1, 32},
                      {sym::StartAttackLoopPairB, sym::AttackLoopPairB, 1, 32},
                      {sym::StartAttackLoopPairC, sym::AttackLoopPairC, 1, 64},
                      {sym::StartAttackLoopQuadA, sym::AttackLoopQuadA, 1, 77},
                      {sym::StartAttackLoopQuadB, sym::AttackLoopQuadB, 1, 77},
                      {sym::StartAttackLoopQuadC, sym::AttackLoopQuadC, 1, 77}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.countdown);
    Call<uint32_t>(sym::KillAllTasks5, manager_);
    // Task memory is handed out unzeroed: the starters that set no
    // countdown leave the old word.
    Start(row.starter);
    Call<uint32_t>(sym::AllocTaskMemory5, manager_, M().pool5[0].handle.get(), 20u);
    Block()[0] = 99;
    Block()[1] = 77;
    M().main.routine = Addr(sym::MainTaskHoverInBox);  // no move yet for the starter's frame
    Frame();
    EXPECT_EQ(M().pool5[0].routine.get(), Addr(row.worker));
    EXPECT_EQ(M().pool5[0].memory.count.get(), row.units);
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(Block()[1].get(), row.countdown);
  }
}

// A starter that gets no task memory writes nothing and ends its task.
TEST_F(AttackSequencesTest, StarterWithoutTaskMemoryEndsItsTask) {
  RegisterRoutine(ThisImage(), sym::AllocTaskMemory5, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  Start(sym::StartAttackLoopPairA);
  Frame();
  EXPECT_EQ(M().pool5[0].state.get(), 0u);
}

// ---- the one-pass run ---------------------------------------------------------------

// Variant A's run as an event list: two stops, attack 1 under effect 2, the
// close sequence and the last stop under effect 1 with the third shape
// flagged, attack 2, the flag cleared, attack 3 and the rest for good.
TEST_F(AttackSequencesTest, RunOnceTimeline) {
  Start(sym::StartAttackRunOnceA);
  Frame();
  const int rested = RunTo(40) - 0;  // state 30 acted in this frame
  Frame();                           // state 40: countdown 0 passes at once
  EXPECT_EQ(FrameOf("A1"), rested + 1);
  EXPECT_EQ(FrameOf("effect 2"), rested);
  const int closed = RunTo(80);
  EXPECT_EQ(FrameOf("closeB"), closed);
  EXPECT_EQ(FrameOf("effect 1"), closed);
  EXPECT_EQ(gp<HitShape>(shapes_[2])->enabled.get(), 1u);
  EXPECT_EQ(gp<HitShape>(shapes_[1])->enabled.get(), 0u);
  RunTo(100);
  EXPECT_EQ(FrameOf("A2"), closed + 17);
  const int cleared = RunTo(110);
  EXPECT_EQ(gp<HitShape>(shapes_[2])->enabled.get(), 0u);
  // Attack 2 ended and then its effect faded before the flag was cleared.
  EXPECT_GT(cleared, FrameOf("A2 ends"));
  EXPECT_EQ(E().level.get(), 0);
  RunTo(120);
  const int third = FrameOf("A3");
  EXPECT_EQ(third, frame_);
  EXPECT_EQ(RunTo(140), third + 18);
  Frames(100);
  EXPECT_EQ(State(), 140);

  ASSERT_EQ(moves_.size(), 3u);
  const MoveLog expected[] = {{0, 4, 120 * kUnit, 220 * kUnit, 8 * kUnit, 8 * kUnit, 6},
                              {0, 4, 120 * kUnit, 300 * kUnit, 8 * kUnit, 8 * kUnit, 4},
                              {0, 6, 120 * kUnit, 380 * kUnit, 4 * kUnit, 4 * kUnit, 6}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(moves_[i].index, expected[i].index);
    EXPECT_EQ(moves_[i].x, expected[i].x);
    EXPECT_EQ(moves_[i].y, expected[i].y);
    EXPECT_EQ(moves_[i].ex, expected[i].ex);
    EXPECT_EQ(moves_[i].ey, expected[i].ey);
    EXPECT_EQ(moves_[i].speed, expected[i].speed);
  }
}

// The members: the second stop and the three attacks of each variant.
TEST_F(AttackSequencesTest, RunOnceMembers) {
  struct Row {
    CodeSymbol starter;
    int32_t second_y;
    const char* attacks[3];
  };
  const Row rows[] = {{sym::StartAttackRunOnceA, 300, {"A1", "A2", "A3"}},
                      {sym::StartAttackRunOnceB, 280, {"B1", "B2", "B3"}},
                      {sym::StartAttackRunOnceC, 280, {"C1", "C2", "C3"}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.second_y);
    Call<uint32_t>(sym::KillAllTasks5, manager_);
    Call<uint32_t>(sym::InitMainTaskRecord, manager_, Addr(sym::MainTaskHoverInBox), 0u);
    events_.clear();
    moves_.clear();
    Start(row.starter);
    Frame();
    RunTo(140);
    ASSERT_EQ(moves_.size(), 3u);
    EXPECT_EQ(moves_[1].y, row.second_y * kUnit);
    std::vector<std::string> starts;
    for (const Event& e : events_)
      if (e.what.size() == 2 && e.what[0] != 'e') starts.push_back(e.what);
    EXPECT_EQ(starts, (std::vector<std::string>{row.attacks[0], row.attacks[1], row.attacks[2]}));
  }
}

// An earlier move that has not arrived is kept: no move in state 0, and
// state 10 waits for the earlier target.
TEST_F(AttackSequencesTest, RunKeepsAMoveUnderWay) {
  Call<uint32_t>(sym::InitMainTaskRecord, manager_, Addr(sym::StartMainTaskMoveAndHover), 0u);
  moves_.clear();
  travel_ = 10;
  Start(sym::StartAttackRunOnceB);
  Frames(2);
  EXPECT_TRUE(moves_.empty());
  EXPECT_EQ(W().speed.get(), 6);
  EXPECT_EQ(State(), 10);
  RunTo(30);
  ASSERT_EQ(moves_.size(), 1u);
  EXPECT_EQ(moves_[0].y, 280 * kUnit);
}

// An owner whose hit entry has fewer than three shapes, or none: the run
// flags nothing and goes on.
TEST_F(AttackSequencesTest, RunWithoutAThirdShapeFlagsNothing) {
  for (const bool no_entry : {false, true}) {
    SCOPED_TRACE(no_entry);
    Call<uint32_t>(sym::KillAllTasks5, manager_);
    Call<uint32_t>(sym::InitMainTaskRecord, manager_, Addr(sym::MainTaskHoverInBox), 0u);
    gp<HitShape>(shapes_[1])->next = 0;
    if (no_entry) B()->hit_entry = 0;
    for (uint32_t s : shapes_) gp<HitShape>(s)->enabled = 7;
    Start(sym::StartAttackRunOnceC);
    Frame();
    RunTo(140);
    for (uint32_t s : shapes_) EXPECT_EQ(gp<HitShape>(s)->enabled.get(), 7u);
  }
}

// ---- the two-attack loop ------------------------------------------------------------

// One pass of variant C: the 64 frames of the starter, the first stop, attack
// 1 under effect 8, the close sequence, effect 9 and the second stop, attack 2
// 16 countdown frames after arrival, the 256-frame pause.
TEST_F(AttackSequencesTest, LoopPairTimeline) {
  Start(sym::StartAttackLoopPairC);
  Frame();
  Frames(63);
  EXPECT_TRUE(moves_.empty());
  Frame();  // the countdown's 64th run
  ASSERT_EQ(moves_.size(), 1u);
  EXPECT_EQ(moves_[0].frame, 65);
  EXPECT_EQ(moves_[0].y, 220 * kUnit);
  EXPECT_EQ(moves_[0].ex, 8 * kUnit);
  EXPECT_EQ(moves_[0].speed, 6);
  const int rested = RunTo(20);
  EXPECT_EQ(FrameOf("effect 8"), rested);
  Frame();
  EXPECT_EQ(FrameOf("PC1"), rested + 1);
  const int closed = RunTo(60);
  EXPECT_EQ(FrameOf("closeB"), closed);
  EXPECT_EQ(FrameOf("effect 9"), closed);
  ASSERT_EQ(moves_.size(), 2u);
  EXPECT_EQ(moves_[1].index, 1);
  EXPECT_EQ(moves_[1].y, 240 * kUnit);
  EXPECT_EQ(moves_[1].ex, 4 * kUnit);
  EXPECT_EQ(moves_[1].speed, 2);
  const int arrived = RunTo(70);
  RunTo(80);
  EXPECT_EQ(FrameOf("PC2"), arrived + 16);
  const int paused = RunTo(0);
  EXPECT_EQ(Block()[1].get(), 256);
  RunTo(10);
  ASSERT_EQ(moves_.size(), 3u);
  EXPECT_EQ(moves_[2].frame, paused + 256);
}

// Variant A repeats its first move while the owner still travels; B and
// C keep the move under way.
TEST_F(AttackSequencesTest, LoopPairFirstMoveMembers) {
  struct Row {
    CodeSymbol starter;
    bool repeats;
    int32_t y;
  };
  const Row rows[] = {{sym::StartAttackLoopPairA, true, 250},
                      {sym::StartAttackLoopPairB, false, 220},
                      {sym::StartAttackLoopPairC, false, 220}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.y);
    Call<uint32_t>(sym::KillAllTasks5, manager_);
    Call<uint32_t>(sym::InitMainTaskRecord, manager_, Addr(sym::StartMainTaskMoveAndHover), 0u);
    moves_.clear();
    travel_ = 1000;
    Start(row.starter);
    Frames(70);
    EXPECT_EQ(State(), 10);
    ASSERT_EQ(moves_.size(), row.repeats ? 1u : 0u);
    if (row.repeats) {
      EXPECT_EQ(moves_[0].y, row.y * kUnit);
    }
  }
}

// The attack has ended but the effect is still fading: the loop holds, the
// flag cleared every frame.
TEST_F(AttackSequencesTest, LoopPairHoldsUntilTheEffectFades) {
  attack_lives_ = 1;
  Start(sym::StartAttackLoopPairB);
  Frame();
  RunTo(40);
  E().level = 200;
  Frame();
  EXPECT_EQ(State(), 40);
  EXPECT_EQ(E().flag.get(), 0u);
  E().flag = 1;  // raised again from outside: cleared again
  Frame();
  EXPECT_EQ(E().flag.get(), 0u);
  RunTo(50, 40);
  EXPECT_EQ(E().level.get(), 0);
}

// ---- the four-attack loop -----------------------------------------------------------

// One pass of each variant as its list of starts and effects.
TEST_F(AttackSequencesTest, LoopQuadPasses) {
  struct Row {
    CodeSymbol starter;
    std::vector<std::string> events;
    std::vector<int32_t> stops;  // y of each move
  };
  const Row rows[] = {
      {sym::StartAttackLoopQuadA,
       {"QA1", "effect 4", "QA1 ends", "closeB", "effect 5", "closeB ends", "QA2", "QA2 ends", "closeB",
        "closeB ends", "openC", "openC ends", "QA3", "effect 6", "QA3 ends", "closeC", "closeC ends", "effect 7",
        "QA4", "QA4 ends"},
       {230, 260, 290, 270, 230}},
      {sym::StartAttackLoopQuadB,
       {"QB1", "effect 4", "QB1 ends", "closeB", "effect 5", "closeB ends", "QB2", "QB2 ends", "closeB",
        "closeB ends", "openC", "openC ends", "QB3", "effect 6", "QB3 ends", "closeC", "closeC ends", "effect 7",
        "QB4", "QB4 ends"},
       {220, 260, 290, 270, 220}},
      {sym::StartAttackLoopQuadC,
       {"effect 4", "QC1", "QC1 ends", "closeB", "effect 5", "closeB ends", "QC2", "QC2 ends", "closeB",
        "closeB ends", "openC", "openC ends", "QC3", "effect 6", "QC3 ends", "closeC", "closeC ends", "effect 7",
        "QC4", "QC4 ends"},
       // No move at the first stop, and none to the fourth while the effect
       // of attack 3 still fades: attack 4 is played at the third stop.
       {220, 290, 220}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stops[0]);
    Call<uint32_t>(sym::KillAllTasks5, manager_);
    Call<uint32_t>(sym::InitMainTaskRecord, manager_, Addr(sym::MainTaskHoverInBox), 0u);
    events_.clear();
    moves_.clear();
    E() = CompositeBEffect{};
    Start(row.starter);
    Frame();
    RunTo(110);
    RunTo(5);
    std::vector<std::string> got;
    for (const Event& e : events_) got.push_back(e.what);
    EXPECT_EQ(got, row.events);
    std::vector<int32_t> stops;
    for (const MoveLog& m : moves_) stops.push_back(m.y / kUnit);
    EXPECT_EQ(stops, row.stops);
  }
}

// Variant C raises effect 4 on arrival, one frame before its first attack;
// A and B raise it with the attack.
TEST_F(AttackSequencesTest, LoopQuadFirstEffect) {
  for (const bool c : {false, true}) {
    SCOPED_TRACE(c);
    Call<uint32_t>(sym::KillAllTasks5, manager_);
    Call<uint32_t>(sym::InitMainTaskRecord, manager_, Addr(sym::MainTaskHoverInBox), 0u);
    events_.clear();
    E() = CompositeBEffect{};
    Start(c ? sym::StartAttackLoopQuadC : sym::StartAttackLoopQuadB);
    Frame();
    RunTo(10);
    EXPECT_EQ(FrameOf("effect 4"), FrameOf(c ? "QC1" : "QB1") - (c ? 1 : 0));
  }
}

// Attack 4 starts 64 countdown frames after the owner rests at the fourth
// stop, whatever the travel time; a full pool of 20 counts as an ended
// open sequence.
TEST_F(AttackSequencesTest, LoopQuadWaits) {
  travel_ = 40;
  Start(sym::StartAttackLoopQuadA);
  Frame();
  const int arrived = RunTo(95);
  RunTo(100);
  EXPECT_EQ(FrameOf("QA4"), arrived + 64);

  // The next pass's open sequence finds the pool of 20 full.
  RunTo(55);
  for (int i = 0; i < 20; ++i) Call<uint32_t>(sym::StartTask20, manager_, Addr(sym::MainTaskHoverInBox), 0u);
  RunTo(65);
  EXPECT_EQ(B()->open_sequence.get(), 0u);
  Frame();
  EXPECT_EQ(State(), 70);
}

// ---- builds ----------------------------------------------------------------------------

class AttackSequencesBuildTest : public AttackSequencesTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  AttackSequencesBuildTest() : AttackSequencesTest(*GetParam()) {}
};

// The effect words lie a word further on in one library.
TEST_P(AttackSequencesBuildTest, EffectWords) {
  const bool shifted = std::string(GetParam()->library) == "orvane_sela_normal";
  const uint32_t flag = area_ + 10232 + (shifted ? 4 : 0);
  Start(sym::StartAttackLoopPairA);
  Frame();
  Call<uint32_t>(sym::InitMainTaskRecord, manager_, Addr(sym::MainTaskHoverInBox), 0u);
  const gp<be<int32_t>> words(flag);
  words[2] = 9;  // the level
  Block()[0] = 10;
  Frame();
  EXPECT_EQ(gp<be<uint32_t>>(flag)->get(), 1u);
  EXPECT_EQ(gp<be<int32_t>>(flag)[1].get(), 8);
  EXPECT_EQ(gp<be<uint32_t>>(area_ + 10232 + (shifted ? 0 : 12))->get(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, AttackSequencesBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
