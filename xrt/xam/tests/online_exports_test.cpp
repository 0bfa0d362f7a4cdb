/*
 * Checks how the online calls answer when there is no service to reach. Calls with a record are
 * accepted as pending and fail through it; without a record the same error is returned directly.
 * The remaining tests cover calls that fail at once and the few that succeed with an empty or
 * remembered answer.
 */
#include "xrt/xam/online_exports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xrt/xam/content_requests.h"
#include "xrt/xam/tests/content_fixture.h"

namespace xrt::system::xam {
namespace {

class OnlineExportsTest : public testing::ContentTest {};

TEST_F(OnlineExportsTest, RequestsArePendingAndThenFail) {
  struct Case {
    const char* name;
    unsigned arguments;
    unsigned overlapped;  // which argument is the XOVERLAPPED
  };
  // The index counts from 0, so 7 for XUserReadStats is its eighth argument, passed in r10.
  // XSessionCreate has a further argument after its record.
  const Case cases[] = {
      {"XUserReadStats", 8, 7},
      {"XUserEstimateRankForRating", 5, 4},
      {"XSessionCreate", 8, 6},
      {"XSessionJoinRemote", 5, 4},
      {"XSessionStart", 3, 2},
      {"XSessionWriteStats", 5, 4},
      {"XSessionEnd", 2, 1},
      {"XSessionLeaveRemote", 4, 3},
      {"XSessionDelete", 2, 1},
      {"XStorageUploadFromMemory", 5, 4},
      {"XStorageDownloadToMemory", 7, 6},
      {"XUserAreUsersFriends", 5, 4},
      {"XShowMarketplaceDownloadItemsUI", 6, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t event = NewEvent();
    const uint32_t overlapped = NewOverlapped(event);
    const uint32_t scratch = Alloc(64);
    // The other arguments point to scratch memory, so a call that follows one as a pointer stays
    // within an allocated block.
    std::vector<uint32_t> args(c.arguments, scratch);
    args[0] = 0;
    args[c.overlapped] = overlapped;
    ASSERT_EQ(Call(c.name, std::span<const uint32_t>(args)), kErrorIoPending);
    const Completion done = Completed(overlapped);
    EXPECT_EQ(done.status, kErrorFunctionFailed);
    // Code 1245 is 0x4DD, so the record shows 0x800704DD.
    EXPECT_EQ(done.extended_error, HresultFromWin32(kErrorNotLoggedOn));
    EXPECT_EQ(done.result, 0u);
    EXPECT_TRUE(EventIsSet(event));

    // The same request without a record fails at once.
    args[c.overlapped] = 0;
    EXPECT_EQ(Call(c.name, std::span<const uint32_t>(args)), kErrorNotLoggedOn);
  }
}

TEST_F(OnlineExportsTest, CallsThatNeedTheServiceFailAtOnce) {
  const uint32_t out = Alloc(64);
  for (const char* name : {"XUserCreateStatsEnumeratorByRank", "XUserCreateStatsEnumeratorByXuid",
                           "XStorageBuildServerPath", "XStorageBuildServerPathByXuid",
                           "XFriendsCreateEnumerator", "XShowGamerCardUI"}) {
    SCOPED_TRACE(name);
    // Seven arguments are passed whatever number the call takes; the surplus registers go unread.
    EXPECT_EQ(Call(name, {0, out, out, out, out, out, out}), kErrorNotLoggedOn);
  }
}

TEST_F(OnlineExportsTest, NoPrivilegesNoProbesAndTheDownloadModeIsKept) {
  const uint32_t allowed = Alloc(4);
  // Starts as allowed, so the 0 after the first call must have been written by it.
  Poke<uint32_t>(allowed, 1);
  for (const uint32_t privilege : {247u, 246u}) {
    EXPECT_EQ(Call("XUserCheckPrivilege", {0, privilege, allowed}), 0u);
    EXPECT_EQ(Peek<uint32_t>(allowed), 0u);
  }

  const uint32_t results = Alloc(4);
  // A failed lookup must clear the result, or the guest would take the old word for a pointer to
  // release. Releasing 0 is accepted.
  Poke<uint32_t>(results, 0x1234);
  EXPECT_NE(Call("XNetQosServiceLookup", {0, NewEvent(), results}), 0u);
  EXPECT_EQ(Peek<uint32_t>(results), 0u);
  EXPECT_EQ(Call("XNetQosRelease", {0}), 0u);

  // The call returns the mode it replaces, so the second one returns the 1 set here and puts the
  // earlier mode back.
  const uint32_t before = static_cast<uint32_t>(Call("XBackgroundDownloadSetMode", {1}));
  EXPECT_EQ(Call("XBackgroundDownloadSetMode", {before}), 1u);
}

}  // namespace
}  // namespace xrt::system::xam
