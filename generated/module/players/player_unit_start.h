#pragma once
// The start of a player's unit, in the form the library's set-up takes.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// Queues the set-up of player `number`'s unit in the event table with
// `priority`, and gives the entry's handle. The library's set-up takes the
// player's `record`, or, where the player runs two slot units, the unit's
// number. Every start of a player's unit goes through here, so that no
// caller hands the set-up the other library's form.
inline uint32_t QueuePlayerUnit(GuestContext& c, uint32_t priority, uint32_t record, uint32_t number) {
  const uint32_t argument = Build().player_units == PlayerUnitVersion::kSlotUnits ? number : record;
  return c.Call<uint32_t>(sym::SetEventEntry, c.Address(sym::SetupPlayerShip), priority, argument);
}

}  // namespace orvane::module
