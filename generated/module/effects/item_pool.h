#pragma once
// The item pool: 26 small objects that the object code drops at a position.
// Each follows the play field's drift, runs its routine once a frame and
// takes part in the collisions through an entry of the sprite list. A kind's
// first routine sets the item up and installs its step; a hit turns the item
// into a short pickup effect in the same entry.

#include <cstddef>
#include <cstdint>

#include "generated/module/math/random_angles.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

inline constexpr uint32_t kItemEntries = 26;

// An item's state byte.
inline constexpr uint8_t kItemFree = 0;
inline constexpr uint8_t kItemInUse = 1;
inline constexpr uint8_t kItemSecondPhase = 4;  // the aimed item has reached its point
inline constexpr uint8_t kItemFinished = 255;   // a hit has collected it

struct ItemEntry {
  uint8_t state;
  uint8_t phase;                   // the kind routine's sub-state
  uint8_t kind;
  uint8_t unused_3;
  be<uint32_t> sprite;             // frame 0's sprite; the score display's value
  be<uint16_t> mode_source;        // low 6 bits: the draw items' mode bits
  uint8_t unused_10[2];
  be<int32_t> x, y;
  be<uint32_t> draw_parameter;
  be<int32_t> vx, vy;
  be<uint16_t> speed;              // read as a signed value
  be<uint16_t> angle;              // low 9 bits used
  be<uint32_t> glint_count;
  be<uint32_t> frame;
  be<uint32_t> frame_count;
  be<int32_t> countdown;
  be<int32_t> reload;
  be<int32_t> life;                // the aimed item's second phase, the bouncing items' bounces
  be<int32_t> turn_countdown;
  be<int32_t> turn_interval;
  be<uint32_t> set_up_flag;
  be<uint16_t> sub_type;           // the index into the sprite-id table
  uint8_t unused_74[2];
  be<uint32_t> frame_words[2];
  be<uint32_t> repeat_count;       // 89 for an item; the score display's repeats
  be<uint32_t> alpha;              // 89 for an item; the effects' fade
  uint8_t unused_92[12];
  be<uint32_t> frame_word_104;
  uint8_t unused_108[16];
  be<uint32_t> frame_table;        // the sprite-id table
  be<uint32_t> screen_hold;        // not 0: the pool never removes it off screen
  be<uint32_t> word_132;
  be<uint32_t> mark;               // set by MarkActiveItems
  be<uint32_t> stage_block;        // the game block whose drift it follows
  be<uint32_t> list_entry;         // its sprite list entry, or 0
  be<uint32_t> routine;            // run once a frame by the pool
};
XRT_CHECK_OFFSET(ItemEntry, sprite, 4);
XRT_CHECK_OFFSET(ItemEntry, mode_source, 8);
XRT_CHECK_OFFSET(ItemEntry, x, 12);
XRT_CHECK_OFFSET(ItemEntry, draw_parameter, 20);
XRT_CHECK_OFFSET(ItemEntry, speed, 32);
XRT_CHECK_OFFSET(ItemEntry, angle, 34);
XRT_CHECK_OFFSET(ItemEntry, glint_count, 36);
XRT_CHECK_OFFSET(ItemEntry, frame, 40);
XRT_CHECK_OFFSET(ItemEntry, countdown, 48);
XRT_CHECK_OFFSET(ItemEntry, life, 56);
XRT_CHECK_OFFSET(ItemEntry, turn_interval, 64);
XRT_CHECK_OFFSET(ItemEntry, set_up_flag, 68);
XRT_CHECK_OFFSET(ItemEntry, sub_type, 72);
XRT_CHECK_OFFSET(ItemEntry, frame_words, 76);
XRT_CHECK_OFFSET(ItemEntry, repeat_count, 84);
XRT_CHECK_OFFSET(ItemEntry, alpha, 88);
XRT_CHECK_OFFSET(ItemEntry, frame_word_104, 104);
XRT_CHECK_OFFSET(ItemEntry, frame_table, 124);
XRT_CHECK_OFFSET(ItemEntry, screen_hold, 128);
XRT_CHECK_OFFSET(ItemEntry, mark, 136);
XRT_CHECK_OFFSET(ItemEntry, stage_block, 140);
XRT_CHECK_OFFSET(ItemEntry, list_entry, 144);
XRT_CHECK_SIZE(ItemEntry, 152);

// The bounce area: the clamp holds an item inside it, and the bouncing
// items' walls stand at its edges.
inline constexpr int32_t kItemBounceTop = 0x180000, kItemBounceBottom = 0x1380000;
inline constexpr int32_t kItemBounceLeft = 0x100000, kItemBounceRight = 0xE00000;

// The items' sprite list group and the draw-mode bits their sprites get.
inline constexpr uint32_t kItemHitGroup = 18;
inline constexpr uint32_t kItemModeShift = 26;
inline constexpr uint32_t kItemModeMask = 63;

// The speed and angle stored, and the velocity they give.
inline void SetItemVelocity(const GuestContext& c, gp<ItemEntry> item) {
  const int32_t speed = static_cast<int16_t>(item->speed.get());
  const uint32_t angle = item->angle;
  item->vy = MulWrap(Sine(c, angle + 128), speed);
  item->vx = MulWrap(Sine(c, angle), speed);
}

// Gives up an item's sprite list entry the way ReleaseListEntry does: queued
// for removal, or with the queue full switched off at once, so that the list
// never calls its hit routine on an entry that is gone.
inline void RetireItemListEntry(const GuestContext& c, gp<ItemEntry> item) {
  RetireHitEntry(c, gp<HitEntry>(item->list_entry));
}

// The pool's words after its entries: the game block that a spawned item
// follows, and the number of entries in use.
inline gp<ItemEntry> ItemAt(const GuestContext& c, uint32_t index) {
  return gp<ItemEntry>(c.Address(sym::ItemPool) + index * static_cast<uint32_t>(sizeof(ItemEntry)));
}
inline be<uint32_t>& ItemPoolBlock(const GuestContext& c) {
  return *gp<be<uint32_t>>(c.Address(sym::ItemPool) + Build().item_pool_block_word);
}
inline be<uint32_t>& ItemsInUse(const GuestContext& c) {
  return *gp<be<uint32_t>>(c.Address(sym::ItemPool) + Build().routine_entry_count_offset);
}

// Marks the items in use among the first slots, as many as the count says
// (free slots count too); the count never reaches past the last entry.
inline void MarkItemsInCountedSlots(const GuestContext& c) {
  const uint32_t slots = ItemsInUse(c);
  for (uint32_t k = 0; k < slots && k < kItemEntries; ++k) {
    const gp<ItemEntry> item = ItemAt(c, k);
    if (item->state != kItemFree) item->mark = 1;
  }
}

// The game block an item follows.
inline GameBlock ItemBlock(gp<ItemEntry> item) { return GameBlock(item->stage_block); }

uint32_t IsItemBoxVisible(GuestContext& c, int32_t x, int32_t y, int32_t half_size);
void SetupItemFrames(GuestContext& c, gp<ItemEntry> item, uint32_t table);
void ClampItemToBounceArea(GuestContext& c, gp<ItemEntry> item);
uint32_t StartPickupEffect(GuestContext& c, gp<ItemEntry> item, uint32_t sub_type);
uint32_t StartBonusScoreEffect(GuestContext& c, gp<ItemEntry> item, uint32_t value);

}  // namespace orvane::module
