// Guest textures bound through the cache on Mesa's CPU Vulkan driver and
// read back, against a reference made block by block from the tiling
// formula.

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>
#include <vector>

#include "fetch_constant_builder.h"
#include "headless_video.h"
#include "src/pavik_engine/gpu/render/surfaces/texture_layout.h"
#include "src/pavik_engine/gpu/render/textures/texture_binding.h"
#include "src/pavik_engine/gpu/render/textures/texture_cache.h"
#include "src/pavik_engine/gpu/render/textures/texture_formats.h"
#include "src/pavik_engine/gpu/render/textures/texture_upload.h"

namespace pavik::gpu {
namespace {

using testing_support::MakeFetch;
using testing_support::TextureShape;

// The fixture writes a texture as the guest would, header in an object and texels in physical
// memory, so a test goes through the same BindTextureLocked path a draw uses.
class TextureUploadTest : public testing_support::HeadlessVideoTest {
 protected:
  // A guest texture object with `fetch` in its header.
  uint32_t TextureObject(const FetchConstant& fetch) {
    const uint32_t object = Alloc(64);
    // The bind reads its six header words at object + 28; they end at byte 52, inside the 64
    // allocated.
    for (uint32_t i = 0; i < 6; ++i) Poke<uint32_t>(object + 28 + 4 * i, fetch[i]);
    return object;
  }
  // Random guest bytes over the texture's base level.
  void FillBase(const FetchConstant& fetch, uint32_t seed) {
    const TextureLevel level = TextureLevelLayout(fetch, 0);
    // The fixed seed gives the same bytes on each run, so a reported mismatch can be reproduced.
    std::mt19937 random(seed);
    uint8_t* data = PhysicalPage(level.page);
    for (uint32_t i = 0; i < level.size; ++i) data[i] = uint8_t(random());
  }
};

// The host bytes of level 0: each block taken from its tiled or linear
// place, swapped and converted on its own.
std::vector<uint8_t> Reference(const FetchConstant& fetch, const uint8_t* guest, uint32_t width, uint32_t height) {
  const TextureFormat info = TextureFormatInfo(FetchFormat(fetch), false);
  const uint32_t b = info.guestBytesPerBlock, block = info.blockSize;
  // Sizes round up to whole blocks: 64x32 texels in 4x4 blocks give 16x8 blocks, and uncompressed
  // formats with a block size of 1 keep their texel counts.
  const uint32_t wb = (width + block - 1) / block, hb = (height + block - 1) / block;
  const TextureLevel level = TextureLevelLayout(fetch, 0);
  const uint32_t pitch = level.pitch / block;
  std::vector<uint8_t> out(size_t{wb} * hb * info.hostBytesPerBlock);
  std::vector<uint8_t> guestBlock(b);
  for (uint32_t y = 0; y < hb; ++y) {
    for (uint32_t x = 0; x < wb; ++x) {
      // The tiling formula takes the base-2 logarithm of the block's bytes, which the trailing
      // zero count gives only for powers of two: 8 bytes give 3.
      const uint32_t offset = FetchTiled(fetch) ? TiledOffset2D(x, y, pitch, uint32_t(std::countr_zero(b)))
                                                : (y * pitch + x) * b;
      CopyWithEndianSwap(FetchEndian(fetch), guest + offset, guestBlock.data(), b);
      // Host rows are packed without the guest's pitch padding. With a pitch of 64 and a width of
      // 48, row 1 starts at guest block 64 but host block 48.
      uint8_t* host = out.data() + (size_t{y} * wb + x) * info.hostBytesPerBlock;
      if (info.conversion == TexelConversion::kCopy) {
        std::memcpy(host, guestBlock.data(), info.hostBytesPerBlock);
      } else {
        ConvertPacked16(info.conversion, guestBlock.data(), host, 1);
      }
    }
  }
  return out;
}

struct UploadCase {
  const char* name;
  uint32_t format;
  uint32_t width, height;
  uint32_t endian;
  bool tiled;
};

TEST_F(TextureUploadTest, BoundTexturesReadBackAsTheReference) {
  const UploadCase cases[] = {
      {"8:8:8:8 64x64 tiled, 8-in-32", 6, 64, 64, 2, true},
      {"8:8:8:8 40x24 tiled (partial tiles)", 6, 40, 24, 2, true},
      {"5:6:5 96x32 tiled, 8-in-16", 4, 96, 32, 1, true},
      {"4:4:4:4 32x40 tiled", 15, 32, 40, 1, true},
      {"8 128x16 tiled (1-byte blocks)", 2, 128, 16, 0, true},
      {"8:8 32x32 tiled", 10, 32, 32, 1, true},
      {"16:16:16:16 32x8 tiled", 26, 32, 8, 2, true},
      {"32:32:32:32 float 16x16 tiled, 8-in-32", 38, 16, 16, 2, true},
      {"DXT1 64x32 tiled", 18, 64, 32, 1, true},
      {"DXT5 32x32 tiled", 20, 32, 32, 1, true},
      {"8:8:8:8 48x20 linear (deferred)", 6, 48, 20, 2, false},
      {"DXT1 32x16 linear", 18, 32, 16, 1, false},
  };
  uint32_t page = 0x2000;
  for (const UploadCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextureShape shape;
    shape.format = c.format;
    shape.width = c.width;
    shape.height = c.height;
    shape.endian = c.endian;
    shape.tiled = c.tiled;
    // Pitch is the width rounded up to 32 texels: 40 becomes 64, 16 becomes 32.
    shape.pitchTexels = (c.width + 31) / 32 * 32;
    shape.basePage = page;
    const FetchConstant fetch = MakeFetch(shape);
    // Moves past this case's data, so that no two cases share a page: 16,384 bytes advance five
    // pages, and a partly used last page is also skipped.
    page += TextureLevelLayout(fetch, 0).size / 4096 + 1;
    FillBase(fetch, c.format * 131 + c.width);
    const uint32_t object = TextureObject(fetch);

    TextureBindNote note;
    const TextureBinding binding = BindTextureLocked(object, fetch, &note);
    // The bind sets the record only when it has a texture to return, so a null here means creation
    // failed and the lines below could not dereference it.
    ASSERT_NE(note.record, nullptr);
    TextureRecord& record = *note.record;
    EXPECT_TRUE(record.uploaded);
    // Slots 0 to 2 are the null textures a bind falls back to; a larger one belongs to a real
    // texture.
    EXPECT_GT(binding.slot, 2);
    // Must come before the read-back, which would otherwise miss conversions still waiting.
    FlushPendingTextureConversions();

    const TextureFormat info = TextureFormatInfo(c.format, false);
    const std::vector<uint8_t> expected =
        Reference(fetch, PhysicalPage(TextureLevelLayout(fetch, 0).page), c.width, c.height);
    const std::vector<uint8_t> actual = ReadBack(*record.texture, record.layout, record.hostFormat, record.hostWidth,
                                                 record.hostHeight, expected.size());
    ASSERT_EQ(actual.size(), expected.size());
    // Stops at the first mismatch, so a bad upload gives one message instead of one per byte. Byte
    // 70 with 4-byte host blocks is reported as block 17.
    size_t firstDifference = 0;
    while (firstDifference < expected.size() && actual[firstDifference] == expected[firstDifference]) {
      ++firstDifference;
    }
    EXPECT_EQ(firstDifference, expected.size())
        << "first difference at byte " << firstDifference << " of " << expected.size() << " (host block "
        << firstDifference / info.hostBytesPerBlock << ")";
    // The record reference above dangles after this call.
    ReleaseTexture(object);
  }
}

TEST_F(TextureUploadTest, ARebindUploadsOnlyWhatTheGuestRewrote) {
  TextureShape shape;
  shape.width = shape.height = 32;
  // Tiled textures are hashed directly by BindTextureLocked; linear ones go through UpdateTexture
  // and its periodic checks, which this test does not exercise.
  shape.tiled = true;
  shape.basePage = 0x3000;
  const FetchConstant fetch = MakeFetch(shape);
  FillBase(fetch, 7);
  const uint32_t object = TextureObject(fetch);
  TextureBindNote note;
  BindTextureLocked(object, fetch, &note);
  ASSERT_NE(note.record, nullptr);
  const uint64_t firstHash = note.record->storedHash;

  // The same frame binds again without looking; the next frame samples the
  // data and finds it unchanged, then changed.
  PhysicalPage(0x3000)[100] ^= 0xFF;
  // The record's check frame already equals the current frame, so the altered byte is not hashed
  // yet.
  BindTextureLocked(object, fetch, &note);
  EXPECT_EQ(note.record->storedHash, firstHash);
  // Moving the frame on makes the check frame stale, and the next bind hashes the memory again.
  AdvanceTextureFrame();
  BindTextureLocked(object, fetch, &note);
  EXPECT_NE(note.record->storedHash, firstHash) << "byte 100 lies in the sampled first 256 bytes";
  EXPECT_TRUE(note.record->uploaded);
  ReleaseTexture(object);
  EXPECT_EQ(FindTexture(object), nullptr);
}

}  // namespace
}  // namespace pavik::gpu
