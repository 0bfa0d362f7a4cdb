#pragma once
// The online services of the title's system library, for a console that has
// no online service to reach: statistics and leaderboards (XUserReadStats,
// the statistics enumerators, XUserEstimateRankForRating), statistics
// sessions (XSessionCreate ... XSessionDelete), online storage
// (XStorageUploadFromMemory, XStorageDownloadToMemory and their server
// paths), friends (XFriendsCreateEnumerator, XUserAreUsersFriends),
// privileges (XUserCheckPrivilege: none), quality-of-service probes
// (XNetQosServiceLookup, XNetQosRelease), the marketplace
// (XShowMarketplaceDownloadItemsUI, XBackgroundDownloadSetMode) and the
// gamer card (XShowGamerCardUI). Every request with an XOVERLAPPED returns
// 997 and then fails on the overlapped queue (1627, extended error
// ERROR_NOT_LOGGED_ON); without one it fails at once with
// ERROR_NOT_LOGGED_ON. The first request logs that online services are not
// available.

#include "xrt/xam/overlapped.h"

namespace xrt::system::xam {

// Registers the calls with runtime::RegisterImport, their requests going to
// `queue`; a null queue removes them.
void RegisterOnlineExports(OverlappedQueue* queue);

}  // namespace xrt::system::xam
