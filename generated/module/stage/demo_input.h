#pragma once
// The demo input's routines that the stage's resets and the game flow call.

#include "generated/module/module_image.h"

namespace orvane::module {

// Clears both players' demo input records: no recording plays.
void ClearDemoInput(GuestContext& c);

namespace demo_input {

// Sets a replay up as a demo starts.
void SetUpDemoPlayback(GuestContext& c);

}  // namespace demo_input
}  // namespace orvane::module
