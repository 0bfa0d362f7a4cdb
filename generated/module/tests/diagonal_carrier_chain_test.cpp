// One diagonal carrier's life frame by frame, as the frame step runs it
// (script step, update, firing routine): spawned under a script that halts
// it, its volleys by game mode, its 32 launches with the done words they
// report, damage to pool B, the pool-A kill that scores, the four death
// phases with the debris in row order, the removal once every launch has
// reported, and the release.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/diagonal_carrier_fixture.h"

namespace orvane::module::diagonal_carrier_tests {
namespace {

class CarrierLifeTest : public CarrierTest {
 protected:
  // One frame of the frame step; the firing routine runs while the carrier
  // is not listed for removal.
  void Frame(uint32_t mode) {
    Call(sym::ScriptInterpreter, object_);
    Update();
    if (Enlisted() == 0) Fire(mode);
    ++frame_;
  }
  // Frames until the firing stage reaches `stage`; how many it took.
  uint32_t FramesToStage(uint32_t mode, uint32_t stage, uint32_t limit = 2000) {
    uint32_t n = 0;
    while (Get(dc::kStage) < stage && n < limit) {
      Frame(mode);
      ++n;
    }
    return n;
  }
  uint32_t frame_ = 0;
};

// Volleys per game mode: the series' size and spacing, then launches every
// 17 frames (9 in mode 2), the first 17 frames after the series.
TEST_F(CarrierLifeTest, VolleysAndLaunchesByMode) {
  const struct {
    uint32_t mode;
    uint8_t state;
    size_t volleys, shots_per_volley;
    uint32_t volley_frames, launch_frames;
  } rows[] = {
      {2, 1, 17, 4, 7, 9}, {1, 1, 15, 4, 5, 17}, {1, 0, 8, 4, 5, 17}, {0, 1, 12, 2, 5, 17}, {0, 0, 7, 2, 5, 17},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    ClearLogs();
    script_.speed = 0;
    Spawn(r.mode, r.state);
    SetWord(sym::StageFrameCounter, 0);  // every frame a multiple of 5
    EXPECT_EQ(FramesToStage(r.mode, 1), 1u);
    // The series starts on the next frame and its first volley follows at
    // once; each volley then waits its interval.
    const uint32_t frames = FramesToStage(r.mode, 2);
    EXPECT_EQ(frames, 2 + r.volley_frames * (r.volleys - 1)) << r.mode << "/" << int{r.state};
    EXPECT_EQ(shots_.size(), r.volleys * r.shots_per_volley) << r.mode;
    for (uint32_t k = 1; k < 17; ++k) Frame(r.mode);
    EXPECT_TRUE(listed_.empty()) << r.mode;
    Frame(r.mode);
    ASSERT_EQ(listed_.size(), 1u) << r.mode;
    for (uint32_t k = 1; k < r.launch_frames; ++k) Frame(r.mode);
    EXPECT_EQ(listed_.size(), 1u) << r.mode;
    Frame(r.mode);
    EXPECT_EQ(listed_.size(), 2u) << r.mode;
  }
  script_.speed = 6;
}

TEST_F(CarrierLifeTest, OneCarrierFromSpawnToRelease) {
  // A row of the debris table per kind, so that the pieces show their row.
  for (uint32_t k = 0; k < 4; ++k) {
    Poke<uint32_t>(Addr(sym::DiagonalCarrierDebrisRows) + 40 * k, 20 + k);
  }

  // Spawned moving; the script halts it after ten frames.
  Spawn(1, 1);
  const int32_t x0 = GetS(dc::kX);
  for (int k = 0; k < 10; ++k) Frame(1);
  EXPECT_EQ(GetS(dc::kX), x0 + 10 * 6 * GameSine(300));
  EXPECT_EQ(Get(dc::kStage), 0u);
  script_.speed = 0;
  FramesToStage(1, 1);
  EXPECT_EQ(Get(dc::kAnimAState), 1u);

  // Fifteen volleys of four, then the launches.
  FramesToStage(1, 2);
  EXPECT_EQ(ShotsOf(sym::FireEnemyBullet).size(), 60u);
  EXPECT_EQ(Get(dc::kAnimAState), 2u);
  EXPECT_EQ(AnimatorDone(), 1u);

  // 32 launches, each handed the carrier, its facing, its index and the
  // draw order; pool B takes damage meanwhile and flashes part B.
  uint32_t guard = 0;
  while (listed_.size() < 32 && guard++ < 1000) {
    if (listed_.size() == 10 && Get(dc::kHealthB) == 10496) {
      SetS(dc::kDamageB, 496);
      Set(dc::kPoolBAttacker, 0x1234);
      Frame(1);
      EXPECT_EQ(GetS(dc::kHealthB), 10000);
      EXPECT_EQ(Get(dc::kFlashB), 1u);
      EXPECT_EQ(Get(dc::kTintB), kFlash);
      EXPECT_EQ(Get(dc::kDamageB), 0u);
      continue;
    }
    Frame(1);
  }
  ASSERT_EQ(listed_.size(), 32u);
  for (uint32_t k = 0; k < 32; ++k) {
    EXPECT_EQ(listed_[k].type, 12u);
    EXPECT_EQ(listed_[k].block[3], object_);
    EXPECT_EQ(listed_[k].block[4], 320u);
    EXPECT_EQ(listed_[k].block[5], k);
    EXPECT_EQ(listed_[k].block[6], 75u);
  }
  EXPECT_EQ(Get(dc::kLaunches), 32u);
  EXPECT_EQ(Get(dc::kLaunchesLeft), 0u);
  // Every launch reports back but the last.
  for (uint32_t k = 0; k < 31; ++k) Set(dc::kDone + 4 * k, 1);

  // The pool-A kill: a hit of the whole health from a chaining attacker.
  const uint32_t attacker = NumberedAttacker();
  const uint32_t hit = Message(7680, attacker);
  OnHit(hit);
  OnHit(Message(20));
  ClearLogs();
  Frame(1);
  EXPECT_EQ(Get(dc::kDead), 1u);
  EXPECT_EQ(Get(dc::kPoolBKill), 0u);
  const auto award = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(award.size(), 1u);
  EXPECT_EQ(award[0].r[0], object_);
  EXPECT_EQ(award[0].r[1], work_ + dc::kKept);
  EXPECT_EQ(award[0].r[2], 25810u);
  for (uint32_t k = 0; k < 8; ++k) EXPECT_EQ(Get(dc::kKept + 4 * k), Peek<uint32_t>(hit + 4 * k)) << k;
  ASSERT_EQ(CallsOf(sym::SetRequestWord).size(), 1u);
  EXPECT_EQ(CallsOf(sym::SetRequestWord)[0].r[0], 32u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
  EXPECT_EQ(Get(dc::kPhase), 2u);

  // Phase 2, 65 frames from the kill's: a piece every other frame while
  // the timer is 33 or more, then every fifth; the rows in turn.
  std::vector<uint32_t> piece_frames;
  std::vector<uint32_t> kinds;
  const auto take = [&](uint32_t n) {
    for (const EffectSpawn& s : SpawnsOf(sym::SpawnDelayedEffect)) {
      piece_frames.push_back(n);
      kinds.push_back(s.kind);
    }
    ClearLogs();
  };
  take(1);
  for (uint32_t n = 2; Get(dc::kPhase) == 2; ++n) {
    Frame(1);
    take(n);
  }
  std::vector<uint32_t> expected_frames;
  for (uint32_t n = 1; n <= 33; n += 2) expected_frames.push_back(n);
  for (uint32_t n = 38; n <= 65; n += 5) expected_frames.push_back(n);
  EXPECT_EQ(piece_frames, expected_frames);
  for (size_t k = 0; k < kinds.size(); ++k) EXPECT_EQ(kinds[k], 20 + k % 4) << k;

  // Phase 3, 33 frames: a piece and a kind-6 piece every fifth frame, the
  // rows from the first again, a rumble every ninth frame.
  kinds.clear();
  size_t sounds = 0;
  uint32_t frames = 0;
  while (Get(dc::kPhase) == 3) {
    Frame(1);
    ++frames;
    for (const EffectSpawn& s : SpawnsOf(sym::SpawnDelayedEffect)) kinds.push_back(s.kind);
    sounds += CallsOf(sym::PushSoundCommandC).size();
    ClearLogs();
  }
  EXPECT_EQ(frames, 33u);
  EXPECT_EQ(kinds, (std::vector<uint32_t>{20, 6, 21, 6, 22, 6, 23, 6, 20, 6, 21, 6, 22, 6}));
  EXPECT_EQ(sounds, 4u);

  // Phase 4: the final explosion in one frame; the carrier is still drawn,
  // in dark grey.
  Frame(1);
  EXPECT_EQ(Get(dc::kPhase), 5u);
  EXPECT_EQ(Get(dc::kDeathDone), 1u);
  EXPECT_EQ(CallsOf(sym::PushSoundCommandC).size(), 2u);
  EXPECT_EQ(SpawnsOf(sym::SpawnDelayedEffect).size(), 2u + 10u + 4u);
  // A kill the chain scored in mode 1 leaves the line of effects out.
  EXPECT_TRUE(SpawnsOf(sym::SpawnEffect).empty());
  Draw();
  ASSERT_FALSE(drawn_.empty());
  EXPECT_EQ(Colour(drawn_[0]), 0x404040u);

  // It stays while the last launch has not reported, then leaves.
  for (int k = 0; k < 3; ++k) Frame(1);
  EXPECT_EQ(Enlisted(), 0u);
  EXPECT_EQ(AnimatorDone(), 1u);
  Set(dc::kDone + 4 * 31, 1);
  Frame(1);
  EXPECT_EQ(Enlisted(), 1u);
  EXPECT_EQ(AnimatorDone(), 0u);

  SetWord(sym::AnimatorDoneWord, 1);
  Call(sym::DiagonalCarrierRelease, object_);
  EXPECT_EQ(AnimatorDone(), 0u);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue), entry_);
}

}  // namespace
}  // namespace orvane::module::diagonal_carrier_tests
