// The wing-and-turret unit's sub-tasks in the common build: the versions
// each library runs at the base unit's symbols, the starters' blocks in
// every library (also under the attack sequences' names with the
// player-state byte clear), a starter or worker without task memory, the
// request lists of the barrages' volleys, their spacing, sway, drift and
// tracking edges per library, the reset watch, the aimed cycles per
// library, held fire and a full pool, the turret burst's waves and spirals,
// and the mirror sweep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "generated/module/tests/wing_turret_fixture.h"

namespace orvane::module {
namespace wing_turret_tests {
namespace {

constexpr uint32_t kSeed = WingTurretTest::kStarterSeed;

bool Common(const BuildDescriptor& build) { return build.wing_turret_tasks == WingTurretTaskVersion::kCommon; }
bool Vostik(const BuildDescriptor& build) { return &build == &kVostikRuzareraBuild || &build == &kVostikNormalBuild; }
bool Ambrel(const BuildDescriptor& build) { return &build == &kAmbrelRuzareraBuild || &build == &kAmbrelNormalBuild; }

// A request as the pool holds it: kind, x, y, speed, angle, state, +16,
// +18, +20, +22, +24, +26, +28, template present, template owner.
Row Request(uint32_t owner, int32_t kind, int32_t x, int32_t y, int32_t speed, int32_t angle, int32_t count = 0,
            int32_t spacing = 0, int32_t extra = 0) {
  return {kind, x, y, speed, static_cast<uint16_t>(angle), count != 0 ? 2 : 1, extra, count != 0 ? count : 1,
          count != 0 ? spacing : 0, 1, 0, 1, 0, 1, static_cast<int32_t>(owner)};
}

// One starter: its worker, its block size, and its block as the library
// leaves it, with the draws it makes. The words it doesn't set keep what the
// task memory held. A row may clear the player-state byte first.
struct StarterCase {
  const char* name;
  CodeSymbol starter, worker;
  uint32_t size;
  bool flips, part_mode, marks_link;
  int draws;
  std::vector<std::pair<uint32_t, int32_t>> words;
  bool byte_clear = false;
};

std::vector<StarterCase> StarterCases(const BuildDescriptor& b) {
  const int32_t d0 = WingTurretTest::Draw(kSeed, 1, 2);
  const int32_t fan_cycles = Ambrel(b) ? 4 : 6, sweep_cycles = Vostik(b) ? 6 : 4, converge = Vostik(b) ? 5 : 3;
  std::vector<StarterCase> out = {
      {"fan", sym::FanBarrageStarter, sym::FanBarrageWorker, 84, true, true, true, 1,
       {{0, 64}, {4, 32}, {8, 7}, {12, 7}, {16, fan_cycles}, {20, 0}, {28, 232}, {32, 280}, {44, -25}, {48, 160},
        {52, 16}, {56, -40}, {60, 0}, {64, d0}, {68, 0}, {72, 0}}},
      {"sweep", sym::SweepBarrageStarter, sym::SweepBarrageWorker, 96, true, true, true, 1,
       {{0, 64}, {4, 32}, {8, 7}, {12, 7}, {16, sweep_cycles}, {20, 0}, {28, 264}, {32, 224}, {36, 232}, {40, 248},
        {44, 288}, {48, 280}, {60, -25}, {64, 128}, {68, 192}, {72, 256}, {76, 16}, {80, -20}, {84, 0}, {88, d0},
        {92, 0}}},
      {"converge", sym::ConvergeBarrageStarter, sym::ConvergeBarrageWorker, 60, true, true, true, 1,
       {{0, 64}, {4, 18}, {8, 9}, {12, 9}, {16, converge}, {20, 0}, {28, 384}, {32, 128}, {36, -12}, {40, 16}, {44, -30},
        {48, 0}, {52, d0}, {56, 0}}},
      {"turret burst", sym::TurretBurstStarter, sym::TurretBurstWorker, 100, false, false, false, 1,
       {{0, 192}, {4, 80}, {8, 0}, {12, 2}, {16, 2}, {20, 2}, {24, 7}, {28, 4}, {32, 4}, {36, 2}, {52, 0}, {64, 64},
        {68, 0}, {72, 512}, {76, 3}, {80, d0}, {84, 15}, {88, 0}, {92, 7}, {96, 7}}},
      {"mirror sweep", sym::MirrorSweepStarter, sym::MirrorSweepWorker, 36, true, false, false, 0,
       {{0, 32}, {4, 1}, {8, 313}, {12, 2}, {16, 4}, {20, -25}, {32, 0}}},
  };
  const int32_t a = 256 + WingTurretTest::Draw(kSeed, 1, 64), c = 192 + WingTurretTest::Draw(kSeed, 2, 64);
  const int32_t e = WingTurretTest::Draw(kSeed, 3, 2), f = WingTurretTest::Draw(kSeed, 4, 2);
  const auto volley = [&](int32_t w4, int32_t w16, int32_t w28, int32_t w84, int32_t w108) {
    return std::vector<std::pair<uint32_t, int32_t>>{
        {0, 192},  {4, w4},   {8, 0},   {12, 1},     {16, w16},   {20, w16}, {24, 7},   {28, w28}, {32, w28},
        {36, 1},   {48, 0},   {52, 64}, {56, a},     {60, c},     {64, 5},   {68, e},   {72, f},   {76, 9},
        {80, 9},   {84, w84}, {88, -29}, {92, -29},  {100, 0},    {108, w108}, {112, w108}, {116, 0}};
  };
  out.push_back({"turret volley A", sym::TurretVolleyStarterA, sym::TurretVolleyWorkerA, 120, false, false, true, 4,
                 volley(1, 12, 9, 9, 11)});
  // The fourth character's own second starter: 4 at +28 and +32, 6 at +84.
  out.push_back({"turret volley B", sym::TurretVolleyStarterB, sym::TurretVolleyWorkerB, 120, false, false, true, 4,
                 Vostik(b) ? volley(80, 14, 4, 6, 7) : volley(80, 14, 3, 7, 7)});
  // The same starters under the names the unit's attack sequences start
  // them by, with the player-state byte clear: the common build's values
  // all the same.
  const std::pair<const char*, CodeSymbol> sequence_names[] = {
      {"fan", sym::StartLoopPairAttackA1},          {"turret volley A", sym::StartLoopPairAttackA2},
      {"sweep", sym::StartLoopPairAttackB1},        {"converge", sym::StartLoopPairAttackC1},
      {"turret burst", sym::StartLoopPairAttackC2}, {"mirror sweep", sym::StartRunOnceAttackC2}};
  for (const auto& [name, symbol] : sequence_names) {
    for (size_t i = 0, n = out.size(); i < n; ++i) {
      if (std::string(out[i].name) != name) continue;
      StarterCase k = out[i];
      k.starter = symbol;
      k.byte_clear = true;
      out.push_back(k);
    }
  }
  return out;
}

// The unit's routines are the base unit's steps: every library registers
// them at the base routines' symbols, the common libraries their own
// versions where the two builds differ, the base starter where they don't.
TEST(WingTurretLibraries, TheCommonVersionsRunAtTheBaseRoutinesSymbols) {
  const struct {
    CodeSymbol routine, base;
    bool versioned;
    bool own_in_vostik = false;  // the fourth character's own version
  } routines[] = {
      {sym::FanBarrageStarter, sym::StartSweepingTwinVolleys, false},
      {sym::FanBarrageWorker, sym::SweepingTwinVolleysWorker, true},
      {sym::SweepBarrageStarter, sym::StartTwinGunSweepSalvo, true},
      {sym::SweepBarrageWorker, sym::TwinGunSweepSalvoWorker, true},
      {sym::ConvergeBarrageStarter, sym::StartConvergingGunSalvo, true},
      {sym::ConvergeBarrageWorker, sym::ConvergingGunSalvoWorker, true},
      {sym::TurretBurstStarter, sym::StartOppositePairFlankBurst, true},
      {sym::TurretBurstWorker, sym::OppositePairFlankBurstWorker, true},
      {sym::MirrorSweepStarter, sym::StartMirroredSpiralsB, false},
      {sym::MirrorSweepWorker, sym::MirroredSpiralsWorkerB, true},
      {sym::TurretVolleyStarterA, sym::StartSpokeRings, true},
      {sym::TurretVolleyWorkerA, sym::SpokeRingsWorker, true},
      {sym::TurretVolleyStarterB, sym::StartRingAndFlankBurst, true, true},
      {sym::TurretVolleyWorkerB, sym::RingAndFlankBurstWorker, true, true},
  };
  for (const auto& k : routines) {
    SCOPED_TRACE(ThisImage().Address(k.base));
    EXPECT_EQ(ThisImage().Address(k.routine), ThisImage().Address(k.base));
    const auto entry_of = [&](const BuildDescriptor& build) {
      WingTurretTest t(build);
      return ThisImage().RoutineOf(k.base);
    };
    const auto base = entry_of(kSelaRuzareraBuild), common = entry_of(kSelaNormalBuild);
    EXPECT_NE(base, nullptr);
    EXPECT_NE(common, nullptr);
    EXPECT_EQ(base != common, k.versioned);
    for (const BuildDescriptor* build : AllBuilds()) {
      if (!Common(*build)) continue;
      EXPECT_EQ(entry_of(*build) == common, !(k.own_in_vostik && Vostik(*build))) << build->library;
    }
  }
}

TEST(WingTurretStarters, FillTheirBlocksInEveryLibrary) {
  for (const BuildDescriptor* build : AllBuilds()) {
    if (!Common(*build)) continue;
    for (const StarterCase& s : StarterCases(*build)) {
      SCOPED_TRACE(std::string(build->library) + " " + s.name);
      WingTurretTest t(*build);
      t.SetPlayers(!s.byte_clear);
      const uint32_t handle = t.Start(s.starter);
      EXPECT_EQ(t.starter_result_, 1u);
      std::vector<int32_t> expected(s.size / 4, static_cast<int32_t>(WingTurretTest::kTaskMemoryGarbage));
      for (const auto& [offset, value] : s.words) expected[offset / 4] = value;
      EXPECT_EQ(t.BlockWords(handle, s.size), expected);
      EXPECT_EQ(t.Peek<uint32_t>(t.Record30(handle) + offsetof(TaskRecord, routine)), t.Addr(s.worker));
      EXPECT_EQ(t.Peek<uint32_t>(t.Owner() + 8), s.flips ? 1u : 0u);
      EXPECT_EQ(t.Seed(), SeedAfterSteps(kSeed, static_cast<uint32_t>(s.draws)));
      EXPECT_EQ(t.Peek<int32_t>(t.link_ + 8), s.marks_link ? 1 : 0);
      EXPECT_EQ(t.PartStarts(), (s.part_mode ? std::vector<Row>{{1, 1, 0}} : std::vector<Row>{}));
      // The mirror sweep's flag, where the library keeps it.
      const uint32_t flag = t.area_ + 10256 + PointShift(*build);
      EXPECT_EQ(t.Peek<int32_t>(flag), t.Addr(s.starter) == t.Addr(sym::MirrorSweepStarter) ? 1 : 0);
      EXPECT_EQ(t.Peek<int32_t>(t.area_ + 10256 + 4 - PointShift(*build)), 0);
    }
  }
}

TEST(WingTurretStarters, WithoutTaskMemoryEndTheTaskAndWriteNothing) {
  for (const StarterCase& s : StarterCases(kSelaNormalBuild)) {
    SCOPED_TRACE(s.name);
    WingTurretTest t;
    const uint32_t handle = t.Start(s.starter, /*no_memory=*/true);
    EXPECT_EQ(t.starter_result_, 0u);
    EXPECT_FALSE(t.Running(handle));
    EXPECT_EQ(t.Peek<uint32_t>(t.Owner() + 8), 0u);
    EXPECT_EQ(t.Seed(), kSeed);
    EXPECT_EQ(t.Peek<int32_t>(t.link_ + 8), 0);
    EXPECT_EQ(t.Peek<int32_t>(t.area_ + 10260), 0);
    EXPECT_TRUE(t.PartStarts().empty());

    // A worker that finds no block ends its task too, and fires nothing.
    const uint32_t worker = t.Call<uint32_t>(sym::StartTask30, t.manager_, t.Addr(s.worker), 0u);
    EXPECT_EQ(t.Run(worker), 0u);
    EXPECT_FALSE(t.Running(worker));
    EXPECT_EQ(t.pool_calls_, 0);
  }
}

// Every worker fires from the points where the library keeps them, also
// when started under its attack sequence's name with the byte clear.
TEST(WingTurretLibraries, WorkersReadTheirPointsWhereTheLibraryKeepsThem) {
  const std::vector<std::pair<int32_t, int32_t>> turret_points = {
      {kSpiralAX, kSpiralAY}, {kSpiralBX, kSpiralBY}, {kTurretBX - 8 * kPx, kTurretBY - 22 * kPx},
      {kTurretAX + 8 * kPx, kTurretAY - 22 * kPx}};
  const struct {
    CodeSymbol starter;
    int frames;
    std::vector<std::pair<int32_t, int32_t>> points;
    bool byte_clear = false;
  } cases[] = {
      {sym::FanBarrageStarter, 17, {{kWingAX, kWingAY}, {kWingBX, kWingBY}}},
      {sym::SweepBarrageStarter, 17, {{kWingAX, kWingAY}, {kWingBX, kWingBY}}},
      {sym::ConvergeBarrageStarter, 17, {{kWingAX, kWingAY}, {kWingBX, kWingBY}}},
      {sym::TurretBurstStarter, 280, turret_points},
      {sym::MirrorSweepStarter, 33, {{kMirrorX, kMirrorY}}},
      {sym::StartLoopPairAttackA1, 17, {{kWingAX, kWingAY}, {kWingBX, kWingBY}}, true},
      {sym::StartLoopPairAttackB1, 17, {{kWingAX, kWingAY}, {kWingBX, kWingBY}}, true},
      {sym::StartLoopPairAttackC1, 17, {{kWingAX, kWingAY}, {kWingBX, kWingBY}}, true},
      {sym::StartLoopPairAttackC2, 280, turret_points, true},
  };
  for (const BuildDescriptor* build : AllBuilds()) {
    if (!Common(*build)) continue;
    for (const auto& k : cases) {
      SCOPED_TRACE(std::string(build->library) + " " + std::to_string(k.frames) + (k.byte_clear ? " byte clear" : ""));
      WingTurretTest t(*build);
      t.SetPlayers(!k.byte_clear);
      const uint32_t handle = t.Start(k.starter);
      for (int f = 0; f < k.frames; ++f) t.Run(handle);
      for (const auto& [x, y] : k.points) EXPECT_FALSE(t.FramesFrom(x, y).empty()) << (x >> 16) << "," << (y >> 16);
    }
  }
}

// ---- the fan barrage ----------------------------------------------------------

TEST(WingTurretFanBarrage, SpraysEightFansFromEachWingOfTheLibrarysLayout) {
  for (const BuildDescriptor* build : AllBuilds()) {
    if (!Common(*build)) continue;
    SCOPED_TRACE(build->library);
    WingTurretTest t(*build);
    const uint32_t handle = t.Start(sym::FanBarrageStarter);
    for (int f = 0; f < 17; ++f) t.Run(handle);
    EXPECT_TRUE(t.Shots(16).empty());
    std::vector<Row> expected;
    for (const auto& [x, y, angle] : {std::tuple{kWingAX, kWingAY, 232}, std::tuple{kWingBX, kWingBY, 280}}) {
      for (int32_t i = 0; i < 8; ++i) expected.push_back(Request(t.Owner(), 35, x, y, -20, angle, 2, 160 + 96 * i + 8));
    }
    EXPECT_EQ(t.Shots(17), expected);
    // Spray volleys every second frame; the speed base rises by 2 a volley.
    t.Run(handle);
    t.Run(handle);
    EXPECT_TRUE(t.Shots(18).empty());
    ASSERT_EQ(t.Shots(19).size(), 16u);
    EXPECT_EQ(t.Shots(19)[0], Request(t.Owner(), 35, kWingAX, kWingAY, -18, 232, 2, 158 + 95 * 0 + 8));
    EXPECT_EQ(t.Shots(19)[1], Request(t.Owner(), 35, kWingAX, kWingAY, -18, 232, 2, 158 + 95 * 1 + 8));
  }
}

// The aimed volley of each phase, and the random spread behind phases 1 to 3.
TEST(WingTurretFanBarrage, AimedVolleysByPhase) {
  struct Case {
    int32_t phase_before;
    std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t>> fans;  // kind, speed cut, angle, count, spacing
    bool spread;
  };
  const int32_t aim = Aim(kBodyX, kBodyY);
  const Case cases[] = {
      {2, {{46, 8, aim - 8, 11, 10}}, true},
      {1, {{46, 8, aim + 8, 11, 10}}, true},
      {0, {{51, 10, 246, 11, 7}, {51, 11, 246, 12, 7}}, true},
      {3, {{51, 10, 266, 11, 7}, {51, 11, 266, 12, 7}}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.phase_before);
    WingTurretTest t;
    const uint32_t handle = t.Start(sym::FanBarrageStarter);
    t.SetBlock(handle, 0, 0);
    t.SetBlock(handle, 52, 100);
    t.SetBlock(handle, 44, -20);
    t.SetBlock(handle, 64, k.phase_before);
    t.SetSeed(99);
    t.Run(handle);
    std::vector<Row> expected;
    for (const auto& [kind, cut, angle, count, spacing] : k.fans) {
      expected.push_back(Request(t.Owner(), kind, kBodyX, kBodyY, -20 - cut, angle, count, spacing, 1));
    }
    if (k.spread) {
      const int32_t a = aim + WingTurretTest::Draw(99, 1, 16) - 8;
      expected.push_back(Request(t.Owner(), 18, kBodyX, kBodyY, -21, a, 0, 0, 2));
      expected.push_back(Request(t.Owner(), 18, kBodyX, kBodyY, -17, a, 2, 8, 2));
      expected.push_back(Request(t.Owner(), 18, kBodyX, kBodyY, -13, a, 0, 0, 2));
    }
    EXPECT_EQ(t.Shots(1), expected);
    EXPECT_EQ(t.Seed(), SeedAfterSteps(99, k.spread ? 1 : 0));
    EXPECT_EQ(t.BlockWord(handle, 0), 32);
    EXPECT_EQ(t.BlockWord(handle, 24), aim);
    EXPECT_EQ(t.BlockWord(handle, 8), 6);
  }
}

// The spacing closes in to 10, then breathes between 0 and 28 while the
// angles sway between the library's turns.
TEST(WingTurretFanBarrage, SpacingBreathesAndTheSwayTurnsAtTheLibrarysBounds) {
  for (const BuildDescriptor* build : AllBuilds()) {
    if (!Common(*build)) continue;
    SCOPED_TRACE(build->library);
    const int32_t low = Ambrel(*build) ? 196 : 176, high = Ambrel(*build) ? 268 : 288;
    WingTurretTest t(*build);
    const uint32_t handle = t.Start(sym::FanBarrageStarter);
    // The volley that brings the spacing to 10 starts the sway (its step
    // drawn) and the breathing.
    t.SetBlock(handle, 52, 0);
    t.SetBlock(handle, 48, 12);
    t.SetSeed(7);
    t.Run(handle);
    const int32_t step = WingTurretTest::Draw(7, 1, 2) == 1 ? -1 : 1;
    EXPECT_EQ(t.BlockWords(handle, 84)[12], 10);
    const std::pair<uint32_t, int32_t> started[] = {{68, 1}, {40, 47}, {36, step}, {72, 1}, {80, 0}, {76, 1}};
    for (const auto& [offset, value] : started) EXPECT_EQ(t.BlockWord(handle, offset), value) << offset;
    // Breathing: a step on the next volley (its countdown starts at 0),
    // then every second volley; turning at 28 with a pause of 3 volleys.
    t.SetBlock(handle, 68, 0);
    std::vector<int32_t> spacing;
    for (int v = 0; v < 12; ++v) {
      t.SetBlock(handle, 52, 0);
      t.Run(handle);
      spacing.push_back(t.BlockWord(handle, 48));
    }
    EXPECT_EQ(spacing, (std::vector<int32_t>{11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16}));
    t.SetBlock(handle, 48, 27);
    t.SetBlock(handle, 80, 0);
    spacing.clear();
    for (int v = 0; v < 6; ++v) {
      t.SetBlock(handle, 52, 0);
      t.Run(handle);
      spacing.push_back(t.BlockWord(handle, 48));
    }
    EXPECT_EQ(spacing, (std::vector<int32_t>{28, 28, 28, 27, 27, 26}));
    // Down to 0 it turns back up.
    t.SetBlock(handle, 48, 1);
    t.SetBlock(handle, 76, -1);
    t.SetBlock(handle, 80, 0);
    t.SetBlock(handle, 52, 0);
    t.Run(handle);
    EXPECT_EQ(t.BlockWord(handle, 48), 0);
    EXPECT_EQ(t.BlockWord(handle, 76), 1);
    EXPECT_EQ(t.BlockWord(handle, 80), 2);

    // The sway: a step lowers both angles by the step; at the library's
    // bound the step turns and the pause is 32 volleys.
    const struct {
      int32_t step, angle_a, turned_angle;
    } sways[] = {{1, low + 1, low}, {-1, high - 1, high}};
    for (const auto& s : sways) {
      t.SetBlock(handle, 68, 1);
      t.SetBlock(handle, 40, 0);
      t.SetBlock(handle, 36, s.step);
      t.SetBlock(handle, 28, s.angle_a);
      t.SetBlock(handle, 32, s.angle_a + 48);
      t.SetBlock(handle, 52, 0);
      t.Run(handle);
      EXPECT_EQ(t.BlockWord(handle, 28), s.turned_angle);
      EXPECT_EQ(t.BlockWord(handle, 32), s.turned_angle + 48);
      EXPECT_EQ(t.BlockWord(handle, 36), -s.step);
      EXPECT_EQ(t.BlockWord(handle, 40), 32);
      // One short of the bound: no turn, the next step in 3 volleys.
      t.SetBlock(handle, 40, 0);
      t.SetBlock(handle, 36, s.step);
      t.SetBlock(handle, 28, s.angle_a + s.step);
      t.SetBlock(handle, 52, 0);
      t.Run(handle);
      EXPECT_EQ(t.BlockWord(handle, 36), s.step);
      EXPECT_EQ(t.BlockWord(handle, 40), 3);
    }
  }
}

// ---- the sweep barrage --------------------------------------------------------

TEST(WingTurretSweepBarrage, SixRequestsAVolleyAndTheirClosingIn) {
  WingTurretTest t;
  const uint32_t handle = t.Start(sym::SweepBarrageStarter);
  t.SetSeed(5);
  for (int f = 0; f < 17; ++f) t.Run(handle);
  const uint32_t o = t.Owner();
  EXPECT_EQ(t.Shots(17), (std::vector<Row>{
                             Request(o, 18, kWingAX, kWingAY, 0, 232, 2, 256 + 152),
                             Request(o, 19, kWingAX, kWingAY, -10, 224, 2, 192 + 64),
                             Request(o, 18, kWingAX, kWingAY, -20, 264 + 128),
                             Request(o, 18, kWingBX, kWingBY, 0, 280, 2, 256 + 152),
                             Request(o, 19, kWingBX, kWingBY, -10, 288, 2, 192 + 64),
                             Request(o, 18, kWingBX, kWingBY, -20, 248 - 128),
                         }));
  // The spacings close in, the drift is armed with a drawn step.
  const std::pair<uint32_t, int32_t> after[] = {{64, 124}, {68, 186}, {72, 248}, {80, -18}, {92, 1}, {56, 47}};
  for (const auto& [offset, value] : after) EXPECT_EQ(t.BlockWord(handle, offset), value) << offset;
  EXPECT_EQ(t.BlockWord(handle, 52), WingTurretTest::Draw(5, 1, 2) == 1 ? -1 : 1);
  EXPECT_EQ(t.Seed(), SeedAfterSteps(5, 1));
  // At 0 they stay, and the drift is no longer re-armed.
  t.SetBlock(handle, 64, 0);
  t.SetBlock(handle, 68, 0);
  t.SetBlock(handle, 72, 0);
  t.SetBlock(handle, 56, 20);
  t.SetBlock(handle, 76, 0);
  t.Run(handle);
  EXPECT_EQ(t.BlockWord(handle, 64), 0);
  EXPECT_EQ(t.BlockWord(handle, 56), 19);
}

TEST(WingTurretSweepBarrage, TheDriftTurnsWithTheLibrarysPause) {
  for (const BuildDescriptor* build : AllBuilds()) {
    if (!Common(*build)) continue;
    SCOPED_TRACE(build->library);
    const int32_t pause = Vostik(*build) ? 64 : 48;
    const struct {
      int32_t d, second_a, turns;
    } cases[] = {{1, 247, 1}, {1, 246, 0}, {-1, 201, 1}, {-1, 202, 0}};
    for (const auto& k : cases) {
      WingTurretTest t(*build);
      const uint32_t handle = t.Start(sym::SweepBarrageStarter);
      const std::pair<uint32_t, int32_t> set[] = {{64, 0}, {68, 0}, {72, 0}, {76, 0}, {92, 1}, {56, 0}, {52, k.d},
                                                  {28, 300}, {32, k.second_a}, {36, 310}, {40, 320}, {44, 330},
                                                  {48, 340}};
      for (const auto& [offset, value] : set) t.SetBlock(handle, offset, value);
      t.Run(handle);
      const std::pair<uint32_t, int32_t> moved[] = {{28, 300 - k.d}, {32, k.second_a + k.d}, {36, 310 - k.d},
                                                    {40, 320 + k.d}, {44, 330 - k.d},        {48, 340 + k.d}};
      for (const auto& [offset, value] : moved) EXPECT_EQ(t.BlockWord(handle, offset), value) << offset;
      EXPECT_EQ(t.BlockWord(handle, 56), k.turns ? pause : 5);
      EXPECT_EQ(t.BlockWord(handle, 52), k.turns ? -k.d : k.d);
    }
  }
}

TEST(WingTurretSweepBarrage, AimedFansByPhase) {
  const int32_t aim = Aim(kBodyX, kBodyY);
  const struct {
    int32_t phase_before, angle, spacing;
    bool shot;
  } cases[] = {{2, aim - 8, 10, true}, {1, aim + 8, 10, true}, {0, 246, 3, true}, {3, 266, 3, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.phase_before);
    WingTurretTest t;
    const uint32_t handle = t.Start(sym::SweepBarrageStarter);
    t.SetBlock(handle, 0, 0);
    t.SetBlock(handle, 76, 100);
    t.SetBlock(handle, 88, k.phase_before);
    t.SetSeed(31);
    t.Run(handle);
    // The aimed fan goes through the firing service, the random shot is a
    // request of the worker's own.
    const std::vector<sub_task_tests::Logged> fans = t.Of(sym::FireEnemyBullet);
    ASSERT_EQ(fans.size(), 1u);
    EXPECT_EQ(fans[0].args, (std::vector<int32_t>{static_cast<int32_t>(t.Owner()), 46, kBodyX, kBodyY, -35, k.angle,
                                                  5, k.spacing, 1}));
    std::vector<Row> expected;
    if (k.shot) {
      expected.push_back(
          Request(t.Owner(), 51, kBodyX, kBodyY, -21, aim + WingTurretTest::Draw(31, 1, 16) - 8, 0, 0, 2));
    }
    EXPECT_EQ(t.Shots(1), expected);
  }
}

// ---- the converge barrage -----------------------------------------------------

TEST(WingTurretConvergeBarrage, WingShotsCloseInThenTrackTheAim) {
  WingTurretTest t;
  const uint32_t handle = t.Start(sym::ConvergeBarrageStarter);
  for (int f = 0; f < 17; ++f) t.Run(handle);
  EXPECT_EQ(t.Shots(17), (std::vector<Row>{Request(t.Owner(), 19, kWingAX, kWingAY, -46, 384),
                                           Request(t.Owner(), 19, kWingBX, kWingBY, -46, 128)}));
  EXPECT_EQ(t.BlockWord(handle, 28), 380);
  EXPECT_EQ(t.BlockWord(handle, 32), 132);
  EXPECT_EQ(t.FramesFrom(kWingAX, kWingAY), (std::vector<int>{17}));
  // The volley that reaches 256 sets both there and starts the tracking.
  t.SetBlock(handle, 28, 260);
  t.SetBlock(handle, 40, 0);
  t.Run(handle);
  EXPECT_EQ(t.BlockWord(handle, 28), 256);
  EXPECT_EQ(t.BlockWord(handle, 32), 256);
  EXPECT_EQ(t.BlockWord(handle, 56), 1);
  // Tracking: both follow the aim from the body one unit a volley.
  const int32_t aim = Aim(kBodyX, kBodyY);
  t.SetBlock(handle, 40, 0);
  t.Run(handle);
  EXPECT_EQ(t.BlockWord(handle, 28), aim > 256 ? 257 : 255);
  EXPECT_EQ(t.BlockWord(handle, 32), t.BlockWord(handle, 28));
  // The speed base stops at 46.
  t.SetBlock(handle, 44, 44);
  t.SetBlock(handle, 40, 0);
  t.Run(handle);
  EXPECT_EQ(t.BlockWord(handle, 44), 46);
  t.SetBlock(handle, 40, 0);
  t.Run(handle);
  EXPECT_EQ(t.BlockWord(handle, 44), 46);
}

// The aimed fan of each phase; the random shot follows all but phase 0.
TEST(WingTurretConvergeBarrage, AimedFansDrawTheirSpacingExceptForTheThirdCharacter) {
  const int32_t aim = Aim(kBodyX, kBodyY);
  const struct {
    int32_t phase_before, angle, count;
    bool shot;
  } phases[] = {{2, aim - 10, 5, true}, {1, aim + 10, 5, true}, {0, 246, 4, true}, {3, 266, 4, false}};
  for (const BuildDescriptor* build : AllBuilds()) {
    if (!Common(*build)) continue;
    for (const auto& k : phases) {
      for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(std::string(build->library) + " phase " + std::to_string(k.phase_before) + " seed " +
                     std::to_string(seed));
        WingTurretTest t(*build);
        const uint32_t handle = t.Start(sym::ConvergeBarrageStarter);
        t.SetBlock(handle, 0, 0);
        t.SetBlock(handle, 40, 100);
        t.SetBlock(handle, 52, k.phase_before);
        t.SetSeed(seed);
        t.Run(handle);
        const bool drawn = !Vostik(*build);
        const int32_t spacing = drawn && WingTurretTest::Draw(seed, 1, 3) == 0 ? 10 : 3;
        std::vector<Row> expected{Request(t.Owner(), 46, kBodyX, kBodyY, -38, k.angle, k.count, spacing)};
        if (k.shot) {
          const int32_t r = WingTurretTest::Draw(seed, drawn ? 2 : 1, 16);
          expected.push_back(Request(t.Owner(), 51, kBodyX, kBodyY, -53, aim + r - 8, 0, 0, 1));
        }
        EXPECT_EQ(t.Shots(1), expected);
        EXPECT_EQ(t.Seed(), SeedAfterSteps(seed, (drawn ? 1 : 0) + (k.shot ? 1 : 0)));
      }
    }
  }
}

// ---- what the three barrages share ----------------------------------------------

struct BarrageCase {
  const char* name;
  CodeSymbol starter;
  uint32_t size;
  uint32_t spray_countdown;
  std::vector<std::pair<uint32_t, int32_t>> restored;  // what a reset puts back
  uint32_t kept;                                       // the mode flag a reset leaves
  uint32_t flag;                                       // the reset flag
};

std::vector<BarrageCase> Barrages() {
  return {
      {"fan", sym::FanBarrageStarter, 84, 52, {{28, 232}, {32, 280}, {48, 160}, {72, 0}}, 68, 60},
      {"sweep", sym::SweepBarrageStarter, 96, 76,
       {{28, 264}, {32, 224}, {36, 232}, {40, 248}, {44, 288}, {48, 280}, {64, 128}, {68, 192}, {72, 256}},
       92, 84},
      {"converge", sym::ConvergeBarrageStarter, 60, 40, {{28, 384}, {32, 128}}, 56, 48},
  };
}

TEST(WingTurretBarrages, AResetWatchWordRaisedAndClearedRestartsTheSprays) {
  for (const BuildDescriptor* build : AllBuilds()) {
    if (!Common(*build)) continue;
    for (const BarrageCase& k : Barrages()) {
      for (uint32_t player : {0u, 1u}) {
        SCOPED_TRACE(std::string(build->library) + " " + k.name + " player " + std::to_string(player));
        WingTurretTest t(*build);
        const uint32_t handle = t.Start(k.starter);
        t.SetBlock(handle, k.spray_countdown, 0);
        for (const auto& [offset, value] : k.restored) t.SetBlock(handle, offset, value + 3);
        t.SetBlock(handle, k.kept, 1);
        t.SetEndSignal(player, 1);
        t.Run(handle);
        EXPECT_EQ(t.BlockWord(handle, k.flag), 1);
        // While raised nothing is restored.
        t.SetBlock(handle, k.spray_countdown, 0);
        t.Run(handle);
        EXPECT_NE(t.BlockWord(handle, k.restored[0].first), k.restored[0].second);
        t.SetEndSignal(player, 0);
        t.SetBlock(handle, k.spray_countdown, 0);
        t.Run(handle);
        for (const auto& [offset, value] : k.restored) EXPECT_EQ(t.BlockWord(handle, offset), value) << offset;
        EXPECT_EQ(t.BlockWord(handle, k.kept), 1);
        EXPECT_EQ(t.BlockWord(handle, k.flag), 0);
        // Cleared, the next volley restores nothing more.
        t.SetBlock(handle, k.restored[0].first, 300);
        t.SetBlock(handle, k.spray_countdown, 0);
        t.Run(handle);
        EXPECT_NE(t.BlockWord(handle, k.restored[0].first), k.restored[0].second);
      }
    }
  }
}

// The aimed volleys per library: the first on worker frame 65, the intervals
// shortening by 2 each cycle, and the task gone after the last.
TEST(WingTurretBarrages, AimedCyclesPerLibrary) {
  for (const BuildDescriptor* build : AllBuilds()) {
    if (!Common(*build)) continue;
    const struct {
      CodeSymbol starter;
      int32_t interval, volleys, shortening;
      bool byte_clear = false;
    } cases[] = {{sym::FanBarrageStarter, 33, 8, Ambrel(*build) ? 4 : 6},
                 {sym::SweepBarrageStarter, 33, 8, Vostik(*build) ? 6 : 4},
                 {sym::ConvergeBarrageStarter, 19, 10, Vostik(*build) ? 5 : 3},
                 // Under the attack sequences' names, with the byte clear.
                 {sym::StartLoopPairAttackA1, 33, 8, Ambrel(*build) ? 4 : 6, true},
                 {sym::StartLoopPairAttackB1, 33, 8, Vostik(*build) ? 6 : 4, true},
                 {sym::StartLoopPairAttackC1, 19, 10, Vostik(*build) ? 5 : 3, true}};
    for (const auto& k : cases) {
      SCOPED_TRACE(std::string(build->library) + " interval " + std::to_string(k.interval) +
                   (k.byte_clear ? " byte clear" : ""));
      WingTurretTest t(*build);
      t.SetPlayers(!k.byte_clear);
      const uint32_t handle = t.Start(k.starter);
      const int end = t.RunUntilGone(handle);
      std::vector<int> expected{65};
      for (int32_t cycle = 0; cycle <= k.shortening; ++cycle) {
        for (int32_t v = 0; v < k.volleys; ++v) expected.push_back(expected.back() + k.interval - 2 * cycle);
      }
      expected.pop_back();
      // The body's volleys: its own requests and the sweep barrage's fans
      // through the firing service.
      std::vector<int> frames = t.FramesFrom(kBodyX, kBodyY);
      for (const sub_task_tests::Logged& l : t.Of(sym::FireEnemyBullet)) frames.push_back(l.frame);
      std::sort(frames.begin(), frames.end());
      frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
      EXPECT_EQ(frames, expected);
      EXPECT_EQ(end, expected.back());
    }
  }
}

// Held fire and a full pool make no requests, but the blocks, angles and
// draws go on exactly as when firing.
TEST(WingTurretBarrages, HeldFireAndAFullPoolChangeNothingButTheRequests) {
  const CodeSymbol starters[] = {sym::FanBarrageStarter, sym::SweepBarrageStarter, sym::ConvergeBarrageStarter,
                                 sym::TurretBurstStarter, sym::MirrorSweepStarter};
  for (CodeSymbol starter : starters) {
    SCOPED_TRACE(ThisImage().Address(starter));
    std::vector<std::vector<int32_t>> blocks;
    std::vector<uint32_t> seeds;
    for (int mode = 0; mode < 3; ++mode) {
      WingTurretTest t;
      const uint32_t handle = t.Start(starter);
      if (mode == 1) t.SetWord(sym::NoFireTimer, 1);
      t.pool_full_ = mode == 2;
      for (int f = 0; f < 600; ++f) t.Run(handle);
      blocks.push_back(t.BlockWords(handle, 100));
      seeds.push_back(t.Seed());
      if (mode == 0) {
        EXPECT_GT(t.pool_calls_, 0);
      }
      if (mode == 1) {
        EXPECT_EQ(t.pool_calls_, 0);
      }
      if (mode == 2) {
        EXPECT_TRUE(t.requests_.empty());
      }
    }
    EXPECT_EQ(blocks[1], blocks[0]);
    EXPECT_EQ(blocks[2], blocks[0]);
    EXPECT_EQ(seeds[1], seeds[0]);
    EXPECT_EQ(seeds[2], seeds[0]);
  }
}

// ---- the turret burst ---------------------------------------------------------

TEST(WingTurretTurretBurst, SpiralPairsSlowOnlyWhenTheFirstBulletIs) {
  const struct {
    int32_t pairs_before, angle_a, x, y, speed_1, angle_1, speed_2, angle_2;
  } cases[] = {
      // Point B first with the starter's 512: slow, then its opposite fast.
      {1, 0, kSpiralBX, kSpiralBY, -10, 512, -30, 256},
      {0, 0, kSpiralAX, kSpiralAY, -10, 0, -30, 256},
      // A fast first bullet makes the second fast too.
      {0, 200, kSpiralAX, kSpiralAY, -30, 200, -30, 456},
      {0, 128, kSpiralAX, kSpiralAY, -30, 128, -30, 384},
      {0, 384, kSpiralAX, kSpiralAY, -30, 384, -30, 128},
      {0, 385, kSpiralAX, kSpiralAY, -10, 385, -30, 129},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.angle_a);
    WingTurretTest t;
    const uint32_t handle = t.Start(sym::TurretBurstStarter);
    t.SetBlock(handle, 64, 0);
    t.SetBlock(handle, 80, k.pairs_before);
    t.SetBlock(handle, 68, k.angle_a);
    t.Run(handle);
    EXPECT_EQ(t.Shots(1), (std::vector<Row>{Request(t.Owner(), 46, k.x, k.y, k.speed_1, k.angle_1),
                                            Request(t.Owner(), 46, k.x, k.y, k.speed_2, k.angle_2)}));
    // Both angles turn after every pair, whichever point fired.
    EXPECT_EQ(t.BlockWord(handle, 68), (k.angle_a + 3) & 511);
    EXPECT_EQ(t.BlockWord(handle, 72), 509);
    EXPECT_EQ(t.BlockWord(handle, 64), 3);
  }
}

// The three waves: turret bursts alternating from turret B, the closing
// bursts, the pauses shortening by 12, the part animations, and the end.
TEST(WingTurretTurretBurst, ThreeWavesOfTurretAndClosingBursts) {
  WingTurretTest t;
  const uint32_t handle = t.Start(sym::TurretBurstStarter);
  const int end = t.RunUntilGone(handle);

  std::vector<int> turret_a, turret_b, closing;
  std::vector<Row> parts;
  int f = 193;
  int32_t closing_speed = 15, next_speed = 0, count = 7, next_count = 7;
  std::vector<Row> closing_fans;
  for (int wave = 0; wave < 3; ++wave) {
    const int bursts = 4 + wave, closing_volleys = 8 + 2 * wave, cut = 12 * wave;
    for (int b = bursts; b > 0; --b) {
      for (int v = 0; v < 3; ++v) ((b & 1) != 0 ? turret_a : turret_b).push_back(f + 3 * v);
      f += 6 + (b > 1 ? 81 - cut : 89 - cut);
    }
    parts.push_back({f - (89 - cut), 1, 0});
    int32_t speed = closing_speed, n = count;
    for (int v = 0; v < closing_volleys; ++v) {
      closing.push_back(f);
      closing_fans.push_back(Request(t.Owner(), 19, kBodyX, kBodyY, speed - 16, 0, n, 8));
      speed = std::min(speed + 6, 80);
      n = std::min(n + 2, 15);
      if (v + 1 < closing_volleys) f += 25;
    }
    parts.push_back({f, 3, 0});
    next_speed = std::min(next_speed + 5, 80);
    closing_speed = next_speed;
    next_count = std::min(next_count + 2, 15);
    count = next_count;
    f += 161;
  }
  EXPECT_EQ(t.FramesFrom(kTurretAX - 5 * kPx, kTurretAY - 8 * kPx).size(), turret_a.size() / 3);
  std::vector<int> a_frames, b_frames;
  for (const auto& [frame, r] : t.requests_) {
    const int32_t x = t.Peek<int32_t>(r + 4);
    if (x == kTurretAX - 15 * kPx || x == kTurretAX - 5 * kPx || x == kTurretAX + 8 * kPx) a_frames.push_back(frame);
    if (x == kTurretBX + 15 * kPx || x == kTurretBX + 5 * kPx || x == kTurretBX - 8 * kPx) b_frames.push_back(frame);
  }
  EXPECT_EQ(a_frames, turret_a);
  EXPECT_EQ(b_frames, turret_b);
  EXPECT_EQ(t.FramesFrom(kBodyX, kBodyY), closing);
  EXPECT_EQ(t.PartStarts(), parts);
  EXPECT_EQ(end, closing.back());
  // The closing fans: speed and count climbing, the next wave's from +88.
  for (size_t i = 0; i < closing.size(); ++i) {
    std::vector<Row> shots = t.Shots(closing[i]);
    ASSERT_FALSE(shots.empty());
    Row fan = shots.back();
    fan[4] = 0;
    EXPECT_EQ(fan, closing_fans[i]) << i;
  }
  // The first burst: types 2, 1, 0 from turret B; the fans of each wave 6
  // faster.
  const uint32_t o = t.Owner();
  const int32_t aim_b = Aim(kTurretBX, kTurretBY);
  EXPECT_EQ(t.Shots(193).back(), Request(o, 18, kTurretBX - 8 * kPx, kTurretBY - 22 * kPx, -26, aim_b, 7, 16));
  EXPECT_EQ(t.Shots(196).back(), Request(o, 18, kTurretBX + 5 * kPx, kTurretBY - 8 * kPx, -21, aim_b, 7, 14));
  EXPECT_EQ(t.Shots(199).back(), Request(o, 19, kTurretBX + 15 * kPx, kTurretBY + 8 * kPx, -16, aim_b, 7, 12));
  EXPECT_EQ(t.Shots(turret_b[turret_b.size() - 1]).back()[3], -16 + 12);
  // The target player flips between the waves (twice).
  EXPECT_EQ(t.Peek<uint32_t>(o + 8), 0u);
}

// The second turret volley of the libraries that carry it: rings of eight
// from a spiral point, flank shots from the turret points and centre shots
// from the body, always as the base build fires them with the player-state
// byte set (every ring, every flank variant, all three centre shots), from
// the points where the library keeps them.
TEST(WingTurretTurretVolleyB, FiresTheSetBytesRingsFlanksAndCentreFromTheLibrarysPoints) {
  for (const BuildDescriptor* build : AllBuilds()) {
    if (!Common(*build) || Vostik(*build)) continue;
    SCOPED_TRACE(build->library);
    WingTurretTest t(*build);
    t.SetPlayers(false);
    t.SetWord(sym::StageFrameCounter, 1);
    const uint32_t handle = t.Start(sym::TurretVolleyStarterB);
    const bool gun_a = WingTurretTest::Draw(kSeed, 3, 2) != 0;
    const int end = t.RunUntilGone(handle);
    EXPECT_GT(end, 193);
    const std::vector<int> rings = gun_a ? t.FramesFrom(kSpiralAX, kSpiralAY) : t.FramesFrom(kSpiralBX, kSpiralBY);
    ASSERT_FALSE(rings.empty());
    EXPECT_EQ(rings[0], 65);
    EXPECT_EQ(t.Shots(65).size(), 8u);
    // The first flank shot is variant 2 (14 shots left), from turret A.
    const std::vector<int> flank = t.FramesFrom(kTurretAX + 6 * kPx, kTurretAY - 22 * kPx);
    ASSERT_FALSE(flank.empty());
    EXPECT_EQ(flank[0], 193);
    // The first centre shot: all three kinds from the body.
    const std::vector<sub_task_tests::Logged> centre = t.Of(sym::FireEnemyBullet);
    ASSERT_GE(centre.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(centre[i].frame, centre[0].frame);
      EXPECT_EQ(std::vector<int32_t>(centre[i].args.begin() + 1, centre[i].args.begin() + 4),
                (std::vector<int32_t>{i == 0 ? 15 : i == 1 ? 18 : 19, kBodyX, kBodyY}));
    }
  }
}

// The first volley of a burst snaps both turret angles to the aim; later
// volleys turn them toward it by at most 2 units.
TEST(WingTurretTurretBurst, TurretAimSnapsOnTheFirstVolleyThenTurnsByTwo) {
  const int32_t aim_a = Aim(kTurretAX, kTurretAY), aim_b = Aim(kTurretBX, kTurretBY);
  const struct {
    int32_t volleys_left, angle_a, angle_b, want_a, want_b;
  } cases[] = {{2, aim_a + 40, aim_b - 40, aim_a, aim_b}, {1, aim_a + 40, aim_b - 40, aim_a + 38, aim_b - 38}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.volleys_left);
    WingTurretTest t;
    const uint32_t handle = t.Start(sym::TurretBurstStarter);
    t.SetBlock(handle, 0, 0);
    t.SetBlock(handle, 16, k.volleys_left);
    t.SetBlock(handle, 40, k.angle_a);
    t.SetBlock(handle, 44, k.angle_b);
    t.Run(handle);
    EXPECT_EQ(t.BlockWord(handle, 40), k.want_a);
    EXPECT_EQ(t.BlockWord(handle, 44), k.want_b);
    // Turret B fires (four bursts left) on its turned angle.
    EXPECT_EQ(t.Shots(1).back()[4], static_cast<uint16_t>(k.want_b));
  }
}

// ---- the mirror sweep ---------------------------------------------------------

TEST(WingTurretMirrorSweep, MirroredPairsThenTheClosingShots) {
  for (const BuildDescriptor* build : {&kSelaNormalBuild, &kVostikNormalBuild}) {
    SCOPED_TRACE(build->library);
    WingTurretTest t(*build);
    const uint32_t handle = t.Start(sym::MirrorSweepStarter);
    const int end = t.RunUntilGone(handle);
    const std::vector<int> frames = t.FramesFrom(kMirrorX, kMirrorY);
    // 313 pairs and one bullet straight down every second frame, then an
    // aimed shot 41 frames on and a second 17 frames after it.
    ASSERT_EQ(frames.size(), 316u);
    EXPECT_EQ(frames.front(), 33);
    EXPECT_EQ(frames[313], 33 + 2 * 313);
    EXPECT_EQ(frames[314], 700);
    EXPECT_EQ(frames[315], 717);
    EXPECT_EQ(end, 717);
    const uint32_t o = t.Owner();
    EXPECT_EQ(t.Shots(33), (std::vector<Row>{Request(o, 37, kMirrorX, kMirrorY, -41, 4),
                                             Request(o, 37, kMirrorX, kMirrorY, -41, -4)}));
    // Every third pair is one faster, up to 45.
    EXPECT_EQ(t.Shots(37)[0], Request(o, 37, kMirrorX, kMirrorY, -41, 22));
    EXPECT_EQ(t.Shots(39)[0], Request(o, 37, kMirrorX, kMirrorY, -40, 31));
    EXPECT_EQ(t.Shots(33 + 2 * 312)[1], Request(o, 37, kMirrorX, kMirrorY, 29, -(4 + 9 * 312)));
    EXPECT_EQ(t.Shots(33 + 2 * 313), (std::vector<Row>{Request(o, 37, kMirrorX, kMirrorY, 29, 256)}));
    const int32_t aim = Aim(kMirrorX, kMirrorY);
    EXPECT_EQ(t.Shots(700), (std::vector<Row>{Request(o, 37, kMirrorX, kMirrorY, -6, aim, 31, 16)}));
    EXPECT_EQ(t.Shots(717), (std::vector<Row>{Request(o, 37, kMirrorX, kMirrorY, 24, aim + 8, 35, 8)}));
  }
}

}  // namespace
}  // namespace wing_turret_tests
}  // namespace orvane::module
