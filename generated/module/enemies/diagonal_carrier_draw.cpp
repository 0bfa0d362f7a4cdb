// The diagonal carrier's draw: up to 13 parts around its position, each
// placed by its frame's offset pair and a constant offset of its set. The
// sets face 64 and 320; facings 448 and 192 draw them mirrored. The turret's
// two parts replace two body parts while the turret tracks; each body part
// is shaded by an overlay, and each arm sways and trails four fading
// afterimages. Every part takes the carrier's tint, dark grey once it is
// dead.

#include <cstdint>

#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/diagonal_carrier.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr uint32_t kCarrierOverlaySprite = 15803;
constexpr uint32_t kCarrierOverlayColour = 0x008C8C8C;
constexpr uint32_t kDeadCarrierColour = 0x00404040;
constexpr uint32_t kAfterimages = 4;

}  // namespace

// The shading over a body part.
void DiagonalCarrierDrawOverlay(GuestContext& c, int32_t x, int32_t y, int32_t priority) {
  const gp<SpriteCommand> shade =
      DrawSprite(c, kCarrierOverlaySprite, x, SubWrap(y, 28 * kUnit), static_cast<uint32_t>(priority));
  FlagSprite(c, shade, kShadowPattern, kCarrierOverlayColour);
}

// Four fading copies of an arm, stepping away from it one pixel at a time
// (to the right when mirrored).
void DiagonalCarrierDrawAfterimages(GuestContext& c, uint32_t id, int32_t x, int32_t y, int32_t priority,
                                    uint32_t mirror) {
  for (uint32_t j = 0; j < kAfterimages; ++j) {
    const int32_t step = static_cast<int32_t>(j) * kUnit;
    const int32_t ax = mirror != 0 ? AddWrap(x, 8 * kUnit + step) : AddWrap(x, 8 * kUnit - step);
    const gp<SpriteCommand> image =
        DrawSprite(c, id, ax, AddWrap(y, step - 36 * kUnit), static_cast<uint32_t>(priority));
    FlagSprite(c, image, kAdditivePatternB | mirror << kTopBitsShift | (32 + 8 * j) << kFadeShift, 0);
  }
}

namespace {

// A part of one set: its first sprite, its offset table (a block of tables
// and the table's place in it) and its constant offset in pixels.
struct CarrierPartSide {
  uint32_t sprite;
  DataSymbol tables;
  uint32_t table;
  int32_t cx, cy;
};
enum class CarrierPartKind : uint8_t { kTurret, kBody, kBodyUnderTurret, kArm };
// The frame a part follows.
enum class CarrierPartFrame : uint8_t { kTurret, kRoll, kAnimatorC, kAnimatorA, kAnimatorB };
struct CarrierPart {
  CarrierPartKind kind;
  CarrierPartFrame frame;
  uint32_t sway;  // the arms' sway history
  CarrierPartSide left, right;
};

constexpr DataSymbol kCarrierLeft = sym::DiagonalCarrierLeftOffsets, kCarrierRight = sym::DiagonalCarrierRightOffsets;
constexpr CarrierPart kCarrierParts[] = {
    {CarrierPartKind::kTurret,
     CarrierPartFrame::kTurret,
     0,
     {14039, kCarrierLeft, 11, -4, 24},
     {14247, kCarrierRight, 12, 4, -48}},
    {CarrierPartKind::kTurret,
     CarrierPartFrame::kTurret,
     0,
     {14023, kCarrierLeft, 10, 48, -16},
     {14231, kCarrierRight, 11, -48, 0}},
    {CarrierPartKind::kBody,
     CarrierPartFrame::kRoll,
     0,
     {14007, kCarrierLeft, 9, -72, -12},
     {14215, kCarrierRight, 10, 72, 8}},
    {CarrierPartKind::kBody,
     CarrierPartFrame::kRoll,
     0,
     {13991, kCarrierLeft, 8, -48, 0},
     {14199, kCarrierRight, 9, 48, -24}},
    {CarrierPartKind::kBodyUnderTurret,
     CarrierPartFrame::kRoll,
     0,
     {13975, kCarrierLeft, 7, -20, 20},
     {14183, kCarrierRight, 8, 20, -40}},
    {CarrierPartKind::kBody,
     CarrierPartFrame::kRoll,
     0,
     {13959, kCarrierLeft, 6, -16, -68},
     {14167, kCarrierRight, 7, 16, 52}},
    {CarrierPartKind::kBody,
     CarrierPartFrame::kRoll,
     0,
     {13943, kCarrierLeft, 5, 8, -56},
     {14151, kCarrierRight, 6, -8, 40}},
    {CarrierPartKind::kBodyUnderTurret,
     CarrierPartFrame::kRoll,
     0,
     {13927, kCarrierLeft, 4, 48, -16},
     {14135, kCarrierRight, 5, -48, 0}},
    {CarrierPartKind::kArm,
     CarrierPartFrame::kAnimatorC,
     1,
     {13863, sym::DiagonalCarrierLeftArmOffsets, 0, -108, -96},
     {14071, kCarrierRight, 1, 60, 40}},
    {CarrierPartKind::kArm,
     CarrierPartFrame::kAnimatorC,
     1,
     {13879, kCarrierLeft, 1, -60, -40},
     {14087, kCarrierRight, 2, 112, 96}},
    {CarrierPartKind::kArm,
     CarrierPartFrame::kTurret,
     0,
     {13847, kCarrierLeft, 0, 0, 0},
     {14055, kCarrierRight, 0, 0, 0}},
    {CarrierPartKind::kArm,
     CarrierPartFrame::kAnimatorA,
     2,
     {13911, kCarrierLeft, 3, -56, -28},
     {14119, kCarrierRight, 4, 56, 44}},
    {CarrierPartKind::kArm,
     CarrierPartFrame::kAnimatorB,
     3,
     {13895, kCarrierLeft, 2, -44, -36},
     {14103, kCarrierRight, 3, 44, 52}},
};
constexpr uint32_t kOffsetTableBytes = 32;

struct CarrierSetChoice {
  int32_t facing;
  bool right;
  uint32_t mirror;
};
constexpr CarrierSetChoice kCarrierSets[] = {{64, false, 0}, {448, false, 1}, {320, true, 0}, {192, true, 1}};

uint32_t CarrierPartFrameOf(const CarrierWorkBack& w, CarrierPartFrame frame) {
  switch (frame) {
    case CarrierPartFrame::kTurret:
      return static_cast<uint32_t>(w.turret_frame.get());
    case CarrierPartFrame::kRoll:
      return static_cast<uint32_t>(w.roll.get() / 32) & 15;
    case CarrierPartFrame::kAnimatorC:
      return static_cast<uint32_t>(w.anim_c.frame.get());
    case CarrierPartFrame::kAnimatorA:
      return static_cast<uint32_t>(w.anim_a.frame.get());
    case CarrierPartFrame::kAnimatorB:
      return static_cast<uint32_t>(w.anim_b.frame.get());
  }
  return 0;
}

void DiagonalCarrierDraw(GuestContext& c, gp<ObjectRecord> object) {
  const CarrierWork work = CarrierWorkOf(object);
  const CarrierWorkBack& w = *work.back;
  const CarrierSetChoice* set = nullptr;
  for (const CarrierSetChoice& s : kCarrierSets) {
    if (s.facing == w.facing) set = &s;
  }
  if (set == nullptr) return;

  const int32_t p = BaseDrawOrder(object);
  const uint32_t tint = w.dead != 0 ? kDeadCarrierColour : w.tint_a.get();
  const ScreenPoint at = ToScreen(object, work.front->head.x, work.front->head.y);
  // Each part drawn straight takes the tint and, in a mirrored facing, the
  // mirror bit.
  const auto draw = [&](uint32_t id, int32_t x, int32_t y) {
    const gp<SpriteCommand> sprite = DrawSprite(c, id, x, y, static_cast<uint32_t>(p));
    if (!sprite) return;
    sprite->colour = tint;
    MirrorSprite(sprite, set->mirror);
  };

  for (const CarrierPart& part : kCarrierParts) {
    if (part.kind == CarrierPartKind::kTurret && w.turret_on != 1) continue;
    if (part.kind == CarrierPartKind::kBodyUnderTurret && w.turret_on != 0) continue;
    const CarrierPartSide& side = set->right ? part.right : part.left;
    const uint32_t n = CarrierPartFrameOf(w, part.frame);
    const PixelOffset d = OffsetPairAt(c, side.tables, side.table * kOffsetTableBytes / 2 + n);
    const int32_t dx = AddWrap(d.dx, side.cx * kUnit), dy = AddWrap(d.dy, side.cy * kUnit);
    const int32_t x = set->mirror != 0 ? SubWrap(at.x, dx) : AddWrap(at.x, dx);
    const int32_t y = AddWrap(at.y, dy);
    const uint32_t id = side.sprite + n;

    if (part.kind == CarrierPartKind::kArm) {
      DiagonalCarrierDrawAfterimages(c, id, x, y, SubWrap(p, 1), set->mirror);
      draw(id, x, AddWrap(y, w.sway[part.sway][0].offset / 10));
    } else {
      draw(id, x, y);
      if (part.kind != CarrierPartKind::kTurret) DiagonalCarrierDrawOverlay(c, x, y, SubWrap(p, 1));
    }
  }
}

}  // namespace

XRT_GUEST_ROUTINE(sym::DiagonalCarrierDrawOverlay, DiagonalCarrierDrawOverlay);
XRT_GUEST_ROUTINE(sym::DiagonalCarrierDrawAfterimages, DiagonalCarrierDrawAfterimages);
XRT_GUEST_ROUTINE(sym::DiagonalCarrierDraw, DiagonalCarrierDraw);

}  // namespace orvane::module
