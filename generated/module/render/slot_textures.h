#pragma once
// The 512 slot textures: square texture pages that the module fills at run
// time, and the blocks of pixels its producers leave for the render pass.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

inline constexpr uint32_t kSlotTextureCount = 512;
// The texel format of every slot texture (16 bits a texel).
inline constexpr uint32_t kSlotTextureFormat = 0x18280143;

struct SlotTextureEntry {
  be<uint32_t> texture;          // guest texture, 0 = none
  be<uint32_t> size_class;       // 1 = 256 x 256, 2 = 512 x 512
  be<uint32_t> pending_block;    // linear 16-bit pixels still to upload, 0 = none
  be<uint32_t> release_request;  // non-zero = release the texture at the next pass
  be<uint32_t> requested_class;  // the class the pending block was made for
};
XRT_CHECK_OFFSET(SlotTextureEntry, pending_block, 8);
XRT_CHECK_OFFSET(SlotTextureEntry, requested_class, 16);
XRT_CHECK_SIZE(SlotTextureEntry, 20);

inline SlotTextureEntry& SlotEntry(const GuestContext& c, uint32_t slot) {
  return c.Data<SlotTextureEntry>(sym::SlotTextureTable)[slot];
}

// Bytes of a pending block of a size class: (256 x class) squared texels of
// two bytes.
inline constexpr uint32_t SlotBlockSize(uint32_t size_class) {
  const uint32_t side = 256 * size_class;
  return side * side * 2;
}

// The render lock (a guest critical section) held for a scope.
class RenderLockScope {
 public:
  explicit RenderLockScope(GuestContext& c) : c_(c) {
    c_.Call(sym::__imp__RtlEnterCriticalSection, c_.Address(sym::ModuleRenderLock));
  }
  ~RenderLockScope() {
    c_.Call(sym::__imp__RtlLeaveCriticalSection, c_.Address(sym::ModuleRenderLock));
  }
  RenderLockScope(const RenderLockScope&) = delete;
  RenderLockScope& operator=(const RenderLockScope&) = delete;

 private:
  GuestContext& c_;
};

// The slot textures' routines (slot_texture_set.cpp, slot_texture_upload.cpp,
// slot_texture_producers.cpp).
uint32_t EnsureSlotTexture(GuestContext& c, uint32_t slot, uint32_t size_class);
void UploadSlotTextures(GuestContext& c);
uint32_t QueueSlotTexture(GuestContext& c, uint32_t slot, uint32_t pixels, uint32_t size_class);
void ReleaseSlotTexture(GuestContext& c, uint32_t slot);

}  // namespace orvane::module
