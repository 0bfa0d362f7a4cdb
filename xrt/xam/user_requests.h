#pragma once
// The local user's requests of the title's system library that complete on
// the overlapped queue: XamUserReadProfileSettings (a size query answered
// with 122 and the size needed, then the read: every asked setting of every
// asked player, with no value, since no profile holds settings yet) and
// XUserWriteAchievements (each award goes to the kernel state's achievement
// manager, whose callbacks show it; the request then succeeds).

#include "xrt/xam/overlapped.h"

namespace xrt::system::xam {

// The size of one XUSER_PROFILE_SETTING record.
inline constexpr uint32_t kProfileSettingSize = 40;

// Registers the calls with runtime::RegisterImport, their requests going to
// `queue`; a null queue removes them.
void RegisterUserRequestExports(OverlappedQueue* queue);

}  // namespace xrt::system::xam
