#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "xrt/loader/crypto.h"

namespace xrt::loader {
namespace {

std::vector<uint8_t> FromHex(std::string_view hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

template <typename Array>
std::vector<uint8_t> Bytes(const Array& array) {
  return std::vector<uint8_t>(array.begin(), array.end());
}

// FIPS-197, appendix C.1. With a zero IV one CBC block is the bare cipher.
constexpr AesKey kFipsKey = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                             0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f};
const std::vector<uint8_t> kFipsPlain = FromHex("00112233445566778899aabbccddeeff");
const std::vector<uint8_t> kFipsCipher = FromHex("69c4e0d86a7b0430d8cdb78070b4c55a");

TEST(CryptoTest, AesMatchesThePublishedVector) {
  std::vector<uint8_t> out(16);
  ASSERT_TRUE(AesCbcEncrypt(kFipsKey, kFipsPlain, out));
  EXPECT_EQ(out, kFipsCipher);
  ASSERT_TRUE(AesCbcDecrypt(kFipsKey, kFipsCipher, out));
  EXPECT_EQ(out, kFipsPlain);
}

TEST(CryptoTest, CbcChainsEachBlockToTheCipherTextBeforeIt) {
  // Block 2 is encrypted after XOR with cipher block 1; block 3 equals block 1
  // but must not encrypt the same.
  std::vector<uint8_t> plain = kFipsPlain;
  for (int i = 0; i < 16; ++i) plain.push_back(static_cast<uint8_t>(0xF0 + i));
  plain.insert(plain.end(), kFipsPlain.begin(), kFipsPlain.end());
  std::vector<uint8_t> cipher(plain.size());
  ASSERT_TRUE(AesCbcEncrypt(kFipsKey, plain, cipher));

  std::vector<uint8_t> previous = kFipsCipher;
  EXPECT_EQ(std::vector<uint8_t>(cipher.begin(), cipher.begin() + 16), kFipsCipher);
  for (size_t block = 1; block < 3; ++block) {
    std::vector<uint8_t> mixed(16);
    for (size_t i = 0; i < 16; ++i) mixed[i] = plain[block * 16 + i] ^ previous[i];
    std::vector<uint8_t> expected(16);
    ASSERT_TRUE(AesCbcEncrypt(kFipsKey, mixed, expected));
    EXPECT_EQ(std::vector<uint8_t>(cipher.begin() + block * 16, cipher.begin() + block * 16 + 16),
              expected)
        << "block " << block;
    previous = expected;
  }

  std::vector<uint8_t> back(plain.size());
  ASSERT_TRUE(AesCbcDecrypt(kFipsKey, cipher, back));
  EXPECT_EQ(back, plain);
}

TEST(CryptoTest, AesRefusesPartialBlocksAndMismatchedOutput) {
  std::vector<uint8_t> in(17), out(17), big(32);
  EXPECT_FALSE(AesCbcDecrypt(kFipsKey, in, out));
  EXPECT_FALSE(AesCbcEncrypt(kFipsKey, in, out));
  EXPECT_FALSE(AesCbcDecrypt(kFipsKey, std::span(in).first(16), big));
  EXPECT_TRUE(AesCbcDecrypt(kFipsKey, std::span<const uint8_t>(), std::span<uint8_t>()));
}

TEST(CryptoTest, Sha1MatchesThePublishedVectors) {
  struct Case {
    std::string_view message;
    std::string_view digest;
  };
  // FIPS 180 examples, and the empty message.
  const Case cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
  };
  for (const Case& c : cases) {
    Sha1Digest digest;
    ASSERT_TRUE(Sha1(std::span(reinterpret_cast<const uint8_t*>(c.message.data()),
                               c.message.size()),
                     &digest));
    EXPECT_EQ(Bytes(digest), FromHex(c.digest)) << '"' << c.message << '"';
  }
}

}  // namespace
}  // namespace xrt::loader
