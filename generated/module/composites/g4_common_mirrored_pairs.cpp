// The group-4 composite enemy's mirrored-pair attacks A3, B3 and C3 as the
// common build carries them. Every second frame a pair of bullets leaves
// the body mirrored about straight down, opening a little per pair while
// their parameter ramps up; the phase closes with one bullet straight down.
// A closing phase then aims at the target, starts the body's move to its
// next place and ends the attack. In A3 the pairs leave from a point that
// circles the body on an ellipse.
#include <algorithm>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/g4_common_attacks.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/effects/burst_records.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g4_common_mirrored_pairs {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

struct OrbitPairBlock {
  be<int32_t> countdown, period;  // +0, +4
  be<int32_t> ticks_left;         // +8
  be<int32_t> ramp_countdown;     // +12
  be<int32_t> opening;            // +16: the pairs' half-angle, then the aim
  be<int32_t> parameter;          // +20
  be<int32_t> orbit_angle;        // +24
  be<int32_t> orbit_step;         // +28
  be<int32_t> word_18, word_20;   // +32, +36: the aimed shot's
  be<int32_t> phase;              // +40
};
XRT_CHECK_OFFSET(OrbitPairBlock, orbit_step, 28);
XRT_CHECK_OFFSET(OrbitPairBlock, phase, 40);
XRT_CHECK_SIZE(OrbitPairBlock, 44);

struct MirrorPairBlock {
  be<int32_t> countdown, period;  // +0, +4
  be<int32_t> ticks_left;         // +8
  be<int32_t> ramp_countdown;     // +12
  be<int32_t> opening;            // +16: the pairs' half-angle, then the aim
  be<int32_t> parameter;          // +20
  be<int32_t> word_18, word_20;   // +24, +28: the closing shots'
  be<int32_t> phase;              // +32
};
XRT_CHECK_OFFSET(MirrorPairBlock, word_18, 24);
XRT_CHECK_OFFSET(MirrorPairBlock, phase, 32);
XRT_CHECK_SIZE(MirrorPairBlock, 36);

constexpr int32_t kOrbitKind = 35, kOrbitAimKind = 138, kWindingKind = 61, kPlainKind = 37;
constexpr int32_t kStraightDown = 256;
constexpr int32_t kParameterCap = 45;

// The box the body moves to once an attack closes: centre (120, 270), 16
// pixels either side, 4 up and down; `speed` leads the block.
void StartMove(GuestContext& c, uint32_t manager, int32_t speed) {
  constexpr int32_t kBox[] = {0x780000, 0x10E0000, 0x100000, -0x100000, 0x40000, -0x40000};
  WithParameterBlock(
      c, kTaskParameterBytes,
      [&](gp<be<int32_t>> p) {
        p[0] = speed;
        for (uint32_t i = 0; i < 6; ++i) p[1 + i] = kBox[i];
      },
      [&](gp<be<int32_t>> p) {
        return c.Call<uint32_t>(sym::InitMainTaskRecord, manager, c.Address(sym::StartWanderInBox), p.address());
      });
}

// The pair's and the closing shots' words on a taken request.
auto Words(int32_t word_18, int32_t word_20, int32_t word_26, int32_t word_28) {
  return [=](gp<BulletRequest> r) {
    CarryWords(word_18, word_20)(r);
    r->speed_steps = static_cast<uint16_t>(word_26);
    r->speed_increment = static_cast<int16_t>(word_28);
  };
}

// The worker frame of a mirrored-pair attack: the block taken by its size
// (the one the task owns); without it the task ends.
template <typename Block, typename Step>
uint32_t RunPairs(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, Step&& step) {
  const gp<ObjectRecord> owner(object);
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  const gp<Block> block = run.Take<Block>();
  if (!block) return run.End();
  Block& b = *block;
  if (!CountDown(b.countdown)) return 1;
  b.countdown = b.period.get();
  step(owner, run, *Type1a10WorkOf(owner), b);
  return 1;
}

// Ends an attack: the body's attack flag off, then the task killed.
void EndAttack(const TaskRun& run, Type1a10Work& work) {
  work.Tail().grey_switch = 0;
  run.End();
}

// The ramp of the pairs' parameter: a step every `period + 1` ticks.
template <typename Block>
void RampParameter(Block& b, int32_t period) {
  if (!CountDown(b.ramp_countdown)) return;
  b.ramp_countdown = period;
  b.parameter = std::min(AddWrap(b.parameter.get(), 1), kParameterCap);
}

void OrbitPairTick(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, Type1a10Work& work, OrbitPairBlock& b) {
  const Type1a10Point& centre = work.Tail().anchors.head;
  if (b.phase.get() == 0) {
    const uint32_t a = static_cast<uint32_t>(b.orbit_angle.get()) & kAngleMask;
    b.orbit_angle =
        static_cast<int32_t>(static_cast<uint32_t>(AddWrap(b.orbit_angle.get(), b.orbit_step.get())) & kAngleMask);
    // The emitter runs on an ellipse twice as tall as it is wide.
    const int32_t x = AddWrap(centre.x.get(), static_cast<int32_t>(static_cast<uint32_t>(Sine(c, a)) << 8) >> 1);
    const int32_t y = AddWrap(centre.y.get(), static_cast<int32_t>(static_cast<uint32_t>(Sine(c, a + 128)) << 8));
    const int32_t parameter = b.parameter.get();
    if (b.ticks_left.get() == 0) {
      G4PoolShot(c, owner, {kOrbitKind, x, y, parameter, kStraightDown});
    } else {
      const int32_t d = b.opening.get();
      G4PoolShot(c, owner, {kOrbitKind, x, y, parameter, d}, CarryWords(16, 32));
      G4PoolShot(c, owner, {kOrbitKind, x, y, parameter, SubWrap(0, d)}, CarryWords(16, 32));
    }
    RampParameter(b, 13);
    b.ticks_left = SubWrap(b.ticks_left.get(), 1);
    b.opening = AddWrap(b.opening.get(), 5);
    if (b.ticks_left.get() < 0) {
      b.period = 16;
      b.ticks_left = 0;
      b.countdown = 40;
      b.parameter = 10;
      b.word_18 = 56;
      b.word_20 = 9;
      b.phase = 1;
    }
    return;
  }
  if (b.ticks_left.get() == 0) b.opening = static_cast<int32_t>(SubTaskAim(c, owner, centre.x, centre.y));
  G4PoolShot(c, owner, {kOrbitAimKind, centre.x.get(), centre.y.get(), b.parameter.get(), b.opening.get()},
             CarryWords(b.word_18.get(), b.word_20.get()));
  b.ticks_left = SubWrap(b.ticks_left.get(), 1);
  if (b.ticks_left.get() >= 0) return;
  StartMove(c, run.manager(), 8);
  EndAttack(run, work);
}

// B3's ten closing bullets along the aim, each slower and shorter-lived,
// the module's shot level taken off their parameter; the firing routine
// holds them back itself while fire is held.
void ClosingLineB(GuestContext& c, gp<ObjectRecord> owner, const Type1a10Point& centre, const MirrorPairBlock& b) {
  const int32_t level = static_cast<int32_t>(Word(c, sym::EmitterShotSpeed).get());
  for (int32_t i = 0; i < 10; ++i) {
    c.Call(sym::FireEnemyBulletVariant7, owner.address(), kWindingKind, centre.x.get(), centre.y.get(),
           SubWrap(SubWrap(27, level), 3 * i), b.opening.get(), b.word_18.get(), b.word_20.get(), 11 - i, 100 - 10 * i,
           2);
  }
}

void MirrorPairTickB(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, Type1a10Work& work,
                     MirrorPairBlock& b) {
  const Type1a10Point& centre = work.Tail().anchors.head;
  const int32_t x = centre.x.get(), y = centre.y.get();
  if (b.phase.get() == 0) {
    if (b.ticks_left.get() == 0) {
      G4PoolShot(c, owner, {kWindingKind, x, y, b.parameter.get(), kStraightDown});
    } else {
      const int32_t d = b.opening.get();
      G4PoolShot(c, owner, {kWindingKind, x, y, b.parameter.get(), d}, Words(4, 128, 2, -4));
      G4PoolShot(c, owner, {kWindingKind, x, y, b.parameter.get(), SubWrap(0, d)}, Words(4, 128, 2, -4));
    }
    RampParameter(b, 13);
    b.ticks_left = SubWrap(b.ticks_left.get(), 1);
    b.opening = AddWrap(b.opening.get(), 9);
    if (b.ticks_left.get() < 0) {
      b.ticks_left = 1;
      b.parameter = 10;
      b.countdown = 40;
      b.period = 16;
      b.word_18 = 39;
      b.word_20 = 10;
      b.phase = 1;
    }
    return;
  }
  if (b.ticks_left.get() == 1) b.opening = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
  if (b.ticks_left.get() != 0) {
    G4PoolShot(c, owner, {kWindingKind, x, y, b.parameter.get(), b.opening.get()},
               Words(b.word_18.get(), b.word_20.get(), 5, -4));
  } else {
    ClosingLineB(c, owner, centre, b);
  }
  b.ticks_left = SubWrap(b.ticks_left.get(), 1);
  if (b.ticks_left.get() < 0) {
    EndAttack(run, work);
    return;
  }
  b.word_18 = 43;
  b.word_20 = 6;
  b.opening = AddWrap(b.opening.get(), 5);
  b.parameter = AddWrap(b.parameter.get(), 30);
  StartMove(c, run.manager(), 8);
}

void MirrorPairTickC(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, Type1a10Work& work,
                     MirrorPairBlock& b) {
  const Type1a10Point& centre = work.Tail().anchors.head;
  const int32_t x = centre.x.get(), y = centre.y.get();
  const int32_t parameter = SubWrap(b.parameter.get(), 16);
  if (b.phase.get() == 0) {
    if (b.ticks_left.get() == 0) {
      G4PoolShot(c, owner, {kPlainKind, x, y, parameter, kStraightDown});
    } else {
      const int32_t d = b.opening.get();
      G4PoolShot(c, owner, {kPlainKind, x, y, parameter, d});
      G4PoolShot(c, owner, {kPlainKind, x, y, parameter, SubWrap(0, d)});
    }
    RampParameter(b, 2);
    b.ticks_left = SubWrap(b.ticks_left.get(), 1);
    b.opening = AddWrap(b.opening.get(), 9);
    if (b.ticks_left.get() < 0) {
      b.period = 16;
      b.ticks_left = 1;
      b.countdown = 40;
      b.parameter = 10;
      b.word_18 = 31;
      b.word_20 = 16;
      b.phase = 1;
    }
    return;
  }
  if (b.ticks_left.get() == 1) b.opening = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
  G4PoolShot(c, owner, {kPlainKind, x, y, parameter, b.opening.get()}, CarryWords(b.word_18.get(), b.word_20.get()));
  b.ticks_left = SubWrap(b.ticks_left.get(), 1);
  if (b.ticks_left.get() < 0) {
    EndAttack(run, work);
    return;
  }
  b.word_18 = 35;
  b.word_20 = 8;
  b.parameter = AddWrap(b.parameter.get(), 30);
  b.opening = AddWrap(b.opening.get(), 8);
  StartMove(c, run.manager(), 16);
}

}  // namespace g4_common_mirrored_pairs
}  // namespace

uint32_t CommonOrbitPairAttackA(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  using namespace g4_common_mirrored_pairs;
  return RunPairs<OrbitPairBlock>(c, object, manager, handle,
                                  [&](gp<ObjectRecord> owner, const TaskRun& run, Type1a10Work& w, OrbitPairBlock& b) {
                                    OrbitPairTick(c, owner, run, w, b);
                                  });
}

uint32_t CommonMirrorPairAttackB(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  using namespace g4_common_mirrored_pairs;
  return RunPairs<MirrorPairBlock>(
      c, object, manager, handle, [&](gp<ObjectRecord> owner, const TaskRun& run, Type1a10Work& w, MirrorPairBlock& b) {
        MirrorPairTickB(c, owner, run, w, b);
      });
}

uint32_t CommonMirrorPairAttackC(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  using namespace g4_common_mirrored_pairs;
  return RunPairs<MirrorPairBlock>(
      c, object, manager, handle, [&](gp<ObjectRecord> owner, const TaskRun& run, Type1a10Work& w, MirrorPairBlock& b) {
        MirrorPairTickC(c, owner, run, w, b);
      });
}

}  // namespace orvane::module
