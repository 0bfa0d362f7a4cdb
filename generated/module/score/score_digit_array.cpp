// A score kept as decimal digits, drawn as a row of digit sprites that ends
// at a fixed distance right of the given x: the units digit nearest that
// end, each higher digit one step further left, leading zeros left out.

#include "generated/module/build/routine_versions.h"
#include "generated/module/players/player_record.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace score_digit_array {

constexpr uint32_t kDigitLayer = 241;

// The significant digits: up to and including the highest non-zero one.
uint32_t SignificantDigits(gp<uint8_t> digits) {
  for (uint32_t k = kScoreDigits; k-- > 0;) {
    if (digits[k] != 0) return k + 1;
  }
  return 0;
}

void DrawScoreDigitArray(GuestContext& c, gp<uint8_t> digits, uint32_t base_id, int32_t x, int32_t y,
                         uint32_t colour) {
  const uint32_t count = SignificantDigits(digits);
  const uint32_t mode = kAdditivePatternB | (colour & 0xFF) << kFadeShift;
  // The tally is taken once and stored back once, after the row.
  be<uint32_t>& tally = Word(c, sym::FrameTallies, kFlaggedSpriteTally);
  uint32_t drawn = tally.get();
  int32_t pen = AddWrap(x, Build().score_digit_pen_start);
  for (uint32_t k = 0; k < count; ++k) {
    pen = SubWrap(pen, Build().score_digit_pen_step);
    const gp<SpriteCommand> sprite = DrawSprite(c, base_id + digits[k], pen, y, kDigitLayer);
    if (!sprite) continue;
    sprite->header = sprite->header.get() | mode;
    ++drawn;
  }
  tally = drawn;
}

}  // namespace score_digit_array
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::DrawScoreDigitArray, &BuildDescriptor::score_digit_array, kNotBuilt,
                        &score_digit_array::DrawScoreDigitArray);

}  // namespace orvane::module
