#pragma once
// What the player ship's routines share: the ship's hit shape, the option
// units' slot clearing, the ship's hit and its sounds' pair of ship types.

#include <cstdint>

#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_ship.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {

// The first shape of the ship's hit entry, whose parameters hold the offsets
// between the ship and its published position; null while the ship has no
// entry (or the entry no shape).
inline gp<HitShape> ShipShape(gp<PlayerShip> ship) {
  const gp<HitEntry> entry(ship->hit_entry);
  if (!entry) return gp<HitShape>(0u);
  return gp<HitShape>(entry->first_shape);
}

// The shape's offsets (16.16) between the ship's position and its
// published one; 0 without a shape.
inline int32_t ShipOffsetX(gp<HitShape> shape) {
  return shape ? static_cast<int32_t>(shape->params.offset_word_x.get()) : 0;
}
inline int32_t ShipOffsetY(gp<HitShape> shape) {
  return shape ? static_cast<int32_t>(shape->params.offset_word_y.get()) : 0;
}

// Ship types 0 and 1 share their sounds and exhaust, as 2 and 3 do.
inline bool FirstShipPair(int8_t ship_type) { return ship_type == 0 || ship_type == 1; }

// Sends the three option units' options away (the type-0, type-1, then
// type-3 unit), each handed the player's record.
void ClearOptionSlots(GuestContext& c, PlayerBlock status);
// The ship is hit: it is lost and its destruction starts.
void PlayerShipHit(GuestContext& c, gp<PlayerShip> ship);
void PlayShipChangeSound(GuestContext& c, gp<PlayerShip> ship);
void PlayShipLostSound(GuestContext& c, gp<PlayerShip> ship);

}  // namespace orvane::module
