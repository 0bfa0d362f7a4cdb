// Making sure a slot holds a texture of a size class: the render side's
// step before it fills or draws into a slot texture.

#include "generated/module/render/slot_textures.h"

namespace orvane::module {
namespace {

// Every slot texture: one level of the slot format, a plain 2-D texture.
constexpr uint32_t kPlainTexture = 3;

}  // namespace

uint32_t EnsureSlotTexture(GuestContext& c, uint32_t slot, uint32_t size_class) {
  if (slot >= kSlotTextureCount || (size_class != 1 && size_class != 2)) return 0;
  SlotTextureEntry& entry = SlotEntry(c, slot);
  if (entry.size_class.get() != size_class && entry.texture.get()) {
    c.Call(sym::D3DResource_Release, entry.texture.get());
    entry.texture = 0;
  }
  if (!entry.texture.get()) {
    const uint32_t side = 256 * size_class;
    entry.texture = c.Call<uint32_t>(sym::D3DDevice_CreateTexture, side, side, 1u, 1u, 0u,
                                     kSlotTextureFormat, 0u, kPlainTexture);
    if (!entry.texture.get()) return 0;
  }
  entry.size_class = size_class;
  return 1;
}

XRT_GUEST_ROUTINE(sym::EnsureSlotTexture, EnsureSlotTexture);

}  // namespace orvane::module
