// The item pool: spawn, the frame's update, the reset and the small
// accessors that the game's data reaches by address.

#include "generated/module/effects/item_pool.h"

#include "generated/module/effects/free_ring.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

namespace {

// What SpawnItem answers when it took an entry; the value also goes to the
// entry's draw parameter.
constexpr uint32_t kItemSpawned = 180;

// The play field an item may leave before the pool drops it (the limits
// count as on screen).
constexpr int32_t kItemFieldRight = 0xF00000;
constexpr int32_t kItemFieldBottom = 0x1400000;

// The entries each kind may take: first fit from `first` to `last`.
struct ItemKindRange {
  uint32_t first, last;
};
constexpr ItemKindRange kItemKindRanges[] = {
    {0, 11},   // kind 0
    {12, 23},  // kind 1
    {16, 23},  // kind 2
    {24, 25},  // kind 3
    {16, 23},  // kind 4
};

ItemKindRange ItemRangeOf(uint32_t kind) {
  if (kind == 1 && Build().item_kind1_in_kind0_entries) return kItemKindRanges[0];
  return kItemKindRanges[kind];
}

bool ItemOffScreen(gp<ItemEntry> item) {
  const int32_t x = item->x, y = item->y;
  return x < 0 || x > kItemFieldRight || y < 0 || y > kItemFieldBottom;
}

}  // namespace

uint32_t SpawnItem(GuestContext& c, uint32_t kind, int32_t x, int32_t y) {
  if (kind >= Build().item_kinds) return kind;
  be<uint32_t>& active = ItemsInUse(c);
  if (active >= kItemEntries) return kind;

  const ItemKindRange range = ItemRangeOf(kind);
  gp<ItemEntry> item;
  for (uint32_t k = range.first; k <= range.last && !item; ++k) {
    if (ItemAt(c, k)->state == kItemFree) item = ItemAt(c, k);
  }
  if (!item) return kind;

  const uint32_t block = ItemPoolBlock(c);
  item->state = kItemInUse;
  item->phase = 0;
  item->kind = static_cast<uint8_t>(kind);
  item->y = y;
  item->stage_block = block;
  item->draw_parameter = kItemSpawned;
  // Always layer 1's step, whichever layer the item then follows.
  item->x = SubWrap(x, GameBlock(block).layer_step(1).get());
  item->screen_hold = 0;
  item->word_132 = 0;
  item->mark = 0;
  item->frame = 0;
  item->countdown = 0;
  item->reload = 1;
  item->routine = Word(c, sym::ItemKindRoutines, kind).get();

  active = active.get() + 1;
  return kItemSpawned;
}

void UpdateItemPool(GuestContext& c) {
  be<uint32_t>& active = ItemsInUse(c);
  const uint32_t live = active;
  if (live == 0) return;
  WalkLiveRecords(
      c.Address(sym::ItemPool), sizeof(ItemEntry), kItemEntries, live,
      [](uint32_t record) { return gp<ItemEntry>(record)->state != kItemFree; },
      [&](uint32_t record) {
        const gp<ItemEntry> item(record);
        const GameBlock block = ItemBlock(item);
        const int32_t drift = block.item_drift_selector() != 0 ? block.layer_step(1) : block.layer_step(2);
        item->x = AddWrap(item->x, drift);

        if (c.Call<uint32_t>(item->routine.get(), item) == 0) {
          item->state = kItemFree;
          active = active.get() - 1;
          return;
        }
        if (item->screen_hold != 0 || !ItemOffScreen(item)) return;
        RetireItemListEntry(c, item);
        item->list_entry = 0;
        item->state = kItemFree;
        active = active.get() - 1;
      });
}

void ResetItemPool(GuestContext& c, uint32_t stage_block) {
  ItemPoolBlock(c) = stage_block;
  c.Call(sym::memset, c.Address(sym::ItemPool), 0u, kItemEntries * static_cast<uint32_t>(sizeof(ItemEntry)));
  ItemsInUse(c) = 0;
}

void MarkActiveItems(GuestContext& c) { MarkItemsInCountedSlots(c); }

uint32_t IsItemBoxVisible(GuestContext& c, int32_t x, int32_t y, int32_t half_size) {
  const int32_t offset = GameBlock(ItemPoolBlock(c)).layer_x_offset(2);
  const int32_t left = AddWrap(offset, x);
  const bool visible = AddWrap(y, half_size) > 0 && SubWrap(y, half_size) < kItemFieldBottom &&
                       AddWrap(left, half_size) > -0x280000 && SubWrap(left, half_size) < 0x1180000;
  return visible ? 1 : 0;
}

uint32_t GetItemKindRoutine(GuestContext& c, uint32_t kind) {
  return Word(c, sym::ItemKindRoutines, kind);
}

void SetupItemFrames(GuestContext&, gp<ItemEntry> item, uint32_t table) {
  item->sprite = gp<be<uint32_t>>(table + 4 * item->sub_type.get())->get();
  item->frame_table = table;
  item->frame_words[0] = 2;
  item->frame_words[1] = 2;
  item->repeat_count = 89;
  item->alpha = 89;
  item->countdown = 2;
  item->reload = 2;
  item->frame_word_104 = 3;
  item->frame_count = 4;
}

void ClampItemToBounceArea(GuestContext&, gp<ItemEntry> item) {
  // One field a call: an item below or above the area is first brought
  // back inside it, and only then held from the sides.
  const int32_t y = item->y, x = item->x;
  if (y > kItemBounceBottom) {
    item->y = kItemBounceBottom;
  } else if (y < kItemBounceTop) {
    item->y = kItemBounceTop;
  } else if (x < kItemBounceLeft) {
    item->x = kItemBounceLeft;
  } else if (x > kItemBounceRight) {
    item->x = kItemBounceRight;
  }
}

uint32_t SetItemRoutine(GuestContext&, gp<ItemEntry> item, uint32_t routine) {
  item->routine = routine;
  return 1;
}

XRT_GUEST_ROUTINE(sym::SpawnItem, SpawnItem);
XRT_GUEST_ROUTINE(sym::UpdateItemPool, UpdateItemPool);
XRT_GUEST_ROUTINE(sym::ResetItemPool, ResetItemPool);
XRT_GUEST_ROUTINE(sym::MarkActiveItems, MarkActiveItems);
XRT_GUEST_ROUTINE(sym::IsItemBoxVisible, IsItemBoxVisible);
XRT_GUEST_ROUTINE(sym::GetItemKindRoutine, GetItemKindRoutine);
XRT_GUEST_ROUTINE(sym::SetupItemFrames, SetupItemFrames);
XRT_GUEST_ROUTINE(sym::ClampItemToBounceArea, ClampItemToBounceArea);
XRT_GUEST_ROUTINE(sym::SetItemRoutine, SetItemRoutine);

}  // namespace orvane::module
