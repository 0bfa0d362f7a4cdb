// Phase cycle A of a composite owner: three phases of task schedules, each
// begun by a move of the owner, that create objects of types 191 and 114 and
// lead back to the first.
#include "generated/module/enemies/type_1a3.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/stage/phase_cycles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace cycle_a {

// The cycle's owner is an object of type 1a-3.
using OwnerWork = Type1a3Work;

// The speed word handed to MoveOwner for each move in this cycle, both the initialisers' moves and
// phase 2's wandering.
constexpr uint32_t kMoveSpeed = 2;
// The x each phase starts from, in pixels. Reposition's formula mirrors around the same value, as
// its 15 * 8 is 120, so changing one without the other would put the wandering off centre.
constexpr int32_t kHomeX = 120;

// Draws one step of the seed and takes the sign from bit 16: set gives -1, clear gives 1. Each
// call moves the seed on, so adding or dropping a call changes the draws that follow.
int32_t RandomSign(const GuestContext& c) { return (AdvanceSeed(c) & 0x10000) != 0 ? -1 : 1; }

// -- Phase 1 -----------------------------------------------------------------

struct Phase1 {
  // Runs 0, 10, 20, 30, 40 in that order with no way back; only the phase's initialiser sets it to
  // 0 again. The words are stored big-endian at fixed offsets, which the checks below the struct
  // hold in place.
  be<uint32_t> state;
  be<int32_t> timer;
  be<int32_t> unused_8;
  be<int32_t> unused_12;
  be<int32_t> unused_16;
  be<int32_t> unused_20;
  // Holds the part task's handle from state 0, then the aux task's from state 30. The initialiser
  // leaves it as the block had it, and the step only writes it.
  be<uint32_t> task20;
  uint8_t unused_28[4];
  be<int32_t> unused_32;
  be<int32_t> side;
  be<uint32_t> sweep_fans_task;
  be<int32_t> parameter_a;
  be<int32_t> parameter_b;
  be<uint32_t> aimed_shots_task;
  be<int32_t> parameter_c;
  be<int32_t> unused_60;
};
XRT_CHECK_OFFSET(Phase1, task20, 24);
XRT_CHECK_OFFSET(Phase1, sweep_fans_task, 40);
XRT_CHECK_SIZE(Phase1, 64);

// Fills the task's memory, sends the owner to (120, 260) and only then switches the task to the
// step routine, so the step finds its state set and the move already ordered. Without memory the
// task ends before anything of the owner is touched.
uint32_t CycleAPhase1Init(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager,
                          uint32_t handle) {
  const PhaseTask t{c, owner, manager, handle};
  const gp<Phase1> m = t.TakeMemory<Phase1>();
  if (!m) return t.EndWithoutMemory();
  m->state = 0;
  m->timer = 0;
  m->unused_8 = 0;
  m->unused_12 = 128;
  m->unused_16 = 4;
  m->unused_20 = 1;
  m->unused_32 = 0;
  m->side = RandomSign(c);
  m->sweep_fans_task = 0;
  m->parameter_a = 5;
  m->parameter_b = 48;
  m->aimed_shots_task = 0;
  m->parameter_c = 3;
  m->unused_60 = 2;
  t.OwnerWork<OwnerWork>()->word_16 = 0;
  t.MoveOwner(sym::CycleAMoveTask, kMoveSpeed, Pixels(kHomeX), Pixels(260));
  t.SwitchTo(sym::CycleAPhase1Step);
  return 1;
}

// Runs one state per call and returns 1 while the phase goes on. A state that still has to wait
// breaks out without changing the state, so the same test is made again on the next call.
uint32_t CycleAPhase1Step(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager,
                          uint32_t handle) {
  const PhaseTask t{c, owner, manager, handle};
  const gp<Phase1> m = t.Memory5<Phase1>();
  if (!m) return t.EndWithoutMemory();
  switch (m->state.get()) {
    case 0:
      // The order of the two tests matters: the timer is not looked at until the mover rests, so
      // time spent moving does not use up the wait.
      if (!t.MoverIdle(sym::CycleAHoldTask) || CountingDown(m->timer)) break;
      m->task20 = t.Start(sym::StartTask20, sym::CycleAPartTask);
      m->timer = 64;
      m->state = 10;
      break;
    case 10:
      // The handle tested here is still the initialiser's 0, since the aimed shots are not started
      // before state 20.
      if (t.Runs30(m->aimed_shots_task) || CountingDown(m->timer)) break;
      // The task gets the values from before the two updates that follow: 5 and 48 are passed, and
      // the memory then holds 8 and 16.
      m->sweep_fans_task = t.StartWithWords(sym::StartTask30, sym::StartSweepFans,
                                            {static_cast<uint32_t>(m->parameter_a.get()),
                                             static_cast<uint32_t>(m->parameter_b.get())});
      m->parameter_a = AddWrap(m->parameter_a, 3);
      m->parameter_b = SubWrap(m->parameter_b, 32);
      m->timer = 112;
      m->state = 20;
      break;
    case 20:
      // Runs30 comes first, so the 112 set in state 10 starts to count only after the sweep fans'
      // task has ended. State 30 treats the aimed shots and their 96 in the same way.
      if (t.Runs30(m->sweep_fans_task) || CountingDown(m->timer)) break;
      m->aimed_shots_task = t.StartWithWords(sym::StartTask30, sym::StartAimedShots,
                                             {static_cast<uint32_t>(m->parameter_c.get())});
      m->parameter_c = AddWrap(m->parameter_c, 1);
      m->timer = 96;
      m->state = 30;
      break;
    case 30:
      if (t.Runs30(m->aimed_shots_task) || CountingDown(m->timer)) break;
      m->task20 = t.Start(sym::StartTask20, sym::CycleAAuxTask);
      m->timer = 32;
      m->state = 40;
      break;
    case 40:
      if (CountingDown(m->timer)) break;
      // Hands the task over to phase 2's initialiser, which lays its own struct over the task's
      // memory and starts again at state 0.
      return t.EndPhase(sym::CycleAPhase2Init);
    default:
      break;
  }
  return 1;
}

// -- Phase 2 -----------------------------------------------------------------

struct Phase2 {
  // Runs from 0 to 50 in tens, never backwards. States 10 and 30 repeat until their counters of
  // objects and launches reach 0.
  be<uint32_t> state;
  be<int32_t> timer;
  be<int32_t> object_countdown;
  be<int32_t> object_reload;
  be<int32_t> objects_left;
  be<uint32_t> object_word;
  be<uint32_t> task20;
  // Written in state 20 and read in state 40 to end the stream, so it needs no start value. It
  // lies at byte 28, where Phase3 has its object count.
  be<uint32_t> stream_task;
  be<uint32_t> repositioning;  // 1: the owner wanders between the sides
  // 1 or -1: the side of x 120 the next wandering move goes to. It is random at first and flips
  // after each move.
  be<int32_t> side;
  be<uint32_t> launch_task;  // the last single aimed shot
  be<int32_t> launch_countdown;
  // Shortened by 16 before it is copied to the countdown, so the first wait uses 128 and the
  // second already 112.
  be<int32_t> launch_interval;
  be<int32_t> launches_left;
  be<uint32_t> launch_parameter;
  be<int32_t> unused_60;
  uint8_t unused_64[4];
  be<int32_t> unused_68;
  be<int32_t> unused_72;
  be<int32_t> unused_76;
};
XRT_CHECK_OFFSET(Phase2, repositioning, 32);
XRT_CHECK_OFFSET(Phase2, launch_parameter, 56);
XRT_CHECK_SIZE(Phase2, 80);

// Sets up four objects and five launches, then orders the move to (120, 260). The owner's step
// signal is cleared here and raised again in state 40, so it stays 0 through the attacks in
// between.
uint32_t CycleAPhase2Init(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager,
                          uint32_t handle) {
  const PhaseTask t{c, owner, manager, handle};
  const gp<Phase2> m = t.TakeMemory<Phase2>();
  if (!m) return t.EndWithoutMemory();
  m->state = 0;
  m->timer = 0;
  m->object_countdown = 0;
  m->object_reload = 128;
  m->objects_left = 4;
  m->object_word = 1;
  m->repositioning = 0;
  m->side = RandomSign(c);
  m->launch_task = 0;
  m->launch_countdown = 128;
  m->launch_interval = 128;
  m->launches_left = 5;
  m->launch_parameter = 0;
  m->unused_60 = 0;
  m->unused_68 = 0;
  m->unused_72 = 0;
  m->unused_76 = 2;
  const gp<OwnerWork> w = t.OwnerWork<OwnerWork>();
  w->word_16 = 0;
  t.MoveOwner(sym::CycleAMoveTask, kMoveSpeed, Pixels(kHomeX), Pixels(260));
  w->Late().step_signal = 0;
  t.SwitchTo(sym::CycleAPhase2Step);
  return 1;
}

// While re-positioning, each rest of the mover sends the owner to the other
// side: x 24 to 72 or 168 to 216, y 242 to 258.
void Reposition(const PhaseTask& t, gp<Phase2> m) {
  // A new target is given only when the mover rests, so a move under way is never cut short by the
  // next one.
  if (m->repositioning.get() != 1 || !t.MoverIdle(sym::CycleAHoldTask)) return;
  const int32_t column = static_cast<int32_t>(t.c.Call<uint32_t>(sym::RandomInt, 6u));
  // The column is counted in steps of 8 pixels from the centre. Column 2 gives (8 + 15) * 8 = 184
  // for side 1 and (-8 + 15) * 8 = 56 for side -1, both 64 pixels from x 120.
  const int32_t x = ((column + 6) * m->side.get() + 15) * 8;
  const int32_t row = static_cast<int32_t>(t.c.Call<uint32_t>(sym::RandomInt, 2u));
  const int32_t y = 242 + row * 8;
  t.MoveOwner(sym::CycleAMoveTask, kMoveSpeed, Pixels(x), Pixels(y));
  m->side = -m->side.get();
}

uint32_t CycleAPhase2Step(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager,
                          uint32_t handle) {
  const PhaseTask t{c, owner, manager, handle};
  const gp<Phase2> m = t.Memory5<Phase2>();
  if (!m) return t.EndWithoutMemory();
  const gp<OwnerWork> w = t.OwnerWork<OwnerWork>();
  // Runs ahead of the switch on each call, whatever the state, so the owner goes on wandering
  // through states 20 to 50 once state 10 has set the flag. The first such move comes on the call
  // after that at the earliest.
  Reposition(t, m);
  switch (m->state.get()) {
    case 0:
      if (!t.MoverIdle(sym::CycleAHoldTask) || CountingDown(m->timer)) break;
      c.Call(sym::PushSoundCommand, 6u, 216u, 125u, 254u);
      m->task20 = t.Start(sym::StartTask20, sym::CycleAPartTask);
      m->timer = 64;
      m->state = 10;
      break;
    case 10:
      // The object countdown is left alone until the timer has run out, so the spacing of the
      // objects begins only after the opening wait of 64.
      if (CountingDown(m->timer) || !RunsOut(m->object_countdown, m->object_reload)) break;
      // The last argument is the parity of the objects left: with 4, 3, 2 and 1 left it is 0, 1, 0
      // and 1. The count must therefore be lowered after the call, not before.
      t.SpawnObject(191, w->x, w->y, m->object_word,
                    static_cast<uint32_t>(m->objects_left.get()) & 1);
      m->object_word = 1;
      m->objects_left = m->objects_left.get() - 1;
      if (m->objects_left.get() <= 0) {
        m->repositioning = 1;
        m->timer = 0;
        m->state = 20;
      }
      break;
    case 20:
      if (CountingDown(m->timer)) break;
      m->stream_task = t.Start(sym::StartTask30, sym::StartTrackingStream);
      m->state = 30;
      break;
    case 30: {
      // While the last shot's task runs, the launch countdown stands still, so the interval is
      // measured from the end of one shot to the start of the next.
      if (CountingDown(m->timer) || t.Runs30(m->launch_task)) break;
      m->launch_countdown = m->launch_countdown.get() - 1;
      // Zero still waits, so a countdown of n launches on pass n + 1. From 128 down by 16, the
      // five launches come after 129, 113, 97, 81 and 65 counted passes, with parameters 0, 4, 8,
      // 12 and 16.
      if (m->launch_countdown.get() >= 0) break;
      m->launch_interval = m->launch_interval.get() - 16;
      m->launch_countdown = m->launch_interval.get();
      m->launch_task = t.StartWithWords(sym::StartTask30, sym::StartSingleAimedShot,
                                        {m->launch_parameter.get()});
      m->launch_parameter = m->launch_parameter.get() + 4;
      m->launches_left = m->launches_left.get() - 1;
      if (m->launches_left.get() <= 0) {
        m->timer = 0;
        m->state = 40;
      }
      break;
    }
    case 40:
      if (CountingDown(m->timer)) break;
      // The stream is ended by its handle rather than waited for, so it runs alongside all five
      // launches.
      c.Call<uint32_t>(sym::KillTask30, manager, m->stream_task.get());
      w->Late().step_signal = 1;
      m->task20 = t.Start(sym::StartTask20, sym::CycleAAuxTask);
      m->timer = 256;
      m->state = 50;
      break;
    case 50:
      if (CountingDown(m->timer)) break;
      return t.EndPhase(sym::CycleAPhase3Init);
    default:
      break;
  }
  return 1;
}

// -- Phase 3 -----------------------------------------------------------------

struct Phase3 {
  // Runs 0, 10, 20, 30; state 10 repeats until the 24 objects are out.
  be<uint32_t> state;
  be<int32_t> timer;
  be<int32_t> object_countdown;
  be<int32_t> object_reload;
  be<int32_t> objects_left;
  be<uint32_t> task20;
  be<uint32_t> base_direction;
  // Only its lowest bit is used, and that flips with each object, so wrapping round would not
  // disturb the alternation.
  be<uint32_t> object_count;
  be<uint32_t> sweep_phase;
  be<int32_t> sweep_countdown;
  be<int32_t> sweep_reload;
};
XRT_CHECK_OFFSET(Phase3, base_direction, 24);
XRT_CHECK_SIZE(Phase3, 44);

// Takes the owner to (120, 210), 50 pixels less in y than the other two phases start from. This
// also replaces the wandering targets of phase 2, as phase 3 has no re-positioning of its own.
uint32_t CycleAPhase3Init(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager,
                          uint32_t handle) {
  const PhaseTask t{c, owner, manager, handle};
  const gp<Phase3> m = t.TakeMemory<Phase3>();
  if (!m) return t.EndWithoutMemory();
  m->state = 0;
  m->timer = 0;
  m->object_countdown = 64;
  m->object_reload = 64;
  m->objects_left = 24;
  m->base_direction = 0;
  m->sweep_phase = 0;
  m->sweep_countdown = 0;
  m->sweep_reload = 2;
  // The object count is not set: it goes on from what the block held (most
  // often the handle phase 2 left there), which decides the first object's
  // parity.
  t.MoveOwner(sym::CycleAMoveTask, kMoveSpeed, Pixels(kHomeX), Pixels(210));
  t.SwitchTo(sym::CycleAPhase3Step);
  return 1;
}

uint32_t CycleAPhase3Step(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager,
                          uint32_t handle) {
  const PhaseTask t{c, owner, manager, handle};
  const gp<Phase3> m = t.Memory5<Phase3>();
  if (!m) return t.EndWithoutMemory();
  const gp<OwnerWork> w = t.OwnerWork<OwnerWork>();
  switch (m->state.get()) {
    case 0:
      if (!t.MoverIdle(sym::CycleAHoldTask) || CountingDown(m->timer)) break;
      c.Call(sym::PushSoundCommand, 6u, 214u, 125u, 254u);
      m->task20 = t.Start(sym::StartTask20, sym::CycleAPartTask);
      m->timer = 64;
      m->state = 10;
      break;
    case 10: {
      if (CountingDown(m->timer)) break;
      // Tested before the object countdown and apart from it, so the sweep moves on between
      // objects too. Behind the object test it would advance only when an object is created.
      if (RunsOut(m->sweep_countdown, m->sweep_reload)) m->sweep_phase = m->sweep_phase.get() + 1;
      if (!RunsOut(m->object_countdown, m->object_reload)) break;
      // Scales the sine by 16 / 8192: a sine of 4096 gives 65536 >> 13 = 8. A negative result
      // becomes a large unsigned word, and adding it to the base direction wraps round to a
      // subtraction.
      const int32_t sweep = MulWrap(Sine(c, m->sweep_phase.get()), 16) >> 13;
      t.SpawnObject(114, w->x, SubWrap(w->y, Pixels(16)),
                    m->base_direction.get() + static_cast<uint32_t>(sweep),
                    m->object_count.get() & 1);
      m->object_count = m->object_count.get() + 1;
      m->objects_left = m->objects_left.get() - 1;
      if (m->objects_left.get() <= 0) {
        m->timer = 64;
        m->state = 20;
      }
      break;
    }
    case 20:
      if (CountingDown(m->timer)) break;
      m->task20 = t.Start(sym::StartTask20, sym::CycleAAuxTask);
      m->timer = 256;
      m->state = 30;
      break;
    case 30:
      if (CountingDown(m->timer)) break;
      // Closes the cycle: phase 1's initialiser sets all its counters and parameters anew, so each
      // round starts from the same values apart from the random side.
      return t.EndPhase(sym::CycleAPhase1Init);
    default:
      break;
  }
  return 1;
}

}  // namespace cycle_a
}  // namespace

// The phases reach each other and their step routines by symbol, through SwitchTo and EndPhase, so
// each routine of the cycle is registered under the symbol those calls name.
XRT_GUEST_ROUTINE(sym::CycleAPhase1Init, cycle_a::CycleAPhase1Init);
XRT_GUEST_ROUTINE(sym::CycleAPhase1Step, cycle_a::CycleAPhase1Step);
XRT_GUEST_ROUTINE(sym::CycleAPhase2Init, cycle_a::CycleAPhase2Init);
XRT_GUEST_ROUTINE(sym::CycleAPhase2Step, cycle_a::CycleAPhase2Step);
XRT_GUEST_ROUTINE(sym::CycleAPhase3Init, cycle_a::CycleAPhase3Init);
XRT_GUEST_ROUTINE(sym::CycleAPhase3Step, cycle_a::CycleAPhase3Step);

}  // namespace orvane::module
