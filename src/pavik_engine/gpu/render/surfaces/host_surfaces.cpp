/*
 * Maps guest surface objects to shared host textures. GetHostSurface reads an object's words from
 * guest memory, tries a small memo and otherwise calls GetHostSurfaceSlow, which packs the words
 * into a key, counts the address as a reference to that key and makes or grows the texture. A
 * released or re-keyed address gives its reference back, and the last one to go releases the
 * image. The tables, the memo and the serial counter are globals without a lock of their own, so
 * callers must hold the device mutex.
 */
#include "src/pavik_engine/gpu/render/surfaces/host_surfaces.h"

#include <array>
#include <unordered_map>

#include "rhi/rhi_formats.h"
#include "src/pavik_engine/gpu/backend/backend/backend.h"
#include "src/pavik_engine/gpu/backend/backend/device_diagnostics.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/render/surfaces/fnv_hash.h"
#include "src/pavik_engine/gpu/render/surfaces/resolution_scale.h"

namespace pavik::gpu {
namespace {

// An address leads to its key, and the key leads to both a reference count and the surface. The
// count must equal the number of addresses mapped to the key, or DropReference would release an
// image too early or keep it for good.
struct SurfaceTables {
  std::unordered_map<uint32_t, uint64_t, Fnv1aHash> keyOfAddress{8};
  std::unordered_map<uint64_t, uint32_t, Fnv1aHash> references{8};
  std::unordered_map<uint64_t, std::unique_ptr<Surface>, Fnv1aHash> surfaces{8};
  SurfaceTables() {
    keyOfAddress.max_load_factor(1.0f);
    references.max_load_factor(1.0f);
    surfaces.max_load_factor(1.0f);
  }
};

SurfaceTables& Tables() {
  static SurfaceTables tables;
  return tables;
}

// The EDRAM word is compared too: an object re-pointed at another EDRAM
// base keeps its other three words.
struct SurfaceMemoEntry {
  uint32_t address = 0;
  uint32_t sizeWord = 0, infoWord = 0, formatWord = 0, edramWord = 0;
  uint64_t stamp = 0;
  Surface* surface = nullptr;
};

// Direct-mapped: addresses that hash to the same entry replace each other. An entry's raw pointer
// is followed only while its stamp equals the change count, which DropReference raises before it
// destroys a surface.
std::array<SurfaceMemoEntry, 64> g_surface_memo;
// Raised before use, so the first serial is 1 and 0 remains the value of a surface that has had no
// image.
uint64_t g_serial = 0;

uint32_t LoadBig(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The words are big-endian in guest memory. The one at offset 8 is skipped because nothing here
// needs it.
SurfaceInfo LoadSurfaceInfo(const uint8_t* words) {
  return {LoadBig(words), LoadBig(words + 4), LoadBig(words + 12), LoadBig(words + 16)};
}

rhi::RenderFormat SurfaceHostFormat(const SurfaceInfo& info) {
  return IsDepthSurfaceFormat(info.formatWord) ? DepthFormatFor(info.formatWord) : SurfaceColorFormat(info);
}

// Codes 0 and 3 both give one sample, but the key holds the raw code, so they still lead to
// separate surfaces.
uint32_t SamplesOf(uint32_t infoWord) {
  switch ((infoWord >> 16) & 3) {
    case 1: return 2;
    case 2: return 4;
    default: return 1;
  }
}

void DropReference(uint64_t key) {
  SurfaceTables& t = Tables();
  auto it = t.references.find(key);
  if (it == t.references.end()) return;
  if (--it->second != 0) return;
  t.references.erase(it);
  NoteSurfaceChange();
  if (auto s = t.surfaces.find(key); s != t.surfaces.end()) {
    // The image must reach the deferred releases before the record is erased; otherwise the
    // record's destructor would destroy a texture that recorded commands may still use.
    if (s->second != nullptr) s->second->ReleaseImage();
    t.surfaces.erase(s);
  }
}

void AddReference(uint64_t key) { ++Tables().references[key]; }

void ReleaseSlotAndView(Video& video, int32_t& slot, std::unique_ptr<rhi::RenderTextureView>& view) {
  if (slot >= 0) video.ReleaseTextureSlotAfterFrame(uint32_t(slot));
  slot = kNoSlot;
  video.ReleaseTextureViewAfterFrame(view);
}

// A view of the whole texture in `format` with its slot, cached in `view`
// and `slot`.
int32_t CachedViewSlot(rhi::RenderTexture* texture, rhi::RenderFormat format,
                       std::unique_ptr<rhi::RenderTextureView>& view, int32_t& slot) {
  if (texture == nullptr) return kNoSlot;
  // The cached slot is returned without a look at `format`, so a view and slot pair must serve one
  // format. A failure leaves the slot at kNoSlot, and the next call tries again.
  if (slot != kNoSlot) return slot;
  Video& video = Video::Get();
  rhi::RenderTextureViewDesc desc;
  desc.format = format;
  desc.dimension = rhi::RenderTextureViewDimension::TEXTURE_2D;
  view = texture->createTextureView(desc);
  if (view == nullptr) return kNoSlot;
  const uint32_t allocated = video.AllocateTextureSlotLocked();
  if (allocated == kNoTextureSlot) return kNoSlot;
  video.WriteTextureSlot(allocated, texture, view.get());
  slot = int32_t(allocated);
  return slot;
}

}  // namespace

uint32_t Surface::ScaledWidth() const { return ScaleGuestSize(width, scaleIndex); }
uint32_t Surface::ScaledHeight() const { return ScaleGuestSize(height, scaleIndex); }

// The format code sits in bits 1 to 5: a word of 22 gives 11 and is depth, a word of 6 gives 3 and
// is colour.
bool IsDepthSurfaceFormat(uint32_t formatWord) { return ((formatWord >> 1) & 31) == 11; }

// Packs the EDRAM base into bits 0-11, the pitch into 12-25, the sample code into 26-27, the depth
// flag into 28, the scale into 29-31 and the host format above them. Base 0x100 with pitch 1280
// (0x500), colour, one sample and scale 0 gives 0x500100 in the low half. The size is left out,
// which is why one surface can serve objects of different sizes and has to grow.
uint64_t SurfaceKey(const SurfaceInfo& info, uint32_t scaleIndex) {
  const bool depth = IsDepthSurfaceFormat(info.formatWord);
  return uint64_t(info.colorInfoWord & 0xFFF) | uint64_t(info.infoWord & 0x3FFF) << 12 |
         uint64_t((info.infoWord >> 16) & 3) << 26 | uint64_t(depth) << 28 | uint64_t(scaleIndex & 7) << 29 |
         uint64_t(SurfaceHostFormat(info)) << 32;
}

uint64_t NextSurfaceSerial() { return ++g_serial; }

Surface* GetHostSurface(uint32_t address) {
  if (address == 0) return nullptr;
  // The scale index is part of the key, so it must be latched before the first key is built.
  EnsureResolutionLatchedLocked();
  const uint8_t* words = GuestToHost(address + 24);
  if (words == nullptr) return nullptr;
  const bool memos = drune::pavik_gpu::Tuning().cpu_memos.load(std::memory_order_relaxed);
  // The shift keeps the top 6 bits of the product, 0 to 63, and has to change together with the
  // memo's 64 entries.
  SurfaceMemoEntry& entry = g_surface_memo[(address * 0x9E3779B1u) >> 26];
  // Guest writes to the object raise no counter, so a matching stamp is not enough and the four
  // words are compared as well.
  if (memos && entry.surface != nullptr && entry.stamp == SurfaceChangeCount() && entry.address == address) {
    const uint32_t info = LoadBig(words), edram = LoadBig(words + 4), size = LoadBig(words + 12),
                   format = LoadBig(words + 16);
    if (size == entry.sizeWord && info == entry.infoWord && format == entry.formatWord && edram == entry.edramWord) {
      // Objects with one key share the surface but may differ in size or in bits outside the key,
      // so the surface takes the words of the object looked up last.
      entry.surface->sizeWord = size;
      entry.surface->infoWord = info;
      entry.surface->formatWord = format;
      return entry.surface;
    }
  }
  Surface* surface = GetHostSurfaceSlow(address, words);
  // The stamp is read after the slow path, which may itself raise the count. A failed lookup is
  // not stored, so the next call tries again.
  if (surface != nullptr && memos) {
    entry = {address, LoadBig(words + 12), LoadBig(words), LoadBig(words + 16), LoadBig(words + 4),
             SurfaceChangeCount(), surface};
  }
  return surface;
}

Surface* GetHostSurfaceSlow(uint32_t address, const uint8_t* words) {
  const SurfaceInfo record = LoadSurfaceInfo(words);
  const uint32_t info = record.infoWord, size = record.sizeWord, format = record.formatWord;
  const uint32_t scaleIndex = SurfaceFormatIdentity(record, LatchedResolutionIndex());
  const uint64_t key = SurfaceKey(record, scaleIndex);
  SurfaceTables& tables = Tables();
  if (auto it = tables.keyOfAddress.find(address); it == tables.keyOfAddress.end()) {
    tables.keyOfAddress.emplace(address, key);
    AddReference(key);
    NoteSurfaceChange();
  } else if (it->second != key) {
    // The address moves to another key. The old key is copied before it is overwritten, because
    // its reference is dropped last and that may destroy the old surface.
    NoteSurfaceChange();
    const uint64_t old = it->second;
    it->second = key;
    AddReference(key);
    DropReference(old);
  }
  std::unique_ptr<Surface>& slot = tables.surfaces[key];
  // Both fields hold the size minus one: 0x13FC1678 gives 1279 + 1 = 1280 wide and 719 + 1 = 720
  // high.
  uint32_t width = (size >> 18) + 1, height = ((size >> 3) & 0x7FFF) + 1;
  if (slot == nullptr) {
    slot = std::make_unique<Surface>();
    slot->guestAddress = address;
  } else if (slot->texture != nullptr) {
    slot->sizeWord = size;
    slot->infoWord = info;
    slot->formatWord = format;
    // An image at least as large in both directions is reused. A record whose texture is null,
    // after a failed creation, skips this branch and gets a new attempt below.
    if (slot->width >= width && slot->height >= height && slot->scaleIndex == scaleIndex) {
      return slot.get();
    }
    slot->ReleaseImage();
    // The larger of each side is kept, so 640x720 asked for 1280x360 becomes 1280x720 and two
    // objects of different shape don't remake the image in turn. The old pixels are not copied.
    width = std::max(width, slot->width);
    height = std::max(height, slot->height);
  }

  Surface& s = *slot;
  Video& video = Video::Get();
  // Raised before the creation, so memos of the old image go stale even if no new one can be made.
  NoteSurfaceImageChange();
  s.sizeWord = size;
  s.infoWord = info;
  s.formatWord = format;
  s.width = width;
  s.height = height;
  s.scaleIndex = scaleIndex;
  s.isDepth = IsDepthSurfaceFormat(format);
  s.samples = SamplesOf(info);
  s.format = SurfaceHostFormat(record);
  s.targetState0 = s.targetState1 = -1;
  rhi::RenderTextureDesc desc;
  desc.dimension = rhi::RenderTextureDimension::TEXTURE_2D;
  desc.width = s.ScaledWidth();
  desc.height = s.ScaledHeight();
  desc.depth = 1;
  desc.mipLevels = 1;
  desc.arraySize = 1;
  desc.multisampling.sampleCount = s.samples;
  desc.format = s.format;
  desc.flags = s.isDepth ? rhi::RenderTextureFlag::DEPTH_TARGET : rhi::RenderTextureFlag::RENDER_TARGET;
  s.texture = video.device != nullptr ? video.device->createTexture(desc) : nullptr;
  s.layout = rhi::RenderTextureLayout::UNDEFINED;
  s.serial = NextSurfaceSerial();
  const char* kind = s.isDepth ? "depth" : "color";
  if (!IsNativeObjectPresent(s.texture.get())) {
    // A null texture marks the record as having no image. The address keeps its key and reference,
    // so a later ReleaseHostSurface still balances the count.
    s.texture.reset();
    if (!ReportDeviceLost(video.device.get())) {
      PAVIK_LOG_ERROR("Surface {:08X}: {}x{} {} target creation failed", address, desc.width, desc.height, kind);
    }
    return nullptr;
  }
  s.texture->setName(s.isDepth ? "pavik depth surface" : "pavik color surface");
  XRT_LOG_DEBUG(GpuLogger(), "Surface {:08X}: {}x{} (x{:.3g} scale) {} format {} x{} samples", address, s.width,
                s.height, ResolutionScaleFor(s.scaleIndex).factor(), kind, uint32_t(s.format), s.samples);
  // The new image starts in its write layout with its contents discarded. With no open list the
  // layout stays UNDEFINED, and TransitionSurface can move it later.
  if (rhi::RenderCommandList* list = video.CurrentCommandList()) {
    const rhi::RenderTextureLayout layout =
        s.isDepth ? rhi::RenderTextureLayout::DEPTH_WRITE : rhi::RenderTextureLayout::COLOR_WRITE;
    const rhi::RenderTextureBarrier barrier{s.texture.get(), layout};
    list->barriers(rhi::RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
    s.layout = layout;
    list->discardTexture(s.texture.get());
  }
  return &s;
}

// A depth surface with linked textures would have the draw path refresh
// those links first. The renderer keeps the fields of texture-surface links
// (linkedTextures, linkFlag, a texture's linkedSurface) and dissolves a link
// when a texture is released, but defines no step that makes a link, nor
// what a refresh would update: no texture is ever linked, so there is
// nothing to refresh.
void Surface::ReleaseImage() {
  // The size fields stay as they are, since GetHostSurfaceSlow reads them after this call to work
  // out the grown size.
  Video& video = Video::Get();
  for (KeyedView& entry : views) ReleaseSlotAndView(video, entry.slot, entry.view);
  views.clear();
  linkFlag = false;
  NoteSurfaceChange();
  // Cached framebuffers that use this surface must go before its texture does, and before
  // DropReference destroys the record they refer to.
  ForgetFramebuffersOf(this);
  ReleaseSlotAndView(video, sampleSlot, sampleView);
  ReleaseSlotAndView(video, depthSlot, depthView);
  video.ReleaseTextureAfterFrame(texture);
}

void ReleaseHostSurface(uint32_t address) {
  SurfaceTables& tables = Tables();
  auto it = tables.keyOfAddress.find(address);
  if (it == tables.keyOfAddress.end()) return;
  const uint64_t key = it->second;
  tables.keyOfAddress.erase(it);
  // Needed even when other addresses keep the surface alive: a memo hit on the released address
  // would hand out the surface without a counted reference.
  NoteSurfaceChange();
  DropReference(key);
}

void SurfaceAliases(const Surface* surface, std::vector<Surface*>& aliases) {
  aliases.clear();
  if (surface == nullptr || surface->isDepth) return;
  // A surface doesn't store its key, so a first pass over the table finds it.
  uint64_t own = 0;
  for (const auto& [key, s] : Tables().surfaces) {
    if (s.get() == surface) own = key;
  }
  for (const auto& [key, s] : Tables().surfaces) {
    // Equal low halves mean the same base, pitch, sample code and scale, so what differs between
    // the two keys is the host format.
    if (s != nullptr && s.get() != surface && !s->isDepth && s->texture != nullptr &&
        uint32_t(key) == uint32_t(own)) {
      aliases.push_back(s.get());
    }
  }
}

// A serial outlives its image without dangling: once the image is remade or released, the old
// serial finds nothing and the result is null.
Surface* FindSurfaceBySerial(uint64_t serial) {
  for (const auto& [key, s] : Tables().surfaces) {
    if (s != nullptr && s->texture != nullptr && s->serial == serial) return s.get();
  }
  return nullptr;
}

void TransitionSurface(Surface* surface, rhi::RenderTextureLayout layout) {
  if (surface == nullptr || surface->texture == nullptr || surface->layout == layout) return;
  rhi::RenderCommandList* list = Video::Get().CurrentCommandList();
  // The recorded layout is left alone when no barrier can be recorded, so it keeps matching the
  // image.
  if (list == nullptr) return;
  const uint32_t value = uint32_t(layout);
  // Relies on the copy and resolve layouts being neighbours in the enumeration, from COPY_SOURCE
  // to RESOLVE_DEST.
  const bool copy = value >= uint32_t(rhi::RenderTextureLayout::COPY_SOURCE) &&
                    value <= uint32_t(rhi::RenderTextureLayout::RESOLVE_DEST);
  const rhi::RenderTextureBarrier barrier{surface->texture.get(), layout};
  list->barriers(copy ? rhi::RenderBarrierStage::COPY : rhi::RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
  surface->layout = layout;
}

int32_t SurfaceTextureSlot(Surface* surface) {
  if (surface == nullptr) return kNoSlot;
  return CachedViewSlot(surface->texture.get(), surface->format, surface->sampleView, surface->sampleSlot);
}

// The depth-read view is made in render format 75. The renderer's own list
// of formats names 75 a 24-bit depth in a 32-bit word; the render
// interface's format table, which owns the enumeration, makes 75 its
// S8_UINT, and that is the view the back end creates. The value is the same
// in both readings, so the interface's meaning of it holds.
int32_t SurfaceDepthViewSlot(Surface* surface) {
  if (surface == nullptr || CachedBackend() == Backend::D3D12) return kNoSlot;
  const uint32_t format = uint32_t(surface->format);
  if (format != 33 && format != 75 && format != 76) return kNoSlot;
  // This pair is separate from the sample view's, so a surface can hold both slots at once.
  return CachedViewSlot(surface->texture.get(), rhi::RenderFormat::S8_UINT, surface->depthView,
                        surface->depthSlot);
}

int32_t BindSurfaceView(rhi::RenderTexture* texture, rhi::RenderFormat format, std::vector<KeyedView>& views,
                        uint32_t mapping) {
  if (texture == nullptr) return kNoSlot;
  // The mapping alone identifies a view, so a list must belong to one texture and one format and
  // be emptied when that texture goes.
  for (const KeyedView& entry : views) {
    if (entry.key == mapping) return entry.slot;
  }
  Video& video = Video::Get();
  rhi::RenderTextureViewDesc desc;
  desc.format = format;
  desc.dimension = rhi::RenderTextureViewDimension::TEXTURE_2D;
  // One swizzle per byte, lowest byte first: 0x04030201 gives the values 1, 2, 3 and 4 to the four
  // components in order.
  desc.componentMapping = {rhi::RenderSwizzle(mapping & 0xFF), rhi::RenderSwizzle((mapping >> 8) & 0xFF),
                           rhi::RenderSwizzle((mapping >> 16) & 0xFF), rhi::RenderSwizzle(mapping >> 24)};
  std::unique_ptr<rhi::RenderTextureView> view = texture->createTextureView(desc);
  if (view == nullptr) return kNoSlot;
  const uint32_t slot = video.AllocateTextureSlotLocked();
  if (slot == kNoTextureSlot) {
    video.ReleaseTextureViewAfterFrame(view);
    return kNoSlot;
  }
  video.WriteTextureSlot(slot, texture, view.get());
  // Stored only after both the view and the slot exist, so a failure is not cached.
  views.push_back({mapping, std::move(view), int32_t(slot)});
  return int32_t(slot);
}

void SurfaceMemory(uint64_t& count, uint64_t& bytes) {
  count = 0;
  bytes = 0;
  for (const auto& [key, s] : Tables().surfaces) {
    if (s == nullptr || s->texture == nullptr) continue;
    ++count;
    // The 64-bit first factor keeps the whole product from overflowing 32 bits. At 4 bytes a
    // texel, 1280x720 with 4 samples counts 14,745,600 bytes.
    bytes += uint64_t{FormatTexelBytes(s->format)} * s->ScaledWidth() * s->ScaledHeight() * s->samples;
  }
}

}  // namespace pavik::gpu
