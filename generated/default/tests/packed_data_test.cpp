/*
 * Feeds InflatePackedData guest blocks made of a four-byte tag, the unpacked size and a zlib
 * stream, then checks its result and the two words it writes. Deflate and Container build a block
 * on the host, and the fixture's Inflate copies it to guest memory and makes the call. Both output
 * words start with marker values, which lets the failure cases tell a rejected header from a
 * stream that fails later. The allocation test makes its call directly, because its input must be
 * in place before allocations start to fail.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "generated/default/tests/main_image_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

constexpr char kTag[] = "PKZ";  // with its terminating zero: the four tag bytes

std::string Deflate(const std::string& data) {
  // compressBound gives an upper limit; compress replaces size with the real length, to which the
  // buffer is then cut.
  uLongf size = compressBound(uLong(data.size()));
  std::string out(size, '\0');
  EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &size,
                     reinterpret_cast<const Bytef*>(data.data()), uLong(data.size())),
            Z_OK);
  out.resize(size);
  return out;
}

std::string Container(uint32_t unpacked_size, const std::string& stream) {
  // The explicit length keeps the tag's zero byte, which a plain C string conversion would drop.
  std::string block(kTag, 4);
  // The size goes low byte first: 300 becomes 2C 01 00 00. It is not compared with the stream, so
  // a case can state a wrong size.
  for (int i = 0; i < 4; ++i) block.push_back(char((unpacked_size >> (8 * i)) & 0xFF));
  return block + stream;
}

class InflateTest : public MainImageTest {
 protected:
  InflateTest() {
    for (size_t i = 0; i < 4; ++i) Poke<uint8_t>(Addr(sym::CompressionTag) + uint32_t(i), uint8_t(kTag[i]));
    block_word_ = Alloc(4);
    size_word_ = Alloc(4);
    Poke<uint32_t>(block_word_, 0xAAAAAAAA);
    Poke<uint32_t>(size_word_, 0xBBBBBBBB);
  }
  uint32_t Inflate(const std::string& block) {
    // The spare byte keeps the request above zero for an empty block; the routine is still given
    // the true length.
    const uint32_t data = Alloc(uint32_t(block.size()) + 1);
    for (size_t i = 0; i < block.size(); ++i) Poke<uint8_t>(data + uint32_t(i), uint8_t(block[i]));
    return Call<uint32_t>(sym::InflatePackedData, 0u, data, uint32_t(block.size()), block_word_, size_word_);
  }
  // Follows the address in block_word_, so it is valid only after a call has stored a block there.
  std::string Unpacked(uint32_t size) {
    std::string out(size, '\0');
    for (uint32_t i = 0; i < size; ++i) out[i] = char(Peek<uint8_t>(Peek<uint32_t>(block_word_) + i));
    return out;
  }
  uint32_t block_word_ = 0;
  uint32_t size_word_ = 0;
};

TEST_F(InflateTest, InflatesARealStream) {
  std::string data;
  // Makes 44,480 bytes, more than deflate's 32 KB window.
  for (int i = 0; i < 5000; ++i) data += "packed " + std::to_string(i % 97);
  EXPECT_EQ(Inflate(Container(uint32_t(data.size()), Deflate(data))), 1u);
  EXPECT_EQ(Peek<uint32_t>(size_word_), data.size());
  EXPECT_EQ(Unpacked(uint32_t(data.size())), data);
}

struct FailureCase {
  std::string name;
  std::string block;
  bool writes;           // the outputs are written
  uint32_t stored_size;  // what the size word then holds
};

class InflateFailures : public InflateTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(InflateFailures, GiveZero) {
  const FailureCase& p = GetParam();
  EXPECT_EQ(Inflate(p.block), 0u);
  // Once the header is accepted, the size word holds the size it states, even though the stream
  // then fails to inflate to that size.
  if (p.writes) {
    EXPECT_EQ(Peek<uint32_t>(size_word_), p.stored_size);
    EXPECT_TRUE(IsLiveBlock(Peek<uint32_t>(block_word_))) << "the block is the caller's to free";
  } else {
    EXPECT_EQ(Peek<uint32_t>(block_word_), 0xAAAAAAAAu);
    EXPECT_EQ(Peek<uint32_t>(size_word_), 0xBBBBBBBBu);
  }
}

const std::string kData(300, 'x');

// The first three blocks have a good header and fail in the stream: it is cut to 6 bytes, yields
// 300 bytes where 10 are stated, or has no valid zlib header. The other three must leave the
// markers in place: "PKZX" differs from the tag only in its fourth byte, and the last block has 5
// bytes where the header takes 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, InflateFailures,
    ::testing::Values(
        FailureCase{"TruncatedStream", Container(300, Deflate(kData).substr(0, 6)), true, 300},
        FailureCase{"UnpackedSizeTooShort", Container(10, Deflate(kData)), true, 10},
        FailureCase{"DamagedStream", Container(300, std::string(20, '\x55')), true, 300},
        FailureCase{"TagFollowedByAnotherByte", "PKZX" + Container(300, Deflate(kData)).substr(4), false, 0},
        FailureCase{"NoTag", "ZIP" + std::string(1, '\0') + Container(300, Deflate(kData)).substr(4), false, 0},
        FailureCase{"ShorterThanItsHeader", std::string(kTag, 4) + "\x01", false, 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(InflateTest, EmptyDataStillGetsItsBlock) {
  // Even empty data has a non-empty zlib stream, so this succeeds with size 0.
  EXPECT_EQ(Inflate(Container(0, Deflate(""))), 1u);
  EXPECT_EQ(Peek<uint32_t>(size_word_), 0u);
  EXPECT_TRUE(IsLiveBlock(Peek<uint32_t>(block_word_)));
}

TEST_F(InflateTest, NoBlockNoInflation) {
  const std::string block = Container(300, Deflate(kData));
  const uint32_t data = Alloc(uint32_t(block.size()));
  for (size_t i = 0; i < block.size(); ++i) Poke<uint8_t>(data + uint32_t(i), uint8_t(block[i]));
  RegisterRoutine(ThisImage(), sym::uncompress);
  uint32_t result = 1;
  {
    // Everything the call needs is allocated before this scope, so the failure can only hit
    // allocations made during the call.
    xrt::testkit::FailingAllocator fail(1);
    result = Call<uint32_t>(sym::InflatePackedData, 0u, data, uint32_t(block.size()), block_word_, size_word_);
  }
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(Peek<uint32_t>(block_word_), 0u);
  EXPECT_EQ(Peek<uint32_t>(size_word_), 300u);
  for (const auto& call : calls()) EXPECT_NE(call.address, Addr(sym::uncompress)) << "nothing inflates into 0";
}

}  // namespace
}  // namespace orvane::main_image
