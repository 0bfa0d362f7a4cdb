// The steps that attack task families 3B5 and 3B6 share.
#include "generated/module/composites/attack3b56.h"

namespace orvane::module {

AttackTask3B56Point AttackTask3B56UnitPoint(gp<ObjectRecord> owner, int32_t dx, int32_t dy) {
  const gp<AttackTask3B56Area> area(owner->work_address);
  return {AddWrap(area->x.get(), dx), AddWrap(area->y.get(), dy)};
}

bool AttackTask3B6ShotThinned(const GuestContext& c) {
  return !PlayerStateSet(c) && (Word(c, sym::StageFrameCounter).get() & 1) != 0;
}

}  // namespace orvane::module
