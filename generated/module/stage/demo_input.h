#pragma once
// The demo input's set-up, which the game flow runs as a demo starts.

#include "generated/module/module_image.h"

namespace orvane::module::demo_input {

void SetUpDemoPlayback(GuestContext& c);

}  // namespace orvane::module::demo_input
