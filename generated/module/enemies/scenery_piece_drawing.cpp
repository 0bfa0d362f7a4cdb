// The scenery pieces' draws. Each kind shows a group of sprites with
// consecutive ids, laid out by a table of pixel offsets. The first two types
// draw at half parallax and move parts of their groups by the sequence
// controller's channels; the first publishes its position as its kind's
// anchor, the second cross-fades two sprite sets by a channel's progress.
#include <cstdint>

#include "generated/module/enemies/scenery_pieces.h"
#include "generated/module/enemies/scenery_sequence.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// A pixel count as a 16.16 value.
int32_t PixelUnits(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) << 16); }

// Entry i of a layout table: its (tx, ty) offset in pixels.
struct LayoutOffset {
  int32_t tx, ty;
};
LayoutOffset LayoutAt(const GuestContext& c, DataSymbol table, uint32_t i) {
  const uint32_t at = c.Address(table) + 4 * i;
  return {gp<be<int16_t>>(at)->get(), gp<be<int16_t>>(at + 2)->get()};
}

// The position the first two types draw at: half the view's offset off the
// world position.
struct ParallaxPoint {
  int32_t x, y;
};
ParallaxPoint HalfParallax(gp<ObjectRecord> object, int32_t x, int32_t y) {
  const GameBlock block(object->game_block);
  return {SubWrap(x, block.view_x() / 2), SubWrap(y, block.view_y() / 2)};
}

// ---- The first type -------------------------------------------------------

// A kind's group: its anchor slot, layout table, first sprite and priority,
// the table offset that lines it up, and the channel axis that moves it
// (added to x, or taken off y).
struct PieceGroupA {
  uint32_t kind, anchor;
  DataSymbol table;
  uint32_t entries, first_sprite;
  int32_t priority;
  int32_t tx_origin, ty_origin;
  uint32_t channel, axis;
  int32_t channel_sign;  // +1 adds the channel's offset, -1 takes it off
  bool mirrored;         // laid out right to left and drawn mirrored, by the bottom corner
};
const PieceGroupA kPieceGroupsA[] = {
    {59, 2, sym::SceneryLayout59, 10, 1338, 55, 0, 144, 2, kChannelX, -1, false},
    {60, 3, sym::SceneryLayout60, 10, 1348, 54, 256, 144, 3, kChannelX, +1, false},
    {61, 4, sym::SceneryLayout61, 8, 1358, 50, 160, 112, 4, kChannelY, -1, false},
    {101, 9, sym::SceneryLayout101, 3, 1366, 53, 68, 120, 9, kChannelY, -1, false},
    {102, 10, sym::SceneryLayout101, 3, 1366, 65, 68, 120, 10, kChannelY, -1, true},
};

void DrawGroupA(GuestContext& c, gp<ObjectRecord> object, gp<SceneryPieceAWork> w, const PieceGroupA& g) {
  AnchorPosition& anchor = Anchor(c, g.anchor);
  anchor.x = w->x;
  anchor.y = w->y;
  const ParallaxPoint screen = HalfParallax(object, w->x, w->y);
  const int32_t shift = MulWrap(MotionChannels(c).offset[g.channel][g.axis].get(), g.channel_sign);
  for (uint32_t i = 0; i < g.entries; ++i) {
    const LayoutOffset t = LayoutAt(c, g.table, i);
    int32_t x = AddWrap(screen.x, PixelUnits(g.mirrored ? g.tx_origin - t.tx : t.tx - g.tx_origin));
    int32_t y = AddWrap(screen.y, PixelUnits(t.ty - g.ty_origin));
    if (g.axis == kChannelX) {
      x = AddWrap(x, shift);
    } else {
      y = AddWrap(y, shift);
    }
    const gp<SpriteCommand> s = DrawSprite(c, g.first_sprite + i, x, y, g.priority);
    if (!s) continue;
    if (g.mirrored) {
      MirrorSprite(s, 1);
      PlaceByBottomCorner(s);
    } else {
      PlaceByCorner(s);
    }
  }
}

// ---- The second type ------------------------------------------------------

constexpr uint32_t kFacingGroupKind = 74, kAnchoredGroupKind = 75;
constexpr uint32_t kCrossFadeFlags = kAdditivePatternB;
constexpr uint32_t kMirroredCrossFadeFlags = kMirrorBit | kAdditivePatternB;
constexpr int32_t kCrossFadePriority = 79, kAnchoredLaterPriority = 85;

// The cross-fade level of a channel's y offset: 0 at 0, 255 at 64.0.
int32_t CrossFadeLevel(const GuestContext& c, uint32_t channel) {
  return MulWrap(MotionChannels(c).offset[channel][kChannelY].get(), 255) / (1 << 22);
}

// One entry of a cross-faded group: sprite A at the level's complement,
// then sprite B at the level, both at one place.
struct CrossFadeEntry {
  uint32_t sprite_a, sprite_b;
  int32_t x, y, priority;
  uint32_t flags;
  bool bottom_corner;
};
void DrawCrossFaded(GuestContext& c, const CrossFadeEntry& e, int32_t level) {
  const uint32_t ids[2] = {e.sprite_a, e.sprite_b};
  const int32_t levels[2] = {255 - level, level};
  for (uint32_t n = 0; n < 2; ++n) {
    const gp<SpriteCommand> s = DrawSprite(c, ids[n], e.x, e.y, e.priority);
    if (!s) continue;
    FlagSprite(c, s, e.flags | (static_cast<uint32_t>(levels[n]) & 0xFF) << kFadeShift);
    if (e.bottom_corner) {
      PlaceByBottomCorner(s);
    } else {
      PlaceByCorner(s);
    }
  }
}

// Kind 74 faces by its own facing word and fades by channel 1 (facing
// right) or 0.
void DrawFacingGroup(GuestContext& c, gp<ObjectRecord> object, gp<SceneryPieceBWork> w) {
  constexpr uint32_t kEntries = 5, kSpriteA = 1257, kSpriteB = 1369;
  for (uint32_t i = 0; i < kEntries; ++i) {
    const bool right = w->facing == 1;
    const uint32_t channel = right ? 1 : 0;
    const int32_t level = CrossFadeLevel(c, channel);
    const ParallaxPoint screen = HalfParallax(object, w->x, w->y);
    const LayoutOffset t = LayoutAt(c, sym::SceneryLayout74, i);
    const int32_t channel_y = MotionChannels(c).offset[channel][kChannelY];
    CrossFadeEntry e{kSpriteA + i, kSpriteB + i, 0, 0, kCrossFadePriority, 0, false};
    if (right) {
      e.x = SubWrap(screen.x, PixelUnits(t.tx + 24));
      e.y = AddWrap(AddWrap(screen.y, PixelUnits(t.ty - 64)), channel_y);
      e.flags = kMirroredCrossFadeFlags;
      e.bottom_corner = true;
    } else {
      e.x = AddWrap(screen.x, PixelUnits(t.tx - 12));
      e.y = AddWrap(AddWrap(screen.y, PixelUnits(t.ty - 24)), channel_y);
      e.flags = kCrossFadeFlags;
    }
    DrawCrossFaded(c, e, level);
  }
}

// Kind 75 fades and moves by the channel of its anchor slot.
void DrawAnchoredGroup(GuestContext& c, gp<ObjectRecord> object, gp<SceneryPieceBWork> w) {
  constexpr uint32_t kEntries = 8, kSpriteA = 1262, kSpriteB = 1374;
  for (uint32_t i = 0; i < kEntries; ++i) {
    const uint32_t channel = w->anchor;
    const bool right = w->facing == 1;
    const int32_t level = CrossFadeLevel(c, channel);
    const ParallaxPoint screen = HalfParallax(object, w->x, w->y);
    const LayoutOffset t = LayoutAt(c, sym::SceneryLayout75, i);
    const int32_t y = AddWrap(AddWrap(screen.y, PixelUnits(t.ty)), MotionChannels(c).offset[channel][kChannelY]);
    CrossFadeEntry e{kSpriteA + i, kSpriteB + i, 0, y, i == 0 ? kCrossFadePriority : kAnchoredLaterPriority, 0, false};
    if (right) {
      e.x = AddWrap(screen.x, PixelUnits(t.tx - 24));
      e.flags = kCrossFadeFlags;
    } else {
      e.x = SubWrap(screen.x, PixelUnits(t.tx));
      e.flags = kMirroredCrossFadeFlags;
      e.bottom_corner = true;
    }
    DrawCrossFaded(c, e, level);
  }
}

// ---- The third type -------------------------------------------------------

// Kinds 71 and 72 draw at the world position; kind 73 takes the whole view
// offset off it.
struct PieceGroupC {
  uint32_t kind;
  DataSymbol table;
  uint32_t entries, first_sprite;
  int32_t tx_origin, ty_origin;
  bool in_view;
};
const PieceGroupC kPieceGroupsC[] = {
    {71, sym::SceneryLayout71, 13, 1226, 0, 0, false},
    {72, sym::SceneryLayout72, 9, 1239, 0, 0, false},
    {73, sym::SceneryLayout73, 9, 1248, 17, -12, true},
};

}  // namespace

void Unit29_112ADraw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<SceneryPieceAWork> w(object->work_address);
  for (const PieceGroupA& g : kPieceGroupsA) {
    if (w->kind == g.kind) {
      DrawGroupA(c, object, w, g);
      return;
    }
  }
}

void Unit29_112BDraw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<SceneryPieceBWork> w(object->work_address);
  if (w->kind == kFacingGroupKind) {
    DrawFacingGroup(c, object, w);
  } else if (w->kind == kAnchoredGroupKind) {
    DrawAnchoredGroup(c, object, w);
  }
}

void Unit29_112CDraw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<SceneryPieceCWork> w(object->work_address);
  for (const PieceGroupC& g : kPieceGroupsC) {
    if (w->kind != g.kind) continue;
    const int32_t priority = BaseDrawOrder(object);
    const GameBlock block(object->game_block);
    for (uint32_t i = 0; i < g.entries; ++i) {
      const LayoutOffset t = LayoutAt(c, g.table, i);
      int32_t x = AddWrap(w->x, PixelUnits(t.tx - g.tx_origin));
      int32_t y = AddWrap(w->y, PixelUnits(t.ty - g.ty_origin));
      if (g.in_view) {
        x = SubWrap(x, block.view_x());
        y = SubWrap(y, block.view_y());
      }
      const gp<SpriteCommand> s = DrawSprite(c, g.first_sprite + i, x, y, static_cast<uint32_t>(priority));
      if (s) PlaceByCorner(s);
    }
    return;
  }
}

XRT_GUEST_ROUTINE(sym::Unit29_112A_Draw, Unit29_112ADraw);
XRT_GUEST_ROUTINE(sym::Unit29_112B_Draw, Unit29_112BDraw);
XRT_GUEST_ROUTINE(sym::Unit29_112C_Draw, Unit29_112CDraw);

}  // namespace orvane::module
