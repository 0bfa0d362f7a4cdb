/*
 * Runs a direction-folding routine and a many-part draw task, then compares their output with
 * values worked out by hand. The task fixture fills an owner record and its work area by byte
 * offset. A test changes a few words, runs the task as the base or the overlay instance, and reads
 * the recorded draws or the positions written back into the work area. BodyOrder supplies the
 * expected sprite order for both instances. The creator tests reuse that work area and add a task
 * manager, which must exist before tasks are created in it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/part_draw_fixture.h"

namespace orvane::module {
namespace {

// Must equal the sum of the two words the fixture constructor pokes at owner_ + 168 and owner_ +
// 184, here 100 + 5.
constexpr int32_t kLayer = 105;  // the owner's draw order plus its offset

// An angle and the three outputs expected for it. A turn is 512 units, cut into 64 steps of 8
// centred on their direction: step = ((angle + 4) >> 3) & 63. Steps past 32 fold back to 64 - step
// with mirror 1 and sign -1. Angle 260 gives 264 >> 3 = 33, so direction 31, mirrored.
struct FoldCase {
  int32_t angle;
  uint32_t direction, mirror;
  int32_t sign;
};

class FoldDirectionTest : public PartDrawTest, public ::testing::WithParamInterface<FoldCase> {};

TEST_P(FoldDirectionTest, FoldsAtBothAddresses) {
  const FoldCase& p = GetParam();
  for (CodeSymbol fold : {sym::FoldDirection64, sym::FoldDirection64Twin}) {
    // The filler differs from every expected value, so an output the routine fails to write makes
    // the test fail.
    const uint32_t out = Words({0xAAAA, 0xAAAA, 0xAAAA});
    Call(fold, p.angle, out, out + 4, out + 8);
    EXPECT_EQ(Peek<uint32_t>(out), p.direction);
    EXPECT_EQ(Peek<uint32_t>(out + 4), p.mirror);
    EXPECT_EQ(Peek<int32_t>(out + 8), p.sign);
  }
}

// The values sit on step edges: 3 and 4 part directions 0 and 1, while 259 and 260 part the
// unmirrored 32 from the mirrored 31. Negative and large angles wrap: -5 becomes step 63, hence
// direction 1 mirrored, and 0x7FFFFFFF lies one unit short of a whole turn, hence direction 0.
INSTANTIATE_TEST_SUITE_P(Angles, FoldDirectionTest,
                         ::testing::Values(FoldCase{0, 0, 0, 1}, FoldCase{3, 0, 0, 1},
                                           FoldCase{4, 1, 0, 1}, FoldCase{252, 32, 0, 1},
                                           FoldCase{259, 32, 0, 1}, FoldCase{260, 31, 1, -1},
                                           FoldCase{267, 31, 1, -1}, FoldCase{500, 1, 1, -1},
                                           FoldCase{508, 0, 0, 1}, FoldCase{-4, 0, 0, 1},
                                           FoldCase{-5, 1, 1, -1}, FoldCase{0x7FFFFFFF, 0, 0, 1},
                                           FoldCase{516, 1, 0, 1}));

// An owner with draw task 1a-1's work area: every part shown at angle 0 on
// depth 0 and at (16 k, 200) pixels, the limbs attached, both appendages
// one point long; glow kind k's still sprite 3000 + k, animated 4000 + 100 k.
class Type1a1DrawTaskTest : public PartDrawTest {
 protected:
  Type1a1DrawTaskTest() {
    owner_ = Addr(sym::ObjectTable);
    work_ = Alloc(15768);
    Poke<uint32_t>(owner_ + 2304, work_);
    Poke<int32_t>(owner_ + 168, 100);
    Poke<int32_t>(owner_ + 184, 5);
    // Positions are fixed point with 16 fraction bits. The distinct x values let a test tell from
    // a position which part it came from; part 7, for example, lies at pixel 112.
    for (uint32_t k = 0; k < 21; ++k) {
      Poke<int32_t>(Part(k), static_cast<int32_t>(16 * k) * kPixel);
      Poke<int32_t>(Part(k) + 4, 200 * kPixel);
    }
    for (uint32_t i = 0; i < 4; ++i) Poke<uint32_t>(Limb(i) + 56, 1);
    for (uint32_t index = 0; index < 2; ++index) Poke<int32_t>(work_ + 1136 * index + 232, 1);
    for (uint32_t k = 0; k < 3; ++k) {
      // Each kind takes two words, the animated sprite's first id and then the still sprite,
      // though the still one is drawn first.
      SetWord(sym::Type1a1GlowSprites, 4000 + 100 * k, 2 * k);
      SetWord(sym::Type1a1GlowSprites, 3000 + k, 2 * k + 1);
    }
    SetWord(sym::StageFrameCounter, 1);
  }
  // A part record is 20 bytes: x, y, angle at +8, depth at +12 and a word at +16 that hides the
  // part when nonzero.
  uint32_t Part(uint32_t k) { return work_ + 9628 + 20 * k; }
  // A limb record is 84 bytes. It begins with the drawn x and y, and the word at +56 is nonzero
  // while the limb is attached to part 4.
  uint32_t Limb(uint32_t i) { return work_ + 10312 + 84 * i; }
  // Tables lie 72 bytes apart and hold a signed x and y byte per direction, so directions 0 to 32
  // fill the first 66 bytes.
  void SetDirectionOffset(uint32_t table, uint32_t direction, int8_t dx, int8_t dy) {
    const uint32_t at = Addr(sym::Type1a1DirectionOffsets) + 72 * table + 2 * direction;
    Poke<int8_t>(at, dx);
    Poke<int8_t>(at + 1, dy);
  }
  void SetOffsetWords(uint32_t pair, int32_t x, int32_t y) {
    SetWord(sym::Type1a1OffsetWords, static_cast<uint32_t>(x), 2 * pair);
    SetWord(sym::Type1a1OffsetWords, static_cast<uint32_t>(y), 2 * pair + 1);
  }
  // The parameter block holds two addresses, of the colour word and of the fade word. A zero fade
  // address selects the base instance, with shadows and glows.
  uint32_t RunBase() { return Run(Words({work_ + 14848, 0})); }
  uint32_t RunOverlay() { return Run(Words({work_ + 15596, work_ + 15592})); }
  uint32_t Run(uint32_t parameters) {
    return Call<uint32_t>(sym::Type1a1DrawTask, owner_, 0u, 0u, parameters);
  }
  std::vector<uint32_t> Ids() const {
    std::vector<uint32_t> ids;
    for (const Drawn& d : drawn_) ids.push_back(d.id);
    return ids;
  }
  std::vector<int32_t> DrawnAt(uint32_t offset) {
    return {Peek<int32_t>(work_ + offset), Peek<int32_t>(work_ + offset + 4)};
  }
  // The draws with one id, in order.
  std::vector<Drawn> DrawsOf(uint32_t id) const {
    std::vector<Drawn> out;
    for (const Drawn& d : drawn_) {
      if (d.id == id) out.push_back(d);
    }
    return out;
  }

  uint32_t owner_ = 0, work_ = 0;
};

// Parts from the tip to the core, limbs in slot order 0, 2, 1, 3, the core
// with the appendages between its sprites.
std::vector<uint32_t> BodyOrder(bool base) {
  std::vector<uint32_t> ids;
  uint32_t glows = 0;
  const auto glow = [&](uint32_t kind) {
    if (!base) return;
    ids.push_back(3000 + kind);
    // The animated frame follows a count shared by all kinds and wraps after 16, so the twentieth
    // glow, index 19, of kind 0 is 4003.
    ids.push_back(4000 + 100 * kind + (glows++ & 15));
  };
  // One ground mark for each of the 21 parts comes before any body sprite.
  if (base) ids.insert(ids.end(), 21, 15804);
  ids.push_back(20589);
  glow(1);
  if (base) ids.insert(ids.end(), {20589, 15802});
  for (int k = 19; k >= 13; --k) {
    ids.push_back(20556);
    glow(0);
  }
  for (int k = 12; k >= 5; --k) {
    ids.push_back(20523);
    glow(1);
    // These eight parts each add a side mark with the same id as the ground marks, so a full base
    // run holds 29 draws of 15804.
    if (base) ids.push_back(15804);
  }
  ids.push_back(20291);
  glow(2);
  ids.insert(ids.end(), {20225, 20324, 20225, 20324});
  for (int k = 3; k >= 1; --k) {
    ids.push_back(20523);
    glow(0);
  }
  ids.push_back(20456);
  if (base) ids.insert(ids.end(), {20456, 15802});
  ids.insert(ids.end(), {20506, 20506, 20423, 20390});
  return ids;
}

TEST_F(Type1a1DrawTaskTest, BaseInstanceDrawsShadowsAndGlowsInOrder) {
  // A stale count shows that the task restarts the glow counter. The 20 expected later is 1 for
  // the tip, 7 and 8 for the two long runs, 1 for part 4 and 3 for parts 3 to 1.
  Poke<uint32_t>(work_ + 2424, 77);
  EXPECT_EQ(RunBase(), 1u);
  EXPECT_EQ(Ids(), BodyOrder(true));
  EXPECT_EQ(Peek<uint32_t>(work_ + 2424), 20u);
}

TEST_F(Type1a1DrawTaskTest, OverlayInstanceDrawsOnlyTheBodyInItsColourAndFade) {
  Poke<uint32_t>(work_ + 15596, 0x00FFEEDD);
  Poke<uint32_t>(work_ + 15592, 0x7F);
  EXPECT_EQ(RunOverlay(), 1u);
  EXPECT_EQ(Ids(), BodyOrder(false));
  for (const Drawn& d : drawn_) {
    // The fade value 0x7F shows up in bits 8 to 15 of the header. Bit 26 is masked out because it
    // carries the mirroring.
    EXPECT_EQ(Colour(d), 0x00FFEEDDu) << d.id;
    // Mirrored or not.
    EXPECT_EQ(Header(d) & ~0x04000000u, kMadeHeader | 0x02217F00u) << d.id;
  }
  EXPECT_EQ(Flagged(), drawn_.size());
  EXPECT_EQ(Peek<uint32_t>(work_ + 2424), 0u);
  EXPECT_TRUE(spawned_.empty());
}

TEST_F(Type1a1DrawTaskTest, ShadowsSitThreeQuartersOfTheWayFromTheMiddle) {
  struct Row {
    uint32_t part;
    int32_t x;
    int32_t shadow_x;
  };
  // The shadow's x is 160 + (x - 160) * 3 / 4: pixel 0 gives 160 - 120 = 40, and -100 gives 160 -
  // 195 = -35.
  const Row rows[] = {{0, 0, 40}, {1, 160, 160}, {2, 320, 280}, {3, -100, -35}};
  // Hiding the rest, parts 5 to 12 above all, keeps their ground and side marks out of the list,
  // leaving four marks in part order.
  for (uint32_t k = 0; k < 21; ++k) Poke<uint32_t>(Part(k) + 16, 1);
  for (const Row& row : rows) {
    Poke<int32_t>(Part(row.part), row.x * kPixel);
    Poke<uint32_t>(Part(row.part) + 16, 0);
  }
  RunBase();
  const std::vector<Drawn> marks = DrawsOf(15804);
  ASSERT_EQ(marks.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(marks[i].x, rows[i].shadow_x * kPixel);
    EXPECT_EQ(marks[i].y, 120 * kPixel);
    EXPECT_EQ(marks[i].layer, kLayer - 20);
    EXPECT_EQ(Header(marks[i]), kMadeHeader | 0x02060000);
    EXPECT_EQ(Colour(marks[i]), 0x00808080u);
  }
}

TEST_F(Type1a1DrawTaskTest, PartsMoveByTheirDirectionsOffsetAndMirrorPastAHalfTurn) {
  // Part 7 at angle 260: direction 31 mirrored, its x offset negated.
  Poke<int32_t>(Part(7) + 8, 260);
  Poke<int32_t>(Part(7) + 12, 3);
  SetDirectionOffset(8, 31, 5, -3);
  // A tenth of this word is added to part 7's y: 0x140000 / 10 is 0x20000, or 2 pixels.
  Poke<int32_t>(work_ + 2464 + 288 * 11, 0x140000);
  const uint32_t fade = Words({0x40});
  Run(Words({0, fade}));
  const std::vector<int32_t> at = {(112 - 5) * kPixel, (200 - 3 + 2) * kPixel};
  EXPECT_EQ(DrawnAt(14732 + 8 * 3), at);
  const std::vector<Drawn> part = DrawsOf(20523 + 31);
  ASSERT_EQ(part.size(), 1u);
  EXPECT_EQ((std::vector<int32_t>{part[0].x, part[0].y}), at);
  // Depth is subtracted from the layer, so the part's depth of 3 lowers it by 3.
  EXPECT_EQ(part[0].layer, kLayer - 3 + 2);
  EXPECT_EQ(Header(part[0]), kMadeHeader | 0x02214000 | 0x04000000);
}

TEST_F(Type1a1DrawTaskTest, HiddenPartsKeepTheirPositionsButAreNotDrawn) {
  SetDirectionOffset(9, 0, 1, 2);
  Poke<uint32_t>(Part(15) + 16, 1);
  RunBase();
  EXPECT_EQ(DrawnAt(14884 + 8 * 2), (std::vector<int32_t>{(240 + 1) * kPixel, (200 + 2) * kPixel}));
  EXPECT_EQ(DrawsOf(20556).size(), 6u);
  // Part 15 loses its ground mark, leaving 20. It has no side mark, so the eight of parts 5 to 12
  // remain.
  EXPECT_EQ(DrawsOf(15804).size(), 20u + 8u);
  EXPECT_EQ(Peek<uint32_t>(work_ + 2424), 19u);
}

TEST_F(Type1a1DrawTaskTest, LimbsHangOnPartFourAndFlipPastAHalfTurn) {
  // Part 4 at angle 264: slot 0 takes direction 1 flipped, slot 1 direction 31.
  Poke<int32_t>(Part(4) + 8, 264);
  SetDirectionOffset(1, 1, 2, 3);
  SetDirectionOffset(1, 31, 4, 5);
  SetOffsetWords(1, 10, 20);
  // A tenth of this is 0xA000, the v added to both limbs' y below.
  Poke<int32_t>(work_ + 3664, 0x64000);
  RunOverlay();
  const int32_t x4 = 64 * kPixel, y4 = 200 * kPixel, v = 0xA000;
  // Slot 0 is flipped both ways, so both offsets are negated: x by 10 + 2, y by 20 + 3, with 16
  // more pixels up. Slot 1 is mirrored in x alone: x moves by -(10 + 4), y by 20 + 5.
  EXPECT_EQ(DrawnAt(10312),
            (std::vector<int32_t>{x4 - 12 * kPixel, y4 - 23 * kPixel + v - 16 * kPixel}));
  EXPECT_EQ(DrawnAt(15020), DrawnAt(10312));
  EXPECT_EQ(DrawnAt(10312 + 84), (std::vector<int32_t>{x4 - 14 * kPixel, y4 + 25 * kPixel + v}));
  EXPECT_EQ(DrawnAt(15020 + 144), DrawnAt(10312 + 84));
  const std::vector<Drawn> slot0 = DrawsOf(20225 + 1);
  ASSERT_EQ(slot0.size(), 1u);
  // Bit 26 mirrors left to right and bit 27 top to bottom, so 3 means both.
  EXPECT_EQ(Header(slot0[0]) >> 26 & 3, 3u);
  EXPECT_EQ(slot0[0].layer, kLayer + 2 - 2);
  const std::vector<Drawn> slot1 = DrawsOf(20225 + 31);
  ASSERT_EQ(slot1.size(), 1u);
  EXPECT_EQ(Header(slot1[0]) >> 26 & 3, 1u);
}

TEST_F(Type1a1DrawTaskTest, LooseLimbsStayWhenPartFourHides) {
  Poke<uint32_t>(Part(4) + 16, 1);
  Poke<uint32_t>(Limb(1) + 56, 0);
  Poke<uint32_t>(Limb(3) + 56, 0);
  SetWord(sym::StageFrameCounter, 8);
  RunBase();
  // Attached slots 0 and 2 go with part 4; loose slot 1 and the upper loose
  // slot 3 are drawn, the upper one with a particle glow and a blob.
  EXPECT_TRUE(DrawsOf(20225).empty());
  EXPECT_TRUE(DrawsOf(20324).empty());
  // Loose limbs use their own sprite sets, 33 ids above the attached ones, one id for each
  // direction from 0 to 32.
  ASSERT_EQ(DrawsOf(20258).size(), 1u);
  ASSERT_EQ(DrawsOf(20357).size(), 1u);
  EXPECT_EQ(DrawsOf(20258)[0].layer, kLayer + 2 - 2);
  EXPECT_EQ(DrawsOf(20357)[0].layer, kLayer + 2 + 2);
  EXPECT_EQ(spawned_.size(), 1u);
  // The tip and the core account for two of these in a base run; the third is the upper loose
  // limb's blob.
  EXPECT_EQ(DrawsOf(15802).size(), 3u);
  // Hiding part 4 takes one glow away and the upper loose limb adds one, so the count is again 20.
  EXPECT_EQ(Peek<uint32_t>(work_ + 2424), 20u);
}

TEST_F(Type1a1DrawTaskTest, HiddenCoreWritesItsPositionAndStops) {
  SetDirectionOffset(7, 0, 3, 4);
  SetOffsetWords(6, 1, 1);
  Poke<uint32_t>(Part(0) + 16, 1);
  Poke<int32_t>(work_ + 2464, 0x50000);
  RunBase();
  // Unmirrored, the base point is 4 pixels right and 4 up. With the offsets 3 + 1 and 4 + 1, x is
  // 8; y also gains 0x8000, a tenth of the 0x50000 poked above.
  EXPECT_EQ(DrawnAt(14588),
            (std::vector<int32_t>{(0 + 4 + 4) * kPixel,
                                  200 * kPixel + 0x8000 - 4 * kPixel + 5 * kPixel}));
  // The last draw is part 1's animated glow, so neither the core, the appendages nor the sprites
  // after them were drawn.
  EXPECT_EQ(Ids().back(), 4000u + (19u & 15));
  EXPECT_TRUE(DrawsOf(20456).empty());
  EXPECT_TRUE(Directions().empty());
}

TEST_F(Type1a1DrawTaskTest, TheCoreAndItsTwoSpritesTakeTheirOwnOffsetsWhenMirrored) {
  // Core at angle 260: direction 31, mirrored, every x offset negated; the
  // base point is 4 pixels to the left and 4 up.
  Poke<int32_t>(Part(0) + 8, 260);
  SetDirectionOffset(7, 31, 3, 4);
  SetOffsetWords(6, 1, 2);
  SetDirectionOffset(6, 31, 5, 6);
  SetOffsetWords(5, 7, 8);
  SetDirectionOffset(5, 31, 9, 10);
  SetOffsetWords(4, 11, 12);
  RunOverlay();
  struct Row {
    uint32_t id;
    int32_t x, y;  // pixels
    int32_t layer;
  };
  // Each x is -4 minus its two offsets and each y is 196 plus its two. For the second sprite, -4 -
  // 5 - 7 = -16 and 196 + 6 + 8 = 210.
  const Row rows[] = {{20456 + 31, -8, 202, kLayer + 2},
                      {20423 + 31, -16, 210, kLayer + 2},
                      {20390 + 31, -24, 218, kLayer + 4}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    const std::vector<Drawn> d = DrawsOf(row.id);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ((std::vector<int32_t>{d[0].x, d[0].y}), (std::vector<int32_t>{row.x * kPixel, row.y * kPixel}));
    EXPECT_EQ(d[0].layer, row.layer);
    EXPECT_EQ(Header(d[0]) & 0x04000000u, 0x04000000u);
  }
  EXPECT_EQ(DrawnAt(14588), (std::vector<int32_t>{-8 * kPixel, 202 * kPixel}));
}

TEST_F(Type1a1DrawTaskTest, SegmentSideMarksLieOffTheirPartsOnTheGround) {
  // Only part 7 shown, at angle 64: the mark's direction is 192.
  for (uint32_t k = 0; k < 21; ++k) Poke<uint32_t>(Part(k) + 16, k == 7 ? 0 : 1);
  Poke<int32_t>(Part(7) + 8, 64);
  // The mark lies a quarter turn, 128 units, past the part's angle. Entry 192 serves x and entry
  // 320, another quarter turn on, serves y.
  SetWord(sym::SineTable512, 2896, 192);
  SetWord(sym::SineTable512, static_cast<uint32_t>(-2896), 320);
  RunBase();
  const std::vector<Drawn> marks = DrawsOf(15804);
  ASSERT_EQ(marks.size(), 2u);  // the ground mark, then the side mark
  // x: 112 pixels + 2896 << 6 is pixel 114, whose shadow is at 126; y: 200
  // pixels + (-2896 - 0x14000) << 6.
  EXPECT_EQ(marks[1].x, 126 * kPixel);
  EXPECT_EQ(marks[1].y, 200 * kPixel - 5428224);
  EXPECT_EQ(marks[1].layer, kLayer - 20);
  EXPECT_EQ(Header(marks[1]), kMadeHeader | 0x02060000);
  EXPECT_EQ(Colour(marks[1]), 0x00808080u);
}

TEST_F(Type1a1DrawTaskTest, AppendagesGoAboveTheCoreBySide) {
  struct Row {
    int32_t angle;
    uint32_t core_sprite;
    int32_t curve0, curve1;  // layers above the core's
  };
  // Below 256 the first appendage lies above the core, beyond 256 the second, and at exactly 256
  // both. The comparison uses the angle unwrapped: -1 counts as below 256, although it points the
  // same way as 511.
  const Row rows[] = {
      {255, 20488, 1, 0}, {256, 20488, 1, 1}, {257, 20488, 0, 1}, {-1, 20456, 1, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.angle);
    // Draws pile up from run to run, so without this the count of two segments would fail on the
    // second row.
    drawn_.clear();
    Poke<int32_t>(Part(0) + 8, row.angle);
    RunOverlay();
    const std::vector<Drawn> segments = DrawsOf(20506);
    ASSERT_EQ(segments.size(), 2u);
    const int32_t core = DrawsOf(row.core_sprite).at(0).layer;
    EXPECT_EQ(segments[0].layer, core + row.curve0);
    EXPECT_EQ(segments[1].layer, core + row.curve1);
  }
}

// The creators make the two instances in the owner's task manager.
class Type1a1CreatorTest : public Type1a1DrawTaskTest {
 protected:
  Type1a1CreatorTest() { manager_ = Call<uint32_t>(sym::InitTaskManager, owner_, 0u); }
  // The priority task with a handle.
  uint32_t Task(uint32_t handle) {
    // Tasks form a linked list: the manager holds the head at +8840, each task's first word is the
    // next address, and zero ends the list.
    for (uint32_t at = Peek<uint32_t>(manager_ + 8840); at != 0; at = Peek<uint32_t>(at)) {
      if (Peek<uint16_t>(at + 92) == handle) return at;
    }
    return 0;
  }
  uint32_t manager_ = 0;
};

TEST_F(Type1a1CreatorTest, InstancesRunTheTaskWithTheirColourAndFadeWords) {
  struct Row {
    const char* what;
    CodeSymbol creator;
    DataSymbol handle_word;
    uint32_t colour, fade;  // offsets in the work area, 0 for none
  };
  const Row rows[] = {
      {"overlay", sym::CreateType1a1OverlayTask, sym::Type1a1OverlayTaskHandle, 15596, 15592},
      {"base", sym::CreateType1a1BaseTask, sym::Type1a1BaseTaskHandle, 14848, 0},
  };
  Poke<uint32_t>(work_ + 15592, 0x12);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const uint32_t handle = Call<uint32_t>(row.creator, manager_, work_);
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(WordAt(row.handle_word), handle);
    const uint32_t task = Task(handle);
    ASSERT_NE(task, 0u);
    EXPECT_EQ(Peek<uint32_t>(task + 8), Addr(sym::Type1a1DrawTask));
    EXPECT_EQ(Peek<uint16_t>(task + 94), 30u);
    EXPECT_EQ(Peek<uint32_t>(task + 12), work_ + row.colour);
    EXPECT_EQ(Peek<uint32_t>(task + 16), row.fade ? work_ + row.fade : 0u);
    // The parameter block at task + 12 spans 80 bytes; past the two addresses it must be zero.
    for (uint32_t offset = 8; offset < 80; offset += 4)
      EXPECT_EQ(Peek<uint32_t>(task + 12 + offset), 0u);
  }
  // The overlay starts white; its fade word is left to its owner.
  EXPECT_EQ(Peek<uint32_t>(work_ + 15596), 0x00FFFFFFu);
  EXPECT_EQ(Peek<uint32_t>(work_ + 15592), 0x12u);
}

TEST_F(Type1a1CreatorTest, FullPriorityListLeavesTheHandleWordZero) {
  // Thirty tasks fill the priority list, so both creators below fail and return 0.
  for (int i = 0; i < 30; ++i) Call<uint32_t>(sym::CreatePriorityTask, manager_, 1u, 0x1000u, 0u);
  // Nonzero starting values prove that a failed creation writes zero instead of leaving an old
  // handle behind.
  SetWord(sym::Type1a1BaseTaskHandle, 99);
  SetWord(sym::Type1a1OverlayTaskHandle, 98);
  EXPECT_EQ(Call<uint32_t>(sym::CreateType1a1BaseTask, manager_, work_), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::CreateType1a1OverlayTask, manager_, work_), 0u);
  EXPECT_EQ(WordAt(sym::Type1a1BaseTaskHandle), 0u);
  EXPECT_EQ(WordAt(sym::Type1a1OverlayTaskHandle), 0u);
}

TEST_F(Type1a1CreatorTest, InstancesDrawWhilePausedAndHandlesClear) {
  Call<uint32_t>(sym::CreateType1a1BaseTask, manager_, work_);
  Call<uint32_t>(sym::CreateType1a1OverlayTask, manager_, work_);
  SetWord(sym::ModulePauseWord, 1);
  Call(sym::RunTasks, owner_, manager_);
  // With the pause word set, both instances still draw in full: 102 sprites for the base and 29
  // for the overlay.
  EXPECT_EQ(drawn_.size(), BodyOrder(true).size() + BodyOrder(false).size());
  Call(sym::Type1a1ClearHandles);
  EXPECT_EQ(WordAt(sym::Type1a1BaseTaskHandle), 0u);
  EXPECT_EQ(WordAt(sym::Type1a1OverlayTaskHandle), 0u);
}

}  // namespace
}  // namespace orvane::module
