#pragma once
// The score items: effect records that a player collects. What their kinds
// share: the search for the nearest player and the aim at the target
// player, the items' hit entries, the players' item value and total as the
// pickups read them, and the pickup display's start toward the player's
// corner of the score panel.

#include <cstddef>
#include <cstdint>

#include "generated/module/effects/effect_record.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// The angle an aim gives while there is no target player.
inline constexpr uint32_t kNoItemTargetAngle = 256;
// The distance a search starts from (320.0), and the distances at which
// the two nearer-player tests place a player whose forced-distance flag is
// set (24.0; 320.0, so such a player is never chosen by the second).
inline constexpr int32_t kItemSearchStart = 0x1400000;
inline constexpr int32_t kForcedDistanceA = 0x180000;
inline constexpr int32_t kForcedDistanceB = 0x1400000;

// The pickup display flies to the score panel: the first player's corner at
// the left, the second's at the right, at the panel's height; it starts at
// 24 table units a frame.
inline constexpr int32_t kFirstPlayerCornerX = 0x80000;    // 8.0
inline constexpr int32_t kSecondPlayerCornerX = 0xB50000;  // 181.0
inline constexpr int32_t kPanelCornerHeight = 0x1060000;   // 262.0 below the panel's offset
inline constexpr int32_t kPickupDisplaySpeed = 24;

// The player an item was spawned for or collected by: its number (0 for
// none), and the item value and total the pickups read (0 for none).
inline int32_t ItemPlayerNumber(uint32_t player) { return player != 0 ? PlayerBlock(player)->number : 0; }
inline int32_t ItemValueOf(uint32_t player) { return player != 0 ? PlayerBlock(player).item_value().get() : 0; }
inline int32_t ItemTotalOf(uint32_t player) { return player != 0 ? PlayerBlock(player).item_total().get() : 0; }

// Switches the item's hit entry off so that no player can touch it again.
// An item that never got an entry has nothing to switch off.
inline void DisableItemHitEntry(const EffectRecord& item) {
  const gp<HitEntry> entry(item.sprite_entry());
  if (entry) entry->enabled = 0;
}

// The score panel's vertical offset, which the pickup displays follow.
int32_t ItemPanelOffset(const GuestContext& c);
// The pickup display starts at (x, y) toward player `number`'s corner, at
// `speed` times the sine table's unit.
void AimDisplayAtCorner(GuestContext& c, const EffectRecord& item, int32_t number, int32_t x, int32_t y,
                        int32_t speed = kPickupDisplaySpeed);

// Searches the accepted players for the nearest one with the nearer-player
// test at `pick` (PickNearerPlayerA or PickNearerPlayerB): afterwards the
// item's target is the nearest player's number (-1 for none) and its
// nearest distance that player's. Returns non-zero when some player was
// tested.
uint32_t SearchNearestPlayer(GuestContext& c, const EffectRecord& item, xrt::kit::CodeSymbol pick);
// The first character's normal module's nearer-player test, its version of
// PickNearerPlayerB: returns the player's slot times five.
uint32_t MeasurePlayerDistance(GuestContext& c, uint32_t player, uint32_t item);

// The hit group of the score items in the sprite list.
inline constexpr uint32_t kScoreItemHitGroup = 19;

// Takes the item's sprite-list entry (one box) and, when the list had room,
// points it at the item with the hit routine `hit` and gives its box the
// extent `extent` each way around the item's position. A full list gives
// no entry: the item then has no box and can never be collected, and is
// dropped as it leaves the visible area.
inline void GiveItemHitBox(GuestContext& c, const EffectRecord& r, xrt::kit::CodeSymbol hit, int32_t extent) {
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::RegisterHitEntry, 1u, kScoreItemHitGroup));
  r.sprite_entry() = entry.address();
  if (!entry) return;
  entry->context = r.address();
  entry->handler = c.Address(hit);
  entry->enabled = 1;
  const gp<HitShape> box(entry->first_shape);
  box->params.extent_right = extent;
  box->params.extent_left = extent;
  box->params.extent_down = extent;
  box->params.extent_up = extent;
  box->params.position = r.address() + static_cast<uint32_t>(offsetof(EffectRecordFixed, x));
  box->params.recorded_box[0] = 0;
}

// The velocity along `heading` at the item's speed.
inline void SetItemVelocity(const GuestContext& c, const EffectRecord& r, uint32_t heading) {
  r->vx = MulWrap(Sine(c, heading), r->speed);
  r->vy = MulWrap(Sine(c, heading + 128), r->speed);
}

// The launched items' first frames of the common build and of the third
// character's modules (kinds C and D: 10 and 5 points), by the game's mode.
uint32_t StartLaunchedItemC(GuestContext& c, uint32_t record);
uint32_t StartLaunchedItemD(GuestContext& c, uint32_t record);

// The hit routines of the third and fourth characters' modules
// (effects/item_collection_variants.cpp): a drain item and any other item.
uint32_t CollectDrainItemThird(GuestContext& c, gp<HitReport> hit, uint32_t second, uint32_t item);
uint32_t CollectItemThird(GuestContext& c, gp<HitReport> hit, uint32_t second, uint32_t item);
uint32_t CollectDrainItemFourth(GuestContext& c, gp<HitReport> hit, uint32_t second, uint32_t item);
uint32_t CollectItemFourth(GuestContext& c, gp<HitReport> hit, uint32_t second, uint32_t item);

// The first character's normal module's hit routines and score chip start
// (effects/common_item_chips.cpp).
uint32_t CollectDrainItemCommon(GuestContext& c, gp<HitReport> hit, uint32_t second, uint32_t item);
uint32_t CollectItemCommon(GuestContext& c, gp<HitReport> hit, uint32_t second, uint32_t item);
uint32_t TurnItemIntoScoreChipCommon(GuestContext& c, uint32_t item, int32_t unused);
uint32_t StepScoreChipDisplayCommon(GuestContext& c, uint32_t record);

// The third and fourth characters' counting numbers of a mode-0 pickup
// (effects/score_item_kinds.cpp).
uint32_t UpdatePickupNumberThird(GuestContext& c, uint32_t record);
uint32_t UpdatePickupNumberFourth(GuestContext& c, uint32_t record);

}  // namespace orvane::module
