// The idle phase tasks of the third character's pattern data: seven copies
// of one two-state countdown that starts nothing and draws nothing; a task
// running one only holds its 5-pool record until something else kills it
// or gives it another routine. Each copy has its own address in the data.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {
namespace {
namespace ambrel_idle_phase_tasks {

struct IdleBlock {
  be<int32_t> state;  // 0 or 10; any other value idles
  be<int32_t> countdown;
};
XRT_CHECK_SIZE(IdleBlock, 8);

constexpr int32_t kCounting = 0, kFlipped = 10;

// Counts down in the state it is in; at the end it moves to the other
// state with the countdown at 0, so from then on it flips every call.
uint32_t AmbrelIdlePhaseTask(GuestContext& c, gp<ObjectRecord>, uint32_t manager, uint32_t handle) {
  const gp<IdleBlock> block(c.Call<uint32_t>(sym::AllocTaskMemory5, manager, handle, 0u));
  // A task without its block has nothing to count: it ends.
  if (!block) {
    c.Call<uint32_t>(sym::KillTask5, manager, handle);
    return 0;
  }
  IdleBlock& b = *block;
  const int32_t state = b.state;
  if (state != kCounting && state != kFlipped) return 1;
  b.countdown = b.countdown.get() - 1;
  if (b.countdown.get() > 0) return 1;
  b.countdown = 0;
  b.state = state == kCounting ? kFlipped : kCounting;
  return 1;
}

}  // namespace ambrel_idle_phase_tasks
}  // namespace

#define AMBREL_IDLE_PHASE_TASK(symbol)                                              \
  ORVANE_ROUTINE_VERSIONS(symbol, &BuildDescriptor::phase_unit_routines, kNotBuilt, \
                          &ambrel_idle_phase_tasks::AmbrelIdlePhaseTask)

AMBREL_IDLE_PHASE_TASK(sym::AmbrelIdlePhaseTask1);
AMBREL_IDLE_PHASE_TASK(sym::AmbrelIdlePhaseTask2);
AMBREL_IDLE_PHASE_TASK(sym::AmbrelIdlePhaseTask3);
AMBREL_IDLE_PHASE_TASK(sym::AmbrelIdlePhaseTask4);
AMBREL_IDLE_PHASE_TASK(sym::AmbrelIdlePhaseTask5);
AMBREL_IDLE_PHASE_TASK(sym::AmbrelIdlePhaseTask6);
AMBREL_IDLE_PHASE_TASK(sym::AmbrelIdlePhaseTask7);

#undef AMBREL_IDLE_PHASE_TASK

}  // namespace orvane::module
