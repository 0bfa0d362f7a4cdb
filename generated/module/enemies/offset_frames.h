#pragma once
// Drawing one frame of a unit's sprite where the frame's offset pair puts
// it, as the walking gunners draw their shadow, body and gun.

#include <cstdint>

#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/sprite_pool.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// Frame i of `sprite` (the id of the first frame, plus i) at (x, y) moved
// by pair i of the offset table, on the screen of the object's view, at
// `depth`; the sprite, or none.
inline gp<SpriteCommand> DrawOffsetFrame(GuestContext& c, gp<ObjectRecord> object, uint32_t sprite, DataSymbol offsets,
                                         uint32_t i, int32_t x, int32_t y, int32_t depth) {
  const BodyOffset at = FrameOffset(c, offsets, i);
  const ScreenPoint p = ToScreen(object, AddWrap(x, at.dx), AddWrap(y, at.dy));
  return gp<SpriteCommand>(c.Call<uint32_t>(sym::DrawSpriteById, sprite + i, p.x, p.y, depth));
}

}  // namespace orvane::module
