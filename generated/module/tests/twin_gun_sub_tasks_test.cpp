// The common build's sub-tasks of the type 1a-10 enemy's twin-gun
// sequencers: the starters' blocks in every library and without task
// memory, the twin-gun spray's timeline, the crossing-fan spray's last
// frame and spray spokes, the twin-ring spin's empty rings, the escalating
// volley's gun point and its aim without a target, and the spot cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/tests/group1a_volleys_fixture.h"

namespace orvane::module {
namespace {

using group1a_volley_tests::GunX;
using group1a_volley_tests::GunY;
using sub_task_tests::Aim;
using sub_task_tests::Args;

// The glow points by their index from +10060.
constexpr uint32_t kQ = 0, kP = 1, kRingA = 2, kRingB = 3, kEllipseGun = 4, kGunA = 5, kGunB = 6;
constexpr int32_t kTargetX = 130 * kPx, kTargetY = 320 * kPx;

int32_t Direction(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return (5 * ((x1 - x2) >> 16) + 7 * ((y1 - y2) >> 16)) & 511;
}

// A request as the pool got it and the worker left it.
struct Shot {
  int frame;
  int32_t kind, x, y, speed, angle, state, w16, w18, w20, w22, w24, w26, w28;
  uint32_t has_template, owner;
  bool operator==(const Shot&) const = default;
};

class TwinGunTest : public group1a_volley_tests::Group1aVolleyTest {
 public:
  explicit TwinGunTest(const BuildDescriptor& build = kSelaNormalBuild) : Group1aVolleyTest(build) {
    SetRampSine();
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      ++alloc_calls_;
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
      requests_.push_back({frame_, r});
      ctx.r3 = r;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      if (ctx.r3 != 0 && ctx.r4 != 0) {
        Poke<uint32_t>(ctx.r3 + 32, 1);
        for (uint32_t i = 0; i < 72; i += 4) Poke<uint32_t>(ctx.r3 + 36 + i, Peek<uint32_t>(ctx.r4 + i));
      }
      ctx.r3 = 0;
    });
    RegisterRoutine(ThisImage(), sym::GetTargetPlayerPosition, [this](PPCContext& ctx, uint8_t*) {
      if (has_target_) {
        Poke<int32_t>(ctx.r4, kTargetX);
        Poke<int32_t>(ctx.r5, kTargetY);
      }
      ctx.r3 = has_target_ ? 1 : 0;
    });
    RegisterRoutine(ThisImage(), sym::AngleStep, [this](PPCContext& ctx, uint8_t*) {
      const Args a{static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                   static_cast<int32_t>(ctx.r6)};
      log_.push_back({frame_, Addr(sym::AngleStep), a});
      ctx.r3 = static_cast<uint32_t>(Direction(a[0], a[1], a[2], a[3]));
    });
    Record(sym::FireEnemyBullet, 9);
  }
  void TestBody() override {}

  uint32_t Start(CodeSymbol starter) {
    SetSeed(kStarterSeed);
    Poke<uint32_t>(object_ + 8, 0);
    DirtyTaskMemory();
    DirtyStack();
    return Launch(starter);
  }
  std::vector<Shot> Shots(int frame = -1) {
    std::vector<Shot> out;
    for (const auto& [f, r] : requests_) {
      if (frame >= 0 && f != frame) continue;
      out.push_back({f, Peek<uint8_t>(r + 1), Peek<int32_t>(r + 4), Peek<int32_t>(r + 8), Peek<int16_t>(r + 12),
                     Peek<uint16_t>(r + 14), Peek<uint8_t>(r), Peek<int16_t>(r + 16), Peek<int16_t>(r + 18),
                     Peek<int16_t>(r + 20), Peek<int16_t>(r + 22), Peek<int16_t>(r + 24), Peek<int16_t>(r + 26),
                     Peek<int16_t>(r + 28), Peek<uint32_t>(r + 32), Peek<uint32_t>(r + 36)});
      // The template's word at +6 is 0 and its tail is clean.
      if (Peek<uint32_t>(r + 32) != 0) {
        EXPECT_EQ(Peek<uint16_t>(r + 36 + 6), 0u);
        EXPECT_EQ(Peek<uint32_t>(r + 36 + 68), 0u);
      }
    }
    return out;
  }
  // A shot as the game makes it: an owner-template request.
  Shot Expect(int frame, int32_t kind, int32_t x, int32_t y, int32_t speed, int32_t angle, int32_t state = 1,
              std::vector<int32_t> words = {}) {
    words.resize(7, 0);
    return {frame,    kind,     x,        y,        speed,    angle & 0xFFFF, state, words[0], words[1], words[2],
            words[3], words[4], words[5], words[6], 1u,       object_};
  }
  void SetBlock(uint32_t handle, uint32_t offset, int32_t value) { Poke<int32_t>(Block(handle) + offset, value); }
  bool Alive(uint32_t handle) { return Call<uint32_t>(sym::HasRunningTask30, manager_, handle) != 0; }
  std::vector<Args> Steps() {
    std::vector<Args> out;
    for (const auto& l : Of(sym::AngleStep)) out.push_back(l.args);
    return out;
  }

  std::vector<std::pair<int, uint32_t>> requests_;
  int alloc_calls_ = 0;
  bool has_target_ = true;

  using Group1aVolleyTest::Addr;
  using Group1aVolleyTest::Cos;
  using Group1aVolleyTest::Launch;
  using Group1aVolleyTest::Of;
  using Group1aVolleyTest::Sin;
  using Group1aVolleyTest::kStarterSeed;
  using Group1aVolleyTest::starter_result_;
  using Group1aVolleyTest::Animations;
  using Group1aVolleyTest::Block;
  using Group1aVolleyTest::BlockWord;
  using Group1aVolleyTest::FillTaskMemory30;
  using Group1aVolleyTest::LinkedPartEnabled;
  using Group1aVolleyTest::Peek;
  using Group1aVolleyTest::Poke;
  using Group1aVolleyTest::Record30;
  using Group1aVolleyTest::Run;
  using Group1aVolleyTest::Seed;
  using Group1aVolleyTest::SeedAfter;
  using Group1aVolleyTest::SetGun;
  using Group1aVolleyTest::SetSeed;
  using Group1aVolleyTest::SetWord;
  using Group1aVolleyTest::frame_;
  using Group1aVolleyTest::log_;
  using Group1aVolleyTest::area_;
  using Group1aVolleyTest::object_;
  using Group1aVolleyTest::pool_full_;
};

std::vector<const BuildDescriptor*> CommonBuilds() {
  std::vector<const BuildDescriptor*> out;
  for (const BuildDescriptor* b : AllBuilds()) {
    if (b->twin_gun_sub_tasks == TwinGunSubTaskVersion::kCommon) out.push_back(b);
  }
  return out;
}
bool Ambrel(const BuildDescriptor& b) { return &b == &kAmbrelRuzareraBuild || &b == &kAmbrelNormalBuild; }

// ---- the starters ----------------------------------------------------------------

struct StarterRow {
  const char* name;
  CodeSymbol starter, worker;
  int draws;
  bool opens_part, arms_part;
  // The block words the starter must leave, from the seed's draws.
  std::map<uint32_t, int32_t> (*words)(const BuildDescriptor& build);
};

std::map<uint32_t, int32_t> EscalatingWords(const BuildDescriptor&) {
  HostSeed s{TwinGunTest::kStarterSeed};
  const int32_t bit = static_cast<int32_t>(s.Next() & 1);
  return {{0, 64},  {4, 32},  {8, 32},  {12, 2},  {16, 2},  {20, 14}, {24, 24}, {36, 58}, {40, 47}, {44, 7},
          {48, 21}, {52, 13}, {56, 16}, {60, bit}, {64, 0}, {68, 8},  {72, 8},  {76, 1}};
}
std::map<uint32_t, int32_t> SpotCycleWords(const BuildDescriptor& b) {
  HostSeed s{TwinGunTest::kStarterSeed};
  const int32_t bit = static_cast<int32_t>(s.Next() & 1);
  return {{0, 16},   {4, 128}, {8, 3},    {12, 1},    {16, 1},   {20, 0},   {28, 1},   {32, -5},  {36, 7},
          {40, 7},   {44, 14}, {48, 0},   {60, 256},  {64, 256}, {68, 4},   {72, 2},   {76, -34}, {80, bit},
          {84, 15},  {88, -33}, {92, -33}, {96, 0},   {100, 96}, {104, 128}, {108, 76}, {112, 0}, {116, 0},
          {120, Ambrel(b) ? 2 : 5}};
}
std::map<uint32_t, int32_t> RingSpinWords(const BuildDescriptor& b) {
  HostSeed s{TwinGunTest::kStarterSeed};
  const int32_t r = static_cast<int32_t>(s.Next() % 5), a = static_cast<int32_t>(s.Next() & 511),
                bit = static_cast<int32_t>(s.Next() & 1);
  const int32_t sweep = (Ambrel(b) ? 90 : 120) + r;
  return {{0, bit},  {4, 0},   {8, 64},   {12, Ambrel(b) ? 2 : 1}, {16, sweep}, {20, sweep}, {24, Ambrel(b) ? 0 : 1},
          {32, -23}, {36, -23}, {40, 12}, {44, 12}, {48, a}, {52, (512 - a) & 511}, {56, 96}, {60, 72}, {64, 72},
          {68, -5},  {72, -5}};
}
std::map<uint32_t, int32_t> CrossingWords(const BuildDescriptor&) {
  HostSeed s{TwinGunTest::kStarterSeed};
  const int32_t r = static_cast<int32_t>(s.Next() % 41), sign = static_cast<int32_t>(s.Next() & 1),
                angle = static_cast<int32_t>(s.Next() & 511);
  const int32_t turn = sign != 0 ? -3 : 3;
  return {{0, 96},  {4, 32},  {8, 1},   {12, 10},     {16, 10},     {20, 4},   {24, 4},     {28, 2},
          {40, -10}, {44, 2}, {48, 1},  {52, 0},      {56, 16},     {60, 20 + r}, {64, 20 + r}, {68, 7},
          {72, angle}, {76, turn}, {80, turn}, {84, 0}};
}
std::map<uint32_t, int32_t> SprayWords(const BuildDescriptor&) {
  HostSeed s{TwinGunTest::kStarterSeed};
  const int32_t b_speed = static_cast<int32_t>(s.Int(3)) - 20, a_speed = static_cast<int32_t>(s.Int(3)) - 20;
  int32_t tb = 6 + static_cast<int32_t>(s.Int(6)), ta = 6 + static_cast<int32_t>(s.Int(6));
  if (s.Int(1) == 1) tb = -tb, ta = -ta;
  const int32_t a_angle = static_cast<int32_t>(s.Int(511));
  const int32_t b_angle = (static_cast<int32_t>(s.Int(63)) + 479) & (a_angle + 128);
  const int32_t bit = static_cast<int32_t>(s.Int(1));
  return {{0, 32},  {4, 112}, {8, 6},    {12, 59},  {16, 59},   {20, 3},   {24, b_angle}, {28, a_angle},
          {32, 46}, {36, b_speed}, {40, a_speed}, {44, -20}, {60, tb}, {64, ta}, {68, bit}, {72, 96},
          {76, 3},  {80, 3},  {84, 0},   {88, 0},   {92, 0},    {96, -5},  {100, 20},  {104, 5},
          {108, 5}, {112, 1}, {116, 4},  {120, 4},  {124, -7},  {128, 0},  {132, 0}};
}

const StarterRow kStarters[] = {
    {"escalating volley", sym::StartEllipseFanRing, sym::EllipseFanRingWorker, 1, false, false, EscalatingWords},
    {"spot-cycle volley", sym::StartFourPointFan, sym::FourPointFanWorker, 1, false, true, SpotCycleWords},
    {"twin-ring spin", sym::StartSpiralPairBurst, sym::SpiralPairBurstWorker, 3, true, false, RingSpinWords},
    {"crossing-fan spray", sym::StartAimedPairWheel, sym::AimedPairWheelWorker, 3, false, false, CrossingWords},
    {"twin-gun spray", sym::StartTwinPointBarrage, sym::TwinPointBarrageWorker, 8, false, false, SprayWords},
};

// On dirty task memory and a dirty stack every starter writes its words,
// switches to its worker and leaves the target player alone; the twin-ring
// spin starts the part's opening, the spot cycle arms the linked part.
TEST(TwinGunSubTaskStarters, FillTheirBlocksInEveryCommonLibrary) {
  for (const BuildDescriptor* build : CommonBuilds()) {
    for (const StarterRow& row : kStarters) {
      SCOPED_TRACE(std::string(build->library) + " " + row.name);
      TwinGunTest t(*build);
      const uint32_t handle = t.Start(row.starter);
      EXPECT_EQ(t.starter_result_, 1u);
      EXPECT_EQ(t.Peek<uint32_t>(t.Record30(handle) + offsetof(TaskRecord, routine)), t.Addr(row.worker));
      EXPECT_EQ(t.Seed(), TwinGunTest::SeedAfter(TwinGunTest::kStarterSeed, row.draws));
      for (const auto& [offset, value] : row.words(*build)) {
        EXPECT_EQ(t.BlockWord(handle, offset), value) << "+" << offset;
      }
      EXPECT_EQ(t.Peek<uint32_t>(t.object_ + 8), 0u);
      EXPECT_EQ(t.Animations(), row.opens_part ? std::vector<uint32_t>{t.Addr(sym::PartModeOneStarter)} : std::vector<uint32_t>{});
      EXPECT_EQ(t.LinkedPartEnabled(), row.arms_part);
    }
  }
}

// Without task memory a starter ends its task and does nothing else.
TEST(TwinGunSubTaskStarters, WithoutTaskMemoryEndTheTask) {
  for (const StarterRow& row : kStarters) {
    SCOPED_TRACE(row.name);
    TwinGunTest t;
    t.FillTaskMemory30();
    t.SetSeed(TwinGunTest::kStarterSeed);
    const uint32_t handle = t.Launch(row.starter);
    EXPECT_FALSE(t.Alive(handle));
    EXPECT_EQ(t.Seed(), TwinGunTest::kStarterSeed);
    EXPECT_TRUE(t.Animations().empty());
    EXPECT_FALSE(t.LinkedPartEnabled());
  }
}

// The base library keeps its own steps, which fire through the firing
// family.
TEST(TwinGunSubTaskStarters, BaseLibraryKeepsItsOwnSteps) {
  TwinGunTest t(kSelaRuzareraBuild);
  const uint32_t handle = t.Start(sym::StartEllipseFanRing);
  for (int f = 0; f < 65; ++f) t.Run(handle);
  EXPECT_TRUE(t.Shots().empty());
  EXPECT_FALSE(t.Of(sym::FireEnemyBulletVariant6).empty());
}

// ---- fire held and a full pool --------------------------------------------------

// With fire held no request is made, and with the pool full none is
// filled, yet every countdown, angle, counter and draw moves as when
// firing: the blocks, the target player and the seed match frame for frame.
TEST(TwinGunSubTaskStarters, HeldFireAndFullPoolAdvanceAsFiring) {
  for (const StarterRow& row : kStarters) {
    SCOPED_TRACE(row.name);
    struct Run {
      std::vector<int32_t> words;
      uint32_t seed, target;
      int allocs;
    };
    auto fly = [&](bool held, bool full) {
      TwinGunTest t;
      t.SetWord(sym::NoFireTimer, held ? 1 : 0);
      t.pool_full_ = full;
      const uint32_t handle = t.Start(row.starter);
      for (int f = 0; f < 400; ++f) t.Run(handle);
      Run r{{}, t.Seed(), t.Peek<uint32_t>(t.object_ + 8), t.alloc_calls_};
      for (uint32_t o = 0; o < 136; o += 4) r.words.push_back(t.BlockWord(handle, o));
      return r;
    };
    const Run firing = fly(false, false), held = fly(true, false), full = fly(false, true);
    EXPECT_GT(firing.allocs, 0);
    EXPECT_EQ(held.allocs, 0);
    EXPECT_EQ(full.allocs, firing.allocs);
    for (const Run* r : {&held, &full}) {
      EXPECT_EQ(r->words, firing.words);
      EXPECT_EQ(r->seed, firing.seed);
      EXPECT_EQ(r->target, firing.target);
    }
  }
}

// ---- the escalating volley's waves and forms -------------------------------------

// A wave end moves every level and stops each at its clamp; while the speed
// is below 54 the next volley is a line volley and nothing is drawn. The
// wave that takes +20 below 0 ends the task before any draw.
TEST(EscalatingVolleyWaves, WaveEndsClampAndTheLastEndsTheTask) {
  TwinGunTest t;
  const uint32_t handle = t.Start(sym::StartEllipseFanRing);
  const std::pair<uint32_t, int32_t> before[] = {{0, 0},  {12, 0},  {8, 15}, {48, 12}, {52, 7},  {44, 15},
                                                 {56, 20}, {72, 2}, {20, 5}, {24, 30}, {40, 40}, {76, 1}};
  for (const auto& [o, v] : before) t.SetBlock(handle, o, v);
  const uint32_t seed = t.Seed();
  t.Run(handle);
  const std::pair<uint32_t, int32_t> after[] = {{8, 14},  {48, 12}, {52, 6}, {44, 15}, {56, 20}, {72, 2},
                                                {20, 4},  {24, 29}, {0, 29}, {40, 43}, {76, 1},  {12, 2}};
  for (const auto& [o, v] : after) EXPECT_EQ(t.BlockWord(handle, o), v) << "+" << o;
  EXPECT_EQ(t.Peek<uint32_t>(t.object_ + 8), 1u);
  EXPECT_EQ(t.Seed(), seed);

  t.SetBlock(handle, 0, 0);
  t.SetBlock(handle, 12, 0);
  t.SetBlock(handle, 20, 0);
  t.SetBlock(handle, 40, 70);
  t.Run(handle);
  EXPECT_FALSE(t.Alive(handle));
  EXPECT_EQ(t.Seed(), seed);
  EXPECT_EQ(t.Peek<uint32_t>(t.object_ + 8), 0u);
}

// Once fast, the next form is drawn and the wait follows from the two forms.
TEST(EscalatingVolleyWaves, DrawnFormsSetTheWait) {
  for (const int32_t previous : {0, 1}) {
    for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
      SCOPED_TRACE(std::to_string(previous) + " seed " + std::to_string(seed));
      TwinGunTest t;
      const uint32_t handle = t.Start(sym::StartEllipseFanRing);
      for (const auto& [o, v] : {std::pair{0u, 0}, {12u, 5}, {8u, 20}, {40u, 60}, {76u, previous}}) {
        t.SetBlock(handle, o, v);
      }
      t.SetSeed(seed);
      HostSeed s{seed};
      const int32_t r = static_cast<int32_t>(s.Next() % 3);
      t.Run(handle);
      EXPECT_EQ(t.BlockWord(handle, 76), r);
      const int32_t wait = r == 0 ? (previous == 0 ? 50 : 20) : (previous == 0 ? 60 : 24);
      EXPECT_EQ(t.BlockWord(handle, 0), wait);
    }
  }
}

// ---- the twin-gun spray --------------------------------------------------------

std::vector<int> Every(int first, int gap, int count) { return group1a_volley_tests::Every(first, gap, count); }

// The aimed volleys' frames: four streams, six three-bursts, seven
// two-bursts and the final fan, after which the task ends; with fire held
// or the pool full the same frames pass and the same draws are made.
TEST(TwinGunSprayTimeline, StreamsBurstsAndTheFinalFan) {
  struct Row {
    const char* name;
    bool held, full;
  };
  uint32_t seed_after = 0;
  for (const Row row : {Row{"firing", false, false}, Row{"fire held", true, false}, Row{"pool full", false, true}}) {
    SCOPED_TRACE(row.name);
    TwinGunTest t;
    t.SetWord(sym::NoFireTimer, row.held ? 1 : 0);
    t.pool_full_ = row.full;
    const uint32_t handle = t.Start(sym::StartTwinPointBarrage);
    int end = 0;
    for (int f = 0; f < 1000 && end == 0; ++f) {
      EXPECT_EQ(t.Run(handle), 1u);
      if (!t.Alive(handle)) end = t.frame_;
    }
    EXPECT_EQ(end, 630);
    if (row.name == std::string("firing")) {
      seed_after = t.Seed();
    } else {
      EXPECT_EQ(t.Seed(), seed_after);
    }
    if (row.held) {
      EXPECT_EQ(t.alloc_calls_, 0);
    }
    if (row.held || row.full) continue;

    std::map<int, int> aimed, fan;
    for (const Shot& s : t.Shots()) {
      if (s.kind == 19) ++aimed[s.frame];
      if (s.kind == 37) ++fan[s.frame];
    }
    std::map<int, int> expected;
    for (int f : Every(97, 65, 4)) expected[f] = 10;
    for (int f : Every(373, 21, 6)) expected[f] = 6;
    for (int f : Every(519, 9, 7)) expected[f] = 4;
    EXPECT_EQ(aimed, expected);
    EXPECT_EQ(fan, (std::map<int, int>{{630, 38}}));

    // The first stream: five bullets from each gun along its aim, speeds
    // 0, -5 ... -20 less 16.
    std::vector<Shot> first;
    for (const Shot& s : t.Shots(97)) {
      if (s.kind == 19) first.push_back(s);
    }
    std::vector<Shot> want;
    for (uint32_t gun : {kGunA, kGunB}) {
      for (int k = 0; k < 5; ++k) {
        want.push_back(t.Expect(97, 19, GunX(gun), GunY(gun), -5 * k - 16, Aim(GunX(gun), GunY(gun))));
      }
    }
    EXPECT_EQ(first, want);
    // The fan's first pair, each bullet 640 sine units out along its
    // direction turned half a turn.
    std::vector<Shot> last = t.Shots(630);
    ASSERT_GE(last.size(), 2u);
    const int32_t a = Aim(GunX(kGunA), GunY(kGunA)) - 2, b = Aim(GunX(kGunB), GunY(kGunB)) + 2;
    EXPECT_EQ(last[0], t.Expect(630, 37, GunX(kGunA) + 640 * TwinGunTest::Sin((a - 256) & 511),
                                GunY(kGunA) + 640 * TwinGunTest::Sin((a - 128) & 511), -48, a));
    EXPECT_EQ(last[1], t.Expect(630, 37, GunX(kGunB) + 640 * TwinGunTest::Sin((b - 256) & 511),
                                GunY(kGunB) + 640 * TwinGunTest::Sin((b - 128) & 511), -48, b));
  }
}

// Near the end the spray fires only into the lower half-turn: each bullet
// of a pair by its own direction (the second's is the angle word half a
// turn round), so a pair on the edge fires both and any other one of them.
TEST(TwinGunSprayTimeline, SprayWindowEdges) {
  struct Row {
    int32_t angle;
    std::vector<int32_t> fired;  // the directions of gun B's bullets
  };
  for (const Row& row : {Row{127, {383}}, Row{128, {128, 384}}, Row{384, {384, 640}}, Row{385, {641}},
                         Row{0, {256}}, Row{256, {256}}}) {
    SCOPED_TRACE(row.angle);
    TwinGunTest t;
    const uint32_t handle = t.Start(sym::StartTwinPointBarrage);
    for (uint32_t o : {76u, 112u, 84u}) t.SetBlock(handle, o, 0);
    t.SetBlock(handle, 0, 0);
    t.SetBlock(handle, 24, row.angle);
    t.Run(handle);
    std::vector<Shot> shots;
    for (const Shot& s : t.Shots(1)) {
      if (s.x == GunX(kGunB)) shots.push_back(s);
    }
    std::vector<Shot> want;
    for (const int32_t angle : row.fired) {
      want.push_back(t.Expect(1, 46, GunX(kGunB), GunY(kGunB), t.BlockWord(handle, 36) - 16, angle));
    }
    EXPECT_EQ(shots, want);
  }
}

// ---- the crossing-fan spray ----------------------------------------------------

// The last volley of the last cycle ends the task and the frame: the spray
// due in it is not fired and the released block is not written.
TEST(CrossingFanSprayEnd, TheKillEndsTheFrame) {
  TwinGunTest t;
  const uint32_t handle = t.Start(sym::StartAimedPairWheel);
  const uint32_t block = t.Block(handle);
  for (uint32_t o : {0u, 12u, 20u, 28u, 56u}) t.SetBlock(handle, o, 0);
  const int32_t angle = t.BlockWord(handle, 72);
  EXPECT_EQ(t.Run(handle), 1u);
  EXPECT_FALSE(t.Alive(handle));
  const std::vector<Shot> shots = t.Shots(1);
  ASSERT_EQ(shots.size(), 2u);
  for (const Shot& s : shots) EXPECT_EQ(s.kind, 61);
  EXPECT_EQ(t.Peek<int32_t>(block + 56), 0);  // the spray's countdown isn't even lowered
  EXPECT_EQ(t.Peek<int32_t>(block + 72), angle);
}

// With +72 = 136 gun A's spokes run 128, 179 ... and the first six fire;
// gun B's start at 144 and five fire; each spoke is a four-bullet cluster.
TEST(CrossingFanSprayEnd, SpraySpokes) {
  TwinGunTest t;
  const uint32_t handle = t.Start(sym::StartAimedPairWheel);
  t.SetBlock(handle, 56, 0);
  t.SetBlock(handle, 72, 136);
  t.SetBlock(handle, 68, 7);
  t.Run(handle);
  std::vector<Shot> want;
  const int32_t offsets[4][4] = {{17, 0, -0x30000, -25},
                                 {15, -0x40000, 0xA0000, -22},
                                 {18, -0xA0000, 0x170000, -19},
                                 {19, -0x100000, 0x240000, -16}};
  for (const auto& [gun, start, spokes] : {std::tuple{kGunA, 128, 6}, std::tuple{kGunB, 144, 5}}) {
    for (int k = 0; k < spokes; ++k) {
      for (const auto& o : offsets) {
        want.push_back(t.Expect(1, o[0], GunX(gun) + o[1], GunY(gun) + o[2], 7 + o[3], start + 51 * k));
      }
    }
  }
  EXPECT_EQ(t.Shots(1), want);
}

// A wave's first volley aims both fans, moved apart by the offset; the
// later ones swing them a unit a volley the opposite ways, faster each time.
TEST(CrossingFanSprayEnd, FansAimedAtTheWavesFirstVolleyThenSwung) {
  TwinGunTest t;
  const uint32_t handle = t.Start(sym::StartAimedPairWheel);
  const std::pair<uint32_t, int32_t> set[] = {{0, 0}, {56, 100}, {52, 4}, {48, -1}, {44, 3}};
  for (const auto& [o, v] : set) t.SetBlock(handle, o, v);
  t.Run(handle);
  const int32_t aim_b = Aim(GunX(kGunB), GunY(kGunB)) - 4, aim_a = Aim(GunX(kGunA), GunY(kGunA)) + 4;
  EXPECT_EQ(t.Shots(1), (std::vector<Shot>{t.Expect(1, 61, GunX(kGunB), GunY(kGunB), -10, aim_b, 2, {0, 3, 32}),
                                           t.Expect(1, 61, GunX(kGunA), GunY(kGunA), -10, aim_a, 2, {0, 3, 32})}));
  EXPECT_EQ(t.BlockWord(handle, 12), 9);
  t.SetBlock(handle, 0, 0);
  t.Run(handle);
  EXPECT_EQ(t.Shots(2), (std::vector<Shot>{t.Expect(2, 61, GunX(kGunB), GunY(kGunB), -8, aim_b - 1, 2, {0, 3, 32}),
                                           t.Expect(2, 61, GunX(kGunA), GunY(kGunA), -8, aim_a + 1, 2, {0, 3, 32})}));
}

// The spray's turn moves a unit a spray toward its target; when the
// retarget countdown runs out a new target of the other sign is drawn (a
// target of 0 counts as not negative).
TEST(CrossingFanSprayEnd, SprayTurnMovesTowardADrawnTarget) {
  const struct {
    int32_t turn, target, redraw, want_turn;
    bool drawn;
    int32_t sign;  // of the drawn target
  } cases[] = {{3, -3, 0, 2, true, 1}, {-3, 5, 5, -2, false, 0}, {0, 0, 0, 0, true, -1}, {4, 4, 0, 4, true, -1}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.turn) + " to " + std::to_string(k.target));
    TwinGunTest t;
    const uint32_t handle = t.Start(sym::StartAimedPairWheel);
    const std::pair<uint32_t, int32_t> set[] = {{56, 0}, {72, 300}, {76, k.turn}, {80, k.target}, {60, k.redraw}};
    for (const auto& [o, v] : set) t.SetBlock(handle, o, v);
    t.SetSeed(77);
    t.Run(handle);
    EXPECT_EQ(t.BlockWord(handle, 72), (300 + k.turn) & 511);
    EXPECT_EQ(t.BlockWord(handle, 76), k.want_turn);
    HostSeed s{77};
    if (k.drawn) {
      const int32_t redraw = 20 + static_cast<int32_t>(s.Mod(41)), r = static_cast<int32_t>(s.Mod(11));
      EXPECT_EQ(t.BlockWord(handle, 60), redraw);
      EXPECT_EQ(t.BlockWord(handle, 80), k.sign > 0 ? 3 + r : -3 - r);
    } else {
      EXPECT_EQ(t.BlockWord(handle, 60), k.redraw - 1);
      EXPECT_EQ(t.BlockWord(handle, 80), k.target);
    }
    EXPECT_EQ(t.Seed(), s.seed);
  }
}

// The whole pattern: waves of 11 volleys two frames apart, 33 frames
// between waves and 97 between cycles of 5, 7 and 9 waves, each cycle a
// bullet more per fan; the spray every 9 frames from frame 17; the task
// ends with the last volley of the third cycle.
TEST(CrossingFanSprayEnd, CyclesAndTheEnd) {
  TwinGunTest t;
  const uint32_t handle = t.Start(sym::StartAimedPairWheel);
  int end = 0;
  for (int f = 0; f < 2000 && end == 0; ++f) {
    EXPECT_EQ(t.Run(handle), 1u);
    if (!t.Alive(handle)) end = t.frame_;
  }
  std::map<int, std::pair<int, int32_t>> fans;  // frame: requests, bullets per fan
  std::vector<int> spray;
  for (const Shot& s : t.Shots()) {
    if (s.kind == 61) {
      ++fans[s.frame].first;
      fans[s.frame].second = s.w18;
    } else if (s.kind == 17 && (spray.empty() || spray.back() != s.frame)) {
      spray.push_back(s.frame);
    }
  }
  std::map<int, std::pair<int, int32_t>> want;
  int frame = 97;
  for (const int waves : {5, 7, 9}) {
    for (int w = 0; w < waves; ++w) {
      for (int v = 0; v < 11; ++v) want[frame + 2 * v] = {2, waves / 2};
      frame += 20 + (w + 1 < waves ? 33 : 97);
    }
  }
  EXPECT_EQ(fans, want);
  EXPECT_EQ(end, 1305);
  ASSERT_FALSE(spray.empty());
  EXPECT_EQ(spray[0] % 9, 17 % 9);
  for (int f : spray) EXPECT_EQ((f - 17) % 9, 0) << f;
}

// ---- the twin-ring spin -------------------------------------------------------

// A ring count of 0 gives spacing 0: rings of no bullets, no fault.
TEST(TwinRingSpinRings, EmptyRingsHaveNoSpacing) {
  for (const int32_t left : {5, 4}) {
    SCOPED_TRACE(left);
    TwinGunTest t;
    const uint32_t handle = t.Start(sym::StartSpiralPairBurst);
    t.SetBlock(handle, 8, 0);
    t.SetBlock(handle, 16, left);
    t.SetBlock(handle, 40, 0);
    t.SetBlock(handle, 52, 100);
    t.SetBlock(handle, 48, 200);
    EXPECT_EQ(t.Run(handle), 1u);
    if (left % 2 != 0) {
      const int32_t speed = t.BlockWord(handle, 32);
      EXPECT_EQ(t.Shots(1), (std::vector<Shot>{t.Expect(1, 20, GunX(kRingA), GunY(kRingA), speed, 100, 2, {0, 0, 0}),
                                               t.Expect(1, 20, GunX(kRingB), GunY(kRingB), speed, 200, 2, {0, 0, 0})}));
    } else {
      const std::vector<sub_task_tests::Logged> fired = t.Of(sym::FireEnemyBullet);
      ASSERT_EQ(fired.size(), 2u);
      EXPECT_EQ(fired[0].args, (Args{static_cast<int32_t>(t.object_), 45, GunX(kRingA), GunY(kRingA), -32, 100, 0, 0, 1}));
      EXPECT_EQ(fired[1].args, (Args{static_cast<int32_t>(t.object_), 45, GunX(kRingB), GunY(kRingB), -32, 200, 0, 0, 1}));
    }
  }
}

// The first ring volley on frame 65: two kind-20 or kind-45 rings of 12 by
// the parity of the volley counter.
TEST(TwinRingSpinRings, FirstVolleyOnFrame65) {
  TwinGunTest t;
  const uint32_t handle = t.Start(sym::StartSpiralPairBurst);
  const int32_t left = t.BlockWord(handle, 16), a = t.BlockWord(handle, 52), b = t.BlockWord(handle, 48);
  for (int f = 0; f < 64; ++f) t.Run(handle);
  EXPECT_TRUE(t.Shots().empty());
  EXPECT_TRUE(t.Of(sym::FireEnemyBullet).empty());
  t.Run(handle);
  if (left % 2 != 0) {
    EXPECT_EQ(t.Shots(65), (std::vector<Shot>{t.Expect(65, 20, GunX(kRingA), GunY(kRingA), -23, a, 2, {0, 12, 42}),
                                              t.Expect(65, 20, GunX(kRingB), GunY(kRingB), -23, b, 2, {0, 12, 42})}));
  } else {
    ASSERT_EQ(t.Of(sym::FireEnemyBullet).size(), 2u);
    EXPECT_EQ(t.Of(sym::FireEnemyBullet)[0].args[5], (a - 21) & 511);
  }
  // The first phase A turns with -5: gun A's angle rises, gun B's falls.
  const int32_t turn = t.BlockWord(handle, 0) % 2 != 0 ? 5 : -5;
  EXPECT_EQ(t.BlockWord(handle, 52), (a - turn) & 511);
  EXPECT_EQ(t.BlockWord(handle, 48), (b + turn) & 511);
}

// In phase B the rings turn one unit a volley against phase A's turn, and
// the ring clock waits the library's phase-B interval.
TEST(TwinRingSpinRings, PhaseBRingsTurnOneUnitAgainstPhaseA) {
  for (const BuildDescriptor* build : {&kSelaNormalBuild, &kAmbrelNormalBuild}) {
    for (const int32_t turn : {-5, 5, 0}) {
      SCOPED_TRACE(std::string(build->library) + " turn " + std::to_string(turn));
      TwinGunTest t(*build);
      const uint32_t handle = t.Start(sym::StartSpiralPairBurst);
      const std::pair<uint32_t, int32_t> set[] = {{4, 1},    {8, 0},    {16, 51}, {28, turn},
                                                  {52, 100}, {48, 200}, {56, 100}};
      for (const auto& [o, v] : set) t.SetBlock(handle, o, v);
      t.Run(handle);
      const int32_t g = turn <= 0 ? 1 : -1;
      EXPECT_EQ(t.BlockWord(handle, 52), 100 + g);
      EXPECT_EQ(t.BlockWord(handle, 48), 200 - g);
      EXPECT_EQ(t.BlockWord(handle, 16), 50);
      EXPECT_EQ(t.BlockWord(handle, 8), Ambrel(*build) ? 4 : 3);
    }
  }
}

// The whole pattern in each library: phase-B fan volleys two frames apart
// (73 in the first phase B, 81 in the second), the last ending the task;
// the fourth character's modules run one cycle with wider fans whose speed
// rises by 1.
TEST(TwinRingSpinRings, PhasesAndTheEndInEveryLibrary) {
  for (const BuildDescriptor* build : CommonBuilds()) {
    SCOPED_TRACE(build->library);
    TwinGunTest t(*build);
    const uint32_t handle = t.Start(sym::StartSpiralPairBurst);
    int end = 0;
    for (int f = 0; f < 5000 && end == 0; ++f) {
      EXPECT_EQ(t.Run(handle), 1u);
      if (!t.Alive(handle)) end = t.frame_;
    }
    std::vector<Shot> fans;
    for (const Shot& s : t.Shots()) {
      if (s.kind == 19 && s.x == GunX(kRingA)) fans.push_back(s);
    }
    const bool ambrel = Ambrel(*build);
    ASSERT_EQ(fans.size(), ambrel ? 73u : 154u);
    EXPECT_EQ(fans.back().frame, end);
    for (size_t i = 1; i < 73; ++i) EXPECT_EQ(fans[i].frame - fans[i - 1].frame, 2) << i;
    EXPECT_EQ(fans[0].w20, ambrel ? 42 : 26);
    EXPECT_EQ(fans[0].speed, -5);
    EXPECT_EQ(fans[1].speed, ambrel ? -4 : -3);
    EXPECT_EQ(fans[72].speed, 20);
    if (!ambrel) {
      EXPECT_GT(fans[73].frame - fans[72].frame, 2);
      EXPECT_EQ(fans[73].speed, 5);
    }
  }
}

// ---- the escalating volley -----------------------------------------------------

// Each library's gun point: part 9's glow at +10096 in the first
// character's normal module, +10092 in the others.
TEST(EscalatingVolleyGun, FirstLineVolleyFromEachLibrarysGunPoint) {
  for (const BuildDescriptor* build : CommonBuilds()) {
    SCOPED_TRACE(build->library);
    TwinGunTest t(*build);
    const uint32_t offset = build == &kSelaNormalBuild ? 10096 : 10092;
    constexpr int32_t gx = 77 * kPx, gy = 66 * kPx;
    t.Poke<int32_t>(t.area_ + offset, gx);
    t.Poke<int32_t>(t.area_ + offset + 4, gy);
    const uint32_t handle = t.Start(sym::StartEllipseFanRing);
    for (int f = 0; f < 65; ++f) t.Run(handle);
    const int32_t gy2 = gy + 0x180000;
    const int32_t a1 = Aim(gx, gy2);
    const int32_t px = gx + 768 * TwinGunTest::Sin(a1), py = gy2 + 0x180000 + 576 * TwinGunTest::Cos(a1);
    const int32_t n = t.BlockWord(handle, 60) % 2 != 0 ? 8 : 7;
    int32_t angle = Aim(px, py) - 21 * (n - 1) / 2;
    std::vector<Shot> want;
    for (int32_t i = 0; i < n; ++i, angle += 21) {
      want.push_back(t.Expect(65, n % 2 != 0 ? 58 : 18, gx + 768 * TwinGunTest::Sin(angle & 511),
                              gy2 + 384 * TwinGunTest::Cos(angle & 511), 47 - 62, angle, 2, {0, 3, 80, 0, 0, 4, -3}));
    }
    EXPECT_EQ(t.Shots(65), want);
  }
}

// The aimed ellipse's spawn points and its aim point, with and without a
// target (without one the target is the gun point).
TEST(EscalatingVolleyGun, AimedEllipseAimsNearTheTarget) {
  // n = 8 (an even parity after the step) aims 95/100 of the way with kind
  // 18, n = 9 110/100 with kind 58; an odd sweep parity runs the spawn
  // angles up from 256 - h, the fans leaning to the left; an even one runs
  // them down from 256 + h, leaning to the right.
  const struct {
    bool target;
    int32_t parity_before, sweep_before, n, k, kind, first_angle, step, lean;
  } cases[] = {{true, 1, 0, 8, 95, 18, 211, 13, 1},
               {false, 1, 0, 8, 95, 18, 211, 13, 1},
               {true, 1, 1, 8, 95, 18, 301, -13, -1},
               {true, 0, 0, 9, 110, 58, 204, 13, 1}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.target) + " n " + std::to_string(k.n) + " sweep " + std::to_string(k.sweep_before));
    TwinGunTest t;
    t.has_target_ = k.target;
    const uint32_t handle = t.Start(sym::StartEllipseFanRing);
    t.SetBlock(handle, 0, 0);
    t.SetBlock(handle, 76, 0);
    t.SetBlock(handle, 44, 8);
    t.SetBlock(handle, 60, k.parity_before);
    t.SetBlock(handle, 64, k.sweep_before);
    t.Run(handle);
    const int32_t gx = GunX(kEllipseGun), gy = GunY(kEllipseGun) + 0x180000;
    const int32_t tx = k.target ? kTargetX : gx, ty = k.target ? kTargetY : gy;
    const int32_t ax = gx + (tx - gx) * k.k / 100, ay = gy + 0x100000 + k.k * (ty - gy - 0x100000) / 100;
    const std::vector<Args> steps = t.Steps();
    ASSERT_EQ(steps.size(), static_cast<size_t>(k.n));
    for (int32_t i = 0; i < k.n; ++i) {
      const int32_t angle = k.first_angle + k.step * i;
      const int32_t ex = gx + 6 * TwinGunTest::Sin(angle) * 256, ey = gy + 0x780000 + 9 * TwinGunTest::Cos(angle) * 256;
      EXPECT_EQ(steps[i], (Args{ax, ay, ex, ey})) << i;
    }
    const std::vector<Shot> shots = t.Shots(1);
    ASSERT_EQ(shots.size(), static_cast<size_t>(3 * k.n));
    const int32_t b = Direction(ax, ay, shots[0].x, shots[0].y), v = 47 * 95 / 100;
    EXPECT_EQ(shots[0], t.Expect(1, k.kind, shots[0].x, shots[0].y, v - 76, b + 12 * k.lean, 2, {1, 9, 16}));
    EXPECT_EQ(shots[1], t.Expect(1, k.kind, shots[0].x, shots[0].y, v - 69, b + 6 * k.lean, 2, {1, 9, 16}));
    EXPECT_EQ(shots[2], t.Expect(1, k.kind, shots[0].x, shots[0].y, v - 62, b, 2, {1, 9, 16}));
  }
}

// ---- the spot-cycle volley -----------------------------------------------------

// With order 1 the first burst's volleys come from Q + (24, -14), P - (24,
// 14), Q, P, Q + (24, -14), P - (24, 14); with order 0 from P - (24, 14),
// Q + (24, -14), P, Q and round again; the burst's end restarts the cycle,
// opens the part and arms the aimed series (fewer volleys in the fourth
// character's modules).
TEST(SpotCycleVolleyBursts, SpotsCycleAndTheBurstEnds) {
  const int32_t dx = 0x180000, dy = 0xE0000;
  using Spot = std::pair<uint32_t, std::pair<int32_t, int32_t>>;
  const std::pair<int32_t, std::vector<Spot>> orders[] = {
      {1, {{kQ, {dx, -dy}}, {kP, {-dx, -dy}}, {kQ, {0, 0}}, {kP, {0, 0}}, {kQ, {dx, -dy}}, {kP, {-dx, -dy}}}},
      {0, {{kP, {-dx, -dy}}, {kQ, {dx, -dy}}, {kP, {0, 0}}, {kQ, {0, 0}}, {kP, {-dx, -dy}}, {kQ, {dx, -dy}}}}};
  for (const auto& [order, spots] : orders) {
    for (const BuildDescriptor* build : {&kSelaNormalBuild, &kAmbrelNormalBuild}) {
      SCOPED_TRACE(std::string(build->library) + " order " + std::to_string(order));
      TwinGunTest t(*build);
      const uint32_t handle = t.Start(sym::StartFourPointFan);
      t.SetBlock(handle, 80, order);
      const int volleys = Ambrel(*build) ? 3 : 6;
      for (int v = 0; v < volleys; ++v) {
        const int frame = 97 + 77 * v;
        while (t.frame_ < frame) t.Run(handle);
        std::vector<Shot> fans;
        for (const Shot& s : t.Shots(frame)) {
          if (s.kind == 61) fans.push_back(s);
        }
        const auto& [gun, d] = spots[v];
        const int32_t x = GunX(gun) + d.first, y = GunY(gun) + d.second;
        EXPECT_EQ(fans, (std::vector<Shot>{t.Expect(frame, 61, x, y, -34, Aim(x, y), 2, {0, 7, 12, 4, 2}),
                                           t.Expect(frame, 61, x, y, -42, Aim(x, y), 2, {0, 6, 18, 4, 2})}))
            << "volley " << v;
      }
      EXPECT_EQ(t.Animations(), std::vector<uint32_t>{t.Addr(sym::PartModeOneStarter)});
      EXPECT_EQ(t.BlockWord(handle, 112), 0);
      EXPECT_EQ(t.BlockWord(handle, 120), Ambrel(*build) ? 3 : 7);
      EXPECT_EQ(t.BlockWord(handle, 20), 31);  // armed at 32 and counted in the same frame
      EXPECT_EQ(t.BlockWord(handle, 100), 128);
    }
  }
}

// The sweep: every fourth frame six fans from beside P and Q, 24 either
// side of the centre and spreading by 8 and 16; every second sweep the
// centre turns toward the aim from the body by at most 2, the next sweep
// waits 17 frames and the speed is reloaded.
TEST(SpotCycleVolleySweep, SixFansThenTheCentreTurns) {
  TwinGunTest t;
  const uint32_t handle = t.Start(sym::StartFourPointFan);
  const int32_t dx = 0x180000, dy = 0xE0000;
  const auto q = [](int32_t ox, int32_t oy) { return std::pair{GunX(kQ) + ox, GunY(kQ) + oy}; };
  const auto p = [](int32_t ox, int32_t oy) { return std::pair{GunX(kP) + ox, GunY(kP) + oy}; };
  const auto fans = [&](int frame, int32_t speed) {
    const std::pair<std::pair<int32_t, int32_t>, int32_t> at[] = {
        {p(-dx, -dy), 232}, {q(dx, -dy), 280}, {p(0, 0), 224}, {q(0, 0), 288}, {p(dx, dy), 216}, {q(-dx, dy), 296}};
    std::vector<Shot> out;
    for (const auto& [xy, angle] : at) {
      out.push_back(t.Expect(frame, 15, xy.first, xy.second, speed, angle, 2, {0, 7, 36}));
    }
    return out;
  };
  for (int f = 0; f < 17; ++f) t.Run(handle);
  EXPECT_TRUE(t.Shots(16).empty());
  EXPECT_EQ(t.Shots(17), fans(17, -33));
  EXPECT_EQ(t.BlockWord(handle, 12), 0);
  EXPECT_EQ(t.BlockWord(handle, 0), 3);
  // The second sweep re-aims.
  t.SetBlock(handle, 88, -20);
  while (t.frame_ < 21) t.Run(handle);
  EXPECT_EQ(t.Shots(21), fans(21, -20));
  const int32_t aim = Aim(group1a_volley_tests::kWorkX, group1a_volley_tests::kWorkY);
  const int32_t diff = ((aim - 256 + 256) & 511) - 256;
  EXPECT_EQ(t.BlockWord(handle, 60), 256 + std::clamp(diff, -2, 2));
  EXPECT_EQ(t.BlockWord(handle, 0), 16);
  EXPECT_EQ(t.BlockWord(handle, 12), 1);
  EXPECT_EQ(t.BlockWord(handle, 88), -33);
}

// The whole task: two aimed series of ten fans, speeds -14 up to -5, counts
// from 7 and from 8; the part closes 33 frames after the first series; the
// last fan ends the task.
TEST(SpotCycleVolleyBursts, TwoAimedSeriesEndTheTask) {
  TwinGunTest t;
  const uint32_t handle = t.Start(sym::StartFourPointFan);
  int end = 0;
  for (int f = 0; f < 3000 && end == 0; ++f) {
    EXPECT_EQ(t.Run(handle), 1u);
    if (!t.Alive(handle)) end = t.frame_;
  }
  std::vector<Shot> aimed;
  for (const Shot& s : t.Shots()) {
    if (s.kind == 58) aimed.push_back(s);
  }
  ASSERT_EQ(aimed.size(), 20u);
  EXPECT_EQ(aimed.back().frame, end);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(aimed[i].speed, -14 + i % 10) << i;
    EXPECT_EQ(aimed[i].w18, (i < 10 ? 7 : 8) + i % 10) << i;
  }
  const std::vector<uint32_t> animations = t.Animations();
  // The first burst opens the part, the first series closes it, the second
  // burst opens it again.
  EXPECT_EQ(animations, (std::vector<uint32_t>{t.Addr(sym::PartModeOneStarter), t.Addr(sym::PartModeThreeStarter),
                                               t.Addr(sym::PartModeOneStarter)}));
}

}  // namespace
}  // namespace orvane::module
