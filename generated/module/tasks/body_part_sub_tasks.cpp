// A sub-task of the pool of 20 that the second composite enemy starts on its
// own manager: the start of its flash. (The body animation element's
// sequences are the part frame runs of tasks/part_frames.cpp; the fade of the
// first composite's overlay from full is the tinted picture B's fade starter,
// tasks/tinted_unit_b_tasks.cpp.)
#include <cstdint>

#include "generated/module/enemies/draw_task_slots.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/task_run.h"

namespace orvane::module {
namespace {
namespace body_part_sub_tasks {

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

XRT_GUEST_ROUTINE(sym::StartCompositeBFlashTask, StartCompositeBFlashTask);

}  // namespace orvane::module
