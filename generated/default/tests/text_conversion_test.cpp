/*
 * Checks the image's UTF-8 to UTF-16 string conversions in both directions. The fixture replaces
 * the two system imports with handlers that read zero-terminated text from emulated memory,
 * convert it with the helpers below and write back as much as the output has room for. The
 * handlers also count their calls and can be told to refuse, which lets the tests see when the
 * imports are reached and how a failure is treated. Strings are passed by value, so the tests also
 * check that the callee releases its input.
 */
#include <gtest/gtest.h>

#include <string>

#include "generated/default/tests/main_image_test.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {
namespace {

// UTF-8 and UTF-16 conversion of well-formed text, as the system's code-page
// routines give it for code page 65001.
std::u16string Utf16Of(const std::string& utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    // The lead byte gives the number of continuation bytes, and the shifted mask keeps its payload
    // bits. For C3 A9, extra is 1 and the mask 0x1F, so 3 is shifted up by 6 and joined with 0x29
    // to give 0xE9.
    const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<uint8_t>(utf8[i + size_t(k)]) & 0x3F);
    i += size_t(extra) + 1;
    if (cp >= 0x10000) {
      // Splits the 20 bits left after the subtraction into two halves. U+1F3AE leaves 0xF3AE,
      // whose upper ten bits 0x3C give D83C and whose lower ten bits 0x3AE give DFAE.
      cp -= 0x10000;
      out.push_back(char16_t(0xD800 + (cp >> 10)));
      out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(char16_t(cp));
    }
  }
  return out;
}

std::string Utf8Of(const std::u16string& utf16) {
  std::string out;
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = utf16[i];
    // Joins a surrogate pair and steps past its second unit: D83C DFAE gives 0x10000 + 0xF000 +
    // 0x3AE = 0x1F3AE. The input must have a low surrogate after each high one.
    if (cp >= 0xD800 && cp < 0xDC00) cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[++i] - 0xDC00);
    if (cp < 0x80) {
      out.push_back(char(cp));
    } else if (cp < 0x800) {
      out.push_back(char(0xC0 | (cp >> 6)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      // U+65E5 comes out as E6 97 A5: its top four bits are 6, the middle six 0x17 and the last
      // six 0x25.
      out.push_back(char(0xE0 | (cp >> 12)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (cp >> 18)));
      out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

class TextConversionTest : public MainImageTest {
 protected:
  TextConversionTest() {
    FakeImport("MultiByteToWideChar", [this](PPCContext& ctx, uint8_t*) {
      ++conversions_;
      EXPECT_EQ(ctx.r3, 65001u);
      // A length of -1 means the text runs to its terminating zero, so the converted text and the
      // returned count include a terminator as well.
      EXPECT_EQ(static_cast<int32_t>(ctx.r6), -1);
      std::string text;
      for (uint32_t at = uint32_t(ctx.r5); Peek<uint8_t>(at); ++at) text.push_back(char(Peek<uint8_t>(at)));
      const std::u16string units = Utf16Of(text) + u'\0';
      // A null output pointer makes the call a size query: nothing is written and only the count
      // comes back. For "A" that count is 2.
      if (ctx.r7) {
        // The capacity in r8 counts 16-bit units, while the address advances by two bytes for
        // each.
        for (size_t i = 0; i < units.size() && i < ctx.r8; ++i) Poke<uint16_t>(uint32_t(ctx.r7 + i * 2), units[i]);
      }
      // Zero is how this import reports failure; a successful call returns at least 1 because of
      // the terminator.
      ctx.r3 = reject_ ? 0 : units.size();
    });
    FakeImport("WideCharToMultiByte", [this](PPCContext& ctx, uint8_t*) {
      ++conversions_;
      EXPECT_EQ(ctx.r3, 65001u);
      std::u16string units;
      for (uint32_t at = uint32_t(ctx.r5); Peek<uint16_t>(at); at += 2) units.push_back(Peek<uint16_t>(at));
      const std::string text = Utf8Of(units) + '\0';
      if (ctx.r7) {
        // In this direction the capacity counts bytes.
        for (size_t i = 0; i < text.size() && i < ctx.r8; ++i) Poke<uint8_t>(uint32_t(ctx.r7 + i), uint8_t(text[i]));
      }
      ctx.r3 = reject_ ? 0 : text.size();
    });
  }
  // Counts calls in both directions, with size queries included.
  int conversions_ = 0;
  bool reject_ = false;
};

struct TextCase {
  std::string name;
  std::string utf8;
  std::u16string utf16;
};

class TextCases : public TextConversionTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextCases, ConvertBothWaysAndReleaseTheirInput) {
  const TextCase& p = GetParam();
  const uint32_t narrow = NewString(p.utf8);
  const uint32_t wide_result = Alloc(sizeof(GuestString));
  EXPECT_EQ(Call<uint32_t>(sym::Utf8ToWide, wide_result, narrow), wide_result);
  EXPECT_EQ(ReadWideString(wide_result), p.utf16);
  // A released string is back in its empty state: size 0 at 20, inline capacity at 24 and a zero
  // first character at 4.
  EXPECT_EQ(Peek<uint32_t>(narrow + 20), 0u);
  EXPECT_EQ(Peek<uint32_t>(narrow + 24), kInlineCapacity);
  EXPECT_EQ(Peek<uint8_t>(narrow + 4), 0);

  const uint32_t wide = NewWideString(p.utf16);
  const uint32_t narrow_result = Alloc(sizeof(GuestString));
  EXPECT_EQ(Call<uint32_t>(sym::WideToUtf8, narrow_result, wide), narrow_result);
  EXPECT_EQ(ReadString(narrow_result), p.utf8);
  EXPECT_EQ(Peek<uint32_t>(wide + 20), 0u);
  EXPECT_EQ(Peek<uint32_t>(wide + 24), kInlineWideCapacity);
}

// The cases cover sequences of one to four bytes. The surrogate case has 5 bytes but 3 units, so a
// mix-up between the two counts would show.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextCases,
    ::testing::Values(TextCase{"OneAsciiCharacter", "A", u"A"},
                      TextCase{"TwoAndThreeByteSequences", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC", u"caf\u00E9 \u65E5\u672C"},
                      TextCase{"SupplementaryPlaneAsSurrogates", "\xF0\x9F\x8E\xAE!", u"\U0001F3AE!"},
                      TextCase{"LongerThanTheInlineBuffers", "packed tree definitions \xC3\xA0 la carte",
                               u"packed tree definitions \u00E0 la carte"}),
    [](const auto& info) { return info.param.name; });

TEST_F(TextConversionTest, EmptyInputConvertsNothing) {
  const uint32_t result = Alloc(sizeof(GuestString));
  Call(sym::Utf8ToWide, result, NewString(""));
  Call(sym::WideToUtf8, Alloc(sizeof(GuestString)), NewWideString(u""));
  // One check after both calls covers both directions. The result must still be set up as a valid
  // empty string, although no import was called.
  EXPECT_EQ(conversions_, 0);
  EXPECT_EQ(Peek<uint32_t>(result + 20), 0u);
  EXPECT_EQ(Peek<uint32_t>(result + 24), kInlineWideCapacity);
}

TEST_F(TextConversionTest, EmbeddedZeroEndsTheText) {
  // The explicit length 5 is needed, since building from the literal alone would stop at the zero.
  // The string's size is then 5, yet only "ab" is converted.
  const uint32_t narrow = NewString(std::string("ab\0cd", 5));
  const uint32_t result = Alloc(sizeof(GuestString));
  Call(sym::Utf8ToWide, result, narrow);
  EXPECT_EQ(ReadWideString(result), u"ab");
  const uint32_t wide = NewWideString(std::u16string(u"xy\0z", 4));
  Call(sym::WideToUtf8, result, wide);
  EXPECT_EQ(ReadString(result), "xy");
}

TEST_F(TextConversionTest, RejectedTextGivesAnEmptyResultAndIsStillReleased) {
  reject_ = true;
  const uint32_t narrow = NewString("a text the code page refuses, long enough for the heap");
  // For a text this long the field at 4 holds a heap pointer, not characters. It is saved before
  // the call because releasing the string resets it.
  const uint32_t text = Peek<uint32_t>(narrow + 4);
  const uint32_t result = Alloc(sizeof(GuestString));
  Call(sym::Utf8ToWide, result, narrow);
  // One call means the routine gives up when the size query returns 0 and does not try to convert.
  EXPECT_EQ(conversions_, 1);
  EXPECT_EQ(Peek<uint32_t>(result + 20), 0u);
  EXPECT_FALSE(IsLiveBlock(text));
}

}  // namespace
}  // namespace orvane::main_image
