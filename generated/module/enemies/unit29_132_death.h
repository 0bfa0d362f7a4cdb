#pragma once
// The two-bar attacker's death sequence, which its update runs by the
// death state: the start of the dying phase, one dying step, and the final
// burst.

#include "generated/module/enemies/unit29_132_work.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module::unit29_132_death {

void Start(GuestContext& c, Unit29_132Work& w);
void StepDying(GuestContext& c, gp<ObjectRecord> object, Unit29_132Work& w);
void FinalBurst(GuestContext& c, gp<ObjectRecord> object, Unit29_132Work& w);

}  // namespace orvane::module::unit29_132_death
