/*
 * Builds the guest's texture and surface objects and finds memory for what they describe. A
 * texture gets its header from FillTextureHeader, then physical memory for its base level and, if
 * needed, its mips, whose addresses are merged into the header. A surface gets its words computed
 * here and a run of EDRAM tiles, unless the caller's parameters already place it. Each failure
 * undoes the earlier steps and returns 0. ReleaseSurfaceEdram later reads the surface's own words
 * to learn what to give back, so those words must stay intact until then.
 */
#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_creation.h"

#include <cstring>
#include <optional>

#include "src/pavik_engine/gpu/d3d/hooks/device/guest_library.h"
#include "src/pavik_engine/gpu/d3d/hooks/hook_arguments.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/alignment.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/edram.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_objects.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/texture_layout_queries.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/guest/guest_records.h"
#include "src/pavik_engine/gpu/guest/kernel_calls.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"

namespace pavik::gpu {

namespace {

constexpr uint32_t kAlignments[16] = {4,    4,    4,    8,    16,   32,    64,    128,
                                      256,  512,  1024, 2048, 4096, 8192, 16384, 32768};
constexpr uint32_t kProtections[4] = {0x20000404, 0x204, 0x4, 0x404};
constexpr uint32_t kTextureAttributes = 0xAC800000;
constexpr uint32_t kWriteCombined = 0x10000000;

bool IsDepthFormat(uint32_t format) { return (format & 0x3F) == 0x16 || (format & 0x3F) == 0x17; }
bool IsWideFormat(uint32_t format) {
  const uint32_t f = format & 0x3F;
  return f == 0x15 || f == 0x20 || f == 0x25;
}

uint32_t HierarchicalDepthTaken() { return ReadLibraryWord(GuestLibrary().hierarchical_depth_taken); }
void SetHierarchicalDepthTaken(uint32_t value) {
  if (GuestLibrary().hierarchical_depth_taken != 0) {
    WriteGuestWord(GuestLibrary().hierarchical_depth_taken, value);
  }
}

void FreePhysical(uint32_t address) {
  if (address != 0) CallKernelExport("MmFreePhysicalMemory", {0, address});
}

// The address leaves the texture set before its block is freed, so the set does not keep an
// address that the heap may hand out again.
void DropTextureObject(void* block, uint32_t texture) {
  RemoveFromTextureSet(texture);
  records::Free(block);
}

}  // namespace

// Bits 24 to 27 of the attributes pick the alignment and bits 28 and 29 the protection. Texture
// attributes 0xAC800000 give index 12, 4,096 bytes, and index 2, protection 0x4; with
// kWriteCombined added the protection index becomes 3, 0x404. A size of 0 returns 0 without a log
// line, so callers must test for it where it is not a failure.
uint32_t AllocPhysical(uint32_t size, uint32_t attributes) {
  if (size == 0) return 0;
  uint32_t protection = kProtections[(attributes >> 28) & 3];
  // Only protection entry 0 carries this bit, so the other three are unaffected.
  if (ReadLibraryWord(GuestLibrary().large_page_off) != 0) protection &= ~0x20000000u;
  const uint32_t alignment = kAlignments[(attributes >> 24) & 0xF];
  const uint32_t address = CallKernelExport("MmAllocatePhysicalMemoryEx",
                                            {0, size, protection, 0, 0xFFFFFFFFu, alignment});
  if (address == 0) PAVIK_LOG_ERROR("D3D: {} bytes of physical memory not available", size);
  return address;
}

uint32_t CreateTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                       uint32_t usage, uint32_t format, uint32_t resource_type) {
  void* block = records::AllocRaw(kTextureObjectSize);
  if (block == nullptr) return 0;
  std::memset(block, 0, kTextureObjectSize);
  const uint32_t texture = HostToGuest(block);
  AddToTextureSet(texture);
  TextureHeaderRequest request;
  request.resource_type = resource_type;
  request.width = width;
  request.height = height;
  request.depth = depth;
  request.levels = levels;
  request.usage = usage;
  request.format = format;
  const GuestTextureSizes sizes = FillTextureHeader(texture, request);
  const uint32_t attributes = kTextureAttributes | ((usage & 4) ? 0 : kWriteCombined);
  const uint32_t base = AllocPhysical(sizes.base_size, attributes);
  if (base == 0) {
    DropTextureObject(block, texture);
    return 0;
  }
  uint32_t mip = 0;
  // A texture without mip memory is valid, and its mip address stays 0; asking AllocPhysical for 0
  // bytes would look like a failure.
  if (sizes.mip_size != 0) {
    mip = AllocPhysical(sizes.mip_size, attributes);
    if (mip == 0) {
      DropTextureObject(block, texture);
      FreePhysical(base);
      return 0;
    }
  }
  // The header keeps its own bits in the low 12 bits of both address words. The 4,096-byte
  // alignment leaves those bits of the addresses zero, so nothing is lost in the merge.
  WriteGuestWord(texture + 32, (ReadGuestWord(texture + 32) & 0xFFF) | (base & 0xFFFFF000u));
  WriteGuestWord(texture + 48, (ReadGuestWord(texture + 48) & 0xFFF) | (mip & 0xFFFFF000u));
  return texture;
}

uint32_t CreateSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t multisample,
                       uint32_t parameters) {
  void* block = records::AllocRaw(kSurfaceObjectSize);
  if (block == nullptr) return 0;
  std::memset(block, 0, 48);
  const uint32_t surface = HostToGuest(block);
  // These two words follow the 48 bytes of guest object and are copied in host byte order, not
  // written through WriteGuestWord.
  const uint32_t trailer[2] = {static_cast<uint32_t>(records::RecordKind::kSurface), surface};
  std::memcpy(static_cast<uint8_t*>(block) + 48, trailer, sizeof(trailer));
  records::Register(surface, records::RecordKind::kSurface);
  auto set = [&](uint32_t offset, uint32_t value) { WriteGuestWord(surface + offset, value); };
  set(0, 0x00000004);
  set(4, 1);
  set(20, 0xFFFF0000u);

  const bool depth = IsDepthFormat(format);
  uint32_t edram_base = 0, bias = 0, mode = 0;
  std::optional<uint32_t> hierarchical_base;
  // Four guest words place the surface: its EDRAM base, the hierarchical depth base (0xFFFFFFFF
  // for none), the bias and the mode. Without them a depth surface takes hierarchical base 0,
  // provided that area is not taken.
  if (parameters != 0) {
    edram_base = ReadGuestWord(parameters) & 0xFFF;
    const uint32_t hiz = ReadGuestWord(parameters + 4);
    if (hiz != 0xFFFFFFFFu) hierarchical_base = hiz;
    bias = ReadGuestWord(parameters + 8) & 0x3F;
    mode = ReadGuestWord(parameters + 12);
  } else if (depth && HierarchicalDepthTaken() == 0) {
    hierarchical_base = 0;
  }

  // With multisample 2 the pitch steps by 40 pixels because each pixel is two samples wide, which
  // again makes 80 samples. A width of 1,000 stays 1,000 there and becomes 1,040 otherwise.
  const uint32_t m = multisample;
  set(24, (Align(width, m == 2 ? 40 : 80) & 0x3FFF) | ((m & 3) << 16) |
              (Align(width, m == 2 ? 16 : 32) << 18));
  set(40, format);
  set(36, ((width - 1) << 18) | (((height - 1) & 0x7FFF) << 3));
  if (depth) {
    set(28, edram_base | ((FormatTargetCode(format) & 1) << 16));
    if (hierarchical_base) {
      // A mode of 0 leaves the choice to the format: 0 for 0x16 and 1 for 0x17. Other modes count
      // from 1.
      const uint32_t hiz_mode = mode != 0 ? mode - 1 : ((format & 0x3F) != 0x16 ? 1 : 0);
      set(32, (*hierarchical_base << 17) + 1 + 16 * (hiz_mode & 1));
    }
  } else {
    uint32_t code = FormatTargetCode(format);
    if (code == 0 && ((format >> 9) & 0x1FF) == 0x3F) code = 1;
    set(28, edram_base | (code << 16) | (bias << 20));
  }
  const uint32_t rows = Align(height * (m > 0 ? 2 : 1), 16);
  const uint32_t columns = Align(width * (m == 2 ? 2 : 1), 80);
  // A tile is 80 by 16 samples of 4 bytes, so the rounded sizes divide evenly. 1,280 by 720
  // without multisampling takes 720 tiles, or 1,440 in a wide format; with multisample 2 and
  // 4-byte samples it would take 2,880, more than EDRAM has, and the reservation fails.
  const uint32_t tiles = columns * rows * (IsWideFormat(format) ? 8 : 4) / kEdramTileBytes;
  set(44, tiles * kEdramTileBytes);
  set(0, ReadGuestWord(surface) | 0x00100000u);
  // A surface placed by its caller reserves nothing, and bit 31 of its first word stays clear.
  if (parameters != 0) return surface;

  const std::optional<uint32_t> first = ReserveEdramRange(tiles);
  if (!first) {
    records::Unregister(surface);
    records::Free(block);
    return 0;
  }
  set(0, ReadGuestWord(surface) | 0x80000000u);
  set(28, (ReadGuestWord(surface + 28) & ~0xFFFu) | *first);
  // The area is marked only after the tiles are reserved, so a surface that fails leaves it
  // unclaimed.
  if (depth && HierarchicalDepthTaken() == 0) {
    SetHierarchicalDepthTaken(1);
    set(32, ReadGuestWord(surface + 32) & 0x1FFFF);
  }
  return surface;
}

void ReleaseSurfaceEdram(uint32_t surface) {
  const uint32_t common = ReadGuestWord(surface);
  // Bit 31 marks tiles that CreateSurface reserved itself. Word 44 holds their size in bytes, so
  // dividing it gives back the same count: 3,686,400 bytes are 720 tiles.
  if (common & 0x80000000u) {
    ReleaseEdramRange(ReadGuestWord(surface + 28) & 0xFFF,
                      ReadGuestWord(surface + 44) / kEdramTileBytes);
  }
  if (ReadGuestWord(surface + 32) & 1) SetHierarchicalDepthTaken(0);
}

// No device is passed: r3 is already the width. r9 is not read, and the resource type comes from
// r10.
void D3DDevice_CreateTexture_hook(PPCContext& ctx, uint8_t*) {
  ctx.r3 = CreateTexture(Arg(ctx.r3), Arg(ctx.r4), Arg(ctx.r5), Arg(ctx.r6), Arg(ctx.r7),
                         Arg(ctx.r8), Arg(ctx.r10));
}

// r7 is the guest address of the placement parameters, or 0 to have EDRAM reserved.
void D3DDevice_CreateSurface_hook(PPCContext& ctx, uint8_t*) {
  ctx.r3 = CreateSurface(Arg(ctx.r3), Arg(ctx.r4), Arg(ctx.r5), Arg(ctx.r6), Arg(ctx.r7));
}

}  // namespace pavik::gpu
