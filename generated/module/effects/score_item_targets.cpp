// How the score items pick a player: the nearest accepted player by the
// estimated distance, and the angle toward the target player. Also the
// small accessors of an effect record that the game's data reaches by
// address.
#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/score_items.h"
#include "generated/module/screens/status_overlay.h"

namespace orvane::module {
namespace {

// ---- Targeting
// ----------------------------------------------------------------------

// Remembers the player by its number, for the aim that follows.
void StorePlayerSlot(GuestContext& c, uint32_t player) {
  const int32_t number = PlayerBlock(player)->number;
  Word(c, sym::PlayerSlotTable, static_cast<uint32_t>(number)) = player;
}

// The angle from (x, y) toward the item's target player, as the last
// stored slot of its number has it: a slot keeps its player while nobody is
// accepted. Where the library keeps the players' positions in their
// sub-entries, the aim is at the player's current sub-entry.
uint32_t AimItemAtTargetPlayer(GuestContext& c, uint32_t item, int32_t x, int32_t y) {
  const EffectRecord r(item);
  const int32_t target = r.target_player();
  if (target < 0) return kNoItemTargetAngle;
  c.Call(sym::RunCallbackSlotD, r.game_block().get(), c.Address(sym::StorePlayerSlot), item);
  const uint32_t slot = Word(c, sym::PlayerSlotTable, target != 0 ? 1 : 0);
  if (slot == 0) return kNoItemTargetAngle;
  const PlayerBlock player(slot);
  const bool sub_entry = Build().target_position == TargetPositionVersion::kSubEntry;
  const uint32_t entry = player->current_sub_entry;
  const int32_t px = sub_entry ? player.sub_entry_x(entry).get() : player.x().get();
  const int32_t py = sub_entry ? player.sub_entry_y(entry).get() : player.y().get();
  return c.Call<uint32_t>(sym::AngleStep, px, py, x, y) & 0xFFFF;
}

// Keeps the player as the item's target when it is nearer than the nearest
// so far (a tie keeps the earlier player). The distance is measured to the
// player's entry of the item target table; a player whose forced-distance
// flag is set counts as `forced` away.
void PickNearerPlayer(GuestContext& c, uint32_t player, const EffectRecord& item, int32_t forced) {
  const EffectManager m = EffectManager::Block(c);
  const ItemTarget& target = m.item_target(player == m.item_target(0).player ? 0 : 1);
  int32_t distance = EstimatedDistance(target.x, target.y, item->x, item->y);
  if (target.forced_distance != 0) distance = forced;
  if (distance < item->nearest_distance) {
    item->nearest_distance = distance;
    item.target_player() = target.number.get();
  }
}

void PickNearerPlayerA(GuestContext& c, uint32_t player, uint32_t item) {
  PickNearerPlayer(c, player, EffectRecord(item), kForcedDistanceA);
}
void PickNearerPlayerB(GuestContext& c, uint32_t player, uint32_t item) {
  PickNearerPlayer(c, player, EffectRecord(item), kForcedDistanceB);
}

// ---- Accessors
// ----------------------------------------------------------------------

// The routine of an effect kind (the table has a row for every kind the
// game spawns).
uint32_t GetEffectKindRoutine(GuestContext& c, uint32_t kind) { return Word(c, sym::EffectRoutineTable, kind); }

uint32_t SetEffectRoutine(GuestContext&, uint32_t record, uint32_t routine) {
  EffectRecord(record).routine() = routine;
  return 1;
}

// The (dx, dy) pair the item follows, and its item shift table pair.
uint32_t SetEffectWord176(GuestContext&, uint32_t record, uint32_t pair) {
  if (record == 0) return 0;
  EffectRecord(record).offset_pair() = pair;
  return 1;
}
uint32_t SetEffectWord16(GuestContext&, uint32_t record, uint32_t index) {
  if (record == 0) return 0;
  EffectRecord(record)->shift_index = index;
  return 1;
}

}  // namespace

int32_t ItemPanelOffset(const GuestContext& c) { return StatusOverlay::Of(c).panel_offset(); }

void AimDisplayAtCorner(GuestContext& c, const EffectRecord& item, int32_t number, int32_t x, int32_t y,
                        int32_t speed) {
  const int32_t corner_x = number != 0 ? kSecondPlayerCornerX : kFirstPlayerCornerX;
  item.corner_x() = corner_x;
  const int32_t corner_y = AddWrap(ItemPanelOffset(c), kPanelCornerHeight);
  const uint32_t angle = c.Call<uint32_t>(sym::AngleStep, corner_x, corner_y, x, y) & kAngleMask;
  item.display_vy() = MulWrap(Sine(c, angle + 128), speed);
  item.display_vx() = MulWrap(Sine(c, angle), speed);
}

uint32_t SearchNearestPlayer(GuestContext& c, const EffectRecord& item, xrt::kit::CodeSymbol pick) {
  item.target_player() = -1;
  item->nearest_distance = kItemSearchStart;
  return c.Call<uint32_t>(sym::RunCallbackSlotD, item.game_block().get(), c.Address(pick), item.address());
}

XRT_GUEST_ROUTINE(sym::StorePlayerSlot, StorePlayerSlot);
XRT_GUEST_ROUTINE(sym::AimItemAtTargetPlayer, AimItemAtTargetPlayer);
XRT_GUEST_ROUTINE(sym::PickNearerPlayerA, PickNearerPlayerA);
XRT_GUEST_ROUTINE(sym::GetEffectKindRoutine, GetEffectKindRoutine);
XRT_GUEST_ROUTINE(sym::SetEffectRoutine, SetEffectRoutine);
XRT_GUEST_ROUTINE(sym::SetEffectWord176, SetEffectWord176);
XRT_GUEST_ROUTINE(sym::SetEffectWord16, SetEffectWord16);
// The first character's normal module tests the players with a routine of
// its own.
ORVANE_ROUTINE_VERSIONS(sym::PickNearerPlayerB, &BuildDescriptor::item_routines, &PickNearerPlayerB,
                        &MeasurePlayerDistance, &PickNearerPlayerB, &PickNearerPlayerB);

}  // namespace orvane::module
