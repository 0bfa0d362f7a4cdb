// The group-4 composite enemy's alternating spreads (attack A3) and its
// spray-and-fan attack B2 as the common build carries them.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "generated/module/tests/g4_common_attack_fixture.h"

namespace orvane::module::g4_common_attack_tests {
namespace {

using sub_task_tests::Args;

// The double's aims: from the gun point, the sweep gun and below the burst
// gun's base.
constexpr int32_t kGunAim = 3 * 80 + 90;
constexpr int32_t kSweepAim = 3 * 40 + 50;
constexpr int32_t kSprayAim = 3 * 90 + (30 + 24);

// The starter's words of attack A3.
const std::initializer_list<std::pair<uint32_t, int32_t>> kSpreadStart = {
    {0, 96},  {4, 128}, {8, 3},   {12, 14}, {16, 14}, {20, 2},  {24, 2},  {44, 5},  {52, 11}, {60, 0},
    {64, 64}, {68, 64}, {72, 2},  {76, 2},  {80, 49}, {84, 49}, {88, 5},  {92, 5},  {100, 12}};

class G4AlternatingSpreads : public G4CommonAttackLibraryTest {
 protected:
  G4AlternatingSpreads() {
    RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& ctx, uint8_t*) {
      draws_.push_back(static_cast<uint32_t>(ctx.r3));
      uint32_t r = 0;
      if (!answers_.empty()) {
        r = answers_.front();
        answers_.pop_front();
      }
      ctx.r3 = r;
    });
  }
  uint32_t Start(std::initializer_list<std::pair<uint32_t, int32_t>> words) {
    handle_ = StartWorkerOn(sym::AlternatingSpreadTask, 104, words);
    return handle_;
  }
  int32_t T(uint32_t offset) { return BlockWord(handle_, offset); }
  void SetT(uint32_t offset, int32_t value) { Poke<int32_t>(Block(handle_) + offset, value); }
  std::vector<int> FramesOfKind(int32_t kind) const {
    std::vector<int> out;
    for (const Shot& s : ShotsOfKind(kind)) {
      if (out.empty() || out.back() != s.frame) out.push_back(s.frame);
    }
    return out;
  }

  uint32_t handle_ = 0;
  std::deque<uint32_t> answers_;
  std::vector<uint32_t> draws_;
};

TEST_P(G4AlternatingSpreads, TheLibrarysWorkerRunsAtTheSymbol) {
  if (base()) {
    EXPECT_NE(ThisImage().RoutineOf(sym::AlternatingSpreadTask), nullptr);
    return;
  }
  Start(kSpreadStart);
  SetT(0, 0);
  answers_ = {10};
  Run(handle_);
  // The spread leaves the library's gun point.
  ASSERT_EQ(ShotsOfKind(20).size(), 3u);
  EXPECT_EQ(ShotsOfKind(20)[0].x, 80 * kPx);
  EXPECT_EQ(ShotsOfKind(20)[0].y, 90 * kPx);
  // The aimed phase's words are the library's too.
  SetT(0, 0);
  SetT(12, 0);
  SetT(20, 0);
  Run(handle_);
  EXPECT_EQ(PointX(kVolleyFlag), 1);
  EXPECT_EQ(PointY(kVolleyFlag), 10);
  EXPECT_EQ(T(60), 1);
}

TEST_P(G4AlternatingSpreads, TheStarterFillsTheBlockAndFlipsTheTarget) {
  if (base()) GTEST_SKIP() << "the base library starts its snipes";
  handle_ = LaunchStarter(sym::StartSnipeThenStream, sym::AlternatingSpreadTask, {}, false, 0, 0);
  for (const auto& [offset, value] : kSpreadStart) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(T(offset), value);
  }
  // Without task memory the task ends and the owner is left alone.
  RegisterRoutine(ThisImage(), sym::AllocTaskMemory30, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  Poke<uint32_t>(object_ + 8, 0);
  const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::StartSnipeThenStream), 0u);
  EXPECT_EQ(Run(handle), 0u);
  EXPECT_EQ(Record30(handle), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 8), 0u);
}

TEST_P(G4AlternatingSpreads, ASpreadPhaseOfThreeCyclesOfFifteenRotatingVolleys) {
  if (base()) GTEST_SKIP() << "the base library snipes and streams instead";
  Start(kSpreadStart);
  // Cycle 1: start 10 x 4, pattern A (turn +11, every 4 frames); cycle 2:
  // start 20 x 4, pattern B (turn 6 reversed, every 8 frames); cycle 3:
  // start 0, pattern A.
  answers_ = {10, 0, 0, 20, 1, 1, 0, 0, 0};
  const uint32_t target = Peek<uint32_t>(object_ + 8);
  int frames = 0;
  while (T(60) == 0 && frames < 1000) {
    Run(handle_);
    ++frames;
  }
  // The gun's part opens at frame 64, 33 frames before the first volley.
  EXPECT_EQ(TasksAt(sym::StartPartModeAnimF), 1u);
  EXPECT_EQ(draws_, (std::vector<uint32_t>{127, 1, 1, 127, 1, 1, 127, 1, 1}));
  const std::vector<Shot> spread = ShotsOfKind(20);
  ASSERT_EQ(spread.size(), 3u * 45u);
  EXPECT_EQ(spread[0].frame, 97);
  // The first volley: three ways a third of a turn apart, speed 5 - 14,
  // words 11 and 13.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(spread[i].angle, (std::vector<int32_t>{40, 210, 382})[i]);
    EXPECT_EQ(spread[i].parameter, -9);
    EXPECT_EQ(State(spread[i]), 2);
    EXPECT_EQ(Half(spread[i], 18), 11);
    EXPECT_EQ(Half(spread[i], 20), 13);
  }
  EXPECT_EQ(spread[3].frame, 101);
  EXPECT_EQ(spread[3].angle, 51);
  EXPECT_EQ(spread[3 * 14].parameter, 5);
  // Cycle 2 comes 25 frames after cycle 1's last volley, with pattern B.
  const Shot& b = spread[3 * 15];
  EXPECT_EQ(b.frame, spread[3 * 14].frame + 25);
  EXPECT_EQ(b.angle, 80);
  EXPECT_EQ(b.parameter, 5 - 6 - 14);
  EXPECT_EQ(Half(b, 18), 14);
  EXPECT_EQ(Half(b, 20), 12);
  EXPECT_EQ(spread[3 * 16].frame, b.frame + 8);
  EXPECT_EQ(spread[3 * 16].angle, 74);
  // The phase's end: sooner, more cycles, faster and heavier next time.
  EXPECT_EQ((std::vector<int32_t>{T(4), T(0), T(24), T(20), T(44), T(52)}),
            (std::vector<int32_t>{112, 112, 3, 3, 7, 11}));
  EXPECT_EQ(PointX(kVolleyFlag), 1);
  EXPECT_EQ(PointY(kVolleyFlag), 10);
  EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1 - target);  // toggled three times
  // The next spread phase opens the part again (32 frames into its wait
  // of 112, on its first cycle).
  SetT(60, 0);
  for (int f = 0; f < 80; ++f) Run(handle_);
  EXPECT_EQ(TasksAt(sym::StartPartModeAnimF), 2u);
}

TEST_P(G4AlternatingSpreads, AimedVolleysFanAlongATurningAimAndThePairsComeOnEveryOtherPair) {
  if (base()) GTEST_SKIP() << "the base library snipes and streams instead";
  Start(kSpreadStart);
  SetT(60, 1);
  SetT(64, 0);
  Run(handle_);
  // Six aimed shots from the two mirrored triples.
  const auto aimed = Of(sym::FireEnemyBullet);
  ASSERT_EQ(aimed.size(), 6u);
  struct Point {
    int32_t x, y, turn, speed;
  };
  const Point points[] = {{100 * kPx - 0x80000, 80 * kPx - 0x160000, -12, -5}, {100 * kPx + 0x50000, 80 * kPx - 0x80000, 0, 0},
                          {100 * kPx + 0xF0000, 80 * kPx + 0x80000, 12, 5},    {60 * kPx + 0x80000, 80 * kPx - 0x160000, 12, -5},
                          {60 * kPx - 0x50000, 80 * kPx - 0x80000, 0, 0},      {60 * kPx - 0xF0000, 80 * kPx + 0x80000, -12, 5}};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const Point& p = points[i];
    EXPECT_EQ(aimed[i].args, (Args{static_cast<int32_t>(object_), 18, p.x, p.y, p.speed,
                                   Aim(p.x, p.y) + p.turn, 5, 23, 1}));
  }
  // The fan: eight with their words, a ninth with the pool's.
  const std::vector<Shot> fan = ShotsOfKind(37);
  ASSERT_EQ(fan.size(), 9u);
  for (size_t k = 0; k < 9; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ((std::vector<int32_t>{fan[k].x, fan[k].y, fan[k].parameter, fan[k].angle}),
              (std::vector<int32_t>{80 * kPx, 90 * kPx, 5, kGunAim}));
    EXPECT_EQ(Peek<uint32_t>(fan[k].request + 32), 1u);
    EXPECT_EQ(Peek<uint32_t>(fan[k].request + 36), object_);
    EXPECT_EQ(State(fan[k]), k < 8 ? 2 : 0);
    EXPECT_EQ(Half(fan[k], 20), k < 8 ? 44 * static_cast<int32_t>(k + 1) : 0);
  }
  EXPECT_TRUE(copies_.empty());
  EXPECT_EQ(T(64), 2);
  EXPECT_EQ(T(80), 48);

  // The aim turns a unit a volley toward a moved target; the pairs come at
  // the counts 48, 45, 44, 41, ...
  SetPoint(kGunPoint, 90, 90);
  std::vector<int32_t> pair_counts;
  std::vector<int32_t> fan_angles;
  for (int f = 0; f < 30; ++f) {
    const size_t before = Of(sym::FireEnemyBullet).size();
    const int32_t count = T(80);
    const size_t fans = ShotsOfKind(37).size();
    Run(handle_);
    if (Of(sym::FireEnemyBullet).size() != before) pair_counts.push_back(count);
    if (ShotsOfKind(37).size() != fans) fan_angles.push_back(ShotsOfKind(37).back().angle);
  }
  EXPECT_EQ(pair_counts, (std::vector<int32_t>{48, 45, 44, 41, 40}));
  ASSERT_GE(fan_angles.size(), 3u);
  EXPECT_EQ(fan_angles[0], kGunAim + 1);
  EXPECT_EQ(fan_angles[2], kGunAim + 3);

  // The no-fire word holds the fan and the template; the pairs go to the
  // firing routine, which reads it itself.
  SetWord(sym::NoFireWord, 1);
  const size_t fans = ShotsOfKind(37).size();
  SetT(64, 0);
  SetT(80, 40);
  Run(handle_);
  EXPECT_EQ(ShotsOfKind(37).size(), fans);
}

TEST_P(G4AlternatingSpreads, AnAimedPhaseEndsAfterItsLastVolleyAndHardensTheNext) {
  if (base()) GTEST_SKIP() << "the base library snipes and streams instead";
  Start(kSpreadStart);
  SetT(60, 1);
  SetT(64, 0);
  Poke<int32_t>(Tail(kVolleyFlag), 1);
  const uint32_t target = Peek<uint32_t>(object_ + 8);
  int frames = 0;
  while (T(60) == 1 && frames < 1000) {
    Run(handle_);
    ++frames;
  }
  // 50 volleys three frames apart.
  EXPECT_EQ(FramesOfKind(37).size(), 50u);
  EXPECT_EQ(frames, 1 + 49 * 3);
  EXPECT_EQ((std::vector<int32_t>{T(68), T(64), T(84), T(80), T(92), T(88), T(100), T(72)}),
            (std::vector<int32_t>{63, 63, 59, 59, 15, 15, 10, 2}));
  EXPECT_EQ(PointX(kVolleyFlag), 0);
  EXPECT_EQ(TasksAt(sym::StartPartModeAnimE), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1 - target);
  // From the fourth phase on the phase lasts 80 volleys, from the third the
  // speed base is 20; the pair spread stops at 10.
  for (int phase = 0; phase < 3; ++phase) {
    SetT(60, 1);
    SetT(64, 0);
    frames = 0;
    while (T(60) == 1 && frames < 2000) {
      Run(handle_);
      ++frames;
    }
  }
  EXPECT_EQ((std::vector<int32_t>{T(84), T(88), T(100), T(68)}), (std::vector<int32_t>{79, 20, 10, 60}));
}

INSTANTIATE_TEST_SUITE_P(Libraries, G4AlternatingSpreads, ::testing::ValuesIn(AllBuilds()), BuildName);

// Attack B2: a six-shot spray below the burst gun and fans from the sweep
// gun that walk across the aim, reversing every fan, in four stages.
class G4SprayFans : public G4CommonAttackLibraryTest {};

TEST_P(G4SprayFans, SpraysAndFansUntilTheStagesRunOutThenTheSprayEndsTheTask) {
  const uint32_t handle = Launch(sym::StartCenteredFansB);
  if (base()) {
    for (int f = 0; f < 60; ++f) Run(handle);
    EXPECT_TRUE(ShotsOfKind(34).empty());
    EXPECT_FALSE(Of(sym::FireEnemyBullet).empty());
    return;
  }
  const int32_t step = 9;
  Poke<int32_t>(Block(handle) + 60, step);
  const int32_t period = BlockWord(handle, 4);
  const int32_t first_speed = BlockWord(handle, 44);
  const int end = RunUntilKilled(handle);
  ASSERT_GT(end, 0);
  EXPECT_TRUE(Of(sym::FireEnemyBullet).empty());

  // The spray: bursts of six, 4 frames apart, the first from frame 49,
  // aimed, speeds -21 up to -16; the last burst ends the task.
  const std::vector<Shot> spray = ShotsOfKind(34);
  ASSERT_GE(spray.size(), 12u);
  EXPECT_EQ(spray.size() % 6, 0u);
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(spray[i].frame, 49 + 4 * static_cast<int>(i));
    EXPECT_EQ(spray[i].parameter, -21 + static_cast<int32_t>(i));
    EXPECT_EQ(spray[i].angle, kSprayAim);
    EXPECT_EQ((std::vector<int32_t>{State(spray[i]), Half(spray[i], 16), Half(spray[i], 18), Half(spray[i], 20)}),
              (std::vector<int32_t>{2, 1, 9, 16}));
  }
  EXPECT_EQ(spray[6].frame, spray[5].frame + 49);
  EXPECT_EQ(spray.back().frame, end);

  // The fans: three each stage, 8 shots, then 10; centred on the aim,
  // walking the other way each fan; speeds one higher a fan; the words
  // step each stage.
  const std::vector<Shot> fans = ShotsOfKind(18);
  size_t at = 0;
  for (int32_t fan = 0; fan < 12; ++fan) {
    SCOPED_TRACE(fan);
    const int32_t stage = fan / 3;
    const int32_t last = stage == 0 ? 7 : 9;
    const int32_t s = fan % 2 == 0 ? step : -step;
    ASSERT_LE(at + static_cast<size_t>(last) + 1, fans.size());
    const int32_t start = kSweepAim - last * s / 2;
    for (int32_t k = last; k >= 0; --k) {
      const Shot& shot = fans[at++];
      EXPECT_EQ(shot.angle, (start + k * s) & 0xFFFF);
      EXPECT_EQ(shot.parameter, first_speed + fan);
      EXPECT_EQ(Half(shot, 18), std::min(7 + 4 * stage, 19));
      EXPECT_EQ(Half(shot, 20), std::max(24 - 2 * stage, 5));
    }
  }
  EXPECT_EQ(at, fans.size());
  EXPECT_EQ(fans[0].frame, 49);
  EXPECT_EQ(fans[1].frame, 49 + period + 1);
  // The first fan with step 9 runs from the aim + 32 to the aim - 31.
  EXPECT_EQ(fans[0].angle, kSweepAim + 32);
  EXPECT_EQ(fans[7].angle, kSweepAim - 31);
}

TEST_P(G4SprayFans, WithTheStagesRunOutTheFanStopsAtOnce) {
  const uint32_t handle = Launch(sym::StartCenteredFansB);
  if (base()) GTEST_SKIP() << "the base library fans its own way";
  Poke<int32_t>(Block(handle) + 32, -1);
  const int end = RunUntilKilled(handle);
  EXPECT_TRUE(ShotsOfKind(18).empty());
  EXPECT_EQ(ShotsOfKind(34).size(), 6u);
  EXPECT_EQ(end, 49 + 20);
}

// A worker without its block fires nothing and ends its task.
TEST_P(G4SprayFans, WorkersWithoutTheirBlockEndTheirTask) {
  if (base()) GTEST_SKIP() << "the base library's workers are tested with it";
  RegisterRoutine(ThisImage(), sym::AllocTaskMemory30, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  for (const CodeSymbol worker : {sym::AlternatingSpreadTask, sym::SprayFanTask}) {
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(worker), 0u);
    EXPECT_EQ(Run(handle), 0u);
    EXPECT_EQ(Record30(handle), 0u);
  }
  EXPECT_TRUE(shots_.empty());
}

INSTANTIATE_TEST_SUITE_P(Libraries, G4SprayFans, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::g4_common_attack_tests
