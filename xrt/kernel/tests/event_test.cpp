/*
 * Checks events and the waits on them, through both the kernel's calls and the system library's.
 * Most tests set up signals, wait, and then poll each event to learn which signals the wait has
 * used up. Such a poll takes the signal of an automatic event itself, so the order and number of
 * polls are part of what is tested. The two families of calls differ in their time units, their
 * results and the meaning of their wait-type argument.
 */
#include <gtest/gtest.h>

#include "xrt/kernel/status.h"
#include "xrt/kernel/tests/kernel_fixture.h"

namespace xrt::kernel::testing {
namespace {

using EventTest = KernelTest;

// What a signalled event does to two polls in a row, and what setting and
// clearing report.
struct ResetCase {
  const char* name;
  bool manual_reset;
  uint32_t second_poll;
};

class EventResetTest : public KernelTest, public ::testing::WithParamInterface<ResetCase> {};

// The event starts signalled, so the first poll succeeds for both kinds. That poll uses up an
// automatic event's signal and the second one times out, while a manual event stays signalled.
TEST_P(EventResetTest, SignalLastsAsTheResetKindSays) {
  const ResetCase& c = GetParam();
  const uint32_t event = NewEvent(c.manual_reset, true);
  EXPECT_EQ(WaitFor(event, &kPoll), kStatusSuccess);
  EXPECT_EQ(WaitFor(event, &kPoll), c.second_poll);

  const uint32_t previous = Alloc(4);
  // The manual event is still signalled at this point; clearing it lets both kinds start the next
  // checks from the same state.
  Call("NtClearEvent", {event});
  EXPECT_EQ(Call("NtSetEvent", {event, previous}), kStatusSuccess);
  // NtSetEvent writes the state from before the call: 0 for the first set, then 1 for the second,
  // as no wait came between them to take the signal.
  EXPECT_EQ(Peek<int32_t>(previous), 0);
  EXPECT_EQ(Call("NtSetEvent", {event, previous}), kStatusSuccess);
  EXPECT_EQ(Peek<int32_t>(previous), 1);
  EXPECT_EQ(Call("NtClearEvent", {event}), kStatusSuccess);
  EXPECT_EQ(WaitFor(event, &kPoll), kStatusTimeout);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EventResetTest,
                         ::testing::Values(ResetCase{"manual", true, kStatusSuccess},
                                           ResetCase{"automatic", false, kStatusTimeout}),
                         [](const auto& info) { return std::string(info.param.name); });

// Waits for several events: which are signalled, which wait, the result and
// which signals remain afterwards.
struct MultipleCase {
  const char* name;
  uint32_t wait_type;  // 0 all, 1 any
  bool signalled[3];
  uint32_t expected;
  bool remaining[3];
};

class WaitMultipleTest : public KernelTest, public ::testing::WithParamInterface<MultipleCase> {};

// Runs one wait without blocking on three events and then looks at each event alone. For signals
// {false, true, true} and a wait for any, index 1 is reported and event 1 loses its signal, while
// event 2 was not needed and keeps its own.
TEST_P(WaitMultipleTest, ReportsAndTakesTheSignals) {
  const MultipleCase& c = GetParam();
  // Events 0 and 1 reset automatically, event 2 manually.
  const uint32_t handles = Alloc(12);
  for (uint32_t i = 0; i < 3; ++i)
    Poke<uint32_t>(handles + i * 4, NewEvent(i == 2, c.signalled[i]));
  EXPECT_EQ(Call("NtWaitForMultipleObjectsEx", {3, handles, c.wait_type, 0, 0, Timeout(kPoll)}),
            c.expected);
  // Each event is polled just once, because the poll would itself clear an automatic event and
  // spoil a second look.
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(WaitFor(Peek<uint32_t>(handles + i * 4), &kPoll),
              c.remaining[i] ? kStatusSuccess : kStatusTimeout)
        << "event " << i;
  }
}

// A wait for all takes signals only when it can take every one: with event 1 missing, event 0 is
// still signalled after the time-out. When it succeeds it returns 0, and only the manual event 2
// remains signalled.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaitMultipleTest,
    ::testing::Values(
        MultipleCase{"any_reports_the_first_signalled_index",
                     1,
                     {false, true, true},
                     1,
                     {false, false, true}},
        MultipleCase{"any_takes_only_that_signal", 1, {true, true, false}, 0, {false, true, false}},
        MultipleCase{
            "any_of_a_manual_event_keeps_it", 1, {false, false, true}, 2, {false, false, true}},
        MultipleCase{"any_with_none_times_out",
                     1,
                     {false, false, false},
                     kStatusTimeout,
                     {false, false, false}},
        MultipleCase{"all_takes_every_signal", 0, {true, true, true}, 0, {false, false, true}},
        MultipleCase{"all_with_one_missing_takes_none",
                     0,
                     {true, false, true},
                     kStatusTimeout,
                     {true, false, true}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventTest, TimeOutsEndTheWait) {
  const uint32_t event = NewEvent(false);
  // Negative times are relative to now, in units of 100 ns: 10,000 of them make 1 ms.
  const int64_t relative = -10'000;  // 1 ms
  EXPECT_EQ(WaitFor(event, &relative), kStatusTimeout);
  // Positive times count from the start of the year 1601, so this deadline has passed and the wait
  // must end at once.
  const int64_t past = 1;  // an absolute time long gone
  EXPECT_EQ(WaitFor(event, &past), kStatusTimeout);
  EXPECT_EQ(Call("WaitForSingleObject", {event, 1}), kStatusTimeout);
}

TEST_F(EventTest, BadHandlesAndListsAreRefused) {
  const uint32_t event = NewEvent(true, true);
  EXPECT_EQ(Call("NtClose", {event}), kStatusSuccess);
  EXPECT_EQ(Call("NtClose", {event}), kStatusInvalidHandle);
  EXPECT_EQ(WaitFor(event, &kPoll), kStatusInvalidHandle);
  EXPECT_EQ(Call("NtSetEvent", {event, 0}), kStatusInvalidHandle);
  // Room for 65 handles, one more than kMaximumWaitObjects. Both 0 and 65 are refused for the
  // count alone, so the list needs no valid handles.
  const uint32_t handles = Alloc(4 * 65);
  EXPECT_EQ(Call("NtWaitForMultipleObjectsEx", {0, handles, 1, 0, 0, 0}), kStatusInvalidParameter);
  EXPECT_EQ(Call("NtWaitForMultipleObjectsEx", {65, handles, 1, 0, 0, 0}), kStatusInvalidParameter);
  // The system library's forms: WAIT_FAILED and FALSE, with the last error.
  EXPECT_EQ(Call("WaitForSingleObject", {event, 0}), 0xFFFFFFFFu);
  // 6 is the system error that kStatusInvalidHandle translates to; it must be read before another
  // failing call replaces it.
  EXPECT_EQ(Call("GetLastError"), 6u);
  EXPECT_EQ(Call("SetEvent", {event}), 0u);
}

TEST_F(EventTest, DuplicateHandlesReachTheSameEvent) {
  const uint32_t event = NewEvent(true);
  const uint32_t out = Alloc(4);
  ASSERT_EQ(Call("NtDuplicateObject", {event, out, 1}), kStatusSuccess);  // closing the source
  const uint32_t copy = Peek<uint32_t>(out);
  // The table doesn't hand out a closed value again at once, so the copy has a new value even
  // though the source is gone.
  EXPECT_NE(copy, event);
  // The duplication has already closed this handle. The event lives on through the reference that
  // the copy holds.
  EXPECT_EQ(Call("NtClose", {event}), kStatusInvalidHandle);
  Call("NtSetEvent", {copy, 0});
  EXPECT_EQ(WaitFor(copy, &kPoll), kStatusSuccess);
}

TEST_F(EventTest, SystemLibraryEventsWaitInMilliseconds) {
  // The second argument selects manual reset, and the third, 0 here, the initial state.
  const uint32_t manual = Call("CreateEvent", {0, 1, 0, 0});
  const uint32_t automatic = Call("CreateEvent", {0, 0, 0, 0});
  ASSERT_NE(manual, 0u);
  ASSERT_NE(automatic, 0u);
  const uint32_t handles = Alloc(8);
  Poke<uint32_t>(handles, manual);
  Poke<uint32_t>(handles + 4, automatic);
  EXPECT_EQ(Call("SetEvent", {automatic}), 1u);
  // The third argument means "wait for all" here, so 0 waits for any, the reverse of the kernel
  // call's wait type. The automatic event, at index 1, satisfies the wait and loses its signal.
  EXPECT_EQ(Call("WaitForMultipleObjects", {2, handles, 0, 0xFFFFFFFF}), 1u);
  // Neither event is signalled any more, and a time of 0 makes this a poll.
  EXPECT_EQ(Call("WaitForMultipleObjects", {2, handles, 0, 0}), kStatusTimeout);
  Call("SetEvent", {manual});
  Call("SetEvent", {automatic});
  EXPECT_EQ(Call("WaitForMultipleObjects", {2, handles, 1, 0}), 0u);
  // The wait for all left the manual event signalled, so it takes this reset to make the next poll
  // time out.
  EXPECT_EQ(Call("ResetEvent", {manual}), 1u);
  EXPECT_EQ(Call("WaitForSingleObject", {manual, 0}), kStatusTimeout);
  EXPECT_EQ(Call("CloseHandle", {manual}), 1u);
  // The handle is already closed, and the system library reports that as FALSE instead of a
  // status.
  EXPECT_EQ(Call("CloseHandle", {manual}), 0u);
}

}  // namespace
}  // namespace xrt::kernel::testing
