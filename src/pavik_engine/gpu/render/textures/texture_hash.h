#pragma once
// Content hashes of a texture's guest data (its base and mip ranges in guest
// physical memory) and the memoised extents of those ranges.

#include <cstdint>

#include "src/pavik_engine/gpu/render/textures/fetch_constant.h"

namespace pavik::gpu {

// The 32-bit golden-ratio multiplier the texture tables hash their keys with.
inline constexpr uint32_t kFibonacciHashMultiplier = 0x9E3779B1u;

struct TextureRecord;

struct TextureExtentsInfo {
  uint32_t basePage = 0;  // guest physical 4 KB pages; 0 = none
  uint32_t mipPage = 0;
  uint32_t baseSize = 0;  // bytes
  uint32_t mipSize = 0;
};

// The ranges of a fetch constant's data, memoised per fetch constant.
TextureExtentsInfo TextureExtents(const FetchConstant& fetch);

// XXH3-64 of the base range, then of the mip range seeded with the first;
// `bytes` receives how many guest bytes went into it.
uint64_t HashTextureData(const TextureRecord& record, uint64_t& bytes);
// XXH3-64 of samples of both ranges: per range its first and last 256 bytes
// and eight 64-byte samples in between; `bytes` receives the samples' size.
uint64_t SampledTextureHash(const TextureRecord& record, uint64_t& bytes);
// Makes sure the record's extents are known, then hashes in full or sampled
// and counts the bytes hashed in the statistics.
uint64_t CheckedHash(const FetchConstant& fetch, TextureRecord& record, bool sampled);

// The bytes of guest physical memory from page `page` on, `size` of them
// or as many as lie before the end of the physical range; no data without
// a guest memory.
struct GuestBytes {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
};
GuestBytes GuestPageRange(uint32_t page, uint32_t size);

}  // namespace pavik::gpu
