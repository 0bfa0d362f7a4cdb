// Sub-tasks of the pool of 20 that the composite enemies start on their own
// managers: the fade of the body's overlay from full and the start of the
// second composite's flash. (The body animation element's sequences are the
// part frame runs of tasks/part_frames.cpp.)
//
// Sections: [overlay fade] [flash]
#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/draw_task_slots.h"
#include "generated/module/enemies/type_1a3.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace body_part_sub_tasks {

// ---- [overlay fade] ------------------------------------------------------------

// The overlay's task is resumed at full level; the fade then lowers the level
// by 8 a frame and suspends it again at 0. The fade keeps no task memory.
constexpr int32_t kFullFade = 255;

// The level is counted as a signed word.
be<int32_t>& OverlayFade(gp<ObjectRecord> owner) {
  return *gp<be<int32_t>>(Type1a3WorkOf(owner.address()).address() + offsetof(Type1a3Work, overlay_fade));
}

uint32_t StartFadeFromFull(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  OverlayFade(owner) = kFullFade;
  c.Call(sym::ResumeType1a8OverlayTask, manager);
  return TaskRun(c, owner.address(), manager, handle).SwitchTo(sym::FadeFromFullTask);
}

uint32_t FadeFromFullTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return FadeOutFrame(TaskRun(c, owner.address(), manager, handle), OverlayFade(owner), sym::SuspendType1a8OverlayTask);
}

// ---- [flash] -------------------------------------------------------------------

// The flash draws the body again as draw task 1a-11's overlay instance, in
// white at the full level, and its worker takes over.
constexpr uint32_t kFlashColour = 9884, kFlashLevel = 9880;
constexpr uint32_t kWhite = 0x00FFFFFF, kFullLevel = 0xFF;

uint32_t StartCompositeBFlashTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const uint32_t work = owner->work_address.get();
  *gp<be<uint32_t>>(work + kFlashColour) = kWhite;
  *gp<be<uint32_t>>(work + kFlashLevel) = kFullLevel;
  Word(c, sym::Type1a11OverlayTaskHandle) =
      StartTintedDrawTask(c, manager, sym::Type1a11DrawTask, work + kFlashColour, work + kFlashLevel);
  return TaskRun(c, owner.address(), manager, handle).SwitchTo(sym::CompositeBFlashWorker);
}

}  // namespace body_part_sub_tasks
}  // namespace

using namespace body_part_sub_tasks;

XRT_GUEST_ROUTINE(sym::StartFadeFromFull, StartFadeFromFull);
XRT_GUEST_ROUTINE(sym::FadeFromFullTask, FadeFromFullTask);
XRT_GUEST_ROUTINE(sym::StartCompositeBFlashTask, StartCompositeBFlashTask);

}  // namespace orvane::module
