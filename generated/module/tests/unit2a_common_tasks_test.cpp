// Composite unit 2A's common-build sub-tasks: the starters on dirty task
// memory, and each worker as the requests it makes frame by frame, with
// enemy fire held and with a full pool.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/enemies/unit_c.h"
#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace unit2a_common_tasks_tests {
namespace {

using sub_task_tests::Aim;
using sub_task_tests::Args;

constexpr int32_t kOwnerX = 120 * kPx, kOwnerY = 90 * kPx;
// Gun g of the four part guns at (30 + 20 g, 200 + 4 g) pixels.
int32_t GunX(uint32_t g) { return (30 + 20 * static_cast<int32_t>(g)) * kPx; }
int32_t GunY(uint32_t g) { return (200 + 4 * static_cast<int32_t>(g)) * kPx; }
// The curve double: point t of curve k at (t + 300 k, 2 t + 7) pixels.
int32_t CurveX(int32_t k, int32_t t) { return (t + 300 * k) * kPx; }
int32_t CurveY(int32_t t) { return (2 * t + 7) * kPx; }

// A request as the worker left it.
struct Shot {
  int frame;
  int32_t kind, x, y, speed, angle;
  int32_t state;
  int32_t w16, w18, w20, w26, w28;
  uint32_t has_template, template_owner;
};

class Unit2ATest : public sub_task_tests::SubTaskTest {
 protected:
  explicit Unit2ATest(const BuildDescriptor& build = kSelaNormalBuild) : SubTaskTest(build) {
    area_ = Alloc(G2AWorkArea::kSize);
    Poke<uint32_t>(object_ + 2304, area_);
    Poke<int32_t>(area_ + 8, kOwnerX);
    Poke<int32_t>(area_ + 12, kOwnerY);
    for (uint32_t g = 0; g < 4; ++g) {
      Poke<int32_t>(area_ + 13404 + 88 * g, GunX(g));
      Poke<int32_t>(area_ + 13408 + 88 * g, GunY(g));
    }
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      if (pool_full_) {
        ctx.r3 = 0;
        return;
      }
      const uint32_t r = Alloc(sizeof(BulletRequest));
      Poke<uint8_t>(r, 1);
      Poke<uint8_t>(r + 1, static_cast<uint8_t>(ctx.r3));
      Poke<int32_t>(r + 4, static_cast<int32_t>(ctx.r4));
      Poke<int32_t>(r + 8, static_cast<int32_t>(ctx.r5));
      Poke<int16_t>(r + 12, static_cast<int16_t>(ctx.r6));
      Poke<uint16_t>(r + 14, static_cast<uint16_t>(ctx.r7));
      for (uint32_t h : {18u, 22u, 26u}) Poke<uint16_t>(r + h, 1);
      requests_.push_back({frame_, r});
      ctx.r3 = r;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t r = ctx.r3, t = ctx.r4;
      if (r == 0 || t == 0) {
        ctx.r3 = 0;
        return;
      }
      Poke<uint32_t>(r + 32, 1);
      for (uint32_t i = 0; i < 72; i += 4) Poke<uint32_t>(r + 36 + i, Peek<uint32_t>(t + i));
      ctx.r3 = 1;
    });
    RegisterRoutine(ThisImage(), sym::UnitPatternStep, [this](PPCContext& ctx, uint8_t*) {
      const int32_t k = static_cast<int32_t>(ctx.r3), t = static_cast<int32_t>(ctx.r4);
      Poke<int32_t>(ctx.r5, CurveX(k, t));
      Poke<int32_t>(ctx.r6, CurveY(t));
    });
    Record(sym::SideStreamStarter, 0);
  }

  std::vector<Shot> Shots() {
    std::vector<Shot> out;
    for (const auto& [frame, r] : requests_) {
      out.push_back({frame, Peek<uint8_t>(r + 1), Peek<int32_t>(r + 4), Peek<int32_t>(r + 8), Peek<int16_t>(r + 12),
                     Peek<uint16_t>(r + 14), Peek<uint8_t>(r), Peek<int16_t>(r + 16), Peek<int16_t>(r + 18),
                     Peek<int16_t>(r + 20), Peek<int16_t>(r + 26), Peek<int16_t>(r + 28), Peek<uint32_t>(r + 32),
                     Peek<uint32_t>(r + 36)});
    }
    return out;
  }
  std::vector<int> ShotFrames() {
    std::vector<int> out;
    for (const Shot& s : Shots()) {
      if (out.empty() || out.back() != s.frame) out.push_back(s.frame);
    }
    return out;
  }
  // The side streams started since the last look, as (side, angle, count),
  // their tasks then taken off the pool again.
  std::vector<Args> TakeStreams() {
    std::vector<Args> out;
    for (uint32_t i = 0; i < 30; ++i) {
      const uint32_t record = manager_ + offsetof(TaskManager, pool30) + sizeof(TaskRecord) * i;
      if (Peek<uint16_t>(record + offsetof(TaskRecord, state)) == 0 ||
          Peek<uint32_t>(record + offsetof(TaskRecord, routine)) != Addr(sym::SideStreamStarter)) {
        continue;
      }
      out.push_back({Peek<int32_t>(record + 16), Peek<int32_t>(record + 20), Peek<int32_t>(record + 24)});
      Call<uint32_t>(sym::KillTask30, manager_, static_cast<uint32_t>(Peek<uint16_t>(record + 4)));
    }
    return out;
  }
  void SetNoFire(bool on) { SetWord(sym::NoFireTimer, on ? 1 : 0); }
  uint32_t Start(CodeSymbol starter, CodeSymbol worker) {
    return LaunchStarter(starter, worker, {}, false, 0, 0);
  }

  std::vector<std::pair<int, uint32_t>> requests_;
  bool pool_full_ = false;
};

// The fixture on one library, for the rows over every library.
struct BuildRow : Unit2ATest {
  explicit BuildRow(const BuildDescriptor& b) : Unit2ATest(b) {}
  void TestBody() override {}
  using Unit2ATest::BlockWord;
  using Unit2ATest::Run;
  using Unit2ATest::SetNoFire;
  using Unit2ATest::SetPlayers;
  using Unit2ATest::Shots;
  using Unit2ATest::Start;
  using Unit2ATest::TakeStreams;
};

// ---- starters ----------------------------------------------------------------------

struct StarterRow {
  const char* name;
  CodeSymbol starter, worker;
  uint32_t size;
  std::map<uint32_t, int32_t> words;  // all others 0
};

TEST_F(Unit2ATest, StartersClearTheirBlocksAndFillTheirWords) {
  const StarterRow rows[] = {
      {"cross streams", sym::CompositeUnit2ACrossStreamStarter, sym::CompositeUnit2ACrossStreamTask, 68,
       {{4, 16}, {12, 2}, {20, 14}, {28, 3}, {32, 6}, {52, 1}, {56, 19}, {60, 4}, {64, 4}}},
      {"four guns", sym::CompositeUnit2AFourGunBurstStarter, sym::CompositeUnit2AFourGunBurstTask, 76,
       {{4, 32}, {12, 2}, {20, 6}, {64, 25}, {68, -24}, {72, -24}}},
      {"curve volley", sym::CompositeUnit2ACurveVolleyStarter, sym::CompositeUnit2ACurveVolleyTask, 60,
       {{20, 1}, {44, 1}, {48, 40}}},
      {"column", sym::CompositeUnit2AQuickeningColumnStarter, sym::CompositeUnit2AQuickeningColumnTask, 60,
       {{4, 16}, {12, 34}, {20, 6}, {44, 5}, {48, 19}, {52, -28}, {56, -28}}},
      {"scissor pair", sym::CompositeUnit2AScissorPairStarter, sym::CompositeUnit2AScissorPairTask, 64,
       {{4, 16}, {12, 4}, {20, 7}, {28, 3}, {48, 1}, {52, 19}, {56, 4}, {60, 4}}},
  };
  for (const StarterRow& row : rows) {
    SCOPED_TRACE(row.name);
    const uint32_t handle = Start(row.starter, row.worker);
    for (uint32_t offset = 0; offset < row.size; offset += 4) {
      SCOPED_TRACE(offset);
      const auto it = row.words.find(offset);
      EXPECT_EQ(BlockWord(handle, offset), it == row.words.end() ? 0 : it->second);
    }
    EXPECT_TRUE(log_.empty());
  }
}

TEST_F(Unit2ATest, StartersWithoutTaskMemoryEndAndLeaveTheOwnerAlone) {
  for (CodeSymbol starter : {sym::CompositeUnit2ACrossStreamStarter, sym::CompositeUnit2AFourGunBurstStarter,
                             sym::CompositeUnit2ACurveVolleyStarter, sym::CompositeUnit2AQuickeningColumnStarter,
                             sym::CompositeUnit2AScissorPairStarter}) {
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    FillTaskMemory();
    Poke<int32_t>(object_ + 8, 0);
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(starter), Alloc(80));
    EXPECT_EQ(Run(handle), 0u);
    EXPECT_EQ(Call<uint32_t>(sym::HasRunningTask30, manager_, handle), 0u);
    EXPECT_EQ(Peek<int32_t>(object_ + 8), 0);
    Call<uint32_t>(sym::KillAllTasks20, manager_);
  }
}

// ---- the quickening column ------------------------------------------------------------

TEST_F(Unit2ATest, ColumnFiresSixVolleysSoonerAndFasterFromAlternateSides) {
  const uint32_t handle = Start(sym::CompositeUnit2AQuickeningColumnStarter, sym::CompositeUnit2AQuickeningColumnTask);
  EXPECT_EQ(RunToEnd(handle), 157);
  const int frames[] = {2, 37, 70, 101, 130, 157};
  const std::vector<sub_task_tests::Logged> shots = Of(sym::FireEnemyBullet);
  ASSERT_EQ(shots.size(), 6u);
  for (int32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const int32_t x = i % 2 == 0 ? kOwnerX + 0x300000 : kOwnerX - 0x300000;
    EXPECT_EQ(shots[i].frame, frames[i]);
    EXPECT_EQ(shots[i].args,
              (Args{static_cast<int32_t>(object_), 19, x, kOwnerY - 0x100000, -28 - 2 * i, 256, 5 + i, 6, 1}));
  }
}

// ---- the four guns -------------------------------------------------------------------

TEST_F(Unit2ATest, FourGunsKeepTheirFirstAimsForTheBurstAndSpeedUp) {
  const uint32_t handle = Start(sym::CompositeUnit2AFourGunBurstStarter, sym::CompositeUnit2AFourGunBurstTask);
  for (int f = 0; f < 49; ++f) EXPECT_EQ(Run(handle), 1u);
  EXPECT_EQ(ShotFrames(), (std::vector<int>{2, 5, 8, 11, 14, 17}));
  const std::vector<Shot> shots = Shots();
  ASSERT_EQ(shots.size(), 24u);
  for (size_t i = 0; i < shots.size(); ++i) {
    SCOPED_TRACE(i);
    const uint32_t g = static_cast<uint32_t>(i % 4);
    const Shot& s = shots[i];
    EXPECT_EQ(s.kind, 25);
    EXPECT_EQ(s.x, GunX(g));
    EXPECT_EQ(s.y, GunY(g));
    EXPECT_EQ(s.speed, -24 + 2 * static_cast<int32_t>(i / 4));
    EXPECT_EQ(s.angle, Aim(GunX(g), GunY(g)));
    EXPECT_EQ(s.state, 2);
    EXPECT_EQ(s.w18, 5);
    EXPECT_EQ(s.w20, 32);
    EXPECT_EQ(s.has_template, 1u);
    EXPECT_EQ(s.template_owner, object_);
  }
  // Moving a gun mid-burst doesn't move its aim until the next burst.
  Poke<int32_t>(area_ + 13404, 10 * kPx);
  for (int f = 0; f < 49; ++f) Run(handle);
  EXPECT_EQ(Shots().back().angle, Aim(GunX(3), GunY(3)));
  EXPECT_EQ(Shots()[24].angle, Aim(10 * kPx, GunY(0)));
}

TEST_F(Unit2ATest, FourGunsEndAtTheEndOfTheBurstInWhichTheyWereAskedToStop) {
  const uint32_t handle = Start(sym::CompositeUnit2AFourGunBurstStarter, sym::CompositeUnit2AFourGunBurstTask);
  for (int f = 0; f < 10; ++f) Run(handle);
  Call<uint32_t>(sym::MarkTask30, manager_, handle);
  EXPECT_EQ(RunToEnd(handle), 17);
  EXPECT_EQ(Shots().size(), 24u);
}

// Enemy fire held and a full pool take the bullets, not the schedule; the
// third character's libraries make every burst a volley longer.
TEST_F(Unit2ATest, FourGunsCountOnWithoutBullets) {
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    log_.clear();
    requests_.clear();
    SetNoFire(row == 0);
    pool_full_ = row == 1;
    const uint32_t handle = Start(sym::CompositeUnit2AFourGunBurstStarter, sym::CompositeUnit2AFourGunBurstTask);
    for (int f = 0; f < 49; ++f) Run(handle);
    EXPECT_EQ(BlockWord(handle, 68), -12);
    EXPECT_EQ(Of(sym::AimAtTargetPlayer).size(), 24u);
    EXPECT_EQ(requests_.size(), 0u);
  }
}

TEST(Unit2ABuildsTest, FourGunBurstsLengthenInTheThirdCharactersLibraries) {
  for (const BuildDescriptor* build : AllBuilds()) {
    if (build->unit2a_common_tasks != Unit2ACommonTasksVersion::kCommon) continue;
    SCOPED_TRACE(build->library);
    BuildRow t(*build);
    const uint32_t handle =
        t.Start(sym::CompositeUnit2AFourGunBurstStarter, sym::CompositeUnit2AFourGunBurstTask);
    for (int f = 0; f < 49; ++f) t.Run(handle);
    EXPECT_EQ(t.BlockWord(handle, 20), build->unit2a_common_task_rules.four_gun_bursts_lengthen ? 7 : 6);
    for (int f = 0; f < 52; ++f) t.Run(handle);
    EXPECT_EQ(t.Shots().size(), build->unit2a_common_task_rules.four_gun_bursts_lengthen ? 52u : 48u);
  }
}

// The unit's attack routines start the base sub-tasks' symbols (the point
// shot is the fixed fans' starter, the third curve task the mines'): the
// libraries of the common build run the four-gun burst at the aimed fans,
// from its longer block with the kind at +64 and a set byte's six volleys,
// the four-point volley at the fixed fans, from the fixed fans' own block,
// and the curve volley, whose 32 bullets come whatever the player-state
// byte. Their bullets come straight from the pool (the base build's go
// through the checked fire).
TEST(Unit2ABuildsTest, TheUnitsStartersRunTheLibrarysFourGunsAndCurveVolley) {
  for (const BuildDescriptor* build : AllBuilds()) {
    SCOPED_TRACE(build->library);
    const bool common = build->unit2a_common_tasks == Unit2ACommonTasksVersion::kCommon;
    // Each segment fans' place: a word its starter writes (the fixed fans'
    // kind, the aimed fans' volleys a burst with the byte clear), and the
    // common worker's bullets: fixed headings or the guns' aims, and p18.
    struct Place {
      CodeSymbol starter, worker;
      uint32_t offset;
      int32_t base_value, common_value;
      bool aimed;
      int32_t w18;
    };
    const Place places[] = {
        {sym::PointShotStarter, sym::G2ASegmentFixedFan, 48, 25, 25, false, 3},
        {sym::G2ASegmentFixedFanStarter, sym::G2ASegmentFixedFan, 48, 25, 25, false, 3},
        {sym::G2ASegmentAimedFanStarter, sym::G2ASegmentAimedFan, 20, 1, 6, true, 5},
    };
    for (const Place& place : places) {
      BuildRow t(*build);
      const uint32_t handle = t.Start(place.starter, place.worker);
      EXPECT_EQ(t.BlockWord(handle, place.offset), common ? place.common_value : place.base_value);
      t.Run(handle);
      t.Run(handle);
      const std::vector<Shot> shots = t.Shots();
      ASSERT_EQ(shots.size(), common ? 4u : 0u);
      const int32_t headings[] = {272, 240, 256, 256};
      for (uint32_t g = 0; g < shots.size(); ++g) {
        EXPECT_EQ(shots[g].x, GunX(g));
        EXPECT_EQ(shots[g].speed, -24);
        EXPECT_EQ(shots[g].angle, place.aimed ? Aim(GunX(g), GunY(g)) : headings[g]);
        EXPECT_EQ(shots[g].w18, place.w18);
        EXPECT_EQ(shots[g].w20, 32);
      }
    }
    for (CodeSymbol starter : {sym::CurveTaskStarterC, sym::G2ACurveMinesStarter}) {
      BuildRow t(*build);
      t.SetPlayers(false);
      const uint32_t handle = t.Start(starter, sym::G2ACurveMines);
      t.Run(handle);
      t.Run(handle);
      EXPECT_EQ(t.Shots().size(), common ? 32u : 0u);
    }
  }
}

// ---- the crossing streams -------------------------------------------------------------

// The unit's phase routines start the stream spawner's symbol: the common
// libraries run the crossing streams there, whatever the player-state byte.
TEST(Unit2ABuildsTest, CrossStreamsCloseInAndDoubleEveryBurst) {
  for (const BuildDescriptor* build : AllBuilds()) {
    if (build->unit2a_common_tasks != Unit2ACommonTasksVersion::kCommon) continue;
    for (bool players : {true, false}) {
      SCOPED_TRACE(build->library);
      SCOPED_TRACE(players);
      BuildRow t(*build);
      t.SetPlayers(players);
      t.SetNoFire(true);  // the streams check the word themselves
      const uint32_t handle = t.Start(sym::G2AStreamSpawnerStarter, sym::G2AStreamSpawner);
      const int32_t step = build->unit2a_common_task_rules.cross_stream_close_step;
      const int32_t aim = Aim(kOwnerX, kOwnerY);
      std::vector<Args> streams;
      int end = 0;
      for (int f = 1; f <= 300 && end == 0; ++f) {
        if (t.Run(handle) == 0) end = f;
        for (const Args& s : t.TakeStreams()) streams.push_back(s);
      }
      ASSERT_EQ(streams.size(), 3u * 14 * 2);
      for (size_t v = 0; v < 42; ++v) {
        SCOPED_TRACE(v);
        const int32_t k = static_cast<int32_t>(v % 14), count = 6 << (v / 14);
        EXPECT_EQ(streams[2 * v], (Args{0, aim - step * k + 96, count}));
        EXPECT_EQ(streams[2 * v + 1], (Args{1, aim + step * k - 96, count}));
      }
      // Volleys on frames 2 to 41, 61 to 100 and 120 to 159.
      EXPECT_EQ(end, 159);
    }
  }
}

// ---- the curve volley ----------------------------------------------------------------

TEST_F(Unit2ATest, CurveVolleyFiresThirtyTwoAimedBulletsOnItsSecondRunAndEnds) {
  const uint32_t handle = Start(sym::CompositeUnit2ACurveVolleyStarter, sym::CompositeUnit2ACurveVolleyTask);
  EXPECT_EQ(RunToEnd(handle), 2);
  const std::vector<Shot> shots = Shots();
  ASSERT_EQ(shots.size(), 32u);
  for (size_t i = 0; i < shots.size(); ++i) {
    SCOPED_TRACE(i);
    const int32_t t = 8 * static_cast<int32_t>(i / 2), k = i % 2 == 0 ? 1 : 0;
    const Shot& s = shots[i];
    EXPECT_EQ(s.frame, 2);
    EXPECT_EQ(s.kind, 40);
    EXPECT_EQ(s.x, CurveX(k, t));
    EXPECT_EQ(s.y, CurveY(t));
    EXPECT_EQ(s.speed, 0);
    EXPECT_EQ(s.angle, Aim(CurveX(k, t), CurveY(t)));
    EXPECT_EQ(s.state, 1);
    EXPECT_EQ(s.w18, 1);
    EXPECT_EQ(s.has_template, 1u);
  }
}

TEST_F(Unit2ATest, CurveVolleyWithFireHeldMakesNoBulletAndStillEnds) {
  SetNoFire(true);
  const uint32_t handle = Start(sym::CompositeUnit2ACurveVolleyStarter, sym::CompositeUnit2ACurveVolleyTask);
  EXPECT_EQ(RunToEnd(handle), 2);
  EXPECT_TRUE(requests_.empty());
  EXPECT_EQ(Of(sym::AimAtTargetPlayer).size(), 32u);
}

// ---- the scissor pair -----------------------------------------------------------------

TEST_F(Unit2ATest, ScissorPairsCloseAndCrossAndAreMadeWithFireHeld) {
  SetNoFire(true);
  const uint32_t handle = Start(sym::CompositeUnit2AScissorPairStarter, sym::CompositeUnit2AScissorPairTask);
  const int end = RunToEnd(handle);
  // Three bursts of 7 volleys 5 frames apart, the last on frame 136.
  EXPECT_EQ(end, 136);
  const std::vector<Shot> shots = Shots();
  ASSERT_EQ(shots.size(), 3u * 7 * 2);
  const int32_t aim = Aim(kOwnerX, kOwnerY);
  for (size_t i = 0; i < shots.size(); ++i) {
    SCOPED_TRACE(i);
    const int32_t v = static_cast<int32_t>((i / 2) % 7), burst = static_cast<int32_t>(i / 14);
    const bool right = i % 2 == 1;
    const Shot& s = shots[i];
    EXPECT_EQ(s.kind, 19);
    EXPECT_EQ(s.x, right ? kOwnerX + 0x300000 : kOwnerX - 0x300000);
    EXPECT_EQ(s.y, kOwnerY - 0x100000);
    EXPECT_EQ(s.speed, 4);
    EXPECT_EQ(s.angle, right ? aim + 24 * v - 96 : aim - 24 * v + 96);
    EXPECT_EQ(s.state, 2);
    EXPECT_EQ(s.w28, -5);
    EXPECT_EQ(s.w26, 1 + burst);
    EXPECT_EQ(s.template_owner, object_);
  }
}

TEST_F(Unit2ATest, ScissorPairsWithAFullPoolEndOnSchedule) {
  pool_full_ = true;
  const uint32_t handle = Start(sym::CompositeUnit2AScissorPairStarter, sym::CompositeUnit2AScissorPairTask);
  EXPECT_EQ(RunToEnd(handle), 136);
  EXPECT_EQ(Of(sym::AimAtTargetPlayer).size(), 21u);
}

}  // namespace
}  // namespace unit2a_common_tasks_tests
}  // namespace orvane::module
