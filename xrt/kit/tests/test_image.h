#pragma once
// A small image of test routines: each records what its entry unpacked.

#include <cstdint>
#include <vector>

#include "kit_test/symbols.h"
#include "xrt/kit/routine.h"

namespace xrt::kit_test {

using namespace xrt::kit;

GuestImage& ThisImage();
PPCImageInfo ImageInfo();

// The routines that fill Probe::Slots, in order; one of them is placed only
// by binding.
extern const CodeSymbol kProbeSlots[3];

struct Vec2 {
  be<float> x;
  be<float> y;
};

struct Box {
  be<int32_t> left, top, right, bottom;
  be<int32_t> depth;
};

// What the last routine saw.
struct Seen {
  std::vector<int64_t> ints;
  std::vector<double> floats;
  uint32_t pointer = 0;
};
Seen& LastSeen();

}  // namespace xrt::kit_test
