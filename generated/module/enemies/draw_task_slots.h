#pragma once
// The handle slots of the composite and mirrored bodies' drawing tasks: the
// creators keep each task's handle in a module word, so that the body's other
// routines can stop a task or set its state by that word; and the folding of
// a value into a step, a side and a direction that the bodies' tasks use.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/task_manager.h"

namespace orvane::module {

void ClearMirroredDrawSlots(GuestContext& c);
void StopMirroredDrawLit(GuestContext& c, gp<TaskManager> manager);
void StopMirroredDraw(GuestContext& c, gp<TaskManager> manager);
void ClearCompositeDrawSlots(GuestContext& c);
void StopCompositeDrawLit(GuestContext& c, gp<TaskManager> manager);
// The low 16 bits of `state` become the state of the pair's body task.
void SetOwnTaskStateG(GuestContext& c, gp<TaskManager> manager, uint32_t state);
// Folds bits 1 to 8 of `value` about 128: writes a step (32 outside 96 to
// 160) to `step`, the side (1 above 128) to `side` and the direction (1 or
// -1) to `direction`.
void FoldHalfValue(GuestContext& c, uint32_t value, gp<be<int32_t>> step, gp<be<int32_t>> side,
                   gp<be<int32_t>> direction);

}  // namespace orvane::module
