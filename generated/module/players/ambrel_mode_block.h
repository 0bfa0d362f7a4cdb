#pragma once
// The third character's mode block: the module's global record of the mode
// state machine, the control block of its libraries. It begins 160 bytes
// before the game block (the player block), holds the ranking table and the
// two player records, and keeps the words the state machine, the start
// set-up, the result report and the ranking board use.
// Two pattern cursors lie just before it: the module's DemoInputRecords,
// which the demo input steps as it replays a pattern table.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/game_block.h"

namespace orvane::module {

inline constexpr uint32_t kAmbrelModeBlockToGameBlock = 160;
inline constexpr uint32_t kAmbrelRankingEntries = 30;
inline constexpr uint32_t kAmbrelPlayerRecordSize = 216;
inline constexpr uint32_t kAmbrelPlayerRecords = 2;

// One place of the ranking table, filled from a 21-byte record of the
// module data.
struct AmbrelRankingEntry {
  uint8_t score[11];             // the record's first eleven bytes, reversed
  uint8_t unused_11;             // never written
  be<uint32_t> words[7];         // bytes 11 and 12, the two halves of byte 13, bytes 14 to 16
  uint8_t tail[4];               // bytes 17 to 20
};
XRT_CHECK_OFFSET(AmbrelRankingEntry, words, 12);
XRT_CHECK_OFFSET(AmbrelRankingEntry, tail, 40);
XRT_CHECK_SIZE(AmbrelRankingEntry, 44);

struct AmbrelModeBlockFields {
  uint8_t owned_0[28];
  // The ranking's category words: the end state copies the mode word into
  // both, the ranking board writes its category there, and the second picks
  // the pattern table set (1, 2, other).
  be<uint32_t> ranking_category[2];
  uint8_t owned_36[20];
  be<uint32_t> third_category;   // the ranking's third category: the finishing flag (the info block's first latch)
  uint8_t owned_60[4];
  be<uint32_t> latch_b_copy;     // the second latch, likewise
  uint8_t owned_68[4];
  be<uint32_t> result_refused;   // 1: the end state had a result pending other than 3
  uint8_t owned_76[68];
  be<uint32_t> ranking_set;      // the ranking board's selected set
  uint8_t owned_148[4];
  // The difficulty level (the module word DifficultyLevel) and the frame
  // counter (StageFrameCounter) lie here in the image; code reaches both
  // through their symbols.
  be<uint32_t> level_word;
  be<uint32_t> frame_counter;
  // From here on the player block (the game block).
  be<uint32_t> entry_a_handle;   // event entry of kind 30
  uint8_t owned_164[4];
  be<uint32_t> entry_b_handle;   // event entry of kind 31
  uint8_t owned_172[16];
  be<uint32_t> entry_c_handle;   // event entry of kind 32
  uint8_t owned_192[28];
  be<uint32_t> player_active[2];
  be<uint32_t> start_player;     // the player an alternative start activates
  uint8_t owned_232[4];
  be<uint16_t> state;            // 0 to 8
  be<uint16_t> state_counter;
  uint8_t owned_240[4];
  be<uint32_t> mode;             // the player block's mode word: 0, 1 or 2
  be<uint32_t> result_kind;      // its low byte is result byte 18 unless result_five is set
  be<uint32_t> selector;         // the player block's selector word: 0, 1 or 2
  uint8_t owned_256[8];
  be<uint32_t> result_word_19;   // its low byte is result byte 19
  uint8_t owned_268[4];
  be<uint32_t> restart_word;     // takes the restart record's word at a restart
  uint8_t owned_276[4];
  be<uint32_t> countdown;
  be<uint32_t> countdown_hold;   // non-zero holds the countdown at 0x7FFFFFFF
  uint8_t owned_288[172];
  be<uint32_t> display_on;       // 0: the player status display draws nothing
  uint8_t owned_464[8];
  be<uint32_t> pattern_start;    // non-zero: state 0 sets up a pattern start
  uint8_t owned_476[36];
  // The composite main task's start words: the game block's segment-entry
  // present word and entry word, its quit word and its segment meter's
  // reload.
  be<uint32_t> start_word_a;
  be<uint32_t> start_word_b;
  be<uint32_t> result_five;      // non-zero makes result byte 18 five
  be<uint32_t> start_word_c;
  uint8_t owned_528[12];
  AmbrelRankingEntry ranking[kAmbrelRankingEntries];
  uint8_t player_records[kAmbrelPlayerRecords][kAmbrelPlayerRecordSize];
  be<uint32_t> transition_word;  // 1: the composite main task asks for the next segment
  uint8_t play_kind_2296[4];      // the game block's play kind (GameBlock::play_kind), the result-pending word
  uint8_t owned_2300[4];
  uint8_t result_bytes_a[8];     // result bytes 0-7
  be<uint32_t> result_word_16;   // its low byte is result byte 16
  uint8_t owned_2316[24];
  uint8_t result_bytes_b[8];     // result bytes 8-15
};
XRT_CHECK_OFFSET(AmbrelModeBlockFields, ranking_category, 28);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, ranking_set, 144);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, third_category, 56);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, latch_b_copy, 64);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, result_refused, 72);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, level_word, 152);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, frame_counter, 156);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, entry_a_handle, 160);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, entry_b_handle, 168);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, entry_c_handle, 188);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, player_active, 220);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, start_player, 228);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, state, 236);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, state_counter, 238);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, mode, 244);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, result_kind, 248);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, selector, 252);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, result_word_19, 264);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, restart_word, 272);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, countdown, 280);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, countdown_hold, 284);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, display_on, 460);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, pattern_start, 472);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, start_word_a, 512);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, start_word_b, 516);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, result_five, 520);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, start_word_c, 524);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, ranking, 540);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, player_records, 1860);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, transition_word, 2292);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, play_kind_2296, 2296);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, result_bytes_a, 2304);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, result_word_16, 2312);
XRT_CHECK_OFFSET(AmbrelModeBlockFields, result_bytes_b, 2340);
XRT_CHECK_SIZE(AmbrelModeBlockFields, 2348);
// The player block's mode and selector words are the game block's.
static_assert(offsetof(AmbrelModeBlockFields, mode) - kAmbrelModeBlockToGameBlock == offsetof(GameBlockFixed, mode));
static_assert(offsetof(AmbrelModeBlockFields, state) - kAmbrelModeBlockToGameBlock ==
              offsetof(GameBlockFixed, flow_mode));

class AmbrelModeBlock {
 public:
  explicit AmbrelModeBlock(uint32_t address) : address_(address) {}
  // The mode block of the game block the current play runs on.
  static AmbrelModeBlock Current(const GuestContext& c) {
    return AmbrelModeBlock(GameBlock::Current(c).address() - kAmbrelModeBlockToGameBlock);
  }
  static AmbrelModeBlock Of(GameBlock game) { return AmbrelModeBlock(game.address() - kAmbrelModeBlockToGameBlock); }
  uint32_t address() const { return address_; }
  AmbrelModeBlockFields* operator->() const { return gp<AmbrelModeBlockFields>(address_).operator->(); }

  // The player block (the game block) at +160.
  uint32_t player_block() const { return address_ + kAmbrelModeBlockToGameBlock; }
  GameBlock game_block() const { return GameBlock(player_block()); }
  // Player p's 216-byte record, the game block's player(p) in the third
  // character's modules.
  uint32_t player_record_address(uint32_t p) const {
    return address_ + offsetof(AmbrelModeBlockFields, player_records) + kAmbrelPlayerRecordSize * p;
  }
  PlayerBlock player(uint32_t p) const { return PlayerBlock(player_record_address(p)); }
  uint32_t ranking_address() const { return address_ + offsetof(AmbrelModeBlockFields, ranking); }

 private:
  uint32_t address_;
};

// The control block's ranking words. The set word (+140 in the base
// module) is the set the ranking board opens on and the attract flow's cycle
// word; the board writes the set chosen on it back there, except in the
// third character's libraries, whose board writes it to the mode block's
// +144 instead while their set-up and the attract flow keep the word of
// their own: there the board opens on that word, not on the set last
// chosen. The two category words (the category, and 1 in the place of 2)
// are the third character's mode block's +28 and +32. The block's other
// words (the screen fade's level, colour and layer after the category
// words) have no place given in that mode block, and stay words of their
// own there.
inline be<uint32_t>& RankingSet(const GuestContext& c) { return Word(c, sym::RankingSetWord); }
inline be<uint32_t>& RankingBoardChosenSet(const GuestContext& c) {
  if (Build().ranking_words_in_mode_block) return AmbrelModeBlock::Current(c)->ranking_set;
  return RankingSet(c);
}
inline be<uint32_t>& RankingCategory(const GuestContext& c, uint32_t k) {
  if (Build().ranking_words_in_mode_block) return AmbrelModeBlock::Current(c)->ranking_category[k & 1];
  return Word(c, sym::RankingCategoryWords, k & 1);
}
// The third category's word: a copy of the game's finishing flag, which the
// title start loads, and which the screen that ends the game (or, in the
// third character's libraries, the start display) writes as it sets the
// flag. A board that offers the third category only to a finished game
// reads it.
inline be<uint32_t>& RankingThirdCategoryWord(const GuestContext& c) {
  if (Build().ranking_words_in_mode_block) return AmbrelModeBlock::Current(c)->third_category;
  return Word(c, sym::RankingThirdCategory);
}

}  // namespace orvane::module
