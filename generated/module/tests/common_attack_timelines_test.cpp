// The composite enemies' common attack workers frame by frame: when their
// volleys come, where their bullets start and how they end.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/common_attack_fixture.h"

namespace orvane::module {
namespace {

using common_attack_tests::CommonAttackTest;
using common_attack_tests::kOriginX;
using common_attack_tests::kOriginY;
using common_attack_tests::Shot;
using sub_task_tests::Aim;
using sub_task_tests::Logged;

// ---- the sweeping volleys -------------------------------------------------------------

using SweepVolleys = CommonAttackTest;

// The first sweep as its starter leaves it: the first volley six frames
// on, the next every fifteen; three bullets from the arm beside the owner.
TEST_F(SweepVolleys, FirstVolleyFromTheThreeMuzzles) {
  const uint32_t h = StartWorkerOn(sym::SweepVolleyTaskA, 68,
                                   {{12, 4}, {16, 14}, {24, 32}, {36, 64}, {40, 18}, {44, -24}, {52, 3}, {56, 32},
                                    {64, 1}});
  for (int f = 0; f < 21; ++f) Run(h);
  EXPECT_EQ(VolleyFrames(), (std::vector<int>{6, 21}));
  const std::vector<Shot> first = ShotsOn(6);
  ASSERT_EQ(first.size(), 3u);
  const int32_t bx = kOriginX + 0x480000, by = kOriginY - 0x100000;
  const struct {
    int32_t x, y, angle;
  } want[3] = {{bx + (12 << 16), by + 0x10000, 232}, {bx + (36 << 16), by + (3 << 16), 192},
               {bx + (53 << 16), by + (20 << 16) + 0x40000, 152}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(first[i].kind, 18);
    EXPECT_EQ(first[i].x, want[i].x) << i;
    EXPECT_EQ(first[i].y, want[i].y) << i;
    EXPECT_EQ(first[i].angle, want[i].angle) << i;
    EXPECT_EQ(first[i].speed, -28);
    EXPECT_EQ(Peek<uint8_t>(first[i].entry), 2);
    EXPECT_EQ(Half(first[i].entry, 18), 3);
    EXPECT_EQ(Half(first[i].entry, 20), 32);
    EXPECT_TRUE(first[i].copied);
    EXPECT_EQ(first[i].template_owner, object_);
  }
  EXPECT_EQ(Peek<int32_t>(area_ + 14128), 63 / 4 + 16);
  EXPECT_EQ(BlockWord(h, 36), 56);  // 32 and 31 left, more than half: it shrinks by 4 twice
  EXPECT_EQ(BlockWord(h, 20), 30);
}

// L = -70: the arm reaches 63, the base direction uses -70; a burst of one
// volley sweeps once, ends and flips the side.
TEST_F(SweepVolleys, WideSpreadAndOneVolleyBurst) {
  const uint32_t h = StartWorkerOn(sym::SweepVolleyTaskA, 68,
                                   {{4, -1}, {8, 9}, {24, 1}, {28, 5}, {36, -70}, {40, 18}, {48, 8}, {64, 1}});
  Run(h);
  Run(h);
  const std::vector<Shot> v = ShotsOn(2);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[1].angle, 326);
  EXPECT_EQ(v[0].x, kOriginX + 0x480000 + (12 << 16));
  EXPECT_EQ(v[0].speed, -2);  // base 0, addend 8 / 4, less 4
  EXPECT_EQ(BlockWord(h, 64), -1);
  EXPECT_EQ(BlockWord(h, 20), 0);
  EXPECT_EQ(BlockWord(h, 48), 0);
  EXPECT_EQ(BlockWord(h, 24), 6);
  EXPECT_EQ(BlockWord(h, 36), 64);
}

TEST_F(SweepVolleys, NoFireKeepsTheSweepGoing) {
  SetNoFire(true);
  const uint32_t h = StartWorkerOn(sym::SweepVolleyTaskA, 68, {{4, -1}, {24, 4}, {36, 64}, {64, 1}});
  for (int f = 0; f < 5; ++f) Run(h);
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(BlockWord(h, 64), -1);  // the burst ended and flipped the side
  EXPECT_EQ(BlockWord(h, 36), 64);
  EXPECT_EQ(BlockWord(h, 20), 0);
}

// The second sweep fires its slower bullets on volleys whose counter is
// odd before it counts: the second, fourth, ...
TEST_F(SweepVolleys, SecondSweepAddsSlowerBulletsOnOddVolleys) {
  const uint32_t h = StartWorkerOn(sym::SweepVolleyTaskB, 80,
                                   {{4, -1}, {24, 16}, {28, 1}, {36, 80}, {40, 18}, {44, -24}, {56, 17}, {64, 1},
                                    {68, 24}, {76, 1}});
  for (int f = 0; f < 5; ++f) Run(h);
  std::vector<int> frames;
  for (const Logged& l : Of(sym::FireEnemyBullet)) frames.push_back(l.frame);
  ASSERT_EQ(frames, (std::vector<int>{3, 3, 3, 5, 5, 5}));
  ASSERT_EQ(ShotsOn(3).size(), 3u);
  const Logged first = Of(sym::FireEnemyBullet)[0];
  const Shot primary = ShotsOn(3)[0];
  EXPECT_EQ(first.args, (sub_task_tests::Args{static_cast<int32_t>(object_), 17, primary.x, primary.y, -32,
                                              primary.angle, 1, 24, 1}));
  EXPECT_EQ(BlockWord(h, 60), 4);
  EXPECT_EQ(BlockWord(h, 36), 80 - 4 * 2);  // 16 to 13 left, more than half: it shrinks by 2 a volley
}

// ---- the aimed shot and bursts ----------------------------------------------------------

using AimedBursts = CommonAttackTest;

TEST_F(AimedBursts, AimedShotFiresItsBurstAndEndsOnTheLast) {
  const uint32_t h = StartWorkerOn(sym::AimedShotTask, 80, {{4, 30}, {8, 16}, {16, 8}, {24, 3}, {56, kPx}, {64, 0}});
  EXPECT_EQ(RunToEnd(h), 50);
  EXPECT_EQ(VolleyFrames(), (std::vector<int>{32, 41, 50}));
  const int32_t x = kOriginX + kPx, y = kOriginY - 0xC0000;
  std::vector<int32_t> words_18;
  for (const Shot& s : shots_) {
    EXPECT_EQ(s.kind, 58);
    EXPECT_EQ(s.x, x);
    EXPECT_EQ(s.y, y);
    EXPECT_EQ(s.speed, 0);
    EXPECT_EQ(s.angle, Aim(x, y));
    EXPECT_EQ(Peek<uint8_t>(s.entry), 2);
    EXPECT_EQ(Half(s.entry, 20), 12);
    words_18.push_back(Half(s.entry, 18));
  }
  EXPECT_EQ(words_18, (std::vector<int32_t>{9, 10, 9}));
  EXPECT_FALSE(Alive(h));
}

TEST_F(AimedBursts, NoFireStillCountsTheShotsAndEnds) {
  SetNoFire(true);
  const uint32_t h = StartWorkerOn(sym::AimedShotTask, 80, {{4, -1}, {24, 2}});
  EXPECT_EQ(RunToEnd(h), 3);
  EXPECT_TRUE(shots_.empty());
}

// A reload of n fires again n + 1 frames later; the interval shrinks by
// one a volley down to 12.
TEST_F(AimedBursts, FirstBurstClosesItsVolleysAndEnds) {
  const uint32_t h = StartWorkerOn(sym::AimedBurstTaskA, 60,
                                   {{4, -1}, {16, 14}, {24, 5}, {40, 19}, {44, 4}, {52, 1}});
  for (int f = 0; f < 57; ++f) ASSERT_EQ(Run(h), 1u) << "frame " << frame_;
  EXPECT_FALSE(Alive(h));
  EXPECT_EQ(VolleyFrames(), (std::vector<int>{2, 17, 31, 44, 57}));
  const int32_t y = kOriginY - 0x440000;
  const int32_t d = Aim(kOriginX, y);
  const std::vector<Shot> v = ShotsOn(2);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].kind, 19);
  EXPECT_EQ(v[0].speed, 4);
  EXPECT_EQ(v[0].angle, d);
  EXPECT_EQ(Half(v[0].entry, 18), 8);
  EXPECT_EQ(Half(v[0].entry, 20), 32);
  EXPECT_EQ(v[1].kind, 18);
  EXPECT_EQ(v[1].speed, -8);
  EXPECT_EQ(Half(v[1].entry, 18), 4);
  EXPECT_EQ(Half(v[1].entry, 20), 24);
  EXPECT_EQ(Half(ShotsOn(17)[0].entry, 18), 9);  // the alternator flipped
}

TEST_F(AimedBursts, SecondBurstSplitsOnlyInModeTwenty) {
  const int32_t d = Aim(kOriginX, kOriginY - 0x440000);
  for (int32_t mode : {20, 0}) {
    shots_.clear();
    const uint32_t h = StartWorkerOn(sym::AimedBurstTaskB, 84,
                                     {{0, mode}, {4, -1}, {24, 3}, {32, 1}, {40, 19}, {76, 1}, {80, 2}});
    for (int f = 0; f < 4; ++f) Run(h);
    std::vector<int32_t> angles;
    for (const Shot& s : shots_) angles.push_back(s.angle);
    if (mode == 20) {
      EXPECT_EQ(angles, (std::vector<int32_t>{d, (d - 8) & 511, (d - 16) & 511}));
    } else {
      EXPECT_EQ(angles, (std::vector<int32_t>{d, d, d}));
    }
    EXPECT_FALSE(Alive(h));
  }
}

// ---- the swinging twin fans -------------------------------------------------------------

using TwinFans = CommonAttackTest;

TEST_F(TwinFans, MirroredFansAndRingShots) {
  const int32_t y = kOriginY - 0x580000;
  const int32_t aim = Aim(kOriginX, y);
  const uint32_t h = StartWorkerOn(sym::RotatingFanTask, 84,
                                   {{0, 7}, {8, 24}, {16, 2}, {24, 16}, {36, aim}, {40, 27}, {44, 5}, {48, 1},
                                    {60, 1}, {72, 4}, {76, 22}, {80, 88}});
  Run(h);
  Run(h);
  // Frame 2: phase 8, spread 86.
  const int32_t r = (Sin(8) * 22) / 8192;
  const int32_t c1 = aim + 86, c2 = aim - 86;
  const std::vector<Shot> v = ShotsOn(2);
  ASSERT_EQ(v.size(), 6u);
  const int32_t want[6] = {c1 + r, c1 - r + 64, c1 + r + 128, c2 - r, c2 + r - 64, c2 - r - 128};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(v[i].angle, want[i] & 0xFFFF) << i;
    EXPECT_EQ(v[i].x, i < 3 ? kOriginX + (3 << 20) : kOriginX - (3 << 20));
    EXPECT_EQ(v[i].y, y);
    EXPECT_EQ(v[i].speed, 6);
    EXPECT_EQ(Peek<uint8_t>(v[i].entry), 1);  // the pool's defaults stand
  }
  const std::vector<Logged> rings = Of(sym::AddWorkRingRecordA);
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_EQ(rings[0].args, (sub_task_tests::Args{static_cast<int32_t>(object_), kOriginX + (3 << 20), y, c1, 5, 7}));
  EXPECT_EQ(rings[1].args, (sub_task_tests::Args{static_cast<int32_t>(object_), kOriginX - (3 << 20), y, c2, 5, 7}));
}

// A stop request is seen only after the next volley; with the no-fire word
// set the ring shots still go out.
TEST_F(TwinFans, StopRequestEndsAfterTheNextVolley) {
  SetNoFire(true);
  const uint32_t h = StartWorkerOn(sym::RotatingFanTask, 84, {{4, -1}, {16, 3}, {24, 16}, {72, 4}, {76, 22}});
  Run(h);
  Poke<uint16_t>(Record30(h) + 8, 1);
  EXPECT_EQ(Run(h), 0u);  // volley on frame 2
  EXPECT_FALSE(Alive(h));
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(Of(sym::AddWorkRingRecordA).size(), 2u);
}

TEST_F(TwinFans, SwingSpeedGrowsOnlyOnceTheSpreadHasClosed) {
  const uint32_t h = StartWorkerOn(sym::RotatingFanTask, 84, {{4, 1000}, {68, 500}, {72, 15}, {80, 1}});
  Run(h);  // phase 515: wrapped while the spread was still 1
  EXPECT_EQ(BlockWord(h, 68), 3);
  EXPECT_EQ(BlockWord(h, 72), 15);
  EXPECT_EQ(BlockWord(h, 80), 0);
  Poke<int32_t>(Block(h) + 68, 500);
  Run(h);
  EXPECT_EQ(BlockWord(h, 72), 16);  // 15 + 2, held at 16
}

// ---- the ring burst ---------------------------------------------------------------------

using RingBursts = CommonAttackTest;

TEST_F(RingBursts, SixteenObjectsAndARingEachVolley) {
  SetSeed(99);
  const uint32_t h = StartWorkerOn(sym::RingBurstTask, 68,
                                   {{4, -1}, {24, 4}, {32, 5}, {44, 19}, {48, -8}, {56, 2}, {64, 60}});
  Run(h);
  Run(h);
  const int32_t y = kOriginY - 0x480000;
  const int32_t aim = Aim(kOriginX, y);
  // The two draws of 0..16 and 0..24, then sixteen inline steps.
  HostSeed s{99};
  s.Next();
  const int32_t speed = 48 + static_cast<int32_t>(s.Next() % 25);
  const std::vector<Logged> objects = Of(sym::StartListedObject);
  ASSERT_EQ(objects.size(), 16u);
  for (int k = 0; k < 16; ++k) {
    const int32_t j = static_cast<int32_t>(s.Next() % 17) - 8;
    EXPECT_EQ(objects[k].args[0], 195);
    EXPECT_EQ(objects[k].args[1], kOriginX);
    EXPECT_EQ(objects[k].args[2], y);
    EXPECT_EQ(objects[k].args[4 + 4], aim + 32 * k + 2 * j) << k;
    EXPECT_EQ(objects[k].args[4 + 5], speed);
    EXPECT_EQ(objects[k].args[4 + 7], static_cast<int32_t>(object_));
    EXPECT_EQ(objects[k].args[4 + 3], 0);
  }
  EXPECT_EQ(Seed(), s.seed);
  const int32_t d = 256 + (15 * Sin(68)) / 1024;
  ASSERT_EQ(shots_.size(), 16u);
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(shots_[k].angle, (d + 32 * k) & 0xFFFF);
    EXPECT_EQ(shots_[k].kind, 19);
    EXPECT_EQ(shots_[k].speed, -8);
    EXPECT_EQ(Peek<uint8_t>(shots_[k].entry), 1);
    EXPECT_EQ(Peek<uint32_t>(shots_[k].entry + 32), 1u);
    EXPECT_EQ(Peek<uint32_t>(shots_[k].entry + 36), object_);
    EXPECT_EQ(Half(shots_[k].entry, 16), -1);
  }
}

// Bursts of 4, 8, 16, 30 and 30 volleys, each a sixteenth faster; the task
// ends with the last. With the no-fire word set only the ring is missing.
TEST_F(RingBursts, BurstsGrowToThirtyAndTheTaskEnds) {
  SetNoFire(true);
  const uint32_t h = StartWorkerOn(sym::RingBurstTask, 68, {{4, -1}, {24, 4}, {32, 5}, {48, -8}, {56, 2}});
  for (int f = 0; f < 93; ++f) ASSERT_EQ(Run(h), 1u);
  EXPECT_FALSE(Alive(h));
  EXPECT_TRUE(shots_.empty());
  std::vector<int> volleys;
  int last = 0, run = 0;
  for (const Logged& l : Of(sym::StartListedObject)) {
    if (l.frame == last) continue;
    if (l.frame != last + 1 && run > 0) {
      volleys.push_back(run);
      run = 0;
    }
    last = l.frame;
    ++run;
  }
  volleys.push_back(run);
  EXPECT_EQ(volleys, (std::vector<int>{4, 8, 16, 30, 30}));
}

// ---- unit group 3's guns and part turrets -----------------------------------------------

using GroupThreeGuns = CommonAttackTest;

TEST_F(GroupThreeGuns, TwinGunsNarrowTheirSpreadToEight) {
  Poke<int32_t>(area_ + 8, kOriginX);
  Poke<int32_t>(area_ + 12, kOriginY);
  const int32_t g[4] = {3 * kPx, 4 * kPx, -5 * kPx, 6 * kPx};
  for (int i = 0; i < 4; ++i) Poke<int32_t>(area_ + 19452 + 4 * i, g[i]);
  const uint32_t h = StartWorkerOn(sym::TwinGunTrackTask, 64,
                                   {{4, 12}, {8, 4}, {20, 3}, {32, 256}, {36, 33}, {40, 24}, {60, 9}});
  for (int f = 0; f < 7; ++f) Run(h);
  EXPECT_EQ(VolleyFrames(), (std::vector<int>{6, 7}));
  const int32_t a = Aim(kOriginX, kOriginY);
  std::vector<int32_t> angles;
  for (const Shot& s : shots_) angles.push_back(s.angle);
  EXPECT_EQ(angles, (std::vector<int32_t>{a + 9, a - 9, a + 8, a - 8}));
  EXPECT_EQ(shots_[0].x, kOriginX + g[0]);
  EXPECT_EQ(shots_[0].y, kOriginY + g[1] - 0x200000);
  EXPECT_EQ(shots_[1].x, kOriginX + g[2]);
  EXPECT_EQ(shots_[1].y, kOriginY + g[3] - 0x200000);
  EXPECT_EQ(shots_[0].kind, 33);
  EXPECT_EQ(shots_[0].speed, 24);
  EXPECT_EQ(Half(shots_[0].entry, 16), -1);
  EXPECT_EQ(Peek<uint8_t>(shots_[0].entry), 1);
  EXPECT_EQ(BlockWord(h, 60), 8);
  EXPECT_EQ(BlockWord(h, 16), 3);  // never lowered
}

// The part turns by 8 a frame toward the spiral, snapping within 8.
TEST_F(GroupThreeGuns, SpiralTurnsItsPartAndSnaps) {
  const struct {
    int32_t facing, spiral, want;
  } rows[] = {{100, 104, 104}, {100, 108, 108}, {100, 109, 108}, {100, 96, 96},
              {100, 91, 92},   {100, 100, 100}, {0, 256, 504},   {510, 2, 2}};
  for (const auto& row : rows) {
    Poke<int32_t>(area_ + 804 + 164, row.facing);
    Poke<int32_t>(area_ + 804 + 168, 0);
    const uint32_t h = StartWorkerOn(sym::PartSpiralTask, 84, {{4, 50}, {32, 1}, {36, row.spiral}, {80, 1}});
    Run(h);
    EXPECT_EQ(Peek<int32_t>(area_ + 804 + 164), row.want) << row.facing << " to " << row.spiral;
    EXPECT_EQ(Peek<int32_t>(area_ + 804 + 168), 1);
    Call<uint32_t>(sym::KillTask30, manager_, h);
  }
}

// A spiral volley's bullet circles the part; after each burst the spiral
// starts again at 256 - 64 F; after the last burst the part stops turning.
TEST_F(GroupThreeGuns, SpiralBurstsRestartAndEnd) {
  Poke<int32_t>(area_ + 84, 40 * kPx);
  Poke<int32_t>(area_ + 88, 50 * kPx);
  Poke<int32_t>(area_ + 164, 77);
  for (int32_t f : {1, -1}) {
    shots_.clear();
    const uint32_t h = StartWorkerOn(sym::PartSpiralTask, 84,
                                     {{4, -1}, {24, 2}, {28, 1}, {32, 2}, {36, 256}, {40, 19}, {44, -38}, {52, f},
                                      {56, kPx}, {72, 2}, {76, 10}});
    Run(h);
    Run(h);
    ASSERT_EQ(shots_.size(), 1u);
    const Shot& s = shots_[0];
    if (f == 1) {
      // The first frame turned the part from 77 to 85: q = 80.
      auto shl = [](int32_t v, int n) { return static_cast<int32_t>(static_cast<uint32_t>(v) << n); };
      EXPECT_EQ(s.x, static_cast<int32_t>(41u * kPx + shl(Sin(80), 10) + shl(Sin(256), 7)));
      EXPECT_EQ(s.y, static_cast<int32_t>(50u * kPx + shl(Sin(208), 10) + shl(Sin(384), 7)));
    }
    EXPECT_EQ(s.kind, 19);
    EXPECT_EQ(s.speed, -38);
    EXPECT_EQ(s.angle, 256);
    EXPECT_EQ(Peek<uint8_t>(s.entry), 2);
    EXPECT_EQ(Half(s.entry, 26), 2);
    EXPECT_EQ(Peek<uint32_t>(s.entry + 32), 1u);
    EXPECT_EQ(Peek<uint32_t>(s.entry + 36), object_);
    Run(h);  // the burst's second volley ends it
    EXPECT_EQ(BlockWord(h, 36), 256 - 64 * f);
    EXPECT_EQ(BlockWord(h, 24), 3);
    EXPECT_EQ(BlockWord(h, 20), 0);
    Run(h);   // the wait runs out: 3 volleys
    for (int i = 0; i < 2; ++i) Run(h);
    EXPECT_EQ(Peek<int32_t>(area_ + 168), 1);
    Run(h);
    EXPECT_FALSE(Alive(h));
    EXPECT_EQ(Peek<int32_t>(area_ + 168), 0);
  }
}

TEST_F(GroupThreeGuns, PartGunFiresAimedAndKindThirtySeven) {
  Poke<int32_t>(area_ + 84, 40 * kPx);
  Poke<int32_t>(area_ + 88, 50 * kPx);
  const int32_t gx = 40 * kPx + 2 * kPx, gy = 50 * kPx;
  const int32_t a = Aim(gx, gy);
  const uint32_t h = StartWorkerOn(sym::PartGunTask, 80,
                                   {{4, -1}, {24, 2}, {28, 1}, {32, 1}, {40, 37}, {44, -16}, {56, 2 * kPx}, {64, 9},
                                    {68, 24}});
  Run(h);  // aims once: the gun direction is the aim
  EXPECT_EQ(BlockWord(h, 36), a);
  Run(h);
  Run(h);
  EXPECT_FALSE(Alive(h));
  ASSERT_EQ(shots_.size(), 2u);
  EXPECT_EQ(shots_[0].angle, a);
  EXPECT_EQ(Half(shots_[0].entry, 18), 9);
  EXPECT_EQ(Half(shots_[0].entry, 20), 24);
  EXPECT_EQ(Half(shots_[1].entry, 20), 23);
  const std::vector<Logged> v6 = Of(sym::FireEnemyBulletVariant6);
  ASSERT_EQ(v6.size(), 2u);
  EXPECT_EQ(v6[1].args, (sub_task_tests::Args{static_cast<int32_t>(object_), 37, gx, gy, -16, a, 9, 23, 3, 2,
                                              0xFFFF}));
  EXPECT_EQ(Peek<int32_t>(area_ + 188), 16);
  EXPECT_EQ(Peek<int32_t>(area_ + 192), (a - 256) & 511);
}

// ---- unit group 3's scatter drops and object fans -----------------------------------------

class ScatterAndFans : public CommonAttackTest {
 protected:
  ScatterAndFans() {
    Poke<int32_t>(area_ + 8, kOriginX);
    Poke<int32_t>(area_ + 12, kOriginY);
    Record(sym::AddWorkRingRecordB, 8);
  }
  std::vector<int> DropFrames() const {
    std::vector<int> out;
    for (const Logged& l : Of(sym::AddWorkRingRecordB)) out.push_back(l.frame);
    return out;
  }
};

// Waits of 23, 19 and 17 frames (the length 22 shortened by 4, not below
// 16); bursts of 2 and 3 drops every other frame, each burst turning the
// drops by 2; after the third wait 16 drops on consecutive frames, 33
// frames on.
TEST_F(ScatterAndFans, ScatterWaitsShortenAndTheThirdEndsInTheFinalBurst) {
  SetSeed(77);
  const uint32_t h = StartWorkerOn(sym::ScatterSpawnTask, 60,
                                   {{4, 22}, {12, 1}, {20, 2}, {24, 1}, {36, 18}, {40, 5}, {44, 3}, {52, 100}});
  for (int f = 0; f < 100; ++f) ASSERT_EQ(Run(h), 1u);
  std::vector<int> frames = {2, 4, 29, 31, 33};
  for (int f = 85; f <= 100; ++f) frames.push_back(f);
  EXPECT_EQ(DropFrames(), frames);
  const std::vector<Logged> drops = Of(sym::AddWorkRingRecordB);
  // The two draws of a drop: x first, then y.
  HostSeed s{77};
  const int32_t dx = static_cast<int32_t>(s.Int(64)) - 32;
  const int32_t rise = static_cast<int32_t>(s.Int(16)) + 56;
  EXPECT_EQ(drops[0].args, (sub_task_tests::Args{static_cast<int32_t>(object_), 9, kOriginX + (dx << 16),
                                                 kOriginY - (rise << 16), 130, 100, 8, 18}));
  EXPECT_EQ(drops[2].args[5], 102);
  EXPECT_EQ(drops[5].args[5], 104);
  EXPECT_EQ(BlockWord(h, 56), 3);
  EXPECT_EQ(BlockWord(h, 4), 16);
  EXPECT_EQ(BlockWord(h, 20), 16);
  EXPECT_TRUE(shots_.empty());
}

// The owner's stop request ends the task on the next drop frame, not before.
TEST_F(ScatterAndFans, ScatterSeesTheStopRequestOnDropFrames) {
  const uint32_t h = StartWorkerOn(sym::ScatterSpawnTask, 60, {{4, 22}, {12, 1}, {20, 3}});
  Run(h);
  Run(h);  // the first drop
  Poke<uint16_t>(Record30(h) + 8, 1);
  EXPECT_EQ(Run(h), 1u);
  EXPECT_EQ(Run(h), 0u);  // the second drop
  EXPECT_FALSE(Alive(h));
  EXPECT_EQ(DropFrames(), (std::vector<int>{2, 4}));
}

// Three rows of five objects a volley, fanned round the aim less the
// offset; the target is sought on every frame; the task ends after its
// burst.
TEST_F(ScatterAndFans, ObjectFanStartsRowsOfFiveAndEndsAfterItsBurst) {
  const uint32_t h = StartWorkerOn(sym::ObjectFanTask, 56,
                                   {{0, 77}, {4, 1}, {8, 50}, {16, 2}, {24, 2}, {32, 40}, {36, 36},
                                    {44, 3 * kPx}, {48, -2 * kPx}, {52, 3}});
  for (int f = 0; f < 6; ++f) ASSERT_EQ(Run(h), 1u);
  EXPECT_FALSE(Alive(h));
  EXPECT_EQ(Of(sym::AimAtTargetPlayer).size(), 6u);
  const int32_t a = Aim(kOriginX, kOriginY), c = a - 40;
  const std::vector<Logged> objects = Of(sym::StartListedObject);
  ASSERT_EQ(objects.size(), 30u);
  const int32_t turns[5] = {0, 64, -64, 128, -128};
  for (int k = 0; k < 30; ++k) {
    const Logged& o = objects[k];
    const int32_t row = (k % 15) / 5;
    EXPECT_EQ(o.frame, k < 15 ? 3 : 6);
    EXPECT_EQ(o.args[0], 180);
    EXPECT_EQ(o.args[1], kOriginX + 3 * kPx);
    EXPECT_EQ(o.args[2], kOriginY - 2 * kPx);
    EXPECT_EQ(o.args[4 + 3], 77);
    EXPECT_EQ(o.args[4 + 4], c + turns[k % 5]) << k;
    EXPECT_EQ(o.args[4 + 5], 36);
    EXPECT_EQ(o.args[4 + 6], static_cast<int32_t>(object_));
    EXPECT_EQ(o.args[4 + 7], 32 + 4 * row) << k;
    EXPECT_EQ(o.args[4 + 8], a);
    EXPECT_EQ(o.args[4 + 9], row) << k;
  }
  EXPECT_TRUE(shots_.empty());
}

// With no rows a volley starts nothing, yet counts.
TEST_F(ScatterAndFans, ObjectFanWithoutRowsStillEnds) {
  const uint32_t h = StartWorkerOn(sym::ObjectFanTask, 56, {{4, -1}, {24, 1}, {52, 0}});
  Run(h);
  Run(h);
  EXPECT_FALSE(Alive(h));
  EXPECT_TRUE(Of(sym::StartListedObject).empty());
}

// ---- unit group 3's spinning fans --------------------------------------------------------

// The block as the unit's starter fills it.
const std::vector<std::pair<uint32_t, int32_t>> kSpinFanStart = {
    {4, 16}, {12, 3}, {20, 8}, {24, 4}, {36, 9}, {40, 64}, {44, 4}, {48, 80}, {52, 4}, {56, 0x119}, {60, -5}};

class SpinFans : public CommonAttackTest {
 protected:
  static constexpr int32_t kX = 150 * kPx, kY = 260 * kPx;
  SpinFans() {
    Poke<int32_t>(area_ + 4, kX);
    Poke<int32_t>(area_ + 8, kY);
    SetWord(sym::BulletSpeedBonus, 3u);
  }
};

struct SpinFanRow {
  const char* name;
  CodeSymbol worker;
  std::vector<std::pair<int32_t, uint32_t>> left, right;  // direction before the swing, template +16
  int shift;
  int32_t spin = 0;        // the accumulator before the volley
  int32_t sine = -247000;  // the table's sine where the volley's spin points
  bool byte_set = true;     // the player-state byte
};

// The first volley, on the second frame: the left muzzle's fan turned by
// the swing, then the right's turned the other way; kind from the low
// byte, speed 16 less the mode's speed word; a timed template per bullet.
// The spin is never reduced: past the top of the 32-bit range it wraps and
// its low 9 bits still pick the sine.
TEST_F(SpinFans, FirstVolleyFromBothMuzzles) {
  const std::vector<std::pair<int32_t, uint32_t>> wide_left = {
      {248, 3}, {224, 4}, {200, 3}, {176, 2}, {152, 3}, {128, 4}, {104, 3}, {80, 2},
      {272, 2}, {296, 3}, {320, 4}, {344, 3}, {368, 2}, {392, 3}, {416, 4}};
  const std::vector<std::pair<int32_t, uint32_t>> wide_right = {
      {264, 2}, {240, 4}, {216, 3}, {192, 2}, {168, 3}, {144, 4}, {120, 3}, {96, 2},
      {288, 3}, {312, 2}, {336, 3}, {360, 4}, {384, 3}, {408, 2}, {432, 3}};
  const std::vector<SpinFanRow> rows = {
      {"wide", sym::SpinFanTaskWide, wide_left, wide_right, 16},
      {"wide, the spin wrapping to 0x80000004", sym::SpinFanTaskWide, wide_left, wide_right, 16, 0x7FFFFFFB,
       -252000},
      {"narrow", sym::SpinFanTaskNarrow,
       {{248, 2}, {176, 3}, {128, 2}, {320, 3}, {368, 2}},
       {{264, 2}, {192, 3}, {144, 2}, {336, 3}, {384, 2}},
       22},
      // The unit C volley step and the 3A sway worker that the starters
      // install run these fans whatever the byte holds.
      {"wide at the unit C volley step, the byte clear", sym::Composite3CVolleyStep, wide_left, wide_right, 16, 0,
       -247000, false},
      {"narrow at the 3A sway worker, the byte clear", sym::AttackTask3ASwayWorker,
       {{248, 2}, {176, 3}, {128, 2}, {320, 3}, {368, 2}},
       {{264, 2}, {192, 3}, {144, 2}, {336, 3}, {384, 2}},
       22, 0, -247000, false},
  };
  for (const SpinFanRow& row : rows) {
    SCOPED_TRACE(row.name);
    shots_.clear();
    SetPlayers(row.byte_set);
    const uint32_t h = StartWorkerOn(row.worker, 80, kSpinFanStart);
    Poke<int32_t>(Block(h) + 32, row.spin);
    Run(h);
    EXPECT_TRUE(shots_.empty());  // arming
    Run(h);
    // The spin went on by 9: the ramp sine at 9 is -247000, at 4 -252000.
    EXPECT_EQ(static_cast<uint32_t>(BlockWord(h, 32)), static_cast<uint32_t>(row.spin) + 9u);
    const int32_t w = (row.sine * 64) >> row.shift;
    ASSERT_EQ(shots_.size(), row.left.size() + row.right.size());
    for (size_t k = 0; k < shots_.size(); ++k) {
      const bool left = k < row.left.size();
      const auto& [direction, reload] = left ? row.left[k] : row.right[k - row.left.size()];
      const Shot& s = shots_[k];
      EXPECT_EQ(s.kind, 0x19);
      EXPECT_EQ(s.x, left ? kX - 0x440000 : kX + 0x440000);
      EXPECT_EQ(s.y, kY - 0x180000);
      EXPECT_EQ(s.speed, 13);
      EXPECT_EQ(s.angle, (left ? direction + w : direction - w) & 0xFFFF) << k;
      EXPECT_EQ(Peek<uint8_t>(s.entry), 1);
      EXPECT_EQ(s.template_owner, object_);
      EXPECT_EQ(s.template_words[1] & 0xFFFF, 1u);
      EXPECT_EQ(s.template_words[2], 1u);
      EXPECT_EQ(s.template_words[3], 0u);
      EXPECT_EQ(s.template_words[4], reload) << k;
      EXPECT_EQ(s.template_words[5], 0xFFFFFFFFu);
    }
    Call<uint32_t>(sym::KillTask30, manager_, h);
  }
}

// Volleys every fourth frame from the second; the spin rate first grows on
// frame 64, then every fourth frame; the second counter steps on frame 80.
TEST_F(SpinFans, RateGrowsAfterSixtyFourFramesThenEveryFour) {
  const uint32_t h = StartWorkerOn(sym::SpinFanTaskNarrow, 80, kSpinFanStart);
  for (int f = 1; f <= 80; ++f) {
    ASSERT_EQ(Run(h), 1u);
    if (f == 63) {
      EXPECT_EQ(BlockWord(h, 36), 9);
    }
    if (f == 64) {
      EXPECT_EQ(BlockWord(h, 36), 10);
    }
    if (f == 67) {
      EXPECT_EQ(BlockWord(h, 36), 10);
    }
    if (f == 68) {
      EXPECT_EQ(BlockWord(h, 36), 11);
    }
    if (f == 79) {
      EXPECT_EQ(BlockWord(h, 60), -5);
    }
  }
  EXPECT_EQ(BlockWord(h, 60), -4);
  const std::vector<int> frames = VolleyFrames();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.front(), 2);
  for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i] - frames[i - 1], 4);
  EXPECT_EQ(frames.size(), 20u);
  // The spin is never reduced: nine a volley up to frame 62, then faster.
  EXPECT_GT(BlockWord(h, 32), 9 * 20);
}

// The stop word set between volleys ends the task only after the next
// volley has gone out; with the no-fire word set the volleys place nothing
// and the spin still turns.
TEST_F(SpinFans, StopWordEndsAfterTheNextVolleyAndNoFireHoldsTheShots) {
  const uint32_t h = StartWorkerOn(sym::SpinFanTaskWide, 80, kSpinFanStart);
  Run(h);
  Run(h);
  ASSERT_EQ(shots_.size(), 30u);
  Poke<uint16_t>(Record30(h) + 8, 1);
  for (int f = 3; f <= 5; ++f) EXPECT_EQ(Run(h), 1u);
  EXPECT_TRUE(Alive(h));
  EXPECT_EQ(Run(h), 1u);  // the volley of frame 6
  EXPECT_EQ(shots_.size(), 60u);
  EXPECT_FALSE(Alive(h));

  shots_.clear();
  SetNoFire(true);
  const uint32_t quiet = StartWorkerOn(sym::SpinFanTaskWide, 80, kSpinFanStart);
  for (int f = 0; f < 6; ++f) Run(quiet);
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(BlockWord(quiet, 32), 18);
}

// The twin burst: armed on the first frame, a pair every fifth frame from
// the second, twelve pairs, then the end; the pairs keep the first pair's
// aim though the enemy moves.
TEST_F(SpinFans, TwinBurstKeepsTheFirstPairsAim) {
  const uint32_t h =
      StartWorkerOn(sym::TwinAimedBurstTask, 64, {{4, 32}, {12, 4}, {20, 12}, {24, 4}, {40, 0x113}, {44, 12}});
  Run(h);
  Run(h);
  const int32_t y = kY - 0x180000;
  const int32_t left = Aim(kX - 0x440000, y), right = Aim(kX + 0x440000, y);
  Poke<int32_t>(area_ + 4, kX + 10 * kPx);
  for (int f = 3; f <= 57; ++f) ASSERT_EQ(Run(h), 1u);
  EXPECT_FALSE(Alive(h));
  std::vector<int> frames;
  for (int f = 2; f <= 57; f += 5) frames.push_back(f);
  EXPECT_EQ(VolleyFrames(), frames);
  EXPECT_EQ(Of(sym::AimAtTargetPlayer).size(), 24u);
  ASSERT_EQ(shots_.size(), 24u);
  for (size_t k = 0; k < shots_.size(); ++k) {
    const Shot& s = shots_[k];
    const bool l = k % 2 == 0;
    const int32_t x = (k < 2 ? kX : kX + 10 * kPx) + (l ? -0x440000 : 0x440000);
    EXPECT_EQ(s.x, x) << k;
    EXPECT_EQ(s.y, y);
    EXPECT_EQ(s.angle, l ? left : right) << k;
    EXPECT_EQ(s.kind, 0x13);
    EXPECT_EQ(s.speed, 12);
    EXPECT_EQ(Peek<uint8_t>(s.entry), 2);
    EXPECT_EQ(Half(s.entry, 18), 11);
    EXPECT_EQ(Half(s.entry, 20), 14);
    EXPECT_EQ(s.template_owner, object_);
  }
}

// The sweeping bursts as the starter leaves them: a 41-frame pause, bursts
// of 2, 3 and 4 shots seven frames apart with 33-frame pauses between, in
// modes 0, 2 and 4 at speeds 16, 19 and 22; the burst's first shot takes
// the fresh aim, later ones turn toward it by 4.
TEST_F(SpinFans, SweepingBurstsGrowDenserAndEnd) {
  const uint32_t h = StartWorkerOn(sym::SweepingBurstTask, 64,
                                   {{0, 40}, {4, 32}, {12, 6}, {20, 2}, {24, 3}, {36, 19}, {40, 16}, {44, 8}});
  const int32_t y = kY - 0x400000;
  const int32_t a = Aim(kX, y), moved = Aim(kX + 10 * kPx, y);
  for (int f = 1; f <= 164; ++f) {
    ASSERT_EQ(Run(h), 1u);
    if (f == 42) Poke<int32_t>(area_ + 4, kX + 10 * kPx);
    // The shots of the current burst, counted from 0 again as it starts.
    if (f == 96) {
      EXPECT_EQ(BlockWord(h, 60), 2);
    }
  }
  EXPECT_FALSE(Alive(h));
  EXPECT_EQ(VolleyFrames(), (std::vector<int>{42, 49, 89, 96, 103, 143, 150, 157, 164}));
  struct Bullet {
    int32_t speed, angle, word_18, word_20;
  };
  const std::vector<Bullet> want = {
      {16, a, 9, 16},          {16, a + 4, 9, 16},      {19, moved, 6, 28},     {8, moved, 11, 32},
      {19, moved, 6, 28},      {8, moved, 11, 32},      {19, moved, 6, 28},     {8, moved, 11, 32},
      {22, moved, 9, 18},      {8, moved, 11, 32},      {22, moved, 9, 18},     {8, moved, 11, 32},
      {22, moved, 9, 18},      {8, moved, 11, 32},      {22, moved, 9, 18},     {8, moved, 11, 32}};
  ASSERT_EQ(shots_.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(shots_[k].speed, want[k].speed) << k;
    EXPECT_EQ(shots_[k].angle, want[k].angle) << k;
    EXPECT_EQ(Half(shots_[k].entry, 18), want[k].word_18) << k;
    EXPECT_EQ(Half(shots_[k].entry, 20), want[k].word_20) << k;
    EXPECT_EQ(shots_[k].kind, 19);
  }
}

// With the no-fire word set the bursts place nothing, yet run and end; the
// lagging burst ends after its held shot and the cone launcher still counts
// its held pair.
TEST_F(SpinFans, HeldBurstsStillCountAndEnd) {
  SetNoFire(true);
  const uint32_t twin = StartWorkerOn(sym::TwinAimedBurstTask, 64, {{4, 32}, {12, 4}, {20, 2}});
  for (int f = 0; f < 7; ++f) Run(twin);
  EXPECT_FALSE(Alive(twin));
  const uint32_t sweep = StartWorkerOn(sym::SweepingBurstTask, 64, {{0, -1}, {20, 1}, {24, 1}});
  Run(sweep);
  Run(sweep);
  EXPECT_FALSE(Alive(sweep));
  const uint32_t lagging = StartWorkerOn(sym::LaggingAimBurstTask, 60, {{0, -1}, {20, 1}, {36, 10}, {40, -8}});
  Run(lagging);
  Run(lagging);
  EXPECT_FALSE(Alive(lagging));
  const uint32_t cone = StartWorkerOn(sym::ConeLauncherTask, 92, {{0, 9}, {44, 256}, {72, 1}});
  Run(cone);
  EXPECT_EQ(BlockWord(cone, 80), 1);
  EXPECT_TRUE(shots_.empty());
}

// ---- unit group 3's part ring ------------------------------------------------------------

class PartRings : public CommonAttackTest {
 protected:
  uint32_t Part(uint32_t i) const { return area_ + 7052 + 84 * i; }
  void SetPart(uint32_t i, int32_t phase, int32_t x, int32_t y) {
    Poke<int32_t>(Part(i), phase);
    Poke<int32_t>(Part(i) + 12, x);
    Poke<int32_t>(Part(i) + 16, y);
  }
};

// Both parts in the last 16 counts of their cycle throw a ring each in
// part order, each from its own draw, whatever the no-fire word says; a
// part rests the frame after its ring.
TEST_F(PartRings, BothPartsThrowRingsAndRestAFrame) {
  SetNoFire(true);
  SetSeed(5);
  const int32_t x0 = 120 * kPx, y0 = 90 * kPx, x1 = 200 * kPx, y1 = 70 * kPx;
  SetPart(0, 496, x0, y0);
  SetPart(1, 512 + 501, x1, y1);
  const uint32_t h = StartWorkerOn(sym::PartRingBurstTask, 60, {});
  for (int f = 0; f < 3; ++f) ASSERT_EQ(Run(h), 1u);
  EXPECT_EQ(VolleyFrames(), (std::vector<int>{1, 3}));
  ASSERT_EQ(shots_.size(), 256u);
  HostSeed seed{5};
  const struct {
    int32_t x, y;
  } parts[2] = {{x0, y0}, {x1, y1}};
  for (int p = 0; p < 2; ++p) {
    const int32_t start = static_cast<int32_t>(seed.Next());
    for (int k = 0; k < 32; ++k) {
      const int32_t a = start + 16 * k;
      const uint32_t q = static_cast<uint32_t>(a) & 511;
      const int32_t x = parts[p].x + 320 * Sin(q), y = parts[p].y - 0x100000 + 320 * Cos(q);
      for (int b = 0; b < 2; ++b) {
        const Shot& s = shots_[64 * p + 2 * k + b];
        EXPECT_EQ(s.kind, 37);
        EXPECT_EQ(s.x, x) << p << " " << k;
        EXPECT_EQ(s.y, y) << p << " " << k;
        EXPECT_EQ(s.speed, b == 0 ? -30 : -35);
        EXPECT_EQ(s.angle, (a + 8 * b) & 0xFFFF) << p << " " << k;
        EXPECT_EQ(Peek<uint8_t>(s.entry), 2);
        EXPECT_EQ(Half(s.entry, 26), 2);
        EXPECT_EQ(Half(s.entry, 28), -1);
        EXPECT_EQ(Peek<uint32_t>(s.entry + 32), 1u);
        EXPECT_EQ(Peek<uint32_t>(s.entry + 36), object_);
      }
    }
  }
  EXPECT_TRUE(Alive(h));
}

// Only a phase step of 31 in the 32 of the cycle throws a ring; a negative
// counter never does, and nothing is drawn.
TEST_F(PartRings, OtherPhasesThrowNothing) {
  for (int32_t phase : {495, 512, -16, -497}) {
    SetSeed(5);
    SetPart(0, phase, 0, 0);
    SetPart(1, phase, 0, 0);
    const uint32_t h = StartWorkerOn(sym::PartRingBurstTask, 60, {});
    Run(h);
    EXPECT_TRUE(shots_.empty()) << phase;
    EXPECT_EQ(Seed(), 5u) << phase;
    Call<uint32_t>(sym::KillTask30, manager_, h);
  }
}

// ---- unit group 6's lagging aimed burst ------------------------------------------------

// One burst: the first shot on the fresh aim, the later ones turning a
// unit a shot toward the moved target; the speed climbs by 3 through zero
// and is restored when the task ends.
TEST_F(ScatterAndFans, LaggingBurstTrailsTheTarget) {
  const uint32_t h = StartWorkerOn(sym::LaggingAimBurstTask, 60,
                                   {{12, 2}, {20, 3}, {24, 8}, {32, 19}, {36, -5}, {40, -8}});
  const uint32_t block = Block(h);  // freed, not cleared, when the task ends
  const int32_t y = kOriginY - 0x680000;
  const int32_t a = Aim(kOriginX, y);
  Run(h);
  Run(h);
  Poke<int32_t>(area_ + 8, kOriginX + 10 * kPx);
  for (int f = 3; f <= 8; ++f) ASSERT_EQ(Run(h), 1u);
  EXPECT_FALSE(Alive(h));
  EXPECT_EQ(VolleyFrames(), (std::vector<int>{2, 5, 8}));
  ASSERT_EQ(shots_.size(), 3u);
  const int32_t speeds[3] = {-5, -2, 1}, angles[3] = {a, a + 1, a + 2};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(shots_[k].speed, speeds[k]) << k;
    EXPECT_EQ(shots_[k].angle, angles[k]) << k;
    EXPECT_EQ(shots_[k].y, y);
    EXPECT_EQ(shots_[k].kind, 19);
    EXPECT_EQ(Half(shots_[k].entry, 18), 15);
    EXPECT_EQ(Half(shots_[k].entry, 20), 16);
  }
  EXPECT_EQ(shots_[0].x, kOriginX);
  EXPECT_EQ(shots_[1].x, kOriginX + 10 * kPx);
  EXPECT_EQ(Peek<int32_t>(block + 36), -8);  // the speed restored
  EXPECT_EQ(Peek<int32_t>(block + 16), 0);
}

// ---- unit group 6's cone launcher ---------------------------------------------------------

// An aim below the cone is held at 192 and the launcher turns toward it a
// unit a frame; the pairs fire on the first frame (pair count odd: the
// first pattern) and on the third (even: one faster, word +18 12); the
// volley launches three objects round the launcher and, as the last
// burst's last, ends the task after the frame's pairs.
TEST_F(ScatterAndFans, ConeLauncherKeepsToTheConeAndEndsWithItsLastBurst) {
  const int32_t lx = 10 * kPx, ly = 20 * kPx;
  Poke<int32_t>(area_ + 6812, lx);
  Poke<int32_t>(area_ + 6816, ly);
  Poke<uint32_t>(area_ + 6864, 1);  // the part sequence runs
  size_t shots_at_end = 0;
  Record(sym::KillTask30, 2, [&](Logged&) { shots_at_end = shots_.size(); });
  const uint32_t h = StartWorkerOn(sym::ConeLauncherTask, 92,
                                   {{0, 2}, {4, 4}, {16, 1}, {20, 1}, {32, 1}, {36, 1}, {44, 256}, {56, 19},
                                    {60, 12}, {64, 48}, {80, 1}});
  for (int f = 0; f < 3; ++f) ASSERT_EQ(Run(h), 1u);
  ASSERT_EQ(Of(sym::KillTask30).size(), 1u);
  EXPECT_EQ(Of(sym::KillTask30)[0].frame, 3);
  EXPECT_EQ(shots_at_end, 4u);  // the last pairs went out before the task ended
  EXPECT_TRUE(Of(sym::StartTask20).empty());
  EXPECT_EQ(Peek<uint32_t>(area_ + 76), 253u);
  EXPECT_EQ(Peek<uint32_t>(area_ + 80), 1u);
  ASSERT_EQ(shots_.size(), 4u);
  EXPECT_EQ(shots_[0].frame, 1);
  EXPECT_EQ(shots_[0].angle, 255 + 80);
  EXPECT_EQ(shots_[1].angle, 255 - 80);
  EXPECT_EQ(shots_[0].speed, 12);
  EXPECT_EQ(shots_[0].y, ly + 0x180000);
  EXPECT_EQ(Half(shots_[0].entry, 18), 13);
  EXPECT_EQ(Half(shots_[0].entry, 20), 12);
  EXPECT_EQ(shots_[2].frame, 3);
  EXPECT_EQ(shots_[2].angle, 253 + 80);
  EXPECT_EQ(shots_[3].angle, 253 - 80);
  EXPECT_EQ(shots_[2].speed, 13);
  EXPECT_EQ(Half(shots_[2].entry, 18), 12);
  EXPECT_EQ(Half(shots_[2].entry, 20), 12);
  const std::vector<Logged> objects = Of(sym::StartListedObject);
  ASSERT_EQ(objects.size(), 3u);
  const int32_t turns[3] = {80, -80, 0};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(objects[k].frame, 3);
    EXPECT_EQ(objects[k].args[0], 162);
    EXPECT_EQ(objects[k].args[1], lx + static_cast<int32_t>(static_cast<uint32_t>(Sin(253)) << 9));
    EXPECT_EQ(objects[k].args[2], ly + static_cast<int32_t>(static_cast<uint32_t>(Cos(253)) << 9));
    EXPECT_EQ(objects[k].args[4 + 3], static_cast<int32_t>(area_));
    EXPECT_EQ(objects[k].args[4 + 4], 253 + turns[k]) << k;
    EXPECT_EQ(objects[k].args[4 + 5], 48);
  }
}

// An aim above the cone is held at 320; an idle part sequence (state 2 or
// 0) is started each frame the launcher aims. The objects' speed stops at
// 144 and the late word, past the 24th volley, at 128; a finished burst
// restarts longer, the objects' speed back at 48, after 32 frames spent
// aiming again.
TEST_F(ScatterAndFans, ConeLauncherCapsItsSpeedsAndAimsAgainAfterABurst) {
  Poke<int32_t>(area_ + 6812, 110 * kPx);  // aim 350
  Poke<int32_t>(area_ + 6816, 20 * kPx);
  Poke<uint32_t>(area_ + 36, 0x4440);
  Poke<uint32_t>(area_ + 6864, 2);
  Record(sym::StartTask20, 3);
  const uint32_t h = StartWorkerOn(sym::ConeLauncherTask, 92,
                                   {{16, 2}, {20, 2}, {24, 24}, {36, 2}, {44, 330}, {52, 2}, {56, 19}, {60, 12},
                                    {64, 142}, {68, 126}, {80, 0}});
  Run(h);
  EXPECT_EQ(BlockWord(h, 44), 329);
  EXPECT_EQ(Peek<uint32_t>(area_ + 76), 331u);
  EXPECT_EQ(BlockWord(h, 64), 144);
  EXPECT_EQ(BlockWord(h, 68), 128);
  EXPECT_EQ(BlockWord(h, 72), 1);
  EXPECT_EQ(BlockWord(h, 24), 25);
  EXPECT_EQ(BlockWord(h, 16), 1);
  Poke<uint32_t>(area_ + 6864, 0);
  Run(h);  // locked: no aim; the burst's last volley
  EXPECT_EQ(BlockWord(h, 44), 329);
  const std::pair<uint32_t, int32_t> restarted[] = {{0, 32}, {16, 6}, {20, 6}, {24, 0}, {36, 1},
                                                    {64, 48}, {68, 128}, {72, 0}};
  for (const auto& [offset, value] : restarted) EXPECT_EQ(BlockWord(h, offset), value) << "+" << offset;
  EXPECT_TRUE(Alive(h));
  Run(h);
  EXPECT_EQ(BlockWord(h, 44), 328);
  EXPECT_EQ(Peek<uint32_t>(area_ + 76), 330u);
  const std::vector<Logged> starts = Of(sym::StartTask20);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0].frame, 1);
  EXPECT_EQ(starts[1].frame, 3);
  EXPECT_EQ(starts[0].args, (std::vector<int32_t>{0x4440, static_cast<int32_t>(Addr(sym::StartPartSequenceTask)), 0}));
  ASSERT_EQ(ShotsOn(1).size(), 2u);
  EXPECT_EQ(ShotsOn(1)[0].angle, 331 + 80);
  EXPECT_EQ(ShotsOn(1)[0].speed, 13);
  EXPECT_EQ(ShotsOn(2)[0].speed, 12);
}

// A worker whose task holds no block writes nothing and ends its task.
TEST_F(GroupThreeGuns, WorkersWithoutABlockEndTheirTask) {
  const uint32_t hog = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::GuestReturnOne), 0u);
  ASSERT_NE(Call<uint32_t>(sym::AllocTaskMemory30, manager_, hog, 399u * 64u), 0u);
  for (CodeSymbol worker : {sym::SweepVolleyTaskA, sym::SweepVolleyTaskB, sym::AimedShotTask, sym::AimedBurstTaskA,
                            sym::AimedBurstTaskB, sym::RotatingFanTask, sym::RingBurstTask, sym::TwinGunTrackTask,
                            sym::PartSpiralTask, sym::PartGunTask, sym::ScatterSpawnTask, sym::ObjectFanTask,
                            sym::SpinFanTaskWide, sym::SpinFanTaskNarrow, sym::TwinAimedBurstTask,
                            sym::SweepingBurstTask, sym::PartRingBurstTask, sym::LaggingAimBurstTask,
                            sym::ConeLauncherTask}) {
    const uint32_t h = Call<uint32_t>(sym::StartTask30, manager_, Addr(worker), 0u);
    EXPECT_EQ(Run(h), 0u);
    EXPECT_FALSE(Alive(h));
  }
  EXPECT_TRUE(shots_.empty());
}

}  // namespace
}  // namespace orvane::module
