#pragma once
// The main image as the program describes it to the runtime: the image's
// ranges, its mapping table with the program's own replacements, and the
// module table.

#include <cstdint>
#include <span>
#include <vector>

#include "xrt/guest/image.h"

namespace orvane {

// The game's title-screen state routine, which the program wraps.
inline constexpr uint32_t kTitleScreenStateAddress = 0x821CBFF0;

// `mappings` (ascending, ended by a pair of zeros) with `replacement` at
// `address` in place of whatever was there; the routine it replaces is put
// into `replaced` (null when there was none).
std::vector<GuestFunctionMapping> ReplaceMapping(const GuestFunctionMapping* mappings,
                                                 uint32_t address, RecompiledFunction replacement,
                                                 RecompiledFunction& replaced);

// The description of default.xex, with the module table's callback.
PPCImageInfo MainImageInfo();

}  // namespace orvane
