// The items' first routines: each fills its entry for one item type, gives
// it a hit box in the sprite list, installs the type's step and keeps the
// item.

#include <cstddef>

#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/item_pool.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

namespace {

// The point the aimed items set off toward.
constexpr int32_t kAimedItemStartX = 0x600000, kAimedItemStartY = 0xC80000;

// The box of an item's sprite list entry: its four extents and its hit
// routine.
struct ItemHitBox {
  int32_t extents[4];
  CodeSymbol hit;
};

// One generator step of the module's seed, its upper half taken.
uint32_t ItemRandom(const GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

void SetItemSpeedAndAngle(const GuestContext& c, gp<ItemEntry> item, uint32_t speed, uint32_t angle) {
  item->speed = static_cast<uint16_t>(speed);
  item->angle = static_cast<uint16_t>(angle);
  SetItemVelocity(c, item);
}

void AddItemHitBox(GuestContext& c, gp<ItemEntry> item, const ItemHitBox& box, uint32_t box_word = 0) {
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::RegisterHitEntry, 1u, kItemHitGroup));
  item->list_entry = entry.address();
  // Without room in the list the item has no entry: it cannot be hit.
  if (!entry) return;
  entry->context = item.address();
  entry->handler = c.Address(box.hit);
  entry->enabled = 1;
  const gp<HitShape> node = LayoutCell(entry, 0);
  if (!node) return;
  node->params.extent_right = box.extents[0];
  node->params.extent_left = box.extents[1];
  node->params.extent_down = box.extents[2];
  node->params.extent_up = box.extents[3];
  node->params.position = item.address() + static_cast<uint32_t>(offsetof(ItemEntry, x));
  node->params.recorded_box[0] = box_word;
}

// ---- [fixed item] ----------------------------------------------------------

constexpr ItemHitBox kFixedItemBox = {{34, 34, 34, 34}, sym::FixedItemHit};

// ---- [aimed items] ---------------------------------------------------------

constexpr ItemHitBox kAimedItemBox = {{26, 26, 26, 26}, sym::AimedItemHit};

void SetupAimedItem(GuestContext& c, gp<ItemEntry> item, uint32_t speed, uint32_t box_word) {
  ClampItemToBounceArea(c, item);
  item->sprite = 896;
  item->reload = 1;
  item->sub_type = 2;
  item->life = 1792;
  item->turn_countdown = 7;
  item->turn_interval = 20;
  item->countdown = 1;
  item->set_up_flag = 0;
  item->speed = static_cast<uint16_t>(speed);
  // Aimed from where the clamp left it.
  const uint32_t angle = c.Call<uint32_t>(sym::AngleStep, kAimedItemStartX, kAimedItemStartY, item->x.get(),
                                          item->y.get());
  SetItemSpeedAndAngle(c, item, speed, angle);
  AddItemHitBox(c, item, kAimedItemBox, box_word);
  item->routine = c.Address(sym::AimedItemStep);
}

// ---- [bouncing items] ------------------------------------------------------

struct BouncingItemType {
  ItemHitBox box;
  DataSymbol frames;
};
constexpr BouncingItemType kBouncingItemA = {{{28, 28, 32, 32}, sym::BouncingItemHitA}, sym::BouncingItemFramesA};
constexpr BouncingItemType kBouncingItemB = {{{20, 20, 20, 20}, sym::BouncingItemHitB}, sym::BouncingItemFramesB};

// Always upward: 192 to 312 in steps of 8.
void SetupBouncingItemSteps(GuestContext& c, gp<ItemEntry> item, const BouncingItemType& type) {
  ClampItemToBounceArea(c, item);
  SetItemSpeedAndAngle(c, item, 18, ((ItemRandom(c) % 16) + 24) * 8);
  item->life = 1800;
  AddItemHitBox(c, item, type.box);
  SetupItemFrames(c, item, c.Address(type.frames));
}

}  // namespace

uint32_t SetupFixedItem(GuestContext& c, gp<ItemEntry> item) {
  item->set_up_flag = 0;
  // Straight down, spread by -32 to +32; the angle is kept as 16 bits.
  const uint32_t r = ItemRandom(c);
  item->sprite = 901;
  item->sub_type = 3;
  SetItemSpeedAndAngle(c, item, 28, static_cast<uint16_t>(static_cast<int32_t>(r % 65) - 32));
  // The step removes the item itself; the pool's bounds test stays away.
  item->screen_hold = 1;
  AddItemHitBox(c, item, kFixedItemBox);
  item->life = 0;
  item->routine = c.Address(sym::FixedItemStep);
  return 1;
}

uint32_t SetupAimedItemSlow(GuestContext& c, gp<ItemEntry> item) {
  SetupAimedItem(c, item, 11, 0);
  return 1;
}

uint32_t SetupAimedItemFast(GuestContext& c, gp<ItemEntry> item) {
  SetupAimedItem(c, item, 22, Build().aimed_item_fast_box_word);
  return 1;
}

uint32_t SetupBouncingItemA(GuestContext& c, gp<ItemEntry> item) {
  item->sub_type = 0;
  item->set_up_flag = 1;
  SetupBouncingItemSteps(c, item, kBouncingItemA);
  item->routine = c.Address(sym::BouncingItemStepA);
  return 1;
}

void SetupBouncingItemBody(GuestContext& c, gp<ItemEntry> item) { SetupBouncingItemSteps(c, item, kBouncingItemB); }

uint32_t SetupBouncingItemB(GuestContext& c, gp<ItemEntry> item) {
  item->sub_type = 0;
  item->set_up_flag = 0;
  SetupBouncingItemBody(c, item);
  item->routine = c.Address(sym::BouncingItemStepB);
  return 1;
}

XRT_GUEST_ROUTINE(sym::SetupFixedItem, SetupFixedItem);
ORVANE_ROUTINE_VERSIONS(sym::SetupAimedItemSlow, &BuildDescriptor::aimed_item_slow, &SetupAimedItemSlow, kNotBuilt);
XRT_GUEST_ROUTINE(sym::SetupAimedItemFast, SetupAimedItemFast);
XRT_GUEST_ROUTINE(sym::SetupBouncingItemA, SetupBouncingItemA);
XRT_GUEST_ROUTINE(sym::SetupBouncingItemBody, SetupBouncingItemBody);
XRT_GUEST_ROUTINE(sym::SetupBouncingItemB, SetupBouncingItemB);

}  // namespace orvane::module
