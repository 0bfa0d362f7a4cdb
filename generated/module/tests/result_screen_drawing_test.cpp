/*
 * Checks which sprites the result screen's drawing asks for, in what order, at which points and
 * with which header bits. The tests start the screen, mostly poke phase, panel and banner words
 * straight into the work block instead of stepping up to them, then draw and read the log in
 * drawn_. Headers, colours and positions are read from the commands the sprite double made, after
 * the drawing has patched them. The frame's tally of patched sprites is compared as a difference
 * from its value before the call. The banner tests reuse the same helpers with one fixed set of
 * displacements.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "generated/module/tests/result_screen_fixture.h"

namespace orvane::module {
namespace {

using namespace result;

constexpr uint32_t kFadeBits = 0x02230000, kFlashBits = 0x02210000, kHalf = 0x02068000, kSide = 0x04000000;

// The alpha sits in bits 8 to 15, so it must be at most 255 or it would run into the fade bits.
// Faded(0xFF) is 0x11000000 | 0x02230000 | 0xFF00 = 0x1323FF00.
uint32_t Faded(uint32_t alpha) { return kMadeHeader | kFadeBits | alpha << 8; }
uint32_t Flashed(uint32_t alpha) { return kMadeHeader | kFlashBits | alpha << 8; }

class ResultDrawingTest : public ResultScreenTest {
 protected:
  // Fills a layout table of the module image with (i, -2i).
  void FillTable(DataSymbol table, uint32_t count) {
    // Each entry is two signed 16-bit words, dx then dy, 4 bytes apart. With a different pair in
    // each entry, a sprite placed from the wrong entry shows up as a wrong position.
    for (uint32_t i = 0; i < count; ++i) {
      Poke<int16_t>(Addr(table) + 4 * i, static_cast<int16_t>(i));
      Poke<int16_t>(Addr(table) + 4 * i + 2, static_cast<int16_t>(-2 * static_cast<int32_t>(i)));
    }
  }
  bool Drew(uint32_t id) const { return !Of(id).empty(); }
  // Returns drawn_.size() for an id that was not drawn, so a missing sprite sorts after all drawn
  // ones and fails an order check in which it should come earlier.
  size_t FirstIndexOf(uint32_t id) const {
    return static_cast<size_t>(
        std::find_if(drawn_.begin(), drawn_.end(), [id](const Drawn& d) { return d.id == id; }) - drawn_.begin());
  }
  // Expects ten consecutive ids, each drawn exactly once, from y = 288 down to y = 0 in steps of
  // 32 pixels. The sprite double places a command 8 pixels off the requested point, so Anchored
  // holds only if the drawing moved it there itself.
  void ExpectStrips(uint32_t first_id, uint32_t alpha, uint32_t colour) {
    for (uint32_t k = 0; k < 10; ++k) {
      SCOPED_TRACE(k);
      const auto strip = Of(first_id + k);
      ASSERT_EQ(strip.size(), 1u);
      EXPECT_EQ(strip[0].x, 0);
      EXPECT_EQ(strip[0].y, Px(288 - 32 * static_cast<int32_t>(k)));
      EXPECT_EQ(strip[0].layer, kLayer);
      EXPECT_TRUE(Anchored(strip[0]));
      EXPECT_EQ(Header(strip[0]), Faded(alpha));
      EXPECT_EQ(Colour(strip[0]), colour);
    }
  }
};

TEST_F(ResultDrawingTest, SelectorZeroDrawsNothing) {
  Start(0);
  for (int32_t phase : {0, 1, 2}) {
    SetField(kPhase, phase);
    Draw();
    EXPECT_TRUE(drawn_.empty()) << phase;
  }
}

TEST_F(ResultDrawingTest, TheBannerPictureOnlyFromTheBannerPhase) {
  struct Case {
    uint32_t phase;
    bool banners;
  };
  // Start clears the panels and no set-up step follows, so no panel or strip adds to the counts:
  // 80 background tiles, plus 125 sprites for banners without a flash. Phase 0x80000000 is
  // negative as a signed number and must count as below the banner phase.
  for (const Case& k : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, true}, Case{0x80000000u, false}}) {
    SCOPED_TRACE(k.phase);
    Start(3);
    SetField(kPhase, static_cast<int32_t>(k.phase));
    Draw();
    EXPECT_EQ(Of(368).size(), 80u);
    EXPECT_EQ(Drew(7933), k.banners);
    EXPECT_EQ(drawn_.size(), k.banners ? 80u + 125u : 80u);
  }
}

// Forty run frames leave panels in motion, and the poked phase brings in the banners too, so the
// comparison covers both kinds of drawing. The loops read the 412 bytes as 103 words, the frame
// counter at 408 being the last.
TEST_F(ResultDrawingTest, TheDrawingLeavesTheWorkBlockAlone) {
  Start(5, 1);
  Run(40);
  SetField(kPhase, 2);
  std::vector<int32_t> before;
  for (uint32_t offset = 0; offset < 412; offset += 4) before.push_back(Field(offset));
  Draw();
  std::vector<int32_t> after;
  for (uint32_t offset = 0; offset < 412; offset += 4) after.push_back(Field(offset));
  EXPECT_EQ(after, before);
}

TEST_F(ResultDrawingTest, LayoutOnePictureGroupsAndStrips) {
  FillTable(sym::ResultPictureLayout, 90);
  FillTable(sym::ResultLayout1Panel1Layout, 76);
  FillTable(sym::ResultLayout1Panel0Layout, 94);
  Start(1);
  // The set-up step stores the panels' alphas and offsets itself, so it has to run before the
  // values below are poked.
  Step();
  SetPanel(0, kAlpha, 0x1AB);  // only the low byte is the alpha
  SetPanel(0, kOffsetX, Px(5));
  SetPanel(1, kAlpha, 40);
  SetPanel(1, kOffsetX, Px(3));
  SetField(kShade, 100);

  // Without the third panel's alpha no strips are drawn, which leaves exactly the 90 + 76 + 94
  // sprites of the three groups.
  SetPanel(2, kAlpha, 0);
  const uint32_t patched = Patched();
  Draw();
  ASSERT_EQ(drawn_.size(), 90u + 76u + 94u);
  // The 90 sprites of the picture keep their header as made and are not tallied; only the two
  // faded groups are.
  EXPECT_EQ(Patched(), patched + 76 + 94);
  for (uint32_t i = 0; i < 90; ++i) {
    const Drawn& d = drawn_[i];
    EXPECT_EQ(d.id, 8037 + i);
    EXPECT_EQ(d.x, Px(120 + static_cast<int32_t>(i)));
    EXPECT_EQ(d.y, Px(160 - 2 * static_cast<int32_t>(i)));
    EXPECT_EQ(Header(d), kMadeHeader);
    EXPECT_FALSE(Anchored(d));
  }
  // The second panel is drawn before the first, so its 76 sprites take log positions 90 to 165 and
  // the first panel's start at 166.
  for (uint32_t i = 0; i < 76; ++i) {
    const Drawn& d = drawn_[90 + i];
    EXPECT_EQ(d.id, 8127 + i);
    EXPECT_EQ(d.x, Px(280 + 3 + static_cast<int32_t>(i)));
    EXPECT_EQ(d.y, Px(-2 * static_cast<int32_t>(i)));
    EXPECT_EQ(Header(d), Faded(40));
  }
  for (uint32_t i = 0; i < 94; ++i) {
    const Drawn& d = drawn_[166 + i];
    EXPECT_EQ(d.id, 8203 + i);
    EXPECT_EQ(d.x, Px(32 + 5 + static_cast<int32_t>(i)));
    EXPECT_EQ(d.y, Px(136 - 2 * static_cast<int32_t>(i)));
    EXPECT_EQ(Header(d), Faded(0xAB));
  }

  // The third panel's alpha fades the screen out with layout 1's strips.
  SetPanel(2, kAlpha, 77);
  // With both panels at alpha 0 their sprites drop out, so the strips follow the picture directly
  // at log position 90. The shade of 100 is 0x64, repeated in the three colour bytes.
  SetPanel(1, kAlpha, 0);
  SetPanel(0, kAlpha, 0);
  Draw();
  ASSERT_EQ(drawn_.size(), 90u + 10u);
  EXPECT_EQ(drawn_[90].id, 8027u);
  ExpectStrips(8027, 77, 0x646464);
}

TEST_F(ResultDrawingTest, PanelLayoutsDrawBackgroundPanelsAndStrips) {
  struct Case {
    uint32_t selector;
    uint32_t panels;  // drawn from the first
    uint32_t strips;
    bool still_copy;
    int32_t shade;
    uint32_t colour;
  };
  // The panels value is one past the last panel drawn: layout 2 draws panels 1 to 4, the others 1
  // to 3. Selector 9 gets the same ids as 5, as both use the default layout.
  for (const Case& k : {Case{2, 5, 8297, false, 128, 0x808080}, Case{3, 4, 8599, false, 64, 0x404040},
                        Case{4, 4, 8877, false, 128, 0x808080}, Case{5, 4, 9185, true, 100, 0x646464},
                        Case{9, 4, 9185, true, 128, 0x808080}}) {
    SCOPED_TRACE(k.selector);
    Start(k.selector);
    Step();
    const uint32_t table = RampTable(3);
    // All four panels are filled even where the layout draws only three, so a stray fourth would
    // break the total count below. The alphas 51 to 54 and the ids 2100 to 2400 tell the panels
    // apart.
    for (uint32_t p = 1; p < 5; ++p) {
      const int32_t i = static_cast<int32_t>(p);
      SetPanel(p, kFirstId, 2000 + 100 * i);
      SetPanel(p, kTable, static_cast<int32_t>(table));
      SetPanel(p, kCount, 3);
      SetPanel(p, kBaseX, Px(10 * i));
      SetPanel(p, kBaseY, Px(20 * i));
      SetPanel(p, kOffsetX, Px(1));
      SetPanel(p, kOffsetY, Px(2));
      SetPanel(p, kAlpha, 50 + i);
    }
    SetPanel(3, kAlpha, 0);          // no alpha: not drawn
    // The first panel gets a valid table, count and alpha, so its id alone can keep it from being
    // drawn.
    SetPanel(0, kFirstId, -5);       // an id below 1: not drawn
    SetPanel(0, kTable, static_cast<int32_t>(table));
    SetPanel(0, kCount, 3);
    SetPanel(0, kAlpha, 60);         // still the screen's fade
    SetField(kShade, k.shade);
    const uint32_t patched = Patched();
    Draw();

    // The background is one sprite repeated in 10 rows of 8 tiles, 32 pixels apart, covering 256
    // by 320 pixels.
    for (uint32_t i = 0; i < 80; ++i) {
      const Drawn& d = drawn_[i];
      EXPECT_EQ(d.id, 368u);
      EXPECT_EQ(d.x, Px(32 * static_cast<int32_t>(i % 8)));
      EXPECT_EQ(d.y, Px(32 * static_cast<int32_t>(i / 8)));
      EXPECT_TRUE(Anchored(d));
      EXPECT_EQ(Header(d), kMadeHeader);
    }
    size_t next = 80;
    // Consumes three log entries from next on and compares them with the ramp table's (0, 0), (1,
    // -2), (2, -4). Since next carries over from call to call, the runs must be checked in drawing
    // order.
    const auto expect_run = [&](uint32_t p, int32_t x, int32_t y, uint32_t alpha) {
      for (uint32_t j = 0; j < 3; ++j) {
        ASSERT_LT(next, drawn_.size());
        const Drawn& d = drawn_[next++];
        EXPECT_EQ(d.id, 2000 + 100 * p + j);
        EXPECT_EQ(d.x, x + Px(static_cast<int32_t>(j)));
        EXPECT_EQ(d.y, y - Px(2 * static_cast<int32_t>(j)));
        EXPECT_EQ(Header(d), Faded(alpha));
        EXPECT_FALSE(Anchored(d));
      }
    };
    // Position is base plus offset: panel 1 starts at x = 10 + 1 and y = 20 + 2. The still copy
    // leaves the offset out, and its alpha is 51 / 4 = 12.
    for (uint32_t p = 1; p < k.panels; ++p) {
      if (p == 3) continue;
      const int32_t i = static_cast<int32_t>(p);
      expect_run(p, Px(10 * i + 1), Px(20 * i + 2), 50 + p);
    }
    // The default layout's second panel again, still, at a quarter.
    if (k.still_copy) expect_run(1, Px(10), Px(20), 51 / 4);
    EXPECT_EQ(drawn_.size(), next + 10);
    EXPECT_EQ(drawn_[next].id, k.strips);
    ExpectStrips(k.strips, 60, k.colour);
    // Panels, the still copy and the strips are tallied, the 80 tiles are not. For layout 5 that
    // makes 6 + 3 + 10 = 19.
    EXPECT_EQ(Patched(), patched + (drawn_.size() - 80));
  }
}

TEST_F(ResultDrawingTest, NoStripsWithoutTheScreenFade) {
  Start(4);
  Step();
  SetPanel(0, kAlpha, 0);
  Draw();
  EXPECT_FALSE(Drew(8877));
  // The third panel at its set-up alpha of 255, from its base point.
  const auto first = Of(9040);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].x, Px(152));
  EXPECT_EQ(first[0].y, Px(96));
  EXPECT_EQ(Header(first[0]), Faded(255));
}

TEST_F(ResultDrawingTest, SpriteTableSkipsMissingCommands) {
  const uint32_t table = RampTable(4);
  Poke<int16_t>(table + 4, -3);  // entry 1: (-3, -2)
  struct Case {
    int32_t count;
    size_t drawn;
  };
  // The count is signed, so zero and negative values draw nothing. The case that draws four
  // sprites has to stay last, because the checks after the loop read its log.
  for (const Case& k : {Case{0, 0}, Case{-1, 0}, Case{static_cast<int32_t>(0x80000000), 0}, Case{4, 4}}) {
    SCOPED_TRACE(k.count);
    drawn_.clear();
    Call(sym::DrawSpriteTable, 500u, table, k.count, Px(40), Px(50), 77u, 0x1FE);
    EXPECT_EQ(drawn_.size(), k.drawn);
  }
  ASSERT_EQ(drawn_.size(), 4u);
  // Entry 1 is (-3, -2), so the second sprite lands at 40 - 3 = 37 and 50 - 2 = 48. Of the alpha
  // 0x1FE only the low byte, 0xFE, reaches the header.
  EXPECT_EQ(drawn_[1].x, Px(37));
  EXPECT_EQ(drawn_[1].y, Px(48));
  EXPECT_EQ(drawn_[1].layer, 77u);
  EXPECT_EQ(Header(drawn_[3]), Faded(0xFE));

  // No command for sprite 501: it is skipped and not counted, the rest drawn.
  failing_id_ = 501;
  drawn_.clear();
  const uint32_t patched = Patched();
  Call(sym::DrawSpriteTable, 500u, table, 4, Px(40), Px(50), 77u, 9);
  // The double logs a request even when it makes no command, so the log still holds four entries
  // while the tally grows by three.
  ASSERT_EQ(drawn_.size(), 4u);
  EXPECT_EQ(drawn_[1].entry, 0u);
  EXPECT_EQ(Header(drawn_[2]), Faded(9));
  EXPECT_EQ(Patched(), patched + 3);
}

TEST_F(ResultDrawingTest, ShadeStripsRoutine) {
  const uint32_t patched = Patched();
  // Called directly, the routine takes layer, alpha and shade and draws the default layout's
  // strips; shade 64 becomes 0x404040.
  Call(sym::DrawShadeStrips, kLayer, 200, 64);
  ExpectStrips(9185, 200, 0x404040);
  EXPECT_EQ(Patched(), patched + 10);
}

class ResultBannerTest : public ResultDrawingTest {
 protected:
  // The displacements differ in size and sign, so a sprite that follows the wrong banner or axis
  // misses its expected point.
  static constexpr int32_t kAx = 3 * kPixel, kAy = -5 * kPixel, kBx = 7 * kPixel;

  // Start clears the block and stores the banners' rolled-out positions, so it must come before
  // the pokes. The set-up step is skipped, which leaves the panels empty and only the background
  // besides the banners.
  void Set(uint32_t variant, int32_t a_flash, int32_t b_flash, int32_t c_flash, int32_t d_flash) {
    Start(2, variant);
    SetField(kPhase, 2);
    SetField(kBannerA + kX, kAx);
    SetField(kBannerA + kY, kAy);
    SetField(kBannerB + kX, kBx);
    SetField(kBannerA + kFlash, a_flash);
    SetField(kBannerB + kFlash, b_flash);
    SetField(kBannerC + kFlash, c_flash);
    SetField(kBannerD + kFlash, d_flash);
    SetField(kBannerC + kY, Px(11));
    SetField(kBannerD + kY, Px(13));
  }
  void ExpectAt(const Drawn& d, int32_t x, int32_t y, uint32_t header) {
    EXPECT_EQ(d.x, x);
    EXPECT_EQ(d.y, y);
    EXPECT_EQ(Header(d), header);
    EXPECT_FALSE(Anchored(d));
  }
};

TEST_F(ResultBannerTest, FlashesDecideTheCopiesAndTheCount) {
  struct Case {
    int32_t a_flash, b_flash, c_flash, d_flash;
    size_t sprites, patched;
  };
  // Without flashes the half-bit sprites are tallied: 29 + 10 + 2 + 1 = 42; sprites with only the
  // side bit are not. Banner A's flash adds 18 + 1 = 19 sprites and B's 62 + 2 = 64, all tallied.
  // C adds two sprites, both tallied, and D two, of which one is. Together that gives 125 + 19 +
  // 64 + 2 + 2 = 212 sprites and 42 + 19 + 64 + 2 + 1 = 128 tallied.
  for (const Case& k : {Case{0, 0, 0, 0, 125, 42}, Case{200, 150, 255, 255, 212, 128},
                        Case{200, 0, 0, 0, 144, 61}, Case{0, 0, 255, 0, 127, 44},
                        Case{0, 0, 0, 255, 127, 43}}) {
    SCOPED_TRACE(testing::Message() << k.a_flash << " " << k.b_flash << " " << k.c_flash << " " << k.d_flash);
    Set(0, k.a_flash, k.b_flash, k.c_flash, k.d_flash);
    const uint32_t patched = Patched();
    Draw();
    EXPECT_EQ(drawn_.size() - 80, k.sprites);
    EXPECT_EQ(Patched() - patched, k.patched);
  }
}

TEST_F(ResultBannerTest, ThePictureInOrder) {
  Set(0, 200, 150, 255, 128);
  Draw();
  for (int32_t i = 0; i < 29; ++i) {
    const auto d = Of(7980 + static_cast<uint32_t>(i));
    ASSERT_EQ(d.size(), 1u);
    ExpectAt(d[0], Px(120) + kAx, Px(288 - 8 * i) + kAy, kMadeHeader | kHalf);
  }
  // Banner B's displacement has opposite signs on the two sides, so its halves close in on their
  // resting places as it falls to 0.
  for (int32_t k = 0; k < 5; ++k) {
    const auto d = Of(7975 + static_cast<uint32_t>(k));
    ASSERT_EQ(d.size(), 2u);
    ExpectAt(d[0], Px(52) - kBx, Px(250 - 40 * k), kMadeHeader | kHalf);
    ExpectAt(d[1], Px(188) + kBx, Px(250 - 40 * k), kMadeHeader | kHalf | kSide);
  }
  // While a flash is on, each side is drawn plain first and then once more with the flash header
  // on top.
  for (int32_t k = 0; k < 9; ++k) {
    const auto d = Of(7966 + static_cast<uint32_t>(k));
    ASSERT_EQ(d.size(), 4u);
    const int32_t y = Px(278 - 32 * k) + kAy;
    ExpectAt(d[0], Px(100) + kAx, y, kMadeHeader);
    ExpectAt(d[1], Px(100) + kAx, y, Flashed(200));
    ExpectAt(d[2], Px(140) + kAx, y, kMadeHeader | kSide);
    ExpectAt(d[3], Px(140) + kAx, y, Flashed(200) | kSide);
  }
  for (int32_t k = 0; k < 31; ++k) {
    const auto d = Of(7935 + static_cast<uint32_t>(k));
    ASSERT_EQ(d.size(), 4u);
    const int32_t y = Px(306 - 8 * k);
    ExpectAt(d[0], Px(52) - kBx, y, kMadeHeader);
    ExpectAt(d[1], Px(52) - kBx, y, Flashed(150));
    ExpectAt(d[2], Px(188) + kBx, y, kMadeHeader | kSide);
    ExpectAt(d[3], Px(188) + kBx, y, Flashed(150) | kSide);
  }
  const auto v = Of(8012);
  ASSERT_EQ(v.size(), 2u);
  ExpectAt(v[0], Px(55), Px(11 + 54), kMadeHeader | kHalf);
  ExpectAt(v[1], Px(185), Px(13 + 54), kMadeHeader | kHalf | kSide);
  // Player 0's mark fades with its flash; player 1's only gets the side bit.
  const auto mark = Of(7934);
  ASSERT_EQ(mark.size(), 2u);
  ExpectAt(mark[0], Px(55), Px(11 + 70), Faded(255));
  ExpectAt(mark[1], Px(185), Px(13 + 70), kMadeHeader | kSide);
  // The caps move twice as far as banner B.
  const auto cap = Of(8010);
  ASSERT_EQ(cap.size(), 2u);
  // The doubling covers the base as well as the displacement: 2 * (34 - 7) = 54 and 2 * (86 + 7) =
  // 186 pixels.
  ExpectAt(cap[0], 2 * (Px(34) - kBx), Px(98), kMadeHeader | kHalf);
  ExpectAt(cap[1], 2 * (Px(86) + kBx), Px(98), kMadeHeader | kHalf | kSide);
  const auto lit = Of(8011);
  ASSERT_EQ(lit.size(), 4u);
  ExpectAt(lit[0], 2 * (Px(32) - kBx), Px(90), kMadeHeader);
  ExpectAt(lit[1], 2 * (Px(32) - kBx), Px(90), Flashed(150));
  ExpectAt(lit[2], 2 * (Px(88) + kBx), Px(90), kMadeHeader | kSide);
  ExpectAt(lit[3], 2 * (Px(88) + kBx), Px(90), Flashed(150));  // without the side bit
  const auto w = Of(8017);
  ASSERT_EQ(w.size(), 1u);
  // Here banner A's y is subtracted, so this sprite moves against the column checked first: 294 +
  // 5 = 299 pixels.
  ExpectAt(w[0], Px(120) + kAx, Px(294) - kAy, kMadeHeader | kHalf);
  const auto top = Of(7933);
  ASSERT_EQ(top.size(), 2u);
  ExpectAt(top[0], Px(120) + kAx, Px(294) - kAy, kMadeHeader);
  ExpectAt(top[1], Px(120) + kAx, Px(294) - kAy, Flashed(200));

  // One id stands for each group, in the order the groups must first appear; later sprites cover
  // earlier ones only if this order holds.
  const std::vector<uint32_t> order = {7980, 7975, 7966, 7935, 8012, 7934, 8010, 8011, 8017, 7933};
  for (size_t i = 1; i < order.size(); ++i) EXPECT_LT(FirstIndexOf(order[i - 1]), FirstIndexOf(order[i])) << i;
  EXPECT_GT(FirstIndexOf(7980), FirstIndexOf(368));
  for (const Drawn& d : drawn_) EXPECT_EQ(d.layer, kLayer);
}

TEST_F(ResultBannerTest, TheVariantPicksTwoSprites) {
  struct Case {
    uint32_t variant, v, w;
  };
  // Only banner C's flash is on, so the first sprite appears once instead of twice; the second
  // needs no flash. Variant 3 falls back to the sprites of variant 0.
  for (const Case& k : {Case{0, 8012, 8017}, Case{1, 8013, 8019}, Case{2, 8014, 8021}, Case{3, 8012, 8017}}) {
    SCOPED_TRACE(k.variant);
    Set(k.variant, 0, 0, 255, 0);
    Draw();
    EXPECT_EQ(Of(k.v).size(), 1u);
    EXPECT_EQ(Of(k.w).size(), 1u);
    for (uint32_t other : {8012u, 8013u, 8014u, 8017u, 8019u, 8021u}) {
      if (other != k.v && other != k.w) {
        EXPECT_TRUE(Of(other).empty()) << other;
      }
    }
  }
}

TEST_F(ResultBannerTest, AMissingCommandIsSkippedAndDrawingGoesOn) {
  Set(0, 200, 150, 255, 255);
  failing_id_ = 7966;
  const uint32_t patched = Patched();
  Draw();
  EXPECT_EQ(Of(7966).size(), 4u);
  // Sprite 7966 is requested four times, but only its two flash copies would have been tallied, so
  // 128 drops by 2.
  EXPECT_EQ(Patched() - patched, 128u - 2u);
  EXPECT_EQ(Of(7933).size(), 2u);
}

}  // namespace
}  // namespace orvane::module
