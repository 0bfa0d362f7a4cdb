#pragma once
// The host texture of a guest texture object as the presentation shows it.

#include <cstdint>

#include "src/pavik_engine/gpu/backend/present/present_source.h"

namespace pavik::gpu {

// The texture, its layout word, its slot, its host size and the size of the
// guest image inside it; an empty source when the address has no host
// texture. Under the Video's device mutex.
PresentSource TextureViewForAddress(uint32_t address);

}  // namespace pavik::gpu
