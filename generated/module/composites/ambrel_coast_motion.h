#pragma once
// The third character's coasting motion of the first composite unit: its
// versions of the unit's cruise starter and cruise, which run at their
// symbols in that character's libraries.

#include <cstdint>

#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"

namespace orvane::module {

uint32_t AmbrelStartCoastTask(GuestContext& c, gp<ObjectRecord> object, gp<TaskManager> manager,
                              gp<MainTaskRecord> record);
uint32_t AmbrelCoastTask(GuestContext& c, gp<ObjectRecord> object, gp<TaskManager> manager, gp<MainTaskRecord> record);

}  // namespace orvane::module
