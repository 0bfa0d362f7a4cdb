/*
 * Turns the fetch constants in a device image into the texture and sampler words of a draw.
 * FillTextures writes the defaults first, then handles each slot in the mask: it looks up a memo
 * entry by hash and either replays that entry or binds the texture and stores the result. The memo
 * is one table for the process, used here without a lock. An entry serves within one frame and
 * while the texture change count stands still.
 */
#include "src/pavik_engine/gpu/render/draw/state/texture_words.h"

#include <array>
#include <cstring>

#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/render/draw/draw_settings.h"
#include "src/pavik_engine/gpu/render/draw/state/device_words.h"
#include "src/pavik_engine/gpu/render/textures/samplers.h"
#include "src/pavik_engine/gpu/render/textures/texture_binding.h"
#include "src/pavik_engine/gpu/render/textures/texture_cache.h"
#include "src/pavik_engine/gpu/render/textures/texture_creation.h"
#include "src/pavik_engine/gpu/render/textures/texture_record.h"

namespace pavik::gpu {
namespace {

constexpr uint32_t kSamplerWordsStart = 96;
constexpr uint32_t kObjectFetchOffset = 28;  // the fetch words inside a guest texture object
constexpr uint32_t kObjectFetchBytes = 24;
// A power of two tied to MemoIndex: its shift by 23 leaves nine bits, 0 to 511. Change both
// together.
constexpr uint32_t kMemoEntries = 512;

// The fields up to the counters are the inputs that must still match; the rest is what a hit
// writes out and replays.
struct MemoEntry {
  bool valid = false;
  uint32_t address = 0;
  FetchConstant fetch{};
  // The guest can rewrite the object in place under the same address, so its bytes are kept for
  // comparison.
  uint8_t objectBytes[kObjectFetchBytes] = {};
  uint64_t frame = 0;
  uint64_t changes = 0;
  uint64_t depthResolves = 0;
  uint32_t array = 0;
  uint32_t textureWord = 0;
  uint32_t samplerWord = 0;
  TextureSlotRecord slot;
};

std::array<MemoEntry, kMemoEntries>& TextureWordsMemo() {
  static std::array<MemoEntry, kMemoEntries> memo;
  return memo;
}

// Two bindings may share an index; the later one then replaces the earlier, and the full compare
// in FillTextures tells them apart.
uint32_t MemoIndex(const FetchConstant& fetch, uint32_t address) {
  return ((fetch[0] * 0x85EBCA6Bu ^ fetch[1] ^ address) * 0x9E3779B1u) >> 23;
}

const Surface* SampledSurface(const TextureSlotRecord& slot) {
  return slot.texture != nullptr ? slot.texture->linkedSurface : nullptr;
}

// Slot 5 in the cube array (2) goes to word 69 and its sampler to word 101.
void WriteSlot(uint32_t words[kTextureWordCount], uint32_t slot, uint32_t array, uint32_t textureWord,
               uint32_t samplerWord) {
  words[32 * array + slot] = textureWord;
  words[kSamplerWordsStart + slot] = samplerWord;
}

// Bits 0 to 25 hold the bindless slot and bits 26 to 28 the scale index: slot 5 with scale index 3
// gives 0x0C000005. Bits 29 to 31 stay clear unless the binding is stacked.
uint32_t TextureWord(const TextureBinding& binding, const FetchConstant& fetch) {
  uint32_t word = (uint32_t(binding.slot) & 0x03FFFFFFu) | ((binding.scaleIndex & 7) << 26);
  if (binding.dimensionKind == 2 && binding.stacked) {
    word |= 1u << 31;
    if ((fetch[4] & 3) != 0) word |= 1u << 30;
    if (((fetch[0] >> 16) & 7) == 0) word |= 1u << 29;
  }
  return word;
}

}  // namespace

const uint32_t* BuildTextureDefaults() {
  static const std::array<uint32_t, kTextureWordCount> defaults = [] {
    std::array<uint32_t, kTextureWordCount> words{};
    for (uint32_t i = 32; i < 64; ++i) words[i] = 1;
    for (uint32_t i = 64; i < 96; ++i) words[i] = 2;
    return words;
  }();
  return defaults.data();
}

// A bind moves exactly one texture to the shader-read layout: the record it
// samples, its own or a resolve's under another address. It moves no
// surface and no depth image: a texture would sample those only through a
// link to a surface, and nothing in this renderer links one. So the one
// texture is what a repeat moves again, with the bind's depth-resolve
// counts.
void ReplayTextureSlot(const TextureSlotRecord& slot) {
  if (slot.texture != nullptr) TransitionTexture(*slot.texture, rhi::RenderTextureLayout::SHADER_READ);
  CountDepthResolveBind(slot.hasDepthWords != 0, slot.samplesDepthWords != 0);
}

void FillTextures(const uint8_t* image, uint32_t mask, uint32_t words[kTextureWordCount], TextureSlotRecord* slots,
                  bool* mayKeep, const Surface* depthTarget) {
  const bool memos = drune::pavik_gpu::Tuning().cpu_memos.load(std::memory_order_relaxed);
  // Starts from the setting and can only be lowered in the loop, so a single slot the memo cannot
  // serve is enough to forbid the reuse.
  if (mayKeep != nullptr) *mayKeep = memos;
  static const bool copyDefaults = drune_pavik_texture_defaults_copy();
  // Both branches produce the same words; the setting picks the way and is read once per process.
  if (copyDefaults) {
    std::memcpy(words, BuildTextureDefaults(), kTextureWordCount * sizeof(uint32_t));
  } else {
    for (uint32_t i = 0; i < kTextureWordCount; ++i) words[i] = i >= 32 && i < 96 ? (i < 64 ? 1 : 2) : 0;
  }

  const uint64_t frame = TextureFrame();
  for (uint32_t i = 0; i < kFilledTextureSlots; ++i) {
    // A skipped slot keeps its default words, and its entry in slots is left as the caller had it.
    if ((mask & (1u << i)) == 0) continue;
    const FetchConstant fetch = ReadFetchConstant(image + device_words::kFetchConstants + 24 * i);
    const uint32_t address = device_words::Word(image, device_words::kTextures + 4 * i);
    const uint8_t* object = GuestToHost(address);
    // Without a host pointer the object bytes cannot be compared, so such a slot is bound anew and
    // not stored.
    const bool memoServes = object != nullptr && memos;
    if (!memoServes && mayKeep != nullptr) *mayKeep = false;

    MemoEntry& entry = TextureWordsMemo()[MemoIndex(fetch, address)];
    // The depth-resolve count matters just for a slot that samples depth words, so other entries
    // survive a resolve. An entry linked to the draw's own depth surface is refused and goes
    // through a full bind.
    if (memoServes && entry.valid && entry.frame == frame && entry.changes == TextureChangeCount() &&
        entry.address == address &&
        (entry.slot.samplesDepthWords == 0 || entry.depthResolves == DepthResolveChangeCount()) &&
        entry.fetch == fetch && std::memcmp(entry.objectBytes, object + kObjectFetchOffset, kObjectFetchBytes) == 0 &&
        (depthTarget == nullptr || SampledSurface(entry.slot) != depthTarget)) {
      ReplayTextureSlot(entry.slot);
      WriteSlot(words, i, entry.array, entry.textureWord, entry.samplerWord);
      if (slots != nullptr) slots[i] = entry.slot;
      continue;
    }

    TextureBindNote note;
    const TextureBinding binding = BindTextureLocked(address, fetch, &note);
    TextureSlotRecord slot;
    slot.texture = note.record;
    slot.hasDepthWords = note.hasDepthWords ? 1 : 0;
    slot.samplesDepthWords = note.samplesDepthWords ? 1 : 0;
    // Kind 2 goes to the 3D array and kind 3 to the cube array; other kinds use the 2D one.
    const uint32_t array = binding.dimensionKind == 2 ? 1 : binding.dimensionKind == 3 ? 2 : 0;
    const uint32_t textureWord = TextureWord(binding, fetch);
    const uint32_t samplerWord = uint32_t(SamplerSlot(fetch, binding.mipScaleIndex));
    WriteSlot(words, i, array, textureWord, samplerWord);
    if (slots != nullptr) slots[i] = slot;
    if (memoServes) {
      entry.valid = true;
      entry.address = address;
      entry.fetch = fetch;
      std::memcpy(entry.objectBytes, object + kObjectFetchOffset, kObjectFetchBytes);
      entry.frame = frame;
      entry.changes = TextureChangeCount();  // after the bind, which may have made the texture
      // Read after the bind too, so the entry carries the count that belongs to the words just
      // bound.
      entry.depthResolves = DepthResolveChangeCount();
      entry.array = array;
      entry.textureWord = textureWord;
      entry.samplerWord = samplerWord;
      entry.slot = slot;
    }
  }
}

}  // namespace pavik::gpu
