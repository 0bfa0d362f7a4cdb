// The group-4 composite enemy's mirrored-pair attacks A3, B3 and C3 as the
// common build carries them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/g4_common_attack_fixture.h"

namespace orvane::module::g4_common_attack_tests {
namespace {

using sub_task_tests::Args;

// The fixture's aim for a target at a point is 3 * x + y in whole pixels, so the body centre (120,
// 70) gives 430.
constexpr int32_t kCentreAim = 3 * 120 + 70;
// The six words that follow the speed in the move's block, in that order. They are 16.16 values:
// 0x780000 is 120, 0x10E0000 is 270, then 16, -16, 4 and -4.
const Args kBox = {0x780000, 0x10E0000, 0x100000, -0x100000, 0x40000, -0x40000};

// Holds what the three attacks share: recorded doubles for the follow-up move and the bullet line,
// a check of the move, and a reset that lets one test run the attack several times.
class G4MirroredPairs : public G4CommonAttackTest {
 protected:
  G4MirroredPairs() {
    SetRampSine();
    // The third argument is the address of the move's parameter block. Its seven words are copied
    // into the log during the call, so the check doesn't depend on what that memory holds later.
    // Logged arguments 3 to 9 are therefore the block.
    Record(sym::InitMainTaskRecord, 3, [this](sub_task_tests::Logged& l) {
      for (uint32_t i = 0; i < 7; ++i) l.args.push_back(Peek<int32_t>(static_cast<uint32_t>(l.args[2]) + 4 * i));
    });
    Record(sym::FireEnemyBulletVariant7, 11);
  }
  // The move the attack left the body with: its speed, then the box.
  void ExpectMove(int32_t speed) {
    const auto moves = Of(sym::InitMainTaskRecord);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(moves[0].args[1]), Addr(sym::StartWanderInBox));
    Args block = {speed};
    block.insert(block.end(), kBox.begin(), kBox.end());
    EXPECT_EQ(Args(moves[0].args.begin() + 3, moves[0].args.end()), block);
  }
  // Run before each pass: ExpectMove wants exactly one logged move and the shot counts are exact,
  // so leftovers of the previous pass would fail them.
  void Reset(bool no_fire) {
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    shots_.clear();
    log_.clear();
    SetWord(sym::NoFireTimer, no_fire ? 1 : 0);
  }
};

TEST_F(G4MirroredPairs, OrbitPairsCircleTheBodyThenAimOnceAndMove) {
  for (const bool no_fire : {false, true}) {
    SCOPED_TRACE(no_fire);
    Reset(no_fire);
    const uint32_t handle = Launch(sym::StartOrbitPairs);
    // Fixes the orbit's turn per pair at 10, which is why the second pair is expected at Sin(10).
    Poke<int32_t>(Block(handle) + 28, 10);
    // Held fire must not change the timing: both passes end on the same frame and leave the same
    // move.
    EXPECT_EQ(RunUntilKilled(handle), 568);
    ExpectMove(8);
    EXPECT_EQ(Peek<int32_t>(Tail(kRunningFlag)), 0);
    if (no_fire) {
      EXPECT_TRUE(shots_.empty());
      continue;
    }
    const std::vector<Shot> pairs = ShotsOfKind(35);
    // 233 mirrored pairs and one closing shot, so pair n sits at indices 2n and 2n + 1 and the
    // closing shot at 466.
    ASSERT_EQ(pairs.size(), 2u * 233u + 1u);
    // The first pair from angle 0 of the ellipse, half as wide as tall.
    EXPECT_EQ(pairs[0].frame, 61);
    EXPECT_EQ(pairs[0].x, 120 * kPx + ((Sin(0) * 256) >> 1));
    EXPECT_EQ(pairs[0].y, 70 * kPx + Sin(128) * 256);
    EXPECT_EQ(pairs[2].x, 120 * kPx + ((Sin(10) * 256) >> 1));
    EXPECT_EQ(pairs[0].angle, 4);
    // The mirror of angle 4, wrapped to sixteen bits: 65532.
    EXPECT_EQ(pairs[1].angle, 0xFFFF & -4);
    EXPECT_EQ(pairs[2].angle, 9);
    EXPECT_EQ(pairs[0].parameter, -25);
    EXPECT_EQ(pairs[2 * 14].parameter, -24);  // a step every 14 pairs
    // The last pair is number 232, and 232 / 14 gives 16 whole steps: -25 + 16 = -9.
    EXPECT_EQ(pairs[2 * 232].parameter, -9);
    EXPECT_EQ(State(pairs[0]), 2);
    EXPECT_EQ(Half(pairs[0], 18), 16);
    EXPECT_EQ(Half(pairs[0], 20), 32);
    const Shot& last = pairs.back();
    EXPECT_EQ(last.frame, 527);
    EXPECT_EQ(last.angle, 256);
    // State 2 goes with shots that carry their own words, as the pairs do; the closing shot stays
    // at 0.
    EXPECT_EQ(State(last), 0);
    const std::vector<Shot> aimed = ShotsOfKind(138);
    ASSERT_EQ(aimed.size(), 1u);
    EXPECT_EQ(aimed[0].x, 120 * kPx);
    EXPECT_EQ(aimed[0].parameter, 10);
    EXPECT_EQ(aimed[0].angle, kCentreAim);
    EXPECT_EQ(Half(aimed[0], 18), 56);
    EXPECT_EQ(Half(aimed[0], 20), 9);
  }
}

TEST_F(G4MirroredPairs, PairsBCloseWithAnAimedShotThenATenBulletLine) {
  struct Row {
    bool no_fire;
    int32_t level;  // the module's line-speed word
  };
  // The level is taken off the whole line's speed: at 0 the ten bullets run from 27 down to 0, at
  // 3 from 24 down to -3.
  for (const Row row : {Row{false, 0}, Row{false, 3}, Row{true, 0}}) {
    SCOPED_TRACE(row.level);
    Reset(row.no_fire);
    SetWord(sym::EmitterShotSpeed, static_cast<uint32_t>(row.level));
    const uint32_t handle = Launch(sym::StartMirroredSpiralsA);
    EXPECT_EQ(RunUntilKilled(handle), 739);
    ExpectMove(8);
    EXPECT_EQ(Peek<int32_t>(Tail(kRunningFlag)), 0);
    // The line goes to the firing routine, which holds fire itself.
    const auto line = Of(sym::FireEnemyBulletVariant7);
    // Ten calls are expected in the held-fire row too, because the recorded double logs the call
    // whether or not fire is held.
    ASSERT_EQ(line.size(), 10u);
    for (int32_t i = 0; i < 10; ++i) {
      const Args& a = line[static_cast<size_t>(i)].args;
      EXPECT_EQ(Args(a.begin() + 1, a.end()), (Args{61, 120 * kPx, 70 * kPx, 27 - row.level - 3 * i, kCentreAim + 5, 43,
                                                    6, 11 - i, 100 - 10 * i, 2}));
      // The whole line leaves on the frame that ends the task.
      EXPECT_EQ(line[static_cast<size_t>(i)].frame, 739);
    }
    if (row.no_fire) {
      EXPECT_TRUE(shots_.empty());
      continue;
    }
    const std::vector<Shot> shots = ShotsOfKind(61);
    // 310 pairs take indices 0 to 619, the closing shot is 620 and the aimed one 621.
    ASSERT_EQ(shots.size(), 2u * 310u + 2u);
    EXPECT_EQ(shots[0].frame, 61);
    EXPECT_EQ(shots[0].angle, 4);
    EXPECT_EQ(shots[2].angle, 13);
    for (const uint32_t o : {18u, 20u, 26u, 28u})
      EXPECT_EQ(Half(shots[0], o), o == 18 ? 4 : o == 20 ? 128 : o == 26 ? 2 : -4);
    EXPECT_EQ(shots[620].angle, 256);
    EXPECT_EQ(State(shots[620]), 0);
    const Shot& aimed = shots[621];
    EXPECT_EQ(aimed.frame, 722);
    EXPECT_EQ(aimed.parameter, 10);
    EXPECT_EQ(aimed.angle, kCentreAim);
    for (const uint32_t o : {18u, 20u, 26u, 28u})
      EXPECT_EQ(Half(aimed, o), o == 18 ? 39 : o == 20 ? 10 : o == 26 ? 5 : -4);
  }
}

TEST_F(G4MirroredPairs, PairsCRampFasterAndCloseWithTwoShots) {
  for (const bool no_fire : {false, true}) {
    SCOPED_TRACE(no_fire);
    Reset(no_fire);
    const uint32_t handle = Launch(sym::StartMirroredSpiralsB);
    EXPECT_EQ(RunUntilKilled(handle), 717);
    // This attack hands over a move twice as fast as the other two, with the same box.
    ExpectMove(16);
    EXPECT_EQ(Peek<int32_t>(Tail(kRunningFlag)), 0);
    if (no_fire) {
      EXPECT_TRUE(shots_.empty());
      continue;
    }
    const std::vector<Shot> shots = ShotsOfKind(37);
    // 313 pairs take indices 0 to 625, followed by the closing shot and two aimed ones.
    ASSERT_EQ(shots.size(), 2u * 313u + 3u);
    EXPECT_EQ(shots[0].frame, 33);
    EXPECT_EQ(shots[0].parameter, -25 - 16);
    EXPECT_EQ(shots[6].parameter, -24 - 16);       // a step every 3 pairs
    EXPECT_EQ(shots[2 * 212].parameter, 45 - 16);  // capped after 70 steps
    // Pair 312 would be at step 104 without the cap; it stays at the 70th step's value, -25 + 70 =
    // 45, less 16.
    EXPECT_EQ(shots[2 * 312].parameter, 45 - 16);
    EXPECT_EQ(State(shots[0]), 0);
    EXPECT_EQ(Half(shots[0], 18), 0);
    EXPECT_EQ(shots[626].angle, 256);
    const Shot& first = shots[627];
    const Shot& second = shots[628];
    EXPECT_EQ(first.frame, 700);
    EXPECT_EQ(first.parameter, -6);
    EXPECT_EQ(first.angle, kCentreAim);
    EXPECT_EQ(Half(first, 18), 31);
    EXPECT_EQ(Half(first, 20), 16);
    // The second shot comes 17 frames after the first, on the task's last frame, and 8 units off
    // the aim.
    EXPECT_EQ(second.frame, 717);
    EXPECT_EQ(second.parameter, 24);
    EXPECT_EQ(second.angle, kCentreAim + 8);
    EXPECT_EQ(Half(second, 18), 35);
    EXPECT_EQ(Half(second, 20), 8);
  }
}

// Every library: the starters' phase lengths with the byte clear, and
// which worker runs at each worker's symbol.
class G4MirroredPairLibraries : public G4CommonAttackLibraryTest {};

TEST_P(G4MirroredPairLibraries, RunTheirOwnStartersAndWorkers) {
  const bool common = !base();
  const uint32_t b3 = LaunchStarter(sym::StartMirroredSpiralsA, sym::MirroredSpiralsWorkerA, {}, false, 0, 0);
  // The common build's lengths, 310 here and 313 below, are the pair counts the tests above see
  // fired.
  EXPECT_EQ(BlockWord(b3, 8), common ? 310 : 120);
  const uint32_t c3 = LaunchStarter(sym::StartMirroredSpiralsB, sym::MirroredSpiralsWorkerB, {}, false, 0, 0);
  EXPECT_EQ(BlockWord(c3, 8), common ? 313 : 163);
  // The starters raise the flag; the tests above find it back at 0 once the task has ended.
  EXPECT_EQ(Peek<int32_t>(Tail(kRunningFlag)), 1);

  SetPlayers(true);
  for (const CodeSymbol starter : {sym::StartOrbitPairs, sym::StartMirroredSpiralsA, sym::StartMirroredSpiralsB}) {
    // Without this, shots of the previous starter would hide a worker that fires none.
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    shots_.clear();
    const uint32_t handle = Launch(starter);
    // The latest first shot of the three attacks comes on frame 61, so 62 frames are enough for
    // every common worker to show itself, while the base library's workers must leave shots_
    // empty.
    for (int f = 0; f < 62; ++f) Run(handle);
    EXPECT_EQ(shots_.empty(), !common);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, G4MirroredPairLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::g4_common_attack_tests
