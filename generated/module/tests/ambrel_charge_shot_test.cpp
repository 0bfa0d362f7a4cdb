// The third character's charging side shot: its frame countdown on the
// delay, the one sideways bullet at frame 20 through the plain firing member
// (kind, speed, timed-step arguments and side by the bullet's two selector
// words), the charge sprites and their blend, and the end without drawing.

#include <gtest/gtest.h>

#include <vector>

#include "generated/module/tests/bullet_kinds_b_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kChargeSprites = 45373;
constexpr int32_t kBonus = 5;

class AmbrelChargeShotTest : public BulletKindsBTest {
 protected:
  explicit AmbrelChargeShotTest(const BuildDescriptor& build = kAmbrelRuzareraBuild) : BulletKindsBTest(build) {
    // The plain firing member takes nine arguments, the ninth on the stack.
    RegisterRoutine(ThisImage(), sym::FireEnemyBulletPlain, [this](PPCContext& c, uint8_t*) {
      std::vector<uint32_t> args;
      for (const uint64_t r : {c.r3, c.r4, c.r5, c.r6, c.r7, c.r8, c.r9, c.r10}) args.push_back(static_cast<uint32_t>(r));
      args.push_back(Peek<uint32_t>(static_cast<uint32_t>(c.r1) + 84));
      shots_.push_back(args);
    });
    SetWord(sym::BulletSpeedBonus, kBonus);
    bullet_->angle = 40;
  }
  void Start(int8_t frame, int8_t timer, int8_t reload) {
    bullet_->frame = frame;
    bullet_->timer = timer;
    bullet_->timer_reload = reload;
  }
  std::vector<std::vector<uint32_t>> shots_;
};

// Delay reload 0: the frame falls on every update; the shot leaves on the
// update that finds frame 20, and the update that takes frame 1 to 0 ends
// the bullet undrawn.
TEST_F(AmbrelChargeShotTest, TheFrameFallsOnEveryExpiryAndTheShotLeavesAtFrame20) {
  Start(21, 0, 0);
  std::vector<int> frames;
  std::vector<uint32_t> sprites;
  uint32_t result = 1;
  int updates = 0;
  while (result != 0 && updates < 30) {
    const size_t drawn = drawn_.size();
    result = Run(sym::SideShotBlastUpdate);
    ++updates;
    frames.push_back(bullet_->frame);
    if (drawn_.size() > drawn) sprites.push_back(drawn_.back().id);
    if (updates == 1) {
      EXPECT_TRUE(shots_.empty());
    }
    if (updates == 2) {
      EXPECT_EQ(shots_.size(), 1u);
    }
  }
  EXPECT_EQ(updates, 21);
  EXPECT_EQ(frames.back(), 0);
  ASSERT_EQ(sprites.size(), 20u);
  EXPECT_EQ(sprites.front(), kChargeSprites + 20);
  EXPECT_EQ(sprites.back(), kChargeSprites + 1);
  EXPECT_EQ(shots_.size(), 1u);
}

TEST_F(AmbrelChargeShotTest, TheShotBySelectorAndSide) {
  struct Case {
    int32_t shot_selector, side_selector;
    uint32_t kind;
    int32_t speed;
    uint32_t limit, delay, interval, direction;
  };
  for (const Case& k : {Case{0, 0, 61, 16, 40, 16, 4, 40 + 128}, Case{0, 1, 61, 16, 40, 16, 4, (40 - 128) & 0xFFFF},
                        Case{3, -2, 35, 8, 32, 16, 5, (40 - 128) & 0xFFFF}, Case{3, 7, 35, 8, 32, 16, 5, 40 + 128}}) {
    shots_.clear();
    Start(20, 0, 3);
    bullet_->step_counter = k.shot_selector;  // +56
    bullet_->speed_step = k.side_selector;    // +52
    EXPECT_EQ(Run(sym::SideShotBlastUpdate), 1u);
    ASSERT_EQ(shots_.size(), 1u);
    EXPECT_EQ(shots_[0], (std::vector<uint32_t>{kOwner, k.kind, 0x100000, 0x200000,
                                                static_cast<uint32_t>(k.speed - kBonus), k.direction, k.limit,
                                                k.delay, k.interval}))
        << k.shot_selector << " " << k.side_selector;
    EXPECT_EQ(bullet_->frame, 19);
    EXPECT_EQ(bullet_->timer, 3);
  }
}

TEST_F(AmbrelChargeShotTest, BetweenExpiriesTheChargeIsDrawnBlendedAndNothingFires) {
  Start(20, 2, 2);
  EXPECT_EQ(Run(sym::SideShotBlastUpdate), 1u);
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(bullet_->frame, 20);
  EXPECT_EQ(bullet_->timer, 1);
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(drawn_[0].id, kChargeSprites + 20);
  EXPECT_EQ(drawn_[0].layer, 214);
  EXPECT_EQ(Peek<uint32_t>(drawn_[0].command), kHeader | 0x2218000u);
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 1u);
}

TEST_F(AmbrelChargeShotTest, AChargeStartingBelow20NeverFires) {
  Start(19, 0, 0);
  while (Run(sym::SideShotBlastUpdate) != 0) {
  }
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(bullet_->frame, 0);
}

// The frame counter and the delay are bytes without sign: a counter of 200
// falls to 199 and draws, a delay of 200 falls to 199 and doesn't run out.
TEST_F(AmbrelChargeShotTest, TheCounterAndTheDelayCountAbove127WithoutSign) {
  struct Case {
    uint8_t frame, timer;
    uint8_t frame_after, timer_after;
  };
  for (const Case& k : {Case{200, 0, 199, 2}, Case{30, 200, 30, 199}}) {
    drawn_.clear();
    Start(static_cast<int8_t>(k.frame), static_cast<int8_t>(k.timer), 2);
    EXPECT_EQ(Run(sym::SideShotBlastUpdate), 1u) << int{k.frame} << " " << int{k.timer};
    EXPECT_EQ(static_cast<uint8_t>(bullet_->frame), k.frame_after);
    EXPECT_EQ(static_cast<uint8_t>(bullet_->timer), k.timer_after);
    ASSERT_EQ(drawn_.size(), 1u);
    EXPECT_EQ(drawn_[0].id, kChargeSprites + k.frame_after);
  }
  EXPECT_TRUE(shots_.empty());
}

// Only the third character's libraries charge; the others keep their blast.
class AmbrelChargeShotLibraries : public AmbrelChargeShotTest,
                                  public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  AmbrelChargeShotLibraries() : AmbrelChargeShotTest(*GetParam()) {}
};

TEST_P(AmbrelChargeShotLibraries, OnlyTheThirdCharactersLibrariesCharge) {
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  Start(5, 3, 3);
  EXPECT_EQ(Run(sym::SideShotBlastUpdate), 1u);
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(drawn_[0].id, (ambrel ? kChargeSprites : 45166u) + 5);
}

INSTANTIATE_TEST_SUITE_P(Libraries, AmbrelChargeShotLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
