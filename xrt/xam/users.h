#pragma once
// The console's users as the game sees them: one local profile, signed in
// (locally, not to the online service) as user 0, with the gamer tag of the
// user_gamertag setting and a fixed offline XUID, so that saves keep their
// owner from run to run. Users 1 to 3 are not signed in.

#include <cstdint>
#include <string>

#include "xrt/base/setting.h"

namespace xrt::system::xam {

XRT_DECLARE_SETTING(std::string, user_gamertag)

inline constexpr uint32_t kMaxLocalUsers = 4;
inline constexpr uint32_t kLocalUser = 0;
inline constexpr uint64_t kLocalUserXuid = 0xE000000000000001ull;

// Sign-in states.
inline constexpr uint32_t kNotSignedIn = 0;
inline constexpr uint32_t kSignedInLocally = 1;

// What XUserGetName writes: the gamer tag cut to 15 bytes on a character
// boundary.
inline constexpr uint32_t kGamertagSize = 16;
std::string LocalGamertag();

class NotificationCenter;

// Registers the user calls: XUserGetSigninState, XUserGetName,
// XUserGetXUID, XUserSetContext, XamUserGetXUID, XamUserGetName and
// XShowSigninUI, which shows the system UI (posting its
// notifications to `center`) and closes it at once, the user being signed
// in already. Null removes them.
void RegisterUserExports(NotificationCenter* center);

}  // namespace xrt::system::xam
