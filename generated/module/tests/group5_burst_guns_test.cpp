// The group-5 composite enemy's common aimed burst tasks and relocating
// part gun: their timelines from the starters' values as the pool double
// sees them, the words they carry, the no-fire word, the spot picker and
// the part's drift, the task's end, and which libraries carry them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/composites/group5_burst_guns.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace {

using sub_task_tests::Aim;

constexpr int32_t P(int32_t pixels) { return pixels * kPx; }
// The body, and the two points the side parts hop around, in pixels.
constexpr int32_t kBodyX = 200, kBodyY = 100;
constexpr int32_t kSpotAX = 150, kSpotAY = 220, kSpotBX = 260, kSpotBY = 230;
constexpr uint32_t kAreaSize = 16384;

// One request of the pool double: the frame, what AllocBullet got, and the
// words the routine wrote into it.
struct Shot {
  int frame;
  int32_t kind, x, y, speed, angle;
  int32_t state = 0, word_18 = 0, word_20 = 0, layer = 0, ways = 0, way_spacing = 0;
};

class Group5BurstGunTest : public sub_task_tests::SubTaskTest {
 protected:
  explicit Group5BurstGunTest(const BuildDescriptor& build = kSelaNormalBuild) : SubTaskTest(build) {
    area_ = Alloc(kAreaSize);
    for (uint32_t i = 0; i < kAreaSize; i += 4) Poke<uint32_t>(area_ + i, 0);
    Poke<uint32_t>(object_ + 2304, area_);
    Poke<int32_t>(area_ + 8, P(kBodyX));
    Poke<int32_t>(area_ + 12, P(kBodyY));
    Poke<int32_t>(area_ + 14452, P(kSpotAX));
    Poke<int32_t>(area_ + 14456, P(kSpotAY));
    Poke<int32_t>(area_ + 14540, P(kSpotBX));
    Poke<int32_t>(area_ + 14544, P(kSpotBY));
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t request = pool_full_ ? 0 : Alloc(108);
      if (request != 0) {
        for (uint32_t i = 0; i < 108; i += 4) Poke<uint32_t>(request + i, 0);
      }
      calls_.push_back({frame_, static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4),
                        static_cast<int32_t>(ctx.r5), static_cast<int32_t>(ctx.r6), static_cast<int32_t>(ctx.r7)});
      requests_.push_back(request);
      ctx.r3 = request;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      const auto t = static_cast<uint32_t>(ctx.r4);
      copies_.push_back({static_cast<uint32_t>(ctx.r3), Peek<uint32_t>(t), Peek<uint16_t>(t + 6)});
      ctx.r3 = 0;
    });
  }

  void SetNoFire(bool set) { SetWord(sym::NoFireTimer, set ? 1 : 0); }
  bool Alive(uint32_t handle) { return Call<uint32_t>(sym::HasRunningTask30, manager_, handle) != 0; }

  // A 30-pool task at `worker` whose block of `size` bytes holds the
  // (offset, value) words its starter writes, the others 0.
  uint32_t StartOn(CodeSymbol worker, uint32_t size, std::initializer_list<std::pair<uint32_t, int32_t>> words) {
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(worker), 0u);
    const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory30, manager_, handle, size);
    for (uint32_t i = 0; i < size; i += 4) Poke<uint32_t>(block + i, 0);
    for (const auto& [offset, value] : words) Poke<int32_t>(block + offset, value);
    frame_ = 0;
    return handle;
  }
  // The blocks as the starters leave them.
  uint32_t StartPaired() {
    return StartOn(sym::PairedBurstTask, 108,
                     {{4, 24}, {12, 2}, {20, 4}, {28, 1}, {48, 64}, {76, 1}, {80, 3}, {84, 3}, {92, -20}});
  }
  uint32_t StartTracking() {
    return StartOn(sym::TrackingBurstTask, 104, {{4, 32}, {12, 2}, {20, 2}, {76, 3}, {88, -32}});
  }
  uint32_t StartReaiming() {
    return StartOn(sym::ReaimingBurstTask, 64, {{0, 192}, {4, 64}, {12, 16}, {20, 3}, {52, 19}, {60, -24}});
  }
  uint32_t StartRelocating(int32_t side, int32_t bursts, int32_t volleys, int32_t ring_shots) {
    return StartOn(sym::RelocatingVolleyG5BWorker, 140,
                     {{12, 2}, {16, 8}, {24, 4}, {32, volleys}, {56, bursts}, {64, 10}, {72, side},
                      {96, 17}, {100, -16}, {104, -16}, {112, -16}, {120, 1}, {124, 1}, {136, ring_shots}});
  }
  void RunFor(uint32_t handle, int frames) {
    for (int i = 0; i < frames; ++i) EXPECT_EQ(Run(handle), 1u) << "frame " << frame_;
  }

  // The requests so far, with the words written into them.
  std::vector<Shot> Shots() {
    std::vector<Shot> out;
    for (size_t i = 0; i < calls_.size(); ++i) {
      Shot s = calls_[i];
      if (requests_[i] != 0) {
        s.state = Peek<uint8_t>(requests_[i]);
        s.layer = Peek<int16_t>(requests_[i] + 16);
        s.word_18 = Peek<int16_t>(requests_[i] + 18);
        s.word_20 = Peek<int16_t>(requests_[i] + 20);
        s.ways = Peek<int16_t>(requests_[i] + 22);
        s.way_spacing = Peek<int16_t>(requests_[i] + 24);
      }
      out.push_back(s);
    }
    return out;
  }
  std::vector<int> Frames() {
    std::vector<int> out;
    for (const Shot& s : calls_) out.push_back(s.frame);
    return out;
  }
  // Every request, taken or not, got the owner's template with selector 0.
  void ExpectOwnerTemplates() {
    ASSERT_EQ(copies_.size(), calls_.size());
    for (size_t i = 0; i < copies_.size(); ++i) {
      EXPECT_EQ(copies_[i].request, requests_[i]);
      EXPECT_EQ(copies_[i].owner, object_);
      EXPECT_EQ(copies_[i].selector, 0u);
    }
  }

  struct Copy {
    uint32_t request, owner, selector;
  };
  bool pool_full_ = false;
  std::vector<Shot> calls_;
  std::vector<uint32_t> requests_;
  std::vector<Copy> copies_;
};

class Group5BurstGunLibraries : public Group5BurstGunTest,
                                public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  Group5BurstGunLibraries() : Group5BurstGunTest(*GetParam()) {}
  bool base() const { return GetParam() == &kSelaRuzareraBuild; }
};

// The bursts' muzzle: 16 pixels below the body.
const int32_t kMuzzleX = P(kBodyX), kMuzzleY = P(kBodyY + 16);
const int32_t kMuzzleAim = Aim(kMuzzleX, kMuzzleY);

// ---- the aimed bursts -------------------------------------------------------

// From the starter's values: the pause runs out on the first frame (the
// owner's target player flips), then bursts of 4 volleys 3 frames apart,
// two shots a volley aimed once a burst, the words +18 and +20 growing
// harder burst by burst; after three bursts the bursts have 5 volleys and
// the pause is 44 frames.
TEST_F(Group5BurstGunTest, PairedBurstTimeline) {
  const uint32_t handle = StartPaired();
  Poke<uint32_t>(object_ + 8, 0);
  RunFor(handle, 1);
  EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1u);
  EXPECT_EQ(BlockWord(handle, 16), 4);
  RunFor(handle, 10);
  EXPECT_EQ(Frames(), (std::vector<int>{2, 2, 5, 5, 8, 8, 11, 11}));
  std::vector<Shot> shots = Shots();
  for (size_t i = 0; i < shots.size(); ++i) {
    EXPECT_EQ(shots[i].kind, 18);
    EXPECT_EQ(shots[i].x, kMuzzleX);
    EXPECT_EQ(shots[i].y, kMuzzleY);
    EXPECT_EQ(shots[i].angle, kMuzzleAim);
    EXPECT_EQ(shots[i].state, 2);
    EXPECT_EQ(shots[i].speed, i % 2 == 0 ? -20 : -12);
    EXPECT_EQ(shots[i].word_18, i % 2 == 0 ? 1 : 2);
    EXPECT_EQ(shots[i].word_20, 64);
  }
  ExpectOwnerTemplates();
  EXPECT_EQ(BlockWord(handle, 76), 2);
  EXPECT_EQ(BlockWord(handle, 48), 62);
  EXPECT_EQ(BlockWord(handle, 28), -1);

  // The body moves within the second burst: it keeps its first aim.
  calls_.clear();
  requests_.clear();
  copies_.clear();
  RunFor(handle, 28);
  Poke<int32_t>(area_ + 8, P(kBodyX + 10));
  RunFor(handle, 9);
  ASSERT_EQ(calls_.size(), 8u);
  EXPECT_EQ(calls_.front().frame, 39);
  EXPECT_EQ(calls_.back().frame, 48);
  for (const Shot& s : Shots()) {
    EXPECT_EQ(s.angle, kMuzzleAim);
    EXPECT_EQ(s.word_18, s.speed == -20 ? 2 : 3);
    EXPECT_EQ(s.word_20, 62);
  }
  // The third burst ends the group: 5 volleys a burst, and a pause 20
  // frames longer.
  RunFor(handle, 37);
  EXPECT_EQ(BlockWord(handle, 80), 3);
  EXPECT_EQ(BlockWord(handle, 20), 5);
  EXPECT_EQ(BlockWord(handle, 0), 44);
  calls_.clear();
  RunFor(handle, 60);
  ASSERT_EQ(calls_.size(), 10u);
  EXPECT_EQ(calls_.front().frame, 133);
  EXPECT_EQ(calls_.back().frame, 145);
}

// The clamps: word +18 stops at 7, word +20 at 40, the bursts at 7 volleys.
TEST_F(Group5BurstGunTest, PairedBurstClampsAfterManyGroups) {
  const uint32_t handle = StartPaired();
  RunFor(handle, 3000);
  EXPECT_EQ(BlockWord(handle, 76), 7);
  EXPECT_EQ(BlockWord(handle, 48), 40);
  EXPECT_EQ(BlockWord(handle, 20), 7);
}

// Each burst speeds up by 1 to -16 (after 16 bursts), gets one volley more
// up to 6 (after 4), and its direction turns by at most 2 a volley.
TEST_F(Group5BurstGunTest, TrackingBurstGrowsAndTurnsSlowly) {
  const uint32_t handle = StartTracking();
  // The aim sits far from the first heading once the body has moved.
  RunFor(handle, 3);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].angle, kMuzzleAim);
  Poke<int32_t>(area_ + 8, P(kBodyX + 30));
  RunFor(handle, 3);
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[1].angle, (kMuzzleAim + 2) & 511);
  // Run 20 bursts and compare them burst by burst.
  RunFor(handle, 3000);
  std::vector<Shot> shots = Shots();
  std::vector<int32_t> speeds;
  std::vector<int> per_burst;
  for (size_t i = 0; i < shots.size(); ++i) {
    EXPECT_EQ(shots[i].kind, 37);
    EXPECT_EQ(shots[i].word_20, 24);
    if (i > 0 && shots[i].frame - shots[i - 1].frame == 3 && shots[i].speed == shots[i - 1].speed) {
      ++per_burst.back();
      const int32_t turn = (shots[i].angle - shots[i - 1].angle) & 511;
      EXPECT_TRUE(turn <= 2 || turn >= 510) << i;
    } else {
      speeds.push_back(shots[i].speed);
      per_burst.push_back(1);
    }
  }
  ASSERT_GE(speeds.size(), 18u);
  for (size_t b = 0; b < 18; ++b) EXPECT_EQ(speeds[b], std::min(-32 + static_cast<int32_t>(b), -16)) << b;
  EXPECT_EQ((std::vector<int>(per_burst.begin(), per_burst.begin() + 6)), (std::vector<int>{2, 3, 4, 5, 6, 6}));
  EXPECT_EQ(BlockWord(handle, 76), 7);
}

// With the no-fire word set the volleys are still counted.
TEST_F(Group5BurstGunTest, TrackingBurstCountsHeldVolleys) {
  const uint32_t handle = StartTracking();
  SetNoFire(true);
  RunFor(handle, 1 + 3 + 3);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(BlockWord(handle, 16), 0);
  EXPECT_EQ(BlockWord(handle, 88), -31);
  EXPECT_EQ(BlockWord(handle, 20), 3);
}

// The first burst comes after 193 frames: 3 shots 17 frames apart, each
// aimed anew, all at the burst's speed, with the words +18/+20 = 16/32 and
// five ways 4 apart. A full pool loses the shot, not the volley.
TEST_F(Group5BurstGunTest, ReaimingBurstTimeline) {
  const uint32_t handle = StartReaiming();
  Poke<int32_t>(Block(handle) + 56, 99);  // reset from +60 as the burst starts
  RunFor(handle, 193);
  EXPECT_TRUE(calls_.empty());
  for (int k = 0; k < 3; ++k) {
    Poke<int32_t>(area_ + 8, P(kBodyX + k));
    pool_full_ = k == 1;
    RunFor(handle, 17);
  }
  EXPECT_EQ(Frames(), (std::vector<int>{194, 211, 228}));
  const std::vector<Shot> shots = Shots();
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(shots[k].kind, 19);
    EXPECT_EQ(shots[k].speed, -24);
    EXPECT_EQ(shots[k].angle, Aim(P(kBodyX + k), kMuzzleY));
  }
  EXPECT_EQ(BlockWord(handle, 24), Aim(P(kBodyX + 2), kMuzzleY));
  for (int k : {0, 2}) {
    EXPECT_EQ(shots[k].state, 2);
    EXPECT_EQ(shots[k].word_18, 16);
    EXPECT_EQ(shots[k].word_20, 32);
    EXPECT_EQ(shots[k].ways, 5);
    EXPECT_EQ(shots[k].way_spacing, 4);
  }
  ExpectOwnerTemplates();
  EXPECT_EQ(BlockWord(handle, 16), 0);
  EXPECT_EQ(BlockWord(handle, 0), 64 - 16);  // the pause runs from the last shot
}

// ---- the relocating part gun ------------------------------------------------

// The part blocks of side 0 and side 1.
constexpr uint32_t kPartA = 64, kPartB = 1268;

// The spot picker: two draws a try, targets off the side's point by 16,
// 24 or 32 pixels along x (away from the middle) and 0 to 32 up in steps of
// 8, never the spot already aimed at.
TEST_F(Group5BurstGunTest, RelocatingPartPicksFreshSpots) {
  for (const int32_t side : {0, 1}) {
    const uint32_t part = area_ + (side == 0 ? kPartA : kPartB);
    const int32_t px = side == 0 ? kSpotAX : kSpotBX, py = side == 0 ? kSpotAY : kSpotBY;
    const int32_t sign = side == 0 ? 1 : -1;
    std::set<std::pair<int32_t, int32_t>> seen;
    SetSeed(77);
    for (int i = 0; i < 200; ++i) {
      const uint32_t handle = StartRelocating(side, 3, 2, 1);
      const int32_t old_x = Peek<int32_t>(part + 16), old_y = Peek<int32_t>(part + 20);
      const uint32_t seed = Seed();
      EXPECT_EQ(Run(handle), 1u);
      const int32_t x = Peek<int32_t>(part + 16), y = Peek<int32_t>(part + 20);
      EXPECT_FALSE(x == old_x && y == old_y);
      const int32_t dx = (P(px) - x) / P(8) * sign, dy = (y - P(py)) / P(8);
      EXPECT_EQ(P(px) - sign * dx * P(8), x);
      EXPECT_TRUE(dx >= 2 && dx <= 4) << dx;
      EXPECT_TRUE(dy >= -4 && dy <= 0) << dy;
      EXPECT_NE(Seed(), seed);
      seen.insert({x, y});
      EXPECT_EQ(Peek<uint32_t>(part + 32), 1u);
      EXPECT_EQ(Peek<uint32_t>(part + 36), 1u);
      EXPECT_EQ(BlockWord(handle, 0), 1);
      EXPECT_EQ(BlockWord(handle, 128), 192);
      EXPECT_EQ(BlockWord(handle, 20), 32);
      Call<uint32_t>(sym::KillTask30, manager_, handle);
    }
    EXPECT_EQ(seen.size(), 15u);
  }
}

// While the part travels the task only moves its target with the layer's
// scroll, unless the drift is held; it fires nothing.
TEST_F(Group5BurstGunTest, RelocatingPartDriftsWhileTravelling) {
  const uint32_t handle = StartRelocating(0, 2, 3, 2);
  const uint32_t part = area_ + kPartA;
  EXPECT_EQ(Run(handle), 1u);
  const int32_t target_x = Peek<int32_t>(part + 16);
  GameBlock::Current(Guest()).layer_step(5) = P(1);
  Poke<int32_t>(area_ + 32, 5);
  RunFor(handle, 2);
  EXPECT_EQ(Peek<int32_t>(part + 16), target_x + P(2));
  SetWord(sym::ModulePauseWord, 1);  // the drift hold word is the module's pause word
  RunFor(handle, 1);
  EXPECT_EQ(Peek<int32_t>(part + 16), target_x + P(2));
  EXPECT_TRUE(calls_.empty());
  EXPECT_TRUE(Of(sym::FireEnemyBullet).empty());
}

// The part stands at (300, 400) from the second frame.
constexpr int32_t kPartX = 300, kPartY = 400;

// Rings of aimed kind-37 shots every other frame while the part stands
// still (no bursts here), the k-th shot of a ring spaced k steps, the step
// shrinking by 4 a ring from 192 to 64.
TEST_F(Group5BurstGunTest, RelocatingPartRings) {
  const uint32_t handle = StartRelocating(0, 2, 0, 3);
  const uint32_t part = area_ + kPartA;
  EXPECT_EQ(Run(handle), 1u);
  Poke<int32_t>(part + 8, P(kPartX));
  Poke<int32_t>(part + 12, P(kPartY));
  Poke<uint32_t>(part + 36, 0);
  RunFor(handle, 80);
  const std::vector<Shot> shots = Shots();
  ASSERT_EQ(shots.size(), 3u * 40);
  for (size_t i = 0; i < shots.size(); ++i) {
    const int ring = static_cast<int>(i / 3), k = static_cast<int>(i % 3) + 1;
    SCOPED_TRACE(i);
    EXPECT_EQ(shots[i].frame, 2 * ring + 3);
    EXPECT_EQ(shots[i].kind, 37);
    EXPECT_EQ(shots[i].x, P(kPartX));
    EXPECT_EQ(shots[i].speed, 16);
    EXPECT_EQ(shots[i].angle, Aim(P(kPartX), P(kPartY)));
    EXPECT_EQ(shots[i].state, 2);
    EXPECT_EQ(shots[i].layer, -1);
    EXPECT_EQ(shots[i].word_18, 2);
    EXPECT_EQ(shots[i].word_20, std::max(192 - 4 * ring, 64) * k);
  }
  ExpectOwnerTemplates();
  EXPECT_TRUE(Of(sym::FireEnemyBullet).empty());
}

// The tracking burst: the first volley 33 frames after the spot was
// picked (its pause over), then one every 5 frames; two shots through the firing routine, the
// speed and +20 word stepping a volley, and on every other volley of the
// task's life an extra kind-18 shot. The burst's end sends the part on.
TEST_F(Group5BurstGunTest, RelocatingPartBurst) {
  const uint32_t handle = StartRelocating(0, 2, 3, 0);
  const uint32_t part = area_ + kPartA;
  EXPECT_EQ(Run(handle), 1u);
  Poke<int32_t>(part + 8, P(kPartX));
  Poke<int32_t>(part + 12, P(kPartY));
  Poke<uint32_t>(part + 36, 0);
  Poke<uint32_t>(object_ + 8, 0);
  RunFor(handle, 46);
  const int32_t owner = static_cast<int32_t>(object_), x = P(kPartX), y = P(kPartY), a = Aim(x, y);
  const std::vector<sub_task_tests::Logged> tracked = Of(sym::FireEnemyBullet);
  ASSERT_EQ(tracked.size(), 6u);
  const int frames[] = {37, 42, 47};
  for (int v = 0; v < 3; ++v) {
    SCOPED_TRACE(v);
    EXPECT_EQ(tracked[2 * v].frame, frames[v]);
    EXPECT_EQ(tracked[2 * v].args, (sub_task_tests::Args{owner, 17, x, y, -30 + v, a, 6, 32 + v, 1}));
    EXPECT_EQ(tracked[2 * v + 1].args, (sub_task_tests::Args{owner, 17, x, y, -30 + v, a, 5, 32 + v, 1}));
  }
  const std::vector<Shot> extra = Shots();
  ASSERT_EQ(extra.size(), 1u);
  EXPECT_EQ(extra[0].frame, 42);
  EXPECT_EQ(extra[0].kind, 18);
  EXPECT_EQ(extra[0].speed, -15);
  EXPECT_EQ(extra[0].word_18, 10);
  EXPECT_EQ(extra[0].word_20, 12);
  EXPECT_EQ(BlockWord(handle, 0), 0);
  EXPECT_EQ(BlockWord(handle, 56), 1);
  EXPECT_EQ(BlockWord(handle, 80), 3);
  EXPECT_EQ(BlockWord(handle, 76), 1);
  EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1u);
  // The next frame picks a new spot; the next burst's first volley aims anew.
  RunFor(handle, 1);
  EXPECT_EQ(Peek<uint32_t>(part + 36), 1u);
  EXPECT_EQ(BlockWord(handle, 20), 32);
  EXPECT_EQ(BlockWord(handle, 60), 0);
}

// With one burst left the task ends after that burst: the part is left
// inactive and the frame returns 0.
TEST_F(Group5BurstGunTest, RelocatingPartEndsAfterItsLastBurst) {
  const uint32_t handle = StartRelocating(1, 1, 1, 1);
  const uint32_t part = area_ + kPartB;
  EXPECT_EQ(Run(handle), 1u);
  Poke<uint32_t>(part + 36, 0);
  Poke<uint32_t>(object_ + 8, 1);
  int end = 0;
  for (int i = 0; i < 200 && end == 0; ++i) {
    if (Run(handle) == 0) end = frame_;
  }
  EXPECT_NE(end, 0);
  EXPECT_FALSE(Alive(handle));
  EXPECT_EQ(Peek<uint32_t>(part + 32), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 8), 0u);
  EXPECT_EQ(Of(sym::FireEnemyBullet).size(), 2u);
}

// The drift follows each library's layout of the game block (its scroll
// words one word lower outside the first character's modules); the base
// library runs its own bursts and side-unit volleys at the workers'
// symbols, where the others run theirs.
TEST_P(Group5BurstGunLibraries, DriftAndRegistration) {
  struct Row {
    CodeSymbol worker;
    RecompiledFunction common;
  };
  for (const Row& row : std::vector<Row>{
           {sym::PairedAimedBurstG5BWorker, &xrt::kit::Entry<&PairedBurstTask, &ThisImage>},
           {sym::HomingAimedBurstG5BWorker, &xrt::kit::Entry<&TrackingBurstTask, &ThisImage>},
           {sym::DelayedAimedBurstG5BWorker, &xrt::kit::Entry<&ReaimingBurstTask, &ThisImage>},
           {sym::RelocatingVolleyG5BWorker, &xrt::kit::Entry<&RelocatingPartGunTask, &ThisImage>}}) {
    EXPECT_EQ(ThisImage().RoutineOf(row.worker) == row.common, !base());
  }
  if (base()) return;
  const uint32_t handle = StartRelocating(0, 2, 3, 2);
  EXPECT_EQ(Run(handle), 1u);
  const int32_t target_x = Peek<int32_t>(area_ + kPartA + 16);
  Poke<int32_t>(area_ + 32, 3);
  const uint32_t word = GetParam() == &kSelaNormalBuild ? 3 + 52 : 3 + 51;
  Poke<int32_t>(state_ + 4 * word, P(5));
  Poke<int32_t>(state_ + 4 * (GetParam() == &kSelaNormalBuild ? 3 + 51 : 3 + 52), P(100));
  RunFor(handle, 1);
  EXPECT_EQ(Peek<int32_t>(area_ + kPartA + 16), target_x + P(5));
}

INSTANTIATE_TEST_SUITE_P(Libraries, Group5BurstGunLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
