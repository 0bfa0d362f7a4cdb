/*
 * Turns a guest fetch constant into a host texture that shaders reach by slot number.
 * ReadFetchConstant brings the words into host order, FetchConstantSize decodes the guest size,
 * and Create fills a TextureRecord from them, then makes the texture, its default view and its
 * slot in that order, since each needs the one before. TextureSwizzleSlot adds views of the same
 * texture for other swizzles, and TransitionTexture keeps the recorded layout in step with the
 * barriers put on the command list.
 */
#include "src/pavik_engine/gpu/render/textures/texture_creation.h"

#include <algorithm>
#include <atomic>
#include <bit>

#include "src/pavik_engine/gpu/backend/backend/device_diagnostics.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/render/surfaces/resolution_scale.h"
#include "src/pavik_engine/gpu/render/textures/texture_cache.h"
#include "src/pavik_engine/gpu/render/textures/texture_record.h"

namespace pavik::gpu {
namespace {

using rhi::RenderSwizzle;

constexpr uint32_t kMaxTextureSize = 8192;
constexpr uint32_t kMaxScaledTextureSize = 16384;

uint32_t LoadBig(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The low twelve bits pass through because the word packs other fields beside the page. Addresses
// from 0xE0000000 up lie one page further on in physical memory: 0xE0001002 becomes 0x2002, while
// 0xA0010006 becomes 0x10006.
uint32_t NormalisePage(uint32_t w) {
  if (w <= 4095) return w;
  return (w & 0xFFFu) | ((w & 0x1FFFF000u) + (w >= 0xE0000000u ? 0x1000u : 0u));
}

uint32_t BitLength(uint32_t value) { return 32 - uint32_t(std::countl_zero(value)); }

// Compares raw enum values, so the list must be kept in step with the numbering of
// rhi::RenderFormat.
bool IsSingleChannel(rhi::RenderFormat format) {
  switch (uint32_t(format)) {
    case 34: case 35: case 43: case 45: case 47: case 50: case 52: case 64: case 65:
      return true;
    default:
      return false;
  }
}

// Relies on R, G, B and A being consecutive in RenderSwizzle. Field 4 reads zero; 5 to 7 all read
// one.
RenderSwizzle SelectorOf(uint32_t field) {
  if (field <= 3) return RenderSwizzle(uint32_t(RenderSwizzle::R) + field);
  return field == 4 ? RenderSwizzle::ZERO : RenderSwizzle::ONE;
}

// A stacked 2D texture shares its kind with volumes; Create tells the two apart by `stacked` and
// the fetch dimension.
TextureKind KindOf(const FetchConstant& f) {
  switch (FetchDimension(f)) {
    case TextureDimension::k3D: return TextureKind::k3DOrArray;
    case TextureDimension::kCube: return TextureKind::kCube;
    case TextureDimension::k2D: return FetchStacked(f) ? TextureKind::k3DOrArray : TextureKind::k2D;
    default: return TextureKind::k2D;  // one-dimensional
  }
}

}  // namespace

FetchConstant ReadFetchConstant(const uint8_t* words) {
  FetchConstant f{};
  for (uint32_t i = 0; i < 6; ++i) f[i] = LoadBig(words + 4 * i);
  f[1] = NormalisePage(f[1]);
  f[5] = NormalisePage(f[5]);
  return f;
}

FetchSize FetchConstantSize(const FetchConstant& f) {
  // Sizes are stored minus one, and a border adds a texel on both sides. A 2D word with 255 in the
  // low field and 127 in the next gives 256x128, or 258x130 with a border.
  const uint32_t border = FetchBorder(f) ? 3 : 1;
  FetchSize size;
  switch (FetchDimension(f)) {
    case TextureDimension::k1D:
      size.width = border + (f[2] & 0xFFFFFF);
      break;
    case TextureDimension::k3D:
      size.width = border + (f[2] & 0x7FF);
      size.height = border + ((f[2] >> 11) & 0x7FF);
      size.depth = border + ((f[2] >> 22) & 0x3FF);
      break;
    default:
      size.width = border + (f[2] & 0x1FFF);
      size.height = border + ((f[2] >> 13) & 0x1FFF);
      size.depth = FetchLayers(f);
      break;
  }
  return size;
}

rhi::RenderComponentMapping ComponentMapping(uint32_t swizzle, bool redBlueSwap, rhi::RenderFormat hostFormat) {
  RenderSwizzle selectors[4];
  const bool single = IsSingleChannel(hostFormat);
  for (uint32_t i = 0; i < 4; ++i) {
    uint32_t field = (swizzle >> (3 * i)) & 7;
    // Flipping bit 1 exchanges 0 and 2 only; 1, 3 and the constants stay. Swizzle 0x688 selects R,
    // G, B, A, and with the exchange B, G, R, A.
    if (redBlueSwap && (field == 0 || field == 2)) field ^= 2;
    selectors[i] = single && (field & 4) == 0 ? RenderSwizzle::R : SelectorOf(field);
  }
  return {selectors[0], selectors[1], selectors[2], selectors[3]};
}

bool Create(TextureRecord& t, const FetchConstant& fetch, bool resolveDestination, rhi::RenderFormat hostFormat,
            bool redBlueSwap, uint32_t scaleIndex, bool mips) {
  Video& video = Video::Get();
  NoteTextureChange();
  const FetchSize size = FetchConstantSize(fetch);
  t.width = size.width;
  t.height = size.height;
  t.depth = size.depth;
  t.dimensionKind = KindOf(fetch);
  t.guestFormat = FetchFormat(fetch);
  t.formatInfo = TextureFormatInfo(t.guestFormat, FetchSigned(fetch));
  t.scaleIndex = scaleIndex;
  t.isResolveDestination = resolveDestination;
  const bool is3D = FetchDimension(fetch) == TextureDimension::k3D;
  if (resolveDestination) {
    t.mipLevels = 1;
  } else {
    // Depth counts only for a volume, since array layers do not shrink from level to level. A
    // 256x128 texture has a full chain of 9 levels; a fetch constant with maximum level 3 cuts it
    // to 4.
    const uint32_t largest = std::max({t.width, t.height, is3D ? t.depth : 1u});
    t.mipLevels = std::min(BitLength(largest), FetchMaxMipLevel(fetch) + 1);
  }
  t.hostFormat = resolveDestination ? hostFormat : t.formatInfo.hostFormat;
  // Only a resolve destination uses the caller's format. UNKNOWN from either source ends here,
  // with the record already partly filled.
  if (t.hostFormat == rhi::RenderFormat::UNKNOWN) return false;

  const uint32_t block = resolveDestination ? 1 : std::max<uint32_t>(t.formatInfo.blockSize, 1);
  // Compressed sizes are rounded up to whole blocks before scaling, so a width of 30 with 4-texel
  // blocks counts as 32.
  t.hostWidth = ScaleGuestSize((t.width + block - 1) / block * block, scaleIndex);
  t.hostHeight = ScaleGuestSize((t.height + block - 1) / block * block, scaleIndex);
  const ResolutionScale scale = ResolutionScaleFor(scaleIndex);
  t.extraMips = 0;
  if (resolveDestination && mips && t.dimensionKind == TextureKind::k2D && video.textureMipPs != nullptr) {
    const float factor = scale.factor();
    // A factor of 3 asks for 2 extra levels. `fit` is the number of levels below the top one that
    // the host size allows, 10 for 1024, so small textures get fewer.
    const uint32_t wanted = factor > 4 ? 3 : factor > 2 ? 2 : factor > 1 ? 1 : 0;
    const uint32_t fit = uint32_t(std::bit_width(std::max(t.hostWidth, t.hostHeight))) - 1;
    t.extraMips = std::min(fit, wanted);
    t.mipLevels += t.extraMips;
  }
  t.stacked = FetchStacked(fetch) && FetchDimension(fetch) == TextureDimension::k2D;

  rhi::RenderTextureDesc desc;
  desc.width = t.hostWidth;
  desc.height = t.hostHeight;
  desc.depth = 1;
  desc.arraySize = 1;
  desc.mipLevels = t.mipLevels;
  desc.format = t.hostFormat;
  desc.dimension = rhi::RenderTextureDimension::TEXTURE_2D;
  rhi::RenderTextureViewDimension viewDimension = rhi::RenderTextureViewDimension::TEXTURE_2D;
  if (t.dimensionKind == TextureKind::kCube) {
    desc.arraySize = 6;
    desc.flags = rhi::RenderTextureFlag::CUBE;
    viewDimension = rhi::RenderTextureViewDimension::TEXTURE_CUBE;
  } else if (t.stacked) {
    // A stacked texture with one guest layer still gets two host layers; `t.depth` keeps the
    // guest's count.
    desc.arraySize = std::max(t.depth, 2u);
  } else if (is3D) {
    desc.dimension = rhi::RenderTextureDimension::TEXTURE_3D;
    desc.depth = t.depth;
    viewDimension = rhi::RenderTextureViewDimension::TEXTURE_3D;
  }
  if (resolveDestination) desc.flags |= rhi::RenderTextureFlag::RENDER_TARGET;

  if (t.stacked || is3D) {
    static std::atomic<bool> loggedArray{false}, loggedVolume{false};
    std::atomic<bool>& logged = t.stacked ? loggedArray : loggedVolume;
    if (!logged.exchange(true)) {
      PAVIK_LOG_INFO("[textures] first {} texture: {}x{}x{}, {} levels, host format {}",
                     t.stacked ? "stacked (2D array)" : "volume (3D)", t.hostWidth, t.hostHeight,
                     t.stacked ? desc.arraySize : desc.depth, t.mipLevels, uint32_t(t.hostFormat));
    }
  }
  // The larger limit applies only above native scale. Testing here keeps an oversized request from
  // reaching the device.
  const uint32_t limit = scale.numerator > scale.denominator ? kMaxScaledTextureSize : kMaxTextureSize;
  if (t.hostWidth > limit || t.hostHeight > limit || t.depth > kMaxTextureSize) return false;

  t.texture = video.device->createTexture(desc);
  // Resetting the pointer matters: TextureSwizzleSlot and TransitionTexture take a null texture as
  // nothing to work on.
  if (!IsNativeObjectPresent(t.texture.get())) {
    t.texture.reset();
    ReportDeviceLost(video.device.get());
    return false;
  }
  t.texture->setName("pavik texture");

  t.swizzleKey = (fetch[3] >> 1) & 0xFFF;
  t.redBlueSwap = redBlueSwap;
  t.viewDesc = {};
  t.viewDesc.format = t.hostFormat;
  t.viewDesc.dimension = viewDimension;
  t.viewDesc.componentMapping = ComponentMapping(t.swizzleKey, redBlueSwap, t.hostFormat);
  t.view = t.texture->createTextureView(t.viewDesc);
  if (t.view == nullptr) return false;
  // The new texture has no defined contents yet, so the first transition to a real layout always
  // issues its barrier.
  t.layout = rhi::RenderTextureLayout::UNDEFINED;
  const uint32_t slot = video.AllocateTextureSlotLocked();
  if (slot == kNoTextureSlot) return false;
  t.slot = int32_t(slot);
  video.WriteTextureSlot(slot, t.texture.get(), t.view.get());
  return true;
}

int32_t TextureSwizzleSlot(TextureRecord& t, uint32_t swizzle) {
  // `swizzle` must be in the form of `swizzleKey`, twelve bits without the rest of fetch word 3,
  // or the comparison misses.
  if (swizzle == t.swizzleKey || t.texture == nullptr) return t.slot;
  for (const KeyedView& entry : t.swizzleViews) {
    if (entry.key == swizzle) return entry.slot;
  }
  Video& video = Video::Get();
  rhi::RenderTextureViewDesc desc = t.viewDesc;
  desc.componentMapping = ComponentMapping(swizzle, t.redBlueSwap, t.hostFormat);
  std::unique_ptr<rhi::RenderTextureView> view = t.texture->createTextureView(desc);
  if (view == nullptr) return t.slot;
  const uint32_t slot = video.AllocateTextureSlotLocked();
  if (slot == kNoTextureSlot) {
    // Falling back to the default slot draws with the default swizzle. Nothing is remembered about
    // the failure, so the next call tries again.
    video.ReleaseTextureViewAfterFrame(view);
    return t.slot;
  }
  video.WriteTextureSlot(slot, t.texture.get(), view.get());
  // The record takes over the view, which has to live as long as its slot refers to it.
  t.swizzleViews.push_back({swizzle, std::move(view), int32_t(slot)});
  return int32_t(slot);
}

void TransitionTexture(TextureRecord& t, rhi::RenderTextureLayout layout) {
  if (t.texture == nullptr || t.layout == layout) return;
  rhi::RenderCommandList* list = Video::Get().CurrentCommandList();
  // Without a command list the recorded layout stays as it was, so a later call still issues the
  // barrier.
  if (list == nullptr) return;
  const bool copy = layout == rhi::RenderTextureLayout::COPY_SOURCE || layout == rhi::RenderTextureLayout::COPY_DEST ||
                    layout == rhi::RenderTextureLayout::RESOLVE_DEST;
  const rhi::RenderTextureBarrier barrier{t.texture.get(), layout};
  list->barriers(copy ? rhi::RenderBarrierStage::COPY : rhi::RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
  t.layout = layout;
}

}  // namespace pavik::gpu
