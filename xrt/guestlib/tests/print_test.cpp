/*
 * Checks the guest formatted-print routines: the text they produce, the count they return and
 * where they stop writing. A test describes its variable arguments as Arg values; the fixture
 * turns these into 64-bit slots, placing texts in guest memory, and spreads them over registers
 * and stack as a guest caller would. Most formatting goes through sprintf, while _vsnprintf is
 * given a list of slots in memory and the host functions are called directly. The later tests
 * cover limits: short counts, the end of a heap block, the top of the stack, huge widths and
 * unreachable buffers.
 */
#include "xrt/guestlib/crt/print.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "crt_test.h"
#include "xrt/guestlib/crt/allocation.h"
#include "xrt/kit/stack_frame.h"

namespace xrt::crt {
namespace {

// One variable argument as a test writes it.
struct Arg {
  // Slots are ready to pass as they are. Texts are kept on the host until the call, because only a
  // fixture can place them in guest memory.
  enum class Kind { kSlot, kText, kWide } kind;
  uint64_t slot = 0;
  std::string text;
  std::u16string wide;
};

Arg Raw(uint64_t slot) { return {Arg::Kind::kSlot, slot, {}, {}}; }
// The cast sign-extends: I(-42) fills the upper word with ones, as a widened guest integer would.
Arg I(int64_t value) { return Raw(static_cast<uint64_t>(value)); }
// A double travels as its 64-bit pattern, not as a converted number.
Arg D(double value) { return Raw(std::bit_cast<uint64_t>(value)); }
Arg T(std::string text) { return {Arg::Kind::kText, 0, std::move(text), {}}; }
Arg W(std::u16string text) { return {Arg::Kind::kWide, 0, {}, std::move(text)}; }
Arg Null() { return Raw(0); }

class PrintTest : public CrtTest {
 protected:
  // Each call on a text argument allocates a new guest string and gives its address, so the slot
  // is the pointer that the conversion will follow.
  uint64_t SlotOf(const Arg& arg) {
    switch (arg.kind) {
      case Arg::Kind::kText: return String(arg.text);
      case Arg::Kind::kWide: return WideString(arg.wide);
      default: return arg.slot;
    }
  }

  // Calls a variadic routine as guest code would: fixed arguments first, the
  // variable ones at the following positions, in registers and then in the
  // caller's parameter area. The floating-point registers hold decoys; a
  // double vararg travels in its integer position only.
  void CallVariadic(std::string_view name, const std::vector<uint64_t>& fixed,
                    const std::vector<Arg>& args) {
    std::vector<uint64_t> positions = fixed;
    for (const Arg& arg : args) positions.push_back(SlotOf(arg));
    // The frame is asked for extra room only past 16 positions: 17 positions need 8 more bytes.
    const uint32_t beyond_area = positions.size() > 16 ? 8 * uint32_t(positions.size() - 16) : 0;
    kit::StackFrame frame(ctx(), base(), beyond_area);
    for (unsigned i = 0; i < positions.size(); ++i) {
      if (i < 8) {
        ctx().gpr(3 + i) = positions[i];
      } else {
        // Position 8, the ninth, goes to sp + 0x50 and each later one 8 bytes higher. The frame
        // has to exist before this loop, because these addresses come from its stack pointer, and
        // it must last until the call returns.
        Poke<uint64_t>(frame.sp() + 0x50 + 8 * (i - 8), positions[i]);
      }
    }
    // If a routine took a double from a floating-point register, -999 would appear in the text.
    for (unsigned f = 1; f <= 13; ++f) ctx().fpr(f) = -999.0;
    Call(name);
  }

  int32_t Result() { return static_cast<int32_t>(ctx().r3); }
  std::string Text(uint32_t address) { return Bytes(address, TextLength(address)); }
  uint32_t TextLength(uint32_t address) {
    uint32_t n = 0;
    while (Peek<uint8_t>(address + n) != 0) ++n;
    return n;
  }
};

struct FormatCase {
  std::string name;
  std::string format;
  std::vector<Arg> args;
  std::string expected;
};

class SprintfFormats : public PrintTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(SprintfFormats, WritesWhatTheConsoleRuntimeWrites) {
  const FormatCase& p = GetParam();
  const uint32_t buffer = Alloc(512);
  // Text stops at the first zero byte, so with this fill a missing terminator shows up as trailing
  // # characters.
  Fill(buffer, '#', 512);
  CallVariadic("sprintf", {buffer, String(p.format)}, p.args);
  EXPECT_EQ(Text(buffer), p.expected);
  // The returned count leaves out the terminator.
  EXPECT_EQ(Result(), static_cast<int32_t>(p.expected.size()));
}

const double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, SprintfFormats,
    ::testing::Values(
        FormatCase{"SignedAndUnsigned",
                   "%d %i %u %u",
                   {I(-42), I(7), I(-1), I(3000000000)},
                   "-42 7 4294967295 3000000000"},
        FormatCase{"IntegersTakeTheLowWord",
                   "%d %x",
                   {Raw(0x1234567800000005), Raw(0xFFFFFFFF0000000A)},
                   "5 a"},
        FormatCase{"HexAndOctal",
                   "%x %X %o %#x %#X %#o %#x",
                   {I(255), I(255), I(8), I(255), I(255), I(8), I(0)},
                   "ff FF 10 0xff 0XFF 010 0"},
        FormatCase{"FlagsAndWidth",
                   "[%5d][%-5d][%05d][%+d][% d][%+d][%05x]",
                   {I(42), I(42), I(42), I(42), I(42), I(-42), I(255)},
                   "[   42][42   ][00042][+42][ 42][-42][000ff]"},
        FormatCase{"IntegerPrecision",
                   "[%.3d][%.0d][%5.3d][%05.3d][%-05d]",
                   {I(7), I(0), I(-7), I(7), I(7)},
                   "[007][][ -007][  007][7    ]"},
        FormatCase{
            "StarWidthAndPrecision",
            "[%*d][%-*d][%*d][%.*f][%.*s][%.*d]",
            {I(4), I(7), I(4), I(7), I(-4), I(7), I(2), D(3.14159), I(3), T("abcdef"), I(-1), I(5)},
            "[   7][7   ][7   ][3.14][abc][5]"},
        FormatCase{"Characters",
                   "[%c][%3c][%-3c][%lc]",
                   {I('A'), I('B'), I('C'), I(0x3042)},
                   "[A][  B][C  ][?]"},
        FormatCase{"NarrowTexts",
                   "[%s][%.3s][%6s][%-6s][%s][%.2s]",
                   {T("hello"), T("hello"), T("abc"), T("abc"), Null(), Null()},
                   "[hello][hel][   abc][abc   ][(null)][(n]"},
        FormatCase{"WideTexts",
                   "[%S][%ls][%hs][%.2S][%hS]",
                   {W(u"wide"), W(u"ab\u3042\u00e9"), T("narrow"), W(u"xyz"), T("n")},
                   "[wide][ab?\xe9][narrow][xy][n]"},
        FormatCase{"Pointer",
                   "%p|%10p|%010p|%-9p|%#p|%#p|%.2p",
                   {I(0x12ab), I(0x82000000), I(0x12ab), I(1), I(0x12ab), I(0), Raw(0x100000005)},
                   "000012AB|  82000000|  000012AB|00000001 |0X000012AB|00000000|00000005"},
        FormatCase{"Fixed",
                   "%f|%.2f|%10.3f|%-8.1f|%+.0f|%#.0f|%08.2f|% f",
                   {D(3.14159), D(2.5), D(1234.5678), D(-0.26), D(2.0), D(3.0), D(-1.5), D(1.0)},
                   "3.141590|2.50|  1234.568|-0.3    |+2|3.|-0001.50| 1.000000"},
        FormatCase{"SeventeenDigitsRoundedHalfAwayFromZero",
                   "%.1f|%.0f|%.0f|%.2f|%.20f|%.1e|%.0f|%.3f|%.2g|%.0f",
                   {D(0.25), D(2.5), D(0.5), D(2.675), D(0.1), D(0.125), D(0.4), D(0.0006),
                    D(0.995), D(1e20)},
                   "0.3|3|1|2.67|0.10000000000000001000|1.3e-001|0|0.001|1|100000000000000000000"},
        FormatCase{"ExponentHasThreeDigits",
                   "%e|%E|%.2e|%e|%.0e|%#.0e",
                   {D(12345.678), D(0.00012), D(1.0), D(0.0), D(5e300), D(2.0)},
                   "1.234568e+004|1.200000E-004|1.00e+000|0.000000e+000|5e+300|2.e+000"},
        FormatCase{"General",
                   "%g|%g|%g|%g|%G|%#g|%g|%.3g|%g",
                   {D(100000.0), D(1000000.0), D(0.0001), D(0.00001), D(1e-10), D(1.5), D(0.0),
                    D(3.14159), D(-2.5)},
                   "100000|1e+006|0.0001|1e-005|1E-010|1.50000|0|3.14|-2.5"},
        // Infinities and NaNs are digit strings that round like numbers.
        FormatCase{"InfinityAndNan",
                   "%f|%f|%f|%g|%e|%E|%.2f|%.3f|%.1f|%.0f|%G|%f|%f|%+8.2f",
                   {D(kInf), D(-kInf), Raw(0x7FF8000000000000), Raw(0xFFF8000000000000), D(kInf),
                    D(-kInf), D(kInf), D(kInf), D(-kInf), D(kInf), D(kInf),
                    Raw(0x7FF0000000000001), Raw(0xFFF8000000000001), D(kInf)},
                   "1.#INF00|-1.#INF00|1.#QNAN0|-1.#IND|1.#INF00e+000|-1.#INF00E+000|1.#J|1.#IO|"
                   "-1.$|1|1.#INF|1.#SNAN0|-1.#QNAN0|   +1.#J"},
        FormatCase{"LengthModifiers",
                   "%hd %hu %lld %I64x %I64d %ld %llu",
                   {I(0x12345), I(-1), I(-9000000000), I(0x1234567890), I(INT64_MIN),
                    Raw(0x100000002), I(-1)},
                   "9029 65535 -9000000000 1234567890 -9223372036854775808 2 18446744073709551615"},
        FormatCase{"LiteralsAndUnknownConversions",
                   "100%% %y|%5%|%k%d|end%",
                   {I(3)},
                   "100% %y|%|%k3|end%"},
        FormatCase{"MixedRegisterAndStackPositions",
                   "%d %s %f %d %d %d %d %d %.1f %s %x %S",
                   {I(1), T("two"), D(3.5), I(4), I(5), I(6), I(7), I(8), D(9.5), T("ten"), I(11),
                    W(u"twelve")},
                   "1 two 3.500000 4 5 6 7 8 9.5 ten b twelve"}),
    [](const auto& info) { return info.param.name; });

// The argument of %n is still consumed; otherwise %d would print the address of word and not 5.
// The marker in word shows that no count was stored.
TEST_F(PrintTest, PercentNStoresNothingAndSkipsItsArgument) {
  const uint32_t buffer = Alloc(64);
  const uint32_t word = Alloc(4);
  Poke<uint32_t>(word, 0xAAAAAAAA);
  CallVariadic("sprintf", {buffer, String("a%nb%d")}, {Raw(word), I(5)});
  EXPECT_EQ(Text(buffer), "ab5");
  EXPECT_EQ(Peek<uint32_t>(word), 0xAAAAAAAAu);
}

struct TruncationCase {
  std::string name;
  uint32_t count;
  int32_t result;
  std::string written;  // bytes written, terminator included when there is one
};

class VsnprintfCount : public PrintTest, public ::testing::WithParamInterface<TruncationCase> {};

// A count of 6 for six characters is a full success without a terminator, and only longer output
// returns -1.
TEST_P(VsnprintfCount, CutsWithoutTerminatorAndReturnsMinusOne) {
  const TruncationCase& p = GetParam();
  const uint32_t buffer = Alloc(32);
  Fill(buffer, '#', 32);
  const uint32_t va_list = Alloc(16);
  // A guest argument list is a row of 8-byte slots, so the number sits at offset 8 although it
  // needs just 4 bytes.
  Poke<uint64_t>(va_list, String("abc"));
  Poke<uint64_t>(va_list + 8, 42);
  ctx().r3 = buffer;
  ctx().r4 = p.count;
  ctx().r5 = String("%s-%d");  // "abc-42", six characters
  ctx().r6 = va_list;
  Call("_vsnprintf");
  EXPECT_EQ(Result(), p.result);
  // One byte past the expected output is compared too. With a count of 4 the buffer must read
  // abc-#, which shows that neither a fifth character nor a terminator was written.
  EXPECT_EQ(Bytes(buffer, static_cast<uint32_t>(p.written.size()) + 1), p.written + "#");
}

// The first case gives its length of 7 explicitly, since a string built from the bare literal
// would end before the zero byte that has to be compared.
INSTANTIATE_TEST_SUITE_P(
    Cases, VsnprintfCount,
    ::testing::Values(TruncationCase{"Room", 10, 6, std::string("abc-42\0", 7)},
                      TruncationCase{"ExactlyFull", 6, 6, "abc-42"},
                      TruncationCase{"Cut", 4, -1, "abc-"}, TruncationCase{"NoRoom", 0, -1, ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(PrintTest, VsnprintfWithNullBufferAndZeroCountMeasures) {
  kit::GuestContext c = Guest();
  const uint32_t va_list = Alloc(8);
  Poke<uint64_t>(va_list, 7);
  // The result is the width plus two brackets. Nothing is stored, so such a width can be measured
  // without a buffer of that size. A null buffer with a count other than 0 is an error.
  EXPECT_EQ(Vsnprintf(c, gp<char>(), 0, gp<char>(String("[%1000000000d]")), va_list), 1000000002);
  EXPECT_EQ(Vsnprintf(c, gp<char>(), 5, gp<char>(String("x")), va_list), -1);
  // A width argument of INT_MIN is left alignment with the largest width.
  Poke<uint64_t>(va_list, static_cast<uint64_t>(int64_t{INT32_MIN}));
  // Negating INT32_MIN does not fit in 32 bits, so the width is held at INT32_MAX.
  EXPECT_EQ(Vsnprintf(c, gp<char>(), 0, gp<char>(String("%*c")), va_list), INT32_MAX);
}

// Plain sprintf receives no size, so the limit comes from the heap block that holds the buffer: 15
// characters and a terminator in 16 bytes. Unlike the cut in _vsnprintf, this one terminates the
// text and returns the characters written.
TEST_F(PrintTest, SprintfStopsAtTheEndOfItsHeapBlock) {
  kit::GuestContext c = Guest();
  const uint32_t buffer = New(c, 16).address();
  const uint32_t neighbour = New(c, 16).address();
  Fill(neighbour, 0x5A, 16);
  CallVariadic("sprintf", {buffer, String("%s")}, {T(std::string(40, 'x'))});
  EXPECT_EQ(Result(), 15);
  EXPECT_EQ(Bytes(buffer, 16), std::string(15, 'x') + '\0');
  EXPECT_EQ(Bytes(neighbour, 16), std::string(16, '\x5A'));
  EXPECT_TRUE(log().Contains("cut to the 16 bytes"));
}

TEST_F(PrintTest, SprintfStopsAtTheTopOfTheGuestStack) {
  // Eight bytes remain below the end of the stack, enough for seven of the ten digits and the
  // terminator.
  const uint32_t buffer = thread().stack_base() + thread().stack_size() - 8;
  CallVariadic("sprintf", {buffer, String("%d")}, {I(1234567890)});
  EXPECT_EQ(Result(), 7);
  EXPECT_EQ(Bytes(buffer, 8), std::string("1234567") + '\0');
}

TEST_F(PrintTest, HugeWidthIsBoundedNotLooped) {
  kit::GuestContext c = Guest();
  const uint32_t buffer = New(c, 16).address();
  // The padding comes before the digit, so 15 spaces use up the block and the 1 is never written.
  // The work has to be bounded by the room left, not by the two thousand million characters asked
  // for.
  EXPECT_EQ(Sprintf(c, gp<char>(buffer), gp<char>(String("%2000000000d")), 1), 15);
  EXPECT_EQ(Bytes(buffer, 16), std::string(15, ' ') + '\0');
}

TEST_F(PrintTest, SprintfIntoUnreachableMemoryWritesNothing) {
  // One address is null and the other is low but not null, so a test for null alone would not be
  // enough.
  for (uint32_t buffer : {0u, 0x100u}) {
    CallVariadic("sprintf", {buffer, String("text")}, {});
    EXPECT_EQ(Result(), -1) << buffer;
  }
  EXPECT_TRUE(log().Contains("outside guest memory"));
}

TEST_F(PrintTest, HostApiPassesArgumentsAsTheGuestDoes) {
  kit::GuestContext c = Guest();
  const uint32_t buffer = Alloc(64);
  // The host call has to widen its arguments to slots itself: the float becomes a double before
  // its bits are passed, and 4000000000 must stay positive for %u.
  const int32_t n = Sprintf(c, gp<char>(buffer), gp<char>(String("%d %.2f %s %u %c")), int32_t{-3},
                            2.5f, gp<char>(String("abc")), uint32_t{4000000000u}, 'z');
  EXPECT_EQ(Text(buffer), "-3 2.50 abc 4000000000 z");
  EXPECT_EQ(n, 24);
}

TEST_F(PrintTest, PrintfWritesOneGuestLogLine) {
  CallVariadic("printf", {String("missing key %s (%d)\n")}, {T("stage/boss"), I(12)});
  // The count includes the newline: 27 visible characters and one more. The log line is stored
  // without it.
  EXPECT_EQ(Result(), 28);
  bool found = false;
  for (const auto& line : log().lines()) {
    if (line.logger == "guest" && line.text == "missing key stage/boss (12)") {
      found = true;
      EXPECT_EQ(line.level, spdlog::level::info);
    }
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace xrt::crt
