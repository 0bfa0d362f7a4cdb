/*
 * Checks the hook that makes a texture from an image file held in guest memory. MakeFile builds
 * the file from a FileSpec, and Load copies it into guest memory, passes it with the arguments of
 * a Call and returns the result code and the stored texture. The success test compares the host
 * bytes of each level with what Expected derives from the file's pixels. The refusal test starts
 * from defaults that would be accepted, spoils something in each row and expects no texture and a
 * single refusal in the log.
 */
#include "src/pavik_engine/gpu/d3d/hooks/device/texture_from_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_objects.h"
#include "src/pavik_engine/gpu/d3d/hooks/tests/resource_fixture.h"
#include "xrt/kit/graphics_records.h"

namespace pavik::gpu {
namespace {

constexpr uint32_t kFromFile = xrt::kit::kTextureSizeFromFile;
constexpr uint32_t kBackdropFormat = 0x28280186;  // 8:8:8:8, tiled
constexpr uint32_t kPatternFormat = 0x18280186;
constexpr uint32_t kLinearFormat = 0x86;
// Masks apply to a pixel read as a little-endian word, so 0x00FF0000 is the byte at offset 2.
constexpr uint32_t kArgb[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};  // red, green, blue, alpha
constexpr uint32_t kAbgr[4] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
constexpr uint32_t kSharedByte[4] = {0x00FF0000, 0x00FF0000, 0x000000FF, 0xFF000000};

// An image file: the header's fields and the pixels that follow it.
struct FileSpec {
  uint32_t width = 8, height = 8;
  uint32_t levels = 1;  // the header's level count, with its flag when above 1
  // Only the pointer is kept, so the mask array has to outlive the FileSpec.
  const uint32_t* masks = kArgb;
  uint32_t pixel_flags = 0x41;  // colour with alpha
  uint32_t bits = 32;
  uint32_t four_cc = 0;
  uint32_t magic = 0x20534444;
  uint32_t header_size = 124;
  uint32_t pitch = 0;  // with its flag when not 0
  uint32_t caps2 = 0;
  int64_t pixel_bytes = -1;  // how many follow the header; -1: every level's
};

uint32_t LevelSide(uint32_t side, uint32_t level) { return std::max(side >> level, 1u); }

std::vector<uint8_t> MakeFile(const FileSpec& s) {
  // The header starts zeroed, so fields not written below stay 0. Words are stored lowest byte
  // first, whatever the host's byte order.
  std::vector<uint8_t> file(kTextureFileHeaderSize);
  auto word = [&](uint32_t offset, uint32_t value) {
    for (uint32_t i = 0; i < 4; ++i) file[offset + i] = uint8_t(value >> (8 * i));
  };
  word(0, s.magic);
  word(4, s.header_size);
  word(8, 0x1007 | (s.levels > 1 ? 0x20000 : 0) | (s.pitch ? 0x8 : 0));
  word(12, s.height);
  word(16, s.width);
  word(20, s.pitch);
  word(28, s.levels);
  word(76, 32);
  word(80, s.pixel_flags);
  word(84, s.four_cc);
  word(88, s.bits);
  for (uint32_t i = 0; i < 4; ++i) word(92 + 4 * i, s.masks[i]);
  word(108, 0x1000);
  word(112, s.caps2);
  uint64_t bytes = 0;
  // Levels follow each other without gaps at 4 bytes a pixel: 64 x 64 with four levels takes 16384
  // + 4096 + 1024 + 256 = 21760 bytes. A pixel_bytes of 0 or more replaces the sum, to cut a file
  // short.
  for (uint32_t level = 0; level < s.levels; ++level) {
    bytes += uint64_t{LevelSide(s.width, level)} * LevelSide(s.height, level) * 4;
  }
  if (s.pixel_bytes >= 0) bytes = uint64_t(s.pixel_bytes);
  for (uint64_t i = 0; i < bytes; ++i) file.push_back(uint8_t(i * 13 + i / 256 + 7));
  return file;
}

// What the caller passes besides the file.
struct Call {
  uint32_t width = kFromFile, height = kFromFile, levels = 1;
  uint32_t format = kBackdropFormat;
  uint32_t colour_key = 0, source_information = 0;
  bool out = true;
  // Wider than the 32-bit argument it becomes, so that 0xFFFFFFF0 stays positive and isn't taken
  // for the default.
  int64_t size = -1;  // the file's when -1
};

class TextureFileTest : public testing_support::ResourceFixture {
 protected:
  ~TextureFileTest() override {
    for (uint32_t texture : textures_) ResourceDestroy(texture);
  }
  struct Result {
    uint32_t result, texture;
  };
  Result Load(const std::vector<uint8_t>& file, const Call& call) {
    const uint32_t data = Alloc(uint32_t(file.size()));
    std::memcpy(xrt::memory::TranslateVirtual(base(), data), file.data(), file.size());
    const uint32_t out = call.out ? Alloc(4) : 0;
    // The word starts non-zero, so reading 0 after a refusal proves that the hook cleared it.
    if (out) Poke<uint32_t>(out, 0xDEAD);
    const uint32_t stack = Alloc(0x100);
    ctx().r1 = stack;
    ctx().r3 = device_, ctx().r4 = data, ctx().r5 = call.size >= 0 ? uint32_t(call.size) : uint32_t(file.size());
    ctx().r6 = call.width, ctx().r7 = call.height, ctx().r8 = call.levels, ctx().r9 = 0, ctx().r10 = call.format;
    // The parameter area: pool, filter, level filter, colour key, source
    // information, palette, out.
    const uint32_t stacked[7] = {0, 0xFFFFFFFF, 0xFFFFFFFF, call.colour_key, call.source_information, 0, out};
    // Eight arguments go in r3 to r10 and the other seven on the stack, one word every 8 bytes
    // from 0x54: the colour key lands at 0x6C and the out pointer at 0x84.
    for (uint32_t i = 0; i < 7; ++i) Poke<uint32_t>(stack + 0x54 + 8 * i, stacked[i]);
    D3DXCreateTextureFromFileInMemoryEx_hook(ctx(), base());
    Result r{uint32_t(ctx().r3), out ? Peek<uint32_t>(out) : 0};
    // After a failure the word could still be the 0xDEAD preset, which must not reach
    // ResourceDestroy, so the result code is checked as well.
    if (r.texture != 0 && r.result == kTextureFileDone) textures_.push_back(r.texture);
    return r;
  }
  size_t Refusals() {
    size_t count = 0;
    for (const xrt::testkit::LogLine& line : log().lines()) count += line.text.find("refused") != std::string::npos;
    return count;
  }

  std::vector<uint32_t> textures_;
};

// The host bytes of a file's pixel: blue, green, red, alpha (opaque without
// an alpha channel).
std::vector<uint8_t> Expected(const FileSpec& s, const uint8_t* pixels, uint32_t count) {
  // The zeros below the mask give the byte: 0x00FF0000 has 16, so 16 / 8 = 2. An empty mask gives
  // -1, no usable index, which is why the alpha byte is read only when its mask is set.
  auto byte_of = [](uint32_t mask) { return mask == 0 ? -1 : int(std::countr_zero(mask) / 8); };
  const bool alpha = (s.pixel_flags & 1) && s.masks[3] != 0;
  std::vector<uint8_t> out;
  for (uint32_t i = 0; i < count; ++i, pixels += 4) {
    out.push_back(pixels[byte_of(s.masks[2])]);
    out.push_back(pixels[byte_of(s.masks[1])]);
    out.push_back(pixels[byte_of(s.masks[0])]);
    out.push_back(alpha ? pixels[byte_of(s.masks[3])] : 0xFF);
  }
  return out;
}

TEST_F(TextureFileTest, TheLevelsHoldTheFilesPixels) {
  struct Row {
    const char* what;
    FileSpec file;
    Call call;
    uint32_t levels;  // of the texture
  };
  const uint32_t no_alpha[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
  // Asking for 0 levels takes as many as the file holds, not a full chain: the 64 x 64 file with
  // four levels gives 4, where a full chain has 7. The pitch of 32 is accepted because 8 pixels
  // take 32 bytes.
  const Row rows[] = {
      {"the backdrop's kind: one level, tiled", {.width = 96, .height = 40}, {}, 1},
      {"a pattern: the file's levels, opaque",
       {.width = 6, .height = 6, .masks = no_alpha, .pixel_flags = 0x40},
       {.levels = 0, .format = kPatternFormat},
       1},
      {"the channels in another order", {.width = 16, .height = 4, .masks = kAbgr}, {}, 1},
      {"linear rows", {.width = 20, .height = 10}, {.format = kLinearFormat}, 1},
      {"a level chain, its last levels in the packed tail", {.width = 64, .height = 64, .levels = 4}, {.levels = 0}, 4},
      {"a chain of small levels, all in the tail", {.width = 16, .height = 8, .levels = 3}, {.levels = 0}, 3},
      {"fewer levels than the file holds", {.width = 32, .height = 32, .levels = 3}, {.levels = 2}, 2},
      {"sizes the caller gives, the file's", {.width = 12, .height = 8}, {.width = 12, .height = 8}, 1},
      {"the row pitch the rows have", {.width = 8, .height = 8, .pitch = 32}, {}, 1},
  };
  for (const Row& row : rows) {
    const std::vector<uint8_t> file = MakeFile(row.file);
    const Result r = Load(file, row.call);
    ASSERT_EQ(r.result, kTextureFileDone) << row.what;
    ASSERT_NE(r.texture, 0u) << row.what;
    // Bits 6 to 9 of the word at byte 44 hold the index of the last level, so a texture of four
    // levels stores 3.
    EXPECT_EQ(((Peek<uint32_t>(r.texture + 44) >> 6) & 0xF) + 1, row.levels) << row.what;
    EXPECT_EQ((Peek<uint32_t>(r.texture) >> 8) & 0xF, 0u) << row.what << ": every lock was undone";
    const uint8_t* pixels = file.data() + kTextureFileHeaderSize;
    for (uint32_t level = 0; level < row.levels; ++level) {
      const uint32_t w = LevelSide(row.file.width, level), h = LevelSide(row.file.height, level);
      EXPECT_EQ(HostLevel(r.texture, level, w, h), Expected(row.file, pixels, w * h))
          << row.what << ", level " << level;
      // The next level's pixels start right behind this one's, the order in which MakeFile counts
      // them.
      pixels += size_t{w} * h * 4;
    }
  }
}

TEST_F(TextureFileTest, WhatCantBeServedIsRefused) {
  struct Row {
    const char* what;
    FileSpec file;
    Call call;
    const char* why;
  };
  // The sizes are chosen to meet the named cause. 64 x 63 pixels are one row short of the header's
  // 64 x 64. Three levels from 8 x 8 need 256 + 64 + 16 = 336 bytes and get 256. The 4 x 4 file
  // does carry data for its fourth level, so only the count is wrong: 4, 2, 1 is three levels.
  const Row rows[] = {
      {"shorter than a header", {}, {.size = 100}, "shorter than its header"},
      {"another magic", {.magic = 0x20534443}, {}, "not an image file"},
      {"another header size", {.header_size = 120}, {}, "another header size"},
      {"a size past the data", {.width = 64, .height = 64, .pixel_bytes = 64 * 63 * 4}, {}, "pixels past its end"},
      {"a level count past the data",
       {.width = 8, .height = 8, .levels = 3, .pixel_bytes = 8 * 8 * 4},
       {.levels = 0},
       "pixels past its end"},
      {"more levels than the size has",
       {.width = 4, .height = 4, .levels = 4},
       {.levels = 0},
       "more levels than its size has"},
      {"a size no texture has", {.width = 0}, {}, "a size no texture has"},
      {"compressed pixels", {.pixel_flags = 0x4, .four_cc = 0x31545844}, {}, "pixels other than 32-bit colour"},
      {"16-bit pixels", {.bits = 16}, {}, "pixels other than 32-bit colour"},
      {"channels that share a byte", {.masks = kSharedByte}, {}, "channels other than whole bytes"},
      {"a cube", {.caps2 = 0x200}, {}, "a cube or a volume"},
      {"padded rows", {.pitch = 64}, {}, "rows with padding"},
      {"another texture format", {}, {.format = 0x14A}, "a texture format other than 8:8:8:8"},
      {"another size", {}, {.width = 16}, "a size other than the file's"},
      {"more levels than the file holds", {}, {.levels = 2}, "more levels than the file holds"},
      {"a colour key", {}, {.colour_key = 0xFF00FF00}, "a colour key"},
      {"a source-information record", {}, {.source_information = 0x1000}, "a source-information record"},
      {"a size that leaves the guest space", {}, {.size = 0xFFFFFFF0}, "the file leaves the guest space"},
      {"nowhere to put the texture", {}, {.out = false}, "nowhere to put the texture"},
  };
  for (const Row& row : rows) {
    // Lines left from an earlier row would add to the count of refusals and could supply the
    // expected reason.
    log().Clear();
    const size_t made = allocations.size();
    const Result r = Load(MakeFile(row.file), row.call);
    EXPECT_EQ(r.result, kTextureFileInvalid) << row.what;
    EXPECT_EQ(r.texture, 0u) << row.what;
    EXPECT_EQ(allocations.size(), made) << row.what << ": no texture was made";
    EXPECT_EQ(Refusals(), 1u) << row.what;
    EXPECT_TRUE(log().Contains(row.why)) << row.what;
  }
}

TEST_F(TextureFileTest, NoMemoryForTheTextureIsItsOwnFailure) {
  // The file and the call are the accepted defaults, so the texture's allocation is what fails.
  // That has a result code of its own, and the out word must still be cleared.
  RefuseAfter(0);
  const Result r = Load(MakeFile({}), {});
  EXPECT_EQ(r.result, kTextureFileNoMemory);
  EXPECT_EQ(r.texture, 0u);
  EXPECT_TRUE(log().Contains("no memory for the texture"));
}

}  // namespace
}  // namespace pavik::gpu
