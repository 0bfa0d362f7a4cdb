// The four-phase attack cycle of the composite enemy that rests between its
// attacks: phases A, B, C, D, A, ... each a starter and a worker on the
// owner's 5-pool. A starter takes its phase's task memory, fills it, sends
// the body toward the phase's point and switches to the worker; the worker
// opens the body, fires its shot tasks, closes the body and starts the next
// phase's starter as a new task before it ends itself.
//
// Timers: a non-zero timer counts down (never below 0) and spends the frame;
// a state acts only on a frame that begins at 0, so a timer set to N acts
// again N + 1 frames later. The shot countdowns act once they go below 0.
//
// A routine that finds the task memory full writes nothing and ends its
// task; a worker is only installed with its block. The hand-over to the next phase ends this one even when the pool
// had no room for the next starter.
//
// The third character's libraries have no such cycle: they register none
// of these routines.
#include <algorithm>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/part_layout_b.h"
#include "generated/module/enemies/type_1a3.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/tasks/phase_task.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace attack_phase_cycle {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

struct PhaseABlock {
  be<int32_t> repositioning;  // 1 once the body wanders between shots
  be<int32_t> reposition_wait;
  be<int32_t> side;  // +1 or -1: the side of the next wander point
  be<int32_t> state;
  be<int32_t> timer;
  be<uint32_t> sequence;  // the open or close sequence
  be<uint32_t> shot;      // the last shot task
  be<uint32_t> stream;
  be<int32_t> shot_countdown;
  be<int32_t> shot_spacing;
  uint8_t unused_40[8];
  be<int32_t> shots_left;
};
XRT_CHECK_OFFSET(PhaseABlock, state, 12);
XRT_CHECK_OFFSET(PhaseABlock, stream, 28);
XRT_CHECK_OFFSET(PhaseABlock, shots_left, 48);
XRT_CHECK_SIZE(PhaseABlock, 52);

struct PhaseBBlock {
  be<int32_t> holds_position;  // stays 0: the body always wanders
  uint8_t unused_4[16];
  be<int32_t> state;
  be<int32_t> timer;
  be<uint32_t> sequence;
  uint8_t unused_32[8];
  be<uint32_t> side_shot;  // the first side shot of the last volley
  be<uint32_t> finale;
  be<int32_t> volley_countdown;
  be<int32_t> volley_spacing;
  be<uint32_t> side_counter;  // its low bit picks the first side
  be<int32_t> shot_count;
  be<int32_t> volleys_left;
};
XRT_CHECK_OFFSET(PhaseBBlock, state, 20);
XRT_CHECK_OFFSET(PhaseBBlock, side_shot, 40);
XRT_CHECK_OFFSET(PhaseBBlock, volleys_left, 64);
XRT_CHECK_SIZE(PhaseBBlock, 68);

struct PhaseCBlock {
  be<int32_t> state;
  be<int32_t> timer;
  be<uint32_t> sequence;
  be<uint32_t> shot;
  be<int32_t> pause_countdown;
  be<int32_t> pause;
  be<int32_t> shot_countdown;
  be<int32_t> shot_spacing;
  be<int32_t> shots_left;
  be<int32_t> burst_size;
  uint8_t unused_40[8];
  be<int32_t> bursts_left;
  be<uint32_t> direction;
};
XRT_CHECK_OFFSET(PhaseCBlock, burst_size, 36);
XRT_CHECK_OFFSET(PhaseCBlock, bursts_left, 48);
XRT_CHECK_SIZE(PhaseCBlock, 56);

struct PhaseDBlock {
  be<int32_t> state;
  be<int32_t> timer;
  be<uint32_t> sequence;
  be<uint32_t> stream_a;
  be<uint32_t> stream_b;
  be<uint32_t> shot;
  be<int32_t> shot_countdown;
  be<int32_t> shot_spacing;
  be<int32_t> shots_left;
  be<uint32_t> shot_word;  // 2, 3, 4 for the three shots
};
XRT_CHECK_OFFSET(PhaseDBlock, shot, 20);
XRT_CHECK_SIZE(PhaseDBlock, 40);

constexpr int32_t kCentreX = 0x780000;
constexpr int32_t kPhaseAY = 0x1040000, kPhaseBDY = 0xFA0000, kPhaseCY = 0x1180000;
constexpr int32_t kMoveSpeed = 4;
constexpr int32_t kBodySpeed = 6;
constexpr int32_t kMuzzleAbove = 0x100000;
constexpr uint32_t kOpeningObject = 246;
constexpr uint32_t kSeedSideBit = 1u << 16;
constexpr int32_t kGridStep = 0x80000;  // 8.0

// The phase's task and the owner's words it works on.
struct Phase : PhaseTask {
  Phase(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle)
      : PhaseTask{c, gp<ObjectRecord>(owner), gp<TaskManager>(manager), handle} {}

  gp<PartLayoutAreaB> body() const { return PartLayoutAreaBOf(owner); }
  gp<Type1a3Work> work() const { return Type1a3WorkOf(owner.address()); }

  bool Rests() const { return MoverIdle(sym::MainTaskHoverAtPoint); }
  // Sends the body to (x, y) unless a move is already under way.
  void MoveIfIdle(int32_t speed, int32_t x, int32_t y) const {
    if (manager->main.initial.get() == c.Address(sym::StartMainTaskMoveToB)) return;
    MoveOwner(sym::StartMainTaskMoveToB, static_cast<uint32_t>(speed), x, y);
  }
  void SetBodyCourse() const {
    body()->heading = 0;
    body()->speed = kBodySpeed;
  }
  uint32_t Random(uint32_t n) const { return c.Call<uint32_t>(sym::RandomInt, n); }
  bool Running30(uint32_t task) const { return c.Call<uint32_t>(sym::FindTaskIndex30, manager, task) == 1; }
  void Signal30(uint32_t task) const { c.Call<uint32_t>(sym::IsTaskRunning30, manager, task); }
  uint32_t Start20(CodeSymbol routine) const { return Start(sym::StartTask20, routine); }
  uint32_t Start30(CodeSymbol routine, std::initializer_list<uint32_t> words = {}) const {
    return StartWithWords(sym::StartTask30, routine, words);
  }
  void Sound() const { c.Call(sym::PushSoundCommand, 6u, 215u, 125u, 254u); }
};

// The starters' and workers' common frame; every routine returns 1.
template <typename Block, typename Fill>
uint32_t StartPhase(Phase& p, CodeSymbol worker, Fill&& fill) {
  const gp<Block> block = p.TakeMemory<Block>();
  if (!block) return p.EndWithoutMemory();
  fill(*block);
  p.SwitchTo(worker);
  return 1;
}
template <typename Block, typename Step>
uint32_t RunPhase(Phase& p, Step&& step) {
  const gp<Block> block = p.Memory5<Block>();
  if (!block) {
    p.EndWithoutMemory();
    return 1;
  }
  step(*block);
  return 1;
}

// ------------------------------------------------------------------ phase A

uint32_t StartAttackPhaseA(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  Phase p(c, owner, manager, handle);
  return StartPhase<PhaseABlock>(p, sym::AttackPhaseA, [&](PhaseABlock& b) {
    p.work()->Late().attack_a_closing = 0;
    b.state = 0;
    b.timer = 0;
    b.repositioning = 0;
    b.reposition_wait = 0;
    b.side = 1;
    if (AdvanceRandomSeed(c) & kSeedSideBit) b.side = -1;
    p.SetBodyCourse();
    p.MoveIfIdle(kMoveSpeed, kCentreX, kPhaseAY);
    b.shot = 0;
    b.shots_left = 6;
    b.shot_countdown = 64;
    b.shot_spacing = 128;
  });
}

// Between shots the body wanders to a point on alternate sides of the
// centre, after a random wait at each.
void WanderPhaseA(const Phase& p, PhaseABlock& b) {
  if (b.repositioning.get() != 1 || !p.Rests()) return;
  if (b.reposition_wait.get() != 0) {
    b.reposition_wait = std::max(b.reposition_wait.get() - 1, 0);
    return;
  }
  const int32_t speed = static_cast<int32_t>(p.Random(1)) + 2;
  const int32_t u = static_cast<int32_t>(p.Random(6));
  const int32_t v = static_cast<int32_t>(p.Random(4));
  const int32_t sign = b.side.get();
  const int32_t column = AddWrap(15, MulWrap(sign, u + 3));
  p.MoveIfIdle(speed, MulWrap(column, kGridStep), MulWrap(v + 28, kGridStep));
  b.reposition_wait = static_cast<int32_t>(p.Random(16));
  b.side = SubWrap(0, sign);
}

uint32_t AttackPhaseA(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  Phase p(c, owner, manager, handle);
  return RunPhase<PhaseABlock>(p, [&](PhaseABlock& b) {
    WanderPhaseA(p, b);
    switch (b.state.get()) {
      case 0:
        if (!p.Rests() || CountingDown(b.timer)) return;
        p.SpawnObject(kOpeningObject, p.body()->x.get(), SubWrap(p.body()->y.get(), kMuzzleAbove), 0, 0);
        p.Sound();
        b.timer = 64;
        b.state = 10;
        return;
      case 10:
        if (CountingDown(b.timer)) {
          if (b.timer.get() == 0) b.repositioning = 1;
          return;
        }
        b.sequence = p.Start20(sym::StartOpenSequence);
        b.timer = 64;
        b.state = 20;
        return;
      case 20:
        if (CountingDown(b.timer)) return;
        b.stream = p.Start30(sym::StartPhaseAStream);
        b.timer = 128;
        b.state = 30;
        return;
      case 30: {
        if (CountingDown(b.timer) || p.Running30(b.shot.get())) return;
        b.shot_countdown = SubWrap(b.shot_countdown.get(), 1);
        if (b.shot_countdown.get() >= 0) return;
        // Each shot comes 16 frames sooner than the last, down to 72.
        const int32_t spacing = b.shot_spacing.get();
        b.shot_spacing = std::max(SubWrap(spacing, 16), 72);
        b.shot_countdown = spacing;
        b.shot = p.Start30(sym::StartPhaseAShot);
        const int32_t left = b.shots_left.get();
        b.shots_left = SubWrap(left, 1);
        if (left <= 1) {
          b.timer = 64;
          b.state = 40;
        }
        return;
      }
      case 40:
        if (CountingDown(b.timer)) return;
        p.work()->Late().attack_a_closing = 1;
        p.Signal30(b.stream.get());
        b.sequence = p.Start20(sym::StartCloseSequence);
        b.timer = 64;
        b.state = 50;
        return;
      case 50:
        if (CountingDown(b.timer)) return;
        p.work()->Late().attack_a_closing = 0;
        p.Start(sym::StartTask5, sym::StartAttackPhaseB);
        p.work()->Late().attack_a_passes = AddWrap(p.work()->Late().attack_a_passes.get(), 1);
        c.Call<uint32_t>(sym::KillTask5, p.manager, handle);
        return;
      default:
        return;
    }
  });
}

// ------------------------------------------------------------------ phase B

uint32_t StartAttackPhaseB(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  Phase p(c, owner, manager, handle);
  return StartPhase<PhaseBBlock>(p, sym::AttackPhaseB, [&](PhaseBBlock& b) {
    b.state = 0;
    b.timer = 96;
    p.SetBodyCourse();
    p.MoveIfIdle(kMoveSpeed, kCentreX, kPhaseBDY);
    b.volley_countdown = 0;
    b.side_shot = 0;
    b.shot_count = 6;
    b.volleys_left = 6;
    b.volley_spacing = 128;
    b.holds_position = 0;
    b.side_counter = (AdvanceRandomSeed(c) & kSeedSideBit) ? 1 : 0;
  });
}

uint32_t AttackPhaseB(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  Phase p(c, owner, manager, handle);
  return RunPhase<PhaseBBlock>(p, [&](PhaseBBlock& b) {
    if (b.holds_position.get() == 0 && p.Rests()) {
      const int32_t h = static_cast<int32_t>(p.Random(12));
      const int32_t u = static_cast<int32_t>(p.Random(2));
      p.MoveIfIdle(3, MulWrap(h + 9, kGridStep), AddWrap(MulWrap(u, kGridStep), 0xF20000));
    }
    switch (b.state.get()) {
      case 0:
        if (CountingDown(b.timer)) return;
        b.sequence = p.Start20(sym::StartOpenSequence);
        b.timer = 64;
        b.state = 10;
        return;
      case 10: {
        if (CountingDown(b.timer)) return;
        b.volley_countdown = SubWrap(b.volley_countdown.get(), 1);
        if (b.volley_countdown.get() >= 0) return;
        const int32_t spacing = b.volley_spacing.get();
        b.volley_spacing = std::max(SubWrap(spacing, 16), 80);
        b.volley_countdown = spacing;
        const uint32_t f = b.side_counter.get();
        const uint32_t count = static_cast<uint32_t>(b.shot_count.get());
        b.side_shot = p.Start30(sym::StartPhaseBSideShot, {f & 1, count});
        p.Start30(sym::StartPhaseBSideShot, {1 - (f & 1), count});
        b.side_counter = f + 2;
        b.shot_count = std::min(AddWrap(b.shot_count.get(), 2), 11);
        b.volleys_left = SubWrap(b.volleys_left.get(), 1);
        if (b.volleys_left.get() <= 0) {
          b.timer = 224;
          b.state = 20;
        }
        return;
      }
      case 20:
        if (CountingDown(b.timer)) return;
        b.finale = p.Start30(sym::StartPhaseBFinale, {p.Random(1)});
        b.timer = 64;
        b.state = 30;
        return;
      case 30:
        if (p.Running30(b.finale.get()) || CountingDown(b.timer)) return;
        p.EndPhase(sym::StartAttackPhaseC);
        return;
      default:
        return;
    }
  });
}

// ------------------------------------------------------------------ phase C

uint32_t StartAttackPhaseC(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  Phase p(c, owner, manager, handle);
  return StartPhase<PhaseCBlock>(p, sym::AttackPhaseC, [&](PhaseCBlock& b) {
    b.state = 0;
    b.timer = 0;
    // This phase restarts the move even while one is under way.
    p.MoveOwner(sym::StartMainTaskMoveToB, kMoveSpeed, kCentreX, kPhaseCY);
    b.shot = 0;
    b.pause_countdown = 0;
    b.pause = 128;
    b.shot_countdown = 0;
    b.shot_spacing = 64;
    b.shots_left = 0;
    b.burst_size = 4;
    b.bursts_left = 2;
  });
}

// A burst's shots follow the target player by at most 8 angle units each.
void BurstStepPhaseC(const Phase& p, PhaseCBlock& b) {
  if (b.shots_left.get() == 0) {
    b.pause_countdown = SubWrap(b.pause_countdown.get(), 1);
    if (b.pause_countdown.get() >= 0) return;
    b.pause_countdown = b.pause.get();
    b.shots_left = b.burst_size.get();
    return;
  }
  b.shot_countdown = SubWrap(b.shot_countdown.get(), 1);
  if (b.shot_countdown.get() >= 0) return;
  b.shot_countdown = b.shot_spacing.get();
  const uint32_t aim = p.c.Call<uint32_t>(sym::StartObjectMotion, p.owner, p.body()->x.get(),
                                          SubWrap(p.body()->y.get(), kMuzzleAbove));
  if (b.burst_size.get() == b.shots_left.get()) b.direction = aim;
  b.direction = p.c.Call<uint32_t>(sym::TurnAngleToward, aim, b.direction.get(), 8u);
  b.shot = p.Start30(sym::StartPhaseCAimedShot, {b.direction.get()});
  const int32_t left = b.shots_left.get();
  b.shots_left = SubWrap(left, 1);
  if (left > 1) return;
  // The next burst is longer and faster.
  b.shot_spacing = SubWrap(b.shot_spacing.get(), 12);
  b.burst_size = AddWrap(b.burst_size.get(), 4);
  b.bursts_left = SubWrap(b.bursts_left.get(), 1);
  if (b.bursts_left.get() < 1) {
    b.state = 20;
    b.timer = 96;
  }
}

uint32_t AttackPhaseC(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  Phase p(c, owner, manager, handle);
  return RunPhase<PhaseCBlock>(p, [&](PhaseCBlock& b) {
    switch (b.state.get()) {
      case 0:
        if (!p.Rests() || CountingDown(b.timer)) return;
        b.sequence = p.Start20(sym::StartOpenSequence);
        b.timer = 64;
        b.state = 10;
        p.Sound();
        return;
      case 10:
        if (CountingDown(b.timer)) return;
        BurstStepPhaseC(p, b);
        return;
      case 20:
        if (CountingDown(b.timer)) return;
        b.sequence = p.Start20(sym::StartCloseSequence);
        b.timer = 128;
        b.state = 30;
        return;
      case 30:
        if (CountingDown(b.timer)) return;
        p.EndPhase(sym::StartAttackPhaseD);
        return;
      default:
        return;
    }
  });
}

// ------------------------------------------------------------------ phase D

uint32_t StartAttackPhaseD(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  Phase p(c, owner, manager, handle);
  return StartPhase<PhaseDBlock>(p, sym::AttackPhaseD, [&](PhaseDBlock& b) {
    b.state = 0;
    b.timer = 0;
    p.SetBodyCourse();
    p.MoveIfIdle(kMoveSpeed, kCentreX, kPhaseBDY);
    b.shot_countdown = 0;
    b.shot = 0;
    b.shot_spacing = 128;
    b.shots_left = 3;
    b.shot_word = 2;
  });
}

uint32_t AttackPhaseD(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  Phase p(c, owner, manager, handle);
  return RunPhase<PhaseDBlock>(p, [&](PhaseDBlock& b) {
    switch (b.state.get()) {
      case 0:
        if (!p.Rests() || CountingDown(b.timer)) return;
        b.sequence = p.Start20(sym::StartOpenSequence);
        b.timer = 64;
        b.state = 10;
        return;
      case 10:
        if (CountingDown(b.timer)) return;
        b.stream_a = p.Start30(sym::StartPhaseDStreamA);
        b.timer = 64;
        b.state = 20;
        return;
      case 20:
        if (CountingDown(b.timer)) return;
        b.stream_b = p.Start30(sym::StartPhaseDStreamB);
        b.timer = 192;
        b.state = 30;
        return;
      case 30: {
        if (CountingDown(b.timer) || p.Running30(b.shot.get())) return;
        b.shot_countdown = SubWrap(b.shot_countdown.get(), 1);
        if (b.shot_countdown.get() >= 0) return;
        b.shot_countdown = b.shot_spacing.get();
        b.shot = p.Start30(sym::StartPhaseDShot, {b.shot_word.get()});
        b.shot_word = b.shot_word.get() + 1;
        const int32_t left = b.shots_left.get();
        b.shots_left = SubWrap(left, 1);
        if (left <= 1) b.state = 40;
        return;
      }
      case 40:
        if (p.Running30(b.shot.get()) || CountingDown(b.timer)) return;
        p.Signal30(b.stream_a.get());
        p.Signal30(b.stream_b.get());
        b.sequence = p.Start20(sym::StartCloseSequence);
        b.timer = 192;
        b.state = 50;
        return;
      case 50:
        if (CountingDown(b.timer)) return;
        p.EndPhase(sym::StartAttackPhaseA);
        return;
      default:
        return;
    }
  });
}

}  // namespace attack_phase_cycle
}  // namespace

using namespace attack_phase_cycle;

ORVANE_ROUTINE_VERSIONS(sym::StartAttackPhaseA, &BuildDescriptor::no_attack_phase_cycle, &StartAttackPhaseA, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::AttackPhaseA, &BuildDescriptor::no_attack_phase_cycle, &AttackPhaseA, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::StartAttackPhaseB, &BuildDescriptor::no_attack_phase_cycle, &StartAttackPhaseB, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::AttackPhaseB, &BuildDescriptor::no_attack_phase_cycle, &AttackPhaseB, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::StartAttackPhaseC, &BuildDescriptor::no_attack_phase_cycle, &StartAttackPhaseC, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::AttackPhaseC, &BuildDescriptor::no_attack_phase_cycle, &AttackPhaseC, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::StartAttackPhaseD, &BuildDescriptor::no_attack_phase_cycle, &StartAttackPhaseD, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::AttackPhaseD, &BuildDescriptor::no_attack_phase_cycle, &AttackPhaseD, kNotBuilt);

}  // namespace orvane::module
