// Composite unit 2B's closing pair, scatter pair, double aim and flank shot
// as the common build fires them, frame by frame from blocks as their
// starters fill them: the shots each volley takes from the pool (with the
// words the pool hands on), blocked fire, a full pool, the stop word, tasks
// without task memory, and a row per library.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

#include "generated/module/tests/g2c_attack_fixture.h"

namespace orvane::module {
namespace common_unit_2b_flank_pairs_tests {
namespace {

using sub_task_tests::Args;
using sub_task_tests::BlockWords;
using sub_task_tests::kOriginX;
using sub_task_tests::kOriginY;
using sub_task_tests::Logged;

constexpr int32_t kUntouched = 0x7777;  // a request word the pool's caller didn't write

// A shot as the pool saw it: (kind, x, y, speed, angle) as taken and, once
// its template was copied, the request's state byte, words +18, +20, +26 and
// +28 and the template's owner word (-1 when another template word was
// set). A shot whose template was never copied has no request.
struct Shot {
  int frame;
  Args taken;
  Args request;
  bool operator==(const Shot&) const = default;
};
void PrintTo(const Shot& s, std::ostream* os) {
  *os << "frame " << s.frame << " taken " << ::testing::PrintToString(s.taken) << " request "
      << ::testing::PrintToString(s.request);
}

class FlankPairsTest : public sub_task_tests::G2CAttackTest {
 protected:
  explicit FlankPairsTest(const BuildDescriptor& build = kSelaNormalBuild) {
    SetBuild(build);
    entry_ = Alloc(256);
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({frame_,
                      Addr(sym::AllocBullet),
                      {static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                       static_cast<int32_t>(ctx.r6), static_cast<int32_t>(ctx.r7)}});
      // A fresh request: state 1, its words not yet written.
      for (uint32_t i = 0; i < 64; ++i) Poke<uint32_t>(entry_ + 4 * i, 0);
      Poke<uint8_t>(entry_, 1);
      for (uint32_t off : {18u, 20u, 26u, 28u}) Poke<int16_t>(entry_ + off, kUntouched);
      ctx.r3 = pool_full_ ? 0 : entry_;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t entry = static_cast<uint32_t>(ctx.r3), t = static_cast<uint32_t>(ctx.r4);
      int32_t others = 0;
      for (uint32_t i = 1; i < 18; ++i) others |= Peek<int32_t>(t + 4 * i);
      log_.push_back({frame_,
                      Addr(sym::CopyBulletTemplate),
                      {Peek<uint8_t>(entry), Peek<int16_t>(entry + 18), Peek<int16_t>(entry + 20),
                       Peek<int16_t>(entry + 26), Peek<int16_t>(entry + 28), others != 0 ? -1 : Peek<int32_t>(t)}});
      ctx.r3 = 0;
    });
    // The scatter draws, in turn, from a list.
    RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({frame_, Addr(sym::RandomInt), {static_cast<int32_t>(ctx.r3)}});
      ctx.r3 = static_cast<uint32_t>(kDraws[draws_++ % kDraws.size()]);
    });
  }

  // Starts `worker` on the 30-pool with a block of `size` bytes (dirty
  // where `words` leaves it alone).
  uint32_t StartWorker(CodeSymbol worker, uint32_t size, const BlockWords& words) {
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(worker), Alloc(80));
    const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory30, manager_, handle, size);
    for (uint32_t i = 0; i < size / 4; ++i) Poke<uint32_t>(block + 4 * i, sub_task_tests::kDirtyWord);
    for (auto [offset, value] : words) Poke<int32_t>(block + offset, value);
    return handle;
  }
  // Runs the worker until its task is gone or `limit` frames have run; the
  // frame it ended on (0 while it runs on) and that frame's result.
  struct Ending {
    int frame;
    uint32_t result;
  };
  Ending RunUntilGone(uint32_t handle, int limit, int stop_after = 0) {
    uint32_t result = 0;
    while (frame_ < limit) {
      if (stop_after != 0 && frame_ == stop_after) Call<uint32_t>(sym::MarkTask30, manager_, handle);
      result = Run(handle);
      if (Record30(handle) == 0) return {frame_, result};
      EXPECT_EQ(result, 1u) << frame_;
    }
    return {0, result};
  }
  std::vector<Shot> Shots() {
    std::vector<Shot> out;
    for (const Logged& l : log_) {
      if (l.routine == Addr(sym::AllocBullet)) out.push_back({l.frame, l.args, {}});
      if (l.routine == Addr(sym::CopyBulletTemplate) && !out.empty()) out.back().request = l.args;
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
  std::vector<Shot> ShotsOn(int frame) {
    std::vector<Shot> out;
    for (const Shot& s : Shots()) {
      if (s.frame == frame) out.push_back(s);
    }
    return out;
  }
  // A moving shot of the owner and a still one (state 1, no words).
  Shot Moving(int frame, int32_t kind, int32_t x, int32_t y, int32_t speed, int32_t angle, int32_t w18, int32_t w20,
              int32_t w26 = kUntouched, int32_t w28 = kUntouched) const {
    return {frame, {kind, x, y, speed, angle & 0xFFFF}, {2, w18, w20, w26, w28, Owner()}};
  }
  Shot Still(int frame, int32_t kind, int32_t x, int32_t y, int32_t speed, int32_t angle) const {
    return {frame, {kind, x, y, speed, angle & 0xFFFF}, {1, kUntouched, kUntouched, kUntouched, kUntouched, Owner()}};
  }
  void SetNoFire(bool on) { SetWord(sym::NoFireTimer, on ? 1u : 0u); }
  size_t Calls(CodeSymbol routine) const { return Of(routine).size(); }

  static constexpr std::array<int32_t, 4> kDraws{3, 12, 0, 15};
  uint32_t entry_ = 0;
  size_t draws_ = 0;
  bool pool_full_ = false;
};

constexpr int32_t kSide = 0x2D0000;

// The blocks as the starters fill them.
BlockWords ClosingPairBlock(int32_t wait) {
  return {{4, wait}, {8, 16}, {12, 0}, {16, 2}, {20, 0}, {24, 12}, {28, 1}, {32, 2}, {48, 19}, {52, -24}};
}
const BlockWords kScatterPairBlock = {{4, 0},  {8, 16},  {12, 16}, {16, 24}, {20, 0},  {24, 4},  {28, 1},
                                      {32, 1}, {36, 256}, {48, 78}, {52, 0},  {56, 0},  {68, 0}};
const BlockWords kDoubleAimBlock = {{4, 0},   {8, 32},  {12, 64}, {16, 8},  {20, 0},
                                    {24, 1},  {28, 1},  {32, 256}, {36, 59}, {40, -40},
                                    {60, 55}, {64, -32}};
BlockWords FlankShotBlock(int32_t side, int32_t speed_add) {
  return {{0, 0},  {4, 0},   {8, 32},  {12, 4},  {16, 8},         {20, 0},
          {24, 1}, {28, 0},  {32, 3},  {36, 256}, {40, 40},        {44, -16},
          {48, speed_add}, {52, side}};
}

// ---- [closing pair] ------------------------------------------------------------------

TEST_F(FlankPairsTest, ClosingPairClosesOnTheBurstsAimTwelveVolleysThreeFramesApartThenEnds) {
  const uint32_t handle = StartWorker(sym::G2CPincerStream, 72, ClosingPairBlock(5));
  const Ending end = RunUntilGone(handle, 100);
  // P0 + 1 frames of waiting, then 12 volleys 3 frames apart; the last
  // frame returns 0.
  EXPECT_EQ(end.frame, 40);
  EXPECT_EQ(end.result, 0u);
  std::vector<int> frames;
  for (int k = 0; k < 12; ++k) frames.push_back(7 + 3 * k);
  EXPECT_EQ(ShotFrames(), frames);
  // The aim is taken once, at the first volley, from between the guns.
  const int32_t y = kOriginY + 0x290000, aim = Aimed(kOriginX, y);
  EXPECT_EQ(Calls(sym::AimAtTargetPlayer), 1u);
  EXPECT_EQ(ShotsOn(7), (std::vector<Shot>{Moving(7, 19, kOriginX + kSide, y, -24, aim - 160, 9, 16),
                                           Moving(7, 19, kOriginX - kSide, y, -24, aim + 160, 9, 16)}));
  EXPECT_EQ(ShotsOn(40), (std::vector<Shot>{Moving(40, 19, kOriginX + kSide, y, -24, aim - 6, 9, 16),
                                            Moving(40, 19, kOriginX - kSide, y, -24, aim + 6, 9, 16)}));
}

// ---- [scatter pair] ------------------------------------------------------------------

TEST_F(FlankPairsTest, ScatterPairScattersEachGunsShotByItsOwnDrawFourVolleysThenEnds) {
  const uint32_t handle = StartWorker(sym::G2CTwinScatterShot, 72, kScatterPairBlock);
  const Ending end = RunUntilGone(handle, 200);
  EXPECT_EQ(end.frame, 93);
  EXPECT_EQ(end.result, 0u);
  EXPECT_EQ(ShotFrames(), (std::vector<int>{18, 43, 68, 93}));
  const int32_t y = kOriginY - 0x170000, aim = Aimed(kOriginX, y);
  EXPECT_EQ(Calls(sym::AimAtTargetPlayer), 1u);
  for (const Logged& l : Of(sym::RandomInt)) EXPECT_EQ(l.args[0], 16);
  // Draws 3, 12, then 0, 15: the right gun's first.
  EXPECT_EQ(ShotsOn(18), (std::vector<Shot>{Still(18, 78, kOriginX + kSide, y, 0, aim + 3 - 8),
                                            Still(18, 78, kOriginX - kSide, y, 0, aim + 12 - 8)}));
  EXPECT_EQ(ShotsOn(43), (std::vector<Shot>{Still(43, 78, kOriginX + kSide, y, 0, aim - 8),
                                            Still(43, 78, kOriginX - kSide, y, 0, aim + 15 - 8)}));
}

// ---- [double aim] --------------------------------------------------------------------

TEST_F(FlankPairsTest, DoubleAimFiresTwoAimedShotsEachBurstAndEndsAtABurstsEndOnceAskedToStop) {
  const uint32_t handle = StartWorker(sym::G2CTwinFanVolley, 68, kDoubleAimBlock);
  aim_shift_ = 0;
  const Ending end = RunUntilGone(handle, 400, 120);
  // The first volley 65 frames after the burst begins, then one every 42;
  // asked to stop after frame 120, it ends with the next volley.
  EXPECT_EQ(ShotFrames(), (std::vector<int>{66, 108, 150}));
  EXPECT_EQ(end.frame, 150);
  EXPECT_EQ(end.result, 0u);
  const int32_t y = kOriginY - 0x480000, aim = Aimed(kOriginX, y);
  EXPECT_EQ(ShotsOn(66), (std::vector<Shot>{Moving(66, 59, kOriginX, y, -40, aim, 14, 8),
                                            Moving(66, 55, kOriginX, y, -32, aim, 19, 4)}));
}

// ---- [flank shot] --------------------------------------------------------------------

struct FlankCase {
  const char* name;
  int32_t side, speed_add;
  int32_t speed, w26;
};

TEST_F(FlankPairsTest, FlankShotFiresItsVolleyAndClosingShotOnOneFrameTurnsTheTargetAndEnds) {
  const FlankCase cases[] = {
      {"right, P2 8", 1, 8, -8, 4},
      {"left, P2 -6", -1, -6, -22, 1},  // -6 / 4 is -1 toward zero
  };
  for (const FlankCase& row : cases) {
    SCOPED_TRACE(row.name);
    log_.clear();
    frame_ = 0;
    Poke<uint32_t>(object_ + 8, 1);
    const uint32_t handle = StartWorker(sym::G2CFlankStackShot, 56, FlankShotBlock(row.side, row.speed_add));
    const Ending end = RunUntilGone(handle, 50);
    // One volley and the closing shot 5 frames after the burst begins; the
    // frame returns 1 though the task ends.
    EXPECT_EQ(end.frame, 6);
    EXPECT_EQ(end.result, 1u);
    const int32_t y = kOriginY - 0x500000;
    const int32_t near = kOriginX + row.side * 0x180000, far = kOriginX + row.side * 0x300000;
    EXPECT_EQ(Shots(), (std::vector<Shot>{Moving(6, 40, near, y, row.speed, Aimed(near, y), 15, 14, row.w26, -2)}));
    ASSERT_EQ(Calls(sym::FireEnemyBullet), 1u);
    EXPECT_EQ(Of(sym::FireEnemyBullet)[0].args,
              (Args{Owner(), 59, far, y, row.speed - 4, Aimed(far, y), 31, 10, 1}));
    EXPECT_EQ(Of(sym::FireEnemyBullet)[0].frame, 6);
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 0u);
  }
}

// ---- [blocked fire, a full pool] -----------------------------------------------------

// Each worker's run with fire blocked and with the pool full: the schedule,
// the draws and the end are the same as with fire; blocked fire takes no
// bullet, a full pool hands none out and nothing is copied.
struct QuietCase {
  const char* name;
  CodeSymbol worker;
  uint32_t size;
  BlockWords block;
  int end_frame;
  size_t draws;
  size_t closing_shots;
  size_t volleys;
  size_t shots_per_volley;
};

TEST_F(FlankPairsTest, BlockedFireAndAFullPoolKeepTheScheduleAndTheDraws) {
  const QuietCase cases[] = {
      {"closing pair", sym::G2CPincerStream, 72, ClosingPairBlock(5), 40, 0, 0, 12, 2},
      {"scatter pair", sym::G2CTwinScatterShot, 72, kScatterPairBlock, 93, 8, 0, 4, 2},
      {"flank shot", sym::G2CFlankStackShot, 56, FlankShotBlock(1, 8), 6, 0, 1, 1, 1},
  };
  for (const QuietCase& row : cases) {
    for (const bool full : {false, true}) {
      SCOPED_TRACE(::testing::Message() << row.name << (full ? ", pool full" : ", fire blocked"));
      log_.clear();
      frame_ = 0;
      SetNoFire(!full);
      pool_full_ = full;
      const uint32_t handle = StartWorker(row.worker, row.size, row.block);
      EXPECT_EQ(RunUntilGone(handle, 200).frame, row.end_frame);
      EXPECT_EQ(Calls(sym::RandomInt), row.draws);
      EXPECT_EQ(Calls(sym::AllocBullet), full ? row.volleys * row.shots_per_volley : 0u);
      EXPECT_EQ(Calls(sym::CopyBulletTemplate), 0u);
      // The closing shot goes to the firing service, which has the no-fire
      // test of its own.
      EXPECT_EQ(Calls(sym::FireEnemyBullet), row.closing_shots);
    }
  }
  SetNoFire(false);
  pool_full_ = false;
}

TEST_F(FlankPairsTest, DoubleAimRunsOnWithFireBlocked) {
  SetNoFire(true);
  const uint32_t handle = StartWorker(sym::G2CTwinFanVolley, 68, kDoubleAimBlock);
  const Ending end = RunUntilGone(handle, 200, 120);
  EXPECT_EQ(end.frame, 150);
  EXPECT_EQ(Calls(sym::AllocBullet), 0u);
  EXPECT_EQ(Calls(sym::AimAtTargetPlayer), 3u);
}

TEST_F(FlankPairsTest, WorkersWithoutTaskMemoryEndAtOnce) {
  for (CodeSymbol worker : {sym::G2CPincerStream, sym::G2CTwinScatterShot, sym::G2CTwinFanVolley,
                            sym::G2CFlankStackShot}) {
    ExpectEndsWithoutTaskMemory(worker);
  }
}

// ---- [rotating cross] ----------------------------------------------------------------

constexpr uint32_t kCrossSeed = 0x2468ACE1;
constexpr int32_t kCrossY = kOriginY - 0x480000;

// The cross of a burst: its first frame's shots' orientation (the first
// shot's angle less a quarter turn) for each frame a cross was fired.
struct Cross {
  int frame;
  int32_t orientation;
  bool operator==(const Cross&) const = default;
};
void PrintTo(const Cross& x, std::ostream* os) { *os << "frame " << x.frame << " at " << x.orientation; }

class RotatingCrossTest : public FlankPairsTest {
 protected:
  explicit RotatingCrossTest(const BuildDescriptor& build = kSelaNormalBuild) : FlankPairsTest(build) {}
  // The random bit the starter's `n`th draw gives from `seed`.
  static int32_t BitAfter(uint32_t seed, int n) { return static_cast<int32_t>((SeedAfter(seed, n) >> 16) & 1); }
  uint32_t StartCross(int32_t bursts) {
    SetSeed(kCrossSeed);
    DirtyTaskMemory();
    const uint32_t handle = Launch(sym::G2CCrossVolleyStarter, {static_cast<uint32_t>(bursts)});
    log_.clear();
    return handle;
  }
  std::vector<Cross> Crosses() {
    std::vector<Cross> out;
    const std::vector<Shot> shots = Shots();
    for (size_t i = 0; i + 3 < shots.size(); i += 4) {
      out.push_back({shots[i].frame, (shots[i].taken[4] - 128) & 511});
    }
    return out;
  }
};

// Over dirty task memory the starter clears the block, so the cross starts
// at 0 turned one unit toward the aim; its three draws give the parity, the
// turning sense and the unused sign in that order.
TEST_F(RotatingCrossTest, StarterClearsItsBlockAndTurnsTheCrossFromZeroTowardTheAim) {
  const int32_t turn = BitAfter(kCrossSeed, 2) == 1 ? -16 : 16, sign = BitAfter(kCrossSeed, 3) == 1 ? -1 : 1;
  // The aim from the muzzle is 488: 0 turned one unit toward it is 511.
  ASSERT_EQ(Aimed(kOriginX, kCrossY), 488);
  ExpectStarterFills({"rotating cross", sym::G2CCrossVolleyStarter, sym::G2CCrossVolley, {2}, true, kCrossSeed, 3,
                      {{0, 0}, {4, 0}, {8, 32}, {12, 0}, {16, 4}, {20, 0}, {24, 4}, {28, 0}, {32, 2}, {36, 2},
                       {40, 511}, {44, 61}, {48, -20}, {52, 0}, {56, BitAfter(kCrossSeed, 1)}, {60, sign},
                       {64, turn}},
                      {}});
}

TEST_F(RotatingCrossTest, CrossesComeInCyclesOfLongerBurstsEachCycleTurningTheOtherWay) {
  const uint32_t handle = StartCross(2);
  const int32_t turn = BlockWord(handle, 64), parity = BlockWord(handle, 56);
  for (int i = 0; i < 240; ++i) EXPECT_EQ(Run(handle), 1u);
  // Two bursts of four crosses 5 frames apart with 21 frames between the
  // bursts; the 33-frame wait; then four bursts turning back.
  std::vector<Cross> expected;
  auto burst = [&](int first, int32_t orientation) {
    for (int k = 0; k < 4; ++k) expected.push_back({first + 5 * k, orientation & 511});
  };
  burst(2, 511);
  burst(38, 511 + turn);
  for (int k = 0; k < 4; ++k) burst(107 + 36 * k, 511 + 2 * turn - k * turn);
  EXPECT_EQ(Crosses(), expected);
  // The shots of one cross: kind 61 at speed -20 from the muzzle, a quarter
  // turn apart; the second burst's word +18 is one off the first's.
  const int32_t x = kOriginX;
  EXPECT_EQ(ShotsOn(2), (std::vector<Shot>{Moving(2, 61, x, kCrossY, -20, 511 + 128, 4 + (parity & 1), 24),
                                           Moving(2, 61, x, kCrossY, -20, 511 + 256, 4 + (parity & 1), 24),
                                           Moving(2, 61, x, kCrossY, -20, 511 + 384, 4 + (parity & 1), 24),
                                           Moving(2, 61, x, kCrossY, -20, 511 + 512, 4 + (parity & 1), 24)}));
  EXPECT_EQ(ShotsOn(38)[0].request[1], 4 + ((parity + 1) & 1));
}

TEST_F(RotatingCrossTest, EndsAtTheEndOfABurstOnceAskedToStopAndRunsOnWithFireBlocked) {
  for (const bool blocked : {false, true}) {
    SCOPED_TRACE(blocked ? "fire blocked" : "firing");
    frame_ = 0;
    SetNoFire(blocked);
    const uint32_t handle = StartCross(2);
    const Ending end = RunUntilGone(handle, 100, 10);
    EXPECT_EQ(end.frame, 17);
    EXPECT_EQ(end.result, 0u);
    EXPECT_EQ(Calls(sym::AllocBullet), blocked ? 0u : 16u);
  }
  SetNoFire(false);
}

TEST_F(RotatingCrossTest, WithoutTaskMemoryTheCrossEndsAtOnce) { ExpectEndsWithoutTaskMemory(sym::G2CCrossVolley); }

// ---- [twin fan] ----------------------------------------------------------------------

// The block as the starter fills it, with P0 = 2 bursts and P2 = 2 (an aim
// offset of 8).
const BlockWords kTwinFanBlock = {{4, 24},  {8, 28},  {12, 0},  {16, 2},  {20, 0},  {24, 6},  {28, 0},
                                  {32, 2},  {36, 2},  {48, 8},  {52, 18}, {56, -16}, {64, 0}, {68, 1},
                                  {72, 7},  {80, 0},  {84, 0},  {88, 2},  {92, 2}};

// The volleys of each burst: their frames, split where the gap is longer
// than the volley interval.
std::vector<std::vector<int>> Bursts(const std::vector<int>& frames) {
  std::vector<std::vector<int>> out;
  for (int f : frames) {
    if (out.empty() || f - out.back().back() > 3) out.emplace_back();
    out.back().push_back(f);
  }
  return out;
}

TEST_F(FlankPairsTest, TwinFanTradesItsFansWordsAndSpeedsVolleyByVolleyWithLongerBursts) {
  Poke<uint32_t>(object_ + 8, 1);
  const uint32_t handle = StartWorker(sym::G2CSplitFanVolley, 100, kTwinFanBlock);
  const Ending end = RunUntilGone(handle, 300);
  const std::vector<std::vector<int>> bursts = Bursts(ShotFrames());
  ASSERT_EQ(bursts.size(), 2u);
  // The first burst 25 frames in, its 6 volleys 3 frames apart; the next
  // one volley longer; the task ends with it.
  EXPECT_EQ(bursts[0], (std::vector<int>{26, 29, 32, 35, 38, 41}));
  EXPECT_EQ(bursts[1].size(), 7u);
  EXPECT_EQ(end.frame, bursts[1].back());
  // Each burst turns the owner to its other target.
  EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1u);
  const int32_t y = kOriginY - 0x480000, t = Aimed(kOriginX, y) + 8;
  std::vector<Shot> volley;
  for (int v : {0, 5}) {
    const int f = bursts[0][v];
    volley.clear();
    for (int32_t a : {t, t + 72, t - 72}) volley.push_back(Moving(f, 18, kOriginX, y, -16 + 4 * v, a, 1 + v, 7));
    for (int32_t a : {t, t + 72, t - 72}) volley.push_back(Moving(f, 18, kOriginX, y, -20 - v, a, 9 - v, 7));
    EXPECT_EQ(ShotsOn(f), volley) << "volley " << v;
  }
  // The next burst starts again from word +18 1 and the start speeds.
  const std::vector<Shot> next = ShotsOn(bursts[1][0]);
  ASSERT_EQ(next.size(), 6u);
  EXPECT_EQ(next[0].taken[3], -16);
  EXPECT_EQ(next[0].request[1], 1);
  EXPECT_EQ(next[3].taken[3], -20);
  EXPECT_EQ(next[3].request[1], 9);
}

TEST_F(FlankPairsTest, TwinFansSecondWordStaysAtOneAndBlockedFireKeepsTheSchedule) {
  BlockWords block = kTwinFanBlock;
  block.push_back({24, 12});  // twelve volleys: the second fan's word +18 would fall below 1
  block.push_back({32, 1});
  const uint32_t handle = StartWorker(sym::G2CSplitFanVolley, 100, block);
  RunUntilGone(handle, 300);
  const std::vector<Shot> shots = Shots();
  ASSERT_EQ(shots.size(), 72u);
  for (size_t v = 0; v < 12; ++v) EXPECT_EQ(shots[6 * v + 3].request[1], std::max(9 - static_cast<int>(v), 1)) << v;

  log_.clear();
  frame_ = 0;
  SetNoFire(true);
  RunUntilGone(StartWorker(sym::G2CSplitFanVolley, 100, kTwinFanBlock), 300);
  EXPECT_EQ(Calls(sym::AllocBullet), 0u);
  EXPECT_EQ(Calls(sym::AimAtTargetPlayer), 2u + 13u);
  SetNoFire(false);
}

// ---- [the libraries] -----------------------------------------------------------------

class FlankPairsBuildTest : public FlankPairsTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  FlankPairsBuildTest() : FlankPairsTest(*GetParam()) {}
  bool Base() const { return GetParam() == &kSelaRuzareraBuild; }
  bool Ambrel() const { return GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild; }
  bool Vostik() const { return GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild; }
};

// The base library keeps its own workers at the shared symbols; the common libraries fire from the pool, the second character
// its scatter pair straight down at fixed angles and its double aim with
// other words +18, the fourth character its flank shots with other words.
TEST_P(FlankPairsBuildTest, EachLibraryCarriesItsVersion) {
  if (Base()) {
    // The base workers fire fans through the firing service.
    RunUntilGone(StartWorker(sym::G2CPincerStream, 72, ClosingPairBlock(0)), 100);
    EXPECT_GT(Calls(sym::FireEnemyBullet), 0u);
    log_.clear();
    frame_ = 0;
    RunUntilGone(StartWorker(sym::G2CTwinFanVolley, 68, kDoubleAimBlock), 70);
    EXPECT_EQ(Calls(sym::AllocBullet), 0u);
    EXPECT_EQ(FramesOf(sym::FireEnemyBullet).back(), 66);
    return;
  }
  const int32_t sy = kOriginY - 0x170000;
  RunUntilGone(StartWorker(sym::G2CTwinScatterShot, 72, kScatterPairBlock), 200);
  const int32_t aim = Ambrel() ? 256 : Aimed(kOriginX, sy);
  const int32_t right = Ambrel() ? -16 : 3 - 8, left = Ambrel() ? 16 : 12 - 8;
  EXPECT_EQ(ShotsOn(18), (std::vector<Shot>{Still(18, 78, kOriginX + kSide, sy, 0, aim + right),
                                            Still(18, 78, kOriginX - kSide, sy, 0, aim + left)}));
  EXPECT_EQ(Calls(sym::RandomInt), Ambrel() ? 0u : 8u);
  EXPECT_EQ(Calls(sym::AimAtTargetPlayer), Ambrel() ? 0u : 1u);

  log_.clear();
  frame_ = 0;
  RunUntilGone(StartWorker(sym::G2CTwinFanVolley, 68, kDoubleAimBlock), 70);
  const int32_t dy = kOriginY - 0x480000, a = Aimed(kOriginX, dy);
  EXPECT_EQ(ShotsOn(66), (std::vector<Shot>{Moving(66, 59, kOriginX, dy, -40, a, Ambrel() ? 22 : 14, 8),
                                            Moving(66, 55, kOriginX, dy, -32, a, Ambrel() ? 23 : 19, 4)}));

  log_.clear();
  frame_ = 0;
  RunUntilGone(StartWorker(sym::G2CFlankStackShot, 56, FlankShotBlock(1, 8)), 50);
  const int32_t fy = kOriginY - 0x500000, near = kOriginX + 0x180000, far = kOriginX + 0x300000;
  EXPECT_EQ(Shots(), (std::vector<Shot>{Moving(6, 40, near, fy, -8, Aimed(near, fy), Vostik() ? 17 : 15,
                                               Vostik() ? 12 : 14, 4, -2)}));
  ASSERT_EQ(Calls(sym::FireEnemyBullet), 1u);
  EXPECT_EQ(Of(sym::FireEnemyBullet)[0].args,
            (Args{Owner(), 59, far, fy, -12, Aimed(far, fy), Vostik() ? 33 : 31, Vostik() ? 8 : 10, 1}));
}

class RotatingCrossBuildTest : public RotatingCrossTest,
                               public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  RotatingCrossBuildTest() : RotatingCrossTest(*GetParam()) {}
};

// The base library keeps its own cross volley (fans through the firing
// service); the fourth character's crosses carry a narrower word +20 and
// its bursts follow one another 12 frames sooner.
TEST_P(RotatingCrossBuildTest, EachLibraryCarriesItsVersion) {
  const bool base = GetParam() == &kSelaRuzareraBuild;
  const bool vostik = GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild;
  const uint32_t handle = StartCross(2);
  for (int i = 0; i < 45; ++i) Run(handle);
  if (base) {
    EXPECT_EQ(Calls(sym::AllocBullet), 0u);
    EXPECT_GT(Calls(sym::FireEnemyBullet), 0u);
    return;
  }
  const std::vector<Cross> crosses = Crosses();
  ASSERT_GE(crosses.size(), 5u);
  EXPECT_EQ(crosses[4].frame, vostik ? 26 : 38);
  EXPECT_EQ(ShotsOn(2)[0].request[2], vostik ? 12 : 24);

  // The twin fan's bursts grow by two volleys in the fourth character's
  // libraries, by one in the others'.
  log_.clear();
  frame_ = 0;
  RunUntilGone(StartWorker(sym::G2CSplitFanVolley, 100, kTwinFanBlock), 300);
  const std::vector<std::vector<int>> bursts = Bursts(ShotFrames());
  ASSERT_EQ(bursts.size(), 2u);
  EXPECT_EQ(bursts[1].size(), vostik ? 8u : 7u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, RotatingCrossBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);
INSTANTIATE_TEST_SUITE_P(Libraries, FlankPairsBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace common_unit_2b_flank_pairs_tests
}  // namespace orvane::module
