#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "generated/module/tests/assembly_draw_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kType3BaseColour = 7452;
constexpr uint32_t kType3OverlayColour = 7624;
constexpr uint32_t kType3OverlayAlpha = 7620;
constexpr uint32_t kMirror = 0x04000000;

// A type-3 figure at (100, 200) with anchor k at (k, -k), every frame 0 and
// every form 0 unless a test says otherwise; the frame tables hold zeros.
class Assembly3Test : public AssemblyDrawTest {
 protected:
  explicit Assembly3Test(const BuildDescriptor& build = kSelaRuzareraBuild)
      : AssemblyDrawTest(build) {
    SetWorkWord(8, Px(100));
    SetWorkWord(12, Px(200));
    for (int32_t k = 0; k <= 16; ++k) SetWordPair(sym::Assembly3Anchors, k, k, -k);
  }
  uint32_t Record(uint32_t r, uint32_t offset = 0) { return 4992 + 84 * r + offset; }
  void RunBase() { Run(sym::DrawAssembly3, BaseParams(kType3BaseColour)); }
  void RunOverlay() { Run(sym::DrawAssembly3, OverlayParams(kType3OverlayColour, kType3OverlayAlpha)); }
  std::vector<int32_t> At(const Drawn& d) { return {d.x, d.y}; }
};

// The figure's sprites in drawing order at frame 0, lower part d once or
// twice a side.
std::vector<uint32_t> FigureIds(uint32_t d_draws, uint32_t shift = 0) {
  std::vector<uint32_t> ids = {17902, 17902, 17861, 17869, 17861, 17869, 17673, 17673, 17877,
                               17693, 17665, 17665, 17649, 17657, 17836, 17837, 17849};
  for (int side = 0; side < 2; ++side) {
    ids.insert(ids.end(), {17885, 17886, 17894});
    ids.insert(ids.end(), d_draws, 17695);
    ids.push_back(17694);
  }
  for (uint32_t& id : ids) id += shift;
  return ids;
}

TEST_F(Assembly3Test, DrawsTheFigureInOrderOnItsLayers) {
  RunBase();
  EXPECT_EQ(Ids(), FigureIds(2));
  for (size_t i = 0; i < drawn_.size(); ++i)
    EXPECT_EQ(drawn_[i].layer, i < 2 ? kAssemblyLayer : kAssemblyLayer + 2) << i;
  // Side pairs A1 and A2 go through the part sprites, the left side mirrored.
  const std::vector<uint32_t> mirrors = {1, 1, 0, 0};
  for (size_t i = 2; i < 6; ++i) {
    ASSERT_NE(PartOf(i), nullptr) << i;
    EXPECT_EQ(PartOf(i)->mirror, mirrors[i - 2]);
    EXPECT_EQ(PartOf(i)->colour, work_ + kType3BaseColour);
    EXPECT_EQ(PartOf(i)->alpha, 0u);
  }
  EXPECT_EQ(parts_.size(), 4u);
  EXPECT_EQ(WorkWord(7336), Px(100));
  EXPECT_EQ(WorkWord(7340), Px(200));
  EXPECT_EQ(WorkWord(7480), Px(100));
  EXPECT_EQ(WorkWord(7484), Px(200));
}

TEST_F(Assembly3Test, PlacesPartsByAnchorsFramesAndTenths) {
  SetWorkWord(2768, 10 * Px(3));   // side pair A1, left x
  SetWorkWord(Record(6), 2);       // side pair B, right: frame 2 of form 1
  SetWorkWord(Record(6, 64), 1);
  SetBytePair(sym::Assembly3SidePairBRaisedOffsets, 2, 1, 1);
  SetWorkWord(2192 + 288, 10 * Px(-1));
  SetWorkWord(420, 10 * Px(5));    // the middle parts
  SetWorkWord(132, 10 * Px(7));    // the centre and the lower group
  SetWorkWord(3872 + 288, 10 * Px(2));  // lower parts d and e, right x
  SetWorkWord(Record(19), 1);      // lower part d, left: frame 1
  Poke<uint16_t>(Addr(sym::Assembly3LowerDOffsets) + 4, 3);
  Poke<uint16_t>(Addr(sym::Assembly3LowerDOffsets) + 6, 4);
  RunBase();

  // The back pair 28 pixels either side of anchor 16, the left one mirrored.
  EXPECT_EQ(At(drawn_[0]), (std::vector<int32_t>{Px(144), Px(184)}));
  EXPECT_EQ(At(drawn_[1]), (std::vector<int32_t>{Px(88), Px(184)}));
  EXPECT_EQ(Header(drawn_[0]), kMadeHeader | 0x02060000);
  EXPECT_EQ(Header(drawn_[1]), kMadeHeader | 0x02060000 | kMirror);
  EXPECT_EQ(At(drawn_[2]), (std::vector<int32_t>{Px(93), Px(190)}));
  EXPECT_EQ(drawn_[7].id, 17683u);
  EXPECT_EQ(At(drawn_[7]), (std::vector<int32_t>{Px(104), Px(197)}));
  EXPECT_EQ(WorkWord(Record(6, 12)), Px(104));
  EXPECT_EQ(WorkWord(Record(6, 16)), Px(197));
  // The mirrored copy of side pair C sits 2 pixels further left.
  EXPECT_EQ(At(DrawsOf(17665)[0]), (std::vector<int32_t>{Px(96), Px(203)}));
  EXPECT_EQ(At(DrawsOf(17665)[1]), (std::vector<int32_t>{Px(102), Px(203)}));
  EXPECT_EQ(At(DrawsOf(17693)[0]), (std::vector<int32_t>{Px(100), Px(207)}));
  EXPECT_EQ(WorkWord(Record(0, 12)), Px(100));
  EXPECT_EQ(WorkWord(Record(0, 16)), Px(207));
  EXPECT_EQ(At(DrawsOf(17836)[0]), (std::vector<int32_t>{Px(107), Px(198)}));
  EXPECT_EQ(WorkWord(Record(12, 12)), Px(107));
  EXPECT_EQ(WorkWord(Record(12, 16)), Px(198));
  // Lower part d's left copy by the halfword table, twice in the base
  // instance; lower part e's right copy 2 pixels to the left.
  ASSERT_EQ(DrawsOf(17696).size(), 2u);
  for (const Drawn& d : DrawsOf(17696)) {
    EXPECT_EQ(At(d), (std::vector<int32_t>{Px(91), Px(205)}));
    EXPECT_NE(Header(d) & kMirror, 0u);
  }
  EXPECT_EQ(At(DrawsOf(17694)[1]), (std::vector<int32_t>{Px(105), Px(202)}));
  EXPECT_EQ(Header(DrawsOf(17694)[1]) & kMirror, 0u);
}

struct Type3InstanceCase {
  std::string name;
  bool overlay;
  bool with_colour;
  uint32_t flagged;
};

class Assembly3InstanceTest : public Assembly3Test,
                              public ::testing::WithParamInterface<Type3InstanceCase> {};

TEST_P(Assembly3InstanceTest, DressesItsSpritesAsItsParametersSay) {
  const Type3InstanceCase& p = GetParam();
  SetWorkWord(kType3BaseColour, 0x00112233);
  SetWorkWord(kType3OverlayColour, 0x00445566);
  SetWorkWord(kType3OverlayAlpha, 0x1234);
  const uint32_t colour_word = p.overlay ? kType3OverlayColour : kType3BaseColour;
  const uint32_t colour = p.with_colour ? work_ + colour_word : 0;
  Run(sym::DrawAssembly3, Words({colour, p.overlay ? work_ + kType3OverlayAlpha : 0}));

  EXPECT_EQ(Ids(), FigureIds(p.overlay ? 1 : 2));
  const uint32_t tint = p.with_colour ? Peek<uint32_t>(work_ + colour_word) : kMadeColour;
  uint32_t d_draw = 0;
  for (size_t i = 0; i < drawn_.size(); ++i) {
    const Drawn& d = drawn_[i];
    if (PartOf(i) != nullptr) continue;
    const uint32_t header = Header(d) & ~kMirror;
    if (d.id == 17902) {
      EXPECT_EQ(header, kMadeHeader | 0x02060000);
      EXPECT_EQ(Colour(d), kMadeColour);
    } else if (d.id == 17695 && !p.overlay) {
      const uint32_t glow = d_draw++ % 2 == 0 ? 0x02238000 : 0x02214000;
      EXPECT_EQ(header, kMadeHeader | (p.with_colour ? glow : 0));
      EXPECT_EQ(Colour(d), tint);
    } else {
      const bool blended = p.overlay && p.with_colour;
      EXPECT_EQ(header, kMadeHeader | (blended ? 0x02213400 : 0)) << d.id;
      EXPECT_EQ(Colour(d), tint) << d.id;
    }
  }
  EXPECT_EQ(Flagged(), p.flagged);
}

// The back pair counts twice in every instance; the base instance's lower
// part d four times with a colour; the overlay every other sprite it draws
// itself (21).
INSTANTIATE_TEST_SUITE_P(Instances, Assembly3InstanceTest,
                         ::testing::Values(Type3InstanceCase{"Base", false, true, 6},
                                           Type3InstanceCase{"BaseWithoutColour", false, false, 2},
                                           Type3InstanceCase{"Overlay", true, true, 23},
                                           Type3InstanceCase{"OverlayWithoutColour", true, false, 2}),
                         [](const auto& info) { return info.param.name; });

struct FormCase {
  std::string name;
  int32_t form;
  uint32_t id;  // 0 = none
};

class Assembly3FormTest : public Assembly3Test, public ::testing::WithParamInterface<FormCase> {};

TEST_P(Assembly3FormTest, FormSelectsTheSpriteFamilyOfSidePairB) {
  const FormCase& p = GetParam();
  SetWorkWord(Record(5, 64), p.form);
  SetWorkWord(Record(5), 1);
  SetWorkWord(Record(5, 12), 0x5A5A);
  SetWorkWord(Record(5, 16), 0x5A5A);
  RunBase();
  std::vector<uint32_t> expected = FigureIds(2);
  expected[6] = p.id;
  if (p.id == 0) expected.erase(expected.begin() + 6);
  EXPECT_EQ(Ids(), expected);
  const bool stored = p.id != 0;
  // Anchor 3 for form 0, anchor 4 for forms 1 and 2, mirrored to the left.
  EXPECT_EQ(WorkWord(Record(5, 12)), stored ? Px(100 - (p.form == 0 ? 3 : 4)) : 0x5A5A);
  EXPECT_EQ(WorkWord(Record(5, 16)), stored ? Px(200 - (p.form == 0 ? 3 : 4)) : 0x5A5A);
}

INSTANTIATE_TEST_SUITE_P(Forms, Assembly3FormTest,
                         ::testing::Values(FormCase{"Form0", 0, 17674}, FormCase{"Form1", 1, 17682},
                                           FormCase{"Form2", 2, 17682}, FormCase{"Form3", 3, 0},
                                           FormCase{"Negative", -1, 0}),
                         [](const auto& info) { return info.param.name; });

// Frame numbers index the tables with no bound: a read that would leave the
// module image leaves its sprite out (with a position it would have
// stored), and the rest of the figure is drawn.
TEST_F(Assembly3Test, SpritesWhoseTableReadLeavesTheImageAreLeftOut) {
  SetWorkWord(Record(7), 0x40000000);                  // the record-7 part
  SetWorkWord(Record(19), -1);                         // lower part d, left
  SetWorkWord(Record(6, 64), 2);                       // side pair B, right
  SetWorkWord(Record(6), 0x7FFFFFFF);
  SetWorkWord(Record(6, 12), 0x5A5A);
  SetWorkWord(Record(1), static_cast<int32_t>(0x80000000));  // side pair A1, left
  RunBase();
  std::vector<uint32_t> expected = FigureIds(2);
  const auto drop = [&](size_t at) { expected.erase(expected.begin() + static_cast<long>(at)); };
  drop(20);  // lower part d, left (twice)
  drop(20);
  drop(8);   // the record-7 part
  drop(7);   // side pair B, right
  drop(2);   // side pair A1, left
  EXPECT_EQ(Ids(), expected);
  EXPECT_EQ(WorkWord(Record(6, 12)), 0x5A5A);
}

TEST_F(Assembly3Test, SpritesNotDrawnAreNotDressedButPositionsAreStored) {
  refused_ids_ = {17902, 17693, 17836, 17695};
  SetWorkWord(kType3BaseColour, 0x00112233);
  SetWorkWord(132, 10 * Px(1));
  RunBase();
  EXPECT_EQ(Flagged(), 0u);
  EXPECT_EQ(WorkWord(Record(0, 16)), Px(201));
  EXPECT_EQ(WorkWord(Record(12, 12)), Px(107));
}

class Assembly3BuildTest : public Assembly3Test,
                           public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  Assembly3BuildTest() : Assembly3Test(*GetParam()) {}
};

// Every id of the figure is the library's own.
TEST_P(Assembly3BuildTest, DrawsTheLibrarysSprites) {
  RunOverlay();
  EXPECT_EQ(Ids(), FigureIds(1, static_cast<uint32_t>(LibrarySpriteShift(*GetParam()))));
}

INSTANTIATE_TEST_SUITE_P(Builds, Assembly3BuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
