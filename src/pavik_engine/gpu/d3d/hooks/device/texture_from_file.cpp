/*
 * Builds a guest texture from an uncompressed 32-bit DDS image in guest memory. The hook has the
 * header checked and reduced to a small record, creates the texture, then fills it level by level
 * while one pointer walks through the file's tightly packed pixels. Requests it does not serve
 * leave through a single refusal path, which logs the reason and returns an error code. The pixels
 * are read in place, so the file must stay unchanged until the call ends.
 */
#include "src/pavik_engine/gpu/d3d/hooks/device/texture_from_file.h"

#include <algorithm>
#include <bit>

#include "src/pavik_engine/gpu/d3d/hooks/hook_arguments.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_creation.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_locks.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/texture_layout_queries.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/render/surfaces/texture_layout.h"
#include "xrt/kit/args.h"
#include "xrt/kit/graphics_records.h"

namespace pavik::gpu {

namespace {

// The header's words, from the magic on.
constexpr uint32_t kMagic = 0x20534444;  // "DDS "
constexpr uint32_t kHeaderBytes = 124;   // without the magic
constexpr uint32_t kFlagPitch = 0x8;
constexpr uint32_t kFlagLevelCount = 0x20000;
constexpr uint32_t kFlagDepth = 0x800000;
constexpr uint32_t kPixelsAlpha = 0x1;
constexpr uint32_t kPixelsCompressed = 0x4;
constexpr uint32_t kPixelsColour = 0x40;
constexpr uint32_t kCubeOrVolume = 0x200 | 0x200000;

constexpr uint32_t kLargestSide = 8192;
constexpr uint32_t kTexelBytes = 4;
constexpr uint32_t kFormat8888 = 6;
constexpr uint32_t kTextureType = 3;

uint32_t LittleWord(const uint8_t* p) {
  // Built from single bytes, so neither the host's byte order nor the alignment of the file
  // matters.
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The byte of a pixel that a whole-byte channel mask names, or -1.
int MaskedByte(uint32_t mask) {
  for (int k = 0; k < 4; ++k) {
    // 0x00FF0000 gives 2; a mask such as 0xF800 matches no whole byte and gives -1.
    if (mask == 0xFFu << (8 * k)) return k;
  }
  return -1;
}

struct TextureFile {
  uint32_t width = 0, height = 0, levels = 1;
  int red = 0, green = 0, blue = 0, alpha = -1;  // byte of each channel in a pixel; no alpha: -1
  // Points into the caller's file; the record owns no memory.
  const uint8_t* pixels = nullptr;
};

// A side never falls below 1: an 8 by 2 image has a level 2 of 2 by 1.
uint32_t LevelSide(uint32_t side, uint32_t level) { return std::max(side >> level, 1u); }

// Why the file can't be served, or null with `f` filled.
const char* ReadTextureFile(const uint8_t* file, uint32_t size, TextureFile& f) {
  // Has to come first: the header reads below rely on it, and so does the subtraction in the size
  // check near the end.
  if (size < kTextureFileHeaderSize) return "shorter than its header";
  if (LittleWord(file) != kMagic) return "not an image file";
  if (LittleWord(file + 4) != kHeaderBytes) return "another header size";
  const uint32_t flags = LittleWord(file + 8);
  f.height = LittleWord(file + 12);
  f.width = LittleWord(file + 16);
  const uint32_t pitch = LittleWord(file + 20);
  const uint32_t depth = LittleWord(file + 24);
  const uint32_t levels = LittleWord(file + 28);
  const uint32_t pixel_flags = LittleWord(file + 80);
  const uint32_t bits = LittleWord(file + 88);
  const uint32_t alpha_mask = LittleWord(file + 104);
  // The upper limit also keeps the row size in the pitch test from overflowing 32 bits.
  if (f.width == 0 || f.height == 0 || f.width > kLargestSide || f.height > kLargestSide) {
    return "a size no texture has";
  }
  // The depth counts only when its flag is set, and a depth of 1 is accepted as a flat image.
  if ((LittleWord(file + 112) & kCubeOrVolume) || ((flags & kFlagDepth) && depth > 1)) return "a cube or a volume";
  if ((pixel_flags & kPixelsCompressed) || !(pixel_flags & kPixelsColour) || bits != 32) {
    return "pixels other than 32-bit colour";
  }
  f.red = MaskedByte(LittleWord(file + 92));
  f.green = MaskedByte(LittleWord(file + 96));
  f.blue = MaskedByte(LittleWord(file + 100));
  const bool has_alpha = (pixel_flags & kPixelsAlpha) && alpha_mask != 0;
  f.alpha = has_alpha ? MaskedByte(alpha_mask) : -1;
  bool whole = !has_alpha || f.alpha >= 0;
  // One bit for each pixel byte in use. If red and green both name byte 2, fewer bits are set than
  // there are channels, and the count below rejects the file.
  unsigned used = has_alpha && f.alpha >= 0 ? 1u << f.alpha : 0;
  for (const int channel : {f.red, f.green, f.blue}) {
    whole = whole && channel >= 0;
    if (channel >= 0) used |= 1u << channel;
  }
  // Each channel a byte of its own.
  if (!whole || std::popcount(used) != (has_alpha ? 4 : 3)) return "channels other than whole bytes";
  if ((flags & kFlagPitch) && pitch != f.width * kTexelBytes) return "rows with padding";
  // A missing flag or a count of 0 means the top level alone.
  f.levels = (flags & kFlagLevelCount) && levels > 1 ? levels : 1;
  if (f.levels > FullMipLevelCount(f.width, f.height, 1, 0)) return "more levels than its size has";
  uint64_t bytes = 0;
  for (uint32_t level = 0; level < f.levels; ++level) {
    // Summed in 64 bits. A 4 by 4 image with three levels needs 64 + 16 + 4 = 84 bytes.
    bytes += uint64_t{LevelSide(f.width, level)} * LevelSide(f.height, level) * kTexelBytes;
  }
  if (bytes > size - kTextureFileHeaderSize) return "pixels past its end";
  f.pixels = file + kTextureFileHeaderSize;
  return nullptr;
}

// Writes one level of the file's pixels where the renderer reads the level
// from, between a lock and an unlock of it.
void FillLevel(uint32_t texture, uint32_t level, const TextureFile& f, const uint8_t* pixels) {
  LockTextureLevel({texture, 0, level, 0, false, 0, 0});
  FetchConstant fetch;
  // The layout comes from the texture's own six fetch words, so pixels land where that fetch
  // constant says the level lies.
  for (uint32_t i = 0; i < 6; ++i) fetch[i] = ReadGuestWord(texture + 28 + 4 * i);
  const TextureLevel layout = TextureLevelLayout(fetch, level);
  const uint32_t memory = (layout.page << 12) + layout.offset;
  const bool tiled = FetchTiled(fetch);
  const uint32_t width = LevelSide(f.width, level);
  const uint32_t height = LevelSide(f.height, level);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x, pixels += kTexelBytes) {
      // The layout's tail position is added to each pixel, so the level is written at its place
      // within the shared tail.
      const uint32_t column = layout.tailX + x, row = layout.tailY + y;
      const uint32_t offset =
          tiled ? TiledOffset2D(column, row, layout.pitch, 2) : (row * layout.pitch + column) * kTexelBytes;
      // A file without alpha becomes opaque: red 0x11, green 0x22 and blue 0x33 are written as
      // 0xFF112233.
      const uint32_t alpha = f.alpha >= 0 ? pixels[f.alpha] : 0xFF;
      WriteGuestWord(memory + offset,
                     alpha << 24 | uint32_t{pixels[f.red]} << 16 | uint32_t{pixels[f.green]} << 8 | pixels[f.blue]);
    }
  }
  UnlockGuestResource(texture, ReadGuestWord(texture + 48) & 0xFFFFF000u);
}

}  // namespace

void D3DXCreateTextureFromFileInMemoryEx_hook(PPCContext& ctx, uint8_t* base) {
  const auto arg = [&](unsigned position) { return Arg(xrt::kit::detail::ReadPosition(ctx, base, position)); };
  const uint32_t file = arg(1), size = arg(2), width = arg(3), height = arg(4), levels = arg(5);
  const uint32_t usage = arg(6), format = arg(7), colour_key = arg(11), source_information = arg(12);
  const uint32_t out = arg(14);
  const auto refuse = [&](uint32_t result, const char* why) {
    PAVIK_LOG_WARN("D3DX: texture from the file at {:#010x} ({} bytes, format {:#010x}) refused: {}", file, size,
                   format, why);
    // Tested here as well, because the first refusal is for an output address that cannot be
    // written.
    if (InGuestSpace(out, 4)) WriteGuestWord(out, 0);
    ctx.r3 = result;
  };

  if (!InGuestSpace(out, 4)) return refuse(kTextureFileInvalid, "nowhere to put the texture");
  if (!InGuestSpace(file, size)) return refuse(kTextureFileInvalid, "the file leaves the guest space");
  TextureFile f;
  if (const char* why = ReadTextureFile(GuestToHost(file), size, f)) return refuse(kTextureFileInvalid, why);
  // Only the low six bits name the texel format; the whole word is passed on to CreateTexture.
  if ((format & 0x3F) != kFormat8888) return refuse(kTextureFileInvalid, "a texture format other than 8:8:8:8");
  if ((width != xrt::kit::kTextureSizeFromFile && width != f.width) ||
      (height != xrt::kit::kTextureSizeFromFile && height != f.height)) {
    return refuse(kTextureFileInvalid, "a size other than the file's");
  }
  if (levels > f.levels) return refuse(kTextureFileInvalid, "more levels than the file holds");
  if (colour_key != 0) return refuse(kTextureFileInvalid, "a colour key");
  if (source_information != 0) return refuse(kTextureFileInvalid, "a source-information record");

  // 0 asks for all the levels in the file. A smaller count takes the first ones and leaves the
  // rest unread.
  const uint32_t count = levels == 0 ? f.levels : levels;
  const uint32_t texture = CreateTexture(f.width, f.height, 1, count, usage, format, kTextureType);
  if (texture == 0) return refuse(kTextureFileNoMemory, "no memory for the texture");
  const uint8_t* pixels = f.pixels;
  for (uint32_t level = 0; level < count; ++level) {
    FillLevel(texture, level, f, pixels);
    // Moves on by the size of the level in the file, which has no padding, whatever the layout in
    // the texture.
    pixels += size_t{LevelSide(f.width, level)} * LevelSide(f.height, level) * kTexelBytes;
  }
  // The game gets the address only after the requested levels are filled.
  WriteGuestWord(out, texture);
  ctx.r3 = kTextureFileDone;
}

}  // namespace pavik::gpu
