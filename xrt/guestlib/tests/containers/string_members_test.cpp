/*
 * Tests narrow and wide string members of the guest library by calling them by name on string
 * records in guest memory. The table tests build a string, run a member on it and compare the
 * text, capacity or result it leaves; rows for edits carry the call itself as a function. The
 * single tests after them cover wide strings, freeing, iterators, refused allocations and the
 * errors that stop the guest thread. After a refusal or such an error, the string must still hold
 * its old text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "xrt/guestlib/tests/containers/container_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace xrt::containers {
namespace {

constexpr uint32_t kNoPosition = 0xFFFFFFFF;

// A member called on a string that holds `start`: the text and capacity it
// leaves.
struct EditCase {
  std::string name;
  std::string start;
  // Takes the fixture so that a row can call its public helpers, and the guest address of the
  // string to edit.
  std::function<void(ContainerTest&, uint32_t s)> edit;
  std::string text;
  uint32_t capacity;
};

class StringEdits : public ContainerTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(StringEdits, LeaveTheTextTerminatedWithTheLibrarysCapacity) {
  const EditCase& p = GetParam();
  const uint32_t s = NewString(p.start);
  p.edit(*this, s);
  EXPECT_EQ(Text(s), p.text);
  EXPECT_EQ(Capacity(s), p.capacity);
}

// Valid only while the capacity is at most 15; beyond that the word at +4 is a pointer.
uint32_t InlineText(uint32_t s) { return s + 4; }

// The expected capacity is the length with its low four bits set, or half again the old capacity
// if that is more. Sixteen characters give 16 | 15 = 31. Appending one to 47 characters gives 48 |
// 15 = 63, but 47 + 23 = 70 is larger, so 70 is expected.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringEdits,
    ::testing::Values(
        EditCase{"AssignThatFitsStaysInline", "",
                 [](ContainerTest& t, uint32_t s) { t.Member("std::string::assign_chars", {s, t.String("stage01"), 7}); },
                 "stage01", 15},
        EditCase{"SixteenCharactersMoveToTheHeapRoundedToTheMask", "",
                 [](ContainerTest& t, uint32_t s) {
                   t.Member("std::string::assign_chars", {s, t.String("0123456789abcdef"), 16});
                 },
                 "0123456789abcdef", 31},
        EditCase{"GrowthTakesHalfAgainWhenThatIsMore", std::string(47, 'a'),
                 [](ContainerTest& t, uint32_t s) { t.Member("std::string::append_chars", {s, t.String("b"), 1}); },
                 std::string(47, 'a') + "b", 70},
        EditCase{"AppendOfItsOwnText", "abc",
                 [](ContainerTest& t, uint32_t s) { t.Member("std::string::append_chars", {s, InlineText(s), 3}); },
                 "abcabc", 15},
        EditCase{"AssignOfAPartOfItself", "stage01",
                 [](ContainerTest& t, uint32_t s) { t.Member("std::string::assign_part", {s, s, 2, 3}); }, "age", 15},
        EditCase{"AssignOfAPartClampsTheCount", "",
                 [](ContainerTest& t, uint32_t s) {
                   // Position 5 leaves two of the seven characters, so a count of 100 is cut to 2.
                   t.Member("std::string::assign_part", {s, t.NewString("stage01"), 5, 100});
                 },
                 "01", 15},
        EditCase{"AssignOfAPartAtTheEndIsEmpty", "old",
                 [](ContainerTest& t, uint32_t s) {
                   // Position 7 equals the length and is still valid; it leaves nothing to copy,
                   // and the old text goes.
                   t.Member("std::string::assign_part", {s, t.NewString("stage01"), 7, 1});
                 },
                 "", 15},
        EditCase{"PushBack", "ab", [](ContainerTest& t, uint32_t s) { t.Member("std::string::push_back", {s, 'c'}); },
                 "abc", 15},
        EditCase{"ReplaceOneCharacter", "a/b/c",
                 [](ContainerTest& t, uint32_t s) {
                   t.Member("std::string::replace_chars", {s, 1, 1, t.String("\\"), 1});
                 },
                 "a\\b/c", 15},
        EditCase{"ReplaceByALongerText", "stage",
                 [](ContainerTest& t, uint32_t s) {
                   // Three characters replace two, so the tail "age" has to move up by one.
                   t.Member("std::string::replace_chars", {s, 0, 2, t.String("ST-"), 3});
                 },
                 "ST-age", 15},
        EditCase{"ReplaceClampsAtTheEnd", "stage",
                 [](ContainerTest& t, uint32_t s) { t.Member("std::string::replace_chars", {s, 3, 100, t.String("x"), 1}); },
                 "stax", 15},
        EditCase{"ReplaceAtTheEndAppends", "stage",
                 [](ContainerTest& t, uint32_t s) { t.Member("std::string::replace_chars", {s, 5, 0, t.String("01"), 2}); },
                 "stage01", 15}),
    [](const auto& info) { return info.param.name; });

struct FindCase {
  std::string name;
  std::string text;
  std::string wanted;
  uint32_t from;
  uint32_t found;
};

class StringFind : public ContainerTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(StringFind, GivesTheFirstPositionFromTheStartOrNone) {
  const FindCase& p = GetParam();
  const uint32_t s = NewString(p.text);
  EXPECT_EQ(uint32_t(Member("std::string::find_chars", {s, String(p.wanted), p.from, p.wanted.size()})), p.found);
}

// An empty text matches at position 3, the end of "abc", but not at 4, past it.
INSTANTIATE_TEST_SUITE_P(Cases, StringFind,
                         ::testing::Values(FindCase{"First", "a/b/c", "/", 0, 1},
                                           FindCase{"FromAPosition", "a/b/c", "/", 2, 3},
                                           FindCase{"NoneAfterTheLast", "a/b/c", "/", 4, kNoPosition},
                                           FindCase{"SeveralCharacters", "abcabc", "ca", 0, 2},
                                           FindCase{"LongerThanTheString", "abc", "abcd", 0, kNoPosition},
                                           FindCase{"EmptyAtTheEnd", "abc", "", 3, 3},
                                           FindCase{"EmptyPastTheEnd", "abc", "", 4, kNoPosition}),
                         [](const auto& info) { return info.param.name; });

struct CompareCase {
  std::string name;
  std::string text;
  // How many characters from the start of text take part; other is used whole.
  uint32_t count;
  std::string other;
  int sign;
};

class StringCompare : public ContainerTest, public ::testing::WithParamInterface<CompareCase> {};

TEST_P(StringCompare, OrdersByCharactersThenLengths) {
  const CompareCase& p = GetParam();
  const uint32_t s = NewString(p.text);
  // The result is a signed 32-bit number in a 64-bit register, so it is cut to 32 bits before its
  // sign is taken.
  const auto result =
      static_cast<int32_t>(Member("std::string::compare", {s, p.count, String(p.other), p.other.size()}));
  EXPECT_EQ((result > 0) - (result < 0), p.sign);
  // find tells whether the whole string is the text.
  const bool whole = p.count == p.text.size() && p.sign == 0;
  // With count 3, "stage" compares equal to "sta", yet find gives 0 because the whole string is
  // longer.
  EXPECT_EQ(Member("std::string::find", {s, String(p.other)}), whole ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, StringCompare,
                         ::testing::Values(CompareCase{"Equal", "stage", 5, "stage", 0},
                                           CompareCase{"CharacterDecides", "stage", 5, "stagf", -1},
                                           CompareCase{"LongerAfter", "stage", 5, "stag", 1},
                                           CompareCase{"ShorterFirst", "stag", 4, "stage", -1},
                                           CompareCase{"CountCutsTheString", "stage", 3, "sta", 0},
                                           CompareCase{"BothEmpty", "", 0, "", 0}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ContainerTest, WideMembersAssignAPartAndErase) {
  const uint32_t s = Alloc(28);
  // No constructor runs on this record; capacity 7 marks its text as inline.
  Poke<uint32_t>(s + 24, 7);
  const std::u16string long_text = u"Save\u30c7\u30fc\u30bf01";
  const uint32_t units = Alloc(64);
  for (size_t i = 0; i < long_text.size(); ++i) Poke<uint16_t>(units + uint32_t(i * 2), long_text[i]);
  Member("std::wstring::assign_chars", {s, units, long_text.size()});
  EXPECT_EQ(WideText(s), long_text);
  // Wide capacities set the low three bits instead of four: 9 | 7 = 15.
  EXPECT_EQ(Capacity(s), 15u) << "nine units outgrow the seven inline ones";

  Member("std::wstring::erase", {s, 4, 3});
  EXPECT_EQ(WideText(s), u"Save01");
  // Two units are left after position 4, so the count of 100 is cut to 2.
  Member("std::wstring::erase", {s, 4, 100});
  EXPECT_EQ(WideText(s), u"Save");

  const uint32_t part = Alloc(28);
  Poke<uint32_t>(part + 24, 7);
  Member("std::wstring::assign_part", {part, s, 1, 2});
  EXPECT_EQ(WideText(part), u"av");
}

TEST_F(ContainerTest, TidyFreesTheHeapTextAndEmptiesTheString) {
  const uint32_t s = NewString("a text on the guest heap");
  // Read before the release, because afterwards the capacity is 15 and HeapText would give 0.
  const uint32_t text = HeapText(s);
  ASSERT_TRUE(IsLive(text));
  Member("std::string::_Tidy_release", {s});
  EXPECT_FALSE(IsLive(text));
  EXPECT_EQ(Text(s), "");
  EXPECT_EQ(Capacity(s), 15u);
}

TEST_F(ContainerTest, BeginAndEndAreIteratorsOwnedByTheString) {
  for (const std::string text : {"stage01", "a text on the guest heap"}) {
    SCOPED_TRACE(text);
    const uint32_t s = NewString(text);
    // "stage01" has 7 characters and stays inline at +4; the other text has 24 and lives on the
    // heap, so both forms of storage are covered.
    const uint32_t characters = HeapText(s) ? HeapText(s) : s + 4;
    const uint32_t begin = Alloc(8), end = Alloc(8);
    // The iterator comes back through an 8-byte slot passed as the first argument: the owning
    // string at +0 and the character address at +4.
    EXPECT_EQ(Member("std::string::begin", {begin, s}), begin);
    Member("std::string::end", {end, s});
    EXPECT_EQ(Peek<uint32_t>(begin), s);
    EXPECT_EQ(Peek<uint32_t>(begin + 4), characters);
    EXPECT_EQ(Peek<uint32_t>(end), s);
    EXPECT_EQ(Peek<uint32_t>(end + 4), characters + text.size());
  }
}

TEST_F(ContainerTest, AStringThatFindsNoRoomIsLeftAsItWas) {
  const uint32_t s = NewString("kept");
  {
    // Both calls need more than 15 characters, 16 and 4 + 16 = 20, so each has to ask for heap
    // memory and is refused.
    testkit::FailingAllocator fail(1, testkit::FailingAllocator::After::kFail);
    Member("std::string::assign_chars", {s, String("0123456789abcdef"), 16});
    Member("std::string::append_chars", {s, String("0123456789abcdef"), 16});
  }
  EXPECT_EQ(Text(s), "kept");
  EXPECT_EQ(Capacity(s), 15u);
  EXPECT_TRUE(log().Contains("found no room"));
}

TEST_F(ContainerTest, PositionsPastTheEndAndOverlongTextsEndTheProgram) {
  const uint32_t s = NewString("stage");
  const uint32_t other = NewString("x");
  ExpectUnhandled([&] { Member("std::string::assign_part", {s, other, 2, 1}); });
  ExpectUnhandled([&] { Member("std::string::replace_chars", {s, 6, 0, String("x"), 1}); });
  // A narrow string serves here: the wide record keeps its length at the same +20, and position 6
  // is already past the length of 5.
  ExpectUnhandled([&] { Member("std::wstring::erase", {s, 6, 1}); });
  ExpectUnhandled([&] { Member("std::string::assign_chars", {s, String("x"), 0xFFFFFFFF}); });
  // 5 + 0xFFFFFFFA = 0xFFFFFFFF: the sum does not wrap, yet it is refused as too long.
  ExpectUnhandled([&] { Member("std::string::append_chars", {s, String("x"), 0xFFFFFFFA}); });
  EXPECT_EQ(Text(s), "stage") << "nothing written before the exception";
  EXPECT_TRUE(log().Contains("invalid string position"));
  EXPECT_TRUE(log().Contains("length error"));
}

}  // namespace
}  // namespace xrt::containers
