// The quad-gun enemy's common attack routines: from the set-up values of
// each game mode, the first gun volley (kind, muzzles, speeds, angles and
// words), mode 0's arc fans and announce, the child launches of modes 1
// and 2, the no-fire word, a full pool, and a row per library.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/common_batch4_5_fixture.h"

namespace orvane::module::quad_gun_common_attacks_tests {
namespace {

constexpr int32_t kPx = 0x10000;
// Work area words.
constexpr uint32_t kX = 4, kY = 8, kInField = 68, kAnnounce = 90, kGunPause = 96, kGunPauseReload = 100,
                   kGunShotReload = 108, kGunPerBurst = 116, kGunSpeed = 136, kArcPause = 144, kArcPauseReload = 148,
                   kArcShotReload = 156, kArcPerBurst = 164, kArcCopySource = 176, kArcFlag = 1980;

const CodeSymbol kAttacks[3] = {sym::Enemy42AAttackACommon, sym::Enemy42AAttackBCommon, sym::Enemy42AAttackCCommon};

class QuadGunCommonAttacks : public CommonBatch45Test {
 protected:
  explicit QuadGunCommonAttacks(const BuildDescriptor& build = kSelaNormalBuild) : CommonBatch45Test(build) {
    Log(sym::RandomInt, 1, [] { return 3u; });
    RegisterRoutine(ThisImage(), sym::StartListedObject, [this](PPCContext& c, uint8_t*) {
      children_.push_back({static_cast<uint32_t>(c.r3), Peek<uint32_t>(static_cast<uint32_t>(c.r6) + 20)});
      c.r3 = 0;  // a full object table: the routine carries on
    });
    RegisterRoutine(ThisImage(), sym::TurnAngleToward, [](PPCContext& c, uint8_t*) { c.r3 = c.r3 + 1; });
    SetMode(0, false);
  }
  // The set-up's values for `mode`, at (160, 100) pixels.
  void SetUp(uint32_t mode) {
    ClearWork();
    SetWorkInt(kX, 160 * kPx);
    SetWorkInt(kY, 100 * kPx);
    SetWorkInt(kInField, 1);
    Poke<int16_t>(work_ + kAnnounce, mode == 0 ? 48 : 0);
    SetWorkInt(kGunPause, mode == 0 ? 96 : 176);
    SetWorkInt(kGunPauseReload, mode == 0 ? 4 : 48);
    SetWorkInt(kGunShotReload, mode == 0 ? 2 : 3);
    SetWorkInt(kGunPerBurst, mode == 0 ? 5 : mode == 1 ? 7 : 11);
    SetWorkInt(kGunSpeed, mode == 0 ? 4 : 0);
    SetWorkInt(kArcPause, mode == 0 ? 256 : 128);
    SetWorkInt(kArcPauseReload, 64);
    SetWorkInt(kArcShotReload, mode == 0 ? 26 : 24);
    SetWorkInt(kArcPerBurst, mode == 0 ? 6 : 2);
    SetWorkInt(kArcCopySource, 1);
  }
  struct Child {
    uint32_t kind, angle;  // the block's launch angle (+20)
  };
  std::vector<Child> children_;
};

// Modes 1 and 2: both weapons first fire on the 130th frame: a volley of
// four shaped bullets from the front guns and a pair of children.
TEST_F(QuadGunCommonAttacks, OpensBothWeaponsOnFrame130) {
  struct Row {
    uint32_t mode;
    uint16_t inner_18, outer_18, w20;
  };
  for (const Row& row : {Row{1, 4, 5, 64}, Row{2, 8, 9, 28}}) {
    SCOPED_TRACE(row.mode);
    taken_.clear();
    children_.clear();
    frame_ = 0;
    SetUp(row.mode);
    Run(kAttacks[row.mode], 129);
    EXPECT_TRUE(taken_.empty());
    Run(kAttacks[row.mode], 1);
    ASSERT_EQ(taken_.size(), 4u);
    const int32_t dx[4] = {-32, -56, 32, 56}, speeds[4] = {-4, 4, -4, 4};
    for (int k = 0; k < 4; ++k) {
      const Taken& t = taken_[k];
      EXPECT_EQ(t.frame, 130u);
      EXPECT_EQ(t.kind, 58u);
      EXPECT_EQ(t.x, (160 + dx[k]) * kPx);
      EXPECT_EQ(t.y, 112 * kPx);
      EXPECT_EQ(t.parameter, speeds[k]);
      EXPECT_EQ(t.angle, aim_ + 1);
      EXPECT_EQ(State(t), 2);
      EXPECT_EQ(Half(t, 18), k % 2 == 0 ? row.inner_18 : row.outer_18);
      EXPECT_EQ(Half(t, 20), row.w20);
      EXPECT_EQ(t.owner, object_);
      EXPECT_EQ(t.stray, 0u);
    }
    ASSERT_EQ(children_.size(), 2u);
    EXPECT_EQ(children_[0].kind, 58u);
    EXPECT_EQ(children_[0].angle, aim_ - 128);  // the right child first
    EXPECT_EQ(children_[1].angle, aim_ + 128);
    EXPECT_EQ(WorkInt(kGunPerBurst), row.mode == 1 ? 7 : 11);
  }
}

// Mode 0: the announce on frame 48, then the gun's first shot on frame 98
// from the inner left gun with the speed word, no words of its own.
TEST_F(QuadGunCommonAttacks, AnnouncesAndFiresModeZerosGuns) {
  SetUp(0);
  Run(sym::Enemy42AAttackACommon, 47);
  EXPECT_EQ(WordAt(sym::Unit29_132Word), 0u);
  Run(sym::Enemy42AAttackACommon, 1);
  EXPECT_EQ(WordAt(sym::Unit29_132Word), 1u);
  EXPECT_EQ(WordAt(sym::ThirdHoldWord), 1u);
  Run(sym::Enemy42AAttackACommon, 50);
  ASSERT_EQ(taken_.size(), 1u);
  EXPECT_EQ(taken_[0].frame, 98u);
  EXPECT_EQ(taken_[0].kind, 40u);
  EXPECT_EQ(taken_[0].x, 128 * kPx);
  EXPECT_EQ(taken_[0].y, 112 * kPx);
  EXPECT_EQ(taken_[0].parameter, 4);
  EXPECT_EQ(taken_[0].angle, aim_);
  EXPECT_EQ(State(taken_[0]), 0);
}

// Mode 0: after each gun burst the next gun takes over and the speed rises
// by 4 up to 20; a burst under the no-fire word moves them on as well.
TEST_F(QuadGunCommonAttacks, MovesModeZerosGunOnAfterEachBurst) {
  SetUp(0);
  SetWord(sym::NoFireTimer, 1);
  Run(sym::Enemy42AAttackACommon, 110);  // the first burst, frames 98 to 110
  EXPECT_TRUE(taken_.empty());
  SetWord(sym::NoFireTimer, 0);
  Run(sym::Enemy42AAttackACommon, 90);
  struct Burst {
    uint32_t first_frame;
    int32_t dx, speed;
  };
  const Burst bursts[] = {{116, 32, 8}, {134, -56, 12}, {152, 56, 16}, {170, -32, 20}, {188, 32, 20}};
  ASSERT_EQ(taken_.size(), 5u * 5u);
  for (size_t b = 0; b < 5; ++b) {
    for (size_t k = 0; k < 5; ++k) {
      const Taken& t = taken_[5 * b + k];
      EXPECT_EQ(t.frame, bursts[b].first_frame + 3 * k);
      EXPECT_EQ(t.x, (160 + bursts[b].dx) * kPx);
      EXPECT_EQ(t.parameter, bursts[b].speed);
    }
  }
}

// Mode 0's arc fans, once its pause has run (frame 257): aimed, state 2,
// the word +18 from 3, +20 = 20 and three speed steps of -8.
TEST_F(QuadGunCommonAttacks, FiresModeZerosArcFans) {
  SetUp(0);
  Run(sym::Enemy42AAttackACommon, 258);
  std::vector<Taken> fans;
  for (const Taken& t : taken_) {
    if (t.kind == 19) fans.push_back(t);
  }
  ASSERT_EQ(fans.size(), 1u);
  EXPECT_EQ(fans[0].frame, 258u);
  EXPECT_EQ(fans[0].parameter, 0);
  EXPECT_EQ(fans[0].angle, aim_);
  EXPECT_EQ(State(fans[0]), 2);
  EXPECT_EQ(Half(fans[0], 18), 3);
  EXPECT_EQ(Half(fans[0], 20), 20);
  EXPECT_EQ(Half(fans[0], 26), 3);
  EXPECT_EQ(Half(fans[0], 28), 0xFFF8);
}

// Under the no-fire word the children still come and the counters run; a
// full pool leaves the template call with 0; a unit leaving fires nothing.
TEST_F(QuadGunCommonAttacks, HoldsBulletsButNotTheChildren) {
  SetUp(2);
  SetWord(sym::NoFireTimer, 1);
  Run(sym::Enemy42AAttackCCommon, 130);
  EXPECT_TRUE(taken_.empty());
  EXPECT_EQ(children_.size(), 2u);
  SetWord(sym::NoFireTimer, 0);
  pool_full_ = true;
  Run(sym::Enemy42AAttackCCommon, 4);
  ASSERT_EQ(taken_.size(), 4u);
  for (const Taken& t : taken_) EXPECT_EQ(t.copied, 1u);
  SetWorkInt(kArcFlag, 1);
  taken_.clear();
  Run(sym::Enemy42AAttackCCommon, 50);
  EXPECT_TRUE(taken_.empty());
}

class QuadGunCommonAttacksByLibrary : public QuadGunCommonAttacks,
                                      public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  QuadGunCommonAttacksByLibrary() : QuadGunCommonAttacks(*GetParam()) {}
};

// The base library runs the base build's form at the same symbols
// (enemy_42a_test.cpp). Only the third character's mode-0 attack leaves the
// hold-fire and presence words alone when its announce runs out.
TEST_P(QuadGunCommonAttacksByLibrary, AnnouncesByItsLibrary) {
  if (GetParam() == &kSelaRuzareraBuild) GTEST_SKIP() << "the base library runs the base build's form";
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  SetUp(0);
  Run(sym::Enemy42AAttackACommon, 48);
  EXPECT_EQ(WordAt(sym::Unit29_132Word), ambrel ? 0u : 1u);
  EXPECT_EQ(WordAt(sym::ThirdHoldWord), ambrel ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, QuadGunCommonAttacksByLibrary, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::quad_gun_common_attacks_tests
