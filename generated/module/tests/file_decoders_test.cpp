/*
 * Runs four decompressors of the module on small hand-built streams and checks both what they
 * write and what they leave alone. Helpers at the top encode headers and single tokens, a case
 * table pairs each stream with a capacity and the expected first bytes, and one parameterised test
 * copies the stream into module memory, calls the decoder and compares. The output is filled with
 * a marker byte beforehand, so a decoder that stops too late shows up as a changed byte behind the
 * expected ones. Two further tests check what the table has no column for: words the ring decoder
 * leaves in module memory and the flags decoder's return value.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint8_t kUntouched = 0xEE;
constexpr uint32_t kSlack = 16;  // bytes past the capacity that must stay untouched

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
// Takes the left side by value and appends to that copy, so chains such as header + raw part +
// tokens build up from left to right without changing a named operand.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Bytes Big32(uint32_t v) {
  return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
          static_cast<uint8_t>(v)};
}

// ----------------------------------------------------------------- kind 1

Bytes RawKilobyte() {
  Bytes raw(1024);
  // The step of 7 is odd, so values repeat only after 256 bytes and a copy from a slightly wrong
  // position gives different bytes. Byte 0 is 3 and byte 1023 is 252, the low byte of 7164.
  for (uint32_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i * 7 + 3);
  return raw;
}
Bytes RawPrefix(uint32_t count) {
  Bytes raw = RawKilobyte();
  raw.resize(count);
  return raw;
}
Bytes RingStream(uint32_t size, const Bytes& tokens) { return Big32(size) + RawKilobyte() + tokens; }
Bytes RingLiteral(char b) { return {0x00, static_cast<uint8_t>(b)}; }
// A match of `count` bytes from 1,024 - v bytes back.
Bytes RingMatch(uint32_t v, uint32_t count) {
  // Ten bits of v lie above five bits of count - 1, so v must be 0 to 1023 and count 1 to 32; the
  // top bit stays free to mark a match. RingMatch(1023, 3) gives x = 32738 = 0x7FE2 and so the
  // bytes 0xFF 0xE2, a copy from one byte back.
  const uint32_t x = v * 32 + (count - 1);
  return {static_cast<uint8_t>(0x80 | x >> 8), static_cast<uint8_t>(x)};
}

// ----------------------------------------------------------------- kind 2

// Flags are given as a string of '0' and '1'.
Bytes FlagsStream(uint32_t result, uint32_t tokens, const std::string& flags, const Bytes& data) {
  Bytes flag_bytes((flags.size() + 7) / 8);
  for (size_t i = 0; i < flags.size(); ++i) {
    // The first flag goes into the highest bit: "001" becomes 0x20, and the ninth flag of
    // "000000001" opens a second byte as 0x80.
    if (flags[i] == '1') flag_bytes[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
  }
  // The third word is the offset of the data from the start of the stream: three header words make
  // 12 bytes, and the flag bytes follow. Nine flags take two bytes, so it is 14.
  return Big32(result) + Big32(tokens) + Big32(static_cast<uint32_t>(12 + flag_bytes.size())) +
         flag_bytes + data;
}
Bytes FlagsMatch(uint32_t distance, uint32_t count) {
  // The low five bits hold count - 3, so count must be 3 to 34 and distance at most 2047 to fit
  // two bytes. FlagsMatch(2, 5) gives 64 | 2 = 66, the bytes 0x00 0x42.
  const uint32_t v = distance << 5 | (count - 3);
  return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

// ------------------------------------------------------------ kinds 3 and 4

struct Bits {
  Bytes bytes;
  uint32_t used = 0;
  // Appends the low `count` bits of value, highest first, and opens a zeroed byte whenever the
  // last one is full. Tokens therefore run across byte borders, and unused bits at the end stay 0.
  // Literal('e') is 0 then 01100101, which gives 0x32 0x80. A count of 0 writes nothing.
  Bits& Put(uint32_t value, uint32_t count) {
    for (uint32_t i = count; i-- > 0;) {
      if (used % 8 == 0) bytes.push_back(0);
      if ((value >> i) & 1) bytes.back() |= static_cast<uint8_t>(0x80 >> (used % 8));
      ++used;
    }
    return *this;
  }
  Bits& Literal(char b) { return Put(0, 1).Put(static_cast<uint8_t>(b), 8); }
  // The rows expect n + 3 bytes from a match. For kind 3, p is an index into the current window:
  // with "abcd" in it, p = 3 and n = 1 copy "dddd". For kind 4, p is the distance less 1, so p = 0
  // repeats the last byte.
  Bits& Match(uint32_t p, uint32_t n, uint32_t n1, uint32_t n2) { return Put(1, 1).Put(p, n1).Put(n, n2); }
};
Bytes ZzStream(uint8_t n1, uint8_t n2, uint32_t size, const Bytes& body) {
  return Bytes{0x5A, 0x5A, n1, n2} + Big32(size) + body;
}

struct DecodeCase {
  const char* name;
  CodeSymbol decoder;
  Bytes input;
  uint32_t capacity;
  Bytes expected;      // the output's first bytes; the rest stays untouched
  uint32_t cut = 0;    // bytes of the input withheld from its length
};

// A function rather than a bare + in the table, because a braced list such as {} can be passed as
// an argument but can't be an operand of +.
Bytes Kilobyte(const Bytes& more) { return RawKilobyte() + more; }

// The size word limits the decoders differently. The ring decoder stops at it, cutting a match of
// 8 to 1 byte at size 1025, yet size 16 still yields the whole raw kilobyte. A flags row expects
// 11 bytes although its first word is 9, and history rows with size 0 still expect output.
const DecodeCase kCases[] = {
    // kind 1
    {"RingRawPartOnly", sym::DecodeLzRing, RingStream(1024, RingLiteral('x')), 2048, Kilobyte({})},
    {"RingLiteralsAndOverlappingMatch", sym::DecodeLzRing,
     RingStream(1029, RingLiteral('A') + RingLiteral('B') + RingMatch(1023, 3)), 2048, Kilobyte(Text("ABBBB"))},
    {"RingMatchFarBack", sym::DecodeLzRing, RingStream(1026, RingMatch(0, 2)), 2048,
     Kilobyte({RawKilobyte()[0], RawKilobyte()[1]})},
    {"RingMatchOvershootingTheSize", sym::DecodeLzRing, RingStream(1025, RingMatch(1023, 8)), 2048,
     Kilobyte({RawKilobyte()[1023]})},
    {"RingTruncatedStream", sym::DecodeLzRing, RingStream(1100, RingLiteral('q') + RingLiteral('r')), 2048,
     Kilobyte(Text("q")), 1},
    {"RingCapacityBelowTheSize", sym::DecodeLzRing, RingStream(1100, RingMatch(1023, 32)), 1026,
     Kilobyte({RawKilobyte()[1023], RawKilobyte()[1023]})},
    {"RingSizeBelowTheRawPart", sym::DecodeLzRing, RingStream(16, RingLiteral('x')), 2048, Kilobyte({})},
    {"RingCapacityBelowTheRawPart", sym::DecodeLzRing, RingStream(1024, {}), 100,
     RawPrefix(100)},
    {"RingHeaderCutShort", sym::DecodeLzRing, Big32(1024), 2048, {}, 2},
    // kind 2
    {"FlagsLiteralsOnly", sym::DecodeLzFlags, FlagsStream(9, 3, "000", Text("xyz")), 64, Text("xyz")},
    {"FlagsShortPatternRepeated", sym::DecodeLzFlags,
     FlagsStream(9, 3, "001", Text("ab") + FlagsMatch(2, 5)), 64, Text("abababa")},
    {"FlagsSecondFlagByte", sym::DecodeLzFlags,
     FlagsStream(9, 9, "000000001", Text("abcdefgh") + FlagsMatch(8, 3)), 64, Text("abcdefghabc")},
    {"FlagsMatchBeforeTheStart", sym::DecodeLzFlags, FlagsStream(9, 2, "10", FlagsMatch(1, 3) + Text("z")),
     64, {}},
    {"FlagsTruncatedData", sym::DecodeLzFlags, FlagsStream(9, 5, "00000", Text("ab")), 64, Text("ab")},
    {"FlagsCapacityReached", sym::DecodeLzFlags, FlagsStream(9, 2, "01", Text("a") + FlagsMatch(1, 10)), 4,
     Text("aaaa")},
    // kind 3 (N1 = 2, N2 = 2: W = 4, L = 4)
    {"WindowRawPartBelowW", sym::DecodeZzWindow, ZzStream(3, 2, 5, Text("hello!!!")), 64, Text("hello")},
    {"WindowLiteral", sym::DecodeZzWindow, ZzStream(2, 2, 100, Text("abcd") + Bits().Literal('e').bytes), 64,
     Text("abcde")},
    {"WindowMatchByPosition", sym::DecodeZzWindow,
     ZzStream(2, 2, 100, Text("abcd") + Bits().Match(1, 0, 2, 2).bytes), 64, Text("abcdbcd")},
    {"WindowOverlappingMatch", sym::DecodeZzWindow,
     ZzStream(2, 2, 100, Text("abcd") + Bits().Match(3, 1, 2, 2).bytes), 64, Text("abcddddd")},
    {"WindowShiftsAfterEachToken", sym::DecodeZzWindow,
     ZzStream(2, 2, 100, Text("abcd") + Bits().Literal('e').Match(0, 0, 2, 2).bytes), 64, Text("abcdebcd")},
    {"WindowNoZz", sym::DecodeZzWindow, Bytes{0x5A, 0x59, 2, 2} + Big32(100) + Text("abcd"), 64, {}},
    {"WindowTruncatedInsideAToken", sym::DecodeZzWindow,
     ZzStream(2, 2, 100, Text("abcd") + Bits().Literal('e').Put(0, 1).Put(0x3, 2).bytes), 64, Text("abcde")},
    {"WindowLargestThatFits", sym::DecodeZzWindow,
     ZzStream(8, 4, 1000, Bytes(256, 'w') + Bits().Literal('e').bytes), 512, Bytes(256, 'w') + Text("e")},
    {"WindowTooLargeForItsArea", sym::DecodeZzWindow,
     ZzStream(8, 5, 1000, Bytes(256, 'w') + Bits().Literal('e').bytes), 512, {}},
    {"WindowCapacityReached", sym::DecodeZzWindow,
     ZzStream(2, 2, 100, Text("abcd") + Bits().Match(0, 3, 2, 2).bytes), 6, Text("abcdab")},
    // kind 4 (N1 = 2, N2 = 2 unless given)
    {"HistoryLiterals", sym::DecodeZzHistory, ZzStream(2, 2, 3, Bits().Literal('a').Literal('b').bytes), 64,
     Text("ab")},
    {"HistoryDistanceZeroRepeatsTheLastByte", sym::DecodeZzHistory,
     ZzStream(2, 2, 0, Bits().Literal('x').Match(0, 1, 2, 2).bytes), 64, Text("xxxxx")},
    {"HistoryBeforeTheFirstByteReadsZero", sym::DecodeZzHistory,
     ZzStream(2, 2, 0, Bits().Match(1, 0, 2, 2).Literal('z').bytes), 64, Bytes{0, 0, 0, 'z'}},
    {"HistoryKeepsItsBytesOverASlide", sym::DecodeZzHistory,
     ZzStream(1, 0, 0, [] {
       // With n2 = 0 the count field takes no bits, so the match is always 3 bytes. Here p = 1
       // means two back from the end of "...kl", which copies "klk", the last byte coming from the
       // match itself.
       Bits b;
       for (char ch : std::string("abcdefghijkl")) b.Literal(ch);
       return b.Match(1, 0, 1, 0).bytes;
     }()),
     64, Text("abcdefghijklklk")},
    {"HistoryNoZz", sym::DecodeZzHistory, Bytes{0x00, 0x5A, 2, 2} + Big32(0) + Bits().Literal('a').bytes, 64, {}},
    {"HistoryLargestThatFits", sym::DecodeZzHistory, ZzStream(12, 6, 0, Bits().Literal('a').bytes), 64,
     Text("a")},
    {"HistoryTooLargeForItsArea", sym::DecodeZzHistory, ZzStream(12, 7, 0, Bits().Literal('a').bytes), 64, {}},
    {"HistoryFieldsWiderThanAWord", sym::DecodeZzHistory, ZzStream(40, 0, 0, Bits().Literal('a').bytes), 64,
     {}},
    {"HistoryTruncatedInsideAToken", sym::DecodeZzHistory,
     ZzStream(2, 2, 0, Bits().Literal('a').Put(0, 1).Put(1, 4).bytes), 64, Text("a")},
    {"HistoryCapacityReached", sym::DecodeZzHistory,
     ZzStream(2, 2, 0, Bits().Literal('a').Match(0, 3, 2, 2).bytes), 3, Text("aaa")},
};

class FileDecodersTest : public ModuleTest, public ::testing::WithParamInterface<DecodeCase> {
 protected:
  // Decodes the input with its length (less the withheld bytes) into an
  // output of the capacity, past which the guard bytes lie.
  uint32_t Decode(const DecodeCase& d) {
    input_ = Alloc(static_cast<uint32_t>(d.input.size()) + kSlack);
    std::memcpy(HostOf(input_), d.input.data(), d.input.size());
    output_ = Alloc(d.capacity + kSlack);
    std::memset(HostOf(output_), kUntouched, d.capacity + kSlack);
    // Withheld bytes are still in memory right behind the stated length, so a decoder that reads
    // too far produces extra output instead of stopping. In RingTruncatedStream the 'r' is there,
    // but only 'q' may appear. The cut must not exceed the input size, or the subtraction wraps.
    const auto length = static_cast<uint32_t>(d.input.size()) - d.cut;
    return Call<uint32_t>(d.decoder, output_, input_, length, d.capacity);
  }
  Bytes Output(uint32_t count) { return Bytes(HostOf(output_), HostOf(output_) + count); }

  // Module addresses, not host pointers, hence HostOf at each access. Decode sets both, so it must
  // run before Output.
  uint32_t input_ = 0, output_ = 0;
};

TEST_P(FileDecodersTest, DecodesWithinItsInputAndOutput) {
  const DecodeCase& d = GetParam();
  Decode(d);
  EXPECT_EQ(Output(static_cast<uint32_t>(d.expected.size())), d.expected);
  // Covers the unused capacity as well as the slack. HistoryCapacityReached has 3 + 16 - 3 = 16
  // bytes left to check, all past the capacity. For rows that expect no output this is the
  // comparison that matters, since the one above compares two empty vectors.
  const uint32_t rest = d.capacity + kSlack - static_cast<uint32_t>(d.expected.size());
  EXPECT_EQ(Bytes(HostOf(output_ + static_cast<uint32_t>(d.expected.size())),
                  HostOf(output_ + static_cast<uint32_t>(d.expected.size())) + rest),
            Bytes(rest, kUntouched));
}

// The row name becomes part of the test name, so GoogleTest needs it to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Streams, FileDecodersTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

class DecoderStateTest : public ModuleTest {};

TEST_F(DecoderStateTest, RingLeavesItsPositionsAfterEachToken) {
  const Bytes input = RingStream(1027, RingLiteral('A') + RingMatch(1023, 2));
  const uint32_t in = Alloc(static_cast<uint32_t>(input.size()));
  std::memcpy(HostOf(in), input.data(), input.size());
  // A stale value that differs from the expected one, so the check below passes only if the
  // decoder sets the word itself.
  SetWord(sym::DecodeRingWrite, 77);
  Call(sym::DecodeLzRing, Alloc(2048), in, static_cast<uint32_t>(input.size()), 2048u);
  EXPECT_EQ(WordAt(sym::DecodeRingWrite), 1027u);
  // 1,024 raw bytes, one literal and a match of 2 end at 1027; the base trails that by 1,024. Byte
  // 1026 of the window is the last one the match copied, a repeat of the 'A' at 1024.
  EXPECT_EQ(WordAt(sym::DecodeRingBase), 3u);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::DecodeRingWindow) + 1026), 'A');
}

TEST_F(DecoderStateTest, FlagsDecoderReturnsTheHeadersFirstWord) {
  // The stream decodes to a single byte and the capacity is 16, so a returned count of written
  // bytes could not be mistaken for this word.
  const Bytes input = FlagsStream(0x12345678, 1, "0", Text("k"));
  const uint32_t in = Alloc(static_cast<uint32_t>(input.size()));
  std::memcpy(HostOf(in), input.data(), input.size());
  EXPECT_EQ(Call<uint32_t>(sym::DecodeLzFlags, Alloc(16), in, static_cast<uint32_t>(input.size()), 16u),
            0x12345678u);
}

}  // namespace
}  // namespace orvane::module
