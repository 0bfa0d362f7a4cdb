// The player ship's set-up: the first frame of a player's ship event clears
// and fills the ship's records, registers its collision entry, starts its
// drawing event and hands its node over to the ship's per-frame routine.
#include "generated/module/build/routine_versions.h"
#include "generated/module/events/event_scheduler.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/option_units.h"
#include "generated/module/players/player_ship.h"
#include "generated/module/players/ship_routines.h"
#include "generated/module/players/slot_units.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {
namespace ship_set_up {

constexpr uint32_t kFirstShipGroup = 2;  // player 0's; player 1's is the next
constexpr int8_t kHoldFrames = 16;
constexpr int32_t kGaugeStartInMode = 120;
constexpr uint32_t kDrawEventPriority = 33;
constexpr int8_t kLastShipType = 3;

// The ship type the player's two bytes pick: 2 x the first + the second.
// The bytes are the player's choice as the game data holds it; a type
// outside the four is kept to the nearest one, so that no table of four
// types is read past its end.
int8_t ShipTypeOf(PlayerBlock status) {
  const int32_t type = 2 * static_cast<int8_t>(status->kind) + status->ranking_byte;
  if (type < 0) return 0;
  if (type > kLastShipType) return kLastShipType;
  return static_cast<int8_t>(type);
}

void ClearRecord(GuestContext& c, uint32_t address, uint32_t size) { c.Call(sym::memset, address, 0u, size); }

// The ship's collision entry: one box in its player's group, on the ship's
// position, with the ship's hit handler. A full registry leaves the ship
// without one.
void RegisterShipEntry(GuestContext& c, gp<PlayerShip> ship, uint32_t player) {
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::RegisterHitEntry, 1u, kFirstShipGroup + player));
  ship->hit_entry = entry.address();
  if (!entry) return;
  entry->context = ship.address();
  entry->handler = c.Address(sym::PlayerShipMessage);
  entry->enabled = 1;
  const gp<HitShape> shape(entry->first_shape);
  if (!shape) return;
  if (entry->copy_word != 0) shape->params.copy_word = entry->copy_word;
  shape->params.position = ship.address() + static_cast<uint32_t>(offsetof(PlayerShip, x));
  shape->params.value = 1;
}

void SetupPlayerShip(GuestContext& c, uint32_t event, uint32_t status_address) {
  const PlayerBlock status(status_address);
  const int8_t number = status->number;
  const uint32_t player = static_cast<uint32_t>(static_cast<int32_t>(number));

  const gp<PlayerShip> ship = ShipOf(c, player);
  ClearRecord(c, ship.address(), Build().player_ship_size);
  ship->status = status_address;
  ship->player = static_cast<uint8_t>(number);

  player_pose::InitPose(c, player, status.game_block());

  ClearOptionBlocksOfSide(c, player);

  ship->x = status.x();
  ship->y = status.y();
  ship->formation = status->setup_byte;
  const int8_t type = ShipTypeOf(status);
  ship->ship_type = type;

  RegisterShipEntry(c, ship, player);

  ship->hold_countdown = kHoldFrames;
  ship->speed_change_timer = 1;
  ship->level_period = 0;
  ship->level_timer = 0;

  player_pose::SetPoseType(c, PoseRecordOf(c, player), type);

  ApplyTypeToShip(c, ship.address(), 1);

  ship->cycle_index = (AdvanceRandomSeed(c) >> 16) & 15;
  if (GameBlock(status.game_block())->mode.get() != 0) ship->hold_gauge = kGaugeStartInMode;

  ship->left_tilt_timer = 1;
  ship->left_tilt = 0;
  ship->right_tilt_timer = 1;
  ship->right_tilt = 0;
  ship->fire_latch = 0;

  ship->linked_entry = c.Call<uint32_t>(sym::SetEventEntry, c.Address(sym::SideDisplayDraw), kDrawEventPriority,
                                        ship.address());

  // From the next frame on the node runs the ship.
  const gp<EventNode> node(c.Call<uint32_t>(sym::FindEventNode, event));
  if (!node) return;
  node->routine = c.Address(sym::PlayerShipStep);
  node->end_argument = 0;
  node->end_routine = c.Address(sym::PlayerShipRemove);
  node->argument = ship.address();
}

}  // namespace ship_set_up

// The first character's normal module sets up its two slot units here.
ORVANE_ROUTINE_VERSIONS(sym::SetupPlayerShip, &BuildDescriptor::player_units, &ship_set_up::SetupPlayerShip,
                        &InitPlayerUnit);

}  // namespace orvane::module
