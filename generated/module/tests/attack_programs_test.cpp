#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "generated/module/enemies/unit_c.h"
#include "generated/module/tasks/attack_programs.h"
#include "generated/module/tests/phase_cycle_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kPixel = 0x10000;
constexpr uint32_t kPlayerAngle = 300;

// ---- the countdowns ---------------------------------------------------------

TEST(AttackProgramCountdowns, ActOnTheFramesTheirStatesWaitFor) {
  struct Row {
    int32_t start, reload;
    bool period;
    std::vector<int> acting;  // calls (1-based) on which the step acts, of the first 8
  };
  const Row rows[] = {
      {0, 0, false, {1, 2, 3, 4, 5, 6, 7, 8}},  // a wait of 0 acts at once
      {3, 0, false, {4, 5, 6, 7, 8}},           // n frames: acts on call n + 1
      {-2, 0, false, {2, 3, 4, 5, 6, 7, 8}},    // a negative word is spent once, to 0
      {0, 2, true, {1, 4, 7}},  // from 0 it fires at once, then every reload + 1
      {2, 0, true, {3, 4, 5, 6, 7, 8}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.start);
    be<int32_t> word;
    word = r.start;
    std::vector<int> acting;
    for (int call = 1; call <= 8; ++call) {
      const bool acts = r.period ? TickPeriod(word, r.reload) : !TickDown(word);
      if (acts) acting.push_back(call);
      EXPECT_GE(r.period ? 0 : word.get(), 0);
    }
    EXPECT_EQ(acting, r.acting);
  }
}

// ---- the fixture ------------------------------------------------------------

class AttackProgramTest : public PhaseCycleTest {
 protected:
  explicit AttackProgramTest(const BuildDescriptor& build = kSelaRuzareraBuild) : PhaseCycleTest(build) {
    for (CodeSymbol s : {sym::MarkTask30, sym::StartMainTaskMoveToE, sym::MainTaskWanderE}) {
      RegisterRoutine(ThisImage(), s);
    }
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [](PPCContext& ctx, uint8_t*) { ctx.r3 = kPlayerAngle; });
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, 0, a);
    SetWord(sym::RandomSeed, 0x1234);
    W()->owner = owner_;
    W()->origin_x = 120 * kPixel;
    W()->origin_y = 240 * kPixel;
  }
  gp<G2AWorkArea> W() { return gp<G2AWorkArea>(work_); }
  bool InPool5(CodeSymbol routine) { return Pool5Routines() == std::vector<uint32_t>{Addr(routine)}; }
  bool HandedTo(CodeSymbol starter, CodeSymbol worker) { return InPool5(starter) || InPool5(worker); }
  void Hold() { Arrive(sym::MainTaskWanderE); }
  std::vector<uint32_t> Signals() {
    std::vector<uint32_t> out;
    for (const auto& call : CallsOf(sym::MarkTask30)) out.push_back(static_cast<uint32_t>(call.r[1]));
    return out;
  }
  std::vector<uint32_t> StartedRoutines() {
    std::vector<uint32_t> out;
    for (const Started& s : tasks_) out.push_back(s.routine);
    return out;
  }
  // Takes the whole task heap with idle tasks, so that no other task gets
  // a block; their handles.
  std::vector<uint32_t> TakeAllTaskMemory() {
    std::vector<uint32_t> hogs;
    for (uint32_t units = 256; units > 0; units /= 2) {
      const uint32_t hog = StartCycle(sym::GuestReturnOne);
      if (Call<uint32_t>(sym::AllocTaskMemory5, manager_, hog, units * 64u) != 0) {
        hogs.push_back(hog);
      } else {
        Call(sym::KillTask5, manager_, hog);
      }
    }
    return hogs;
  }
  // Leaves task memory full of ones where the next block will lie.
  void SoilTaskMemory() {
    const uint32_t hog = StartCycle(sym::GuestReturnOne);
    const uint32_t soiled = Call<uint32_t>(sym::AllocTaskMemory5, manager_, hog, 128u);
    for (uint32_t i = 0; i < 32; ++i) Poke<uint32_t>(soiled + 4 * i, 0xFFFFFFFF);
    Call(sym::KillTask5, manager_, hog);
  }
};

// The module's generator as the routines step it.
struct HostDraws {
  uint32_t seed;
  uint32_t Next() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  }
  int32_t Int(uint32_t n) { return static_cast<int32_t>(Next() % (n + 1)); }
};

// ---- strike and deploy ------------------------------------------------------

TEST_F(AttackProgramTest, StrikeDeployMembersHoldShootDeployAndIdle) {
  struct Member {
    CodeSymbol starter, worker, shot;
  };
  const Member members[] = {
      {sym::StartStrikeDeployA, sym::StrikeDeployA, sym::StartStrikeShotTaskA},
      {sym::StartStrikeDeployB, sym::StrikeDeployB, sym::StartStrikeShotTaskB},
      {sym::StartStrikeDeployC, sym::StrikeDeployC, sym::StartStrikeShotTaskC},
  };
  for (const Member& m : members) {
    SCOPED_TRACE(Addr(m.starter));
    const uint32_t task = StartCycle(m.starter);
    moves_.clear();
    tasks_.clear();
    objects_.clear();
    Manager()->main.routine = Addr(sym::StartMainTaskMoveToE);
    const int start = frame_ + 1;
    Frame();
    ASSERT_EQ(moves_.size(), 1u);
    EXPECT_EQ(moves_[0].routine, Addr(sym::StartMainTaskMoveToE));
    EXPECT_EQ(moves_[0].words, (std::vector<uint32_t>{2, 0x780000, 0xDC0000}));
    EXPECT_TRUE(InPool5(m.worker));
    // While the unit moves the hold doesn't count.
    for (int i = 0; i < 100; ++i) Frame();
    EXPECT_TRUE(tasks_.empty());
    Hold();
    SoilStack();  // the spawn parameters' unset words must still read 0
    const int held = frame_ + 1;
    RunUntil([&] { return !objects_.empty(); });
    ASSERT_EQ(tasks_.size(), 1u);
    EXPECT_EQ(tasks_[0].routine, Addr(m.shot));
    EXPECT_EQ(tasks_[0].frame - held, 64);  // the 65th call that finds the unit holding
    ASSERT_EQ(objects_.size(), 2u);
    EXPECT_EQ(objects_[0].frame - tasks_[0].frame, 97);
    for (uint32_t side = 0; side < 2; ++side) {
      EXPECT_EQ(objects_[side].frame, objects_[0].frame);
      EXPECT_EQ(objects_[side].routine, 213u);
      EXPECT_EQ(objects_[side].words[0], static_cast<uint32_t>((120 + 72) * kPixel));
      EXPECT_EQ(objects_[side].words[1], static_cast<uint32_t>((240 + 32) * kPixel));
      EXPECT_EQ(objects_[side].words[2 + 3], owner_);
      EXPECT_EQ(objects_[side].words[2 + 4], side);
      EXPECT_EQ(objects_[side].words[2 + 0], 0u);  // the words not set are 0
    }
    const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory5, manager_, task, 0u);
    EXPECT_EQ(Peek<uint32_t>(block + 8), tasks_[0].handle);
    // Idle from then on.
    for (int i = 0; i < 50; ++i) Frame();
    EXPECT_EQ(objects_.size(), 2u);
    EXPECT_EQ(tasks_.size(), 1u);
    EXPECT_TRUE(InPool5(m.worker));
    EXPECT_GT(held, start);
    Call(sym::KillTask5, manager_, task);
  }
}

// A starter without task memory writes nothing, orders no move and ends
// its task.
TEST_F(AttackProgramTest, StartersWithoutTaskMemoryWriteNothingAndEndTheirTask) {
  const CodeSymbol starters[] = {sym::StartStrikeDeployA, sym::StartStrikeDeployC, sym::StartRoamingBarrage,
                                 sym::StartLinkChainPhase};
  for (CodeSymbol starter : starters) {
    SCOPED_TRACE(Addr(starter));
    const std::vector<uint32_t> hogs = TakeAllTaskMemory();
    ASSERT_LE(hogs.size(), 4u);  // room left in the pool of 5 for the starter
    StartCycle(starter);
    moves_.clear();
    W()->move_param = 77;
    W()->Tail().arm_angle = 9;
    W()->satellite_slots[0].release_delay = 5;
    const uint32_t seed = Seed();
    Frame();
    EXPECT_TRUE(moves_.empty());
    EXPECT_EQ(W()->move_param.get(), 77);
    EXPECT_EQ(W()->Tail().arm_angle.get(), 9u);
    EXPECT_EQ(W()->satellite_slots[0].release_delay.get(), 5);
    EXPECT_EQ(Seed(), seed);
    // Only the tasks holding the memory are left in the pool.
    EXPECT_EQ(Pool5Routines(), std::vector<uint32_t>(hogs.size(), Addr(sym::GuestReturnOne)));
    for (uint32_t hog : hogs) Call(sym::KillTask5, manager_, hog);
  }
}

// ---- the roaming barrage ----------------------------------------------------

TEST_F(AttackProgramTest, RoamingBarrageRunsItsSequenceAndHandsOverToTheLinkChain) {
  StartCycle(sym::StartRoamingBarrage);
  Frame();
  ASSERT_EQ(moves_.size(), 1u);
  EXPECT_EQ(moves_[0].routine, Addr(sym::StartMainTaskMoveToE));
  EXPECT_EQ(moves_[0].words, (std::vector<uint32_t>{4, 0x780000, 0xF00000}));
  EXPECT_EQ(W()->move_param.get(), 4);
  EXPECT_EQ(W()->move_heading.get(), 0);
  EXPECT_TRUE(InPool5(sym::RoamingBarrage));

  // Every move ends at once; the sub-tasks end at once too.
  const int end = RunUntil([&] {
    Hold();
    SoilStack();
    return HandedTo(sym::StartLinkChainPhase, sym::LinkChainPhase);
  });
  ASSERT_GT(end, 0);
  // The event list: what starts on which frame.
  struct Event {
    int frame;
    CodeSymbol routine;
  };
  const Event events[] = {
      {66, sym::StartRoamCoverTask},    {131, sym::StartPartOrderH},      {131, sym::StartPartOrderG},
      {180, sym::StartRoamVolleyTaskA}, {245, sym::StartRoamVolleyTaskB}, {294, sym::StartPartOrderB},
      {343, sym::StartRoamVolleyTaskC}, {408, sym::StartPartOrderA},      {408, sym::StartPartOrderF},
      {408, sym::StartPartOrderE},
  };
  ASSERT_EQ(tasks_.size(), std::size(events));
  for (size_t i = 0; i < std::size(events); ++i) {
    EXPECT_EQ(tasks_[i].routine, Addr(events[i].routine)) << i;
    EXPECT_EQ(tasks_[i].frame, events[i].frame) << i;
    // Every task gets the barrage's own stack area, which it never fills:
    // it goes out zeroed over the stack's leftovers.
    EXPECT_TRUE(tasks_[i].given_block) << i;
    EXPECT_EQ(tasks_[i].words, (std::vector<uint32_t>{0, 0, 0, 0})) << i;
  }
  // The second volley is told to end when the third starts, the cover task
  // once the third has ended.
  EXPECT_EQ(Signals(), (std::vector<uint32_t>{tasks_[4].handle, tasks_[0].handle}));
  EXPECT_EQ(end, 441);
  // The hand-over's new record lies after the ending one: it ran at once.
  EXPECT_TRUE(InPool5(sym::LinkChainPhase));
}

TEST_F(AttackProgramTest, RoamingMovesTurnWideWhenTheThirdStepsWaitRunsOut) {
  HostDraws r{0x1234};
  StartCycle(sym::StartRoamingBarrage);
  // The third step's wait runs out on frame 179, before the close moves'
  // counter of 192: the first move after the home move is a wide one.
  for (int i = 0; i < 180; ++i) Frame();
  ASSERT_EQ(moves_.size(), 1u);
  Hold();
  Frame();
  ASSERT_EQ(moves_.size(), 2u);
  const int32_t a = r.Int(16), b = r.Int(10);
  EXPECT_EQ(moves_[1].words, (std::vector<uint32_t>{5, static_cast<uint32_t>((7 + a) * 8 * kPixel),
                                                    static_cast<uint32_t>((25 + b) * 8 * kPixel)}));
  EXPECT_EQ(Seed(), r.seed);
  // The next waits for this one to end, and a frame more.
  Frame();
  EXPECT_EQ(moves_.size(), 2u);
}

TEST_F(AttackProgramTest, RoamingCloseMovesFollowEachOtherAroundHome) {
  HostDraws r{0x1234};
  const uint32_t task = StartCycle(sym::StartRoamingBarrage);
  Frame();
  // The attack sequence held in a state it doesn't know: only the moves run.
  const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory5, manager_, task, 0u);
  Poke<uint32_t>(block + 8, 8);
  for (int i = 0; i < 192; ++i) Frame();
  ASSERT_EQ(moves_.size(), 1u);
  Frame();  // the counter is out: a close move, whether or not the unit holds
  ASSERT_EQ(moves_.size(), 2u);
  for (int k = 0; k < 3; ++k) {
    const int32_t a = r.Int(10), b = r.Int(8);
    const Started& move = moves_.back();
    EXPECT_EQ(move.words, (std::vector<uint32_t>{2, static_cast<uint32_t>((15 + (a - 5) / 2) * 8 * kPixel),
                                                 static_cast<uint32_t>((30 + (b - 4) / 2) * 8 * kPixel)}));
    const size_t before = moves_.size();
    Hold();
    Frame();  // the move has ended
    Frame();  // the next close move
    EXPECT_EQ(moves_.size(), before + 1);
  }
  EXPECT_TRUE(tasks_.empty());
}

TEST_F(AttackProgramTest, RoamingStepsThatWaitForATaskCountTheirTimerOnlyAfterIt) {
  struct Row {
    CodeSymbol held, next;
    int after;  // frames from the held task's end to the next start
  };
  const Row rows[] = {
      {sym::StartRoamVolleyTaskA, sym::StartRoamVolleyTaskB, 65},
      {sym::StartRoamVolleyTaskC, sym::StartPartOrderA, 65},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Addr(r.held));
    tasks_.clear();
    running_.clear();
    const uint32_t task = StartCycle(sym::StartRoamingBarrage);
    EXPECT_EQ(FramesAfterEnd(r.held, r.next, 100), r.after);
    Call(sym::KillTask5, manager_, task);
  }
}

TEST_F(AttackProgramTest, RoamingWithoutASecondVolleyNeverSignalsTheCover) {
  // The second volley finds its pool full (handle 0); the cover task runs
  // on: the phase waits for it and hands over only once it has ended.
  RegisterRoutine(ThisImage(), sym::StartTask30, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t routine = static_cast<uint32_t>(ctx.r4);
    const uint32_t handle = routine == Addr(sym::StartRoamVolleyTaskB) ? 0 : next_handle_++;
    tasks_.push_back({frame_, routine, Block(static_cast<uint32_t>(ctx.r5), 4), handle});
    ctx.r3 = handle;
  });
  StartCycle(sym::StartRoamingBarrage);
  RunUntil([&] {
    Hold();
    return !TasksOf(sym::StartRoamCoverTask).empty();
  });
  const uint32_t cover = TasksOf(sym::StartRoamCoverTask)[0].handle;
  running_.insert(cover);
  RunUntil([&] {
    Hold();
    return frame_ > 600;
  });
  EXPECT_TRUE(InPool5(sym::RoamingBarrage));
  EXPECT_EQ(Signals(), std::vector<uint32_t>{0u});  // the second volley's: nothing
  // The last wait of 32 frames counts only once the cover task has ended.
  running_.erase(cover);
  const int ended = frame_;
  ASSERT_GT(RunUntil([&] { return HandedTo(sym::StartLinkChainPhase, sym::LinkChainPhase); }), 0);
  EXPECT_EQ(frame_ - ended, 33);
}

// ---- the link chain ---------------------------------------------------------

TEST_F(AttackProgramTest, LinkChainSpawnsAttacksReleasesAndHandsBack) {
  SoilTaskMemory();
  SoilStack();
  HostDraws r{0x1234};
  const uint32_t phase = StartCycle(sym::StartLinkChainPhase);
  Frame();
  ASSERT_TRUE(InPool5(sym::LinkChainPhase));
  // The starter's words, the set counter and the sway phase from 0; the
  // handles and the words it leaves alone keep what the soiled block held.
  const uint32_t held = 0xFFFFFFFF;
  const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory5, manager_, phase, 0u);
  const std::vector<uint32_t> start = {0,  1,   held, 64,   128, held, held, held, held, 3, 3, 0,
                                       1,  held, 128, 96,   held, 0,   held, 18,   0,    2, 0, 1};
  for (uint32_t i = 0; i < start.size(); ++i) EXPECT_EQ(Peek<uint32_t>(block + 4 * i), start[i]) << 4 * i;
  EXPECT_EQ(moves_.back().words, (std::vector<uint32_t>{4, 0x780000, 0x10E0000}));
  EXPECT_EQ(W()->move_param.get(), 4);
  EXPECT_EQ(W()->Tail().arm_angle.get(), 256u);
  EXPECT_EQ(W()->Tail().swing_angle.get(), 256u);
  for (uint32_t k = 0; k < 18; ++k) {
    EXPECT_EQ(W()->satellite_slots[k].released.get(), 0);
    EXPECT_EQ(W()->satellite_slots[k].release_delay.get(), (r.Int(16) + 4) * 2) << k;
  }
  EXPECT_EQ(Seed(), r.seed);

  // Eighteen links, the first on the worker's second call, then every third.
  RunUntil([&] { return objects_.size() == 18; });
  ASSERT_EQ(objects_.size(), 18u);
  EXPECT_EQ(objects_[0].frame, 3);  // the worker's second call
  for (uint32_t k = 0; k < 18; ++k) {
    EXPECT_EQ(objects_[k].routine, 212u);
    EXPECT_EQ(objects_[k].words[0], 120u * kPixel);
    EXPECT_EQ(objects_[k].words[1], 240u * kPixel);
    EXPECT_EQ(objects_[k].words[2 + 3], owner_);
    EXPECT_EQ(objects_[k].words[2 + 4], k);
    EXPECT_EQ(objects_[k].words[2 + 5], 0u);
    EXPECT_EQ(objects_[k].words[2 + 6], 6u);
    EXPECT_EQ(objects_[k].words[2 + 0], 0u);
    if (k > 0) {
      EXPECT_EQ(objects_[k].frame - objects_[k - 1].frame, 3);
    }
  }
  EXPECT_EQ(W()->Tail().walk_stop.get(), 0);

  // The cover task 48 frames on (on the call the wait runs out); pairs of
  // side volleys on opposite sides; shots at shrinking intervals.
  RunUntil([&] { return Signals().size() == 1; });
  const auto cover = TasksOf(sym::StartLinkCoverTask);
  ASSERT_EQ(cover.size(), 1u);
  EXPECT_EQ(cover[0].frame - objects_[17].frame, 48);
  const auto volleys = TasksOf(sym::StartLinkSideVolleyTask);
  ASSERT_EQ(volleys.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    const uint32_t side = i % 2 == 0 ? 0u : 1u;
    EXPECT_EQ(volleys[i].words, (std::vector<uint32_t>{side, 0, 1, 0})) << i;
  }
  EXPECT_EQ(volleys[0].frame - cover[0].frame, 65);
  EXPECT_EQ(volleys[2].frame - volleys[0].frame, 129);
  const auto shots = TasksOf(sym::StartLinkShotTask);
  ASSERT_GE(shots.size(), 5u);
  const int gaps[] = {129, 81, 65, 49, 49};
  EXPECT_EQ(shots[0].frame - cover[0].frame, gaps[0]);
  for (size_t i = 1; i < 5; ++i) EXPECT_EQ(shots[i].frame - shots[i - 1].frame, gaps[i]) << i;
  // The last shots run 128 frames after the last pair; then the cover is
  // told to end and the chains' flag is raised.
  EXPECT_EQ(Signals(), std::vector<uint32_t>{cover[0].handle});
  EXPECT_EQ(frame_ - volleys[5].frame, 128);
  EXPECT_EQ(W()->Tail().walk_stop.get(), 1);

  // All entries follow their chains until they are let go.
  for (uint32_t k = 0; k < 18; ++k) EXPECT_EQ(W()->satellite_slots[k].released.get(), 0) << k;
  const int signalled = frame_;
  RunUntil([&] {
    for (const SatelliteSlot& s : W()->satellite_slots) {
      if (s.released.get() == 0) return false;
    }
    return true;
  });
  // 16 frames of delay, then at most 40 frames of releases.
  EXPECT_LE(frame_ - signalled, 17 + 40);
  EXPECT_GT(frame_ - signalled, 17 + 7);
  for (const SatelliteSlot& s : W()->satellite_slots) EXPECT_EQ(s.release_angle.get(), kPlayerAngle);
  // A released entry keeps its last position.
  W()->satellite_slots[3].x = 5;
  W()->satellite_slots[12].y = 6;
  Frame();
  EXPECT_EQ(W()->satellite_slots[3].x.get(), 5);
  EXPECT_EQ(W()->satellite_slots[12].y.get(), 6);

  // 320 frames of settling, then the barrage again.
  const int released = frame_;
  ASSERT_GT(RunUntil([&] { return HandedTo(sym::StartRoamingBarrage, sym::RoamingBarrage); }), 0);
  EXPECT_EQ(frame_ - released, 320);
  EXPECT_EQ(W()->Tail().arm_angle.get(), 256u);
  EXPECT_EQ(W()->Tail().swing_angle.get(), 256u);
}

TEST_F(AttackProgramTest, LinkChainSwapsTheVolleySidesFromSetToSet) {
  const uint32_t phase = StartCycle(sym::StartLinkChainPhase);
  Frame();
  // Two sets of pairs, the set counter starting odd.
  const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory5, manager_, phase, 0u);
  Poke<uint32_t>(block + 48, 2);
  Poke<uint32_t>(block + 44, 1);
  RunUntil([&] { return TasksOf(sym::StartLinkSideVolleyTask).size() == 12; });
  const auto volleys = TasksOf(sym::StartLinkSideVolleyTask);
  ASSERT_EQ(volleys.size(), 12u);
  for (size_t i = 0; i < 12; ++i) {
    const bool second_set = i >= 6, first_of_pair = i % 2 == 0;
    const uint32_t side = (first_of_pair != second_set) ? 1u : 0u;
    EXPECT_EQ(volleys[i].words[0], side) << i;
    if (!first_of_pair) {
      EXPECT_EQ(volleys[i].frame, volleys[i - 1].frame);
    }
  }
  EXPECT_EQ(Peek<uint32_t>(block + 8), volleys[11].handle);  // the last one started
}

TEST_F(AttackProgramTest, LinkChainPlacesBothChainsOnTheirCurves) {
  // The first chain runs between its two anchors through the body's curve
  // step; the second from (+13404, +13408) to (+13492, +13496), bent toward
  // the unit's point 48.0 up.
  W()->part_records[21].anchor_x = 40 * kPixel;
  W()->part_records[21].anchor_y = 250 * kPixel;
  W()->part_records[22].anchor_x = 200 * kPixel;
  W()->part_records[22].anchor_y = 250 * kPixel;
  W()->part_records[23].anchor_x = 60 * kPixel;
  W()->part_records[23].anchor_y = 230 * kPixel;
  W()->part_records[24].anchor_x = 180 * kPixel;
  W()->part_records[24].anchor_y = 230 * kPixel;
  StartCycle(sym::StartLinkChainPhase);
  Frame();
  Frame();
  const auto& links = W()->satellite_slots;
  EXPECT_EQ(links[9].x.get(), 40 * kPixel);
  EXPECT_EQ(links[9].y.get(), 250 * kPixel);
  EXPECT_EQ(links[17].x.get(), 200 * kPixel);
  EXPECT_EQ(links[17].y.get(), 250 * kPixel);
  EXPECT_EQ(links[13].x.get(), 120 * kPixel);  // the middle, on the unit's line
  // y: (2 x 762 + 6 x (192 + 512)) / 8 - 512, of the four biased points.
  EXPECT_EQ(links[13].y.get(), 206 * kPixel);
  EXPECT_EQ(links[0].x.get(), 60 * kPixel);
  EXPECT_EQ(links[0].y.get(), 230 * kPixel);
  EXPECT_EQ(links[8].x.get(), 180 * kPixel);
  EXPECT_EQ(links[8].y.get(), 230 * kPixel);
}

TEST_F(AttackProgramTest, LinkChainBendsTowardThePlayerOnlyEveryFourthFrame) {
  for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, 1024, a);
  SetWord(sym::StageFrameCounter, 1);
  StartCycle(sym::StartLinkChainPhase);
  std::vector<uint32_t> bends;
  for (int i = 0; i < 9; ++i) {
    Frame();
    bends.push_back(W()->Tail().arm_angle.get());
  }
  // The counter reads 2, 3, 4 (clear), 5, ... at the worker's calls; angle A
  // turns by one unit toward the player's 300 on the calls that find its two
  // lowest bits clear.
  EXPECT_EQ(bends, (std::vector<uint32_t>{256, 256, 256, 257, 257, 257, 257, 258, 258}));
  // Angle B: 256 plus the sine times 16, shifted down by 10.
  EXPECT_EQ(W()->Tail().swing_angle.get(), 256u + 16u);
}

// ---- a row per library ------------------------------------------------------

class LinkChainBuildTest : public AttackProgramTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  LinkChainBuildTest() : AttackProgramTest(*GetParam()) {}
};

TEST_P(LinkChainBuildTest, TheChainWordsLieWhereTheLibraryKeepsThem) {
  const bool shifted = std::string(GetParam()->library) == "orvane_sela_normal";
  const uint32_t base = G2AWorkArea::kTailBase + static_cast<uint32_t>(offsetof(G2ATail, swing_angle)) + (shifted ? 4 : 0);
  for (uint32_t i = 0; i < 4; ++i) Poke<uint32_t>(work_ + 15528 + 4 * i, 0xAAAA);
  StartCycle(sym::StartLinkChainPhase);
  Frame();
  EXPECT_EQ(Peek<uint32_t>(work_ + base), 256u);      // angle B
  EXPECT_EQ(Peek<uint32_t>(work_ + base + 4), 256u);  // angle A
  if (shifted) {
    EXPECT_EQ(Peek<uint32_t>(work_ + 15528), 0xAAAAu);
  }
  RunUntil([&] { return objects_.size() == 18; });
  EXPECT_EQ(Peek<uint32_t>(work_ + base + 8), 0u);  // the flag
  if (!shifted) {
    EXPECT_EQ(Peek<uint32_t>(work_ + 15540), 0xAAAAu);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, LinkChainBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
