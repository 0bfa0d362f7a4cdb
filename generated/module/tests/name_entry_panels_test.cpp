/*
 * Checks what one step of the name entry panels draws and how it changes the moving parts: cursor,
 * marker, typed name, flying letters, bursts, sparks and small effects. A test puts a player or an
 * effect slot into a known state, calls Panels, and compares the record's fields with the sprites
 * logged by the drawing double. Positions are 16.16 pixels, and angles count 512 to a turn. Test
 * letters are chosen so that their sprite ids differ from those of the typed name and the preview,
 * which lets DrawnOf single out one effect. The last suite repeats the flying letter for each
 * listed library build.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/name_entry_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kCursorX = 36, kCursorY = 40, kPhase = 44, kMarkerSwing = 2880, kMarkerX = 2888, kMarkerY = 2892;
constexpr uint32_t kMarkerBaseX = 2900;

class NameEntryPanelsTest : public NameEntryTest {
 protected:
  explicit NameEntryPanelsTest(const BuildDescriptor& build = kSelaRuzareraBuild) : NameEntryTest(build) {}
  // The mask wraps the angle, so adding 128, a quarter turn, gives the cosine for any angle.
  int32_t Sine(uint32_t a) { return static_cast<int32_t>(WordAt(sym::SineTable512, a & 511)); }
  // The screen place of a grid point of player i.
  int32_t ScreenX(uint32_t i, int32_t x) { return kPanelX[i] + 56 * kPixel + x; }
  // Grid y is subtracted while x is added. A cell lies at column * 18 and row * 28 pixels, so
  // player 1's column 2, row 1 is at (140 + 56 + 36, 12 + 200 - 28) = (232, 184).
  int32_t ScreenY(uint32_t i, int32_t y) { return kPanelY[i] + 200 * kPixel - y; }
  void PlaceCursor(uint32_t i, int32_t x, int32_t y) {
    Put<int32_t>(i, kCursorX, x);
    Put<int32_t>(i, kCursorY, y);
  }
  uint32_t LetterSlot(uint32_t i, uint32_t n) { return Field(i, entry::kLetterEffects + 88 * n); }
  // Starts slot n as a letter in flight, with its six trail points all at the starting place.
  // `position` is the letter's place in the name, which sets its target. The alpha at +72 is left
  // alone, so a test that depends on it sets it afterwards.
  void Fly(uint32_t i, uint32_t n, int32_t x, int32_t y, uint16_t position, uint32_t cell) {
    const uint32_t e = LetterSlot(i, n);
    Poke<uint32_t>(e, 1);
    Poke<int32_t>(e + 4, x);
    Poke<int32_t>(e + 8, y);
    for (uint32_t k = 0; k < 6; ++k) {
      Poke<int32_t>(e + 20 + 8 * k, x);
      Poke<int32_t>(e + 24 + 8 * k, y);
    }
    Poke<uint16_t>(e + 68, position);
    Poke<uint32_t>(e + 76, cell);
  }
};

TEST_F(NameEntryPanelsTest, ACursorWithinAPixelRestsAndSpawnsNothing) {
  StartEntering(0, {}, 2, 1);
  // Column 2, row 1 lies at (36, 28) pixels, so the cursor is half a pixel off on both axes and
  // has to stay exactly there.
  PlaceCursor(0, 36 * kPixel + 0x8000, 28 * kPixel - 0x8000);
  Panels();
  EXPECT_EQ(Get<int32_t>(0, kCursorX), 36 * kPixel + 0x8000);
  EXPECT_EQ(Get<int32_t>(0, kCursorY), 28 * kPixel - 0x8000);
  EXPECT_EQ(Get<uint32_t>(0, entry::kSmallIndex), 0u);
  EXPECT_EQ(Get<uint16_t>(0, kPhase), 4);

  // The cursor's four sprites at the offset pairs 1, 0, 2, 3, then the
  // column's sprite.
  const int32_t x = ScreenX(0, 36 * kPixel + 0x8000), y = ScreenY(0, 28 * kPixel - 0x8000);
  // The first two sprites use each other's offset pair. Each pair has its own offsets, so a mix-up
  // would show: sprite 0 with pair 1 is moved by (2, -3) pixels, sprite 1 with pair 0 by (1, -2).
  // The last pair is 4 + column 2.
  const uint32_t pairs[5] = {1, 0, 2, 3, 6};
  const uint32_t layers[5] = {243, 247, 247, 247, 247};
  const uint32_t sprites[5] = {CursorSprite(0, 0), CursorSprite(0, 1), CursorSprite(0, 2), CursorSprite(0, 3),
                               CursorSprite(0, 6)};
  for (uint32_t k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    const std::vector<Drawn> d = DrawnOf(sprites[k]);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].x, x + CursorOffsetX(pairs[k]) * kPixel);
    EXPECT_EQ(d[0].y, y + CursorOffsetY(pairs[k]) * kPixel);
    EXPECT_EQ(d[0].layer, layers[k]);
    // Only the second sprite has its header changed after drawing: a blend mode, an alpha of 64 in
    // bits 8 to 15, and 2 in the low bits.
    EXPECT_EQ(d[0].Header(*this), k == 1 ? 0x11000000u | kAdditive | 64u << 8 | 2u : 0x11000000u);
  }
}

TEST_F(NameEntryPanelsTest, AFarCursorEasesTowardItsCellAndLeavesASmallEffect) {
  StartEntering(1, {}, 3, 2);
  PlaceCursor(1, 0, 0);
  Panels();
  // Toward (54, 56) pixels: the distance is 56 + 54 / 2 pixels.
  const int32_t d = 83 * kPixel;
  // The angle comes from the module's own routine, target first and current place second, so this
  // test checks the move and not the angle itself.
  const uint32_t angle = Call<uint32_t>(sym::AngleStep, 54 * kPixel, 56 * kPixel, 0, 0);
  // The shift turns 83 pixels into the factor 332 for sine and cosine.
  const int32_t x = Sine(angle) * (d >> 14), y = Sine(angle + 128) * (d >> 14);
  EXPECT_EQ(Get<int32_t>(1, kCursorX), x);
  EXPECT_EQ(Get<int32_t>(1, kCursorY), y);

  // Slot 1 of the 20-byte small effects, since the first spawn skips slot 0. Its sprite and offset
  // pair are those of the cursor's column 3, at index 7.
  const uint32_t s = Field(1, entry::kSmallEffects + 20);
  EXPECT_EQ(Peek<uint32_t>(s), 1u);
  EXPECT_EQ(Peek<int32_t>(s + 4), ScreenX(1, x) + CursorOffsetX(4 + 3) * kPixel);
  EXPECT_EQ(Peek<int32_t>(s + 8), ScreenY(1, y) + CursorOffsetY(4 + 3) * kPixel);
  EXPECT_EQ(Peek<uint32_t>(s + 16), CursorSprite(1, 4 + 3));
  // The new effect is drawn in the same step, its life already lowered.
  EXPECT_EQ(Peek<uint32_t>(s + 12), 61u);
}

TEST_F(NameEntryPanelsTest, AnAbsentPlayerIsNotDrawn) {
  Put<uint16_t>(1, entry::kState, 0);
  // A live effect with life 40: it would fade if the absent player's effects were still stepped.
  Put<uint32_t>(1, entry::kSmallEffects, 1);
  Put<uint32_t>(1, entry::kSmallEffects + 12, 40);
  Panels();
  EXPECT_TRUE(drawn_.empty());
  EXPECT_EQ(Get<uint32_t>(1, entry::kSmallEffects + 12), 40u);
}

TEST_F(NameEntryPanelsTest, TheMarkerSwingsBesideTheCursorAndCastsItsShadowOnceItHasAPoint) {
  StartEntering(0, {}, 3, 0);
  Put<uint32_t>(0, entry::kKind, 1);
  PlaceCursor(0, 54 * kPixel, 0);
  Panels();
  const int32_t cx = ScreenX(0, 54 * kPixel), cy = ScreenY(0, 0);
  EXPECT_EQ(Get<int32_t>(0, kMarkerBaseX), cx + 6 * kPixel);
  EXPECT_EQ(Get<int32_t>(0, kMarkerBaseX + 4), cy - 2 * kPixel);
  // The phase is 8 after one step. The cosine there is about 0.995, so the swing is about 31.8
  // pixels and the marker sits nearly 4 pixels from the cursor on each axis.
  const int32_t swing = 32 * Sine(8 + 128);
  EXPECT_EQ(Get<int32_t>(0, kMarkerSwing), swing);
  EXPECT_EQ(Get<int32_t>(0, kMarkerX), cx - swing / 8);
  EXPECT_EQ(Get<int32_t>(0, kMarkerY), cy + swing / 8);
  // The cursor is in column 3, whose own sprite has index 7, so index 5 can only be the shadow.
  EXPECT_TRUE(DrawnOf(CursorSprite(0, 4 + 1)).empty());
  const std::vector<Drawn> marker = DrawnOf(372);
  ASSERT_EQ(marker.size(), 1u);
  EXPECT_EQ(marker[0].Header(*this), 0x11000000u | 0x02911000u);
  EXPECT_EQ(marker[0].Colour(*this), 0x00FF0000u);
  ASSERT_EQ(DrawnOf(387).size(), 1u);
  EXPECT_EQ(DrawnOf(387)[0].Header(*this), 0x11000000u | kAdditive | 48u << 8);

  // The next step has a point: the shadow, dimmed by the swing.
  Panels();
  // The swing adds up from step to step: about 31.8 + 31.4 = 63.2 pixels. The shadow's alpha is 64
  // minus the whole pixels, so 64 - 63 = 1.
  const int32_t swing2 = swing + 32 * Sine(16 + 128);
  const std::vector<Drawn> shadow = DrawnOf(CursorSprite(0, 4 + 1));
  ASSERT_EQ(shadow.size(), 1u);
  EXPECT_EQ(shadow[0].x, cx + 6 * kPixel - 2 * kPixel);
  EXPECT_EQ(shadow[0].layer, 244u);
  EXPECT_EQ(shadow[0].Colour(*this), 0u);
  EXPECT_EQ(shadow[0].Header(*this), 0x11000000u | kAdditiveB | (static_cast<uint32_t>(64 - swing2 / kPixel) & 0xFF) << 8);
  EXPECT_EQ(DrawnOf(387)[0].Header(*this), 0x11000000u | kAdditive | (48u + 24u) << 8);
}

// The next letter's preview pulses with the seconds counter's frames.
struct PreviewCase {
  int8_t frames;
  uint32_t grey, alpha;
};
// Grey starts at 64 and alpha at 160, and both gain the same amount. Up to 30 frames it is frames
// * 64 / 30 rounded down: 15 gives 32, 29 gives 61 and 30 gives the peak of 64. At 60 it is back
// to 0.
const PreviewCase kPreviewCases[] = {{60, 64, 160}, {30, 64 + 64, 224}, {29, 64 + 61, 221}, {15, 64 + 32, 192}, {0, 64, 160}};

TEST_F(NameEntryPanelsTest, TheTypedNameFlashesAndTheNextLetterPulses) {
  for (const PreviewCase& k : kPreviewCases) {
    SCOPED_TRACE(static_cast<int>(k.frames));
    StartEntering(1, {4, 9}, 1, 2);
    PlaceCursor(1, 18 * kPixel, 56 * kPixel);
    Put<int32_t>(1, entry::kFlash, 100);
    Poke<int8_t>(Block() + 14, k.frames);
    Panels();
    const std::vector<Drawn> e = DrawnOf(kLetterSprites[1] + 4), j = DrawnOf(kLetterSprites[1] + 9);
    ASSERT_EQ(e.size(), 2u);
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(e[0].x, kOriginX[1]);
    EXPECT_EQ(j[0].x, kOriginX[1] + 18 * kPixel);
    // Each typed letter is drawn plain first, then as a copy whose alpha is the flash value before
    // this step lowers it by 16.
    EXPECT_EQ(j[1].Header(*this), 0x11000000u | kAdditive | 100u << 8);
    EXPECT_EQ(Get<int32_t>(1, entry::kFlash), 84);
    // Column 1 of row 2 is cell 15. With two letters typed, the preview stands at the third place,
    // 36 pixels from the name's origin.
    const std::vector<Drawn> preview = DrawnOf(kLetterSprites[1] + 15);
    ASSERT_EQ(preview.size(), 1u);
    EXPECT_EQ(preview[0].x, kOriginX[1] + 2 * 18 * kPixel);
    EXPECT_EQ(preview[0].y, kOriginY[1]);
    EXPECT_EQ(preview[0].Colour(*this), k.grey * 0x010101u);
    EXPECT_EQ(preview[0].Header(*this), 0x11000000u | kAdditiveB | k.alpha << 8);
  }
  // At 255 (the name just confirmed) and at 0 no flashing copy is drawn;
  // 255 falls by 16, 0 stays.
  for (const int32_t flash : {255, 0}) {
    SCOPED_TRACE(flash);
    StartEntering(1, {4, 9}, 1, 2);
    PlaceCursor(1, 18 * kPixel, 56 * kPixel);
    Put<int32_t>(1, entry::kFlash, flash);
    Panels();
    EXPECT_EQ(DrawnOf(kLetterSprites[1] + 4).size(), 1u);
    EXPECT_EQ(Get<int32_t>(1, entry::kFlash), flash == 0 ? 0 : 239);
  }
  // No preview on the end cell.
  StartEntering(1, {}, 6, 3);
  // This is exactly the place of column 6, row 3, so the cursor rests.
  PlaceCursor(1, 108 * kPixel, 84 * kPixel);
  Panels();
  EXPECT_TRUE(DrawnOf(kLetterSprites[1] + 27).empty());
}

TEST_F(NameEntryPanelsTest, ALetterNearItsPlaceArrivesAtOnceAndBursts) {
  StartEntering(0, {5});
  PlaceCursor(0, 0, 0);
  const int32_t tx = kOriginX[0] + 18 * kPixel, ty = kOriginY[0];
  Fly(0, 0, tx + 5 * kPixel, ty - 3 * kPixel, 1, 5);
  Panels();
  const uint32_t e = LetterSlot(0, 0);
  EXPECT_EQ(Peek<int32_t>(e + 4), tx);
  EXPECT_EQ(Peek<int32_t>(e + 8), ty);
  EXPECT_EQ(Peek<int32_t>(e + 20), tx);
  // Its oldest trail point was within 8 pixels: the slot is free again.
  EXPECT_EQ(Peek<uint32_t>(e), 0u);
  // The burst takes the next letter slot and carries the same cell. State 100 marks a burst, state
  // 1 a letter in flight.
  const uint32_t burst = LetterSlot(0, 1);
  EXPECT_EQ(Peek<uint32_t>(burst), 100u);
  EXPECT_EQ(Peek<int32_t>(burst + 4), tx);
  EXPECT_EQ(Peek<uint32_t>(burst + 76), 5u);
}

TEST_F(NameEntryPanelsTest, AFarLetterFliesWithItsTrailAndBrightens) {
  StartEntering(0, {5});
  PlaceCursor(0, 0, 0);
  const int32_t tx = kOriginX[0], ty = kOriginY[0];
  const int32_t x = tx + 100 * kPixel, y = ty;
  Fly(0, 2, x, y, 0, 7);
  // A starting alpha that is not 0, so that the first draw can be told from the last.
  Poke<uint32_t>(LetterSlot(0, 2) + 72, 16);
  Panels();
  const uint32_t e = LetterSlot(0, 2);
  const uint32_t angle = Call<uint32_t>(sym::AngleStep, tx, ty, x, y);
  const int32_t nx = x + 192 * Sine(angle), ny = y + 192 * Sine(angle + 128);
  EXPECT_EQ(Peek<uint32_t>(e), 1u);
  EXPECT_EQ(Peek<int32_t>(e + 4), nx);
  EXPECT_EQ(Peek<int32_t>(e + 8), ny);
  EXPECT_EQ(Peek<int32_t>(e + 20), nx);
  EXPECT_EQ(Peek<int32_t>(e + 28), x);
  EXPECT_EQ(Peek<uint32_t>(e + 72), 32u);
  EXPECT_EQ(Get<uint32_t>(0, entry::kLetterIndex), 0u);
  // The letter, the trail points whose alpha is above 0, the letter again.
  const std::vector<Drawn> d = DrawnOf(1674 + 7);
  ASSERT_EQ(d.size(), 2u + 3u);
  // The first draw uses the old alpha of 16. The trail then starts at 48 and loses 16 per point,
  // so only three of its six points are above 0, and the final draw uses 48 again.
  const uint32_t alphas[5] = {16, 48, 32, 16, 48};
  for (uint32_t k = 0; k < 5; ++k) EXPECT_EQ(d[k].Header(*this), 0x11000000u | kAdditive | alphas[k] << 8) << k;
}

TEST_F(NameEntryPanelsTest, ABurstIsDrawnForFourSteps) {
  StartEntering(0, {5});
  PlaceCursor(0, 0, 0);
  Call(sym::SpawnLetterEffectB, Block(), 0u, 6u, 50 * kPixel, 60 * kPixel);
  int steps = 0;
  int32_t radius = 0, speed = 80;
  while (Peek<uint32_t>(LetterSlot(0, 1)) == 100 && steps < 10) {
    Panels();
    ++steps;
    // The speed falls before it is added, so the radius runs 7, 13, 18, 22 over the four steps.
    speed -= 10;
    radius += speed / 10;
    const std::vector<Drawn> d = DrawnOf(kLetterSprites[0] + 6);
    ASSERT_EQ(d.size(), 8u);
    // The third of the eight copies lies at angle 128, where the sine is 65536, so its x offset is
    // 16 * radius pixels: 112 in the first step.
    EXPECT_EQ(d[2].x, 50 * kPixel + Sine(128) * 16 * radius);
    EXPECT_EQ(d[2].layer, 246u);
    EXPECT_EQ(d[0].Header(*this), 0x11000000u | kAdditive | static_cast<uint32_t>(64 - 16 * (steps - 1)) << 8);
  }
  EXPECT_EQ(steps, 4);
}

TEST_F(NameEntryPanelsTest, ASparkFallsThenRisesAndFades) {
  StartEntering(0, {5});
  PlaceCursor(0, 0, 0);
  const uint32_t s = Field(0, entry::kSparks + 88 * 3);
  Poke<uint32_t>(s, 1);
  Poke<int32_t>(s + 4, 10 * kPixel);
  Poke<int32_t>(s + 8, 20 * kPixel);
  Poke<int32_t>(s + 12, -3 * kPixel);
  // Alpha 24 falls by 8 a step and reaches 0 in the third, which frees the slot.
  Poke<uint32_t>(s + 72, 24);
  Poke<uint32_t>(s + 76, 2);
  Poke<uint32_t>(s + 84, 1);
  Panels();
  EXPECT_EQ(Peek<int32_t>(s + 4), 7 * kPixel);
  EXPECT_EQ(Peek<int32_t>(s + 8), 20 * kPixel + 0x1000);
  EXPECT_EQ(Peek<uint32_t>(s + 84), 0u);
  EXPECT_EQ(Peek<uint32_t>(s), 2u);
  EXPECT_EQ(Peek<uint32_t>(s + 72), 16u);
  ASSERT_EQ(DrawnOf(kLetterSprites[0] + 2).size(), 1u);
  EXPECT_EQ(DrawnOf(kLetterSprites[0] + 2)[0].y, 20 * kPixel + 0x1000);

  // Each step moves y by the old value at +84 and changes that value afterwards. It is 0 now, so y
  // stays and the value becomes 8. The third step then moves y back by 8 * 0x1000, half a pixel.
  Panels();
  EXPECT_EQ(Peek<int32_t>(s + 8), 20 * kPixel + 0x1000);
  EXPECT_EQ(Peek<uint32_t>(s + 84), 8u);
  Panels();
  EXPECT_EQ(Peek<int32_t>(s + 8), 20 * kPixel + 0x1000 - 8 * 0x1000);
  EXPECT_EQ(Peek<uint32_t>(s), 0u);
}

TEST_F(NameEntryPanelsTest, ASmallEffectFadesForThirtyOneSteps) {
  StartEntering(0, {5});
  PlaceCursor(0, 0, 0);
  Call(sym::SpawnSmallEffect, Block(), 0u, 4321u, kPixel, 2 * kPixel);
  int drawn = 0;
  // The alpha goes 61, 59 and so on down to 1 at step 30, which makes 31 draws. The steps up to 40
  // show that the sprite does not come back.
  for (int step = 0; step < 40; ++step) {
    Panels();
    const std::vector<Drawn> d = DrawnOf(4321);
    if (d.empty()) continue;
    ++drawn;
    EXPECT_EQ(d[0].Header(*this), 0x11000000u | kAdditive | static_cast<uint32_t>(61 - 2 * step) << 8);
  }
  EXPECT_EQ(drawn, 31);
  EXPECT_EQ(Get<uint32_t>(0, entry::kSmallEffects + 20), 0u);
}

// Per library: the first sprite of the flying letters.
struct LetterRow {
  const BuildDescriptor* build;
  uint32_t first;
};
// The Ambrel builds start these letters at 1676, two ids later than the others.
const LetterRow kLetterRows[] = {
    {&kSelaRuzareraBuild, 1674},   {&kSelaNormalBuild, 1674},   {&kTamoRuzareraBuild, 1674},
    {&kTamoNormalBuild, 1674},     {&kAmbrelRuzareraBuild, 1676}, {&kAmbrelNormalBuild, 1676},
    {&kVostikRuzareraBuild, 1674}, {&kVostikNormalBuild, 1674},
};

class NameEntryPanelsBuildTest : public NameEntryPanelsTest, public ::testing::WithParamInterface<LetterRow> {
 protected:
  // GetParam is already usable here, because GoogleTest sets the parameter before it constructs
  // the fixture.
  NameEntryPanelsBuildTest() : NameEntryPanelsTest(*GetParam().build) {}
};

TEST_P(NameEntryPanelsBuildTest, AFlyingLetterIsTheLibrarysSprite) {
  StartEntering(1, {5});
  PlaceCursor(1, 0, 0);
  Fly(1, 4, kOriginX[1] + 90 * kPixel, kOriginY[1], 0, 11);
  Panels();
  // The alpha was not set to 16 here, so there is one draw fewer than the five of the far letter
  // test above.
  EXPECT_EQ(DrawnOf(GetParam().first + 11).size(), 4u);
  EXPECT_EQ(Peek<int32_t>(LetterSlot(1, 4) + 28), kOriginX[1] + 90 * kPixel);
}

// The library's name becomes part of the test name, so it has to be unique among the rows and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(EveryLibrary, NameEntryPanelsBuildTest, ::testing::ValuesIn(kLetterRows),
                         [](const auto& info) { return std::string(info.param.build->library); });

}  // namespace
}  // namespace orvane::module
