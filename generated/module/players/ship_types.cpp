// The ship type switch: the ship type's speeds, hit shape and exhaust, its
// burst and hold-fire rates by formation, and its option unit; the option
// units' slot clearing and the spread offset's reader.
#include "generated/module/build/routine_versions.h"
#include "generated/module/players/option_unit_start.h"
#include "generated/module/players/ship_routines.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/players/slot_units.h"
#include "generated/module/players/work_table_accessors.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace ship_types {

constexpr int8_t kShipTypes = 4;
// The scene lookup words: the formation entries' table of each ship type,
// then the ship parameters' tables of mode 0 (and every mode above 2), 1
// and 2, four words each.
constexpr uint32_t kLookupTableWords = 4;

// A ship type's parameters (module data).
struct ShipParams {
  int8_t normal_speed;
  int8_t slow_speed;
  int8_t speed_step;
  int8_t extents[4];  // right, left, down, up
  uint8_t params_owned_7;
  be<int32_t> offset_x, offset_y;
  be<int32_t> cycle_reload;
  be<int32_t> exhaust_reload;
  be<int32_t> exhaust_speed;
  be<int32_t> exhaust_angle;
  be<uint32_t> parameter;
  be<int32_t> exhaust_attribute;
};
XRT_CHECK_OFFSET(ShipParams, offset_x, 8);
XRT_CHECK_OFFSET(ShipParams, exhaust_attribute, 36);
XRT_CHECK_SIZE(ShipParams, 40);

// A formation's burst interval, burst length and hold-fire reload.
struct FormationEntry {
  uint8_t burst_interval, burst_length, hold_fire_reload;
};
XRT_CHECK_SIZE(FormationEntry, 3);

gp<ShipParams> ParamsOf(const GuestContext& c, uint32_t mode, int8_t type) {
  const uint32_t table = mode == 1 || mode == 2 ? mode + 1 : 1;
  return gp<ShipParams>(Word(c, sym::SceneLookupTables, table * kLookupTableWords + static_cast<uint32_t>(type)));
}

// Starts an option unit for the player's record at the ship's formation.
void StartUnit(GuestContext& c, CodeSymbol start, gp<PlayerShip> ship) {
  const PlayerBlock status(ship->status);
  StartOptionUnit(c, start, status.address(), static_cast<int16_t>(ship->formation.get()),
                  static_cast<uint32_t>(status->number));
}

void ClearSpread(gp<PlayerShip> ship) {
  ship->spread_offset = 0;
  ship->spread_timer = 0;
  ship->spread_reload = 0;
}

// Type 0 flies the type-0 unit, 1 the type-1 unit, 3 the type-3 unit; 2 none.
void StartTypeUnit(GuestContext& c, gp<PlayerShip> ship) {
  switch (ship->ship_type) {
    case 0:
      StartUnit(c, sym::StartType0Options, ship);
      ClearSpread(ship);
      break;
    case 1:
      StartUnit(c, sym::StartType1Options, ship);
      break;
    case 3:
      StartUnit(c, sym::StartType3Options, ship);
      break;
    default:
      break;
  }
}

// Where only the type-1 and type-3 units fly: types 0 and 1 take the type-1
// unit, 2 and 3 the type-3 unit.
void StartPairedUnit(GuestContext& c, gp<PlayerShip> ship) {
  if (FirstShipPair(ship->ship_type)) {
    StartUnit(c, sym::StartType1Options, ship);
    ClearSpread(ship);
  } else {
    StartUnit(c, sym::StartType3Options, ship);
  }
}

using UnitStart = void (*)(GuestContext& c, gp<PlayerShip> ship);

void ApplyType(GuestContext& c, uint32_t address, uint32_t reset, UnitStart start_unit) {
  const gp<PlayerShip> ship(address);
  const PlayerBlock status(ship->status);
  ship->formation = status->setup_byte;
  // The ship type indexes four-entry tables: a type outside 0..3 takes
  // none of them.
  const int8_t type = ship->ship_type;
  if (type < 0 || type >= kShipTypes) return;

  const gp<ShipParams> params = ParamsOf(c, GameBlock(status.game_block())->mode, type);
  ship->normal_speed = params->normal_speed;
  ship->slow_speed = params->slow_speed;
  ship->speed_step = params->speed_step;
  if (reset != 0) ship->speed = ship->normal_speed.get();

  // A ship without a hit entry has no shape to size.
  if (const gp<HitShape> shape = ShipShape(ship); shape) {
    const gp<HitEntry> entry(ship->hit_entry);
    if (entry->copy_word.get() != 0) shape->params.copy_word = entry->copy_word.get();
    shape->params.extent_right = params->extents[0];
    shape->params.extent_left = params->extents[1];
    shape->params.extent_down = params->extents[2];
    shape->params.extent_up = params->extents[3];
    shape->params.offset_word_x = static_cast<uint32_t>(params->offset_x.get());
    shape->params.offset_word_y = static_cast<uint32_t>(params->offset_y.get());
  }

  const uint32_t formations = Word(c, sym::SceneLookupTables, static_cast<uint32_t>(type));
  const gp<FormationEntry> formation(formations + 3 * static_cast<uint32_t>(ship->formation.get()));
  ship->burst_interval = formation->burst_interval;
  ship->burst_length = formation->burst_length;
  ship->hold_fire_reload = formation->hold_fire_reload;

  start_unit(c, ship);

  ship->anchor_period = 1;
  ship->cycle_reload = params->cycle_reload.get();
  ship->cycle_timer = params->cycle_reload.get();
  ship->exhaust_reload = params->exhaust_reload.get();
  ship->exhaust_timer = params->exhaust_reload.get();
  ship->exhaust_speed = params->exhaust_speed.get();
  ship->exhaust_angle = params->exhaust_angle.get();
  ship->ship_parameter = params->parameter.get();
  ship->exhaust_attribute = params->exhaust_attribute.get();
  ship->second_cycle_timer = 0;
}

void ApplyShipType(GuestContext& c, uint32_t ship, uint32_t reset) { ApplyType(c, ship, reset, &StartTypeUnit); }
void ApplyShipTypePaired(GuestContext& c, uint32_t ship, uint32_t reset) {
  ApplyType(c, ship, reset, &StartPairedUnit);
}

void ClearShipUnitSlots(GuestContext& c, uint32_t ship) {
  ClearOptionSlots(c, PlayerBlock(gp<PlayerShip>(ship)->status));
}

int32_t GetShipSpreadOffset(GuestContext& c, uint32_t player) { return ShipOf(c, player)->spread_offset.get(); }

}  // namespace ship_types

void ClearOptionSlots(GuestContext& c, PlayerBlock status) {
  StackFrame frame(c.ctx, c.base, sizeof(be<uint32_t>));
  const gp<be<uint32_t>> owner = frame.Alloc<be<uint32_t>>();
  *owner = status.address();
  for (CodeSymbol clear : {sym::ClearType0Options, sym::ClearType1Options, sym::ClearType3Options}) {
    c.Call<uint32_t>(clear, owner.address());
  }
}

// The first character's normal module's units take only their level change
// here (its side objects' level raise); their set-up at creation is
// SetUpUnitWeapon.
ORVANE_ROUTINE_VERSIONS(sym::ApplyShipType, &BuildDescriptor::ship_type, &ship_types::ApplyShipType,
                        &ship_types::ApplyShipTypePaired, &UpdateUnitWeaponLevel);
// The first character's normal module clears the unit's work tables itself.
ORVANE_ROUTINE_VERSIONS(sym::ClearShipUnitSlots, &BuildDescriptor::ship_unit_slots, &ship_types::ClearShipUnitSlots,
                        &ResetPlayerWorkTables);
XRT_GUEST_ROUTINE(sym::GetShipSpreadOffset, ship_types::GetShipSpreadOffset);

}  // namespace orvane::module
