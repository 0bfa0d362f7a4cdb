// The switches of the group-1b and group-1c units' priority tasks: each
// stops (state 0) or resumes (state 1) the task whose handle its unit keeps
// in a module word, and the starters that make those tasks and keep their
// handles. A handle word of 0 or a handle no longer in the manager's list
// changes nothing.
//
// Sections: [fade channels]; the switches are registered at the end.
#include <cstdint>

#include "generated/module/enemies/assembly_frame.h"
#include "generated/module/enemies/own_tasks.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module::unit_task_switches {
namespace {

constexpr uint32_t kTaskStopped = 0;



// ---- [fade channels] -----------------------------------------------------------

// The three-block core's three fade channels; their handles are the last
// three of the core's six handle words, which its set-up clears.
constexpr uint32_t kFadeChannelPriority = 40;
// Work-area words of each channel, one word per channel from these.
constexpr uint32_t kChannelColours = 26040, kChannelLevels = 26028, kChannelSizes = 26052;

void StartFadeChannel(GuestContext& c, uint32_t manager, uint32_t work, uint32_t channel) {
  uint32_t handle;
  {
    // The rest of the parameter block is zeroed, not left to the frame.
    StackFrame frame(c.ctx, c.base, kTaskParameterSize);
    const gp<be<uint32_t>> block = frame.Alloc<be<uint32_t>>(kTaskParameterSize / 4);
    block[0] = work + kChannelColours + 4 * channel;
    block[1] = work + kChannelLevels + 4 * channel;
    block[2] = work + kChannelSizes + 4 * channel;
    handle = c.Call<uint32_t>(sym::CreatePriorityTask, manager, kFadeChannelPriority,
                              c.Address(sym::FadeChannelController), block.address());
  }
  // The channels are the type-4A sprite assembly's instances: the handle
  // goes to the instance's word of the assembly handle table.
  AssemblyHandleWord(c, kAssembly4AHandle0 + channel) = handle;
}

void StopFadeChannel(GuestContext& c, gp<TaskManager> manager, uint32_t channel) {
  SetTaskStateByHandle(c, manager, AssemblyHandleWord(c, kAssembly4AHandle0 + channel),
                       kTaskStopped);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::StartFadeChannel, StartFadeChannel);
XRT_GUEST_ROUTINE(sym::StopFadeChannel, StopFadeChannel);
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
// The group-1c composites' colour effects.
XRT_GUEST_ROUTINE(sym::SetPriorityEffectOn, ResumeTaskByHandle<sym::PriorityEffectHandle>);
XRT_GUEST_ROUTINE(sym::SetPriorityEffectOff, StopTaskByHandle<sym::PriorityEffectHandle>);
XRT_GUEST_ROUTINE(sym::SetPriorityEffectOffB, StopTaskByHandle<sym::PriorityEffectHandleB>);

}  // namespace orvane::module::unit_task_switches
