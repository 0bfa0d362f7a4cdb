#pragma once
// The texture cache: one host texture per guest texture object, keyed by the
// object's guest address, with a lookup memo, the per-frame step (the
// invalidation queue and the two eviction rules), the change test of linear
// textures and the memory figures. Render thread under the Video's device
// mutex, except QueueTextureInvalidation (any thread).

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "src/pavik_engine/gpu/render/surfaces/fnv_hash.h"
#include "src/pavik_engine/gpu/render/textures/texture_record.h"

namespace pavik::gpu {

using TextureTable = std::unordered_map<uint32_t, std::unique_ptr<TextureRecord>, Fnv1aHash>;
// Guest base page -> record.
using TexturePageIndex = std::unordered_map<uint32_t, TextureRecord*>;

uint64_t TextureFrame();
uint64_t TextureChangeCount();
void NoteTextureChange();
// The second change counter: raised by every depth resolve, which may give
// the textures that sample its words new contents to copy.
uint64_t DepthResolveChangeCount();
void NoteDepthResolve();

TextureTable& Textures();
TexturePageIndex& ResolveDestinationIndex();
TexturePageIndex& DepthWordsIndex();

TextureRecord* FindTexture(uint32_t address);
// The table's slot for `address` through the lookup memo; an absent address
// is entered with an empty slot.
std::unique_ptr<TextureRecord>& TextureTableSlot(uint32_t address);

// The guest unlocked the texture at `address` (game thread).
void QueueTextureInvalidation(uint32_t address);
void DrainTextureInvalidations();

// Once per frame: counts the frame, drains the invalidations and runs the
// eviction rules.
void AdvanceTextureFrame();

// The guest texture object at `address` was destroyed.
void ReleaseTexture(uint32_t address);

// The change test of a linear texture at its first bind in a frame.
void UpdateTexture(TextureRecord& record, const FetchConstant& fetch);

struct TextureMemoryFigures {
  uint64_t count = 0;
  uint64_t bytes = 0;
  uint64_t resolveCount = 0;
  uint64_t resolveBytes = 0;
};
TextureMemoryFigures TextureMemory();

// Bytes of the record's host texture over all its levels and layers.
uint64_t TextureRecordBytes(const TextureRecord& record);

}  // namespace pavik::gpu
