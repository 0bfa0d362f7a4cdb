// The phase unit's attack cycle: a controller on the 5-record pool that runs
// the column fire, the crossfire and the ring barrage one after the other,
// waits for each to end, and moves the unit twice around the barrage before
// it starts again.
#include "generated/module/build/routine_versions.h"
#include "generated/module/enemies/phase_unit.h"
#include "generated/module/enemies/phase_unit_volley_steps.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace phase_unit_cycle {

using xrt::kit::SubWrap;

struct CrossingCycleBlock {
  be<int32_t> state;
  be<int32_t> countdown;
  be<uint32_t> column_fire, crossfire, ring_barrage;  // the attack tasks' handles
};
XRT_CHECK_SIZE(CrossingCycleBlock, 20);

constexpr int32_t kCentreX = 0x780000;
constexpr int32_t kBarrageY = 0xA00000;  // 160.0: while the barrage fires
constexpr int32_t kRestY = 0xF00000;     // 240.0: once it has ended

bool TaskRunning(GuestContext& c, uint32_t manager, uint32_t task) {
  return c.Call<uint32_t>(sym::IsTaskInPool30, manager, task) == 1;
}

uint32_t CycleStep(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, CrossingCycleBlock& b) {
  PhaseUnitWork& w = *PhaseUnitOf(object);
  // The countdown of a waiting state: the state's work waits until it is
  // no longer above 0.
  const auto counted = [&b] {
    b.countdown = SubWrap(b.countdown.get(), 1);
    return b.countdown.get() <= 0;
  };
  const auto next = [&b](int32_t state, int32_t countdown) {
    b.state = state;
    b.countdown = countdown;
    return 1u;
  };
  switch (b.state.get()) {
    case 0:
      return counted() ? next(10, 0) : 1;
    case 10:
      if (!counted()) return 1;
      b.column_fire = StartUnitTask30(c, manager, sym::AmbrelStartColumnFire);
      return next(20, 16);
    case 20:
      return counted() ? next(30, 0) : 1;
    case 30:
      return TaskRunning(c, manager, b.column_fire.get()) ? 1 : next(100, 64);
    case 100:
      return counted() ? next(110, 32) : 1;
    case 110:
      if (!counted()) return 1;
      b.crossfire = StartUnitTask30(c, manager, sym::AmbrelStartCrossfire);
      return next(120, 16);
    case 120:
      return counted() ? next(130, 0) : 1;
    case 130:
      return TaskRunning(c, manager, b.crossfire.get()) ? 1 : next(200, 64);
    case 200:
      return counted() ? next(210, 192) : 1;
    case 210:
      if (!counted()) return 1;
      b.ring_barrage = StartUnitTask30(c, manager, sym::AmbrelStartRingBarrage);
      return next(220, 256);
    case 220:
      if (!counted()) return 1;
      MoveUnitToPoint(c, manager, w, 2, 256, kCentreX, kBarrageY);
      return next(230, 0);
    case 230:
      if (TaskRunning(c, manager, b.ring_barrage.get())) return 1;
      MoveUnitToPoint(c, manager, w, 4, 0, kCentreX, kRestY);
      return next(0, 128);
    default:
      return 1;
  }
}

uint32_t AmbrelCrossingCycle(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object.address(), manager, handle, TaskPool::k5);
  return RunWorker<CrossingCycleBlock>(run,
                                       [&](gp<CrossingCycleBlock> b) { return CycleStep(c, object, manager, *b); });
}

uint32_t AmbrelStartCrossingCycle(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object.address(), manager, handle, TaskPool::k5);
  return StartWorker<CrossingCycleBlock>(run, sym::AmbrelCrossingCycle, [](gp<CrossingCycleBlock> b) {
    b->state = 0;
    b->countdown = 0;
  });
}

}  // namespace phase_unit_cycle
}  // namespace

#define PHASE_UNIT_CYCLE(name) \
  ORVANE_ROUTINE_VERSIONS(sym::name, &BuildDescriptor::phase_unit_routines, kNotBuilt, &phase_unit_cycle::name)

PHASE_UNIT_CYCLE(AmbrelStartCrossingCycle);
PHASE_UNIT_CYCLE(AmbrelCrossingCycle);

#undef PHASE_UNIT_CYCLE

}  // namespace orvane::module
