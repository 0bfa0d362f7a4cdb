#pragma once
// A stage's float constants as the translated shaders read them: a uniform
// buffer of up to 257 constants in host byte order, of which only the
// 64-byte lines the shader reads are copied, the shader's own literal
// constants written over them. A stage's previous upload serves the next
// draw while nothing the shader reads changed.

#include <cstdint>
#include <span>

#include "shader_recompiler/tools/shader_cache_rows.h"
#include "src/pavik_engine/gpu/render/draw/constants/constant_source.h"
#include "src/pavik_engine/gpu/render/upload_ring/upload_ring.h"

namespace pavik::gpu {

// A constant-use mask: eight words, constant c in word c / 32, bit c % 32
// (a cache entry's usedFloatConstants). Masks stay at fixed addresses; the
// line plans are memoised by address.
// The mask of a shader record without a cache entry.
const uint32_t* AllConstantsUsed();
// The mask of a draw without a pixel shader.
const uint32_t* NoConstantsUsed();
// A cache entry's mask, the all-ones mask without an entry.
const uint32_t* EntryConstantUse(const ShaderCacheEntry* entry);

constexpr uint32_t kStageConstantsUploadMax = 4112;

// The lines a use mask reads, memoised by the mask's address.
struct ConstantLinePlan {
  uint64_t lines = 0;              // bit 63 - L for each line L with a used constant
  uint32_t lineConstants[8] = {};  // four bits per line: its used constants
  uint32_t fullLines[8] = {};      // four bits per used line, all set
  uint32_t uploadBytes = 16;       // 4,112 for all 256, 16 for none, else 64 * (last line + 1)
};
const ConstantLinePlan& PlanConstantLines(const uint32_t* use);

// What one stage's last upload holds; one per stage, for one command list.
struct StageConstantCache {
  UploadAllocation upload;          // cpu null: none
  uint32_t held[8] = {};            // constants the upload holds device values of
  uint8_t lines[4096] = {};         // the guest-order lines last copied
  uint64_t generation = 0;          // of the dirty mask last consumed
  const ShaderCacheEntry* literalEntry = nullptr;  // whose literals the upload holds

  void Reset() {
    upload = {};
    for (uint32_t& word : held) word = 0;
    generation = 0;
    literalEntry = nullptr;
  }
};

// The literal rows of a cache entry (the shader library's, through the
// hooks' renderer link); empty without an entry or a link.
std::span<const ShaderLiteral> EntryLiterals(const ShaderCacheEntry* entry);

// Uploads (or reuses) one stage's constants into `ring`. `entry` names the
// shader whose `literals` are written over the device values (null and
// empty for a shader without a cache entry). The result's cpu is null when
// no upload memory could be had.
void UploadStageConstants(UploadAllocation& out, UploadRing& ring, const ConstantSource& source,
                          const uint32_t* use, StageConstantCache& cache, const ShaderCacheEntry* entry,
                          std::span<const ShaderLiteral> literals);
// The same with the entry's own literals, into the Video's frame ring.
void UploadStageConstants(UploadAllocation& out, const ConstantSource& source, const uint32_t* use,
                          StageConstantCache& cache, const ShaderCacheEntry* entry);

}  // namespace pavik::gpu
