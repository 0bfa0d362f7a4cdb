// The hit routines of the stock, full-power and power items in the first
// character's normal module: a touched item raises the stock of the slot
// that collected it or the player's power, turns into a notice of what was
// gained, scores through the decimal score and gives up its collision entry.

#include "generated/module/effects/slot_item_pickups.h"

#include "generated/module/effects/item_pool.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_record.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {
namespace {
namespace slot_item_pickups {

// What the collision walk hands an item's hit routine: the collecting
// player's record and the slot that touched the item.
struct PickupHitMessage {
  uint8_t walk_owned_0[8];
  be<uint32_t> player;
  uint8_t walk_owned_12[20];
  be<uint32_t> slot;
};
XRT_CHECK_OFFSET(PickupHitMessage, player, 8);
XRT_CHECK_OFFSET(PickupHitMessage, slot, 32);

constexpr uint8_t kFullPower = 7;
constexpr uint32_t kStockNotice = 2, kFullPowerNotice = 1, kPowerNotice = 0;

void PickupSound(GuestContext& c) { c.Call(sym::PushSoundCommandB, 6u, 109u, 60u, 90u); }

// Scores, and gives up the entry: queued for release, or with the release
// list full switched off at once. An item that has no entry any more has
// nothing to give up.
uint32_t Finish(GuestContext& c, uint32_t player, gp<ItemEntry> item, uint32_t points) {
  c.Call(sym::AddScore, player, points);
  RetireItemListEntry(c, item);
  item->list_entry = 0;
  item->state = kItemFinished;
  return 0;
}

}  // namespace slot_item_pickups
}  // namespace

using namespace slot_item_pickups;

uint32_t CollectStockItem(GuestContext& c, uint32_t message_address, uint32_t, gp<ItemEntry> item) {
  const gp<PickupHitMessage> message(message_address);
  const gp<SlotPlayerRecord> player(message->player);
  PlayerSlotRecord& slot = player->slot(message->slot);
  uint32_t points = 500;
  if (static_cast<uint32_t>(slot.stock.get()) <= 5) {
    if (GameBlock(player->game_block).unlimited_stock() == 0) {
      const int32_t stock = xrt::kit::AddWrap(slot.stock.get(), 1);
      slot.stock = stock > kSlotStockMaximum ? kSlotStockMaximum : stock;
    }
    c.Call(sym::StartItemKindNotice, item.address(), kStockNotice);
  } else {
    // A full stock gives points instead.
    points = 100000;
    PickupSound(c);
    c.Call(sym::StartItemScoreNotice, item.address(), points);
  }
  return Finish(c, player.address(), item, points);
}

uint32_t CollectFullPowerItem(GuestContext& c, uint32_t message_address, uint32_t, gp<ItemEntry> item) {
  const gp<PickupHitMessage> message(message_address);
  const gp<SlotPlayerRecord> player(message->player);
  PickupSound(c);
  uint32_t points = 1000;
  if (static_cast<int8_t>(player->power()) < static_cast<int8_t>(kFullPower)) {
    player->power() = kFullPower;
    c.Call(sym::StartItemKindNotice, item.address(), kFullPowerNotice);
  } else {
    points = 10000;
    c.Call(sym::StartItemScoreNotice, item.address(), points);
  }
  return Finish(c, player.address(), item, points);
}

uint32_t CollectPowerItem(GuestContext& c, uint32_t message_address, uint32_t, gp<ItemEntry> item) {
  const gp<PickupHitMessage> message(message_address);
  const gp<SlotPlayerRecord> player(message->player);
  PickupSound(c);
  uint32_t points = 500;
  if (static_cast<int8_t>(player->power()) < static_cast<int8_t>(kFullPower)) {
    const uint8_t power = static_cast<uint8_t>(player->power() + 1);
    player->power() = power >= kFullPower ? kFullPower : power;
    c.Call(sym::StartItemKindNotice, item.address(), kPowerNotice);
  } else {
    points = 10000;
    c.Call(sym::StartItemScoreNotice, item.address(), points);
  }
  return Finish(c, player.address(), item, points);
}

}  // namespace orvane::module
