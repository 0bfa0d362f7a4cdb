#pragma once
// What the C runtime's routines share: their log and the image their entries
// run with.

#include <spdlog/spdlog.h>

#include "xrt/kit/guest_image.h"
#include "xrt/kit/routine.h"

namespace xrt::crt {

// The runtime's own diagnostics ("crt").
spdlog::logger* CrtLog();

// The C runtime's routines sit at whatever addresses an image's map gives
// them; their bodies use only the register file and guest memory. This empty
// image is the one their entries hand to the bodies.
kit::GuestImage& CrtImage();

// The recompiled-function form of a typed body.
template <auto Body>
constexpr RecompiledFunction EntryOf() {
  return &kit::Entry<Body, &CrtImage>;
}

}  // namespace xrt::crt
