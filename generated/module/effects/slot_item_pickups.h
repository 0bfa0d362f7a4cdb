#pragma once
// The two-slot library's hit handlers of the stock, full-power and power
// items. They take the places of the shared item handlers of the same items
// and run at those handlers' symbols (item_pickups.cpp), which the items'
// set-ups put in their collision entries.

#include <cstdint>

#include "generated/module/effects/item_pool.h"
#include "generated/module/module_image.h"

namespace orvane::module {

uint32_t CollectStockItem(GuestContext& c, uint32_t message, uint32_t node, gp<ItemEntry> item);
uint32_t CollectFullPowerItem(GuestContext& c, uint32_t message, uint32_t node, gp<ItemEntry> item);
uint32_t CollectPowerItem(GuestContext& c, uint32_t message, uint32_t node, gp<ItemEntry> item);

}  // namespace orvane::module
