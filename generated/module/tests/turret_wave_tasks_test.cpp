// The boss's turret, wave and burst tasks, frame by frame through their
// entries on the owner's 30-record pool: the starters' blocks, draws and
// turret words; each worker's schedule and shots with the player-state byte
// set and clear; the turret frames that end the task; the end request of
// the turning-aim bursts; tasks without task memory; and the libraries'
// differences.
#include <algorithm>
#include <string>

#include "generated/module/tests/g2b_sub_task_fixture.h"

namespace orvane::module {
namespace turret_wave_tests {
namespace {

using sub_task_tests::Aim;
using sub_task_tests::Args;
using sub_task_tests::Logged;

constexpr int32_t kBit = -100;   // a starter's random bit, in a table of words
constexpr int32_t kEdge = -101;  // the top-edge spawn's random table entry
constexpr int32_t kUnitX = 200 * kPx, kUnitY = 400 * kPx, kShift = 16 * kPx;
constexpr int32_t kEmitterX = 120 * kPx, kEmitterY = 300 * kPx;
constexpr int32_t kLevel = 5;

class TurretWaveTest : public g2b_sub_task_tests::G2BSubTaskTest {
 protected:
  explicit TurretWaveTest(const BuildDescriptor& build = kSelaRuzareraBuild) : G2BSubTaskTest(build) {
    Poke<uint32_t>(area_ + 36, manager_);
    MoveBody(kUnitX, kUnitY);
    Poke<int32_t>(area_ + 16, kShift);
    Poke<int32_t>(area_ + 6812, kEmitterX);
    Poke<int32_t>(area_ + 6816, kEmitterY);
    Poke<int32_t>(area_ + 6864, 3);  // the turret's slot is open
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, static_cast<uint32_t>(Sin(a)), a);
    SetWord(sym::BulletSpeedWord, static_cast<uint32_t>(kLevel));
    for (uint32_t k = 0; k < 30; ++k) Poke<uint16_t>(Addr(sym::EdgePositionTable) + 2 * k, EdgeX(k));
    Record(sym::FireEnemyBulletVariant4, 10);
    Record(sym::FireEnemyBulletVariant7, 11);
  }

  // A sine table whose entries all differ and stay small.
  static int32_t Sin(uint32_t a) { return 10 * static_cast<int32_t>(a & 511) - 2560; }
  static int32_t Cos(uint32_t a) { return Sin(a + 128); }
  static uint16_t EdgeX(uint32_t k) { return static_cast<uint16_t>(5 + 9 * k); }
  static std::pair<int32_t, int32_t> Out(int32_t x, int32_t y, int32_t distance, int32_t angle) {
    return {x + distance * Sin(static_cast<uint32_t>(angle)), y + distance * Cos(static_cast<uint32_t>(angle))};
  }
  // Runs up to `frames` frames, fewer when the task ends; every routine
  // returns 1, also on the frame it ends its task.
  void RunLive(uint32_t handle, int frames) {
    for (int f = 0; f < frames && Record30(handle) != 0; ++f) EXPECT_EQ(Run(handle), 1u);
  }
  // A fresh run: no tasks, an empty log, the byte as `players` says.
  uint32_t Fresh(CodeSymbol starter, std::vector<uint32_t> params, bool players) {
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    Call<uint32_t>(sym::KillAllTasks20, manager_);
    log_.clear();
    SetPlayers(players);
    return Launch(starter, params);
  }
  // How many calls of `routine` each frame it was called on got.
  std::vector<std::pair<int, size_t>> CountsOf(CodeSymbol routine) const {
    std::vector<std::pair<int, size_t>> out;
    for (const Logged& l : Of(routine)) {
      if (out.empty() || out.back().first != l.frame) out.push_back({l.frame, 0});
      ++out.back().second;
    }
    return out;
  }
};

// ---- [starters] ----------------------------------------------------------------

struct StarterCase {
  const char* name;
  CodeSymbol starter, worker;
  std::vector<uint32_t> params;
  bool players;
  int draws;
  std::vector<std::pair<uint32_t, int32_t>> words;
};

TEST_F(TurretWaveTest, StartersFillTheirBlocksFlipTheTargetPlayerAndSwitchToTheirWorkers) {
  const auto p = [](int32_t v) { return static_cast<uint32_t>(v); };
  const std::vector<StarterCase> cases = {
      {"twin-muzzle fan, set",
       sym::TwinMuzzleFanStarter,
       sym::TwinMuzzleFanWorker,
       {3},
       true,
       1,
       {{0, 0}, {4, 4}, {8, 0}, {12, 1}, {16, 0}, {20, 2}, {24, 3}, {44, 40}, {48, -4}, {60, kBit}, {68, 0},
        {72, 12}, {76, 24}}},
      {"twin-muzzle fan, clear", sym::TwinMuzzleFanStarter, sym::TwinMuzzleFanWorker, {1}, false, 1,
       {{24, 1}, {72, 6}, {76, 48}}},
      {"wing A, set",
       sym::WingVolleyStarter,
       sym::WingVolleyWorker,
       {7, 4, p(-3), 9},
       true,
       1,
       {{0, 7}, {4, 9}, {8, 0}, {12, 2}, {16, 0}, {20, 3}, {24, 4}, {40, 49}, {44, 5}, {56, kBit}, {60, 2},
        {68, 0}}},
      {"wing A, clear", sym::WingVolleyStarter, sym::WingVolleyWorker, {7, 4, p(-3), 9}, false, 1,
       {{12, 2}, {20, 1}, {44, 5}}},
      {"wing B, set", sym::WingVolleyStarterB, sym::WingVolleyWorkerB, {7, 4, p(-3), 9}, true, 1,
       {{0, 7}, {4, 9}, {12, 2}, {20, 3}, {24, 4}, {40, 49}, {44, -5}, {56, kBit}, {60, 2}, {68, 0}}},
      // (-3) / 2 truncates to -1.
      {"wing B, clear", sym::WingVolleyStarterB, sym::WingVolleyWorkerB, {7, 4, p(-3), 9}, false, 1,
       {{12, 8}, {20, 2}, {44, -3}}},
      {"tracking turret A",
       sym::TrackingTurretStarter,
       sym::TrackingTurretWorker,
       {},
       false,
       1,
       {{0, 64}, {4, 4}, {16, 12}, {20, 12}, {28, 96}, {32, 32}, {36, 4}, {44, 256}, {52, 0}, {56, 19}, {60, -4},
        {64, 48}, {72, 0}, {80, kBit}}},
      {"tracking turret B", sym::TrackingTurretStarterB, sym::TrackingTurretWorkerB, {}, true, 1,
       {{0, 64}, {16, 12}, {36, 4}, {44, 256}, {60, 4}, {64, 48}, {80, kBit}}},
      {"sweeping turret A",
       sym::SweepingTurretStarter,
       sym::SweepingTurretWorker,
       {0},
       false,
       0,
       {{0, 64}, {4, 4}, {16, 60}, {24, 96}, {28, 40}, {32, 64}, {36, 3}, {48, 216}, {52, 1}, {56, 19}, {60, -2},
        {64, 16}}},
      {"sweeping turret A, mirrored", sym::SweepingTurretStarter, sym::SweepingTurretWorker, {1}, false, 0,
       {{48, 296}, {52, -1}}},
      {"sweeping turret B, set", sym::SweepingTurretStarterB, sym::SweepingTurretWorkerB, {0}, true, 0,
       {{16, 48}, {48, 216}, {52, 1}, {60, 0}, {64, 16}}},
      {"sweeping turret B, clear", sym::SweepingTurretStarterB, sym::SweepingTurretWorkerB, {5}, false, 0,
       {{48, 296}, {52, -1}, {64, 8}}},
      {"paired wave, set",
       sym::PairedAimedWaveStarter,
       sym::PairedAimedWaveWorker,
       {3},
       true,
       1,
       {{0, 0}, {4, 4}, {8, 0}, {12, 1}, {16, 0}, {20, 1}, {24, 3}, {44, 37}, {60, kBit}, {68, 32}, {72, 0},
        {76, 10}, {80, 28}}},
      {"paired wave, clear", sym::PairedAimedWaveStarter, sym::PairedAimedWaveWorker, {3}, false, 1,
       {{68, 16}, {76, 5}, {80, 56}}},
      {"turning aim A",
       sym::TurningAimBurstStarter,
       sym::TurningAimBurstWorker,
       {},
       false,
       0,
       {{0, 0}, {4, 28}, {8, 0}, {12, 4}, {16, 0}, {20, 3}, {32, 256}, {36, 19}, {40, 0}, {56, 0}, {60, 3}}},
      {"turning aim B, set", sym::TurningAimBurstStarterB, sym::TurningAimBurstWorkerB, {}, true, 0,
       {{0, 0}, {4, 24}, {8, 0}, {12, 4}, {16, 0}, {20, 2}, {32, 256}, {36, 19}, {40, 0}, {56, 0}}},
      {"turning aim B, clear", sym::TurningAimBurstStarterB, sym::TurningAimBurstWorkerB, {}, false, 0,
       {{4, 48}, {12, 16}, {20, 1}}},
      {"speed ramp A",
       sym::SpeedRampBurstStarter,
       sym::SpeedRampBurstWorker,
       {6, 3},
       true,
       0,
       {{0, 0}, {4, 0}, {8, 0}, {12, 3}, {16, 0}, {20, 6}, {40, 52}, {44, 2}}},
      {"speed ramp B", sym::SpeedRampBurstStarterB, sym::SpeedRampBurstWorkerB, {6, 3}, false, 0,
       {{12, 3}, {20, 6}, {40, 52}, {44, 1}}},
      {"top edge, slow", sym::TopEdgeSpawnStarter, sym::TopEdgeSpawnWorker, {0}, true, 1,
       {{0, 32}, {4, 3}, {16, 100}, {52, kEdge}}},
      {"top edge, dense", sym::TopEdgeSpawnStarter, sym::TopEdgeSpawnWorker, {1}, false, 1,
       {{0, 32}, {4, 2}, {16, 184}, {52, kEdge}}},
  };
  for (const StarterCase& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t handle = LaunchStarter(k.starter, k.worker, k.params, k.players, 0, k.draws);
    HostSeed drawn{kStarterSeed};
    const uint32_t upper = drawn.Next();
    for (const auto& [offset, value] : k.words) {
      SCOPED_TRACE(offset);
      const int32_t want = value == kBit    ? static_cast<int32_t>(upper % 2)
                           : value == kEdge ? static_cast<int32_t>(upper % 30)
                                            : value;
      EXPECT_EQ(BlockWord(handle, offset), want);
    }
  }
}

TEST_F(TurretWaveTest, TurretStartersSetTheTurretAndOpenAClosedSlot) {
  struct Case {
    CodeSymbol starter, worker;
    std::vector<uint32_t> params;
    int32_t angle, mode;
    int draws;
  };
  for (const Case& k : {Case{sym::TrackingTurretStarter, sym::TrackingTurretWorker, {}, 256, 2, 1},
                        Case{sym::TrackingTurretStarterB, sym::TrackingTurretWorkerB, {}, 256, 2, 1},
                        Case{sym::SweepingTurretStarter, sym::SweepingTurretWorker, {0}, 216, 4, 0},
                        Case{sym::SweepingTurretStarterB, sym::SweepingTurretWorkerB, {1}, 296, 4, 0}}) {
    for (const auto& [state, opens] :
         std::vector<std::pair<int32_t, bool>>{{0, true}, {1, false}, {2, true}, {3, false}}) {
      SCOPED_TRACE(state);
      Call<uint32_t>(sym::KillAllTasks20, manager_);
      Poke<int32_t>(area_ + 6864, state);
      LaunchStarter(k.starter, k.worker, k.params, true, 1, k.draws);
      EXPECT_EQ(Peek<int32_t>(area_ + 76), k.angle);
      EXPECT_EQ(Peek<int32_t>(area_ + 80), k.mode);
      const std::vector<uint32_t> want =
          opens ? std::vector<uint32_t>{Addr(sym::PartSlot0Opener)} : std::vector<uint32_t>{};
      EXPECT_EQ(Pool20Routines(), want);
    }
  }
}

// Without task memory a starter ends its task and leaves the owner, the
// seed and the work area alone; a worker without a block ends too.
TEST_F(TurretWaveTest, TasksWithoutTaskMemoryEndAndWriteNothing) {
  const std::vector<CodeSymbol> routines = {
      sym::TwinMuzzleFanStarter,    sym::TwinMuzzleFanWorker,    sym::WingVolleyStarter,
      sym::WingVolleyWorker,        sym::WingVolleyStarterB,     sym::WingVolleyWorkerB,
      sym::TrackingTurretStarter,   sym::TrackingTurretWorker,   sym::TrackingTurretStarterB,
      sym::TrackingTurretWorkerB,   sym::SweepingTurretStarter,  sym::SweepingTurretWorker,
      sym::SweepingTurretStarterB,  sym::SweepingTurretWorkerB,  sym::PairedAimedWaveStarter,
      sym::PairedAimedWaveWorker,   sym::TurningAimBurstStarter, sym::TurningAimBurstWorker,
      sym::TurningAimBurstStarterB, sym::TurningAimBurstWorkerB, sym::SpeedRampBurstStarter,
      sym::SpeedRampBurstWorker,    sym::SpeedRampBurstStarterB, sym::SpeedRampBurstWorkerB,
      sym::TopEdgeSpawnStarter,     sym::TopEdgeSpawnWorker,
  };
  Poke<int32_t>(area_ + 76, 7);
  Poke<int32_t>(area_ + 80, 8);
  Poke<int32_t>(area_ + 6864, 0);
  for (const CodeSymbol routine : routines) CheckEndsWithoutTaskMemory(routine);
  EXPECT_EQ(Peek<int32_t>(area_ + 76), 7);
  EXPECT_EQ(Peek<int32_t>(area_ + 80), 8);
  EXPECT_TRUE(Pool20Routines().empty());
}

// ---- [twin-muzzle fans] ------------------------------------------------------------

// Wave k has k + 1 volleys, every second frame; five frames of wait between
// waves, and the first volley of a wave two frames after the wait.
TEST_F(TurretWaveTest, TwinMuzzleFanWavesGrowAndEndAfterTheirCount) {
  struct Case {
    uint32_t waves;
    bool players;
    std::vector<std::pair<int, size_t>> fan_bullets;  // frame, Variant4 calls (both fans)
    int ended;
  };
  const std::vector<Case> cases = {
      {2, true, {{2, 24}, {4, 24}, {11, 26}, {13, 26}, {15, 26}}, 15},
      {2, false, {{2, 12}, {4, 12}, {11, 14}, {13, 14}, {15, 14}}, 15},
      {1, true, {{2, 24}, {4, 24}}, 4},
      {0, false, {{2, 12}, {4, 12}}, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.waves);
    const uint32_t handle = Fresh(sym::TwinMuzzleFanStarter, {k.waves}, k.players);
    EXPECT_EQ(RunUntilGone(handle), k.ended);
    EXPECT_EQ(CountsOf(sym::FireEnemyBulletVariant4), k.fan_bullets);
    // The aimed shots come on every wave's first volley, one per muzzle.
    std::vector<std::pair<int, size_t>> aimed = {{2, 2}};
    if (k.waves == 2) aimed.push_back({11, 2});
    EXPECT_EQ(CountsOf(sym::FireEnemyBullet), aimed);
  }
}

TEST_F(TurretWaveTest, TwinMuzzleFanHoldsItsFirstAimsAndSpreadsItsFansByTheWave) {
  for (const bool players : {true, false}) {
    SCOPED_TRACE(players);
    MoveBody(kUnitX, kUnitY);
    SetSeed(7);
    const uint32_t handle = Fresh(sym::TwinMuzzleFanStarter, {2}, players);
    const int32_t side = BlockWord(handle, 60) & 1;
    const int32_t xl = kUnitX - 80 * kPx, xr = kUnitX + 80 * kPx, y = kUnitY + kShift - 160 * kPx;
    const int32_t al = Aim(xl, y), ar = Aim(xr, y);
    RunLive(handle, 2);
    // The unit moves after the first volley: the fans keep the first aims
    // and fire from the new muzzles.
    MoveBody(kUnitX + 10 * kPx, kUnitY);
    RunLive(handle, 20);
    // Every volley aims from both muzzles.
    EXPECT_EQ(Of(sym::AimAtTargetPlayer).size(), 2u * 5);
    EXPECT_EQ(On(sym::AimAtTargetPlayer, 4)[0], (Args{Owner(), xl + 10 * kPx, y}));

    const int32_t speed = -kLevel, t20 = players ? -1 : 35;
    // Volley j of wave k fires with offset 8 + (j - 1) k on the wave's side.
    struct Volley {
      int frame;
      int32_t n, spacing, offset;
      int32_t x_shift;
    };
    const int32_t sign1 = side == 0 ? 1 : -1;
    const std::vector<Volley> volleys = {
        {2, players ? 12 : 6, players ? 24 : 48, sign1 * 8, 0},
        {4, players ? 12 : 6, players ? 24 : 48, sign1 * 9, 10 * kPx},
        {11, players ? 13 : 7, players ? 20 : 44, -sign1 * 8, 10 * kPx},
        {13, players ? 13 : 7, players ? 20 : 44, -sign1 * 10, 10 * kPx},
        {15, players ? 13 : 7, players ? 20 : 44, -sign1 * 12, 10 * kPx},
    };
    for (const Volley& v : volleys) {
      SCOPED_TRACE(v.frame);
      std::vector<Args> want;
      for (const auto& [x, aim, t16] : {std::tuple<int32_t, int32_t, int32_t>{xl, al, 2}, {xr, ar, 1}}) {
        const int32_t half = v.spacing * (v.n / 2);
        for (int32_t i = 0; i < v.n; ++i) {
          want.push_back({Owner(), 40, x + v.x_shift, y, speed, (aim - half + i * v.spacing + v.offset) & 0xFFFF, t20,
                          16, t16, 0});
        }
      }
      EXPECT_EQ(On(sym::FireEnemyBulletVariant4, v.frame), want);
    }
    EXPECT_EQ(On(sym::FireEnemyBullet, 11),
              (std::vector<Args>{{Owner(), 46, xl + 10 * kPx, y, -4, al, 9, 16, 0},
                                 {Owner(), 46, xr + 10 * kPx, y, -4, ar, 9, 16, 0}}));
  }
}

// ---- [wing volleys] -----------------------------------------------------------------

TEST_F(TurretWaveTest, WingVolleysAlternateMuzzlesAndGrowTheirWings) {
  struct Case {
    const char* name;
    CodeSymbol starter;
    bool players;
    int32_t dx, dy;
    int32_t n_per_pairs;  // wing pairs fired per pair word
    int32_t step;
    bool slow;             // task A with the byte clear: every bullet at -5
    int gap;               // frames between the volleys of a burst
    std::vector<int> frames;  // of the centre shots, first bursts
  };
  // First wait 2, pause 5: a burst begins on the sixth frame of its wait,
  // and its volley countdown carries over from the last burst. Task A:
  // volleys every 3 frames; 3 a burst with the byte set, growing every
  // second burst; 1 with it clear. Task B with the byte clear: 2 a burst,
  // every 9 frames.
  const std::vector<Case> cases = {
      {"A, set", sym::WingVolleyStarter, true, 80, 120, 2, 16, false, 3, {4, 7, 10, 19, 22, 25, 34, 37, 40, 43}},
      {"A, clear", sym::WingVolleyStarter, false, 80, 120, 1, 32, true, 3, {4, 13, 22, 31}},
      {"B, set", sym::WingVolleyStarterB, true, 94, 148, 1, 36, false, 3, {4, 7, 10, 19, 22, 25, 34, 37, 40, 49}},
      {"B, clear", sym::WingVolleyStarterB, false, 94, 148, 1, 36, false, 9, {4, 13, 28, 37, 52, 61, 76, 85}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetSeed(11);
    const uint32_t handle = Fresh(k.starter, {2, 4, 10, 5}, k.players);
    const bool left_first = (BlockWord(handle, 56) & 1) != 0;
    const int32_t speed = BlockWord(handle, 44);
    const int ended = RunUntilGone(handle);
    std::vector<int> centre;
    int32_t pairs = 0, burst = 0;
    int last = -100;
    std::vector<Logged> shots = Of(sym::FireEnemyBulletChecked);
    for (size_t i = 0; i < shots.size();) {
      const Logged& l = shots[i];
      centre.push_back(l.frame);
      if (l.frame - last > k.gap) {
        ++burst;
        pairs = (burst - 1) / 2;
      }
      last = l.frame;
      const bool left = ((burst - 1) % 2 == 0) == left_first;
      const int32_t x0 = kUnitX + (left ? -k.dx : k.dx) * kPx, y0 = kUnitY - k.dy * kPx;
      const int32_t a = l.args[5];
      EXPECT_EQ(l.args, (Args{Owner(), 49, x0, y0, k.slow ? -5 : speed, a, 0}));
      const int32_t n = k.n_per_pairs * pairs;
      ASSERT_LE(i + 1 + 2 * static_cast<size_t>(n), shots.size());
      for (int32_t w = 1; w <= n; ++w) {
        const int32_t s = k.slow ? -5 : speed - 4 * w;
        const auto [x1, y1] = Out(x0, y0, 128 * w, a + 384);
        const auto [x2, y2] = Out(x0, y0, 128 * w, a + 128);
        EXPECT_EQ(shots[i + 2 * w - 1].args, (Args{Owner(), 49, x1, y1, s, a - k.step * w, 0}));
        EXPECT_EQ(shots[i + 2 * w].args, (Args{Owner(), 49, x2, y2, s, a + k.step * w, 0}));
      }
      i += 1 + 2 * static_cast<size_t>(n);
    }
    std::vector<int> first(centre.begin(), centre.begin() + std::min(centre.size(), k.frames.size()));
    EXPECT_EQ(first, k.frames);
    EXPECT_EQ(burst, 4);
    EXPECT_EQ(ended, centre.back());
    // The last burst hands parts 1 and 2 to their count-downs.
    EXPECT_EQ(Pool20Routines(), (std::vector<uint32_t>{Addr(sym::StartAnimCountDownA), Addr(sym::StartAnimCountDownB)}));
  }
}

TEST_F(TurretWaveTest, WingVolleysAimAtEachBurstsFirstVolley) {
  SetSeed(11);
  const uint32_t handle = Fresh(sym::WingVolleyStarter, {0, 2, 10, 5}, true);
  const bool left = (BlockWord(handle, 56) & 1) != 0;
  const int32_t x0 = kUnitX + (left ? -80 : 80) * kPx, y0 = kUnitY - 120 * kPx;
  RunLive(handle, 2);
  MoveBody(kUnitX + 3 * kPx, kUnitY);
  RunLive(handle, 60);
  const std::vector<Logged> shots = Of(sym::FireEnemyBulletChecked);
  ASSERT_EQ(shots.size(), 6u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(shots[i].args[5], Aim(x0, y0));
  // The second burst fires from the other muzzle, aimed afresh.
  const int32_t x1 = kUnitX + 3 * kPx + (left ? 80 : -80) * kPx;
  for (size_t i = 3; i < 6; ++i) EXPECT_EQ(shots[i].args[5], Aim(x1, y0));
  EXPECT_EQ(Record30(handle), 0u);
}

// ---- [tracking turrets] -----------------------------------------------------------

TEST_F(TurretWaveTest, TrackingTurretTurnsWithinItsArcOutsideVolleys) {
  // The aim double gives (3 x + y) & 511 from the emitter (x, 300). Aims
  // outside 192..320 hold the turret at the nearer limit; it turns a unit a
  // frame from 256 until the first volley.
  struct Case {
    int32_t emitter_x, aim, held;
  };
  for (const Case& k : {Case{120, 148, 192}, Case{40, 420, 320}, Case{156, 256, 256}, Case{169, 295, 295}}) {
    SCOPED_TRACE(k.emitter_x);
    Poke<int32_t>(area_ + 6812, k.emitter_x * kPx);
    ASSERT_EQ(Aim(k.emitter_x * kPx, kEmitterY), k.aim);
    const uint32_t handle = Fresh(sym::TrackingTurretStarter, {}, true);
    for (int f = 1; f <= 64; ++f) {
      Run(handle);
      const int32_t d = BlockWord(handle, 44);
      const int32_t want = k.held > 256 ? std::min(256 + f, k.held) : std::max(256 - f, k.held);
      ASSERT_EQ(d, want) << f;
      EXPECT_EQ(Peek<int32_t>(area_ + 76), d);
      EXPECT_EQ(Peek<int32_t>(area_ + 80), 1);
    }
  }
}

TEST_F(TurretWaveTest, TrackingTurretStreamsObjectsAndSideShots) {
  struct Case {
    const char* name;
    CodeSymbol starter;
    int32_t step, pause, lowest, angle, word_20;
    std::vector<int32_t> side_speeds;
  };
  const std::vector<Case> cases = {
      {"A", sym::TrackingTurretStarter, 4, 32, 12, 96, 24, {-2, 0, 2, 4, 6, 8, 8}},
      {"B", sym::TrackingTurretStarterB, 8, 48, 16, 80, 20, {6, 8, 8}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetSeed(3);
    const uint32_t handle = Fresh(k.starter, {}, true);
    const int32_t row = BlockWord(handle, 80);
    DirtyStack();
    const int ended = RunUntilGone(handle);

    // Objects: 12, 16, 20 and 24 a volley, every 5 frames, after 65 frames
    // and then after each pause.
    const std::vector<Logged> objects = Of(sym::StartListedObject);
    ASSERT_EQ(objects.size(), 12u + 16 + 20 + 24);
    std::vector<int> starts;
    int last = -100;
    int32_t speed = 48;
    for (const Logged& l : objects) {
      if (l.frame - last != 5) {
        starts.push_back(l.frame);
        speed = 48;
      }
      last = l.frame;
      ASSERT_GE(l.args.size(), 15u);
      EXPECT_EQ(l.args[0], 162);
      const int32_t dir = l.args[8];
      EXPECT_EQ(l.args[1], kEmitterX + 512 * Sin(static_cast<uint32_t>(dir)));
      EXPECT_EQ(l.args[2], kEmitterY + 512 * Cos(static_cast<uint32_t>(dir)));
      EXPECT_EQ((Args(l.args.begin() + 4, l.args.end())),
                (Args{0, 0, 0, static_cast<int32_t>(area_), dir, speed, 0, 0, 0, 0, 0}));
      speed = std::min(speed + k.step, 144);
    }
    const int p = k.pause + 1;
    EXPECT_EQ(starts, (std::vector<int>{65, 120 + p, 120 + p + 75 + p, 120 + p + 75 + p + 95 + p}));
    EXPECT_EQ(ended, objects.back().frame);

    // Side shots: after 97 frames, then 33, 31, 29 ... down to the lowest
    // period + 1; pairs at +-angle from the turret, alternating word +18.
    std::vector<int> frames;
    int f = 97, period = 32;
    while (f <= ended) {
      frames.push_back(f);
      f += period + 1;
      period = std::max(period - 2, k.lowest);
    }
    EXPECT_EQ(FramesOf(sym::FireEnemyBullet), frames);
    const std::vector<Logged> sides = Of(sym::FireEnemyBullet);
    ASSERT_EQ(sides.size(), 2 * frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
      SCOPED_TRACE(i);
      const int32_t s = k.side_speeds[std::min(i, k.side_speeds.size() - 1)];
      const int32_t w18 = ((row + static_cast<int32_t>(i)) & 1) != 0 ? 7 : 6;
      const int32_t d = sides[2 * i].args[5] - k.angle;
      EXPECT_EQ(sides[2 * i].args, (Args{Owner(), 19, kEmitterX, kEmitterY + 24 * kPx, s, d + k.angle, w18,
                                         k.word_20, 0}));
      EXPECT_EQ(sides[2 * i + 1].args, (Args{Owner(), 19, kEmitterX, kEmitterY + 24 * kPx, s, d - k.angle, w18,
                                             k.word_20, 0}));
    }
  }
}

// The frame on which a turret's last volley or launch ends still fires its
// side shots; the task, and its block, go after them. The kill here spoils
// the block first, so any use after it would show.
TEST_F(TurretWaveTest, TurretsLastFrameFiresItsSideShotsBeforeEnding) {
  struct Case {
    const char* name;
    CodeSymbol starter;
    std::vector<std::pair<uint32_t, int32_t>> words;  // set before the last frame
    int32_t side_speed;
  };
  const std::vector<Case> cases = {
      // An object due, the volley's last, the task's last volley, side shots due.
      {"tracking", sym::TrackingTurretStarter, {{0, 0}, {16, 1}, {36, 1}, {28, 0}, {60, 2}}, 4},
      // The last object due, side shots due.
      {"sweeping", sym::SweepingTurretStarter, {{0, 0}, {16, 1}, {24, 0}}, -2},
  };
  const RecompiledFunction kill = ThisImage().RoutineOf(sym::KillTask30);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t handle = Fresh(k.starter, {0}, true);
    RunLive(handle, 1);
    const uint32_t block = Block(handle);
    for (const auto& [offset, value] : k.words) Poke<int32_t>(block + offset, value);
    RegisterRoutine(ThisImage(), sym::KillTask30, [this, kill, block](PPCContext& ctx, uint8_t* base) {
      for (uint32_t i = 0; i < 23; ++i) Poke<uint32_t>(block + 4 * i, 0xDEADBEEF);
      kill(ctx, base);
    });
    log_.clear();
    EXPECT_EQ(Run(handle), 1u);
    RegisterRoutine(ThisImage(), sym::KillTask30, kill);
    EXPECT_EQ(Record30(handle), 0u);
    EXPECT_EQ(CountsOf(sym::StartListedObject), (std::vector<std::pair<int, size_t>>{{2, 1}}));
    ASSERT_EQ(Of(sym::FireEnemyBullet).size(), 2u);
    EXPECT_EQ(Of(sym::FireEnemyBullet)[0].args[4], k.side_speed);
    // Nothing was written to the block after the kill.
    for (uint32_t i = 0; i < 21; ++i) EXPECT_EQ(Peek<uint32_t>(block + 4 * i), 0xDEADBEEFu) << i;
  }
}

// ---- [sweeping turrets] -----------------------------------------------------------

TEST_F(TurretWaveTest, SweepingTurretsSweepLaunchAndFireTheirSidePairs) {
  struct Case {
    const char* name;
    CodeSymbol starter;
    uint32_t mirrored;
    bool players;
    size_t objects;
    int32_t first_speed, step;
    std::vector<int> side_frames;  // the first ones
    std::vector<int32_t> side_speeds;
    int32_t angle, word_18;
  };
  const std::vector<Case> cases = {
      {"A, set", sym::SweepingTurretStarter, 0, true, 60, 16, 4, {97, 138, 179, 220}, {-2, -2, -2, -2}, 80, 6},
      {"A, clear", sym::SweepingTurretStarter, 1, false, 60, 16, 4, {97, 148, 199, 250}, {-2, -2, -2, -2}, 80, 6},
      {"B, set", sym::SweepingTurretStarterB, 0, true, 48, 16, 8, {97, 138, 176, 211, 243, 272}, {8, 16, 24, 32, 32, 32},
       96, 4},
      // Task B fires nothing with the byte clear; its objects start slower.
      {"B, clear", sym::SweepingTurretStarterB, 1, false, 48, 8, 8, {}, {}, 96, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t handle = Fresh(k.starter, {k.mirrored}, k.players);
    DirtyStack();
    const int ended = RunUntilGone(handle);
    const std::vector<Logged> objects = Of(sym::StartListedObject);
    ASSERT_EQ(objects.size(), k.objects);
    EXPECT_EQ(ended, 65 + 5 * static_cast<int>(k.objects - 1));
    for (size_t i = 0; i < objects.size(); ++i) {
      const Logged& l = objects[i];
      ASSERT_EQ(l.frame, 65 + 5 * static_cast<int>(i));
      // The sweep moves a unit every fourth frame from the 65th.
      const int32_t swept = (l.frame - 65) / 4 + 1;
      const int32_t d = k.mirrored ? 296 - swept : 216 + swept;
      const int32_t speed = std::min(k.first_speed + k.step * static_cast<int32_t>(i), 128);
      EXPECT_EQ(l.args[1], kEmitterX + 512 * Sin(static_cast<uint32_t>(d)));
      EXPECT_EQ(l.args[2], kEmitterY + 512 * Cos(static_cast<uint32_t>(d)));
      EXPECT_EQ((Args(l.args.begin() + 4, l.args.end())),
                (Args{0, 0, 0, static_cast<int32_t>(area_), d, speed, 0, 0, 0, 0, 0}));
    }
    // The turret word follows the last launch, not the sweep in between.
    const int32_t last_swept = (ended - 65) / 4 + 1;
    EXPECT_EQ(Peek<int32_t>(area_ + 76), k.mirrored ? 296 - last_swept : 216 + last_swept);

    std::vector<int> frames = FramesOf(sym::FireEnemyBullet);
    frames.resize(std::min(frames.size(), k.side_frames.size()));
    EXPECT_EQ(frames, k.side_frames);
    const std::vector<Logged> sides = Of(sym::FireEnemyBullet);
    for (size_t i = 0; i < k.side_frames.size(); ++i) {
      const int32_t swept = (sides[2 * i].frame - 65 + 4) / 4;
      const int32_t d = k.mirrored ? 296 - std::max(swept, 0) : 216 + std::max(swept, 0);
      EXPECT_EQ(sides[2 * i].args, (Args{Owner(), 19, kEmitterX, kEmitterY + 24 * kPx, k.side_speeds[i], d + k.angle,
                                         k.word_18, 24, 0}));
      EXPECT_EQ(sides[2 * i + 1].args[5], d - k.angle);
    }
  }
}

// Task B's side-shot period and speed run on with the byte clear.
TEST_F(TurretWaveTest, SweepingTurretBAdvancesItsSideShotsWithoutFiring) {
  const uint32_t handle = Fresh(sym::SweepingTurretStarterB, {0}, false);
  RunLive(handle, 138);
  EXPECT_EQ(BlockWord(handle, 28), 34);
  EXPECT_EQ(BlockWord(handle, 60), 16);
  EXPECT_TRUE(Of(sym::FireEnemyBullet).empty());
}

// ---- [paired aimed waves] ---------------------------------------------------------

TEST_F(TurretWaveTest, PairedAimedWavesHoldTheirAimsAndAlternateTheirBulletWords) {
  for (const bool players : {true, false}) {
    SCOPED_TRACE(players);
    MoveBody(kUnitX, kUnitY);
    SetSeed(21);
    const uint32_t handle = Fresh(sym::PairedAimedWaveStarter, {3}, players);
    const int32_t bit = BlockWord(handle, 60) & 1;
    const int32_t xl = kUnitX - 94 * kPx, xr = kUnitX + 94 * kPx, y = kUnitY + kShift - 160 * kPx;
    RunLive(handle, 2);
    MoveBody(kUnitX - 4 * kPx, kUnitY);
    EXPECT_EQ(RunUntilGone(handle), 22);
    // Wave k has k volleys, every second frame, with five frames of wait
    // between the waves.
    EXPECT_EQ(FramesOf(sym::FireEnemyBulletVariant7), (std::vector<int>{2, 9, 11, 18, 20, 22}));
    const std::vector<Logged> shots = Of(sym::FireEnemyBulletVariant7);
    ASSERT_EQ(shots.size(), 12u);
    const int32_t base18 = players ? 10 : 5, w20 = players ? 28 : 56;
    for (size_t i = 0; i < shots.size(); ++i) {
      SCOPED_TRACE(i);
      const int wave = shots[i].frame < 9 ? 0 : shots[i].frame < 18 ? 1 : 2;
      const int32_t shift = i < 2 ? 0 : -4 * kPx;
      const bool left = i % 2 == 0;
      EXPECT_EQ(shots[i].args, (Args{Owner(), 37, (left ? xl : xr) + shift, y, 2 - kLevel,
                                     Aim(left ? xl : xr, y), base18 + ((bit + wave) & 1), w20, 1,
                                     wave == 0 ? (players ? 32 : 16) : 4, 2}));
    }
  }
}

// ---- [turning-aim bursts] ---------------------------------------------------------

TEST_F(TurretWaveTest, TurningAimBurstsTurnTowardTheTargetShotByShot) {
  const int32_t y = kUnitY - 104 * kPx;
  const uint32_t handle = Fresh(sym::TurningAimBurstStarter, {}, true);
  const int32_t first = Aim(kUnitX, y);
  RunLive(handle, 2);
  // The first shot points exactly at the target.
  EXPECT_EQ(On(sym::FireEnemyBullet, 2), (std::vector<Args>{{Owner(), 19, kUnitX, y, 0, first, 3, 28, -1}}));
  // The unit moves 30 pixels: the aim jumps by 90, the shots follow 4 a shot.
  MoveBody(kUnitX + 30 * kPx, kUnitY);
  RunLive(handle, 10);
  EXPECT_EQ(On(sym::FireEnemyBullet, 7)[0][5], first + 4);
  EXPECT_EQ(On(sym::FireEnemyBullet, 12)[0][5], first + 8);
}

TEST_F(TurretWaveTest, TurningAimBurstsRampUpAndEndOnlyAtABurstsEndOnRequest) {
  struct Burst {
    size_t shots;
    int32_t speed, word_18;
  };
  struct Case {
    const char* name;
    CodeSymbol starter, fires;
    bool players;
    int gap;  // frames between the shots of a burst
    std::vector<Burst> bursts;
  };
  const std::vector<Case> cases = {
      // Task A: 3 shots, a shot more (to 5) and word +18 two more (to 7)
      // every third burst.
      {"A",
       sym::TurningAimBurstStarter,
       sym::FireEnemyBullet,
       false,
       5,
       {{3, 0, 3}, {3, 2, 3}, {3, 4, 3}, {4, 6, 5}, {4, 8, 5}, {4, 10, 5}, {5, 12, 7}, {5, 14, 7}, {5, 16, 7},
        {5, 18, 7}, {5, 20, 7}, {5, 22, 7}, {5, 24, 7}}},
      // Task B with the byte set: 2 shots, one more (to 4) every second burst.
      {"B",
       sym::TurningAimBurstStarterB,
       sym::FireEnemyBulletChecked,
       true,
       5,
       {{2, 0, 0}, {2, 2, 0}, {3, 4, 0}, {3, 6, 0}, {4, 8, 0}, {4, 10, 0}, {4, 12, 0}}},
      // With it clear: 1 shot, every 17 frames.
      {"B, clear",
       sym::TurningAimBurstStarterB,
       sym::FireEnemyBulletChecked,
       false,
       17,
       {{1, 0, 0}, {1, 2, 0}, {2, 4, 0}, {2, 6, 0}, {3, 8, 0}, {3, 10, 0}, {4, 12, 0}, {4, 14, 0}, {4, 16, 0}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t handle = Fresh(k.starter, {}, k.players);
    // Without an end request the bursts go on.
    RunLive(handle, 1500);
    EXPECT_NE(Record30(handle), 0u);
    std::vector<Burst> bursts;
    int last = -100;
    for (const Logged& l : Of(k.fires)) {
      if (l.frame - last > k.gap) bursts.push_back({0, l.args[4], Addr(k.fires) == Addr(sym::FireEnemyBullet) ? l.args[6] : 0});
      ++bursts.back().shots;
      last = l.frame;
    }
    ASSERT_GE(bursts.size(), k.bursts.size());
    for (size_t i = 0; i < k.bursts.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(bursts[i].shots, k.bursts[i].shots);
      EXPECT_EQ(bursts[i].speed, k.bursts[i].speed);
      EXPECT_EQ(bursts[i].word_18, k.bursts[i].word_18);
    }
    // The wait shortens by 4 to 20, one burst late: task A's first two gaps
    // are 28 and 24 frames of wait.
    if (Addr(k.starter) == Addr(sym::TurningAimBurstStarter)) {
      const std::vector<int> frames = FramesOf(k.fires);
      EXPECT_EQ((std::vector<int>(frames.begin(), frames.begin() + 7)), (std::vector<int>{2, 7, 12, 46, 51, 56, 86}));
    }
    // An end request raised once the first burst has begun: the burst is
    // finished, then the task ends.
    const uint32_t h = Fresh(k.starter, {}, k.players);
    RunLive(h, 1);
    Stop(h);
    const int ended = RunUntilGone(h);
    EXPECT_EQ(Of(k.fires).size(), k.bursts[0].shots);
    EXPECT_EQ(ended, Of(k.fires).back().frame);
  }
}

// ---- [speed-ramp bursts] -----------------------------------------------------------

TEST_F(TurretWaveTest, SpeedRampBurstsFireAimedShotsFasterAndFasterAndEnd) {
  struct Case {
    const char* name;
    CodeSymbol starter;
    std::vector<uint32_t> params;
    bool players;
    std::vector<int> frames;
    std::vector<int32_t> speeds;
    int32_t w18, w20;
  };
  const std::vector<Case> cases = {
      {"A", sym::SpeedRampBurstStarter, {4, 2}, true, {2, 5, 8, 11}, {2, 5, 8, 11}, 6, 36},
      {"A, every frame", sym::SpeedRampBurstStarter, {3, 0}, false, {2, 3, 4}, {2, 5, 8}, 6, 36},
      {"B, set", sym::SpeedRampBurstStarterB, {3, 1}, true, {2, 4, 6}, {1, 2, 3}, 5, 40},
      {"B, clear", sym::SpeedRampBurstStarterB, {3, 1}, false, {2, 4, 6}, {1, 2, 3}, 2, 120},
      // A negative count fires one shot and ends.
      {"A, negative", sym::SpeedRampBurstStarter, {static_cast<uint32_t>(-2), 5}, true, {2}, {2}, 6, 36},
  };
  const int32_t y = kUnitY - 104 * kPx;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t handle = Fresh(k.starter, k.params, k.players);
    RunLive(handle, 1);
    MoveBody(kUnitX + 2 * kPx, kUnitY);  // each shot is aimed afresh
    EXPECT_EQ(RunUntilGone(handle), k.frames.back());
    EXPECT_EQ(FramesOf(sym::FireEnemyBullet), k.frames);
    const std::vector<Logged> shots = Of(sym::FireEnemyBullet);
    for (size_t i = 0; i < shots.size(); ++i) {
      EXPECT_EQ(shots[i].args, (Args{Owner(), 52, kUnitX + 2 * kPx, y, k.speeds[i], Aim(kUnitX + 2 * kPx, y), k.w18,
                                     k.w20, 0}));
    }
  }
}

// A burst of 0 shots re-arms with 0 shots every frame and never fires.
TEST_F(TurretWaveTest, SpeedRampBurstOfNoShotsWaitsForEver) {
  const uint32_t handle = Fresh(sym::SpeedRampBurstStarter, {0, 1}, true);
  RunLive(handle, 200);
  EXPECT_NE(Record30(handle), 0u);
  EXPECT_TRUE(Of(sym::FireEnemyBullet).empty());
  EXPECT_EQ(BlockWord(handle, 0), 0);
  EXPECT_EQ(BlockWord(handle, 16), 0);
}

// ---- [top-edge spawns] --------------------------------------------------------------

TEST_F(TurretWaveTest, TopEdgeSpawnsWalkThePositionTableFromARandomEntry) {
  for (const auto& [dense, every, count] : {std::tuple<uint32_t, int, size_t>{0, 4, 100}, {1, 3, 184}}) {
    SCOPED_TRACE(dense);
    SetSeed(77);
    const uint32_t handle = Fresh(sym::TopEdgeSpawnStarter, {dense}, true);
    const uint32_t start = static_cast<uint32_t>(BlockWord(handle, 52));
    EXPECT_EQ(start, (HostSeed{77}.Next()) % 30);
    DirtyStack();
    const int ended = RunUntilGone(handle);
    // The object double takes nothing: the spawns go on regardless.
    const std::vector<Logged> spawns = Of(sym::StartListedObject);
    ASSERT_EQ(spawns.size(), count);
    EXPECT_EQ(ended, spawns.back().frame);
    for (size_t i = 0; i < spawns.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(spawns[i].frame, 33 + every * static_cast<int>(i));
      const int32_t x = EdgeX((start + static_cast<uint32_t>(i)) % 30) * kPx;
      EXPECT_EQ(spawns[i].args,
                (Args{161, x, 0, spawns[i].args[3], 0, 0, 0, static_cast<int32_t>(area_), 0, 0, 0, 0, 0, 0, 0}));
    }
  }
}

// ---- [the libraries] ----------------------------------------------------------------

class TurretWaveBuildTest : public TurretWaveTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  TurretWaveBuildTest() : TurretWaveTest(*GetParam()) {}
  bool Common() const { return GetParam()->turret_wave_tasks == TurretWaveVersion::kCommon; }
};

// Outside the base library the starters take the set byte's values whatever
// the byte holds.
TEST_P(TurretWaveBuildTest, StartersTakeTheSetBytesValuesOutsideTheBaseLibrary) {
  EXPECT_EQ(Common(), std::string(GetParam()->library) != "orvane_sela_ruzarera");
  const bool set = Common();
  // A word the base starter leaves as the task memory held it.
  const int32_t kGarbage = static_cast<int32_t>(kTaskMemoryGarbage);
  struct Case {
    CodeSymbol starter, worker;
    std::vector<uint32_t> params;
    int draws;
    std::vector<std::pair<uint32_t, int32_t>> words;
  };
  const std::vector<Case> cases = {
      {sym::PairedAimedWaveStarter,
       sym::PairedAimedWaveWorker,
       {2},
       1,
       {{68, set ? 32 : 16}, {76, set ? 10 : 5}, {80, set ? 28 : 56}}},
      {sym::SweepingTurretStarterB, sym::SweepingTurretWorkerB, {0}, 0, {{64, set ? 16 : 8}}},
      // Tracking turret A's starter is the cone launcher's there (which also
      // clears +24 and +68).
      {sym::TrackingTurretStarter,
       sym::TrackingTurretWorker,
       {},
       1,
       {{24, set ? 0 : kGarbage},
        {28, set ? 64 : 96},
        {32, set ? 6 : 32},
        {60, set ? 12 : -4},
        {68, set ? 0 : kGarbage}}},
      // Sweeping turret A's starter is the rotating launcher's there (which
      // also writes +8 = 2 and +12 = 3).
      {sym::SweepingTurretStarter,
       sym::SweepingTurretWorker,
       {0},
       0,
       {{28, set ? 12 : 40}, {60, set ? 4 : -2}, {64, set ? 128 : 16}}},
      {sym::TurningAimBurstStarterB,
       sym::TurningAimBurstWorkerB,
       {},
       0,
       {{4, set ? 24 : 48}, {12, set ? 4 : 16}, {20, set ? 2 : 1}}},
      // The second wing volley starts with the common sub-task starter G there.
      {sym::WingVolleyStarterB, sym::WingVolleyWorkerB, {0, 1, 4, 0}, 1,
       {{12, set ? 2 : 8}, {20, set ? 3 : 2}, {44, set ? 2 : 0}}},
      // Speed-ramp burst A's starter is the lagging aimed burst's there, on
      // its own block: +24 = 8, kind 19 at +32, speeds -8 at +36 and +40.
      {sym::SpeedRampBurstStarter,
       sym::SpeedRampBurstWorker,
       {6, 3},
       0,
       {{12, 3},
        {20, 6},
        {24, set ? 8 : kGarbage},
        {32, set ? 19 : kGarbage},
        {36, set ? -8 : kGarbage},
        {40, set ? -8 : 52},
        {44, set ? kGarbage : 2}}},
      // The twin-muzzle fan's starter is the sweeping line volley's there.
      {sym::TwinMuzzleFanStarter, sym::TwinMuzzleFanWorker, {2}, 1, {{72, set ? 12 : 6}, {76, set ? 24 : 48}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(Addr(k.starter));
    const uint32_t handle = LaunchStarter(k.starter, k.worker, k.params, false, 0, k.draws);
    for (const auto& [offset, value] : k.words) {
      SCOPED_TRACE(offset);
      EXPECT_EQ(BlockWord(handle, offset), value);
    }
  }
}

// Outside the base library the shots of tracking turret B, turning-aim
// burst B and both speed-ramp bursts (the first being the lagging aimed
// burst there) are taken from the pool directly, with the no-fire word as
// their only check: no height rule, no slower bullets.
TEST_P(TurretWaveBuildTest, WorkersShotsTestOnlyTheNoFireWordOutsideTheBaseLibrary) {
  struct Case {
    const char* name;
    CodeSymbol starter;
    std::vector<uint32_t> params;
    int frame;       // of the first shot
    CodeSymbol base;  // the service the base library fires through
    bool moving;
    int32_t w18, w20;  // of a moving shot in the other libraries
  };
  const std::vector<Case> cases = {
      {"tracking B", sym::TrackingTurretStarterB, {}, 97, sym::FireEnemyBullet, true, 6, 20},
      {"turning B", sym::TurningAimBurstStarterB, {}, 2, sym::FireEnemyBulletChecked, false, 0, 0},
      // Worker A is the lagging aimed burst there, with words 15 and 16.
      {"ramp A", sym::SpeedRampBurstStarter, {2, 1}, 2, sym::FireEnemyBullet, true, 15, 16},
      // Worker B always takes 5 and 40 there.
      {"ramp B", sym::SpeedRampBurstStarterB, {2, 1}, 2, sym::FireEnemyBullet, true, 5, 40},
  };
  for (const Case& k : cases) {
    for (const bool no_fire : {false, true}) {
      SCOPED_TRACE(std::string(k.name) + (no_fire ? ", no fire" : ""));
      SetWord(sym::NoFireTimer, no_fire ? 1 : 0);
      SetSeed(0);  // the turret's side row starts at 0: word +18 is 6
      const uint32_t handle = Fresh(k.starter, k.params, false);
      DirtyStack();
      RunLive(handle, k.frame);
      if (!Common()) {
        EXPECT_FALSE(On(k.base, k.frame).empty());
        EXPECT_TRUE(Of(sym::AllocBullet).empty());
        continue;
      }
      EXPECT_TRUE(Of(k.base).empty());
      const std::vector<Args> taken = On(sym::AllocBullet, k.frame);
      if (no_fire) {
        EXPECT_TRUE(Of(sym::AllocBullet).empty());
        continue;
      }
      ASSERT_FALSE(taken.empty());
      // The bullet keeps the pool's words, or carries the moving words.
      EXPECT_EQ(Peek<uint8_t>(bullet_entry_), k.moving ? 2 : 0);
      if (k.moving) {
        EXPECT_EQ(Peek<uint16_t>(bullet_entry_ + 18), k.w18);
        EXPECT_EQ(Peek<uint16_t>(bullet_entry_ + 20), k.w20);
      }
      // The template is zeroed whole but for its owner.
      const std::vector<Args> copies = On(sym::CopyBulletTemplate, k.frame);
      ASSERT_FALSE(copies.empty());
      Args want = {Owner()};
      want.resize(18, 0);
      EXPECT_EQ(Args(copies[0].begin() + 2, copies[0].end()), want);
      Poke<uint8_t>(bullet_entry_, 0);
    }
  }
  SetWord(sym::NoFireTimer, 0);
}

// The other libraries' own sixth sub-task starter hands its task to the
// paired aimed waves, which fire as the base library's do with the byte set.
TEST_P(TurretWaveBuildTest, TheCommonSixthSubTaskRunsThePairedAimedWaves) {
  if (!Common()) GTEST_SKIP() << "the base library has no common sub-task starters";
  MoveBody(kUnitX, kUnitY);
  SetSeed(21);
  const uint32_t handle = Fresh(sym::SubTaskStartF, {3}, false);
  const int32_t bit = BlockWord(handle, 60) & 1;
  EXPECT_EQ(RunUntilGone(handle), 22);
  EXPECT_EQ(FramesOf(sym::FireEnemyBulletVariant7), (std::vector<int>{2, 9, 11, 18, 20, 22}));
  const std::vector<Logged> shots = Of(sym::FireEnemyBulletVariant7);
  ASSERT_EQ(shots.size(), 12u);
  for (size_t i = 0; i < shots.size(); ++i) {
    SCOPED_TRACE(i);
    const int wave = shots[i].frame < 9 ? 0 : shots[i].frame < 18 ? 1 : 2;
    const Args& a = shots[i].args;
    EXPECT_EQ((Args{a[1], a[4], a[6], a[7], a[9]}), (Args{37, 2 - kLevel, 10 + ((bit + wave) & 1), 28, wave == 0 ? 32 : 4}));
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, TurretWaveBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace turret_wave_tests
}  // namespace orvane::module
