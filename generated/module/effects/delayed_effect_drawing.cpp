// The delayed effects' draw routines: a record's sprite set (one sprite, or a
// row of parts with their own offsets) at its place, mirrored by its mirror
// word, each drawn sprite marked with the routine's blend and the record's
// colour.
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {
namespace {

// How a draw routine marks its sprites: a blend with the record's alpha as
// its level, a fixed blend, or none; and the colour when the record has
// none, a grey from its alpha or the sprite's own.
enum class DelayedBlend : uint8_t { kWithAlpha, kFixed, kNone };

struct DelayedEffectLook {
  DelayedBlend blend;
  uint32_t mode;        // the blend bits
  bool skips_no_sprite;  // base id 0 draws nothing
  bool grey_from_alpha;
};

constexpr DelayedEffectLook kDelayedLookA = {DelayedBlend::kWithAlpha, 0x02210000, false, true};
constexpr DelayedEffectLook kDelayedLookB = {DelayedBlend::kWithAlpha, 0x02130000, false, true};
// A fixed alpha of 160.
constexpr DelayedEffectLook kDelayedLookC = {DelayedBlend::kFixed, 0x0213A000, true, false};
constexpr DelayedEffectLook kDelayedLookD = {DelayedBlend::kNone, 0, true, false};

constexpr uint32_t kDelayedMirrorX = 1, kDelayedMirrorY = 2;

void MarkDelayedSprite(GuestContext& c, const DelayedEffectLook& look, const DelayedEffectRecord& r,
                       gp<SpriteCommand> sprite) {
  if (!sprite) return;
  sprite->header = sprite->header.get() | r.mirror << kTopBitsShift;
  if (look.blend == DelayedBlend::kWithAlpha) {
    FlagSprite(c, sprite, look.mode | (static_cast<uint32_t>(r.alpha.get()) & 0xFF) << kFadeShift);
  } else if (look.blend == DelayedBlend::kFixed) {
    FlagSprite(c, sprite, look.mode);
  }
  if (r.colour != 0) {
    sprite->colour = r.colour.get();
  } else if (look.grey_from_alpha) {
    const uint32_t w = static_cast<uint32_t>(r.alpha.get());
    sprite->colour = w << 16 | w << 8 | w;
  }
}

// A part's x offset turns with the x mirror (bit 0 of the mirror word); its
// y offset never turns.
template <const DelayedEffectLook& look>
void DrawDelayedEffect(GuestContext& c, gp<DelayedEffectRecord> record) {
  const DelayedEffectRecord& r = *record;
  int32_t ox = r.draw_offset_x, oy = r.draw_offset_y;
  const uint32_t mirror = r.mirror;
  if (mirror == kDelayedMirrorX || mirror == (kDelayedMirrorX | kDelayedMirrorY)) ox = SubWrap(0, ox);
  if (mirror == kDelayedMirrorY || mirror == (kDelayedMirrorX | kDelayedMirrorY)) oy = SubWrap(0, oy);

  const DelayedEffectSpriteSet& set = *gp<DelayedEffectSpriteSet>(r.sprite_set);
  const uint32_t base_id = set.base_id, parts = set.part_count;
  if (look.skips_no_sprite && base_id == 0) return;
  const int32_t x = AddWrap(r.x, ox), y = AddWrap(r.y, oy);
  const uint32_t layer = r.draw_parameter;

  if (parts == 0) {
    MarkDelayedSprite(c, look, r, DrawSprite(c, base_id, x, y, layer));
    return;
  }
  const gp<DelayedEffectPartOffset> offsets(set.part_offsets);
  for (uint32_t i = 0; i < parts; ++i) {
    const int32_t dx = offsets[i].dx.get() * kUnit, dy = offsets[i].dy.get() * kUnit;
    const int32_t px = (mirror & kDelayedMirrorX) != 0 ? SubWrap(x, dx) : AddWrap(x, dx);
    MarkDelayedSprite(c, look, r, DrawSprite(c, base_id + i, px, AddWrap(y, dy), layer));
  }
}

}  // namespace

XRT_GUEST_ROUTINE(sym::DrawDelayedEffectA, DrawDelayedEffect<kDelayedLookA>);
XRT_GUEST_ROUTINE(sym::DrawDelayedEffectB, DrawDelayedEffect<kDelayedLookB>);
XRT_GUEST_ROUTINE(sym::DrawDelayedEffectC, DrawDelayedEffect<kDelayedLookC>);
XRT_GUEST_ROUTINE(sym::DrawDelayedEffectD, DrawDelayedEffect<kDelayedLookD>);

}  // namespace orvane::module
