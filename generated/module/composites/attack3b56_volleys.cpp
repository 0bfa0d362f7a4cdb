// Attack task families 3B5 and 3B6: the object volleys. After a given wait
// one volley of listed objects leaves from 32 units to one side of the
// unit: for each ring index a spread of three or five objects around the
// aim turned by a fixed offset. Then the task ends. The common build's
// copies of the starters install that build's object fan worker
// (`unit3a_listed_objects.cpp`).
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/attack3b.h"
#include "generated/module/composites/unit3a_workers.h"

namespace orvane::module {
namespace {
namespace attack3b56_volleys {

// The 3B5 volley with the player-state byte clear turns 16 units further
// from the aim and waits 10 frames more between volleys.
constexpr int32_t kThinnedTurn = 16, kThinnedWait = 10;

void FillVolley(AttackTask3B5VolleyBlock& b, gp<be<int32_t>> parameters, bool thinned) {
  const bool side1 = parameters[1].get() != 0;
  b.head.word0 = 0;
  SubTaskSchedule& s = b.head.schedule;
  s.wait = parameters[0].get();
  s.pause = 64;
  s.step_countdown = 0;
  s.step_interval = 24;
  s.steps_left = 0;
  s.steps = 1;
  b.unused_28 = 1;
  b.start_angle = side1 ? 32 + (thinned ? kThinnedTurn : 0) : 480 - (thinned ? kThinnedTurn : 0);
  b.object_word = 36;
  b.sign = side1 ? 1 : -1;
  b.dx = side1 ? 32 * kUnit : -32 * kUnit;
  b.dy = 0;
  b.groups = parameters[2].get();
}

uint32_t StartVolley(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                     gp<be<int32_t>> parameters, CodeSymbol worker, bool family5) {
  return StartQuietSubTask<AttackTask3B5VolleyBlock>(
      c, owner, manager, handle, worker,
      [&](AttackTask3B5VolleyBlock& b) { FillVolley(b, parameters, family5 && !PlayerStateSet(c)); });
}

// The common build's copies of both starters store the words of a set byte
// whatever the byte holds, flip the owner's target player as every starter
// of that build's unit does, and install that build's one object fan
// worker. The aim offset +32 follows the side as this family's starter
// writes it (32 or 480), though the object fan worker's own description
// lists only the 480 of side 0: the starter is where the side is chosen.
template <CodeSymbol Worker>
uint32_t CommonVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>> parameters) {
  return StartSubTask<AttackTask3B5VolleyBlock>(
      c, owner, manager, handle, Worker, [&](gp<AttackTask3B5VolleyBlock> b) { FillVolley(*b, parameters, false); });
}

// The aim is taken every frame, from the unit itself. The volley: per ring
// index a spread around the aim less the offset, five objects 48 apart with
// the byte set; with it clear three, 48 apart (3B5) or 96 apart (3B6).
uint32_t RunVolley(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, bool family5) {
  return AttackTask3B56WorkerFrame<AttackTask3B5VolleyBlock>(
      c, owner, manager, handle, [&](const TaskRun& run, AttackTask3B5VolleyBlock& b) -> uint32_t {
        const Attack3BPoint unit = AttackTask3B56UnitPoint(owner, 0, 0);
        const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, unit.x, unit.y));
        const bool set = PlayerStateSet(c);
        const int32_t interval = AddWrap(b.head.schedule.step_interval.get(), family5 && !set ? kThinnedWait : 0);
        if (!AttackTask3B56ShotDue(b.head.schedule, interval, [] {})) return 1;
        const int32_t d = SubWrap(aim, b.start_angle.get());
        const Attack3BPoint at = AttackTask3B56UnitPoint(owner, b.dx.get(), b.dy.get());
        const Attack3BVolleyWords words{b.head.word0.get(), b.object_word.get(), static_cast<int32_t>(owner.address()),
                                        aim};
        // The ring count is read again before each further index.
        const auto rings = [&](int32_t i, gp<be<int32_t>> w) {
          w[7] = MulWrap(4, i);
          return i < b.groups.get();
        };
        if (set) {
          Attack3BObjectVolley(c, at.x, at.y, words, d, {0, 48, -48, 96, -96}, rings);
        } else if (family5) {
          Attack3BObjectVolley(c, at.x, at.y, words, d, {0, 48, -48}, rings);
        } else {
          Attack3BObjectVolley(c, at.x, at.y, words, d, {0, 96, -96}, rings);
        }
        if (AttackTask3B56BurstSpent(b.head.schedule)) run.End();
        return 1;
      });
}

uint32_t AttackTask3B5VolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    gp<be<int32_t>> parameters) {
  return StartVolley(c, owner, manager, handle, parameters, sym::AttackTask3B5VolleyWorker, true);
}
uint32_t AttackTask3B5VolleyWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>>) {
  return RunVolley(c, owner, manager, handle, true);
}
uint32_t AttackTask3B6VolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    gp<be<int32_t>> parameters) {
  return StartVolley(c, owner, manager, handle, parameters, sym::AttackTask3B6VolleyWorker, false);
}
uint32_t AttackTask3B6VolleyWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>>) {
  return RunVolley(c, owner, manager, handle, false);
}

}  // namespace attack3b56_volleys
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B5VolleyStarter, &BuildDescriptor::unit3a_workers,
                        &attack3b56_volleys::AttackTask3B5VolleyStarter,
                        &attack3b56_volleys::CommonVolleyStarter<sym::AttackTask3B5VolleyWorker>);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B5VolleyWorker, &BuildDescriptor::unit3a_workers,
                        &attack3b56_volleys::AttackTask3B5VolleyWorker, &CompositeUnit3AObjectFanWorker);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B6VolleyStarter, &BuildDescriptor::unit3a_workers,
                        &attack3b56_volleys::AttackTask3B6VolleyStarter,
                        &attack3b56_volleys::CommonVolleyStarter<sym::AttackTask3B6VolleyWorker>);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B6VolleyWorker, &BuildDescriptor::unit3a_workers,
                        &attack3b56_volleys::AttackTask3B6VolleyWorker, &CompositeUnit3AObjectFanWorker);

}  // namespace orvane::module
