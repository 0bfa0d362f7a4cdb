// Attack task family 3B3: the side-turret attacks. A spiral sweep that the
// turret follows, aimed bursts, a cross of group patterns and turning
// singles, a twin fan from the turret's muzzle, a spread of listed objects
// and a chain of sub-tasks, each from the side its parameter word 1 names.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/attack3b.h"
#include "generated/module/composites/common_attack_tasks.h"
#include "generated/module/composites/unit3a_workers.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// Starts at the turret's base point and adds an arm along its angle, first cut to a multiple of 8
// and wrapped to 512 units: 100 becomes 96 and 515 becomes 0. The x part takes the sine at that
// angle and the y part the sine a quarter turn (128 units) further on. With `with_shot` set, a
// second arm an eighth as long is added along the shot's own angle `a`, which is not rounded;
// otherwise `a` has no effect.
Attack3BPoint Attack3BMuzzle(GuestContext& c, const Attack3BSideRecord& side, int32_t dx, int32_t a, bool with_shot) {
  constexpr uint32_t kStepMask = 504;
  const uint32_t j = static_cast<uint32_t>(side.angle.get() / 8 * 8) & kStepMask;
  int32_t x = AddWrap(AddWrap(side.x.get(), dx), MulWrap(Sine(c, j), 1024));
  int32_t y = AddWrap(side.y.get(), MulWrap(Sine(c, (j + 128) & kStepMask), 1024));
  if (with_shot) {
    x = AddWrap(x, MulWrap(Sine(c, static_cast<uint32_t>(a)), 128));
    y = AddWrap(y, MulWrap(Sine(c, static_cast<uint32_t>(a) + 128), 128));
  }
  return {x, y};
}

// Turns by at most 8 units a call, the shorter way round a 512-unit circle. The masked difference
// makes the wrap work: from 500 to 10 the gap is 22, so the calls give 508, then 4, then 10. A gap
// of 8 or less lands exactly on the goal, so the turret does not swing back and forth around it.
int32_t Attack3BTurnTurret(int32_t angle, int32_t goal) {
  constexpr int32_t kTurn = 8;
  const int32_t d = SubWrap(goal, angle) & static_cast<int32_t>(kAngleMask);
  if (d == 0) return angle;
  if (d < 256) return d <= kTurn ? goal : AddWrap(angle, kTurn) & static_cast<int32_t>(kAngleMask);
  // Here the shorter way is down; a gap of exactly 256 also comes this way. The test against 512 -
  // kTurn is the same snap seen from the other side: from 12 to 8 the gap is 508, so the goal is
  // returned at once.
  return d >= 512 - kTurn ? goal : SubWrap(angle, kTurn) & static_cast<int32_t>(kAngleMask);
}

// The display angle is kept half a turn from the shot's angle, so a shot at 256 is stored as 0 and
// one at 300 as 44. The turret's own `angle`, which Attack3BMuzzle reads, is left alone.
void Attack3BFlash(Attack3BSideRecord& side, int32_t timer, int32_t a) {
  side.flash = timer;
  side.display_angle = SubWrap(a, 256) & static_cast<int32_t>(kAngleMask);
}

// Attack3BChainFrame also asks this with handle 0, before its first sub-task has been started, and
// counts on the answer being no; a yes would hold the chain back.
bool Attack3BSubTaskRunning(GuestContext& c, uint32_t manager, uint32_t handle) {
  return c.Call<uint32_t>(sym::HasRunningTask20, manager, handle) != 0;
}

// Direction -1 picks the first starter and any other value the second. The returned handle is what
// Attack3BChainFrame keeps in `running` to wait for the sub-task.
uint32_t Attack3BStartSideSubTask(GuestContext& c, gp<ObjectRecord> owner, int32_t direction,
                                  std::initializer_list<int32_t> words) {
  const CodeSymbol starter = direction == -1 ? sym::SideSubTaskStarter0 : sym::SideSubTaskStarter1;
  return WithParameterBlock(
      c, kTaskParameterBytes,
      [&](gp<be<int32_t>> p) {
        uint32_t i = 0;
        // The words go in from index 0 with no bound of their own, so a caller's list has to fit
        // in kTaskParameterBytes.
        for (int32_t w : words) p[i++] = w;
      },
      [&](gp<be<int32_t>> p) {
        return c.Call<uint32_t>(sym::StartTask20, Attack3BWork(owner)->task_manager.get(), c.Address(starter),
                                p.address());
      });
}

// Fills the block for Attack3BSpiralFrame except `word0`, which is left to the caller. The
// interval of 0 asks for no pause between shots, and there is a single burst.
void Attack3BFillSpiral(Attack3BTurretBlock& b, gp<be<int32_t>> p, int32_t shots, int32_t speed, int32_t step) {
  Attack3BFillTimers(b.timers, 0, 56, 4, 0, shots, 1);
  const Attack3BSideChoice s = Attack3BSideOf(p);
  // The sweep starts 64 units to one side of 256: at 192 for direction 1 and at 320 for direction
  // -1. Attack3BSpiralFrame repeats this formula when a burst ends, so the two have to change
  // together.
  b.aim = (4 - s.direction) * 64;
  b.kind = 19;
  b.speed = speed;
  b.cleared = 0;
  b.direction = s.direction;
  b.muzzle_dx = 0;
  b.ways = 1;
  b.spacing = 24;
  b.angle_step = step;
  b.side = s.side;
}

// The timers decide when to fire, but the turret turns on the other frames too, so it can reach
// the starting angle before the first shot. The muzzle is worked out before this frame's turn,
// from the angle the turret had at the end of the last one.
uint32_t Attack3BSpiralFrame(const TaskRun& run, gp<ObjectRecord> owner, Attack3BTurretFire fire) {
  GuestContext& c = run.c();
  return RunWorker<Attack3BTurretBlock>(run, [&](gp<Attack3BTurretBlock> b) {
    Attack3BSideRecord& side = *Attack3BSide(owner, b->side.get());
    if (Attack3BTimerFrame(b->timers) == Attack3BFrame::kShot) {
      const int32_t a = b->aim.get();
      fire(c, owner, *b, Attack3BMuzzle(c, side, b->muzzle_dx.get(), a), a);
      // The aim advances after the shot has used it, and the turret below then heads for the next
      // shot's angle. With a step of 16 and shots on consecutive frames, the turret, limited to 8
      // units a frame, falls behind the sweep.
      b->aim = AddWrap(a, MulWrap(b->direction.get(), b->angle_step.get())) & static_cast<int32_t>(kAngleMask);
      // The speed goes up by 1 a shot and is not put back when a burst ends, unlike the aim. From
      // -32, the 32nd shot leaves at -1.
      b->speed = AddWrap(b->speed.get(), 1);
      const Attack3BShot shot = Attack3BCountShot(b->timers, b->cleared);
      if (shot != Attack3BShot::kGoesOn) b->aim = (4 - b->direction.get()) * 64;
      if (shot == Attack3BShot::kLast) {
        // `busy` has to be cleared and the call left here; falling through to the lines below
        // would set it to 1 again with no task left to clear it.
        side.busy = 0;
        run.End();
        return 1u;
      }
    }
    side.angle = Attack3BTurnTurret(side.angle.get(), b->aim.get());
    side.busy = 1;
    return 1u;
  });
}

// One burst of one shot, so Attack3BTwinFrame ends the task with its first shot. `word0` is again
// the caller's to fill.
void Attack3BFillTwin(Attack3BTurretBlock& b, gp<be<int32_t>> p, int32_t speed, int32_t ways) {
  const Attack3BSideChoice s = Attack3BSideOf(p);
  Attack3BFillTimers(b.timers, 0, 56, 4, 2, 1, 1);
  b.aim = 256;
  b.kind = 19;
  b.speed = speed;
  b.cleared = 0;
  b.direction = s.direction;
  b.muzzle_dx = 0;
  b.ways = ways;
  b.spacing = 40;
  // With a step of 0 the frame's aim update leaves the stored 256 as it is; the shot's real angle
  // comes from the target.
  b.angle_step = 0;
  b.side = s.side;
}

uint32_t Attack3BTwinFrame(const TaskRun& run, gp<ObjectRecord> owner, Attack3BTurretFire fire) {
  GuestContext& c = run.c();
  return RunWorker<Attack3BTurretBlock>(run, [&](gp<Attack3BTurretBlock> b) {
    if (Attack3BTimerFrame(b->timers) != Attack3BFrame::kShot) return 1u;
    Attack3BSideRecord& side = *Attack3BSide(owner, b->side.get());
    // Done in two steps because the muzzle's second arm points along the aim, which must be known
    // first: the aim is taken from the turret's end without that arm, and the shot then leaves
    // from the point with it.
    const Attack3BPoint base = Attack3BMuzzle(c, side, b->muzzle_dx.get(), 0, false);
    const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, base.x, base.y));
    fire(c, owner, *b, Attack3BMuzzle(c, side, b->muzzle_dx.get(), aim), aim);
    Attack3BFlash(side, 48, aim);
    b->aim = AddWrap(b->aim.get(), MulWrap(b->direction.get(), b->angle_step.get())) & static_cast<int32_t>(kAngleMask);
    const Attack3BShot shot = Attack3BCountShot(b->timers, b->cleared);
    if (shot != Attack3BShot::kGoesOn) b->aim = 256;
    if (shot == Attack3BShot::kLast) run.End();
    return 1u;
  });
}

// Runs sub-tasks one after another and counts them itself as shots, bursts and growing burst
// lengths. The shape gives the extra wait while the player-state byte is clear, the interval used
// after a burst, and the number of shots added to the next one.
uint32_t Attack3BChainFrame(const TaskRun& run, gp<ObjectRecord> owner, const Attack3BChainShape& shape) {
  GuestContext& c = run.c();
  return RunWorker<Attack3B3SubTaskBlock>(run, [&](gp<Attack3B3SubTaskBlock> b) {
    // This comes before the timers are stepped, so they stand still while a sub-task runs and the
    // wait between two sub-tasks is counted from the end of the first.
    if (Attack3BSubTaskRunning(c, run.manager(), b->running.get())) return 1u;
    Attack3BTimers& t = b->timers;
    if (Attack3BTimerFrame(t) != Attack3BFrame::kShot) return 1u;
    // This must follow Attack3BTimerFrame, as it replaces the wait for the next shot. With an
    // interval of 32 and a thinning of 5 the wait is 37; after a burst has set the interval to 8
    // it is 13.
    if (!PlayerStateSet(c)) t.shot = AddWrap(t.shot_interval.get(), shape.thinning);
    b->running = Attack3BStartSideSubTask(c, owner, b->direction.get(), {1, 2, 0});
    t.shots_left = SubWrap(t.shots_left.get(), 1);
    if (t.shots_left.get() > 0) return 1u;
    t.shots_left = 0;
    // The new interval and length stay in the block for later bursts. With a length of 4 and a
    // growth of 5, the length is 9 after the first burst. The growth is also added after the last
    // burst, where it no longer matters because the task ends.
    t.shot_interval = shape.end_interval;
    t.burst_length = AddWrap(t.burst_length.get(), shape.growth);
    t.bursts_left = SubWrap(t.bursts_left.get(), 1);
    if (t.bursts_left.get() <= 0) run.End();
    return 1u;
  });
}

// Fires from the turret's base point plus `muzzle_dx`, without the rotated arm of Attack3BMuzzle.
// The fire function gets the block to change, so speeds and spacing can build up from shot to
// shot.
uint32_t Attack3BCrossFrame(const TaskRun& run, gp<ObjectRecord> owner, Attack3BCrossFire fire) {
  GuestContext& c = run.c();
  return RunWorker<Attack3B3CrossBlock>(run, [&](gp<Attack3B3CrossBlock> b) {
    Attack3BSideRecord& side = *Attack3BSide(owner, b->side.get());
    const Attack3BPoint m{AddWrap(side.x.get(), b->muzzle_dx.get()), side.y.get()};
    const Attack3BFrame frame =
        Attack3BTimerFrame(b->timers, [&] { b->aim = static_cast<int32_t>(SubTaskAim(c, owner, m.x, m.y)); });
    if (frame != Attack3BFrame::kShot) return 1u;
    const uint32_t aim = SubTaskAim(c, owner, m.x, m.y);
    // True on the first shot, before any has been counted off, so the test has to stay ahead of
    // the decrement below. The target is aimed at afresh here, and `first_aim`, which the starters
    // do not fill, gets its value before the fire function reads it.
    if (b->timers.shots_left.get() == b->timers.burst_length.get()) {
      b->aim = static_cast<int32_t>(aim);
      b->first_aim = static_cast<int32_t>(aim);
    }
    // The aim follows the target by at most 2 units a shot. On the first shot both angles are
    // equal, so there is nothing to turn; over a burst of 7 the six later shots can move it by 12
    // units at most.
    const int32_t t = TurnSubTaskAngle(c, aim, b->aim.get(), 2);
    b->aim = t;
    fire(c, owner, *b, m, t);
    Attack3BFlash(side, 16, t);
    b->timers.shots_left = SubWrap(b->timers.shots_left.get(), 1);
    // The task ends with its first burst whatever `bursts_left` holds, so a starter that asks for
    // more bursts gets one.
    if (b->timers.shots_left.get() < 1) {
      b->timers.shots_left = 0;
      run.End();
    }
    return 1u;
  });
}

namespace {
namespace attack3b3 {

constexpr int32_t kUp = 256;
constexpr uint32_t kSpreadType = 182;

// Fire is held back while the player-state byte is clear and the module's
// suppress flag is up.
bool Suppressed(const GuestContext& c) {
  // Bit 0 alone of the flags counts, and a set player-state byte overrides it. Callers skip just
  // their bullet calls on true, so timers, aim and turning carry on and an attack held back still
  // ends on time.
  return !PlayerStateSet(c) && (Word(c, sym::FireSuppressFlags).get() & 1) != 0;
}

uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }

// The side's words that FillAimed shares with no timers or shot words among them; the caller has
// to add those.
void FillTurret(Attack3BTurretBlock& b, gp<be<int32_t>> p) {
  const Attack3BSideChoice s = Attack3BSideOf(p);
  b.cleared = 0;
  b.direction = s.direction;
  b.muzzle_dx = 0;
  b.side = s.side;
}

// ---- spiral -----------------------------------------------------------------------

uint32_t AttackTask3B3SpiralStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    gp<be<int32_t>> p) {
  return StartQuietSubTask<Attack3BTurretBlock>(c, owner, manager, handle, sym::AttackTask3B3SpiralWorker,
                                                [&](Attack3BTurretBlock& b) {
                                                  b.word0 = p[0].get();
                                                  // 32 shots at 16 units make 512, one full turn from
                                                  // the starting angle.
                                                  Attack3BFillSpiral(b, p, 32, -32, 16);
                                                });
}

// The sweep's requests are held back with the turret's other fire.
void FireSpiral(GuestContext& c, gp<ObjectRecord> owner, const Attack3BTurretBlock& b, Attack3BPoint m, int32_t a) {
  if (Suppressed(c)) return;
  c.Call(sym::FireEnemyBulletVariant5, owner.address(), b.kind.get(), m.x, m.y, b.speed.get(), a, 4u, 8u, 0u);
}

uint32_t AttackTask3B3SpiralWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>>) {
  return Attack3BSpiralFrame(SubTaskRun(c, owner, manager, handle), owner, FireSpiral);
}

// ---- aimed ------------------------------------------------------------------------

void FillAimed(Attack3BTurretBlock& b, gp<be<int32_t>> p) {
  // An interval of 20, 13 shots and one burst. The spacing of 24 set below loses 1 a shot in the
  // worker, so the 13th shot is fired with 12.
  Attack3BFillTimers(b.timers, 0, 56, 4, 20, 13, 1);
  FillTurret(b, p);
  b.aim = kUp;
  b.kind = 37;
  b.speed = -16;
  b.ways = 9;
  b.spacing = 24;
  b.angle_step = 4;
}

uint32_t AttackTask3B3AimedStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>> p) {
  return StartQuietSubTask<Attack3BTurretBlock>(c, owner, manager, handle, sym::AttackTask3B3AimedWorker,
                                                [&](Attack3BTurretBlock& b) { FillAimed(b, p); });
}

// The common build's copy stores the same words, flips the owner's target
// player as every starter of that build's unit does, and installs that
// build's part gun worker.
uint32_t CommonAttackTask3B3AimedStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                         gp<be<int32_t>> p) {
  // The words come from the same FillAimed, so a change there reaches both starters, though each
  // runs with a different worker.
  return StartSubTask<Attack3BTurretBlock>(c, owner, manager, handle, sym::AttackTask3B3AimedWorker,
                                           [&](gp<Attack3BTurretBlock> b) { FillAimed(*b, p); });
}

// A burst's first aim is taken as it starts; each shot turns it toward the
// target by at most `turn`.
template <typename Block>
Attack3BPoint AimedPoint(gp<ObjectRecord> owner, const Block& b) {
  // The turret's base point shifted sideways; its angle plays no part, so shots leave from the
  // same place however it is turned.
  const Attack3BSideRecord& side = *Attack3BSide(owner, b.side.get());
  return {AddWrap(side.x.get(), b.muzzle_dx.get()), side.y.get()};
}

uint32_t AttackTask3B3AimedWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<Attack3BTurretBlock>(run, [&](gp<Attack3BTurretBlock> b) {
    const Attack3BPoint m = AimedPoint(owner, *b);
    const Attack3BFrame frame =
        Attack3BTimerFrame(b->timers, [&] { b->aim = static_cast<int32_t>(SubTaskAim(c, owner, m.x, m.y)); });
    if (frame != Attack3BFrame::kShot) return 1u;
    const uint32_t aim = SubTaskAim(c, owner, m.x, m.y);
    // The limit is 4 units a shot, measured from the aim the last shot left in the block. Unlike
    // Attack3BCrossFrame there is no fresh aim on the first shot: that one turns from the aim
    // taken by the callback above.
    const int32_t t = TurnSubTaskAngle(c, aim, b->aim.get(), 4);
    b->aim = t;
    if (!Suppressed(c)) {
      // With the byte clear the fan's speed is raised by 10, from -16 to -6, for this call alone;
      // the block keeps -16. The second pattern stays at -16 either way.
      const int32_t speed = PlayerStateSet(c) ? b->speed.get() : AddWrap(b->speed.get(), 10);
      FireSubTaskFan(c, owner, {b->kind.get(), m.x, m.y, speed, t, b->ways.get(), b->spacing.get(), 0});
      c.Call(sym::FireEnemyBulletVariant6, owner.address(), 37u, m.x, m.y, U(-16), t, b->ways.get(), b->spacing.get(),
             3u, 2u, 0xFFFFu);
    }
    // Outside the check for held fire, so the fan goes on narrowing through shots that were not
    // sent.
    b->spacing = SubWrap(b->spacing.get(), 1);
    Attack3BFlash(*Attack3BSide(owner, b->side.get()), 16, t);
    const Attack3BShot shot = Attack3BCountShot(b->timers, b->cleared);
    if (shot != Attack3BShot::kGoesOn) b->aim = kUp;
    if (shot == Attack3BShot::kLast) run.End();
    return 1u;
  });
}

// ---- cross ------------------------------------------------------------------------

uint32_t AttackTask3B3CrossStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>> p) {
  return StartQuietSubTask<Attack3B3CrossBlock>(c, owner, manager, handle, sym::AttackTask3B3CrossWorker,
                                                [&](Attack3B3CrossBlock& b) {
                                                  const Attack3BSideChoice s = Attack3BSideOf(p);
                                                  // An interval of 7 and 7 shots. `first_aim` is not
                                                  // filled here, since Attack3BCrossFrame writes it on
                                                  // the first shot.
                                                  Attack3BFillTimers(b.timers, 0, 56, 4, 7, 7, 1);
                                                  b.aim = kUp;
                                                  b.group_spacing = 20;
                                                  b.single_kind = 19;
                                                  b.group_kind = 54;
                                                  b.single_speed = -8;
                                                  b.group_speed = -4;
                                                  b.word64 = 0;
                                                  b.direction = s.direction;
                                                  b.muzzle_dx = 0;
                                                  b.side = s.side;
                                                });
}

// The group pattern keeps the burst's first aim; the single shots turn
// toward the target 2 units a shot.
void FireCross(GuestContext& c, gp<ObjectRecord> owner, Attack3B3CrossBlock& b, Attack3BPoint m, int32_t t) {
  const bool set = PlayerStateSet(c);
  // The 20 units added while the byte is clear go into this call and not into the block. The
  // spacing over the seven shots is 20, 22 and so on to 32 with the byte set, and 40 to 52 with it
  // clear.
  const int32_t group_spacing = set ? b.group_spacing.get() : AddWrap(b.group_spacing.get(), 20);
  c.Call(sym::FireEnemyBulletAlt, owner.address(), b.group_kind.get(), m.x, m.y, b.group_speed.get(), b.first_aim.get(),
         4u, group_spacing, 2u, 128u, 1u);
  // The two-way fan goes out only with the byte set; the checked shot below is sent in both cases.
  if (set) FireSubTaskFan(c, owner, {b.single_kind.get(), m.x, m.y, b.single_speed.get(), t, 2, 10, 0xFFFF});
  c.Call(sym::FireEnemyBulletChecked, owner.address(), b.single_kind.get(), m.x, m.y, AddWrap(b.single_speed.get(), 4),
         t, 0u);
  // The checked shot already flies at the speed the next shot's fan will have: the first shot uses
  // -8 and -4, the second -4 and 0. The group's speed moves the other way, from -4 to -16 on the
  // seventh shot.
  b.single_speed = AddWrap(b.single_speed.get(), 4);
  b.group_speed = SubWrap(b.group_speed.get(), 2);
  b.group_spacing = AddWrap(b.group_spacing.get(), 2);
}

uint32_t AttackTask3B3CrossWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>>) {
  return Attack3BCrossFrame(SubTaskRun(c, owner, manager, handle), owner, FireCross);
}

// ---- twin -------------------------------------------------------------------------

void FillTwin(Attack3BTurretBlock& b, gp<be<int32_t>> p) {
  b.word0 = p[0].get();
  Attack3BFillTwin(b, p, -16, 3);
}

uint32_t AttackTask3B3TwinStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>> p) {
  return StartQuietSubTask<Attack3BTurretBlock>(c, owner, manager, handle, sym::AttackTask3B3TwinWorker,
                                                [&](Attack3BTurretBlock& b) { FillTwin(b, p); });
}

// The common build's copy stores the same words, flips the owner's target
// player as every starter of that build's unit does, and installs that
// build's second part orbit worker.
uint32_t CommonAttackTask3B3TwinStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                        gp<be<int32_t>> p) {
  return StartSubTask<Attack3BTurretBlock>(c, owner, manager, handle, sym::AttackTask3B3TwinWorker,
                                           [&](gp<Attack3BTurretBlock> b) { FillTwin(*b, p); });
}

// Both fans share one muzzle and one aim. With the starter's speed of -16, the seven-way fan goes
// at -8 and the six-way fan at -16.
void FireTwin(GuestContext& c, gp<ObjectRecord> owner, const Attack3BTurretBlock& b, Attack3BPoint m, int32_t aim) {
  FireSubTaskFan(c, owner, {b.kind.get(), m.x, m.y, AddWrap(b.speed.get(), 8), aim, 7, 24, 0});
  FireSubTaskFan(c, owner, {b.kind.get(), m.x, m.y, b.speed.get(), aim, 6, 24, 0});
}

uint32_t AttackTask3B3TwinWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>>) {
  return Attack3BTwinFrame(SubTaskRun(c, owner, manager, handle), owner, FireTwin);
}

// ---- spread -----------------------------------------------------------------------

uint32_t AttackTask3B3SpreadStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    gp<be<int32_t>> p) {
  return StartQuietSubTask<Attack3B3SpreadBlock>(c, owner, manager, handle, sym::AttackTask3B3SpreadWorker,
                                                 [&](Attack3B3SpreadBlock& b) {
                                                   const Attack3BSideChoice s = Attack3BSideOf(p);
                                                   // A single shot in a single burst: the fan and the
                                                   // objects go out together once and the task is over.
                                                   Attack3BFillTimers(b.timers, 0, 56, 4, 2, 1, 1);
                                                   b.angle_offset = 48;
                                                   b.object_base = 5;
                                                   b.object_word = p[2].get();
                                                   b.direction = s.direction;
                                                   // Positions count 0x10000 to a pixel, so this shifts
                                                   // the launch point by 32 pixels, to the right for
                                                   // side 0 and to the left for the other.
                                                   b.muzzle_dx = s.side == 0 ? 0x200000 : -0x200000;
                                                   b.ways = 1;
                                                   b.spacing = 24;
                                                   b.word64 = 32;
                                                   b.side = s.side;
                                                   b.object_a = 960;
                                                   // The mirrored object's word; 0 when there is none to mirror.
                                                   b.object_b = ThreePhaseCoreLate(Attack3BWork(owner))->mirror_shot.get() != 0 ? 384 : 0;
                                                   b.word80 = 1;
                                                   b.word84 = -1;
                                                 });
}

// The fan's first heading: `ways` headings `spacing` apart centred on `a`.
int32_t FirstHeading(int32_t a, int32_t ways, int32_t spacing) {
  // For 5 headings 10 apart around 100 the way back is 20, giving 80 to 120 with one on 100
  // itself. For 4 headings it starts half a spacing further on, at 85, and runs to 115, leaving
  // 100 midway between two. One heading gives `a` unchanged. The result is not wrapped, so callers
  // mask it.
  const int32_t back = MulWrap(spacing, ways / 2);
  return ways % 2 != 0 ? SubWrap(a, back) : SubWrap(AddWrap(a, spacing / 2), back);
}

void FireSpread(GuestContext& c, gp<ObjectRecord> owner, const Attack3B3SpreadBlock& b) {
  const Attack3BSideRecord& side = *Attack3BSide(owner, b.side.get());
  // 64 pixels, added to the y of the turret's end. The fan, both objects and the aim all use this
  // lowered point.
  constexpr int32_t kLaunchDrop = 4096 * 1024;
  const Attack3BPoint base = Attack3BMuzzle(c, side, b.muzzle_dx.get(), 0, false);
  const int32_t x0 = base.x, y0 = AddWrap(base.y, kLaunchDrop);
  // An offset of 0 would aim the object at the target. The starter stores 48, so the heading is
  // fixed instead: 304 for direction 1 and 208 for direction -1.
  const int32_t a = b.angle_offset.get() == 0 ? static_cast<int32_t>(SubTaskAim(c, owner, x0, y0))
                                              : AddWrap(MulWrap(b.direction.get(), b.angle_offset.get()), kUp);
  const int32_t f = FirstHeading(a, b.ways.get(), b.spacing.get());
  // Read again at the moment of firing, while the starter chose `object_b` from the same field
  // when the task began.
  const uint32_t mirror = ThreePhaseCoreLate(Attack3BWork(owner))->mirror_shot.get();
  const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, x0, y0));
  FireSubTaskFan(c, owner, {19, x0, y0, -32, aim, 9, 8, 0});
  const auto launch = [&](int32_t heading, int32_t direction) {
    WithParameterBlock(
        c, kSpawnParameterBytes,
        [&](gp<be<int32_t>> w) {
          w[3] = 50;
          w[4] = heading & static_cast<int32_t>(kAngleMask);
          // `object_word` counts from 1 in steps of 8 on top of the base: with a base of 5, a word
          // of 1 gives 5 and a word of 2 gives 13.
          w[5] = SubWrap(AddWrap(MulWrap(b.object_word.get(), 8), b.object_base.get()), 8);
          w[6] = static_cast<int32_t>(owner.address());
          w[7] = static_cast<int32_t>(mirror);
          w[8] = direction;
          w[9] = b.object_b.get();
          w[10] = b.object_a.get();
        },
        [&](gp<be<int32_t>> w) { return c.Call<uint32_t>(sym::StartListedObject, kSpreadType, x0, y0, w.address()); });
  };
  launch(f, b.direction.get());
  // Negating a heading mirrors it left to right: -304 masked is 208. The direction is negated with
  // it, so the second object is the first one's mirror image from the same point.
  if (mirror != 0) launch(SubWrap(0, f), -b.direction.get());
}

uint32_t AttackTask3B3SpreadWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<Attack3B3SpreadBlock>(run, [&](gp<Attack3B3SpreadBlock> b) {
    if (Attack3BTimerFrame(b->timers) != Attack3BFrame::kShot) return 1u;
    FireSpread(c, owner, *b);
    if (Attack3BCountShot(b->timers, b->object_word) == Attack3BShot::kLast) run.End();
    return 1u;
  });
}

// ---- sub-task ---------------------------------------------------------------------

uint32_t AttackTask3B3SubTaskStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                     gp<be<int32_t>> p) {
  return StartQuietSubTask<Attack3B3SubTaskBlock>(
      c, owner, manager, handle, sym::AttackTask3B3SubTaskWorker, [&](Attack3B3SubTaskBlock& b) {
        const Attack3BSideChoice s = Attack3BSideOf(p);
        b.word0 = p[0].get();
        // Two bursts at an interval of 32, the first with 4 shots. The first timer word is 0 for
        // side 0 and 2 for the other, so the sides do not begin with equal timers.
        Attack3BFillTimers(b.timers, s.side == 0 ? 0 : 2, 40, 4, 32, 4, 2);
        b.aim = kUp;
        b.speed_word = AddWrap(static_cast<int32_t>(Word(c, sym::BulletSpeedWord).get()), 4);
        b.word44 = 0;
        b.direction = s.direction;
        b.word52 = 0;
        // 0 stands for no sub-task yet; the worker's first check reads it before it has started
        // one.
        b.running = 0;
      });
}

// Each shot longer by 5 frames while the byte is clear; a burst over makes
// the shots 9 frames apart and the next burst longer by 5.
uint32_t AttackTask3B3SubTaskWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    gp<be<int32_t>>) {
  return Attack3BChainFrame(SubTaskRun(c, owner, manager, handle), owner, {5, 8, 5});
}

}  // namespace attack3b3
}  // namespace

XRT_GUEST_ROUTINE(sym::AttackTask3B3SpiralStarter, attack3b3::AttackTask3B3SpiralStarter);
XRT_GUEST_ROUTINE(sym::AttackTask3B3SpiralWorker, attack3b3::AttackTask3B3SpiralWorker);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B3AimedStarter, &BuildDescriptor::common_attack_tasks,
                        &attack3b3::AttackTask3B3AimedStarter, &attack3b3::CommonAttackTask3B3AimedStarter);
// The starters install their worker by this symbol, so starter and worker must switch on the same
// BuildDescriptor field. Otherwise a block filled by one build's starter would be run by the
// other's worker.
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B3AimedWorker, &BuildDescriptor::common_attack_tasks,
                        &attack3b3::AttackTask3B3AimedWorker, &PartGunTask);
XRT_GUEST_ROUTINE(sym::AttackTask3B3CrossStarter, attack3b3::AttackTask3B3CrossStarter);
XRT_GUEST_ROUTINE(sym::AttackTask3B3CrossWorker, attack3b3::AttackTask3B3CrossWorker);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B3TwinStarter, &BuildDescriptor::unit3a_workers,
                        &attack3b3::AttackTask3B3TwinStarter, &attack3b3::CommonAttackTask3B3TwinStarter);
// Switched by `unit3a_workers`, as its starter is, and not by the field the aimed attack uses; the
// pair has to stay on one field.
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B3TwinWorker, &BuildDescriptor::unit3a_workers,
                        &attack3b3::AttackTask3B3TwinWorker, &CompositeUnit3APartOrbitWorkerB);
XRT_GUEST_ROUTINE(sym::AttackTask3B3SpreadStarter, attack3b3::AttackTask3B3SpreadStarter);
XRT_GUEST_ROUTINE(sym::AttackTask3B3SpreadWorker, attack3b3::AttackTask3B3SpreadWorker);
XRT_GUEST_ROUTINE(sym::AttackTask3B3SubTaskStarter, attack3b3::AttackTask3B3SubTaskStarter);
XRT_GUEST_ROUTINE(sym::AttackTask3B3SubTaskWorker, attack3b3::AttackTask3B3SubTaskWorker);

}  // namespace orvane::module
