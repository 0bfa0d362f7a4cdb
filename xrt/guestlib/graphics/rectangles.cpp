/*
 * Fills a guest rectangle with the edges as given, without ordering them, after a null check.
 */
#include "xrt/guestlib/graphics/rectangles.h"

namespace xrt::graphics {

uint32_t SetRect(GuestContext&, gp<GuestRect> rect, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (!rect) return 0;
  rect->left = left;
  rect->top = top;
  rect->right = right;
  rect->bottom = bottom;
  return 1;
}

}  // namespace xrt::graphics
