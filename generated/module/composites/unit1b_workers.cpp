// Composite unit 1B's shot sub-tasks in the common build: the swept volley,
// the aimed pair that raises the unit's flags, the rotating pair, the
// tracking shot, the dropped object and the aimed cross. All fire from 16.0
// above the unit's position, inline or through the common firing routines,
// stopped by the no-fire word alone.

#include "generated/module/composites/unit1b_workers.h"

#include <algorithm>

#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace unit1b_workers {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// The unit's position in its work area.
struct Unit1BBody {
  uint8_t unknown_0[8];
  be<int32_t> x, y;  // +8, +12
};
XRT_CHECK_OFFSET(Unit1BBody, y, 12);

// The head every worker's block starts with.
struct VolleyHead {
  SubTaskSchedule s;
  be<int32_t> kind;   // +24
  be<int32_t> speed;  // +28
  be<int32_t> word_32;
  // Kept between volleys. The swept volley and the rotating pair advance it, the aimed pair sets
  // it on a burst's first volley, and the tracking shot turns it from its last value. The cross
  // never reads it and aims afresh each volley.
  be<int32_t> angle;  // +36
};
XRT_CHECK_OFFSET(VolleyHead, angle, 36);

struct SweepFanBlock {
  VolleyHead h;
  be<int32_t> word_40;
  be<int32_t> kind2, speed2;  // +44, +48
  // Counts up from volley to volley, apart from the schedule's steps_left, which counts down; its
  // low bit picks what a volley fires.
  be<int32_t> volleys;        // +52
  be<int32_t> word_56;
  be<int32_t> hold;            // +60: frames before the sweep moves
  be<int32_t> phase;           // +64
  be<int32_t> phase_step;      // +68
  be<int32_t> phase_countdown, phase_reload;  // +72, +76
  be<int32_t> word_80;
};
XRT_CHECK_OFFSET(SweepFanBlock, volleys, 52);
XRT_CHECK_OFFSET(SweepFanBlock, phase_reload, 76);
XRT_CHECK_SIZE(SweepFanBlock, 84);

struct AimedPairBlock {
  VolleyHead h;
  be<int32_t> word_40;
  be<int32_t> kind2, speed2;  // +44, +48
  be<int32_t> volleys;        // +52
};
XRT_CHECK_SIZE(AimedPairBlock, 56);

struct RotatingPairBlock {
  VolleyHead h;
  be<int32_t> template_word;  // +40: goes to template +48
  be<int32_t> turn;           // +44
};
XRT_CHECK_SIZE(RotatingPairBlock, 48);

struct DropObjectBlock {
  VolleyHead h;  // +28 the object's word, +36 the parameter word
  be<int32_t> word_40;
  be<int32_t> done;  // +44
  uint8_t unknown_48[16];
};
XRT_CHECK_OFFSET(DropObjectBlock, done, 44);
XRT_CHECK_SIZE(DropObjectBlock, 64);

// ---- the frame ------------------------------------------------------------------

constexpr int32_t kRise = 0x100000;

struct Origin {
  int32_t x, y;
};
// The position is read anew for each volley, so the shots follow the unit. It is 16.16 fixed
// point: a y of 0x500000 (80.0) gives an origin y of 0x400000 (64.0).
Origin OriginOf(gp<ObjectRecord> owner) {
  const gp<Unit1BBody> w(owner->work_address);
  return {w->x.get(), SubWrap(w->y.get(), kRise)};
}

uint32_t AimFrom(GuestContext& c, gp<ObjectRecord> owner, Origin o) {
  return c.Call<uint32_t>(sym::StartObjectMotion, owner.address(), o.x, o.y);
}

// The volley skeleton: while waiting the wait runs down and a burst begins
// (with `begin`); while firing the volley countdown runs down and `volley`
// fires when it is due. True on the frames a volley was fired.
template <typename Begin, typename Volley>
bool Skeleton(VolleyHead& h, Begin&& begin, Volley&& volley) {
  // A steps_left of zero is what marks the waiting state. The frame that begins a burst fires
  // nothing, since it returns before the step countdown is looked at. Nothing here lowers
  // steps_left, so the volley callback has to, or the burst goes on without end.
  if (h.s.steps_left.get() == 0) {
    if (CountDown(h.s.wait)) {
      h.s.wait = h.s.pause.get();
      h.s.steps_left = h.s.steps.get();
      begin();
    }
    return false;
  }
  if (!CountDown(h.s.step_countdown)) return false;
  // Reloaded before the callback runs, so the interval counts from this frame whatever the volley
  // does.
  h.s.step_countdown = h.s.step_interval.get();
  volley();
  return true;
}

// One volley counted; ends the task after the burst's last.
bool CountVolley(const TaskRun& run, VolleyHead& h) {
  // With three steps the count goes 3, 2, 1, 0 and the third volley ends the run, so a task that
  // counts this way fires one burst. Callers count even when no bullet came out, which keeps the
  // task's length the same while fire is held.
  h.s.steps_left = SubWrap(h.s.steps_left.get(), 1);
  if (h.s.steps_left.get() > 0) return false;
  run.End();
  return true;
}

// p18 is the fan's bullet count and p20 the spacing between its bullets.
void Inline(GuestContext& c, gp<ObjectRecord> owner, Origin o, int32_t kind, int32_t speed, int32_t angle,
            int32_t p18, int32_t p20) {
  InlinePoolShot(c, owner.address(), {kind, o.x, o.y, speed, angle}, p18, p20);
}

// The common FireEnemyBullet: (owner, kind, x, y, speed, angle, +18, +20,
// extra word for +16).
void Fire(GuestContext& c, gp<ObjectRecord> owner, Origin o, int32_t kind, int32_t speed, int32_t angle, int32_t p18,
          int32_t p20, int32_t p16) {
  c.Call(sym::FireEnemyBullet, owner.address(), kind, o.x, o.y, speed, angle, p18, p20, p16);
}

// ---- the swept volley -----------------------------------------------------------

void SweepAim(SweepFanBlock& b) {
  // The frame that takes hold from 1 to 0 still returns early: a hold of 3 uses up three frames,
  // and the phase countdown first runs on the fourth. A negative hold is clamped to 0 after one
  // frame.
  if (b.hold.get() != 0) {
    b.hold = std::max(SubWrap(b.hold.get(), 1), 0);
    return;
  }
  if (CountDown(b.phase_countdown)) {
    b.phase = AddWrap(b.phase.get(), b.phase_step.get());
    b.phase_countdown = b.phase_reload.get();
  }
}

// ---- the aimed pair -------------------------------------------------------------

constexpr uint32_t kFlags = 8;

void SetFlags(gp<ObjectRecord> owner, int32_t value) {
  // The offset of these eight words within the owner's work area depends on the build, so it comes
  // from the build's rules.
  const gp<be<int32_t>> flags(owner->work_address + Build().composite_task_rules.aimed_pair_flags);
  for (uint32_t i = 0; i < kFlags; ++i) flags[i] = value;
}

// ---- the tracking shot ----------------------------------------------------------

// The offset the game adds to the angle argument, as a halfword.
constexpr int32_t kTrackingAngleOffset = 0xA6A4;

// ---- the dropped object ---------------------------------------------------------

constexpr uint32_t kDroppedObject = 247;

}  // namespace unit1b_workers
}  // namespace

using namespace unit1b_workers;

uint32_t CompositeUnit1BSweepFanTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<SweepFanBlock>(run, [&](gp<SweepFanBlock> b) {
    // Called outside the skeleton, so the hold and the phase also run during the wait and between
    // volleys.
    SweepAim(*b);
    // Sixteen times the sine, shifted down by 11, is the sine over 128, rounded down: a sine of
    // 4096 gives a turn of 32. It follows the phase each frame but is applied only after odd
    // volleys.
    const int32_t d = MulWrap(Sine(c, static_cast<uint32_t>(b->phase.get())), 16) >> 11;
    Skeleton(b->h, [] {}, [&] {
      const Origin o = OriginOf(owner);
      const int32_t a = b->h.angle.get();
      const bool odd = (b->volleys.get() & 1) != 0;
      if (!odd) Inline(c, owner, o, b->h.kind.get(), b->h.speed.get(), a, 22, 8);
      Fire(c, owner, o, b->kind2.get(), b->speed2.get(), a, 21, 8, 1);
      if (odd) {
        // Five shots at 128, 192, 256, 320 and 384 past the base angle.
        for (int32_t k = 2; k <= 6; ++k) {
          c.Call(sym::FireEnemyBulletDirectEx, owner.address(), 27, o.x, o.y, b->h.speed.get(), AddWrap(a, 64 * k), 5,
                 7, 6, 2, 2);
        }
        // Turning only here, after the shots, gives an even volley and the odd one after it the
        // same base angle.
        b->h.angle = AddWrap(a, d);
      }
      b->volleys = AddWrap(b->volleys.get(), 1);
      CountVolley(run, b->h);
    });
    return 1u;
  });
}

uint32_t CompositeUnit1BAimedPairTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<AimedPairBlock>(run, [&](gp<AimedPairBlock> b) {
    // Must come before the skeleton, which may raise the flags again in the same frame. They
    // therefore stay up only from the burst's first volley until this worker next runs.
    SetFlags(owner, 0);
    Skeleton(b->h, [] {}, [&] {
      const Origin o = OriginOf(owner);
      const uint32_t aim = AimFrom(c, owner, o);
      // The two are equal only before the first volley is counted, so this test has to precede
      // CountVolley. The aim is still taken at later volleys, but its result is dropped and the
      // first angle holds.
      if (b->h.s.steps_left.get() == b->h.s.steps.get()) {
        b->h.angle = static_cast<int32_t>(aim);
        SetFlags(owner, 1);
      }
      // Two shots a burst; later volleys fire nothing.
      if (b->volleys.get() == 0) {
        Inline(c, owner, o, b->h.kind.get(), b->h.speed.get(), b->h.angle.get(), 26, 8);
      } else if (b->volleys.get() == 1) {
        Inline(c, owner, o, b->kind2.get(), b->speed2.get(), b->h.angle.get(), 11, 4);
      }
      b->volleys = AddWrap(b->volleys.get(), 1);
      CountVolley(run, b->h);
    });
    return 1u;
  });
}

uint32_t CompositeUnit1BRotatingPairTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager,
                                         uint32_t handle) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<RotatingPairBlock>(run, [&](gp<RotatingPairBlock> b) {
    Skeleton(b->h, [] {}, [&] {
      const Origin o = OriginOf(owner);
      const int32_t aim = static_cast<int32_t>(AimFrom(c, owner, o));
      const int32_t turn = b->turn.get();
      // The sweep starts eight turns short of the aim and passes through it on the ninth volley.
      // With a turn of 40 it starts at aim - 320, and a seventeenth volley would fire at aim +
      // 320. A negative turn sweeps the other way.
      if (b->h.s.steps_left.get() == b->h.s.steps.get()) b->h.angle = SubWrap(aim, MulWrap(8, turn));
      xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
      const gp<BulletTemplate> t = OwnerTemplate(frame, owner.address());
      // Integer division drops the remainder toward zero: a turn of 50 gives 2, and one of 19
      // gives 0.
      t->speed_step = turn / 20;
      t->step_counter = aim;
      t->kind_words[6] = b->template_word.get();  // +48
      c.Call(sym::FireEnemyBulletBasic, owner.address(), b->h.kind.get(), o.x, o.y, b->h.speed.get(),
             b->h.angle.get(), t.address());
      // Saved before the block's angle advances, so the second shot leaves at the same angle as
      // the first.
      const int32_t a = b->h.angle.get();
      b->h.angle = AddWrap(a, turn);
      Fire(c, owner, o, 18, SubWrap(b->h.speed.get(), 24), a, 4, 8, -1);
      CountVolley(run, b->h);
    });
    return 1u;
  });
}

uint32_t CompositeUnit1BTrackingShotTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager,
                                         uint32_t handle) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<VolleyHead>(run, [&](gp<VolleyHead> b) {
    // It ends only when its owner asks.
    if (SubTaskStopRequested(run)) {
      run.End();
      return 1u;
    }
    // The stop request is tested first, so no shot is fired on the frame that ends the task. This
    // volley never lowers steps_left: once a burst has begun, shots repeat at the step interval
    // until the stop.
    Skeleton(*b, [] {}, [&] {
      const Origin o = OriginOf(owner);
      const uint32_t aim = AimFrom(c, owner, o);
      b->angle = TurnSubTaskAngle(c, aim, b->angle.get(), 4);
      // The offset goes into the shot alone, not into the stored angle, which must stay comparable
      // with the aim for the next turn. The mask keeps 16 bits: 0x8000 + 0xA6A4 = 0x126A4 becomes
      // 0x26A4.
      Inline(c, owner, o, b->kind.get(), b->speed.get(), AddWrap(b->angle.get(), kTrackingAngleOffset) & 0xFFFF, 64,
             8);
    });
    return 1u;
  });
}

uint32_t CompositeUnit1BDropObjectTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<DropObjectBlock>(run, [&](gp<DropObjectBlock> b) {
    // The object's word is loaded from word_32 as the burst begins, so a value put in speed during
    // the wait is overwritten.
    Skeleton(b->h, [&] { b->h.speed = b->h.word_32.get(); }, [&] {
      const Origin o = OriginOf(owner);
      WithParameterBlock(
          c, kSpawnParameterBytes,
          [&](gp<be<int32_t>> p) {
            // The object's kind and position travel as call arguments; the block carries its owner
            // and the two words from the task.
            p[3] = static_cast<int32_t>(owner.address());
            p[4] = b->h.speed.get();
            p[5] = b->h.angle.get();
          },
          [&](gp<be<int32_t>> p) {
            return c.Call<uint32_t>(sym::StartListedObject, kDroppedObject, o.x, o.y, p.address());
          });
      // Counted by hand rather than through CountVolley so that done can be cleared before the run
      // is ended.
      b->h.s.steps_left = SubWrap(b->h.s.steps_left.get(), 1);
      if (b->h.s.steps_left.get() > 0) return;
      b->done = 0;
      run.End();
    });
    return 1u;
  });
}

uint32_t CompositeUnit1BCrossShotTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<VolleyHead>(run, [&](gp<VolleyHead> block) {
    VolleyHead& h = *block;
    Skeleton(h, [] {}, [&] {
      const Origin o = OriginOf(owner);
      const int32_t aim = static_cast<int32_t>(AimFrom(c, owner, o));
      // One test covers the four fans, at aim, aim + 128, aim + 256 and aim + 384. CountVolley
      // stays outside it, so held fire uses up volleys instead of postponing them.
      if (!PoolNoFire(c)) {
        for (int32_t k = 0; k < 4; ++k) Inline(c, owner, o, h.kind.get(), h.speed.get(), aim + 128 * k, 31, 4);
      }
      CountVolley(run, h);
    });
    return 1u;
  });
}

}  // namespace orvane::module
