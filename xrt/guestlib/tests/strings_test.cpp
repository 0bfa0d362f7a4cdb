/*
 * Calls guest string functions by name and checks what they leave in register r3. Arguments travel
 * in r3 and r4, so a call's result replaces its first argument. The wcscmp cases form a table that
 * one parameterized body runs.
 */
#include <gtest/gtest.h>

#include <string>

#include "crt_test.h"

namespace xrt::crt {
namespace {

class StringsTest : public CrtTest {
 protected:
  // r4 is set even for one-argument calls, so no value of an earlier call lingers there. The
  // result is all 64 bits of r3.
  int64_t CallWith(std::string_view name, uint64_t r3, uint64_t r4 = 0) {
    ctx().r3 = r3;
    ctx().r4 = r4;
    Call(name);
    return static_cast<int64_t>(ctx().r3);
  }
};

TEST_F(StringsTest, StrlenCountsUpToTheTerminator) {
  EXPECT_EQ(CallWith("strlen", String("")), 0);
  EXPECT_EQ(CallWith("strlen", String("stage01")), 7);
  // The return value alone can't tell a null address from an empty string, so the log entry is
  // checked too.
  EXPECT_EQ(CallWith("strlen", 0), 0);
  EXPECT_TRUE(log().Contains("strlen of an unreadable text at 00000000"));
}

TEST_F(StringsTest, WcslenCountsSixteenBitUnits) {
  EXPECT_EQ(CallWith("wcslen", WideString(u"")), 0);
  // Four ASCII letters and three katakana take one unit each: 4 + 3 = 7, where a count of bytes
  // would give 14.
  EXPECT_EQ(CallWith("wcslen", WideString(u"Save\u30c7\u30fc\u30bf")), 7);
  // A unit with a zero low byte is no terminator.
  EXPECT_EQ(CallWith("wcslen", WideString(u"\u0100\u0200")), 2);
}

struct CompareCase {
  // Becomes the test's name suffix, so it must be unique and made of characters GoogleTest
  // accepts.
  std::string name;
  std::u16string left;
  std::u16string right;
  // Compared exactly: a result of 2 would fail where 1 is expected.
  int result;
};

class Wcscmp : public StringsTest, public ::testing::WithParamInterface<CompareCase> {};

TEST_P(Wcscmp, OrdersByUnitValue) {
  const CompareCase& p = GetParam();
  // The sign is cast to 32 bits: wcscmp returns an int.
  EXPECT_EQ(static_cast<int32_t>(CallWith("wcscmp", WideString(p.left), WideString(p.right))),
            p.result);
}

INSTANTIATE_TEST_SUITE_P(Cases, Wcscmp,
                         ::testing::Values(CompareCase{"Equal", u"Profile", u"Profile", 0},
                                           CompareCase{"PrefixFirst", u"Save", u"Save1", -1},
                                           CompareCase{"LongerAfter", u"Save1", u"Save", 1},
                                           CompareCase{"CaseMatters", u"save", u"Save", 1},
                                           // Units are big-endian: read in host order, 0x0001
                                           // would look like 0x0100 and the order would flip.
                                           CompareCase{"UnitValueNotByteOrder", u"\u0001",
                                                       u"\u0100", -1},
                                           CompareCase{"Unsigned", u"\uFFFF", u"\u0001", 1},
                                           CompareCase{"BothEmpty", u"", u"", 0}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace xrt::crt
