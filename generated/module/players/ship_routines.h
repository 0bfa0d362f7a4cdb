#pragma once
// What the player ship's routines share: the ship's hit shape, the option
// units' slot clearing, the ship's hit and its sounds' pair of ship types.

#include <cstdint>

#include "generated/module/module_image.h"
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

// A ship's tilts lean to 64 either way, by 2 every second frame, and relax
// by 4 a frame toward 0.
inline constexpr int16_t kTiltLimit = 64;
inline constexpr int16_t kTiltGrowth = 2;
inline constexpr int16_t kTiltRelax = 4;

inline int16_t RelaxedTilt(int16_t tilt) {
  if (tilt > 0) return static_cast<int16_t>(tilt > kTiltRelax ? tilt - kTiltRelax : 0);
  if (tilt < 0) return static_cast<int16_t>(tilt < -kTiltRelax ? tilt + kTiltRelax : 0);
  return 0;
}

// Grows a tilt by 2 toward `toward` every second frame: its timer runs from
// 1 to -1.
inline void GrowTilt(int8_t& timer, be<int16_t>& tilt, int16_t toward) {
  timer = static_cast<int8_t>(timer - 1);
  if (timer >= 0) return;
  timer = 1;
  const int16_t grown = static_cast<int16_t>(tilt.get() + (toward > 0 ? kTiltGrowth : -kTiltGrowth));
  tilt = toward > 0 ? (grown > toward ? toward : grown) : (grown < toward ? toward : grown);
}

// Keeps a ship inside the play area, 8..232 by 26..280 pixels (an edge
// itself counts as outside); an axis held at an edge loses its velocity.
inline constexpr int32_t kPlayAreaLeft = 0x80000;
inline constexpr int32_t kPlayAreaRight = 0xE80000;
inline constexpr int32_t kPlayAreaTop = 0x1A0000;
inline constexpr int32_t kPlayAreaBottom = 0x1180000;

inline void ClampToPlayArea(gp<PlayerShip> ship) {
  if (ship->x.get() <= kPlayAreaLeft) {
    ship->x = kPlayAreaLeft;
    ship->vx = 0;
  }
  if (ship->x.get() >= kPlayAreaRight) {
    ship->x = kPlayAreaRight;
    ship->vx = 0;
  }
  if (ship->y.get() <= kPlayAreaTop) {
    ship->y = kPlayAreaTop;
    ship->vy = 0;
  }
  if (ship->y.get() >= kPlayAreaBottom) {
    ship->y = kPlayAreaBottom;
    ship->vy = 0;
  }
}

// Ship types 0 and 1 share their sounds and exhaust, as 2 and 3 do.
inline bool FirstShipPair(int8_t ship_type) { return ship_type == 0 || ship_type == 1; }

// Applies the ship's type to `ship` again: its whole set-up with `reset`
// set, only what follows the shot level with it clear (a level raise). The
// first character's normal module's routine there is its units' level
// change alone, which takes the unit only; their set-up at creation is a
// routine of its own. Every call goes through here, so that no caller
// passes the other libraries' form.
inline void ApplyTypeToShip(GuestContext& c, uint32_t ship, uint32_t reset) {
  if (Build().ship_type == ShipTypeVersion::kUnitLevel) {
    c.Call(sym::ApplyShipType, ship);
    return;
  }
  c.Call(sym::ApplyShipType, ship, reset);
}

// Sends the three option units' options away (the type-0, type-1, then
// type-3 unit), each handed the player's record.
void ClearOptionSlots(GuestContext& c, PlayerBlock status);
// The ship is hit: it is lost and its destruction starts.
void PlayerShipHit(GuestContext& c, gp<PlayerShip> ship);
void PlayShipChangeSound(GuestContext& c, gp<PlayerShip> ship);
void PlayShipLostSound(GuestContext& c, gp<PlayerShip> ship);

// The hit handlers the other characters' ships take instead of the base
// build's: the ship is the player's side object, and a contact report is
// handled by the second and fourth characters' side-object contact (a hit
// is always a hit, never a special) or by the third character's player
// contact.
uint32_t SideObjectShipContact(GuestContext& c, uint32_t contact, uint32_t params, uint32_t ship);
uint32_t AmbrelShipContact(GuestContext& c, uint32_t entry, uint32_t params, uint32_t ship);

}  // namespace orvane::module
