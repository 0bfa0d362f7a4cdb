// Composite enemy G5B's side-unit fire: a step sends one of the two side
// units to a random spot beside its anchor, waits for it to arrive, fires a
// cycle of turning aimed shots from it and sends it on again, for a given
// number of cycles. The pair step fires doubled shots with an extra bullet
// on every second shot, the aimed step single shots.
#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/g5b_steps.h"
#include "generated/module/composites/part_layout_a.h"
#include "generated/module/effects/burst_records.h"
#include "generated/module/enemies/unit_c.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g5b_side_unit_fire {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

// The words both steps keep, up to the side.
struct RelocatingWords {
  be<int32_t> state;  // 0 place the unit, 1 hold and fire
  uint8_t unused_4[8];
  be<int32_t> wait, pause;                    // +12, +16: before a cycle's shots
  be<int32_t> step_countdown, step_interval;  // +20, +24
  be<int32_t> steps_left, steps;              // +28, +32: shots of a cycle
  uint8_t unused_36[12];
  be<int32_t> aim;  // +48
  uint8_t unused_52[4];
  be<int32_t> cycles_left;  // +56
  be<int32_t> aim_set;      // +60: the cycle's first shot has set the aim
  be<int32_t> pairs;        // +64: the pair step's n
  uint8_t unused_68[4];
  be<int32_t> side;  // +72: 0 the first side unit, else the second
};
XRT_CHECK_OFFSET(RelocatingWords, wait, 12);
XRT_CHECK_OFFSET(RelocatingWords, steps_left, 28);
XRT_CHECK_OFFSET(RelocatingWords, aim, 48);
XRT_CHECK_OFFSET(RelocatingWords, cycles_left, 56);
XRT_CHECK_OFFSET(RelocatingWords, side, 72);
XRT_CHECK_SIZE(RelocatingWords, 76);

struct PairShotBlock {
  RelocatingWords words;
  be<int32_t> extras;  // +76: extra bullets fired
  be<int32_t> fired;   // +80: shots fired, all cycles
  uint8_t unused_84[12];
  be<int32_t> kind;                 // +96
  be<int32_t> speed, speed_reload;  // +100, +104: the pair's, reloaded each cycle
  uint8_t unused_108[4];
  be<int32_t> extra_speed;  // +112: grows for the whole task
  uint8_t unused_116[4];
};
XRT_CHECK_OFFSET(PairShotBlock, extras, 76);
XRT_CHECK_OFFSET(PairShotBlock, kind, 96);
XRT_CHECK_OFFSET(PairShotBlock, extra_speed, 112);
XRT_CHECK_SIZE(PairShotBlock, 120);

struct AimedShotBlock {
  RelocatingWords words;
  uint8_t unused_76[12];
  be<int32_t> kind;   // +88
  be<int32_t> speed;  // +92
  uint8_t unused_96[12];
};
XRT_CHECK_OFFSET(AimedShotBlock, kind, 88);
XRT_CHECK_SIZE(AimedShotBlock, 108);

constexpr int32_t kExtraKind = 18;

// The unit's position: where its shots come from and aim from.
G2APoint UnitAt(const G5BSideUnit& s) { return {s.unit.mover_x.get(), s.unit.mover_y.get()}; }

void FirePair(GuestContext& c, gp<ObjectRecord> owner, const G5BSideUnit& s, PairShotBlock& b, int32_t aim) {
  const G2APoint at = UnitAt(s);
  const int32_t n = b.words.pairs.get(), kind = b.kind.get(), speed = b.speed.get();
  if (n >= 2) {
    FireG5B(c, owner, kind, at, AddWrap(speed, 8), aim, n / 2 + 1, 56, 0);
    FireG5B(c, owner, kind, at, SubWrap(speed, 8), aim, n / 2, 56, 0);
  } else {
    G2AFireChecked(c, owner, kind, at, AddWrap(speed, 8), aim, 0);
  }
  if (b.fired.get() % 2 != 0) {
    FireG5B(c, owner, kExtraKind, at, b.extra_speed.get(), aim, AddWrap(n, b.extras.get() & 1), 24, 0);
    b.extras = AddWrap(b.extras.get(), 1);
  }
  b.extra_speed = AddWrap(b.extra_speed.get(), 1);
  b.fired = AddWrap(b.fired.get(), 1);
  b.speed = AddWrap(speed, 1);
}

void FireAimed(GuestContext& c, gp<ObjectRecord> owner, const G5BSideUnit& s, AimedShotBlock& b, int32_t aim) {
  G2AFireChecked(c, owner, b.kind.get(), UnitAt(s), b.speed.get(), aim, 0);
}

// One frame of either step: `fire` shoots, `reload` starts a cycle's shots.
template <typename Block, typename Fire, typename Reload>
uint32_t RelocatingFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, Block& block, Fire&& fire,
                         Reload&& reload) {
  RelocatingWords& b = block.words;
  G2AWorkArea& w = *G2AWorkAreaOf(owner.address());
  const G5BSideUnit s = G5BSideUnitOf(w, b.side.get());
  if (b.state.get() == 0) {
    SendG5BSideUnit(c, s);
    b.state = 1;
    return 1;
  }
  // The unit's target drifts with the enemy's layer while the game runs.
  s.unit.mover_target_x = AddWrap(s.unit.mover_target_x.get(), PartLayoutDrift(c, w.burst_copy_word.get()));
  if (s.unit.travelling.get() != 0) return 1;
  if (b.steps_left.get() != 0) {
    if (!SubTaskStepDue(b, b.step_interval.get())) return 1;
    fire(block, s, G5BSideUnitAim(c, owner, UnitAt(s), b.aim, b.aim_set));
    if (CountStep(b)) return 1;
    b.state = 0;
    b.aim_set = 0;
    b.cycles_left = SubWrap(b.cycles_left.get(), 1);
    if (b.cycles_left.get() > 0) return 1;
    s.unit.relocating = 0;
    return run.End();
  }
  if (CountDown(b.wait)) {
    b.wait = b.pause.get();
    b.steps_left = b.steps.get();
    reload(block);
  }
  return 1;
}

void FillWords(const GuestContext& c, RelocatingWords& b, uint32_t parameters, int32_t pause, int32_t interval) {
  b.state = 0;
  b.wait = G5BParameter(parameters, 4);
  b.pause = pause;
  b.step_countdown = 0;
  b.step_interval = interval;
  b.steps_left = 0;
  b.steps = G5BParameter(parameters, 3);
  b.cycles_left = G5BParameter(parameters, 0);
  b.aim_set = 0;
  b.side = G5BParameter(parameters, 1);
  G5BRandomValue(c);  // a draw the starters make and drop
}

uint32_t StartRelocatingPairShotG5B(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                    uint32_t parameters) {
  return StartG5BStep<PairShotBlock>(c, object, manager, handle, sym::RelocatingPairShotG5BWorker,
                                     [&](PairShotBlock& b) {
                                       b.words.pairs = G5BParameter(parameters, 2);
                                       b.extras = 0;
                                       b.fired = 0;
                                       b.kind = 25;
                                       b.speed = -16;
                                       b.speed_reload = -16;
                                       b.extra_speed = -16;
                                       FillWords(c, b.words, parameters, 8, 4);
                                     });
}
uint32_t RelocatingPairShotG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return RunOwnG5BStep<PairShotBlock>(c, object, manager, handle, [&](const TaskRun& run, gp<PairShotBlock> block) {
    return RelocatingFrame(
        c, owner, run, *block,
        [&](PairShotBlock& b, const G5BSideUnit& s, int32_t aim) { FirePair(c, owner, s, b, aim); },
        [](PairShotBlock& b) { b.speed = b.speed_reload.get(); });
  });
}

uint32_t StartRelocatingAimedShotG5B(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                     uint32_t parameters) {
  return StartG5BStep<AimedShotBlock>(c, object, manager, handle, sym::RelocatingAimedShotG5BWorker,
                                      [&](AimedShotBlock& b) {
                                        b.kind = 25;
                                        b.speed = SubWrap(G5BParameter(parameters, 5), 24);
                                        FillWords(c, b.words, parameters, 16, 2);
                                      });
}
uint32_t RelocatingAimedShotG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return RunOwnG5BStep<AimedShotBlock>(c, object, manager, handle, [&](const TaskRun& run, gp<AimedShotBlock> block) {
    return RelocatingFrame(
        c, owner, run, *block,
        [&](AimedShotBlock& b, const G5BSideUnit& s, int32_t aim) { FireAimed(c, owner, s, b, aim); },
        [](AimedShotBlock&) {});
  });
}

// ---- the common build's pod steps ----------------------------------------------
// They never read the player-state byte and make the bullets themselves,
// held back only by the no-fire word.

// One burst from the unit: the pair (or one bullet for a pair size below
// 2) and on every second burst the extra fan, each bullet a request of the
// step's own with the owner's template.
void CommonPodBurst(GuestContext& c, gp<ObjectRecord> owner, const G5BSideUnit& s, PairShotBlock& b, int32_t aim) {
  constexpr int32_t kPairSpacing = 56, kExtraSpacing = 24;
  const G2APoint at = UnitAt(s);
  const int32_t n = b.words.pairs.get(), kind = b.kind.get(), speed = b.speed.get();
  const bool held = PoolNoFire(c);
  if (!held) {
    if (n < 2) {
      TakeOwnedPoolShot(c, owner.address(), PoolShot{kind, at.x, at.y, AddWrap(speed, 8), aim});
    } else {
      TakeOwnedPoolShot(c, owner.address(), PoolShot{kind, at.x, at.y, AddWrap(speed, 8), aim},
                        CarryWords(n / 2 + 1, kPairSpacing));
      TakeOwnedPoolShot(c, owner.address(), PoolShot{kind, at.x, at.y, SubWrap(speed, 8), aim},
                        CarryWords(n / 2, kPairSpacing));
    }
  }
  if (b.fired.get() % 2 != 0) {
    if (!held) {
      TakeOwnedPoolShot(c, owner.address(), PoolShot{kExtraKind, at.x, at.y, b.extra_speed.get(), aim},
                        CarryWords(AddWrap(n, b.extras.get() & 1), kExtraSpacing));
    }
    b.extras = AddWrap(b.extras.get(), 1);
  }
  b.extra_speed = AddWrap(b.extra_speed.get(), 1);
  b.fired = AddWrap(b.fired.get(), 1);
  b.speed = AddWrap(speed, 1);
}

// The layers whose step words the player area keeps; the unit's drift
// index picks one of them.
uint32_t ScrollLayerCount() { return (Build().layer_positions - Build().layer_step_words) / 4; }

// One frame of a pod step: a new spot (state 0), or the drift, the wait for
// the unit's arrival and the salvos (state 1); any other state does nothing.
// `fire` shoots a salvo, `reload` starts a cycle's shots.
template <typename Block, typename Fire, typename Reload>
uint32_t CommonPodFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, Block& block, Fire&& fire,
                        Reload&& reload) {
  RelocatingWords& b = block.words;
  G2AWorkArea& w = *G2AWorkAreaOf(owner.address());
  const G5BSideUnit s = G5BSideUnitOf(w, b.side.get());
  if (b.state.get() == 0) {
    SendG5BSideUnit(c, s);
    b.state = 1;
    return 1;
  }
  if (b.state.get() != 1) return 1;
  // The drift index comes from the enemy's work area: one outside the
  // player area's layer words moves nothing.
  const int32_t layer = w.burst_copy_word.get();
  if (layer >= 0 && static_cast<uint32_t>(layer) < ScrollLayerCount()) {
    s.unit.mover_target_x = AddWrap(s.unit.mover_target_x.get(), PartLayoutDrift(c, layer));
  }
  if (s.unit.travelling.get() != 0) return 1;
  if (b.steps_left.get() == 0) {
    if (CountDown(b.wait)) {
      b.wait = b.pause.get();
      b.steps_left = b.steps.get();
      reload(block);
    }
    return 1;
  }
  if (!SubTaskStepDue(b, b.step_interval.get())) return 1;
  fire(block, s, G5BSideUnitAim(c, owner, UnitAt(s), b.aim, b.aim_set));
  if (CountStep(b)) return 1;
  b.state = 0;
  b.aim_set = 0;
  b.cycles_left = SubWrap(b.cycles_left.get(), 1);
  if (b.cycles_left.get() > 0) return 1;
  s.unit.relocating = 0;
  return run.End();
}

// The pair step's pod frame.
uint32_t CommonPodPairFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, PairShotBlock& block) {
  return CommonPodFrame(
      c, owner, run, block,
      [&](PairShotBlock& b, const G5BSideUnit& s, int32_t aim) { CommonPodBurst(c, owner, s, b, aim); },
      [](PairShotBlock& b) { b.speed = b.speed_reload.get(); });
}

uint32_t CommonPodHopShotWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return RunOwnG5BStep<PairShotBlock>(c, object, manager, handle, [&](const TaskRun& run, gp<PairShotBlock> block) {
    return CommonPodPairFrame(c, owner, run, *block);
  });
}

// The aimed step's copy: the pod frame with one plain bullet a shot, kind
// +88 at speed +92 from the unit, taken from the pool with the owner's
// template; the values settled for it are those of the base library's step.
uint32_t CommonPodAimedShotWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return RunOwnG5BStep<AimedShotBlock>(c, object, manager, handle, [&](const TaskRun& run, gp<AimedShotBlock> block) {
    return CommonPodFrame(
        c, owner, run, *block,
        [&](AimedShotBlock& b, const G5BSideUnit& s, int32_t aim) {
          if (PoolNoFire(c)) return;
          const G2APoint at = UnitAt(s);
          TakeOwnedPoolShot(c, owner.address(), PoolShot{b.kind.get(), at.x, at.y, b.speed.get(), aim});
        },
        [](AimedShotBlock&) {});
  });
}

}  // namespace g5b_side_unit_fire
}  // namespace

XRT_GUEST_ROUTINE(sym::StartRelocatingPairShotG5B, g5b_side_unit_fire::StartRelocatingPairShotG5B);
ORVANE_ROUTINE_VERSIONS(sym::RelocatingPairShotG5BWorker, &BuildDescriptor::step_worker_copies,
                        &g5b_side_unit_fire::RelocatingPairShotG5BWorker, &g5b_side_unit_fire::CommonPodHopShotWorker);
XRT_GUEST_ROUTINE(sym::StartRelocatingAimedShotG5B, g5b_side_unit_fire::StartRelocatingAimedShotG5B);
ORVANE_ROUTINE_VERSIONS(sym::RelocatingAimedShotG5BWorker, &BuildDescriptor::step_worker_copies,
                        &g5b_side_unit_fire::RelocatingAimedShotG5BWorker,
                        &g5b_side_unit_fire::CommonPodAimedShotWorker);

}  // namespace orvane::module
