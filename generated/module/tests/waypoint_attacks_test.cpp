// Composite enemy G4's waypoint attack tasks frame by frame on the owner's
// task manager: doubled random draws and angles, and probe attack tasks in
// the pools of 30 and 20 that log their parameter words and end after a set
// number of frames.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "generated/module/composites/g4.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kPoint = 0x10000;

struct Started {
  int frame;
  std::string name;
  int32_t first, second;
};

class WaypointAttacksTest : public ModuleTest {
 protected:
  explicit WaypointAttacksTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    game_block_ = Alloc(4096);
    SetWord(sym::GameBlockPointer, game_block_);
    owner_ = gp<ObjectRecord>(Addr(sym::ObjectTable));
    owner_->active = 1;
    area_ = Alloc(sizeof(CompositeEnemyG4WorkArea));
    owner_->work_address = area_;
    manager_ = Call<uint32_t>(sym::InitTaskManager, owner_.address(), 0u);
    H().y = 100 * kPoint;
    for (DataSymbol t : {sym::WaypointTableA, sym::WaypointTableB, sym::WaypointTableVolley})
      for (uint32_t i = 0; i < 10; ++i) {
        const gp<be<int16_t>> p(Addr(t) + 4 * i);
        p[0] = static_cast<int16_t>(10 * (i + 1));
        p[1] = static_cast<int16_t>(-5 * static_cast<int>(i));
      }

    RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& ctx, uint8_t*) {
      bounds_.push_back(static_cast<uint32_t>(ctx.r3));
      ctx.r3 = draws_.empty() ? 0 : draws_.front();
      if (!draws_.empty()) draws_.pop_front();
    });
    RegisterRoutine(ThisImage(), sym::AngleStep, [this](PPCContext& ctx, uint8_t*) {
      aims_.push_back({static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4)});
      ctx.r3 = 100;
    });
    RegisterRoutine(ThisImage(), sym::TurnAngleToward, [this](PPCContext& ctx, uint8_t*) {
      turns_.push_back({static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r5)});
      ctx.r3 = ctx.r3;
    });
    RegisterRoutine(ThisImage(), sym::StartObjectMotion, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 256; });
    RegisterRoutine(ThisImage(), sym::GetUnitWord, [this](PPCContext& ctx, uint8_t*) {
      unit_words_.push_back({frame_, static_cast<int32_t>(ctx.r4)});
    });
    const std::pair<CodeSymbol, const char*> probes[] = {
        {sym::StartEntryAttackTaskA, "entryA"}, {sym::StartEvenAttackTaskA, "evenA"},
        {sym::StartOddAttackTaskA, "oddA"},     {sym::StartEntryAttackTaskB, "entryB"},
        {sym::StartEvenAttackTaskB, "evenB"},   {sym::StartOddAttackTaskB, "oddB"},
        {sym::StartSignalledFireTask, "escort"}, {sym::StartVolleyShotTask, "shot"},
        {sym::StartEvenAttackTaskC, "evenC"},   {sym::StartOddAttackTaskC, "oddC"}};
    for (const auto& [symbol, name] : probes) Probe(symbol, name, 30);
    Probe(sym::StartCompanionPriorityTask, "companion", 20);
  }

  // A task that logs its parameter words on its first run and ends on its
  // `lives_[name]`-th run (default 10).
  void Probe(CodeSymbol symbol, const std::string& name, int pool) {
    RegisterRoutine(ThisImage(), symbol, [this, name, pool](PPCContext& ctx, uint8_t*) {
      const uint32_t handle = static_cast<uint32_t>(ctx.r5);
      const gp<be<int32_t>> p(static_cast<uint32_t>(ctx.r6));
      if (++runs_[handle] == 1) started_.push_back({frame_, name, p[0].get(), p[1].get()});
      const int lives = lives_.count(name) ? lives_[name] : 10;
      if (runs_[handle] >= lives)
        Call<uint32_t>(pool == 30 ? sym::KillTask30 : sym::KillTask20, static_cast<uint32_t>(ctx.r4), handle);
      ctx.r3 = 1;
    });
  }

  CompositeEnemyG4Head& H() { return CompositeEnemyG4Of(owner_)->head(); }
  TaskManager& M() { return *gp<TaskManager>(manager_); }
  gp<be<int32_t>> Block() { return gp<be<int32_t>>(M().pool5[0].memory.address.get()); }
  int32_t Word(uint32_t offset) { return Block()[offset / 4].get(); }
  void SetBlockWord(uint32_t offset, int32_t v) { Block()[offset / 4] = v; }

  void Start(CodeSymbol starter) {
    Call<uint32_t>(sym::StartTask5, manager_, Addr(starter), 0u);
    Frame();
  }
  void Frame() {
    ++frame_;
    Call(sym::RunTasks, owner_.address(), manager_);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Frames until block word `offset` is `value` (at most `limit`).
  int RunTo(uint32_t offset, int32_t value, int limit = 3000) {
    for (int i = 0; i < limit && Word(offset) != value; ++i) Frame();
    EXPECT_EQ(Word(offset), value);
    return frame_;
  }
  std::vector<Started> Of(const std::string& name) {
    std::vector<Started> out;
    for (const Started& s : started_)
      if (s.name == name) out.push_back(s);
    return out;
  }

  gp<ObjectRecord> owner_;
  uint32_t game_block_ = 0, area_ = 0, manager_ = 0;
  int frame_ = 0;
  std::deque<uint32_t> draws_;
  std::vector<uint32_t> bounds_;
  std::vector<std::pair<int32_t, int32_t>> aims_, turns_, unit_words_;
  std::map<uint32_t, int> runs_;
  std::map<std::string, int> lives_;
  std::vector<Started> started_;
};

// ---- starters --------------------------------------------------------------------

TEST_F(WaypointAttacksTest, StartersFillTheirBlockAndHandOver) {
  struct Row {
    CodeSymbol starter, worker;
    bool volley;
  };
  const Row rows[] = {{sym::StartWaypointAttackTaskA, sym::WaypointAttackTaskA, false},
                      {sym::StartWaypointAttackTaskB, sym::WaypointAttackTaskB, false},
                      {sym::StartWaypointVolleyTask, sym::WaypointVolleyTask, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.volley);
    Call<uint32_t>(sym::KillAllTasks5, manager_);
    H().spread = 3;
    Start(row.starter);
    EXPECT_EQ(M().pool5[0].routine.get(), Addr(row.worker));
    EXPECT_EQ(M().pool5[0].memory.count.get(), 2u);  // 72 and 104 bytes
    EXPECT_EQ(H().spread.get(), 18);
    for (const auto& [offset, value] : std::vector<std::pair<uint32_t, int32_t>>{{0, 0}, {12, 0}, {40, 0}, {44, 192}, {48, 0}})
      EXPECT_EQ(Word(offset), value) << offset;
    if (row.volley) {
      for (const auto& [offset, value] :
           std::vector<std::pair<uint32_t, int32_t>>{{72, 0}, {76, 128}, {80, 64}, {84, 128}, {88, 2}, {96, 5}, {100, 5}}) {
        EXPECT_EQ(Word(offset), value) << offset;
      }
    }
  }
}

// Without task memory the starter leaves the speed alone and ends its task.
TEST_F(WaypointAttacksTest, StarterWithoutTaskMemoryEndsItsTask) {
  RegisterRoutine(ThisImage(), sym::AllocTaskMemory5, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  H().spread = 7;
  Start(sym::StartWaypointVolleyTask);
  Frame();
  EXPECT_EQ(M().pool5[0].state.get(), 0u);
  EXPECT_EQ(H().spread.get(), 7);
}

// ---- the movement -------------------------------------------------------------------

// Choosing a waypoint: the three draws in order, the jittered target, the
// index wrapping 9 to 0, the steering time and the speed rule.
TEST_F(WaypointAttacksTest, ChoosingAWaypoint) {
  struct Row {
    CodeSymbol starter;
    int32_t index, speed;
    uint32_t r1, r2, r3;
    int32_t x, y, next, frames, new_speed;
  };
  const Row rows[] = {
      {sym::StartWaypointAttackTaskA, 0, 10, 0, 8, 16, 10 - 16, 0 + 16 - 32, 1, 272, 11},
      {sym::StartWaypointAttackTaskB, 9, 19, 8, 0, 0, 100 + 16, -45 + 16, 0, 256, 18},
      {sym::StartWaypointAttackTaskA, 4, 20, 4, 4, 3, 50, -20, 5, 259, 18},
      {sym::StartWaypointVolleyTask, 2, 20, 5, 3, 1, 30 + 4, -10 + 4, 3, 257, 20},
      {sym::StartWaypointVolleyTask, 2, 18, 5, 3, 1, 30 + 4, -10 + 4, 3, 257, 19},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index * 100 + row.speed);
    Call<uint32_t>(sym::KillAllTasks5, manager_);
    Start(row.starter);
    SetBlockWord(12, row.index);
    SetBlockWord(44, 1000);  // no attack in these frames
    H().spread = row.speed;
    bounds_.clear();
    draws_ = {row.r1, row.r2, row.r3};
    Frame();
    EXPECT_EQ(bounds_, (std::vector<uint32_t>{8, 8, 16}));
    EXPECT_EQ(Word(16), row.x * kPoint);
    EXPECT_EQ(Word(20), row.y * kPoint);
    EXPECT_EQ(Word(0), 1);
    EXPECT_EQ(Word(12), row.next);
    EXPECT_EQ(Word(24), row.frames);
    EXPECT_EQ(H().spread.get(), row.new_speed);
  }
}

// Steering: the player block's offset word taken off the target, the turn
// step, arrival within 32 units (32 exactly counts) and the steering time
// running out.
TEST_F(WaypointAttacksTest, Steering) {
  struct Row {
    CodeSymbol starter;
    int32_t dx, dy, frames;
    int32_t move;  // after the frame
    int32_t turn;
  };
  const Row rows[] = {{sym::StartWaypointAttackTaskA, 0x200000, 0, 10, 0, 2},
                      {sym::StartWaypointAttackTaskA, 0x200001, 0, 10, 1, 2},
                      {sym::StartWaypointAttackTaskB, 0x180000, 0x100002, 10, 1, 2},  // just past 32 units
                      {sym::StartWaypointAttackTaskB, 0x180000, 0x100000, 10, 0, 2},
                      {sym::StartWaypointVolleyTask, -0x300000, 0x300000, 1, 0, 3},
                      {sym::StartWaypointVolleyTask, -0x300000, 0x300000, 2, 1, 3}};
  GameBlock::Current(Guest()).layer_x_offset(2) = 5 * kPoint;
  H().player = 2;
  H().x = 50 * kPoint;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.dx + row.dy + row.frames);
    Call<uint32_t>(sym::KillAllTasks5, manager_);
    Start(row.starter);
    SetBlockWord(44, 1000);
    SetBlockWord(0, 1);
    SetBlockWord(16, H().x.get() + row.dx + 5 * kPoint);
    SetBlockWord(20, H().y.get() + row.dy);
    SetBlockWord(24, row.frames);
    aims_.clear();
    turns_.clear();
    H().spread = 20;
    Frame();
    ASSERT_EQ(aims_.size(), 1u);
    EXPECT_EQ(aims_[0].first, H().x.get() + row.dx);
    EXPECT_EQ(Word(0), row.move);
    EXPECT_EQ(Word(24), row.frames - 1);
    ASSERT_EQ(turns_.size(), 1u);
    EXPECT_EQ(turns_[0], std::make_pair(100, row.turn));
    EXPECT_EQ(H().spread.get(), 20);
  }
}

// ---- the attack cycles --------------------------------------------------------------

// Worker A's first two cycles: the companion on the 193rd frame, the entry
// attack held until the body is below 260.0 with (4, 0), then (6, 1); the
// follow-up alternating, the second with word 1; the 80-frame pause.
TEST_F(WaypointAttacksTest, AttackCycleTimeline) {
  Start(sym::StartWaypointAttackTaskA);
  const int started = frame_;
  const int opened = RunTo(40, 10);
  EXPECT_EQ(opened, started + 193);
  ASSERT_EQ(Of("companion").size(), 1u);
  EXPECT_EQ(Of("companion")[0].frame, opened);
  EXPECT_EQ(unit_words_, (std::vector<std::pair<int32_t, int32_t>>{{opened, 1}}));
  H().y = 0x1040000;  // at 260.0: still waits
  Frames(50);
  EXPECT_TRUE(Of("entryA").empty());
  H().y = 0x1040001;
  const int entered = RunTo(40, 20);
  EXPECT_EQ(Word(0), 2);
  ASSERT_EQ(Of("entryA").size(), 1u);
  EXPECT_EQ(Of("entryA")[0].frame, entered);
  EXPECT_EQ(Of("entryA")[0].first, 4);
  EXPECT_EQ(Of("entryA")[0].second, 0);
  // The entry task ends on its 10th run; the follow-up starts the frame after.
  const int followed = RunTo(40, 30);
  EXPECT_EQ(followed, entered + 10);
  EXPECT_EQ(Word(0), 0);
  EXPECT_EQ(Word(48), 1);
  ASSERT_EQ(Of("evenA").size(), 1u);
  EXPECT_EQ(Of("evenA")[0].first, 0);
  const int paused = RunTo(40, 10);
  EXPECT_EQ(paused, followed + 10);
  EXPECT_EQ(Word(44), 80);
  RunTo(40, 20);
  EXPECT_EQ(frame_, paused + 81);
  ASSERT_EQ(Of("entryA").size(), 2u);
  EXPECT_EQ(Of("entryA")[1].first, 6);
  EXPECT_EQ(Of("entryA")[1].second, 1);
  RunTo(40, 30);
  ASSERT_EQ(Of("oddA").size(), 1u);
  EXPECT_EQ(Of("oddA")[0].first, 1);
  EXPECT_TRUE(Of("entryB").empty());
}

// A full pool of 30 gives handle 0, which counts as an ended attack.
TEST_F(WaypointAttacksTest, FullPoolCountsAsEnded) {
  Start(sym::StartWaypointAttackTaskB);
  SetBlockWord(40, 10);
  SetBlockWord(44, 0);
  H().y = 300 * kPoint;
  for (int i = 0; i < 30; ++i) Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::StartEvenAttackTaskC), 0u);
  lives_["evenC"] = 100000;
  Frame();
  EXPECT_EQ(Word(40), 20);
  EXPECT_EQ(Word(60), 0);
  Frame();
  EXPECT_EQ(Word(40), 30);
  Frame();
  EXPECT_EQ(Word(40), 10);
  EXPECT_EQ(Word(44), 80);
}

// The volley worker's shots: 128 frames before the first and 64 between
// shots in an even cycle, 24 before each of the last two, the escort fire
// told to stop when one shot is left; 16 throughout in an odd cycle, with no
// escort and no signal. Each closing attack as its parity picks it.
TEST_F(WaypointAttacksTest, VolleyCycles) {
  struct Row {
    int32_t cycle;
    std::vector<int> gaps;  // frames from the phase change to each shot
    const char* closing;
    int32_t closing_word;
  };
  const Row rows[] = {{0, {129, 65, 65, 25, 25}, "evenC", 0}, {1, {17, 17, 17, 17, 17}, "oddC", 2}};
  lives_["shot"] = 1;
  lives_["escort"] = 100000;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.cycle);
    Call<uint32_t>(sym::KillAllTasks5, manager_);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    started_.clear();
    Start(sym::StartWaypointVolleyTask);
    SetBlockWord(40, 10);
    SetBlockWord(44, 0);
    SetBlockWord(48, row.cycle);
    H().y = 0xF00000;
    Frame();
    EXPECT_EQ(Word(40), 10);  // waits at 240.0
    H().y = 0xF00001;
    const int from = RunTo(40, 20);
    const std::vector<Started> escort = Of("escort");
    ASSERT_EQ(escort.size(), row.cycle == 0 ? 1u : 0u);
    RunTo(40, 30);
    const std::vector<Started> shots = Of("shot");
    ASSERT_EQ(shots.size(), 5u);
    int last = from;
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(shots[i].frame - last, row.gaps[i]) << i;
      EXPECT_EQ(shots[i].first, 2);
      last = shots[i].frame;
    }
    if (row.cycle == 0) {
      bool marked = false;
      for (const TaskRecord& r : M().pool30)
        if (r.state.get() != 0 && r.routine.get() == Addr(sym::StartSignalledFireTask)) marked = r.mark.get() != 0;
      EXPECT_TRUE(marked);
    }
    RunTo(40, 40);
    ASSERT_EQ(Of(row.closing).size(), 1u);
    EXPECT_EQ(Of(row.closing)[0].first, row.closing_word);
    EXPECT_EQ(Word(48), row.cycle + 1);
    EXPECT_EQ(Word(0), 0);
  }
}

// ---- builds -------------------------------------------------------------------------

class WaypointAttacksBuildTest : public WaypointAttacksTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  WaypointAttacksBuildTest() : WaypointAttacksTest(*GetParam()) {}
};

// The offset word is player-block word 56 + i, or 55 + i in the tamo, ambrel
// and vostik libraries.
TEST_P(WaypointAttacksBuildTest, OffsetWord) {
  const std::string library = GetParam()->library;
  const uint32_t first = library.find("sela") != std::string::npos ? 224 : 220;
  H().player = 1;
  gp<be<int32_t>>(game_block_ + first + 4)[0] = 7 * kPoint;
  Start(sym::StartWaypointAttackTaskA);
  SetBlockWord(44, 1000);
  SetBlockWord(0, 1);
  SetBlockWord(16, 100 * kPoint);
  SetBlockWord(24, 50);
  Frame();
  ASSERT_EQ(aims_.size(), 1u);
  EXPECT_EQ(aims_[0].first, 93 * kPoint);
}

INSTANTIATE_TEST_SUITE_P(Libraries, WaypointAttacksBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
