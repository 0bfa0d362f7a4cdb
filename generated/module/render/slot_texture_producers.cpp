// The producers of the slot textures: they leave a block of pixels for a
// slot, or ask for its texture's release, under the render lock, and the
// render pass of the next frame carries it out.

#include <cstring>

#include "generated/module/render/slot_textures.h"
#include "generated/module/memory/physical_blocks.h"

namespace orvane::module {
namespace {

bool HasSlot(const GuestContext& c, uint32_t slot) {
  return slot < kSlotTextureCount && Word(c, sym::ModuleDeviceWord) != 0;
}

}  // namespace

uint32_t QueueSlotTexture(GuestContext& c, uint32_t slot, uint32_t pixels, uint32_t size_class) {
  if (!HasSlot(c, slot)) return 0;
  const uint32_t size = SlotBlockSize(size_class);
  RenderLockScope lock(c);
  SlotTextureEntry& entry = SlotEntry(c, slot);
  // A block made for another class is of the wrong size.
  if (entry.pending_block.get() && entry.requested_class.get() != size_class) {
    PhysicalFree(c, entry.pending_block.get());
    entry.pending_block = 0;
  }
  if (!entry.pending_block.get()) {
    entry.pending_block = PhysicalAllocAligned(c, size, kPhysicalAlignment);
  }
  if (!entry.pending_block.get()) return 0;
  entry.requested_class = size_class;
  entry.release_request = 0;
  std::memcpy(HostOf(entry.pending_block.get()), HostOf(pixels), size);
  return 1;
}

void ReleaseSlotTexture(GuestContext& c, uint32_t slot) {
  if (!HasSlot(c, slot)) return;
  RenderLockScope lock(c);
  SlotTextureEntry& entry = SlotEntry(c, slot);
  if (entry.pending_block.get()) {
    PhysicalFree(c, entry.pending_block.get());
    entry.pending_block = 0;
  }
  if (entry.texture.get()) entry.release_request = 1;
}

XRT_GUEST_ROUTINE(sym::QueueSlotTexture, QueueSlotTexture);
XRT_GUEST_ROUTINE(sym::ReleaseSlotTexture, ReleaseSlotTexture);

}  // namespace orvane::module
