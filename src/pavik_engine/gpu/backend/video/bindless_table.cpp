// The bindless texture table's slots and the objects whose destruction waits
// until the frame slot that was current at their release has retired.

#include <cstring>
#include <utility>

#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"

namespace pavik::gpu {

namespace {

// The fixed slots at the start of the table belong to the null textures and are never given back;
// the upper bound keeps out indices beyond the table.
bool IsReleasableSlot(uint32_t slot) { return slot >= kFixedTextureSlotCount && slot < kBindlessTextureCount; }

// Moves the object into the list and leaves the caller's pointer null, so a second release of the
// same pointer adds nothing.
template <typename Object>
void HandOver(std::vector<std::unique_ptr<Object>>& list, std::unique_ptr<Object>& object) {
  if (object != nullptr) list.push_back(std::move(object));
}

}  // namespace

// The search starts past the fixed slots. Only the bookkeeping changes here: the descriptor keeps
// its previous texture until the caller writes the slot.
uint32_t Video::AllocateTextureSlotLocked() {
  const uint32_t slot = textureSlotsUsed.FirstClear(kFixedTextureSlotCount);
  if (slot == SlotBits<kBindlessTextureCount>::kNone) {
    PAVIK_LOG_ERROR("Bindless texture table full ({} slots)", kBindlessTextureCount);
    return kNoTextureSlot;
  }
  textureSlotsUsed.Set(slot);
  ++usedTextureSlots;
  return slot;
}

void Video::WriteTextureSlot(uint32_t slot, const rhi::RenderTexture* texture, const rhi::RenderTextureView* view) {
  if (slot >= kBindlessTextureCount || textureSet == nullptr) return;
  textureSet->setTexture(slot, texture, rhi::RenderTextureLayout::SHADER_READ, view);
}

// The slot stays marked as used and keeps its descriptor until GiveBackTextureSlotsLocked runs for
// this frame index, so it can't be handed out again while earlier draws may still read it.
void Video::ReleaseTextureSlotAfterFrame(uint32_t slot) {
  if (IsReleasableSlot(slot)) releaseTextureSlots[frameIndex].push_back(slot);
}

void Video::ReleaseTextureAfterFrame(std::unique_ptr<rhi::RenderTexture>& texture) {
  HandOver(releaseTextures[frameIndex], texture);
}

void Video::ReleaseTextureViewAfterFrame(std::unique_ptr<rhi::RenderTextureView>& view) {
  HandOver(releaseTextureViews[frameIndex], view);
}

void Video::ReleaseBufferAfterFrame(std::unique_ptr<rhi::RenderBuffer>& buffer) {
  HandOver(releaseBuffers[frameIndex], buffer);
}

void Video::ReleaseFramebufferAfterFrame(std::unique_ptr<rhi::RenderFramebuffer>& framebuffer) {
  HandOver(releaseFramebuffers[frameIndex], framebuffer);
}

void Video::ReleaseDescriptorSetAfterFrame(std::unique_ptr<rhi::RenderDescriptorSet>& set) {
  HandOver(releaseDescriptorSets[frameIndex], set);
}

// `slot` is a frame slot here, not a texture slot. Call it only once the GPU has finished that
// frame, because the descriptors are overwritten at once.
void Video::GiveBackTextureSlotsLocked(uint32_t slot) {
  const bool poison = poisonTexture != nullptr;
  const rhi::RenderTexture* texture = poison ? poisonTexture.get() : nullTexture2D.get();
  const rhi::RenderTextureView* view = poison ? poisonView.get() : nullView2D.get();
  for (uint32_t textureSlot : releaseTextureSlots[slot]) {
    if (!IsReleasableSlot(textureSlot)) continue;
    // Shaders that still index the slot read a harmless texture.
    WriteTextureSlot(textureSlot, texture, view);
    // The used bit is tested first so that a slot listed twice lowers the count only once.
    if (textureSlotsUsed.Test(textureSlot)) {
      textureSlotsUsed.Reset(textureSlot);
      if (usedTextureSlots > 0) --usedTextureSlots;
    }
  }
  releaseTextureSlots[slot].clear();
}

bool Video::UploadTextureData(rhi::RenderTexture* texture, uint32_t width, uint32_t height, const uint8_t* pixels) {
  // The copy is recorded into the current command list, so a frame must be open.
  if (width == 0 || height == 0 || pixels == nullptr || texture == nullptr || !frameOpen) return false;
  const uint64_t rowBytes = uint64_t(width) * 4;
  // Rounds each row up to 256 bytes. A width of 100 gives 400 bytes per row and a pitch of 512, so
  // 10 rows take 5120 bytes.
  const uint64_t pitch = (rowBytes + 255) & ~uint64_t{255};
  const UploadAllocation allocation = uploadRings[frameIndex].Allocate(pitch * height, 512);
  if (allocation.cpu == nullptr) return false;
  for (uint32_t row = 0; row < height; ++row) {
    // Source rows are tightly packed while the upload rows are padded, so they are copied one at a
    // time.
    std::memcpy(allocation.cpu + row * pitch, pixels + row * rowBytes, rowBytes);
  }
  const rhi::RenderTextureBarrier toCopy = {texture, rhi::RenderTextureLayout::COPY_DEST};
  currentList->barriers(rhi::RenderBarrierStage::COPY, nullptr, 0, &toCopy, 1);
  // The footprint takes its row length in texels: a pitch of 512 bytes is passed as 128.
  currentList->copyTextureRegion(
      rhi::RenderCopyLocation::Subresource(texture, 0, 0),
      rhi::RenderCopyLocation::PlacedFootprint(allocation.buffer, rhi::RenderFormat::R8G8B8A8_UNORM, width, height, 1,
                                               uint32_t(pitch / 4), allocation.offset));
  const rhi::RenderTextureBarrier toRead = {texture, rhi::RenderTextureLayout::SHADER_READ};
  currentList->barriers(rhi::RenderBarrierStage::GRAPHICS, nullptr, 0, &toRead, 1);
  return true;
}

}  // namespace pavik::gpu
