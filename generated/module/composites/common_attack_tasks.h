#pragma once
// The common build's attack tasks of the composite enemies of unit groups
// 2, 3 and 5: task pairs on the 30-record pool of the owner's task manager.
// Their starters always write the values the base build uses while the
// player-state byte is set, and their workers place their bullets in the
// pool themselves, after the no-fire test alone.
//
// Every library but the base one carries them (the base library has its
// own starters and workers under other names; six of these starters take
// the places of base-build starters, whose version rows register them).

#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/enemies/three_block_core.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/tasks/large_composite.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

inline const CommonAttackTaskWords& CommonAttackWords() { return Build().common_attack_task_words; }

// One step of the shared generator, inline: the upper half of the new seed.
inline uint32_t SharedRandomHalf(const GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

// A word lowered by one; true when it went below 0 (the countdown ran out).
inline bool CommonCountDown(be<int32_t>& word) {
  word = SubWrap(word.get(), 1);
  return word.get() < 0;
}

// After a volley: the volleys left lowered by one, held at 0 once spent;
// true when that was the burst's last.
inline bool LastVolleyFired(be<int32_t>& volleys_left) {
  volleys_left = SubWrap(volleys_left.get(), 1);
  if (volleys_left.get() > 0) return false;
  volleys_left = 0;
  return true;
}

// The wait between bursts: true while waiting (the frame is spent); when the
// wait runs out the burst starts and `begin` runs. `Counters` holds the
// volleys left, the wait, its pause and the burst length.
template <typename Counters, typename Begin>
bool BurstWaits(Counters& n, Begin&& begin) {
  if (n.volleys_left.get() != 0) return false;
  if (CommonCountDown(n.wait)) {
    n.wait = n.pause.get();
    n.volleys_left = n.burst_length.get();
    begin();
  }
  return true;
}

// A worker's frame on the block its starter filled. A task that holds no
// block (its starter could not get one) ends.
template <typename Block, typename Step>
uint32_t RunCommonWorker(const TaskRun& run, Step&& step) {
  const gp<Block> block = run.Resume<Block>();
  if (!block) return run.End();
  return step(block);
}

// The unit-group-2 owner's attack origin (+14664, +14668 of its work area).
struct CommonOrigin {
  int32_t x, y;
};
inline CommonOrigin Group2Origin(gp<ObjectRecord> owner) {
  const be<int32_t>* origin = G2CWorkAreaOf(owner.address())->attack_origin();
  return {origin[0].get(), origin[1].get()};
}

// A bullet taken from the pool with the owner's plain template: state 2 and
// the words +18 and +20 when an entry came; the template copy follows
// either way. Nothing unless `fires`.
inline void CarriedPoolShot(GuestContext& c, gp<ObjectRecord> owner, bool fires, const PoolShot& shot,
                            int32_t word_18, int32_t word_20) {
  if (!fires) return;
  TakeOwnedPoolShot(c, owner.address(), shot, CarryWords(word_18, word_20));
}

// The starters of the scatter drops and the object fans. The common build
// runs them also in the places of the base build's starters of the attacks
// they stand in for, the 3B6 emitter burst's and the 3B7 launcher's, whose
// set byte's words they write; the scatter drops' starter installs them at
// the 3B6 emitter burst's worker.
uint32_t StartScatterSpawnTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                               gp<be<int32_t>> params);
uint32_t StartObjectFanTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>> params);
// The unit burst's starter, in the place of the 3C twin fan's starter.
uint32_t StartUnitBurstTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>> params);
// The ring burst, the common build's version of the G2C ring burst's worker
// (the same block, the set byte's speeds).
uint32_t RingBurstTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                       gp<be<int32_t>> params);
// The part ring burst, the common build's version of the 3C ring pair's
// worker (the same block: the two parts' latch words).
uint32_t PartRingBurstTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>> params);
// The aimed shot, the common build's version of the G2C pause shot's worker
// (the same block; one bullet placed from the pool with the library's +18
// and +20).
uint32_t AimedShotTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                       gp<be<int32_t>> params);
// The rotating launcher, the common build's version of the sweeping
// turret's first worker (the same block, with the pair series of its own
// starter, boss_turrets.cpp).
uint32_t RotatingLauncherTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>> params);
// The swing stream, the common build's version of the emitter's sweeping
// volley worker (the block of the shared sweeping volley starter).
uint32_t SwingStreamShotTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>> params);
// The rotating emitter, the common build's version of the sweeping
// turret's second worker (the block of the shared starter B).
uint32_t RotatingEmitterTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>> params);
// The cone launcher, the common build's version of the tracking turret's
// first worker (the same block, with the pair timer of its own starter,
// boss_turrets.cpp).
uint32_t ConeLauncherTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                          gp<be<int32_t>> params);
// The lagging aimed burst and its starter, the common build's versions of
// the first speed-ramp burst's worker and starter (a block of its own).
uint32_t LaggingAimBurstStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                gp<be<int32_t>> params);
uint32_t LaggingAimBurstTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>> params);
// The scatter drops, the common build's version of the 3B6 emitter burst's
// worker (the same block; the base build's thinner drops while the
// player-state byte is clear are not there).
uint32_t ScatterSpawnTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                          gp<be<int32_t>> params);
// The object fans, the common build's version of the 3B7 launcher's worker
// (the same block; the base build fans each row narrower, and thinner while
// the player-state byte is clear).
uint32_t ObjectFanTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                       gp<be<int32_t>> params);

// The common build's versions of the base build's attack-step workers,
// which its starters install at the base workers' symbols: the sweeping
// volleys, the swinging twin fans and the aimed bursts of G2C (the arc
// volley's, the arc stream's, the twin turret fans', the aimed pair
// stream's and the aimed stream's workers), the twin gun track, the part
// spiral and the part gun of composite 3B (the 3B1 stream's, the 3B2 fan's
// and the 3B3 aimed workers), and the spinning fans and aimed bursts of the
// twin-muzzle unit (the 3C volley step and the 3A sway, twin fan and staged
// fan workers).
uint32_t SweepVolleyTaskA(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                          gp<be<int32_t>> params);
uint32_t SweepVolleyTaskB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                          gp<be<int32_t>> params);
uint32_t RotatingFanTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                         gp<be<int32_t>> params);
uint32_t AimedBurstTaskA(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                         gp<be<int32_t>> params);
uint32_t AimedBurstTaskB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                         gp<be<int32_t>> params);
uint32_t TwinGunTrackTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                          gp<be<int32_t>> params);
uint32_t PartSpiralTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                        gp<be<int32_t>> params);
uint32_t PartGunTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                     gp<be<int32_t>> params);
uint32_t SpinFanTaskWide(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                         gp<be<int32_t>> params);
uint32_t SpinFanTaskNarrow(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>> params);
uint32_t TwinAimedBurstTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>> params);
uint32_t SweepingBurstTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>> params);

}  // namespace orvane::module

// Registers `body` at `symbol` in the libraries that carry the common
// attack tasks, and nothing in the others.
#define ORVANE_COMMON_ATTACK_TASK(symbol, body)                                                   \
  ORVANE_ROUTINE_VERSIONS(symbol, &::orvane::module::BuildDescriptor::common_attack_tasks, \
                          ::orvane::module::kNotBuilt, &body)
