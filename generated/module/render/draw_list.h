#pragma once
// The draw list: the frame's visible sprite quads, copied from the display
// list by the worker and drawn on the main image's thread.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

inline constexpr uint32_t kDrawListBytes = 655'360;

// A copy of a kind-1 display-list command.
struct DrawRecord {
  be<uint32_t> header;
  be<uint32_t> texture;
  be<uint32_t> position;  // signed x in the top half, y in the bottom; or a layer switch
  be<uint32_t> size;      // (width - 1) << 16 | (height - 1)
  be<uint32_t> colour;
};
XRT_CHECK_SIZE(DrawRecord, 20);

// The draw layer (1 to 6) a position word switches to, or 0 for an ordinary
// position.
inline uint32_t LayerOfPosition(uint32_t position) {
  const uint32_t b3 = position >> 24;
  const uint32_t b1 = (position >> 8) & 0xFF;
  if (b3 > 63 || b1 > 1 || (b3 & 31) < 29) return 0;
  const uint32_t f = (b1 == 1 || b3 >= 32) ? 1 : 0;
  return 3 * f + (b3 & 31) - 29 + 1;
}

// Turns the display list into the frame's draw list (draw_list_builder.cpp).
void BuildDrawList(GuestContext& c);

}  // namespace orvane::module
