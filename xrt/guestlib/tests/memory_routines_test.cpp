/*
 * Checks the guest memory routines through their register interface: arguments go in from r3 and
 * the result comes back in r3. The tests put short texts in guest memory, call a routine by name
 * and read the bytes back, which shows both what moved and what stayed. They cover overlapping
 * moves, fills, ranges that leave guest memory, a range across a seam in the host mapping, and the
 * error codes of memmove_s.
 */
#include "xrt/guestlib/crt/memory_routines.h"

#include <gtest/gtest.h>

#include <string>

#include "crt_test.h"

namespace xrt::crt {
namespace {

class MemoryRoutinesTest : public CrtTest {
 protected:
  uint32_t Buffer(const std::string& text) { return String(text); }
  // The result is whatever the call leaves in r3, at full register width; callers that expect a
  // signed code narrow it themselves. Routines with three arguments get 0 in r6.
  uint64_t CallWith(std::string_view name, uint64_t r3, uint64_t r4, uint64_t r5, uint64_t r6 = 0) {
    ctx().r3 = r3;
    ctx().r4 = r4;
    ctx().r5 = r5;
    ctx().r6 = r6;
    Call(name);
    return ctx().r3;
  }
};

struct MoveCase {
  std::string name;
  const char* routine;
  uint32_t destination;  // offsets into "0123456789"
  uint32_t source;
  uint32_t count;
  std::string expected;
};

class OverlappingMoves : public MemoryRoutinesTest,
                         public ::testing::WithParamInterface<MoveCase> {};

// Here memcpy has to handle overlap as well as memmove does, which standard C does not promise.
TEST_P(OverlappingMoves, CopyAsIfThroughATemporary) {
  const MoveCase& p = GetParam();
  const uint32_t buffer = Buffer("0123456789");
  EXPECT_EQ(CallWith(p.routine, buffer + p.destination, buffer + p.source, p.count),
            buffer + p.destination);
  EXPECT_EQ(Bytes(buffer, 10), p.expected);
}

// In MemmoveForward, bytes 0 to 4 go to offsets 2 to 6, giving 01 01234 789. A plain ascending
// byte copy would read bytes it had already overwritten and give 0101010789.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverlappingMoves,
    ::testing::Values(MoveCase{"MemmoveForward", "memmove", 2, 0, 5, "0101234789"},
                      MoveCase{"MemmoveBackward", "memmove", 0, 2, 5, "2345656789"},
                      MoveCase{"MemcpyForward", "memcpy", 3, 1, 6, "0121234569"},
                      MoveCase{"MemcpyBackward", "memcpy", 1, 3, 6, "0345678789"},
                      MoveCase{"Disjoint", "memcpy", 6, 0, 3, "0123450129"},
                      MoveCase{"Nothing", "memmove", 0, 5, 0, "0123456789"}),
    [](const auto& info) { return info.param.name; });

TEST_F(MemoryRoutinesTest, MemsetFillsWithTheLowByte) {
  const uint32_t buffer = Buffer("abcdef");
  EXPECT_EQ(CallWith("memset", buffer + 1, 0x1FF, 3), buffer + 1);
  // The literal is split because a hex escape takes as many hex digits as follow, so the e and f
  // would become part of the last one.
  EXPECT_EQ(Bytes(buffer, 6),
            "a\xFF\xFF\xFF"
            "ef");
}

// A bad range is logged and skipped as a whole, yet the destination is still returned. The memset
// range starts below the 4 GiB limit but ends at 0x100000010, so the check must not wrap in 32
// bits.
TEST_F(MemoryRoutinesTest, RangesOutsideGuestMemoryAreLeftAlone) {
  const uint32_t buffer = Buffer("abcd");
  EXPECT_EQ(CallWith("memcpy", 0, buffer, 4), 0u);
  EXPECT_EQ(CallWith("memmove", buffer, 0x20, 4), buffer);
  EXPECT_EQ(CallWith("memset", 0xFFFFFFF0, 0, 0x20), 0xFFFFFFF0u);
  EXPECT_EQ(Bytes(buffer, 4), "abcd");
  EXPECT_TRUE(log().Contains("memcpy of 4 bytes from " + fmt::format("{:08X}", buffer) +
                             " to 00000000 reaches outside guest memory"));
  EXPECT_TRUE(log().Contains("memset of 32 bytes at FFFFFFF0 reaches outside guest memory"));
}

TEST_F(MemoryRoutinesTest, RangesIntoTheUpperPhysicalViewFollowItsMapping) {
  // The host memory of 0xE0000000 and above lies one page further on than the
  // guest addresses below it would suggest.
  const uint32_t source = Buffer("0123456789abcdef");
  // Of the 16 bytes, 8 lie below 0xE0000000 and 8 from there on, so one unbroken host copy would
  // put the second half a page away from where guest reads look for it.
  const uint32_t destination = 0xDFFFFFF8;
  EXPECT_EQ(CallWith("memcpy", destination, source, 16), destination);
  EXPECT_EQ(Bytes(destination, 16), "0123456789abcdef");
  EXPECT_EQ(CallWith("memset", destination, '-', 16), destination);
  EXPECT_EQ(Bytes(destination, 16), std::string(16, '-'));
}

struct CheckedMoveCase {
  std::string name;
  bool null_destination;
  bool null_source;
  uint32_t destination_size;
  uint32_t count;
  int32_t result;
  std::string expected;  // destination afterwards
};

class MemmoveS : public MemoryRoutinesTest,
                 public ::testing::WithParamInterface<CheckedMoveCase> {};

// A failed check leaves the destination as it was. With a null argument the real buffers still
// exist but are not passed, so the destination's dots must survive.
TEST_P(MemmoveS, ChecksItsArgumentsBeforeMoving) {
  const CheckedMoveCase& p = GetParam();
  const uint32_t destination = Buffer("......");
  const uint32_t source = Buffer("abcdef");
  const uint64_t result = CallWith("memmove_s", p.null_destination ? 0 : destination,
                                   p.destination_size, p.null_source ? 0 : source, p.count);
  EXPECT_EQ(static_cast<int32_t>(result), p.result);
  EXPECT_EQ(Bytes(destination, 6), p.expected);
}

// A count of 0 succeeds even with null pointers and a size of 0, so that check comes before the
// null checks. A size equal to the count is enough; a size of 3 for 4 bytes gives kErange and
// moves nothing, not a shortened copy.
INSTANTIATE_TEST_SUITE_P(
    Cases, MemmoveS,
    ::testing::Values(
        CheckedMoveCase{"Moves", false, false, 6, 4, 0, "abcd.."},
        CheckedMoveCase{"FillsTheDestination", false, false, 4, 4, 0, "abcd.."},
        CheckedMoveCase{"NothingToMoveIsDoneEvenWithNulls", true, true, 0, 0, 0, "......"},
        CheckedMoveCase{"NullDestination", true, false, 6, 4, kEinval, "......"},
        CheckedMoveCase{"NullSource", false, true, 6, 4, kEinval, "......"},
        CheckedMoveCase{"DestinationTooSmall", false, false, 3, 4, kErange, "......"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace xrt::crt
