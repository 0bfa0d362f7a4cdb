#pragma once
// The settings screens' builders: each constructs its screen in memory its
// opener allocated and returns it.

#include "generated/default/frontend/settings_screens.h"

namespace orvane::main_image {

gp<ContainerScreen> ScreenBuilderA(GuestContext& c, gp<ContainerScreen> screen, uint32_t result, int32_t pad);
gp<ContainerScreen> ScreenBuilderB(GuestContext& c, gp<ContainerScreen> screen, uint32_t result, int32_t pad);
// The sub-screens edit the record they are given (the opener's).
gp<ContainerScreen> ScreenBuilderD(GuestContext& c, gp<ContainerScreen> screen, uint32_t result, int32_t pad,
                                   gp<ScreenSettingsRecord> settings);
gp<ContainerScreen> ScreenBuilderE(GuestContext& c, gp<ContainerScreen> screen, uint32_t result, int32_t pad,
                                   gp<ScreenSettingsRecord> settings);
gp<ContainerScreen> ScreenBuilderF(GuestContext& c, gp<ContainerScreen> screen, uint32_t result, int32_t pad,
                                   gp<ScreenSettingsRecord> settings);
// `mode` (0 to 3) is the layout item the screen edits.
gp<ContainerScreen> ScreenBuilderG(GuestContext& c, gp<ContainerScreen> screen, uint32_t result, int32_t pad,
                                   gp<ScreenSettingsRecord> settings, int32_t mode);
gp<ContainerScreen> ScreenBuilderH(GuestContext& c, gp<ContainerScreen> screen, uint32_t result, int32_t pad,
                                   gp<ScreenSettingsRecord> settings);
// The save options and the sound levels.
gp<ContainerScreen> ScreenBuilderI(GuestContext& c, gp<ContainerScreen> screen, uint32_t result, int32_t pad);
gp<ContainerScreen> ScreenBuilderJ(GuestContext& c, gp<ContainerScreen> screen, uint32_t result, int32_t pad);

}  // namespace orvane::main_image
