#pragma once
// The part animation steps of unit C's picture. A step task points at one
// part, gives it a state and then moves the part's frame by one at its
// period for as long as the part keeps that state; at the rule's limit it
// leaves the end frame (and, for some rules, a new state) and ends. A task
// whose part has been given another state ends at its next run without
// touching the frame: that is how a newer animation of a part replaces an
// older one.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "generated/module/enemies/unit_c.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/pool_task_frame.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// One animation rule: the state it runs in, its direction, where it stops
// and what it leaves behind.
struct PartStepRule {
  static constexpr int32_t kStateUnchanged = -1;

  int32_t state;  // the part's state the task runs in
  int32_t step;   // +1 rising (up to the limit), -1 falling (down to 0)
  int32_t limit;
  int32_t end_frame;    // the frame left at the limit
  int32_t final_state;  // the state left at the limit, or kStateUnchanged
  bool quick_start;     // steps on consecutive runs while the frame is 15 or less,
                        // and clears the linked part's frame at the limit
};

// The task's own words, in the two layouts of the step tasks; word 0 is
// never used.
struct PartStepBlock {
  be<uint32_t> unused_0;
  be<uint32_t> part;  // the UnitPartRecord it animates
  be<int32_t> countdown;
  be<int32_t> period;
};
XRT_CHECK_SIZE(PartStepBlock, 16);

// The same with a further word: unused by the falling and rising rules of
// the outer parts, the burst's side for the burst steps.
struct PartStepSideBlock {
  be<uint32_t> unused_0;
  be<uint32_t> part;
  be<int32_t> countdown;
  be<int32_t> period;
  be<int32_t> side;  // +1 or -1
};
XRT_CHECK_SIZE(PartStepSideBlock, 20);

struct PartStepLinkedBlock {
  be<uint32_t> unused_0;
  be<uint32_t> part;
  be<uint32_t> link;  // the part whose frame the quick-start rules clear, else not set
  be<int32_t> countdown;
  be<int32_t> period;
};
XRT_CHECK_SIZE(PartStepLinkedBlock, 20);

// One run's countdown and step of `rule` on `part`, after the state test:
// true once the part has reached the rule's limit (its end frame and state
// are then set and the task ends).
inline bool StepPartFrame(UnitPartRecord& part, be<int32_t>& countdown, const be<int32_t>& period,
                          const PartStepRule& rule, uint32_t link = 0) {
  if (!IntervalStep(countdown, period)) return false;
  const int32_t frame = part.anim_frame.get();
  if (rule.quick_start && frame <= 15) countdown = 1;
  const int32_t next = AddWrap(frame, rule.step);
  part.anim_frame = next;
  if (rule.step > 0 ? next < rule.limit : next > 0) return false;
  part.anim_frame = rule.end_frame;
  if (rule.final_state != PartStepRule::kStateUnchanged) part.anim_state = rule.final_state;
  if (rule.quick_start) gp<UnitPartRecord>(link)->anim_frame = 0;
  return true;
}

// The particle work of a step task that has none.
inline constexpr auto kNoStepWork = [](auto&&...) {};

// One run of a step task over its `Block`: a part that has been given
// another state ends the task untouched; otherwise `before` runs (the
// particle work of the run), then the step, and at the limit `at_limit`
// runs before the task ends.
template <typename Block, typename Before, typename AtLimit>
uint32_t RunPartStep(const TaskRun& run, const PartStepRule& rule, Before&& before, AtLimit&& at_limit) {
  return RunWorker<Block>(run, [&](gp<Block> b) -> uint32_t {
    UnitPartRecord& part = *gp<UnitPartRecord>(b->part.get());
    if (part.anim_state.get() != rule.state) return run.End();
    before(*b, part);
    uint32_t link = 0;
    if constexpr (std::is_same_v<Block, PartStepLinkedBlock>) link = b->link.get();
    if (!StepPartFrame(part, b->countdown, b->period, rule, link)) return 1;
    at_limit(*b, part);
    return run.End();
  });
}

// What a starter does to its part: points the block at it, restarts its
// frame when the part is in the reset state and gives it the task's state.
struct PartStepStart {
  static constexpr int32_t kResetAtOrAbove = 1;

  uint32_t part;
  int32_t reset_state;
  int32_t reset_frame;
  int32_t state;
  int32_t countdown, period;
  int32_t reset_rule = 0;  // kResetAtOrAbove: any state from reset_state up resets
};

template <typename Block>
gp<UnitPartRecord> ClaimStepPart(const TaskRun& run, gp<Block> block, const PartStepStart& s) {
  const gp<G2AWorkArea> work = G2AWorkAreaOf(run.owner());
  block->part = UnitCPartAddress(work, s.part);
  UnitPartRecord& part = work->part_records[s.part];
  const int32_t state = part.anim_state.get();
  const bool resets = s.reset_rule == PartStepStart::kResetAtOrAbove ? state >= s.reset_state : state == s.reset_state;
  if (resets) part.anim_frame = s.reset_frame;
  part.anim_state = s.state;
  block->countdown = s.countdown;
  block->period = s.period;
  return gp<UnitPartRecord>(block->part.get());
}

}  // namespace orvane::module
