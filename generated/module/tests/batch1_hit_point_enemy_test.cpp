// The first batch's enemy E: its two sprites and its hit routine's break-up
// by play mode, on synthetic guest memory. Drawing, the random draws, the
// object list, the debris pool, the bullet pool and the removal are doubles.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/enemies/batch1_hit_point_enemy.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {
namespace batch1_hit_point_enemy_test {

// Hits and draws one enemy in guest memory and checks what its break-up leaves behind. The hit
// helper writes play mode and damage into guest memory, then calls the routine at the hit symbol.
// Doubles for the pools, the random draws and the removal record what it asks for, and switches on
// the fixture make a pool refuse. The doubles work together: velocity and template calls complete
// the shard or bullet that an earlier allocation call recorded. A last test repeats the draw and
// the bullet spray for each library, with expectations from a table.
constexpr int32_t kPx = 0x10000;

struct Drawn {
  uint32_t id;
  int32_t x, y;
  uint32_t word;
};
// The allocation double fills the kind, parameter and spawn point. The record stays 0 if the pool
// refused, and the speed and angle arrive later through the velocity double.
struct Shard {
  uint32_t kind, parameter;
  int32_t spawn_x, spawn_y;
  uint32_t record = 0;
  int32_t speed = 0, angle = 0;
};
struct Bullet {
  int32_t kind, x, y, speed, angle;
  int32_t state = 0, word_18 = 0, word_20 = 0;
  uint32_t owner = 0;
};

class HitPointEnemyTest : public ModuleTest {
 protected:
  // The default differs from the bullet tests' build, because the base library does not carry this
  // enemy's routines, as the table further down shows.
  explicit HitPointEnemyTest(const BuildDescriptor& build = kSelaNormalBuild) : ModuleTest(build) {
    block_ = Alloc(4096);
    SetWord(sym::GameBlockPointer, block_);
    object_ = Alloc(sizeof(ObjectRecord));
    work_ = Alloc(sizeof(Batch1EnemyEWorkArea));
    entry_ = Alloc(sizeof(HitEntry));
    hitter_ = Alloc(64);
    collision_ = Alloc(64);
    sprite_ = Alloc(sizeof(SpriteCommand));
    bullet_ = Alloc(sizeof(BulletRequest));
    for (uint32_t i = 0; i < 4; ++i) records_[i] = Alloc(sizeof(DelayedEffectRecord));
    Poke<uint32_t>(object_ + offsetof(ObjectRecord, work_address), work_);
    // Draw order 40 and offset 3 are chosen to be told apart in the sum: the wreck of mode 2 must
    // get 40 + 3 + 1 = 44.
    Poke<int32_t>(object_ + offsetof(ObjectRecord, draw_order), 40);
    Poke<int32_t>(object_ + offsetof(ObjectRecord, draw_order_offset), 3);
    W()->x = kX;
    W()->y = kY;
    W()->speed = kSpeed;
    W()->heading = kHeading;
    W()->variant = 2;
    W()->frame = 5;
    W()->hit_points = 10;
    W()->owner = object_;
    W()->handed_word = 0x7777;
    W()->overlay_word = 0x00ABCDEF;
    W()->entry = entry_;
    // Switched on beforehand, so that a test can see the destroying hit switch the entry off.
    Poke<uint32_t>(entry_ + offsetof(HitEntry, enabled), 1);
    // The common draw's offset tables are the base draw's (the class E
    // part's body and glow offsets).
    for (uint32_t i = 0; i < 128; ++i) {
      // Entries are pairs of signed bytes, x then y, in whole pixels. The x values repeat every 7
      // entries and the y values every 5, so a pair recurs only after 35 and a wrong index is
      // likely to show.
      Poke<int8_t>(Addr(sym::UnitEBodyOffsets) + 2 * i, static_cast<int8_t>(i % 7));
      Poke<int8_t>(Addr(sym::UnitEBodyOffsets) + 2 * i + 1, static_cast<int8_t>(-static_cast<int>(i % 5)));
    }
    for (uint32_t i = 0; i < 16; ++i) {
      Poke<int8_t>(Addr(sym::UnitEGlowOffsets) + 2 * i, static_cast<int8_t>(-static_cast<int>(i)));
      Poke<int8_t>(Addr(sym::UnitEGlowOffsets) + 2 * i + 1, static_cast<int8_t>(2 * i));
    }

    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      drawn_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                        static_cast<uint32_t>(ctx.r6)});
      // All sprites share one command, and the header is reset on every call. After a draw, a test
      // therefore sees only what was written for the last sprite.
      Poke<uint32_t>(sprite_, 0x10);
      ctx.r3 = sprite_list_full_ ? 0 : sprite_;
    });
    RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& ctx, uint8_t*) {
      // The limit of every draw is kept, so tests can check the number and order of draws as well
      // as their ranges. Once the queued values are used up, the double returns 0.
      limits_.push_back(static_cast<uint32_t>(ctx.r3));
      uint32_t v = 0;
      if (!randoms_.empty()) {
        v = randoms_.front();
        randoms_.pop_front();
      }
      ctx.r3 = v;
    });
    RegisterRoutine(ThisImage(), sym::StartListedObject, [this](PPCContext& ctx, uint8_t*) {
      started_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5)});
      // The parameter block is copied during the call, because it lies in the caller's stack frame
      // and may be overwritten once the caller returns.
      for (uint32_t i = 0; i < 11; ++i) started_block_[i] = Peek<uint32_t>(static_cast<uint32_t>(ctx.r6) + 4 * i);
      ctx.r3 = 0;
    });
    // Plays the debris pool for up to four shards per test row. The spawn point is not passed in
    // registers but read from the shared creation words, x at 0 and y at 8, so it must be taken at
    // the time of the call.
    RegisterRoutine(ThisImage(), sym::ObjectHitTest, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t creation = Addr(sym::CreationWords);
      Shard p{static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), Peek<int32_t>(creation),
              Peek<int32_t>(creation + 8)};
      const size_t n = shards_.size();
      if (n < 4 && !full_shards_[n]) {
        p.record = records_[n];
        // Cleared on every allocation, so that values from an earlier row cannot satisfy the
        // checks of a later one.
        for (uint32_t i = 0; i < sizeof(DelayedEffectRecord); i += 4) Poke<uint32_t>(p.record + i, 0);
      }
      shards_.push_back(p);
      ctx.r3 = p.record;
    });
    RegisterRoutine(ThisImage(), sym::SetVelocityFromAngle, [this](PPCContext& ctx, uint8_t*) {
      // Finds the shard by its record address, so the velocity is credited correctly whatever
      // order the calls come in.
      for (Shard& p : shards_) {
        if (p.record == static_cast<uint32_t>(ctx.r3)) {
          p.speed = static_cast<int32_t>(ctx.r4);
          p.angle = static_cast<int32_t>(ctx.r5);
        }
      }
    });
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      // Recorded before the pool is checked, so a refused request counts too. Speed and angle are
      // read as signed 16-bit values, which keeps speeds such as -8 negative.
      bullets_.push_back({static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                          static_cast<int16_t>(ctx.r6), static_cast<int16_t>(ctx.r7)});
      ctx.r3 = 0;
      if (bullet_pool_full_) return;
      for (uint32_t i = 0; i < sizeof(BulletRequest); i += 4) Poke<uint32_t>(bullet_ + i, 0);
      // The pool hands the bullet out with 1 in its first byte. The tests expect 2 there later, so
      // the hit routine must have changed it.
      Poke<uint8_t>(bullet_, 1);
      ctx.r3 = bullet_;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t entry = static_cast<uint32_t>(ctx.r3);
      if (bullets_.empty() || entry == 0) return;
      // Belongs to the latest allocation, which relies on each bullet being completed before the
      // next is requested. By now the hit routine has filled in the request, so its fields can be
      // read.
      Bullet& b = bullets_.back();
      b.state = Peek<uint8_t>(entry);
      b.word_18 = Peek<int16_t>(entry + 18);
      b.word_20 = Peek<int16_t>(entry + 20);
      b.owner = Peek<uint32_t>(static_cast<uint32_t>(ctx.r4));
    });
    RegisterRoutine(ThisImage(), sym::EnlistObject, [this](PPCContext& ctx, uint8_t*) {
      enlisted_.push_back(static_cast<uint32_t>(ctx.r3));
    });
  }

  gp<Batch1EnemyEWorkArea> W() { return gp<Batch1EnemyEWorkArea>(work_); }
  uint32_t Hit(uint32_t damage, uint32_t mode) {
    // The mode is the word at 84 of the game block and the damage the word at 4 of the hitter.
    // Both are written anew for every hit.
    Poke<uint32_t>(block_ + 84, mode);
    Poke<uint32_t>(hitter_ + 4, damage);
    return Call<uint32_t>(sym::UnitEHit, hitter_, collision_, object_);
  }
  uint32_t Enabled() { return Peek<uint32_t>(entry_ + offsetof(HitEntry, enabled)); }
  gp<DelayedEffectRecord> Record(size_t n) { return gp<DelayedEffectRecord>(shards_[n].record); }

  static constexpr int32_t kX = 80 * kPx, kY = 120 * kPx, kSpeed = 11, kHeading = 200;
  uint32_t block_ = 0, object_ = 0, work_ = 0, entry_ = 0, hitter_ = 0, collision_ = 0, sprite_ = 0, bullet_ = 0;
  std::array<uint32_t, 4> records_{};
  // Indexed by the order of the requests, so that single shards can be refused while the others
  // succeed.
  std::array<bool, 4> full_shards_{};
  bool sprite_list_full_ = false, bullet_pool_full_ = false;
  std::deque<uint32_t> randoms_;
  std::vector<uint32_t> limits_, enlisted_;
  std::vector<Drawn> drawn_;
  std::vector<std::array<uint32_t, 3>> started_;
  std::array<uint32_t, 11> started_block_{};
  std::vector<Shard> shards_;
  std::vector<Bullet> bullets_;
};

// Hits wear the hit points down; the one that takes them to 0 or below
// destroys the enemy (0), later hits and hits of a spent collision record
// change nothing (1).
TEST_F(HitPointEnemyTest, HitPointsRunOutOnlyOnce) {
  // A nonzero word at 40 marks the collision record as spent. The damage of 50 would destroy the
  // enemy five times over, yet its 10 hit points stay.
  Poke<uint32_t>(collision_ + 40, 1);
  EXPECT_EQ(Hit(50, 3), 1u);
  EXPECT_EQ(W()->hit_points.get(), 10);
  Poke<uint32_t>(collision_ + 40, 0);
  EXPECT_EQ(Hit(4, 3), 1u);
  EXPECT_EQ(W()->hit_points.get(), 6);
  EXPECT_TRUE(enlisted_.empty());
  EXPECT_EQ(Hit(6, 3), 0u);  // exactly the hit points left
  EXPECT_EQ(W()->hit_points.get(), 0);
  EXPECT_EQ(Enabled(), 0u);
  EXPECT_EQ(enlisted_, std::vector<uint32_t>{object_});
  EXPECT_EQ(Hit(6, 3), 1u);
  EXPECT_EQ(W()->hit_points.get(), 0);
  EXPECT_EQ(enlisted_.size(), 1u);
  // Mode 3 has no break-up of its own: the enemy is removed and its entry switched off, but no
  // object, shard or bullet is made.
  EXPECT_TRUE(started_.empty());
  EXPECT_TRUE(shards_.empty());
  EXPECT_TRUE(bullets_.empty());
}

// Mode 0: a replacement object of kind 130 at the enemy's point, with its
// handed word, speed, heading and variant in a block that is 0 elsewhere.
TEST_F(HitPointEnemyTest, ModeZeroStartsTheReplacementObject) {
  // The stack grows downwards, so the routine builds its block in the 4096 bytes filled here. A
  // word it fails to clear would show up as 0xA5A5A5A5 instead of the expected 0.
  const uint32_t sp = static_cast<uint32_t>(ctx().r1);
  for (uint32_t a = sp - 4096; a < sp; a += 4) Poke<uint32_t>(a, 0xA5A5A5A5);
  EXPECT_EQ(Hit(10, 0), 0u);
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0], (std::array<uint32_t, 3>{130, static_cast<uint32_t>(kX), static_cast<uint32_t>(kY)}));
  EXPECT_EQ(started_block_,
            (std::array<uint32_t, 11>{0, 0, 0, 0x7777, kSpeed, kHeading, 2, 0, 0, 0, 0}));
  EXPECT_EQ(enlisted_.size(), 1u);
}

// Mode 1: four shards of debris at the enemy's point: two of kind 18 along
// its course, two of the drawn kind faster and spread; a full pool drops
// only its shard.
TEST_F(HitPointEnemyTest, ModeOneScattersFourShardsOfDebris) {
  struct Row {
    std::array<bool, 4> full;
  };
  for (const Row& r : std::vector<Row>{{{false, false, false, false}}, {{false, true, false, true}}}) {
    shards_.clear();
    limits_.clear();
    // Restoring the hit points is enough for another destroying hit, although the hit entry is
    // still off from the row before. It is the hit points that keep a destroyed enemy from
    // breaking up twice.
    W()->hit_points = 1;
    full_shards_ = r.full;
    randoms_ = {0, 1, 3, 0};  // b = 1, large shards, angle -5 x 4, b2 = 1
    EXPECT_EQ(Hit(1, 1), 0u);
    EXPECT_EQ(limits_, (std::vector<uint32_t>{1, 1, 15, 1}));
    ASSERT_EQ(shards_.size(), 4u);
    // With the fixture's values the faster pair gets 3 * 11 / 2 = 16, the fraction dropped, and
    // heading 200 - 20 = 180. The 20 comes from the third draw: 5 * (3 + 1).
    const int32_t fast = 3 * kSpeed / 2, spread = kHeading - 20;
    const std::array<Shard, 4> want{{{18, 135, kX, kY, 0, kSpeed, kHeading},
                                     {18, 127, kX, kY, 0, kSpeed, kHeading},
                                     {21, 135, kX, kY, 0, fast, spread},
                                     {21, 127, kX, kY, 0, fast, spread}}};
    const std::array<uint32_t, 4> alpha{128, 0, 128, 0}, flags{10, 8, 2, 0};
    for (size_t n = 0; n < 4; ++n) {
      SCOPED_TRACE(n);
      EXPECT_EQ(shards_[n].kind, want[n].kind);
      EXPECT_EQ(shards_[n].parameter, want[n].parameter);
      EXPECT_EQ(shards_[n].spawn_x, kX);
      EXPECT_EQ(shards_[n].spawn_y, kY);
      // A refused shard must still have been requested with the right kind, parameter and point,
      // but there is no record to look into.
      if (r.full[n]) {
        EXPECT_EQ(shards_[n].record, 0u);
        continue;
      }
      EXPECT_EQ(shards_[n].speed, want[n].speed);
      EXPECT_EQ(shards_[n].angle, want[n].angle);
      EXPECT_EQ(Record(n)->mirror.get(), 1u);
      EXPECT_EQ(static_cast<uint32_t>(Record(n)->alpha.get()), alpha[n]);
      EXPECT_EQ(Record(n)->flags.get(), flags[n]);
    }
    const uint32_t creation = Addr(sym::CreationWords);
    // The creation words keep the last shard's kind and parameter, even in the row where that
    // shard was refused.
    EXPECT_EQ(Peek<uint32_t>(creation + 16), 21u);
    EXPECT_EQ(Peek<uint32_t>(creation + 12), 127u);
  }
}

// Mode 2: a wreck of kind 18 with the owner's draw order + 1; from Y
// 0x500000 down a spray of owned bullets of kind 17 marked (2, 32, 16); the
// no-fire word and a full pool drop only the bullets.
TEST_F(HitPointEnemyTest, ModeTwoLeavesAWreckAndSpraysBullets) {
  struct Row {
    int32_t y;
    bool no_fire, full_pool;
    size_t bullets;
  };
  // The first two rows stand one unit apart on the border of the spray. The other two lie below
  // it, at 0x780000, and stop the bullets in different ways.
  for (const Row& r : std::vector<Row>{{0x500000, false, false, 4},
                                       {0x4FFFFF, false, false, 0},
                                       {kY, true, false, 0},
                                       {kY, false, true, 4}}) {
    SCOPED_TRACE(r.y);
    shards_.clear();
    bullets_.clear();
    limits_.clear();
    enlisted_.clear();
    W()->hit_points = 1;
    W()->y = r.y;
    SetWord(sym::NoFireTimer, r.no_fire ? 1 : 0);
    bullet_pool_full_ = r.full_pool;
    randoms_ = {300};
    EXPECT_EQ(Hit(1, 2), 0u);
    ASSERT_EQ(shards_.size(), 1u);
    EXPECT_EQ(shards_[0].kind, 18u);
    // The owner's draw order 40, its offset 3, and 1 more.
    EXPECT_EQ(shards_[0].parameter, 44u);
    EXPECT_EQ(Peek<uint32_t>(Addr(sym::CreationWords) + 16), 18u);
    EXPECT_EQ(Peek<uint32_t>(Addr(sym::CreationWords) + 12), 44u);
    // The angle is drawn once for the whole spray and depends on Y alone: the no-fire row still
    // uses up a draw although no bullet follows.
    EXPECT_EQ(limits_, r.y >= 0x500000 ? std::vector<uint32_t>{511} : std::vector<uint32_t>{});
    ASSERT_EQ(bullets_.size(), r.bullets);
    // The speed falls by 5 from bullet to bullet. The angle alternates between the drawn 300 and
    // 300 + 8.
    const std::array<std::array<int32_t, 2>, 4> want{{{-8, 300}, {-13, 308}, {-18, 300}, {-23, 308}}};
    for (size_t n = 0; n < bullets_.size(); ++n) {
      EXPECT_EQ(bullets_[n].kind, 17);
      EXPECT_EQ(bullets_[n].x, kX);
      EXPECT_EQ(bullets_[n].y, r.y);
      EXPECT_EQ(bullets_[n].speed, want[n][0]);
      EXPECT_EQ(bullets_[n].angle, want[n][1]);
      // With a full pool all four bullets are still requested, but none is filled in, so the
      // remaining fields stay at 0.
      if (r.full_pool) continue;
      EXPECT_EQ(bullets_[n].state, 2);
      EXPECT_EQ(bullets_[n].word_18, 32);
      EXPECT_EQ(bullets_[n].word_20, 16);
      EXPECT_EQ(bullets_[n].owner, object_);
    }
    EXPECT_EQ(enlisted_.size(), 1u);
  }
}

// The body sprite of the frame and variant, the overlay of the variant with
// its mode and colour (and counted), both with the draw word 214.
TEST_F(HitPointEnemyTest, DrawsTheBodyAndTheCountedOverlay) {
  const uint32_t tally = Addr(sym::FrameTallies) + 4 * kFlaggedSpriteTally;
  Call(sym::Batch1EnemyEDraw, object_);
  ASSERT_EQ(drawn_.size(), 2u);
  // The body index is frame + 8 * variant = 21, used for both the sprite id and the offset pair.
  // That gives id 10771, x moved by 21 % 7 = 0 and y by -(21 % 5) = -1 pixels.
  const uint32_t k = 5 + 8 * 2;
  EXPECT_EQ(drawn_[0].id, 10750 + k);
  EXPECT_EQ(drawn_[0].x, kX + static_cast<int32_t>(k % 7) * kPx);
  EXPECT_EQ(drawn_[0].y, kY - static_cast<int32_t>(k % 5) * kPx);
  EXPECT_EQ(drawn_[0].word, 214u);
  EXPECT_EQ(drawn_[1].id, 10878u + 2);
  // The overlay is placed by the variant alone: pair 2 of the glow offsets is -2 and 4 pixels.
  EXPECT_EQ(drawn_[1].x, kX - 2 * kPx);
  EXPECT_EQ(drawn_[1].y, kY + 4 * kPx);
  EXPECT_EQ(drawn_[1].word, 214u);
  EXPECT_EQ(Peek<uint32_t>(sprite_), 0x10u | 0x0221F000u);
  EXPECT_EQ(Peek<uint32_t>(sprite_ + 48), 0x00ABCDEFu);
  // Two sprites were drawn, but only the overlay is counted.
  EXPECT_EQ(Peek<uint32_t>(tally), 1u);

  sprite_list_full_ = true;
  Call(sym::Batch1EnemyEDraw, object_);
  // A refused overlay must not be counted, so the tally keeps the 1 from the first draw.
  EXPECT_EQ(Peek<uint32_t>(tally), 1u);
}

// Each library's sprite ids and wreck spray.
struct EnemyEForm {
  const BuildDescriptor* build;
  // False where the library keeps the class E part's own routines at these symbols. The ids and
  // the spray are then not used.
  bool built;
  uint32_t body, overlay;
  std::vector<std::array<int32_t, 2>> spray;  // speed word, turn
};
const std::vector<EnemyEForm> kEnemyEForms = {
    {&kSelaRuzareraBuild, false, 0, 0, {}},
    {&kSelaNormalBuild, true, 10750, 10878, {{-8, 0}, {-13, 8}, {-18, 0}, {-23, 8}}},
    {&kTamoRuzareraBuild, true, 10750, 10878, {{-8, 0}, {-13, 8}, {-18, 0}, {-23, 8}}},
    {&kTamoNormalBuild, true, 10750, 10878, {{-8, 0}, {-13, 8}, {-18, 0}, {-23, 8}}},
    {&kAmbrelRuzareraBuild, true, 10769, 10897, {{-28, 16}, {-38, 8}}},
    {&kAmbrelNormalBuild, true, 10769, 10897, {{-28, 16}, {-38, 8}}},
    {&kVostikRuzareraBuild, true, 10748, 10876, {{-8, 0}, {-13, 8}, {-18, 0}, {-23, 8}}},
    {&kVostikNormalBuild, true, 10748, 10876, {{-8, 0}, {-13, 8}, {-18, 0}, {-23, 8}}},
};

class HitPointEnemyLibraryTest : public HitPointEnemyTest,
                                 public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  HitPointEnemyLibraryTest() : HitPointEnemyTest(*GetParam()) {}
};

TEST_P(HitPointEnemyLibraryTest, CarriesTheLibrarysSpritesAndSpray) {
  const EnemyEForm& l = LibraryRow(kEnemyEForms, GetParam());
  // The draw and the hit stand at the class E part's, which the base
  // library keeps.
  ASSERT_NE(ThisImage().RoutineOf(sym::UnitEDraw), nullptr);
  // Compares the registered entry point itself, so it shows which routine stands at the symbol
  // without calling it.
  EXPECT_EQ((ThisImage().RoutineOf(sym::UnitEDraw) == &xrt::kit::Entry<&Batch1EnemyEDraw, &ThisImage>), l.built);
  ASSERT_NE(ThisImage().RoutineOf(sym::UnitEHit), nullptr);
  EXPECT_EQ((ThisImage().RoutineOf(sym::UnitEHit) == &xrt::kit::Entry<&Batch1EnemyEHit, &ThisImage>), l.built);
  if (!l.built) return;
  W()->variant = 1;
  W()->frame = 3;
  Call(sym::Batch1EnemyEDraw, object_);
  ASSERT_EQ(drawn_.size(), 2u);
  // Frame 3 and variant 1 give 3 + 8 * 1 = 11 for the body, and the variant alone gives 1 for the
  // overlay.
  EXPECT_EQ(drawn_[0].id, l.body + 11);
  EXPECT_EQ(drawn_[1].id, l.overlay + 1);
  randoms_ = {100};
  EXPECT_EQ(Hit(10, 2), 0u);
  // The row's spray also fixes the number of bullets: two for the Ambrel builds, four for the
  // other built ones. With a draw of 100, Ambrel's bullets leave at 116 and 108.
  ASSERT_EQ(bullets_.size(), l.spray.size());
  for (size_t n = 0; n < bullets_.size(); ++n) {
    EXPECT_EQ(bullets_[n].speed, l.spray[n][0]);
    EXPECT_EQ(bullets_[n].angle, 100 + l.spray[n][1]);
    EXPECT_EQ(bullets_[n].word_18, 32);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, HitPointEnemyLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace batch1_hit_point_enemy_test
}  // namespace
}  // namespace orvane::module
