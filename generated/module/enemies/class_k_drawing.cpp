// The walking machine's drawing: body, four legs, hatch, turret and the
// glow at the joints, each one sprite placed from the part's frame and
// offset tables and the swing of its oscillator. Type 66 faces one way,
// type 68 is its mirror image, type 67 the front view.
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "generated/module/enemies/class_k.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// Where a part's sprite id and offset come from.
enum class UnitKPartFrame : uint8_t { kNone, kBody, kLimb84, kLimb88, kLimb92, kLimb96, kHatch, kTurret };
// How a part's offset table is picked: the side views' tables, or the
// front view's.
enum class UnitKTable : uint8_t {
  // A part with this value has no table and stands at its own dx and dy; UnitKDrawParts tests for
  // it before asking for a table.
  kNone,
  kBody,
  // The numbers are byte offsets in the work area: limb_frames starts at 84 with four bytes a leg,
  // so 84, 88, 92 and 96 are legs 0 to 3, driven by swing groups 1 to 4.
  kLimb84,
  kLimb88,
  kLimb92,
  kLimb96,
  kHatch,
  kTurret,
  kFrontBody,
  kFrontLimbUpper,
  kFrontLimbLower,
  kFrontHatch,
  kFrontTurret
};

// One part: its first sprite id, its frame and offset table, whole-pixel
// offsets, the sign of the table's x offset, the swing groups (and their
// multiples) added to x and y, whether it is drawn one level nearer, and
// its look.
struct UnitKPart {
  // The part's frame index is added to this, so the sprites of one part must have consecutive ids.
  uint32_t id;
  UnitKPartFrame frame;
  UnitKTable table;
  // -1 lets a right leg of the front view reuse the left leg's table; such parts also set flipped
  // to reuse its sprites.
  int32_t ox_sign;
  int32_t dx, dy;
  // Group numbers must stay below 8, the number of swing values UnitKDrawParts prepares.
  int32_t qx, qx_mul, qy, qy_mul;  // group -1: none
  bool nearer;
  uint32_t glow;  // a blend pattern, or 0 for a tinted part
  bool flipped;
};

constexpr uint32_t kUnitKGlow = kShadowPattern, kUnitKGlowFlipped = kShadowPattern | kMirrorBit;
using F = UnitKPartFrame;
using T = UnitKTable;

// Serves both side views: type 68 draws the same rows with x negated. Adding or moving a row
// shifts the index that kUnitKCameraPart refers to.
constexpr UnitKPart kUnitKSide[] = {
    {10452, F::kNone, T::kNone, 0, 0, -16, -1, 0, -1, 0, true, kUnitKGlow, false},
    {10393, F::kBody, T::kBody, 1, 24, 32, -1, 0, -1, 0, false, 0, false},
    {10401, F::kLimb92, T::kLimb92, 1, -4, 20, 3, 1, 3, 2, false, 0, false},
    {10409, F::kLimb84, T::kLimb84, 1, -28, 0, 1, 1, 1, 2, false, 0, false},
    {10417, F::kNone, T::kNone, 0, 0, 0, -1, 0, 7, 1, false, 0, false},
    {10427, F::kLimb96, T::kLimb96, 1, 28, -8, 4, 1, 4, 2, false, 0, false},
    {15793, F::kNone, T::kNone, 0, 28, -24, 4, 1, 4, 1, true, kUnitKGlow, false},
    {10435, F::kLimb88, T::kLimb88, 1, -4, -20, 2, 1, 2, 2, false, 0, false},
    {15793, F::kNone, T::kNone, 0, -4, -44, 2, 1, 2, 1, true, kUnitKGlow, false},
    {10418, F::kHatch, T::kHatch, 1, 4, 16, -1, 0, 6, 1, false, 0, false},
    {10426, F::kNone, T::kNone, 0, -12, 0, -1, 0, 5, 1, false, 0, false},
    {10443, F::kTurret, T::kTurret, 1, -24, -8, -1, 0, 0, 1, false, 0, false},
};
// Type 68 draws the side view's part 11 from the full camera words.
constexpr uint32_t kUnitKCameraPart = 10;

// The legs come in pairs sharing sprites and tables, with the right one mirrored. The front view
// adds swing to y only.
constexpr UnitKPart kUnitKFront[] = {
    {10496, F::kNone, T::kNone, 0, 6, -16, -1, 0, -1, 0, true, kUnitKGlow, false},
    {10453, F::kBody, T::kFrontBody, 1, -8, 40, -1, 0, -1, 0, false, 0, false},
    {10461, F::kLimb92, T::kFrontLimbLower, 1, -20, 8, -1, 0, 3, 1, false, 0, false},
    {15793, F::kNone, T::kNone, 0, -24, -8, -1, 0, 3, 1, true, kUnitKGlowFlipped, false},
    {10461, F::kLimb96, T::kFrontLimbLower, -1, 20, 8, -1, 0, 4, 1, false, 0, true},
    {15793, F::kNone, T::kNone, 0, 24, -8, -1, 0, 4, 1, true, kUnitKGlow, false},
    {10469, F::kNone, T::kNone, 0, 0, 0, -1, 0, 7, 1, false, 0, false},
    {10479, F::kLimb84, T::kFrontLimbUpper, 1, -20, -12, -1, 0, 1, 1, false, 0, false},
    {15793, F::kNone, T::kNone, 0, -22, -36, -1, 0, 1, 1, true, kUnitKGlowFlipped, false},
    {10479, F::kLimb88, T::kFrontLimbUpper, -1, 20, -12, -1, 0, 2, 1, false, 0, true},
    {15793, F::kNone, T::kNone, 0, 22, -36, -1, 0, 2, 1, true, kUnitKGlow, false},
    {10470, F::kHatch, T::kFrontHatch, 1, 0, 20, -1, 0, 6, 1, false, 0, false},
    {10478, F::kNone, T::kNone, 0, 4, -4, -1, 0, 5, 1, false, 0, false},
    {10487, F::kTurret, T::kFrontTurret, 1, 0, -16, -1, 0, 0, 1, false, 0, false},
};

DataSymbol UnitKOffsetTable(UnitKTable table) {
  switch (table) {
    case T::kBody:
      return sym::UnitKBodyOffsets;
    case T::kLimb84:
      return sym::UnitKLimb84Offsets;
    case T::kLimb88:
      return sym::UnitKLimb88Offsets;
    case T::kLimb92:
      return sym::UnitKLimb92Offsets;
    case T::kLimb96:
      return sym::UnitKLimb96Offsets;
    case T::kHatch:
      return sym::UnitKHatchOffsets;
    case T::kTurret:
      return sym::UnitKTurretOffsets;
    case T::kFrontBody:
      return sym::UnitKFrontBodyOffsets;
    case T::kFrontLimbUpper:
      return sym::UnitKFrontUpperLimbOffsets;
    case T::kFrontLimbLower:
      return sym::UnitKFrontLowerLimbOffsets;
    case T::kFrontHatch:
      return sym::UnitKFrontHatchOffsets;
    // Covers the front turret and also kNone, so a part without a table must not get here.
    default:
      return sym::UnitKFrontTurretOffsets;
  }
}

// The turret's frame from its angle, by view.
uint32_t UnitKTurretIndex(uint32_t type, uint32_t angle) {
  const auto a = static_cast<int32_t>(angle & 511);
  // 336 to 368 gives frames 0 to 2; an angle of 352 is frame 1, and anything below 336 is frame 0.
  if (type == 66) return static_cast<uint32_t>((std::min(std::max(a, 336), 368) - 336) >> 4);
  if (type == 68) {
    const int32_t m = std::max(a, 144);
    // Counts the other way for the mirrored view: 208 is frame 0, 176 is frame 2 and 144 is frame
    // 4. Angles above 208 stay at frame 0.
    return m <= 208 ? static_cast<uint32_t>((208 - m) / 16) : 0;
  }
  // The front view has nine frames, 0 at 192 and 8 at 320, with 256 giving the middle frame 4.
  return static_cast<uint32_t>((std::min(std::max(a, 192), 320) - 192) / 16);
}

// Body and legs go through a table that maps the animation step to a sprite frame; hatch and
// turret use their number directly. Parts with no frame source get 0, which leaves their id
// unchanged.
uint32_t UnitKFrameOf(const GuestContext& c, const UnitKWork& w, UnitKPartFrame frame) {
  const gp<int8_t> walk(c.Address(sym::UnitKWalkFrames)), limbs(c.Address(sym::UnitKLimbFrames));
  const auto limb = [&](uint32_t i) {
    return static_cast<uint32_t>(static_cast<int32_t>(limbs[static_cast<uint32_t>(w.limb_frames[i].get())]));
  };
  switch (frame) {
    case F::kBody:
      return static_cast<uint32_t>(static_cast<int32_t>(walk[static_cast<uint32_t>(w.walk_frame.get())]));
    case F::kLimb84:
      return limb(0);
    case F::kLimb88:
      return limb(1);
    case F::kLimb92:
      return limb(2);
    case F::kLimb96:
      return limb(3);
    case F::kHatch:
      return static_cast<uint32_t>(w.hatch_frame.get());
    case F::kTurret:
      return UnitKTurretIndex(w.type, w.turret_angle);
    default:
      return 0;
  }
}

// Draws one view from its part list. Each part's position is the machine's screen point plus table
// offset, fixed offset and swing; mirrored negates the x share only, so one list serves both
// directions.
void UnitKDrawParts(GuestContext& c, gp<ObjectRecord> object, const UnitKWork& w, const UnitKPart* parts,
                    uint32_t count, bool mirrored) {
  const ScreenPoint s = ToScreen(object, w.x, w.y);
  const int32_t d = AddWrap(object->draw_order, object->draw_order_offset);
  int32_t q[8];
  // Scales the swings down to screen offsets. The division drops toward zero, so a leg resting at
  // -2 adds nothing.
  for (uint32_t g = 0; g < 8; ++g) q[g] = w.swing[g].entries[0].value / 10;
  const int32_t sign = mirrored ? -1 : 1;
  for (uint32_t i = 0; i < count; ++i) {
    const UnitKPart& p = parts[i];
    const uint32_t index = UnitKFrameOf(c, w, p.frame);
    int32_t ox = 0, oy = 0;
    if (p.table != T::kNone) {
      const gp<int8_t> pair = gp<int8_t>(c.Address(UnitKOffsetTable(p.table))) + static_cast<int32_t>(2 * index);
      // Tables hold signed byte pairs, x then y, in whole pixels, so frame 3 starts at byte 6.
      ox = pair[0u];
      oy = pair[1u];
    }
    // A body row with dx 24 and a table x of 2 lands 26 pixels to the right, or 26 to the left
    // when mirrored. The swing is already in 16.16 and is not multiplied by kUnit.
    const int32_t dx = sign * (p.ox_sign * ox + p.dx) * kUnit + sign * (p.qx < 0 ? 0 : p.qx_mul * q[p.qx]);
    const int32_t dy = (oy + p.dy) * kUnit + (p.qy < 0 ? 0 : p.qy_mul * q[p.qy]);
    int32_t x = AddWrap(s.x, dx), y = AddWrap(s.y, dy);
    // Replaces the position worked out above, using the camera words in place of ToScreen. This
    // row has no table, a dy of 0 and a multiple of 1, so -dx and the plain swing value are all it
    // needs.
    if (mirrored && i == kUnitKCameraPart) {
      const GameBlock view(object->game_block);
      x = AddWrap(SubWrap(w.x, view.view_x()), -p.dx * kUnit);
      y = AddWrap(SubWrap(w.y, view.view_y()), q[p.qy]);
    }
    const gp<SpriteCommand> sprite =
        DrawSprite(c, p.id + index, x, y, static_cast<uint32_t>(p.nearer ? SubWrap(d, 1) : d));
    // A part that gets no sprite is skipped, and the remaining ones are still drawn.
    if (!sprite) continue;
    if (p.glow != 0) {
      // Glows take a blend pattern and neither tint nor MirrorSprite; their mirroring is part of
      // the pattern, so the mirrored view swaps in the flipped one.
      FlagSprite(c, sprite, mirrored ? kUnitKGlowFlipped : p.glow);
      continue;
    }
    sprite->colour = w.tint.get();
    // The two conditions never meet, as the side rows have no flipped part and the front view is
    // never drawn mirrored, so one mirroring is enough.
    if (p.flipped || mirrored) MirrorSprite(sprite, 1);
  }
}

// The type picks the part list and direction; any other type draws nothing.
void UnitKDraw(GuestContext& c, gp<ObjectRecord> object) {
  const UnitKWork& w = *gp<UnitKWork>(object->work_address);
  switch (w.type.get()) {
    case 66:
      UnitKDrawParts(c, object, w, kUnitKSide, std::size(kUnitKSide), false);
      break;
    case 68:
      UnitKDrawParts(c, object, w, kUnitKSide, std::size(kUnitKSide), true);
      break;
    case 67:
      UnitKDrawParts(c, object, w, kUnitKFront, std::size(kUnitKFront), false);
      break;
    default:
      break;
  }
}

}  // namespace

XRT_GUEST_ROUTINE(sym::UnitKDraw, UnitKDraw);

}  // namespace orvane::module
