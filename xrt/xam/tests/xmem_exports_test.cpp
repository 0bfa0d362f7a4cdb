/*
 * Tests the compression calls as the title uses them, with contexts, data and sizes all in guest
 * memory. A context is created for one direction, used for any number of blocks and then
 * destroyed. The size word passed to a call works both ways: it holds the room before and the
 * bytes written after, so it has to be set again for every block.
 */
#include "xrt/xam/xmem_exports.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "xrt/xam/tests/content_fixture.h"
#include "xrt/xam/xmem_codec.h"

namespace xrt::system::xam {
namespace {

constexpr uint32_t kLzx = 1;
constexpr uint32_t kBlock = 131072;
constexpr uint32_t kSaveBody = 864336;

class XMemExportsTest : public testing::ContentTest {
 protected:
  // The codec parameters as a stream header holds them: flags, window,
  // partition.
  uint32_t Parameters(uint32_t window = 131072, uint32_t partition = 524288) {
    // The flags word at +0 is not written and stays zero.
    const uint32_t p = Alloc(12);
    Poke<uint32_t>(p + 4, window);
    Poke<uint32_t>(p + 8, partition);
    return p;
  }
  uint32_t Context(const char* create, uint32_t parameters) {
    const uint32_t out = Alloc(4);
    // The status comes back in r3 and the handle through the out word. EXPECT is used because
    // ASSERT cannot return from a function with a result.
    EXPECT_EQ(Call(create, {kLzx, parameters, 0, out}), 0u);
    return Peek<uint32_t>(out);
  }
};

// The save body compressed one block per call and expanded again, as the
// title's compression tasks do.
TEST_F(XMemExportsTest, SaveBodyRoundTripsBlockByBlock) {
  const uint32_t body = Alloc(kSaveBody);
  std::mt19937 rng(1);
  for (uint32_t i = 0; i < kSaveBody; i += 4) {
    // In each 4096 bytes the first 1024 are random and the rest repeat a word 16 times before it
    // goes up by one, so blocks mix noise with data that shrinks.
    Poke<uint32_t>(body + i, i % 4096 < 1024 ? static_cast<uint32_t>(rng()) : i / 64);
  }
  const uint32_t packed = Alloc(kSaveBody + 48);
  const uint32_t room = Alloc(4);
  const uint32_t compressor = Context("XMemCreateCompressionContext", Parameters());
  std::vector<std::pair<uint32_t, uint32_t>> blocks;  // address, size
  uint32_t at = packed;
  for (uint32_t in = 0; in < kSaveBody; in += kBlock) {
    const uint32_t count = std::min(kBlock, kSaveBody - in);
    // The space left behind the blocks already written.
    Poke<uint32_t>(room, packed + kSaveBody + 48 - at);
    ASSERT_EQ(Call("XMemCompress", {compressor, at, room, body + in, count}), 0u);
    // Blocks lie back to back with nothing between them, so their sizes must be kept here to find
    // them again.
    blocks.push_back({at, Peek<uint32_t>(room)});
    at += Peek<uint32_t>(room);
  }
  // 864336 bytes are six blocks of 131072 and a last one of 77904.
  EXPECT_EQ(blocks.size(), 7u);
  EXPECT_LT(at - packed, kSaveBody);
  EXPECT_EQ(Call("XMemDestroyCompressionContext", {compressor}), 0u);

  const uint32_t decompressor = Context("XMemCreateDecompressionContext", Parameters());
  const uint32_t output = Alloc(kSaveBody);
  uint32_t out = 0;
  for (const auto& [address, size] : blocks) {
    Poke<uint32_t>(room, std::min(kBlock, kSaveBody - out));
    ASSERT_EQ(Call("XMemDecompress", {decompressor, output + out, room, address, size}), 0u);
    out += Peek<uint32_t>(room);
  }
  EXPECT_EQ(out, kSaveBody);
  for (uint32_t i = 0; i < kSaveBody; i += 4) {
    ASSERT_EQ(Peek<uint32_t>(output + i), Peek<uint32_t>(body + i)) << i;
  }
  // Destroying either kind goes through the same call.
  EXPECT_EQ(Call("XMemDestroyCompressionContext", {decompressor}), 0u);
  // A destroyed handle is refused, not used again.
  EXPECT_EQ(Call("XMemDecompress", {decompressor, output, room, blocks[0].first, 16}),
            kXMemInvalidArgument);
}

TEST_F(XMemExportsTest, RoomTooSmallAndBadArguments) {
  const uint32_t data = Alloc(kBlock);
  std::mt19937 rng(2);
  for (uint32_t i = 0; i < kBlock; i += 4) Poke<uint32_t>(data + i, static_cast<uint32_t>(rng()));
  const uint32_t room = Alloc(4);
  const uint32_t out = Alloc(kBlock);
  const uint32_t compressor = Context("XMemCreateCompressionContext", 0);  // defaults
  // Room equal to the input is too little for noise, which needs a few bytes more for framing.
  Poke<uint32_t>(room, kBlock);
  EXPECT_EQ(Call("XMemCompress", {compressor, out, room, data, kBlock}), kXMemBufferTooSmall);
  // The failed call leaves the size word as the caller set it.
  EXPECT_EQ(Peek<uint32_t>(room), kBlock);

  // A compression context does not decompress, and unknown codecs or
  // parameters are refused.
  EXPECT_EQ(Call("XMemDecompress", {compressor, out, room, data, 16}), kXMemInvalidArgument);
  const uint32_t handle = Alloc(4);
  EXPECT_EQ(Call("XMemCreateDecompressionContext", {2, 0, 0, handle}), kXMemInvalidArgument);
  // 100000 is no power of two.
  EXPECT_EQ(Call("XMemCreateDecompressionContext", {kLzx, Parameters(100000), 0, handle}),
            kXMemInvalidArgument);
  EXPECT_EQ(Call("XMemResetCompressionContext", {compressor}), 0u);
  // Resetting checks the kind of context, while destroying takes both kinds.
  EXPECT_EQ(Call("XMemResetDecompressionContext", {compressor}), kXMemInvalidArgument);
  EXPECT_EQ(Call("XMemDestroyCompressionContext", {compressor}), 0u);
}

}  // namespace
}  // namespace xrt::system::xam
