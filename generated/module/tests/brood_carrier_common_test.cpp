// The brood carrier's common-build update and ring: the ring of 24
// bullets every third frame at any height with the angles it turns by, the
// wreck's last volley whatever the player's state, the hit and damage
// flash of the colour word, the no-fire word and a full pool, and a row
// per library (with its animation).

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/common_batch4_5_fixture.h"

namespace orvane::module::brood_carrier_common_tests {
namespace {

constexpr int32_t kPx = 0x10000;
// Work area words.
constexpr uint32_t kOwner = 0, kX = 4, kY = 8, kGroundX = 12, kGroundY = 16, kSpeed = 24, kAnimFrame = 52, kDelay = 56,
                   kRingPlace = 64, kRingPlaceStep = 68, kRingHeading = 72, kRingHeadingStep = 76, kHitPoints = 84,
                   kFirstHitPoints = 92, kColour = 96, kFlashCount = 100, kSeen = 104, kHitTarget = 120, kLife = 148,
                   kMode = 172, kVolley = 176;

class BroodCarrierCommonForms : public CommonBatch45Test {
 protected:
  explicit BroodCarrierCommonForms(const BuildDescriptor& build = kSelaNormalBuild) : CommonBatch45Test(build) {
    Log(sym::RandomInt, 1, [] { return 10u; });
    Log(sym::ApplyLayerScroll, 4);
    Log(sym::EnlistObject, 1);
    Log(sym::StartListedObject, 4);
    Log(sym::FireEnemyBullet, 9);
    Log(sym::FireEnemyBulletChecked, 7);
    SetMode(2, false);
    SetWorkWord(kOwner, object_);
    for (uint32_t w : {kX, kGroundX}) SetWorkInt(w, 100 * kPx);
    for (uint32_t w : {kY, kGroundY}) SetWorkInt(w, 0x500000);
    SetWorkInt(kRingPlace, 64);
    SetWorkInt(kRingPlaceStep, 9);
    SetWorkInt(kRingHeading, 128);
    SetWorkInt(kRingHeadingStep, -5);
    entry_ = Alloc(48);
    box_ = Alloc(104);
    Poke<uint32_t>(entry_ + 28, box_);
    SetWorkWord(kHitTarget, entry_);
  }
  int32_t Sine(uint32_t a) { return static_cast<int32_t>(WordAt(sym::SineTable512, a & 511)); }
  uint32_t entry_ = 0, box_ = 0;
};

// A ring every third frame: 24 bullets round the carrier, each along its
// place on the ring turned by the direction offset, with speed -10 and its
// +16 word 1; then both angles turn.
TEST_F(BroodCarrierCommonForms, FiresARingEveryThirdFrame) {
  Run(sym::Enemy42BMotion, 7);
  EXPECT_EQ(Frames(), (std::vector<uint32_t>{1, 4, 7}));
  ASSERT_EQ(taken_.size(), 72u);
  for (int32_t i = 0; i < 24; ++i) {
    const Taken& t = taken_[i];
    const int32_t a = 64 + 21 * i;
    EXPECT_EQ(t.kind, 35u);
    EXPECT_EQ(t.x, 100 * kPx + 576 * Sine(a));
    EXPECT_EQ(t.y, 0x500000 + 432 * Sine(a + 128));
    EXPECT_EQ(t.parameter, -10);
    EXPECT_EQ(t.angle, static_cast<uint32_t>(128 + a));
    EXPECT_EQ(Half(t, 16), 1);
    EXPECT_EQ(t.owner, object_);
    EXPECT_EQ(t.stray, 0u);
  }
  EXPECT_EQ(taken_[24].angle, static_cast<uint32_t>(123 + 55));  // the next ring: 128 - 5 and 64 - 9
  EXPECT_EQ(WorkInt(kRingPlace), (64 - 27) & 511);
  EXPECT_EQ(WorkInt(kRingHeading), 128 - 15);

  // High on the field, under the no-fire word and with a full pool the
  // angles still turn; the dead carrier fires nothing.
  taken_.clear();
  SetWorkInt(kY, 0);
  SetWord(sym::NoFireTimer, 1);
  Run(sym::Enemy42BMotion, 3);
  EXPECT_TRUE(taken_.empty());
  EXPECT_EQ(WorkInt(kRingPlace), (64 - 36) & 511);
  SetWord(sym::NoFireTimer, 0);
  pool_full_ = true;
  Run(sym::Enemy42BMotion, 3);
  ASSERT_EQ(taken_.size(), 24u);
  EXPECT_EQ(taken_[0].copied, 1u);
  SetWorkWord(kLife, 1);
  taken_.clear();
  Run(sym::Enemy42BMotion, 6);
  EXPECT_TRUE(taken_.empty());
}

// The wreck's last volley once its countdown runs out, whatever the
// player-state byte: two shaped bullets in mode 1, four in mode 2.
TEST_F(BroodCarrierCommonForms, FiresTheWrecksLastVolley) {
  struct Row {
    uint32_t mode;
    std::vector<uint32_t> kinds;
    std::vector<int32_t> speeds;
    std::vector<uint32_t> angles;
    uint16_t w18, w20;
  };
  const Row rows[] = {{1, {59, 42}, {-12, -18}, {20, 28}, 32, 16},
                      {2, {59, 59, 59, 59}, {10, 0, -10, -20}, {20, 24, 20, 24}, 64, 8},
                      {0, {}, {}, {}, 0, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    taken_.clear();
    SetWorkWord(kLife, 1);
    SetWorkWord(kMode, row.mode);
    SetWorkInt(kVolley, 2);
    Run(sym::Enemy42BUpdate, 1);
    EXPECT_TRUE(taken_.empty());
    Run(sym::Enemy42BUpdate, 2);
    ASSERT_EQ(taken_.size(), row.kinds.size());
    for (size_t k = 0; k < taken_.size(); ++k) {
      EXPECT_EQ(taken_[k].kind, row.kinds[k]);
      EXPECT_EQ(taken_[k].x, 100 * kPx);
      EXPECT_EQ(taken_[k].parameter, row.speeds[k]);
      EXPECT_EQ(taken_[k].angle, row.angles[k]);
      EXPECT_EQ(State(taken_[k]), 2);
      EXPECT_EQ(Half(taken_[k], 18), row.w18);
      EXPECT_EQ(Half(taken_[k], 20), row.w20);
    }
  }
}

// The colour word: plain, the hit flash in every second frame with a hit,
// the damage flash below a quarter of the first hit points in frames
// without one whose counter has bits 1 to 3 clear.
TEST_F(BroodCarrierCommonForms, FlashesItsColourOnHits) {
  SetWorkInt(kFirstHitPoints, 0x2800);
  struct Row {
    uint32_t hit_flags;
    int32_t hit_points;
    uint32_t frame_counter;
    uint32_t colour;
  };
  const Row rows[] = {
      {0x001, 0x2800, 0, 0x00C0C000},  // first hit: count 1
      {0x800, 0x2800, 0, 0x00808080},  // second hit: count 2
      {0x400, 0x2800, 0, 0x00C0C000},  // count 3
      {0x1C0, 0x0100, 0, 0x00FF1010},  // no flag of 0xC3F: the damage flash
      {0x000, 0x0A00, 0, 0x00808080},  // a quarter exactly is not below it
      {0x000, 0x09FF, 2, 0x00808080},
      {0x000, 0x09FF, 16, 0x00FF1010},
  };
  for (const Row& row : rows) {
    Poke<uint32_t>(box_ + 20, row.hit_flags);
    SetWorkInt(kHitPoints, row.hit_points);
    SetWord(sym::StageFrameCounter, row.frame_counter);
    Run(sym::Enemy42BUpdate, 1);
    EXPECT_EQ(WorkWord(kColour), row.colour) << row.hit_flags << " " << row.hit_points;
    EXPECT_EQ(Peek<uint32_t>(box_ + 20), 0u);
  }
  EXPECT_EQ(WorkInt(kFlashCount), 3);
}

class BroodCarrierCommonFormsByLibrary : public BroodCarrierCommonForms,
                                         public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  BroodCarrierCommonFormsByLibrary() : BroodCarrierCommonForms(*GetParam()) {}
};

// Each library's form, with the player-state byte 0: the base library
// holds the ring high on the field and fires it slower through its checked
// routine and skips the volley, the flash and the animation; the third
// character's update has no volley; the others fire the common ring and
// volley, flash and animate.
TEST_P(BroodCarrierCommonFormsByLibrary, FiresItsLibrarysForm) {
  struct Row {
    const BuildDescriptor* build;
    bool common_ring, volley, flash;  // flash: the colour flash and the animation
  };
  const std::vector<Row> rows = {
      {&kSelaRuzareraBuild, false, false, false}, {&kSelaNormalBuild, true, true, true},
      {&kTamoRuzareraBuild, true, true, true},    {&kTamoNormalBuild, true, true, true},
      {&kAmbrelRuzareraBuild, true, false, true}, {&kAmbrelNormalBuild, true, false, true},
      {&kVostikRuzareraBuild, true, true, true},  {&kVostikNormalBuild, true, true, true},
  };
  const Row& row = LibraryRow(rows, GetParam());
  Run(sym::Enemy42BMotion, 1);
  EXPECT_EQ(taken_.size(), row.common_ring ? 24u : 0u);
  if (row.common_ring) {
    EXPECT_EQ(taken_[0].angle, 128u + 64);
  }
  EXPECT_TRUE(Logged(sym::FireEnemyBulletChecked).empty());  // held above 192 pixels

  taken_.clear();
  SetWorkWord(kLife, 1);
  SetWorkWord(kMode, 1);
  SetWorkInt(kVolley, 1);
  Poke<uint32_t>(box_ + 20, 1);
  SetWorkInt(kSpeed, 3);
  Run(sym::Enemy42BUpdate, 1);
  EXPECT_EQ(taken_.size(), row.volley ? 2u : 0u);
  EXPECT_EQ(WorkWord(kColour), row.flash ? 0x00C0C000u : 0u);
  EXPECT_EQ(WorkInt(kAnimFrame), row.flash ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Libraries, BroodCarrierCommonFormsByLibrary, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::brood_carrier_common_tests
