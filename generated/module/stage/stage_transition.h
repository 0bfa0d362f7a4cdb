#pragma once
// The stage change between two stages: the one event that fades the screen
// out, shows the result screen and the stage-clear tally, starts the next
// stage's tables and begins the next stage (or restarts the game at stage 0,
// or ends it), and the work area it and the tally share.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// ---- The tally's records ------------------------------------------------------

// One counted line of a player's tally. Item 5 exists only as its first two
// words: the banner's visible flag and the no-miss flag.
struct TallyItem {
  be<uint32_t> shown;
  be<int32_t> remaining;    // units still to count
  be<int32_t> counted;      // units counted so far (the value drawn)
  uint8_t unused_12[4];
  be<int32_t> reveal;       // frames until the line shows
  be<int32_t> step_delay;   // count steps between two units
};
XRT_CHECK_OFFSET(TallyItem, counted, 8);
XRT_CHECK_OFFSET(TallyItem, reveal, 16);
XRT_CHECK_SIZE(TallyItem, 24);

inline constexpr uint32_t kTallyItems = 5;
inline constexpr uint32_t kTallyStockItem = 4;  // the special stock, shown as the icon line

enum TallyState : uint32_t {
  kTallyNone = 0,
  kTallyItemsState = 1,
  kTallyBanner = 2,
  kTallyBonus = 3,
  kTallyFinalAward = 4,
  kTallyDone = 5,
};

struct TallyEntry {
  be<uint32_t> state;           // TallyState
  be<uint32_t> item;            // the item being counted, 0 to 5
  be<int32_t> bonus_delay;      // frames before the bonus pays out
  uint8_t unused_12[20];
  TallyItem items[kTallyItems + 1];
  uint8_t unused_176[24];
  be<uint32_t> player;          // the player's block
  be<int32_t> banner_speed;
  be<int32_t> banner_position;  // 0 down to kBannerEnd
  be<int32_t> bonus_count;      // bonus units still to pay
  be<int32_t> final_awards;     // ships still to turn into awards
  be<int32_t> award_countdown;
  be<int32_t> award_interval;
  be<int32_t> step_countdown;   // count steps until the next unit
  be<int32_t> step_delay;       // of the current item

  be<uint32_t>& banner_visible() { return items[kTallyItems].shown; }
  be<int32_t>& no_miss() { return items[kTallyItems].remaining; }
};
XRT_CHECK_OFFSET(TallyEntry, items, 32);
XRT_CHECK_OFFSET(TallyEntry, player, 200);
XRT_CHECK_OFFSET(TallyEntry, bonus_count, 212);
XRT_CHECK_OFFSET(TallyEntry, award_interval, 224);
XRT_CHECK_OFFSET(TallyEntry, step_delay, 232);
XRT_CHECK_SIZE(TallyEntry, 236);

// A line of the tally, shared by both players: lines 0 to 4 belong to items
// 0 to 4.
struct TallyLine {
  be<uint32_t> shown;
  be<int32_t> grey;          // 255 falling to 128
  be<int32_t> glow;          // 255 falling to 0
  be<int32_t> countdown;     // of the label frame
  be<int32_t> reload;
  be<uint32_t> frame;        // the label frame, 0 to 15
};
XRT_CHECK_SIZE(TallyLine, 24);

inline constexpr uint32_t kTallyLines = 7;
inline constexpr uint32_t kTallyBonusLine = 6;

// ---- The stage change's work area ----------------------------------------------

// The controller's states (3, 5, 6 and 9 are not used).
enum TransitionState : uint32_t {
  kTransitionStart = 0,
  kTransitionFadeOut = 1,
  kTransitionResult = 2,
  kTransitionTally = 4,
  kTransitionFadeToWhite = 7,
  kTransitionDecide = 8,
  kTransitionNextStage = 10,
  kTransitionEnd = 11,
  kTransitionGameEnd = 12,
  kTransitionLoopFadeIn = 13,
  kTransitionLoopFadeOut = 14,
};

// The phase word: the next stage's table is started, then awaited.
enum TransitionPhase : uint32_t {
  kPhaseStartTable = 0,
  kPhaseWaitTable = 1,
  kPhaseDone = 2,
};

struct StageTransitionWork {
  be<uint32_t> game_block;
  be<uint32_t> stage_table;     // the next stage's table number
  be<uint32_t> table_serial;    // what starting it returned
  be<uint32_t> phase;           // TransitionPhase
  be<uint32_t> state;           // TransitionState
  uint8_t unused_20[4];
  be<int32_t> fade;             // 0 clear to 255 full
  be<uint32_t> solid_alpha;     // of the glyphs' solid pass
  be<int32_t> current_stage;
  be<int32_t> next_stage;       // 0 to 5
  be<int32_t> count;            // frames
  be<int32_t> tally_delay;      // frames before the tally starts
  be<uint32_t> result_on;       // the result screen is drawn every frame
  be<uint32_t> word_52;
  be<uint32_t> words_56[3];
  be<uint32_t> wait;            // the stage decision waits while it is set
  be<uint32_t> tally_on;        // the tally runs every frame
  be<uint32_t> result_layer;
  TallyEntry entries[2];
  TallyLine lines[kTallyLines];
  uint8_t icon_frames[2];       // 0 to 63
  int8_t icon_countdowns[2];
  be<uint16_t> motion_a[4];
  be<uint32_t> motion_a_x;
  be<uint32_t> motion_a_y;
  be<uint16_t> motion_b[3];
  uint8_t unused_746[6];
  be<uint32_t> motion_b_position;
  uint8_t unused_756[8];
};
XRT_CHECK_OFFSET(StageTransitionWork, state, 16);
XRT_CHECK_OFFSET(StageTransitionWork, fade, 24);
XRT_CHECK_OFFSET(StageTransitionWork, next_stage, 36);
XRT_CHECK_OFFSET(StageTransitionWork, word_52, 52);
XRT_CHECK_OFFSET(StageTransitionWork, wait, 68);
XRT_CHECK_OFFSET(StageTransitionWork, result_layer, 76);
XRT_CHECK_OFFSET(StageTransitionWork, entries, 80);
XRT_CHECK_OFFSET(StageTransitionWork, lines, 552);
XRT_CHECK_OFFSET(StageTransitionWork, icon_frames, 720);
XRT_CHECK_OFFSET(StageTransitionWork, icon_countdowns, 722);
XRT_CHECK_OFFSET(StageTransitionWork, motion_a, 724);
XRT_CHECK_OFFSET(StageTransitionWork, motion_a_x, 732);
XRT_CHECK_OFFSET(StageTransitionWork, motion_b, 740);
XRT_CHECK_OFFSET(StageTransitionWork, motion_b_position, 752);
XRT_CHECK_SIZE(StageTransitionWork, 764);

inline gp<StageTransitionWork> TransitionWork(const GuestContext& c) {
  return c.Data<StageTransitionWork>(sym::StageTransitionWork);
}

// The stage after the last one: reaching it restarts or ends the game.
inline constexpr int32_t kFinalStage = 5;

// The tally, which the controller runs while the work area says so.
void SetupTallyEntry(GuestContext& c, uint32_t player, uint32_t entries);
void StageClearTally(GuestContext& c);

}  // namespace orvane::module
