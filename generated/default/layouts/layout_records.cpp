#include "generated/default/layouts/layout_records.h"

namespace orvane::main_image {

gp<LayoutPart> CheckedPart(GuestContext& c, gp<AnimatedLayout> layout, uint32_t i) {
  return gp<LayoutPart>(CheckedElement(c, FieldOf<GuestVector>(layout, offsetof(AnimatedLayout, parts)), i,
                                       kLayoutPartSize));
}

}  // namespace orvane::main_image
