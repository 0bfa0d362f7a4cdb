// Task routines of the larger object types: falling and landing, the overlay
// fade, turning a part toward a target angle and pulsing a part.
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/pool_task_frame.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/objects/work_block_heap.h"
#include "generated/module/sound/sound_ring.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr uint32_t kPartSize = 372;
constexpr uint32_t kPartAngle = 188;
constexpr uint32_t kPartPulses = 220;
constexpr uint32_t kPartPulseMark = 224;
constexpr uint32_t kOverlayLevel = 9004;  // in the work area
constexpr uint32_t kOverlayColour = 9008;
constexpr uint32_t kOverlayPriority = 30;
constexpr uint32_t kTurnMemory = 96;
constexpr uint32_t kPulsesToEnd = 6;
constexpr int32_t kFallAcceleration = 0x1999;  // a tenth of a unit per step

struct Motion {
  uint8_t unused_0[16];
  be<int32_t> height;
  be<int32_t> speed;
  be<uint32_t> active;
  uint8_t unused_28[8];
  be<uint32_t> manager;
};

be<uint32_t>& At(uint32_t address) { return *gp<be<uint32_t>>(address); }

uint32_t WorkArea(uint32_t object) { return WorkBlocksOf(object)->address; }
uint32_t Part(uint32_t object, uint32_t index) { return WorkArea(object) + kPartSize * index; }

void FallAndLandStep(GuestContext& c, gp<Motion> m) {
  if (m->active.get() == 0) return;
  const int32_t height = AddWrap(m->height, m->speed);
  m->height = height;
  if (height <= 0) {
    m->height = 0;
    m->active = 0;
    PushSoundCommandC(c, 6, 122, 60, 50);
    // Without a task manager there is no task to land with.
    if (const uint32_t manager = m->manager) {
      StartTask20(c, gp<TaskManager>(manager), c.Address(sym::UnitLandingTask), 0u);
    }
  }
  m->speed = SubWrap(m->speed, kFallAcceleration);
}

uint32_t StartOverlayTasks(GuestContext& c, uint32_t object, gp<TaskManager> manager,
                           uint32_t handle) {
  const uint32_t work = WorkArea(object);
  At(work + kOverlayColour) = 0x00FFFFFF;
  At(work + kOverlayLevel) = 255;
  // The rest of the block is zeroed, not left to the frame's contents.
  StackFrame frame(c.ctx, c.base, kTaskParameterSize);
  const uint32_t block = frame.Alloc<uint8_t>(kTaskParameterSize).address();
  At(block) = work + kOverlayColour;
  At(block + 4) = work + kOverlayLevel;
  Word(c, sym::OverlayTaskHandle) =
      CreatePriorityTask(c, manager, kOverlayPriority, c.Address(sym::UnitOverlayTask), block);
  SwitchTask(c, manager.address(), handle, sym::UnitLevelFadeStep);
  return 1;
}

uint32_t StartPartTurnTask(GuestContext& c, uint32_t, uint32_t manager, uint32_t handle,
                           uint32_t parameters) {
  const uint32_t b = TaskBlock(c, manager, handle, kTurnMemory);
  // No task memory: the turn cannot be kept, so the task ends.
  if (b == 0) return EndTask(c, manager, handle);
  At(b + 4) = At(parameters).get();
  At(b + 40) = At(parameters + 4).get();
  SwitchTask(c, manager, handle, sym::PartTurnStep);
  return 1;
}

uint32_t PartTurnStep(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const uint32_t b = TaskBlock(c, manager, handle, 0);
  if (b == 0) return EndTask(c, manager, handle);
  const uint32_t index = At(b + 4);
  be<uint32_t>& angle = At(Part(object, index) + kPartAngle);
  const uint32_t target = At(b + 40);
  // The first part turns one unit on every second frame, the others four a frame.
  const bool turns = index != 0 || (Word(c, sym::StageFrameCounter).get() & 1) == 0;
  if (turns) {
    const uint32_t step = index != 0 ? 4 : 1;
    angle = TurnAngleToward(c, target, angle, step) & 0xFFFF;
  }
  if (angle.get() == target) return EndTask(c, manager, handle);
  return 1;
}

uint32_t PartPulseStep(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const uint32_t b = TaskBlock(c, manager, handle, 0);
  if (b == 0) return EndTask(c, manager, handle);
  if (At(b).get() != 0) return 1;
  be<uint32_t>& countdown = At(b + 8);
  countdown = countdown.get() - 1;
  if (static_cast<int32_t>(countdown.get()) >= 0) return 1;
  countdown = At(b + 12).get();
  const uint32_t part = Part(object, At(b + 4));
  be<uint32_t>& pulses = At(part + kPartPulses);
  pulses = pulses.get() + 1;
  if (static_cast<int32_t>(pulses.get()) < static_cast<int32_t>(kPulsesToEnd)) return 1;
  pulses = 0;
  At(part + kPartPulseMark) = 0;
  return EndTask(c, manager, handle);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::FallAndLandStep, FallAndLandStep);
XRT_GUEST_ROUTINE(sym::StartOverlayTasks, StartOverlayTasks);
XRT_GUEST_ROUTINE(sym::StartPartTurnTask, StartPartTurnTask);
XRT_GUEST_ROUTINE(sym::PartTurnStep, PartTurnStep);
XRT_GUEST_ROUTINE(sym::PartPulseStep, PartPulseStep);

}  // namespace orvane::module
