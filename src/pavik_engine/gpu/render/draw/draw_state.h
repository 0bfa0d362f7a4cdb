#pragma once
// The draw path's spine: one captured guest draw turned into host work on
// the frame's open command list (shaders and declaration, memory-export
// results it reads, targets, the shared constant block, geometry, fetch
// data and float constants, pipeline, bindings, one instanced draw), with
// the chain reuse that lets consecutive replayed draws take over what did
// not change. Also its small companions: the predicated-tiling state, the
// declaration cache and the default declaration. Render thread only, with
// the Video's device mutex held by the caller.

#include <cstdint>

#include "src/pavik_engine/gpu/render/draw/constants/constant_source.h"
#include "src/pavik_engine/gpu/render/draw/draw_call.h"
#include "src/pavik_engine/gpu/render/draw/state/viewport.h"

namespace pavik::gpu {

struct VertexDeclarationRecord;

// Draws one captured draw (`image`: the 12,888-byte device image). The
// chain position is CurrentDrawChangeHint(). True when the draw was recorded
// or left out as a thinned fur shell; false when it was dropped. A null
// image does nothing.
bool RunDrawStateLocked(const uint8_t* image, const DrawCall& call, const ChainConstants* chain);

// Stores the tile select word (two bits per tile, tile i in bits 2i and
// 2i + 1) for the draws that follow and returns the previous one.
uint32_t ExchangeDrawFlags(uint32_t select);
// Replaces the tile rectangles by `count` of them (none for a null pointer
// or a count of 0). The game's begin-tiling and end-tiling calls are meant
// to hand their rectangles over here, but the hook table has no entries for
// them and no guest address of either routine is known, so nothing in the
// program calls it: the list stays empty, and the viewport never takes a
// tile (the whole target is drawn at once). The device record's own tile
// rectangles, which the game's library writes, still serve the clear and
// resolve bookkeeping.
void SetTileRects(const TileRect* rects, uint32_t count);
// The select word and rectangles the viewport computation reads.
TileState CurrentTileState();

// Forgets the cached declaration when it is the one at `address` (its
// record is being destroyed).
void ForgetDeclaration(uint32_t address);
// The empty declaration with its host layout, built once.
const VertexDeclarationRecord* BuildDefaultDeclaration();

}  // namespace pavik::gpu
