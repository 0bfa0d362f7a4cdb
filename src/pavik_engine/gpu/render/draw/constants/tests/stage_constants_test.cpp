/*
 * Checks how a stage's shader constants are copied from the big-endian device image into an upload
 * ring, and when an earlier upload may serve another draw. Each test sends its draws through one
 * cache, so an equal cpu pointer means reuse and a different one a new copy. Reuse depends on the
 * constants a shader reads, its literals, the image's bytes and, for chained draws, a token with a
 * mask of dirty lines. A line is 64 bytes, or four constants.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fake_render_device.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"
#include "src/pavik_engine/gpu/render/draw/constants/stage_constants.h"

namespace pavik::gpu {
namespace {

using testing_support::FakeRenderDevice;

// A device image whose vertex constant c holds the big-endian words
// (c, c + 1000, c + 2000, c + 3000).
class StageConstantsTest : public ::testing::Test {
 protected:
  // The values differ in every word, so a wrong constant or component shows in the number itself:
  // constant 7, component 2 holds 2007.
  void SetUp() override {
    ASSERT_TRUE(ring_.Init(&device_, "constants", false));
    image_.assign(kDeviceImageSize, 0);
    for (uint32_t c = 0; c < 256; ++c) {
      for (uint32_t k = 0; k < 4; ++k) SetConstant(c, k, c + 1000 * k);
    }
  }

  // Swaps to guest byte order and writes into the vertex area only; the pixel test fills its own
  // area.
  void SetConstant(uint32_t c, uint32_t k, uint32_t value) {
    const uint32_t be = __builtin_bswap32(value);
    std::memcpy(image_.data() + kConstantArea0 + 16 * c + 4 * k, &be, 4);
  }

  // Reads without a swap, since uploads hold host order, and expects constant c at 16 * c, the
  // same place as in the image's constant area.
  static uint32_t UploadedWord(const UploadAllocation& upload, uint32_t c, uint32_t k) {
    uint32_t value;
    std::memcpy(&value, upload.cpu + 16 * c + 4 * k, 4);
    return value;
  }

  ConstantSource Source() { return MakeConstantSource(image_.data(), nullptr, ShaderStage::kVertex); }

  // Passes the fixture's cache each time, so successive calls in a test behave like successive
  // draws. The entry tells the cache whose literals an upload holds.
  UploadAllocation Upload(const ConstantSource& source, const uint32_t* use, const ShaderCacheEntry* entry,
                          std::span<const ShaderLiteral> literals = {}) {
    UploadAllocation out;
    UploadStageConstants(out, ring_, source, use, cache_, entry, literals);
    return out;
  }

  FakeRenderDevice device_;
  UploadRing ring_;
  std::vector<uint8_t> image_;
  StageConstantCache cache_;
};

// One bit per constant: constant 100 is bit 4 of word 3. Use returns a reference, so the words of
// a temporary Mask are good only until the end of the full expression; a mask needed longer is
// copied into a variable.
struct Mask {
  uint32_t words[8] = {};
  Mask& Use(uint32_t c) {
    words[c / 32] |= 1u << (c % 32);
    return *this;
  }
};

TEST_F(StageConstantsTest, UploadSizeFollowsTheHighestUsedLine) {
  struct Case {
    std::vector<uint32_t> used;
    bool all;
    uint64_t bytes;
  };
  const Case cases[] = {
      {{0}, false, 64},          {{3}, false, 64},     {{4}, false, 128}, {{0, 100}, false, 26 * 64},
      {{255}, false, 4096},      {{}, false, 16},      {{}, true, 4112},
  };
  for (const Case& c : cases) {
    Mask mask;
    for (uint32_t used : c.used) mask.Use(used);
    // Without the reset an upload from an earlier row could serve this one and bring its own size.
    cache_.Reset();
    const UploadAllocation upload = Upload(Source(), c.all ? AllConstantsUsed() : mask.words, nullptr);
    ASSERT_NE(upload.cpu, nullptr);
    EXPECT_EQ(upload.size, c.bytes) << "first used " << (c.used.empty() ? -1 : int(c.used[0]));
  }
}

TEST_F(StageConstantsTest, LinesArriveInHostOrderAndAFullUploadEndsInZeros) {
  const UploadAllocation upload = Upload(Source(), AllConstantsUsed(), nullptr);
  ASSERT_NE(upload.cpu, nullptr);
  EXPECT_EQ(UploadedWord(upload, 0, 0), 0u);
  EXPECT_EQ(UploadedWord(upload, 7, 2), 2007u);
  EXPECT_EQ(UploadedWord(upload, 255, 3), 3255u);
  const uint8_t zeros[16] = {};
  EXPECT_EQ(std::memcmp(upload.cpu + 4096, zeros, 16), 0);
}

// The shader reads only constant 0, but its literal at 255 stretches the upload from 64 to 4096
// bytes. An unchanged second draw of the same shader shares the memory; a change to constant 0
// forces a new copy.
TEST_F(StageConstantsTest, LiteralAtTheTopIsWrittenAndTheUploadServesTheNextDraw) {
  ShaderCacheEntry entry{};
  const ShaderLiteral literal{255, {0x3F800000, 2, 3, 4}};
  const Mask use = Mask().Use(0);
  const UploadAllocation first = Upload(Source(), use.words, &entry, {&literal, 1});
  ASSERT_NE(first.cpu, nullptr);
  EXPECT_EQ(first.size, 4096u);
  EXPECT_EQ(UploadedWord(first, 255, 0), 0x3F800000u);
  EXPECT_EQ(UploadedWord(first, 255, 3), 4u);

  const UploadAllocation second = Upload(Source(), use.words, &entry, {&literal, 1});
  EXPECT_EQ(second.cpu, first.cpu);

  SetConstant(0, 1, 77);
  const UploadAllocation third = Upload(Source(), use.words, &entry, {&literal, 1});
  ASSERT_NE(third.cpu, nullptr);
  EXPECT_NE(third.cpu, first.cpu);
  EXPECT_EQ(UploadedWord(third, 0, 1), 77u);
}

// A shader's literal lies in the upload where the game's constant would be;
// a later shader that reads that constant must get the game's value.
TEST_F(StageConstantsTest, ReuseNeverServesALiteralForTheGamesConstant) {
  ShaderCacheEntry withLiteral{};
  const ShaderLiteral literal{5, {0xAAAAAAAA, 0xBBBBBBBB, 0xCCCCCCCC, 0xDDDDDDDD}};
  const UploadAllocation first = Upload(Source(), Mask().Use(4).words, &withLiteral, {&literal, 1});
  ASSERT_NE(first.cpu, nullptr);
  EXPECT_EQ(UploadedWord(first, 5, 0), 0xAAAAAAAAu);

  ShaderCacheEntry plain{};
  const UploadAllocation second = Upload(Source(), Mask().Use(4).Use(5).words, &plain);
  ASSERT_NE(second.cpu, nullptr);
  EXPECT_NE(second.cpu, first.cpu);
  EXPECT_EQ(UploadedWord(second, 5, 0), 5u);
  EXPECT_EQ(UploadedWord(second, 5, 3), 3005u);

  // Neither does a chained draw whose dirty mask says nothing changed.
  uint64_t dirty = 0;
  // Both chained draws carry token 9 and a clear mask, so nothing but the literal left in the held
  // upload stands against reuse.
  ChainConstants chain;
  chain.group_mask0 = &dirty;
  chain.chain_token = 9;
  const ConstantSource chained = MakeConstantSource(image_.data(), &chain, ShaderStage::kVertex);
  Upload(chained, Mask().Use(4).words, &withLiteral, {&literal, 1});
  const UploadAllocation third = Upload(chained, Mask().Use(5).words, &plain);
  ASSERT_NE(third.cpu, nullptr);
  EXPECT_EQ(UploadedWord(third, 5, 0), 5u);
}

// And the other way round: an upload without a shader's literals never
// serves that shader.
TEST_F(StageConstantsTest, AShaderWithLiteralsTakesOnlyAnUploadOfItsOwn) {
  ShaderCacheEntry plain{};
  const UploadAllocation first = Upload(Source(), Mask().Use(4).words, &plain);
  ShaderCacheEntry withLiteral{};
  const ShaderLiteral literal{6, {1, 2, 3, 4}};
  const UploadAllocation second = Upload(Source(), Mask().Use(4).words, &withLiteral, {&literal, 1});
  ASSERT_NE(second.cpu, nullptr);
  EXPECT_NE(second.cpu, first.cpu);
  EXPECT_EQ(UploadedWord(second, 6, 0), 1u);
}

TEST_F(StageConstantsTest, ChainedDrawsCompareOnlyTheDirtyLines) {
  uint64_t dirty = ~uint64_t{0};
  ChainConstants chain;
  chain.group_mask0 = &dirty;
  chain.chain_token = 41;
  const ConstantSource source = MakeConstantSource(image_.data(), &chain, ShaderStage::kVertex);
  const Mask use = Mask().Use(0).Use(8);
  const UploadAllocation first = Upload(source, use.words, nullptr);
  ASSERT_NE(first.cpu, nullptr);
  EXPECT_EQ(dirty, 0u);  // consumed

  dirty = LineBit(0);  // line 0 marked but unchanged
  EXPECT_EQ(Upload(source, use.words, nullptr).cpu, first.cpu);

  SetConstant(8, 0, 123);
  dirty = LineBit(2);
  const UploadAllocation changed = Upload(source, use.words, nullptr);
  ASSERT_NE(changed.cpu, first.cpu);
  EXPECT_EQ(UploadedWord(changed, 8, 0), 123u);

  // Another generation compares every line, whatever its mask says.
  SetConstant(0, 0, 55);
  // The mask is clear although constant 0 changed, so only the new token can reveal it: a mask
  // speaks for its own generation, not for an upload made under another.
  dirty = 0;
  chain.chain_token = 42;
  const ConstantSource next = MakeConstantSource(image_.data(), &chain, ShaderStage::kVertex);
  const UploadAllocation fresh = Upload(next, use.words, nullptr);
  ASSERT_NE(fresh.cpu, changed.cpu);
  EXPECT_EQ(UploadedWord(fresh, 0, 0), 55u);
}

// Only a reuse that consumes a new generation's dirty lines narrows what the
// upload is known to hold; a draw without a generation leaves it.
TEST_F(StageConstantsTest, AReuseWithoutAGenerationKeepsWhatTheUploadHolds) {
  uint64_t dirty = ~uint64_t{0};
  ChainConstants chain;
  chain.group_mask0 = &dirty;
  chain.chain_token = 41;
  const UploadAllocation first =
      Upload(MakeConstantSource(image_.data(), &chain, ShaderStage::kVertex), Mask().Use(0).Use(8).words, nullptr);
  ASSERT_NE(first.cpu, nullptr);
  EXPECT_EQ(Upload(Source(), Mask().Use(0).words, nullptr).cpu, first.cpu);
  EXPECT_EQ(Upload(Source(), Mask().Use(8).words, nullptr).cpu, first.cpu) << "constant 8 is still held";
}

TEST_F(StageConstantsTest, LinesWhoseMaskBitIsClearComeFromTheAlternateBase) {
  std::vector<uint8_t> alternate(kDeviceImageSize, 0);
  const uint32_t be = __builtin_bswap32(0xABCD);
  std::memcpy(alternate.data() + kConstantArea0 + 16 * 4, &be, 4);
  ChainConstants chain;
  chain.zero = reinterpret_cast<uintptr_t>(alternate.data());
  chain.all_ones_a = ~LineBit(1);
  const ConstantSource source = MakeConstantSource(image_.data(), &chain, ShaderStage::kVertex);
  const UploadAllocation upload = Upload(source, Mask().Use(0).Use(4).words, nullptr);
  ASSERT_NE(upload.cpu, nullptr);
  EXPECT_EQ(UploadedWord(upload, 0, 1), 1000u);
  EXPECT_EQ(UploadedWord(upload, 4, 0), 0xABCDu);
}

// The vertex area holds 2 in this word, so 0x1234 can only have come from the pixel area.
TEST_F(StageConstantsTest, PixelStageReadsThePixelConstants) {
  const uint32_t be = __builtin_bswap32(0x1234);
  std::memcpy(image_.data() + kConstantArea1 + 16 * 2, &be, 4);
  const ConstantSource source = MakeConstantSource(image_.data(), nullptr, ShaderStage::kPixel);
  const UploadAllocation upload = Upload(source, Mask().Use(2).words, nullptr);
  ASSERT_NE(upload.cpu, nullptr);
  EXPECT_EQ(UploadedWord(upload, 2, 0), 0x1234u);
}

TEST_F(StageConstantsTest, NoUploadMemoryGivesAnEmptyRecord) {
  UploadRing empty;
  UploadAllocation out;
  // A non-null start value shows that the failed upload itself clears the pointer; the ring was
  // never initialised and has no memory to give.
  out.cpu = reinterpret_cast<uint8_t*>(1);
  UploadStageConstants(out, empty, Source(), Mask().Use(0).words, cache_, nullptr, {});
  EXPECT_EQ(out.cpu, nullptr);
}

// Neither the constants nor the mask change between the draws, so the reset alone accounts for the
// new copy.
TEST_F(StageConstantsTest, AResetCacheUploadsAgain) {
  const Mask use = Mask().Use(1);
  const UploadAllocation first = Upload(Source(), use.words, nullptr);
  cache_.Reset();
  EXPECT_NE(Upload(Source(), use.words, nullptr).cpu, first.cpu);
}

}  // namespace
}  // namespace pavik::gpu
