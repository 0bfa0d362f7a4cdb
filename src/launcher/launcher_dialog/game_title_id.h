#pragma once

#include <cstdint>

namespace orvane::launcher {

// The title id that the game's own packages (its console disc install and
// its DLC) carry in their headers. The launcher only compares with it and
// prints it; everything that takes it lets a caller give another one.
inline constexpr uint32_t kGameTitleId = 0x4F52564E;

}  // namespace orvane::launcher
