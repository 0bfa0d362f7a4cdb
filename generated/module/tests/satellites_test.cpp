// The satellites' drawing and firing motions: following the slot (speed
// tiers, turn, size) and the release with its spread, mode 2's shots with
// their bullets, mode 1's slowing and its one bullet, the top line that
// loses the shots, and the core and glow by state.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/part_objects_fixture.h"

namespace orvane::module::satellites_tests {
namespace {

// Byte offsets into the satellite's work. The slow and shot timers, their periods and the shots
// left are halfwords and go through W16 and SetW16; a full-word write at kShot would also
// overwrite kShotPeriod beside it.
constexpr uint32_t kParentWork = 0, kParentObject = 4, kSlot = 8, kState = 12, kX = 16, kY = 20, kSlow = 24,
                   kSlowPeriod = 26, kShot = 28, kShotPeriod = 30, kFollow = 36, kShotsLeft = 40, kSize = 56,
                   kSpeed = 124, kHeading = 132, kLoopTimer = 136, kHitPoints = 164, kOwner = 172, kColour = 180;

// Sets up one satellite at (100, 150) that follows slot 3 of its parent, with heading 256, speed
// 32 and 1024 hit points. Tests then move the slot with SetSlot, or skip the following stage with
// Release, and call a motion or the draw routine directly.
class SatelliteTest : public PartObjectTest {
 protected:
  static constexpr uint32_t kSlotIndex = 3;

  SatelliteTest() {
    SetW(kParentWork, static_cast<int32_t>(parent_work_));
    SetW(kParentObject, static_cast<int32_t>(parent_));
    SetW(kSlot, kSlotIndex);
    SetW(kX, 100 * kU);
    SetW(kY, 150 * kU);
    SetW16(kSlow, 2);
    SetW16(kSlowPeriod, 2);
    SetW16(kShot, 40);
    SetW16(kShotPeriod, 40);
    SetW(kFollow, 1);
    SetW(kSpeed, 32);
    SetW(kHeading, 256);
    SetW(kHitPoints, 1024);
    SetW(kOwner, static_cast<int32_t>(object_));
    SetW(kColour, 0x00123456);
  }
  // Slots are 20 bytes each inside the parent's work, so slot 3 begins 60 bytes after
  // kSatelliteSlots.
  uint32_t SlotWord(uint32_t offset) { return parent_work_ + kSatelliteSlots + 20 * kSlotIndex + offset; }
  // Writes the slot's release flag, heading and position. The word at offset 4 is left alone.
  void SetSlot(int32_t x, int32_t y, uint32_t released = 0, uint32_t angle = 0) {
    Poke<uint32_t>(SlotWord(0), released);
    Poke<uint32_t>(SlotWord(8), angle);
    Poke<int32_t>(SlotWord(12), x);
    Poke<int32_t>(SlotWord(16), y);
  }
  // Puts the satellite straight into the released state, 10, without the release frame, so the
  // heading is not redrawn and no random number is used.
  void Release(int32_t shots) {
    SetW(kState, 10);
    SetW(kFollow, 0);
    SetW16(kShotsLeft, shots);
  }
};

// d is the larger difference plus half the smaller: 20.0 right and 20.0
// below gives 30.0.
TEST_F(SatelliteTest, FollowsItsSlotWithSpeedTiers) {
  // The rows sit on both sides of the tier limits: d of 32 or more gives speed 32, 16 up to 32
  // gives 16, and less gives 8. For (10, 5), d is 12.5, so the speed is 8.
  const struct {
    int32_t dx, dy;
    int32_t speed;
  } kRows[] = {{20, 20, 16}, {40, 0, 32}, {32, 0, 32}, {31, 0, 16}, {16, 0, 16}, {10, 5, 8}, {0, -15, 8}};
  for (const CodeSymbol motion : {sym::SatelliteMotionA, sym::SatelliteMotionB}) {
    for (const auto& row : kRows) {
      SetSlot(100 * kU + row.dx * kU, 150 * kU + row.dy * kU);
      // A following satellite gets its hit points back to 1024 on each call, so the low value here
      // must not survive.
      SetW(kHitPoints, 3);
      SetW(kSize, 10);
      SetW(kHeading, 256);
      Call(motion, object_);
      EXPECT_EQ(W(kSpeed), row.speed) << row.dx << "," << row.dy;
      EXPECT_EQ(W(kHitPoints), 1024);
      EXPECT_EQ(W(kSize), 11);
      EXPECT_EQ(W(kState), 0);
    }
  }
  // Following draws no random numbers in either motion.
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
}

// The turn toward the slot is at most 14 a frame; the size stops at 36.
TEST_F(SatelliteTest, TurnsAtMost14TowardTheSlot) {
  SetSlot(200 * kU, 150 * kU);  // straight along +x: heading 128
  SetW(kSize, 35);
  std::vector<int32_t> headings;
  for (int i = 0; i < 11; ++i) {
    Call(sym::SatelliteMotionA, object_);
    headings.push_back(W(kHeading));
  }
  // Nine full steps of 14 bring 256 down to 130; the tenth turns only the remaining 2, and the
  // heading then holds at 128.
  EXPECT_EQ(headings, (std::vector<int32_t>{242, 228, 214, 200, 186, 172, 158, 144, 130, 128, 128}));
  EXPECT_EQ(W(kSize), 36);
}

TEST_F(SatelliteTest, ReleaseSpreadsAroundTheSlotsHeading) {
  SetSlot(100 * kU, 100 * kU, 1, 200);
  SeedModel model{kSeed};
  Call(sym::SatelliteMotionB, object_);
  const int32_t r = static_cast<int32_t>(model.Draw(32));
  EXPECT_EQ(W(kState), 10);
  EXPECT_EQ(W(kFollow), 0);
  // A draw from 0 to 31 shifts the slot's heading of 200 by -48 to +45, so the result lies between
  // 152 and 245.
  EXPECT_EQ(W(kHeading), 200 + 3 * (r - 16));
  EXPECT_EQ(WordAt(sym::RandomSeed), model.seed);
  // Released, it follows the slot no more.
  SetSlot(300 * kU, 100 * kU, 1, 0);
  // Following would restore 1024, so hit points that stay at 5 show that the slot is no longer
  // read.
  SetW(kHitPoints, 5);
  Call(sym::SatelliteMotionB, object_);
  EXPECT_EQ(W(kHitPoints), 5);
}

TEST_F(SatelliteTest, Mode2ShotsPassOnWithABullet) {
  for (const bool strong : {true, false}) {
    bullets_.clear();
    starts_.clear();
    SetStrong(strong);
    Release(2);
    SetW16(kShot, 40);
    // The model starts from the current seed, not kSeed, because the second pass continues after
    // the draws of the first.
    SeedModel model{WordAt(sym::RandomSeed)};
    std::vector<int> frames;
    for (int frame = 1; frame <= 90; ++frame) {
      const size_t before = starts_.size();
      Call(sym::SatelliteMotionA, object_);
      if (starts_.size() != before) frames.push_back(frame);
    }
    // The timer counts down from 40 and the shot falls on the frame after it reaches 0; the reload
    // of 40 makes the next one come 41 frames later.
    EXPECT_EQ(frames, (std::vector<int>{41, 82}));
    ASSERT_EQ(bullets_.size(), 2u);
    const FiredBullet& b = bullets_[0];
    EXPECT_EQ(b.routine, Addr(sym::FireEnemyBullet));
    EXPECT_EQ(b.shooter, object_);
    EXPECT_EQ(b.kind, 42u);
    EXPECT_EQ(b.x, 100 * kU);
    EXPECT_EQ(b.y, 150 * kU);
    EXPECT_EQ(b.speed, strong ? -32 : -52);
    // The bullet's angle is the first number drawn since the model was seeded, which is why only
    // the first bullet is compared with it.
    EXPECT_EQ(b.angle, model.Draw(512));
    EXPECT_EQ(b.words[0], strong ? 24u : 12u);
    EXPECT_EQ(b.words[1], strong ? 21u : 42u);
    EXPECT_EQ(b.words[2], 1u);
    // Besides the bullet, each shot starts an object of kind 212 that receives the parent, the
    // slot index and the count of shots still left: 1 from the first shot, 0 from the second.
    const ListedStart& s = starts_[0];
    EXPECT_EQ(s.kind, 212u);
    EXPECT_EQ(s.x, 100 * kU);
    EXPECT_EQ(s.words[0], parent_);
    EXPECT_EQ(s.words[1], kSlotIndex);
    EXPECT_EQ(s.words[2], 1u);
    EXPECT_EQ(s.words[3], 1u);  // the shots left after this one
    EXPECT_EQ(starts_[1].words[3], 0u);
    EXPECT_EQ(W16(kShotsLeft), 0);
  }
}

// At or above the top line a due shot loses all that are left.
TEST_F(SatelliteTest, TopLineLosesTheShots) {
  for (const CodeSymbol motion : {sym::SatelliteMotionA, sym::SatelliteMotionB}) {
    Release(5);
    // Already at speed 8, motion B has no slowing left to do and so cannot fire its own bullet,
    // which would spoil the empty check below.
    SetW(kSpeed, 8);
    SetW16(kShot, 0);
    SetW(kY, 16 * kU);
    Call(motion, object_);
    EXPECT_EQ(W16(kShotsLeft), 0);
    EXPECT_TRUE(starts_.empty());
    EXPECT_TRUE(bullets_.empty());
    // The shot timer is reloaded even though nothing was fired.
    EXPECT_EQ(W16(kShot), 40);
  }
}

// Released at 32 it slows by one every 3rd frame and fires its bullet on
// the 72nd frame, at speed 8; released at 8 it never does.
TEST_F(SatelliteTest, Mode1SlowsToEightAndFiresOnce) {
  SetStrong(true);
  Release(0);
  SetW(kHeading, 300);
  std::vector<int> frames;
  for (int frame = 1; frame <= 100; ++frame) {
    const size_t before = bullets_.size();
    Call(sym::SatelliteMotionB, object_);
    if (bullets_.size() != before) frames.push_back(frame);
  }
  // Going from 32 to 8 takes 24 steps of three frames each, hence frame 72. The loop runs on to
  // frame 100 to show that no second bullet follows.
  EXPECT_EQ(frames, (std::vector<int>{72}));
  EXPECT_EQ(W(kSpeed), 8);
  const FiredBullet& b = bullets_.at(0);
  EXPECT_EQ(b.kind, 50u);
  EXPECT_EQ(b.speed, -20);
  EXPECT_EQ(b.angle, 300u);
  EXPECT_EQ(b.words[0], 5u);
  EXPECT_EQ(b.words[1], 4u);
  EXPECT_EQ(b.words[2], 1u);
  // With the strong setting the bullet is certain and no random number is drawn.
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);

  bullets_.clear();
  Release(0);
  SetW(kSpeed, 8);
  // A due slow timer would act at once at a higher speed; at speed 8 it is not even reloaded and
  // stays 0.
  SetW16(kSlow, 0);
  for (int frame = 0; frame < 10; ++frame) Call(sym::SatelliteMotionB, object_);
  EXPECT_TRUE(bullets_.empty());
  EXPECT_EQ(W16(kSlow), 0);
}

TEST_F(SatelliteTest, Mode1WithoutTheStateByteFiresOnADrawOfZero) {
  SeedModel model{kSeed};
  size_t fired = 0;
  for (int i = 0; i < 12; ++i) {
    Release(0);
    // Speed 9 with the slow timer due makes this single call the one that reaches 8 and decides on
    // the bullet.
    SetW(kSpeed, 9);
    SetW16(kSlow, 0);
    const size_t before = bullets_.size();
    Call(sym::SatelliteMotionB, object_);
    const bool expected = model.Draw(2) == 0;
    EXPECT_EQ(bullets_.size() - before, expected ? 1u : 0u);
    fired += expected;
    EXPECT_EQ(W(kSpeed), 8);
  }
  // At least one of the twelve draws has to be zero, since the next check reads the first bullet.
  EXPECT_GT(fired, 0u);
  EXPECT_EQ(bullets_.at(0).speed, -30);
  // Each arrival at speed 8 costs exactly one draw, whether or not a bullet comes of it.
  EXPECT_EQ(WordAt(sym::RandomSeed), model.seed);
}

TEST_F(SatelliteTest, DrawsCoreAndGlowByState) {
  // The table holds a signed x and y byte for each of 31 growth levels. The same pair, 2 and -3,
  // everywhere moves the sprites from (100, 150) to (102, 147).
  for (uint32_t level = 0; level < 31; ++level) {
    Poke<int8_t>(Addr(sym::CoreOffsetTable) + 2 * level, 2);
    Poke<int8_t>(Addr(sym::CoreOffsetTable) + 2 * level + 1, -3);
  }
  const struct {
    int32_t hit_points, state;
    uint32_t core_priority;
  } kRows[] = {{1024, 10, 210}, {0, 10, 130}, {1024, 0, 130}};
  // The core rises to priority 210 only when the satellite is released and still has hit points;
  // failing either one leaves it at 130.
  for (const auto& row : kRows) {
    SetW(kSize, 36);  // level 23
    SetW(kHitPoints, row.hit_points);
    SetW(kState, row.state);
    drawn_.clear();
    const uint32_t flagged = FlaggedSprites();
    Call(sym::SatelliteDraw, object_);
    ASSERT_EQ(drawn_.size(), 2u);
    for (const DrawnSprite& s : drawn_) {
      EXPECT_EQ(s.id, 38874u + 23);
      EXPECT_EQ(s.x, 102 * kU);
      EXPECT_EQ(s.y, 147 * kU);
      EXPECT_EQ(Colour(s), 0x00123456u);
    }
    EXPECT_EQ(drawn_[0].layer, row.core_priority);
    EXPECT_EQ(Header(drawn_[0]), kEntryHeader);
    EXPECT_EQ(drawn_[1].layer, 210u);
    EXPECT_EQ(Header(drawn_[1]), kEntryHeader | 0x02234000u);
    // Of the two sprites only the glow, drawn second, counts as flagged. The count is compared
    // with the one taken just before the call.
    EXPECT_EQ(FlaggedSprites(), flagged + 1);
  }
  // Fully grown (a size set elsewhere): the loop alone, at the point.
  SetW(kSize, 47);
  drawn_.clear();
  Call(sym::SatelliteDraw, object_);
  ASSERT_EQ(drawn_.size(), 1u);
  // Level 31 would be sprite 38905, which is where the loop strip begins. The loop sprite is drawn
  // without the table's offset, so x is 100 and not 102.
  EXPECT_EQ(drawn_[0].id, 38905u + 1);
  EXPECT_EQ(drawn_[0].x, 100 * kU);
  EXPECT_EQ(drawn_[0].layer, 210u);
  EXPECT_EQ(Colour(drawn_[0]), 0x00123456u);
  EXPECT_EQ(W(kLoopTimer), 1);
}

}  // namespace
}  // namespace orvane::module::satellites_tests

namespace orvane::module::satellites_tests {
namespace {

// The growth and loop strips are sprites 38874 and 38905 in every library.

class SatelliteStripTest : public PartObjectTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // Only the parent work and the owner are set, at the offsets named kParentWork and kOwner above;
  // position and colour are not compared in this test.
  SatelliteStripTest() : PartObjectTest(*GetParam()) {
    SetW(0, static_cast<int32_t>(parent_work_));
    SetW(172, static_cast<int32_t>(object_));
  }
};

TEST_P(SatelliteStripTest, DrawsTheSameStripsInEveryLibrary) {
  SetW(56, 36);
  Call(sym::SatelliteDraw, object_);
  SetW(56, 47);
  Call(sym::SatelliteDraw, object_);
  // The sprite list is not cleared between the calls: size 36 adds the core and the glow, and size
  // 47 adds the single loop sprite.
  ASSERT_EQ(drawn_.size(), 3u);
  EXPECT_EQ(drawn_[0].id, 38874u + 23);
  EXPECT_EQ(drawn_[1].id, 38874u + 23);
  EXPECT_EQ(drawn_[2].id, 38905u + 1);
}

INSTANTIATE_TEST_SUITE_P(Libraries, SatelliteStripTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::satellites_tests
