// The chain-hook enemy's drawing: its shadow, the chain, the body's paired
// parts placed on the segments' slots, the three parts that turn with the
// body's bend, the cover and its crown (which carry hit entry A's box with
// them), and the four gun mounts (chain_hook_enemy.h).
#include <cstdint>

#include "generated/module/enemies/chain_hook_enemy.h"
#include "generated/module/enemies/part_sprites.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace chain_hook_draw {
namespace {

constexpr uint32_t kShadowSprite = 15803;
constexpr uint32_t kCannonSprite = 15642;
constexpr uint32_t kArmSprite = 15658;
constexpr uint32_t kCoverSprite = 15560;
constexpr uint32_t kCrownSprite = 15601;
constexpr uint32_t kUpperBodySprite = 15691;
constexpr uint32_t kMountSprite = 15307;
// The body's colour while it can be damaged.
constexpr uint32_t kDamageableColour = 0x404040;
constexpr uint32_t kOpenCover = kChainHookCoverOpen;
// The cover's aimed frames follow the eight closed ones.
constexpr uint32_t kAimedCoverFrames = 8;
constexpr uint32_t kMountFrameMask = 31;

// A slot's offsets are kept at ten times their 16.16 value.
constexpr int32_t kSlotScale = 10;

// A slot of the body (slot n is slot n % 6 of segment n / 6), its offsets
// divided by `divisor`.
struct Joint {
  int32_t x, y;
};
Joint JointAt(const ChainHookEnemyWork& w, uint32_t n, int32_t divisor = kSlotScale) {
  const ChainHookSegmentSlot& s = w.segment[n / kChainHookSegmentSlots].slot[n % kChainHookSegmentSlots];
  return {s.x_offset / divisor, s.y_offset / divisor};
}

// A pair of bytes of an offset table: x and y in whole pixels, x unsigned
// and y signed unless the reader says otherwise.
struct TableOffset {
  int32_t x, y;
};
TableOffset OffsetAt(const GuestContext& c, DataSymbol table, uint32_t index, bool x_signed = false,
                     bool y_signed = true) {
  const gp<uint8_t> pair(c.Address(table) + 2 * index);
  const auto byte = [](uint8_t b, bool is_signed) {
    return is_signed ? static_cast<int32_t>(static_cast<int8_t>(b)) : static_cast<int32_t>(b);
  };
  return {byte(pair[0], x_signed), byte(pair[1], y_signed)};
}

// Draws frame `frame` of a part and gives it its colour, mirrored when asked; a part that
// could not be drawn is left alone.
void DrawPart(GuestContext& c, uint32_t base_id, uint32_t frame, int32_t x, int32_t y, uint32_t layer, bool mirrored,
              uint32_t colour) {
  const gp<SpriteCommand> sprite = DrawSprite(c, base_id + frame, x, y, layer);
  if (!sprite) return;
  MirrorSprite(sprite, mirrored ? 1 : 0);
  sprite->colour = colour;
}

// ---- [paired parts] --------------------------------------------------------

enum class Shown { kAlways, kAlive, kDestroyed };

// A part on slot `joint`: x = X + sign x slot x + dx, y = Y + slot y + dy
// (whole pixels); the mirrored one of a pair takes its slot's x negated. A
// cannon part adds its frame (A, or B for the mirrored one) to its sprite
// and the frame's offsets, mirrored with it.
struct PairedPart {
  Shown shown;
  uint32_t sprite;
  uint32_t joint;
  int32_t sign;  // 0: the slot's x is not used
  int32_t dx, dy;
  bool mirrored;
  bool cannon = false;
};
constexpr PairedPart kPairedParts[] = {
    {Shown::kAlive, 15718, 84, 1, -28, -28, false},
    {Shown::kAlive, 15718, 85, -1, 24, -28, true},
    {Shown::kAlways, 15717, 78, 1, -40, 72, false},
    {Shown::kAlways, 15717, 79, -1, 36, 72, true},
    {Shown::kAlways, 15716, 72, 0, -16, 64, false},
    {Shown::kAlways, 15716, 72, 0, 12, 64, true},
    {Shown::kAlive, kCannonSprite, 66, 1, -36, -24, false, true},
    {Shown::kAlive, kCannonSprite, 67, -1, 32, -24, true, true},
    {Shown::kAlways, 15715, 60, 0, -20, 0, false},
    {Shown::kAlways, 15715, 60, 0, 16, 0, true},
    {Shown::kAlways, 15720, 54, 1, -64, 8, false},
    {Shown::kAlways, 15714, 54, 1, -84, 108, false},
    {Shown::kAlways, 15720, 55, -1, 60, 8, true},
    {Shown::kAlways, 15714, 55, -1, 80, 108, true},
    {Shown::kAlive, 15695, 48, 1, -44, 64, false},
    {Shown::kAlive, 15695, 49, -1, 40, 64, true},
    {Shown::kDestroyed, 15696, 48, 1, -40, 52, false},
    {Shown::kDestroyed, 15696, 49, -1, 36, 52, true},
    {Shown::kAlways, 15694, 42, 1, -20, 84, false},
    {Shown::kAlways, 15694, 43, -1, 16, 84, true},
    {Shown::kAlive, 15692, 36, 1, -36, -16, false},
    {Shown::kAlive, 15692, 37, -1, 32, -16, true},
    {Shown::kDestroyed, 15693, 36, 1, -32, -12, false},
    {Shown::kDestroyed, 15693, 37, -1, 28, -12, true},
};

bool IsShown(Shown shown, bool alive) { return shown == Shown::kAlways || (shown == Shown::kAlive) == alive; }

void DrawPairedParts(GuestContext& c, const ChainHookEnemyWork& w, int32_t x, int32_t y, uint32_t layer,
                     uint32_t colour) {
  const bool alive = w.body_down == 0;
  for (const PairedPart& p : kPairedParts) {
    if (!IsShown(p.shown, alive)) continue;
    const Joint j = JointAt(w, p.joint);
    int32_t px = AddWrap(AddWrap(x, MulWrap(p.sign, j.x)), PixelsToFixed(p.dx));
    int32_t py = AddWrap(AddWrap(y, j.y), PixelsToFixed(p.dy));
    uint32_t frame = 0;
    if (p.cannon) {
      frame = static_cast<uint32_t>(p.mirrored ? w.cannon_frame_b.get() : w.cannon_frame_a.get());
      const TableOffset t = OffsetAt(c, sym::ChainHookCannonOffsets, frame);
      px = AddWrap(px, PixelsToFixed(p.sign * t.x));
      py = AddWrap(py, PixelsToFixed(t.y));
    }
    DrawPart(c, p.sprite, frame, px, py, layer, p.mirrored, colour);
  }
}

// ---- [turning parts] -------------------------------------------------------

// What an angle makes of a part that turns with it: past a half turn the
// part is mirrored and moved 4 pixels left, and its frame is half the turn
// away from straight up.
struct Facing {
  bool mirrored;
  uint32_t frame;
  int32_t sign;
  int32_t shift;
};
Facing FacingOf(uint32_t angle) {
  const bool mirrored = angle > 256;
  const uint32_t away = mirrored ? angle - 256 : 256 - angle;
  return {mirrored, away / 2, mirrored ? -1 : 1, mirrored ? -4 * kUnit : 0};
}

// The heading from (x1, y1) toward (x2, y2): the angle routine takes the
// point it looks toward first. A part standing straight up from its base
// has heading 256, the unmirrored frame 0.
uint32_t Heading(GuestContext& c, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return c.Call<uint32_t>(sym::AngleStep, x2, y2, x1, y1);
}

// The three parts that turn with the bend of the body's top: each hangs
// from a base slot plus the point of a second slot (its offsets divided by
// `divisor`) and takes its frame from its angle.
struct TurningPart {
  uint32_t base_joint, joint;
  int32_t divisor;
  int32_t dy;
};
constexpr TurningPart kTurningParts[] = {{18, 35, 40, -60}, {12, 33, 20, -74}, {6, 31, kSlotScale, -88}};

void DrawTurningParts(GuestContext& c, const ChainHookEnemyWork& w, int32_t x, int32_t y, uint32_t layer,
                      uint32_t colour) {
  const Joint j33 = JointAt(w, 33, 20);
  const Joint j35 = JointAt(w, 35, 40);
  const Joint j31 = JointAt(w, 31);
  const int32_t top_x = AddWrap(x, j33.x), top_y = AddWrap(AddWrap(y, PixelsToFixed(-74)), j33.y);
  const uint32_t angles[] = {
      Heading(c, x, SubWrap(y, 30 * kUnit), top_x, top_y),
      Heading(c, x, SubWrap(y, 44 * kUnit), top_x, top_y),
      Heading(c, AddWrap(x, j35.x), AddWrap(SubWrap(y, 60 * kUnit), j35.y), AddWrap(x, j31.x),
              AddWrap(SubWrap(y, 88 * kUnit), j31.y)),
  };
  for (uint32_t i = 0; i < 3; ++i) {
    const TurningPart& p = kTurningParts[i];
    const Facing f = FacingOf(angles[i]);
    const TableOffset t = OffsetAt(c, sym::ChainHookArmOffsets, f.frame);
    const Joint base = JointAt(w, p.base_joint);
    const Joint hung = JointAt(w, p.joint, p.divisor);
    const int32_t px = AddWrap(AddWrap(AddWrap(AddWrap(x, PixelsToFixed(f.sign * t.x)), base.x), hung.x), f.shift);
    const int32_t py = AddWrap(AddWrap(AddWrap(y, PixelsToFixed(t.y + p.dy)), base.y), hung.y);
    DrawPart(c, kArmSprite, f.frame, px, py, layer, f.mirrored, colour);
  }
}

// ---- [cover] ---------------------------------------------------------------

// The cover on slot 0 and its crown. An open cover is one sprite that
// turns with the cover's angle on a circle of 32 pixels about slot 30; any
// other is drawn in two mirrored halves by its step. Hit entry A's box is
// moved to the cover on the way.
void DrawCover(GuestContext& c, ChainHookEnemyWork& w, int32_t x, int32_t y, uint32_t layer, uint32_t colour) {
  const uint32_t angle = w.cover_angle;
  const Facing f = FacingOf(angle);
  const Joint head = JointAt(w, 0);
  const int32_t hx = AddWrap(x, head.x), hy = AddWrap(y, head.y);
  const bool open = w.cover_state == kOpenCover;
  const uint32_t n = open ? f.frame + kAimedCoverFrames : static_cast<uint32_t>(w.cover_step.get());

  const TableOffset t = OffsetAt(c, sym::ChainHookHeadSpriteOffsets, n);
  const int32_t cover_y = AddWrap(hy, PixelsToFixed(t.y - 140));
  if (open) {
    const Joint j30 = JointAt(w, 30);
    const int32_t ox = MulWrap(Sine(c, angle), 512);
    const int32_t oy = MulWrap(AddWrap(Sine(c, angle + 128), 0x1000), 512);
    DrawPart(c, kCoverSprite, n,
             AddWrap(AddWrap(AddWrap(AddWrap(hx, j30.x), ox), PixelsToFixed(f.sign * (t.x - 16))), f.shift),
             AddWrap(AddWrap(cover_y, j30.y), oy), layer, f.mirrored, colour);
  } else {
    DrawPart(c, kCoverSprite, n, AddWrap(hx, PixelsToFixed(t.x - 16)), cover_y, layer, false, colour);
    DrawPart(c, kCoverSprite, n, AddWrap(hx, PixelsToFixed(12 - t.x)), cover_y, layer, true, colour);
  }

  w.core_x = SubWrap(hx, 2 * kUnit);
  w.core_y = SubWrap(hy, 124 * kUnit);

  const TableOffset crown = OffsetAt(c, sym::ChainHookCrownOffsets, n, true, false);
  const int32_t crown_y = AddWrap(hy, PixelsToFixed(crown.y - 124));
  if (open) {
    DrawPart(c, kCrownSprite, n, AddWrap(AddWrap(hx, PixelsToFixed(f.sign * (crown.x - 28))), f.shift), crown_y, layer,
             f.mirrored, colour);
    return;
  }
  DrawPart(c, kCrownSprite, n, AddWrap(hx, PixelsToFixed(crown.x - 28)), crown_y, layer, false, colour);
  const TableOffset half = OffsetAt(c, sym::ChainHookCrownOffsets, n);
  DrawPart(c, kCrownSprite, n, AddWrap(hx, PixelsToFixed(24 - half.x)), AddWrap(hy, PixelsToFixed(half.y - 124)), layer,
           true, colour);
}

// ---- [gun mounts] ----------------------------------------------------------

// A mount, pushed back along its recoil direction by its recoil (whole
// pixels of the product), on the cannon slot of its side, its frame from
// its aim.
void DrawMounts(GuestContext& c, const ChainHookEnemyWork& w, uint32_t layer, uint32_t colour) {
  const Joint left = JointAt(w, 48), right = JointAt(w, 49);
  for (uint32_t i = 0; i < kChainHookMounts; ++i) {
    const ChainHookMount& m = w.mount[i];
    const uint32_t a = m.recoil_direction & kAngleMask;
    const int32_t reach = m.recoil;
    const int32_t x1 = AddWrap(m.x, MulWrap(MulWrap(reach, Sine(c, a)) / kUnit, kUnit));
    const int32_t y1 = AddWrap(m.y, MulWrap(MulWrap(reach, Sine(c, a + 128)) / kUnit, kUnit));
    const bool even = i % 2 == 0;
    const int32_t x2 = even ? AddWrap(x1, left.x) : SubWrap(x1, right.x);
    const int32_t y2 = AddWrap(y1, even ? left.y : right.y);
    const uint32_t frame = static_cast<uint32_t>(AddWrap(static_cast<int32_t>(m.aim.get()), 8) >> 4) & kMountFrameMask;
    const TableOffset t = OffsetAt(c, sym::DirectionOffsetsA, frame);
    DrawPart(c, kMountSprite, frame, AddWrap(x2, PixelsToFixed(t.x)), AddWrap(y2, PixelsToFixed(t.y)), layer, false,
             colour);
  }
}

}  // namespace

void DrawLargeEnemy(GuestContext& c, gp<ObjectRecord> object) {
  const gp<ChainHookEnemyWork> work = ChainHookWorkOf(object);
  ChainHookEnemyWork& w = *work;
  const int32_t depth = BaseDrawOrder(object);
  const auto layer = static_cast<uint32_t>(depth);
  const int32_t x = AddWrap(w.anchor_x, 2 * kUnit), y = w.anchor_y;
  const uint32_t colour_a = w.body_tint;
  const uint32_t colour_b = w.second_form != 0 ? kDamageableColour : w.core_tint.get();

  FlagSprite(c,
             DrawSprite(c, kShadowSprite, AddWrap(w.anchor_x, 26 * kUnit), SubWrap(y, 88 * kUnit),
                        static_cast<uint32_t>(depth - 1)),
             kShadowPattern);
  ChainHookDrawChain(c, work, depth);
  DrawPairedParts(c, w, x, y, layer, colour_a);

  if (w.wreck == 0) {
    const Joint j24 = JointAt(w, 24);
    const int32_t uy = AddWrap(AddWrap(y, j24.y), PixelsToFixed(-44));
    DrawPart(c, kUpperBodySprite, 0, AddWrap(AddWrap(x, j24.x), PixelsToFixed(-8)), uy, layer, false, colour_b);
    DrawPart(c, kUpperBodySprite, 0, AddWrap(AddWrap(x, j24.x), PixelsToFixed(4)), uy, layer, true, colour_b);
    DrawTurningParts(c, w, x, y, layer, colour_b);
    DrawCover(c, w, x, y, layer, colour_b);
  }
  if (w.body_down == 0) DrawMounts(c, w, layer, colour_a);
}

XRT_GUEST_ROUTINE(sym::DrawLargeEnemy, DrawLargeEnemy);

}  // namespace chain_hook_draw
}  // namespace orvane::module
