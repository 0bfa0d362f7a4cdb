// The switches of the group-1b and group-1c units' priority tasks: each
// stops (state 0) or resumes (state 1) the task whose handle its unit keeps
// in a module word. A handle word of 0 or a handle no longer in the
// manager's list changes nothing.
#include <cstdint>

#include "generated/module/enemies/own_tasks.h"

namespace orvane::module::unit_task_switches {

// The tinted units' pictures.
XRT_GUEST_ROUTINE(sym::SuspendUnitPriorityTaskC, StopTaskByHandle<kUnitCPictureHandle>);
XRT_GUEST_ROUTINE(sym::ResumeUnitPriorityTaskC, ResumeTaskByHandle<kUnitCPictureHandle>);
// The group-1c composites' colour effects.
XRT_GUEST_ROUTINE(sym::SetPriorityEffectOn, ResumeTaskByHandle<sym::PriorityEffectHandle>);
XRT_GUEST_ROUTINE(sym::SetPriorityEffectOff, StopTaskByHandle<sym::PriorityEffectHandle>);
XRT_GUEST_ROUTINE(sym::SetPriorityEffectOffB, StopTaskByHandle<sym::PriorityEffectHandleB>);

}  // namespace orvane::module::unit_task_switches
