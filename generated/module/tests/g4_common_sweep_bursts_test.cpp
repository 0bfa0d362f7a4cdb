// The group-4 composite enemy's sweep-and-burst attacks A2 and C2 as the
// common build carries them, and the starters of B2 and C2.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/g4_common_attack_fixture.h"

namespace orvane::module::g4_common_attack_tests {
namespace {

constexpr int32_t kSweepAim = 3 * 40 + 50;         // the double's aim from the sweep gun
constexpr int32_t kBurstAim = 3 * 90 + (30 + 24);  // and from below the burst gun's base

class G4SweepBurstA : public G4CommonAttackTest {
 protected:
  // Attack A2 with its random senses fixed: the sweep walks +7, the burst
  // swings +1.
  uint32_t LaunchA() {
    const uint32_t handle = Launch(sym::StartCenteredFansA);
    Poke<int32_t>(Block(handle) + 60, 7);
    Poke<int32_t>(Block(handle) + 84, 1);
    return handle;
  }
};

TEST_F(G4SweepBurstA, FirstBurstAndFirstFanFireFromFrame49WithTheSetBytesValues) {
  SetPlayers(false);  // never read: the set byte's values all the same
  const uint32_t handle = LaunchA();
  for (int f = 0; f < 253; ++f) Run(handle);

  const std::vector<Shot> burst = ShotsOfKind(15);
  ASSERT_GE(burst.size(), 12u);
  const int32_t angles[12] = {0, 1, 2, 3, 4, 3, 2, 1, 0, -1, -2, -3};
  for (int32_t i = 0; i < 12; ++i) {
    const Shot& s = burst[static_cast<size_t>(i)];
    const int32_t left = 11 - i;
    SCOPED_TRACE(i);
    EXPECT_EQ(s.frame, 49 + 5 * i);
    EXPECT_EQ(s.x, 90 * kPx);
    EXPECT_EQ(s.y, 54 * kPx);
    EXPECT_EQ(s.parameter, (-8 - left) * 2);
    EXPECT_EQ(s.angle, kBurstAim + angles[i]);
    EXPECT_EQ(State(s), 2);
    EXPECT_EQ(Half(s, 16), 1);
    EXPECT_EQ(Half(s, 18), 16);
    EXPECT_EQ(Half(s, 20), 13);
  }

  const std::vector<Shot> sweep = ShotsOfKind(45);
  ASSERT_EQ(sweep.size(), 35u);
  for (int32_t i = 0; i < 35; ++i) {
    const Shot& s = sweep[static_cast<size_t>(i)];
    SCOPED_TRACE(i);
    EXPECT_EQ(s.frame, 49 + 6 * i);
    EXPECT_EQ(s.x, 40 * kPx);
    EXPECT_EQ(s.parameter, -32);
    // From aim - 119 + 7 * 34 down through the aim to aim - 119.
    EXPECT_EQ(s.angle, kSweepAim - 119 + 7 * (34 - i));
    EXPECT_EQ(State(s), 2);
    EXPECT_EQ(Half(s, 16), 0);
    EXPECT_EQ(Half(s, 18), 14);
    EXPECT_EQ(Half(s, 20), 15);
  }
  for (const Copy& copy : copies_) {
    EXPECT_EQ(copy.owner, object_);
    EXPECT_EQ(copy.word_6, 0u);
  }
}

// Two waves (fans of 35, then 30), then the sweep gun is silent and the
// task ends with the next burst; held fire and a full pool keep the
// schedule.
TEST_F(G4SweepBurstA, WavesRunOutAndTheTaskEndsAfterTheNextBurst) {
  enum class Pool { kFiring, kNoFire, kFull };
  for (const Pool pool : {Pool::kFiring, Pool::kNoFire, Pool::kFull}) {
    SCOPED_TRACE(static_cast<int>(pool));
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    shots_.clear();
    copies_.clear();
    log_.clear();
    SetWord(sym::NoFireTimer, pool == Pool::kNoFire ? 1 : 0);
    pool_full_ = pool == Pool::kFull;
    const uint32_t handle = LaunchA();
    EXPECT_EQ(RunUntilKilled(handle), 936);
    const size_t aims = Of(sym::AimAtTargetPlayer).size();
    EXPECT_EQ(aims, 9u + 4u);  // a burst's first shot, a fan's first shot
    if (pool == Pool::kNoFire) {
      EXPECT_TRUE(shots_.empty());
      EXPECT_TRUE(copies_.empty());
      continue;
    }
    EXPECT_EQ(ShotsOfKind(15).size(), 9u * 12u);
    const std::vector<Shot> sweep = ShotsOfKind(45);
    ASSERT_EQ(sweep.size(), 130u);
    EXPECT_EQ(sweep[35].frame, 263);
    EXPECT_EQ(sweep[70].frame, 484);
    EXPECT_EQ(sweep[129].frame, 841);
    ASSERT_EQ(copies_.size(), shots_.size());
    for (const Copy& copy : copies_) EXPECT_EQ(copy.request == 0, pool == Pool::kFull);
  }
}

// The common starters B2 and C2 with the byte clear: the set byte's
// values; the fourth character's periods and parameter.
class G4SweepStarters : public G4CommonAttackLibraryTest {};

TEST_P(G4SweepStarters, WriteTheirLibrarysValues) {
  const bool common = !base();
  const uint32_t b2 = LaunchStarter(sym::StartCenteredFansB, sym::CenteredFansBWorker, {}, false, 0, 2);
  EXPECT_EQ(BlockWord(b2, 4), vostik() ? 5 : 7);
  EXPECT_EQ(BlockWord(b2, 32), common ? 3 : 2);
  EXPECT_EQ(BlockWord(b2, 44), vostik() ? -23 : -25);
  EXPECT_EQ(BlockWord(b2, 48), vostik() ? -23 : -25);
  EXPECT_EQ(BlockWord(b2, 88), 0);

  // The senses come from two steps of the seed word, bit 16 of each.
  HostSeed seed{kStarterSeed};
  const bool first = (seed.Next() & 1) != 0, second = (seed.Next() & 1) != 0;
  const uint32_t a2 = LaunchStarter(sym::StartCenteredFansA, sym::CenteredFansAWorker, {}, false, 0, 2);
  EXPECT_EQ(BlockWord(a2, 60), first ? -7 : 7);
  EXPECT_EQ(BlockWord(a2, 84), second ? -1 : 1);
  EXPECT_EQ(BlockWord(a2, 88), 16);
  EXPECT_EQ(BlockWord(a2, 92), 13);

  const uint32_t c2 = LaunchStarter(sym::StartSweepingFanBursts, sym::SweepingFanBurstsWorker, {}, false, 0, 2);
  EXPECT_EQ(BlockWord(c2, 4), vostik() ? 3 : 5);
  EXPECT_EQ(BlockWord(c2, 8), common ? 16 : 32);
  EXPECT_EQ(BlockWord(c2, 16), common ? 3 : 1);
  EXPECT_EQ(BlockWord(c2, 20), common ? 3 : 1);
  EXPECT_EQ(Peek<uint8_t>(Block(c2) + 68), common ? 0 : 0xDE);
  EXPECT_EQ(BlockWord(c2, 72), 0);
  EXPECT_EQ(BlockWord(c2, 60), first ? -4 : 4);
  EXPECT_EQ(BlockWord(c2, 64), first ? -1 : 1);
  EXPECT_EQ(BlockWord(c2, 88), second ? -4 : 4);
}

INSTANTIATE_TEST_SUITE_P(Libraries, G4SweepStarters, ::testing::ValuesIn(AllBuilds()), BuildName);

// Which worker each library runs at A2's symbol: the base one fires through
// its firing routine; the common one takes pool bullets, in the third
// character's libraries with every burst shot along the first aim.
class G4SweepBurstALibraries : public G4CommonAttackLibraryTest {};

TEST_P(G4SweepBurstALibraries, RunTheirOwnWorker) {
  const uint32_t handle = Launch(sym::StartCenteredFansA);
  Poke<int32_t>(Block(handle) + 84, 1);
  for (int f = 0; f < 104; ++f) Run(handle);
  if (base()) {
    EXPECT_TRUE(shots_.empty());
    EXPECT_FALSE(Of(sym::FireEnemyBullet).empty());
    return;
  }
  EXPECT_TRUE(Of(sym::FireEnemyBullet).empty());
  const std::vector<Shot> burst = ShotsOfKind(15);
  ASSERT_EQ(burst.size(), 12u);
  EXPECT_EQ(burst[0].angle, kBurstAim);
  EXPECT_EQ(burst[4].angle, ambrel() ? kBurstAim : kBurstAim + 4);
  EXPECT_EQ(burst[11].angle, ambrel() ? kBurstAim : kBurstAim - 3);
}

INSTANTIATE_TEST_SUITE_P(Libraries, G4SweepBurstALibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

// Attack C2: 4-shot bursts from the first worker frame, each turning 4
// units from its aim; six waves of fans that end on their aim, the step
// widening by 2 a wave after the first.
class G4SweepBurstC : public G4CommonAttackTest {};

TEST_F(G4SweepBurstC, BurstsAndWidningFansEndWithTheBurstAfterTheLastWave) {
  const uint32_t handle = Launch(sym::StartSweepingFanBursts);
  Poke<int32_t>(Block(handle) + 60, 4);
  Poke<int32_t>(Block(handle) + 64, 1);
  Poke<int32_t>(Block(handle) + 88, 4);
  const int end = RunUntilKilled(handle);
  EXPECT_GT(end, 0);

  const std::vector<Shot> burst = ShotsOfKind(58);
  ASSERT_GE(burst.size(), 8u);
  for (int32_t i = 0; i < 8; ++i) {
    const Shot& s = burst[static_cast<size_t>(i)];
    SCOPED_TRACE(i);
    const int32_t k = i % 4, sense = i < 4 ? 4 : -4;
    EXPECT_EQ(s.frame, 1 + 4 * k + (i < 4 ? 0 : 29));
    EXPECT_EQ(s.parameter, -23 - 3 * (3 - k));
    EXPECT_EQ(s.angle, kBurstAim + sense * k);
    EXPECT_EQ(State(s), 0);
    EXPECT_EQ(Half(s, 16), 1);
    EXPECT_EQ(Half(s, 18), 0);
  }
  EXPECT_EQ(burst.back().frame, end);

  const std::vector<Shot> sweep = ShotsOfKind(19);
  ASSERT_FALSE(sweep.empty());
  EXPECT_EQ(sweep[0].frame, 49);
  // Split into fans by their end on the aim.
  const int32_t steps[12] = {4, -4, 5, -5, 7, -7, 9, -9, 11, -11, 13, -13};
  size_t at = 0;
  for (int32_t fan = 0; fan < 12; ++fan) {
    SCOPED_TRACE(fan);
    const int32_t size = 4 + fan / 2;
    ASSERT_LE(at + static_cast<size_t>(size), sweep.size());
    for (int32_t k = 0; k < size; ++k) {
      const Shot& s = sweep[at + static_cast<size_t>(k)];
      EXPECT_EQ(s.angle, (kSweepAim + steps[fan] * (size - 1 - k)) & 0xFFFF);
      EXPECT_EQ(s.parameter, -10 + fan - 16);
      EXPECT_EQ(Half(s, 18), 3 + std::min(fan / 2, 3));
      EXPECT_EQ(Half(s, 20), 48 - 2 * (fan / 2));
    }
    at += static_cast<size_t>(size);
  }
  EXPECT_EQ(at, sweep.size());
}

// Without task memory a starter writes nothing and ends its task; so does a
// worker whose block is gone.
class G4AttackMemory : public G4CommonAttackTest {};

TEST_F(G4AttackMemory, StartersAndWorkersWithoutTheirBlockEndTheirTask) {
  RegisterRoutine(ThisImage(), sym::AllocTaskMemory30, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  for (const CodeSymbol starter : {sym::StartCenteredFansA, sym::StartCenteredFansB, sym::StartSweepingFanBursts,
                                   sym::StartMirroredSpiralsA, sym::StartMirroredSpiralsB}) {
    Poke<uint32_t>(object_ + 8, 0);
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(starter), 0u);
    EXPECT_EQ(Run(handle), 0u);
    EXPECT_EQ(Record30(handle), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 0u);
  }
  EXPECT_EQ(TasksAt(sym::StartPartModeAnimC), 0u);
  for (const CodeSymbol worker :
       {sym::CenteredFansAWorker, sym::SweepingFanBurstsWorker, sym::OrbitPairsWorker, sym::MirroredSpiralsWorkerA,
        sym::MirroredSpiralsWorkerB, sym::MainGunSeriesG4Worker, sym::RotorAndRowG4Worker, sym::SweepAndRowG4Worker,
        sym::AimedShotsWorker, sym::TrackingStreamWorker}) {
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(worker), 0u);
    EXPECT_EQ(Run(handle), 0u);
    EXPECT_EQ(Record30(handle), 0u);
  }
  EXPECT_TRUE(shots_.empty());
}

}  // namespace
}  // namespace orvane::module::g4_common_attack_tests
