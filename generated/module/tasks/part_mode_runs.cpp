// Mode runs of two layout elements of the composite enemies, the records at
// fixed places of the owner's work area: a starter gives the element its
// mode (restarting its frame first, as its rule says) and hands its task to
// a worker that moves the frame by one at its period while the mode holds,
// leaves the end frame and the follow-up mode at the limit, and ends. An
// element that has been given another mode ends the worker untouched.
//
// Element 15 (work area +8712) opens in mode 3 to frame 11 and rests open in
// mode 4; it closes in mode 5 back to frame 0 and rests closed in mode 2.
// Element 19 (+9064) runs to frame 8 in mode 6 or to frame 16 in mode 4, and
// then rests at frame 0 in mode 7 or 5.
#include "generated/module/tasks/part_steps.h"

namespace orvane::module {
namespace {
namespace part_mode_runs {

constexpr uint32_t kElement15 = 8712;
constexpr uint32_t kElement19 = 9064;

// part state tested, step, limit, end frame, end state, quick start
constexpr PartStepRule kElement15Close{5, -1, 0, 0, 2, false};
constexpr PartStepRule kElement15Open{3, +1, 11, 11, 4, false};
constexpr PartStepRule kElement19RunTo7{6, +1, 8, 0, 7, false};
constexpr PartStepRule kElement19RunTo5{4, +1, 16, 0, 5, false};

template <const PartStepRule& R>
uint32_t ModeRun(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  return RunPartStep<PartStepBlock>(TaskRun(c, owner, manager, handle), R, kNoStepWork, kNoStepWork);
}

// When a starter restarts the element's frame: while the element rests in
// the named mode, or unless it is already in the mode the starter gives.
enum class FrameRestart : uint8_t { kWhenResting, kUnlessRunning };

struct ModeRunStart {
  uint32_t element;  // offset in the owner's work area
  FrameRestart restart;
  int32_t resting_mode;  // kWhenResting only
  int32_t mode;
  int32_t period;
  CodeSymbol worker;
};

// element, frame restart, resting mode, mode given, period, worker
constexpr ModeRunStart kStartElement15Close{kElement15, FrameRestart::kWhenResting, 2, 5, 2, sym::Element15CloseRun};
constexpr ModeRunStart kStartElement15Open{kElement15, FrameRestart::kWhenResting, 2, 3, 2, sym::Element15OpenRun};
constexpr ModeRunStart kStartElement19To7{kElement19, FrameRestart::kUnlessRunning, 0, 6, 3, sym::Element19RunTo7};
constexpr ModeRunStart kStartElement19To5{kElement19, FrameRestart::kUnlessRunning, 0, 4, 3, sym::Element19RunTo5};

// Takes the 16-byte block; without task memory the task ends and the element
// stays as it was.
template <const ModeRunStart& S>
uint32_t StartModeRun(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner, manager, handle);
  return StartWorker<PartStepBlock>(run, S.worker, [&](gp<PartStepBlock> b) {
    const gp<UnitPartRecord> part(gp<ObjectRecord>(owner)->work_address.get() + S.element);
    const int32_t mode = part->anim_state.get();
    const bool restarts = S.restart == FrameRestart::kWhenResting ? mode == S.resting_mode : mode != S.mode;
    if (restarts) part->anim_frame = 0;
    part->anim_state = S.mode;
    b->part = part.address();
    b->countdown = S.period;
    b->period = S.period;
  });
}

}  // namespace part_mode_runs
}  // namespace

XRT_GUEST_ROUTINE(sym::Element15CloseRun, part_mode_runs::ModeRun<part_mode_runs::kElement15Close>);
XRT_GUEST_ROUTINE(sym::Element15OpenRun, part_mode_runs::ModeRun<part_mode_runs::kElement15Open>);
XRT_GUEST_ROUTINE(sym::Element19RunTo7, part_mode_runs::ModeRun<part_mode_runs::kElement19RunTo7>);
XRT_GUEST_ROUTINE(sym::Element19RunTo5, part_mode_runs::ModeRun<part_mode_runs::kElement19RunTo5>);
XRT_GUEST_ROUTINE(sym::StartPartModeAnimE, part_mode_runs::StartModeRun<part_mode_runs::kStartElement15Close>);
XRT_GUEST_ROUTINE(sym::StartPartModeAnimF, part_mode_runs::StartModeRun<part_mode_runs::kStartElement15Open>);
XRT_GUEST_ROUTINE(sym::StartPieceRunToState7, part_mode_runs::StartModeRun<part_mode_runs::kStartElement19To7>);
XRT_GUEST_ROUTINE(sym::StartPieceRunToState5, part_mode_runs::StartModeRun<part_mode_runs::kStartElement19To5>);

}  // namespace orvane::module
