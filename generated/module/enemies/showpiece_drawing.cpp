// The showpiece unit's drawing: eight pairs of fading afterimages of the
// body along its axis, the body itself twice, the red overlay of 80 tiles
// from state 20 on, and then every item of the table with its glows, cores,
// sparks and trails. Every sprite drawn is given its blend mode and alpha
// (and some a colour), and counted among the frame's recoloured sprites.
#include "generated/module/build/routine_versions.h"
#include "generated/module/enemies/showpiece.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace showpiece_drawing {

constexpr uint32_t kBlend = kAdditivePattern;     // 0x0221: glowing or tinted
constexpr uint32_t kFaded = kAdditivePatternB;    // 0x0223: faded
constexpr uint32_t kSolid = 0x02070000;           // the items' cores
constexpr uint32_t kBodySprite = 39301;
constexpr uint32_t kDropSprite = 39333, kPartSprite = 39336;
constexpr uint32_t kOverlayTile = 368;
constexpr int32_t kOverlayPriority = 163, kTilePriority = 162;
constexpr uint32_t kRed = 0xFF1010, kWhite = 0xFFFFFF;

uint32_t Grey(int32_t level) {
  const uint32_t g = static_cast<uint32_t>(level);
  return g * 65536 + g * 256 + g;
}

uint32_t Mode(uint32_t flags, int32_t alpha) { return flags | (static_cast<uint32_t>(alpha) & 0xFF) << kFadeShift; }

// One sprite with its blend mode and alpha, and a colour when one is given;
// a sprite the list did not take gets nothing and is not counted.
void Draw(GuestContext& c, uint32_t id, int32_t x, int32_t y, int32_t priority, uint32_t flags, int32_t alpha,
          const uint32_t* colour = nullptr) {
  const gp<SpriteCommand> entry = DrawSprite(c, id, x, y, static_cast<uint32_t>(priority));
  if (!entry) return;
  if (colour != nullptr) entry->colour = *colour;
  FlagSprite(c, entry, Mode(flags, alpha));
}
void Draw(GuestContext& c, uint32_t id, int32_t x, int32_t y, int32_t priority, uint32_t flags, int32_t alpha,
          uint32_t colour) {
  Draw(c, id, x, y, priority, flags, alpha, &colour);
}

void DrawShowpieceUnit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<ShowpieceWorkArea> w = ShowpieceWorkOf(object);
  const int32_t priority = w->overlay.get() == 1 ? kOverlayPriority : BaseDrawOrder(object);
  const uint32_t grey = Grey(w->grey);
  const uint32_t frame = static_cast<uint32_t>(w->frame.get());
  const gp<int8_t> offset(c.Address(sym::ShowpieceAfterimageOffsets) + 2 * frame);
  const int32_t x = AddWrap(w->x, (offset[0] - 2) * kUnit);
  const int32_t y = AddWrap(AddWrap(w->y, w->bob.get() / 10), (offset[1] + 12) * kUnit);
  const uint32_t body = kBodySprite + frame;

  const uint32_t axis = w->axis.get() & kAngleMask;
  for (uint32_t i = 0; i < 8; ++i) {
    const int32_t n = static_cast<int32_t>((w->frame_count.get() + 2 * i) & 15);
    const int32_t k = -48 * n;
    const int32_t ox = MulWrap(k, Sine(c, axis)), oy = MulWrap(k, Sine(c, axis + 128));
    // From 111 at the nearest image down to 0 at the farthest.
    const int32_t alpha = MulWrap(w->fade_a, (15 - n) * 111 / 15) / 255;
    Draw(c, body, AddWrap(x, ox), AddWrap(y, oy), priority, kBlend, alpha, grey);
    Draw(c, body, SubWrap(x, ox), SubWrap(y, oy), priority, kBlend, alpha, grey);
  }

  Draw(c, body, x, y, priority, kFaded, w->body_alpha, grey);
  Draw(c, body, x, y, priority, kBlend, w->fade_b);

  if (w->overlay.get() == 1) {
    const int32_t level = w->overlay_alpha;
    // The red deepens from 0x20 at the overlay's floor of 192 to 0x80 at 255.
    const uint32_t colour =
        level >= 192 ? (static_cast<uint32_t>(96 * (level - 192) / 63 + 32) << 16) + 0x0808 : 0xFF0808;
    for (int32_t t = 0; t < 80; ++t) {
      const gp<SpriteCommand> tile =
          DrawSprite(c, kOverlayTile, (t % 8) * 32 * kUnit, (t / 8) * 32 * kUnit, kTilePriority);
      if (!tile) continue;
      tile->colour = colour;
      FlagSprite(c, tile, Mode(kFaded, level));
      PlaceByCorner(tile);
    }
  }

  DrawShowpieceItems(c, object);
}

// The trail of sprite `id` behind an item: four pairs, the near one of each
// at half the offset, fading with the distance.
void Trail(GuestContext& c, gp<ShowpieceItem> item, uint32_t id, uint32_t phase) {
  const uint32_t a = static_cast<uint32_t>(item->angle.get()) & kAngleMask;
  const int32_t s = Sine(c, a), co = Sine(c, a + 128);
  const int32_t level = item->level;
  for (uint32_t i = 0; i < 4; ++i) {
    const int32_t n = static_cast<int32_t>((phase + 2 * i) & 15);
    const int32_t d = MulWrap(16, MulWrap(MulWrap(-n, item->speed), 4096) / 65536);
    const int32_t alpha = MulWrap(level, (15 - n) * 143 / 15) / 255;
    Draw(c, id, AddWrap(item->x, MulWrap(s, d) / 2), AddWrap(item->y, MulWrap(co, d) / 2), item->priority, kBlend,
         alpha);
    Draw(c, id, SubWrap(item->x, MulWrap(s, d)), SubWrap(item->y, MulWrap(co, d)), item->priority, kBlend, alpha);
  }
}

void DrawItem(GuestContext& c, gp<ShowpieceItem> item, uint32_t frame) {
  const uint32_t v = static_cast<uint32_t>(item->variant.get());
  const int32_t x = item->x, y = item->y;
  const int32_t q = item->priority, level = item->level;
  const uint32_t glow = frame & 3, core = (frame - 2) & 3;
  switch (item->kind.get()) {
    case kShowpieceSpark:
      Draw(c, kBodySprite + v, x, y, q, kBlend, level);
      break;
    case kShowpieceDrop:
      Draw(c, kDropSprite + v, x, y, q, kBlend, level);
      break;
    case 2: case 3: case 4: case 5:
      Draw(c, 45413 + glow, x, y, q, kBlend, level / 2, kRed);
      Draw(c, 45403 + core, x, y, q, kSolid, 255, Grey(level));
      Trail(c, item, kPartSprite + v, frame);
      Draw(c, kPartSprite + v, x, y, q, kBlend, level);
      break;
    case kShowpieceInwardSpark:
      Draw(c, 45409 + glow, x, y, q, kBlend, level / 2, kRed);
      Draw(c, 45399 + core, x, y, q, kSolid, 255, Grey(level));
      Trail(c, item, kPartSprite + v, frame);
      Draw(c, kPartSprite + v, x, y, q, kBlend, level);
      Draw(c, 45389 + glow, x, y, q, kBlend, level / 2, kWhite);
      break;
    case kShowpieceOutwardSpark:
      Trail(c, item, kPartSprite + v, frame);
      Draw(c, kPartSprite + v, x, y, q, kBlend, level / 2);
      Draw(c, 45404 + glow, x, y, q, kBlend, level, kWhite);
      break;
    case kShowpieceStar:
      Draw(c, 45405 + glow, x, y, SubWrap(q, 1), kBlend, level / 2, kRed);
      Draw(c, 45395 + core, x, y, SubWrap(q, 1), kSolid, 255, Grey(level));
      Trail(c, item, kDropSprite + v, frame / 4);
      Draw(c, kDropSprite + v, x, y, q, kBlend, level);
      break;
    default:  // the emitter, the charge, the procession: nothing of their own
      break;
  }
}

void DrawShowpieceItems(GuestContext& c, gp<ObjectRecord> object) {
  const gp<ShowpieceWorkArea> w = ShowpieceWorkOf(object);
  if (w->active_count.get() == 0) return;
  const uint32_t frame = Word(c, sym::StageFrameCounter).get();
  for (uint32_t i = 0; i < kShowpieceItemCount; ++i) {
    const gp<ShowpieceItem> item(w.address() + offsetof(ShowpieceWorkArea, items) + sizeof(ShowpieceItem) * i);
    if (item->active.get() == 1) DrawItem(c, item, frame);
  }
}

}  // namespace showpiece_drawing
}  // namespace

void DrawShowpieceUnit(GuestContext& c, gp<ObjectRecord> object) { showpiece_drawing::DrawShowpieceUnit(c, object); }
void DrawShowpieceItems(GuestContext& c, gp<ObjectRecord> object) {
  showpiece_drawing::DrawShowpieceItems(c, object);
}

// Only the third character's modules have the item table.
ORVANE_ROUTINE_VERSIONS(sym::DrawShowpieceItems, &BuildDescriptor::showpiece_unit, kNotBuilt,
                        &showpiece_drawing::DrawShowpieceItems);

}  // namespace orvane::module
