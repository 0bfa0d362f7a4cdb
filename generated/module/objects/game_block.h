#pragma once
// The game block, the module's game-state record whose address
// `GameBlockPointer` keeps (and every object record a copy of), and its two
// player blocks. Their layouts differ between the module builds: the fields
// at one offset in every build are checked overlays, the fields that move
// are reached through the library's build descriptor.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// Positions are 16.16 fixed point; the play field is 240 units wide.
inline constexpr int32_t kUnit = 0x10000;
inline constexpr int32_t kFieldWidth = 240 * kUnit;
// The whole units of a 16.16 value, toward zero: a negative value with a
// fraction comes out one unit nearer zero than a shift would make it.
inline int32_t WholeUnits(int32_t v) { return v / kUnit * kUnit; }

// Whether game mode `mode` runs the kill chain: mode 1, or every mode from 1
// up in the libraries whose chain runs in all of them. A kill that carries a
// chain word there leaves out the effects the chain makes of its own.
inline bool IsChainMode(uint32_t mode) {
  return Build().chain_in_every_mode ? static_cast<int32_t>(mode) >= 1 : mode == 1;
}

// The game block's fields at the same offset in every build.
struct GameBlockFixed {
  // The game flow's job slots (ids of the module's job list, 0 for none).
  be<uint32_t> start_wait_job;     // waits for the start button
  be<uint32_t> start_wait_partner_job;  // cancelled with the start-wait job
  be<uint32_t> new_game_job;
  be<uint32_t> segment_job;        // no slot may join while it runs
  be<uint32_t> segment_run_job;
  be<uint32_t> play_start_job;
  be<uint32_t> segment_play_job_a;
  be<uint32_t> game_start_job;
  be<uint32_t> stage_play_job;
  be<uint32_t> segment_play_job_b;
  be<uint32_t> end_job;
  be<uint32_t> record_job;         // survives the flow's job kill
  be<uint32_t> quit_job;
  be<uint32_t> player_jobs[2];     // player 0, player 1
  be<uint32_t> spawn_requests[2];  // 1: start the player's job
  be<int32_t> current_player;      // 0 or 1
  be<int32_t> player_mode;         // 1, or 2 with both players: set as a lead-in choice is confirmed
  be<uint16_t> flow_mode;          // 0 to 8
  be<uint16_t> flow_sub_state;
  be<uint32_t> start_countdown;
  be<uint32_t> mode;
  be<int32_t> stage;
  be<int32_t> stage_segment;       // the segment the stage lead-in starts
  be<uint32_t> segment_pair[2];    // a segment restart copies the second into the first
  be<uint32_t> segment_word_104;   // cleared at segment start and by the flow's reset
  uint8_t game_owned_108[4];
  // The difficulty level's words: the frames of play counted toward the
  // level (cleared in mode 2), and the level the segment started at.
  be<uint32_t> level_frames;
  be<int32_t> level_base;
  // Set to 64, with sounds_stopped cleared, as the floating body leaves.
  be<uint32_t> body_leave_word;
  be<uint32_t> sounds_stopped;     // raised when a larger object's sequence stops slot 0
  // Play input is taken while this is set (ControlEnableWord); cleared by
  // the flow's reset.
  be<uint32_t> flow_word_128;
  be<uint32_t> flow_word_132;      // cleared when play starts at a segment directly
  // The freeze word: while set the ships are neither clamped nor counted
  // idle, the status panels don't slide back, and the player entry holds it
  // while the players enter; cleared by the flow's reset.
  be<uint32_t> flow_word_136;
  // Set by the flow's reset, cleared as the stage segment starts; the side
  // displays' status sprite flashes while it is set.
  be<uint32_t> start_gate;
  union {
    uint8_t fire_anywhere;         // non-zero: enemy bullets fire at any height, in any mode
    be<uint32_t> sounds_stopped_b; // the same sequence raises it too, where the build does
  };
  be<uint32_t> respawn_hold;       // players respawn only while it is 0
  be<uint32_t> play_word_152;      // cleared when play starts
  uint8_t game_owned_156[172];
};
XRT_CHECK_OFFSET(GameBlockFixed, segment_job, 12);
// The game flow's job slots, modes and reset words.
XRT_CHECK_OFFSET(GameBlockFixed, new_game_job, 8);
XRT_CHECK_OFFSET(GameBlockFixed, segment_run_job, 16);
XRT_CHECK_OFFSET(GameBlockFixed, stage_play_job, 32);
XRT_CHECK_OFFSET(GameBlockFixed, record_job, 44);
XRT_CHECK_OFFSET(GameBlockFixed, quit_job, 48);
XRT_CHECK_OFFSET(GameBlockFixed, player_jobs, 52);
XRT_CHECK_OFFSET(GameBlockFixed, spawn_requests, 60);
XRT_CHECK_OFFSET(GameBlockFixed, flow_mode, 76);
XRT_CHECK_OFFSET(GameBlockFixed, flow_sub_state, 78);
XRT_CHECK_OFFSET(GameBlockFixed, start_countdown, 80);
XRT_CHECK_OFFSET(GameBlockFixed, segment_word_104, 104);
XRT_CHECK_OFFSET(GameBlockFixed, flow_word_128, 128);
XRT_CHECK_OFFSET(GameBlockFixed, flow_word_136, 136);
XRT_CHECK_OFFSET(GameBlockFixed, segment_pair, 96);
XRT_CHECK_OFFSET(GameBlockFixed, respawn_hold, 148);
XRT_CHECK_OFFSET(GameBlockFixed, play_word_152, 152);
XRT_CHECK_OFFSET(GameBlockFixed, current_player, 68);
XRT_CHECK_OFFSET(GameBlockFixed, player_mode, 72);
XRT_CHECK_OFFSET(GameBlockFixed, mode, 84);
XRT_CHECK_OFFSET(GameBlockFixed, stage_segment, 92);
XRT_CHECK_OFFSET(GameBlockFixed, start_gate, 140);
XRT_CHECK_OFFSET(GameBlockFixed, stage, 88);
XRT_CHECK_OFFSET(GameBlockFixed, body_leave_word, 120);
XRT_CHECK_OFFSET(GameBlockFixed, sounds_stopped, 124);
XRT_CHECK_OFFSET(GameBlockFixed, fire_anywhere, 144);
XRT_CHECK_OFFSET(GameBlockFixed, sounds_stopped_b, 144);
XRT_CHECK_OFFSET(GameBlockFixed, level_frames, 112);
XRT_CHECK_OFFSET(GameBlockFixed, level_base, 116);

// A player block's fields at the same offset in every build.
struct PlayerBlockFixed {
  uint8_t flags;                   // bit 0: the player is present
  int8_t number;                   // 0 or 1, as the player code numbers it
  uint8_t player_owned_2;
  uint8_t aim_sub_entry;           // bit 0: the sub-entry the aiming routine reads
  uint8_t player_owned_4[2];
  int8_t panel_columns;            // the columns the status panel draws for the player
  int8_t setup_byte;               // with panel_columns, raises the difficulty level
  uint8_t kind;                    // the per-player kind value the lead-in screens pick
  uint8_t ranking_byte;            // kept with the player's ranking entry
  uint8_t pick;                    // the player's pick of the lead-in screens
  uint8_t player_owned_11;
  be<uint32_t> end_signal;         // non-zero: the object classes that watch the players end
  uint8_t player_owned_16[4];
  be<uint32_t> chain_hold;         // non-zero: kills don't raise the chain counter
  uint8_t player_owned_24[808];
  be<uint32_t> current_sub_entry;
};
XRT_CHECK_OFFSET(PlayerBlockFixed, number, 1);
XRT_CHECK_OFFSET(PlayerBlockFixed, aim_sub_entry, 3);
XRT_CHECK_OFFSET(PlayerBlockFixed, panel_columns, 6);
XRT_CHECK_OFFSET(PlayerBlockFixed, setup_byte, 7);
XRT_CHECK_OFFSET(PlayerBlockFixed, kind, 8);
XRT_CHECK_OFFSET(PlayerBlockFixed, pick, 10);
XRT_CHECK_OFFSET(PlayerBlockFixed, end_signal, 12);
XRT_CHECK_OFFSET(PlayerBlockFixed, chain_hold, 20);
XRT_CHECK_OFFSET(PlayerBlockFixed, current_sub_entry, 832);

// The block a player block's extra_button_block() points to: its word that
// signals the extra button's request.
struct ExtraButtonBlock {
  uint8_t owned_0[3480];
  be<uint32_t> signal;
};
XRT_CHECK_OFFSET(ExtraButtonBlock, signal, 3480);

class PlayerBlock {
 public:
  explicit PlayerBlock(uint32_t address) : address_(address) {}
  uint32_t address() const { return address_; }

  PlayerBlockFixed* operator->() const { return gp<PlayerBlockFixed>(address_).operator->(); }
  bool present() const { return ((*this)->flags & 1) != 0; }

  be<int32_t>& x() const { return At<int32_t>(Build().player_position); }
  be<int32_t>& y() const { return At<int32_t>(Build().player_position + 4); }
  // The segment's push: the player's own movement words after x and y,
  // both 0 while the player does not move by itself.
  be<int32_t>& own_move_x() const { return At<int32_t>(Build().player_position + 8); }
  be<int32_t>& own_move_y() const { return At<int32_t>(Build().player_position + 12); }
  be<uint32_t>& game_block() const { return At<uint32_t>(Build().player_game_block); }
  be<int32_t>& chain_counter() const { return At<int32_t>(Build().player_chain_counter); }
  be<int32_t>& chain_level() const { return At<int32_t>(Build().player_chain_level); }
  // The kill bonus below stage 4 (0) and from stage 4 on (1).
  be<int32_t>& bonus(uint32_t late) const { return At<int32_t>(Build().player_bonus_values + 4 * late); }
  // Where the build keeps them, the player's positions in its 312-byte
  // sub-entries.
  be<int32_t>& sub_entry_x(uint32_t entry) const { return At<int32_t>(kSubEntrySize * entry + kSubEntryX); }
  be<int32_t>& sub_entry_y(uint32_t entry) const { return At<int32_t>(kSubEntrySize * entry + kSubEntryX + 4); }
  // The player's own horizontal movement in the sub-entry, after its x and y
  // (what the common build's long shot launches trail).
  be<int32_t>& sub_entry_move_x(uint32_t entry) const {
    return At<int32_t>(kSubEntrySize * entry + kSubEntryX + 8);
  }
  // The face a sub-entry holds of the drum choice, where the build keeps it.
  be<uint32_t>& sub_entry_face(uint32_t entry) const { return At<uint32_t>(kSubEntrySize * entry + kSubEntryFace); }

  // The collision pass's gauge (0 to 48) and the flag a step that filled it
  // sets.
  be<int32_t>& gauge() const { return At<int32_t>(Build().player_gauge); }
  be<int32_t>& gauge_full() const { return At<int32_t>(Build().player_gauge + 8); }

  // What the multi-phase enemies read of a player: the event word (the
  // enemy's shield stands while it is non-zero), the word that keeps it out
  // of its third phase, and the second of the two words a phase end it
  // caused records (the first is tally_total()).
  be<uint32_t>& event_word() const { return At<uint32_t>(kEventWord); }
  be<uint32_t>& third_phase_hold() const { return At<uint32_t>(kThirdPhaseHold); }
  be<uint32_t>& phase_end_word_b() const { return At<uint32_t>(kPhaseEndWordB); }

  // What the status overlay reads of a player, where the block is laid out
  // as the first character's abnormal module has it: the score, the word
  // that is non-zero while the joined player waits for a continue, and the
  // ship record (the word the player code also keeps as game_block()).
  be<uint32_t>& score() const { return At<uint32_t>(kScore); }
  be<uint32_t>& continue_wait() const { return At<uint32_t>(kContinueWait); }
  uint32_t ship_record() const { return game_block(); }
  // The player's continues (kept at most 9); the multi-phase enemies read
  // the same word as third_phase_hold().
  be<uint32_t>& continues() const { return At<uint32_t>(kThirdPhaseHold); }
  // The stock the panel shows as icons, the count of its stock items, and
  // the switch of its gauge's shadow colour (the gauge shows the chain
  // counter, the counters the two bonus values).
  be<int16_t>& stock() const { return At<int16_t>(kStock); }
  uint8_t stock_items() const { return *gp<uint8_t>(address_ + kStockItems); }
  be<uint32_t>& gauge_shadow() const { return At<uint32_t>(kGaugeShadow); }
  // What the item hits raise: the aimed item's level (at most 6; the byte
  // the panel reads as stock_items()) and the bouncing items' level (at
  // most 7).
  uint8_t& aimed_item_level() const { return *gp<uint8_t>(address_ + kStockItems); }
  int8_t& bouncing_item_level() const { return *gp<int8_t>(address_ + kBouncingItemLevel); }

  // The small object units: the word that holds the player's events back.
  // The game flow reads it as the player's out-of-play word: the frame
  // step's iterator skips the player while it is not 0.
  be<uint32_t>& event_hold() const { return At<uint32_t>(kEventHold); }
  // The word the frame step's walk tests: the event hold in the shorter
  // records, the scoring lock (+140) in the first character's normal
  // module's 868-byte record, whose +136 means nothing to the walk.
  be<uint32_t>& walk_lock() const { return At<uint32_t>(Build().player_walk_lock); }
  // The full-screen sequence's set-up: the word that keeps the player from
  // counting (non-zero), and the word that, while 0, gives a counting player
  // a second event where the build has one.
  be<uint32_t>& screen_busy() const { return At<uint32_t>(Build().screen_init_words.busy); }
  be<uint32_t>& screen_second_event() const { return At<uint32_t>(Build().screen_init_words.second_event); }

  // The score side of a player: the highest stock reached, the extend
  // thresholds (a list ended by -1, or the next one and the step), the
  // index into the list and the extend mode, the voice-cue state of the
  // segment, a countdown, the per-kind counts, the tally value, total and
  // decay countdown, and the idle counter. The gauge is chain_counter(),
  // its decay countdown chain_level(), its hold gauge_shadow(); the word
  // that keeps the player from scoring is event_hold().
  be<int16_t>& highest_stock() const { return At<int16_t>(kHighestStock); }
  be<uint32_t>& extend_threshold(uint32_t index) const { return At<uint32_t>(kExtendThresholds + 4 * index); }
  be<uint32_t>& extend_index() const { return At<uint32_t>(kExtendIndex); }
  be<uint32_t>& extend_mode() const { return At<uint32_t>(kExtendMode); }
  be<uint32_t>& cue_state() const { return At<uint32_t>(kCueState); }
  be<uint32_t>& countdown() const { return At<uint32_t>(kCountdown); }
  be<int32_t>& kind_count(uint32_t kind) const { return At<int32_t>(kKindCounts + 4 * kind); }
  be<int32_t>& tally_value() const { return At<int32_t>(kTallyValue); }
  be<int32_t>& tally_total() const { return At<int32_t>(kTallyValue + 4); }
  be<int32_t>& tally_countdown() const { return At<int32_t>(kTallyValue + 8); }
  be<int32_t>& idle_counter() const { return At<int32_t>(kIdleCounter); }
  // The per-frame flag words the player's routines raise (the second one is
  // chain_hold()), and a per-segment word the tally reset clears with
  // end_signal and cue_state().
  be<uint32_t>& frame_flag() const { return At<uint32_t>(kFrameFlag); }
  be<uint32_t>& segment_word_32() const { return At<uint32_t>(kSegmentWord32); }
  // The game flow's words of a player: the loss counter after the
  // per-segment word, the start position, the high-score rank (-1 none) and
  // the gauge's decay countdown.
  be<uint32_t>& loss_counter() const { return At<uint32_t>(kSegmentWord32 + 4); }
  be<int32_t>& start_x() const { return At<int32_t>(kStartPosition); }
  be<int32_t>& start_y() const { return At<int32_t>(kStartPosition + 4); }
  be<int32_t>& high_score_rank() const { return At<int32_t>(kTallyValue + 12); }
  be<uint32_t>& gauge_decay() const { return At<uint32_t>(kGaugeDecay); }

  // The shot units: the player's horizontal step that the launch flashes
  // follow (the movement word after the position).
  be<int32_t>& flash_step() const { return At<int32_t>(Build().player_position + 8); }

  // The shot status the fire control stores after a shot and the option
  // units read: the shot word, set while the ship fires, and the auto-fire
  // pulse after it, 20 and 16 bytes before the position in every layout
  // (+44 and +48 where the fields lie at their base offsets). The ship
  // controller clears both at the start of each frame.
  be<uint32_t>& option_shot_word() const { return At<uint32_t>(Build().player_position - kShotWordBeforePosition); }
  be<uint32_t>& option_fire_pulse() const {
    return At<uint32_t>(Build().player_position - kShotWordBeforePosition + 4);
  }
  // Where a build binds its options to the record with sub-entries: the
  // shot word, the movement words and the game block it holds there, and
  // the words that hold the shots outside the hold mode back (a sub-entry's
  // word and the record's own).
  be<uint32_t>& owner_shot_word() const { return At<uint32_t>(kWord52); }
  be<uint32_t>& owner_fire_pulse() const { return At<uint32_t>(kWord52 + 4); }
  be<int32_t>& owner_move_x() const { return At<int32_t>(kSetupWord80); }
  be<int32_t>& owner_move_y() const { return At<int32_t>(kSetupWord80 + 4); }
  be<uint32_t>& owner_game_block() const { return At<uint32_t>(kOwnerGameBlock); }
  be<uint32_t>& sub_entry_shot_gate(uint32_t entry) const {
    return At<uint32_t>(kSubEntrySize * entry + kSubEntryShotGate);
  }
  be<uint32_t>& owner_shot_gate() const { return At<uint32_t>(kOwnerShotGate); }

  // The player records' set-up and accessor words: a word set to 1 at the
  // start of a game, a word the game's tables read, and a word cleared at
  // the start of a game.
  be<uint32_t>& setup_word_40() const { return At<uint32_t>(kSetupWord40); }
  be<uint32_t>& word_52() const { return At<uint32_t>(kWord52); }
  be<uint32_t>& setup_word_80() const { return At<uint32_t>(kSetupWord80); }

  // The stage-clear tally: in the first character's normal module the two
  // words whose sum is the stock the tally counts.
  be<int32_t>& tally_stock_word(uint32_t k) const { return At<int32_t>(Build().stage_tally.stock_words[k]); }

  // The extra button (the pressed word's bit 0x80) in the first character's
  // normal module, taken while current_sub_entry is the player's number:
  // the request a taken press raises, the word that refuses presses while it
  // is not 0, and the block the request is signalled to (an
  // ExtraButtonBlock).
  be<uint32_t>& extra_button_request() const { return At<uint32_t>(kExtraButtonRequest); }
  be<uint32_t>& extra_button_busy() const { return At<uint32_t>(kExtraButtonRequest + 4); }
  be<uint32_t>& extra_button_block() const { return At<uint32_t>(kExtraButtonBlock); }

  // The player's item value and total: the effect manager's spawn for the
  // player copies the value into the effect, and a running burst drains
  // both every frame.
  be<int32_t>& item_value() const { return At<int32_t>(Build().player_item_value); }
  // The score items' pickups: the item total after the item value.
  be<int32_t>& item_total() const { return At<int32_t>(Build().player_item_value + 4); }
  // The score items: the word that sends a homing item back to drifting
  // while it is not 0.
  be<uint32_t>& item_busy() const { return At<uint32_t>(Build().player_busy_word); }
  // The two words the ambrel modules' composite enemy B tests, with the
  // last break, before it lets its owner go instead of ending the fight.
  be<uint32_t>& end_word_a() const { return At<uint32_t>(kEndWordA); }
  be<uint32_t>& end_word_b() const { return At<uint32_t>(kEndWordB); }
  // What the common build's bullet pool reads of a player record hit by a
  // bullet: the word that makes the bullet brake harder and shed its
  // effects in a cycle, and the word that holds its overlay effects back.
  be<uint32_t>& bullet_hit_boost() const { return At<uint32_t>(kBulletHitBoost); }
  be<uint32_t>& bullet_overlay_hold() const { return At<uint32_t>(kBulletOverlayHold); }
  // The common build's gauge word, which its effect spawns copy and its
  // stock specials drain, and its item tally after it, which the collected
  // items count up to 999,999 (player records of the first character's
  // normal module).
  be<int32_t>& common_gauge() const { return At<int32_t>(kCommonGauge); }
  be<int32_t>& common_tally() const { return At<int32_t>(kCommonGauge + 4); }

  // The third character's 216-byte player records (in its mode block; the
  // words below are its own, read only by its modules' code). Its record
  // keeps the stock at stock(), the start stock's copy at highest_stock(),
  // the panel's entry count at panel_columns, the start bytes at
  // setup_byte, kind, ranking_byte and pick, the position at x() and y()
  // with the two cleared words after it at own_move_x() and own_move_y(),
  // the player block at game_block() and the gauge at gauge().
  // The word the mode state machine clears at every call, the rule flag of
  // the score award, the per-player count the result report sums, the hit
  // count, a word set at the record's set-up, the four words of the start
  // entry (index 0 to 3) and the cleared words beside them, the protection
  // countdown (a hit counts only while it is 0), the score lock, the
  // continue flag, the tallies of score-item kinds 0 to 3, counters C and A,
  // and the gauge alert flag.
  be<uint32_t>& mode_call_word() const { return At<uint32_t>(kAmbrelModeCallWord); }
  be<uint32_t>& award_rule_flag() const { return At<uint32_t>(kAmbrelAwardRuleFlag); }
  be<uint32_t>& result_count() const { return At<uint32_t>(kAmbrelResultCount); }
  be<uint32_t>& hit_count() const { return At<uint32_t>(kAmbrelHitCount); }
  be<uint32_t>& set_up_word_60() const { return At<uint32_t>(kAmbrelSetUpWord60); }
  be<uint32_t>& start_entry_word(uint32_t k) const {
    return At<uint32_t>(k < 3 ? kAmbrelStartEntry + 4 * k : kAmbrelStartEntryLast);
  }
  be<uint32_t>& cleared_word_100() const { return At<uint32_t>(kAmbrelClearedWord100); }
  be<uint32_t>& cleared_word_120() const { return At<uint32_t>(kAmbrelClearedWord120); }
  be<uint32_t>& protection_countdown() const { return At<uint32_t>(kAmbrelProtection); }
  be<uint32_t>& score_lock() const { return At<uint32_t>(kAmbrelScoreLock); }
  be<int32_t>& continue_flag() const { return At<int32_t>(kAmbrelContinueFlag); }
  be<uint32_t>& item_kind_tally(uint32_t kind) const { return At<uint32_t>(kAmbrelKindTallies + 4 * (kind & 3)); }
  be<uint32_t>& counter_c() const { return At<uint32_t>(kAmbrelCounterC); }
  be<uint32_t>& counter_a() const { return At<uint32_t>(kAmbrelCounterA); }
  be<uint32_t>& cleared_word_188() const { return At<uint32_t>(kAmbrelClearedWord188); }
  be<uint32_t>& set_up_word_192() const { return At<uint32_t>(kAmbrelSetUpWord192); }
  be<uint32_t>& gauge_alert() const { return At<uint32_t>(kAmbrelGaugeAlert); }
  // The eleven score digits, the units first, where the build keeps them.
  uint8_t* score_digits() const { return gp<uint8_t>(address_ + Build().decimal_score.digits).get(); }
  // The third character's record: the words its counter reset clears
  // besides the tallies (+12, +52 and +128; the gauge is gauge() and the
  // words at +188 and +200 are cleared_word_188() and gauge_alert()), and
  // the start byte its restart clears where the mode's start table asks.
  be<uint32_t>& counter_reset_word(uint32_t k) const { return At<uint32_t>(kAmbrelCounterResetWords[k % 3]); }
  uint8_t& start_byte() const { return *gp<uint8_t>(address_ + kAmbrelStartByte); }

 private:
  static constexpr uint32_t kAmbrelCounterResetWords[3] = {12, 52, 128};
  static constexpr uint32_t kAmbrelStartByte = 7;
  static constexpr uint32_t kSubEntrySize = 312;
  static constexpr uint32_t kSubEntryX = 220;
  static constexpr uint32_t kCommonGauge = 164;
  static constexpr uint32_t kSubEntryFace = 208;
  static constexpr uint32_t kEventWord = 12;
  static constexpr uint32_t kThirdPhaseHold = 28;
  static constexpr uint32_t kEndWordA = 48;
  static constexpr uint32_t kEndWordB = 56;
  static constexpr uint32_t kPhaseEndWordB = 176;
  static constexpr uint32_t kScore = 24;
  static constexpr uint32_t kContinueWait = 140;
  static constexpr uint32_t kStock = 2;
  static constexpr uint32_t kStockItems = 6;
  static constexpr uint32_t kGaugeShadow = 180;
  static constexpr uint32_t kEventHold = 136;
  static constexpr uint32_t kHighestStock = 4;
  static constexpr uint32_t kFrameFlag = 16;
  static constexpr uint32_t kSegmentWord32 = 32;
  static constexpr uint32_t kExtendThresholds = 88;
  static constexpr uint32_t kExtendIndex = 100;
  static constexpr uint32_t kExtendMode = 104;
  static constexpr uint32_t kCueState = 108;
  static constexpr uint32_t kCountdown = 112;
  static constexpr uint32_t kKindCounts = 144;
  static constexpr uint32_t kTallyValue = 160;
  static constexpr uint32_t kIdleCounter = 192;
  static constexpr uint32_t kStartPosition = 56;
  static constexpr uint32_t kGaugeDecay = 184;
  static constexpr uint32_t kShotWordBeforePosition = 20;
  static constexpr uint32_t kOwnerGameBlock = 132;
  static constexpr uint32_t kSubEntryShotGate = 516;
  static constexpr uint32_t kOwnerShotGate = 204;

  static constexpr uint32_t kBouncingItemLevel = 7;
  static constexpr uint32_t kSetupWord40 = 40;
  static constexpr uint32_t kWord52 = 52;
  static constexpr uint32_t kSetupWord80 = 80;
  static constexpr uint32_t kExtraButtonRequest = 836;
  static constexpr uint32_t kExtraButtonBlock = 132;
  static constexpr uint32_t kBulletHitBoost = 204;
  static constexpr uint32_t kBulletOverlayHold = 840;
  static constexpr uint32_t kAmbrelAwardRuleFlag = 20;
  static constexpr uint32_t kAmbrelModeCallWord = 24;
  static constexpr uint32_t kAmbrelResultCount = 48;
  static constexpr uint32_t kAmbrelHitCount = 56;
  static constexpr uint32_t kAmbrelSetUpWord60 = 60;
  static constexpr uint32_t kAmbrelClearedWord100 = 100;
  static constexpr uint32_t kAmbrelStartEntry = 108;
  static constexpr uint32_t kAmbrelClearedWord120 = 120;
  static constexpr uint32_t kAmbrelStartEntryLast = 124;
  static constexpr uint32_t kAmbrelProtection = 132;
  static constexpr uint32_t kAmbrelScoreLock = 156;
  static constexpr uint32_t kAmbrelContinueFlag = 160;
  static constexpr uint32_t kAmbrelKindTallies = 164;
  static constexpr uint32_t kAmbrelCounterC = 180;
  static constexpr uint32_t kAmbrelCounterA = 184;
  static constexpr uint32_t kAmbrelClearedWord188 = 188;
  static constexpr uint32_t kAmbrelSetUpWord192 = 192;
  static constexpr uint32_t kAmbrelGaugeAlert = 200;

  template <typename T>
  be<T>& At(uint32_t offset) const {
    return *gp<be<T>>(address_ + offset);
  }
  uint32_t address_;
};

class GameBlock {
 public:
  static constexpr uint32_t kLayers = 4;

  explicit GameBlock(uint32_t address) : address_(address) {}
  // The block the current play runs on.
  static GameBlock Current(const GuestContext& c) { return GameBlock(Word(c, sym::GameBlockPointer)); }
  // The module's own block at its fixed place, whatever the pointer holds.
  static GameBlock Fixed(const GuestContext& c) { return GameBlock(c.Address(sym::PlayerBlock)); }
  uint32_t address() const { return address_; }

  GameBlockFixed* operator->() const { return gp<GameBlockFixed>(address_).operator->(); }

  // How far each scroll layer moves per frame, then the layers' positions
  // (x, y): the frame step copies both blocks whole.
  be<int32_t>& layer_step(uint32_t layer) const { return At(Build().layer_step_words + 4 * layer); }
  be<int32_t>& layer_x(uint32_t layer) const { return At(Build().layer_positions + 8 * layer); }
  be<int32_t>& layer_y(uint32_t layer) const { return At(Build().layer_positions + 8 * layer + 4); }
  // The x offsets of scroll layers 1 to 3 (index = layer - 1).
  be<int32_t>& layer_x_offset(uint32_t index) const { return At(Build().layer_x_offsets + 4 * index); }
  be<int32_t>& view_x() const { return At(Build().view_offsets); }
  be<int32_t>& view_y() const { return At(Build().view_offsets + 4); }
  // The mode word that the player hit pass tests.
  be<uint32_t>& hit_mode() const { return At<uint32_t>(Build().hit_mode_word); }

  // The stage lead-in's words (the words from +156 on lie lower in some
  // builds): the sound hold (a start sound plays only while it is 0; while
  // it is not 0 the effect spawns are free of their load limit), the lead-in
  // flag (the flow's ending word, which the player choice and the player
  // entry also raise: no player joins while it is set), two words and a
  // byte cleared as the stage segment starts,
  // the play kind and the play-kind flags (where the library keeps them):
  // the lives stay as they are while the first is set, no stock is used up
  // while the second is (nor added, in the two-slot library, and the aimed
  // item's level stays), and the third moves the stage's first phase to its
  // late ones; with the play kind at 2 it also stops the player event
  // runner and holds the scenery. While the play kind is not 0 the
  // full-screen sequence runs without its content; at 1 or 2 it hides the
  // join prompt, at 2 also the prompt's button.
  be<uint32_t>& lead_in_started() const { return At<uint32_t>(Late(308)); }
  be<uint32_t>& sound_hold() const { return At<uint32_t>(Late(316)); }
  be<uint32_t>& segment_word_320() const { return At<uint32_t>(Late(320)); }
  uint8_t& segment_flag_byte() const { return *gp<uint8_t>(address_ + Late(371)); }
  be<uint32_t>& play_kind() const { return At<uint32_t>(Build().play_kind_words.kind); }
  be<uint32_t>& stock_frozen() const { return At<uint32_t>(Build().play_kind_words.fixed_lives); }
  be<uint32_t>& unlimited_stock() const { return At<uint32_t>(Build().play_kind_words.unlimited_stock); }
  be<uint32_t>& late_phases() const { return At<uint32_t>(Build().play_kind_words.late_phases); }
  // The stage flow's scroll step of layer k: x, then y negated.
  be<int32_t>& scroll_x(uint32_t layer) const { return At(ScrollStepOffset(layer)); }
  be<int32_t>& scroll_y(uint32_t layer) const { return At(ScrollStepOffset(layer) + 4); }
  static uint32_t ScrollStepOffset(uint32_t layer) { return Late(240 + 8 * layer); }
  // How far the stage has advanced: the emitters schedule their stages by it.
  be<int32_t>& progress_word() const { return At(Late(184)); }
  // The four target velocities (vx, vy) that steered sprite effects move
  // toward, lanes 0 to 3.
  be<int32_t>& lane_vx(uint32_t lane) const { return At(Late(kLaneTargets + 8 * lane)); }
  be<int32_t>& lane_vy(uint32_t lane) const { return At(Late(kLaneTargets + 8 * lane + 4)); }
  // The status overlay's words: the switch of the player panels, the number
  // of players in the game, the top score it keeps, and the request that
  // raises the top dim layer.
  be<uint32_t>& panels_shown() const { return At<uint32_t>(Late(304)); }
  be<uint32_t>& players_in_game() const { return At<uint32_t>(Late(332)); }
  be<uint32_t>& top_score() const { return At<uint32_t>(Late(344)); }
  be<uint32_t>& top_dim_request() const { return At<uint32_t>(Late(1844)); }

  // The small object units: the stage progress word the drift field and the
  // tile layers end by, the stage word the drift field's drifters show from,
  // the player choice mode the event runner picks its player by and the two
  // words that stop the runner.
  be<int32_t>& stage_progress() const { return At(Late(184)); }
  be<int32_t>& stage_word_176() const { return At(Late(176)); }
  // The play's frame count: the jointed giant's spray waits for it.
  be<int32_t>& play_counter() const { return At(Late(180)); }
  // The play mode (2 with two players), which is also the word that lets
  // the phase-based enemies be defeated: while it is 0 a fatal hit leaves
  // them a little health and their last time limit starts again.
  be<uint32_t>& player_choice_mode() const { return At<uint32_t>(Late(328)); }

  // What the item pool reads: the word that picks the items' drift (not 0:
  // layer 1's step, 0: layer 2's; the stage number's word), and the word the
  // fixed item holds at 1 while it lies near the screen.
  be<int32_t>& item_drift_selector() const { return (*this)->stage; }
  be<uint32_t>& item_near_screen() const { return At<uint32_t>(Late(1848)); }
  // The stage's sequence clock: the scenery sequence schedules by it, the
  // layer targets, covers and decorations open, leave and aim their bursts
  // by it, and the drifting shooters set their waits and debris by it.
  be<int32_t>& sequence_clock() const { return At(Late(180)); }
  // The player records' score side: the segment's second cue clock (the
  // first is sequence_clock()), the flag the play step raises for a high
  // tally, the continue countdown's count and frame counter bytes, and the
  // play kind's flag that freezes the stock (stock_frozen()).
  be<int32_t>& cue_clock() const { return At(Late(172)); }
  be<uint32_t>& high_tally() const { return At<uint32_t>(Late(364)); }
  int8_t& continue_count() const { return *gp<int8_t>(address_ + ContinueCountdown()); }
  uint8_t& continue_frames() const { return *gp<uint8_t>(address_ + ContinueCountdown() + 1); }
  // The special mode: the play kind at 2 with the late-phases flag set. It
  // stops the event runner and holds the scenery sequence.
  bool special_mode() const { return play_kind() == kSpecialModeWord && late_phases() != 0; }
  // The difficulty level's mark: set in play once a player's tally total
  // reaches 70,000; course 0 then plays 16 levels harder.
  be<uint32_t>& score_mark() const { return At<uint32_t>(Late(364)); }
  // The game flow's words (from +156 on): the join mask (bit k: player k
  // joined), the count of players in play with a live player job (the
  // counts of the players also out of play and of the joined players are
  // player_choice_mode() and players_in_game()), each player's flag and
  // tally total copied by the play step, the word of the +1848 pair that is
  // cleared while a player plays, the five flow bytes and the eight result
  // bytes the reset clears and the freeze-step word (mode 4 skips the play
  // step while it is set).
  be<uint32_t>& join_mask() const { return At<uint32_t>(Late(312)); }
  be<uint32_t>& live_players() const { return At<uint32_t>(Late(336)); }
  be<uint32_t>& player_flag(uint32_t k) const { return At<uint32_t>(Late(1936 + 4 * k)); }
  be<int32_t>& tally_total(uint32_t k) const { return At(Late(1944 + 4 * k)); }
  be<uint32_t>& playing_word() const { return At<uint32_t>(Late(1852)); }
  uint8_t* flow_bytes() const { return gp<uint8_t>(address_ + Late(1856)).get(); }
  uint8_t* result_bytes() const { return gp<uint8_t>(address_ + Late(1908)).get(); }
  be<uint32_t>& freeze_step_word() const { return At<uint32_t>(Late(1884)); }
  // The flow's other words from +156 on: the word play's start clears, the
  // countdown the play step takes toward 0, the word the segment job sets
  // to 2, the game-over delay (8 while a player lives), the larger ship
  // value of the two players, the segment-entry words, the quit word, the
  // segment meter's reload, the continue countdown (count, frame counter, reload), the
  // result value and word of mode 8 and the players' present words.
  // With segment_word_172(), the stage words +176..+184 are the words a
  // segment restart clears; segment_word_320() is cleared at segment start;
  // panels_shown() is the segment meter's enable, lead_in_started() the
  // ending word, sound_hold() the demo word, top_score() the larger ship
  // value, segment_flag_byte() the flag the continue countdown clears,
  // item_near_screen() the first word of the +1848 pair.
  be<uint32_t>& play_word_156() const { return At<uint32_t>(Late(156)); }
  be<int32_t>& play_countdown() const { return At(Late(168)); }
  be<uint32_t>& segment_word_172() const { return At<uint32_t>(Late(172)); }
  be<uint32_t>& segment_job_word() const { return At<uint32_t>(Late(204)); }
  be<int32_t>& game_over_delay() const { return At(Late(340)); }
  be<uint32_t>& segment_entry_present() const { return At<uint32_t>(Late(348)); }
  be<uint32_t>& segment_entry_word() const { return At<uint32_t>(Late(352)); }
  be<uint32_t>& quit_word() const { return At<uint32_t>(Late(356)); }
  be<uint32_t>& meter_reload() const { return At<uint32_t>(Late(360)); }
  uint8_t* continue_countdown() const { return gp<uint8_t>(address_ + ContinueCountdown()).get(); }
  uint32_t high_score_tables() const { return address_ + Late(372); }
  uint8_t* result_value() const { return gp<uint8_t>(address_ + Late(1872)).get(); }
  be<uint32_t>& result_word() const { return At<uint32_t>(Late(1880)); }
  be<uint32_t>& player_present(uint32_t k) const { return At<uint32_t>(Late(3852 + 4 * k)); }
  // The segment job's words: the current map row of tile layer k (layer 0's
  // word is also segment_word_172() and cue_clock(), the next three the
  // stage words a segment restart clears).
  be<int32_t>& layer_row(uint32_t layer) const { return At(Late(172 + 4 * layer)); }
  // The stage change's words: set to 1 as the next stage's table set
  // starts or the game ends, and the first character's normal module's word
  // that holds back its stage 2 checks.
  be<uint32_t>& table_set_started() const { return At<uint32_t>(Build().stage_block_words.table_set_started); }
  // The segment restart word: raised as a stage's play begins (the segment
  // job spawns its row events only while it is set), cleared as a stage
  // segment or the stage change starts. The second character's modules keep
  // it in this block; the others have it as a module word of its own.
  be<uint32_t>& segment_restart_word(const GuestContext& c) const {
    const uint32_t in_block = Build().stage_block_words.segment_restart;
    return in_block != 0 ? At<uint32_t>(in_block) : Word(c, sym::SegmentRestartWord);
  }
  be<uint32_t>& second_stage_hold() const { return At<uint32_t>(kSecondStageHold); }
  // The word a burst's end sets to 64 (body_leave_word where the block is
  // laid out as the base build has it).
  be<uint32_t>& burst_end_word() const { return At<uint32_t>(Build().burst_unit.end_word); }

  static constexpr uint32_t kHighScoreEntries = 30;
  static constexpr uint32_t kHighScoreEntrySize = 36;
  static constexpr uint32_t kFlowBytes = 5;
  static constexpr uint32_t kResultBytes = 8;
  // The flow snapshot: whether each player's job was alive, five module
  // words (FlowSnapshotWord), and a copy of the block's first bytes.
  be<uint32_t>& job_alive_snapshot(uint32_t k) const { return At<uint32_t>(Late(1900 + 4 * k)); }
  be<uint32_t>& snapshot_word(uint32_t k) const { return At<uint32_t>(Late(1916 + 4 * k)); }
  uint32_t snapshot_area() const { return address_ + Late(1952); }
  static constexpr uint32_t kSnapshotBytes = 1936;
  // The segment's words from +172 on by index (the cue clock, the stage
  // words, the progress word), as the game's tables read and set them.
  be<int32_t>& segment_clock(uint32_t index) const { return At(Late(172 + 4 * index)); }
  // The high scores: the entry at place i (0 best) of table t (course plus
  // three times the ship), the best score of the game and the player who
  // made it, and the name player k entered (three characters and a zero).
  uint32_t high_score_entry(uint32_t table, uint32_t place) const {
    return address_ + Late(kHighScoreTables) + kHighScoreEntryBytes * (kHighScorePlaces * table + place);
  }
  be<uint64_t>& best_score() const { return At<uint64_t>(Late(1872)); }
  be<int32_t>& best_score_player() const { return At(Late(1880)); }
  uint32_t entered_name(uint32_t player) const { return address_ + Late(1908) + 4 * player; }
  static constexpr uint32_t kHighScoreTableCount = 6;
  static constexpr uint32_t kHighScorePlaces = 5;
  static constexpr uint32_t kHighScoreEntryBytes = 36;

  // The horizontal drift the enemy bullets follow each frame: the word for
  // level 0 (stage()) and the word for any other level.
  be<int32_t>& bullet_drift(bool level_zero) const { return At(Late(level_zero ? 216 : 212)); }
  // What a new enemy bullet reads of the block: the drift it starts against
  // (the other levels' drift word) and the first mode's extra-speed switch
  // (score_mark()). Most libraries' bullet creation reads both at the base
  // build's offsets whatever their own layout; with `own_layout` they are
  // read where the library's layout has them.
  be<int32_t>& bullet_start_drift(bool own_layout) const { return At(own_layout ? Late(212) : 212); }
  be<uint32_t>& bullet_extra_speed(bool own_layout) const { return At<uint32_t>(own_layout ? Late(364) : 364); }

  // Player 0's block (block A) and player 1's (block B): the blocks lie one
  // stride apart.
  PlayerBlock player(uint32_t number) const {
    const BuildDescriptor& build = Build();
    return PlayerBlock(address_ + build.player_block_a +
                       number * (build.player_block_b - build.player_block_a));
  }

  // The side panel block (the status panel's state, whose return waits for
  // the freeze word flow_word_136): the first character's normal module
  // keeps it in this block, 56 bytes at +9,528; the others keep it as a
  // block of their own.
  uint32_t side_panel(const GuestContext& c) const {
    const uint32_t in_block = Build().side_panel_in_game_block;
    return in_block != 0 ? address_ + in_block : c.Address(sym::StatusPanelBlock);
  }
  // The first character's normal module's status display words (its own
  // layout): the blink of the pick-up totals, the continue countdown digit
  // and its two frame counts (its gate that holds back stock pick-ups is
  // unlimited_stock()); and for its slot units, the word that keeps the link closed however full
  // the two gauges are.
  be<uint32_t>& total_blink() const { return At<uint32_t>(kSlotTotalBlink); }
  int8_t& continue_digit() const { return *gp<int8_t>(address_ + kSlotContinueDigit); }
  uint8_t& continue_frames(uint32_t k) const { return *gp<uint8_t>(address_ + kSlotContinueDigit + 1 + (k & 1)); }
  be<uint32_t>& slot_gauge_gate() const { return At<uint32_t>(kSlotGaugeGate); }
  // The first character's normal module's word +372: while it is set the
  // plain mode's stage level stands at its top.
  be<uint32_t>& level_top_word() const { return At<uint32_t>(Late(372)); }
  // The common build's bullet speed variant words (+372 to +384), read as
  // flags by its bullet pool.
  be<uint32_t>& bullet_variant_word(uint32_t k) const { return At<uint32_t>(372 + 4 * k); }
  // The third character's bullet boost words (+368, its high-tally mark,
  // and +372), read as flags by its bullet emission.
  be<uint32_t>& ambrel_bullet_variant_word(uint32_t k) const { return At<uint32_t>(368 + 4 * k); }
  // The third character's modules' word +372: while it is set a mode-0
  // pickup scores more (its item collection's multiplier).
  be<uint32_t>& pickup_bonus_word() const { return At<uint32_t>(372); }

  // The two-side player records' words (a record reset presets the play
  // values when the play kind is 2; a player mark raises
  // second_stage_hold()): the three continue bytes the entry preset fills (where the library in
  // force keeps them).
  uint8_t& entry_byte(uint32_t k) const { return *gp<uint8_t>(address_ + Build().player_record_words.entry_bytes + k); }

  // The fourth character's stage start (its own layout): the mark its quick
  // start sets, and the word set as play starts after either start.
  be<uint32_t>& fourth_quick_start_mark() const { return At<uint32_t>(kFourthQuickStartMark); }
  be<uint32_t>& fourth_play_started() const { return At<uint32_t>(kFourthPlayStarted); }

 private:
  static constexpr uint32_t kSlotTotalBlink = 372;
  static constexpr uint32_t kSlotContinueDigit = 388;
  static constexpr uint32_t kSlotGaugeGate = 3504;
  static constexpr uint32_t kLaneTargets = 240;
  static constexpr uint32_t kHighScoreTables = 372;
  static constexpr uint32_t kSpecialModeWord = 2;
  static constexpr uint32_t kSecondStageHold = 3480;
  static constexpr uint32_t kFourthQuickStartMark = 4844;
  static constexpr uint32_t kFourthPlayStarted = 5924;
  // The continue countdown's count, frame counter and reload bytes.
  static uint32_t ContinueCountdown() { return Late(368) + Build().continue_countdown_shift; }

  template <typename T = int32_t>
  be<T>& At(uint32_t offset) const {
    return *gp<be<T>>(address_ + offset);
  }
  // A base-build offset from +156 on, in the build in force (in the run of
  // words the library keeps lower still, lower by its extra bytes too).
  static uint32_t Late(uint32_t offset) {
    uint32_t extra = 0;
    for (const BuildDescriptor::LateWordsGap& gap : Build().late_words_gap) {
      if (offset >= gap.from && offset < gap.to) extra = static_cast<uint32_t>(gap.extra);
    }
    return offset - Build().late_words_shift - extra;
  }
  uint32_t address_;
};

// The word that lets play input through (`DispatchWord`): word +128 of the
// fixed block, where the input filter and the control-enable accessors read
// it, not of the block the pointer names.
inline be<uint32_t>& ControlEnableWord(const GuestContext& c) { return GameBlock::Fixed(c)->flow_word_128; }

// The quiet-play word: the fixed block's sound hold. While it is set (a
// recorded demo plays) sounds play at half volume, no host sound request
// goes out and no high score is recorded.
inline be<uint32_t>& QuietPlayWord(const GuestContext& c) { return GameBlock::Fixed(c).sound_hold(); }

// A composite's end scene drives the segment meter through the fixed
// block's segment-entry words: while the entry's present word and its entry
// word are set, the meter raises its request every reload + 1 frames, and
// clearing the present word alone stops it (the meter then clears the
// other). SetEndScene sets the three; EndSceneGate is the present word.
inline be<uint32_t>& EndSceneGate(const GuestContext& c) { return GameBlock::Fixed(c).segment_entry_present(); }
inline void SetEndScene(const GuestContext& c, uint32_t present, uint32_t word, uint32_t reload) {
  const GameBlock block = GameBlock::Fixed(c);
  block.segment_entry_present() = present;
  block.segment_entry_word() = word;
  block.meter_reload() = reload;
}

// The defeat switch of the enemies that fight in phases or damage blocks:
// the game block's play mode word. While it is 0 they can't be defeated:
// their main hit points come back and a timed last phase starts again.
inline bool DefeatAllowed(const GuestContext& c) { return GameBlock::Current(c).player_choice_mode().get() != 0; }

}  // namespace orvane::module
