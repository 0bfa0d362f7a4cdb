#pragma once
// The game's main image (default.xex): its description for the runtime and
// the symbol map that its routines are written against.

#include <spdlog/spdlog.h>

#include "generated/default/symbols.h"
#include "xrt/guest/image.h"
#include "xrt/kit/guest_image.h"
#include "xrt/kit/routine.h"

namespace orvane::main_image {

using namespace xrt::kit;

inline constexpr uint32_t kCodeBase = 0x82060000;
inline constexpr uint32_t kCodeSize = 0x00175BF4;
inline constexpr uint32_t kImageBase = 0x82000000;
inline constexpr uint32_t kImageSize = 0x002B0000;

// The image every routine of this library belongs to, with the guest C
// runtime's routines, the graphics library's routines and the guest
// library's container members at the map's names for them.
GuestImage& ThisImage();

// The image's description, without its mapping table (the image adds that
// when it is bound).
PPCImageInfo ImageInfo();

// The game code's own diagnostics ("game").
spdlog::logger* GameLog();

}  // namespace orvane::main_image
