// The sturdy target: its set-up against a fixture record (and the mends for
// a full heap and a full collision list), its grace, flash and low blink,
// the hit routine, the 18 break-up steps as a frame timeline with their
// pieces, particles, bullets and last effects, the release (and a full
// release stack), and a row per build for its versions and words.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "generated/module/sprites/hit_registry.h"
#include "generated/module/tests/layer_riders_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kOwner = 0, kHitPoints = 4, kMaxHitPoints = 8, kDestroyed = 12, kStepTimer = 16;
constexpr uint32_t kStepReload = 20, kBreakStep = 24, kSturdyX = 28, kSturdyY = 32, kSturdyLayer = 36;
constexpr uint32_t kTint = 40, kHitFrames = 44, kGrace = 48, kEntry = 52, kSturdyMode = 56;
constexpr uint32_t kKillerWord = 60, kKiller = 64;

// What a spawner saw of the creation words when it was called.
struct Spawned {
  std::vector<uint32_t> args;
  int32_t x, y;
  uint32_t value, number, kind, extra;
};

class SturdyTargetTest : public LayerRiderTest {
 protected:
  explicit SturdyTargetTest(const BuildDescriptor& build = kSelaRuzareraBuild) : LayerRiderTest(build) {
    RegisterRoutine(ThisImage(), sym::AddCollisionEntry, [this](PPCContext& c, uint8_t*) {
      c.r3 = list_full_ ? 0 : NewHitArea(1);
      if (c.r3) Poke<uint32_t>(static_cast<uint32_t>(c.r3) + 24, entry_word_);
    });
    Spawner(sym::SpawnListObject, pieces_, [this] { return pool_empty_ ? 0 : Alloc(188); });
    Spawner(sym::SpawnParticleB, particles_, [this] { return Alloc(48); });
    Spawner(sym::SpawnEffect, effects_, [this] { return Alloc(184); });
    RegisterRoutine(ThisImage(), sym::SetVelocityFromAngle);
    RegisterRoutine(ThisImage(), sym::SetVelocityFromAngleB);
    RegisterRoutine(ThisImage(), sym::SetObjectTarget);
    RegisterRoutine(ThisImage(), sym::AwardKillScore);
    RegisterRoutine(ThisImage(), sym::FireEnemyBullet);
    RegisterRoutine(ThisImage(), sym::PlayersOutsideRadius, [this](PPCContext& c, uint8_t*) { c.r3 = away_; });
    RegisterRoutine(ThisImage(), sym::AimAngleToPlayer, [](PPCContext& c, uint8_t*) { c.r3 = kAim; });
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) {
      c.r3 = bullets_full_ ? 0 : Alloc(108);
      bullets_.push_back(static_cast<uint32_t>(c.r3));
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& c, uint8_t*) {
      std::vector<uint32_t> t;
      for (uint32_t k = 0; k < 18; ++k) t.push_back(Peek<uint32_t>(static_cast<uint32_t>(c.r4) + 4 * k));
      templates_.push_back(t);
    });
    // The break-up table: row i throws kind 200 + i at (i, -2 i) px.
    for (uint32_t i = 0; i < 18; ++i) {
      const uint32_t row = Addr(sym::SturdyTargetBreakUp) + 40 * i;
      Poke<uint32_t>(row, 200 + i);
      Poke<uint32_t>(row + 4, 0xABCD0000 | (50 + i));
      Poke<uint32_t>(row + 8, static_cast<uint32_t>(static_cast<int32_t>(i) * kPx));
      Poke<uint32_t>(row + 12, static_cast<uint32_t>(-2 * static_cast<int32_t>(i) * kPx));
      Poke<uint32_t>(row + 16, 3 + i);
      Poke<uint32_t>(row + 20, 16 * i);
      Poke<uint32_t>(row + 36, 0x900 + i);
    }
    Poke<uint32_t>(object_ + 12, 1);      // chain flag
    Poke<uint32_t>(object_ + 168, 130);
  }

  static constexpr uint32_t kAim = 100;

  void Spawner(CodeSymbol symbol, std::vector<Spawned>& log, std::function<uint32_t()> result) {
    RegisterRoutine(ThisImage(), symbol, [this, &log, result](PPCContext& c, uint8_t*) {
      const uint32_t w = Addr(sym::CreationWords);
      log.push_back({{static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), static_cast<uint32_t>(c.r5),
                      static_cast<uint32_t>(c.r6)},
                     static_cast<int32_t>(Peek<uint32_t>(w)), static_cast<int32_t>(Peek<uint32_t>(w + 8)),
                     Peek<uint32_t>(w + 4), Peek<uint32_t>(w + 12), Peek<uint32_t>(w + 16), Peek<uint32_t>(w + 20)});
      c.r3 = result();
      log.back().args.push_back(static_cast<uint32_t>(c.r3));
    });
  }

  void Init(uint32_t mode = 0, int32_t x = 100 * kPx, int32_t y = 200 * kPx) {
    SetGameWord(84, mode);
    Spawn(x, y, 2);
    RunInit(sym::Unit29_103_Init);
    entry_ = work_ ? WorkWord(kEntry) : 0;
  }
  void Update() { Call(sym::Unit29_103_Update, object_); }
  // A hit of `damage` from `source` (0 = none); the routine's result.
  uint32_t Hit(int32_t damage, uint32_t source = 0) {
    const uint32_t hit = Alloc(32);
    Poke<uint32_t>(hit + 4, static_cast<uint32_t>(damage));
    Poke<uint32_t>(hit + 8, source);
    last_hit_ = hit;
    return Call<uint32_t>(sym::Unit29_103_OnHit, hit, 0u, work_);
  }
  uint32_t Node() { return Peek<uint32_t>(entry_ + 28); }
  // Destroys the target out of its grace; the breaking starts next update.
  void Destroy(uint32_t source = 0) {
    SetWorkWord(kGrace, 0);
    ASSERT_EQ(Hit(10000, source), 0u);
  }
  // The seed after n inline draws.
  static uint32_t SeedAfter(uint32_t seed, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) seed = seed * 1103515245u + 12345u;
    return seed;
  }

  bool list_full_ = false, pool_empty_ = false, bullets_full_ = false;
  uint32_t away_ = 1, entry_word_ = 0, entry_ = 0, last_hit_ = 0;
  std::vector<Spawned> pieces_, particles_, effects_;
  std::vector<uint32_t> bullets_;
  std::vector<std::vector<uint32_t>> templates_;
};

TEST_F(SturdyTargetTest, InitSetsTheWorkAreaEntryAndHitBox) {
  entry_word_ = 0x5151;
  Init(0, 100 * kPx + 9, 200 * kPx);
  ASSERT_NE(work_, 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), 68u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), 0xFEDCBA98u);
  const uint32_t expected[][2] = {{kOwner, object_}, {kHitPoints, 448}, {kMaxHitPoints, 448}, {kDestroyed, 0},
                                  {kStepTimer, 0}, {kStepReload, 1}, {kBreakStep, 0}, {kSturdyX, 100 * kPx + 9},
                                  {kSturdyY, 200 * kPx}, {kSturdyLayer, 1}, {kTint, 0}, {kHitFrames, 0},
                                  {kGrace, 64}, {kSturdyMode, 0}, {kKillerWord, 0}, {kKiller, 0}};
  for (const auto& [offset, value] : expected) EXPECT_EQ(WorkWord(offset), value) << offset;
  ASSERT_NE(entry_, 0u);
  EXPECT_EQ(CallsOf(sym::AddCollisionEntry)[0].r[0], 1u);
  EXPECT_EQ(CallsOf(sym::AddCollisionEntry)[0].r[1], 0u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 32), Addr(sym::Unit29_103_OnHit));
  EXPECT_EQ(Peek<uint32_t>(entry_ + 36), work_);
  const uint32_t node = Node();
  const uint32_t box[][2] = {{24, 0}, {32, 34}, {36, 34}, {40, 56}, {44, 56}, {48, 32767},
                             {60, work_ + kSturdyX}, {64, 0x5151}};
  for (const auto& [offset, value] : box) EXPECT_EQ(Peek<uint32_t>(node + offset), value) << offset;
  EXPECT_EQ(Slot(168), 112u);
  EXPECT_EQ(Slot(64), Addr(sym::Unit29_103_Update));
  EXPECT_EQ(Slot(68), Addr(sym::Unit29_103_Draw));
  EXPECT_EQ(Slot(84), Addr(sym::Unit29_103_Release));
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
}

TEST_F(SturdyTargetTest, OnlyModeTwoRaisesTheHitPoints) {
  for (const auto& [mode, points] : {std::pair{0u, 448u}, {1u, 448u}, {2u, 512u}, {3u, 448u}}) {
    Init(mode);
    EXPECT_EQ(WorkWord(kHitPoints), points) << mode;
    EXPECT_EQ(WorkWord(kMaxHitPoints), points) << mode;
    EXPECT_EQ(WorkWord(kSturdyMode), mode);
  }
}

TEST_F(SturdyTargetTest, FullHeapEnlistsTheTargetBeforeItTakesAnEntry) {
  FillHeap();
  Init();
  EXPECT_EQ(work_, 0u);
  EXPECT_EQ(Enlisted(), 1u);
  EXPECT_TRUE(CallsOf(sym::AddCollisionEntry).empty());
  EXPECT_EQ(Slot(168), 130u);
  EXPECT_EQ(Slot(84), 0u);
}

// Without an entry the target can't be hit by the list, but its own steps
// go on and no word is written through address 0.
TEST_F(SturdyTargetTest, FullCollisionListLeavesTheTargetWithoutAnEntry) {
  list_full_ = true;
  Init();
  EXPECT_EQ(entry_, 0u);
  EXPECT_EQ(Slot(64), Addr(sym::Unit29_103_Update));
  Update();
  EXPECT_EQ(WorkWord(kTint), 0x808080u);
  Destroy();
  for (int f = 0; f < 35; ++f) Update();
  EXPECT_EQ(pieces_.size(), 18u);
  EXPECT_EQ(Enlisted(), 1u);
  Call(sym::Unit29_103_Release, object_);
  EXPECT_EQ(Word(Guest(), sym::HitRemovalCount).get(), 0u);
}

TEST_F(SturdyTargetTest, GraceCountsDownOnlyOnceHighEnough) {
  struct Row {
    int32_t y;  // after the ride (no layer movement here)
    uint32_t grace_before, grace_after;
  };
  for (const Row& r : {Row{320 * kPx + 1, 64, 64}, Row{320 * kPx, 64, 63}, Row{0, 1, 0}, Row{0, 0, 0}}) {
    Init(0, 0, r.y);
    SetWorkWord(kGrace, r.grace_before);
    Update();
    EXPECT_EQ(WorkWord(kGrace), r.grace_after) << r.y;
  }
}

TEST_F(SturdyTargetTest, HitsDuringGraceFlashButDoNoDamage) {
  Init();
  EXPECT_EQ(Hit(100), 1u);
  EXPECT_EQ(WorkWord(kHitPoints), 448u);
  Poke<uint32_t>(Node() + 20, 0x1);
  Update();
  EXPECT_EQ(WorkWord(kHitFrames), 1u);
  EXPECT_EQ(WorkWord(kTint), 0xC0C000u);
  EXPECT_EQ(Peek<uint32_t>(Node() + 20), 0u);
}

// The flash on odd hit frames, the hit mask, and the low blink below a
// quarter of the spawn hit points while frame bits 1 to 3 are clear.
TEST_F(SturdyTargetTest, TintFollowsHitsAndLowHitPoints) {
  struct Row {
    uint32_t mode;
    int32_t hit_points;
    uint32_t flags, frame, hit_frames_before;
    uint32_t tint;
  };
  const Row rows[] = {
      {0, 111, 0, 0x10, 0, 0xFF1010},     // 448 / 4 = 112
      {0, 112, 0, 0x10, 0, 0x808080},
      {0, 111, 0, 0x12, 0, 0x808080},     // a frame bit of the blink is set
      {2, 127, 0, 0x01, 0, 0xFF1010},     // 512 / 4 = 128
      {2, 128, 0, 0x01, 0, 0x808080},
      {0, 448, 0x800, 0, 0, 0xC0C000},    // a mask bit: first hit frame is odd
      {0, 448, 0x800, 0, 1, 0x808080},    // the second is even
      {0, 448, 0x1C0, 0, 0, 0x808080},    // outside the mask: no hit
      {0, 10, 0x1C0, 0, 0, 0xFF1010},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.hit_points << " " << r.flags << " " << r.frame);
    Init(r.mode);
    SetWorkWord(kHitPoints, static_cast<uint32_t>(r.hit_points));
    SetWorkWord(kHitFrames, r.hit_frames_before);
    SetWord(sym::StageFrameCounter, r.frame);
    Poke<uint32_t>(Node() + 20, r.flags);
    Update();
    EXPECT_EQ(WorkWord(kTint), r.tint);
    const bool counted = (r.flags & 0xC3F) != 0;
    EXPECT_EQ(WorkWord(kHitFrames), r.hit_frames_before + (counted ? 1 : 0));
  }
}

TEST_F(SturdyTargetTest, KillingHitRecordsTheKillerAndScores) {
  Init();
  SetWorkWord(kGrace, 0);
  const uint32_t player = PlayerRecord(0);
  Poke<uint32_t>(player + 20, 0x21);
  Poke<uint32_t>(player + 164, 0x164);
  Poke<uint32_t>(player + 176, 0x176);
  EXPECT_EQ(Hit(300, player), 1u);
  EXPECT_EQ(WorkWord(kHitPoints), 148u);
  EXPECT_TRUE(CallsOf(sym::AwardKillScore).empty());
  // Exactly to 0 destroys.
  EXPECT_EQ(Hit(148, player), 0u);
  EXPECT_EQ(WorkWord(kHitPoints), 0u);
  EXPECT_EQ(WorkWord(kDestroyed), 1u);
  EXPECT_EQ(WorkWord(kKillerWord), 0x21u);
  EXPECT_EQ(WorkWord(kKiller), player);
  EXPECT_EQ(Slot(2328), 0x164u);
  EXPECT_EQ(Slot(2332), 0x176u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
  const auto scored = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(scored.size(), 1u);
  EXPECT_EQ(scored[0].r[0], object_);
  EXPECT_EQ(scored[0].r[1], last_hit_);
  EXPECT_EQ(scored[0].r[2], 680u);
  // A later hit changes nothing.
  EXPECT_EQ(Hit(5, player), 1u);
  EXPECT_EQ(WorkWord(kHitPoints), 0u);
  EXPECT_EQ(CallsOf(sym::AwardKillScore).size(), 1u);
}

TEST_F(SturdyTargetTest, KillWithoutAnAttackerLeavesItsWordsClear) {
  Init();
  Poke<uint32_t>(object_ + 2328, 7);
  Poke<uint32_t>(object_ + 2332, 7);
  Destroy(0);
  EXPECT_EQ(WorkWord(kKillerWord), 0u);
  EXPECT_EQ(WorkWord(kKiller), 0u);
  EXPECT_EQ(Slot(2328), 0u);
  EXPECT_EQ(Slot(2332), 0u);
}

// Destroyed, the target breaks up one step every second frame, the first at
// once; the 18th step adds the two effects and removes it.
TEST_F(SturdyTargetTest, BreakUpTimeline) {
  Init(0, 100 * kPx, 200 * kPx);
  Destroy();
  std::vector<int> step_frames;
  for (int f = 0; f < 40; ++f) {
    const size_t before = pieces_.size();
    Update();
    if (pieces_.size() > before) step_frames.push_back(f);
    if (Enlisted() > 0) {
      EXPECT_EQ(f, 34);
      break;
    }
  }
  ASSERT_EQ(step_frames.size(), 18u);
  for (size_t i = 0; i < 18; ++i) EXPECT_EQ(step_frames[i], static_cast<int>(2 * i)) << i;
  EXPECT_EQ(WorkWord(kBreakStep), 18u);
  EXPECT_EQ(particles_.size(), 90u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
  EXPECT_EQ(WordAt(sym::RandomSeed), SeedAfter(kSeed, 180));
  // The last step's effects, at its point (dx 17 px, dy -34 px) and the
  // priority below the target's.
  ASSERT_EQ(effects_.size(), 2u);
  const int32_t by = 200 * kPx - 34 * kPx;
  EXPECT_EQ(effects_[0].args[0], 3u);
  EXPECT_EQ(effects_[0].args[1], 111u);
  EXPECT_EQ(effects_[0].args[2], 0u);
  EXPECT_EQ(effects_[0].x, 97 * kPx);
  EXPECT_EQ(effects_[0].y, by + 35 * kPx);
  EXPECT_EQ(effects_[0].number, 111u);
  EXPECT_EQ(effects_[0].kind, 1u);  // still the particles' kind word
  EXPECT_EQ(effects_[1].args[0], 2u);
  EXPECT_EQ(effects_[1].y, by + 43 * kPx);
  EXPECT_EQ(effects_[1].kind, 2u);
  for (const Spawned& e : effects_) EXPECT_EQ(Peek<uint32_t>(e.args.back() + 16), 1u);
}

TEST_F(SturdyTargetTest, EachStepThrowsACreditedPieceAndFiveParticles) {
  Init(0, 100 * kPx, 200 * kPx);
  Poke<uint32_t>(object_ + 184, 2);  // priority 114
  const uint32_t player = PlayerRecord(1);
  Poke<uint32_t>(player + 20, 0);
  Poke<uint32_t>(player + 164, 0xA1);
  Poke<uint32_t>(player + 176, 0xB2);
  Destroy(player);
  Update();  // step 0
  Update();
  Update();  // step 1: row 1 at (1, -2) px
  ASSERT_EQ(pieces_.size(), 2u);
  const Spawned& p = pieces_[1];
  EXPECT_EQ(p.args[0], 201u);
  EXPECT_EQ(p.args[1], 115u);
  EXPECT_EQ(p.x, 101 * kPx);
  EXPECT_EQ(p.y, 198 * kPx);
  const uint32_t piece = p.args.back();
  EXPECT_EQ(Peek<uint32_t>(piece + 140), 192u);
  EXPECT_EQ(Peek<uint32_t>(piece + 148), 0x901u);
  EXPECT_EQ(Peek<uint32_t>(piece + 100), 51u);
  EXPECT_EQ(Peek<uint32_t>(piece + 144), 1u);
  const auto velocity = CallsOf(sym::SetVelocityFromAngle);
  ASSERT_EQ(velocity.size(), 2u);
  EXPECT_EQ(velocity[1].r[0], piece);
  EXPECT_EQ(velocity[1].r[1], 4u);
  EXPECT_EQ(velocity[1].r[2], 16u);
  const auto target = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(target.size(), 2u);
  const uint64_t expected[] = {piece, 1, 0, player, 0xA1, 0xB2};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(target[1].r[k], expected[k]) << k;

  // The particles: two inline draws each, x around the step's point and y
  // around the target's y less the row's dy.
  ASSERT_EQ(particles_.size(), 10u);
  uint32_t seed = SeedAfter(kSeed, 10);
  for (uint32_t i = 5; i < 10; ++i) {
    seed = SeedAfter(seed, 1);
    const int32_t a = static_cast<int32_t>((seed >> 16) % 9);
    seed = SeedAfter(seed, 1);
    const int32_t b = static_cast<int32_t>((seed >> 16) % 9);
    const Spawned& s = particles_[i];
    EXPECT_EQ(s.x, 101 * kPx + (a - 4) * kPx) << i;
    EXPECT_EQ(s.y, 202 * kPx + (b + 6) * kPx) << i;
    EXPECT_EQ(s.args[0], 1u);
    EXPECT_EQ(s.args[1], 116u);
    EXPECT_EQ(s.args[2], 256u);
    EXPECT_EQ(s.args[3], 64u);
    EXPECT_EQ(s.kind, 1u);
    EXPECT_EQ(s.value, 256u);
    EXPECT_EQ(s.extra, 64u);
    EXPECT_EQ(s.number, 116u);
  }
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
}

// With the piece pool empty the step still credits and moves a missing
// piece (both routines ignore it), and draws its particles all the same.
TEST_F(SturdyTargetTest, EmptyPiecePoolStillTakesEveryDraw) {
  pool_empty_ = true;
  Init();
  Destroy();
  Update();
  ASSERT_EQ(pieces_.size(), 1u);
  EXPECT_EQ(CallsOf(sym::SetVelocityFromAngle)[0].r[0], 0u);
  EXPECT_EQ(CallsOf(sym::SetObjectTarget)[0].r[0], 0u);
  EXPECT_EQ(particles_.size(), 5u);
  EXPECT_EQ(WordAt(sym::RandomSeed), SeedAfter(kSeed, 10));
}

TEST_F(SturdyTargetTest, ModeTwoStepsFireAtThePlayers) {
  struct Row {
    uint8_t state_byte;
    uint32_t away;
    bool fires;
    int32_t radius, word;
    uint32_t angle, a, b;
  };
  const Row rows[] = {
      {0, 1, true, 80 * kPx, -40, kAim, 2, 256},
      {1, 1, true, 32 * kPx, -20, kAim + 32, 8, 64},
      {0, 0, false, 80 * kPx, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.state_byte));
    Init(2, 100 * kPx, 200 * kPx);
    Poke<uint8_t>(game_block_ + 144, r.state_byte);
    away_ = r.away;
    const size_t fired = CallsOf(sym::FireEnemyBullet).size();
    const size_t asked = CallsOf(sym::PlayersOutsideRadius).size();
    const size_t aimed = CallsOf(sym::AimAngleToPlayer).size();
    Destroy();
    Update();
    ASSERT_EQ(CallsOf(sym::PlayersOutsideRadius).size(), asked + 1);
    const auto radius = CallsOf(sym::PlayersOutsideRadius).back();
    EXPECT_EQ(radius.r[0], static_cast<uint32_t>(100 * kPx));
    EXPECT_EQ(radius.r[1], static_cast<uint32_t>(200 * kPx));
    EXPECT_EQ(radius.r[2], static_cast<uint32_t>(r.radius));
    EXPECT_EQ(CallsOf(sym::AimAngleToPlayer).size(), aimed + (r.fires ? 1 : 0));
    ASSERT_EQ(CallsOf(sym::FireEnemyBullet).size(), fired + (r.fires ? 1 : 0));
    if (!r.fires) continue;
    const auto shot = CallsOf(sym::FireEnemyBullet).back();
    const uint64_t expected[] = {object_, 45, static_cast<uint32_t>(100 * kPx), static_cast<uint32_t>(200 * kPx),
                                 static_cast<uint32_t>(r.word), r.angle, r.a, r.b};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(static_cast<uint32_t>(shot.r[k]), expected[k]) << k;
    Poke<uint8_t>(game_block_ + 144, 0);
  }
}

TEST_F(SturdyTargetTest, OtherModesFireNothing) {
  for (uint32_t mode : {0u, 1u, 3u}) {
    Init(mode);
    Destroy();
    Update();
  }
  EXPECT_TRUE(CallsOf(sym::PlayersOutsideRadius).empty());
  EXPECT_TRUE(CallsOf(sym::FireEnemyBullet).empty());
}

TEST_F(SturdyTargetTest, ChainedKillInModeOneSkipsTheLastEffects) {
  struct Row {
    uint32_t mode, chain_word;
    size_t effects;
  };
  for (const Row& r : {Row{1, 1, 0}, Row{1, 0, 2}, Row{0, 1, 2}, Row{2, 1, 2}}) {
    effects_.clear();
    Init(r.mode);
    const uint32_t player = PlayerRecord(0);
    Poke<uint32_t>(player + 20, r.chain_word);
    Destroy(player);
    SetWorkWord(kBreakStep, 17);
    const size_t before = Enlisted();
    Update();
    EXPECT_EQ(effects_.size(), r.effects) << r.mode << " " << r.chain_word;
    EXPECT_EQ(Enlisted(), before + 1);
  }
}

TEST_F(SturdyTargetTest, LeavingAtTheTopSkipsTheBreakUp) {
  struct Row {
    int32_t y;
    bool destroyed, leaves;
  };
  for (const Row& r : {Row{-64 * kPx, false, true}, Row{-64 * kPx, true, true}, Row{-64 * kPx + 1, false, false}}) {
    Init(0, 0, r.y);
    if (r.destroyed) Destroy();
    SetPaused(true);
    const size_t before = Enlisted();
    const size_t pieces = pieces_.size();
    Update();
    EXPECT_EQ(Enlisted() - before, r.leaves ? 1u : 0u) << r.y;
    EXPECT_EQ(pieces_.size(), pieces);
    if (r.leaves) {
      EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
    }
    SetPaused(false);
  }
}

// A target whose removal the full removal list refused is updated again
// after its last step: it asks for removal again and reads no row past the
// table.
TEST_F(SturdyTargetTest, TargetLeftAfterItsLastStepReadsNoFurtherRow) {
  Init();
  Destroy();
  SetWorkWord(kBreakStep, 18);
  Update();
  EXPECT_TRUE(pieces_.empty());
  EXPECT_TRUE(particles_.empty());
  EXPECT_EQ(Enlisted(), 1u);
}

TEST_F(SturdyTargetTest, DrawShowsTheTintedSpriteCentred) {
  Init(0, 40 * kPx, 60 * kPx);
  SetView(-kPx / 2, 3 * kPx / 2);  // truncated: 0 and 1 px
  Poke<uint32_t>(object_ + 184, 5);
  SetWorkWord(kTint, 0xFF1010);
  Call(sym::Unit29_103_Draw, object_);
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(drawn_[0].id, 915u);
  EXPECT_EQ(drawn_[0].x, 40 * kPx);
  EXPECT_EQ(drawn_[0].y, 59 * kPx);
  EXPECT_EQ(drawn_[0].layer, 117u);
  EXPECT_EQ(Colour(drawn_[0]), 0xFF1010u);
  EXPECT_EQ(SpriteX(drawn_[0]), 40 * kPx - kSpriteWidth / 2);
  draw_fails_ = true;
  Call(sym::Unit29_103_Draw, object_);
  EXPECT_EQ(drawn_.size(), 2u);
}

class SturdyTargetBuilds : public SturdyTargetTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SturdyTargetBuilds() : SturdyTargetTest(*GetParam()) {}
  bool Is(const char* character) const { return std::string(Build().library).find(character) != std::string::npos; }
};

// The release pushes the entry while the release stack has room (10,000 in
// the first character's normal module, 3,000 elsewhere); with the stack
// full the entry is switched off where it stands.
TEST_P(SturdyTargetBuilds, ReleaseGivesBackItsEntryUpToTheBuildsBound) {
  const uint32_t bound = GetParam() == &kSelaNormalBuild ? 10000 : 3000;
  EXPECT_EQ(Build().sprite_list_entries, bound);
  for (const uint32_t count : {0u, bound - 1, bound}) {
    SCOPED_TRACE(count);
    Init();
    Word(Guest(), sym::HitRemovalCount) = count;
    Call(sym::Unit29_103_Release, object_);
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
    const bool pushed = count < bound;
    EXPECT_EQ(Word(Guest(), sym::HitRemovalCount).get(), count + (pushed ? 1 : 0));
    if (pushed) {
      EXPECT_EQ(WordAt(sym::HitRemovalQueue, count), entry_);
    }
  }
}

// The killing player's words the hit keeps, where the library's player
// record keeps them: +164 and +176, in the third character's modules +184
// and +196, in the first character's normal module +168 and +184.
TEST_P(SturdyTargetBuilds, KeepsTheKillersWordsOfTheBuild) {
  const bool third = Is("ambrel");
  const bool sela_normal = Is("sela_normal");
  Init();
  const uint32_t player = PlayerRecord(0);
  for (uint32_t offset : {164u, 168u, 176u, 184u, 196u}) Poke<uint32_t>(player + offset, offset);
  Destroy(player);
  EXPECT_EQ(Slot(2328), third ? 184u : sela_normal ? 168u : 164u);
  EXPECT_EQ(Slot(2332), third ? 196u : sela_normal ? 184u : 176u);
}

// The update of the build's own version: the base one in the first
// character's modules, the pool-bullet one in the second's and fourth's,
// the five-bullet one in the third's.
TEST_P(SturdyTargetBuilds, RegistersTheBuildsOwnUpdate) {
  ASSERT_NE(ThisImage().RoutineOf(sym::Unit29_103_Update), nullptr);
  const bool pool = Is("tamo") || Is("vostik");
  const bool five = Is("ambrel");
  Init(2, 100 * kPx, 200 * kPx);
  Poke<uint8_t>(game_block_ + 144, 0);  // the base build's far shot
  SetLayer(1, 0, 0, 0);
  Destroy();
  Update();
  EXPECT_EQ(CallsOf(sym::SetVelocityFromAngle).size(), pool ? 0u : 1u);
  EXPECT_EQ(CallsOf(sym::SetVelocityFromAngleB).size(), pool ? 1u : 0u);
  EXPECT_EQ(CallsOf(sym::FireEnemyBullet).size(), pool || five ? 0u : 1u);
  ASSERT_EQ(bullets_.size(), pool ? 1u : five ? 5u : 0u);
  if (five) {
    // Five bullets at the aim, each turned by RandomInt(24) - 12 and each
    // two speed words slower, whatever the player-state byte.
    EXPECT_EQ(CallsOf(sym::PlayersOutsideRadius)[0].r[2], static_cast<uint32_t>(32 * kPx));
    uint32_t seed = kSeed;
    for (uint32_t k = 0; k < 5; ++k) {
      SCOPED_TRACE(k);
      const auto alloc = CallsOf(sym::AllocBullet)[k];
      // The step's own draws (ten for its particles) come first.
      if (k == 0) seed = SeedAfter(seed, 10);
      seed = SeedAfter(seed, 1);
      const uint32_t turn = (seed >> 16) % 25;
      const uint64_t expected[] = {45, static_cast<uint32_t>(100 * kPx), static_cast<uint32_t>(200 * kPx),
                                   static_cast<uint32_t>(-20 + 2 * static_cast<int32_t>(k)),
                                   (kAim + turn - 12) & 0xFFFF};
      for (int r = 0; r < 5; ++r) EXPECT_EQ(static_cast<uint32_t>(alloc.r[r]), expected[r]) << r;
      EXPECT_EQ(CallsOf(sym::CopyBulletTemplate)[k].r[0], bullets_[k]);
      for (uint32_t w = 0; w < 18; ++w) EXPECT_EQ(templates_[k][w], w == 0 ? object_ : 0u) << w;
    }
    // The no-fire word holds every bullet back.
    SetWord(sym::NoFireTimer, 1);
    Update();
    Update();
    EXPECT_EQ(CallsOf(sym::AllocBullet).size(), 5u);
    return;
  }
  if (!pool) return;
  // The near shot straight from the pool, whatever the player-state byte.
  EXPECT_EQ(CallsOf(sym::PlayersOutsideRadius)[0].r[2], static_cast<uint32_t>(32 * kPx));
  const auto alloc = CallsOf(sym::AllocBullet)[0];
  const uint64_t expected[] = {45, static_cast<uint32_t>(100 * kPx), static_cast<uint32_t>(200 * kPx),
                               static_cast<uint32_t>(-20), kAim + 32};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(static_cast<uint32_t>(alloc.r[k]), expected[k]) << k;
  EXPECT_EQ(Peek<uint8_t>(bullets_[0]), 2u);
  EXPECT_EQ(Peek<uint16_t>(bullets_[0] + 18), 8u);
  EXPECT_EQ(Peek<uint16_t>(bullets_[0] + 20), 64u);
  ASSERT_EQ(templates_.size(), 1u);
  EXPECT_EQ(CallsOf(sym::CopyBulletTemplate)[0].r[0], bullets_[0]);
  for (uint32_t k = 0; k < 18; ++k) EXPECT_EQ(templates_[0][k], k == 0 ? object_ : 0u) << k;
}

// The pool-bullet version: the no-fire word stops the bullet after the aim;
// an empty pool still hands the template on with no entry.
TEST_P(SturdyTargetBuilds, PoolBulletStopsOnlyForTheNoFireWord) {
  if (!(Is("tamo") || Is("vostik"))) return;
  SetWord(sym::NoFireTimer, 1);
  Init(2);
  Poke<uint8_t>(game_block_ + 144, 1);
  Destroy();
  Update();
  EXPECT_EQ(CallsOf(sym::AimAngleToPlayer).size(), 1u);
  EXPECT_TRUE(CallsOf(sym::AllocBullet).empty());
  SetWord(sym::NoFireTimer, 0);
  bullets_full_ = true;
  Update();
  Update();
  ASSERT_EQ(CallsOf(sym::AllocBullet).size(), 1u);
  ASSERT_EQ(CallsOf(sym::CopyBulletTemplate).size(), 1u);
  EXPECT_EQ(CallsOf(sym::CopyBulletTemplate)[0].r[0], 0u);
}

// The layer words lie 4 bytes lower outside the first character's modules.
TEST_P(SturdyTargetBuilds, RidesTheLayerWordsOfTheBuild) {
  Init(0, 10 * kPx, 100 * kPx);
  SetLayer(1, 2 * kPx, kPx, 3 * kPx);
  Update();
  EXPECT_EQ(WorkInt(kSturdyX), 11 * kPx);
  EXPECT_EQ(WorkInt(kSturdyY), 97 * kPx);
}

INSTANTIATE_TEST_SUITE_P(Builds, SturdyTargetBuilds, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
