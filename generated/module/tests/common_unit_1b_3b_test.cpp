// The common build's attack tasks of composite units 3B, 1B and 1C, run
// frame by frame on the owner's real task manager: the pool's request queue
// is a double that hands out slots of a small table (or none once they are
// used up), and every bullet a worker makes is read back as the request it
// left.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/composites/unit1b_workers.h"
#include "generated/module/composites/unit3b_attacks.h"
#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace sub_task_tests {
namespace {

constexpr uint32_t kSlots = 256;

// A request as a worker left it: (kind, x, y, V12, angle), the state byte,
// the halfwords +16 to +28 and the attached template's words.
struct Shot {
  int frame;
  uint32_t kind;
  int32_t x, y, speed;
  uint32_t angle;
  uint32_t state;
  std::array<uint32_t, 7> words;
  bool has_template;
  std::array<int32_t, 18> t;
};

// The halfwords +16 to +28 that the pool gives a fresh request.
constexpr std::array<uint32_t, 7> kFresh = {0, 1, 0, 1, 0, 1, 0};
std::array<uint32_t, 7> Spread(uint32_t count, uint32_t spacing) { return {0, count, spacing, 1, 0, 1, 0}; }

class CommonTaskTest : public SubTaskTest {
 protected:
  explicit CommonTaskTest(const BuildDescriptor& build = kSelaNormalBuild) : SubTaskTest(build) {
    body_ = Alloc(0x3000);
    Poke<uint32_t>(object_ + 2304, body_);
    slots_ = Alloc(kSlots * sizeof(BulletRequest));
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      ++asked_;
      if (taken_.size() >= free_) {
        ctx.r3 = 0;
        return;
      }
      const uint32_t r = slots_ + static_cast<uint32_t>(taken_.size()) * sizeof(BulletRequest);
      for (uint32_t i = 0; i < sizeof(BulletRequest); i += 4) Poke<uint32_t>(r + i, 0);
      Poke<uint8_t>(r, 1);
      Poke<uint8_t>(r + 1, static_cast<uint8_t>(ctx.r3));
      Poke<uint32_t>(r + 4, static_cast<uint32_t>(ctx.r4));
      Poke<uint32_t>(r + 8, static_cast<uint32_t>(ctx.r5));
      Poke<uint16_t>(r + 12, static_cast<uint16_t>(ctx.r6));
      Poke<uint16_t>(r + 14, static_cast<uint16_t>(ctx.r7));
      for (uint32_t k = 0; k < 7; ++k) Poke<uint16_t>(r + 16 + 2 * k, static_cast<uint16_t>(kFresh[k]));
      taken_.push_back({r, frame_});
      ctx.r3 = r;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      ++copies_;
      const auto r = static_cast<uint32_t>(ctx.r3), t = static_cast<uint32_t>(ctx.r4);
      ctx.r3 = 0;
      if (r == 0 || t == 0) return;
      Poke<uint32_t>(r + 32, 1);
      for (uint32_t i = 0; i < 72; i += 4) Poke<uint32_t>(r + 36 + i, Peek<uint32_t>(t + i));
    });
    RegisterRoutine(ThisImage(), sym::TurnAngleToward, [](PPCContext& ctx, uint8_t*) {
      // Toward the aim by at most the step, the short way round.
      const int32_t target = static_cast<int32_t>(ctx.r3), current = static_cast<int32_t>(ctx.r4);
      const int32_t step = static_cast<int32_t>(ctx.r5);
      int32_t d = ((target - current) % 512 + 512) % 512;
      if (d > 256) d -= 512;
      ctx.r3 = static_cast<uint32_t>(current + std::clamp(d, -step, step));
    });
    RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& ctx, uint8_t*) {
      ++draws_;
      ctx.r3 = draw_;
    });
    Record(sym::StartTask20, 3, [this](Logged&) { ended_before_start_ = Record30(handle_) == 0; });
  }

 public:
  using SubTaskTest::SetPlayers;

  void Body(uint32_t offset, int32_t value) { Poke<int32_t>(body_ + offset, value); }
  void SetNoFire(bool on) { SetWord(sym::NoFireTimer, on ? 1 : 0); }

  // Puts `worker` on the 30-pool with a block of `size` bytes holding
  // `words`; the frames after it are counted from 1.
  void Begin(CodeSymbol worker, uint32_t size, const std::vector<int32_t>& words) {
    handle_ = Call<uint32_t>(sym::StartTask30, manager_, Addr(worker), 0u);
    ASSERT_NE(handle_, 0u);
    block_ = Call<uint32_t>(sym::AllocTaskMemory30, manager_, handle_, size);
    ASSERT_NE(block_, 0u);
    for (uint32_t i = 0; i < size; i += 4) Poke<uint32_t>(block_ + i, 0xDEADBEEF);
    for (uint32_t i = 0; i < words.size(); ++i) Poke<int32_t>(block_ + 4 * i, words[i]);
    frame_ = 0;
  }
  // Runs the task for up to `frames` frames; the frame on which it ended
  // (0 while it goes on). Every run returns 1.
  int RunWorker(int frames) {
    for (int i = 0; i < frames; ++i) {
      const uint32_t record = Record30(handle_);
      if (record == 0) return frame_;
      ++frame_;
      GuestContext c = Guest();
      const uint32_t r = c.Call<uint32_t>(Peek<uint32_t>(record + offsetof(TaskRecord, routine)), object_, manager_,
                                          handle_, record + offsetof(TaskRecord, parameters));
      EXPECT_EQ(r, 1u) << "frame " << frame_;
      if (Record30(handle_) == 0) return frame_;
    }
    return 0;
  }
  int32_t T(uint32_t offset) { return Peek<int32_t>(block_ + offset); }

  std::vector<Shot> Shots() {
    std::vector<Shot> out;
    for (const auto& [r, frame] : taken_) {
      Shot s{frame, Peek<uint8_t>(r + 1), Peek<int32_t>(r + 4), Peek<int32_t>(r + 8),
             Peek<int16_t>(r + 12), Peek<uint16_t>(r + 14), Peek<uint8_t>(r), {}, Peek<uint32_t>(r + 32) != 0, {}};
      for (uint32_t k = 0; k < 7; ++k) s.words[k] = Peek<uint16_t>(r + 16 + 2 * k);
      for (uint32_t i = 0; i < 18; ++i) s.t[i] = Peek<int32_t>(r + 36 + 4 * i);
      out.push_back(s);
    }
    return out;
  }
  static std::vector<int> FramesOf(const std::vector<Shot>& shots) {
    std::vector<int> out;
    for (const Shot& s : shots) out.push_back(s.frame);
    return out;
  }
  // The ordinary template: the owner and nothing else.
  std::array<int32_t, 18> Ordinary() const { return {static_cast<int32_t>(object_)}; }

  uint32_t body_ = 0, slots_ = 0, block_ = 0, handle_ = 0;
  size_t free_ = kSlots;
  int asked_ = 0, copies_ = 0, draws_ = 0;
  uint32_t draw_ = 0;
  bool ended_before_start_ = false;
  std::vector<std::pair<uint32_t, int>> taken_;
};

// A test per library.
class CommonTaskLibraryTest : public CommonTaskTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  CommonTaskLibraryTest() : CommonTaskTest(*GetParam()) {}
  bool Carries3B() const { return GetParam()->unit3b_tasks == CompositeTaskVersion::kCommon; }
  bool Ambrel() const { return GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild; }
};
INSTANTIATE_TEST_SUITE_P(AllLibraries, CommonTaskLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// Unit 3B's attacks are the common build's versions of the base unit's and
// run at those routines' symbols; the base library runs its own there.
TEST_P(CommonTaskLibraryTest, TheLibrariesWithTheUnitRunItsTasksAtTheBaseTasksSymbols) {
  EXPECT_EQ(Carries3B(), GetParam() != &kSelaRuzareraBuild);
  struct Row {
    CodeSymbol symbol;
    RecompiledFunction common;
  };
  using ::xrt::kit::Entry;
  for (const Row& row :
       {Row{sym::AttackTask3ATwinSpreadStarter, &Entry<&CompositeUnit3BTwinMuzzleStarter, &ThisImage>},
        Row{sym::AttackTask3ATwinSpreadWorker, &Entry<&CompositeUnit3BTwinMuzzleWorker, &ThisImage>},
        Row{sym::AttackTask3AStagedSpreadStarter, &Entry<&CompositeUnit3BEscalatingStreamStarter, &ThisImage>},
        Row{sym::AttackTask3AStagedSpreadWorker, &Entry<&CompositeUnit3BEscalatingStreamWorker, &ThisImage>},
        Row{sym::AttackTask3ALauncherFanStarter, &Entry<&CompositeUnit3BSideSpawnStarter, &ThisImage>},
        Row{sym::AttackTask3ALauncherFanWorker, &Entry<&CompositeUnit3BSideSpawnWorker, &ThisImage>},
        Row{sym::AttackTask3CWingStarter, &Entry<&CompositeUnit3BSplitFanStarter, &ThisImage>},
        Row{sym::AttackTask3CWingWorker, &Entry<&CompositeUnit3BSplitFanWorker, &ThisImage>}}) {
    ASSERT_NE(ThisImage().RoutineOf(row.symbol), nullptr);
    EXPECT_EQ(ThisImage().RoutineOf(row.symbol) == row.common, Carries3B());
  }
}

// The starters of the attacks fired from the body's position, run at the
// base starters' symbols, leave their workers' words on dirty task memory
// whatever the player-state byte and hand the owner's target to the other
// player; the fourth character's escalating stream starts faster and its
// side spawns wait less between bursts. Only the side spawns draw.
TEST_P(CommonTaskLibraryTest, TheBodyAttacksStartersWriteTheirLibrarysWords) {
  if (!Carries3B()) GTEST_SKIP() << "not carried";
  const bool vostik = GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild;
  struct Row {
    const char* name;
    CodeSymbol starter, worker;
    int draws;
    std::vector<std::pair<uint32_t, int32_t>> words;
  };
  const std::vector<Row> rows = {
      {"twin muzzles", sym::AttackTask3ATwinSpreadStarter, sym::CompositeUnit3BTwinMuzzleWorker, 0,
       {{0, 0}, {4, 32}, {8, 0}, {12, 4}, {16, 0}, {20, 8}, {24, 4}, {40, 19}, {44, 12}, {56, 0}}},
      {"escalating stream", sym::AttackTask3AStagedSpreadStarter, sym::CompositeUnit3BEscalatingStreamWorker,
       0,
       {{0, 40}, {4, 32}, {8, 0}, {12, 6}, {16, 0}, {20, 2}, {24, 3}, {36, 19}, {40, vostik ? 16 : 12},
        {44, vostik ? 8 : 4}, {56, 0}}},
      {"side spawns", sym::AttackTask3ALauncherFanStarter, sym::CompositeUnit3BSideSpawnWorker, 1,
       {{0, 56}, {4, vostik ? 8 : 24}, {8, 0}, {12, 4}, {16, 0}, {20, 2}, {24, 11},
        {48, static_cast<int32_t>((SeedAfter(kStarterSeed, 1) >> 16) & 1)}, {52, 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const bool players : {true, false}) {
      for (const uint32_t target : {0u, 1u}) {
        const uint32_t h = LaunchStarter(row.starter, row.worker, {}, players, target, row.draws);
        for (const auto& [offset, value] : row.words) EXPECT_EQ(BlockWord(h, offset), value) << "+" << offset;
      }
    }
  }
}

// ---- unit 3B: twin muzzles ----------------------------------------------------

constexpr int32_t kBodyX = 200 * kPx, kBodyY = 300 * kPx;

// The starter's values: one burst of 8 volleys, 5 frames apart, kind 19
// with V12 12. The workers run at the base workers' symbols with the
// player-state byte clear, which the common build never reads.
void TwinMuzzles(CommonTaskTest& t) {
  t.SetPlayers(false);
  t.Body(4, kBodyX);
  t.Body(8, kBodyY);
  t.Begin(sym::AttackTask3ATwinSpreadWorker, 64, {0, 32, 0, 4, 0, 8, 4, 0, 0, 0, 19, 12, 0, 0, 0, 0});
}

TEST_F(CommonTaskTest, TwinMuzzlesFireOneBurstOnAimsTakenAtTheFirstVolley) {
  TwinMuzzles(*this);
  const int32_t lx = kBodyX - 0x440000, rx = kBodyX + 0x440000, y = kBodyY - 0x180000;
  ASSERT_EQ(RunWorker(2), 0);
  // The body moves after the first volley: the muzzles follow it, the aims
  // stay as taken.
  Body(4, kBodyX + 10 * kPx);
  EXPECT_EQ(RunWorker(100), 37);
  const std::vector<Shot> shots = Shots();
  ASSERT_EQ(shots.size(), 16u);
  EXPECT_EQ(FramesOf(shots),
            (std::vector<int>{2, 2, 7, 7, 12, 12, 17, 17, 22, 22, 27, 27, 32, 32, 37, 37}));
  for (size_t i = 0; i < shots.size(); ++i) {
    const Shot& s = shots[i];
    const bool right = (i & 1) != 0, moved = i >= 2;
    EXPECT_EQ(s.x, (right ? rx : lx) + (moved ? 10 * kPx : 0));
    EXPECT_EQ(s.y, y);
    EXPECT_EQ(s.angle, static_cast<uint32_t>(Aim(right ? rx : lx, y)));
    EXPECT_EQ(s.kind, 19u);
    EXPECT_EQ(s.speed, 12);
    EXPECT_EQ(s.state, 2u);
    EXPECT_EQ(s.words, Spread(5, 44));
    EXPECT_TRUE(s.has_template);
    EXPECT_EQ(s.t, Ordinary());
  }
  // The aim is asked at every volley, from both muzzles.
  EXPECT_EQ(Of(sym::AimAtTargetPlayer).size(), 16u);
}

TEST_F(CommonTaskTest, TwinMuzzlesKeepTheirScheduleWithoutBullets) {
  struct Row {
    bool no_fire;
    size_t pool;
    int asked, copies;
  };
  for (const Row& row : std::vector<Row>{{true, kSlots, 0, 0}, {false, 0, 16, 16}}) {
    SCOPED_TRACE(row.no_fire);
    taken_.clear();
    asked_ = copies_ = 0;
    SetNoFire(row.no_fire);
    free_ = row.pool;
    TwinMuzzles(*this);
    EXPECT_EQ(RunWorker(100), 37);
    EXPECT_TRUE(Shots().empty());
    EXPECT_EQ(asked_, row.asked);
    EXPECT_EQ(copies_, row.copies);  // a copy with no request does nothing
  }
}

// ---- unit 3B: the escalating stream -----------------------------------------------

TEST_F(CommonTaskTest, EscalatingStreamRisesALevelAfterEachOfItsFirstTwoBursts) {
  SetPlayers(false);
  Body(4, kBodyX);
  Body(8, kBodyY);
  Begin(sym::AttackTask3AStagedSpreadWorker, 64, {40, 32, 0, 6, 0, 2, 3, 0, 0, 19, 12, 4, 0, 0, 0, 0});
  const int32_t x = kBodyX, y = kBodyY - 0x400000;
  const uint32_t a = static_cast<uint32_t>(Aim(x, y));
  EXPECT_EQ(RunWorker(300), 164);
  struct Want {
    int frame;
    int32_t speed;
    uint32_t state;
    std::array<uint32_t, 7> words;
  };
  std::vector<Want> want = {{42, 12, 2, Spread(1, 34)}, {49, 12, 2, Spread(1, 34)}};
  // The volley countdown runs on from the burst before: a later burst's
  // first volley comes a volley interval after its wait.
  for (int f : {89, 96, 103}) {
    want.push_back({f, 15, 1, kFresh});  // the plain shot keeps the pool's words
    want.push_back({f, 4, 2, Spread(2, 68)});
  }
  for (int f : {143, 150, 157, 164}) {
    want.push_back({f, 18, 2, Spread(2, 68)});
    want.push_back({f, 4, 2, Spread(3, 68)});
  }
  const std::vector<Shot> shots = Shots();
  ASSERT_EQ(shots.size(), want.size());
  for (size_t i = 0; i < shots.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shots[i].frame, want[i].frame);
    EXPECT_EQ(shots[i].speed, want[i].speed);
    EXPECT_EQ(shots[i].state, want[i].state);
    EXPECT_EQ(shots[i].words, want[i].words);
    EXPECT_EQ(shots[i].kind, 19u);
    EXPECT_EQ(shots[i].x, x);
    EXPECT_EQ(shots[i].y, y);
    EXPECT_EQ(shots[i].angle, a);
    EXPECT_EQ(shots[i].t, Ordinary());
  }
}

TEST_F(CommonTaskTest, EscalatingStreamTurnsTowardTheAimByFourAVolley) {
  SetPlayers(false);
  Body(4, kBodyX);
  Body(8, kBodyY);
  Begin(sym::AttackTask3AStagedSpreadWorker, 64, {0, 32, 0, 0, 0, 4, 3, 0, 0, 19, 12, 4, 0, 0, 0, 0});
  const int32_t y = kBodyY - 0x400000;
  RunWorker(2);
  // The aim jumps by 30 (10 pixels to the right): the stream follows by 4.
  Body(4, kBodyX + 10 * kPx);
  RunWorker(3);
  std::vector<uint32_t> angles;
  for (const Shot& s : Shots()) angles.push_back(s.angle);
  const auto a = static_cast<uint32_t>(Aim(kBodyX, y));
  EXPECT_EQ(angles, (std::vector<uint32_t>{a, a + 4, a + 8, a + 12}));
  EXPECT_EQ(T(60), 4);  // the volleys of the burst
}

// ---- unit 3B: side spawns -------------------------------------------------------

TEST_F(CommonTaskTest, SideSpawnsAlternateSidesAcrossBurstsAndSpawnWhileFireIsHeld) {
  for (const bool no_fire : {false, true}) {
    SCOPED_TRACE(no_fire);
    taken_.clear();
    log_.clear();
    SetNoFire(no_fire);
    draw_ = 5;
    Body(4, kBodyX);
    Body(8, kBodyY);
    DirtyStack();
    SetPlayers(false);
    Begin(sym::AttackTask3ALauncherFanWorker, 60, {56, 24, 0, 4, 0, 2, 2, 0, 0, 0, 0, 0, 1, 0, 0});
    EXPECT_EQ(RunWorker(200), 98);
    const std::vector<Logged> spawns = Of(sym::StartListedObject);
    const std::vector<int> frames = {58, 63, 93, 98};
    ASSERT_EQ(spawns.size(), 4u);
    const std::vector<Shot> shots = Shots();
    ASSERT_EQ(shots.size(), no_fire ? 0u : 4u);
    for (size_t i = 0; i < 4; ++i) {
      const int32_t x = (i & 1) == 0 ? kBodyX + 0x180000 : kBodyX - 0x180000, y = kBodyY + 0x100000;
      const int32_t a = Aim(x, y);
      const Logged& l = spawns[i];
      EXPECT_EQ(l.frame, frames[i]);
      Args want = {129, x, y, l.args[3], 0, 0, 0, static_cast<int32_t>(object_), a - 16 + 5, 0, 0, 0, 0, 0, 0};
      EXPECT_EQ(l.args, want);  // the unset words of the block are clear
      if (no_fire) continue;
      EXPECT_EQ(shots[i].frame, frames[i]);
      EXPECT_EQ(shots[i].kind, 46u);
      EXPECT_EQ(shots[i].x, x);
      EXPECT_EQ(shots[i].y, y);
      EXPECT_EQ(shots[i].speed, -9);
      EXPECT_EQ(shots[i].angle, static_cast<uint32_t>(a));
      EXPECT_EQ(shots[i].words, Spread(5, 24));
    }
  }
}

// ---- unit 3B: twin fans ---------------------------------------------------------

constexpr int32_t kFanX = 200 * kPx, kFanY = 400 * kPx, kFanDy = 16 * kPx;

TEST_P(CommonTaskLibraryTest, TwinFansSweepBothWaysAndWidenEveryBurst) {
  if (!Carries3B()) GTEST_SKIP() << "not carried";
  SetWord(sym::BulletSpeedWord, 5);
  SetPlayers(false);
  Body(8, kFanX);
  Body(12, kFanY);
  Body(16, kFanDy);
  DirtyStack();
  Begin(sym::AttackTask3CTwinFanWorker, 80,
        {0, 3, 0, 1, 0, 2, 2, 0, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 3, 10});
  const int32_t y = kFanY + kFanDy - 0xA00000, lx = kFanX - 0x280000, rx = kFanX + 0x280000;
  const int32_t al = Aim(lx, y), ar = Aim(rx, y);
  ASSERT_EQ(RunWorker(2), 0);
  Body(8, kFanX + 10 * kPx);  // the aims were taken once: moving changes the points only
  EXPECT_EQ(RunWorker(100), 16);
  struct Volley {
    int frame;
    int32_t dx;
    std::vector<int32_t> offsets;
  };
  const std::vector<Volley> volleys = {{2, 0, {-10, 0, 10}},           {4, 10, {-9, 1, 11}},
                                       {10, 10, {-18, -9, 0, 9}},      {12, 10, {-19, -10, -1, 8}},
                                       {14, 10, {-20, -11, -2, 7}},    {16, 10, {-21, -12, -3, 6}}};
  std::vector<Shot> want;
  for (const Volley& v : volleys) {
    for (const bool right : {false, true}) {
      for (int32_t o : v.offsets) {
        want.push_back({v.frame, 20, (right ? rx : lx) + v.dx * kPx, y, -5,
                        static_cast<uint32_t>((right ? ar : al) + o) & 0xFFFF, 1, kFresh, true, {}});
      }
    }
  }
  const std::vector<Shot> shots = Shots();
  ASSERT_EQ(shots.size(), want.size());
  const int32_t reload = Ambrel() ? 2 : 1;
  for (size_t i = 0; i < shots.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shots[i].frame, want[i].frame);
    EXPECT_EQ(shots[i].x, want[i].x);
    EXPECT_EQ(shots[i].y, y);
    EXPECT_EQ(shots[i].speed, -5);
    EXPECT_EQ(shots[i].angle, want[i].angle);
    EXPECT_EQ(shots[i].state, 1u);
    EXPECT_EQ(shots[i].words, kFresh);
    EXPECT_EQ(shots[i].t, (std::array<int32_t, 18>{static_cast<int32_t>(object_), 1, 1, 16, reload, -1}));
  }
}

TEST_F(CommonTaskTest, TwinFansWithoutWaysFireNothingButCount) {
  Body(8, kFanX);
  Body(12, kFanY);
  Begin(sym::AttackTask3CTwinFanWorker, 80, {0, 3, 0, 1, 0, 2, 5, 0, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, -1, 10});
  EXPECT_EQ(RunWorker(5), 0);
  EXPECT_TRUE(Shots().empty());
  EXPECT_EQ(T(20), 4);   // two volleys more
  EXPECT_EQ(T(24), 4);   // a burst counted
  EXPECT_EQ(T(72), 0);   // a way more
  EXPECT_EQ(T(76), 9);   // a step narrower
  EXPECT_EQ(T(60), 1);   // the sweep turns
}

// ---- unit 3B: the split fan -----------------------------------------------------

TEST_P(CommonTaskLibraryTest, SplitFanStarterFillsItsBlockAndPicksARandomSide) {
  if (!Carries3B()) GTEST_SKIP() << "not carried";
  const uint32_t h = LaunchStarter(sym::AttackTask3CWingStarter, sym::CompositeUnit3BSplitFanWorker,
                                   {7, 3, 10, 4}, false, 0, 1);
  const int32_t speed = Ambrel() ? 10 : 18;
  const std::vector<std::pair<uint32_t, int32_t>> want = {{0, 7},  {4, 4},      {8, 0},      {12, 2},  {16, 0},
                                                          {20, 5}, {24, 3},     {40, 18},    {44, speed},
                                                          {48, speed}, {60, 2}, {68, 0}};
  for (const auto& [offset, value] : want) EXPECT_EQ(BlockWord(h, offset), value) << offset;
  EXPECT_EQ(BlockWord(h, 56), static_cast<int32_t>((SeedAfter(kStarterSeed, 1) >> 16) & 1));
}

TEST_P(CommonTaskLibraryTest, SplitFanFiresItsMuzzleShotAndSidePairs) {
  if (!Carries3B()) GTEST_SKIP() << "not carried";
  SetRampSine();
  SetPlayers(false);
  Body(8, kFanX);
  Body(12, kFanY);
  // One burst of one volley with one half-pair (two side pairs), from the
  // right muzzle (an even burst count).
  Begin(sym::AttackTask3CWingWorker, 72, {0, 1, 0, 2, 0, 1, 1, 0, 0, 0, 18, 20, 30, 0, 0, 1, 0, 1});
  EXPECT_EQ(RunWorker(10), 2);
  const int32_t x0 = kFanX + 0x500000, y0 = kFanY - 0x780000;
  const int32_t a = Aim(x0, y0);
  std::vector<std::array<int32_t, 4>> want = {{x0, y0, 20, a}};  // x, y, V12, angle
  if (!Ambrel()) {
    for (int32_t j = 1; j <= 2; ++j) {
      const int32_t d = 64 * j;
      const auto l = static_cast<uint32_t>(a + 384), r = static_cast<uint32_t>(a + 128);
      want.push_back({x0 + 2 * (Sin(l) * d), y0 + 2 * (Cos(l) * d), 20 - 4 * j, a - 16 * j});
      want.push_back({x0 + 2 * (Sin(r) * d), y0 + 2 * (Cos(r) * d), 20 - 4 * j, a + 16 * j});
    }
  }
  const std::vector<Shot> shots = Shots();
  ASSERT_EQ(shots.size(), want.size());
  for (size_t i = 0; i < shots.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shots[i].kind, 18u);
    EXPECT_EQ(shots[i].x, want[i][0]);
    EXPECT_EQ(shots[i].y, want[i][1]);
    EXPECT_EQ(shots[i].speed, want[i][2]);
    EXPECT_EQ(shots[i].angle, static_cast<uint32_t>(want[i][3]) & 0xFFFF);
    EXPECT_EQ(shots[i].state, 1u);
    EXPECT_TRUE(shots[i].has_template);
    EXPECT_EQ(shots[i].t, Ordinary());
  }
  // The last burst ends the task, then starts the two countdowns.
  const std::vector<Logged> starts = Of(sym::StartTask20);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0].args, (Args{static_cast<int32_t>(manager_),
                                  static_cast<int32_t>(Addr(sym::RecordCountdownStarterA)), 0}));
  EXPECT_EQ(starts[1].args[1], static_cast<int32_t>(Addr(sym::RecordCountdownStarterB)));
  EXPECT_TRUE(ended_before_start_);
}

TEST_F(CommonTaskTest, SplitFanChangesSidesAndWidensEveryOtherBurst) {
  Body(8, kFanX);
  Body(12, kFanY);
  Begin(sym::AttackTask3CWingWorker, 72, {0, 0, 0, 2, 0, 5, 3, 0, 0, 0, 18, 20, 20, 0, 0, 2, 0, 0});
  EXPECT_EQ(RunWorker(14), 0);  // the first burst's five volleys
  EXPECT_EQ(T(56), 1);
  EXPECT_EQ(T(60), 1);
  // Second burst, from the other side (its first volley comes a volley
  // interval after its wait), then the pattern widens.
  EXPECT_EQ(RunWorker(16), 0);
  EXPECT_EQ(T(56), 2);
  EXPECT_EQ(T(60), 2);
  EXPECT_EQ(T(20), 6);
  EXPECT_EQ(T(68), 1);
  EXPECT_EQ(T(44), 20);
  std::vector<int32_t> xs;
  for (const Shot& s : Shots()) xs.push_back(s.x);
  ASSERT_EQ(xs.size(), 10u);
  EXPECT_EQ(xs[0], kFanX + 0x500000);
  EXPECT_EQ(xs[5], kFanX - 0x500000);
}


// ---- unit 1C: the triple gun ------------------------------------------------------

// Where each library keeps gun B's x in the unit's work area (gun B's y,
// then gun A's x and y follow).
struct GunRow {
  const BuildDescriptor* build;
  uint32_t gun_b;
  int32_t periods;
};
const std::vector<GunRow> kGunRows = {
    {&kSelaRuzareraBuild, 0, 0},      {&kSelaNormalBuild, 10104, 3},   {&kTamoRuzareraBuild, 10100, 3},
    {&kTamoNormalBuild, 10100, 3},    {&kAmbrelRuzareraBuild, 10100, 3}, {&kAmbrelNormalBuild, 10100, 3},
    {&kVostikRuzareraBuild, 10100, 5}, {&kVostikNormalBuild, 10100, 5},
};

constexpr int32_t kGunAX = 150 * kPx, kGunAY = 90 * kPx, kGunBX = 250 * kPx, kGunBY = 95 * kPx;
constexpr int32_t kNever = 100000;

class TripleGunTest : public CommonTaskLibraryTest {
 protected:
  const GunRow& Row() { return LibraryRow(kGunRows, GetParam()); }
  bool Carried() { return Row().gun_b != 0; }
  void Guns() {
    const uint32_t g = Row().gun_b;
    for (uint32_t i = 0; i < 4; ++i) Body(g - 8 + 4 * i, static_cast<int32_t>(0xBAD0000 + i));
    Body(g, kGunBX);
    Body(g + 4, kGunBY);
    Body(g + 8, kGunAX);
    Body(g + 12, kGunAY);
  }
  // A block whose emitters are as given: (countdown, pause, reload, series
  // left) of A, the angles and speeds, B's, and the column's words.
  void Begin1C(const std::vector<int32_t>& words) {
    Guns();
    Begin(sym::CompositeUnit1CTripleGunTask, 96, words);
  }
};
INSTANTIATE_TEST_SUITE_P(AllLibraries, TripleGunTest, ::testing::ValuesIn(AllBuilds()), BuildName);

TEST_P(TripleGunTest, StarterDrawsTheLongSeriesTheTurnsAndTheAngles) {
  if (!Carried()) GTEST_SKIP() << "not carried";
  for (const uint32_t seed : {1u, 77u, 4321u, 99999u}) {
    SCOPED_TRACE(seed);
    SetSeed(seed);
    Poke<uint32_t>(object_ + 8, 1);
    DirtyTaskMemory();
    const uint32_t h = Launch(sym::CompositeUnit1CTripleGunStarter);
    EXPECT_EQ(starter_result_, 1u);
    EXPECT_EQ(Peek<uint32_t>(Record30(h) + offsetof(TaskRecord, routine)), Addr(sym::CompositeUnit1CTripleGunTask));
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1u);  // the target player stays
    HostSeed host{seed};
    const uint32_t d1 = host.Next(), d2 = host.Next(), a = host.Next() & 511, r = host.Next() & 63;
    EXPECT_EQ(Seed(), host.seed);
    const bool back = (d2 & 1) != 0;
    const int32_t fan = static_cast<int32_t>((a + 128) & (r + 479));
    const std::vector<int32_t> want = {32, 13, 1, (d1 & 1) ? 12 : 6, 6, 3, fan, static_cast<int32_t>(a), -30, -18,
                                       back ? -2 : 2, back ? -4 : 4, 32, 13, 1, (d1 & 1) ? 6 : 12, fan,
                                       static_cast<int32_t>(a), 96, 9, 9, Row().periods, 2, 0};
    for (uint32_t i = 0; i < want.size(); ++i) EXPECT_EQ(BlockWord(h, 4 * i), want[i]) << "+" << 4 * i;
    Call<uint32_t>(sym::KillTask30, manager_, h);
  }
}

TEST_P(TripleGunTest, EmitterASweepsPairsAndFansInsideTheFiringArcAndClampsItsSpeeds) {
  if (!Carried()) GTEST_SKIP() << "not carried";
  DirtyStack();
  Begin1C({0, 13, 1, 1, 6, 3, 100, 300, -30, -18, 2, 4, kNever, 13, 1, 6, 0, 0, kNever, 9, 9, 3, 2, 0});
  EXPECT_EQ(RunWorker(17), 0);
  struct Want {
    int frame;
    uint32_t kind;
    int32_t speed;
    uint32_t angle;
  };
  // Pair angles 44 and 40 lie outside 64..448 and are skipped.
  const std::vector<Want> want = {{1, 61, -18, 300},  {1, 35, -30, 100},  {1, 35, -30, 270},  {1, 35, -30, 440},
                                  {3, 61, -18, 296},  {3, 35, -30, 102},  {3, 35, -30, 272},  {3, 35, -30, 442},
                                  {17, 61, -20, 292}, {17, 35, -30, 104}, {17, 35, -30, 274}, {17, 35, -30, 444}};
  const std::vector<Shot> shots = Shots();
  ASSERT_EQ(shots.size(), want.size());
  for (size_t i = 0; i < shots.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shots[i].frame, want[i].frame);
    EXPECT_EQ(shots[i].kind, want[i].kind);
    EXPECT_EQ(shots[i].speed, want[i].speed);
    EXPECT_EQ(shots[i].angle, want[i].angle);
    EXPECT_EQ(shots[i].x, kGunAX);
    EXPECT_EQ(shots[i].y, kGunAY);
    EXPECT_EQ(shots[i].state, 1u);
    std::array<uint32_t, 7> words = kFresh;
    if (want[i].kind == 35) words[0] = 1;
    EXPECT_EQ(shots[i].words, words);
    EXPECT_TRUE(shots[i].has_template);
    EXPECT_EQ(shots[i].t, Ordinary());
  }
  EXPECT_EQ(T(12), 5);  // a fresh series of six, one fired
}

TEST_F(CommonTaskTest, EmitterBTestsItsFirstAnglesBeforeWrappingAndKeepsItsSpeeds) {
  Body(10104, kGunBX);
  Body(10108, kGunBY);
  Begin(sym::CompositeUnit1CTripleGunTask, 96,
        {kNever, 13, 1, 6, 6, 3, 0, 0, -30, -18, 2, 4, 0, 13, 1, 0, 300, 400, kNever, 9, 9, 3, 2, 0});
  EXPECT_EQ(RunWorker(1), 0);
  std::vector<std::pair<uint32_t, uint32_t>> got;
  for (const Shot& s : Shots()) {
    got.push_back({s.kind, s.angle});
    EXPECT_EQ(s.x, kGunBX);
    EXPECT_EQ(s.y, kGunBY);
  }
  // Pair 528 (not wrapped) is skipped, 272 fired; fans 385, 43 (skipped), 213.
  EXPECT_EQ(got, (std::vector<std::pair<uint32_t, uint32_t>>{{61, 272}, {35, 385}, {35, 213}}));
  EXPECT_EQ(T(48), 13);  // the series ran out: the pause
  EXPECT_EQ(T(60), 6);
  EXPECT_EQ(T(32), -30);
  EXPECT_EQ(T(36), -18);
  EXPECT_EQ(T(64), 302);
  EXPECT_EQ(T(68), 396);
}

TEST_F(CommonTaskTest, TheColumnFiresEightFromBothGunsFlipsTheTargetAndEndsTheTask) {
  Body(10104, kGunBX);
  Body(10108, kGunBY);
  Body(10112, kGunAX);
  Body(10116, kGunAY);
  Poke<uint32_t>(object_ + 8, 0);
  // One column a period, two periods.
  Begin(sym::CompositeUnit1CTripleGunTask, 96,
        {kNever, 13, 1, 6, 6, 3, 0, 0, -30, -18, 2, 4, kNever, 13, 1, 6, 0, 0, 0, 0, 0, 1, 2, 0});
  ASSERT_EQ(RunWorker(1), 0);
  EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1u);
  EXPECT_EQ(RunWorker(100), 26);
  EXPECT_EQ(Peek<uint32_t>(object_ + 8), 0u);
  const std::vector<Shot> shots = Shots();
  ASSERT_EQ(shots.size(), 16u);
  const std::array<std::array<int32_t, 6>, 8> column = {{
      {17, kGunBX, kGunBY - 0x30000, -23, 260},
      {15, kGunBX - 0x40000, kGunBY + 0xA0000, -20, 260},
      {18, kGunBX - 0xA0000, kGunBY + 0x170000, -17, 260},
      {19, kGunBX - 0x100000, kGunBY + 0x240000, -14, 260},
      {17, kGunAX, kGunAY - 0x30000, -23, 252},
      {15, kGunAX + 0x40000, kGunAY + 0xA0000, -20, 252},
      {18, kGunAX + 0xA0000, kGunAY + 0x170000, -17, 252},
      {19, kGunAX + 0x100000, kGunAY + 0x240000, -14, 252},
  }};
  for (size_t i = 0; i < shots.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& w = column[i % 8];
    EXPECT_EQ(shots[i].frame, i < 8 ? 1 : 26);
    EXPECT_EQ(shots[i].kind, static_cast<uint32_t>(w[0]));
    EXPECT_EQ(shots[i].x, w[1]);
    EXPECT_EQ(shots[i].y, w[2]);
    EXPECT_EQ(shots[i].speed, w[3]);
    EXPECT_EQ(shots[i].angle, static_cast<uint32_t>(w[4]));
    EXPECT_EQ(shots[i].words, kFresh);
    EXPECT_TRUE(shots[i].has_template);
  }
}

TEST_P(TripleGunTest, WithTheStartersValuesTheTaskLivesFortyOrSixtyColumns) {
  if (!Carried()) GTEST_SKIP() << "not carried";
  struct Case {
    bool no_fire;
    size_t pool;
  };
  for (const Case& k : std::vector<Case>{{true, kSlots}, {false, 0}}) {
    SCOPED_TRACE(k.no_fire);
    SetNoFire(k.no_fire);
    free_ = k.pool;
    asked_ = 0;
    Guns();
    Poke<uint32_t>(object_ + 8, 0);
    handle_ = Launch(sym::CompositeUnit1CTripleGunStarter);
    const int32_t columns = 10 * (Row().periods + 1);
    EXPECT_EQ(RunWorker(3000), 97 + 25 * (columns - 1));
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 0u);  // flipped an even number of times
    if (k.no_fire) {
      EXPECT_EQ(asked_, 0);
    }
    EXPECT_TRUE(Shots().empty());
  }
}


// ---- unit 1B: the shot workers ----------------------------------------------------

constexpr int32_t kUnitX = 120 * kPx, kUnitY = 200 * kPx;
constexpr int32_t kOriginY = kUnitY - 0x100000;

class Unit1BTest : public CommonTaskLibraryTest {
 protected:
  Unit1BTest() {
    Body(8, kUnitX);
    Body(12, kUnitY);
    Record(sym::FireEnemyBulletDirectEx, 11);
    Record(sym::FireEnemyBulletBasic, 7, [this](Logged& l) {
      for (uint32_t i = 0; i < 18; ++i) l.args.push_back(Peek<int32_t>(static_cast<uint32_t>(l.args[6]) + 4 * i));
    });
    RegisterRoutine(ThisImage(), sym::GetTaskWord30, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = stop_; });
  }
  bool Carried() const { return GetParam()->unit1b_tasks == Unit1BTaskVersion::kCommon; }
  static int32_t A() { return Aim(kUnitX, kOriginY); }
  uint32_t stop_ = 0;
};
INSTANTIATE_TEST_SUITE_P(AllLibraries, Unit1BTest, ::testing::ValuesIn(AllBuilds()), BuildName);

TEST_P(Unit1BTest, TheLibrariesWithTheUnitRunItsWorkersAtTheBaseWorkersSymbols) {
  const bool ambrel = Ambrel();
  EXPECT_EQ(Carried(), GetParam() != &kSelaRuzareraBuild && !ambrel);
  // The starters are the same in both builds and install the base workers'
  // symbols; the unit's libraries run their own workers there, and the
  // third character's, which have no unit 1B, register none.
  struct Row {
    CodeSymbol base;
    RecompiledFunction common;
  };
  for (const Row& row :
       std::vector<Row>{{sym::RunSwayFanTask, &::xrt::kit::Entry<&CompositeUnit1BSweepFanTask, &ThisImage>},
                        {sym::RunDoubleFanTask, &::xrt::kit::Entry<&CompositeUnit1BAimedPairTask, &ThisImage>},
                        {sym::RunSweepShotTask, &::xrt::kit::Entry<&CompositeUnit1BRotatingPairTask, &ThisImage>},
                        {sym::RunTurningRingTask, &::xrt::kit::Entry<&CompositeUnit1BTrackingShotTask, &ThisImage>},
                        {sym::RunListedSpawnTask, &::xrt::kit::Entry<&CompositeUnit1BDropObjectTask, &ThisImage>},
                        {sym::RunCrossFanTask, &::xrt::kit::Entry<&CompositeUnit1BCrossShotTask, &ThisImage>}}) {
    SCOPED_TRACE(ThisImage().symbols()[row.base.index].name);
    if (ambrel) {
      EXPECT_EQ(ThisImage().RoutineOf(row.base), nullptr);
      continue;
    }
    ASSERT_NE(ThisImage().RoutineOf(row.base), nullptr);
    EXPECT_EQ(ThisImage().RoutineOf(row.base) == row.common, Carried());
  }
}

TEST_P(Unit1BTest, AimedPairRaisesTheFlagsOfItsLibraryForTheFrameOfTheFirstVolley) {
  if (!Carried()) GTEST_SKIP() << "not carried";
  const uint32_t flags = GetParam() == &kSelaNormalBuild ? 1856 : 1852;
  Body(flags - 4, 77);
  Body(flags + 32, 77);
  // Three volleys a burst: the third fires nothing.
  Begin(sym::CompositeUnit1BAimedPairTask, 56, {0, 0, 0, 16, 0, 3, 19, -40, 0, 0, 0, 19, -28, 0});
  RunWorker(2);
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(Peek<int32_t>(body_ + flags + 4 * i), 1) << i;
  RunWorker(1);
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(Peek<int32_t>(body_ + flags + 4 * i), 0) << i;
  EXPECT_EQ(Peek<int32_t>(body_ + flags - 4), 77);
  EXPECT_EQ(Peek<int32_t>(body_ + flags + 32), 77);
  EXPECT_EQ(RunWorker(100), 36);
  const std::vector<Shot> shots = Shots();
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(FramesOf(shots), (std::vector<int>{2, 19}));
  EXPECT_EQ(shots[0].kind, 19u);
  EXPECT_EQ(shots[0].speed, -40);
  EXPECT_EQ(shots[0].words, Spread(26, 8));
  EXPECT_EQ(shots[1].speed, -28);
  EXPECT_EQ(shots[1].words, Spread(11, 4));
  for (const Shot& s : shots) {
    EXPECT_EQ(s.x, kUnitX);
    EXPECT_EQ(s.y, kOriginY);
    EXPECT_EQ(s.angle, static_cast<uint32_t>(A()));
    EXPECT_EQ(s.state, 2u);
    EXPECT_EQ(s.t, Ordinary());
  }
}

TEST_P(Unit1BTest, SweepFanAlternatesItsSingleShotAndFanAndSweepsOnOddVolleys) {
  if (!Carried()) GTEST_SKIP() << "not carried";
  SetRampSine();
  Begin(sym::CompositeUnit1BSweepFanTask, 84,
        {0, 64, 0, 8, 0, 128, 37, -32, 0, 320, 0, 45, -40, 0, 0, 0, 0, 1, 1, 1, 0});
  RunWorker(20);
  const int32_t o = static_cast<int32_t>(object_);
  // The sweep's phase steps every other frame: 5 at the second volley.
  const int32_t d = (Sin(5) * 16) >> 11;
  const int32_t a3 = 320 + d;
  const std::vector<Shot> shots = Shots();
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(FramesOf(shots), (std::vector<int>{2, 20}));
  EXPECT_EQ(shots[0].angle, 320u);
  EXPECT_EQ(shots[1].angle, static_cast<uint32_t>(a3) & 0xFFFF);
  for (const Shot& s : shots) {
    EXPECT_EQ(s.kind, 37u);
    EXPECT_EQ(s.speed, -32);
    EXPECT_EQ(s.words, Spread(22, 8));
  }
  std::vector<Args> fired;
  for (const Logged& l : Of(sym::FireEnemyBullet)) fired.push_back(l.args);
  EXPECT_EQ(fired, (std::vector<Args>{{o, 45, kUnitX, kOriginY, -40, 320, 21, 8, 1},
                                      {o, 45, kUnitX, kOriginY, -40, 320, 21, 8, 1},
                                      {o, 45, kUnitX, kOriginY, -40, a3, 21, 8, 1}}));
  std::vector<Args> fan;
  for (const Logged& l : Of(sym::FireEnemyBulletDirectEx)) fan.push_back(l.args);
  std::vector<Args> want;
  for (int32_t k = 2; k <= 6; ++k) want.push_back({o, 27, kUnitX, kOriginY, -32, 320 + 64 * k, 5, 7, 6, 2, 2});
  EXPECT_EQ(fan, want);
  EXPECT_EQ(T(52), 3);
}

TEST_P(Unit1BTest, RotatingPairStartsEightTurnsBackAndTurnsEachVolley) {
  if (!Carried()) GTEST_SKIP() << "not carried";
  DirtyStack();
  Begin(sym::CompositeUnit1BRotatingPairTask, 48, {0, 8, 0, 10, 0, 16, 71, -16, 0, 256, 7, -20});
  EXPECT_EQ(RunWorker(300), 167);
  const int32_t o = static_cast<int32_t>(object_), a = A();
  const std::vector<Logged> basic = Of(sym::FireEnemyBulletBasic);
  const std::vector<Logged> direct = Of(sym::FireEnemyBullet);
  ASSERT_EQ(basic.size(), 16u);
  ASSERT_EQ(direct.size(), 16u);
  for (int32_t k = 0; k < 16; ++k) {
    SCOPED_TRACE(k);
    const int32_t angle = a + 160 - 20 * k;
    EXPECT_EQ(basic[k].frame, 2 + 11 * k);
    const Args head(basic[k].args.begin(), basic[k].args.begin() + 6);
    EXPECT_EQ(head, (Args{o, 71, kUnitX, kOriginY, -16, angle}));
    const Args t(basic[k].args.begin() + 7, basic[k].args.end());
    EXPECT_EQ(t, (Args{o, 0, -1, a, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0}));
    EXPECT_EQ(direct[k].args, (Args{o, 18, kUnitX, kOriginY, -40, angle, 4, 8, -1}));
  }
}

TEST_P(Unit1BTest, TrackingShotTurnsByFourAndEndsWhenItsOwnerAsks) {
  if (!Carried()) GTEST_SKIP() << "not carried";
  Begin(sym::CompositeUnit1BTrackingShotTask, 40, {0, 8, 0, 16, 0, 32, 17, -40, 0, 256});
  EXPECT_EQ(RunWorker(36), 0);
  stop_ = 1;
  EXPECT_EQ(RunWorker(5), 37);
  const int32_t a = A();
  const int32_t step = a > 256 ? 4 : -4;
  std::vector<uint32_t> angles;
  for (const Shot& s : Shots()) {
    angles.push_back(s.angle);
    EXPECT_EQ(s.words, Spread(64, 8));
    EXPECT_EQ(s.speed, -40);
  }
  EXPECT_EQ(FramesOf(Shots()), (std::vector<int>{2, 19, 36}));
  EXPECT_EQ(angles, (std::vector<uint32_t>{static_cast<uint32_t>(256 + step + 0xA6A4),
                                           static_cast<uint32_t>(256 + 2 * step + 0xA6A4),
                                           static_cast<uint32_t>(256 + 3 * step + 0xA6A4)}));
}

TEST_P(Unit1BTest, DropObjectStartsOneListedObjectAfterTheWait) {
  if (!Carried()) GTEST_SKIP() << "not carried";
  DirtyStack();
  Begin(sym::CompositeUnit1BDropObjectTask, 64, {0, 64, 0, 2, 0, 1, 0, 44, 50, 5, 0, 9});
  EXPECT_EQ(RunWorker(10), 2);
  const std::vector<Logged> spawns = Of(sym::StartListedObject);
  ASSERT_EQ(spawns.size(), 1u);
  EXPECT_EQ(spawns[0].args, (Args{247, kUnitX, kOriginY, spawns[0].args[3], 0, 0, 0, static_cast<int32_t>(object_),
                                  50, 5, 0, 0, 0, 0, 0}));
}

TEST_P(Unit1BTest, CrossShotFiresFourWaysAndKeepsItsScheduleWithoutBullets) {
  if (!Carried()) GTEST_SKIP() << "not carried";
  struct Row {
    bool no_fire;
    size_t pool;
    size_t shots;
    int asked;
  };
  for (const Row& row : std::vector<Row>{{false, kSlots, 8, 8}, {true, kSlots, 0, 0}, {false, 0, 0, 8}}) {
    SCOPED_TRACE(row.no_fire);
    taken_.clear();
    asked_ = 0;
    SetNoFire(row.no_fire);
    free_ = row.pool;
    Begin(sym::CompositeUnit1BCrossShotTask, 32, {0, 0, 0, 3, 0, 2, 20, -10});
    EXPECT_EQ(RunWorker(20), 6);
    EXPECT_EQ(asked_, row.asked);
    const std::vector<Shot> shots = Shots();
    ASSERT_EQ(shots.size(), row.shots);
    for (size_t i = 0; i < shots.size(); ++i) {
      EXPECT_EQ(shots[i].frame, i < 4 ? 2 : 6);
      EXPECT_EQ(shots[i].angle, static_cast<uint32_t>(A() + 128 * static_cast<int32_t>(i % 4)));
      EXPECT_EQ(shots[i].words, Spread(31, 4));
      EXPECT_EQ(shots[i].kind, 20u);
    }
  }
}

}  // namespace
}  // namespace sub_task_tests
}  // namespace orvane::module
