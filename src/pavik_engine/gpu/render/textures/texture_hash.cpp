/*
 * Turns a texture's guest memory into a 64-bit content hash that can be compared with an earlier
 * one. CheckedHash fills in the record's page and size fields on first use through the memo table,
 * then hashes both ranges in full or by samples. Both ways reach guest memory through
 * GuestPageRange, which clips the size. The memo table is global and has no lock of its own, so
 * calls must be serialised by the caller.
 */
#include "src/pavik_engine/gpu/render/textures/texture_hash.h"

#include <xxhash.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "src/pavik_engine/gpu/drune_pavik_tuning/renderer_statistics.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/render/surfaces/texture_layout.h"
#include "src/pavik_engine/gpu/render/textures/texture_record.h"

namespace pavik::gpu {
namespace {

struct ExtentsEntry {
  FetchConstant words{};
  TextureExtentsInfo extents;
  bool valid = false;
};

// Direct-mapped: a fetch constant has one possible entry, and a different constant with the same
// index replaces it. The full words are compared on lookup, so a collision costs a recomputation,
// not a wrong result.
std::array<ExtentsEntry, 256> g_extents;

// The top 8 bits of the last product give 0 to 255, matching the 256 entries; a different table
// size needs a different shift.
uint32_t ExtentsIndex(const FetchConstant& f) {
  uint32_t h = f[0];
  for (uint32_t i = 1; i < 6; ++i) h = (h * kFibonacciHashMultiplier) ^ f[i];
  h *= kFibonacciHashMultiplier;
  return h >> 24;
}

// Adds the samples of one range to `buffer`.
void SampleRange(const GuestBytes& range, std::vector<uint8_t>& buffer) {
  const uint8_t* data = range.data;
  const uint32_t size = range.size;
  if (data == nullptr || size == 0) return;
  // Below 512 bytes the head and tail samples overlap; a 100-byte range goes in twice.
  const uint32_t k = std::min<uint32_t>(size, 256);
  buffer.insert(buffer.end(), data, data + k);
  buffer.insert(buffer.end(), data + size - k, data + size);
  // With size 1000, k is 256 and c is 424: the samples start at 303 for j = 1 and at 632 for j =
  // 8, whose end at 696 lies before the tail at 744.
  if (2 * k + 64 < size) {
    const uint64_t c = size - 2 * k - 64;
    for (uint32_t j = 1; j <= 8; ++j) {
      const uint8_t* sample = data + k + c * j / 9;
      buffer.insert(buffer.end(), sample, sample + 64);
    }
  }
}

}  // namespace

GuestBytes GuestPageRange(uint32_t page, uint32_t size) {
  // The mask wraps the page into the 512 MB range, which keeps the subtraction below from
  // underflowing.
  const uint32_t offset = (page * 4096u) & 0x1FFFF000u;
  const uint8_t* data = PhysicalToHost(offset);
  if (data == nullptr) return {};
  // A range whose size the fetch constant gives may reach past the end of
  // the 512 MB physical range: the views behind it repeat physical memory,
  // and past those nothing is mapped, so a large array or volume would be
  // hashed from other memory or fault. The range is cut at the end.
  return {data, std::min(size, xrt::memory::kPhysicalSize - offset)};
}

TextureExtentsInfo TextureExtents(const FetchConstant& fetch) {
  ExtentsEntry& entry = g_extents[ExtentsIndex(fetch)];
  if (entry.valid && entry.words == fetch) return entry.extents;
  TextureExtentsInfo extents;
  extents.basePage = FetchBasePage(fetch);
  const TextureSizes sizes = TextureLevelSizes(fetch);
  extents.baseSize = sizes.baseSize;
  extents.mipSize = sizes.mipSize;
  extents.mipPage = sizes.mipSize != 0 ? FetchMipPage(fetch) : 0;
  entry = {fetch, extents, true};
  return extents;
}

uint64_t HashTextureData(const TextureRecord& r, uint64_t& bytes) {
  uint64_t h = 0;
  bytes = 0;
  if (r.basePage != 0 && r.baseSize != 0) {
    if (const GuestBytes base = GuestPageRange(r.basePage, r.baseSize); base.data != nullptr) {
      h = XXH3_64bits(base.data, base.size);
      bytes += base.size;
    }
  }
  if (r.mipPage != 0 && r.mipSize != 0) {
    if (const GuestBytes mip = GuestPageRange(r.mipPage, r.mipSize); mip.data != nullptr) {
      // Seeding with the base hash makes the result depend on both ranges; without base data the
      // seed is 0.
      h = XXH3_64bits_withSeed(mip.data, mip.size, h);
      bytes += mip.size;
    }
  }
  return h;
}

uint64_t SampledTextureHash(const TextureRecord& r, uint64_t& bytes) {
  // At most 2 x (512 + 8 x 64) bytes.
  std::vector<uint8_t> buffer;
  buffer.reserve(2048);
  if (r.basePage != 0) SampleRange(GuestPageRange(r.basePage, r.baseSize), buffer);
  if (r.mipPage != 0) SampleRange(GuestPageRange(r.mipPage, r.mipSize), buffer);
  bytes = buffer.size();
  return buffer.empty() ? 0 : XXH3_64bits(buffer.data(), buffer.size());
}

uint64_t CheckedHash(const FetchConstant& fetch, TextureRecord& r, bool sampled) {
  // Once known, the extents are reused and `fetch` is not read again.
  if (!r.extentsKnown) {
    const TextureExtentsInfo extents = TextureExtents(fetch);
    r.basePage = extents.basePage;
    r.mipPage = extents.mipPage;
    r.baseSize = extents.baseSize;
    r.mipSize = extents.mipSize;
    r.extentsKnown = true;
  }
  uint64_t bytes = 0;
  // The two modes hash different bytes, so a result is comparable only with one taken in the same
  // mode.
  const uint64_t hash = sampled ? SampledTextureHash(r, bytes) : HashTextureData(r, bytes);
  drune::pavik_gpu::CountTextureHash(bytes, 0);
  return hash;
}

}  // namespace pavik::gpu
