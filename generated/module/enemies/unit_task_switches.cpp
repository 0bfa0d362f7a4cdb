// The switches of the group-1b and group-1c units' priority tasks: each
// stops (state 0) or resumes (state 1) the task whose handle its unit keeps
// in a module word, and the starters that make those tasks and keep their
// handles. A handle word of 0 or a handle no longer in the manager's list
// changes nothing.
//
// Sections: [layers]; the switches are registered at the end.
#include <cstdint>

#include "generated/module/enemies/assembly_frame.h"
#include "generated/module/enemies/draw_task_slots.h"
#include "generated/module/enemies/own_tasks.h"

namespace orvane::module::unit_task_switches {
namespace {

// ---- [layers] ------------------------------------------------------------------

// The second composite's layer tasks: the first draws with the colour word at
// this work-area offset, the second takes no parameters.
constexpr uint32_t kLayerColour = 34428;

void StartLayerPriorityTasks(GuestContext& c, uint32_t manager, uint32_t work) {
  Word(c, sym::LayerHandleB1) =
      StartTintedDrawTask(c, manager, sym::LayerRoutineB1, work + kLayerColour, 0);
  Word(c, sym::LayerHandleB2) = c.Call<uint32_t>(sym::CreatePriorityTask, manager, kTintedDrawTaskPriority,
                                                 c.Address(sym::LayerRoutineB2), 0u);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::StartLayerPriorityTasks, StartLayerPriorityTasks);
// The group-1b cores' fading controllers, kept in the assembly handle
// table's overlay words of types 3, 4 and 5.
XRT_GUEST_ROUTINE(sym::StopControllerA, StopTaskByHandle<AssemblyTableSlot(kAssembly3OverlayHandle)>);
XRT_GUEST_ROUTINE(sym::StopControllerB, StopTaskByHandle<AssemblyTableSlot(kAssembly4OverlayHandle)>);
XRT_GUEST_ROUTINE(sym::ResumeControllerB, ResumeTaskByHandle<AssemblyTableSlot(kAssembly4OverlayHandle)>);
XRT_GUEST_ROUTINE(sym::StopControllerC, StopTaskByHandle<AssemblyTableSlot(kAssembly5OverlayHandle)>);
// The tinted units' pictures.
XRT_GUEST_ROUTINE(sym::SuspendUnitPriorityTaskC, StopTaskByHandle<sym::TypeTaskHandleC>);
XRT_GUEST_ROUTINE(sym::ResumeUnitPriorityTaskC, ResumeTaskByHandle<sym::TypeTaskHandleC>);
XRT_GUEST_ROUTINE(sym::SuspendUnitPriorityTaskD, StopTaskByHandle<sym::TypeTaskHandleD>);
// The group-1c composites' colour effects and the second composite's layer.
XRT_GUEST_ROUTINE(sym::SetPriorityEffectOn, ResumeTaskByHandle<sym::PriorityEffectHandle>);
XRT_GUEST_ROUTINE(sym::SetPriorityEffectOff, StopTaskByHandle<sym::PriorityEffectHandle>);
XRT_GUEST_ROUTINE(sym::SetPriorityEffectOffB, StopTaskByHandle<sym::PriorityEffectHandleB>);
XRT_GUEST_ROUTINE(sym::StopLayerPriorityTask, StopTaskByHandle<sym::LayerHandleB1>);

}  // namespace orvane::module::unit_task_switches
