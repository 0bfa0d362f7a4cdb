/*
 * Records the copies that fill a host texture from guest memory, level by level and layer by
 * layer. For each copy, space is taken from the frame's upload ring and a PendingConversion
 * describes how to fill it; that conversion runs at once or joins a shared list.
 * FlushPendingTextureConversions must run before the GPU executes the recorded copies, or they
 * read ring memory that has not been written.
 */
#include "src/pavik_engine/gpu/render/textures/texture_upload.h"

#include <algorithm>
#include <vector>

#include "src/pavik_engine/gpu/backend/backend/backend.h"
#include "src/pavik_engine/gpu/backend/gpu_profile/gpu_profile.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/render/surfaces/texture_layout.h"
#include "src/pavik_engine/gpu/render/textures/texture_record.h"
#include "src/pavik_engine/gpu/render/textures/texture_rows.h"

namespace pavik::gpu {
namespace {

constexpr uint64_t kUploadAlignment = 512;
constexpr uint32_t kRowAlignment = 256;

// Entries hold raw pointers into guest memory and the upload ring, so they must be flushed before
// that ring space is reused or released.
std::vector<PendingConversion>& Pending() {
  static std::vector<PendingConversion> pending;
  return pending;
}

// Division rather than a bit mask lets this work for alignments that are not powers of two.
uint32_t AlignUp(uint32_t value, uint32_t alignment) { return (value + alignment - 1) / alignment * alignment; }

}  // namespace

bool UploadTexture(TextureRecord& t, const FetchConstant& fetch, bool deferred) {
  Video& video = Video::Get();
  rhi::RenderCommandList* list = video.CurrentCommandList();
  // Without an open command list or a texture there is nothing to record
  // the copy into: the upload fails instead of recording through nothing.
  if (list == nullptr || t.texture == nullptr) return false;
  const BlockSize guestBlock = GetGuestFormatBlockSize(FetchFormat(fetch));
  static const uint32_t profileLabel = gpu_profile::InternString("texture uploads");
  gpu_profile::Mark(profileLabel);
  const rhi::RenderTextureBarrier toCopy{t.texture.get(), rhi::RenderTextureLayout::COPY_DEST};
  list->barriers(rhi::RenderBarrierStage::COPY, nullptr, 0, &toCopy, 1);
  // The texture stays in this layout on return; a later use has to transition it from here.
  t.layout = rhi::RenderTextureLayout::COPY_DEST;

  const bool is3D = FetchDimension(fetch) == TextureDimension::k3D;
  uint32_t layers = is3D ? 1 : t.depth;
  // A stacked texture gets at least two layers. With a depth of 1, the clamp on j below makes
  // layer 1 repeat the data of guest layer 0.
  if (!is3D && t.stacked && layers < 3) layers = 2;
  const uint32_t block = std::max<uint32_t>(t.formatInfo.blockSize, 1);
  const bool vulkan = CachedBackend() == Backend::Vulkan;

  for (uint32_t i = 0; i < t.mipLevels; ++i) {
    const TextureLevel level = TextureLevelLayout(fetch, i);
    // A level without a guest page is skipped and its host contents stay as they were.
    if (level.page == 0) continue;
    // Rounds up to whole blocks: a width of 10 with 4-texel blocks gives 3 blocks.
    const uint32_t wb = (std::max(t.width >> i, 1u) + block - 1) / block;
    const uint32_t hb = (std::max(t.height >> i, 1u) + block - 1) / block;
    const uint32_t d = is3D ? std::max(t.depth >> i, 1u) : 1;
    // Decoded rows are aligned to 256 times the block size so that each texel row inside them is
    // still 256-aligned. Ten 4x4 blocks of 32 host bytes need 320 bytes, which become 1024, or 256
    // per texel row and 128 texels.
    const uint32_t rowPitch =
        AlignUp(wb * t.formatInfo.hostBytesPerBlock, t.formatInfo.decodesBlocks ? kRowAlignment * block : kRowAlignment);
    const uint32_t slicePitch = rowPitch * hb;
    const uint32_t hostWidth = std::max(t.hostWidth >> i, 1u), hostHeight = std::max(t.hostHeight >> i, 1u);
    // The row width of the ring's footprint in texels: a decoded block row
    // is `block` texel rows of rowPitch / block bytes each.
    const uint32_t texelsPerRow = t.formatInfo.decodesBlocks ? rowPitch * block / t.formatInfo.hostBytesPerBlock
                                                             : rowPitch / t.formatInfo.hostBytesPerBlock * block;
    for (uint32_t j = 0; j < layers; ++j) {
      const uint32_t physical =
          (level.page * 4096u + level.offset + std::min(j, t.depth - 1) * level.size) & 0x1FFFFFFFu;
      const UploadAllocation allocation = video.UploadRingForFrame().Allocate(uint64_t{slicePitch} * d, kUploadAlignment);
      // Conversions already queued for earlier levels stay in the list, matching the copies
      // already recorded.
      if (allocation.cpu == nullptr) return false;
      PendingConversion p;
      p.format = t.formatInfo;
      p.fetch = fetch;
      p.source = PhysicalToHost(physical);
      p.sourcePitch = level.pitch / guestBlock.width;
      p.sourceRows = level.rows / guestBlock.height;
      p.tailX = level.tailX;
      p.tailY = level.tailY;
      p.tailZ = level.tailZ;
      p.widthBlocks = wb;
      p.heightBlocks = hb;
      p.depth = d;
      p.destination = allocation.cpu;
      p.rowPitch = rowPitch;
      p.slicePitch = slicePitch;
      if (deferred) {
        // Guest memory is read when the list is flushed, so guest writes made before then are
        // included.
        Pending().push_back(p);
      } else {
        ConvertTextureRows(p);
      }

      const rhi::RenderCopyLocation destination = rhi::RenderCopyLocation::Subresource(t.texture.get(), i, j);
      // The footprint spans whole blocks here. For decoded formats the box cuts off the padding: a
      // 10-texel-wide image has a 12-texel footprint.
      if (!vulkan) {
        const rhi::RenderCopyLocation source = rhi::RenderCopyLocation::PlacedFootprint(
            allocation.buffer, t.hostFormat, wb * block, hb * block, d, texelsPerRow, allocation.offset);
        if (t.formatInfo.decodesBlocks) {
          rhi::RenderBox box;
          box.right = int32_t(hostWidth);
          box.bottom = int32_t(hostHeight);
          box.back = int32_t(d);
          list->copyTextureRegion(destination, source, 0, 0, 0, &box);
        } else {
          list->copyTextureRegion(destination, source);
        }
        continue;
      }
      // On Vulkan the copy extent itself is clipped to the host level, while texelsPerRow keeps
      // the real row spacing.
      const uint32_t width = std::min(wb * block, hostWidth);
      const uint32_t height = std::min(hb * block, hostHeight);
      // The footprint takes a height but no slice pitch, so a clipped height would misplace the
      // slices after the first. They are copied one by one, with offsets stepped by slicePitch.
      if (d > 1 && hostHeight < hb * block) {
        for (uint32_t z = 0; z < d; ++z) {
          const rhi::RenderCopyLocation source = rhi::RenderCopyLocation::PlacedFootprint(
              allocation.buffer, t.hostFormat, width, height, 1, texelsPerRow,
              allocation.offset + uint64_t{slicePitch} * z);
          list->copyTextureRegion(destination, source, 0, 0, z);
        }
      } else {
        const rhi::RenderCopyLocation source = rhi::RenderCopyLocation::PlacedFootprint(
            allocation.buffer, t.hostFormat, width, height, d, texelsPerRow, allocation.offset);
        list->copyTextureRegion(destination, source);
      }
    }
  }
  return true;
}

void FlushPendingTextureConversions() {
  std::vector<PendingConversion>& pending = Pending();
  for (const PendingConversion& p : pending) ConvertTextureRows(p);
  // Emptying the list keeps a later flush from writing through stale ring pointers.
  pending.clear();
}

}  // namespace pavik::gpu
