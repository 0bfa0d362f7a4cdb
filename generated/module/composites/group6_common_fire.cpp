// The group-6 units' shots as the common build's fire sub-tasks take them.
#include "generated/module/composites/group6_common_fire.h"

#include "generated/module/build/build_descriptor.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {

bool Group6VostikValues() { return Build().group6_sub_tasks == Group6SubTaskVersion::kVostik; }

void Group6Shot(GuestContext& c, uint32_t owner, const PoolShot& shot) {
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  PlainPoolShot(c, shot, OwnerTemplate(frame, owner));
}

void Group6Fan(GuestContext& c, uint32_t owner, const PoolShot& shot, int32_t count, int32_t spacing) {
  TakeOwnedPoolShot(c, owner, shot, CarryWords(count, spacing));
}

}  // namespace orvane::module
