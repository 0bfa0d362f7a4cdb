#pragma once
// The settings screens' builders: each constructs its screen in memory its
// opener allocated and returns it.

#include "generated/default/frontend/settings_screens.h"

namespace orvane::main_image {

gp<ContainerScreen> ScreenBuilderA(GuestContext& c, gp<ContainerScreen> screen, uint32_t result, int32_t pad);
gp<ContainerScreen> ScreenBuilderB(GuestContext& c, gp<ContainerScreen> screen, uint32_t result, int32_t pad);

}  // namespace orvane::main_image
