// A slot unit's first frame: its records cleared and filled, its collision
// entry taken, its weapon set up, its companion task queued, and its task
// node handed over to the unit's frame routine.
#include "generated/module/events/event_scheduler.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/players/slot_units.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace slot_unit_set_up {

constexpr uint32_t kFirstUnitGroup = 2;  // player 0's; player 1's is the next
constexpr uint32_t kCompanionPriority = 33;
constexpr int32_t kGaugeStartInMode = 120;
constexpr int32_t kShownFade = 255, kHiddenFade = 32;
constexpr uint8_t kHoldFrames = 12;

// The work tables' records of one unit.
constexpr uint32_t kWorkTableCSize = 628;
constexpr uint32_t kWorkTableASize = 3368;
constexpr uint32_t kWorkTableBSize = 2352;

void Clear(GuestContext& c, uint32_t address, uint32_t size) { c.Call(sym::memset, address, 0u, size); }

// The unit's pose record, cleared, with its owner, unit and frame timers.
void SetUpPose(GuestContext& c, uint32_t number, const SlotPlayerRecord& p) {
  const gp<PlayerPose> pose = PoseOf(c, number);
  Clear(c, pose.address(), kPlayerPoseSize);
  pose->owner = p.game_block.get();
  pose->player = static_cast<int32_t>(number);
  pose->idle_timer = 0;
  pose->lean_timer = 0;
  pose->release_timer = 0;
  pose->idle_reload = 1;
  pose->lean_reload = 1;
  pose->release_reload = 1;
}

// The unit's collision entry, one hit node on the unit's position, with
// the slot units' event routine. When the registry has no entry (or the
// entry no node) to give, the unit goes without: nothing is written
// through the missing record, and the unit keeps entry 0.
gp<HitEntry> TakeEntry(GuestContext& c, gp<PlayerShip> unit, const SlotPlayerRecord& p) {
  const uint32_t group = static_cast<uint32_t>(AddWrap(static_cast<int32_t>(p.player_index), kFirstUnitGroup));
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::TakeCollisionEntry, 1u, group));
  unit->hit_entry = entry.address();
  if (!entry) return entry;
  entry->context = unit.address();
  entry->handler = c.Address(sym::HandleSlotUnitEvent);
  entry->enabled = 1;
  const gp<HitShape> node(entry->first_shape);
  if (!node) return entry;
  if (entry->copy_word.get() != 0) node->params.copy_word = entry->copy_word.get();
  node->params.value = 1;
  node->params.position = unit.address() + static_cast<uint32_t>(offsetof(PlayerShip, x));
  return entry;
}

void InitUnit(GuestContext& c, uint32_t handle, uint32_t number) {
  const GameBlock block = GameBlock::Current(c);
  const gp<PlayerShip> unit = ShipOf(c, number);
  const gp<PlayerShipTail> tail = TailOf(unit);
  // The record in play is the one the block's current player names.
  const uint32_t record = block.player(static_cast<uint32_t>(block->current_player.get())).address();
  SlotPlayerRecord& p = *gp<SlotPlayerRecord>(record);

  Clear(c, unit.address(), Build().player_ship_size);
  unit->status = record;
  unit->player = static_cast<uint8_t>(number);
  SetUpPose(c, number, p);
  Clear(c, c.Address(sym::PlayerWorkTableC) + kWorkTableCSize * number, kWorkTableCSize);
  Clear(c, c.Address(sym::PlayerWorkTableA) + kWorkTableASize * number, kWorkTableASize);
  Clear(c, c.Address(sym::PlayerWorkTableB) + kWorkTableBSize * number, kWorkTableBSize);

  const gp<HitEntry> entry = TakeEntry(c, unit, p);

  const PlayerSlotRecord& slot = p.slot(number);
  unit->x = slot.x.get();
  unit->y = slot.y.get();

  // The current slot's unit starts shown; the other starts hidden.
  if (p.current_slot.get() == number) {
    tail->was_current = 1;
    tail->side_sign = 1;
    tail->fade_level = kShownFade;
  } else {
    tail->swap_pending = 1;
    tail->side_sign = -1;
    tail->fade_level = kHiddenFade;
    if (entry) entry->enabled = 0;
  }

  unit->formation = p.power();
  const uint8_t type = BoundedShotType(static_cast<uint8_t>(slot.flag.get() * 2));
  unit->ship_type = static_cast<int8_t>(type);
  unit->hold_countdown = static_cast<int8_t>(kHoldFrames);
  unit->speed_change_timer = 1;
  unit->level_period = 0;
  unit->level_timer = 0;

  const gp<PlayerPose> pose = PoseOf(c, number);
  pose->type = type;
  pose->table = c.Address(LargeShotType(type) ? sym::PoseTableB : sym::PoseTableA);

  SetUpUnitWeapon(c, unit.address());

  unit->cycle_index = (AdvanceRandomSeed(c) >> 16) & 15;
  if (block->mode.get() != 0) unit->hold_gauge = kGaugeStartInMode;
  unit->left_tilt_timer = 1;
  unit->left_tilt = 0;
  unit->right_tilt_timer = 1;
  unit->right_tilt = 0;
  unit->fire_latch = 0;

  // Neither burst of the link has fired for this slot.
  p.cross_burst = 0;
  p.ring_burst[number & 1] = 0;
  tail->word_1920 = 0;
  tail->fade_in = 0;

  const uint32_t current = p.current_slot.get();
  const PlayerSlotRecord& from = p.slot(current);
  const PlayerSlotRecord& toward = p.slot((current - 1) & 1);
  tail->swap_angle = c.Call<uint32_t>(sym::VectorAngle, toward.x.get(), toward.y.get(), from.x.get(), from.y.get());

  unit->linked_entry =
      c.Call<uint32_t>(sym::SetEventEntry, c.Address(sym::SideDisplayDraw), kCompanionPriority, unit.address());

  // From the next frame on the node runs the unit.
  const gp<EventNode> node(c.Call<uint32_t>(sym::FindEventNode, handle));
  if (!node) return;
  node->routine = c.Address(sym::PlayerShipStep);
  node->end_argument = 0;
  node->end_routine = c.Address(sym::PlayerUnitSecondStep);
  node->argument = unit.address();
}

}  // namespace slot_unit_set_up
}  // namespace

void InitPlayerUnit(GuestContext& c, uint32_t handle, uint32_t number) {
  slot_unit_set_up::InitUnit(c, handle, number);
}

}  // namespace orvane::module
