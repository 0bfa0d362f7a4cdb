// The three-block core's three-phase attack on the module's own task
// system: probe tasks at the attack and part-frame starters log their
// parameter words and end after a set number of frames (the stream attacks
// once they are signalled), and a probe move at the core's move routine
// arrives at its hover after a set number of frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "generated/module/enemies/three_block_core.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tasks/task_run.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

struct TriadProbe {
  CodeSymbol symbol;
  const char* name;
  TaskPool pool;
};

// The attack tasks by variant, then the part-frame tasks.
const std::vector<TriadProbe>& TriadProbes() {
  static const std::vector<TriadProbe> probes = {
      {sym::TwinMuzzleRoundsStarter, "ShotA", TaskPool::k30},
      {sym::G2CMirrorPairVolleyStarter, "ShotA", TaskPool::k30},
      {sym::TwinMuzzleTemplateVolleyStarter, "ShotA", TaskPool::k30},
      {sym::FixedAngleStreamStarterB, "ShotB", TaskPool::k30},
      {sym::G2CAimedStreamStarter, "ShotB", TaskPool::k30},
      {sym::FixedAngleStreamStarter, "ShotB", TaskPool::k30},
      {sym::MissileFanLaunchStarter, "Centre", TaskPool::k30},
      {sym::G2CDropSpawnVolleyStarter, "Centre", TaskPool::k30},
      {sym::MissileFanVolleyStarter, "Centre", TaskPool::k30},
      {sym::SweepingTwinShotStarter, "Stream", TaskPool::k30},
      {sym::G2CTwinTurretFansStarter, "Stream", TaskPool::k30},
      {sym::SweepingTwinFanStarter, "Stream", TaskPool::k30},
      {sym::AcceleratingBurstStarter, "Burst", TaskPool::k30},
      {sym::G2CAimedPairStreamStarter, "Burst", TaskPool::k30},
      {sym::AimedTripleVolleyStarter, "Burst", TaskPool::k30},
      {sym::PartStepStarterJ, "RaiseA", TaskPool::k20},
      {sym::PartStepStarterI, "RaiseB", TaskPool::k20},
      {sym::PartStepStarterH, "FinishA", TaskPool::k20},
      {sym::PartStepStarterG, "FinishB", TaskPool::k20},
      {sym::PartStepStarterF, "RaiseC", TaskPool::k20},
      {sym::PartStepStarterE, "RaiseD", TaskPool::k20},
      {sym::PartStepStarterD, "LowerC", TaskPool::k20},
      {sym::PartStepStarterC, "LowerD", TaskPool::k20},
  };
  return probes;
}

// Each variant's routines.
struct TriadRoutines {
  CodeSymbol root, cycle, volley_setup, volley, centre_setup, centre, stream_setup, stream;
};
const TriadRoutines kTriad[3] = {
    {sym::PatternTriadRoot0, sym::PatternTriadCycle0, sym::PatternTriadVolleySetup0, sym::PatternTriadVolley0,
     sym::PatternTriadCentreSetup0, sym::PatternTriadCentre0, sym::PatternTriadStreamSetup0,
     sym::PatternTriadStream0},
    {sym::PatternTriadRoot1, sym::PatternTriadCycle1, sym::PatternTriadVolleySetup1, sym::PatternTriadVolley1,
     sym::PatternTriadCentreSetup1, sym::PatternTriadCentre1, sym::PatternTriadStreamSetup1,
     sym::PatternTriadStream1},
    {sym::PatternTriadRoot2, sym::PatternTriadCycle2, sym::PatternTriadVolleySetup2, sym::PatternTriadVolley2,
     sym::PatternTriadCentreSetup2, sym::PatternTriadCentre2, sym::PatternTriadStreamSetup2,
     sym::PatternTriadStream2},
};

constexpr int32_t kPx = 0x10000;
constexpr int32_t kX60 = 60 * kPx, kX120 = 120 * kPx, kX180 = 180 * kPx;
std::string Num(int32_t v) { return std::to_string(v); }

class TriadCycleTest : public ModuleTest {
 protected:
  explicit TriadCycleTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    owner_ = Addr(sym::ObjectTable) + 2 * kObjectRecordSize;
    Poke<uint32_t>(owner_, 1);
    work_ = Alloc(G2CWorkArea::kSize);
    Poke<uint32_t>(owner_ + 2304, work_);
    manager_ = Call<uint32_t>(sym::InitTaskManager, owner_, 0u);
    W()->task_manager = manager_;
    W()->x = 100 * kPx;
    game_ = Alloc(4096);
    SetWord(sym::GameBlockPointer, game_);
    SetPlayerByte(1);
    for (const TriadProbe& p : TriadProbes()) ProbeAt(p);
    // The move: logged with the speed word the core had, then it hovers
    // after `move_frames_` more frames.
    moving_ = NewRoutine([this](PPCContext&, uint8_t*) {
      if (--move_left_ <= 0) Hover();
    });
    RegisterRoutine(ThisImage(), sym::StartMainTaskMoveToBodyB, [this](PPCContext&, uint8_t*) {
      const uint32_t params = manager_ + 5736;
      Log("Move", {Peek<uint32_t>(params), Peek<uint32_t>(params + 4), Peek<uint32_t>(params + 8),
                   static_cast<uint32_t>(W()->word_16.get())});
      move_left_ = move_frames_;
      if (move_left_ <= 0) {
        Hover();
      } else {
        Manager()->main.routine = moving_;
      }
    });
    RegisterRoutine(ThisImage(), sym::MainTaskWanderBodyB);
  }

  gp<TaskManager> Manager() { return gp<TaskManager>(manager_); }
  gp<G2CWorkArea> W() { return gp<G2CWorkArea>(work_); }
  void Hover() { Manager()->main.routine = Addr(sym::MainTaskWanderBodyB); }
  void SetPlayerByte(uint8_t value) { Poke<uint8_t>(game_ + 144, value); }

  // A probe task: its first run logs its parameter words; it ends after its
  // life of frames (0: never by itself), the stream attacks once signalled.
  void ProbeAt(const TriadProbe& p) {
    RegisterRoutine(ThisImage(), p.symbol, [this, p](PPCContext& ctx, uint8_t*) {
      const uint32_t handle = static_cast<uint32_t>(ctx.r5);
      auto [it, first] = ages_.try_emplace(handle, 0);
      if (first) {
        const uint32_t params = static_cast<uint32_t>(ctx.r6);
        std::vector<uint32_t> words;
        if (p.pool == TaskPool::k30) {
          for (uint32_t i = 0; i < words_shown_; ++i) words.push_back(Peek<uint32_t>(params + 4 * i));
        }
        Log(p.name, words);
        pools_[handle] = p.pool;
        lives_[handle] = life_.count(p.name) ? life_[p.name] : default_life_;
        names_[handle] = p.name;
      }
      ++it->second;
      ctx.r3 = 1;
    });
  }

  uint32_t Start5(CodeSymbol routine, std::vector<uint32_t> words = {}) {
    uint32_t block = 0;
    if (!words.empty()) {
      block = Alloc(kTaskParameterBytes);
      for (uint32_t i = 0; i < words.size(); ++i) Poke<uint32_t>(block + 4 * i, words[i]);
    }
    return Call<uint32_t>(sym::StartTask5, manager_, Addr(routine), block);
  }
  // One frame of the core's task tick; then the probes whose life is over
  // end, and the signalled stream attacks.
  void Frame() {
    ++frame_;
    const uint32_t sp = static_cast<uint32_t>(ctx().r1);
    for (uint32_t a = sp - 4096; a < sp; a += 4) Poke<uint32_t>(a, 0xDEADBEEF);
    Call(sym::RunTasks, owner_, manager_);
    for (auto& [handle, age] : ages_) {
      const TaskPool pool = pools_[handle];
      if (pool == TaskPool::k30 && names_[handle] == std::string("Stream")) {
        if (Call<uint32_t>(sym::GetTaskWord30, manager_, handle) != 0 &&
            Call<uint32_t>(sym::KillTask30, manager_, handle) != 0) {
          Log("StreamEnds", {});
        }
        continue;
      }
      const uint32_t life = lives_[handle];
      if (life != 0 && age == life) {
        Call<uint32_t>(pool == TaskPool::k30 ? sym::KillTask30 : sym::KillTask20, manager_, handle);
        ++age;
      }
    }
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Runs frames until the 5-pool holds no task with `routine`; the frame.
  int RunWhile(CodeSymbol routine, int limit = 6000) {
    for (int i = 0; i < limit; ++i) {
      if (!Runs(routine)) return frame_;
      Frame();
    }
    ADD_FAILURE() << "still running";
    return -1;
  }
  bool Runs(CodeSymbol routine) {
    for (const TaskRecord& r : Manager()->pool5) {
      if (r.state.get() != 0 && r.routine.get() == Addr(routine)) return true;
    }
    return false;
  }
  template <typename T = uint8_t>
  uint32_t BlockOf(CodeSymbol routine) {
    for (const TaskRecord& r : Manager()->pool5) {
      if (r.state.get() != 0 && r.routine.get() == Addr(routine)) return r.memory.address.get();
    }
    return 0;
  }
  int32_t MemWord(CodeSymbol routine, uint32_t offset) {
    return static_cast<int32_t>(Peek<uint32_t>(BlockOf(routine) + offset));
  }
  void FillTaskMemory(uint8_t used) {
    for (uint32_t u = 0; u < kTaskMemoryUnits; ++u) Poke<uint8_t>(Addr(sym::TaskMemoryMap) + u, used);
  }

  struct Event {
    int frame;
    std::string name;
    std::vector<uint32_t> words;
  };
  void Log(const std::string& name, const std::vector<uint32_t>& words) { events_.push_back({frame_, name, words}); }
  // "frame name words..." of the events named in `names`, words signed.
  std::vector<std::string> Events(const std::vector<std::string>& names, bool frames = true) const {
    std::vector<std::string> out;
    for (const Event& e : events_) {
      bool keep = false;
      for (const auto& n : names) keep = keep || n == e.name;
      if (!keep) continue;
      std::ostringstream s;
      if (frames) s << e.frame << ' ';
      s << e.name;
      for (uint32_t w : e.words) s << ' ' << static_cast<int32_t>(w);
      out.push_back(s.str());
    }
    return out;
  }
  std::vector<int> FramesOf(const std::string& name) const {
    std::vector<int> out;
    for (const Event& e : events_) {
      if (e.name == name) out.push_back(e.frame);
    }
    return out;
  }

  uint32_t owner_ = 0, work_ = 0, manager_ = 0, moving_ = 0, game_ = 0;
  int frame_ = 0;
  int move_frames_ = 1, move_left_ = 0;
  uint32_t default_life_ = 1, words_shown_ = 3;
  std::map<std::string, uint32_t> life_;
  std::map<uint32_t, uint32_t> ages_, lives_;
  std::map<uint32_t, TaskPool> pools_;
  std::map<uint32_t, std::string> names_;
  std::map<uint32_t, int> phase_runs_;
  std::vector<Event> events_;
};

// ---- the root ---------------------------------------------------------------------

struct RootRow {
  int variant;
  int32_t x;
  int32_t side;
  int32_t y;
};

class TriadRootTest : public TriadCycleTest, public ::testing::WithParamInterface<RootRow> {};

// One frame: the cycle memory, the core's speed and heading, the opening
// move, the cleared cycle counter and the cycle in the root's task. Exactly
// on the centre line the core takes side -1.
TEST_P(TriadRootTest, PreparesTheCycleAndSendsTheCoreToItsOpeningPoint) {
  const RootRow& row = GetParam();
  W()->x = row.x;
  W()->motion_word = 7;
  W()->attack_cycles = 9;
  Start5(kTriad[row.variant].root);
  Frame();
  ASSERT_TRUE(Runs(kTriad[row.variant].cycle));
  const uint32_t m = BlockOf(kTriad[row.variant].cycle);
  EXPECT_EQ(Peek<int32_t>(m + 0), 0);
  EXPECT_EQ(Peek<int32_t>(m + 4), 0);
  EXPECT_EQ(Peek<uint32_t>(m + 8), 0u);
  EXPECT_EQ(Peek<int32_t>(m + 12), row.side);
  EXPECT_EQ(W()->motion_word.get(), 256);
  EXPECT_EQ(W()->attack_cycles.get(), 0);
  // The move routine takes over the main task on the next frame.
  Frame();
  EXPECT_EQ(Events({"Move"}), (std::vector<std::string>{"2 Move 4 " + Num(kX120) + " " + Num(row.y) + " 4"}));
}

INSTANTIATE_TEST_SUITE_P(Variants, TriadRootTest,
                         ::testing::Values(RootRow{0, 0x77FFFF, 1, 320 * kPx}, RootRow{0, 0x780000, -1, 320 * kPx},
                                           RootRow{1, 0x77FFFF, 1, 248 * kPx}, RootRow{1, 0x780000, -1, 248 * kPx},
                                           RootRow{2, -5, 1, 248 * kPx}, RootRow{2, 0x7FFFFFFF, -1, 248 * kPx}));

// With the task memory full the root and every set-up write nothing, order
// no move and end their task; no worker is installed.
TEST_F(TriadCycleTest, RootsAndSetUpsWithoutTaskMemoryEndTheirTask) {
  for (int v = 0; v < 3; ++v) {
    for (CodeSymbol first : {kTriad[v].root, kTriad[v].volley_setup, kTriad[v].centre_setup, kTriad[v].stream_setup}) {
      SCOPED_TRACE(v);
      Call<uint32_t>(sym::KillAllTasks5, manager_);
      Hover();
      events_.clear();
      FillTaskMemory(1);
      W()->attack_cycles = 9;
      Start5(first, {1});
      Frames(2);
      for (const TaskRecord& r : Manager()->pool5) EXPECT_EQ(r.state.get(), 0u);
      EXPECT_EQ(W()->attack_cycles.get(), 9);
      EXPECT_TRUE(Events({"Move"}).empty());
      FillTaskMemory(0);
    }
  }
}

// A cycle or worker that finds no block (started on its own while the task
// memory is full) writes nothing, starts nothing and ends its task.
TEST_F(TriadCycleTest, CyclesAndWorkersWithoutABlockEndTheirTask) {
  FillTaskMemory(1);
  for (int v = 0; v < 3; ++v) {
    for (CodeSymbol routine : {kTriad[v].cycle, kTriad[v].volley, kTriad[v].centre, kTriad[v].stream}) {
      SCOPED_TRACE(v);
      Call<uint32_t>(sym::KillAllTasks5, manager_);
      Start5(routine);
      Frames(2);
      EXPECT_FALSE(Runs(routine));
    }
  }
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(Manager()->main.routine.get(), 0u);
}

// ---- the cycle --------------------------------------------------------------------

// The volley phase starts in the cycle's second frame, each later phase in
// the first frame that finds the one before ended; after the stream phase
// the cycle counts and starts over, the side handed on unchanged.
TEST_F(TriadCycleTest, CycleRunsVolleyCentreStreamAndCountsEachCycle) {
  struct PhaseProbe {
    CodeSymbol symbol;
    const char* name;
  };
  for (const PhaseProbe& p : {PhaseProbe{sym::PatternTriadVolleySetup1, "Volley"},
                              PhaseProbe{sym::PatternTriadCentreSetup1, "Centre"},
                              PhaseProbe{sym::PatternTriadStreamSetup1, "StreamPhase"}}) {
    // Each phase probe ends after three runs.
    RegisterRoutine(ThisImage(), p.symbol, [this, p](PPCContext& ctx, uint8_t*) {
      const uint32_t handle = static_cast<uint32_t>(ctx.r5);
      const uint32_t side = Peek<uint32_t>(static_cast<uint32_t>(ctx.r6));
      if (++phase_runs_[handle] == 1) {
        const uint32_t signal = Call<uint32_t>(sym::GetTaskWord5, manager_, handle);
        Log(p.name, {side, signal});
      }
      if (phase_runs_[handle] == 3) Call<uint32_t>(sym::KillTask5, manager_, handle);
      ctx.r3 = 1;
    });
  }
  W()->x = 200 * kPx;
  Start5(sym::PatternTriadRoot1);
  Frames(20);
  EXPECT_EQ(Events({"Volley", "Centre", "StreamPhase"}),
            (std::vector<std::string>{"3 Volley -1 1", "6 Centre -1 1", "9 StreamPhase -1 1", "13 Volley -1 1",
                                      "16 Centre -1 1", "19 StreamPhase -1 1"}));
  EXPECT_EQ(W()->attack_cycles.get(), 1);
}

// A phase that can't start leaves handle 0, and the cycle starts the next
// one on its next frame.
TEST_F(TriadCycleTest, CycleGoesOnWhenAPhaseFindsNoRecord) {
  Start5(sym::PatternTriadRoot0);
  Frame();
  // Four probes fill the rest of the 5-pool.
  const uint32_t filler = NewRoutine([](PPCContext& ctx, uint8_t*) { ctx.r3 = 1; });
  for (int i = 0; i < 4; ++i) Call<uint32_t>(sym::StartTask5, manager_, filler, 0u);
  const uint32_t m = BlockOf(sym::PatternTriadCycle0);
  std::vector<int32_t> states;
  for (int i = 0; i < 6; ++i) {
    Frame();
    states.push_back(Peek<int32_t>(m));
  }
  EXPECT_EQ(states, (std::vector<int32_t>{10, 20, 40, 90, 10, 20}));
  EXPECT_EQ(W()->attack_cycles.get(), 1);
}

// ---- the volley phase ---------------------------------------------------------------

struct VolleyRow {
  int variant;
  bool byte;
  std::vector<std::string> shots;  // shot A and shot B blocks of side +1, three words each
  int closing_wait;
};

// The three volleys' blocks and the closing wait, by variant and byte; the
// byte counts only for the third variant, and only in the base library.
const std::vector<VolleyRow>& VolleyRows() {
  static const std::vector<VolleyRow> rows = {
      {0, false, {"ShotA 3 0 0", "ShotB 3 1 8", "ShotA 4 0 0", "ShotB 5 1 6", "ShotA 6 0 0", "ShotB 8 1 4"}, 64},
      {1, false, {"ShotA 2 0 0", "ShotB 3 1 12", "ShotA 3 0 0", "ShotB 4 1 9", "ShotA 4 0 0", "ShotB 6 1 6"}, 16},
      {2, true, {"ShotA 5 0 0", "ShotB 3 1 12", "ShotA 6 1 0", "ShotB 4 1 12", "ShotA 7 2 0", "ShotB 6 1 12"}, 160},
      {2, false, {"ShotA 3 0 0", "ShotB 2 1 16", "ShotA 4 1 0", "ShotB 3 1 16", "ShotA 5 2 0", "ShotB 4 1 16"}, 48},
  };
  return rows;
}

struct VolleyCase {
  const BuildDescriptor* build;
  int variant;
  bool byte;
};
std::vector<VolleyCase> VolleyCases() {
  std::vector<VolleyCase> out;
  for (const BuildDescriptor* b : AllBuilds()) {
    for (int v = 0; v < 3; ++v) {
      for (bool byte : {true, false}) out.push_back({b, v, byte});
    }
  }
  return out;
}
std::string VolleyCaseName(const ::testing::TestParamInfo<VolleyCase>& info) {
  std::string name = std::string(info.param.build->library) + "_v" + std::to_string(info.param.variant) +
                     (info.param.byte ? "_set" : "_clear");
  for (char& ch : name) {
    if (ch == '-') ch = '_';
  }
  return name;
}
// The row a case takes: only the base library reads the byte.
const VolleyRow& VolleyRowOf(const VolleyCase& c) {
  const bool base = std::string(c.build->library) == "orvane_sela_ruzarera";
  const bool byte = c.variant == 2 && (c.byte || !base);
  for (const VolleyRow& r : VolleyRows()) {
    if (r.variant == c.variant && (c.variant != 2 || r.byte == byte)) return r;
  }
  return VolleyRows()[0];
}

class TriadVolleyTest : public TriadCycleTest, public ::testing::WithParamInterface<VolleyCase> {
 protected:
  TriadVolleyTest() : TriadCycleTest(*GetParam().build) {}
};

// Frame 1 sets up, frame 2 orders the move to the side point and opens
// frames A and B; the core arrives and sways; the first volley comes 33
// frames into state 1, each later one 33 frames after the last, once shot
// B has ended; frames A and B finish 33 frames after the third, and the
// phase ends after the closing wait, counted while the core hovers.
TEST_P(TriadVolleyTest, FiresThreeVolleysWithGrowingWords) {
  const VolleyRow& row = VolleyRowOf(GetParam());
  SetPlayerByte(GetParam().byte ? 1 : 0);
  const CodeSymbol worker = kTriad[row.variant].volley;
  Start5(kTriad[row.variant].volley_setup, {1});
  Frame();
  const int last = RunWhile(worker);
  EXPECT_EQ(Events({"ShotA", "ShotB"}, false), row.shots);
  const std::vector<int> a = FramesOf("ShotA");
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0], 2 + 33);
  EXPECT_EQ(a[1], a[0] + 33);
  EXPECT_EQ(a[2], a[1] + 33);
  ASSERT_EQ(FramesOf("FinishA").size(), 1u);
  EXPECT_EQ(FramesOf("FinishA")[0], a[2] + 32);
  // The core sways until the last volley and then hovers.
  EXPECT_EQ(last, FramesOf("FinishA")[0] + row.closing_wait + 1);
}

INSTANTIATE_TEST_SUITE_P(Libraries, TriadVolleyTest, ::testing::ValuesIn(VolleyCases()), VolleyCaseName);

// The move to the side point (60 for side +1, 180 for side -1), then sway
// moves in every frame that finds the core hovering, to the other end first.
TEST_F(TriadCycleTest, VolleySwaysBetweenSixtyAndOneEighty) {
  for (int32_t side : {1, -1}) {
    SCOPED_TRACE(side);
    events_.clear();
    Call<uint32_t>(sym::KillAllTasks5, manager_);
    move_frames_ = 1;
    const std::string y = " " + Num(308 * kPx) + " 4";
    Start5(sym::PatternTriadVolleySetup0, {static_cast<uint32_t>(side)});
    Frames(9);
    const std::string near = Num(side == 1 ? kX60 : kX180), far = Num(side == 1 ? kX180 : kX60);
    const int f = frame_ - 9;
    EXPECT_EQ(Events({"Move"}), (std::vector<std::string>{
                                    std::to_string(f + 3) + " Move 1 " + near + y,
                                    std::to_string(f + 5) + " Move 1 " + far + y,
                                    std::to_string(f + 7) + " Move 1 " + near + y,
                                    std::to_string(f + 9) + " Move 1 " + far + y,
                                }));
  }
}

// Shot B is waited for: a volley only comes once the last one's shot B has
// ended; the closing wait holds while a move is under way.
TEST_F(TriadCycleTest, VolleyWaitsForShotBAndForTheHover) {
  life_["ShotB"] = 100;
  move_frames_ = 1000000;
  Start5(sym::PatternTriadVolleySetup1, {static_cast<uint32_t>(-1)});
  Frames(2);
  Hover();
  Frames(340);
  const std::vector<int> b = FramesOf("ShotB");
  ASSERT_EQ(b.size(), 3u);
  // The shot-B probe ends after its 100th run, at the end of frame b + 99;
  // only then does the gap count its 33 frames.
  EXPECT_EQ(b[1], b[0] + 100 + 32);
  EXPECT_EQ(b[2], b[1] + 100 + 32);
  EXPECT_EQ(Events({"ShotB"}, false), (std::vector<std::string>{"ShotB 3 0 12", "ShotB 4 0 9", "ShotB 6 0 6"}));
  // Still in its closing state: the last sway move never arrives.
  EXPECT_TRUE(Runs(sym::PatternTriadVolley1));
  EXPECT_EQ(MemWord(sym::PatternTriadVolley1, 0), 10);
  Hover();
  Frames(17);
  EXPECT_FALSE(Runs(sym::PatternTriadVolley1));
}

// ---- the centre phase ---------------------------------------------------------------

class TriadCentreTest : public TriadCycleTest, public ::testing::WithParamInterface<VolleyCase> {
 protected:
  TriadCentreTest() : TriadCycleTest(*GetParam().build) {}
};

// The move to (120, 292) at speed 12, frames C and D, the shots with the
// parity 1, 0, 1, ... whatever the side and their index, their spacing, the
// frames closed once the last shot ended, and the end 64 frames after.
TEST_P(TriadCentreTest, FiresItsShotsAndClosesFramesCAndD) {
  const VolleyCase& k = GetParam();
  const bool base = std::string(k.build->library) == "orvane_sela_ruzarera";
  const bool byte = k.byte || !base;
  SetPlayerByte(k.byte ? 1 : 0);
  W()->phase_task_active = 1;
  Start5(kTriad[k.variant].centre_setup, {static_cast<uint32_t>(-1)});
  Frames(1);
  const int state1 = frame_ + 2;  // the first frame of state 1
  RunWhile(kTriad[k.variant].centre);
  std::vector<std::string> expected;
  std::vector<int> frames;
  if (k.variant == 0) {
    // Each shot in the first frame that finds the last one ended.
    for (int i = 0; i < 6; ++i) {
      expected.push_back(std::string("Centre 16 ") + (i % 2 ? "0" : "1") + " 0");
      frames.push_back(state1 + 32 + i);
    }
  } else {
    const int delay = k.variant == 2 && !byte ? 16 : 32;
    const int reload = k.variant == 2 && !byte ? 64 : 48;
    for (int i = 0; i < 5; ++i) {
      expected.push_back("Centre 20 " + std::string(i % 2 ? "0" : "1") + " " + std::to_string(i));
      frames.push_back(state1 + delay + i * (reload + 1));
    }
  }
  EXPECT_EQ(Events({"Centre"}, false), expected);
  EXPECT_EQ(FramesOf("Centre"), frames);
  EXPECT_EQ(Events({"Move", "RaiseC", "RaiseD"}),
            (std::vector<std::string>{"2 RaiseC", "2 RaiseD", "3 Move 1 " + Num(kX120) + " " + Num(292 * kPx) + " 12"}));
  EXPECT_EQ(FramesOf("LowerC"), (std::vector<int>{frames.back() + 1}));
  EXPECT_EQ(FramesOf("LowerD"), (std::vector<int>{frames.back() + 1}));
  EXPECT_EQ(frame_, frames.back() + 1 + 64);
  EXPECT_EQ(W()->phase_task_active.get(), 0u);
  EXPECT_EQ(W()->parts[29].mark_flag.get(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, TriadCentreTest, ::testing::ValuesIn(VolleyCases()), VolleyCaseName);

// Frame records in mode 5 get no frame tasks; the phase then waits only for
// the hover and its 64 frames. Frame C's record holds the running shot.
TEST_F(TriadCycleTest, CentreLeavesHeldFrameRecordsAlone) {
  W()->parts[29].anim_state = 5;
  W()->parts[30].anim_state = 5;
  life_["Centre"] = 3;
  Start5(sym::PatternTriadCentreSetup1, {1});
  Frame();
  RunWhile(sym::PatternTriadCentre1);
  EXPECT_TRUE(Events({"RaiseC", "RaiseD", "LowerC", "LowerD"}).empty());
  const std::vector<int> shots = FramesOf("Centre");
  ASSERT_EQ(shots.size(), 5u);
  // The last shot ends after its third run; state 5 waits for it, then 64
  // more frames of state 90.
  EXPECT_EQ(frame_, shots.back() + 2 + 1 + 64);
}

// ---- the stream phase ---------------------------------------------------------------

// The stream attack 33 frames into state 5 with {1, 0}; the burst 97 frames
// later with word 0 by variant and byte and the rest of its block zero;
// once the burst has ended the stream is signalled and the core goes to
// (120, 308) at speed 12; frames A and B finish 32 frames on, and the phase
// ends after its closing wait.
TEST_P(TriadCentreTest, StreamRunsItsAttackAndBurstAndComesBack) {
  const VolleyCase& k = GetParam();
  const bool base = std::string(k.build->library) == "orvane_sela_ruzarera";
  const bool byte = k.byte || !base;
  SetPlayerByte(k.byte ? 1 : 0);
  words_shown_ = 20;
  life_["Burst"] = 5;
  move_frames_ = 3;
  Start5(kTriad[k.variant].stream_setup, {1});
  Frame();
  const int last = RunWhile(kTriad[k.variant].stream);
  const int32_t w0 = k.variant == 2 ? (byte ? 32 : 24) : 20;
  const std::vector<int> stream = FramesOf("Stream"), burst = FramesOf("Burst");
  ASSERT_EQ(stream.size(), 1u);
  ASSERT_EQ(burst.size(), 1u);
  EXPECT_EQ(stream[0], 2 + 33);
  EXPECT_EQ(burst[0], stream[0] + 97);
  std::string burst_words = "Burst " + Num(w0), stream_words = "Stream 1 0";
  for (int i = 1; i < 20; ++i) burst_words += " 0";
  for (int i = 2; i < 20; ++i) stream_words += " 0";
  EXPECT_EQ(Events({"Stream", "Burst"}, false), (std::vector<std::string>{stream_words, burst_words}));
  // The burst's last run is its fifth; the next frame signals the stream.
  EXPECT_EQ(FramesOf("StreamEnds"), (std::vector<int>{burst[0] + 5}));
  const std::vector<std::string> moves = Events({"Move"});
  EXPECT_EQ(moves.back(), std::to_string(burst[0] + 6) + " Move 1 " + Num(kX120) + " " + Num(308 * kPx) + " 12");
  EXPECT_EQ(FramesOf("FinishA"), (std::vector<int>{burst[0] + 5 + 32}));
  const int closing = k.variant == 2 ? 192 : 64;
  EXPECT_EQ(last, burst[0] + 5 + 32 + closing + 1);
}

// A burst that never starts lets the stream be stopped on the next frame.
TEST_F(TriadCycleTest, StreamWithoutABurstStopsTheStreamAtOnce) {
  Start5(sym::PatternTriadStreamSetup2, {1});
  while (FramesOf("Stream").empty()) Frame();
  const int stream = FramesOf("Stream")[0];
  // Fill the 30-pool so the burst gets no record.
  const uint32_t filler = NewRoutine([](PPCContext& ctx, uint8_t*) { ctx.r3 = 1; });
  while (Call<uint32_t>(sym::StartTask30, manager_, filler, 0u) != 0) {
  }
  Frames(98);
  EXPECT_TRUE(FramesOf("Burst").empty());
  EXPECT_EQ(FramesOf("StreamEnds"), (std::vector<int>{stream + 98}));
}

// The closing wait of 64 counts only while the core hovers: with the move
// back to (120, 308) still under way the phase stays in its last state; from
// the hover on it ends on the 65th frame.
TEST_F(TriadCycleTest, StreamClosingWaitCountsOnlyWhileTheCoreHovers) {
  Start5(sym::PatternTriadStreamSetup0, {static_cast<uint32_t>(-1)});
  while (FramesOf("StreamEnds").empty()) Frame();
  move_frames_ = 1000000;
  Frames(400);
  ASSERT_TRUE(Runs(sym::PatternTriadStream0));
  EXPECT_EQ(MemWord(sym::PatternTriadStream0, 0), 10);
  Hover();
  Frames(64);
  EXPECT_TRUE(Runs(sym::PatternTriadStream0));
  Frame();
  EXPECT_FALSE(Runs(sym::PatternTriadStream0));
}

// The whole attack of the third variant over two cycles with the real
// phases: each cycle's volleys, centre shots, stream and burst in order,
// the side (+1, the core left of the centre line) on every side-point move,
// and the cycle counter at 2.
TEST_F(TriadCycleTest, ThirdVariantRunsTwoWholeCycles) {
  W()->x = 40 * kPx;
  Start5(sym::PatternTriadRoot2);
  for (int i = 0; i < 6000 && W()->attack_cycles.get() < 2; ++i) Frame();
  ASSERT_EQ(W()->attack_cycles.get(), 2);
  const std::vector<std::string> cycle = {"ShotA 5 0 0", "ShotB 3 1 12", "ShotA 6 1 0", "ShotB 4 1 12",
                                          "ShotA 7 2 0", "ShotB 6 1 12", "Centre 20 1 0", "Centre 20 0 1",
                                          "Centre 20 1 2", "Centre 20 0 3", "Centre 20 1 4", "Stream 1 0 0",
                                          "Burst 32 0 0"};
  std::vector<std::string> expected = cycle;
  expected.insert(expected.end(), cycle.begin(), cycle.end());
  EXPECT_EQ(Events({"ShotA", "ShotB", "Centre", "Stream", "Burst"}, false), expected);
  // The opening move, then per cycle: volley side point and sways, the
  // centre, stream side point and sways, the way back.
  std::vector<std::string> side_points;
  for (const std::string& m : Events({"Move"}, false)) {
    if (m.rfind("Move 1 " + Num(kX60) + " " + Num(308 * kPx) + " 4", 0) == 0) side_points.push_back(m);
  }
  EXPECT_FALSE(side_points.empty());
  EXPECT_EQ(Events({"Move"}, false).front(), "Move 4 " + Num(kX120) + " " + Num(248 * kPx) + " 4");
  EXPECT_EQ(Events({"StreamEnds"}).size(), 2u);
}

}  // namespace
}  // namespace orvane::module
