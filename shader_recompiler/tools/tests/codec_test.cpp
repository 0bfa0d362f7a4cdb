/*
 * Checks the SPIR-V codec on one hand-written module of 29 words: exact round trip, debug
 * stripping, appending to a filled buffer, and refusal of bad input in both directions. Many
 * refusal cases are copies of valid input with one thing damaged, so that each aims at one check
 * in the codec. The Encode and Decode helpers let the tests compare whole byte vectors.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "shader_recompiler/tools/spirv_codec.h"
#include "tools_test_support.h"

namespace deridivevov {
namespace {

using test::WordsToBytes;

std::vector<uint8_t> Encode(const std::vector<uint8_t>& spirv, uint32_t flags) {
  std::vector<uint8_t> encoded;
  EXPECT_TRUE(EncodeSpirv(spirv, encoded, flags));
  return encoded;
}

std::optional<std::vector<uint8_t>> Decode(const std::vector<uint8_t>& encoded) {
  // DecodedSpirvSize gives 0 for data of another form, which leaves the buffer empty; that refusal
  // and a failed decode both come out as nullopt.
  std::vector<uint8_t> out(DecodedSpirvSize(encoded));
  if (out.empty() || !DecodeSpirv(encoded, out)) return std::nullopt;
  return out;
}

// A module with debug instructions and words of every encoded length.
std::vector<uint8_t> SampleModule() {
  // As encoded numbers, 0x7F takes one byte, 0x80 and 0x3FFF two, 0x4000 three, 0x0FFFFFFF four
  // and 0xFFFFFFFF five. Opcode 331 directly follows 330, which is stripped, so it catches a range
  // that reaches too far.
  return WordsToBytes({
      0x07230203u, 0x00010300u, 0xFFFFFFFFu, 0x12345u, 0u,
      0x00020011u, 1u,                                  // OpCapability Shader
      0x00040003u, 5u, 600u, 7u,                        // OpSource HLSL 600 %7
      0x00040005u, 3u, 0x6E69616Du, 0u,                 // OpName %3 "main"
      0x0003000Eu, 0u, 1u,                              // OpMemoryModel
      0x00040008u, 7u, 0x80000000u, 0xFFFFFFFFu,        // OpLine
      0x00050047u, 0x7Fu, 0x80u, 0x3FFFu, 0x4000u,      // OpDecorate, mixed lengths
      0x0002014Bu, 0x0FFFFFFFu,                         // opcode 331
  });
}

TEST(SpirvCodecTest, RoundTripsAModuleExactly) {
  const std::vector<uint8_t> spirv = SampleModule();
  const std::vector<uint8_t> encoded = Encode(spirv, 0);
  EXPECT_LT(encoded.size(), spirv.size());
  EXPECT_EQ(DecodedSpirvSize(encoded), spirv.size());
  EXPECT_EQ(Decode(encoded), spirv);
}

TEST(SpirvCodecTest, StrippingDropsOnlyTheDebugInstructions) {
  // The 29 words lose three debug instructions of 4 words each, which leaves 17.
  const std::vector<uint8_t> stripped = WordsToBytes({
      0x07230203u, 0x00010300u, 0xFFFFFFFFu, 0x12345u, 0u, 0x00020011u, 1u, 0x0003000Eu, 0u, 1u,
      0x00050047u, 0x7Fu, 0x80u, 0x3FFFu, 0x4000u, 0x0002014Bu, 0x0FFFFFFFu,
  });
  EXPECT_EQ(Decode(Encode(SampleModule(), kEncodeStripDebugInfo)), stripped);
}

TEST(SpirvCodecTest, AppendsToWhatTheOutputHolds) {
  std::vector<uint8_t> out = {1, 2, 3};
  ASSERT_TRUE(EncodeSpirv(SampleModule(), out, 0));
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 3), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(Decode(std::vector<uint8_t>(out.begin() + 3, out.end())), SampleModule());
}

TEST(SpirvCodecTest, RefusesWhatIsNoModule) {
  std::vector<uint8_t> partial_word = SampleModule();
  partial_word.pop_back();
  std::vector<uint8_t> wrong_magic = SampleModule();
  wrong_magic[0] ^= 1;
  std::vector<uint8_t> zero_count = SampleModule();
  // The count is the upper half of a little-endian word, so it sits in bytes 2 and 3 of word 5.
  zero_count[5 * 4 + 2] = 0;  // OpCapability's word count
  zero_count[5 * 4 + 3] = 0;
  std::vector<uint8_t> overrun = SampleModule();
  overrun[overrun.size() - 8 + 2] = 3;  // the last instruction claims 3 words
  const std::vector<uint8_t> cases[] = {
      {}, WordsToBytes({0x07230203u, 0x10000u, 0u, 1u}), partial_word, wrong_magic, zero_count, overrun};
  for (const std::vector<uint8_t>& spirv : cases) {
    // The 9 would change or gain company if a refused call touched the output.
    std::vector<uint8_t> out = {9};
    EXPECT_FALSE(EncodeSpirv(spirv, out, 0));
    EXPECT_EQ(out, std::vector<uint8_t>{9});
  }
}

TEST(SpirvCodecTest, RefusesDamagedData) {
  const std::vector<uint8_t> good = Encode(SampleModule(), 0);
  // The last operand, 0x0FFFFFFF, takes four bytes; without the final one, its third byte still
  // promises a successor.
  std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
  std::vector<uint8_t> trailing = good;
  trailing.push_back(0);
  std::vector<uint8_t> wrong_size = good;
  wrong_size[4] += 4;  // records one more word than the instructions give
  std::vector<uint8_t> short_size = good;
  // Now 28 words are recorded, but the last instruction starts at word 27 and claims 2.
  short_size[4] -= 4;
  std::vector<uint8_t> long_number = good;
  // Goes in where header word 1 starts; the fifth byte, 0x7F, is above the reader's limit of 0x0F.
  long_number.insert(long_number.begin() + 8, {0xFF, 0xFF, 0xFF, 0xFF, 0x7F});  // over 32 bits
  std::vector<uint8_t> wrong_magic = good;
  wrong_magic[0] = 'X';
  const std::vector<uint8_t> cases[] = {truncated, trailing, wrong_size, short_size, long_number,
                                        wrong_magic};
  for (const std::vector<uint8_t>& encoded : cases) EXPECT_EQ(Decode(encoded), std::nullopt);

  // One word short, since the output has to match the recorded size exactly.
  std::vector<uint8_t> too_small(SampleModule().size() - 4);
  EXPECT_FALSE(DecodeSpirv(good, too_small));
  EXPECT_EQ(DecodedSpirvSize(std::vector<uint8_t>{'O', 'S', 'P'}), 0u);
  // A size that is not whole words is no size: a decoder fills 32-bit words.
  std::vector<uint8_t> ragged_size = good;
  // 116 becomes 118, which is no multiple of 4.
  ragged_size[4] += 2;
  EXPECT_EQ(DecodedSpirvSize(ragged_size), 0u);
}

}  // namespace
}  // namespace deridivevov
