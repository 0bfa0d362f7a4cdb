#pragma once
// The player record of the first character's normal module: 868 bytes, two
// of them in the game block (at player_block_a and player_block_b), each with
// two 312-byte slot records. Every slot carries its unit's position, a trail
// of its past positions, a stock and a gauge; the record's current slot word
// names the slot the pad steers, the other one follows its trail.
//
// The other libraries' records are shorter (196 bytes, 216 in the third
// character's modules) and have no slots; the fields they share with this
// layout at the same offsets are in PlayerBlockFixed (objects/game_block.h).

#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/module_image.h"

namespace orvane::module {

inline constexpr uint32_t kSlotPlayerRecordSize = 868;
inline constexpr uint32_t kPlayerSlotSize = 312;
inline constexpr uint32_t kPlayerSlots = 2;
inline constexpr uint32_t kSlotTrailPoints = 34;
inline constexpr uint32_t kScoreDigits = 11;
// The stock a slot holds, and the gauge's range.
inline constexpr int32_t kSlotStockMaximum = 6;
inline constexpr int32_t kSlotGaugeMaximum = 9999;

// The bytes of a player record in the library in force: the records lie
// back to back in the game block.
inline uint32_t PlayerRecordSize() { return Build().player_block_b - Build().player_block_a; }

struct TrailPoint {
  be<int32_t> x;
  be<int32_t> y;
};

// One slot of a player record.
struct PlayerSlotRecord {
  be<uint32_t> flag;  // set by the slot choice
  uint8_t slot_owned_4[8];
  be<int32_t> x;  // 16.16
  be<int32_t> y;
  be<int32_t> vx;  // the slot unit's velocity, written every frame
  be<int32_t> vy;
  TrailPoint trail[kSlotTrailPoints];  // the unit's past positions
  be<int32_t> stock;                   // 0 to 6
  uint8_t slot_owned_304[4];
  be<int32_t> gauge;  // 0 to 9999
};
XRT_CHECK_OFFSET(PlayerSlotRecord, x, 12);
XRT_CHECK_OFFSET(PlayerSlotRecord, y, 16);
XRT_CHECK_OFFSET(PlayerSlotRecord, vx, 20);
XRT_CHECK_OFFSET(PlayerSlotRecord, trail, 28);
XRT_CHECK_OFFSET(PlayerSlotRecord, stock, 300);
XRT_CHECK_OFFSET(PlayerSlotRecord, gauge, 308);
XRT_CHECK_SIZE(PlayerSlotRecord, kPlayerSlotSize);

// The whole record; the unnamed gaps are words the set-up routines clear or
// that only one routine reads.
struct SlotPlayerRecord {
  uint8_t active;       // bit 0: in play
  int8_t player_index;  // 0 or 1
  be<int16_t> start_value;
  be<int16_t> start_value_copy;
  uint8_t stock_byte;   // always 0 here: the stocks are the slots'
  uint8_t record_owned_7;
  uint8_t slot_choice;  // also picks the player's sounds
  uint8_t choice_copy;  // working copy of choice_source
  uint8_t choice_source;
  uint8_t record_owned_11;
  be<uint32_t> word_12;
  uint8_t record_owned_16[4];
  be<uint32_t> cost_flag;  // non-zero: a gauge adjustment is a cost
  uint8_t score[kScoreDigits];  // decimal digits, the units first
  uint8_t record_owned_35;
  be<uint32_t> start_sound;  // non-zero at a full set-up: a sound is queued
  be<uint32_t> miss_mark;
  be<uint32_t> miss_count;
  be<uint32_t> word_48;
  uint8_t record_owned_52[20];
  be<int32_t> x;  // 16.16
  be<int32_t> y;
  be<uint32_t> words_80[3];
  uint8_t record_owned_92[4];
  be<uint32_t> mode_params[3];  // +96, +100, +104: three words of the mode's parameter entry
  be<uint32_t> word_108;
  be<uint32_t> mode_param_4;    // +112: the entry's fourth word
  be<int32_t> link_value;       // 256 at every set-up; the link mechanics change it
  uint8_t record_owned_120[12];
  be<uint32_t> game_block;      // the game block the record belongs to
  uint8_t record_owned_136[4];
  be<uint32_t> scoring_lock;    // non-zero: the player scores nothing and is not offered to objects
  be<uint32_t> word_144;
  be<int32_t> pickup_counts[4];  // per pick-up kind
  be<int32_t> pickup_total;
  be<int32_t> lifetime_pickups;
  be<uint32_t> word_172;
  be<int32_t> gauge_gains;       // counts every gauge gain
  be<int32_t> word_180;
  be<uint32_t> words_184[2];
  uint8_t record_owned_192[12];
  be<uint32_t> link_word;        // non-zero while the two slots are linked
  PlayerSlotRecord slots[kPlayerSlots];
  be<uint32_t> current_slot;     // 0 or 1
  be<uint32_t> words_836[2];
  be<uint32_t> word_844;
  be<uint32_t> cross_burst;      // the link's cross-burst flag
  be<uint32_t> ring_burst[kPlayerSlots];  // each slot's ring-burst flag
  be<int32_t> level_value;
  be<int32_t> level;

  PlayerSlotRecord& slot(uint32_t k) { return slots[k & 1]; }
  // The slot the pad steers, and the one that follows its trail.
  PlayerSlotRecord& current() { return slot(current_slot.get()); }
  PlayerSlotRecord& other() { return slot(current_slot.get() ^ 1); }
};
XRT_CHECK_OFFSET(SlotPlayerRecord, player_index, 1);
XRT_CHECK_OFFSET(SlotPlayerRecord, start_value, 2);
XRT_CHECK_OFFSET(SlotPlayerRecord, stock_byte, 6);
XRT_CHECK_OFFSET(SlotPlayerRecord, slot_choice, 8);
XRT_CHECK_OFFSET(SlotPlayerRecord, choice_source, 10);
XRT_CHECK_OFFSET(SlotPlayerRecord, word_12, 12);
XRT_CHECK_OFFSET(SlotPlayerRecord, cost_flag, 20);
XRT_CHECK_OFFSET(SlotPlayerRecord, score, 24);
XRT_CHECK_OFFSET(SlotPlayerRecord, start_sound, 36);
XRT_CHECK_OFFSET(SlotPlayerRecord, miss_mark, 40);
XRT_CHECK_OFFSET(SlotPlayerRecord, word_48, 48);
XRT_CHECK_OFFSET(SlotPlayerRecord, x, 72);
XRT_CHECK_OFFSET(SlotPlayerRecord, words_80, 80);
XRT_CHECK_OFFSET(SlotPlayerRecord, mode_params, 96);
XRT_CHECK_OFFSET(SlotPlayerRecord, word_108, 108);
XRT_CHECK_OFFSET(SlotPlayerRecord, mode_param_4, 112);
XRT_CHECK_OFFSET(SlotPlayerRecord, link_value, 116);
XRT_CHECK_OFFSET(SlotPlayerRecord, game_block, 132);
XRT_CHECK_OFFSET(SlotPlayerRecord, scoring_lock, 140);
XRT_CHECK_OFFSET(SlotPlayerRecord, pickup_counts, 148);
XRT_CHECK_OFFSET(SlotPlayerRecord, pickup_total, 164);
XRT_CHECK_OFFSET(SlotPlayerRecord, gauge_gains, 176);
XRT_CHECK_OFFSET(SlotPlayerRecord, word_180, 180);
XRT_CHECK_OFFSET(SlotPlayerRecord, link_word, 204);
XRT_CHECK_OFFSET(SlotPlayerRecord, slots, 208);
XRT_CHECK_OFFSET(SlotPlayerRecord, current_slot, 832);
XRT_CHECK_OFFSET(SlotPlayerRecord, word_844, 844);
XRT_CHECK_OFFSET(SlotPlayerRecord, cross_burst, 848);
XRT_CHECK_OFFSET(SlotPlayerRecord, ring_burst, 852);
XRT_CHECK_OFFSET(SlotPlayerRecord, level_value, 860);
XRT_CHECK_OFFSET(SlotPlayerRecord, level, 864);
XRT_CHECK_SIZE(SlotPlayerRecord, kSlotPlayerRecordSize);

}  // namespace orvane::module
