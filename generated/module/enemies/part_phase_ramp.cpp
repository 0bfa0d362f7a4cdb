// The articulated enemy's part phase rate ramp: a 20-pool task that takes
// the rate of its parts' phases one unit at a time toward the rate target,
// one step every n frames (every frame for n of 0 or 1). It ramps up, no
// further than 15, or down, no further than 0, as the rate stood against
// the target when it started, and ends there, or as soon as the target
// changes.
#include <algorithm>
#include <cstdint>

#include "generated/module/enemies/articulated_body.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace part_phase_ramp {

constexpr int32_t kHighestRate = 15;
constexpr int32_t kLowestRate = 0;

struct RampBlock {
  be<int32_t> countdown;  // a step when it comes to 0 or below
  be<int32_t> interval;   // and then starts again from here
  be<int32_t> target;     // the target the ramp was started for
  uint8_t unused_12[4];
};
XRT_CHECK_SIZE(RampBlock, 16);

ArticulatedBody& BodyOf(gp<ObjectRecord> owner) { return *gp<ArticulatedBody>(owner->work_address.get()); }

uint32_t RampPartPhaseRateTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                               uint32_t parameters) {
  const int32_t interval = gp<be<int32_t>>(parameters)->get();
  const ArticulatedBody& body = BodyOf(owner);
  const bool up = body.part_phase_rate.get() < body.part_phase_rate_target.get();
  return StartWorker<RampBlock>(TaskRun(c, owner.address(), manager, handle),
                                up ? sym::RampPartPhaseRateUp : sym::RampPartPhaseRateDown, [&](gp<RampBlock> m) {
                                  m->countdown = interval;
                                  m->interval = interval;
                                  m->target = body.part_phase_rate_target.get();
                                });
}

template <int32_t kStep>
uint32_t RampStep(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  return RunWorker<RampBlock>(run, [&](gp<RampBlock> m) -> uint32_t {
    ArticulatedBody& body = BodyOf(owner);
    const int32_t target = m->target.get();
    if (body.part_phase_rate_target.get() != target) return run.End();
    m->countdown = xrt::kit::SubWrap(m->countdown.get(), 1);
    if (m->countdown.get() > 0) return 1;
    m->countdown = m->interval.get();
    const int32_t rate = xrt::kit::AddWrap(body.part_phase_rate.get(), kStep);
    const int32_t stop = kStep > 0 ? std::min(target, kHighestRate) : std::max(target, kLowestRate);
    if (kStep > 0 ? rate < stop : rate > stop) {
      body.part_phase_rate = rate;
      return 1;
    }
    body.part_phase_rate = stop;
    return run.End();
  });
}

}  // namespace part_phase_ramp
}  // namespace

XRT_GUEST_ROUTINE(sym::RampPartPhaseRateTask, part_phase_ramp::RampPartPhaseRateTask);
XRT_GUEST_ROUTINE(sym::RampPartPhaseRateUp, part_phase_ramp::RampStep<1>);
XRT_GUEST_ROUTINE(sym::RampPartPhaseRateDown, part_phase_ramp::RampStep<-1>);

}  // namespace orvane::module
