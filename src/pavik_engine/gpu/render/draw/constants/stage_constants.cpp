/*
 * Turns a constant-use mask into a plan of 64-byte lines, then either hands back the stage's
 * previous upload or writes a new one. UploadStageConstants compares the planned lines that may
 * have changed with the guest-order copy in the cache; if reuse fails, it copies and word-swaps
 * each planned line and lays the literals on top. The cache's held mask, generation and literal
 * entry must all describe the same upload, so a new upload sets them only after its allocation
 * succeeded.
 */
#include "src/pavik_engine/gpu/render/draw/constants/stage_constants.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/d3d/hooks/renderer_link.h"
#include "xrt/guest/memory_access.h"

namespace pavik::gpu {

namespace {

constexpr uint32_t kPlanMemoSize = 512;
constexpr uint32_t kStageConstantsBytes = 4096;

struct PlanMemoEntry {
  const uint32_t* key = nullptr;
  uint32_t words[8] = {};
  ConstantLinePlan plan;
};

uint32_t LineNibble(const uint32_t* mask, uint32_t line) { return (mask[line / 8] >> ((line % 8) * 4)) & 0xF; }

ConstantLinePlan BuildPlan(const uint32_t* use) {
  ConstantLinePlan plan;
  uint32_t used = 0;
  int32_t last = -1;
  for (uint32_t line = 0; line < kConstantLineCount; ++line) {
    const uint32_t nibble = LineNibble(use, line);
    if (nibble == 0) continue;
    plan.lines |= LineBit(line);
    plan.fullLines[line / 8] |= 0xFu << ((line % 8) * 4);
    used += static_cast<uint32_t>(std::popcount(nibble));
    last = static_cast<int32_t>(line);
  }
  std::memcpy(plan.lineConstants, use, sizeof(plan.lineConstants));
  if (used == 256) {
    plan.uploadBytes = kStageConstantsUploadMax;
  } else if (used == 0) {
    plan.uploadBytes = 16;
  } else {
    plan.uploadBytes = kConstantLineBytes * static_cast<uint32_t>(last + 1);
  }
  return plan;
}

bool IsSubset(const uint32_t* use, const uint32_t* held) {
  for (uint32_t w = 0; w < 8; ++w) {
    if ((use[w] & ~held[w]) != 0) return false;
  }
  return true;
}

// The used constants of the lines to check are what the cache copied.
bool LinesUnchanged(const ConstantSource& source, const uint32_t* use, uint64_t check, const uint8_t* copied) {
  while (check != 0) {
    const uint32_t line = static_cast<uint32_t>(std::countl_zero(check));
    check &= ~LineBit(line);
    const uint32_t nibble = LineNibble(use, line);
    const uint8_t* from = source.Line(line);
    const uint8_t* held = copied + line * kConstantLineBytes;
    for (uint32_t k = 0; k < 4; ++k) {
      // Only constants the shader reads count, so a change elsewhere in the line doesn't force a
      // new upload.
      if ((nibble & (1u << k)) != 0 && std::memcmp(from + 16 * k, held + 16 * k, 16) != 0) return false;
    }
  }
  return true;
}

// Two words at a time: the pair swapped whole and its halves rotated back
// into place. `bytes` is a multiple of 8 (whole constants).
void SwapWordsInto(uint8_t* destination, const uint8_t* source, uint32_t bytes) {
  for (uint32_t i = 0; i < bytes; i += 8) {
    uint64_t pair;
    std::memcpy(&pair, source + i, 8);
    // Bytes 00 01 02 03 04 05 06 07 come out as 03 02 01 00 07 06 05 04. The full swap also
    // exchanges the two words, which the rotation undoes.
    pair = std::rotl(xrt::ByteSwap(pair), 32);
    std::memcpy(destination + i, &pair, 8);
  }
}

}  // namespace

const uint32_t* AllConstantsUsed() {
  static const uint32_t kAll[8] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
  return kAll;
}

const uint32_t* NoConstantsUsed() {
  static const uint32_t kNone[8] = {};
  return kNone;
}

const uint32_t* EntryConstantUse(const ShaderCacheEntry* entry) {
  return entry != nullptr ? entry->usedFloatConstants : AllConstantsUsed();
}

const ConstantLinePlan& PlanConstantLines(const uint32_t* use) {
  static PlanMemoEntry memo[kPlanMemoSize];
  const uintptr_t address = reinterpret_cast<uintptr_t>(use);
  // Masks whose addresses differ by a multiple of 8,192 bytes share a slot and replace each other,
  // so the returned reference describes this mask only until another one takes the slot.
  PlanMemoEntry& entry = memo[(address >> 4) % kPlanMemoSize];
  // Masks stay where they are; a slot whose words differ was taken over.
  if (entry.key != use || std::memcmp(entry.words, use, sizeof(entry.words)) != 0) {
    entry.key = use;
    std::memcpy(entry.words, use, sizeof(entry.words));
    entry.plan = BuildPlan(use);
  }
  return entry.plan;
}

std::span<const ShaderLiteral> EntryLiterals(const ShaderCacheEntry* entry) {
  HookRendererLink* link = ActiveHookRendererLink();
  if (entry == nullptr || link == nullptr || entry->literalCount == 0) return {};
  return link->Literals(*entry);
}

void UploadStageConstants(UploadAllocation& out, UploadRing& ring, const ConstantSource& source,
                          const uint32_t* use, StageConstantCache& cache, const ShaderCacheEntry* entry,
                          std::span<const ShaderLiteral> literals) {
  const ConstantLinePlan& plan = PlanConstantLines(use);

  // Reuse: every constant the shader reads is a device value the upload
  // holds (literal places never are), the literals are this shader's, and
  // none of the lines to check changed.
  if (cache.upload.cpu != nullptr && IsSubset(use, cache.held) &&
      (literals.empty() || cache.literalEntry == entry)) {
    uint64_t check = plan.lines;
    if (source.generation != 0 && source.generation == cache.generation && source.dirtyLines != nullptr) {
      // Within one generation, a line that isn't marked dirty still equals the cached copy, so
      // only dirty planned lines need comparing. Without a usable generation or mask, every
      // planned line is compared.
      check &= *source.dirtyLines;
    }
    if (LinesUnchanged(source, use, check, cache.lines)) {
      if (source.generation != 0 && source.generation != cache.generation) {
        // Only the constants in the use mask were compared with the new generation. Since the
        // dirty mask is cleared below, a change to any other held constant would go unnoticed
        // later, so held shrinks to what was checked.
        std::memcpy(cache.held, use, sizeof(cache.held));
        cache.generation = source.generation;
        if (source.dirtyLines != nullptr) *source.dirtyLines = 0;
      }
      out = cache.upload;
      return;
    }
  }

  uint32_t size = plan.uploadBytes;
  for (const ShaderLiteral& literal : literals) {
    // A literal may lie past the last used line: register 20 needs 16 * 21 = 336 bytes.
    if (literal.reg < 256) size = std::max(size, 16 * (literal.reg + 1));
  }
  UploadAllocation allocation = ring.AllocateAligned(size, kStageConstantsUploadMax, 256);
  // The cache is still untouched here, so the earlier upload and its description stay consistent.
  if (allocation.cpu == nullptr) {
    out = {};
    return;
  }
  // Only the 4,112-byte size passes 4,096, so this clears the one constant after the 256 device
  // constants.
  if (size > kStageConstantsBytes) std::memset(allocation.cpu + kStageConstantsBytes, 0, 16);

  for (uint64_t lines = plan.lines; lines != 0;) {
    const uint32_t line = static_cast<uint32_t>(std::countl_zero(lines));
    lines &= ~LineBit(line);
    const uint8_t* from = source.Line(line);
    std::memcpy(cache.lines + line * kConstantLineBytes, from, kConstantLineBytes);
    SwapWordsInto(allocation.cpu + line * kConstantLineBytes, from, kConstantLineBytes);
  }

  // Whole lines were copied, so unused neighbours count as held too, and a later shader reading
  // them can reuse this upload.
  std::memcpy(cache.held, plan.fullLines, sizeof(cache.held));
  // Literals go on after the lines, which would otherwise overwrite them, and are copied without a
  // word swap.
  for (const ShaderLiteral& literal : literals) {
    if (literal.reg >= 256) continue;
    std::memcpy(allocation.cpu + 16 * literal.reg, literal.values, 16);
    // This place no longer holds a device value, so a shader that reads it as one must not reuse
    // the upload. Register 35 clears bit 3 of word 1.
    cache.held[literal.reg / 32] &= ~(1u << (literal.reg % 32));
  }
  cache.upload = allocation;
  cache.literalEntry = literals.empty() ? nullptr : entry;
  cache.generation = source.generation;
  // Dirty lines outside the plan lose their marks as well, which is harmless to this cache because
  // held doesn't include them.
  if (source.dirtyLines != nullptr) *source.dirtyLines = 0;
  out = allocation;
}

void UploadStageConstants(UploadAllocation& out, const ConstantSource& source, const uint32_t* use,
                          StageConstantCache& cache, const ShaderCacheEntry* entry) {
  UploadStageConstants(out, Video::Get().UploadRingForFrame(), source, use, cache, entry, EntryLiterals(entry));
}

}  // namespace pavik::gpu
