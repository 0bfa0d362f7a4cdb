/*
 * Runs the kernel's UTF-8 and UTF-16 conversion exports against tables of matching texts. The
 * fixture copies host strings into guest memory; each case is first measured with an output size
 * of 0, then converted into a buffer of exactly that size and compared element by element.
 * Well-formed cases run in both directions, malformed ones only towards UTF-16, because their
 * replacement characters can't turn back into the original bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xrt/kernel/tests/kernel_fixture.h"

namespace xrt::kernel::testing {
namespace {

constexpr uint32_t kUtf8 = 65001;
constexpr uint32_t kZeroTerminated = 0xFFFFFFFF;

// Both sizes count the terminator, since a call given kZeroTerminated includes it in its result:
// "ascii" expects 8 for seven letters and a zero.
struct TextCase {
  const char* name;
  std::string utf8;             // with its terminator
  std::vector<uint16_t> utf16;  // with its terminator
};

class TextConversionTest : public KernelTest, public ::testing::WithParamInterface<TextCase> {
 protected:
  uint32_t Utf8(const std::string& bytes) {
    const uint32_t address = Alloc(static_cast<uint32_t>(bytes.size()) + 1);
    for (size_t i = 0; i < bytes.size(); ++i) {
      Poke<uint8_t>(address + static_cast<uint32_t>(i), static_cast<uint8_t>(bytes[i]));
    }
    return address;
  }
  uint32_t Utf16(const std::vector<uint16_t>& units) {
    const uint32_t address = Alloc(static_cast<uint32_t>(units.size()) * 2 + 2);
    for (size_t i = 0; i < units.size(); ++i)
      Poke<uint16_t>(address + static_cast<uint32_t>(i) * 2, units[i]);
    return address;
  }
};

TEST_P(TextConversionTest, Utf8ToWideQueriesThenConverts) {
  const TextCase& c = GetParam();
  const uint32_t in = Utf8(c.utf8);
  const auto units = static_cast<uint32_t>(c.utf16.size());
  EXPECT_EQ(Call("MultiByteToWideChar", {kUtf8, 0, in, kZeroTerminated, 0, 0}), units);
  const uint32_t out = Alloc(units * 2);
  ASSERT_EQ(Call("MultiByteToWideChar", {kUtf8, 0, in, kZeroTerminated, out, units}), units);
  for (uint32_t i = 0; i < units; ++i) EXPECT_EQ(Peek<uint16_t>(out + i * 2), c.utf16[i]) << i;
  // One unit short of room fails (an output size of 0 would only measure).
  if (units > 1) {
    // The empty case has one unit and is left out, as 1 - 1 = 0 would turn this into a measuring
    // call.
    EXPECT_EQ(Call("MultiByteToWideChar", {kUtf8, 0, in, kZeroTerminated, out, units - 1}), 0u);
    EXPECT_EQ(Call("GetLastError"), 122u);
  }
}

// Text that converts back to the same bytes.
class WideTextTest : public TextConversionTest {};

TEST_P(WideTextTest, WideToUtf8QueriesThenConverts) {
  const TextCase& c = GetParam();
  const uint32_t in = Utf16(c.utf16);
  const auto bytes = static_cast<uint32_t>(c.utf8.size());
  EXPECT_EQ(Call("WideCharToMultiByte", {kUtf8, 0, in, kZeroTerminated, 0, 0, 0, 0}), bytes);
  const uint32_t out = Alloc(bytes);
  ASSERT_EQ(Call("WideCharToMultiByte", {kUtf8, 0, in, kZeroTerminated, out, bytes, 0, 0}), bytes);
  for (uint32_t i = 0; i < bytes; ++i) {
    // Where char is signed, a byte such as 0xC3 would become -61 without the cast and fail to
    // match the 195 read from the guest.
    EXPECT_EQ(Peek<uint8_t>(out + i), static_cast<uint8_t>(c.utf8[i])) << i;
  }
}

// The explicit lengths keep the trailing zero, at which the plain const char* constructor would
// stop. In the last case the bytes encode U+1F3AE; less 0x10000 that is 0xF3AE, whose upper bits
// give 0xD83C and lower ten bits 0xDFAE.
const TextCase kWellFormed[] = {
    {"empty", std::string("\0", 1), {0}},
    {"ascii", std::string("Stage 1\0", 8), {'S', 't', 'a', 'g', 'e', ' ', '1', 0}},
    {"two_and_three_bytes", std::string("\xC3\xA9\xE3\x81\x82\0", 6), {0xE9, 0x3042, 0}},
    {"surrogate_pair", std::string("\xF0\x9F\x8E\xAE\0", 5), {0xD83C, 0xDFAE, 0}},
};
// The literals are split because "\xFFb" would read b as another hex digit. A cut sequence gives
// one U+FFFD for its two bytes, while the overlong form gives one for each byte.
const TextCase kMalformed[] = {
    {"lead_byte",
     std::string("a\xFF"
                 "b\0",
                 4),
     {'a', 0xFFFD, 'b', 0}},
    {"cut_sequence",
     std::string("\xE3\x81"
                 "c\0",
                 4),
     {0xFFFD, 'c', 0}},
    {"overlong", std::string("\xC0\xAF\0", 3), {0xFFFD, 0xFFFD, 0}},
};
auto CaseName = [](const auto& info) { return std::string(info.param.name); };

INSTANTIATE_TEST_SUITE_P(WellFormed, TextConversionTest, ::testing::ValuesIn(kWellFormed),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Malformed, TextConversionTest, ::testing::ValuesIn(kMalformed), CaseName);
// Only the TEST_P written for WideTextTest runs here; the one of its base fixture is not
// inherited.
INSTANTIATE_TEST_SUITE_P(WellFormed, WideTextTest, ::testing::ValuesIn(kWellFormed), CaseName);

using TextConversionFailureTest = KernelTest;

TEST_F(TextConversionFailureTest, RefusesOtherCodePagesAndStrictMalformedInput) {
  const uint32_t text = String("a\xFF");
  const uint32_t out = Alloc(16);
  EXPECT_EQ(Call("MultiByteToWideChar", {1252, 0, text, kZeroTerminated, out, 8}), 0u);
  EXPECT_EQ(Call("GetLastError"), 87u);
  // Flag 8 turns the bad byte into a failure; with flags of 0 it would become U+FFFD, as in the
  // malformed table.
  EXPECT_EQ(Call("MultiByteToWideChar", {kUtf8, 8, text, kZeroTerminated, out, 8}), 0u);
  EXPECT_EQ(Call("GetLastError"), 1113u);
  // A given length converts exactly that many bytes, without a terminator.
  EXPECT_EQ(Call("MultiByteToWideChar", {kUtf8, 0, text, 1, out, 8}), 1u);
  // A lone surrogate becomes U+FFFD.
  Poke<uint16_t>(out, 0xD800);
  Poke<uint16_t>(out + 2, 0);
  const uint32_t bytes = Alloc(8);
  // U+FFFD takes three bytes, EF BF BD, and the terminator a fourth.
  EXPECT_EQ(Call("WideCharToMultiByte", {kUtf8, 0, out, kZeroTerminated, bytes, 8, 0, 0}), 4u);
  EXPECT_EQ(Peek<uint8_t>(bytes), 0xEFu);
}

}  // namespace
}  // namespace xrt::kernel::testing
