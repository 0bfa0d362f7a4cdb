#pragma once
// The game block as the first character's normal module lays it out: the
// game flow's entry handles, states and countdowns, the displayed high
// score, the six live high-score tables of 44-byte entries, the two 868-byte
// player records with their slots, the start and score-record words after
// them, and at its end the status display's side panel. The routines of
// this module's game flow, start placement, accessors, player step and side
// panel read it through this view.

#include <cstddef>
#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_record.h"
#include "generated/module/screens/status_overlay.h"

namespace orvane::module {

inline constexpr uint32_t kLiveScoreTables = 6;
inline constexpr uint32_t kLiveScorePlaces = 5;
inline constexpr uint32_t kLiveScoreEntries = kLiveScoreTables * kLiveScorePlaces;

// A live high-score entry: the score's digits with the units first, then the
// seed entry's fields widened to words.
struct LiveScoreEntry {
  uint8_t digits[kScoreDigits];
  uint8_t unwritten_11;
  be<uint32_t> field_a;
  be<uint32_t> field_b;
  be<uint32_t> field_c;  // the packed byte's low nibble
  be<uint32_t> field_d;  // its high nibble
  be<uint32_t> field_e;
  be<uint32_t> field_f;
  be<uint32_t> field_g;
  uint8_t marks[4];
};
XRT_CHECK_OFFSET(LiveScoreEntry, field_a, 12);
XRT_CHECK_OFFSET(LiveScoreEntry, field_d, 24);
XRT_CHECK_OFFSET(LiveScoreEntry, field_g, 36);
XRT_CHECK_OFFSET(LiveScoreEntry, marks, 40);
XRT_CHECK_SIZE(LiveScoreEntry, 44);

// A seed entry of the stored score tables: the digits with the highest
// first, the fields as bytes (C and D packed in one).
struct ScoreSeedEntry {
  uint8_t digits[kScoreDigits];
  uint8_t field_a;
  uint8_t field_b;
  uint8_t packed_c_d;
  uint8_t field_e;
  uint8_t field_f;
  uint8_t field_g;
  uint8_t marks[4];
};
XRT_CHECK_OFFSET(ScoreSeedEntry, packed_c_d, 13);
XRT_CHECK_OFFSET(ScoreSeedEntry, marks, 17);
XRT_CHECK_SIZE(ScoreSeedEntry, 21);

struct SlotGameBlock {
  // The flow's entry handles.
  be<uint32_t> start_wait_entry;   // priority 30, on the way to the start wait
  // The other handles are the job slots of fixed(): the start wait's
  // partner, the entries of priority 31 (new game), 43 (a direct start's
  // segment), 32 (the status display), 46 (the end) and 48 (quit), and the
  // segment job, while which no continue is taken.
  uint8_t fixed_4[48];
  be<uint32_t> unit_entries[2];    // the two player units
  be<uint32_t> side_started[2];    // 1: the side has started, its units not yet queued
  be<int32_t> starting_side;
  uint8_t block_owned_72[4];
  be<uint16_t> flow_state;         // 0 to 8
  be<uint16_t> sub_state;
  be<int32_t> start_countdown;     // state 3's 64 frames
  be<uint32_t> play_mode;          // 0, 1 or 2
  be<uint32_t> variant;
  be<uint32_t> start_variant;      // a direct start's variant
  uint8_t block_owned_96[8];
  be<uint32_t> record_byte_word;   // its low byte goes into the score record
  uint8_t block_owned_108[4];
  uint8_t fixed_112[8];            // the difficulty level's words
  be<int32_t> frame_countdown;
  uint8_t fixed_124[16];           // the countdown's hold and the play words of fixed()
  be<uint32_t> start_gate;         // non-zero: state 3 waits
  uint8_t block_owned_144[4];
  uint8_t fixed_148[8];            // the extend switch (respawn hold) and a play word of fixed()
  be<uint32_t> word_156;
  uint8_t block_owned_160[8];
  be<uint32_t> stock_action_block; // frames until a stock may be used again
  be<int32_t> counter_d;           // the stage counters the voice cues follow
  uint8_t block_owned_176[4];
  be<int32_t> counter_c;
  uint8_t block_owned_184[120];
  uint8_t shared_304[4];           // the player panels' switch (GameBlock::panels_shown)
  be<uint32_t> ending_word;        // set as play ends
  uint8_t shared_312[4];           // the join mask, bit k: side k started (GameBlock::join_mask)
  be<uint32_t> direct_start;
  uint8_t block_owned_320[8];
  be<uint32_t> active_players;
  uint8_t shared_332[4];           // the players in the game (GameBlock::players_in_game)
  uint8_t block_owned_336[8];
  uint8_t high_score[kScoreDigits];  // the displayed high score, units first
  uint8_t block_owned_355[9];
  be<uint32_t> record_selector;    // non-zero: a quit game
  uint8_t block_owned_368[4];
  be<uint32_t> flag_pair_a[2];
  be<uint32_t> flag_pair_b[2];
  uint8_t shared_388[2];           // the continue count and frame counter (GameBlock::continue_digit)
  uint8_t block_owned_390;
  uint8_t table_lead_byte;
  LiveScoreEntry score_tables[kLiveScoreEntries];
  SlotPlayerRecord records[2];
  uint8_t block_owned_3448[4];
  uint8_t shared_3452[4];          // the play kind, the start kind taken in state 1 (GameBlock::play_kind)
  uint8_t score_record_a[8];
  be<uint32_t> score_record_word;
  be<uint32_t> state4_wait;        // non-zero: state 4 waits
  uint8_t shared_3472[4];          // the fixed-lives flag (GameBlock::stock_frozen)
  uint8_t shared_3476[4];          // the unlimited-stock flag (GameBlock::unlimited_stock)
  uint8_t shared_3480[4];          // the stage 2 hold (GameBlock::second_stage_hold)
  uint8_t shared_3484[4];          // the late-phases flag (GameBlock::late_phases)
  uint8_t block_owned_3488[8];
  uint8_t score_record_b[8];
  uint8_t shared_3504[4];          // the gauge gate (GameBlock::slot_gauge_gate)
  uint8_t block_owned_3508[5512];
  be<uint32_t> word_9020;
  uint8_t block_owned_9024[504];
  SidePanelState side_panel;

  SlotPlayerRecord& record(uint32_t side) { return records[side & 1]; }
  // The words at the offsets every build's game block has, under the names
  // the shared code reads and writes them by.
  GameBlockFixed& fixed() { return *reinterpret_cast<GameBlockFixed*>(this); }
};
XRT_CHECK_OFFSET(SlotGameBlock, fixed_4, 4);
XRT_CHECK_OFFSET(SlotGameBlock, unit_entries, 52);
XRT_CHECK_OFFSET(SlotGameBlock, fixed_112, 112);
XRT_CHECK_OFFSET(SlotGameBlock, fixed_124, 124);
XRT_CHECK_OFFSET(SlotGameBlock, fixed_148, 148);
XRT_CHECK_OFFSET(SlotGameBlock, side_started, 60);
XRT_CHECK_OFFSET(SlotGameBlock, starting_side, 68);
XRT_CHECK_OFFSET(SlotGameBlock, flow_state, 76);
XRT_CHECK_OFFSET(SlotGameBlock, sub_state, 78);
XRT_CHECK_OFFSET(SlotGameBlock, start_countdown, 80);
XRT_CHECK_OFFSET(SlotGameBlock, play_mode, 84);
XRT_CHECK_OFFSET(SlotGameBlock, start_variant, 92);
XRT_CHECK_OFFSET(SlotGameBlock, record_byte_word, 104);
XRT_CHECK_OFFSET(SlotGameBlock, frame_countdown, 120);
XRT_CHECK_OFFSET(SlotGameBlock, start_gate, 140);
XRT_CHECK_OFFSET(SlotGameBlock, stock_action_block, 168);
XRT_CHECK_OFFSET(SlotGameBlock, counter_d, 172);
XRT_CHECK_OFFSET(SlotGameBlock, counter_c, 180);
XRT_CHECK_OFFSET(SlotGameBlock, shared_304, 304);
XRT_CHECK_OFFSET(SlotGameBlock, direct_start, 316);
XRT_CHECK_OFFSET(SlotGameBlock, active_players, 328);
XRT_CHECK_OFFSET(SlotGameBlock, high_score, 344);
XRT_CHECK_OFFSET(SlotGameBlock, record_selector, 364);
XRT_CHECK_OFFSET(SlotGameBlock, flag_pair_a, 372);
XRT_CHECK_OFFSET(SlotGameBlock, flag_pair_b, 380);
XRT_CHECK_OFFSET(SlotGameBlock, shared_388, 388);
XRT_CHECK_OFFSET(SlotGameBlock, table_lead_byte, 391);
XRT_CHECK_OFFSET(SlotGameBlock, score_tables, 392);
XRT_CHECK_OFFSET(SlotGameBlock, records, 1712);
XRT_CHECK_OFFSET(SlotGameBlock, shared_3452, 3452);
XRT_CHECK_OFFSET(SlotGameBlock, score_record_word, 3464);
XRT_CHECK_OFFSET(SlotGameBlock, state4_wait, 3468);
XRT_CHECK_OFFSET(SlotGameBlock, shared_3472, 3472);
XRT_CHECK_OFFSET(SlotGameBlock, shared_3476, 3476);
XRT_CHECK_OFFSET(SlotGameBlock, shared_3484, 3484);
XRT_CHECK_OFFSET(SlotGameBlock, score_record_b, 3496);
XRT_CHECK_OFFSET(SlotGameBlock, shared_3504, 3504);
XRT_CHECK_OFFSET(SlotGameBlock, word_9020, 9020);
XRT_CHECK_OFFSET(SlotGameBlock, side_panel, 9528);
XRT_CHECK_SIZE(SlotGameBlock, 9584);

// The guest address of player record `side` of the block at `block`.
inline uint32_t SlotRecordAddress(uint32_t block, uint32_t side) {
  return block + static_cast<uint32_t>(offsetof(SlotGameBlock, records) + sizeof(SlotPlayerRecord) * (side & 1));
}

// The block of the current play (the module's game block datum).
inline gp<SlotGameBlock> SlotBlock(const GuestContext& c) { return c.Data<SlotGameBlock>(sym::PlayerBlock); }
// The block a player record belongs to.
inline gp<SlotGameBlock> SlotBlockOf(const SlotPlayerRecord& record) {
  return gp<SlotGameBlock>(record.game_block.get());
}

}  // namespace orvane::module
