// The render pass's share of the slot textures: once a frame, under the
// render lock, it carries out the releases the producers asked for and
// tiles their pending blocks of linear pixels into the slot textures.

#include <cstddef>

#include "generated/module/memory/physical_blocks.h"
#include "generated/module/render/module_render.h"
#include "generated/module/render/slot_textures.h"

namespace orvane::module {
namespace {

struct UploadLocals {
  TextureDesc desc;
  GuestRect area;
  GuestPoint destination;
  LockedRect locked;
};

constexpr uint32_t kLevel0 = 0;
constexpr uint32_t kTexelBytes = 2;

// Tiles a block of side x side linear 16-bit texels into level 0 of the
// slot's texture.
void CopyBlockIntoTexture(GuestContext& c, uint32_t texture, uint32_t size_class, uint32_t block) {
  const int32_t side = static_cast<int32_t>(256 * size_class);
  StackFrame frame(c.ctx, c.base, sizeof(UploadLocals));
  const gp<UploadLocals> locals = frame.Alloc<UploadLocals>();
  const gp<TextureDesc> desc(locals.address() + offsetof(UploadLocals, desc));
  const gp<GuestRect> area(locals.address() + offsetof(UploadLocals, area));
  const gp<GuestPoint> destination(locals.address() + offsetof(UploadLocals, destination));
  const gp<LockedRect> locked(locals.address() + offsetof(UploadLocals, locked));
  c.Call(sym::XGGetTextureDesc, texture, kLevel0, desc);
  area->right = side;
  area->bottom = side;
  constexpr uint32_t kLockFlags = 0;
  c.Call(sym::D3DTexture_LockRect, texture, kLevel0, locked, area, kLockFlags);
  // A lock that handed out no memory gets no copy rather than one written
  // to address 0.
  if (const uint32_t bits = locked->bits) {
    const uint32_t bytes_per_block = desc->bytes_per_block;
    const uint32_t width = bytes_per_block ? uint32_t(locked->pitch.get()) / bytes_per_block : 0;
    c.Call(sym::XGTileSurface, bits, width, desc->height_in_blocks.get(), destination, block,
           static_cast<uint32_t>(side) * kTexelBytes, area, bytes_per_block);
  }
  c.Call(sym::D3DTexture_UnlockRect, texture, kLevel0);
}

}  // namespace

void UploadSlotTextures(GuestContext& c) {
  RenderLockScope lock(c);
  for (uint32_t slot = 0; slot < kSlotTextureCount; ++slot) {
    SlotTextureEntry& entry = SlotEntry(c, slot);
    if (entry.release_request.get()) {
      // A block that came with the request waits for the next pass.
      if (const uint32_t texture = entry.texture) c.Call(sym::D3DResource_Release, texture);
      entry.texture = 0;
      entry.release_request = 0;
      continue;
    }
    const uint32_t block = entry.pending_block;
    if (!block) continue;
    if (EnsureSlotTexture(c, slot, entry.requested_class.get())) {
      CopyBlockIntoTexture(c, entry.texture, entry.size_class, block);
    }
    // The block is freed whether or not it reached a texture.
    PhysicalFree(c, block);
    entry.pending_block = 0;
  }
}

XRT_GUEST_ROUTINE(sym::UploadSlotTextures, UploadSlotTextures);

}  // namespace orvane::module
