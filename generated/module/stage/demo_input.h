#pragma once
// The demo input's routines: the players' pad words, from the pads or,
// while the game plays itself, from the demo recording, the reset the
// stage's resets call and the replay's set-up the game flow runs.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// Clears both players' demo input records: no recording plays.
void ClearDemoInput(GuestContext& c);

// Whether either player's demo input record is active.
bool DemoInputActive(const GuestContext& c);

// Fills the held and pressed words of the player whose record is at
// `record`.
void ReadPlayerPad(GuestContext& c, uint32_t record, gp<be<uint32_t>> held, gp<be<uint32_t>> pressed);

namespace demo_input {

// Sets a replay up as a demo starts.
void SetUpDemoPlayback(GuestContext& c);

}  // namespace demo_input
}  // namespace orvane::module
