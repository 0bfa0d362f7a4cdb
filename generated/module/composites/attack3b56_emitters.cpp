// Attack task families 3B5 and 3B6: the unit-entry emitters. They fire no
// bullets themselves but add entries to the owner's unit-entry table: the
// emitters one kind-11 entry 64 units above the unit, then they end; the
// emitter bursts kind-9 entries at scattered points above the unit, in
// bursts that grow and come faster, until they are asked to stop.
//
// In the common libraries the 3B6 emitter burst's starter and worker are
// that build's scatter drops (`common_attack_starters.cpp`,
// `common_scatter_fan_tasks.cpp`): the same words, as the set byte has them,
// and drops that never thin their entries.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/attack3b.h"
#include "generated/module/composites/common_attack_tasks.h"

namespace orvane::module {
namespace {
namespace attack3b56_emitters {

constexpr uint32_t kEntryLayer = 130;

// ---- emitters ---------------------------------------------------------------------

uint32_t StartEmitter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, CodeSymbol worker) {
  return StartQuietSubTask<AttackTask3B5EmitterBlock>(c, owner, manager, handle, worker,
                                                      [](AttackTask3B5EmitterBlock& b) {
                                                        FillSubTaskCounters(b.schedule, 32, 48, 1);
                                                        b.unused_24[0] = 1;
                                                        b.unused_24[1] = 256;
                                                        b.speed = 4;
                                                      });
}

// 3B6's emitter adds its entry only while the player-state byte is set; both
// end on the entry's frame.
uint32_t RunEmitter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, bool family5) {
  constexpr uint32_t kEmitterKind = 11;
  return AttackTask3B56WorkerFrame<AttackTask3B5EmitterBlock>(
      c, owner, manager, handle, [&](const TaskRun& run, AttackTask3B5EmitterBlock& b) -> uint32_t {
        if (!AttackTask3B56ShotDue(b.schedule, b.schedule.step_interval.get(), [] {})) return 1;
        if (family5 || PlayerStateSet(c)) {
          const Attack3BPoint p = AttackTask3B56UnitPoint(owner, 0, -64 * kUnit);
          c.Call(sym::SpawnUnitEntry, owner.address(), kEmitterKind, p.x, p.y, kEntryLayer, 0u, b.speed.get(), 0u);
        }
        if (AttackTask3B56BurstSpent(b.schedule)) run.End();
        return 1;
      });
}

// ---- emitter bursts ---------------------------------------------------------------

uint32_t StartEmitterBurst(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           CodeSymbol worker, bool family5) {
  return StartQuietSubTask<AttackTask3B5EmitterBurstBlock>(c, owner, manager, handle, worker,
                                                           [&](AttackTask3B5EmitterBurstBlock& b) {
                                                             SubTaskSchedule& s = b.schedule;
                                                             s.wait = 0;
                                                             s.pause = 40;
                                                             s.step_countdown = 4;
                                                             s.step_interval = 2;
                                                             s.steps_left = 0;
                                                             s.steps = family5 && !PlayerStateSet(c) ? 6 : 16;
                                                             b.growth = 8;
                                                             b.unused_28[0] = 2;
                                                             b.unused_28[1] = 256;
                                                             b.kind = 18;
                                                             b.speed = -8;
                                                             b.speed_addend = 0;
                                                             b.sign = Attack3BRandomSign(c);
                                                             b.spread = 0;
                                                             b.bursts = 0;
                                                           });
}

// Each burst's pause is 4 frames shorter, down to 17 frames; from the third
// burst on every burst is 16 entries, one a frame, the first 33 frames after
// its start. 3B5 aims each entry from its point, the random spread widening
// by one a burst (10 slower with the player-state byte clear); 3B6 turns the
// entries by 2 more each burst and, with the byte clear, adds one only on
// every third stage frame (and waits 2 frames more between entries). The
// stop request is heeded at an entry.
uint32_t RunEmitterBurst(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, bool family5) {
  constexpr uint32_t kBurstKind = 9;
  constexpr int32_t kSteadyBurst = 16, kSteadyDelay = 32, kThinnedSpeed = 10, kThinnedWait = 2;
  return AttackTask3B56WorkerFrame<AttackTask3B5EmitterBurstBlock>(
      c, owner, manager, handle, [&](const TaskRun& run, AttackTask3B5EmitterBurstBlock& b) -> uint32_t {
        SubTaskSchedule& s = b.schedule;
        const bool set = PlayerStateSet(c);
        const int32_t interval = AddWrap(s.step_interval.get(), !family5 && !set ? kThinnedWait : 0);
        const bool due = AttackTask3B56ShotDue(s, interval, [&] {
          s.pause = Attack3BShorterPause(s.pause.get());
          b.bursts = AddWrap(b.bursts.get(), 1);
          if (b.bursts.get() == 3) {
            s.steps = kSteadyBurst;
            s.steps_left = kSteadyBurst;
            s.step_interval = 0;
            s.step_countdown = kSteadyDelay;
            b.growth = 0;
          }
        });
        if (!due) return 1;
        const Attack3BPoint p = Attack3BScatterPoint(c, owner);
        const int32_t speed = AddWrap(b.speed.get(), b.speed_addend.get());
        if (family5) {
          int32_t angle = static_cast<int32_t>(SubTaskAim(c, owner, p.x, p.y));
          const int32_t spread = b.spread.get();
          if (spread != 0) {
            const int32_t r = static_cast<int16_t>(c.Call<uint32_t>(sym::RandomInt, static_cast<uint32_t>(spread)));
            angle = AddWrap(angle, MulWrap(2, SubWrap(r, spread / 2)));
          }
          c.Call(sym::SpawnUnitEntry, owner.address(), kBurstKind, p.x, p.y, kEntryLayer, angle,
                 set ? speed : SubWrap(speed, kThinnedSpeed), b.kind.get());
        } else if (set || static_cast<int32_t>(Word(c, sym::StageFrameCounter).get()) % 3 == 0) {
          c.Call(sym::SpawnUnitEntry, owner.address(), kBurstKind, p.x, p.y, kEntryLayer, b.spread.get(), speed,
                 b.kind.get());
        }
        if (SubTaskStopRequested(run)) {
          run.End();
          return 1;
        }
        if (AttackTask3B56BurstSpent(s)) {
          b.spread = AddWrap(b.spread.get(), family5 ? 1 : 2);
          s.steps = AddWrap(s.steps.get(), b.growth.get());
        }
        return 1;
      });
}

uint32_t AttackTask3B5EmitterStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                     gp<be<int32_t>>) {
  return StartEmitter(c, owner, manager, handle, sym::AttackTask3B5EmitterWorker);
}
uint32_t AttackTask3B5EmitterWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    gp<be<int32_t>>) {
  return RunEmitter(c, owner, manager, handle, true);
}
uint32_t AttackTask3B6EmitterStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                     gp<be<int32_t>>) {
  return StartEmitter(c, owner, manager, handle, sym::AttackTask3B6EmitterWorker);
}
uint32_t AttackTask3B6EmitterWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    gp<be<int32_t>>) {
  return RunEmitter(c, owner, manager, handle, false);
}
uint32_t AttackTask3B5EmitterBurstStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                          gp<be<int32_t>>) {
  return StartEmitterBurst(c, owner, manager, handle, sym::AttackTask3B5EmitterBurstWorker, true);
}
uint32_t AttackTask3B5EmitterBurstWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                         gp<be<int32_t>>) {
  return RunEmitterBurst(c, owner, manager, handle, true);
}
uint32_t AttackTask3B6EmitterBurstStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                          gp<be<int32_t>>) {
  return StartEmitterBurst(c, owner, manager, handle, sym::AttackTask3B6EmitterBurstWorker, false);
}
uint32_t AttackTask3B6EmitterBurstWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                         gp<be<int32_t>>) {
  return RunEmitterBurst(c, owner, manager, handle, false);
}

}  // namespace attack3b56_emitters
}  // namespace

XRT_GUEST_ROUTINE(sym::AttackTask3B5EmitterStarter, attack3b56_emitters::AttackTask3B5EmitterStarter);
XRT_GUEST_ROUTINE(sym::AttackTask3B5EmitterWorker, attack3b56_emitters::AttackTask3B5EmitterWorker);
XRT_GUEST_ROUTINE(sym::AttackTask3B6EmitterStarter, attack3b56_emitters::AttackTask3B6EmitterStarter);
XRT_GUEST_ROUTINE(sym::AttackTask3B6EmitterWorker, attack3b56_emitters::AttackTask3B6EmitterWorker);
XRT_GUEST_ROUTINE(sym::AttackTask3B5EmitterBurstStarter, attack3b56_emitters::AttackTask3B5EmitterBurstStarter);
XRT_GUEST_ROUTINE(sym::AttackTask3B5EmitterBurstWorker, attack3b56_emitters::AttackTask3B5EmitterBurstWorker);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B6EmitterBurstStarter, &BuildDescriptor::common_attack_tasks,
                        &attack3b56_emitters::AttackTask3B6EmitterBurstStarter, &StartScatterSpawnTask);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B6EmitterBurstWorker, &BuildDescriptor::common_attack_tasks,
                        &attack3b56_emitters::AttackTask3B6EmitterBurstWorker, &ScatterSpawnTask);

}  // namespace orvane::module
