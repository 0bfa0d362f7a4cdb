#pragma once
// The first character's normal module's slot units: one player record in
// play with two slots, and a unit for each. The unit whose number is the
// record's current slot follows the pad, fires and runs the link; the other
// follows the current slot's trail (or is carried along with it), fades,
// and sends homing markers to the other slot as the slots swap.
//
// A unit's record is the ship record of the other libraries (PlayerShip and
// its tail), its pose record the ship's; here the unit number (0 or 1) is
// the slot number and indexes both.

#include <cstdint>

#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_record.h"
#include "generated/module/players/player_ship.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {

// Special state 3: the unit's miss sequence.
inline constexpr uint8_t kUnitMissState = 3;
// A slot's gauge counts as full from here.
inline constexpr int32_t kFullGauge = 9999;

// Homing markers and trail marks: their states.
inline constexpr uint32_t kMarkerFree = 0, kMarkerWaiting = 1, kMarkerFlying = 10;
inline constexpr uint32_t kMarkFree = 0, kMarkNew = 1, kMarkFading = 10;

// The shot types: 0 and 1 fire the small shots, 2 and 3 the large. A slot
// whose flag is 2 would give type 4, which no table of four types has: it
// is kept to 3, the last of the large pair.
inline constexpr uint8_t kLastShotType = 3;
inline uint8_t BoundedShotType(uint32_t type) {
  return static_cast<uint8_t>(type > kLastShotType ? kLastShotType : type);
}
inline bool LargeShotType(uint32_t type) { return type >= 2; }

// What one frame of a unit works on: its record and its tail, its player
// record, the slot it drives, and its collision entry and hit block.
struct SlotUnit {
  gp<PlayerShip> unit;
  gp<PlayerShipTail> tail;
  SlotPlayerRecord* record;
  GameBlock block;
  uint32_t number;  // 0 or 1: the unit's slot
  gp<HitEntry> entry;
  HitShapeParams* hit;  // the first hit node's block

  bool current() const { return record->current_slot.get() == number; }
  PlayerSlotRecord& slot() const { return record->slot(number); }
  PlayerSlotRecord& other_slot() const { return record->slot(number ^ 1); }
  // Sets the entry's active flag (the unit is shown and hit while it is set).
  void SetActive(uint32_t value) const {
    if (entry) entry->enabled = value;
  }
};

inline SlotPlayerRecord* RecordOfUnit(gp<PlayerShip> unit) { return gp<SlotPlayerRecord>(unit->status).get(); }

// The unit at `address` with its player record, collision entry and hit
// block (null without an entry or a first hit node).
inline SlotUnit SlotUnitAt(uint32_t address) {
  const gp<PlayerShip> unit(address);
  SlotPlayerRecord* record = RecordOfUnit(unit);
  const gp<HitEntry> entry(unit->hit_entry);
  HitShapeParams* hit = nullptr;
  if (entry) {
    if (const gp<HitShape> node(entry->first_shape); node) hit = &node->params;
  }
  return {unit, TailOf(unit), record, GameBlock(record->game_block), unit->player, entry, hit};
}

// The frame routine of a unit task, and its first frame.
void UpdatePlayerUnit(GuestContext& c, uint32_t handle);
void InitPlayerUnit(GuestContext& c, uint32_t handle, uint32_t number);

// A hit unit's miss: the player's when the unit is the current one, and
// the unit's miss pose in either case. The units are the side objects
// whose contacts end in this hit.
void StartUnitMiss(GuestContext& c, uint32_t unit);

// The unit's weapon: its whole set-up at creation, and the part that
// follows the shot level.
void SetUpUnitWeapon(GuestContext& c, uint32_t unit);
void UpdateUnitWeaponLevel(GuestContext& c, uint32_t unit);

// Steps of the frame routine: the link gauge and its bursts, and the
// slot roles (following, fades, markers and marks). The role step answers
// whether the unit followed the current slot's trail this frame.
void RunUnitLink(GuestContext& c, const SlotUnit& u);
bool RunSlotRole(GuestContext& c, const SlotUnit& u);

}  // namespace orvane::module
