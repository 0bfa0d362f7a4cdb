#pragma once
// The handle slots of the composite and mirrored bodies' drawing tasks: the
// creators keep each task's handle in a module word, so that the body's other
// routines can stop a task or set its state by that word; and the folding of
// a value into a step, a side and a direction that the bodies' tasks use.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/task_manager.h"

namespace orvane::module {

// The bodies' and figures' drawing tasks run at this priority of the owner's
// list.
inline constexpr uint32_t kTintedDrawTaskPriority = 30;

// A drawing task of `manager` running `routine` with a zeroed
// parameter block that names the colour and blend words (guest addresses or
// 0); its handle, 0 when the manager's priority list is full.
uint32_t StartTintedDrawTask(GuestContext& c, uint32_t manager, CodeSymbol routine, uint32_t colour,
                             uint32_t blend);

void ClearMirroredDrawSlots(GuestContext& c);
void StopMirroredDrawLit(GuestContext& c, gp<TaskManager> manager);
void StopMirroredDraw(GuestContext& c, gp<TaskManager> manager);
void ClearCompositeDrawSlots(GuestContext& c);
void StopCompositeDrawLit(GuestContext& c, gp<TaskManager> manager);
// The low 16 bits of `state` become the state of the pair's body task.
void SetOwnTaskStateG(GuestContext& c, gp<TaskManager> manager, uint32_t state);
// Bits 1 to 8 of a value folded about 128: a step (32 outside 96 to 160, 0
// at 128), the side (1 above 128) and the direction (1, or -1 above 128).
struct HalfFold {
  int32_t step;
  int32_t side;
  int32_t direction;
};
HalfFold FoldHalf(uint32_t value);

// Folds bits 1 to 8 of `value` about 128: writes a step (32 outside 96 to
// 160) to `step`, the side (1 above 128) to `side` and the direction (1 or
// -1) to `direction`.
void FoldHalfValue(GuestContext& c, uint32_t value, gp<be<int32_t>> step, gp<be<int32_t>> side,
                   gp<be<int32_t>> direction);

}  // namespace orvane::module
