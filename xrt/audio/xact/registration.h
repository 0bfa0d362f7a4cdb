#pragma once
// Puts the sound engine's factory at the name an image's symbol map gives
// it ("XACT3CreateEngine"), so that the game's call reaches it. The objects
// it makes come from the active XactSystem.

#include <cstddef>

#include "xrt/kit/guest_image.h"

namespace xrt::audio::xact {

inline constexpr const char* kCreateEngineSymbol = "XACT3CreateEngine";

// Registers the factory when the image's map has it as a code symbol,
// placed or not; works before and after the image is bound. Returns how
// many routines were registered (0 or 1).
size_t RegisterXactRoutines(kit::GuestImage& image);

}  // namespace xrt::audio::xact
