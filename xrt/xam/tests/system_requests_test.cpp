/*
 * Drives system and socket library calls as guest code would: arguments are 32-bit words or guest
 * addresses, and answers come back in r3 and in guest memory. The socket calls and the music
 * player call answer directly. The device selector, profile read and achievement calls return 997
 * first, so their tests pass the same overlapped to Finish and look at the outputs only after it
 * returns. Errors found in the arguments, such as a bad user index, come back directly from the
 * call without that wait.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xrt/kernel/exports/service_call.h"
#include "xrt/runtime/achievement_manager.h"
#include "xrt/xam/tests/xam_fixture.h"
#include "xrt/xam/user_requests.h"

namespace xrt::system::xam::testing {
namespace {

constexpr uint32_t kInfinite = 0xFFFFFFFF;
constexpr uint32_t kWaitTimeout = 0x102;
// Same bits as kInfinite, but this is a result and the other a timeout argument.
constexpr uint32_t kWaitFailed = 0xFFFFFFFF;
constexpr uint32_t kPending = 997;

class SystemRequestTest : public XamTest {
 protected:
  // Call puts every argument in the next register from r3, which suits up to eight (r3 to r10).
  // XamUserReadProfileSettings takes nine, so it is called through CallService.
  uint32_t CallWith(std::string_view name, std::initializer_list<uint32_t> args) {
    return kernel::exports::CallService(ctx(), base(), name, args);
  }
  // A zeroed XOVERLAPPED and the status it ends with (its word +0) once
  // XGetOverlappedResult has waited for it.
  uint32_t NewOverlapped() { return Alloc(28); }
  // The final 1 asks the call to wait. The length goes to a scratch word that is not checked.
  uint32_t Finish(uint32_t overlapped) {
    const uint32_t length = Alloc(4);
    return Call("XGetOverlappedResult", {overlapped, length, 1});
  }
};

// The socket library's events: manual reset, waits in milliseconds.
struct WsaWaitCase {
  const char* name;
  std::vector<bool> signalled;  // which events are set before the wait
  bool wait_all;
  uint32_t milliseconds;
  // For a wait on any event, a success is the index of the signalled one: {false, true} gives 1.
  uint32_t result;
};

class WsaWaitTest : public SystemRequestTest, public ::testing::WithParamInterface<WsaWaitCase> {};

TEST_P(WsaWaitTest, WaitsAsTheSocketLibrarySays) {
  const WsaWaitCase& c = GetParam();
  // The call takes a guest array of handles, one 32-bit word per event.
  const uint32_t handles = Alloc(static_cast<uint32_t>(c.signalled.size() * 4));
  std::vector<uint32_t> events;
  for (size_t i = 0; i < c.signalled.size(); ++i) {
    const uint32_t event = Call("WSACreateEvent");
    ASSERT_NE(event, 0u);
    if (c.signalled[i]) Call("SetEvent", {event});
    Poke<uint32_t>(handles + static_cast<uint32_t>(i * 4), event);
    events.push_back(event);
  }
  const uint32_t count = static_cast<uint32_t>(events.size());
  EXPECT_EQ(Call("WSAWaitForMultipleEvents", {count, handles, c.wait_all, c.milliseconds, 0}),
            c.result);
  // Manual reset: a satisfied wait leaves the signal until WSAResetEvent.
  for (size_t i = 0; i < events.size(); ++i) {
    if (!c.signalled[i]) continue;
    const uint32_t one = handles + static_cast<uint32_t>(i * 4);
    // Zero timeouts make these polls. The first shows that the signal outlived the wait above, the
    // second that the reset cleared it.
    EXPECT_EQ(Call("WSAWaitForMultipleEvents", {1, one, 0, 0, 0}), 0u) << i;
    EXPECT_EQ(Call("WSAResetEvent", {events[i]}), 1u);
    EXPECT_EQ(Call("WSAWaitForMultipleEvents", {1, one, 0, 0, 0}), kWaitTimeout) << i;
  }
  for (uint32_t event : events) EXPECT_EQ(Call("WSACloseEvent", {event}), 1u);
  EXPECT_EQ(Call("WSACloseEvent", {events[0]}), 0u) << "closed twice";
}

// The cases that time out wait 1 ms. Those with 8000 ms or no limit have their events set
// beforehand, so they do not block.
INSTANTIATE_TEST_SUITE_P(
    Cases, WsaWaitTest,
    ::testing::Values(WsaWaitCase{"none_times_out", {false}, false, 1, kWaitTimeout},
                      WsaWaitCase{"any_gives_the_index", {false, true}, false, kInfinite, 1},
                      WsaWaitCase{"all_set", {true, true}, true, 8000, 0},
                      WsaWaitCase{"all_with_one_missing", {true, false}, true, 1, kWaitTimeout}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SystemRequestTest, NetworkStartsWithoutALink) {
  EXPECT_EQ(Call("XNetStartup", {0}), 0u);
  const uint32_t data = Alloc(400);
  EXPECT_EQ(Call("WSAStartup", {0x0202, data}), 0u);
  EXPECT_EQ(Peek<uint16_t>(data), 0x0202);
  EXPECT_EQ(Call("XNetGetEthernetLinkStatus") & 1u, 0u) << "no link";
  // A count of 0 is a failure and not a timeout, even with a valid array address.
  EXPECT_EQ(Call("WSAWaitForMultipleEvents", {0, data, 0, 0, 0}), kWaitFailed);
  EXPECT_EQ(Call("WSACleanup"), 0u);
  EXPECT_EQ(Call("XNetCleanup"), 0u);
}

TEST_F(SystemRequestTest, MusicPlayerLeavesPlaybackToTheTitle) {
  const uint32_t words = Alloc(8);
  // Both words start at 5, so the zeros below prove that the call wrote them.
  Poke<uint32_t>(words, 5);
  Poke<uint32_t>(words + 4, 5);
  EXPECT_EQ(Call("XMPGetPlaybackController", {2, words, words + 4}), 0u);
  EXPECT_EQ(Peek<uint32_t>(words), 0u);
  EXPECT_EQ(Peek<uint32_t>(words + 4), 0u);
}

TEST_F(SystemRequestTest, DeviceSelectorChoosesTheHardDriveOnceCompleted) {
  const uint32_t device = Alloc(4);
  const uint32_t overlapped = NewOverlapped();
  EXPECT_EQ(Call("XShowDeviceSelectorUI", {0, 1, 0x100, 8192, device, overlapped}), kPending);
  EXPECT_EQ(Finish(overlapped), 0u);
  EXPECT_EQ(Peek<uint32_t>(device), 1u);
  // The bad index is reported at once, so there is no pending request to finish.
  EXPECT_EQ(Call("XShowDeviceSelectorUI", {4, 1, 0, 0, device, overlapped}), 87u) << "no user 4";
}

TEST_F(SystemRequestTest, ProfileSettingsReadAsksForTheSizeThenReads) {
  const uint32_t xuids = Alloc(16);
  Poke<uint64_t>(xuids, 0x0009000000000001ull);
  Poke<uint64_t>(xuids + 8, 0x0009000000000002ull);
  const uint32_t ids = Alloc(4);
  Poke<uint32_t>(ids, 0);
  const uint32_t size = Alloc(4);
  // With no results buffer the call is a size query: 122, and 8 + 2 * 40 = 88 in the size word.
  // That word is left at 88 for the read, where it states the room.
  EXPECT_EQ(CallWith("XamUserReadProfileSettings", {0, 0, 2, xuids, 1, ids, size, 0, 0}), 122u);
  const uint32_t needed = Peek<uint32_t>(size);
  EXPECT_EQ(needed, 8 + 2 * kProfileSettingSize);

  const uint32_t results = Alloc(needed);
  const uint32_t overlapped = NewOverlapped();
  EXPECT_EQ(CallWith("XamUserReadProfileSettings",
                     {0, 0, 2, xuids, 1, ids, size, results, overlapped}),
            kPending);
  EXPECT_EQ(Finish(overlapped), 0u);
  EXPECT_EQ(Peek<uint32_t>(results), 2u);
  const uint32_t records = Peek<uint32_t>(results + 4);
  EXPECT_EQ(records, results + 8);
  EXPECT_EQ(Peek<uint64_t>(records + 8), 0x0009000000000001ull);
  // Records follow each other by player, so the second player's XUID is 40 bytes after the
  // first's.
  EXPECT_EQ(Peek<uint64_t>(records + kProfileSettingSize + 8), 0x0009000000000002ull);
}

TEST_F(SystemRequestTest, AchievementsReachTheManagerAndSucceed) {
  AchievementManager manager;
  std::vector<uint32_t> awarded;
  manager.RegisterNotificationCallback(
      [&](const AchievementEvent& event) { awarded.push_back(event.achievement_id); });
  kernel().AttachTitleServices({nullptr, nullptr, &manager});
  const uint32_t record = Alloc(8);
  Poke<uint32_t>(record, 0);
  Poke<uint32_t>(record + 4, 12);
  const uint32_t overlapped = NewOverlapped();
  EXPECT_EQ(Call("XUserWriteAchievements", {1, record, overlapped}), kPending);
  EXPECT_EQ(Finish(overlapped), 0u);
  EXPECT_EQ(awarded, std::vector<uint32_t>{12});
  // The manager is local to this test and dies before the fixture's kernel state, which must not
  // keep a pointer to it.
  kernel().AttachTitleServices({});
}

}  // namespace
}  // namespace xrt::system::xam::testing
