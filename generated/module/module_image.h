#pragma once
// The gameplay module's code as one guest image: its symbol map (the same
// names in all eight libraries, each library with its own addresses), the
// routines registered at its symbols and its description for the runtime.

#include <cstdint>

#include <spdlog/spdlog.h>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/symbols.h"
#include "xrt/guest/image.h"
#include "xrt/kit/guest_image.h"
#include "xrt/kit/layout.h"
#include "xrt/kit/routine.h"

namespace orvane::module {

using namespace xrt::kit;

// The image every routine of the module code belongs to, with the guest C
// runtime's routines, the graphics library's routines and the runtime's
// import stubs at their names.
GuestImage& ThisImage();

// The image's description from the library's descriptor, without its
// mapping table (the image adds that when it is bound).
PPCImageInfo ImageInfo();

// The module code's diagnostics ("game").
spdlog::logger* GameLog();

// A module word (big-endian 32 bits) by its symbol, and the word `index`
// words further on.
inline be<uint32_t>& Word(const GuestContext& c, DataSymbol symbol, uint32_t index = 0) {
  return *gp<be<uint32_t>>(c.Address(symbol) + index * 4);
}

// A double constant of the module image by its symbol.
inline double ImageDouble(const GuestContext& c, DataSymbol symbol) {
  return gp<be<double>>(c.Address(symbol))->get();
}

}  // namespace orvane::module
