// Direction sprites: one frame of a strip of 32 direction frames, chosen
// from a 512-unit angle, moved by the direction's offset so that every
// frame turns about one pivot, and tinted.

#include "generated/module/sprites/sprite_pool.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr uint32_t kDirectionFrames = 32;
constexpr uint32_t kSpriteStripA = 15307;
constexpr uint32_t kSpriteStripB = 15274;

// The pixel offsets of the strip's frames: dx, then dy.
struct DirectionOffset {
  int8_t dx;
  int8_t dy;
};
XRT_CHECK_SIZE(DirectionOffset, 2);

void DrawDirectionSprite(GuestContext& c, uint32_t strip, DataSymbol offsets, int32_t x, int32_t y,
                         int32_t angle, uint32_t layer, uint32_t colour) {
  // Each frame covers 16 units centred on a multiple of 16.
  const uint32_t i = static_cast<uint32_t>(AddWrap(angle, 8) >> 4) & (kDirectionFrames - 1);
  const DirectionOffset offset = c.Data<DirectionOffset>(offsets)[i];
  const gp<SpriteCommand> sprite(c.Call<uint32_t>(sym::DrawSpriteById, strip + i,
                                                  AddWrap(x, offset.dx * 0x10000),
                                                  AddWrap(y, offset.dy * 0x10000), layer));
  if (sprite) sprite->colour = colour;
}

void DrawDirectionSpriteA(GuestContext& c, int32_t x, int32_t y, int32_t angle, uint32_t layer,
                          uint32_t colour) {
  DrawDirectionSprite(c, kSpriteStripA, sym::DirectionOffsetsA, x, y, angle, layer, colour);
}

void DrawDirectionSpriteB(GuestContext& c, int32_t x, int32_t y, int32_t angle, uint32_t layer,
                          uint32_t colour) {
  DrawDirectionSprite(c, kSpriteStripB, sym::DirectionOffsetsB, x, y, angle, layer, colour);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::DrawDirectionSpriteA, DrawDirectionSpriteA);
XRT_GUEST_ROUTINE(sym::DrawDirectionSpriteB, DrawDirectionSpriteB);

}  // namespace orvane::module
