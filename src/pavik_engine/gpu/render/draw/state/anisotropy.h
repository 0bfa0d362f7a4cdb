#pragma once
// The anisotropic filtering level of the pavik_anisotropic_filtering setting,
// latched by the resolution latch and read by the sampler table.

#include <cstdint>

namespace pavik::gpu {

// Latches the level: the leading decimal number of the setting's text, 1
// when it is below 2 ("Game": the game's own filtering).
void LatchAnisotropy();
uint32_t AnisotropyLevel();

}  // namespace pavik::gpu
