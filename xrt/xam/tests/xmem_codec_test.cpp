/*
 * Runs the LZX codec directly on host buffers, without guest memory or contexts. Generated data of
 * different kinds is compressed, decompressed and compared, and the other tests cover output
 * sizes, buffers that are too small, damaged input and bad parameters. The generators are seeded,
 * so a failing case gives the same bytes on the next run. Most calls pass {} for the default
 * parameters.
 */
#include "xrt/xam/xmem_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "xrt/testkit/log_recorder.h"
#include "xrt/xam/xmem_lzx_encoder.h"

namespace xrt::system::xam {
namespace {

std::vector<uint8_t> Random(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
  return bytes;
}

// Text-like data: words from a small vocabulary, so matches of every length
// and distance turn up, some of them repeating the last distances.
std::vector<uint8_t> Words(size_t size, uint32_t seed) {
  static const char* const kWords[] = {"stage ", "score ", "enemy ", "bullet ",    "bomb ",
                                       "the ",   "of ",    "\n",     "0123456789", "player "};
  std::mt19937 rng(seed);
  std::vector<uint8_t> bytes;
  while (bytes.size() < size) {
    const std::string word = kWords[rng() % std::size(kWords)];
    bytes.insert(bytes.end(), word.begin(), word.end());
    // About one word in seven is followed by a random byte, which breaks up the repeats.
    if (rng() % 7 == 0) bytes.push_back(static_cast<uint8_t>(rng()));
  }
  // The last word may run past the size, so the excess is cut off.
  bytes.resize(size);
  return bytes;
}

// A save-like record: structured words, zero runs and a few random fields.
std::vector<uint8_t> Records(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> bytes(size, 0);
  // Only whole 64-byte records are filled; a shorter tail stays zero.
  for (size_t at = 0; at + 64 <= size; at += 64) {
    // The low byte of the record number, which starts again at 0 after 256 records (16384 bytes).
    bytes[at] = static_cast<uint8_t>(at >> 6);
    bytes[at + 1] = 0x12;
    bytes[at + 8] = static_cast<uint8_t>(rng() % 4);
    bytes[at + 20] = static_cast<uint8_t>(rng());
  }
  return bytes;
}

struct RoundTrip {
  const char* name;
  std::vector<uint8_t> data;
  LzxParameters parameters;
};

// The sizes sit around the codec's limits: nothing, one byte, exactly one frame, three bytes more,
// and inputs longer than the window or the partition. The 200000 bytes of the last case cross its
// 65536-byte partition three times, at 65536, 131072 and 196608.
std::vector<RoundTrip> RoundTrips() {
  const LzxParameters game;  // window 131072, partition 524288
  const LzxParameters small_window{0, 32768, 65536};
  return {
      {"empty", {}, game},
      {"one byte", {0x42}, game},
      {"odd short frame", Words(1001, 1), game},
      {"one full frame", Words(kLzxFrameSize, 2), game},
      {"frame and a bit", Words(kLzxFrameSize + 3, 3), game},
      {"game block of text", Words(131072, 4), game},
      {"game block of records", Records(131072, 5), game},
      {"zeros", std::vector<uint8_t>(200000, 0), game},
      {"incompressible", Random(131072, 6), game},
      {"incompressible odd", Random(65537, 7), game},
      {"text beyond the window", Words(700000, 8), game},
      {"mixed beyond the partition",
       [] {
         // Text changes to noise at byte 300000, inside the first partition, and the total of
         // 600000 passes the 524288 limit within the noise.
         std::vector<uint8_t> v = Words(300000, 9);
         const std::vector<uint8_t> r = Random(300000, 10);
         v.insert(v.end(), r.begin(), r.end());
         return v;
       }(),
       game},
      {"small window", Words(200000, 11), small_window},
  };
}

TEST(XMemCodecTest, CompressedDataDecompressesThroughLibmspack) {
  for (const RoundTrip& c : RoundTrips()) {
    SCOPED_TRACE(c.name);
    // Room for data that grows: a sixteenth more, and 64 bytes so that empty input has space for
    // its output too.
    std::vector<uint8_t> packed(c.data.size() + c.data.size() / 16 + 64);
    size_t packed_size = 0;
    ASSERT_EQ(XMemLzxCompress(c.parameters, c.data, packed, &packed_size), kXMemSuccess);
    packed.resize(packed_size);

    // Also without the last four bytes, which read back as zeros: the game
    // keeps its compressed saves so.
    std::vector<uint8_t> cut = packed;
    // Guards the step back from the end below; even empty input must give four bytes.
    ASSERT_GE(cut.size(), 4u);
    std::fill(cut.end() - 4, cut.end(), uint8_t{0});
    for (const std::vector<uint8_t>* data : {&packed, &cut}) {
      std::vector<uint8_t> unpacked(c.data.size());
      size_t unpacked_size = 0;
      ASSERT_EQ(XMemLzxDecompress(c.parameters, *data, unpacked, &unpacked_size), kXMemSuccess);
      EXPECT_EQ(unpacked_size, c.data.size());
      EXPECT_TRUE(unpacked == c.data);
    }
  }
}

TEST(XMemCodecTest, CompressibleDataShrinksAndRandomDataGrowsOnlyByFraming) {
  size_t size = 0;
  const std::vector<uint8_t> text = Words(131072, 12);
  std::vector<uint8_t> out(140000);
  ASSERT_EQ(XMemLzxCompress({}, text, out, &size), kXMemSuccess);
  // For 131072 bytes of text the limit is 43690.
  EXPECT_LT(size, text.size() / 3);

  const std::vector<uint8_t> noise = Random(131072, 13);
  ASSERT_EQ(XMemLzxCompress({}, noise, out, &size), kXMemSuccess);
  // Stored blocks: the block header, the repeated offsets, 2 bytes per frame.
  EXPECT_LE(size, noise.size() + 32);
}

TEST(XMemCodecTest, OutputThatDoesNotFitIsRefused) {
  const std::vector<uint8_t> noise = Random(131072, 14);
  // Noise does not shrink, so a buffer of exactly its size has no space left for the framing.
  std::vector<uint8_t> out(noise.size());
  // Starts at 1 so that the 0 expected below must come from the failed call.
  size_t size = 1;
  EXPECT_EQ(XMemLzxCompress({}, noise, out, &size), kXMemBufferTooSmall);
  EXPECT_EQ(size, 0u);

  std::vector<uint8_t> packed(noise.size() + 64);
  ASSERT_EQ(XMemLzxCompress({}, noise, packed, &size), kXMemSuccess);
  packed.resize(size);
  // One byte less than the data expands to.
  std::vector<uint8_t> small(noise.size() - 1);
  EXPECT_EQ(XMemLzxDecompress({}, packed, small, &size), kXMemBufferTooSmall);
}

TEST(XMemCodecTest, DamagedFramesAreRefusedWithoutReadingPastTheInput) {
  testkit::LogRecorder log;
  const std::vector<uint8_t> text = Words(100000, 15);
  std::vector<uint8_t> packed(text.size());
  size_t size = 0;
  ASSERT_EQ(XMemLzxCompress({}, text, packed, &size), kXMemSuccess);
  packed.resize(size);
  std::vector<uint8_t> out(text.size());

  struct Case {
    const char* name;
    std::vector<uint8_t> data;
  };
  // A short frame that claims more output than its LZX data holds.
  std::vector<uint8_t> claims_more(5 + 0x100);
  size_t claims_more_size = 0;
  ASSERT_EQ(XMemLzxCompress({}, std::vector<uint8_t>(text.begin(), text.begin() + 100), claims_more,
                            &claims_more_size),
            kXMemSuccess);
  claims_more.resize(claims_more_size);
  // The byte changed next is a size field only in a short frame, which starts with 0xFF.
  ASSERT_EQ(claims_more[0], 0xFF);
  // The high byte of the frame's output size: 100 is 0x0064, and this makes it 0x7F64, or 32612,
  // while the LZX data still holds 100 bytes.
  claims_more[1] = 0x7F;
  // A short frame of 16 output bytes and 2 data bytes, with the full frames of the text behind it.
  std::vector<uint8_t> short_then_more = {0xFF, 0x00, 0x10, 0x00, 0x02, 0x00, 0x00};
  short_then_more.insert(short_then_more.end(), packed.begin(), packed.end());
  const Case cases[] = {
      {"cut inside a frame", {packed.begin(), packed.begin() + static_cast<ptrdiff_t>(size / 2)}},
      {"cut inside a size", {packed.begin(), packed.begin() + 1}},
      {"cut inside a short frame's sizes", {0xFF, 0x01}},
      {"frame longer than the data", {0x10, 0x00, 0x01, 0x02}},
      {"short frame before a full one", short_then_more},
      {"frames claim more than the data holds", claims_more},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Any error will do. The calls overwrite size, but the cases were built from it before the
    // loop.
    EXPECT_NE(XMemLzxDecompress({}, c.data, out, &size), kXMemSuccess);
  }
}

TEST(XMemCodecTest, ParametersOutsideTheCodecsRangeAreRefused) {
  // In order: a window that is no power of two, one below the 32768 used above, one of 4194304,
  // and partitions of 1000 and 0.
  const LzxParameters cases[] = {{0, 65536 + 1, 524288},
                                 {0, 16384, 524288},
                                 {0, 1u << 22, 524288},
                                 {0, 131072, 1000},
                                 {0, 131072, 0}};
  // Data and buffer are fine in themselves, so the parameters alone cause the refusal.
  const std::vector<uint8_t> data(10, 1);
  std::vector<uint8_t> out(100);
  size_t size = 0;
  for (const LzxParameters& p : cases) {
    EXPECT_FALSE(IsValidLzxParameters(p));
    EXPECT_EQ(XMemLzxCompress(p, data, out, &size), kXMemInvalidArgument);
    EXPECT_EQ(XMemLzxDecompress(p, data, out, &size), kXMemInvalidArgument);
  }
}

}  // namespace
}  // namespace xrt::system::xam
