/*
 * Checks how an image in guest memory is converted and copied into a texture level, with the D3D
 * and XG calls replaced by routines of the fixture. A test sets up the level with MakeLevel,
 * builds a source with Image and Palette, and runs Copy. The routines read the fixture's members
 * when they are called, so MakeLevel has to come first. Direct paths write into the level memory
 * and are checked there, while the tiling routine only records its arguments and changes no texel.
 * Lock and unlock are logged in order, since they must pair up even when nothing is copied.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "generated/default/graphics/texture_image.h"
#include "generated/default/tests/main_image_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Only a number to recognise: the replaced routines compare it and never read through it, so no
// texture object has to exist there.
constexpr uint32_t kImageTexture = 0x40001000;
constexpr uint32_t kA8R8G8B8 = 0x18280186;
// Written over the format words of the table, so that a 16-bit level no longer finds its row.
constexpr uint32_t kUnknownSixteenBit = 0x12345678;

struct TileCall {
  uint32_t width, height, source_pitch, right, bottom, bytes_per_block;
  std::vector<uint8_t> first_row;
};

class TextureImageTest : public MainImageTest {
 protected:
  TextureImageTest() {
    // Channel layouts of the four 16-bit formats: right and left shifts of
    // the low, middle and high bytes, then the alpha field.
    const uint32_t table[4][10] = {
        {kFormatR5G6B5, 3, 0, 2, 5, 3, 11, 0, 0, 0},
        {kFormatA4R4G4B4, 4, 0, 4, 4, 4, 8, 0xF000, 12, 15},
        {kFormatA1R5G5B5, 3, 0, 3, 5, 3, 10, 0x8000, 15, 1},
        {kFormatX1R5G5B5, 3, 0, 3, 5, 3, 10, 0, 0, 0},
    };
    // A row is ten 32-bit words, hence the step of 40 bytes from one format to the next.
    for (uint32_t i = 0; i < 4; ++i)
      for (uint32_t j = 0; j < 10; ++j) Poke<uint32_t>(Addr(sym::PackedFormatTable) + 40 * i + 4 * j, table[i][j]);

    RegisterRoutine(ThisImage(), sym::D3DTexture_GetLevelDesc, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), kImageTexture);
      EXPECT_EQ(ctx.r4, 0u);
      Poke<uint32_t>(uint32_t(ctx.r5), format_);
      Poke<uint32_t>(uint32_t(ctx.r5) + 24, level_width_);
      Poke<uint32_t>(uint32_t(ctx.r5) + 28, level_height_);
    });
    RegisterRoutine(ThisImage(), sym::XGGetTextureDesc, [this](PPCContext& ctx, uint8_t*) {
      Poke<uint32_t>(uint32_t(ctx.r5) + 0x24, level_height_);
      Poke<uint32_t>(uint32_t(ctx.r5) + 0x2C, bytes_per_texel_);
    });
    RegisterRoutine(ThisImage(), sym::D3DTexture_LockRect, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), kImageTexture);
      EXPECT_EQ(ctx.r6, 0u) << "the whole level";
      // The locked rectangle is two words: the pitch, then the address of the texels. Handing out
      // level_ here is what makes the direct paths write into memory that the tests can read.
      Poke<int32_t>(uint32_t(ctx.r5), int32_t(Pitch()));
      Poke<uint32_t>(uint32_t(ctx.r5) + 4, level_);
      events_.push_back("lock");
    });
    RegisterRoutine(ThisImage(), sym::D3DTexture_UnlockRect, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), kImageTexture);
      events_.push_back("unlock");
    });
    RegisterRoutine(ThisImage(), sym::XGTileSurface, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), level_);
      // One 64-bit read covers both coordinates of the point, and the next check does the same for
      // the left and top edges of the rectangle.
      EXPECT_EQ(Peek<uint64_t>(uint32_t(ctx.r6)), 0u) << "the destination point";
      const uint32_t rect = uint32_t(ctx.r9);
      EXPECT_EQ(Peek<uint64_t>(rect), 0u);
      TileCall call{uint32_t(ctx.r4), uint32_t(ctx.r5), uint32_t(ctx.r8), Peek<uint32_t>(rect + 8),
                    Peek<uint32_t>(rect + 12), uint32_t(ctx.r10), {}};
      // The source bytes are copied during the call, because a conversion buffer may already be
      // freed when Copy returns.
      for (uint32_t i = 0; i < call.right * 4; ++i) call.first_row.push_back(Peek<uint8_t>(uint32_t(ctx.r7) + i));
      tiles_.push_back(call);
      events_.push_back("tile");
    });
  }

  // Each row has 16 bytes more than its texels need, so code that takes the rows as packed writes
  // to the wrong place and is noticed.
  uint32_t Pitch() const { return level_width_ * bytes_per_texel_ + 16; }
  void MakeLevel(uint32_t format, uint32_t width, uint32_t height, uint32_t bytes_per_texel) {
    format_ = format;
    level_width_ = width;
    level_height_ = height;
    bytes_per_texel_ = bytes_per_texel;
    // One guard row below the level.
    level_ = Alloc(Pitch() * (height + 1));
  }
  // The depth is at offset 8, with the 16-bit width and height at 0x10 and 0x12. An 8-bit image
  // holds its pixels in the same block from 0x818, while the other depths keep them in a block of
  // their own, with its address at 0x14.
  uint32_t Image(uint32_t depth, uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels) {
    const uint32_t image = Alloc(0x818 + width * height + 16);
    Poke<uint32_t>(image + 8, depth);
    Poke<uint16_t>(image + 0x10, uint16_t(width));
    Poke<uint16_t>(image + 0x12, uint16_t(height));
    if (depth == 8) {
      for (size_t i = 0; i < pixels.size(); ++i) Poke<uint8_t>(image + 0x818 + uint32_t(i), pixels[i]);
    } else {
      const uint32_t data = Alloc(uint32_t(pixels.size()) + 16);
      for (size_t i = 0; i < pixels.size(); ++i) Poke<uint8_t>(data + uint32_t(i), pixels[i]);
      Poke<uint32_t>(image + 0x14, data);
    }
    return image;
  }
  void Palette(uint32_t image, uint8_t index, std::array<uint8_t, 4> entry) {
    for (uint32_t i = 0; i < 4; ++i) Poke<uint8_t>(image + 0x18 + 4 * index + i, entry[i]);
  }
  void Copy(uint32_t image, int32_t x = 0, int32_t y = 0) {
    // The origin travels in one 64-bit argument, x in the high half and y in the low: (2, 3)
    // becomes 0x0000000200000003. Both go through uint32_t first, as a negative y would otherwise
    // be sign-extended over x.
    Call(sym::CopyImageToTexture, kImageTexture, image, uint64_t(uint32_t(x)) << 32 | uint32_t(y));
  }
  uint32_t Texel16(uint32_t x, uint32_t y) { return Peek<uint16_t>(level_ + y * Pitch() + 2 * x); }
  uint32_t Texel32(uint32_t x, uint32_t y) { return Peek<uint32_t>(level_ + y * Pitch() + 4 * x); }
  // Whether any byte of the level memory (guard row included) was written.
  bool LevelTouched() {
    // Relies on the level starting as zeros, so the tests that use it choose pixels that would
    // leave bytes other than zero.
    for (uint32_t i = 0; i < Pitch() * (level_height_ + 1); ++i)
      if (Peek<uint8_t>(level_ + i)) return true;
    return false;
  }

  uint32_t format_ = 0, level_width_ = 0, level_height_ = 0, bytes_per_texel_ = 0, level_ = 0;
  std::vector<TileCall> tiles_;
  std::vector<std::string> events_;
};

struct PixelCase {
  std::string name;
  uint32_t depth;
  uint32_t format;
  std::vector<uint8_t> pixel;  // b0 b1 b2 (b3)
  uint32_t texel;
};

TEST_F(TextureImageTest, DirectPathsConvertEachPixel) {
  // For R5G6B5, 0xFF in the low byte gives 0x1F and in the high byte 0x1F << 11, together 0xF81F.
  // A 24-bit pixel has no alpha and counts as opaque. In a 32-bit pixel the fourth byte is alpha,
  // so 0x78 gives the top digit of 0x7531.
  const std::vector<PixelCase> cases = {
      {"24-bit into A8R8G8B8", 24, kA8R8G8B8, {0x11, 0x22, 0x33}, 0xFF332211},
      {"24-bit into R5G6B5", 24, kFormatR5G6B5, {0xFF, 0x00, 0xFF}, 0xF81F},
      {"24-bit into A4R4G4B4 is opaque", 24, kFormatA4R4G4B4, {0x10, 0x20, 0x30}, 0xF321},
      {"32-bit into R5G6B5", 32, kFormatR5G6B5, {0xFF, 0xFF, 0x00, 0x00}, 0x07FF},
      {"32-bit into X1R5G5B5", 32, kFormatX1R5G5B5, {0x00, 0x00, 0xFF, 0xFF}, 0x7C00},
      {"32-bit without alpha into A1R5G5B5", 32, kFormatA1R5G5B5, {0xFF, 0xFF, 0xFF, 0x00}, 0x7FFF},
      {"32-bit with alpha 1 into A1R5G5B5", 32, kFormatA1R5G5B5, {0xFF, 0xFF, 0xFF, 0x01}, 0xFFFF},
      {"32-bit into A4R4G4B4", 32, kFormatA4R4G4B4, {0x12, 0x34, 0x56, 0x78}, 0x7531},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const bool wide = k.format == kA8R8G8B8;
    MakeLevel(k.format, 4, 2, wide ? 4 : 2);
    events_.clear();
    Copy(Image(k.depth, 1, 1, k.pixel));
    EXPECT_EQ(wide ? Texel32(0, 0) : Texel16(0, 0), k.texel);
    EXPECT_THAT(events_, ElementsAre("lock", "unlock"));
  }
}

TEST_F(TextureImageTest, PalettesGoThroughTheFormatTable) {
  struct Case {
    std::array<uint8_t, 4> entry;
    uint32_t format;
    uint32_t texel;
  };
  // Alpha is scaled and not shifted: 0x80 gives 128 * 15 / 255 = 7.5, cut to 7, where a shift by
  // four would give 8. An alpha of 1 would scale to 0 but is raised to 1, and likewise 0x80 sets
  // the single alpha bit of A1R5G5B5.
  for (const Case& k : {Case{{0x10, 0x20, 0x30, 0x00}, kFormatA4R4G4B4, 0x0321},
                        Case{{0x10, 0x20, 0x30, 0x01}, kFormatA4R4G4B4, 0x1321},  // never rounds to clear
                        Case{{0x10, 0x20, 0x30, 0xFF}, kFormatA4R4G4B4, 0xF321},
                        Case{{0x10, 0x20, 0x30, 0x80}, kFormatA4R4G4B4, 0x7321},
                        Case{{0xF8, 0xFC, 0xF8, 0x80}, kFormatR5G6B5, 0xFFFF},
                        Case{{0x08, 0x00, 0x00, 0x80}, kFormatA1R5G5B5, 0x8001}}) {
    SCOPED_TRACE(k.texel);
    MakeLevel(k.format, 2, 2, 2);
    const uint32_t image = Image(8, 2, 1, {3, 0});
    Palette(image, 3, k.entry);
    Copy(image);
    EXPECT_EQ(Texel16(0, 0), k.texel);
    EXPECT_EQ(Texel16(1, 0), 0u) << "entry 0 is black and clear";
  }
}

TEST_F(TextureImageTest, PaletteIntoA32BitFormatIsExpandedAndTiled) {
  MakeLevel(kA8R8G8B8, 8, 4, 4);
  const uint32_t image = Image(8, 2, 2, {1, 2, 2, 1});
  Palette(image, 1, {0x10, 0x20, 0x30, 0x80});
  Palette(image, 2, {0x01, 0x02, 0x03, 0x04});
  // The origin (5, 5) lies below a level four rows high, yet the image is still tiled, and at
  // point (0, 0). The tiled paths do not use the origin.
  Copy(image, 5, 5);
  ASSERT_EQ(tiles_.size(), 1u);
  const TileCall& tile = tiles_[0];
  // The width handed to the tiler comes from the pitch and not from the level: (8 * 4 + 16) / 4 =
  // 12 texels.
  EXPECT_EQ(tile.width, Pitch() / 4);
  EXPECT_EQ(tile.height, 4u);
  EXPECT_EQ(tile.source_pitch, 8u);
  EXPECT_EQ(tile.right, 2u);
  EXPECT_EQ(tile.bottom, 2u);
  EXPECT_EQ(tile.bytes_per_block, 4u);
  // The palette entry's bytes come out in reverse order, alpha first, as the big-endian word
  // 0x80302010 for entry 1.
  EXPECT_THAT(tile.first_row, ElementsAre(0x80, 0x30, 0x20, 0x10, 0x04, 0x03, 0x02, 0x01));
  EXPECT_THAT(events_, ElementsAre("lock", "tile", "unlock"));
}

TEST_F(TextureImageTest, ThirtyTwoBitIntoA32BitFormatIsTiledFromTheImage) {
  MakeLevel(kA8R8G8B8, 8, 4, 4);
  Copy(Image(32, 3, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  ASSERT_EQ(tiles_.size(), 1u);
  // No buffer lies between: the pitch is that of the image's own rows, 3 * 4 = 12, and the bytes
  // arrive in the order in which they were stored.
  EXPECT_EQ(tiles_[0].source_pitch, 12u);
  EXPECT_EQ(tiles_[0].right, 3u);
  EXPECT_THAT(tiles_[0].first_row, ElementsAreArray({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST_F(TextureImageTest, AWiderImageIsClippedOnTheRight) {
  MakeLevel(kFormatR5G6B5, 2, 2, 2);
  std::vector<uint8_t> pixels;
  // The low byte i << 3 becomes texel value i in R5G6B5, so each texel names the source pixel it
  // came from. The second row starts at 12, and the largest value, 23, still fits in five bits.
  for (uint32_t i = 0; i < 12 * 2; ++i) pixels.insert(pixels.end(), {uint8_t(i << 3), 0, 0, 0});
  Copy(Image(32, 12, 2, pixels));
  // Each row writes two pixels and skips the last ten of its source row.
  EXPECT_EQ(Texel16(0, 0), 0u);
  EXPECT_EQ(Texel16(1, 0), 1u);
  EXPECT_EQ(Texel16(0, 1), 12u);
  EXPECT_EQ(Texel16(1, 1), 13u);
  EXPECT_EQ(Peek<uint32_t>(level_ + 4), 0u) << "nothing beyond the row's width";
  EXPECT_EQ(Texel16(0, 2), 0u) << "nothing below the level";
}

TEST_F(TextureImageTest, ALargerImageNeverOverrunsTheLevel) {
  struct Case {
    std::string name;
    uint32_t depth;
    uint32_t format;
    uint32_t bytes_per_texel;
  };
  for (const auto& k : std::vector<Case>{{"palette tiled", 8, kA8R8G8B8, 4},
                                         {"32-bit tiled", 32, kA8R8G8B8, 4},
                                         {"24-bit direct", 24, kA8R8G8B8, 4},
                                         {"palette to 16-bit", 8, kFormatR5G6B5, 2}}) {
    SCOPED_TRACE(k.name);
    MakeLevel(k.format, 4, 3, k.bytes_per_texel);
    tiles_.clear();
    const uint32_t width = 6, height = 5;
    const uint32_t bytes = width * height * (k.depth == 8 ? 1 : 4);
    const uint32_t image = Image(k.depth, width, height, std::vector<uint8_t>(bytes, 0xAB));
    Palette(image, 0xAB, {1, 2, 3, 4});
    Copy(image);
    for (const TileCall& tile : tiles_) {
      EXPECT_EQ(tile.right, 4u);
      EXPECT_EQ(tile.bottom, 3u);
      // A palette image is expanded to the clipped width, 4 * 4 = 16 bytes a row. A 32-bit image
      // is read in place, so its pitch stays 6 * 4 = 24 although only four texels are used.
      EXPECT_EQ(tile.source_pitch, k.depth == 8 ? 16u : width * 4) << "the buffer holds the clipped rows";
    }
    // Row 3 is the guard row under a level of three rows, and a copy that missed the height clip
    // would write there.
    for (uint32_t i = 0; i < Pitch(); ++i) EXPECT_EQ(Peek<uint8_t>(level_ + 3 * Pitch() + i), 0) << i;
  }
}

TEST_F(TextureImageTest, AnOriginMovesTheDirectPathsAndIsClippedToo) {
  MakeLevel(kA8R8G8B8, 4, 4, 4);
  // A 3 by 3 image at (2, 3) in a 4 by 4 level has room for two columns and one row, so just two
  // texels may change.
  Copy(Image(24, 3, 3, std::vector<uint8_t>(27, 0x11)), 2, 3);
  EXPECT_EQ(Texel32(1, 3), 0u);
  EXPECT_EQ(Texel32(2, 3), 0xFF111111u);
  EXPECT_EQ(Texel32(3, 3), 0xFF111111u);
  EXPECT_EQ(Peek<uint32_t>(level_ + 3 * Pitch() + 16), 0u) << "the row ends at the level's width";
  EXPECT_EQ(Texel32(2, 4), 0u) << "nothing below the level";

  // An origin at the level's size or below zero copies nothing. At -1 a 2 by 2 image would still
  // overlap the level by one column or row, but that part is not drawn either.
  for (auto [x, y] : std::vector<std::pair<int32_t, int32_t>>{{4, 0}, {0, 4}, {-1, 0}, {0, -1}}) {
    MakeLevel(kA8R8G8B8, 4, 4, 4);
    events_.clear();
    Copy(Image(24, 2, 2, std::vector<uint8_t>(12, 0x11)), x, y);
    EXPECT_FALSE(LevelTouched()) << x << "," << y;
    EXPECT_THAT(events_, ElementsAre("lock", "unlock"));
  }
}

TEST_F(TextureImageTest, NothingIsCopiedWithoutAConversion) {
  struct Case {
    std::string name;
    uint32_t depth;
    uint32_t format;
  };
  for (const auto& k : std::vector<Case>{{"16-bit depth", 16, kA8R8G8B8},
                                         {"zero depth", 0, kFormatR5G6B5}}) {
    SCOPED_TRACE(k.name);
    MakeLevel(k.format, 2, 2, 4);
    events_.clear();
    Copy(Image(k.depth, 2, 2, std::vector<uint8_t>(16, 0xFF)));
    EXPECT_FALSE(LevelTouched());
    EXPECT_TRUE(tiles_.empty());
    EXPECT_THAT(events_, ElementsAre("lock", "unlock"));
  }
  // A 16-bit format that the table does not describe.
  for (uint32_t i = 0; i < 4; ++i) Poke<uint32_t>(Addr(sym::PackedFormatTable) + 40 * i, kUnknownSixteenBit);
  // Both depths look up the layout of a 16-bit format in the table, so both must stop when no row
  // matches.
  for (uint32_t depth : {8u, 24u}) {
    MakeLevel(kFormatR5G6B5, 2, 2, 2);
    const uint32_t image = Image(depth, 2, 2, std::vector<uint8_t>(12, 0xFF));
    Palette(image, 0xFF, {0xFF, 0xFF, 0xFF, 0xFF});
    Copy(image);
    EXPECT_FALSE(LevelTouched()) << depth;
  }
}

TEST_F(TextureImageTest, AFailedConversionBufferCopiesNothingAndUnlocks) {
  for (uint32_t format : {kFormatA4R4G4B4, kA8R8G8B8}) {
    SCOPED_TRACE(format);
    MakeLevel(format, 2, 2, format == kA8R8G8B8 ? 4 : 2);
    const uint32_t image = Image(8, 2, 2, {1, 1, 1, 1});
    Palette(image, 1, {0xFF, 0xFF, 0xFF, 0xFF});
    events_.clear();
    {
      // The image is built before this point, so the conversion buffer is what cannot be
      // allocated. The level must be unlocked on this way out too.
      xrt::testkit::FailingAllocator fail(1);
      Copy(image);
    }
    EXPECT_FALSE(LevelTouched());
    EXPECT_THAT(events_, ElementsAre("lock", "unlock"));
  }
}

TEST_F(TextureImageTest, ARecordLoadsItsTextureFromTheCorner) {
  MakeLevel(kA8R8G8B8, 2, 2, 4);
  const uint32_t record = Alloc(20);
  // The record keeps its texture at offset 8, and the loader copies to (0, 0) of it and answers 1.
  Poke<uint32_t>(record + 8, kImageTexture);
  EXPECT_EQ(Call<uint32_t>(sym::TextureRecord_LoadImage, record, Image(24, 1, 1, {1, 2, 3})), 1u);
  EXPECT_EQ(Texel32(0, 0), 0xFF030201u);
}

}  // namespace
}  // namespace orvane::main_image
