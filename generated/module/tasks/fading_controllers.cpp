// The fading controllers of the three composite cores: a short task on the
// core's own manager that, on its one run, lights a large group-1 controller
// in white at full level, then turns itself into the fade that takes 8 off
// that level every run and, once it is used up, stops the controller and
// ends. From 255 the controller draws 31 fading frames before it is
// stopped on the 32nd run.
//
// The three pairs are one design: each core keeps the level and the tint
// side by side in its work area, and each controller has a handle word and
// a stop routine of its own.
#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/assembly_frame.h"
#include "generated/module/enemies/timed_twin_core.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tasks/sub_task_records.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace fading_controllers {
namespace {

// The level and, after it, the tint that the controller reads through the
// first two words of its parameter block.
struct ControllerFadeWords {
  be<int32_t> level;
  be<uint32_t> tint;  // 0x00RRGGBB
};
XRT_CHECK_SIZE(ControllerFadeWords, 8);

struct FadingController {
  CodeSymbol fade;        // the routine the starter's task goes on with
  CodeSymbol controller;  // the priority task it creates
  CodeSymbol stop;        // stops the controller named by `handle`
  AssemblyHandleSlot handle;  // the controller's handle, zero-extended
  uint32_t words;         // the ControllerFadeWords in the owner's work area
};

// The two-block core keeps its words at +9028.
constexpr uint32_t kTwinBlockCoreFadeWords = 9028;

// The timed twin-block core's, the three-block core's and the two-block
// core's. Each controller is the overlay of the core's sprite assembly
// (types 3, 4 and 5): its handle goes to that overlay's word of the
// assembly handle table.
constexpr FadingController kControllerA{sym::FadeControllerA, sym::PriorityControllerA, sym::StopControllerA,
                                        AssemblyTableSlot(kAssembly3OverlayHandle),
                                        offsetof(TimedCoreWork, fade_level)};
constexpr FadingController kControllerB{sym::FadeControllerB, sym::PriorityControllerB, sym::StopControllerB,
                                        AssemblyTableSlot(kAssembly4OverlayHandle),
                                        offsetof(PartCoreWork, fade_level_b)};
constexpr FadingController kControllerC{sym::FadeControllerC, sym::PriorityControllerC, sym::StopControllerC,
                                        AssemblyTableSlot(kAssembly5OverlayHandle), kTwinBlockCoreFadeWords};

constexpr uint32_t kControllerPriority = 30;
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr int32_t kFullLevel = 255;
constexpr int32_t kFadeStep = 8;

gp<ControllerFadeWords> FadeWordsOf(uint32_t owner, const FadingController& v) {
  return gp<ControllerFadeWords>(gp<ObjectRecord>(owner)->work_address + v.words);
}

template <const FadingController& V>
uint32_t StartFadingController(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner, manager, handle);
  const gp<ControllerFadeWords> words = FadeWordsOf(owner, V);
  words->tint = kWhite;
  words->level = kFullLevel;

  // Only the first two words are the controller's; the rest of the block
  // stays zeroed.
  StackFrame frame(c.ctx, c.base, kTaskParameterSize);
  const gp<be<uint32_t>> block = frame.Alloc<be<uint32_t>>(kTaskParameterSize / 4);
  block[0] = words.address() + static_cast<uint32_t>(offsetof(ControllerFadeWords, tint));
  block[1] = words.address() + static_cast<uint32_t>(offsetof(ControllerFadeWords, level));
  // With the priority list full the handle is 0: the fade runs all the
  // same, and its stop finds nothing to stop.
  AssemblyHandleWord(c, V.handle) =
      c.Call<uint32_t>(sym::CreatePriorityTask, manager, kControllerPriority, c.Address(V.controller), block);
  return run.SwitchTo(V.fade);
}

// Others may move the level during the fade: the fade goes on from there.
template <const FadingController& V>
uint32_t FadeController(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner, manager, handle);
  ControllerFadeWords& words = *FadeWordsOf(owner, V);
  words.level = SubWrap(words.level, kFadeStep);
  if (words.level > 0) return 1;
  words.level = 0;
  c.Call(V.stop, manager);
  return run.End();
}

}  // namespace

XRT_GUEST_ROUTINE(sym::StartFadingControllerA, StartFadingController<kControllerA>);
XRT_GUEST_ROUTINE(sym::StartFadingControllerB, StartFadingController<kControllerB>);
XRT_GUEST_ROUTINE(sym::StartFadingControllerC, StartFadingController<kControllerC>);
XRT_GUEST_ROUTINE(sym::FadeControllerA, FadeController<kControllerA>);
XRT_GUEST_ROUTINE(sym::FadeControllerB, FadeController<kControllerB>);
XRT_GUEST_ROUTINE(sym::FadeControllerC, FadeController<kControllerC>);

}  // namespace fading_controllers
}  // namespace orvane::module
