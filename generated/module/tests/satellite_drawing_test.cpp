#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/tests/satellite_fixture.h"

namespace orvane::module {
namespace {

using SatelliteDrawing = SatelliteTest;

// The builds' sprite shifts: the debris strips, the glow and beam strips.
struct Shifts {
  int32_t debris, glow;
};
Shifts ShiftsOf(const BuildDescriptor* build) {
  if (build == &kAmbrelRuzareraBuild || build == &kAmbrelNormalBuild) return {19, 207};
  if (build == &kVostikRuzareraBuild || build == &kVostikNormalBuild) return {-2, -2};
  return {0, 0};
}

uint32_t Id(uint32_t base, int32_t shift) { return static_cast<uint32_t>(static_cast<int32_t>(base) + shift); }

TEST_P(SatelliteDrawing, DrawsEachKindWithItsBuildsSpriteIds) {
  const Shifts s = ShiftsOf(GetParam());
  struct Case {
    uint32_t kind;
    int32_t phase, frame;
    std::vector<uint32_t> ids;
  };
  const Case cases[] = {
      {0, 0, 3, {Id(29281, s.debris)}},
      {1, 0, 3, {Id(29265, s.debris)}},
      {2, 0, 3, {Id(29249, s.debris), 403}},
      {6, 0, 5, {Id(29280, s.debris)}},
      {9, 0, 3, {375}},
      {12, 0, 2, {Id(45168, s.glow), 404}},
      {13, 0, 2, {}},
      {16, 0, 2, std::vector<uint32_t>(17, Id(45168, s.glow))},  // a glow and its ring of 16
      {16, 1, 6, {Id(45172, s.glow), Id(45170, s.glow), Id(45169, s.glow)}},
      {17, 0, 2, {980, 981, 982}},
      {17, 0, 3, {}},
      {11, 0, 5, {Id(45208, s.glow), Id(45187, s.glow)}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << k.kind << " frame " << k.frame);
    drawn_.clear();
    SetEntry(0, k.kind, 100, 100);
    SetEntryWord(0, 8, k.phase);
    SetEntryWord(0, 36, k.frame);
    SetEntryWord(0, 52, 140);
    DrawAll();
    std::vector<uint32_t> ids;
    for (const DrawnSprite& d : drawn_) ids.push_back(d.id);
    EXPECT_EQ(ids, k.ids);
  }
}

TEST_P(SatelliteDrawing, BlendsAndTintsTheSparksAndFlashes) {
  SetEntry(0, 12, 100, 100);
  SetEntryWord(0, 48, 0x150);  // the alpha is its low byte
  SetEntryWord(0, 52, 140);
  DrawAll();
  ASSERT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02215000);
  EXPECT_EQ(Colour(drawn_[0]), 0x005AB5D6u);
  EXPECT_EQ(drawn_[1].layer, 218u);
  EXPECT_EQ(Header(drawn_[1]), kEntryHeader | 0x02219000);
  EXPECT_EQ(Colour(drawn_[1]), kEntryColour);

  // A slowing piece: additive with its alpha and its flip bits.
  drawn_.clear();
  SetEntry(0, 5, 100, 100);
  SetEntryWord(0, 60, 2);
  SetEntryWord(0, 36, 4);
  DrawAll();
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02235000 | 2u << 26);

  // A failed draw skips the finishing steps and the count.
  drawn_.clear();
  draw_fails_ = true;
  DrawAll();
  EXPECT_EQ(drawn_.size(), 1u);
}

TEST_P(SatelliteDrawing, TheShadowGreyFollowsTheHeightAboveTheGround) {
  struct Case {
    int32_t above;  // pixels above the ground line
    uint32_t grey;
  };
  for (const Case& k : {Case{0, 80}, Case{104, 160}, Case{208, 240}, Case{312, 320},
                        Case{-52, 40}, Case{-104, 0}, Case{-200, 0}}) {
    drawn_.clear();
    SetEntry(0, 2, 100, 200 - k.above);
    SetEntryWord(0, 76, 200 * kUnit);
    SetEntryWord(0, 52, 140);
    DrawAll();
    ASSERT_EQ(drawn_.size(), 2u);
    EXPECT_EQ(drawn_[1].y, 200 * kUnit);
    EXPECT_EQ(drawn_[1].layer, 135u);
    EXPECT_EQ(Colour(drawn_[1]), k.grey * 0x010101) << k.above;
    EXPECT_EQ(Header(drawn_[1]), kEntryHeader | 0x02070000);
  }
}

TEST_P(SatelliteDrawing, TheRingSpreadsOnTheSineAndCosineOfEachSpoke) {
  // Frame 2: radius 64, spoke k at angle 32k + 2; sine 2 is 1608, its
  // cosine 65516 in the fixture's table.
  SetEntry(0, 16, 100, 100);
  SetEntryWord(0, 36, 2);
  DrawAll();
  ASSERT_EQ(drawn_.size(), 17u);
  EXPECT_EQ(drawn_[1].x, 100 * kUnit + 1608 * 64);
  EXPECT_EQ(drawn_[1].y, 100 * kUnit + 65516 * 64);
  EXPECT_EQ(drawn_[5].x, 100 * kUnit + 65516 * 64);  // spoke 4, a quarter turn on
  EXPECT_EQ(drawn_[5].y, 100 * kUnit - 1608 * 64);
}

class BeamDrawing : public SatelliteDrawing {
 protected:
  // A beam straight down from the owner at (120, 100): segments 128 pixels
  // apart from (120, 36).
  void SetBeam(int32_t segments, int32_t shots_left) {
    SetWorkWord(8, 120 * kUnit);
    SetWorkWord(12, 100 * kUnit);
    SetEntry(0, 11, 0, 0);
    SetEntryWord(0, 8, 1);
    SetEntryWord(0, 28, 256);
    SetEntryWord(0, 64, segments);
    SetEntryWord(0, 92, 0);
    SetEntryWord(0, 96, 4);
    SetEntryWord(0, 100, shots_left);
    SetEntryWord(0, 104, 2);
    SetEntryWord(0, 108, 7);
    SetEntryWord(0, 112, 7);
    SetEntryWord(0, 116, 96);
  }
};

TEST_P(BeamDrawing, FiresFromWhereTheBeamLeavesThePlayArea) {
  struct Case {
    uint32_t level;
    uint8_t state;
    std::vector<uint32_t> randoms;
    std::vector<std::string> base, others;
    int32_t parameter_base;
    uint32_t angle = 256;  // straight down
    int32_t end_x = 120 * kUnit, end_y = 312 * kUnit;
  };
  const std::vector<std::string> pair9 = {"aim 120 312", "bullet 46 -12 100 9 96", "aim 120 312",
                                          "bullet 46 -12 100 9 96"};
  const std::vector<std::string> pair5 = {"aim 120 312", "bullet 46 -32 100 5 96", "aim 120 312",
                                          "bullet 46 -32 100 5 96"};
  // Down and to the right: 90.5 pixels a segment each way, so the second
  // step passes x 232 at y 217.0; the mirrored shot leaves from x 8.
  const std::vector<std::string> slanted = {"aim 232 217", "bullet 46 -12 100 9 96", "aim 8 217",
                                            "bullet 46 -12 100 9 96"};
  const Case cases[] = {
      {1, 0, {}, {"aim 120 312", "bullet 46 -12 100 3 96"}, {"aim 120 312", "bullet 46 -12 100 3 96"}, 95},
      {2, 1, {}, pair9, pair9, 94},
      {2, 0, {0}, pair5, pair9, 95},
      {2, 0, {3}, {"aim 120 312"}, pair9, 95},
      {2, 1, {}, slanted, slanted, 94, 320, 232 * kUnit, 36 * kUnit + 2 * 46341 * 128},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "level " << k.level << " state " << int{k.state} << " angle "
                                    << k.angle);
    log_.clear();
    drawn_.clear();
    randoms_.assign(k.randoms.begin(), k.randoms.end());
    SetWorkWord(0x28, k.level);
    SetPlayerState(k.state);
    SetBeam(4, 0);
    SetEntryWord(0, 28, static_cast<int32_t>(k.angle));
    DrawAll();
    // Four segments of two sprites each, mirrored at level 2; straight down,
    // the third step passes y 312 and is clamped there.
    EXPECT_EQ(drawn_.size(), k.level == 2 ? 16u : 8u);
    EXPECT_EQ(drawn_[0].y, 36 * kUnit);
    EXPECT_EQ(EntryWord(0, 108), k.end_x);
    EXPECT_EQ(EntryWord(0, 112), k.end_y);
    EXPECT_EQ(log_, base_build() ? k.base : k.others);
    EXPECT_EQ(EntryWord(0, 100), 1);
    EXPECT_EQ(EntryWord(0, 92), 4);
    EXPECT_EQ(EntryWord(0, 116), base_build() ? k.parameter_base : 94);
  }
}

TEST_P(BeamDrawing, ABeamInsideTheAreaKeepsItsEndAndReloadsNoShots) {
  SetWorkWord(0x28, 1);
  SetBeam(2, 0);  // the second step ends at y 292
  DrawAll();
  EXPECT_EQ(EntryWord(0, 108), 7);
  EXPECT_EQ(EntryWord(0, 100), 0);
  EXPECT_TRUE(log_.empty());
}

TEST_P(BeamDrawing, AnEmptyBeamStillCountsDownItsBurst) {
  SetWorkWord(0x28, 1);
  SetBeam(0, 1);
  SetEntryWord(0, 92, 1);
  DrawAll();
  EXPECT_TRUE(drawn_.empty());
  EXPECT_EQ(EntryWord(0, 92), 0);
  DrawAll();
  EXPECT_EQ(log_.size(), 2u);
  EXPECT_EQ(EntryWord(0, 100), 0);
  // The no-fire word stops the shots, not the countdown.
  log_.clear();
  SetEntryWord(0, 100, 1);
  SetEntryWord(0, 92, 0);
  SetWorkWord(Area(0x8980), 1);
  DrawAll();
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(EntryWord(0, 100), 0);
}

INSTANTIATE_TEST_SUITE_P(Builds, SatelliteDrawing, testing::ValuesIn(AllBuilds()), BuildName);
INSTANTIATE_TEST_SUITE_P(Builds, BeamDrawing, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
