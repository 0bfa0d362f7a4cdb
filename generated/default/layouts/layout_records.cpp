/*
 * Follows one entry of an index list to its part, stopping if the entry itself is out of range.
 */
#include "generated/default/layouts/layout_records.h"

namespace orvane::main_image {

gp<LayoutPart> IndexedPart(GuestContext& c, gp<AnimatedLayout> layout, gp<GuestVector> indices, uint32_t i) {
  const gp<be<uint32_t>> index(CheckedElement(c, indices, i, 4));
  return index ? CheckedPart(c, layout, *index) : gp<LayoutPart>();
}

}  // namespace orvane::main_image
