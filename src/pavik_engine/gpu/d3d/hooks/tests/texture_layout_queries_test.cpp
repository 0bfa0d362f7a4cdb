/*
 * Checks the arithmetic that places textures in guest memory: sizes, level counts, block
 * dimensions, header words and the offsets of small levels that share a tail. Some tests call the
 * functions directly and others go through the hooks, with arguments in registers and on the guest
 * stack, so argument passing is covered too. The header test joins several steps: it fills a
 * header, adds addresses, places levels from it and at last rebuilds the format word.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "src/pavik_engine/gpu/d3d/hooks/resource/texture_layout_queries.h"
#include "src/pavik_engine/gpu/d3d/hooks/tests/resource_fixture.h"

namespace pavik::gpu {
namespace {

using LayoutTest = testing_support::ResourceFixture;

TEST_F(LayoutTest, TextureSizes) {
  struct Row {
    const char* name;
    TextureSizeQuery query;
    GuestTextureSizes sizes;
  };
  auto query = [](uint32_t w, uint32_t h, uint32_t d, uint32_t levels, uint32_t format,
                  uint32_t dimension, bool tiled, bool packed) {
    TextureSizeQuery q;
    q.width = w, q.height = h, q.depth = d, q.levels = levels, q.format = format;
    q.dimension = dimension, q.tiled = tiled, q.packed_mips = packed;
    return q;
  };
  // The block-compressed base is 64 x 64 blocks of 8 bytes, 32768. Linear rows of 400 bytes pad to
  // 512, and 100 of them make 51200. Without a packed tail, levels 5 to 10 of the 1024 x 512 chain
  // take a whole 32 x 32 tile of 4096 bytes each, which with 524288 + 131072 + 32768 + 8192 makes
  // 720896. Format 63 is sized at 4 bytes a texel.
  const Row rows[] = {
      // Levels 1 to 4 at 8,192 bytes each, level 4 holding the tail.
      {"block-compressed chain", query(256, 256, 1, 9, 18, 1, true, true), {256, 32768, 32768, 9}},
      {"linear 2D, no rounding", query(100, 100, 1, 1, 6, 1, false, false), {128, 51200, 0, 1}},
      {"cube: six faces", query(64, 64, 6, 1, 6, 3, true, false), {64, 6 * 16384, 0, 1}},
      {"full chain counted", query(1024, 512, 1, 0, 6, 1, true, false), {1024, 2097152, 720896, 11}},
      {"format outside the block table", query(32, 32, 1, 1, 63, 1, true, false), {32, 4096, 0, 1}},
  };
  for (const Row& row : rows) {
    const GuestTextureSizes sizes = ComputeTextureSizes(row.query);
    EXPECT_EQ(sizes.pitch_texels, row.sizes.pitch_texels) << row.name;
    EXPECT_EQ(sizes.base_size, row.sizes.base_size) << row.name;
    EXPECT_EQ(sizes.mip_size, row.sizes.mip_size) << row.name;
    EXPECT_EQ(sizes.level_count, row.sizes.level_count) << row.name;
  }
}

TEST_F(LayoutTest, MipLevelCountAndBlocks) {
  struct Row {
    uint32_t w, h, d, border, levels;
  };
  // The longest side sets the count, depth included: 3 x 3 x 17 has five levels, from 17, 8, 4, 2,
  // 1.
  for (const Row& row : {Row{1, 1, 1, 0, 1}, Row{1024, 512, 1, 0, 11}, Row{3, 3, 17, 0, 5},
                         Row{18, 18, 1, 1, 5}}) {
    ctx().r3 = row.w, ctx().r4 = row.h, ctx().r5 = row.d, ctx().r6 = row.border;
    XGCalcMipLevelCount_hook(ctx(), base());
    EXPECT_EQ(ctx().r3, row.levels) << row.w << "x" << row.h << "x" << row.d;
  }
  const uint32_t out = Alloc(8);
  for (auto [format, w, h] : {std::tuple{18u, 4u, 4u}, {11u, 2u, 1u}, {44u, 4u, 1u}, {50u, 1u, 1u},
                              {60u, 4u, 4u}, {7u, 1u, 1u}}) {
    ctx().r3 = format, ctx().r4 = out, ctx().r5 = out + 4;
    XGGetBlockDimensions_hook(ctx(), base());
    EXPECT_EQ(Peek<uint32_t>(out), w) << format;
    EXPECT_EQ(Peek<uint32_t>(out + 4), h) << format;
  }
}

TEST_F(LayoutTest, TextureSizesHookTakesStackArguments) {
  const uint32_t stack = Alloc(0x100);
  const uint32_t out = Alloc(12);
  ctx().r1 = stack;
  // This is the query of the block-compressed row in TextureSizes, so the same numbers must come
  // back, with the level count in r3.
  ctx().r3 = 256, ctx().r4 = 256, ctx().r5 = 1, ctx().r6 = 9, ctx().r7 = 18, ctx().r8 = 1;
  ctx().r9 = 1, ctx().r10 = 1;
  Poke<uint32_t>(stack + 0x54, 0);               // border
  Poke<uint32_t>(stack + 0x64, 0);               // row pitch: computed
  Poke<uint32_t>(stack + 0x6C, out);             // pitch
  Poke<uint32_t>(stack + 0x74, out + 4);         // base size
  Poke<uint32_t>(stack + 0x7C, out + 8);         // mip size
  XGGetTextureSizes_hook(ctx(), base());
  EXPECT_EQ(ctx().r3, 9u);
  EXPECT_EQ(Peek<uint32_t>(out), 256u);
  EXPECT_EQ(Peek<uint32_t>(out + 4), 32768u);
  EXPECT_EQ(Peek<uint32_t>(out + 8), 32768u);
}

TEST_F(LayoutTest, TextureLayoutHookAlignsInPlace) {
  const uint32_t sizes = Alloc(12);
  Poke<uint32_t>(sizes, 100), Poke<uint32_t>(sizes + 4, 100), Poke<uint32_t>(sizes + 8, 3);
  ctx().r3 = sizes, ctx().r4 = sizes + 4, ctx().r5 = sizes + 8;
  ctx().r6 = 32, ctx().r7 = 6, ctx().r8 = 2, ctx().r9 = 0;
  XGGetTextureLayout_hook(ctx(), base());
  // A row of 100 texels is 400 bytes, padded to 512 or 128 texels. The returned size covers the
  // padded volume: 512 bytes times 128 rows times 4 slices.
  EXPECT_EQ(Peek<uint32_t>(sizes), 128u);      // 256-byte rows
  EXPECT_EQ(Peek<uint32_t>(sizes + 4), 128u);  // 32-row tiles
  EXPECT_EQ(Peek<uint32_t>(sizes + 8), 4u);
  EXPECT_EQ(ctx().r3, 128u * 512 * 4);
  ctx().r3 = 0, ctx().r4 = 0, ctx().r5 = 0, ctx().r8 = 1;  // missing pointers count as 0
  XGGetTextureLayout_hook(ctx(), base());
  EXPECT_EQ(ctx().r3, 0u);
}

TEST_F(LayoutTest, HeaderFillingAndLevelPlacement) {
  const uint32_t texture = Alloc(52);
  TextureHeaderRequest request;
  request.width = 256, request.height = 256, request.levels = 9;
  request.format = 0x00000152 | (0x2AAu << 17);  // tiled format 18 with a swizzle
  request.usage = 4;
  const GuestTextureSizes sizes = FillTextureHeader(texture, request);
  EXPECT_EQ(sizes.base_size, 32768u);
  EXPECT_EQ(Peek<uint32_t>(texture), 0x00300003u);
  EXPECT_EQ(Peek<uint32_t>(texture + 4), 1u);
  EXPECT_EQ(Peek<uint32_t>(texture + 20), 0xFFFF0000u);
  // The pitch is stored in units of 32 texels, so 256 becomes 8 at bit 22. Further down, the size
  // word holds each side less one and the level word the last index, 8 for nine levels.
  EXPECT_EQ(Peek<uint32_t>(texture + 28), 0x80000002u | (8u << 22));
  EXPECT_EQ(Peek<uint32_t>(texture + 32), 0x52u);
  EXPECT_EQ(Peek<uint32_t>(texture + 36), 255u | (255u << 13));
  EXPECT_EQ(Peek<uint32_t>(texture + 40), 0x2AAu);
  EXPECT_EQ(Peek<uint32_t>(texture + 44), 8u << 6);
  EXPECT_EQ(Peek<uint32_t>(texture + 48), (1u << 9) | 0x800u);
  // The header was filled without addresses. OR puts them in and keeps the bits already in the low
  // part of each word. Level 0 is placed from the first address, the other levels from the second.
  Poke<uint32_t>(texture + 32, Peek<uint32_t>(texture + 32) | 0x00100000);
  Poke<uint32_t>(texture + 48, Peek<uint32_t>(texture + 48) | 0x00200000);
  struct Row {
    uint32_t level, address, width, tail;
  };
  // Levels 1 to 3 take 8192 bytes each, so level 3 starts after two of them and the tail after
  // three. In the tail, level 4 lies four 8-byte blocks in and the smaller level 5 two blocks in,
  // ahead of it.
  for (const Row& row : {Row{0, 0x00100000, 256, 0}, Row{1, 0x00200000, 128, 0},
                         Row{3, 0x00200000 + 2 * 8192, 32, 0}, Row{4, 0x00200000 + 3 * 8192 + 32, 16, 32},
                         Row{5, 0x00200000 + 3 * 8192 + 16, 8, 16}}) {
    const LevelPlacement p = PlaceTextureLevel(texture, 0, row.level);
    EXPECT_EQ(p.address, row.address) << row.level;
    EXPECT_EQ(p.width, row.width) << row.level;
    EXPECT_EQ(p.tail_offset, row.tail) << row.level;
  }
  const uint32_t out = Alloc(12);
  ctx().r3 = texture, ctx().r4 = out, ctx().r5 = out + 4, ctx().r6 = out + 8;
  D3DResource_GetDimensions_hook(ctx(), base());
  EXPECT_EQ(Peek<uint32_t>(out), 256u);
  EXPECT_EQ(Peek<uint32_t>(out + 4), 256u);
  EXPECT_EQ(Peek<uint32_t>(out + 8), 1u);
  // The address now shares a word with format bits and must not leak into the rebuilt value.
  EXPECT_EQ(RebuildFormatWord(texture + 28), request.format);
}

TEST_F(LayoutTest, DimensionsOfNoObjectWriteNothing) {
  const uint32_t out = Alloc(12);
  for (auto hook : {&D3DResource_GetDimensions_hook, &XGGetFetchConstantDimensions_hook}) {
    // With 7 in place beforehand, a hook that answered a null object with zeros would be caught.
    Poke<uint32_t>(out, 7), Poke<uint32_t>(out + 4, 7), Poke<uint32_t>(out + 8, 7);
    ctx().r3 = 0, ctx().r4 = out, ctx().r5 = out + 4, ctx().r6 = out + 8;
    hook(ctx(), base());
    EXPECT_EQ(Peek<uint32_t>(out), 7u);
    EXPECT_EQ(Peek<uint32_t>(out + 4), 7u);
    EXPECT_EQ(Peek<uint32_t>(out + 8), 7u);
  }
}

TEST_F(LayoutTest, MipTailOffsets) {
  struct Row {
    uint32_t format, level, width, height, x, y, z, bytes;
  };
  // Tails with 64-byte rows: of 32-bit texels (format 6), of 4 x 4 blocks
  // whose y stays in texel rows (format 18, 4 bits per texel) and of 4 x 4
  // blocks whose y counts rows of blocks (format 52, 8 bits per texel).
  for (const Row& row : {Row{6, 0, 16, 16, 16, 0, 0, 64}, Row{6, 1, 16, 16, 8, 0, 0, 32},
                         Row{6, 3, 16, 16, 0, 8, 0, 8 * 64}, Row{6, 1, 32, 16, 0, 8, 0, 8 * 64},
                         Row{6, 4, 32, 16, 8, 0, 0, 32}, Row{18, 0, 16, 16, 4, 0, 0, 32},
                         Row{18, 1, 32, 16, 0, 8, 0, 8 * 64}, Row{52, 1, 32, 16, 0, 2, 0, 8 * 64}}) {
    // For 32-bit texels an x of 16 is 64 bytes, and a y of 8 is 8 rows of 64. The byte offset is
    // checked apart from y: the last two rows both give 512, though y is 8 for format 18 and 2 for
    // format 52, as 8 texel rows are 2 rows of blocks.
    const TailOffset t = MipTailOffset(row.level, row.width, row.height, 1, 64, 4096, row.format);
    const std::string name = std::to_string(row.format) + "/" + std::to_string(row.level) + "/" +
                             std::to_string(row.width);
    EXPECT_EQ(t.x, row.x) << name;
    EXPECT_EQ(t.y, row.y) << name;
    EXPECT_EQ(t.z, row.z) << name;
    EXPECT_EQ(t.bytes, row.bytes) << name;
  }
}

}  // namespace
}  // namespace pavik::gpu
