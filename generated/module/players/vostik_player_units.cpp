// The fourth character's frame of the two per-player units: each living
// unit's object flashes down, the unit runs its behaviour by kind, a unit
// that ended this frame gives back its hit entry and its player's end
// signal, and then both units' effect blocks step.
#include "generated/module/players/vostik_player_units.h"

#include <cstdint>

#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace vostik_player_units {

constexpr uint32_t kUnits = 2;
constexpr uint32_t kEffectBlockSize = 15368;
// The flash counter runs down by 11 a frame; below 2 it rests at 1.
constexpr int32_t kFlashStep = 11;
constexpr int32_t kFlashFloor = 2, kFlashRest = 1;
// Kinds 0 and 1 behave one way, 2 and 3 the other; 4 and up do nothing.
constexpr int32_t kFirstBehaviourKinds = 2, kBehaviourKinds = 4;
// The game block's word that an ended unit sets.
constexpr uint32_t kUnitEndedWord = 64;

// A unit's record.
struct PlayerUnit {
  be<int32_t> kind;
  be<int32_t> active;   // cleared by the behaviour when the unit ends
  be<int32_t> owner;    // the owning player's index
  uint8_t behaviour_owned_12[44];
  be<uint32_t> object;  // the unit's object record
  uint8_t behaviour_owned_60[20];
  be<uint32_t> hit_entry;  // 0 for none
  uint8_t behaviour_owned_84[32];
};
XRT_CHECK_OFFSET(PlayerUnit, owner, 8);
XRT_CHECK_OFFSET(PlayerUnit, object, 56);
XRT_CHECK_OFFSET(PlayerUnit, hit_entry, 80);
XRT_CHECK_SIZE(PlayerUnit, 116);

// The module's unit data, in its order.
struct PlayerUnitData {
  be<uint32_t> live_units;
  be<uint32_t> game_block;
  PlayerUnit units[kUnits];
  uint8_t effect_blocks[kUnits][kEffectBlockSize];
};
XRT_CHECK_OFFSET(PlayerUnitData, units, 8);
XRT_CHECK_OFFSET(PlayerUnitData, effect_blocks, 240);
XRT_CHECK_SIZE(PlayerUnitData, 30976);

// The flash counter of a unit's object record.
struct UnitObject {
  uint8_t owner_owned_0[160];
  be<int32_t> flash;
};
XRT_CHECK_OFFSET(UnitObject, flash, 160);

void EndUnit(GuestContext& c, gp<PlayerUnitData> data, PlayerUnit& unit) {
  // An ended unit's hit entry goes to the removal queue; with the queue
  // full it is switched off where it stands, so that no hit reaches the
  // unit's records once they are reused.
  if (const gp<HitEntry> entry(unit.hit_entry); entry) RetireHitEntry(c, entry);
  data->live_units = data->live_units.get() - 1;
  const GameBlock block(data->game_block);
  // The owner index comes from the unit's record: only players 0 and 1
  // have a record to clear.
  const uint32_t owner = static_cast<uint32_t>(unit.owner.get());
  if (owner < kUnits) block.player(owner)->end_signal = 0;
  block->body_leave_word = kUnitEndedWord;
}

}  // namespace vostik_player_units
}  // namespace

using namespace vostik_player_units;

void StepPlayerUnits(GuestContext& c) {
  const gp<PlayerUnitData> data(c.Address(sym::PlayerUnitData));
  for (uint32_t k = 0; k < kUnits; ++k) {
    PlayerUnit& unit = data->units[k];
    if (unit.active.get() == 0) continue;
    be<int32_t>& flash = gp<UnitObject>(unit.object)->flash;
    const int32_t lowered = SubWrap(flash.get(), kFlashStep);
    flash = lowered < kFlashFloor ? kFlashRest : lowered;

    const uint32_t address = data.address() + static_cast<uint32_t>(offsetof(PlayerUnitData, units)) +
                             k * static_cast<uint32_t>(sizeof(PlayerUnit));
    const int32_t kind = unit.kind;
    if (kind >= 0 && kind < kFirstBehaviourKinds) {
      c.Call(sym::PlayerUnitBehaviourA, address);
    } else if (kind >= kFirstBehaviourKinds && kind < kBehaviourKinds) {
      c.Call(sym::PlayerUnitBehaviourB, address);
    }
    if (unit.active.get() == 0) EndUnit(c, data, unit);
  }
  for (uint32_t k = 0; k < kUnits; ++k) {
    c.Call(sym::StepUnitEffectBlock, data.address() + static_cast<uint32_t>(offsetof(PlayerUnitData, effect_blocks)) +
                                         k * kEffectBlockSize);
  }
}

}  // namespace orvane::module
