// The steps that attack task families 3B5 and 3B6 share.
#include "generated/module/composites/attack3b.h"

namespace orvane::module {

Attack3BPoint AttackTask3B56UnitPoint(gp<ObjectRecord> owner, int32_t dx, int32_t dy) {
  const gp<ThreePhaseCoreWork> work = Attack3BWork(owner);
  return {AddWrap(work->x.get(), dx), AddWrap(work->y.get(), dy)};
}

bool AttackTask3B6ShotThinned(const GuestContext& c) {
  return !PlayerStateSet(c) && (Word(c, sym::StageFrameCounter).get() & 1) != 0;
}

}  // namespace orvane::module
