#pragma once
// The third character's mode state machine and its two start-up routines:
// the pattern cursors' set-up and the player record's set-up.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// One step of the mode state machine: 1, or 0 on the call that ran the end
// state.
uint32_t AmbrelModeStateMachine(GuestContext& c);
// The third character's set-up of the demo playback: points both pattern
// cursors (the demo input records) at the pattern table the selector and the
// second mode copy choose and restores the frame counter, the level word and
// the random seed the table was made with.
void AmbrelSetUpPatternCursors(GuestContext& c);
// Sets a player record up for play; the result is the start byte stored at
// +9.
uint32_t AmbrelInitPlayerRecord(GuestContext& c, uint32_t record);

}  // namespace orvane::module
