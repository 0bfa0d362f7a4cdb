#include "src/pavik_engine/gpu/render/textures/texture_binding.h"

#include <atomic>

#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/renderer_statistics.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/render/draw/geometry/resolves.h"
#include "src/pavik_engine/gpu/render/textures/resolve_targets.h"
#include "src/pavik_engine/gpu/render/textures/texture_cache.h"
#include "src/pavik_engine/gpu/render/textures/texture_creation.h"
#include "src/pavik_engine/gpu/render/textures/texture_hash.h"
#include "src/pavik_engine/gpu/render/textures/texture_record.h"
#include "src/pavik_engine/gpu/render/textures/texture_upload.h"

namespace pavik::gpu {
namespace {

constexpr uint32_t kFetchTypeTexture = 2;

#define PAVIK_LOG_LIMITED(level, limit, ...)                        \
  do {                                                              \
    static std::atomic<uint32_t> pavik_bind_log{0};                 \
    if (WithinLogLimit(pavik_bind_log, (limit))) level(__VA_ARGS__); \
  } while (false)

uint32_t FetchType(const FetchConstant& f) { return f[0] & 3; }
uint32_t DimensionBits(const FetchConstant& f) { return (f[5] >> 9) & 3; }

// Same data: base page, size and dimension.
bool SameData(const FetchConstant& a, const FetchConstant& b) {
  return a[1] == b[1] && a[2] == b[2] && DimensionBits(a) == DimensionBits(b);
}

uint32_t SwizzleBits(const FetchConstant& f) { return (f[3] >> 1) & 0xFFF; }

// The identity words of a header and a device constant that describe the
// same data: bit n set when word n differs (words 0, 3, 4 and 5; 1 and 2
// are the data and never differ here).
uint32_t DifferingIdentityWords(const FetchConstant& header, const FetchConstant& device) {
  const FetchConstant a = IdentityWords(header), b = IdentityWords(device);
  uint32_t mask = 0;
  for (uint32_t word : {0u, 3u, 4u, 5u}) {
    if (a[word] != b[word]) mask |= 1u << word;
  }
  return mask;
}

// The fetch's exponent adjust: word 3 bits 13-18, a signed 6-bit value.
int32_t ExponentAdjust(const FetchConstant& f) { return int32_t(f[3] << 13) >> 26; }

void FillFrom(TextureBinding& b, TextureRecord& t, uint32_t swizzle, TextureBindNote* note) {
  if (note != nullptr) {
    note->record = &t;
    note->hasDepthWords = t.depthWords != nullptr;
  }
  b.dimensionKind = uint32_t(t.dimensionKind);
  // A texture linked to a host surface would bind a view of the surface
  // while the link is current; no texture is ever linked (see
  // Surface::ReleaseImage), so the texture's own view is bound.
  b.slot = TextureSwizzleSlot(t, swizzle);
  b.stacked = t.stacked;
  b.scaleIndex = t.scaleIndex;
  b.mipScaleIndex = t.extraMips != 0 ? t.scaleIndex : 0;
}

}  // namespace

TextureBinding BindTextureLocked(uint32_t address, const FetchConstant& device, TextureBindNote* note) {
  TextureBinding b;
  // The stacked bit makes an array of a two-dimensional fetch only; a
  // one-dimensional fetch keeps the two-dimensional null slot.
  switch (FetchDimension(device)) {
    case TextureDimension::k3D: b.dimensionKind = 2, b.slot = 1; break;
    case TextureDimension::kCube: b.dimensionKind = 3, b.slot = 2; break;
    case TextureDimension::k2D:
      if (FetchStacked(device)) b.dimensionKind = 2, b.slot = 1;
      break;
    case TextureDimension::k1D: break;
  }
  if (address == 0) return b;

  const uint64_t frame = TextureFrame();
  FetchConstant h = ReadFetchConstant(GuestToHost(address + 28));
  if (FetchType(h) != kFetchTypeTexture || FetchBasePage(h) != FetchBasePage(device)) h = device;
  if (FetchType(h) == kFetchTypeTexture && FetchType(device) == kFetchTypeTexture && h != device) {
    const FetchConstant hi = IdentityWords(h);
    if (!SameData(h, device)) {
      PAVIK_LOG_LIMITED(PAVIK_LOG_INFO, 16,
                        "[flash] frame {}: texture {:08X} bound by the device's fetch constant: its header describes "
                        "other data (desc {:08X} {:08X} {:08X} vs the device's {:08X} {:08X} {:08X})",
                        frame, address, hi[1], hi[2], hi[5], device[1], device[2], device[5]);
      h = device;
    } else {
      const bool deviceSwizzle = drune::pavik_gpu::DeviceSwizzle();
      drune::pavik_gpu::CountHeaderVsDevice(DifferingIdentityWords(h, device));
      if (SwizzleBits(h) != SwizzleBits(device)) drune::pavik_gpu::CountDeviceSwizzleDiff(uint32_t(frame));
      if (h[0] != device[0] || h[3] != device[3] || h[5] != device[5]) {
        PAVIK_LOG_LIMITED(PAVIK_LOG_INFO, 16,
                          "[flash] frame {}: texture {:08X} sampled through the device's fetch constant{}: its header "
                          "(same data) is stale: dword0 {:08X}/{:08X} dword3 {:08X}/{:08X} dword5 {:08X}/{:08X} "
                          "(header/device)",
                          frame, address, deviceSwizzle ? "" : " NOT (key off)", h[0], device[0], h[3], device[3],
                          h[5], device[5]);
      }
      if (deviceSwizzle) h = device;
    }
  }
  if (const int32_t adjust = ExponentAdjust(h); adjust != 0) drune::pavik_gpu::CountExponentAdjust(adjust);
  const uint32_t swizzle = SwizzleBits(h);
  const FetchConstant identity = IdentityWords(h);

  // A resolve into this memory under another address.
  if (auto it = ResolveDestinationIndex().find(FetchBasePage(h)); it != ResolveDestinationIndex().end()) {
    TextureRecord* e = it->second;
    if (e != nullptr && e->texture != nullptr && e->guestAddress != address && e->identity[1] == identity[1] &&
        e->identity[2] == identity[2] && DimensionBits(e->identity) == DimensionBits(identity)) {
      e->lastUseFrame = frame;
      CountDepthResolveBind(e->depthWords != nullptr, false);
      TransitionTexture(*e, rhi::RenderTextureLayout::SHADER_READ);
      FillFrom(b, *e, swizzle, note);
      return b;
    }
  }

  std::unique_ptr<TextureRecord>& slot = TextureTableSlot(address);
  if (slot != nullptr && slot->identity != identity) {
    const bool keep = slot->gpuWritten && SameData(slot->identity, identity);
    if (!keep) {
      if (slot->gpuWritten) {
        const FetchConstant& o = slot->identity;
        PAVIK_LOG_LIMITED(PAVIK_LOG_WARN, 64,
                          "[flash] frame {}: resolve destination {:08X} ({}x{} fmt {}) dropped for a fetch of other "
                          "data (desc {:08X} {:08X} {:08X} {:08X} {:08X} {:08X} -> {:08X} {:08X} {:08X} {:08X} {:08X} "
                          "{:08X})",
                          frame, address, slot->width, slot->height, slot->guestFormat, o[0], o[1], o[2], o[3], o[4],
                          o[5], identity[0], identity[1], identity[2], identity[3], identity[4], identity[5]);
      }
      slot->ReleaseResources();
      slot.reset();
    }
  }

  // Depth words of a resolve over this memory, sampled as 8:8:8:8.
  TextureRecord* wordsSource = nullptr;
  const bool freshGuest = slot == nullptr || !slot->gpuWritten;
  if (freshGuest && FetchFormat(h) == 6 && !DepthWordsIndex().empty()) {
    if (auto it = DepthWordsIndex().find(FetchBasePage(h)); it != DepthWordsIndex().end()) {
      TextureRecord* r = it->second;
      const FetchSize size = FetchConstantSize(h);
      if (r != nullptr && r->depthWords != nullptr && r->width == size.width && r->height == size.height) {
        wordsSource = r;
        PrepareDepthWordsTexture(*r);
        if (note != nullptr) note->samplesDepthWords = true;
      }
    }
  }
  const uint32_t wantedScale = wordsSource != nullptr ? wordsSource->scaleIndex : 0;

  if (slot == nullptr || (!slot->gpuWritten && slot->scaleIndex != wantedScale)) {
    if (slot != nullptr) {
      slot->ReleaseResources();
      slot.reset();
    }
    if (wordsSource == nullptr) {
      if (auto it = ResolveDestinationIndex().find(FetchBasePage(h));
          it != ResolveDestinationIndex().end() && it->second != nullptr && it->second->texture != nullptr) {
        const TextureRecord& r = *it->second;
        PAVIK_LOG_LIMITED(PAVIK_LOG_WARN, 64,
                          "[flash] frame {}: texture {:08X} (format {}) made from guest memory over resolve "
                          "destination {:08X} ({}x{} format {}; desc {:08X} {:08X} {:08X} vs {:08X} {:08X} {:08X})",
                          frame, address, FetchFormat(h), r.guestAddress, r.width, r.height, r.guestFormat,
                          identity[1], identity[2], identity[5], r.identity[1], r.identity[2], r.identity[5]);
      }
    }
    slot = std::make_unique<TextureRecord>();
    slot->guestAddress = address;
    slot->identity = identity;
    if (!Create(*slot, h, false, rhi::RenderFormat::UNKNOWN, false, wantedScale, false)) {
      PAVIK_LOG_LIMITED(PAVIK_LOG_WARN, 16, "Texture {:08X}: format {} {}x{}x{} not supported", address,
                        FetchFormat(h), slot->width, slot->height, slot->depth);
      slot->ReleaseResources();
      return b;
    }
  }

  TextureRecord& t = *slot;
  if (drune::pavik_gpu::TraceActive() && t.gpuWritten && t.traceFrame != frame) {
    t.traceFrame = frame;
    PAVIK_LOG_INFO("[trace] sample resolved {:08X} ({}x{} levels {} fmt {})", address, t.width, t.height,
                   t.extraMips + 1, uint32_t(t.hostFormat));
  }
  if (t.texture != nullptr) {
    t.lastUseFrame = frame;
    if (wordsSource == nullptr && !t.gpuWritten && t.checkFrame != frame) {
      t.checkFrame = frame;
      if (FetchTiled(h)) {
        const uint64_t hash = CheckedHash(h, t, true);
        if (!t.uploaded || hash != t.storedHash) {
          t.storedHash = hash;
          t.uploaded = UploadTexture(t, h, false);
        }
      } else {
        UpdateTexture(t, h);
      }
      if (!t.gpuWritten && !t.uploaded) {
        PAVIK_LOG_LIMITED(PAVIK_LOG_WARN, 32,
                          "[flash] frame {}: texture {:08X} ({}x{} format {}{}) sampled with nothing written to it "
                          "(the upload from guest memory failed)",
                          frame, address, t.width, t.height, t.guestFormat, FetchTiled(h) ? ", tiled" : "");
      }
    }
  }
  // A record whose texture could not be made still reads the resolve's
  // words: counted and traced, the copy itself needs the texture.
  if (wordsSource != nullptr) {
    CountDepthResolveBind(false, true);
    if (drune::pavik_gpu::TraceActive() && t.traceFrame != frame) {
      t.traceFrame = frame;
      PAVIK_LOG_INFO("[trace] sample depth words {:08X} ({}x{}) from the resolve of {:08X}", address, t.width,
                     t.height, wordsSource->guestAddress);
    }
    CopyDepthWords(t, *wordsSource);
  }
  TransitionTexture(t, rhi::RenderTextureLayout::SHADER_READ);
  CountDepthResolveBind(t.depthWords != nullptr, false);
  // Without a texture the record's slot is no slot (-1), and a texture word
  // made from it would point past the end of the bindless table: the draw
  // samples the null texture of the fetch's kind instead, as it does when
  // the texture cannot be made.
  if (t.texture == nullptr) return b;
  FillFrom(b, t, swizzle, note);
  return b;
}

// The binding reads these as its lazy depth-words count (a bound texture
// that has depth words) and its late depth-words read (kind 0, the copy).
// The statistics have no counters of those names; their counters of the
// same roles are the binds of a depth resolve's float target and the binds
// of a depth resolve's words with the copy (as against through the
// resolve's own texture, which a bind here never does).
void CountDepthResolveBind(bool floatTarget, bool wordsCopy) {
  if (floatTarget) drune::pavik_gpu::CountDepthFloatTargetBind();
  if (wordsCopy) drune::pavik_gpu::CountDepthWordsViewBind(false);
}

}  // namespace pavik::gpu
