#pragma once
// The phased target's routines that other routines of its group call: its
// timers, the hand-over of a request pair and the switch of its elements'
// hit bodies. Its work area is objects/phased_target_work.h.

#include <cstdint>

#include "generated/module/objects/object_table.h"
#include "generated/module/objects/phased_target_work.h"

namespace orvane::module {

void PhasedTargetTimers(GuestContext& c, gp<PhasedTargetWork> work);
void SetRequestWordPair(GuestContext& c, gp<RequestPair> pair);
// Writes `value` into the active word of each element's hit body.
void UnitHelperB(GuestContext& c, gp<ObjectRecord> object, uint32_t value);

}  // namespace orvane::module
