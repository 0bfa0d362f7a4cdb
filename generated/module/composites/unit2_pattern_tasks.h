#pragma once
// The common build's pattern tasks of the group-2 composite: they take the
// places of its curve fan, curve line, curve walk and curve sweep and run at
// those routines' symbols (the fourth character's walk marks its bullets).

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module::unit2_pattern_tasks {

template <bool kMovingShots>
uint32_t PatternRingTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t);
template <bool kMarked>
uint32_t PatternWalkTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t);
uint32_t PatternWalkAimedTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t);

}  // namespace orvane::module::unit2_pattern_tasks
