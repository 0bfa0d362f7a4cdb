/*
 * Checks how guest textures are laid out in memory and turned into linear host rows. The tests
 * start with the address functions TiledOffset2D and TiledOffset3D, go on to where
 * TextureLevelLayout puts a level and how many bytes TextureLevelSizes counts, and end with
 * ConvertTextureRows, which reads a surface through a PendingConversion. Fetch constants come from
 * MakeFetch, so a shape names only the fields a test cares about. The conversion test builds its
 * tiled input with the same address functions, so it relies on the offset tests above it having
 * passed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "fetch_constant_builder.h"
#include "src/pavik_engine/gpu/render/surfaces/texture_layout.h"
#include "src/pavik_engine/gpu/render/textures/texture_rows.h"

namespace pavik::gpu {
namespace {

using testing_support::MakeFetch;
using testing_support::TextureShape;

// Tiled addressing must place every block of a surface at its own offset,
// inside the surface's padded size (1-byte blocks pair the 32-block macro
// tiles of a row, so their pitch is padded to 64).
TEST(TiledOffsetTest, EveryBlockOfASurfaceHasItsOwnOffset) {
  for (uint32_t log2Bytes = 0; log2Bytes <= 4; ++log2Bytes) {
    for (uint32_t pitch : {32u, 64u, 96u}) {
      SCOPED_TRACE(testing::Message() << "log2 bytes " << log2Bytes << " pitch " << pitch);
      constexpr uint32_t kRows = 64;
      std::set<uint32_t> offsets;
      for (uint32_t y = 0; y < kRows; ++y) {
        for (uint32_t x = 0; x < pitch; ++x) {
          const uint32_t offset = TiledOffset2D(x, y, pitch, log2Bytes);
          EXPECT_EQ(offset % (1u << log2Bytes), 0u);
          // For 1-byte blocks a pitch of 32 counts as 64 and one of 96 as 128. Other block sizes
          // keep their pitch, since all three pitches are already multiples of 32.
          const uint32_t padded = log2Bytes == 0 ? (pitch + 63) / 64 * 64 : pitch;
          // The product is taken before the shift, so the limit is the padded block count times
          // the block size: 64 * 64 << 2 = 16384 bytes for a 64-block pitch of 4-byte blocks.
          EXPECT_LT(offset, padded * kRows << log2Bytes);
          offsets.insert(offset);
        }
      }
      // The set drops duplicates, so two blocks sharing an offset would leave it short of pitch *
      // kRows entries.
      EXPECT_EQ(offsets.size(), size_t{pitch} * kRows);
    }
  }
}

// The limit here has no padding for 1-byte blocks, unlike the surface test: 32 * 32 * 8 blocks
// must fit in exactly that many block sizes. As the offsets are also distinct, none can be taken
// by two slices.
TEST(TiledOffsetTest, EveryBlockOfAVolumeHasItsOwnOffset) {
  for (uint32_t log2Bytes : {0u, 2u, 4u}) {
    constexpr uint32_t kPitch = 32, kHeight = 32, kDepth = 8;
    std::set<uint32_t> offsets;
    for (uint32_t z = 0; z < kDepth; ++z) {
      for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kPitch; ++x) {
          const uint32_t offset = TiledOffset3D(x, y, z, kPitch, kHeight, log2Bytes);
          EXPECT_LT(offset, kPitch * kHeight * kDepth << log2Bytes);
          offsets.insert(offset);
        }
      }
    }
    EXPECT_EQ(offsets.size(), size_t{kPitch} * kHeight * kDepth) << "log2 bytes " << log2Bytes;
  }
}

// Blocks whose offsets were worked out by hand from the tiling formulas:
// the two tests above see only that no two blocks share an offset.
TEST(TiledOffsetTest, KnownBlocksLieAtTheirOffsets) {
  // These values tie the functions to the real order of blocks, which a wrong but collision-free
  // formula would miss. In plain row order, block (8, 3) at a pitch of 64 would lie at (3 * 64 +
  // 8) * 4 = 800, not at 336.
  const struct {
    uint32_t x, y, pitch, log2Bytes, offset;
  } surface[] = {{0, 0, 32, 2, 0},      {1, 0, 32, 2, 4},         {7, 1, 32, 2, 60},       {8, 3, 64, 2, 336},
                 {33, 17, 64, 0, 2577}, {5, 40, 96, 4, 58016},    {100, 70, 128, 3, 91904}};
  for (const auto& c : surface) {
    EXPECT_EQ(TiledOffset2D(c.x, c.y, c.pitch, c.log2Bytes), c.offset) << c.x << "," << c.y;
  }
  const struct {
    uint32_t x, y, z, pitch, height, log2Bytes, offset;
  } volume[] = {{0, 0, 0, 32, 32, 2, 0}, {3, 9, 1, 32, 32, 2, 3228}, {40, 20, 5, 64, 32, 0, 15840},
                {9, 33, 6, 32, 64, 4, 215280}};
  for (const auto& c : volume) {
    EXPECT_EQ(TiledOffset3D(c.x, c.y, c.z, c.pitch, c.height, c.log2Bytes), c.offset)
        << c.x << "," << c.y << "," << c.z;
  }
}

TEST(GuestFormatBlockSizeTest, KnowsTheBlockFormats) {
  // Sizes are in texels. Formats 6 and 62 and the number 200 must give 1 x 1, so dividing a texel
  // size by the block size leaves it unchanged and never divides by zero for them.
  const struct {
    uint32_t format, width, height;
  } cases[] = {{18, 4, 4}, {61, 4, 4}, {11, 2, 1}, {40, 2, 1}, {39, 4, 1}, {44, 4, 1}, {6, 1, 1}, {62, 1, 1}, {200, 1, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(GetGuestFormatBlockSize(c.format).width, c.width) << c.format;
    EXPECT_EQ(GetGuestFormatBlockSize(c.format).height, c.height) << c.format;
  }
}

// The 50 rows are rounded up to the next multiple of 32, which is 64, while the pitch of 128 comes
// from the shape and not from the width of 100. The level is 128 * 64 * 4 = 32768 bytes. The shape
// names no page, so the expected 0x100 depends on what MakeFetch fills in.
TEST(TextureLevelLayoutTest, TiledBaseLevelIsPaddedToWholeTiles) {
  const FetchConstant f = MakeFetch({.format = 6, .width = 100, .height = 50, .tiled = true, .pitchTexels = 128});
  const TextureLevel level = TextureLevelLayout(f, 0);
  EXPECT_EQ(level.page, 0x100u);
  EXPECT_EQ(level.offset, 0u);
  EXPECT_EQ(level.pitch, 128u);
  EXPECT_EQ(level.rows, 64u);
  EXPECT_EQ(level.depth, 1u);
  EXPECT_FALSE(level.packed);
  EXPECT_EQ(level.size, 128u * 64 * 4);
}

// Rows are counted in texels even for block formats: 10 rows of 4 x 4 blocks become 12, not 3.
// Once the linear texture has mips, the same 10 rows are padded to 32.
TEST(TextureLevelLayoutTest, LinearTextureWithoutMipsAlignsRowsToItsBlockHeightOnly) {
  const FetchConstant plain = MakeFetch({.format = 6, .width = 64, .height = 10, .pitchTexels = 64});
  EXPECT_EQ(TextureLevelLayout(plain, 0).rows, 10u);
  const FetchConstant dxt = MakeFetch({.format = 18, .width = 64, .height = 10, .pitchTexels = 64});
  EXPECT_EQ(TextureLevelLayout(dxt, 0).rows, 12u);
  const FetchConstant withMips = MakeFetch({.format = 6, .width = 64, .height = 10, .pitchTexels = 64, .maxMip = 2});
  EXPECT_EQ(TextureLevelLayout(withMips, 0).rows, 32u);
}

// When the base itself starts the tail, level 1 shares its page, 0x100, and does not move to the
// mip page. The tail place is in blocks: level 1 lies 16 >> 1 = 8 texels along x, which is 2
// blocks of 4 texels.
TEST(TextureLevelLayoutTest, SmallPackedTextureLiesInItsMipTail) {
  const FetchConstant f = MakeFetch(
      {.format = 18, .width = 16, .height = 16, .tiled = true, .pitchTexels = 32, .packedMips = true, .maxMip = 4});
  const TextureLevel base = TextureLevelLayout(f, 0);
  EXPECT_TRUE(base.packed);
  EXPECT_EQ(base.page, 0x100u);
  const TextureLevel level1 = TextureLevelLayout(f, 1);
  EXPECT_TRUE(level1.packed);
  EXPECT_EQ(level1.page, 0x100u);
  EXPECT_EQ(level1.offset, 0u);
  EXPECT_EQ(level1.tailX, 2u);
  EXPECT_EQ(level1.tailY, 0u);
}

// Where a level lies in the packed tail, k levels after the one that starts
// it: for k up to 2 at 16 >> k in y when the width is larger (else in x);
// then at the larger size >> (k - 2) in x when the width is larger (else in
// y), with a z of 4 once that offset is 3 or less.
TEST(TextureLevelLayoutTest, TailLevelsTakeTheirPlacesInTheTail) {
  const FetchConstant square = MakeFetch({.width = 256, .height = 256, .tiled = true, .pitchTexels = 256,
                                          .packedMips = true, .maxMip = 8});  // the tail starts at level 4
  const FetchConstant wide = MakeFetch({.width = 64, .height = 16, .tiled = true, .pitchTexels = 64,
                                        .packedMips = true, .maxMip = 6});  // the base starts the tail
  const FetchConstant volume = MakeFetch({.width = 16, .height = 16, .depth = 16,
                                          .dimension = TextureDimension::k3D, .tiled = true, .pitchTexels = 32,
                                          .packedMips = true, .maxMip = 4});
  const struct {
    const char* name;
    const FetchConstant& fetch;
    // Levels count from the base, while k counts from the start of the tail. For the square
    // texture, level 7 is k = 3, giving 16 >> 1 = 8 in y. For the wide one, level 3 is k = 3,
    // giving 64 >> 1 = 32 in x. Level 5 of the volume goes past its maxMip of 4 to reach 16 >> 3 =
    // 2, small enough for the z of 4.
    uint32_t level, tailX, tailY, tailZ;
  } cases[] = {
      {"square", square, 4, 16, 0, 0}, {"square", square, 6, 4, 0, 0}, {"square", square, 7, 0, 8, 0},
      {"square", square, 8, 0, 4, 0},  {"wide", wide, 1, 0, 8, 0},     {"wide", wide, 3, 32, 0, 0},
      {"volume", volume, 3, 0, 8, 0},  {"volume", volume, 4, 0, 4, 0},  {"volume", volume, 5, 0, 2, 4},
  };
  for (const auto& c : cases) {
    const TextureLevel level = TextureLevelLayout(c.fetch, c.level);
    EXPECT_TRUE(level.packed) << c.name << " level " << c.level;
    EXPECT_EQ(level.tailX, c.tailX) << c.name << " level " << c.level;
    EXPECT_EQ(level.tailY, c.tailY) << c.name << " level " << c.level;
    EXPECT_EQ(level.tailZ, c.tailZ) << c.name << " level " << c.level;
  }
}

// Here the base is too large for the tail, so level 1 starts at offset 0 of a page of its own,
// 0x200, and later offsets count from there, leaving out the base.
TEST(TextureLevelLayoutTest, MipLevelsFollowEachOtherFromTheMipPage) {
  const FetchConstant f = MakeFetch({.format = 6, .width = 256, .height = 256, .tiled = true, .pitchTexels = 256,
                                     .packedMips = true, .maxMip = 8});
  const TextureLevel level1 = TextureLevelLayout(f, 1);
  EXPECT_EQ(level1.page, 0x200u);
  EXPECT_EQ(level1.offset, 0u);
  EXPECT_EQ(level1.pitch, 128u);
  EXPECT_EQ(level1.rows, 128u);
  EXPECT_FALSE(level1.packed);
  const TextureLevel level2 = TextureLevelLayout(f, 2);
  EXPECT_EQ(level2.offset, 128u * 128 * 4);
  EXPECT_EQ(level2.pitch, 64u);
  EXPECT_FALSE(TextureLevelLayout(f, 3).packed);
  // 16x16 starts the tail: level 4 and beyond are packed there.
  const TextureLevel level4 = TextureLevelLayout(f, 4);
  EXPECT_TRUE(level4.packed);
  // The unpacked levels 1 to 3 come first: 65536 + 16384 + 4096 = 86016 bytes. The tail's pitch is
  // 32 although level 4 is only 16 texels wide.
  EXPECT_EQ(level4.offset, 128u * 128 * 4 + 64u * 64 * 4 + 32u * 32 * 4);
  EXPECT_EQ(level4.pitch, 32u);
}

TEST(TextureLevelSizesTest, CountsBaseAndMipBytes) {
  const FetchConstant noMips = MakeFetch({.format = 6, .width = 100, .height = 50, .tiled = true, .pitchTexels = 128});
  EXPECT_EQ(TextureLevelSizes(noMips).baseSize, 128u * 64 * 4);
  EXPECT_EQ(TextureLevelSizes(noMips).mipSize, 0u);

  // Three stacked slices count as three, with no rounding of the depth: 3 * 4096 = 12288 bytes.
  const FetchConstant stacked =
      MakeFetch({.format = 6, .width = 32, .height = 32, .depth = 3, .tiled = true, .pitchTexels = 32, .stacked = true});
  EXPECT_EQ(TextureLevelSizes(stacked).baseSize, 3u * 32 * 32 * 4);

  const FetchConstant mips = MakeFetch({.format = 6, .width = 256, .height = 256, .tiled = true, .pitchTexels = 256,
                                        .packedMips = true, .maxMip = 8});
  const TextureSizes sizes = TextureLevelSizes(mips);
  EXPECT_EQ(sizes.baseSize, 256u * 256 * 4);
  // Levels 1 to 3, then the tail, padded to 32 x 32 texels.
  EXPECT_EQ(sizes.mipSize, 128u * 128 * 4 + 64u * 64 * 4 + 32u * 32 * 4 + 32u * 32 * 4);
}

// Reference: a tiled surface built one block at a time at TiledOffset2D/3D.
// Untiling in runs must give back each block in linear order.
struct UntileCase {
  uint32_t format;
  TextureDimension dimension;
  // Width and height are in blocks, not texels, as they go straight into widthBlocks and
  // heightBlocks.
  uint32_t width, height, depth;
  // Where the wanted blocks start inside the tiled surface, also in blocks.
  uint32_t tailX, tailY;
  uint32_t endian;
};

TEST(ConvertTextureRowsTest, UntilesTiledDataLikeTheBlockByBlockReference) {
  const UntileCase cases[] = {
      {2, TextureDimension::k2D, 70, 40, 1, 0, 0, 0},    // 1-byte blocks, runs of 8
      {10, TextureDimension::k2D, 33, 9, 1, 3, 2, 1},    // 2-byte blocks, inside a tail
      {6, TextureDimension::k2D, 64, 33, 1, 5, 0, 2},    // 4-byte blocks, runs of 4
      {18, TextureDimension::k2D, 12, 8, 1, 0, 0, 1},    // DXT1 blocks of 8 bytes
      {38, TextureDimension::k2D, 17, 5, 1, 1, 1, 2},    // 16-byte blocks, one per run
      {6, TextureDimension::k3D, 20, 12, 6, 0, 0, 2},    // a volume, one block at a time
  };
  for (const UntileCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << " dimension " << int(c.dimension));
    const TextureFormat format = TextureFormatInfo(c.format, false);
    const uint32_t b = format.guestBytesPerBlock;
    // The count of trailing zero bits equals the logarithm only because block sizes are powers of
    // two.
    const uint32_t log2b = uint32_t(__builtin_ctz(b));
    // The tail offset is added before rounding, so the surface holds the shifted rectangle whole:
    // 3 + 33 = 36 blocks need a pitch of 64, not 32.
    const uint32_t pitch = (c.tailX + c.width + 31) / 32 * 32;
    const uint32_t rows = (c.tailY + c.height + 31) / 32 * 32;
    const uint32_t depth = (c.depth + 3) / 4 * 4;
    const bool is3D = c.dimension == TextureDimension::k3D;
    // Offsets of 1-byte blocks can pass pitch * rows: the 70-block case has a pitch of 96 that is
    // padded to 128, so they are bounded by 128 * 64 = 8192 and not by 6144. The depth of at least
    // 4 and the doubling leave room for that.
    std::vector<uint8_t> tiled(size_t{pitch} * rows * depth * b * 2, 0);
    auto blockByte = [&](uint32_t x, uint32_t y, uint32_t z, uint32_t i) { return uint8_t(x * 7 + y * 13 + z * 29 + i * 3); };
    // Blocks outside the wanted rectangle are filled too, so a conversion that ignores the tail
    // offset reads plausible but different bytes and fails the comparison.
    for (uint32_t z = 0; z < c.depth; ++z) {
      for (uint32_t y = 0; y < rows; ++y) {
        for (uint32_t x = 0; x < pitch; ++x) {
          const uint32_t offset = is3D ? TiledOffset3D(x, y, z, pitch, rows, log2b) : TiledOffset2D(x, y, pitch, log2b);
          for (uint32_t i = 0; i < b; ++i) tiled[offset + i] = blockByte(x, y, z, i);
        }
      }
    }
    // The shape carries only format, dimension, tiling and endianness. The sizes the conversion
    // works with are set on the PendingConversion below.
    TextureShape shape{.format = c.format, .dimension = c.dimension, .tiled = true, .endian = c.endian};
    PendingConversion p;
    p.format = format;
    p.fetch = MakeFetch(shape);
    p.source = tiled.data();
    p.sourcePitch = pitch;
    p.sourceRows = rows;
    p.tailX = c.tailX;
    p.tailY = c.tailY;
    p.widthBlocks = c.width;
    p.heightBlocks = c.height;
    p.depth = is3D ? c.depth : 1;
    // Host rows are padded to 256 bytes: 17 blocks of 16 bytes are 272 bytes and take a row of
    // 512.
    p.rowPitch = (c.width * b + 255) / 256 * 256;
    p.slicePitch = p.rowPitch * c.height;
    std::vector<uint8_t> out(size_t{p.slicePitch} * p.depth, 0);
    p.destination = out.data();
    ConvertTextureRows(p);

    for (uint32_t z = 0; z < p.depth; ++z) {
      for (uint32_t y = 0; y < c.height; ++y) {
        std::vector<uint8_t> expected(size_t{c.width} * b);
        for (uint32_t x = 0; x < c.width; ++x) {
          for (uint32_t i = 0; i < b; ++i) expected[x * b + i] = blockByte(x + c.tailX, y + c.tailY, z, i);
        }
        // The swap runs in place on the expected row, with the same helper for all cases. The test
        // therefore proves the order of the blocks and that the right swap is applied, not that
        // the helper itself is correct.
        CopyWithEndianSwap(c.endian, expected.data(), expected.data(), expected.size());
        const uint8_t* row = out.data() + size_t{p.slicePitch} * z + size_t{p.rowPitch} * y;
        // Only the width * b bytes of data are compared; the padding up to rowPitch is left out.
        ASSERT_EQ(0, std::memcmp(row, expected.data(), expected.size())) << "row " << y << " slice " << z;
      }
    }
  }
}

TEST(ConvertTextureRowsTest, ConvertsLinearRowsToTheHostFormat) {
  // A 4x2 5:6:5 texture with a 32-texel pitch, the second row pure red.
  std::vector<uint16_t> guest(32 * 2, 0);
  // Index 32 is the start of the second row, because the source steps by its 32-texel pitch and
  // not by the width of 4. The low five bits, all set, must widen from 31 to 255 in the first host
  // byte.
  for (int x = 0; x < 4; ++x) guest[32 + x] = 0x001F;
  PendingConversion p;
  p.format = TextureFormatInfo(4, false);
  p.fetch = MakeFetch({.format = 4, .width = 4, .height = 2});
  p.source = reinterpret_cast<const uint8_t*>(guest.data());
  p.sourcePitch = 32;
  p.sourceRows = 2;
  p.widthBlocks = 4;
  p.heightBlocks = 2;
  p.rowPitch = 256;
  p.slicePitch = 512;
  // The fill value shows writes past a row: 4 texels of 4 bytes end at byte 15, so byte 16 must
  // still hold 0xEE.
  std::vector<uint8_t> out(512, 0xEE);
  p.destination = out.data();
  ConvertTextureRows(p);
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(out[4 * x + 0], 0) << x;
    EXPECT_EQ(out[4 * x + 3], 255) << x;
    EXPECT_EQ(out[256 + 4 * x + 0], 255) << x;
    EXPECT_EQ(out[256 + 4 * x + 1], 0) << x;
  }
  EXPECT_EQ(out[16], 0xEE) << "past the row";
}

}  // namespace
}  // namespace pavik::gpu
