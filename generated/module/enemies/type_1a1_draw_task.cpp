// Draw task 1a-1, the twenty-one-part body: every frame it draws the owner's
// parts from the tail to the core, the four limbs on part 4 and the two
// appendages around the core, and writes back where each part was drawn.
// The base instance adds ground marks, silhouettes, blobs and glows; the
// overlay instance draws the parts again in its colour and fade level.
//
// Index: the direction fold and the offset tables; shadows; one part; the
// limbs; the core; the task; its creators.
#include "generated/module/enemies/draw_task_slots.h"
#include "generated/module/enemies/part_sprites.h"
#include "generated/module/enemies/type_1a1_draw.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// --- The direction fold and the offset tables ---------------------------

// Per direction 0 to 32 a (dx, dy) pair of signed bytes in whole pixels;
// the tables lie 72 bytes apart.
enum BodyTable : uint32_t {
  kBodyLowerLimbsLoose = 0,
  kBodyLowerLimbs = 1,
  kBodyPart4Table = 2,
  kBodyUpperLimbsLoose = 3,
  kBodyUpperLimbs = 4,
  kBodyCoreLowerTable = 5,
  kBodyCoreUpperTable = 6,
  kBodyCoreTable = 7,
  kBodySegmentTable = 8,  // parts 1 to 3 and 5 to 12
  kBodyTailTable = 9,     // parts 13 to 19
  kBodyTipTable = 10,     // part 20
};
constexpr uint32_t kBodyTableStride = 72;

// (x, y) word pairs in whole pixels, 8 bytes apart.
enum BodyWordPair : uint32_t {
  kBodyLowerLimbsLooseWords = 0,
  kBodyLowerLimbsWords = 1,
  kBodyUpperLimbsLooseWords = 2,
  kBodyUpperLimbsWords = 3,
  kBodyCoreLowerWords = 4,
  kBodyCoreUpperWords = 5,
  kBodyCoreWords = 6,
};

// A pair of offsets, or a position.
struct BodyPoint {
  int32_t x, y;
};

BodyPoint BodyTableOffset(const GuestContext& c, BodyTable table, uint32_t direction) {
  const uint8_t* pair =
      HostOf(c.Address(sym::Type1a1DirectionOffsets) + kBodyTableStride * table + 2 * direction);
  return {static_cast<int8_t>(pair[0]), static_cast<int8_t>(pair[1])};
}

BodyPoint BodyWords(const GuestContext& c, BodyWordPair pair) {
  return {static_cast<int32_t>(Word(c, sym::Type1a1OffsetWords, 2 * pair).get()),
          static_cast<int32_t>(Word(c, sym::Type1a1OffsetWords, 2 * pair + 1).get())};
}

// --- Shadows --------------------------------------------------------------

// Shadows fall 80 pixels down the playfield, on the layer 20 below the
// owner's.
constexpr int32_t kBodyShadowDrop = 0x500000;
constexpr int32_t kBodyShadowLayerDrop = 20;
constexpr uint32_t kBodyGroundMarkSprite = 15804;
constexpr uint32_t kBodyBlobSprite = 15802;
constexpr uint32_t kBodySilhouettePattern = kAdditivePatternB | 16 << kFadeShift;

int32_t BodyShadowX(int32_t x) { return PixelsToFixed(ShadowPixelX(x / 65536)); }

struct BodyFrame {
  GuestContext& c;
  Type1a1Work work;
  int32_t layer;    // the owner's
  uint32_t colour;  // addresses of the instance's colour and fade words
  uint32_t fade;
  bool base() const { return fade == 0; }
};

// A sprite on the shadow layer at the shadow of x.
gp<SpriteCommand> DrawBodyShadowSprite(BodyFrame& f, uint32_t id, int32_t x, int32_t y) {
  return DrawSprite(f.c, id, static_cast<uint32_t>(BodyShadowX(x)), static_cast<uint32_t>(y),
                    static_cast<uint32_t>(SubWrap(f.layer, kBodyShadowLayerDrop)));
}

void DrawBodyMark(BodyFrame& f, int32_t x, int32_t y) {
  if (const gp<SpriteCommand> mark = DrawBodyShadowSprite(f, kBodyGroundMarkSprite, x, y)) {
    mark->colour = kNeutralSpriteColour;
    FlagSprite(f.c, mark, kShadowPattern);
  }
}

// A part's mark on the ground below it.
void DrawBodyGroundMark(BodyFrame& f, int32_t x, int32_t y) {
  DrawBodyMark(f, x, SubWrap(y, kBodyShadowDrop));
}

void DrawBodySilhouette(BodyFrame& f, uint32_t id, int32_t x, int32_t y, uint32_t mirror) {
  if (const gp<SpriteCommand> silhouette =
          DrawBodyShadowSprite(f, id, x, SubWrap(y, kBodyShadowDrop))) {
    silhouette->colour = 0;
    FlagSprite(f.c, silhouette, mirror << kTopBitsShift | kBodySilhouettePattern);
  }
}

void DrawBodyBlob(BodyFrame& f, int32_t x, int32_t y) {
  if (const gp<SpriteCommand> blob =
          DrawBodyShadowSprite(f, kBodyBlobSprite, x, SubWrap(y, kBodyShadowDrop))) {
    FlagSprite(f.c, blob, kShadowPattern);
  }
}

// --- One part -------------------------------------------------------------

struct BodyPartDrawn {
  int32_t x, y;
  FoldedDirection fold;
  int32_t layer;
  int32_t angle;
  bool shown;
};

int32_t BodyPartLayer(const BodyFrame& f, const Type1a1Part& part) {
  return AddWrap(SubWrap(f.layer, part.depth), 2);
}

// Draws part k with the sprite set from `first_sprite` at its point moved by
// the table's offset for its direction; the drawn position is written even
// for a hidden part.
BodyPartDrawn DrawBodyPart(BodyFrame& f, uint32_t k, uint32_t first_sprite, BodyTable table) {
  const gp<Type1a1Part> part = f.work.part(k);
  const int32_t angle = part->angle;
  const FoldedDirection fold = FoldDirection(angle);
  const BodyPoint d = BodyTableOffset(f.c, table, fold.direction);
  const int32_t x = AddWrap(part->x, PixelsToFixed(fold.sign * d.x));
  const int32_t y = AddWrap(AddWrap(part->y, PixelsToFixed(d.y)), f.work.part_offset(k).get() / 10);
  const gp<DrawnPosition> drawn = f.work.drawn_part(k);
  drawn->x = x;
  drawn->y = y;
  const BodyPartDrawn out = {x, y, fold, BodyPartLayer(f, *part), angle, part->hidden.get() == 0};
  if (out.shown) {
    DrawPartSprite(f.c, first_sprite + fold.direction, static_cast<uint32_t>(x),
                   static_cast<uint32_t>(y), static_cast<uint32_t>(out.layer), f.colour, f.fade,
                   fold.mirror);
  }
  return out;
}

// Glows go three layers above the owner, in the base instance only.
void GlowOnBodyPart(BodyFrame& f, const BodyPartDrawn& part, uint32_t kind) {
  if (!part.shown || !f.base()) return;
  Type1a1DrawGlow(f.c, f.work.address(), kind, part.x, part.y, AddWrap(f.layer, 3), part.angle);
}

// --- The limbs --------------------------------------------------------------

constexpr uint32_t kBodyLimbGlowKind = 3;

struct BodyLimbSlot {
  bool mirrored;  // slots 1 and 3 mirror slots 0 and 2
  bool lower;     // slots 0 and 1 hang below part 4, slots 2 and 3 above
  uint32_t attached_sprite, loose_sprite;
  BodyTable attached_table, loose_table;
  BodyWordPair attached_words, loose_words;
};

// In drawing order.
constexpr struct {
  uint32_t slot;
  BodyLimbSlot shape;
} kBodyLimbSlots[] = {
    {0,
     {false, true, 20225, 20258, kBodyLowerLimbs, kBodyLowerLimbsLoose, kBodyLowerLimbsWords,
      kBodyLowerLimbsLooseWords}},
    {2,
     {false, false, 20324, 20357, kBodyUpperLimbs, kBodyUpperLimbsLoose, kBodyUpperLimbsWords,
      kBodyUpperLimbsLooseWords}},
    {1,
     {true, true, 20225, 20258, kBodyLowerLimbs, kBodyLowerLimbsLoose, kBodyLowerLimbsWords,
      kBodyLowerLimbsLooseWords}},
    {3,
     {true, false, 20324, 20357, kBodyUpperLimbs, kBodyUpperLimbsLoose, kBodyUpperLimbsWords,
      kBodyUpperLimbsLooseWords}},
};

constexpr int32_t kBodyLimbFlipDrop = 0x100000;

void DrawBodyLimb(BodyFrame& f, uint32_t slot, const BodyLimbSlot& shape,
                  const BodyPartDrawn& part4) {
  const gp<Type1a1Part> body = f.work.part(4);
  const int32_t x4 = body->x, y4 = body->y;
  const int32_t step = AddWrap(part4.angle, 4) >> 3;
  int32_t e = (shape.mirrored ? SubWrap(0, step) : step) & 63;
  uint32_t flip = shape.mirrored ? 1 : 0;
  int32_t g = 1;
  if (e > 32) {
    e -= 32;
    flip = shape.mirrored ? 2 : 3;
    g = -1;
  }

  const gp<Type1a1Limb> limb = f.work.limb(slot);
  const bool attached = limb->attached.get() != 0;
  const BodyPoint d = BodyTableOffset(f.c, attached ? shape.attached_table : shape.loose_table,
                                      static_cast<uint32_t>(e));
  const BodyPoint k = BodyWords(f.c, attached ? shape.attached_words : shape.loose_words);
  const int32_t hx = PixelsToFixed(MulWrap(AddWrap(d.x, k.x), g));
  const int32_t hy = PixelsToFixed(MulWrap(AddWrap(d.y, k.y), g));
  const int32_t x = shape.mirrored ? SubWrap(x4, hx) : AddWrap(x4, hx);
  int32_t y = AddWrap(AddWrap(y4, hy), f.work.limb_offset().get() / 10);
  if (g == -1) y = shape.lower ? SubWrap(y, kBodyLimbFlipDrop) : AddWrap(y, kBodyLimbFlipDrop);
  limb->x = x;
  limb->y = y;
  const gp<DrawnPosition> drawn = f.work.drawn_limb(slot);
  drawn->x = x;
  drawn->y = y;

  // An attached limb goes with part 4; a loose one is drawn whatever part 4
  // does, and on the upper pair also glows and casts a blob.
  const int32_t layer = shape.lower ? SubWrap(part4.layer, 2) : AddWrap(part4.layer, 2);
  const uint32_t sprite =
      (attached ? shape.attached_sprite : shape.loose_sprite) + static_cast<uint32_t>(e);
  if (attached && !part4.shown) return;
  DrawPartSprite(f.c, sprite, static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                 static_cast<uint32_t>(layer), f.colour, f.fade, flip);
  if (!attached && !shape.lower && f.base()) {
    Type1a1DrawGlow(f.c, f.work.address(), kBodyLimbGlowKind, x, y, AddWrap(f.layer, 3),
                    part4.angle);
    DrawBodyBlob(f, x, y);
  }
}

// --- The core ----------------------------------------------------------------

constexpr uint32_t kBodyCoreSprite = 20456;
constexpr uint32_t kBodyCoreUpperSprite = 20423;
constexpr uint32_t kBodyCoreLowerSprite = 20390;
constexpr int32_t kBodyStraightAngle = 256;

// Part 0 with its two extra sprites and, between them, the appendages.
void DrawBodyCore(BodyFrame& f) {
  const gp<Type1a1Part> core = f.work.part(0);
  const int32_t angle = core->angle;
  const FoldedDirection fold = FoldDirection(angle);
  const int32_t bx = AddWrap(core->x, static_cast<int32_t>(static_cast<uint32_t>(fold.sign) << 18));
  const int32_t by = SubWrap(AddWrap(core->y, f.work.part_offset(0).get() / 10), 0x40000);
  const int32_t layer = BodyPartLayer(f, *core);
  const auto at = [&](BodyTable table, BodyWordPair words) {
    const BodyPoint d = BodyTableOffset(f.c, table, fold.direction);
    const BodyPoint k = BodyWords(f.c, words);
    return BodyPoint{AddWrap(bx, PixelsToFixed(MulWrap(AddWrap(d.x, k.x), fold.sign))),
                     AddWrap(by, PixelsToFixed(AddWrap(d.y, k.y)))};
  };
  const auto draw = [&](uint32_t first_sprite, const BodyPoint& p, int32_t on_layer) {
    DrawPartSprite(f.c, first_sprite + fold.direction, static_cast<uint32_t>(p.x),
                   static_cast<uint32_t>(p.y), static_cast<uint32_t>(on_layer), f.colour, f.fade,
                   fold.mirror);
  };

  const BodyPoint p = at(kBodyCoreTable, kBodyCoreWords);
  const gp<DrawnPosition> drawn = f.work.drawn_part(0);
  drawn->x = p.x;
  drawn->y = p.y;
  if (core->hidden.get() != 0) return;
  draw(kBodyCoreSprite, p, layer);
  if (f.base()) {
    DrawBodySilhouette(f, kBodyCoreSprite + fold.direction, p.x, p.y, fold.mirror);
    DrawBodyBlob(f, p.x, p.y);
  }
  // Below a straight angle appendage 0 goes one layer above the core, above
  // it appendage 1, at a straight angle both.
  const int32_t above = AddWrap(layer, 1);
  Type1a1DrawCurve(f.c, 0, f.work.address(), angle > kBodyStraightAngle ? layer : above, f.colour,
                   f.fade);
  Type1a1DrawCurve(f.c, 1, f.work.address(), angle < kBodyStraightAngle ? layer : above, f.colour,
                   f.fade);
  draw(kBodyCoreUpperSprite, at(kBodyCoreUpperTable, kBodyCoreUpperWords), layer);
  draw(kBodyCoreLowerSprite, at(kBodyCoreLowerTable, kBodyCoreLowerWords), AddWrap(layer, 2));
}

// --- The task ----------------------------------------------------------------

constexpr uint32_t kBodyTipSprite = 20589;
constexpr uint32_t kBodyTailSprite = 20556;
constexpr uint32_t kBodySegmentSprite = 20523;
constexpr uint32_t kBodyPart4Sprite = 20291;
constexpr uint32_t kBodyTipGlowKind = 1, kBodyTailGlowKind = 0, kBodySegmentGlowKind = 1,
                   kBodyPart4GlowKind = 2, kBodyNeckGlowKind = 0;

// Beside each body part, a mark off to its side and further down the ground.
void DrawBodySideMark(BodyFrame& f, const BodyPartDrawn& part) {
  const uint32_t i = static_cast<uint32_t>(part.angle) + 128;
  const auto scaled = [](int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) << 6); };
  DrawBodyMark(f, AddWrap(part.x, scaled(Sine(f.c, i))),
               AddWrap(part.y, scaled(SubWrap(Sine(f.c, i + 128), 0x14000))));
}

uint32_t Type1a1DrawTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t, uint32_t,
                         gp<be<uint32_t>> parameters) {
  BodyFrame f{c, Type1a1Work(owner->work_address),
              AddWrap(owner->draw_order, owner->draw_order_offset), parameters[0].get(),
              parameters[1].get()};
  f.work.glow_calls() = 0;

  if (f.base()) {
    for (uint32_t k = 0; k < kType1a1Parts; ++k) {
      const gp<Type1a1Part> part = f.work.part(k);
      if (part->hidden.get() == 0) DrawBodyGroundMark(f, part->x, part->y);
    }
  }

  const BodyPartDrawn tip = DrawBodyPart(f, 20, kBodyTipSprite, kBodyTipTable);
  GlowOnBodyPart(f, tip, kBodyTipGlowKind);
  if (tip.shown && f.base()) {
    DrawBodySilhouette(f, kBodyTipSprite + tip.fold.direction, tip.x, tip.y, tip.fold.mirror);
    DrawBodyBlob(f, tip.x, tip.y);
  }
  for (uint32_t k = 19; k >= 13; --k)
    GlowOnBodyPart(f, DrawBodyPart(f, k, kBodyTailSprite, kBodyTailTable), kBodyTailGlowKind);
  for (uint32_t k = 12; k >= 5; --k) {
    const BodyPartDrawn part = DrawBodyPart(f, k, kBodySegmentSprite, kBodySegmentTable);
    GlowOnBodyPart(f, part, kBodySegmentGlowKind);
    if (part.shown && f.base()) DrawBodySideMark(f, part);
  }
  const BodyPartDrawn part4 = DrawBodyPart(f, 4, kBodyPart4Sprite, kBodyPart4Table);
  GlowOnBodyPart(f, part4, kBodyPart4GlowKind);
  for (const auto& limb : kBodyLimbSlots) DrawBodyLimb(f, limb.slot, limb.shape, part4);
  for (uint32_t k = 3; k >= 1; --k)
    GlowOnBodyPart(f, DrawBodyPart(f, k, kBodySegmentSprite, kBodySegmentTable), kBodyNeckGlowKind);
  DrawBodyCore(f);
  return 1;
}

// --- Its creators --------------------------------------------------------------

constexpr uint32_t kType1a1OverlayStartColour = 0x00FFFFFF;

uint32_t CreateType1a1Instance(GuestContext& c, uint32_t manager, uint32_t colour, uint32_t fade,
                               DataSymbol handle_word) {
  const uint32_t handle = StartTintedDrawTask(c, manager, sym::Type1a1DrawTask, colour, fade);
  Word(c, handle_word) = handle;
  return handle;
}

uint32_t CreateType1a1OverlayTask(GuestContext& c, uint32_t manager, uint32_t work_address) {
  const Type1a1Work work(work_address);
  *gp<be<uint32_t>>(work.overlay_colour()) = kType1a1OverlayStartColour;
  return CreateType1a1Instance(c, manager, work.overlay_colour(), work.overlay_fade(),
                               sym::Type1a1OverlayTaskHandle);
}

uint32_t CreateType1a1BaseTask(GuestContext& c, uint32_t manager, uint32_t work_address) {
  return CreateType1a1Instance(c, manager, Type1a1Work(work_address).base_colour(), 0,
                               sym::Type1a1BaseTaskHandle);
}

void Type1a1ClearHandles(GuestContext& c) {
  Word(c, sym::Type1a1BaseTaskHandle) = 0;
  Word(c, sym::Type1a1OverlayTaskHandle) = 0;
}

void FoldDirection64(GuestContext&, int32_t angle, gp<be<uint32_t>> direction,
                     gp<be<uint32_t>> mirror, gp<be<int32_t>> sign) {
  const FoldedDirection fold = FoldDirection(angle);
  *direction = fold.direction;
  *mirror = fold.mirror;
  *sign = fold.sign;
}

}  // namespace

FoldedDirection FoldDirection(int32_t angle) {
  const auto d = static_cast<uint32_t>(AddWrap(angle, 4) >> 3) & 63;
  if (d > 32) return {64 - d, 1, -1};
  return {d, 0, 1};
}

XRT_GUEST_ROUTINE(sym::Type1a1DrawTask, Type1a1DrawTask);
XRT_GUEST_ROUTINE(sym::CreateType1a1OverlayTask, CreateType1a1OverlayTask);
XRT_GUEST_ROUTINE(sym::CreateType1a1BaseTask, CreateType1a1BaseTask);
XRT_GUEST_ROUTINE(sym::Type1a1ClearHandles, Type1a1ClearHandles);
// One routine at two places of the image.
XRT_GUEST_ROUTINE(sym::FoldDirection64, FoldDirection64);
XRT_GUEST_ROUTINE(sym::FoldDirection64Twin, FoldDirection64);

}  // namespace orvane::module
