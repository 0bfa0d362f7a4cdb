// Part sprites: one sprite of a multi-part object dressed the way its draw
// task asks, and the glow of draw task 1a-11 with the sparks it throws.
#include "generated/module/enemies/part_sprites.h"
#include "generated/module/objects/creation_words.h"

namespace orvane::module {
namespace {

// Words of the type 1a-10 work area that the glow reads.
constexpr uint32_t kType1a10GlowPulse = 10244;  // added to the glow sprites' ids
constexpr uint32_t kType1a10SparkValue = 10252;

constexpr uint32_t kType1a11InnerGlowSprite = 394;
constexpr uint32_t kType1a11OuterGlowSprite = 380;
constexpr uint32_t kType1a11InnerGlowColour = 0x00801010;

// A spark every eighth frame: a particle of kind 14 thrown from within a few
// pixels of the point, at speed 20 along an angle near 0.
constexpr uint32_t kSparkFrameMask = 7;
constexpr uint32_t kSparkKind = 14;
constexpr int32_t kSparkSpeed = 20;
constexpr uint32_t kSparkColour = 0x00FF0000;
// Words of a particle entry.
constexpr uint32_t kSparkTintWord = 52;
constexpr uint32_t kSparkColourWord = 80;

be<uint32_t>& PartWord(uint32_t address) { return *gp<be<uint32_t>>(address); }

uint32_t SparkRandom(GuestContext& c, uint32_t n) { return c.Call<uint32_t>(sym::RandomInt, n); }

// An offset of -4 to +3 whole pixels.
uint32_t SparkJitter(GuestContext& c) { return (SparkRandom(c, 7) - 4) << 16; }

void DrawPartPatterned(GuestContext& c, uint32_t pattern, uint32_t id, uint32_t x, uint32_t y,
                       uint32_t layer, uint32_t colour, uint32_t fade, uint32_t top_bits) {
  const gp<SpriteCommand> entry = DrawSprite(c, id, x, y, layer);
  if (colour != 0 && entry) entry->colour = PartWord(colour).get();
  if (fade != 0 && entry)
    FlagSprite(c, entry, pattern | (PartWord(fade).get() & 0xFF) << kFadeShift);
  if (top_bits != 0 && entry) entry->header = entry->header.get() | top_bits << kTopBitsShift;
}

void ThrowSpark(GuestContext& c, uint32_t work, uint32_t x, uint32_t y, uint32_t layer) {
  // The particle spawn takes the new entry's position from the creation
  // words, and its layer (number) and phase (extra) beside them.
  CreationWords& block = Creation(c);
  block.kind = kSparkKind;
  block.x = static_cast<int32_t>(x + SparkJitter(c));
  block.y = static_cast<int32_t>(y + SparkJitter(c));
  const uint32_t value = PartWord(work + kType1a10SparkValue) & 31;
  block.extra = value << 24;
  block.number = layer;
  const uint32_t spark = c.Call<uint32_t>(sym::SpawnSpriteEffect, kSparkKind, layer, value);
  const uint32_t angle = (SparkRandom(c, 32) - 16) & 511;
  c.Call<uint32_t>(sym::SetVelocityFromAngleB, spark, kSparkSpeed, angle);
  if (spark != 0) PartWord(spark + kSparkColourWord) = kSparkColour;
  const uint32_t tint = Word(c, sym::SparkColourTable, SparkRandom(c, 3));
  if (tint != 0 && spark != 0) PartWord(spark + kSparkTintWord) = tint;
}

}  // namespace

void DrawPartSprite(GuestContext& c, uint32_t id, uint32_t x, uint32_t y, uint32_t layer,
                    uint32_t colour, uint32_t fade, uint32_t top_bits) {
  DrawPartPatterned(c, kAdditivePattern, id, x, y, layer, colour, fade, top_bits);
}

void DrawPartSpriteB(GuestContext& c, uint32_t id, uint32_t x, uint32_t y, uint32_t layer,
                     uint32_t colour, uint32_t fade, uint32_t top_bits) {
  DrawPartPatterned(c, kAdditivePatternB, id, x, y, layer, colour, fade, top_bits);
}

void Type1a11DrawGlow(GuestContext& c, uint32_t work, uint32_t x, uint32_t y, uint32_t layer,
                      uint32_t glow) {
  if (PartWord(glow).get() == 0) return;
  if ((Word(c, sym::StageFrameCounter).get() & kSparkFrameMask) == 0) {
    ThrowSpark(c, work, x, y, layer);
  }

  const uint32_t level = (PartWord(glow).get() & 0xFF) << kFadeShift;
  const uint32_t pulse = PartWord(work + kType1a10GlowPulse);
  if (const gp<SpriteCommand> inner =
          DrawSprite(c, kType1a11InnerGlowSprite + pulse, x, y, layer)) {
    inner->colour = kType1a11InnerGlowColour;
    FlagSprite(c, inner, kAdditivePattern | level);
  }
  // The outer glow keeps the colour the draw list gave it.
  if (const gp<SpriteCommand> outer =
          DrawSprite(c, kType1a11OuterGlowSprite + pulse, x, y, layer)) {
    FlagSprite(c, outer, kAdditivePattern | level);
  }
}

XRT_GUEST_ROUTINE(sym::DrawPartSprite, DrawPartSprite);
XRT_GUEST_ROUTINE(sym::DrawPartSpriteB, DrawPartSpriteB);
XRT_GUEST_ROUTINE(sym::Type1a11DrawGlow, Type1a11DrawGlow);

}  // namespace orvane::module
