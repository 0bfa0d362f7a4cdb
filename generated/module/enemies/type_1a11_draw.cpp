// Draw task 1a-11: object type 1a-10's priority task that draws its shadow,
// appendage, body, twenty-two further parts and attachment each frame. The
// base instance (fade pointer 0) draws all of it in the owner's part
// colour; the overlay instance draws the same parts again, without shadow
// and appendage, marked with its fade level.
//
// Index: the part offset tables; single sprites and glows; the shadow;
// the body; the attachment; the task; the handle words.

#include "generated/module/enemies/type_1a11_draw.h"

#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// Where the x offset word of the body's point lies in the part offset
// tables, and the body's frame offsets.
constexpr uint32_t kType1a11BodyOffset = 0x000;
constexpr uint32_t kType1a11BodyFrames = 0x28C;
constexpr uint32_t kType1a11BodySprite = 39102;

// ---- The shadow --------------------------------------------------------

constexpr uint32_t kType1a11ShadowWide = 13570;
constexpr uint32_t kType1a11ShadowNarrow = 13569;  // while part 8 is hidden
constexpr uint32_t kType1a11ShadowWideHalf = 0x240000;
constexpr uint32_t kType1a11ShadowNarrowHalf = 0x200000;
constexpr uint32_t kType1a11ShadowColour = 0x00D0D0D0;

void Type1a11MarkShadow(GuestContext& c, gp<SpriteCommand> entry, uint32_t pattern) {
  if (!entry) return;
  entry->colour = kType1a11ShadowColour;
  FlagSprite(c, entry, pattern);
}

// Three-quarter parallax about screen x 160 of the owner's point and the
// shadow's offset: two halves one half-width either side.
void Type1a11DrawShadow(const Type1a11Frame& f) {
  GuestContext& c = f.c;
  const auto cx = static_cast<uint32_t>(
      ParallaxX(AddWrap(static_cast<int32_t>(f.x), f.w->shadow_dx), ScrollWord(c)));
  const uint32_t y = f.y + f.w->shadow_dy.get();
  const bool wide = f.w->parts[8].hidden == 0;
  const uint32_t id = wide ? kType1a11ShadowWide : kType1a11ShadowNarrow;
  const uint32_t half = wide ? kType1a11ShadowWideHalf : kType1a11ShadowNarrowHalf;
  const uint32_t layer = f.layer - 1;
  // The right half is the left one mirrored.
  Type1a11MarkShadow(c, DrawSprite(c, id, cx - half, y, layer), kShadowPattern);
  Type1a11MarkShadow(c, DrawSprite(c, id, cx + half, y, layer), kShadowPattern | kMirrorBit);
}

// ---- The body ----------------------------------------------------------

void Type1a11DrawBody(const Type1a11Frame& f) {
  const int32_t frame = f.w->parts[2].frame;
  const PartOffset d = Type1a11FrameOffset(f.c, kType1a11BodyFrames, frame);
  const PartOffset t = Type1a11Offset(f.c, kType1a11BodyOffset);
  DrawPartSprite(f.c, kType1a11BodySprite + frame, Px(AddWrap(d.x, t.x)) + f.x,
                 Px(AddWrap(d.y, t.y)) + Part(f.w->motion[13].dy, 10) + f.y, f.layer + 2, f.colour,
                 f.fade, 0);
}

// ---- The attachment ----------------------------------------------------

// The attachment's looks from 5 on stand on a layer of their own.
constexpr uint32_t kType1a11FirstOwnLayerLook = 5;

void Type1a11DrawAttachment(const Type1a11Frame& f) {
  const gp<Type1a10Work> w = f.w;
  const Type1a11Part& part7 = w->parts[7];
  const Type1a11Part& part24 = w->parts[24];
  const int32_t part7_state = part7.state;
  const uint32_t z = f.layer + (part7_state == 2 ? 6 : part7_state == 1 ? 2 : 5);
  uint32_t ax, ay;
  if (part7_state == 1) {
    ax = Part(w->motion[41].dx, 10) + w->offset_300.get() + f.x;
    ay = Part(w->motion[41].dy, 10) + w->offset_304.get() + f.y;
  } else {
    ax = w->offset_300.get() + f.x;
    ay = Part(w->motion[55].dy, 10) + w->offset_304.get() + f.y;
  }
  w->Tail().anchors.attachment.x = static_cast<int32_t>(ax);
  w->Tail().anchors.attachment.y = static_cast<int32_t>(ay);

  const uint32_t mode = static_cast<uint32_t>(part24.state.get());
  if (mode >= kBodyLookCount) return;
  if (mode == kType1a11TrailMode && part24.hidden != 0) return;
  const BodyLook& look = kBodyLooks[mode];
  const int32_t frame = part24.frame;
  const BodyOffset d = FrameOffset(f.c, look.offsets, static_cast<uint32_t>(frame));
  const uint32_t x = ax + static_cast<uint32_t>(d.dx) + Px(look.ex);
  const uint32_t y = ay + static_cast<uint32_t>(d.dy) + Px(look.ey);
  const uint32_t id = look.sprite + static_cast<uint32_t>(frame);
  if (mode == kType1a11TrailMode) {
    DrawTrailCopies(f.c, id, static_cast<int32_t>(x), static_cast<int32_t>(y), kType1a11OwnLayer,
                    w->trail_fade, f.colour, Word(f.c, sym::StageFrameCounter));
  }
  DrawPartSprite(f.c, id, x, y, mode >= kType1a11FirstOwnLayerLook ? kType1a11OwnLayer : z,
                 f.colour, f.fade, 0);
}

// ---- The task ----------------------------------------------------------

uint32_t Type1a11DrawTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t /*manager*/,
                          uint32_t /*handle*/, gp<BodyTaskParams> params) {
  const gp<Type1a10Work> w = Type1a10WorkOf(owner);
  const Type1a11Frame f{
      c,
      w,
      static_cast<uint32_t>(w->x.get()) + Px(2),
      static_cast<uint32_t>(w->y.get()),
      static_cast<uint32_t>(owner->draw_order.get() + owner->draw_order_offset.get()),
      params->colour,
      params->fade};
  if (f.fade == 0) {
    Type1a11DrawShadow(f);
    if (w->parts[1].state > 0) Type1a11DrawCurve(c, w, f.layer + 2);
  }
  Type1a11DrawBody(f);
  DrawType1a11Limbs(f);
  DrawType1a11FrontParts(f);
  Type1a11DrawAttachment(f);
  return 1;
}

}  // namespace

// ---- The handle words --------------------------------------------------

// The instances' creators (the sprite assemblies' type-0 creators) keep
// their handles there; the owner's set-up clears them too.
void Type1a11ClearHandles(GuestContext& c) {
  Word(c, sym::Type1a11BaseTaskHandle) = 0;
  Word(c, sym::Type1a11OverlayTaskHandle) = 0;
  Word(c, sym::Type1a11CompanionTaskHandle) = 0;
}

// ---- The part offset tables --------------------------------------------

PartOffset Type1a11Offset(const GuestContext& c, uint32_t offset) {
  const gp<be<int32_t>> words(c.Address(sym::Type1a11PartOffsets) + offset);
  return {words[0], words[1]};
}

PartOffset Type1a11FrameOffset(const GuestContext& c, uint32_t offset, int32_t frame) {
  const BodyOffset p =
      FramePixels(c.Address(sym::Type1a11PartOffsets) + offset, static_cast<uint32_t>(frame));
  return {p.dx, p.dy};
}

// ---- Single sprites and glows ------------------------------------------

void DrawType1a11Sprite(const Type1a11Frame& f, const Type1a11Part& part, uint32_t id, uint32_t x,
                        uint32_t y, uint32_t layer) {
  if (part.hidden != 0) return;
  DrawPartSprite(f.c, id, x, y, layer, f.colour, f.fade, 0);
}

void DrawType1a11Glow(const Type1a11Frame& f, const Type1a11Part& part, uint32_t selector,
                      uint32_t x, uint32_t y, uint32_t layer) {
  if (f.w->Tail().glow_selector != selector || part.hidden != 0) return;
  Type1a11DrawGlow(f.c, f.w.address(), x, y, layer,
                   f.w.address() + Type1a10TailOffset(offsetof(Type1a10Tail, glow_level)));
}

XRT_GUEST_ROUTINE(sym::Type1a11DrawTask, Type1a11DrawTask);
XRT_GUEST_ROUTINE(sym::Type1a11ClearHandles, Type1a11ClearHandles);

}  // namespace orvane::module
