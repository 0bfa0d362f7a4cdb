/*
 * Builds a fake owner and work record in test memory, runs the draw task or the curve routine on
 * it, and compares the recorded sprites with literal ids, positions, layers, colours and header
 * words. A test first pokes part states, motion words or offset tables, then draws, then reads two
 * kinds of result: the sprites captured in drawn_ and the points the code wrote back into the work
 * record. The work record and the frame tallies live on between draws within one test, so loops
 * reset what they depend on before drawing again. The place tests run one seeded scene per table
 * row. A last fixture repeats a small part of this on another build, capturing the sprite calls
 * itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/enemies/type_1a10.h"
#include "generated/module/math/bezier_point.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/tests/part_draw_fixture.h"

namespace orvane::module {
namespace {

// One pixel in 16.16 fixed point, the unit of the positions and motion words here. Hex literals in
// the expectations use the same scale: 0x240000 is 36 pixels, 0xA000 is 0.625 of a pixel.
constexpr int32_t kPx = 0x10000;
// The owner's point: its x word is 100 pixels, so the task draws from
// X = 102 pixels; Y = 50 pixels. Its layer base is 40 + 3.
constexpr int32_t kX = 102 * kPx, kY = 50 * kPx;
// Most expected layers are written relative to this base. The literal 95 is not: attachment modes
// 5 to 7 use that layer whatever the owner's base is.
constexpr int32_t kL = 43;

// The sprites of the default pose (every part in state 0, frame 0, none
// hidden, attachment look 0) in the order the base instance draws them.
const std::vector<uint32_t> kPoseOrder = {
    13570, 13570,                                     // shadow
    39102,                                            // body
    39145, 39161,                                     // parts 3, 4
    39045, 39044, 38986, 39027, 39003,                // part 5
    39046, 39070,                                     // part 6's two sprites
    38923, 38949,                                     // parts 8, 9 above
    39118, 38965, 39116, 39117, 39114, 39115, 38922,  // parts 0, 10 to 14, 8
    39094,                                            // part 7 in state 0
    39144, 39143, 39119, 39131,                       // parts 19, 20
    38968, 39236, 39204, 38969, 39237, 39220,         // parts 15, 16
    38966, 38967, 38925, 38937, 38924,                // parts 17, 18, 21 to 23
    39298,                                            // the attachment
};

// googletest builds a new fixture object per test, so values poked by one test body are set up
// afresh for the next, while a loop inside one test body sees what its earlier rounds left behind.
class Type1a11DrawTest : public PartDrawTest {
 protected:
  // The draw task gets only the owner's address and finds the work record through the pointer at
  // owner + 2304, so that link must be in place before Draw. The overlay colour and fade differ
  // from the part colour so that a test can tell which instance coloured a sprite.
  Type1a11DrawTest() {
    owner_ = Alloc(kObjectRecordSize);
    work_ = Alloc(Type1a10WorkSize());
    Poke<uint32_t>(owner_ + 2304, work_);
    Poke<int32_t>(owner_ + 168, 40);
    Poke<int32_t>(owner_ + 184, 3);
    game_block_ = Alloc(2048);
    SetWord(sym::GameBlockPointer, game_block_);
    W()->x = 100 * kPx;
    W()->y = kY;
    W()->part.colour = 0x00808080;
    W()->overlay_colour = 0x00FFFFFF;
    W()->overlay_fade = 0x40;
    // The parameter pair selects the instance. The base pair ends in 0, while the overlay pair
    // carries two addresses inside the work record.
    base_params_ = Words({work_ + 9856, 0});
    overlay_params_ = Words({work_ + 9884, work_ + 9880});
    SetWord(sym::StageFrameCounter, 1);  // no sparks
    // The lambda reads aim_ when the routine is called, so a test can change the aim between two
    // draws without registering the routine again.
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer,
                    [this](PPCContext& c, uint8_t*) { c.r3 = aim_; });
  }

  gp<Type1a10Work> W() { return gp<Type1a10Work>(work_); }
  // Emptying drawn_ first means indexes and counts refer to this draw alone. The flagged-sprite
  // tally is not reset here, so a test that checks Flagged() after repeated draws must zero it
  // itself.
  void Draw(bool overlay = false) {
    drawn_.clear();
    Call<uint32_t>(sym::Type1a11DrawTask, owner_, 0u, 1u, overlay ? overlay_params_ : base_params_);
  }
  // Calls the curve routine directly, without the task's other sprites around it. The second
  // argument is the layer: the head is expected on 45. The head is recorded first and the segments
  // after it.
  void DrawCurve() {
    drawn_.clear();
    Call(sym::Type1a11DrawCurve, work_, 45u);
  }
  std::vector<uint32_t> Ids() const {
    std::vector<uint32_t> ids;
    for (const Drawn& d : drawn_) ids.push_back(d.id);
    return ids;
  }
  // Keeps the drawing order, so [0] is the first copy drawn and back() the last. The trail and
  // shadow tests depend on that.
  std::vector<Drawn> Of(uint32_t id) const {
    std::vector<Drawn> found;
    for (const Drawn& d : drawn_) {
      if (d.id == id) found.push_back(d);
    }
    return found;
  }
  size_t Count(uint32_t id) const { return Of(id).size(); }
  // Writes a part's fixed offset as two 32-bit words in whole pixels, not fixed point. `offset` is
  // in bytes from the start of the table.
  void SetOffset(uint32_t offset, int32_t x, int32_t y) {
    Poke<int32_t>(Addr(sym::Type1a11PartOffsets) + offset, x);
    Poke<int32_t>(Addr(sym::Type1a11PartOffsets) + offset + 4, y);
  }
  // Frame offsets are pairs of signed bytes, two bytes per frame. Frame 2 at 0x314 is therefore
  // the pair at 0x318 and 0x319.
  void SetFrameOffset(uint32_t offset, int32_t frame, int8_t dx, int8_t dy) {
    Poke<int8_t>(Addr(sym::Type1a11PartOffsets) + offset + 2 * frame, dx);
    Poke<int8_t>(Addr(sym::Type1a11PartOffsets) + offset + 2 * frame + 1, dy);
  }
  // With the same value in all 512 entries, a swung position depends on the length of the arm and
  // not on which entry the angle picks, so the expected shifts are simple shifts of that value.
  void FillSine(int32_t value) {
    for (uint32_t i = 0; i < 512; ++i) Poke<int32_t>(Addr(sym::SineTable512) + 4 * i, value);
  }
  int32_t WorkWord(uint32_t offset) { return Peek<int32_t>(work_ + offset); }
  // Every part offset word its own small number of pixels (the word at
  // table offset a is a / 4 + 1), every motion word its own value (the word
  // at work offset n is n * 256).
  void SeedOffsetsAndMotion() {
    // Distinct values make a part that reads a neighbour's offset land in a visibly wrong place.
    // The loop stops at 0x160, below the frame byte pairs the tests use from 0x28C on, so those do
    // not enter the expected sums.
    for (uint32_t a = 0; a < 0x160; a += 4)
      Poke<int32_t>(Addr(sym::Type1a11PartOffsets) + a, a / 4 + 1);
    // Ends below 6964, the first of the published point words, so a point read back after the draw
    // was not put there by this seeding.
    for (uint32_t n = 312; n < 6952; n += 4)
      Poke<int32_t>(work_ + n, static_cast<int32_t>(n) * 0x100);
  }
  // Sprite 394 is the glow. It is counted apart from the pose sprites because one part can light
  // several of them.
  size_t Glows() const {
    return std::count_if(drawn_.begin(), drawn_.end(), [](const Drawn& d) { return d.id == 394; });
  }

  uint32_t owner_ = 0, work_ = 0, game_block_ = 0;
  uint32_t base_params_ = 0, overlay_params_ = 0;
  uint32_t aim_ = 256;
};

// ---- The task's order and its two instances ----------------------------

TEST_F(Type1a11DrawTest, BaseInstanceDrawsThePoseInItsOrder) {
  // The constructor's state is the default pose, so nothing needs to be set before this draw.
  Draw();
  EXPECT_EQ(Ids(), kPoseOrder);
  // These fourteen entries follow kPoseOrder: two shadow halves, nine sprites from the body to
  // part 6's first, then part 6's second and parts 8 and 9. The sprites after them share kL + 5,
  // the attachment included.
  const std::vector<int32_t> layers = {kL - 1, kL - 1, kL + 2, kL + 2, kL + 2, kL + 2, kL + 2,
                                       kL + 2, kL + 2, kL + 2, kL + 2, kL + 3, kL + 3, kL + 3};
  for (size_t i = 0; i < layers.size(); ++i) EXPECT_EQ(drawn_[i].layer, layers[i]) << drawn_[i].id;
  for (size_t i = layers.size(); i < drawn_.size(); ++i)
    EXPECT_EQ(drawn_[i].layer, kL + 5) << drawn_[i].id;
  // Only the shadow's halves carry a mode pattern.
  EXPECT_EQ(Flagged(), 2u);
  for (const Drawn& d : Of(39102)) EXPECT_EQ(Colour(d), 0x00808080u);
}

TEST_F(Type1a11DrawTest, InstancesDifferInShadowAppendageAndMarks) {
  struct Case {
    bool overlay;
    size_t shadows, heads;
  };
  // Part 1 must be in state 1 for the head to be drawn at all, so the overlay's zero shows that
  // the instance leaves it out and not that it was switched off. Counting both end poses keeps the
  // check independent of the way the head faces.
  for (const Case& k : {Case{false, 2, 1}, Case{true, 0, 0}}) {
    W()->parts[1].state = 1;
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    Draw(k.overlay);
    EXPECT_EQ(Count(13570), k.shadows) << k.overlay;
    EXPECT_EQ(Count(39183) + Count(39199), k.heads) << k.overlay;
    if (k.overlay) {
      // Every sprite it draws is marked with its fade level and its colour.
      EXPECT_EQ(Flagged(), drawn_.size());
      // The overlay fade of 0x40 is expected in the second lowest byte of the header, as 0x40 << 8
      // = 0x4000, and the colour is the overlay's, not the part colour 0x00808080.
      for (const Drawn& d : drawn_) {
        EXPECT_EQ(Header(d), 0x11000000u | 0x02210000u | 0x4000u) << d.id;
        EXPECT_EQ(Colour(d), 0x00FFFFFFu) << d.id;
      }
    }
  }
}

TEST_F(Type1a11DrawTest, ShadowTakesThreeQuarterParallaxAndNarrowsWithPart8Hidden) {
  struct Case {
    int32_t scroll;
    int32_t part8_hidden;
    uint32_t id;
    int32_t cx, half;
  };
  // X + 32 pixels of shadow offset is 134 pixels: q = ((134 * 240 - 38400) >> 1) / 160 = -19.
  const Case cases[] = {
      {0, 0, 13570, 141 * kPx, 0x240000},
      {0, 1, 13569, 141 * kPx, 0x200000},
      {kPx, 0, 13570, 142 * kPx - kPx, 0x240000},  // q = -18 less the scroll word
  };
  for (const Case& k : cases) {
    W()->shadow_dx = 0x200000;
    W()->shadow_dy = -0x600000;
    // Hiding part 8 changes both the sprite, 13570 to 13569, and the distance of each half from
    // the centre, 36 pixels to 32.
    W()->parts[8].hidden = k.part8_hidden;
    GameBlock(game_block_).layer_x_offset(0) = k.scroll;
    // Three draws share this test's memory. Without the reset the tally would add up and the check
    // for two flagged sprites would hold for the first case only.
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    Draw();
    const std::vector<Drawn> halves = Of(k.id);
    ASSERT_EQ(halves.size(), 2u) << k.id;
    EXPECT_EQ(halves[0].x, k.cx - k.half);
    EXPECT_EQ(halves[1].x, k.cx + k.half);
    for (const Drawn& d : halves) {
      EXPECT_EQ(d.y, kY - 0x600000);
      EXPECT_EQ(d.layer, kL - 1);
      EXPECT_EQ(Colour(d), 0x00D0D0D0u);
    }
    EXPECT_EQ(Header(halves[0]), 0x11000000u | 0x02060000u);
    EXPECT_EQ(Header(halves[1]), 0x11000000u | 0x06060000u);
    EXPECT_EQ(Flagged(), 2u);
  }
}

// The fixed y offset of -2 and frame 1's y offset of 2 cancel, so what is left in y is the motion
// share alone: 0x64000 / 10 = 0xA000. In x, 3 + 1 gives 4 pixels. Frame 1 also moves the sprite id
// from 39102 to 39103.
TEST_F(Type1a11DrawTest, BodyStandsAtItsOffsetAndFrame) {
  SetOffset(0x000, 3, -2);
  SetFrameOffset(0x28C, 1, 1, 2);
  W()->parts[2].frame = 1;
  W()->motion[13].dy = 0x64000;  // a tenth of it lowers the body
  Draw();
  const std::vector<Drawn> body = Of(39103);
  ASSERT_EQ(body.size(), 1u);
  EXPECT_EQ(body[0].x, kX + 4 * kPx);
  EXPECT_EQ(body[0].y, kY + 0xA000);
}

// ---- The attachment ----------------------------------------------------

TEST_F(Type1a11DrawTest, AttachmentLookFollowsItsMode) {
  struct Case {
    int32_t mode, hide, part7_state;
    uint32_t sprite;
    size_t drawn;  // copies of the sprite
    int32_t layer, dx, dy;
  };
  // Mode 7 counts nine copies, eight of the trail and the sprite itself. Part 7's state moves the
  // attachment to kL + 2 or kL + 6 in mode 0, but mode 7 stays on layer 95. Mode 8 draws nothing.
  const Case cases[] = {
      {0, 0, 0, 39298, 1, kL + 5, 0, 0},
      {1, 0, 0, 39238, 1, kL + 5, 0, 4},
      {2, 0, 0, 39250, 1, kL + 5, 4, 8},
      {3, 0, 0, 39246, 1, kL + 5, 4, 8},
      {4, 0, 0, 39258, 1, kL + 5, 0, 0},
      {5, 0, 0, 39298, 1, 95, 0, 0},
      {6, 0, 0, 39274, 1, 95, 0, 4},
      {7, 0, 0, 39282, 9, 95, -4, 12},
      {7, 1, 0, 39282, 0, 95, 0, 0},
      {8, 0, 0, 39298, 0, 0, 0, 0},
      {0, 0, 1, 39298, 1, kL + 2, 0, 0},
      {0, 0, 2, 39298, 1, kL + 6, 0, 0},
      {7, 0, 2, 39282, 9, 95, -4, 12},
      {0, 1, 0, 39298, 1, kL + 5, 0, 0},  // the hide word is mode 7's
  };
  for (const Case& k : cases) {
    W()->parts[24].state = k.mode;
    W()->parts[24].hidden = k.hide;
    W()->parts[7].state = k.part7_state;
    Draw();
    const std::vector<Drawn> copies = Of(k.sprite);
    ASSERT_EQ(copies.size(), k.drawn) << k.mode << "/" << k.hide << "/" << k.part7_state;
    // The attachment point is checked before the early exit, since it is published even in the
    // cases that draw no sprite, and without the look's own dx and dy.
    EXPECT_EQ(WorkWord(10204), kX) << k.mode;
    EXPECT_EQ(WorkWord(10208), kY) << k.mode;
    if (k.drawn == 0) continue;
    // The last copy is the sprite proper, as the trail copies are drawn before it. In the other
    // modes it is the one copy there is.
    const Drawn& last = copies.back();
    EXPECT_EQ(last.layer, k.layer) << k.mode;
    EXPECT_EQ(last.x, kX + k.dx * kPx) << k.mode;
    EXPECT_EQ(last.y, kY + k.dy * kPx) << k.mode;
  }
}

// Mode 2's look stands at (4, 8). Frame 1 adds the bytes (3, -1) from that mode's own table,
// giving (7, 7), and raises the sprite id from 39250 to 39251.
TEST_F(Type1a11DrawTest, AttachmentFrameTakesItsLooksOffsets) {
  Poke<int8_t>(Addr(sym::BodyOffsetsMode2) + 2, 3);
  Poke<int8_t>(Addr(sym::BodyOffsetsMode2) + 3, -1);
  W()->parts[24].state = 2;
  W()->parts[24].frame = 1;
  Draw();
  const std::vector<Drawn> attachment = Of(39251);
  ASSERT_EQ(attachment.size(), 1u);
  EXPECT_EQ(attachment[0].x, kX + 7 * kPx);
  EXPECT_EQ(attachment[0].y, kY + 7 * kPx);
}

// Part 7 in state 2 follows the attachment to layer 95 in mode 7 and otherwise stands on kL + 6.
// The layer is also written to the motion record's word_40, so the sprite and the stored word must
// agree.
TEST_F(Type1a11DrawTest, Part7InState2TakesTheTrailsLayerOnlyWithTheTrail) {
  for (int32_t mode : {0, 7}) {
    W()->parts[7].state = 2;
    W()->parts[24].state = mode;
    Draw();
    const std::vector<Drawn> part7 = Of(39094);
    ASSERT_EQ(part7.size(), 1u);
    const int32_t layer = mode == 7 ? 95 : kL + 6;
    EXPECT_EQ(part7[0].layer, layer);
    EXPECT_EQ(W()->motion[54].word_40.get(), layer);
  }
}

// Eight copies take every second step of a sixteen-step cycle that starts at the frame counter. A
// step sets both the drop, three pixels each, and the fade, which is why a shifted start wraps
// within one draw.
TEST_F(Type1a11DrawTest, TrailCopiesFadeDownAndCycleWithTheFrameCounter) {
  struct Case {
    uint32_t counter;
    int32_t fade_base;
    int32_t first_k;
  };
  for (const Case& k : {Case{0, 255, 0}, Case{0, 0, 0}, Case{5, 128, 5}}) {
    W()->parts[24].state = 7;
    W()->trail_fade = k.fade_base;
    SetWord(sym::StageFrameCounter, k.counter);
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    Draw();
    const std::vector<Drawn> copies = Of(39282);
    ASSERT_EQ(copies.size(), 9u);
    for (int j = 0; j < 8; ++j) {
      const int32_t kk = (k.first_k + 2 * j) & 15;
      // Each division truncates, so the order matters. For counter 5 and base 128, copy 0 has kk =
      // 5: 10 * 111 / 15 = 74, then 74 * 128 / 255 = 37. Copy 6 has kk = 17 & 15 = 1: 103, then
      // 51.
      const int32_t v = (15 - kk) * 111 / 15 * k.fade_base / 255;
      EXPECT_EQ(copies[j].y, kY + (12 + 3 * kk) * kPx) << j;
      EXPECT_EQ(copies[j].layer, 95);
      EXPECT_EQ(Header(copies[j]), 0x11000000u | 0x02210000u | static_cast<uint32_t>(v) << 8) << j;
      EXPECT_EQ(Colour(copies[j]), 0x00808080u);
    }
    // The sprite itself comes after its copies, unmarked in the base instance.
    EXPECT_EQ(copies[8].y, kY + 12 * kPx);
    EXPECT_EQ(Header(copies[8]), 0x11000000u);
    // Two flagged shadow halves plus the eight trail copies. The sprite itself is not flagged in
    // the base instance.
    EXPECT_EQ(Flagged(), 2u + 8u);
  }
}

// ---- Parts 3 to 7 ------------------------------------------------------

TEST_F(Type1a11DrawTest, LimbStateChoosesSegmentsOrOneSprite) {
  W()->parts[3].state = 2;
  W()->parts[4].state = 1;
  W()->parts[4].frame = 3;
  Draw();
  for (uint32_t id : {39181u, 39179u, 39177u, 39164u}) EXPECT_EQ(Count(id), 1u) << id;
  for (uint32_t id : {39145u, 39182u, 39180u, 39178u}) EXPECT_EQ(Count(id), 0u) << id;
}

TEST_F(Type1a11DrawTest, SwingingTipPicksItsFramesByAngle) {
  struct Case {
    int32_t angle;
    uint32_t hand, tip;
  };
  // q = (a - 190) / 4, k = 32 - q, j = k from q = 10 on, else 22.
  for (const Case& k :
       {Case{190, 38992, 39043}, Case{230, 38992, 39033}, Case{318, 38970, 39011}}) {
    W()->parts[5].state = 2;
    W()->parts[5].angle = k.angle;
    Draw();
    EXPECT_EQ(Count(k.hand), 1u) << k.angle;
    EXPECT_EQ(Count(k.tip), 1u) << k.angle;
  }
}

// Angles 256 and 257 both give q = 16, so the same frames are drawn and a difference in position
// can only come from the correction. With the filled sine it is 16 pixels at the hand and 64 at
// the tip, and it starts at 257.
TEST_F(Type1a11DrawTest, SwingingTipCorrectsPastHalfATurn) {
  FillSine(0x3000);
  struct Result {
    int32_t hand_x, tip_x, anchor_x;
  };
  std::vector<Result> results;
  for (int32_t angle : {256, 257}) {
    W()->parts[5].state = 2;
    W()->parts[5].angle = angle;
    Draw();
    ASSERT_EQ(Count(38986), 1u);  // j = k = 16 at both angles
    ASSERT_EQ(Count(39027), 1u);
    results.push_back({Of(38986)[0].x, Of(39027)[0].x, WorkWord(10188)});
  }
  EXPECT_EQ(results[0].hand_x, kX + (0x3000 << 7));
  EXPECT_EQ(results[1].hand_x - results[0].hand_x, (0x3000 << 8) / 3);
  EXPECT_EQ(results[0].tip_x, kX + (0x3000 << 9));
  EXPECT_EQ(results[1].tip_x - results[0].tip_x, (0x3000 << 10) / 3);
  // The glow point always has the correction.
  for (const Result& r : results) EXPECT_EQ(r.anchor_x, kX + (0x3000 << 9) + (0x3000 << 10) / 3);
}

// Hiding a part drops its sprites but not its published points, which are still written. At angle
// 200, q = 2 gives tip frame 30 and hand frame 22, the two ids that must be missing.
TEST_F(Type1a11DrawTest, HiddenPartsStillPublishTheirPoints) {
  FillSine(0x3000);
  W()->parts[5].state = 2;
  W()->parts[5].angle = 200;
  W()->parts[5].hidden = 1;
  W()->parts[7].hidden = 1;
  W()->parts[8].hidden = 1;
  W()->offset_304 = 0x30000;
  Draw();
  for (uint32_t id : {39045u, 39044u, 38970u + 22u, 39011u + 30u, 39003u, 39094u, 38923u, 38922u}) {
    EXPECT_EQ(Count(id), 0u) << id;
  }
  // Part 5: its forearm point, its tip's glow point and its base.
  EXPECT_EQ(WorkWord(7404), kX);
  EXPECT_EQ(WorkWord(7408), kY);
  EXPECT_EQ(WorkWord(10188), kX + (0x3000 << 9) + (0x3000 << 10) / 3);
  // The glow point's y has the 96-pixel swing less 16 pixels, without the further 64 that x gets.
  EXPECT_EQ(WorkWord(10192), kY + (0x3000 << 9) - 0x100000);
  EXPECT_EQ(WorkWord(10164), kX);
  EXPECT_EQ(WorkWord(10168), kY);
  // Part 7 in state 0: its layer and point.
  EXPECT_EQ(WorkWord(2944), kL + 5);
  EXPECT_EQ(WorkWord(7580), kX);
  EXPECT_EQ(WorkWord(7584), kY + 4 * kPx + 0x30000);
  // Part 8's point and its two glow anchors.
  EXPECT_EQ(WorkWord(7668), kX);
  EXPECT_EQ(WorkWord(7672), kY);
  EXPECT_EQ(WorkWord(10076), kX - 0x4A0000);
  EXPECT_EQ(WorkWord(10080), kY + 0x40000);
  EXPECT_EQ(WorkWord(10084), kX + 0x480000);
  EXPECT_EQ(WorkWord(10088), kY + 0x40000);
  // The narrow shadow sprite confirms that part 8 really was treated as hidden.
  EXPECT_EQ(Count(13569), 2u);
}

// ---- Parts 0 and 8 to 23 -----------------------------------------------

TEST_F(Type1a11DrawTest, Part20FollowsItsState) {
  struct Case {
    int32_t state;
    size_t drawn;
    int32_t rise;
    int32_t second_layer;
  };
  for (const Case& k : {Case{0, 1, 6, kL + 5}, Case{1, 1, 4, kL + 7}, Case{-1, 0, 0, 0}}) {
    W()->parts[20].state = k.state;
    W()->motion[55].dy = 10 * kPx;   // the state-0 drop: one pixel
    W()->motion[127].dy = 20 * kPx;  // the later drops: two and three pixels
    W()->motion[133].dy = 30 * kPx;
    // Cleared before each draw because the work record is shared by the cases: state 0 must leave
    // this anchor alone, and an old value would hide a write or the lack of one.
    Poke<int32_t>(work_ + 10172, 0);
    Draw();
    ASSERT_EQ(Count(39119), k.drawn) << k.state;
    ASSERT_EQ(Count(39131), k.drawn) << k.state;
    if (k.drawn == 0) continue;
    const int32_t drop = k.state == 0 ? kPx : 5 * kPx;
    EXPECT_EQ(Of(39119)[0].y, kY - k.rise * kPx + drop);
    EXPECT_EQ(Of(39119)[0].layer, kL + 5);
    EXPECT_EQ(Of(39131)[0].layer, k.second_layer);
    EXPECT_EQ(WorkWord(8724), kX);
    EXPECT_EQ(WorkWord(10172), k.state > 0 ? kX - 0x20000 : 0);
  }
}

TEST_F(Type1a11DrawTest, GlowSelectorLightsOnlyVisibleParts) {
  struct Case {
    uint32_t selector;
    int32_t hidden_part;
    size_t glows;
  };
  // Selector 4 lights three glows on each of parts 17 and 18, so hiding either leaves three.
  // Selector 9 lights eight over three groups. Selector 11 lights none here because part 20 is in
  // state 0; the next test covers its later state.
  const Case cases[] = {
      {4, -1, 6},         {4, 17, 3},  {4, 18, 3},  {5, -1, 2}, {6, -1, 1}, {7, -1, 2}, {8, -1, 2},
      {9, -1, 1 + 1 + 6}, {10, -1, 6}, {11, -1, 0}, {2, -1, 1}, {3, -1, 1}, {0, -1, 0},
  };
  for (const Case& k : cases) {
    // The hidden flag of the case before would otherwise stay set and lower the count.
    for (Type1a11Part& part : W()->parts) part.hidden = 0;
    if (k.hidden_part >= 0) W()->parts[k.hidden_part].hidden = 1;
    W()->Tail().glow_selector = k.selector;
    W()->Tail().glow_level = 200;
    Draw();
    EXPECT_EQ(Glows(), k.glows) << k.selector << "/" << k.hidden_part;
  }
}

// Selector 10 gives its six glows plus one for part 20, selector 11 just that one. The extra glow
// is the last drawn, on part 20's raised layer and at the anchor which that state publishes.
TEST_F(Type1a11DrawTest, Part20GlowsOnlyInALaterState) {
  for (uint32_t selector : {10u, 11u}) {
    W()->parts[20].state = 1;
    W()->Tail().glow_selector = selector;
    W()->Tail().glow_level = 200;
    Draw();
    EXPECT_EQ(Glows(), selector == 10 ? 7u : 1u);
    const std::vector<Drawn> glows = Of(394);
    EXPECT_EQ(glows.back().layer, kL + 7);
    EXPECT_EQ(glows.back().x, WorkWord(10172));
  }
}

// A tenth of motion[1].dy, three pixels, moves the sprite, and the same point has to reach both
// the part's own words at 6964 and the second pair at 9740.
TEST_F(Type1a11DrawTest, CorePublishesTheHitCellsPoint) {
  W()->motion[1].dy = 30 * kPx;
  Draw();
  ASSERT_EQ(Count(39118), 1u);
  EXPECT_EQ(Of(39118)[0].y, kY + 3 * kPx);
  EXPECT_EQ(WorkWord(6964), kX);
  EXPECT_EQ(WorkWord(6968), kY + 3 * kPx);
  EXPECT_EQ(WorkWord(9740), kX);
  EXPECT_EQ(WorkWord(9744), kY + 3 * kPx);
}

// Frame 2 shifts the sprites by its byte pair, yet the anchors at 10132 and 10140 are measured
// from the unshifted point. A frame change therefore moves the foot on screen without moving its
// glow.
TEST_F(Type1a11DrawTest, FeetTakeTheirAnchorBeforeTheFrameOffset) {
  SetFrameOffset(0x314, 2, 5, -3);
  SetFrameOffset(0x334, 2, -7, 1);
  W()->parts[15].frame = 2;
  W()->parts[16].frame = 2;
  Draw();
  ASSERT_EQ(Count(39206), 1u);
  ASSERT_EQ(Count(39222), 1u);
  EXPECT_EQ(Of(39206)[0].x, kX + 5 * kPx);
  EXPECT_EQ(Of(39206)[0].y, kY - 3 * kPx);
  EXPECT_EQ(WorkWord(10132), kX - 0x2A0000);
  EXPECT_EQ(WorkWord(10136), kY);
  EXPECT_EQ(Of(39222)[0].x, kX - 7 * kPx);
  EXPECT_EQ(WorkWord(10140), kX + 0x2E0000);
  EXPECT_EQ(WorkWord(10144), kY);
}

// Where the parts of the default pose stand: each at its fixed offset (the
// word pair at `table` in the module's part offset tables) plus its share of
// the owner's motion words (`x_word` / `x_div`, `y_word` / `y_div` and
// `y2_word` / `y2_div`, work offsets; 0 for none) and `dy` pixels.
struct PartPlace {
  uint32_t id;
  uint32_t table;  // 0: no fixed offset
  uint32_t x_word;
  int32_t x_div;
  uint32_t y_word;
  int32_t y_div;
  uint32_t y2_word;
  int32_t y2_div;
  int32_t dy;
  int32_t layer;
  int32_t state3 = 0;  // parts 3 and 4's state, part 5's
};

// Adds only the table row to the fixture. Each row is a test of its own, so a failure names one
// sprite and the rest still run.
class Type1a11PlaceTest : public Type1a11DrawTest,
                          public ::testing::WithParamInterface<PartPlace> {};

TEST_P(Type1a11PlaceTest, PartStandsAtItsOffsetAndMotion) {
  const PartPlace& k = GetParam();
  constexpr uint32_t kTables = 0x88278700;
  SeedOffsetsAndMotion();
  // One state serves parts 3, 4 and 5 together: 0 gives the resting sprites, 2 the segments and
  // the swinging arm. The rows check one sprite each, so the others' change of form does no harm.
  for (uint32_t part : {3u, 4u, 5u}) W()->parts[part].state = k.state3;
  Draw();
  const std::vector<Drawn> drawn = Of(k.id);
  ASSERT_EQ(drawn.size(), 1u) << k.id;
  // Word 0 means no motion and must not be read, as offset 0 is a real place in the work record.
  // The division truncates, as it does in the positions it is compared with.
  const auto share = [this](uint32_t word, int32_t divisor) {
    return word == 0 ? 0 : WorkWord(word) / divisor;
  };
  // Turns a table address back into the seeded value. For 0x88278718 the distance 0x18 gives 24 /
  // 4 + 1 = 7 pixels in x, and the next word gives 8 in y. The motion shares are already fixed
  // point and are added without scaling.
  const int32_t tx = k.table ? static_cast<int32_t>((k.table - kTables) / 4 + 1) : 0;
  const int32_t ty = k.table ? tx + 1 : 0;
  EXPECT_EQ(drawn[0].x, kX + tx * kPx + share(k.x_word, k.x_div)) << k.id;
  EXPECT_EQ(drawn[0].y,
            kY + (ty + k.dy) * kPx + share(k.y_word, k.y_div) + share(k.y2_word, k.y2_div))
      << k.id;
  EXPECT_EQ(drawn[0].layer, kL + k.layer) << k.id;
}

// Rows list sprites drawn exactly once, since the test asserts a single copy. Most shares are a
// tenth, but the later segments in state 2 use 18 and 20 and the swinging arm 12 and 14. Sprite
// 39143 adds two words: 6268 * 256 / 10 = 160460 and 6844 * 256 / 20 = 87603.
INSTANTIATE_TEST_SUITE_P(
    Pose, Type1a11PlaceTest,
    ::testing::Values(
        PartPlace{39102, 0x88278700, 0, 1, 940, 10, 0, 1, 0, 2},          // body
        PartPlace{39145, 0x882787D8, 1224, 10, 1228, 10, 0, 1, 0, 2},     // part 3 at rest
        PartPlace{39161, 0x882787E0, 1512, 10, 1516, 10, 0, 1, 0, 2},     // part 4 at rest
        PartPlace{39181, 0x882787A0, 1224, 10, 1228, 10, 0, 1, 0, 2, 2},  // part 3's segments
        PartPlace{39179, 0x88278790, 1320, 18, 1324, 18, 0, 1, 0, 2, 2},
        PartPlace{39177, 0x88278780, 1416, 20, 1420, 20, 0, 1, 0, 2, 2},
        PartPlace{39182, 0x882787A8, 1512, 10, 1516, 10, 0, 1, 0, 2, 2},  // part 4's segments
        PartPlace{39180, 0x88278798, 1608, 18, 1612, 18, 0, 1, 0, 2, 2},
        PartPlace{39178, 0x88278788, 1704, 20, 1708, 20, 0, 1, 0, 2, 2},
        PartPlace{39045, 0x88278728, 1848, 10, 1852, 10, 0, 1, 0, 2},  // part 5 at rest
        PartPlace{39044, 0x88278730, 1896, 10, 1900, 10, 0, 1, 0, 2},
        PartPlace{38986, 0x88278738, 1944, 10, 1948, 10, 0, 1, 0, 2},
        PartPlace{39027, 0x88278748, 1992, 10, 1996, 10, 0, 1, 0, 2},
        PartPlace{39003, 0x88278740, 1800, 10, 1804, 10, 0, 1, 0, 2},
        PartPlace{39045, 0x88278728, 1848, 12, 1852, 12, 0, 1, 0, 2, 2},  // part 5 swinging
        PartPlace{39044, 0x88278730, 1896, 14, 1900, 14, 0, 1, 0, 2, 2},
        PartPlace{39046, 0x88278750, 2088, 10, 2092, 10, 0, 1, 0, 2},  // part 6
        PartPlace{39070, 0x88278758, 2280, 10, 2284, 10, 0, 1, 0, 3},
        PartPlace{38923, 0x88278818, 0, 1, 2716, 10, 0, 1, 0, 3},  // part 8 above
        PartPlace{38949, 0x88278830, 0, 1, 2668, 10, 0, 1, 0, 3},  // part 9
        PartPlace{39118, 0, 0, 1, 364, 10, 0, 1, 0, 5},            // part 0
        PartPlace{38965, 0x88278838, 0, 1, 2956, 10, 0, 1, 0, 5},  // parts 10 to 14
        PartPlace{39116, 0x88278718, 3240, 10, 3244, 10, 0, 1, 0, 5},
        PartPlace{39117, 0x88278720, 3528, 10, 3532, 10, 0, 1, 0, 5},
        PartPlace{39114, 0x88278708, 3816, 10, 3820, 10, 0, 1, 0, 5},
        PartPlace{39115, 0x88278710, 4104, 10, 4108, 10, 0, 1, 0, 5},
        PartPlace{38922, 0x88278820, 0, 1, 2380, 10, 0, 1, 0, 5},  // part 8
        PartPlace{39094, 0, 0, 1, 2956, 10, 0, 1, 4, 5},           // part 7 in state 0
        PartPlace{39144, 0x88278778, 0, 1, 6124, 10, 0, 1, 0, 5},  // part 19
        PartPlace{39143, 0x88278770, 0, 1, 6268, 10, 6844, 20, 0, 5},
        PartPlace{39119, 0x88278760, 0, 1, 2956, 10, 0, 1, -6, 5},  // part 20 in state 0
        PartPlace{39131, 0x88278768, 0, 1, 2956, 10, 0, 1, -6, 5},
        PartPlace{38968, 0x88278850, 5544, 10, 5548, 10, 0, 1, 0, 5},  // parts 15 and 16
        PartPlace{39236, 0x882787E8, 4392, 10, 4396, 10, 0, 1, 0, 5},
        PartPlace{39204, 0x882787F8, 4392, 10, 4396, 10, 0, 1, 0, 5},
        PartPlace{38969, 0x88278858, 5832, 10, 5836, 10, 0, 1, 0, 5},
        PartPlace{39237, 0x882787F0, 4680, 10, 4684, 10, 0, 1, 0, 5},
        PartPlace{39220, 0x88278800, 4680, 10, 4684, 10, 0, 1, 0, 5},
        PartPlace{38966, 0x88278848, 4968, 10, 4972, 10, 0, 1, 0, 5},  // parts 17 and 18
        PartPlace{38967, 0x88278840, 5256, 10, 5260, 10, 0, 1, 0, 5},
        PartPlace{38925, 0x88278808, 0, 1, 2380, 10, 0, 1, 0, 5},  // parts 21 to 23
        PartPlace{38937, 0x88278810, 0, 1, 2380, 10, 0, 1, 0, 5},
        PartPlace{38924, 0x88278828, 0, 1, 2956, 10, 0, 1, 1, 5}),
    [](const auto& info) {
      // The index comes first because sprites 39045 and 39044 appear in two rows each, and
      // googletest needs a unique name per instance.
      return std::to_string(info.index) + "_" + std::to_string(info.param.id);
    });

// Compares the published words with where the sprite was really drawn, so it holds without
// repeating the place arithmetic. The seeding gives the parts distinct places, which exposes a
// point stored from the wrong part.
TEST_F(Type1a11DrawTest, PartsPublishTheirPointsAndGlowAnchors) {
  SeedOffsetsAndMotion();
  Draw();
  struct Published {
    uint32_t id;      // the sprite drawn at the part's point
    uint32_t offset;  // the work words that get the point
    int32_t dx, dy;
  };
  // A part's own point lies at 6964 + 88 * part: part 13 is 6964 + 1144 = 8108. The pairs from
  // 9740 on are further copies or anchors, several of them shifted from the sprite by a fixed
  // distance.
  const Published published[] = {
      {39118, 6964, 0, 0},
      {39118, 9740, 0, 0},
      {38949, 10092, 0, 0},
      {39114, 8108, 0, 0},
      {39114, 10148, 0x1C0000, -0x40000},
      {39115, 8196, 0, 0},
      {39115, 10156, -0x1C0000, -0x40000},
      {38922, 7668, 0, 0},
      {38922, 10076, -0x4A0000, 0x40000},
      {38922, 10084, 0x480000, 0x40000},
      {39094, 7580, 0, 0},
      {39119, 8724, 0, 0},
      {39236, 8284, 0, 0},
      {39236, 10116, 0, 0},
      {39204, 10132, -0x2A0000, 0},
      {39237, 8372, 0, 0},
      {39237, 10124, 0, 0},
      {39220, 10140, 0x2E0000, 0},
      {38966, 8460, 0, 0},
      {38966, 10060, -0xB0000, 0x40000},
      {38967, 8548, 0, 0},
      {38967, 10068, 0xF0000, 0x40000},
      {38925, 8812, 0, 0},
      {38925, 10100, -0x20000, 0},
      {38937, 8900, 0, 0},
      {38937, 10108, -0x20000, 0},
      {38924, 8988, 0, 0},
      {39070, 10196, 0, -0x100000},
      {39027, 10188, 0, -0x100000},
  };
  for (const Published& k : published) {
    const std::vector<Drawn> drawn = Of(k.id);
    ASSERT_EQ(drawn.size(), 1u) << k.id;
    EXPECT_EQ(WorkWord(k.offset), drawn[0].x + k.dx) << k.id << " at " << k.offset;
    EXPECT_EQ(WorkWord(k.offset + 4), drawn[0].y + k.dy) << k.id << " at " << k.offset;
  }
}

// ---- The curved appendage ----------------------------------------------

TEST_F(Type1a11DrawTest, AppendageSegmentsAlongTheCurve) {
  struct Case {
    int32_t n;
    std::vector<uint32_t> segments;
  };
  // Segments are drawn from the far end back to the first point, and the sprite is 39200 plus the
  // point's index, held at 3. Four points therefore give 39203 down to 39200, and longer ones
  // repeat 39203 at the start. Zero and negative counts give no segment.
  const Case cases[] = {
      {0, {}},
      {-3, {}},
      {1, {39200}},
      {4, {39203, 39202, 39201, 39200}},
      {6, {39203, 39203, 39203, 39202, 39201, 39200}},
      // More than the six points the buffer holds: six are drawn.
      {9, {39203, 39203, 39203, 39202, 39201, 39200}},
  };
  for (const Case& k : cases) {
    W()->segments = k.n;
    for (int i = 0; i < 4; ++i) {
      W()->controls[i].x = 10 + 20 * i;
      W()->controls[i].y = 20 + 10 * i;
    }
    DrawCurve();
    std::vector<uint32_t> segments;
    for (const Drawn& d : drawn_) {
      if (d.id >= 39200 && d.id <= 39203) segments.push_back(d.id);
    }
    EXPECT_EQ(segments, k.segments) << k.n;
    // The head is drawn whatever the count.
    EXPECT_EQ(Count(39183) + Count(39199) + Count(39191), 1u) << k.n;
    if (k.n == 1) {
      // The single segment stands at the first control point, (10, 20), plus two pixels in x, and
      // has the brightest grey, 112 or 0x70.
      const Drawn& only = drawn_.back();
      EXPECT_EQ(only.x, 12 * kPx);
      EXPECT_EQ(only.y, 20 * kPx);
      EXPECT_EQ(Colour(only), 0x00707070u);
    }
  }
}

// Uneven, partly negative control points make x and y behave differently, so swapped axes or a
// reversed curve would not pass. The expected points come from the shared curve function, not from
// copied numbers.
TEST_F(Type1a11DrawTest, AppendagePointsFollowTheSharedCurve) {
  W()->segments = 4;
  const int32_t px[4] = {-20, 40, 90, 10}, py[4] = {5, 60, 120, 30};
  for (int i = 0; i < 4; ++i) {
    W()->controls[i].x = px[i];
    W()->controls[i].y = py[i];
  }
  DrawCurve();
  std::vector<Drawn> segments;
  for (const Drawn& d : drawn_) {
    if (d.id >= 39200 && d.id <= 39203) segments.push_back(d);
  }
  ASSERT_EQ(segments.size(), 4u);
  BezierControls controls;
  for (int i = 0; i < 4; ++i) {
    controls.x[i] = px[i];
    controls.y[i] = py[i];
  }
  for (int i = 0; i < 4; ++i) {
    const BezierPoint p = BezierCurvePoint(static_cast<uint32_t>(32 * i), controls);
    // Point i is at 3 - i because the far end is drawn first.
    const Drawn& d = segments[3 - i];
    EXPECT_EQ(d.x, p.x + 0x20000) << i;
    // Odd points sit two pixels lower, while the two-pixel shift in x applies to all of them.
    EXPECT_EQ(d.y, p.y + (i & 1 ? 0x20000 : 0)) << i;
    // The grey falls along the curve, 112, 100, 88, 76 for four segments, with the same value in
    // the three colour bytes.
    const uint32_t e = static_cast<uint32_t>(112 - 48 * i / 4);
    EXPECT_EQ(Colour(d), e | e << 8 | e << 16) << i;
  }
}

// From 200 towards the limit 192 the head goes to 198 and 196 and then stops: a distance of 4 is
// close enough, so it does not go on to the exact angle or swing back and forth around it.
TEST_F(Type1a11DrawTest, HeadTurnsTwoUnitsAndRestsNearItsAim) {
  aim_ = 128;  // limited to 192
  W()->head_angle = 200;
  std::vector<int32_t> angles;
  for (int frame = 0; frame < 4; ++frame) {
    DrawCurve();
    angles.push_back(W()->head_angle);
  }
  EXPECT_EQ(angles, (std::vector<int32_t>{198, 196, 196, 196}));
}

TEST_F(Type1a11DrawTest, HeadPoseFromItsAngle) {
  struct Case {
    int32_t heading;
    uint32_t aim;
    int32_t turned;
    uint32_t sprite;
  };
  // The pose is 16 - (angle - 188) / 8, held to 0 to 16 and added to 39183: 256 gives 16 - 8 = 8,
  // so 39191. The pose uses the turned angle. In the first case the aim of 400 is limited, or the
  // head would have turned on from 321.
  const Case cases[] = {
      {321, 400, 321, 39183},  // above the range: the first pose
      {320, 320, 320, 39183},
      {256, 256, 256, 39191},  // 16 - 68 / 8
      {193, 193, 193, 39199},  // 16 - 5 / 8
      {150, 256, 152, 39199},  // below the range: the last pose
      // Exactly half a turn away it turns the negative way.
      {64, 320, 62, 39199},
  };
  for (const Case& k : cases) {
    aim_ = k.aim;
    W()->head_angle = k.heading;
    DrawCurve();
    EXPECT_EQ(W()->head_angle.get(), k.turned) << k.heading;
    EXPECT_EQ(drawn_.front().id, k.sprite) << k.heading;
  }
}

// The angle of 150 is below the range, so the head takes pose 16, whose byte pair is the one poked
// here. It stays there in the second case, where the angle has moved only a little further.
TEST_F(Type1a11DrawTest, HeadIsPublishedGreyedAndGlows) {
  Poke<int8_t>(Addr(sym::Type1a11HeadOffsets) + 2 * 16, 3);
  Poke<int8_t>(Addr(sym::Type1a11HeadOffsets) + 2 * 16 + 1, -2);
  W()->head_base.x = 70 * kPx;
  W()->head_base.y = 30 * kPx;
  W()->motion[7].dy = 50 * kPx;
  W()->head_angle = 150;
  aim_ = 256;
  struct Case {
    int32_t grey;
    uint32_t selector;
    uint32_t colour;
    size_t glows;
  };
  // The level is placed at three byte positions and OR-ed together without being cut to a byte, so
  // 0x1FF spills over into 0x1FFFFFF. Selector 1 is the one that lights the head.
  for (const Case& k : {Case{64, 0, 0x404040, 0}, Case{0x1FF, 1, 0x1FFFFFF, 1}}) {
    W()->Tail().grey_level = k.grey;
    W()->Tail().glow_selector = k.selector;
    W()->Tail().glow_level = 9;
    DrawCurve();
    const Drawn& head = drawn_.front();
    // In pixels, x is 3 - 14 + 70 = 59 and y is -2 - 8 + 5 + 30 = 25, where the 5 is a tenth of
    // motion[7].dy.
    EXPECT_EQ(head.x, (3 - 14) * kPx + 70 * kPx);
    EXPECT_EQ(head.y, (-2 - 8) * kPx + 5 * kPx + 30 * kPx);
    EXPECT_EQ(head.layer, 45);
    EXPECT_EQ(Colour(head), k.colour);
    // The same point goes to three places: part 1's own words at 7052, the pair at 9748 and the
    // glow anchor at 10180.
    for (uint32_t offset : {7052u, 9748u, 10180u}) {
      EXPECT_EQ(WorkWord(offset), head.x) << offset;
      EXPECT_EQ(WorkWord(offset + 4), head.y) << offset;
    }
    EXPECT_EQ(Glows(), k.glows);
  }
}

TEST_F(Type1a11DrawTest, ClearHandlesClearsTheThreeWords) {
  // Three different non-zero values, so a handle left uncleared shows up and the failure message
  // tells which one it was.
  SetWord(sym::Type1a11BaseTaskHandle, 7);
  SetWord(sym::Type1a11OverlayTaskHandle, 8);
  SetWord(sym::Type1a11CompanionTaskHandle, 9);
  Call(sym::Type1a11ClearHandles);
  EXPECT_EQ(WordAt(sym::Type1a11BaseTaskHandle), 0u);
  EXPECT_EQ(WordAt(sym::Type1a11OverlayTaskHandle), 0u);
  EXPECT_EQ(WordAt(sym::Type1a11CompanionTaskHandle), 0u);
}

// ---- A build without the module image's addresses ------------------------

// The tables, words and routines are reached through their symbols, so a
// build that places none of them draws the same.
class Type1a11UnplacedTest : public ModuleTest {
 protected:
  Type1a11UnplacedTest() : ModuleTest(kSelaNormalBuild) {
    // Records the id from r3 and x from r4, then returns a new 52-byte block in r3 as the sprite,
    // so that every call has a record of its own.
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& c, uint8_t*) {
      ids_.push_back(static_cast<uint32_t>(c.r3));
      xs_.push_back(static_cast<int32_t>(c.r4));
      c.r3 = Alloc(52);
    });
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer,
                    [](PPCContext& c, uint8_t*) { c.r3 = 256; });
    SetWord(sym::GameBlockPointer, Alloc(2048));
  }
  // The two lists grow together, one entry per call, so an index found in ids_ is valid in xs_.
  std::vector<uint32_t> ids_;
  std::vector<int32_t> xs_;
};

// Pokes one value into each of two tables through their symbols and looks for its effect. The body
// lands at 102 + 7 pixels. The head's angle starts half a turn from the aim of 256, turns the
// negative way past zero to the top of the circle, and so takes pose 0, at 9 - 14 = -5 pixels.
TEST_F(Type1a11UnplacedTest, DrawsFromTheTablesAtTheirSymbols) {
  const uint32_t owner = Alloc(kObjectRecordSize);
  const uint32_t work = Alloc(Type1a10WorkSize());
  Poke<uint32_t>(owner + 2304, work);
  Poke<int32_t>(work + 8, 100 * kPx);
  Poke<int32_t>(Addr(sym::Type1a11PartOffsets), 7);  // the body's x offset
  Poke<int32_t>(work + 7108, 1);                     // the appendage shows
  Poke<int8_t>(Addr(sym::Type1a11HeadOffsets), 9);   // head pose 0's dx
  Call<uint32_t>(sym::Type1a11DrawTask, owner, 0u, 1u, Words({work + 9856, 0}));
  const auto body = std::find(ids_.begin(), ids_.end(), 39102u);
  ASSERT_NE(body, ids_.end());
  EXPECT_EQ(xs_[body - ids_.begin()], kX + 7 * kPx);
  const auto head = std::find(ids_.begin(), ids_.end(), 39183u);
  ASSERT_NE(head, ids_.end());
  EXPECT_EQ(xs_[head - ids_.begin()], (9 - 14) * kPx);
}

}  // namespace
}  // namespace orvane::module
