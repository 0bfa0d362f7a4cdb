// The four-phase attack cycle on the module's own task system: probe tasks
// at the volley, burst, barrage, shot, stream and launch starters and at the
// part-frame tasks log their parameter words and end after a set number of
// frames, when told to stop, or never; a probe mover logs each move order
// and lets the owner hover again after a set number of frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "generated/module/enemies/three_block_core.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tasks/task_run.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

struct QuadProbe {
  CodeSymbol symbol;
  const char* name;
  TaskPool pool;
};

const std::vector<QuadProbe>& QuadProbes() {
  static const std::vector<QuadProbe> probes = {
      {sym::QuadVolleyShot0, "Shot0", TaskPool::k30},     {sym::QuadVolleyShot1, "Shot1", TaskPool::k30},
      {sym::QuadVolleyShot2, "Shot2", TaskPool::k30},     {sym::QuadVolleyBurst0, "Burst0", TaskPool::k30},
      {sym::QuadVolleyBurst1, "Burst1", TaskPool::k30},   {sym::QuadVolleyBurst2, "Burst2", TaskPool::k30},
      {sym::QuadSalvoBarrageA0, "A0", TaskPool::k30},     {sym::QuadSalvoBarrageA1, "A1", TaskPool::k30},
      {sym::QuadSalvoBarrageA2, "A2", TaskPool::k30},     {sym::QuadSalvoBarrageB0, "B0", TaskPool::k30},
      {sym::QuadSalvoBarrageB1, "B1", TaskPool::k30},     {sym::QuadSalvoBarrageB2, "B2", TaskPool::k30},
      {sym::QuadSalvoLead0, "Lead0", TaskPool::k30},      {sym::QuadSalvoLead1, "Lead1", TaskPool::k30},
      {sym::QuadSalvoLead2, "Lead2", TaskPool::k30},      {sym::QuadSalvoShot0, "Salvo0", TaskPool::k30},
      {sym::QuadSalvoShot1, "Salvo1", TaskPool::k30},     {sym::QuadSalvoShot2, "Salvo2", TaskPool::k30},
      {sym::QuadWanderStream0, "Stream0", TaskPool::k30}, {sym::QuadWanderStream1, "Stream1", TaskPool::k30},
      {sym::QuadWanderStream2, "Stream2", TaskPool::k30}, {sym::QuadWanderBurst0, "WBurst0", TaskPool::k30},
      {sym::QuadWanderBurst1, "WBurst1", TaskPool::k30},  {sym::QuadWanderBurst2, "WBurst2", TaskPool::k30},
      {sym::QuadLaunchTask0, "Launch0", TaskPool::k30},   {sym::QuadLaunchTask1, "Launch1", TaskPool::k30},
      {sym::QuadLaunchTask2, "Launch2", TaskPool::k30},   {sym::PairFramesDown, "Down", TaskPool::k20},
      {sym::PairFramesUp, "Up", TaskPool::k20},
  };
  return probes;
}

// A probe's life: frames after its first run, or these two.
constexpr int kForever = 0, kUntilSignalled = -1;

uint32_t QuadTestSeed(uint32_t seed, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) seed = seed * 1103515245u + 12345u;
  return seed;
}
// RandomInt(n) as the module draws it, from the seed `steps` draws on.
int32_t Draw(uint32_t seed, uint32_t steps, uint32_t n) {
  return static_cast<int32_t>((QuadTestSeed(seed, steps) >> 16) % (n + 1));
}

constexpr int32_t kX120 = 0x780000;
constexpr int32_t Px(int32_t pixels) { return pixels << 16; }

class QuadCycleTest : public ModuleTest {
 protected:
  explicit QuadCycleTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    owner_ = Addr(sym::ObjectTable) + 2 * kObjectRecordSize;
    Poke<uint32_t>(owner_, 1);
    work_ = Alloc(G2CWorkArea::kSize);
    Poke<uint32_t>(owner_ + 2304, work_);
    manager_ = Call<uint32_t>(sym::InitTaskManager, owner_, 0u);
    Work()->task_manager = manager_;
    Work()->x = Px(100);
    game_block_ = Alloc(1024);
    SetWord(sym::GameBlockPointer, game_block_);
    SetPlayerState(1);
    SetWord(sym::RandomSeed, 0x2468ACE1);
    for (const QuadProbe& p : QuadProbes()) ProbeAt(p);
    moving_ = NewRoutine([this](PPCContext&, uint8_t*) {
      if (--move_left_ <= 0) Manager()->main.routine = Addr(sym::HoverUnitStep);
    });
    RegisterRoutine(ThisImage(), sym::HoverUnitStep);
    RegisterRoutine(ThisImage(), sym::InitMainTaskRecord, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t block = static_cast<uint32_t>(ctx.r5);
      Log("Move", {static_cast<uint32_t>(Work()->word_16.get()), Peek<uint32_t>(block), Peek<uint32_t>(block + 4),
                   Peek<uint32_t>(block + 8)});
      move_left_ = move_frames_;
      Manager()->main.routine = moving_;
    });
    RegisterRoutine(ThisImage(), sym::GetTargetPlayerPosition, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = 0;
      if (!has_target_) return;
      Poke<int32_t>(static_cast<uint32_t>(ctx.r4), target_x_);
      Poke<int32_t>(static_cast<uint32_t>(ctx.r5), Px(50));
      ctx.r3 = 1;
    });
    Manager()->main.routine = Addr(sym::HoverUnitStep);
  }

  gp<TaskManager> Manager() { return gp<TaskManager>(manager_); }
  gp<G2CWorkArea> Work() { return gp<G2CWorkArea>(work_); }
  void SetPlayerState(uint8_t v) { Poke<uint8_t>(game_block_ + 144, v); }

  // A probe task: its first run logs its first parameter words (the
  // part-frame tasks read none), then it lives as `life_` says.
  void ProbeAt(const QuadProbe& p) {
    RegisterRoutine(ThisImage(), p.symbol, [this, p](PPCContext& ctx, uint8_t*) {
      const uint32_t handle = static_cast<uint32_t>(ctx.r5);
      auto [it, first] = ages_.try_emplace(handle, 0);
      if (first) {
        std::vector<uint32_t> words;
        const uint32_t params = static_cast<uint32_t>(ctx.r6);
        if (p.pool == TaskPool::k30) {
          for (uint32_t i = 0; i < words_shown_; ++i) words.push_back(Peek<uint32_t>(params + 4 * i));
        }
        Log(p.name, words);
        pools_[handle] = p.pool;
        lives_[handle] = life_.count(p.name) ? life_[p.name] : default_life_;
      }
      ++it->second;
      ctx.r3 = 1;
    });
  }

  uint32_t Start(CodeSymbol routine, uint32_t params = 0) {
    return Call<uint32_t>(sym::StartTask5, manager_, Addr(routine), params);
  }
  // One frame of the owner's task tick; then the probes whose life is over
  // end.
  void Frame() {
    ++frame_;
    const uint32_t sp = static_cast<uint32_t>(ctx().r1);
    for (uint32_t a = sp - 4096; a < sp; a += 4) Poke<uint32_t>(a, 0xDEADBEEF);
    Call(sym::RunTasks, owner_, manager_);
    for (auto& [handle, age] : ages_) {
      const int life = lives_[handle];
      const TaskPool pool = pools_[handle];
      if (age < 0) continue;
      bool end = life > 0 && age == life;
      if (life == kUntilSignalled && pool == TaskPool::k30) {
        end = Call<uint32_t>(sym::GetTaskWord30, manager_, handle) != 0;
      }
      if (!end) continue;
      Call<uint32_t>(pool == TaskPool::k30 ? sym::KillTask30 : sym::KillTask20, manager_, handle);
      Log(std::string("End"), {handle});
      age = -1;
    }
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Frames until no 5-pool task runs `routine` any more; the frame.
  int RunWhile(CodeSymbol routine, int limit = 6000) {
    Frame();  // the set-up's run
    for (int i = 0; i < limit; ++i) {
      if (!Runs5(routine)) return frame_;
      Frame();
    }
    ADD_FAILURE() << "still running";
    return -1;
  }
  bool Runs5(CodeSymbol routine) {
    for (const TaskRecord& r : Manager()->pool5) {
      if (r.state.get() != 0 && r.routine.get() == Addr(routine)) return true;
    }
    return false;
  }
  // The task memory of the running 5-pool task with `routine`.
  uint32_t BlockOf(CodeSymbol routine) {
    for (const TaskRecord& r : Manager()->pool5) {
      if (r.state.get() != 0 && r.routine.get() == Addr(routine)) return r.memory.address.get();
    }
    return 0;
  }
  // Takes every unit of task memory, so that no task gets a block; the
  // hog's handle.
  uint32_t FillTaskMemory() {
    const uint32_t hog = Call<uint32_t>(sym::StartTask20, manager_, Addr(sym::GuestReturnOne), 0u);
    EXPECT_NE(Call<uint32_t>(sym::AllocTaskMemory20, manager_, hog, 399u * 64u), 0u);
    EXPECT_EQ(Call<uint32_t>(sym::AllocTaskMemory20, manager_,
                             Call<uint32_t>(sym::StartTask20, manager_, Addr(sym::GuestReturnOne), 0u), 0u),
              0u);
    return hog;
  }

  struct Event {
    int frame;
    std::string name;
    std::vector<uint32_t> words;
  };
  void Log(const std::string& name, const std::vector<uint32_t>& words) { events_.push_back({frame_, name, words}); }
  // "frame name words..." of the events named in `names` (all but the
  // probes' ends when empty), words as signed numbers.
  std::vector<std::string> Events(const std::set<std::string>& names = {}) const {
    std::vector<std::string> out;
    for (const Event& e : events_) {
      if (names.empty() ? e.name == "End" : !names.count(e.name)) continue;
      std::ostringstream s;
      s << e.frame << ' ' << e.name;
      for (uint32_t w : e.words) s << ' ' << static_cast<int32_t>(w);
      out.push_back(s.str());
    }
    return out;
  }
  std::vector<std::vector<int32_t>> WordsOf(const std::string& name) const {
    std::vector<std::vector<int32_t>> out;
    for (const Event& e : events_) {
      if (e.name != name) continue;
      out.emplace_back(e.words.begin(), e.words.end());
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

  uint32_t owner_ = 0, work_ = 0, manager_ = 0, moving_ = 0, game_block_ = 0;
  int frame_ = 0;
  int move_frames_ = 1, move_left_ = 0;
  bool has_target_ = true;
  int32_t target_x_ = Px(60);
  int default_life_ = 1;
  uint32_t words_shown_ = 3;
  std::map<std::string, int> life_;
  std::map<uint32_t, int> ages_, lives_, phase_runs_;
  std::map<uint32_t, TaskPool> pools_;
  std::vector<Event> events_;
};

constexpr CodeSymbol kRoots[3] = {sym::PatternQuadRoot0, sym::PatternQuadRoot1, sym::PatternQuadRoot2};
constexpr CodeSymbol kCycles[3] = {sym::PatternQuadCycle0, sym::PatternQuadCycle1, sym::PatternQuadCycle2};
constexpr CodeSymbol kVolleySetups[3] = {sym::PatternQuadVolleySetup0, sym::PatternQuadVolleySetup1,
                                         sym::PatternQuadVolleySetup2};
constexpr CodeSymbol kVolleys[3] = {sym::PatternQuadVolley0, sym::PatternQuadVolley1, sym::PatternQuadVolley2};
constexpr CodeSymbol kSalvoSetups[3] = {sym::PatternQuadSalvoSetup0, sym::PatternQuadSalvoSetup1,
                                        sym::PatternQuadSalvoSetup2};
constexpr CodeSymbol kSalvos[3] = {sym::PatternQuadSalvo0, sym::PatternQuadSalvo1, sym::PatternQuadSalvo2};
constexpr CodeSymbol kWanderSetups[3] = {sym::PatternQuadWanderSetup0, sym::PatternQuadWanderSetup1,
                                         sym::PatternQuadWanderSetup2};
constexpr CodeSymbol kWanders[3] = {sym::PatternQuadWander0, sym::PatternQuadWander1, sym::PatternQuadWander2};
constexpr CodeSymbol kLaunchSetups[3] = {sym::PatternQuadLaunchSetup0, sym::PatternQuadLaunchSetup1,
                                         sym::PatternQuadLaunchSetup2};
constexpr CodeSymbol kLaunches[3] = {sym::PatternQuadLaunch0, sym::PatternQuadLaunch1, sym::PatternQuadLaunch2};

// ---- the root and the cycle --------------------------------------------------------

// The first direction points from the owner's side toward the centre line;
// x exactly 120.0 counts as the right side. The cycle count is cleared and
// the variant's cycle takes over the task.
TEST_F(QuadCycleTest, RootPicksTheFirstDirectionAndInstallsItsCycle) {
  struct Row {
    int32_t x, direction;
  };
  const Row rows[] = {{kX120 - 1, 1}, {kX120, -1}, {kX120 + 1, -1}, {-Px(5), 1}};
  for (int v = 0; v < 3; ++v) {
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << "variant " << v << " x " << row.x);
      Call<uint32_t>(sym::KillAllTasks5, manager_);
      Work()->x = row.x;
      Work()->quad_cycles = 77;
      const uint32_t handle = Start(kRoots[v]);
      Call<uint32_t>(kRoots[v], owner_, manager_, handle, 0u);
      const uint32_t block = BlockOf(kCycles[v]);
      ASSERT_NE(block, 0u);
      EXPECT_EQ(Peek<int32_t>(block), 0);
      EXPECT_EQ(Peek<int32_t>(block + 4), 0);
      EXPECT_EQ(Peek<int32_t>(block + 12), row.direction);
      EXPECT_EQ(Work()->quad_cycles.get(), 0);
    }
  }
}

// The four phases in order, each started on the first run that finds the
// one before it ended; the volley phase gets the cycle's direction, the
// other three the flipped one, and the next cycle starts flipped.
TEST_F(QuadCycleTest, CycleRunsTheFourPhasesInTurnAndFlipsTheDirection) {
  for (int v = 0; v < 3; ++v) {
    SCOPED_TRACE(v);
    events_.clear();
    frame_ = 0;
    Call<uint32_t>(sym::KillAllTasks5, manager_);
    const char* names[4] = {"V", "S", "W", "L"};
    const CodeSymbol setups[4] = {kVolleySetups[v], kSalvoSetups[v], kWanderSetups[v], kLaunchSetups[v]};
    for (int i = 0; i < 4; ++i) {
      // A phase that logs its word, checks its signal word and ends on its
      // third run.
      std::string name = names[i];
      RegisterRoutine(ThisImage(), setups[i], [this, name](PPCContext& ctx, uint8_t*) {
        const uint32_t handle = static_cast<uint32_t>(ctx.r5);
        int& runs = phase_runs_[handle];
        if (runs++ == 0) {
          Log(name,
              {Peek<uint32_t>(static_cast<uint32_t>(ctx.r6)), Call<uint32_t>(sym::GetTaskWord5, manager_, handle)});
        }
        if (runs == 3) Call<uint32_t>(sym::KillTask5, manager_, handle);
        ctx.r3 = 1;
      });
    }
    Work()->x = Px(60);
    Start(kRoots[v]);
    Frames(30);
    const std::vector<std::string> expected = {
        "2 V 1 1", "5 S -1 1", "8 W -1 1", "11 L -1 1", "15 V -1 1", "18 S 1 1", "21 W 1 1", "24 L 1 1", "28 V 1 1",
    };
    EXPECT_EQ(Events({"V", "S", "W", "L"}), expected);
    EXPECT_EQ(Work()->quad_cycles.get(), 2);
  }
}

// A phase that can't be started counts as ended: the next phase starts on
// the next run.
TEST_F(QuadCycleTest, PhaseThatFindsNoRecordCountsAsEnded) {
  Start(kRoots[1]);
  for (int i = 0; i < 4; ++i) Call<uint32_t>(sym::StartTask5, manager_, Addr(sym::GuestReturnOne), 0u);
  Frames(11);
  const uint32_t block = BlockOf(kCycles[1]);
  ASSERT_NE(block, 0u);
  // Root on frame 1, then a failed start per run; every 4 runs one cycle.
  EXPECT_EQ(Peek<uint32_t>(block + 8), 0u);
  EXPECT_EQ(Work()->quad_cycles.get(), 2);
}

// Without task memory the root writes nothing and ends its task.
TEST_F(QuadCycleTest, RootWithoutTaskMemoryEndsItsTask) {
  Work()->quad_cycles = 9;
  const uint32_t hog = FillTaskMemory();
  Start(kRoots[0]);
  Frames(3);
  for (const TaskRecord& r : Manager()->pool5) EXPECT_EQ(r.state.get(), 0u);
  EXPECT_EQ(Work()->quad_cycles.get(), 9);
  Call<uint32_t>(sym::KillTask20, manager_, hog);
}

// ---- the wander step ---------------------------------------------------------------

// The owner hovers 8 + RandomInt(64) runs, then moves at speed 4, profile 3,
// to a random point on alternate sides; while it moves nothing counts.
TEST_F(QuadCycleTest, WanderStepAlternatesSidesAfterRandomHovers) {
  // The worker that wanders, the draw its first delay is (the volley set-ups
  // draw a bit before it) and the worker's y base.
  struct Row {
    CodeSymbol setup;
    uint32_t first_draw;
    int32_t y_base;
  };
  const Row rows[] = {
      {kVolleySetups[1], 2, 274},
      {kVolleySetups[0], 2, 294},
      {kWanderSetups[0], 1, 264},
      {kWanderSetups[1], 1, 254},
  };
  life_["Down"] = kForever;  // the volley phase holds in state 1
  life_["WBurst0"] = life_["WBurst1"] = kForever;  // the wander phase holds in state 10
  move_frames_ = 5;
  const uint32_t seed = 0x2468ACE1;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.y_base);
    for (const TaskRecord& r : Manager()->pool5) {
      if (r.state.get() != 0) Call(sym::KillTask5, manager_, static_cast<uint32_t>(r.handle.get()));
    }
    Manager()->main.routine = Addr(sym::HoverUnitStep);
    SetWord(sym::RandomSeed, seed);
    events_.clear();
    frame_ = 0;
    const uint32_t params = Words({1});
    Start(row.setup, params);
    Frames(200);
    const auto moves = WordsOf("Move");
    ASSERT_GE(moves.size(), 2u);
    // Draws from the first: delay, r, s, delay, r, s.
    const uint32_t d = row.first_draw;
    const int32_t w1 = 8 + Draw(seed, d, 64), r1 = Draw(seed, d + 1, 24), s1 = Draw(seed, d + 2, 32);
    const int32_t w2 = 8 + Draw(seed, d + 3, 64), r2 = Draw(seed, d + 4, 24), s2 = Draw(seed, d + 5, 32);
    EXPECT_EQ(moves[0], (std::vector<int32_t>{4, 3, (60 - (r1 + 8)) << 17, (row.y_base + s1) << 16}));
    EXPECT_EQ(moves[1], (std::vector<int32_t>{4, 3, (60 + (r2 + 8)) << 17, (row.y_base + s2) << 16}));
    const auto frames = FramesOf("Move");
    // Set-up on frame 1; the worker draws its delay on frame 2 and moves on
    // the w1-th run after; the mover takes 5 frames, then one run draws again.
    EXPECT_EQ(frames[0], 2 + w1);
    EXPECT_EQ(frames[1], frames[0] + 5 + w2);
  }
}

// ---- the volley phase --------------------------------------------------------------

struct VolleyCase {
  int variant;
  uint8_t player_state;
  std::vector<std::vector<int32_t>> shots;  // the volleys' words
  std::vector<std::vector<int32_t>> bursts;
};

class QuadVolleyTest : public QuadCycleTest, public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  QuadVolleyTest() : QuadCycleTest(*GetParam()) {}
};

// The words of every volley and burst of the phase, per variant and
// player-state byte; only the base library thins variant 2 while the byte
// is clear.
TEST_P(QuadVolleyTest, VolleysAndBurstsCarryTheirWords) {
  const bool base = GetParam() == &kSelaRuzareraBuild;
  if (!base) {
    // The other libraries' own set-up is not written: a stand-in fills the
    // block as it does (four volleys, gap 20, one pass) and installs the
    // worker, so that the worker's own reading of the byte is what is tried.
    RegisterRoutine(ThisImage(), sym::PatternQuadVolleySetup2, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t handle = static_cast<uint32_t>(ctx.r5);
      const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory5, manager_, handle, 100u);
      const int32_t words[25] = {0, 0, 0,  0, 0, 0, 0, 20, 0, 0, 4,
                                 4, 0, 64, 8, 1, 1, 0, 3,  1, 0, Peek<int32_t>(static_cast<uint32_t>(ctx.r6)),
                                 0, 0, 0};
      for (uint32_t i = 0; i < 25; ++i) Poke<int32_t>(block + 4 * i, words[i]);
      Poke<uint32_t>(block + 32, Call<uint32_t>(sym::RandomInt, 1u));  // counter A's random bit
      Call<uint32_t>(sym::SetTaskRoutine5, manager_, handle, Addr(sym::PatternQuadVolley2));
      ctx.r3 = 1;
    });
  }
  const std::vector<VolleyCase> cases = {
      {0,
       1,
       {{0, 0, 0, 3, 1},
        {1, 1, 4, 4, 1},
        {0, 0, 8, 5, 1},
        {1, 1, 12, 6, 1},
        {0, 0, 4, 4, 2},
        {1, 1, 8, 5, 2},
        {0, 0, 12, 6, 2},
        {1, 1, 16, 7, 2}},
       {{3, 0}, {5, 1}}},
      {1,
       1,
       {{0, 0, 0}, {1, 1, 4}, {0, 0, 8}, {1, 1, 12}, {0, 0, 20}, {1, 1, 24}, {0, 0, 28}, {1, 1, 32}},
       {{3, 0}, {4, 1}}},
      {2, 1, {{0, 0, 0}, {1, 1, 4}, {0, 0, 8}, {1, 1, 12}}, {{3, 0, 0}}},
      {2,
       0,
       base ? std::vector<std::vector<int32_t>>{{0, 0, 0}, {1, 1, 1}, {0, 0, 2}}
            : std::vector<std::vector<int32_t>>{{0, 0, 0}, {1, 1, 4}, {0, 0, 8}, {1, 1, 12}},
       {{3, 0, 0}}},
  };
  for (const uint32_t bit : {0u, 1u})
    for (const VolleyCase& vc : cases) {
      SCOPED_TRACE(testing::Message() << "variant " << vc.variant << " byte " << int(vc.player_state) << " bit "
                                      << bit);
      events_.clear();
      Call<uint32_t>(sym::KillAllTasks5, manager_);
      SetPlayerState(vc.player_state);
      // Counter A starts at the set-up's random bit, chosen here by a seed
      // whose next step has bit 16 as wanted; word 1 follows it.
      uint32_t seed = 1;
      while (((QuadTestSeed(seed, 1) >> 16) & 1) != bit) ++seed;
      SetWord(sym::RandomSeed, seed);
      std::vector<std::vector<int32_t>> shots = vc.shots;
      for (auto& w : shots) w[1] ^= static_cast<int32_t>(bit);
      words_shown_ = vc.variant == 0 ? 5 : 3;
      move_left_ = 1 << 30;  // the owner never hovers: no wander draws
      Manager()->main.routine = moving_;
      Start(kVolleySetups[vc.variant], Words({1}));
      RunWhile(kVolleys[vc.variant]);
      EXPECT_EQ(WordsOf(std::string("Shot") + std::to_string(vc.variant)), shots);
      words_shown_ = vc.variant == 2 ? 3 : 2;
      std::vector<std::vector<int32_t>> bursts;
      for (auto w : WordsOf(std::string("Burst") + std::to_string(vc.variant))) {
        w.resize(words_shown_);
        bursts.push_back(w);
      }
      EXPECT_EQ(bursts, vc.bursts);
      Manager()->main.routine = Addr(sym::HoverUnitStep);
    }
}

// Every library registers variant 2's set-up (the others a form of their
// own that always fires the full volleys).
TEST_P(QuadVolleyTest, EveryLibraryRegistersVariantTwosSetUp) {
  EXPECT_NE(ThisImage().RoutineOf(sym::PatternQuadVolleySetup2), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::PatternQuadVolley2), nullptr);
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, QuadVolleyTest, testing::ValuesIn(AllBuilds()), BuildName);

// The volley phase's timing, variant 1: the frames go down on the first
// run; the 64-run wait starts when they are down; volleys 21 runs apart;
// the burst at once after the last volley ended; 32 runs after the burst
// ended and 21 more, the next pass; then the frames go up, 32 runs after
// they are up the task ends.
TEST_F(QuadCycleTest, VolleyPhaseTimingVariantOne) {
  life_["Down"] = 3;
  life_["Up"] = 3;
  life_["Shot1"] = 2;
  life_["Burst1"] = 4;
  words_shown_ = 0;
  move_left_ = 1 << 30;
  Manager()->main.routine = moving_;
  Start(kVolleySetups[1], Words({1}));
  const int end = RunWhile(kVolleys[1]);
  const std::vector<std::string> expected = {
      "2 Down",    "69 Shot1",  "90 Shot1",  "111 Shot1", "132 Shot1",  "134 Burst1",
      "190 Shot1", "211 Shot1", "232 Shot1", "253 Shot1", "255 Burst1", "255 Up",
  };
  EXPECT_EQ(Events({"Down", "Shot1", "Burst1", "Up"}), expected);
  // The frames are up after frame 257; 32 runs from frame 258 on.
  EXPECT_EQ(end, 290);
}

// Variant 2's burst waits 65 runs after the last volley ended; a part-frame
// task that never ends holds the phase in state 1.
TEST_F(QuadCycleTest, VolleyPhaseVariantTwoBurstDelayAndHeldFrames) {
  life_["Shot2"] = 1;
  words_shown_ = 0;
  move_left_ = 1 << 30;
  Manager()->main.routine = moving_;
  Start(kVolleySetups[2], Words({1}));
  RunWhile(kVolleys[2]);
  const auto shots = FramesOf("Shot2");
  ASSERT_EQ(shots.size(), 4u);
  // The last volley ends on its first frame; the burst comes on the 65th
  // run after.
  EXPECT_EQ(FramesOf("Burst2"), std::vector<int>{shots[3] + 65});

  events_.clear();
  life_["Down"] = kForever;
  Start(kVolleySetups[2], Words({1}));
  Frames(500);
  EXPECT_TRUE(FramesOf("Shot2").empty());
  EXPECT_TRUE(Runs5(kVolleys[2]));
}

// Without task memory a set-up writes nothing, installs no worker and ends
// its task.
TEST_F(QuadCycleTest, SetUpsWithoutTaskMemoryInstallNoWorker) {
  const CodeSymbol setups[] = {kVolleySetups[0], kVolleySetups[1], kVolleySetups[2], kSalvoSetups[0],
                               kSalvoSetups[1],  kSalvoSetups[2],  kWanderSetups[0], kWanderSetups[1],
                               kWanderSetups[2], kLaunchSetups[0], kLaunchSetups[1], kLaunchSetups[2]};
  const uint32_t hog = FillTaskMemory();
  for (CodeSymbol setup : setups) {
    const uint32_t seed = WordAt(sym::RandomSeed);
    Start(setup, Words({1}));
    Frames(2);
    for (const TaskRecord& r : Manager()->pool5) EXPECT_EQ(r.state.get(), 0u);
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  }
  EXPECT_TRUE(Events({"Move"}).empty());
  Call<uint32_t>(sym::KillTask20, manager_, hog);
}

// A sub-task that never ends holds its phase: the volley phase in state 5
// behind its volley and in state 11 behind the raised frames, the salvo of
// variants 1 and 2 in state 9 behind its lead task.
TEST_F(QuadCycleTest, SubTaskThatNeverEndsHoldsItsPhase) {
  struct Row {
    CodeSymbol setup, worker;
    const char* held;
    int32_t state;
  };
  const Row rows[] = {
      {kVolleySetups[1], kVolleys[1], "Shot1", 5},
      {kVolleySetups[0], kVolleys[0], "Up", 11},
      {kSalvoSetups[1], kSalvos[1], "Lead1", 9},
      {kSalvoSetups[2], kSalvos[2], "Lead2", 9},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.held);
    Call<uint32_t>(sym::KillAllTasks5, manager_);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    Call<uint32_t>(sym::KillAllTasks20, manager_);
    life_.clear();
    life_[row.held] = kForever;
    Start(row.setup, Words({1}));
    Frames(1500);
    ASSERT_TRUE(Runs5(row.worker));
    EXPECT_EQ(Peek<int32_t>(BlockOf(row.worker)), row.state);
  }
}

// ---- the salvo phase ---------------------------------------------------------------

// The worked sequence of each variant: home move, barrage A on the 31st
// hovering run, B 65 runs later, the side move on the next run, the stops,
// lead and shots with their delays, the return, the frames up and the end.
TEST_F(QuadCycleTest, SalvoPhaseSequences) {
  struct Row {
    int variant;
    std::vector<std::string> events;
  };
  move_frames_ = 2;
  life_["Lead0"] = kUntilSignalled;
  life_["Lead1"] = 5;
  life_["Lead2"] = 5;
  for (const char* b : {"A0", "A1", "A2", "B0", "B1", "B2"}) life_[b] = kUntilSignalled;
  words_shown_ = 1;
  Work()->x = Px(100);  // left: variants 0 and 1 take their first pair
  target_x_ = Px(130);  // right: variant 2 takes its first pair
  const auto side = [this](DataSymbol points, int i) {
    return std::to_string(Peek<int32_t>(Addr(points) + 8 * i)) + " " +
           std::to_string(Peek<int32_t>(Addr(points) + 8 * i + 4));
  };
  for (int v = 0; v < 3; ++v) {
    const DataSymbol points[3] = {sym::QuadSalvoSidePoints0, sym::QuadSalvoSidePoints1, sym::QuadSalvoSidePoints2};
    for (int i = 0; i < 4; ++i) Poke<int32_t>(Addr(points[v]) + 4 * i, Px(10 * (v + 1) + i));
  }
  const std::string x120 = std::to_string(kX120);
  auto shots = [](const char* name, int first, int step) {
    std::vector<std::string> out;
    for (int k = 0; k < 8; ++k) out.push_back(std::to_string(first) + " " + name + " " + std::to_string(k * step));
    return out;
  };
  auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Frame 1 set-up and home move; the owner hovers from frame 3 on (the
  // mover's two frames), the 31st hovering run is frame 33. Variant 0 stops
  // both barrages 192 runs after the side move and starts the lead on the
  // next run with the return move; variants 1 and 2 wait 96 hovering runs,
  // the lead's five frames and 128 runs.
  const std::string home0 = x120 + " " + std::to_string(Px(280)), home = x120 + " " + std::to_string(Px(290));
  const std::vector<Row> rows = {
      {0, join(join({"1 Move 8 1 " + home0, "33 A0 0", "98 B0 0", "99 Move 4 1 " + side(sym::QuadSalvoSidePoints0, 0),
                     "292 Move 4 1 " + home0, "292 Lead0 0"},
                    shots("Salvo0", 292, 32)),
               {"565 Up"})},
      {1, join(join({"1 Move 8 3 " + home, "33 A1 0", "98 B1 0", "99 Move 4 1 " + side(sym::QuadSalvoSidePoints1, 0),
                     "198 Lead1 0"},
                    shots("Salvo1", 198, 32)),
               {"331 Move 4 1 " + home, "331 Up"})},
      {2, join(join({"1 Move 8 1 " + home, "33 A2 0", "98 B2 0", "99 Move 4 1 " + side(sym::QuadSalvoSidePoints2, 0),
                     "198 Lead2 0"},
                    shots("Salvo2", 198, 48)),
               {"331 Move 4 1 " + home, "331 Up"})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.variant);
    events_.clear();
    ages_.clear();
    Call<uint32_t>(sym::KillAllTasks5, manager_);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    frame_ = 0;
    Start(kSalvoSetups[row.variant], Words({1}));
    RunWhile(kSalvos[row.variant]);
    const std::string v = std::to_string(row.variant);
    EXPECT_EQ(Events({"Move", "A" + v, "B" + v, "Lead" + v, "Salvo" + v, "Up"}), row.events);
  }
}

// The side point: variants 0 and 1 by the owner's x (exactly 120.0 is the
// left pair), variant 2 by its target's x (exactly 120.0 is its second
// pair); without a target variant 2 takes the second pair.
TEST_F(QuadCycleTest, SalvoSidePointChoice) {
  struct Row {
    int variant;
    int32_t owner_x, target_x;
    bool has_target;
    int pair;
  };
  const Row rows[] = {
      {0, kX120, 0, true, 0}, {0, kX120 + 1, 0, true, 1}, {1, kX120, 0, true, 0},        {1, kX120 + 1, 0, true, 1},
      {2, 0, kX120, true, 1}, {2, 0, kX120 + 1, true, 0}, {2, Px(200), Px(10), true, 1}, {2, 0, Px(200), false, 1},
  };
  const DataSymbol points[3] = {sym::QuadSalvoSidePoints0, sym::QuadSalvoSidePoints1, sym::QuadSalvoSidePoints2};
  for (int v = 0; v < 3; ++v) {
    for (int i = 0; i < 4; ++i) Poke<int32_t>(Addr(points[v]) + 4 * i, Px(10 * (v + 1) + i));
  }
  move_frames_ = 1;
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.variant << " " << row.owner_x << " " << row.target_x);
    events_.clear();
    Call<uint32_t>(sym::KillAllTasks5, manager_);
    Work()->x = row.owner_x;
    target_x_ = row.target_x;
    has_target_ = row.has_target;
    Start(kSalvoSetups[row.variant], Words({1}));
    Frames(110);
    const auto moves = WordsOf("Move");
    ASSERT_GE(moves.size(), 2u);
    const uint32_t pair = Addr(points[row.variant]) + 8 * row.pair;
    EXPECT_EQ(moves[1][2], Peek<int32_t>(pair));
    EXPECT_EQ(moves[1][3], Peek<int32_t>(pair + 4));
  }
}

// ---- the wander phase --------------------------------------------------------------

// The stream starts on the first run, the frames go down 65 runs later and
// the burst 129 runs after the stream; when the burst ended the stream is
// told to stop, and when it ended the frames go up and the phase ends.
TEST_F(QuadCycleTest, WanderPhaseTimingAndWords) {
  struct Row {
    int variant;
    int32_t stream_word;
  };
  life_["Stream0"] = life_["Stream1"] = life_["Stream2"] = kUntilSignalled;
  life_["WBurst0"] = life_["WBurst1"] = life_["WBurst2"] = 10;
  words_shown_ = 1;
  move_left_ = 1 << 30;
  Manager()->main.routine = moving_;
  for (const Row& row : {Row{0, 2}, Row{1, 3}, Row{2, 3}}) {
    SCOPED_TRACE(row.variant);
    events_.clear();
    ages_.clear();
    frame_ = 0;
    const std::string v = std::to_string(row.variant);
    Start(kWanderSetups[row.variant], Words({1}));
    const int end = RunWhile(kWanders[row.variant]);
    const std::vector<std::string> expected = {"2 Stream" + v + " " + std::to_string(row.stream_word), "67 Down",
                                               "131 WBurst" + v + " 2", "142 Up"};
    EXPECT_EQ(Events({"Stream" + v, "WBurst" + v, "Down", "Up"}), expected);
    EXPECT_EQ(end, 142);
  }
}

// A burst that never ends keeps the phase in state 10 with the stream on.
TEST_F(QuadCycleTest, WanderPhaseWaitsForItsBurst) {
  life_["WBurst1"] = kForever;
  life_["Stream1"] = kUntilSignalled;
  Start(kWanderSetups[1], Words({1}));
  Frames(400);
  EXPECT_TRUE(Runs5(kWanders[1]));
  EXPECT_EQ(Peek<int32_t>(BlockOf(kWanders[1])), 10);
  EXPECT_TRUE(FramesOf("Up").empty());
}

// ---- the launch phase --------------------------------------------------------------

// The move on the first run, the launch the hover wait after the owner
// hovers, with {10, side} in variants 1 and 2 and an empty block in
// variant 0; variant 2 flies off once more; the closing wait, then the end.
TEST_F(QuadCycleTest, LaunchPhaseSequences) {
  struct Row {
    int variant;
    int32_t direction;
    std::vector<std::string> events;
    int end;
  };
  const uint32_t seed = 0x2468ACE1;
  const std::string x120 = std::to_string(kX120);
  const std::string back = std::to_string((274 + Draw(seed, 1, 32)) << 16);
  const std::vector<Row> rows = {
      {0, 1, {"2 Move 10 2 " + x120 + " " + std::to_string(Px(240)), "19 Launch0 0 0"}, 19 + 256},
      {1, 1, {"2 Move 10 1 " + x120 + " " + std::to_string(Px(260)), "35 Launch1 10 1"}, 35 + 256},
      {1, -1, {"2 Move 10 1 " + x120 + " " + std::to_string(Px(260)), "35 Launch1 10 0"}, 35 + 256},
      {2,
       1,
       {"2 Move 10 1 " + x120 + " " + std::to_string(Px(230)), "35 Launch2 10 1", "36 Move 4 3 " + x120 + " " + back},
       35 + 352},
  };
  move_frames_ = 1;
  words_shown_ = 2;
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.variant << " " << row.direction);
    events_.clear();
    ages_.clear();
    frame_ = 0;
    SetWord(sym::RandomSeed, seed);
    Manager()->main.routine = Addr(sym::HoverUnitStep);
    Start(kLaunchSetups[row.variant], Words({static_cast<uint32_t>(row.direction)}));
    const int end = RunWhile(kLaunches[row.variant]);
    EXPECT_EQ(Events({"Move", "Launch0", "Launch1", "Launch2"}), row.events);
    EXPECT_EQ(end, row.end);
  }
}

}  // namespace
}  // namespace orvane::module
