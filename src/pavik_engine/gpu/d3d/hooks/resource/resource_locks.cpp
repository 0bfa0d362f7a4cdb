/*
 * Carries out the game's lock, unlock and describe calls on textures, surfaces and volumes,
 * working on the guest objects in place. The lock hooks sort their registers into a LockRequest,
 * directly or through LockParentLevel, and LockTextureLevel does the rest; the unlock hooks end in
 * UnlockGuestResource. Both sides share words of the texture object: the lock count in bits 8-11
 * of the first word, and the written ranges of base and mip memory at +20 and +24. The description
 * hooks only read the objects and fill a record for the game.
 */
#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_locks.h"

#include <algorithm>

#include "src/pavik_engine/gpu/d3d/hooks/device/fences.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/guest_library.h"
#include "src/pavik_engine/gpu/d3d/hooks/hook_arguments.h"
#include "src/pavik_engine/gpu/d3d/hooks/renderer_link.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/guest_word_atomics.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/texture_layout_queries.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"

namespace pavik::gpu {

namespace {

// Start 0xFFFF in the high half and end 0 in the low half, so that the min and max of the first
// widening take over the new range whole.
constexpr uint32_t kEmptyRange = 0xFFFF0000u;
constexpr uint32_t kLockCountUnit = 0x100;
constexpr uint32_t kLockCountMask = 0xF00;
constexpr uint32_t kFlagReadOnly = 0x1;
constexpr uint32_t kFlagCachedView = 0x10;
constexpr uint32_t kFlagReadFence = 0x1000;
constexpr uint32_t kCommonTracksWrites = 0x00200000;

uint32_t Region(uint32_t region, uint32_t index) {
  return region != 0 ? ReadGuestWord(region + 4 * index) : 0;
}
bool FourTexelHighBlocks(uint32_t format) {
  switch (format) {
    case 18: case 19: case 20: case 49: case 51: case 52: case 53: case 58: case 59: case 60: case 61:
      return true;
    default:
      return false;
  }
}

// A range word counts in units of 128 bytes, with the start in the high half and the exclusive end
// in the low half. Offset 300 and size 200 give 300 / 128 = 2 and 627 / 128 = 4, so an empty range
// becomes 0x00020004.
void WidenWrittenRange(uint32_t range_word, uint32_t offset, uint32_t size) {
  const uint32_t first = offset / 128;
  const uint32_t end = (offset + size + 127) / 128;
  UpdateGuestWord(range_word, [&](uint32_t old) {
    const uint32_t start = std::min(old >> 16, first);
    const uint32_t stop = std::max(old & 0xFFFF, end);
    return ((start & 0xFFFF) << 16) | (stop & 0xFFFF);
  });
}

void EmptyRange(uint32_t range_word) {
  if (ReadGuestWord(range_word) != kEmptyRange) WriteGuestWord(range_word, kEmptyRange);
}

// The object names its texture at +24; the word at +28 holds the level in its top four bits and
// the face in bits 22-27. Volumes leave the face out, as their slices are reached through the box.
void LockParentLevel(uint32_t object, uint32_t region, bool box, uint32_t flags, uint32_t output,
                     bool with_face) {
  if (object == 0) return;
  const uint32_t info = ReadGuestWord(object + 28);
  LockRequest request;
  request.texture = ReadGuestWord(object + 24);
  request.level = info >> 28;
  request.face = with_face ? (info >> 22) & 0x3F : 0;
  request.region = region;
  request.box = box;
  request.flags = flags;
  request.output = output;
  LockTextureLevel(request);
}

}  // namespace

void LockTextureLevel(const LockRequest& r) {
  const uint32_t t = r.texture;
  if (t == 0) return;
  const LevelPlacement p = PlaceTextureLevel(t, r.face, r.level);
  // The flags choose which of two fence words to wait for; +8 is the one destruction also waits
  // for. A fence of 0 means there is nothing to wait for.
  const uint32_t fence =
      ReadGuestWord(t + ((r.flags & (kFlagCachedView | kFlagReadFence)) ? 12 : 8));
  if (fence != 0) D3DDevice_BlockOnFenceInternal(GuestDeviceAddress(), fence);

  const uint32_t common = ReadGuestWord(t);
  if (((r.flags & kFlagCachedView) || (common & kCommonTracksWrites)) &&
      !(r.flags & kFlagReadOnly)) {
    const uint32_t mip = ReadGuestWord(t + 48) & 0xFFFFF000u;
    // Levels packed into the base memory count towards the base range even when their number is
    // above 0, so the test compares the memory the placement chose.
    const bool in_mip_memory = r.level > 0 && mip != 0 && p.memory == mip;
    // The tail offset is taken off again because lock_size spans the whole tail: the range then
    // starts where the tail does and covers every level in it.
    const uint32_t offset = (p.address - p.tail_offset) - (p.memory & ~127u);
    WidenWrittenRange(t + (in_mip_memory ? 24 : 20), offset, p.lock_size);
  }
  uint32_t address = p.address;
  if (r.flags & kFlagCachedView) {
    // Moves the address into the 0xC0000000 view, after the range was worked out from the unmoved
    // one. Addresses from 0xE0000000 up get one more page: 0xE0001000 becomes 0xC0002000.
    address = 0xC0000000u + (address & 0x1FFFFFFF) + (address >= 0xE0000000u ? 0x1000 : 0);
  }
  // Only bits 8-11 change, so a carry out of the count can't reach the flags above it.
  UpdateGuestWord(t, [](uint32_t old) {
    return (old & ~kLockCountMask) | ((old + kLockCountUnit) & kLockCountMask);
  });
  const uint32_t format = ReadGuestWord(t + 32) & 0x3F;
  const uint32_t bpp = FormatBitsPerTexel(format);
  address += Region(r.region, 0) * bpp / 8 + Region(r.region, 1) * p.row_pitch;
  if (r.box) address += Region(r.region, 4) * p.slice_pitch;
  // Without an output the lock still counts and its range stays widened; just the answer is
  // dropped.
  if (r.output == 0) return;
  // The placement's row pitch is for one texel row, while the game steps by rows of blocks: 128
  // bytes become 512 for blocks four texels high.
  WriteGuestWord(r.output, p.row_pitch * (FourTexelHighBlocks(format) ? 4 : 1));
  if (r.box) {
    WriteGuestWord(r.output + 4, p.slice_pitch);
    WriteGuestWord(r.output + 8, address);
  } else {
    WriteGuestWord(r.output + 4, address);
  }
}

void UnlockGuestResource(uint32_t resource, uint32_t mip) {
  if (resource == 0) return;
  const uint32_t old = UpdateGuestWord(resource, [](uint32_t common) {
    return (common & ~kLockCountMask) | ((common - kLockCountUnit) & kLockCountMask);
  });
  // The test uses the value from before the update, so only the unlock that took the count from 1
  // to 0 empties the ranges.
  if ((old & kLockCountMask) == kLockCountUnit) {
    EmptyRange(resource + 20);
    if (mip != 0) EmptyRange(resource + 24);
  }
  if (HookRendererLink* link = ActiveHookRendererLink()) link->QueueTextureInvalidation(resource);
}

void D3DTexture_LockRect_hook(PPCContext& ctx, uint8_t*) {
  LockTextureLevel({Arg(ctx.r3), 0, Arg(ctx.r4), Arg(ctx.r6), false, Arg(ctx.r7), Arg(ctx.r5)});
}

void D3DCubeTexture_LockRect_hook(PPCContext& ctx, uint8_t*) {
  LockTextureLevel({Arg(ctx.r3), Arg(ctx.r5), Arg(ctx.r6), Arg(ctx.r8), false, Arg(ctx.r9),
                    Arg(ctx.r7)});
}

void D3DVolumeTexture_LockBox_hook(PPCContext& ctx, uint8_t*) {
  LockTextureLevel({Arg(ctx.r3), 0, Arg(ctx.r4), Arg(ctx.r6), true, Arg(ctx.r7), Arg(ctx.r5)});
}

void D3DSurface_LockRect_hook(PPCContext& ctx, uint8_t*) {
  LockParentLevel(Arg(ctx.r3), Arg(ctx.r5), false, Arg(ctx.r6), Arg(ctx.r4), true);
}

void D3DVolume_LockBox_hook(PPCContext& ctx, uint8_t*) {
  LockParentLevel(Arg(ctx.r3), Arg(ctx.r5), true, Arg(ctx.r6), Arg(ctx.r4), false);
}

void D3DTexture_UnlockRect_hook(PPCContext& ctx, uint8_t*) {
  const uint32_t texture = Arg(ctx.r3);
  if (texture == 0) return;
  UnlockGuestResource(texture, ReadGuestWord(texture + 48) & 0xFFFFF000u);
}

void D3DSurface_UnlockRect_hook(PPCContext& ctx, uint8_t*) {
  const uint32_t surface = Arg(ctx.r3);
  if (surface == 0) return;
  const uint32_t parent = ReadGuestWord(surface + 24);
  if (parent == 0) return;
  UnlockGuestResource(parent, ReadGuestWord(parent + 48) & 0xFFFFF000u);
}

void D3DSurface_GetDesc_hook(PPCContext& ctx, uint8_t*) {
  const uint32_t surface = Arg(ctx.r3);
  const uint32_t record = Arg(ctx.r4);
  if (surface == 0 || record == 0) return;
  // Format, type 4, two zeros, multisample code, a zero, width and height. A surface with a parent
  // takes format and size from the texture's level, any other from its own words.
  uint32_t desc[8] = {0, 4, 0, 0, 0, 0, 0, 0};
  const uint32_t common = ReadGuestWord(surface);
  const uint32_t parent = ReadGuestWord(surface + 24);
  if ((common & 0x40000000u) && parent != 0) {
    const LevelPlacement p = PlaceTextureLevel(parent, 0, ReadGuestWord(surface + 28) >> 28);
    desc[0] = RebuildFormatWord(parent + 28);
    desc[6] = p.width;
    desc[7] = p.height;
  } else {
    // Width - 1 sits from bit 18 up and height - 1 in bits 3-17, so 1279 and 719 there describe
    // 1280 x 720.
    const uint32_t size = ReadGuestWord(surface + 36);
    desc[0] = ReadGuestWord(surface + 40);
    desc[4] = (ReadGuestWord(surface + 24) >> 16) & 3;
    desc[6] = (size >> 18) + 1;
    desc[7] = ((size >> 3) & 0x7FFF) + 1;
  }
  for (uint32_t i = 0; i < 8; ++i) WriteGuestWord(record + 4 * i, desc[i]);
}

void D3DVolume_GetDesc_hook(PPCContext& ctx, uint8_t*) {
  const uint32_t volume = Arg(ctx.r3);
  const uint32_t record = Arg(ctx.r4);
  if (volume == 0 || record == 0) return;
  const uint32_t parent = ReadGuestWord(volume + 24);
  if (parent == 0) return;
  const LevelPlacement p = PlaceTextureLevel(parent, 0, ReadGuestWord(volume + 28) >> 28);
  const uint32_t desc[7] = {RebuildFormatWord(parent + 28), 16, 0, 0, p.width, p.height, p.depth};
  for (uint32_t i = 0; i < 7; ++i) WriteGuestWord(record + 4 * i, desc[i]);
}

}  // namespace pavik::gpu
