/*
 * Checks the records that the description hooks write for textures, their levels and surfaces,
 * calling each hook with its arguments in r3 and up and reading the results from guest memory.
 * Describe fills the record with a marker before the call, so a refused request shows as a record
 * left whole. The words are compared with fixed tables and with the pitch a lock reports, and one
 * test tiles pixels by the described sizes and reads them back from the host side. Textures belong
 * to the fixture, while surfaces are destroyed by the test that makes them.
 */
#include "src/pavik_engine/gpu/d3d/hooks/resource/texture_descriptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_creation.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_locks.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_objects.h"
#include "src/pavik_engine/gpu/d3d/hooks/tests/resource_fixture.h"
#include "src/pavik_engine/gpu/render/surfaces/texture_layout.h"
#include "src/pavik_engine/gpu/render/textures/texture_formats.h"
#include "xrt/guestlib/graphics/registration.h"

namespace pavik::gpu {
namespace {

constexpr uint32_t kDescWords = kTextureDescriptionBytes / 4;
// The description's words.
enum DescWord : uint32_t {
  // The enumerators index the record's words from 0, so their order is the record's layout:
  // kDescFormat is word 4, at byte 16. Moving one shifts the checks of those after it.
  kDescType,
  kDescWidth,
  kDescHeight,
  kDescDepth,
  kDescFormat,
  kDescRowPitch,
  kDescSlicePitch,
  kDescBitsPerTexel,
  kDescWidthInBlocks,
  kDescHeightInBlocks,
  kDescDepthInBlocks,
  kDescBytesPerBlock,
  kDescExponentBias,
  kDescFlags,
  kDescMultisample,
};

class DescriptionTest : public testing_support::ResourceFixture {
 protected:
  // Releasing here rather than at the end of a test frees the textures even when an ASSERT leaves
  // the test early.
  ~DescriptionTest() override {
    for (uint32_t texture : textures_) ResourceDestroy(texture);
  }
  // Uses EXPECT because an ASSERT can't stand in a function that returns a value. A failure
  // returns 0, which is not kept for destruction and which the tests with one texture per row
  // skip.
  uint32_t Texture(uint32_t w, uint32_t h, uint32_t d, uint32_t levels, uint32_t format, uint32_t type = 3) {
    const uint32_t texture = CreateTexture(w, h, d, levels, 0, format, type);
    EXPECT_NE(texture, 0u);
    if (texture != 0) textures_.push_back(texture);
    return texture;
  }
  // The hook at a record filled with a marker; the record's words after.
  std::vector<uint32_t> Describe(void (*hook)(PPCContext&, uint8_t*), uint32_t texture, uint32_t level,
                                 uint32_t words) {
    const uint32_t record = Alloc(4 * words);
    // A word the hook leaves alone reads back as the marker and not as a plausible 0.
    for (uint32_t i = 0; i < words; ++i) Poke<uint32_t>(record + 4 * i, kMarker);
    ctx().r3 = texture, ctx().r4 = level, ctx().r5 = record;
    hook(ctx(), base());
    std::vector<uint32_t> out(words);
    for (uint32_t i = 0; i < words; ++i) out[i] = Peek<uint32_t>(record + 4 * i);
    return out;
  }
  std::vector<uint32_t> TilingDesc(uint32_t texture, uint32_t level) {
    return Describe(XGGetTextureDesc_hook, texture, level, kDescWords);
  }
  // What a lock of the level hands out: row pitch and address.
  std::pair<uint32_t, uint32_t> Lock(uint32_t texture, uint32_t level) {
    const uint32_t out = Alloc(8);
    LockTextureLevel({texture, 0, level, 0, false, 0, out});
    return {Peek<uint32_t>(out), Peek<uint32_t>(out + 4)};
  }

  static constexpr uint32_t kMarker = 0x5A5A5A5A;
  std::vector<uint32_t> textures_;
};

TEST_F(DescriptionTest, TheTilingDescriptionOfLevels) {
  struct Row {
    const char* what;
    uint32_t w, h, d, levels, format, type, level;
    // width, height, depth, resource type, bits per texel, width, height
    // and depth in blocks, bytes per block
    uint32_t width, height, depth, resource_type, bpp, width_blocks, height_blocks, depth_blocks, block_bytes;
  };
  // The block counts are padded sizes. For 100 x 40 tiled texels both sides round up to a multiple
  // of 32, giving 128 x 64. Level 2 of the block-compressed chain is 256 >> 2 = 64 texels or 16
  // blocks, padded to 32 blocks, so a row takes 32 times 8 = 256 bytes. The cube is made with
  // depth 6 for its faces but is described with depth 1.
  const Row rows[] = {
      {"tiled 32-bit", 256, 256, 1, 1, 0x186, 3, 0, 256, 256, 1, 3, 32, 256, 256, 1, 4},
      {"tiled 32-bit, rows to a whole tile", 100, 40, 1, 1, 0x186, 3, 0, 100, 40, 1, 3, 32, 128, 64, 1, 4},
      // A linear level of one level keeps its own rows; its pitch is 256 bytes aligned.
      {"linear 32-bit", 100, 100, 1, 1, 0x86, 3, 0, 100, 100, 1, 3, 32, 128, 100, 1, 4},
      {"block-compressed base", 256, 256, 1, 9, 0x152, 3, 0, 256, 256, 1, 3, 4, 64, 64, 1, 8},
      {"block-compressed level 2", 256, 256, 1, 9, 0x152, 3, 2, 64, 64, 1, 3, 4, 32, 32, 1, 8},
      {"16-bit", 64, 64, 1, 1, 0x14A, 3, 0, 64, 64, 1, 3, 16, 64, 64, 1, 2},
      // Its levels lie in the packed tail, laid out as the base is.
      {"volume level 1", 32, 16, 8, 2, 6, 17, 1, 16, 8, 4, 17, 32, 64, 32, 8, 4},
      {"cube", 64, 64, 6, 1, 0x186, 18, 0, 64, 64, 1, 18, 32, 64, 64, 1, 4},
  };
  for (const Row& row : rows) {
    const uint32_t texture = Texture(row.w, row.h, row.d, row.levels, row.format, row.type);
    if (texture == 0) continue;
    const std::vector<uint32_t> desc = TilingDesc(texture, row.level);
    EXPECT_EQ(desc[kDescType], row.resource_type) << row.what;
    EXPECT_EQ(desc[kDescWidth], row.width) << row.what;
    EXPECT_EQ(desc[kDescHeight], row.height) << row.what;
    EXPECT_EQ(desc[kDescDepth], row.depth) << row.what;
    EXPECT_EQ(desc[kDescFormat], row.format) << row.what;
    EXPECT_EQ(desc[kDescBitsPerTexel], row.bpp) << row.what;
    EXPECT_EQ(desc[kDescWidthInBlocks], row.width_blocks) << row.what;
    EXPECT_EQ(desc[kDescHeightInBlocks], row.height_blocks) << row.what;
    EXPECT_EQ(desc[kDescDepthInBlocks], row.depth_blocks) << row.what;
    EXPECT_EQ(desc[kDescBytesPerBlock], row.block_bytes) << row.what;
    // A row of blocks is as long as a lock of the level says.
    EXPECT_EQ(desc[kDescRowPitch], Lock(texture, row.level).first) << row.what;
    EXPECT_EQ(desc[kDescRowPitch], row.width_blocks * row.block_bytes) << row.what;
    EXPECT_EQ(desc[kDescFlags], 0u) << row.what;
    EXPECT_EQ(desc[kDescMultisample], 0u) << row.what;
  }
}

TEST_F(DescriptionTest, TheExponentBiasIsSigned) {
  const uint32_t texture = Texture(16, 16, 1, 1, 0x186);
  // Bits 13 to 18 of the word at byte 40 hold the bias. All six set mean -1, so the record must
  // hold the sign-extended 0xFFFFFFFF and not 63.
  Poke<uint32_t>(texture + 40, Peek<uint32_t>(texture + 40) | (0x3Fu << 13));
  EXPECT_EQ(TilingDesc(texture, 0)[kDescExponentBias], 0xFFFFFFFFu);
}

// What the copy into a tiled level writes by the description, the
// renderer's upload of the level reads back as the source.
TEST_F(DescriptionTest, ACopyByTheDescriptionReadsBackThroughTheRenderersUpload) {
  struct Row {
    const char* what;
    uint32_t w, h, format;
  };
  const Row rows[] = {
      {"32-bit", 64, 48, 0x186},
      {"block-compressed", 128, 64, 0x152},
      {"16-bit, one row of tiles", 40, 20, 0x14A},
  };
  RecompiledFunction tile = nullptr;
  for (const xrt::crt::CrtRoutine& routine : xrt::graphics::GraphicsRoutines()) {
    if (std::string_view(routine.name) == "XGTileSurface") tile = routine.entry;
  }
  ASSERT_NE(tile, nullptr);
  for (const Row& row : rows) {
    const uint32_t texture = Texture(row.w, row.h, 1, 1, row.format);
    if (texture == 0) continue;
    const std::vector<uint32_t> desc = TilingDesc(texture, 0);
    const auto [pitch, bits] = Lock(texture, 0);
    const uint32_t block_bytes = desc[kDescBytesPerBlock];
    // The low six bits of the format word select the block size. For 0x152 that is format 18 with
    // 4 x 4 blocks: 128 x 64 texels become 32 columns by 16 lines.
    const BlockSize block = GetGuestFormatBlockSize(row.format & 0x3F);
    const uint32_t columns = row.w / block.width, lines = row.h / block.height;
    const uint32_t source_pitch = columns * block_bytes;
    const uint32_t source = Alloc(source_pitch * lines);
    // The product i * 7 alone repeats every 256 bytes, exactly one source row in the first two
    // cases, so rows in the wrong order would still match. The i / 251 term makes neighbouring
    // rows differ.
    for (uint32_t i = 0; i < source_pitch * lines; ++i) Poke<uint8_t>(source + i, uint8_t(i * 7 + i / 251));
    const uint32_t rect = Object({{0, 0}, {4, 0}, {8, columns}, {12, lines}}, 16);
    // The lock gives its pitch in bytes but the routine takes the surface width in blocks: 256 / 4
    // = 64 in the 32-bit case. The height is the padded one from the record, while the rectangle
    // limits the copy to the real columns and lines.
    ctx().r3 = bits, ctx().r4 = pitch / block_bytes, ctx().r5 = desc[kDescHeightInBlocks], ctx().r6 = 0;
    ctx().r7 = source, ctx().r8 = source_pitch, ctx().r9 = rect, ctx().r10 = block_bytes;
    tile(ctx(), base());
    D3DTexture_UnlockRect_hook((ctx().r3 = texture, ctx()), base());

    std::vector<uint8_t> expected(source_pitch * lines);
    // Bits 6 and 7 of this word are the byte order the texture was made with, 1 for format 0x152.
    // The source is swapped by it too, since the host level is expected in swapped order.
    const uint32_t endian = (Peek<uint32_t>(texture + 32) >> 6) & 3;
    CopyWithEndianSwap(endian, xrt::memory::TranslateVirtual(base(), source), expected.data(), expected.size());
    EXPECT_EQ(HostLevel(texture, 0, columns, lines), expected) << row.what;
  }
}

TEST_F(DescriptionTest, WhatCantBeDescribedIsRefusedAndNothingWritten) {
  const uint32_t texture = Texture(64, 64, 1, 3, 0x186);
  const uint32_t surface = CreateSurface(64, 64, 6, 0, 0);
  ASSERT_NE(surface, 0u);
  // Order matters: this texture is created while format 6 still has a size, and its table entry is
  // cleared after. The other texture shares the format, so its levels out of range must be refused
  // for the level and not for the format.
  const uint32_t sizeless = Texture(16, 16, 1, 1, 0x186);
  Poke<uint8_t>(GuestLibrary().format_table + 2 * 6 + 1, 0);  // format 6 has no size now
  struct Row {
    const char* what;
    uint32_t texture, level;
    const char* why;
  };
  const Row rows[] = {
      {"no texture", 0, 0, "no texture object"},
      {"past the guest space", 0xFFFFFFF0u, 0, "no texture object"},
      {"a surface", surface, 0, "not a texture"},
      {"past the last level", texture, 3, "no such level"},
      {"a level number from elsewhere", texture, 0x8000, "no such level"},
      {"a format without a size", sizeless, 0, "a format without a size"},
  };
  for (const Row& row : rows) {
    const std::vector<uint32_t> desc = TilingDesc(row.texture, row.level);
    EXPECT_EQ(desc, std::vector<uint32_t>(kDescWords, kMarker)) << row.what;
    EXPECT_TRUE(log().Contains(row.why)) << row.what;
  }
  ctx().r3 = texture, ctx().r4 = 0, ctx().r5 = 0xFFFFFFE0u;  // the record would leave the guest space
  XGGetTextureDesc_hook(ctx(), base());
  EXPECT_TRUE(log().Contains("no description record"));
  ResourceDestroy(surface);
}

TEST_F(DescriptionTest, LevelDescriptions) {
  const uint32_t texture = Texture(200, 100, 1, 0, 0x186);
  struct Row {
    uint32_t level, width, height;
  };
  // Sides halve rounding down and stop at 1: level 3 is 25 x 12, and level 7 is 1 x 1 although 100
  // >> 7 is 0. Asking for 0 levels made the whole chain, 0 to 7.
  for (const Row& row : {Row{0, 200, 100}, Row{1, 100, 50}, Row{3, 25, 12}, Row{7, 1, 1}}) {
    EXPECT_EQ(Describe(D3DTexture_GetLevelDesc_hook, texture, row.level, 8),
              (std::vector<uint32_t>{0x186, 4, 0, 0, 0, 0, row.width, row.height}))
        << row.level;
  }
  // Level 8 is past the chain of 200 x 100.
  EXPECT_EQ(Describe(D3DTexture_GetLevelDesc_hook, texture, 8, 8), std::vector<uint32_t>(8, kMarker));
  EXPECT_TRUE(log().Contains("no such level"));
}

// The description slot (22) serves the main image's surface description (surface, record) and
// the modules' level description (texture, level, record).
TEST_F(DescriptionTest, TheDescriptionSlotTellsSurfacesFromTextures) {
  const uint32_t texture = Texture(64, 32, 1, 2, 0x186);
  EXPECT_EQ(Describe(D3DSurfaceOrLevel_GetDesc_hook, texture, 1, 8),
            (std::vector<uint32_t>{0x186, 4, 0, 0, 0, 0, 32, 16}));
  const uint32_t surface = CreateSurface(320, 200, 6, 1, 0);
  ASSERT_NE(surface, 0u);
  const uint32_t record = Alloc(32);
  // A surface call has its record in r4, where a texture call has its level, so the hook must tell
  // the two forms apart by the object in r3.
  ctx().r3 = surface, ctx().r4 = record;
  D3DSurfaceOrLevel_GetDesc_hook(ctx(), base());
  const uint32_t expected[8] = {6, 4, 0, 0, 1, 0, 320, 200};
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(Peek<uint32_t>(record + 4 * i), expected[i]) << i;
  ResourceDestroy(surface);
}

}  // namespace
}  // namespace pavik::gpu
