#include "xrt/xam/online_exports.h"

#include <atomic>

#include "xrt/base/logging.h"
#include "xrt/kernel/exports/export_support.h"
#include "xrt/xam/content_requests.h"

namespace xrt::system::xam {
namespace {

using kernel::exports::Arg;
using kernel::exports::Return;

// A socket error: the network is down.
constexpr uint32_t kWsaNetworkDown = 10050;

std::atomic<bool> g_told{false};

void TellOnce() {
  if (!g_told.exchange(true)) {
    XRT_LOG_INFO(GetLoggerRaw("core"),
                 "Online services (leaderboards, statistics, online storage, friends, the "
                 "marketplace) are not available; the game carries on without them");
  }
}

// A request that has no online service to go to: with the overlapped
// record of argument `overlapped_arg` it is started and fails; without one
// it fails at once.
template <unsigned overlapped_arg>
void FailingRequest(PPCContext& ctx, uint8_t* base, OverlappedQueue& queue) {
  TellOnce();
  Return(ctx, StartRequest(queue, Arg(ctx, base, overlapped_arg),
                           [] { return RequestResult{kErrorNotLoggedOn}; }));
}

// A call that needs the online service and has no overlapped record.
void FailingCall(PPCContext& ctx, uint8_t*, OverlappedQueue&) {
  TellOnce();
  Return(ctx, kErrorNotLoggedOn);
}

// XUserCheckPrivilege(user index, privilege, BOOL out): no user holds an
// online privilege.
void XUserCheckPrivilege(PPCContext& ctx, uint8_t* base, OverlappedQueue&) {
  const uint32_t result = Arg(ctx, base, 2);
  if (!result) return Return(ctx, kErrorInvalidParameter);
  StoreBE<uint32_t>(base, result, 0);
  Return(ctx, kErrorSuccess);
}

// XNetQosServiceLookup(flags, event, results out): no probe can start, and
// no results are handed out.
void XNetQosServiceLookup(PPCContext& ctx, uint8_t* base, OverlappedQueue&) {
  TellOnce();
  kernel::exports::StoreIf<uint32_t>(base, Arg(ctx, base, 2), 0);
  Return(ctx, kWsaNetworkDown);
}

// XNetQosRelease(results): there are never results to free.
void XNetQosRelease(PPCContext& ctx, uint8_t*, OverlappedQueue&) { Return(ctx, 0); }

// XBackgroundDownloadSetMode(mode) -> the mode before. The mode is kept;
// nothing is ever downloaded.
std::atomic<uint32_t> g_background_mode{0};
void XBackgroundDownloadSetMode(PPCContext& ctx, uint8_t* base, OverlappedQueue&) {
  Return(ctx, g_background_mode.exchange(Arg(ctx, base, 0)));
}

constexpr QueuedExportEntry kOnlineExports[] = {
    // Statistics and leaderboards.
    {"XUserReadStats", &FailingRequest<7>},
    {"XUserCreateStatsEnumeratorByRank", &FailingCall},
    {"XUserCreateStatsEnumeratorByXuid", &FailingCall},
    {"XUserEstimateRankForRating", &FailingRequest<4>},
    // Statistics sessions.
    {"XSessionCreate", &FailingRequest<6>},
    {"XSessionJoinRemote", &FailingRequest<4>},
    {"XSessionStart", &FailingRequest<2>},
    {"XSessionWriteStats", &FailingRequest<4>},
    {"XSessionEnd", &FailingRequest<1>},
    {"XSessionLeaveRemote", &FailingRequest<3>},
    {"XSessionDelete", &FailingRequest<1>},
    // Online storage.
    {"XStorageUploadFromMemory", &FailingRequest<4>},
    {"XStorageDownloadToMemory", &FailingRequest<6>},
    {"XStorageBuildServerPath", &FailingCall},
    {"XStorageBuildServerPathByXuid", &FailingCall},
    // Friends and privileges.
    {"XFriendsCreateEnumerator", &FailingCall},
    {"XUserAreUsersFriends", &FailingRequest<4>},
    {"XUserCheckPrivilege", &XUserCheckPrivilege},
    // Quality of service.
    {"XNetQosServiceLookup", &XNetQosServiceLookup},
    {"XNetQosRelease", &XNetQosRelease},
    // Marketplace and gamer card.
    {"XShowMarketplaceDownloadItemsUI", &FailingRequest<5>},
    {"XBackgroundDownloadSetMode", &XBackgroundDownloadSetMode},
    {"XShowGamerCardUI", &FailingCall},
};

}  // namespace

void RegisterOnlineExports(OverlappedQueue* queue) { RegisterQueuedExports(kOnlineExports, queue); }

}  // namespace xrt::system::xam
