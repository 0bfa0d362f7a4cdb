#pragma once
// The texture and sampler words the generated shaders read from the first
// 512 bytes of the shared constant block: for every fetch slot the draw's
// shaders use, the bindless slot of its texture (in the 2D, 3D or cube
// array) and its sampler slot. A memo makes an unchanged binding cost a
// compare instead of a bind. Render thread under the Video's device mutex.

#include <cstdint>

namespace pavik::gpu {

struct TextureRecord;
struct Surface;

inline constexpr uint32_t kTextureWordCount = 128;  // 32 2D, 32 3D, 32 cube, 32 sampler words
inline constexpr uint32_t kFilledTextureSlots = 26;

// What a bind did besides writing words, kept so that a reuse can repeat it.
struct TextureSlotRecord {
  TextureRecord* texture = nullptr;  // moved to the shader-read layout
  uint8_t hasDepthWords = 0;         // the texture is a depth resolve destination with its words
  // The bind copied a depth resolve's words into it: it holds only until
  // the next depth resolve (DepthResolveChangeCount).
  uint8_t samplesDepthWords = 0;
};

// Fills the 128 words for the slots of `mask` (bit i: fetch slot i) and the
// defaults elsewhere. `slots` (26 records) and `mayKeep` are optional: the
// latter says whether the next draw of a chain may reuse the result.
// `depthTarget`: the draw's depth surface.
void FillTextures(const uint8_t* image, uint32_t mask, uint32_t words[kTextureWordCount], TextureSlotRecord* slots,
                  bool* mayKeep, const Surface* depthTarget);

// Repeats the layout move and the counts a fill made for a slot.
void ReplayTextureSlot(const TextureSlotRecord& slot);

// The 512-byte block of default words: 0 for 2D, 1 for 3D, 2 for cube (the
// renderer's null texture slots) and 0 for samplers; built once.
const uint32_t* BuildTextureDefaults();

}  // namespace pavik::gpu
