/*
 * Translates the sampler fields of a fetch constant into a host sampler and returns its slot in
 * the sampler table. SamplerSlot asks a small memo of raw words first, then the map from
 * description key to slot, and creates a sampler through TakeSlot only when both miss.
 * DescribeSampler does the translation and packs the key, which must tell apart any two
 * descriptions that differ. When no sampler can be made, the linear clamp slot is used instead.
 */
#include "src/pavik_engine/gpu/render/textures/samplers.h"

#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/render/draw/state/anisotropy.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/render/surfaces/resolution_scale.h"

namespace pavik::gpu {
namespace {

using rhi::RenderFilter;
using rhi::RenderMipmapMode;
using rhi::RenderTextureAddressMode;

constexpr uint32_t kFirstTableSlot = 2;
// Indexed by a three-bit address field; several guest values share one host mode, for example 2
// and 4.
constexpr uint32_t kClampModes[8] = {1, 2, 3, 5, 3, 5, 4, 4};

// Holds only words 0, 3, 4 and 5, the ones DescribeSampler reads, so textures that differ in the
// other words can share an entry.
struct SamplerMemoEntry {
  bool valid = false;
  uint32_t w0 = 0, w3 = 0, w4 = 0, w5 = 0;
  uint32_t scaleIndex = 0;
  uint32_t anisotropy = 0;
  int32_t slot = 0;
};

// One entry per top byte of the hash. A collision overwrites the entry and costs only a map lookup
// later.
std::array<SamplerMemoEntry, 256> g_sampler_memo;

std::unordered_map<uint64_t, int32_t>& SlotsByKey() {
  static std::unordered_map<uint64_t, int32_t> slots;
  return slots;
}

// Owns the samplers whose raw pointers are written into the sampler set; none is removed.
std::vector<std::unique_ptr<rhi::RenderSampler>>& Samplers() {
  static std::vector<std::unique_ptr<rhi::RenderSampler>> samplers;
  return samplers;
}

uint32_t Bits(uint32_t word, uint32_t first, uint32_t count) { return (word >> first) & ((1u << count) - 1); }

int32_t TakeSlot(const rhi::RenderSamplerDesc& desc) {
  Video& video = Video::Get();
  const uint32_t slot = video.samplerSlotsUsed.FirstClear(kFirstTableSlot);
  if (slot == video.samplerSlotsUsed.kNone) {
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true)) PAVIK_LOG_WARN("Sampler table full; falling back to linear clamp");
    return int32_t(kLinearClampSamplerSlot);
  }
  std::unique_ptr<rhi::RenderSampler> sampler =
      video.device != nullptr ? video.device->createSampler(desc) : nullptr;
  if (sampler == nullptr) return int32_t(kLinearClampSamplerSlot);
  // Marked only once the sampler exists, so a failed creation uses up no slot.
  video.samplerSlotsUsed.Set(slot);
  if (video.samplerSet != nullptr) video.samplerSet->setSampler(slot, sampler.get());
  Samplers().push_back(std::move(sampler));
  return int32_t(slot);
}

}  // namespace

SamplerDescription DescribeSampler(const FetchConstant& f, uint32_t scaleIndex, uint32_t anisotropy) {
  const uint32_t w0 = f[0], w3 = f[3], w4 = f[4], w5 = f[5];
  SamplerDescription result;
  rhi::RenderSamplerDesc& d = result.desc;
  const uint32_t addressU = kClampModes[Bits(w0, 10, 3)];
  const uint32_t addressV = kClampModes[Bits(w0, 13, 3)];
  const uint32_t addressW = kClampModes[Bits(w0, 16, 3)];
  d.addressU = RenderTextureAddressMode(addressU);
  d.addressV = RenderTextureAddressMode(addressV);
  d.addressW = RenderTextureAddressMode(addressW);
  const bool magLinear = Bits(w3, 19, 2) != 0, minLinear = Bits(w3, 21, 2) != 0;
  const uint32_t mipField = Bits(w3, 23, 2);
  d.magFilter = magLinear ? RenderFilter::LINEAR : RenderFilter::NEAREST;
  d.minFilter = minLinear ? RenderFilter::LINEAR : RenderFilter::NEAREST;
  d.mipmapMode = mipField != 0 ? RenderMipmapMode::LINEAR : RenderMipmapMode::NEAREST;
  const uint32_t anisoField = Bits(w3, 25, 3);
  const bool fetchAniso = anisoField >= 2 && anisoField <= 5;
  d.anisotropyEnabled = fetchAniso;
  // Field values 2 to 5 give 2, 4, 8 and 16.
  d.maxAnisotropy = fetchAniso ? 1u << (anisoField - 1) : 1;
  const uint32_t minLevel = Bits(w4, 2, 4), maxLevel = Bits(w4, 6, 4);
  // Shifting up and back extends the sign of the ten-bit field: 0x3FF becomes -1, a bias of
  // -0.03125.
  const int32_t biasBits = int32_t(Bits(w4, 12, 10) << 22) >> 22;
  d.minLOD = float(minLevel);
  d.mipLODBias = float(biasBits) * 0.03125f;
  // Raises anisotropy only for linear filtering at scale index 0, and only when there is more than
  // one level to choose from.
  if (magLinear && minLinear && scaleIndex == 0 && d.maxAnisotropy < anisotropy && mipField != 2) {
    d.maxLOD = float(maxLevel);
    if (minLevel < maxLevel) {
      d.anisotropyEnabled = true;
      d.maxAnisotropy = anisotropy;
    }
  } else {
    // Field value 2 pins sampling to the lowest level.
    d.maxLOD = float(mipField == 2 ? minLevel : maxLevel);
  }
  const ResolutionScale scale = ResolutionScaleFor(scaleIndex);
  // An upscaled texture has host-made levels, so the guest's range is replaced: a factor of 2
  // allows LOD 0 to 1.
  if (scale.numerator > scale.denominator) {
    d.minLOD = 0.0f;
    if (!minLinear) {
      d.maxLOD = 0.0f;
    } else {
      d.maxLOD = std::log2(scale.factor());
      d.mipmapMode = RenderMipmapMode::LINEAR;
    }
  }
  const uint32_t border = Bits(w5, 0, 2);
  d.borderColor = border == 1   ? rhi::RenderBorderColor::OPAQUE_WHITE
                  : border == 0 ? rhi::RenderBorderColor::TRANSPARENT_BLACK
                                : rhi::RenderBorderColor::OPAQUE_BLACK;
  // Each field has its own bit range. The LOD limits are not stored, since they follow from the
  // levels, mip field, filters and scale that are.
  result.key = uint64_t{addressU} | uint64_t{addressV} << 4 | uint64_t{addressW} << 8 |
               uint64_t(d.magFilter) << 12 | uint64_t(d.minFilter) << 14 | uint64_t(d.mipmapMode) << 16 |
               uint64_t(d.maxAnisotropy & 63) << 18 | uint64_t{minLevel} << 24 | uint64_t{maxLevel} << 28 |
               uint64_t{mipField} << 32 | uint64_t(Bits(w4, 12, 10)) << 34 | uint64_t(d.borderColor) << 44 |
               uint64_t{scaleIndex} << 48;
  return result;
}

int32_t SamplerSlot(const FetchConstant& f, uint32_t scaleIndex) {
  const uint32_t anisotropy = AnisotropyLevel();
  const uint32_t h = (f[0] * 0x9E3779B1u) ^ (scaleIndex * 0x27D4EB2Fu) ^ (f[3] * 0x85EBCA6Bu) ^
                     (f[4] * 0xC2B2AE35u) ^ f[5];
  SamplerMemoEntry& entry = g_sampler_memo[h >> 24];
  if (entry.valid && entry.w0 == f[0] && entry.w3 == f[3] && entry.w4 == f[4] && entry.w5 == f[5] &&
      entry.scaleIndex == scaleIndex && entry.anisotropy == anisotropy) {
    return entry.slot;
  }
  const SamplerDescription description = DescribeSampler(f, scaleIndex, anisotropy);
  int32_t slot;
  if (auto it = SlotsByKey().find(description.key); it != SlotsByKey().end()) {
    slot = it->second;
  } else {
    slot = TakeSlot(description.desc);
    // The fallback stays out of the map, so a later memo miss tries to create the sampler again.
    if (slot != int32_t(kLinearClampSamplerSlot)) SlotsByKey()[description.key] = slot;
  }
  entry = {true, f[0], f[3], f[4], f[5], scaleIndex, anisotropy, slot};
  return slot;
}

}  // namespace pavik::gpu
