// Composite enemy B's open and close sequences of its element 4, which its
// last attack loop opens before its third attack and closes after it. The
// starter puts the element in its mode (opening 1, closing 3) and hands its
// task to a step that moves the element's frame by one every second frame:
// up to 15, where the element stands open (mode 2), or down to 0, where it
// is shut and idle (mode 0). Both steps end their task there, or at once
// when something else has changed the element's mode; the loop waits for
// the task to end.
#include <cstdint>

#include "generated/module/composites/part_layout_c.h"
#include "generated/module/objects/pool_task_frame.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace composite_b_sequences {

using xrt::kit::AddWrap;

constexpr uint32_t kSequenceElement = 4;
constexpr int32_t kIdle = 0, kOpening = 1, kOpen = 2, kClosing = 3;
constexpr int32_t kOpenFrame = 15;
constexpr int32_t kStepPeriod = 2;

// The step's clock: a frame step whenever the countdown runs out.
struct SequenceClock {
  be<int32_t> countdown;
  be<int32_t> period;
  uint8_t unused_8[8];
};
XRT_CHECK_SIZE(SequenceClock, 16);

UnitPartRecord& SequenceElement(uint32_t owner) {
  return LayoutAreaCOf(gp<ObjectRecord>(owner))->elements[kSequenceElement];
}

// The starter: the frame starts from 0 when the element was idle, and from
// where it stands otherwise (a close after an open starts at 15).
uint32_t StartSequence(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, int32_t mode,
                       CodeSymbol step) {
  const TaskRun run(c, owner, manager, handle);
  return StartWorker<SequenceClock>(run, step, [&](gp<SequenceClock> clock) {
    UnitPartRecord& e = SequenceElement(owner);
    if (e.anim_state.get() == kIdle) e.anim_frame = 0;
    e.anim_state = mode;
    clock->countdown = kStepPeriod;
    clock->period = kStepPeriod;
  });
}

// A step: the mode it runs in, its direction and where it stops, with the
// mode it leaves there.
struct SequenceStep {
  int32_t mode, step, end_frame, end_mode;
};
constexpr SequenceStep kOpenStep{kOpening, 1, kOpenFrame, kOpen};
constexpr SequenceStep kCloseStep{kClosing, -1, 0, kIdle};

template <const SequenceStep& S>
uint32_t StepSequence(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner, manager, handle);
  return RunWorker<SequenceClock>(run, [&](gp<SequenceClock> clock) -> uint32_t {
    UnitPartRecord& e = SequenceElement(owner);
    if (e.anim_state.get() != S.mode) return run.End();
    if (!IntervalStep(clock->countdown, clock->period)) return 1;
    e.anim_frame = AddWrap(e.anim_frame.get(), S.step);
    if (S.step > 0 ? e.anim_frame.get() < S.end_frame : e.anim_frame.get() > S.end_frame) return 1;
    e.anim_frame = S.end_frame;
    e.anim_state = S.end_mode;
    return run.End();
  });
}

uint32_t StartOpenSequenceC(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  return StartSequence(c, owner, manager, handle, kOpening, sym::OpenSequenceStepC);
}
uint32_t StartCloseSequenceC(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  return StartSequence(c, owner, manager, handle, kClosing, sym::CloseSequenceStepC);
}

}  // namespace composite_b_sequences
}  // namespace

XRT_GUEST_ROUTINE(sym::StartOpenSequenceC, composite_b_sequences::StartOpenSequenceC);
XRT_GUEST_ROUTINE(sym::OpenSequenceStepC, composite_b_sequences::StepSequence<composite_b_sequences::kOpenStep>);
XRT_GUEST_ROUTINE(sym::StartCloseSequenceC, composite_b_sequences::StartCloseSequenceC);
XRT_GUEST_ROUTINE(sym::CloseSequenceStepC, composite_b_sequences::StepSequence<composite_b_sequences::kCloseStep>);

}  // namespace orvane::module
