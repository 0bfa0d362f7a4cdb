#pragma once
// The start routines of the sound ring's commands: each finds a cue slot by
// its rule and plays the sound there, or leaves it when no slot may take it.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// 1 when the sound was started, 0 when no slot took it.
uint32_t StartSoundByPriority(GuestContext& c, uint32_t slot, uint32_t sound, uint32_t volume,
                              uint32_t priority);
uint32_t StartSoundSameIdFirst(GuestContext& c, uint32_t slot, uint32_t sound, uint32_t volume,
                               uint32_t priority);
uint32_t StartSoundPreferredSlot(GuestContext& c, uint32_t slot, uint32_t sound, uint32_t volume,
                                 uint32_t priority);
void StartMarkedSound(GuestContext& c, uint32_t slot, uint32_t sound, uint32_t volume, uint32_t priority);

}  // namespace orvane::module
