#pragma once
// The host texture of a guest texture object as the presentation shows it.

#include <cstdint>

#include "src/pavik_engine/gpu/backend/present/present_source.h"

namespace pavik::gpu {

// The texture, its layout word, its slot, its host size and the size of the
// guest image inside it; an empty source when the address has no host
// texture or the texture no slot. Under the Video's device mutex.
PresentSource TextureViewForAddress(uint32_t address);

// 1 when a host texture with a host image lies at `address` and was made a
// resolve destination, else 0. Under the Video's device mutex.
uint8_t TextureFlagAt(uint32_t address);

// What drune_pavik_diag_show_texture shows for the texture object at
// `address`: its host texture, layout word, slot and host size, as a whole
// (no image size), when it is two-dimensional (neither a cube, a volume nor
// a stacked array) and has a slot; an empty source otherwise. Under the
// Video's device mutex.
PresentSource DiagnosticTextureForAddress(uint32_t address);

}  // namespace pavik::gpu
