#include "generated/default/layouts/layout_records.h"

#include "generated/default/crt_calls.h"
#include "xrt/guest/trap.h"

namespace orvane::main_image {

gp<LayoutPart> CheckedPart(GuestContext& c, gp<AnimatedLayout> layout, uint32_t i) {
  if (i >= PartCount(layout)) {
    ppc_trap(c.ctx, c.base, kIteratorTrap);
    return gp<LayoutPart>(0);
  }
  return gp<LayoutPart>(layout->parts.first + i * kLayoutPartSize);
}

}  // namespace orvane::main_image
