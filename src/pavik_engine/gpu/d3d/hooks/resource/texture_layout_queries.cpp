/*
 * Works out how textures lie in guest memory: the sizes to allocate, the header words that record
 * the choice, and the address, pitches and extent of a single level. ComputeTextureSizes lays out
 * a texture from its parameters, and FillTextureHeader stores the outcome in the object's fetch
 * constant at +28. PlaceTextureLevel later reads that constant and walks the same layout to find
 * one level, so the rounding rules of the two must stay in step or locks would point outside the
 * allocation. The hooks at the end expose the same arithmetic to the game.
 */
#include "src/pavik_engine/gpu/d3d/hooks/resource/texture_layout_queries.h"

#include <algorithm>
#include <bit>

#include "src/pavik_engine/gpu/d3d/hooks/device/guest_library.h"
#include "src/pavik_engine/gpu/d3d/hooks/hook_arguments.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/alignment.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/render/surfaces/texture_layout.h"

namespace pavik::gpu {

namespace {

constexpr uint32_t kPage = 4096;

// The number of bits of x - 1: 0 for 1, 32 for 0.
uint32_t Log2Ceil(uint32_t x) { return 32 - static_cast<uint32_t>(std::countl_zero(x - 1)); }
// Gives 0 for 0 as well as for 1, so a level count built on it is at least 1.
uint32_t Log2Floor(uint32_t x) { return x == 0 ? 0 : 31 - static_cast<uint32_t>(std::countl_zero(x)); }
// The test keeps the shift within 32 bits; a log of 32, which Log2Ceil gives for 0, turns back
// into 0.
uint32_t Pow2(uint32_t log2) { return log2 >= 32 ? 0 : 1u << log2; }

// Pitch alignment in blocks.
uint32_t PitchAlignment(uint32_t bpp, BlockSize block, bool tiled) {
  // Linear rows are padded to 256 bytes: a 4-byte texel gives 256 / 4 = 64. Blocks of under 8 bits
  // would divide by zero, and blocks of 9 bytes or more would fall below the minimum of 32, so
  // both take 32 like tiled textures.
  const uint32_t bits = bpp * block.width * block.height;
  if (tiled || bits < 8 || bits > 71) return 32;
  return 256 / (bits / 8);
}
// Height alignment in texel rows.
uint32_t HeightAlignment(BlockSize block, uint32_t dimension) {
  // Every dimension but 1D pads to 32 rows of blocks, tiled or not.
  return dimension != 0 ? block.height * 32 : block.height;
}

// The shift that turns a tail's y into rows of blocks. The block table
// keeps the log2 of the block height beside the sizes of formats 49 to 61
// only; every other format shifts by 0, so the 4 x 4 blocks of formats 18
// to 20 give their y in texel rows, while their x is divided by the block
// width like every format's.
uint32_t TailRowShift(uint32_t format) {
  return format >= 49 && format <= 61 ? Log2Floor(GetGuestFormatBlockSize(format).height) : 0;
}

void WriteOut(uint32_t pointer, uint32_t value) {
  if (pointer != 0) WriteGuestWord(pointer, value);
}
// Arguments are numbered from 1 and the first eight travel in r3 to r10, so n starts at 9. Each
// has an 8-byte slot, and the offset picks the slot's low word in the guest's big-endian order:
// argument 9 is at +0x54, argument 10 at +0x5C.
uint32_t StackArgument(const PPCContext& ctx, uint32_t n) {
  return ReadGuestWord(Arg(ctx.r1) + 0x54 + 8 * (n - 9));
}

// What level placement reads of a fetch constant.
struct FetchShape {
  uint32_t words[6];
  uint32_t dimension, border, width, height, depth, stack_depth;
  bool tiled, packed, stacked;
  uint32_t format, bpp;
  BlockSize block;
  // palign counts blocks but halign counts texel rows, so only palign is multiplied by the block
  // width before use.
  uint32_t palign, halign;
};

FetchShape ShapeOf(uint32_t fetch_constant) {
  FetchShape s{};
  for (uint32_t i = 0; i < 6; ++i) s.words[i] = ReadGuestWord(fetch_constant + 4 * i);
  s.dimension = (s.words[5] >> 9) & 3;
  s.border = s.words[3] >> 31;
  // Asked without the stack depth, so depth is 1 for arrays and cubes; their slice count is kept
  // apart in stack_depth.
  const TextureDimensions sizes = FetchConstantDimensions(fetch_constant, false);
  s.width = sizes.width;
  s.height = sizes.height;
  s.depth = sizes.depth;
  s.stack_depth = (s.words[2] >> 26) + 1;
  s.tiled = (s.words[0] >> 31) != 0;
  s.packed = ((s.words[5] >> 11) & 1) != 0;
  s.stacked = ((s.words[1] >> 10) & 1) != 0;
  s.format = s.words[1] & 0x3F;
  s.bpp = FormatBitsPerTexel(s.format);
  s.block = GetGuestFormatBlockSize(s.format);
  s.palign = PitchAlignment(s.bpp, s.block, s.tiled);
  s.halign = HeightAlignment(s.block, s.dimension);
  return s;
}

}  // namespace

// The table has two bytes for each format, the second being the bits per texel. Without a table
// the answer is 0, which callers that divide must check.
uint32_t FormatBitsPerTexel(uint32_t format) {
  const uint32_t table = GuestLibrary().format_table;
  return table != 0 ? *GuestToHost(table + 2 * (format & 0x3F) + 1) : 0;
}

uint32_t FormatTargetCode(uint32_t format) {
  const uint32_t table = GuestLibrary().format_table;
  if (table == 0) return 0;
  // Format 0x36 borrows the entry of format 7.
  const uint32_t index = (format & 0x3F) == 0x36 ? 7 : format & 0x3F;
  return *GuestToHost(table + 2 * index) & 0x0F;
}

// Counts levels down to 1 on the largest side without its border: 256 x 64 gives 8 + 1 = 9. Depth
// is compared signed, so a depth of 1 with a border counts as 1 instead of wrapping; width and
// height must be at least twice the border.
uint32_t FullMipLevelCount(uint32_t width, uint32_t height, uint32_t depth, uint32_t border) {
  const int32_t depth_term = static_cast<int32_t>(depth - 2 * border);
  const uint32_t z = depth_term >= 2 ? static_cast<uint32_t>(depth_term) : 1;
  return Log2Floor(std::max({width - 2 * border, height - 2 * border, z})) + 1;
}

// Sizes base and mip memory separately. A tiled, packed 128 x 128 texture at 32 bits per texel
// with a full chain has a base of 128 * 512 = 65536 bytes. Its mips take 16384 for level 1, 4096
// for level 2 and 4096 for level 3, which also holds the rest as the tail: 24576 bytes and 8
// levels.
GuestTextureSizes ComputeTextureSizes(const TextureSizeQuery& q) {
  const uint32_t bpp = FormatBitsPerTexel(q.format);
  const BlockSize block = GetGuestFormatBlockSize(q.format);
  const uint32_t b = q.border;
  const bool is3d = q.dimension == 2;
  // False for cubes and real arrays only. A volume counts as single here because its depth is part
  // of the level's size, while cube faces and array slices multiply it.
  const bool single_slice = q.dimension != 3 && !(q.dimension == 1 && q.depth > 1);
  const uint32_t u = single_slice ? q.depth : 1;
  uint32_t lh = b + Log2Ceil(q.height - 2 * b);
  uint32_t lw = b + Log2Ceil(q.width - 2 * b);
  const uint32_t ld = is3d ? b + Log2Ceil(u - 2 * b) : 0;
  const uint32_t palign = PitchAlignment(bpp, block, q.tiled);
  const uint32_t halign = HeightAlignment(block, q.dimension);
  auto row_bytes_of = [&](uint32_t width) { return bpp * Align(width, block.width * palign) / 8; };

  // A packed texture with a side of 16 or less starts in the tail, so its base memory is sized
  // from the sides rounded up to powers of two.
  const bool packed_at_base = q.packed_mips && (Pow2(lw) <= 16 || Pow2(lh) <= 16);
  uint32_t width = q.width, height = q.height, depth = u;
  if (packed_at_base) {
    width = Pow2(lw);
    height = Pow2(lh);
    depth = Pow2(ld);
  } else if (q.pitch_bytes != 0 && bpp != 0) {
    width = q.pitch_bytes * 8 / bpp;
  }
  GuestTextureSizes sizes;
  sizes.pitch_texels = Align(width, block.width * palign);
  // A pitch given by the caller is used as it is. Otherwise the padded width decides: 70 texels,
  // tiled, at 32 bits become 96 and 384 bytes.
  const uint32_t row_bytes = q.pitch_bytes != 0 ? q.pitch_bytes : bpp * sizes.pitch_texels / 8;
  const uint32_t rows = Align(height, halign);

  uint32_t base_level;
  if (is3d) {
    base_level = Align(rows * Align(depth, 4) * row_bytes, kPage);
  } else if (q.tiled || !single_slice) {
    base_level = Align(rows * row_bytes, kPage) * depth;
  } else if (q.dimension == 1 && !q.packed_mips && b == 0 && q.levels == 1) {
    // A plain linear texture with one level is padded to whole blocks only, neither to 32 rows nor
    // to a page. PlaceTextureLevel makes the same exception for the rows.
    sizes.base_size = row_bytes * Align(q.height, block.height);
    sizes.level_count = 1;
    return sizes;
  } else {
    base_level = rows * depth * row_bytes;
  }
  const uint32_t slices = single_slice ? 1 : q.depth;
  if (q.levels == 1) {
    sizes.base_size = base_level * slices;
    sizes.level_count = 1;
    return sizes;
  }
  uint32_t levels = q.levels;
  if (levels == 0) {
    levels = Log2Floor(std::max({u - 2 * b, q.height - 2 * b, q.width - 2 * b})) + 1;
  }
  uint32_t mips = 0;
  uint32_t level_depth = u;
  for (uint32_t level = 1; level < levels; ++level) {
    // lw and lh still describe the level before this one. If that was already 16 or less on a side
    // it is the tail, which has room for the remaining levels, so nothing more is added.
    if (q.packed_mips && (lw < 5 || lh < 5)) break;
    lw = lw > 0 ? lw - 1 : 0;
    lh = lh > 0 ? lh - 1 : 0;
    level_depth = std::max(level_depth / 2, 1u);
    const uint32_t level_rows = Align(Pow2(lh), halign);
    if (is3d) {
      mips += Align(level_rows * row_bytes_of(Pow2(lw)) * Align(level_depth, 4), kPage);
    } else {
      mips += Align(level_rows * row_bytes_of(Pow2(lw)), kPage) * level_depth;
    }
  }
  sizes.base_size = base_level * slices;
  // Array mips are laid out for a slice count rounded up to 4, as the walk in PlaceTextureLevel
  // expects; the base size uses the exact count.
  if (q.dimension == 1 && q.depth > 1) {
    mips *= Align(q.depth, 4);
  } else if (q.dimension == 3) {
    mips *= q.depth;
  }
  sizes.mip_size = mips;
  sizes.level_count = levels;
  return sizes;
}

GuestTextureSizes FillTextureHeader(uint32_t texture, const TextureHeaderRequest& r) {
  uint32_t dimension = 1;
  switch (r.resource_type) {
    case 17: dimension = 2; break;
    case 20: dimension = 0; break;
    case 18: dimension = 3; break;
    default: dimension = 1; break;
  }
  const uint32_t b = r.border;
  uint32_t levels = r.levels;
  // Resolved here because both the packing choice and the header need the real number of levels.
  if (levels == 0) {
    levels = FullMipLevelCount(r.width, r.height, dimension == 2 ? r.depth : 1, b);
  }
  // Mode 2 packs only when there are mips, any other nonzero mode packs regardless, and 1D
  // textures are not packed.
  bool packed = r.packed_mips_mode == 2 ? levels > 1 : r.packed_mips_mode != 0;
  if (dimension == 0) packed = false;
  const bool tiled = ((r.format >> 8) & 1) != 0;
  TextureSizeQuery query;
  query.width = r.width;
  query.height = r.height;
  query.depth = r.depth;
  query.levels = levels;
  query.format = r.format & 0x3F;
  query.dimension = dimension;
  query.tiled = tiled;
  query.packed_mips = packed;
  query.border = b;
  query.pitch_bytes = r.pitch_bytes;
  const GuestTextureSizes sizes = ComputeTextureSizes(query);

  // The words are read, masked and written back, so fields outside the masks survive, including
  // page addresses already stored at +32 and +48.
  auto word = [&](uint32_t offset) { return ReadGuestWord(texture + offset); };
  auto set = [&](uint32_t offset, uint32_t value) { WriteGuestWord(texture + offset, value); };
  set(28, (word(28) & 0x003FFC00u) | 2 | (((r.format >> 9) & 0xFF) << 2) |
              (((sizes.pitch_texels / 32) & 0x1FF) << 22) | (tiled ? 0x80000000u : 0));
  set(32, (word(32) & ~0x4FFu) | (r.format & 0xFF) | (r.resource_type == 19 ? 0x400u : 0));
  // Sizes are stored without border and less one, and FetchConstantDimensions adds both back: 256
  // with a border of 1 is stored as 253 and read as 253 + 3.
  const uint32_t w = r.width - 2 * b - 1;
  const uint32_t h = r.height - 2 * b - 1;
  switch (dimension) {
    case 0: set(36, (word(36) & 0xFF000000u) | (w & 0xFFFFFF)); break;
    case 2: set(36, (w & 0x7FF) | ((h & 0x7FF) << 11) | (((r.depth - 2 * b - 1) & 0x3FF) << 22)); break;
    default: set(36, (w & 0x1FFF) | ((h & 0x1FFF) << 13) | (((r.depth - 1) & 0x3F) << 26)); break;
  }
  set(40, (word(40) & 0x7FF80000u) | ((r.format >> 17) & 0x1FFF) |
              ((r.exponent_adjust & 0x3F) << 13) | (b != 0 ? 0x80000000u : 0));
  set(44, (word(44) & ~0x3C0u) | (((levels - 1) & 0xF) << 6));
  set(48, (word(48) & ~0xE00u) | (dimension << 9) | (packed ? 0x800u : 0));
  set(20, 0xFFFF0000u);
  set(24, 0xFFFF0000u);
  set(0, 0x00100003u | ((r.usage & 4) ? 0x00200000u : 0) | ((r.usage & 0x200) ? 0x00400000u : 0));
  set(4, 1);
  set(8, 0);
  // By now the object has one reference, no write fence, no locks and two empty written ranges,
  // the state the lock and release code starts from.
  return sizes;
}

// `level` counts from the first level in the tail, and the sizes are that first level's, rounded
// to powers of two. Levels 0 to 2 are spread at 16, 8 and 4 along the shorter side, later ones
// along the longer side. Equal sides count as taller, so a 16 x 16 tail has level 1 at x = 8 and
// level 3 at y = 16 >> 1 = 8.
TailOffset MipTailOffset(uint32_t level, uint32_t width, uint32_t height, uint32_t depth,
                         uint32_t row_pitch, uint32_t slice_pitch, uint32_t format) {
  const bool width_larger = Log2Ceil(width) > Log2Ceil(height);
  uint32_t x = 0, y = 0;
  int32_t z = 0;
  if (level <= 2) {
    (width_larger ? y : x) = 16 >> level;
  } else {
    const uint32_t larger = Pow2(Log2Ceil(width_larger ? width : height));
    const uint32_t k = level - 2 >= 32 ? 0 : larger >> (level - 2);
    (width_larger ? x : y) = k;
    if (k <= 3) {
      const int32_t difference = static_cast<int32_t>(Log2Ceil(depth) - level);
      z = difference == 0 ? 4 : 4 * difference;
    }
  }
  const BlockSize block = GetGuestFormatBlockSize(format);
  TailOffset offset;
  offset.x = x / block.width;
  offset.y = y >> TailRowShift(format);
  offset.z = static_cast<uint32_t>(z);
  // Uses y in texel rows because row_pitch is for one texel row. At 4 bits per texel with 4 x 4
  // blocks, x = 16 adds 4 * 4 * 16 / 8 = 32 bytes, four blocks.
  offset.bytes = slice_pitch * offset.z + row_pitch * y +
                 FormatBitsPerTexel(format) * block.width * x / 8;
  return offset;
}

// Finds one level of one face. Level 0 outside a tail is read straight from the header; any other
// level is reached by adding up the levels stored before it. The reported width, height and depth
// are the level's true sizes, while pitches and rows describe the padded memory: a width of 100 at
// level 3 is reported as 12 but laid out from 128 >> 3 = 16.
LevelPlacement PlaceTextureLevel(uint32_t texture, uint32_t face, uint32_t level) {
  const FetchShape s = ShapeOf(texture + 28);
  const uint32_t b = s.border;
  const bool is3d = s.dimension == 2;
  uint32_t lw = b + Log2Ceil(s.width - 2 * b);
  uint32_t lh = b + Log2Ceil(s.height - 2 * b);
  uint32_t ld = is3d ? b + Log2Ceil(s.depth - 2 * b) : 0;
  const bool packed_at_base = s.packed && (Pow2(lw) <= 16 || Pow2(lh) <= 16);
  const uint32_t base = s.words[1] & 0xFFFFF000u;
  const uint32_t mip = s.words[5] & 0xFFFFF000u;
  LevelPlacement p;
  p.memory = level == 0 || packed_at_base ? base : mip;
  p.width = s.width;
  p.height = s.height;
  p.depth = s.depth;
  auto row_bytes_of = [&](uint32_t width) { return s.bpp * Align(width, s.block.width * s.palign) / 8; };
  uint32_t rows = 0, row_bytes = 0, slices = 1, offsets = 0;
  if (level == 0 && !packed_at_base) {
    const bool levels_one = ((s.words[4] >> 6) & 0xF) == 0;
    // Must match the exception in ComputeTextureSizes, which allocates no padding rows for this
    // case.
    rows = s.dimension == 1 && !s.tiled && !s.stacked && b == 0 && levels_one
               ? Align(s.height, s.block.height)
               : Align(s.height, s.halign);
    // The pitch comes from the header in units of 32 texels, so a pitch chosen at creation is
    // honoured: 8 at 32 bits per texel is 1024 bytes. The 1D case works it out from the width
    // instead.
    row_bytes = s.dimension == 0 ? row_bytes_of(s.width)
                                 : ((s.words[0] >> 22) & 0x1FF) * 32 * s.bpp / 8;
    slices = is3d ? Align(s.depth, 4) : 1;
  } else {
    auto level_size = [&](uint32_t size) {
      // The border is taken off before halving and put back after, so it keeps its width at each
      // level. The shift is capped at 31 to stay defined.
      return std::max((size - 2 * b) >> std::min(level, 31u), 1u) + 2 * b;
    };
    p.width = level_size(s.width);
    p.height = level_size(s.height);
    p.depth = level_size(s.depth);
    // Base memory begins with level 0 and mip memory with level 1, so the number of levels to step
    // over differs by one.
    uint32_t n = packed_at_base ? level : level - 1;
    const uint32_t faces = s.dimension == 3 ? s.stack_depth : s.stacked ? Align(s.stack_depth, 4) : 1;
    if (packed_at_base) {
      // Cancels the halving at the top of the first pass, which has to see the base level at full
      // size here.
      ++lw;
      ++lh;
      ++ld;
    }
    // Each pass halves the sides and either stops or adds the level for all its faces. For level 4
    // of the packed 128 x 128 example it adds 16384 and 4096, then meets the 16 x 16 tail with n =
    // 1, whose offset is 8 texels or 32 bytes: 20512 in all.
    for (;;) {
      lw = lw > 0 ? lw - 1 : 0;
      lh = lh > 0 ? lh - 1 : 0;
      ld = ld > 0 ? ld - 1 : 0;
      row_bytes = row_bytes_of(Pow2(lw));
      rows = Align(Pow2(lh), s.halign);
      const uint32_t slice_bytes = rows * row_bytes;
      slices = is3d ? Align(Pow2(ld), 4) : 1;
      // Tested before n, since all remaining levels share this memory; n then says how deep into
      // the tail the wanted level lies.
      if (s.packed && (lw < 5 || lh < 5)) {
        p.tail_offset = MipTailOffset(n, Pow2(lw), Pow2(lh), Pow2(ld), row_bytes, slice_bytes,
                                      s.format)
                            .bytes;
        offsets += p.tail_offset;
        break;
      }
      if (n == 0) break;
      offsets += faces * (is3d ? Align(slice_bytes * slices, kPage) : Align(slice_bytes, kPage) * slices);
      --n;
    }
  }
  const uint32_t slice_bytes = rows * row_bytes;
  // Faces and slices of a level follow one another at page-rounded steps. The address includes any
  // tail offset, which the lock code subtracts to find the start of the tail.
  p.address = p.memory + offsets + face * Align(slice_bytes, kPage);
  p.row_pitch = row_bytes;
  p.rows = rows;
  p.slices = slices;
  p.slice_pitch = is3d ? slice_bytes : Align(slice_bytes, kPage);
  // Covers the whole padded level for one face, or the whole tail when the level is in it.
  p.lock_size = is3d ? Align(slice_bytes * slices, kPage) : slices * Align(slice_bytes, kPage);
  return p;
}

// Reverses the packing of FillTextureHeader: the format byte returns to bits 0-7, the tiled bit to
// 8, and the two remaining fields to bits 9-16 and 17-29.
uint32_t RebuildFormatWord(uint32_t fetch_constant) {
  const uint32_t w0 = ReadGuestWord(fetch_constant);
  const uint32_t w1 = ReadGuestWord(fetch_constant + 4);
  const uint32_t w3 = ReadGuestWord(fetch_constant + 12);
  return (w1 & 0xFF) | ((w0 >> 31) << 8) | (((w0 >> 2) & 0xFF) << 9) | ((w3 & 0x1FFF) << 17);
}

TextureDimensions FetchConstantDimensions(uint32_t fetch_constant, bool stack_depth) {
  const uint32_t s = ReadGuestWord(fetch_constant + 8);
  // Undoes the stored size less one, plus a border on both sides: 1, or 3 with a border.
  const uint32_t e = 1 + 2 * (ReadGuestWord(fetch_constant + 12) >> 31);
  switch ((ReadGuestWord(fetch_constant + 20) >> 9) & 3) {
    case 2:
      return {e + (s & 0x7FF), e + ((s >> 11) & 0x7FF), e + (s >> 22)};
    case 0:
      return {e + (s & 0xFFFFFF), 1, 1};
    default:
      return {e + (s & 0x1FFF), e + ((s >> 13) & 0x1FFF), stack_depth ? (s >> 26) + 1 : 1};
  }
}

void XGGetTextureSizes_hook(PPCContext& ctx, uint8_t*) {
  TextureSizeQuery q;
  q.width = Arg(ctx.r3);
  q.height = Arg(ctx.r4);
  q.depth = Arg(ctx.r5);
  q.levels = Arg(ctx.r6);
  q.format = Arg(ctx.r7) & 0x3F;
  q.dimension = Arg(ctx.r8) & 3;
  q.tiled = Arg(ctx.r9) != 0;
  q.packed_mips = Arg(ctx.r10) != 0;
  // Argument 10 is not read; 11 is the pitch, and 12 to 14 point to the results.
  q.border = StackArgument(ctx, 9);
  q.pitch_bytes = StackArgument(ctx, 11);
  const GuestTextureSizes sizes = ComputeTextureSizes(q);
  WriteOut(StackArgument(ctx, 12), sizes.pitch_texels);
  WriteOut(StackArgument(ctx, 13), sizes.base_size);
  WriteOut(StackArgument(ctx, 14), sizes.mip_size);
  ctx.r3 = sizes.level_count;
}

void XGCalcMipLevelCount_hook(PPCContext& ctx, uint8_t*) {
  ctx.r3 = FullMipLevelCount(Arg(ctx.r3), Arg(ctx.r4), Arg(ctx.r5), Arg(ctx.r6));
}

void XGGetBlockDimensions_hook(PPCContext& ctx, uint8_t*) {
  const BlockSize block = GetGuestFormatBlockSize(Arg(ctx.r3) & 0x3F);
  WriteOut(Arg(ctx.r4), block.width);
  WriteOut(Arg(ctx.r5), block.height);
}

// Rounds the caller's sizes up in place and returns the bytes they take. A null pointer reads as 0
// and is not written. r3 carries the width pointer in and the size out, so it is set last.
void XGGetTextureLayout_hook(PPCContext& ctx, uint8_t*) {
  auto in = [](uint32_t pointer) { return pointer != 0 ? ReadGuestWord(pointer) : 0; };
  const uint32_t bits = Arg(ctx.r6);
  const BlockSize block = GetGuestFormatBlockSize(Arg(ctx.r7) & 0x3F);
  const uint32_t dimension = Arg(ctx.r8);
  const uint32_t palign = PitchAlignment(bits, block, Arg(ctx.r9) != 0);
  const uint32_t width = Align(in(Arg(ctx.r3)), block.width * palign);
  const uint32_t height = Align(in(Arg(ctx.r4)), block.height * (dimension != 0 ? 32 : 1));
  const uint32_t depth = dimension == 2 ? Align(in(Arg(ctx.r5)), 4) : in(Arg(ctx.r5));
  const uint32_t slice = height * (bits * width / 8);
  WriteOut(Arg(ctx.r3), width);
  WriteOut(Arg(ctx.r4), height);
  WriteOut(Arg(ctx.r5), depth);
  // A volume is rounded to pages as a whole, anything else slice by slice.
  ctx.r3 = dimension == 2 ? Align(slice * depth, kPage) : Align(slice, kPage) * depth;
}

void D3DResource_GetDimensions_hook(PPCContext& ctx, uint8_t*) {
  const uint32_t texture = Arg(ctx.r3);
  // No object, no sizes: its fetch constant would be read from the guest's
  // unmapped first page. The outputs keep what they held.
  if (texture == 0) return;
  const TextureDimensions d = FetchConstantDimensions(texture + 28, false);
  WriteOut(Arg(ctx.r4), d.width);
  WriteOut(Arg(ctx.r5), d.height);
  WriteOut(Arg(ctx.r6), d.depth);
}

void XGGetFetchConstantDimensions_hook(PPCContext& ctx, uint8_t*) {
  const uint32_t fetch = Arg(ctx.r3);
  // As for an object of 0: a fetch constant at address 0 is not read.
  if (fetch == 0) return;
  // Unlike the query on a texture object, this one reports the slice count of arrays and cubes as
  // their depth.
  const TextureDimensions d = FetchConstantDimensions(fetch, true);
  WriteOut(Arg(ctx.r4), d.width);
  WriteOut(Arg(ctx.r5), d.height);
  WriteOut(Arg(ctx.r6), d.depth);
}

// Results go out through r10 and stack arguments 9 and 10 as x, y and z, with the byte offset in
// r3.
void XGGetMipTailOffset_hook(PPCContext& ctx, uint8_t*) {
  const TailOffset offset = MipTailOffset(Arg(ctx.r3), Arg(ctx.r4), Arg(ctx.r5), Arg(ctx.r6),
                                          Arg(ctx.r7), Arg(ctx.r8), Arg(ctx.r9) & 0x3F);
  WriteOut(Arg(ctx.r10), offset.x);
  WriteOut(StackArgument(ctx, 9), offset.y);
  WriteOut(StackArgument(ctx, 10), offset.z);
  ctx.r3 = offset.bytes;
}

}  // namespace pavik::gpu
