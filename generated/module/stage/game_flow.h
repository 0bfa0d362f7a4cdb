#pragma once
// What the game flow's mode machine and its play step share: the play-kind
// table of module data and the play step's routines the modes run.

#include <cstdint>

#include "generated/module/objects/game_block.h"

namespace orvane::module {

// The play kinds of a game (the flow status block's word that mode 1 reads).
enum PlayKind : uint32_t {
  kPlayNormal = 0,
  kPlayRecorded = 1,  // replays the main image's start record
  kPlayFromTable = 2, // starts from the play-kind table
  kPlayNone = 3,      // the start press ends the game at once
};

inline constexpr uint32_t kFlowCourses = 3;

// The play-kind table: how a play of kind 2 starts and what its players
// begin with. The two-side records' reset takes its start values from the
// same words: the tally total, the tally value by mode (its spendable
// value), the charges of the current and the other side and the level
// frames.
struct PlayKindTable {
  uint8_t segment;          // the segment it starts at
  uint8_t late_phases;      // non-zero: the third play-kind flag
  uint8_t course;
  uint8_t ship;             // the starting player's; the other takes ship XOR 1
  uint8_t pick;             // both players' pick byte
  uint8_t setup_byte;       // both players' set-up byte
  uint8_t flag_1_marker;    // 0xFF: the second play-kind flag
  uint8_t flag_0_marker;    // 0xFF: the first play-kind flag
  uint8_t table_owned_8[4];
  be<int32_t> tally_total;  // both players' tally total
  be<int32_t> tally_value[kFlowCourses];  // a segment's tally value, by course
  be<int32_t> current_charge;  // the two-side records' current side's charge
  be<int32_t> other_charge;    // and the other side's
  be<uint32_t> level_frames;  // the difficulty level's frames of play at a segment
};
XRT_CHECK_OFFSET(PlayKindTable, flag_0_marker, 7);
XRT_CHECK_OFFSET(PlayKindTable, tally_total, 12);
XRT_CHECK_OFFSET(PlayKindTable, tally_value, 16);
XRT_CHECK_OFFSET(PlayKindTable, current_charge, 28);
XRT_CHECK_OFFSET(PlayKindTable, level_frames, 36);
XRT_CHECK_SIZE(PlayKindTable, 40);

inline const PlayKindTable& PlayKinds(const GuestContext& c) { return *c.Data<PlayKindTable>(sym::PlayKindTable); }

namespace game_flow {

// Starts the play jobs again after a segment transition (without the play
// start job).
void RestartPlayJobs(GuestContext& c);

}  // namespace game_flow

namespace play_step {

void RunPlayStep(GuestContext& c);

}  // namespace play_step
}  // namespace orvane::module
