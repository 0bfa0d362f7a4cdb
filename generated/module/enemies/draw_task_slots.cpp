// The body drawing tasks' handle slots. A slot keeps its last handle after
// its task has ended; the handle then matches no task of the list, so the
// stop routines change nothing.
#include "generated/module/enemies/draw_task_slots.h"

#include "generated/module/enemies/own_tasks.h"

namespace orvane::module {
namespace {

constexpr uint32_t kDrawTaskStopped = 0;

// Forgets the handles without stopping their tasks: a task still running after this can no longer
// be reached through its slot.
void ClearSlots(GuestContext& c, std::initializer_list<DataSymbol> slots) {
  for (DataSymbol slot : slots) Word(c, slot) = 0;
}

}  // namespace

uint32_t StartTintedDrawTask(GuestContext& c, uint32_t manager, CodeSymbol routine, uint32_t colour,
                             uint32_t blend) {
  // The rest of the parameter block is zeroed, not left to the frame.
  StackFrame frame(c.ctx, c.base, kTaskParameterSize);
  // Counted in 4-byte words, so the size in bytes is divided by 4.
  const gp<be<uint32_t>> block = frame.Alloc<be<uint32_t>>(kTaskParameterSize / 4);
  block[0] = colour;
  block[1] = blend;
  // The handle is only returned, not stored: a caller that wants to stop the task later has to put
  // it in a slot itself.
  return c.Call<uint32_t>(sym::CreatePriorityTask, manager, kTintedDrawTaskPriority, c.Address(routine),
                          block.address());
}

void ClearMirroredDrawSlots(GuestContext& c) {
  ClearSlots(c, {sym::MirroredBodyDrawHandle, sym::MirroredBodyDrawLitHandle});
}

void StopMirroredDrawLit(GuestContext& c, gp<TaskManager> manager) {
  SetTaskStateByHandle(c, manager, Word(c, sym::MirroredBodyDrawLitHandle), kDrawTaskStopped);
}

void StopMirroredDraw(GuestContext& c, gp<TaskManager> manager) {
  SetTaskStateByHandle(c, manager, Word(c, sym::MirroredBodyDrawHandle), kDrawTaskStopped);
}

void ClearCompositeDrawSlots(GuestContext& c) {
  ClearSlots(c, {sym::CompositeBodyPairDrawHandle, sym::CompositeBodyDrawHandle,
                 sym::SparkRingDrawHandle});
}

void StopCompositeDrawLit(GuestContext& c, gp<TaskManager> manager) {
  SetTaskStateByHandle(c, manager, Word(c, sym::CompositeBodyDrawHandle), kDrawTaskStopped);
}

// Unlike the stop routines, the caller picks the state; 0 has the same effect on this task as a
// stop.
void SetOwnTaskStateG(GuestContext& c, gp<TaskManager> manager, uint32_t state) {
  SetTaskStateByHandle(c, manager, Word(c, sym::CompositeBodyPairDrawHandle), state);
}

// The ramp meets the flat step at both ends, since 128 - 96 and 160 - 128 are both 32, so the step
// never jumps. A value of 200 halves to 100 and gives {28, 0, 1}; 300 halves to 150 and gives {22,
// 1, -1}.
HalfFold FoldHalf(uint32_t value) {
  constexpr int32_t kFold = 128;
  constexpr int32_t kRampStart = 96;
  constexpr int32_t kRampEnd = 160;
  constexpr int32_t kFlatStep = 32;
  // Bit 0 is dropped and bits from 9 up are masked off, so the fold repeats every 512: 712 gives
  // the same as 200.
  const auto a = static_cast<int32_t>((value >> 1) & 0xFF);
  // Exactly 128 belongs to this half: step 0, side 0, direction 1.
  if (a <= kFold) return {a < kRampStart ? kFlatStep : kFold - a, 0, 1};
  return {a <= kRampEnd ? a - kFold : kFlatStep, 1, -1};
}

// The form of FoldHalf that guest code calls, with the three results going out through pointers;
// none is checked for null.
void FoldHalfValue(GuestContext&, uint32_t value, gp<be<int32_t>> step, gp<be<int32_t>> side,
                   gp<be<int32_t>> direction) {
  const HalfFold fold = FoldHalf(value);
  *step = fold.step;
  *side = fold.side;
  *direction = fold.direction;
}

XRT_GUEST_ROUTINE(sym::ClearMirroredDrawSlots, ClearMirroredDrawSlots);
XRT_GUEST_ROUTINE(sym::StopMirroredDrawLit, StopMirroredDrawLit);
XRT_GUEST_ROUTINE(sym::StopMirroredDraw, StopMirroredDraw);
XRT_GUEST_ROUTINE(sym::ClearCompositeDrawSlots, ClearCompositeDrawSlots);
XRT_GUEST_ROUTINE(sym::StopCompositeDrawLit, StopCompositeDrawLit);
XRT_GUEST_ROUTINE(sym::SetOwnTaskStateG, SetOwnTaskStateG);
XRT_GUEST_ROUTINE(sym::FoldHalfValue, FoldHalfValue);

}  // namespace orvane::module
