// The third character's ring unit: its bursts of rings (bullet counts, the
// last ring's speed, held fire and a full pool), the bonus request, the
// trail, the hit colours, the screen band and the frame index, and its draw.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Drives the ring unit's update and draw routines on hand-made object, work and head blocks, and
// checks the bullets, requests, effects and sprites they ask for. Update stands for one frame, and
// the state word at work_ + 136 decides what that frame does. Doubles take the place of the bullet
// pool, the player distance check and the drawing, and their answers are steered by pool_left_ and
// player_near_. Tests poke the state and its counters, run one or more updates, then read the
// recorded lists and the work block.
constexpr int32_t kPx = 0x10000;

class AmbrelRingUnitTest : public ModuleTest {
 protected:
  explicit AmbrelRingUnitTest(const BuildDescriptor& build = kAmbrelRuzareraBuild) : ModuleTest(build) {
    // Each table entry gives away its own index (entry 128 holds 1128), so an expected position
    // shows exactly which sine and cosine entries were read.
    for (uint32_t a = 0; a < 512; ++a) Poke<int32_t>(Addr(sym::SineTable512) + 4 * a, 1000 + static_cast<int32_t>(a));
    game_ = Alloc(4096);
    SetWord(sym::GameBlockPointer, game_);
    object_ = Alloc(2336);
    work_ = Alloc(200);
    // The routines get object_ alone and reach the rest by pointers: the work block at +2304, from
    // there the head at +120, and from the head the part at +28.
    Poke<uint32_t>(object_ + 2304, work_);
    Poke<uint32_t>(object_ + 2300, game_);
    Poke<int32_t>(object_ + 100, 2);
    Poke<int32_t>(object_ + 168, 60);
    Poke<int32_t>(object_ + 184, 4);
    // A marker for the start of the work block; the template copy double checks that it is handed
    // the address of this word.
    Poke<uint32_t>(work_, 0xABCD0000);
    Poke<int32_t>(work_ + 4, 100 * kPx);
    Poke<int32_t>(work_ + 8, 100 * kPx);
    Poke<int32_t>(work_ + 132, 1);
    Poke<int32_t>(work_ + 100, 100);
    Poke<int32_t>(work_ + 104, 100);
    Poke<int32_t>(work_ + 164, 5);
    head_ = Alloc(64);
    part_ = Alloc(64);
    Poke<uint32_t>(work_ + 120, head_);
    Poke<uint32_t>(head_ + 28, part_);
    Poke<uint32_t>(head_ + 8, 1);
    SetWord(sym::NoFireTimer, 0);
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    // The attempt is recorded before the pool is checked, so shots_ counts bullets asked for and
    // requests_ counts bullets granted. The speed goes through int16_t so that a negative one such
    // as -8 keeps its sign.
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      shots_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(static_cast<int16_t>(ctx.r6)),
                        static_cast<uint32_t>(ctx.r7), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5)});
      if (pool_left_ == 0) {
        ctx.r3 = 0;
        return;
      }
      --pool_left_;
      const uint32_t r = Alloc(128);
      requests_.push_back(r);
      ctx.r3 = r;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(Peek<uint32_t>(static_cast<uint32_t>(ctx.r4)), 0xABCD0000u);
    });
    RegisterRoutine(ThisImage(), sym::GetPlayerTargetPositionB, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(static_cast<int32_t>(ctx.r5), 56 * kPx);
      ctx.r3 = player_near_ ? 1 : 0;
    });
    RegisterRoutine(ThisImage(), sym::SetRequestWord, [this](PPCContext& ctx, uint8_t*) {
      requests_made_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4),
                                static_cast<uint32_t>(ctx.r5), static_cast<uint32_t>(ctx.r6)});
    });
    RegisterRoutine(ThisImage(), sym::ApplyRequestWord, [this](PPCContext&, uint8_t*) { ++manager_requests_; });
    RegisterRoutine(ThisImage(), sym::ApplyLayerShift, [](PPCContext&, uint8_t*) {});
    RegisterRoutine(ThisImage(), sym::EnlistObject, [this](PPCContext&, uint8_t*) { ++enlisted_; });
    // The height is read from the creation words during the call, since a later spawn may
    // overwrite them.
    RegisterRoutine(ThisImage(), sym::SpawnEffect, [this](PPCContext& ctx, uint8_t*) {
      effects_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4),
                          Peek<int32_t>(Addr(sym::CreationWords) + 8)});
    });
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t item = NewDrawCommand();
      drawn_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                        static_cast<uint32_t>(ctx.r6), item});
      ctx.r3 = item;
    });
  }
  void Update() { Call(sym::AmbrelUpdateRingUnit, object_); }
  // Puts the unit in state 1 with this many rings left and a starting speed of 20. With the words
  // at +144 and +148 at zero, one ring goes out on each Update.
  void StartRings(int32_t rings) {
    Poke<int32_t>(work_ + 136, 1);
    Poke<int32_t>(work_ + 144, 0);
    Poke<int32_t>(work_ + 148, 0);
    Poke<int32_t>(work_ + 152, rings);
    Poke<int32_t>(work_ + 156, 20);
    Poke<uint32_t>(work_ + 160, 0);
  }
  struct Shot {
    uint32_t kind;
    int32_t speed;
    uint32_t direction;
    int32_t x, y;
  };
  struct Effect {
    uint32_t variant, layer;
    int32_t y;
  };
  struct Drawn {
    uint32_t id;
    int32_t x, y;
    uint32_t priority, item;
  };
  uint32_t game_ = 0, object_ = 0, work_ = 0, head_ = 0, part_ = 0;
  uint32_t pool_left_ = 100000;
  bool player_near_ = true;
  int manager_requests_ = 0, enlisted_ = 0;
  std::vector<Shot> shots_;
  std::vector<uint32_t> requests_;
  std::vector<std::vector<uint32_t>> requests_made_;
  std::vector<Effect> effects_;
  std::vector<Drawn> drawn_;
};

// A normal ring has 16 bullets, 512 / 16 = 32 angle steps apart, and their direction is the ring
// angle plus 64. The last ring has 64 bullets 8 steps apart, without the added 64, and a different
// kind and speed. Three rings make 16 + 16 + 64 = 96 shots, after which the state is 3.
TEST_F(AmbrelRingUnitTest, ABurstOfNRingsReleasesSixteenEachAndSixtyFourLast) {
  StartRings(3);
  for (int i = 0; i < 3; ++i) Update();
  ASSERT_EQ(shots_.size(), 16u * 2 + 64);
  EXPECT_EQ(shots_[0].kind, 45u);
  EXPECT_EQ(shots_[0].speed, 20);
  EXPECT_EQ(shots_[0].direction, 64u);
  EXPECT_EQ(shots_[16].speed, 21) << "each ring is faster";
  EXPECT_EQ(shots_[16].direction, 8u + 64) << "and turned by 8";
  EXPECT_EQ(shots_[32].kind, 42u);
  EXPECT_EQ(shots_[32].speed, -8);
  EXPECT_EQ(shots_[32].direction, 16u);
  EXPECT_EQ(shots_.back().direction, 16u + 504);
  // Each bullet starts 256 sine steps out along its ring angle: x by the
  // sine, y by the cosine (the table holds 1000 + index).
  EXPECT_EQ(shots_[0].x, 100 * kPx + 1000 * 256);
  EXPECT_EQ(shots_[0].y, 100 * kPx + 1128 * 256);
  EXPECT_EQ(shots_[15].x, 100 * kPx + 1480 * 256);
  // Bullet 15 is at angle 15 x 32 = 480. The cosine is read 128 entries on, at 608, which wraps to
  // 608 - 512 = 96 and gives 1096.
  EXPECT_EQ(shots_[15].y, 100 * kPx + 1096 * 256) << "the cosine's index wraps";
  EXPECT_EQ(shots_[32].x, 100 * kPx + 1016 * 256);
  EXPECT_EQ(shots_[32].y, 100 * kPx + 1144 * 256);
  for (uint32_t r : requests_) EXPECT_EQ(Peek<int16_t>(r + 16), -2);
  EXPECT_EQ(Peek<int32_t>(work_ + 136), 3);
}

// The word at work_ + 132 tells whether the unit is set up. While it is 0, an update adds 10,000
// to both tallies; once it is set they are left alone.
TEST_F(AmbrelRingUnitTest, UntilItIsSetUpTheUnitRaisesTheTwoTallies) {
  SetWord(sym::ChainModeCounter, 5);
  SetWord(sym::ArrivalMarkerCounter, 7);
  Update();
  EXPECT_EQ(WordAt(sym::ChainModeCounter), 5u);
  Poke<int32_t>(work_ + 132, 0);
  Update();
  EXPECT_EQ(WordAt(sym::ChainModeCounter), 10005u);
  EXPECT_EQ(WordAt(sym::ArrivalMarkerCounter), 10007u);
}

TEST_F(AmbrelRingUnitTest, HeldFireAndAFullPoolReleaseFewerBullets) {
  StartRings(2);
  SetWord(sym::NoFireTimer, 1);
  Update();
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(Peek<int32_t>(work_ + 152), 1) << "the ring still counts";
  SetWord(sym::NoFireTimer, 0);
  pool_left_ = 10;
  Update();
  // The ring goes on after the pool runs dry: all 64 bullets are asked for and 10 are granted, so
  // a null result must skip that bullet and not end the loop.
  EXPECT_EQ(shots_.size(), 64u);
  EXPECT_EQ(requests_.size(), 10u);
  EXPECT_EQ(Peek<int32_t>(work_ + 136), 3);
}

TEST_F(AmbrelRingUnitTest, TheEighthRingAsksForABonusWhenNoPlayerIsNear) {
  struct Row {
    bool near;
    int32_t bonus_switch;
    uint32_t mode;
    size_t words, manager;
  };
  // A near player stops the request and leaves the flag at work_ + 140 clear. Otherwise the
  // request goes out as a request word when both the switch and the mode are nonzero, and through
  // the bullet manager when either is 0. The flag is set in both cases.
  for (const Row row : {Row{true, 1, 1, 0, 0}, Row{false, 1, 1, 1, 0}, Row{false, 1, 0, 0, 1}, Row{false, 0, 2, 0, 1}}) {
    SCOPED_TRACE(row.near);
    requests_made_.clear();
    manager_requests_ = 0;
    StartRings(8);
    Poke<int32_t>(work_ + 140, 0);
    player_near_ = row.near;
    Poke<int32_t>(work_ + 124, row.bonus_switch);
    Poke<uint32_t>(work_ + 128, 7);
    Poke<uint32_t>(work_ + 180, 9);
    Poke<uint32_t>(game_ + 84, row.mode);
    // The manager pointer is set just for the rows that are expected to use it, and is null for
    // the others.
    SetWord(sym::BulletManagerPtr, row.manager ? Alloc(BulletManager::Size()) : 0);
    Update();
    EXPECT_EQ(requests_made_.size(), row.words);
    if (row.words) {
      // The level word is 0: the request never forces the cancel flag.
      EXPECT_EQ(requests_made_[0], (std::vector<uint32_t>{50, 7, 9, 0}));
    }
    EXPECT_EQ(static_cast<size_t>(manager_requests_), row.manager);
    EXPECT_EQ(Peek<int32_t>(work_ + 140), row.near ? 0 : 1);
    EXPECT_EQ(Peek<int32_t>(work_ + 152), 7);
  }
}

// With the countdown at 1 the first update spawns, then every fourth: updates 1, 5 and 9 of the
// nine, so three effects. They appear 16.0 above the unit, at 100 - 16 = 84. State 3 uses variant
// 1 and state 6 variant 0.
TEST_F(AmbrelRingUnitTest, TheTrailSpawnsEveryFourthFrameBelowItsFloor) {
  Poke<int32_t>(work_ + 136, 3);
  Poke<int32_t>(work_ + 140, 1);
  Poke<int32_t>(work_ + 172, 1);
  for (int i = 0; i < 9; ++i) Update();
  ASSERT_EQ(effects_.size(), 3u);
  EXPECT_EQ(effects_[0].variant, 1u);
  EXPECT_EQ(effects_[0].layer, 125u);
  EXPECT_EQ(effects_[0].y, 84 * kPx);
  effects_.clear();
  Poke<int32_t>(work_ + 136, 6);
  Poke<int32_t>(work_ + 172, 1);
  Update();
  ASSERT_EQ(effects_.size(), 1u);
  EXPECT_EQ(effects_[0].variant, 0u);
  Poke<int32_t>(work_ + 8, 36 * kPx - 1);
  // Makes the trail due again, so that the missing effect can come only from the height, one
  // fraction step short of 36.0.
  Poke<int32_t>(work_ + 172, 1);
  Update();
  EXPECT_EQ(effects_.size(), 1u) << "above its floor the trail waits";
}

// State 5 lasts a single update: it makes the request, sets the flag at work_ + 140 and moves on
// to state 6.
TEST_F(AmbrelRingUnitTest, StateFiveRequestsOnceAndTrails) {
  Poke<int32_t>(work_ + 136, 5);
  player_near_ = false;
  Poke<int32_t>(work_ + 124, 1);
  Poke<uint32_t>(game_ + 84, 1);
  Update();
  EXPECT_EQ(requests_made_.size(), 1u);
  EXPECT_EQ(Peek<int32_t>(work_ + 136), 6);
  EXPECT_EQ(Peek<int32_t>(work_ + 140), 1);
}

TEST_F(AmbrelRingUnitTest, HitsFlashAndALowUnitBlinks) {
  struct Row {
    uint32_t flags;
    int32_t hit_frames, hit_points;
    uint32_t frame, colour;
  };
  // Flag 0x1 gives the yellow flash; 0x800 and 0x40 leave the plain 0x808080 in these rows. With
  // no flags, 24 hit points blink red on frames 0 and 16 but not on frame 2, and 25 never reach
  // the blink. The part's flags are cleared by each update, so a hit counts for one frame.
  for (const Row row : {Row{0x1, 0, 100, 0, 0x00C0C000}, Row{0x800, 1, 100, 0, 0x00808080},
                        Row{0x40, 0, 100, 0, 0x00808080}, Row{0, 0, 24, 0, 0x00FF1010},
                        Row{0, 0, 24, 2, 0x00808080}, Row{0, 0, 24, 16, 0x00FF1010}, Row{0, 0, 25, 0, 0x00808080}}) {
    SCOPED_TRACE(row.flags);
    Poke<uint32_t>(part_ + 20, row.flags);
    Poke<int32_t>(work_ + 112, row.hit_frames);
    Poke<int32_t>(work_ + 100, row.hit_points);
    SetWord(sym::StageFrameCounter, row.frame);
    Update();
    EXPECT_EQ(Peek<uint32_t>(work_ + 108), row.colour);
    EXPECT_EQ(Peek<uint32_t>(part_ + 20), 0u);
  }
}

// The unit is removed for being outside only after the flag at work_ + 116 records that it was
// inside, so one that starts beyond the edge can still come in. At x 312.0 the sum is 312 - 16 +
// 16 = 312, just outside; one fraction step less is inside.
TEST_F(AmbrelRingUnitTest, TheUnitLeavesOnceItHasBeenInsideTheBand) {
  Poke<int32_t>(game_ + 220 + 4, -16 * kPx);  // the layer's offset for index 1
  Poke<int32_t>(work_ + 4, 312 * kPx);        // x + d + 16.0 = 312.0: outside
  Update();
  EXPECT_EQ(enlisted_, 0) << "never inside yet";
  Poke<int32_t>(work_ + 4, 312 * kPx - 1);
  Update();
  EXPECT_EQ(Peek<uint32_t>(work_ + 116), 1u);
  Poke<int32_t>(work_ + 8, 352 * kPx);
  Update();
  EXPECT_EQ(enlisted_, 1);
  EXPECT_EQ(Peek<uint32_t>(head_ + 8), 0u);
}

// The index moves on updates 1, 4 and 7: 58 becomes 59, then wraps to 0, then 1. Each value is
// held for three updates.
TEST_F(AmbrelRingUnitTest, TheFrameIndexRunsToFiftyNineEveryThirdFrame) {
  Poke<int32_t>(work_ + 164, 0);
  Poke<int32_t>(work_ + 168, 58);
  std::vector<int32_t> frames;
  for (int i = 0; i < 7; ++i) {
    Update();
    frames.push_back(Peek<int32_t>(work_ + 168));
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{59, 59, 59, 0, 0, 0, 1}));
}

TEST_F(AmbrelRingUnitTest, TheDrawLaysItsOverlaysOverTheBody) {
  // The scroll loses its fraction towards zero before it is subtracted: x is 100 - 3 = 97 and y is
  // 100 + 2 = 102. Rounding -2.5 down to -3 would give 103.
  Poke<int32_t>(game_ + 156, 3 * kPx + 0x8000);
  Poke<int32_t>(game_ + 160, -(2 * kPx + 0x8000));
  Poke<int32_t>(work_ + 168, 4);
  // Frame index 4 reads the word at 4 x 4 = 16 bytes into this table.
  Poke<uint32_t>(Addr(sym::Unit29XIFrames) + 16, 7);  // the common draw's frame table
  Poke<uint32_t>(work_ + 108, 0x00123456);
  Call(sym::AmbrelDrawRingUnit, object_);
  ASSERT_EQ(drawn_.size(), 4u);
  const std::vector<uint32_t> ids = {drawn_[0].id, drawn_[1].id, drawn_[2].id, drawn_[3].id};
  EXPECT_EQ(ids, (std::vector<uint32_t>{1519, 419, 379, 390}));
  for (const Drawn& d : drawn_) {
    EXPECT_EQ(d.x, 97 * kPx);
    EXPECT_EQ(d.y, 102 * kPx);
  }
  EXPECT_EQ(drawn_[0].priority, 64u);
  // The body takes the colour word that the update chooses for hits and low hit points.
  EXPECT_EQ(Peek<uint32_t>(drawn_[0].item + 48), 0x00123456u);
  EXPECT_EQ(Peek<uint32_t>(drawn_[1].item), 0x02218000u);
  EXPECT_EQ(Peek<uint32_t>(drawn_[1].item + 48), 0x00801010u);
  EXPECT_EQ(Peek<uint32_t>(drawn_[2].item), 0x0221B000u);
  EXPECT_EQ(Peek<uint32_t>(drawn_[2].item + 48), 0x00002090u);
  EXPECT_EQ(Peek<uint32_t>(drawn_[3].item), 0x0221C000u);
  EXPECT_EQ(drawn_[3].priority, 213u);
  // The three overlays are counted in this tally and the body is not.
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 3u);
  drawn_.clear();
  Poke<int32_t>(work_ + 136, 1);
  Call(sym::AmbrelDrawRingUnit, object_);
  EXPECT_TRUE(drawn_.empty()) << "drawn only while idle";
}

}  // namespace
}  // namespace orvane::module
