#pragma once
// The effect manager: one block with a pool of effect records (the score
// items, their value pop-ups and the other short-lived effects that run a
// routine of their own each frame), the live list that links them, the ring
// of free records, and the tables the item kinds read each frame.
//
// A record's fields up to +88 lie at one offset in every build and form a
// checked overlay; the fields after them move between builds (a record of
// 176, 180, 188 or 192 bytes), and so do the block's words after the
// records: the views reach those through the library's EffectPoolLayout.

#include <cstdint>

#include "generated/module/effects/free_ring.h"
#include "generated/module/module_image.h"

namespace orvane::module {

// What a spawn writes into a fresh record.
inline constexpr int32_t kEffectStartDistance = 0x1400000;  // 320.0: no player found yet
inline constexpr int32_t kEffectFullFade = 255;
// The block's tables of the item kinds.
inline constexpr uint32_t kItemShiftWords = 8;  // four (dx, dy) pairs
inline constexpr uint32_t kItemTargets = 2;     // one per player

// The record fields at the same offset in every build.
struct EffectRecordFixed {
  be<uint32_t> next;         // in the live list, 0 at the tail
  be<uint32_t> previous;     // 0 at the head
  be<int32_t> in_use;        // 0 free; -1 asks the item's routine to finish
  be<int32_t> anim_frame;    // 0 to 15
  be<uint32_t> shift_index;  // the item shift table pair the item follows
  be<int32_t> seen;          // 1 once the record has been inside the visible area
  be<int32_t> anim_countdown;
  be<int32_t> anim_reload;  // the frame advances every (reload + 1) frames
  be<int32_t> jitter_countdown;
  be<int32_t> jitter_reload;
  be<int32_t> jitter_x;  // 16.16, added where the main sprite is drawn
  be<int32_t> jitter_y;
  be<int32_t> motion_state;  // 0 drifting, 1 homing on a player
  be<int32_t> kind;          // the row of the effect routine table it started from
  be<int32_t> speed;
  be<int32_t> heading;  // 0 to 511
  be<int32_t> value;    // the item's score value; after a pickup, the number counted to
  be<int32_t> x;        // 16.16
  be<int32_t> y;
  be<int32_t> vx;
  be<int32_t> vy;
  uint8_t kind_owned_84[4];
  be<int32_t> nearest_distance;  // to the nearest player of the last search
};
XRT_CHECK_OFFSET(EffectRecordFixed, in_use, 8);
XRT_CHECK_OFFSET(EffectRecordFixed, shift_index, 16);
XRT_CHECK_OFFSET(EffectRecordFixed, seen, 20);
XRT_CHECK_OFFSET(EffectRecordFixed, anim_reload, 28);
XRT_CHECK_OFFSET(EffectRecordFixed, jitter_x, 40);
XRT_CHECK_OFFSET(EffectRecordFixed, motion_state, 48);
XRT_CHECK_OFFSET(EffectRecordFixed, kind, 52);
XRT_CHECK_OFFSET(EffectRecordFixed, value, 64);
XRT_CHECK_OFFSET(EffectRecordFixed, x, 68);
XRT_CHECK_OFFSET(EffectRecordFixed, vx, 76);
XRT_CHECK_OFFSET(EffectRecordFixed, nearest_distance, 88);
XRT_CHECK_SIZE(EffectRecordFixed, 92);

// An effect record of the library in force.
class EffectRecord {
 public:
  explicit EffectRecord(uint32_t address) : address_(address) {}
  uint32_t address() const { return address_; }
  EffectRecordFixed* operator->() const { return gp<EffectRecordFixed>(address_).operator->(); }

  // The distance at which items of kinds C and D catch a player, where the
  // record has it.
  static bool has_catch_distance() { return Layout().middle_shift == 0; }
  be<int32_t>& catch_distance() const { return At(kCatchDistance); }
  // The middle fields, at their base-build offsets less the layout's shift:
  // the alpha and colour level (its low byte the alpha), the draw layer, the
  // frames spent outside the visible area before it was first seen, the
  // fly-off's mirror for the second player, and the drift switch (0: x
  // follows the stage's drift; 1 during the fly-off).
  be<int32_t>& alpha() const { return Middle(96); }
  be<int32_t>& layer() const { return Middle(100); }
  be<int32_t>& outside_frames() const { return Middle(104); }
  be<int32_t>& mirrored() const { return Middle(108); }
  be<int32_t>& fly_off() const { return Middle(112); }
  // The pickup display: its position (where the record was spawned), fade,
  // the number it shows and the number it counts to (before a pickup, the
  // item value of the player it was spawned for), its velocity, the x of the
  // display corner it flies to, the pickup mode and the early-pickup
  // countdown.
  be<int32_t>& display_x() const { return Middle(116); }
  be<int32_t>& display_y() const { return Middle(120); }
  be<int32_t>& fade() const { return Middle(124); }
  be<int32_t>& shown_number() const { return Middle(128); }
  be<int32_t>& target_number() const { return Middle(132); }
  be<int32_t>& display_vx() const { return Middle(136); }
  be<int32_t>& display_vy() const { return Middle(140); }
  be<int32_t>& corner_x() const { return Middle(144); }
  be<int32_t>& pickup_mode() const { return Middle(148); }
  be<int32_t>& early_countdown() const { return Middle(152); }

  // The closing fields: the second countdown and the colour variant (where
  // the record has them), the game block, the player record the effect was
  // spawned for (after a pickup, the collecting player; 0 for none), the
  // target player's number (-1 for none), the routine run once a frame, the
  // hit entry the record owns (0 for none) and the address of a (dx, dy)
  // pair added to the position each frame (0 for none).
  static bool has_second_countdown() { return Layout().second_countdown != 0; }
  be<int32_t>& second_countdown() const { return At(Layout().second_countdown); }
  static bool has_colour_variant() { return Layout().colour_variant != 0; }
  be<int32_t>& colour_variant() const { return At(Layout().colour_variant); }
  be<uint32_t>& game_block() const { return At<uint32_t>(Layout().game_block); }
  be<uint32_t>& player() const { return At<uint32_t>(Layout().player); }
  be<int32_t>& target_player() const { return At(Layout().target_player); }
  be<uint32_t>& routine() const { return At<uint32_t>(Layout().routine); }
  be<uint32_t>& sprite_entry() const { return At<uint32_t>(Layout().sprite_entry); }
  be<uint32_t>& offset_pair() const { return At<uint32_t>(Layout().offset_pair); }

  // The common build's record (192 bytes): the flag of a score chip counted
  // in the chip display window, cleared at every spawn.
  be<int32_t>& chip_flag() const { return At(kChipFlag); }
  // The launched items of the common build and of the third character's
  // modules: the sprite set byte chosen by the game's mode (the top byte of
  // the word these layouts call the second countdown) and the game's mode
  // word copied at the start (the word they call the colour variant).
  uint8_t& sprite_set() const { return *gp<uint8_t>(address_ + kSpriteSet); }
  be<int32_t>& mode_copy() const { return At(kModeCopy); }

  static const EffectPoolLayout& Layout() { return Build().effect_pool; }

 private:
  static constexpr uint32_t kCatchDistance = 92;
  static constexpr uint32_t kChipFlag = 176;
  static constexpr uint32_t kSpriteSet = 156;
  static constexpr uint32_t kModeCopy = 172;

  be<int32_t>& Middle(uint32_t base_offset) const { return At(base_offset - Layout().middle_shift); }
  template <typename T = int32_t>
  be<T>& At(uint32_t offset) const {
    return *gp<be<T>>(address_ + offset);
  }
  uint32_t address_;
};

// A player as the item kinds target it, refreshed each frame by the update.
struct ItemTarget {
  be<uint32_t> player;  // the player's record
  be<int32_t> x, y;
  be<int32_t> forced_distance;  // the player record's chain hold word
  be<int32_t> number;           // 0 or 1
};
XRT_CHECK_SIZE(ItemTarget, 20);

// The manager block's head, at the same offset in every build.
struct EffectManagerHead {
  be<uint32_t> head;  // first live record; valid only while the count is not 0
  be<uint32_t> tail;
  be<uint32_t> game_block;  // the owner given to the reset
};
XRT_CHECK_SIZE(EffectManagerHead, 12);

// A manager block of the library in force. The records follow the head; the
// live count, the limit, the return index and the free table follow the
// records.
class EffectManager {
 public:
  explicit EffectManager(uint32_t address) : address_(address) {}
  // The module's one block, and the manager the routines use (0: none).
  static EffectManager Block(const GuestContext& c) { return EffectManager(c.Address(sym::EffectManager)); }
  static EffectManager Current(const GuestContext& c) { return EffectManager(Word(c, sym::EffectManagerPtr)); }
  uint32_t address() const { return address_; }
  explicit operator bool() const { return address_ != 0; }
  EffectManagerHead* operator->() const { return gp<EffectManagerHead>(address_).operator->(); }

  static uint32_t records() { return Layout().records; }
  EffectRecord record(uint32_t k) const { return EffectRecord(address_ + kRecords + Layout().record_size * k); }
  be<int32_t>& count() const { return At(CountOffset()); }
  be<int32_t>& limit() const { return At(CountOffset() + 4); }
  be<uint32_t>& return_index() const { return At<uint32_t>(CountOffset() + 8); }
  be<uint32_t>& free_slot(uint32_t k) const { return At<uint32_t>(FreeTableOffset() + 4 * k); }

  // The item kinds' tables: the stage layers' positions as pairs (dx, dy),
  // the pop-ups drawn this frame (where the block has the count), the two
  // players, and the guard word that holds collecting back while it counts
  // down.
  be<int32_t>& item_shift(uint32_t k) const { return At(Layout().item_shift_table + 4 * k); }
  static bool has_popup_draw_count() { return Layout().popup_draw_count != 0; }
  be<int32_t>& popup_draw_count() const { return At(Layout().popup_draw_count); }
  ItemTarget& item_target(uint32_t k) const {
    return *gp<ItemTarget>(address_ + Layout().item_target_table + sizeof(ItemTarget) * k);
  }
  be<int32_t>& collect_guard() const { return At(Layout().collect_guard_word); }
  // The common build's word that its frame sets to 250 every frame, where
  // the block has it.
  static bool has_ceiling_word() { return Layout().ceiling_word != 0; }
  be<int32_t>& ceiling_word() const { return At(Layout().ceiling_word); }

  // The free ring: the module block's free table, taken from at the
  // module's alloc index and given back to at the block's return index; the
  // live count is this manager's.
  FreeRing Ring(const GuestContext& c) const {
    const EffectManager block = Block(c);
    return FreeRing{
        gp<be<uint32_t>>(block.address_ + FreeTableOffset()), gp<be<uint32_t>>(c.Address(sym::EffectAllocIndex)),
        gp<be<uint32_t>>(block.address_ + CountOffset() + 8), gp<be<uint32_t>>(address_ + CountOffset()), records()};
  }

  static const EffectPoolLayout& Layout() { return Build().effect_pool; }

 private:
  static constexpr uint32_t kRecords = sizeof(EffectManagerHead);

  static uint32_t CountOffset() { return kRecords + Layout().records * Layout().record_size; }
  static uint32_t FreeTableOffset() { return CountOffset() + 12; }
  template <typename T = int32_t>
  be<T>& At(uint32_t offset) const {
    return *gp<be<T>>(address_ + offset);
  }
  uint32_t address_;
};

}  // namespace orvane::module
