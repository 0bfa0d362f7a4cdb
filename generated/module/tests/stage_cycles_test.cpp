// The composite unit's stage cycles on the module's own task system: probe
// tasks at the unit's shot, burst and part-order starters log their
// parameter words and end after a set number of frames, and a probe mover
// at the unit's move routine arrives after a set number of frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "generated/module/enemies/unit_c.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tasks/task_run.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

struct Probe {
  CodeSymbol symbol;
  const char* name;
  TaskPool pool;
};

const std::vector<Probe>& Probes() {
  static const std::vector<Probe> probes = {
      {sym::StartWaypointOpeningTaskA, "OpeningA", TaskPool::k30},
      {sym::StartWaypointOpeningTaskB, "OpeningB", TaskPool::k30},
      {sym::StartWaypointOpeningTaskC, "OpeningC", TaskPool::k30},
      {sym::StartWaypointPairTaskA, "PairA", TaskPool::k30},
      {sym::StartWaypointPairTaskB, "PairB", TaskPool::k30},
      {sym::StartWaypointPairTaskC, "PairC", TaskPool::k30},
      {sym::StartCenterMainTaskB, "MainB", TaskPool::k30},
      {sym::StartCenterMainTaskC, "MainC", TaskPool::k30},
      {sym::StartCenterSideTaskC, "SideC", TaskPool::k30},
      {sym::StartBurstTaskA, "BurstA", TaskPool::k30},
      {sym::StartBurstTaskB, "BurstB", TaskPool::k30},
      {sym::StartBurstTaskC, "BurstC", TaskPool::k30},
      {sym::StartBurstVolleyTaskC, "VolleyC", TaskPool::k30},
      {sym::StartBurstLongTaskA, "LongA", TaskPool::k30},
      {sym::StartBurstLongTaskB, "LongB", TaskPool::k30},
      {sym::StartBurstFinaleTaskA, "FinaleA", TaskPool::k30},
      {sym::StartBurstFinaleTaskB, "FinaleB", TaskPool::k30},
      {sym::StartSideSwitchShotTask, "Shot", TaskPool::k30},
      {sym::StartSideSwitchPairTaskA, "SwitchPairA", TaskPool::k30},
      {sym::StartSideSwitchPairTaskB, "SwitchPairB", TaskPool::k30},
      {sym::StartPartOrderA, "OrderA", TaskPool::k20},
      {sym::StartPartOrderB, "OrderB", TaskPool::k20},
      {sym::StartPartOrderC, "OrderC", TaskPool::k20},
      {sym::StartPartOrderD, "OrderD", TaskPool::k20},
      {sym::StartPartOrderI, "OrderI", TaskPool::k20},
      {sym::StartPartOrderJ, "OrderJ", TaskPool::k20},
      {sym::StartPartOrderK, "OrderK", TaskPool::k20},
      {sym::StartPartOrderL, "OrderL", TaskPool::k20},
      {sym::StartPartOrderM, "OrderM", TaskPool::k20},
      {sym::StartPartOrderN, "OrderN", TaskPool::k20},
      {sym::StartPartOrderO, "OrderO", TaskPool::k20},
      {sym::StartPartOrderP, "OrderP", TaskPool::k20},
      // The next stages, when the stage under test is the only one run.
      {sym::StartWaypointStageA, "WaypointStageA", TaskPool::k5},
      {sym::StartWaypointStageB, "WaypointStageB", TaskPool::k5},
      {sym::StartWaypointStageC, "WaypointStageC", TaskPool::k5},
      {sym::StartCenterStageB, "CenterStageB", TaskPool::k5},
      {sym::StartCenterStageC, "CenterStageC", TaskPool::k5},
      {sym::StartBurstStageA, "BurstStageA", TaskPool::k5},
      {sym::StartBurstStageB, "BurstStageB", TaskPool::k5},
      {sym::StartBurstStageC, "BurstStageC", TaskPool::k5},
      {sym::StartSideSwitchStageA, "SideSwitchStageA", TaskPool::k5},
  };
  return probes;
}

// The module's seed `n` steps on.
uint32_t StageCycleTestSeed(uint32_t seed, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) seed = seed * 1103515245u + 12345u;
  return seed;
}

class StageCycleTest : public ModuleTest {
 protected:
  explicit StageCycleTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    owner_ = Addr(sym::ObjectTable) + 2 * kObjectRecordSize;
    Poke<uint32_t>(owner_, 1);
    work_ = Alloc(G2AWorkArea::Size());
    Poke<uint32_t>(owner_ + 2304, work_);
    manager_ = Call<uint32_t>(sym::InitTaskManager, owner_, 0u);
    SetWord(sym::RandomSeed, 0x12345678);
    for (const Probe& p : Probes()) ProbeAt(p);
    // The unit's move: logged on its first run, then it holds after
    // `move_frames_` more frames, at its target.
    moving_ = NewRoutine([this](PPCContext&, uint8_t*) {
      if (--move_left_ <= 0) Arrive();
    });
    RegisterRoutine(ThisImage(), sym::StartMainTaskMoveToE, [this](PPCContext&, uint8_t*) {
      const uint32_t params = manager_ + 5736;
      target_x_ = static_cast<int32_t>(Peek<uint32_t>(params + 4));
      target_y_ = static_cast<int32_t>(Peek<uint32_t>(params + 8));
      Log("Move", {Peek<uint32_t>(params), static_cast<uint32_t>(target_x_), static_cast<uint32_t>(target_y_)});
      move_left_ = move_frames_;
      if (move_left_ <= 0) {
        Arrive();
      } else {
        Manager()->main.routine = moving_;
      }
    });
    RegisterRoutine(ThisImage(), sym::MainTaskWanderE);
  }

  gp<TaskManager> Manager() { return gp<TaskManager>(manager_); }
  gp<G2AWorkArea> Work() { return gp<G2AWorkArea>(work_); }

  void Arrive() {
    Manager()->main.routine = Addr(sym::MainTaskWanderE);
    Work()->origin_x = arrive_x_ != 0 ? arrive_x_ : target_x_;
    Work()->origin_y = target_y_;
  }
  void Hold() { Manager()->main.routine = Addr(sym::MainTaskWanderE); }

  // A probe task: its first run logs the parameter words, and it ends after
  // its life of frames (0: it never ends by itself).
  void ProbeAt(const Probe& p) {
    RegisterRoutine(ThisImage(), p.symbol, [this, p](PPCContext& ctx, uint8_t*) {
      const uint32_t handle = static_cast<uint32_t>(ctx.r5);
      auto [it, first] = ages_.try_emplace(handle, 0);
      if (first) {
        std::vector<uint32_t> words;
        const uint32_t params = static_cast<uint32_t>(ctx.r6);
        for (uint32_t i = 0; i < kTaskParameterBytes / 4; ++i) words.push_back(Peek<uint32_t>(params + 4 * i));
        // Part orders and stages read no parameters: only their start is logged.
        Log(p.name, p.pool == TaskPool::k30 ? std::vector<uint32_t>(words.begin(), words.begin() + words_shown_)
                                            : std::vector<uint32_t>{});
        params_[p.name].push_back(words);
        handles_[p.name].push_back(handle);
        pools_[handle] = p.pool;
        lives_[handle] = life_.count(p.name) ? life_[p.name] : default_life_;
      }
      ++it->second;
      ctx.r3 = 1;
    });
  }

  uint32_t Start(CodeSymbol starter) { return Call<uint32_t>(sym::StartTask5, manager_, Addr(starter), 0u); }
  // One frame of the owner's task tick; then the probe tasks whose life is
  // over end.
  void Frame() {
    ++frame_;
    // Stack garbage where the routines build their parameter blocks.
    const uint32_t sp = static_cast<uint32_t>(ctx().r1);
    for (uint32_t a = sp - 4096; a < sp; a += 4) Poke<uint32_t>(a, 0xDEADBEEF);
    Call(sym::RunTasks, owner_, manager_);
    for (auto& [handle, age] : ages_) {
      const uint32_t life = lives_[handle];
      if (life != 0 && age == life) {
        const TaskPool pool = pools_[handle];
        Call<uint32_t>(pool == TaskPool::k30   ? sym::KillTask30
                       : pool == TaskPool::k20 ? sym::KillTask20
                                               : sym::KillTask5,
                       manager_, handle);
        ++age;
      }
    }
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Runs frames until an event named `name` is logged; its frame.
  int RunUntil(const std::string& name, int limit = 4000) {
    for (int i = 0; i < limit; ++i) {
      for (const auto& e : events_) {
        if (e.name == name) return e.frame;
      }
      Frame();
    }
    ADD_FAILURE() << "no " << name;
    return -1;
  }

  struct Event {
    int frame;
    std::string name;
    std::vector<uint32_t> words;
  };
  void Log(const std::string& name, const std::vector<uint32_t>& words) { events_.push_back({frame_, name, words}); }
  // The events, "frame name words...", of those named in `names` (all when
  // empty), their words as signed numbers.
  std::vector<std::string> Events(const std::vector<std::string>& names = {}) const {
    std::vector<std::string> out;
    for (const Event& e : events_) {
      bool keep = names.empty();
      for (const auto& n : names) keep = keep || n == e.name;
      if (!keep) continue;
      std::ostringstream s;
      s << e.frame << ' ' << e.name;
      for (uint32_t w : e.words) s << ' ' << static_cast<int32_t>(w);
      out.push_back(s.str());
    }
    return out;
  }
  uint32_t RoutineOfPool5(uint32_t i) {
    return Manager()->pool5[i].state.get() ? Manager()->pool5[i].routine.get() : 0;
  }

  uint32_t owner_ = 0, work_ = 0, manager_ = 0, moving_ = 0;
  int frame_ = 0;
  int move_frames_ = 1, move_left_ = 0;
  int32_t target_x_ = 0, target_y_ = 0;
  uint32_t default_life_ = 1, words_shown_ = 6;
  std::map<std::string, uint32_t> life_;
  std::map<uint32_t, uint32_t> ages_, lives_;
  std::map<uint32_t, TaskPool> pools_;
  std::map<std::string, std::vector<std::vector<uint32_t>>> params_;
  std::map<std::string, std::vector<uint32_t>> handles_;
  // Where the unit comes to rest when not at its target (0: the target).
  int32_t arrive_x_ = 0;
  std::vector<Event> events_;
};

// A word as Events() prints it.
std::string Num(int32_t v) { return std::to_string(v); }
constexpr int32_t kX120 = 0x780000;

// The bit the burst starters draw: bit 16 of the seed `n` steps on.
int32_t Bit(uint32_t seed, uint32_t n) { return static_cast<int32_t>((StageCycleTestSeed(seed, n) >> 16) & 1); }

// ---- the burst stages -------------------------------------------------------------

// Stage C: 33 calls after the unit holds at (120.0, 270.0) the series
// starts, four bursts follow back to back with growing words, the part
// orders come at timer 48 and 32, five volleys with shrinking gaps, and the
// hand-over to the waypoint stage 48 + 160 calls after the last volley ends.
TEST_F(StageCycleTest, BurstStageCRunsItsSeriesAndVolleys) {
  UseModuleRoutine(sym::StartBurstStageC);
  Work()->move_param = 3;
  Work()->move_heading = 77;
  const uint32_t seed = WordAt(sym::RandomSeed);
  Start(sym::StartBurstStageC);
  RunUntil("WaypointStageC");
  const int32_t b = Bit(seed, 1), v = Bit(seed, 2);
  auto bit = [](int32_t x) { return std::to_string(x & 1); };
  const std::vector<std::string> expected = {
      "2 Move 5 " + Num(kX120) + " " + Num(0x10E0000),
      "36 BurstC 1 " + bit(b) + " 7 9 1 0",
      "37 BurstC 1 " + bit(b + 1) + " 8 13 2 0",
      "38 BurstC 1 " + bit(b) + " 8 17 3 0",
      "39 BurstC 1 " + bit(b + 1) + " 8 21 4 0",
      "184 OrderB",
      "281 OrderD",
      "281 OrderC",
      "313 VolleyC 1 2 " + bit(v) + " 16 24 0",
      "346 VolleyC 1 6 " + bit(v + 1) + " 0 30 0",
      "377 VolleyC 1 10 " + bit(v) + " -16 36 0",
      "406 VolleyC 1 14 " + bit(v + 1) + " -32 42 0",
      "433 VolleyC 1 18 " + bit(v) + " -48 48 0",
      "643 WaypointStageC",
  };
  EXPECT_EQ(Events(), expected);
  EXPECT_EQ(WordAt(sym::RandomSeed), StageCycleTestSeed(seed, 2));
  EXPECT_EQ(Work()->move_param.get(), 8);
  EXPECT_EQ(Work()->move_heading.get(), 0);
  for (uint32_t i = 0; i < 5; ++i) EXPECT_NE(RoutineOfPool5(i), Addr(sym::BurstStageC));
}

// Stage B: the long task after 160 calls, the finale after 80 more, and the
// long task, which doesn't end by itself, killed 48 calls after the finale.
TEST_F(StageCycleTest, BurstStageBRunsItsLongAndFinaleTasks) {
  UseModuleRoutine(sym::StartBurstStageB);
  life_["LongB"] = 0;
  const uint32_t seed = WordAt(sym::RandomSeed);
  Start(sym::StartBurstStageB);
  RunUntil("FinaleB");
  const uint32_t long_task = handles_["LongB"].at(0);
  Frames(329 - frame_);
  EXPECT_EQ(Call<uint32_t>(sym::HasRunningTask30, manager_, long_task), 1u);
  Frame();
  EXPECT_EQ(Call<uint32_t>(sym::HasRunningTask30, manager_, long_task), 0u);
  RunUntil("WaypointStageB");
  const int32_t b = Bit(seed, 1);
  auto bit = [](int32_t x) { return std::to_string(x & 1); };
  const std::vector<std::string> expected = {
      "2 Move 5 " + Num(kX120) + " " + Num(0x10E0000),
      "36 BurstB 1 " + bit(b) + " 3 6 0 0",
      "37 BurstB 1 " + bit(b + 1) + " 7 10 0 0",
      "38 BurstB 1 " + bit(b) + " 8 14 0 0",
      "39 BurstB 1 " + bit(b + 1) + " 8 18 0 0",
      "152 OrderB",
      "200 LongB 4 7 24 1 0 0",
      "249 OrderD",
      "249 OrderC",
      "281 FinaleB 5 0 0 0 0 0",
      "427 WaypointStageB",
  };
  EXPECT_EQ(Events(), expected);
  EXPECT_EQ(WordAt(sym::RandomSeed), StageCycleTestSeed(seed, 1));
}

// Stage A: six burst words, the long task after 48 calls, the part orders
// once the long task has ended, the finale 32 calls later and the
// side-switch stage 49 calls after the finale ends.
TEST_F(StageCycleTest, BurstStageARunsItsLongAndFinaleTasks) {
  UseModuleRoutine(sym::StartBurstStageA);
  const uint32_t seed = WordAt(sym::RandomSeed);
  Start(sym::StartBurstStageA);
  RunUntil("SideSwitchStageA");
  const int32_t b = Bit(seed, 1);
  auto bit = [](int32_t x) { return std::to_string(x & 1); };
  const std::vector<std::string> expected = {
      "2 Move 5 " + Num(kX120) + " " + Num(0x10E0000),
      "36 BurstA 1 " + bit(b) + " 2 4 0 0",
      "37 BurstA 1 " + bit(b + 1) + " 2 5 0 4",
      "38 BurstA 1 " + bit(b) + " 2 6 0 8",
      "39 BurstA 1 " + bit(b + 1) + " 2 7 0 12",
      "72 OrderB",
      "88 LongA 3 5 24 1 0 0",
      "89 OrderA",
      "89 OrderD",
      "89 OrderC",
      "121 FinaleA 5 0 0 0 0 0",
      "170 SideSwitchStageA",
  };
  EXPECT_EQ(Events(), expected);
}

// The series counts only while the unit holds, and each burst waits for the
// previous burst task to end.
TEST_F(StageCycleTest, BurstSeriesWaitsForTheHoldAndForEachBurst) {
  UseModuleRoutine(sym::StartBurstStageC);
  move_frames_ = 20;
  life_["BurstC"] = 5;
  Start(sym::StartBurstStageC);
  RunUntil("OrderB");
  const std::vector<std::string> bursts = Events({"BurstC"});
  ASSERT_EQ(bursts.size(), 4u);
  // Holding from frame 22: the series' 33 calls end on frame 54.
  EXPECT_EQ(bursts[0].substr(0, 3), "55 ");
  EXPECT_EQ(bursts[1].substr(0, 3), "60 ");
  EXPECT_EQ(bursts[2].substr(0, 3), "65 ");
  EXPECT_EQ(bursts[3].substr(0, 3), "70 ");
}

// ---- the waypoint stage -----------------------------------------------------------

struct WaypointRow {
  const char* name;
  CodeSymbol starter, worker;
  DataSymbol table;
  const char *pair, *opening, *next;
  int32_t speed, steps;
};

// A member row under each library: the stages are the same code in all.
class WaypointStageTest : public StageCycleTest,
                          public ::testing::WithParamInterface<std::tuple<WaypointRow, const BuildDescriptor*>> {
 protected:
  WaypointStageTest() : StageCycleTest(*std::get<1>(GetParam())) {}
};

// Each member flies its table's waypoints at its speed with a pair at each
// step, sides alternating, then goes to (120.0, 260.0) at speed 4, signals
// the tasks at +24, +36 and the opening task, and hands over 65 calls after
// it holds there.
TEST_P(WaypointStageTest, FliesItsWaypointsAndHandsOver) {
  const WaypointRow& row = std::get<0>(GetParam());
  UseModuleRoutine(row.starter);
  RegisterRoutine(ThisImage(), sym::MarkTask30);
  for (int32_t k = 0; k < row.steps; ++k) {
    Poke<uint32_t>(Addr(row.table) + 8 * k, 0x100000 * (k + 1));
    Poke<uint32_t>(Addr(row.table) + 8 * k + 4, 0x200000 * (k + 1));
  }
  Hold();
  Start(row.starter);
  RunUntil(row.next);
  std::vector<std::string> expected = {"1 OrderB", "1 OrderP", "1 OrderO",
                                       std::string("17 ") + row.opening + " 0 0 0 0 0 0"};
  for (int32_t k = 0; k < row.steps; ++k) {
    const int f = 18 + 3 * k;
    expected.push_back(std::to_string(f) + " " + row.pair + " " + std::to_string(k & 1) + " 4 0 0 0 0");
    expected.push_back(std::to_string(f) + " " + row.pair + " " + std::to_string((k + 1) & 1) + " 4 0 0 0 0");
    expected.push_back(std::to_string(f + 1) + " Move " + std::to_string(row.speed) + " " + Num(0x100000 * (k + 1)) +
                       " " + Num(0x200000 * (k + 1)));
  }
  const int back = 18 + 3 * row.steps;
  expected.push_back(std::to_string(back) + " OrderN");
  expected.push_back(std::to_string(back) + " OrderM");
  expected.push_back(std::to_string(back + 1) + " Move 4 " + Num(kX120) + " " + Num(0x1040000));
  expected.push_back(std::to_string(back + 2 + 64) + " " + row.next);
  EXPECT_EQ(Events(), expected);

  // The signals: step 0's first pair task, +36 (in the four-step stages
  // step 3's first pair task, in stage A step 0's second) and the opening.
  const std::vector<uint32_t>& pairs = handles_[row.pair];
  const uint32_t at36 = row.steps == 4 ? pairs.at(6) : pairs.at(1);
  std::vector<uint32_t> signalled;
  for (const auto& call : CallsOf(sym::MarkTask30)) signalled.push_back(static_cast<uint32_t>(call.r[1]));
  EXPECT_EQ(signalled, (std::vector<uint32_t>{pairs.at(0), at36, handles_[row.opening].at(0)}));
}

INSTANTIATE_TEST_SUITE_P(
    Members, WaypointStageTest,
    ::testing::Combine(::testing::Values(WaypointRow{"A", sym::StartWaypointStageA, sym::WaypointStageA,
                                                     sym::StageWaypointsA, "PairA", "OpeningA", "BurstStageA", 6, 3},
                                         WaypointRow{"B", sym::StartWaypointStageB, sym::WaypointStageB,
                                                     sym::StageWaypointsB, "PairB", "OpeningB", "CenterStageB", 5, 4},
                                         WaypointRow{"C", sym::StartWaypointStageC, sym::WaypointStageC,
                                                     sym::StageWaypointsC, "PairC", "OpeningC", "CenterStageC", 5, 4}),
                       ::testing::ValuesIn(AllBuilds())),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" +
             BuildName(::testing::TestParamInfo<const BuildDescriptor*>(std::get<1>(info.param), info.index));
    });

// With four steps the handle rows overlap: step 3's tasks land on +36 and on
// the count word +48, after both got the count.
TEST_F(StageCycleTest, WaypointHandleRowsOverlapInFourSteps) {
  UseModuleRoutine(sym::StartWaypointStageC);
  Hold();
  Start(sym::StartWaypointStageC);
  RunUntil("OrderN");
  uint32_t block = 0;
  for (const TaskRecord& r : Manager()->pool5) {
    if (r.state.get() != 0 && r.routine.get() == Addr(sym::WaypointStageC)) block = r.memory.address.get();
  }
  ASSERT_NE(block, 0u);
  const std::vector<uint32_t>& pairs = handles_["PairC"];
  ASSERT_EQ(pairs.size(), 8u);
  EXPECT_EQ(Peek<uint32_t>(block + 36), pairs[6]);
  EXPECT_EQ(Peek<uint32_t>(block + 48), pairs[7]);
  EXPECT_EQ(params_["PairC"][7][1], 4u);
}

// While step 0's first pair task runs, no later step starts a pair.
TEST_F(StageCycleTest, WaypointPairsWaitForTheFirstPairTask) {
  UseModuleRoutine(sym::StartWaypointStageC);
  life_["PairC"] = 0;
  Hold();
  Start(sym::StartWaypointStageC);
  RunUntil("CenterStageC");
  EXPECT_EQ(Events({"PairC"}), (std::vector<std::string>{"18 PairC 0 4 0 0 0 0", "18 PairC 1 4 0 0 0 0"}));
  EXPECT_EQ(Events({"Move"}).size(), 5u);
}

// ---- the centre stage -------------------------------------------------------------

struct CenterRow {
  const char* name;
  CodeSymbol starter;
  const char *main, *next;
  int32_t hold;
  bool side;
};

class CenterStageTest : public StageCycleTest, public ::testing::WithParamInterface<CenterRow> {};

// The unit moves to (120.0, 200.0) at speed 1; 17 calls after it holds the
// part orders and the attack start; the hold counts once the main task has
// ended; stage C kills its side task, still running, at the end.
TEST_P(CenterStageTest, AttacksFromAboveTheCentre) {
  const CenterRow& row = GetParam();
  UseModuleRoutine(row.starter);
  life_[row.main] = 10;
  life_["SideC"] = 0;
  Start(row.starter);
  RunUntil(row.next);
  // A frame's probes run in pool order: 5, 30, then 20.
  std::vector<std::string> expected = {"2 Move 1 " + Num(kX120) + " " + Num(0xC80000),
                                       std::string("19 ") + row.main + " 0 0 0 0 0 0"};
  if (row.side) expected.push_back("19 SideC 0 0 0 0 0 0");
  expected.push_back("19 OrderL");
  expected.push_back("19 OrderK");
  const int end = 29 + row.hold;
  expected.push_back(std::to_string(end) + " " + row.next);
  expected.push_back(std::to_string(end) + " OrderJ");
  expected.push_back(std::to_string(end) + " OrderI");
  EXPECT_EQ(Events(), expected);
  if (row.side) {
    EXPECT_EQ(Call<uint32_t>(sym::HasRunningTask30, manager_, handles_["SideC"].at(0)), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Members, CenterStageTest,
                         ::testing::Values(CenterRow{"B", sym::StartCenterStageB, "MainB", "BurstStageB", 256, false},
                                           CenterRow{"C", sym::StartCenterStageC, "MainC", "BurstStageC", 320, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the side-switch stage --------------------------------------------------------

// Three pairs 32, then 80 and 80 calls apart with pair words 2, 3, 4; the
// repeating shot from the first pair on, 33, 49 and 47 calls apart; the part
// order once the last pair has ended and the hand-over 80 calls later.
TEST_F(StageCycleTest, SideSwitchStageRunsPairsAndRepeatingShot) {
  UseModuleRoutine(sym::StartSideSwitchStageA);
  Start(sym::StartSideSwitchStageA);
  RunUntil("WaypointStageA");
  const std::vector<std::string> expected = {
      "33 SwitchPairA 2 0 0 0 0 0",  "33 SwitchPairB 2 0 0 0 0 0",
      "66 Shot 3 2 0 0 0 0",         "114 SwitchPairA 3 0 0 0 0 0",
      "114 SwitchPairB 3 0 0 0 0 0", "115 Shot 3 3 0 0 0 0",
      "162 Shot 3 4 0 0 0 0",        "195 SwitchPairA 4 0 0 0 0 0",
      "195 SwitchPairB 4 0 0 0 0 0", "197 OrderA",
      "277 WaypointStageA",
  };
  EXPECT_EQ(Events({"SwitchPairA", "SwitchPairB", "Shot", "OrderA", "WaypointStageA"}), expected);
  EXPECT_EQ(Events({"Move"}).at(0), "2 Move 2 " + Num(kX120) + " " + Num(0xFA0000));
}

// The last shot is signalled when the pairs are over and the stage waits for
// it to end before its part order.
TEST_F(StageCycleTest, SideSwitchStageStopsTheRunningShot) {
  UseModuleRoutine(sym::StartSideSwitchStageA);
  life_["Shot"] = 0;
  Start(sym::StartSideSwitchStageA);
  Frames(300);
  ASSERT_EQ(handles_["Shot"].size(), 1u);
  const uint32_t shot = handles_["Shot"][0];
  EXPECT_TRUE(Events({"OrderA"}).empty());
  EXPECT_EQ(Call<uint32_t>(sym::GetTaskWord30, manager_, shot), 1u);
  Call<uint32_t>(sym::KillTask30, manager_, shot);
  Frame();
  EXPECT_EQ(Events({"OrderA"}), std::vector<std::string>{std::to_string(frame_) + " OrderA"});
}

struct CrossingRow {
  const char* name;
  int32_t x;
  bool right;
};

class SideSwitchCrossingTest : public StageCycleTest, public ::testing::WithParamInterface<CrossingRow> {};

// From the right half (120.0 included) to 40.0 .. 88.0 with three draws, the
// first of which doesn't decide; from the left half to 152.0 .. 200.0 with
// two; y 218.0 .. 282.0, all on a grid of 8.0.
TEST_P(SideSwitchCrossingTest, CrossesToTheOtherHalf) {
  const CrossingRow& row = GetParam();
  UseModuleRoutine(sym::StartSideSwitchStageA);
  arrive_x_ = row.x;
  const uint32_t seed = WordAt(sym::RandomSeed);
  auto draw = [&](uint32_t k, uint32_t n) {
    return static_cast<int32_t>((StageCycleTestSeed(seed, k) >> 16) % (n + 1));
  };
  Start(sym::StartSideSwitchStageA);
  Frames(4);
  const int32_t a = draw(1, 6);
  const int32_t x = row.right ? 0x580000 - draw(2, 6) * 0x80000 : (a + 19) * 0x80000;
  const int32_t y = draw(row.right ? 3 : 2, 8) * 0x80000 + 0xDA0000;
  EXPECT_EQ(Events({"Move"}).at(1), "4 Move 2 " + Num(x) + " " + Num(y));
  EXPECT_EQ(WordAt(sym::RandomSeed), StageCycleTestSeed(seed, row.right ? 3 : 2));
}

INSTANTIATE_TEST_SUITE_P(Halves, SideSwitchCrossingTest,
                         ::testing::Values(CrossingRow{"Middle", 0x780000, true}, CrossingRow{"Right", 0xC00000, true},
                                           CrossingRow{"JustLeft", 0x77FFFF, false},
                                           CrossingRow{"Left", 0x100000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- task memory ------------------------------------------------------------------

struct StarterRow {
  const char* name;
  CodeSymbol starter;
};

class StageStarterTest : public StageCycleTest, public ::testing::WithParamInterface<StarterRow> {};

// A starter that gets no task memory writes nothing, starts nothing, draws
// nothing and ends its task.
TEST_P(StageStarterTest, EndsItsTaskWithoutTaskMemory) {
  const StarterRow& row = GetParam();
  UseModuleRoutine(row.starter);
  Hold();
  Work()->move_param = 3;
  const uint32_t seed = WordAt(sym::RandomSeed);
  for (uint32_t i = 0; i < kTaskMemoryUnits; ++i) Poke<uint8_t>(Addr(sym::TaskMemoryMap) + i, 1);
  Start(row.starter);
  Frames(2);
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  EXPECT_EQ(Work()->move_param.get(), 3);
  EXPECT_EQ(RoutineOfPool5(0), 0u);
  EXPECT_EQ(Manager()->pool5[0].memory.address.get(), 0u);
  for (uint32_t i = 0; i < kTaskMemoryUnits; ++i) Poke<uint8_t>(Addr(sym::TaskMemoryMap) + i, 0);
}

INSTANTIATE_TEST_SUITE_P(Starters, StageStarterTest,
                         ::testing::Values(StarterRow{"WaypointA", sym::StartWaypointStageA},
                                           StarterRow{"WaypointB", sym::StartWaypointStageB},
                                           StarterRow{"WaypointC", sym::StartWaypointStageC},
                                           StarterRow{"CenterB", sym::StartCenterStageB},
                                           StarterRow{"CenterC", sym::StartCenterStageC},
                                           StarterRow{"BurstA", sym::StartBurstStageA},
                                           StarterRow{"BurstB", sym::StartBurstStageB},
                                           StarterRow{"BurstC", sym::StartBurstStageC},
                                           StarterRow{"SideSwitchA", sym::StartSideSwitchStageA}),
                         [](const auto& info) { return std::string(info.param.name); });

// The blocks the stages hand on are zeroed past the words they write, though
// the stack below held garbage.
TEST_F(StageCycleTest, ParameterBlocksAreZeroedPastTheirWords) {
  UseModuleRoutine(sym::StartWaypointStageC);
  Hold();
  Start(sym::StartWaypointStageC);
  RunUntil("PairC");
  for (uint32_t w : params_["OpeningC"].at(0)) EXPECT_EQ(w, 0u);
  const std::vector<uint32_t>& pair = params_["PairC"].at(0);
  for (size_t i = 2; i < pair.size(); ++i) EXPECT_EQ(pair[i], 0u) << i;
}

struct PartOrderRow {
  const char* name;
  CodeSymbol starter;
  const char* order;  // the stage's first part order
};

class StagePartOrderTest : public StageCycleTest, public ::testing::WithParamInterface<PartOrderRow> {};

// A stage starts its part orders with no block: each order's record keeps
// the parameter words the pool's last task there left, and none of the
// stage's stack reaches it.
TEST_P(StagePartOrderTest, GetNoBlockAndKeepTheirRecordsWords) {
  const PartOrderRow& row = GetParam();
  UseModuleRoutine(row.starter);
  // Every record of the pool of 20 once ran a task that was given words.
  const uint32_t block = Alloc(kTaskParameterBytes);
  std::vector<uint32_t> left;
  for (uint32_t i = 0; i < kTaskParameterBytes / 4; ++i) {
    left.push_back(0x5EED0000u + i);
    Poke<uint32_t>(block + 4 * i, left.back());
  }
  std::vector<uint32_t> earlier;
  for (uint32_t i = 0; i < 20; ++i) {
    earlier.push_back(Call<uint32_t>(sym::StartTask20, manager_, Addr(sym::GuestReturnOne), block));
  }
  for (uint32_t handle : earlier) Call<uint32_t>(sym::KillTask20, manager_, handle);
  Start(row.starter);
  RunUntil(row.order);
  EXPECT_EQ(params_[row.order].at(0), left);
}

INSTANTIATE_TEST_SUITE_P(Stages, StagePartOrderTest,
                         ::testing::Values(PartOrderRow{"WaypointC", sym::StartWaypointStageC, "OrderB"},
                                           PartOrderRow{"BurstC", sym::StartBurstStageC, "OrderB"},
                                           PartOrderRow{"CenterC", sym::StartCenterStageC, "OrderL"},
                                           PartOrderRow{"SideSwitchA", sym::StartSideSwitchStageA, "OrderA"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The whole cycle C: burst, waypoint and centre stages and the burst stage
// again, each handing over to the next.
TEST_F(StageCycleTest, CycleCGoesRoundItsStages) {
  for (CodeSymbol s : {sym::StartBurstStageC, sym::StartWaypointStageC, sym::StartCenterStageC}) UseModuleRoutine(s);
  Start(sym::StartBurstStageC);
  RunUntil("OrderJ", 3000);
  Frames(1);
  std::vector<uint32_t> pool;
  for (uint32_t i = 0; i < 5; ++i) {
    if (RoutineOfPool5(i) != 0) pool.push_back(RoutineOfPool5(i));
  }
  EXPECT_EQ(pool, std::vector<uint32_t>{Addr(sym::BurstStageC)});
  EXPECT_EQ(Events({"BurstC"}).size(), 4u);
  EXPECT_EQ(Events({"PairC"}).size(), 8u);
  EXPECT_EQ(Events({"MainC"}).size(), 1u);
}

}  // namespace
}  // namespace orvane::module
