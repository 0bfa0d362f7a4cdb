// Attack task family 3B4: the second set of side-turret attacks, most of
// them thinned while the player-state byte is clear: a half-turn spiral, a
// drifting aimed burst, a burst followed by a channel of alternating fans,
// an endless shot from the body, one turret shot and a chain of sub-tasks
// whose interval shrinks.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/attack3b.h"
#include "generated/module/composites/common_attack_starters.h"
#include "generated/module/composites/unit3a_workers.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace attack3b4 {

// Starting value of the stored aim. The aimed and two-channel workers replace it with a measured
// aim in the callback they pass to Attack3BTimerFrame, so it is only a placeholder until then.
constexpr int32_t kUp = 256;
// Taken off the stored speed as an offset while the player-state byte is clear, not a scale: the
// aimed burst's -10 becomes -25 and the two-channel burst's 2 becomes -13.
constexpr int32_t kThinnedSlower = 15;

// ---- spiral -----------------------------------------------------------------------

// Sixteen shots 16 apart with the byte set, eight 32 apart with it clear:
// half a turn either way.
uint32_t AttackTask3B4SpiralStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    gp<be<int32_t>> p) {
  return StartQuietSubTask<Attack3BTurretBlock>(c, owner, manager, handle, sym::AttackTask3B4SpiralWorker,
                                                [&](Attack3BTurretBlock& b) {
                                                  // The shot count and the angle step are chosen once,
                                                  // here, and must change together: 16 * 16 and 8 * 32
                                                  // both come to 256. FireSpiral reads the byte again
                                                  // for each shot, so a change during the burst alters
                                                  // speed and ways but not the sweep.
                                                  const bool set = PlayerStateSet(c);
                                                  Attack3BFillSpiral(b, p, set ? 16 : 8, p[0].get(), set ? 16 : 32);
                                                });
}

// Passed as a callback to the shared spiral frame, which supplies the muzzle point and the angle;
// only the thinning is decided here.
void FireSpiral(GuestContext& c, gp<ObjectRecord> owner, const Attack3BTurretBlock& b, Attack3BPoint m, int32_t a) {
  const bool set = PlayerStateSet(c);
  // Integer division truncates toward zero, so a stored speed of 10 would give 3 and -10 would
  // give -3.
  const int32_t speed = set ? b.speed.get() : b.speed.get() / 3;
  c.Call(sym::FireEnemyBulletVariant5, owner.address(), b.kind.get(), m.x, m.y, speed, a, set ? 2u : 1u,
         static_cast<uint32_t>(-4), 0u);
}

uint32_t AttackTask3B4SpiralWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>>) {
  // The shared frame does the timing and the turning; this attack adds only its way of firing.
  return Attack3BSpiralFrame(SubTaskRun(c, owner, manager, handle), owner, FireSpiral);
}

// ---- aimed ------------------------------------------------------------------------

uint32_t AttackTask3B4AimedStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>> p) {
  return StartQuietSubTask<Attack3BTurretBlock>(
      c, owner, manager, handle, sym::AttackTask3B4AimedWorker, [&](Attack3BTurretBlock& b) {
        const Attack3BSideChoice s = Attack3BSideOf(p);
        // The burst length, 10 or 5, is fixed at the start, while the worker tests the byte again
        // at each shot. A burst begun with the byte clear therefore keeps its 5 shots even if the
        // byte is set later.
        Attack3BFillTimers(b.timers, 0, 56, 8, 14, PlayerStateSet(c) ? 10 : 5, 1);
        b.aim = kUp;
        b.kind = 21;
        b.speed = -10;
        b.cleared = 0;
        b.direction = s.direction;
        b.muzzle_dx = 0;
        b.ways = 7;
        b.spacing = 28;
        b.angle_step = p[2].get();
        b.side = s.side;
      });
}

// Each shot turns toward the target by at most 4 and then drifts by the
// starter's word 2; the fan narrows by 1 and speeds up by 1 a shot.
uint32_t AttackTask3B4AimedWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<Attack3BTurretBlock>(run, [&](gp<Attack3BTurretBlock> b) {
    // The side record is looked up every frame, so the muzzle follows the owner's present
    // position; the same record takes the flash further down.
    Attack3BSideRecord& side = *Attack3BSide(owner, b->side.get());
    const int32_t x = AddWrap(side.x.get(), b->muzzle_dx.get()), y = side.y.get();
    const Attack3BFrame frame =
        Attack3BTimerFrame(b->timers, [&] { b->aim = static_cast<int32_t>(SubTaskAim(c, owner, x, y)); });
    if (frame != Attack3BFrame::kShot) return 1u;
    const uint32_t aim = SubTaskAim(c, owner, x, y);
    // On the first shot the stored aim is replaced by the present one, so the turn limit does not
    // hold that shot back if the target moved since the burst began. The test relies on the shot
    // being counted only at the end of the frame.
    if (b->timers.shots_left.get() == b->timers.burst_length.get()) b->aim = static_cast<int32_t>(aim);
    const int32_t t = TurnSubTaskAngle(c, aim, b->aim.get(), 4);
    if (PlayerStateSet(c)) {
      FireSubTaskFan(c, owner, {b->kind.get(), x, y, b->speed.get(), t, b->ways.get(), b->spacing.get(), 0});
    } else {
      // Half the ways at twice the spacing: 7 / 2 gives 3 ways, and the first shot's spacing of 28
      // becomes 56. The stored values are left alone, so the byte can change between shots without
      // upsetting the progression below.
      FireSubTaskFan(c, owner,
                     {b->kind.get(), x, y, SubWrap(b->speed.get(), kThinnedSlower), t, b->ways.get() / 2,
                      MulWrap(b->spacing.get(), 2), 0});
    }
    // The drift is added after firing, so the next turn starts from the drifted angle. With a
    // still target at A and a step of 6, the shots go to A, A + 2 and A + 4: each time 6 is added
    // and at most 4 is turned back.
    b->aim = AddWrap(t, b->angle_step.get());
    // Narrowing and speeding up run on every shot, thinned or not. Over ten shots the spacing goes
    // from 28 to 19 and the speed from -10 to -1.
    b->spacing = SubWrap(b->spacing.get(), 1);
    b->speed = AddWrap(b->speed.get(), 1);
    Attack3BFlash(side, 16, t);
    if (Attack3BCountShot(b->timers, b->cleared) == Attack3BShot::kLast) run.End();
    return 1u;
  });
}

// ---- two-channel ------------------------------------------------------------------

void FillTwoChannel(GuestContext& c, Attack3B4TwoChannelBlock& b, gp<be<int32_t>> p, bool set) {
  Attack3BFillTimers(b.timers, 0, 56, 4, 3, set ? 9 : 4, 1);
  b.follow_countdown = 8;
  b.follow_reload = 8;
  // Zero keeps the follow-up channel shut; the worker copies follow_count here when the burst has
  // spent its last shot.
  b.follow_left = 0;
  b.follow_count = p[3].get();
  b.aim = kUp;
  b.kind = 21;
  b.speed = 2;
  b.word64 = 0;
  // A random start for the alternation, so the first follow-up fan may be either the narrower or
  // the wider one.
  b.phase = static_cast<int32_t>(SubTaskRandomBit(c));
  b.muzzle_dx = 0;
  // Word 2 is the number of ways in the burst's fan here, whereas the aimed starter takes the same
  // word as its drift per shot.
  b.ways = p[2].get();
  b.spacing = 6;
  b.word88 = 8;
  b.side = Attack3BSideOf(p).side;
}

uint32_t AttackTask3B4TwoChannelStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                        gp<be<int32_t>> p) {
  return StartQuietSubTask<Attack3B4TwoChannelBlock>(
      c, owner, manager, handle, sym::AttackTask3B4TwoChannelWorker,
      [&](Attack3B4TwoChannelBlock& b) { FillTwoChannel(c, b, p, PlayerStateSet(c)); });
}

// The burst channel fires once; its end hands over to the follow-up
// channel, which fires its count of fans and ends the task (none when the
// count is 0: the owner ends it then).
uint32_t AttackTask3B4TwoChannelWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                       gp<be<int32_t>>) {
  // Loaded into the idle countdown after the burst's last shot, to keep a new burst from starting
  // while the follow-up channel is firing.
  constexpr int32_t kNever = 65536;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<Attack3B4TwoChannelBlock>(run, [&](gp<Attack3B4TwoChannelBlock> b) {
    Attack3BSideRecord& side = *Attack3BSide(owner, b->side.get());
    const int32_t x = AddWrap(side.x.get(), b->muzzle_dx.get()), y = side.y.get();
    const bool set = PlayerStateSet(c);
    // Both channels turn through this one stored angle, by at most 2 a shot, so the follow-up fans
    // carry on from where the burst left off instead of snapping to the target.
    const auto turn = [&] {
      const int32_t t = TurnSubTaskAngle(c, SubTaskAim(c, owner, x, y), b->aim.get(), 2);
      b->aim = t;
      return t;
    };
    const Attack3BFrame frame =
        Attack3BTimerFrame(b->timers, [&] { b->aim = static_cast<int32_t>(SubTaskAim(c, owner, x, y)); });
    if (frame == Attack3BFrame::kShot) {
      const int32_t t = turn();
      if (set) {
        FireSubTaskFan(c, owner, {b->kind.get(), x, y, b->speed.get(), t, b->ways.get(), b->spacing.get(), 0});
      } else {
        // One shot in place of the fan, at speed 2 - 15 = -13; the block's way count is not used
        // in this case.
        FireSubTaskFan(c, owner,
                       {b->kind.get(), x, y, SubWrap(b->speed.get(), kThinnedSlower), t, 1, b->spacing.get() / 3, 0});
      }
      Attack3BFlash(side, 16, t);
      // The shots are counted by hand here because the end of the burst must open the second
      // channel, not end the task.
      b->timers.shots_left = SubWrap(b->timers.shots_left.get(), 1);
      if (b->timers.shots_left.get() < 1) {
        b->timers.shots_left = 0;
        b->timers.idle = kNever;
        b->follow_left = b->follow_count.get();
      }
    }
    // Leaving before the countdown keeps follow_countdown at its starting 8 for the whole burst.
    // On the frame of the burst's last shot the code passes this test, so the countdown begins in
    // that same frame. A negative count would pass too, fire one fan and end the task.
    if (b->follow_left.get() == 0) return 1u;
    if (!CountDown(b->follow_countdown)) return 1u;
    b->follow_countdown = b->follow_reload.get();
    const int32_t t = turn();
    // The low bit of the phase alternates 7 and 8 ways. With the byte clear these halve to 3 and
    // 4, at spacing 48 instead of 24 and speed 2 instead of 4.
    const int32_t ways = 7 + (b->phase.get() & 1);
    FireSubTaskFan(c, owner,
                   set ? SubTaskFan{18, x, y, 4, t, ways, 24, 0} : SubTaskFan{18, x, y, 2, t, ways / 2, 48, 0});
    b->phase = AddWrap(b->phase.get(), 1);
    b->follow_left = SubWrap(b->follow_left.get(), 1);
    return b->follow_left.get() < 1 ? run.End() : 1u;
  });
}

// ---- body shot --------------------------------------------------------------------

void FillBodyShot(Attack3B4BodyShotBlock& b) {
  // Shared by both starters, so the two builds' blocks hold the same words. The worker below reads
  // only the timers and fires with its own constants, so changing word36 does not change the speed
  // of its shots.
  Attack3BFillTimers(b.timers, 0, 40, 96, 96, 1, 1);
  b.word32 = kUp;
  b.word36 = -32;
  b.word40 = 0;
  b.word56 = 0;
}

uint32_t AttackTask3B4BodyShotStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                      gp<be<int32_t>>) {
  return StartQuietSubTask<Attack3B4BodyShotBlock>(c, owner, manager, handle, sym::AttackTask3B4BodyShotWorker,
                                                   [](Attack3B4BodyShotBlock& b) { FillBodyShot(b); });
}

// The common build's copy stores the same words, flips the owner's target
// player as every starter of that build's unit does, and installs that
// build's stoppable aimed worker.
uint32_t CommonAttackTask3B4BodyShotStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager,
                                            uint32_t handle, gp<be<int32_t>>) {
  // The worker symbol is the same as in the starter above; the version entries at the end of the
  // file decide which worker it stands for in each build.
  return StartSubTask<Attack3B4BodyShotBlock>(c, owner, manager, handle, sym::AttackTask3B4BodyShotWorker,
                                              [](gp<Attack3B4BodyShotBlock> b) { FillBodyShot(*b); });
}

// Fires from 88 units above the body every 97 frames until the owner sets
// the task's stop word; its one burst never runs out.
uint32_t AttackTask3B4BodyShotWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                     gp<be<int32_t>>) {
  // 88 in 16.16 fixed point: 0x58 is 88, shifted up by 16 bits. It is subtracted because y grows
  // downward.
  constexpr int32_t kRise = 0x580000;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<Attack3B4BodyShotBlock>(run, [&](gp<Attack3B4BodyShotBlock> b) {
    // Tested before the timers, so a stop request takes effect on a waiting frame too and no
    // further shot is made.
    if (SubTaskStopRequested(run)) return run.End();
    // No callback is needed at the start of the burst, since the aim is measured afresh for each
    // shot. Nothing here lowers shots_left, which is what keeps the burst going.
    if (Attack3BTimerFrame(b->timers) != Attack3BFrame::kShot) return 1u;
    const gp<ThreePhaseCoreWork> work = Attack3BWork(owner);
    const int32_t x = work->x.get(), y = SubWrap(work->y.get(), kRise);
    const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
    const bool set = PlayerStateSet(c);
    // Nine ways 8 apart span 64, four ways 16 apart span 48, so the thinned fan is both sparser
    // and a little narrower.
    FireSubTaskFan(c, owner, {46, x, y, -32, aim, set ? 9 : 4, set ? 8 : 16, 0});
    return 1u;
  });
}

// ---- turret shot ------------------------------------------------------------------

uint32_t AttackTask3B4TurretShotStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                        gp<be<int32_t>> p) {
  // The shared twin fill is given no context, so the player-state byte plays no part in what it
  // stores; thinning is left to FireTurretShot.
  return StartQuietSubTask<Attack3BTurretBlock>(
      c, owner, manager, handle, sym::AttackTask3B4TurretShotWorker,
      [&](Attack3BTurretBlock& b) { Attack3BFillTwin(b, p, -19, p[0].get()); });
}

void FireTurretShot(GuestContext& c, gp<ObjectRecord> owner, const Attack3BTurretBlock& b, Attack3BPoint m,
                    int32_t aim) {
  const bool set = PlayerStateSet(c);
  // The block's way count applies only with the byte set; otherwise a single shot is fired,
  // whatever the starter stored.
  FireSubTaskFan(c, owner, {b.kind.get(), m.x, m.y, b.speed.get(), aim, set ? b.ways.get() : 1, set ? 4 : 8, 0});
}

uint32_t AttackTask3B4TurretShotWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                       gp<be<int32_t>>) {
  return Attack3BTwinFrame(SubTaskRun(c, owner, manager, handle), owner, FireTurretShot);
}

// ---- sub-task ---------------------------------------------------------------------

uint32_t AttackTask3B4SubTaskStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                     gp<be<int32_t>> p) {
  return StartQuietSubTask<Attack3B4SubTaskBlock>(
      c, owner, manager, handle, sym::AttackTask3B4SubTaskWorker, [&](Attack3B4SubTaskBlock& b) {
        const Attack3BSideChoice s = Attack3BSideOf(p);
        const bool set = PlayerStateSet(c);
        b.word0 = p[0].get();
        // With the byte clear all three waits are doubled, 80, 8 and 96 against 40, 4 and 48, but
        // the count stays at ten. Side 0 starts its first timer at 0 and any other side at 2,
        // which offsets tasks started together on different sides.
        Attack3BFillTimers(b.timers, s.side == 0 ? 0 : 2, set ? 40 : 80, set ? 4 : 8, set ? 48 : 96, 10, 1);
        b.aim = kUp;
        b.speed_word = AddWrap(static_cast<int32_t>(Word(c, sym::BulletSpeedWord).get()), 4);
        b.word44 = 0;
        b.direction = s.direction;
        b.word52 = 0;
        b.counter = 0;
        // No sub-task has been started yet; the worker has to find this value not running, or it
        // would never reach its timers.
        b.running = 0;
      });
}

// One burst of ten sub-tasks, one at a time, the interval 3 shorter after
// each down to 4; each sub-task gets its number.
uint32_t AttackTask3B4SubTaskWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    gp<be<int32_t>>) {
  constexpr int32_t kShrink = 3, kFloor = 5, kShortest = 4;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<Attack3B4SubTaskBlock>(run, [&](gp<Attack3B4SubTaskBlock> b) {
    // Returning before the timer frame freezes the schedule while a sub-task lives, so the wait
    // resumes only once that sub-task is over.
    if (Attack3BSubTaskRunning(c, manager, b->running.get())) return 1u;
    Attack3BTimers& t = b->timers;
    if (Attack3BTimerFrame(t) != Attack3BFrame::kShot) return 1u;
    const int32_t interval = SubWrap(t.shot_interval.get(), kShrink);
    // kFloor is the threshold and kShortest the value stored below it: 8 goes to 5, which is kept,
    // then 5 - 3 = 2 is stored as 4, and from there it stays at 4.
    t.shot_interval = interval < kFloor ? kShortest : interval;
    // The counter is passed before it is raised, so the sub-tasks are numbered 0 to 9. The shot is
    // counted below whatever the start returned.
    b->running = Attack3BStartSideSubTask(c, owner, b->direction.get(), {6, 0, b->counter.get()});
    b->counter = AddWrap(b->counter.get(), 1);
    t.shots_left = SubWrap(t.shots_left.get(), 1);
    if (t.shots_left.get() <= 0) {
      t.shots_left = 0;
      // The task ends on the frame that starts the last sub-task, without waiting for that one to
      // finish.
      run.End();
    }
    return 1u;
  });
}

}  // namespace attack3b4
}  // namespace

// Entries of this form bind a symbol to one routine for every build; those with a BuildDescriptor
// field list two routines and let the build choose.
XRT_GUEST_ROUTINE(sym::AttackTask3B4SpiralStarter, attack3b4::AttackTask3B4SpiralStarter);
XRT_GUEST_ROUTINE(sym::AttackTask3B4SpiralWorker, attack3b4::AttackTask3B4SpiralWorker);
XRT_GUEST_ROUTINE(sym::AttackTask3B4AimedStarter, attack3b4::AttackTask3B4AimedStarter);
XRT_GUEST_ROUTINE(sym::AttackTask3B4AimedWorker, attack3b4::AttackTask3B4AimedWorker);
// The common libraries run their group-3 starter A here, and no copy of
// the two-channel starter of their own: it writes the values of a set
// player-state byte, leaves the owner's target player as it is and hands
// the task to that build's part two-stage worker.
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B4TwoChannelStarter, &BuildDescriptor::common_attack_tasks,
                        &attack3b4::AttackTask3B4TwoChannelStarter, &common_attack_starters::Group3AttackStarterA);
// The worker is selected by unit3a_workers but its starter by common_attack_tasks. A build's two
// fields must agree, since the worker reads the block that the starter filled.
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B4TwoChannelWorker, &BuildDescriptor::unit3a_workers,
                        &attack3b4::AttackTask3B4TwoChannelWorker, &CompositeUnit3APartTwoStageWorker);
// Starter and worker of the body shot hang on the same field, so they switch together.
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B4BodyShotStarter, &BuildDescriptor::unit3a_workers,
                        &attack3b4::AttackTask3B4BodyShotStarter, &attack3b4::CommonAttackTask3B4BodyShotStarter);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B4BodyShotWorker, &BuildDescriptor::unit3a_workers,
                        &attack3b4::AttackTask3B4BodyShotWorker, &CompositeUnit3AStoppableAimedWorker);
XRT_GUEST_ROUTINE(sym::AttackTask3B4TurretShotStarter, attack3b4::AttackTask3B4TurretShotStarter);
XRT_GUEST_ROUTINE(sym::AttackTask3B4TurretShotWorker, attack3b4::AttackTask3B4TurretShotWorker);
XRT_GUEST_ROUTINE(sym::AttackTask3B4SubTaskStarter, attack3b4::AttackTask3B4SubTaskStarter);
XRT_GUEST_ROUTINE(sym::AttackTask3B4SubTaskWorker, attack3b4::AttackTask3B4SubTaskWorker);

}  // namespace orvane::module
