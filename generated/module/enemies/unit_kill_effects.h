#pragma once
// The explosion and the closing effect that the turning cruiser's and the
// burst gunner's kills leave at their position: both ride the unit's
// scroll layer, and may follow a step pair of a motion channel.

#include <cstdint>

#include "generated/module/effects/effect_record.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// The explosion, two levels below the object's explosion order. `follow`
// is a step pair's address, or 0.
inline void SpawnKillExplosion(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y, uint32_t layer,
                               uint32_t follow) {
  CreationWords& spawn = Creation(c);
  spawn.kind = 1;
  SetSpawnPosition(c, x, y);
  const int32_t depth = SubWrap(DrawOrderOverride(object, 1), 2);
  spawn.number = static_cast<uint32_t>(depth);
  if (const gp<LayerSpriteEntry> blast{c.Call<uint32_t>(sym::SpawnLayerSprite, 1u, depth)}) {
    blast->layer = static_cast<uint8_t>(layer);
    if (follow != 0) blast->follow = follow;
  }
}

// The closing effect of `kind`, one level below the object; a kill that
// chains leaves none.
inline void SpawnKillEffect(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y, uint32_t layer,
                            uint32_t kind, uint32_t killer_word, uint32_t follow) {
  if (IsChainMode(GameBlock::Current(c)->mode) && killer_word != 0) return;
  CreationWords& spawn = Creation(c);
  const int32_t depth = SubWrap(BaseDrawOrder(object), 1);
  spawn.kind = kind;
  SetSpawnPosition(c, x, y);
  spawn.number = static_cast<uint32_t>(depth);
  if (const uint32_t address = c.Call<uint32_t>(sym::SpawnEffect, kind, depth, 0u)) {
    const EffectRecord effect(address);
    effect->shift_index = layer;
    if (follow != 0) effect.offset_pair() = follow;
  }
}

}  // namespace orvane::module
