// Phase cycle B of a composite owner: random moves under a fixed schedule of
// tasks, then eighteen objects held on two curves about the owner and
// released one by one toward its target, and back to the first phase.
#include "generated/module/math/random_angles.h"
#include "generated/module/stage/phase_cycles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace cycle_b {

using OwnerWork = G2AWorkArea;

// The angle at which the arm and the swing rest: phase 2 starts both here, swings about it, and
// turns both back toward it before handing over.
constexpr uint32_t kFacing = 256;

// -- Phase 1 -----------------------------------------------------------------

struct Phase1 {
  // Holds a Movement value. Wander steps it, but RunSchedule also writes it to bring in the fast
  // moves.
  be<uint32_t> movement;
  be<int32_t> movement_timer;
  be<uint32_t> schedule;
  be<int32_t> schedule_timer;
  uint8_t unused_16[4];
  be<int32_t> unused_20, unused_24, unused_28, unused_32;
  // Not set by the init routine. Schedule step 0 writes it before steps 3 and 7 read it, so the
  // steps must keep their order.
  be<uint32_t> segment_fan_task;
  be<uint32_t> stream_task;
  be<uint32_t> pincer_fan_task;
  be<uint32_t> aimed_fan_task;  // 0 = none
};
XRT_CHECK_OFFSET(Phase1, segment_fan_task, 36);
// Thirteen words of four bytes. The block's layout is fixed, so a field can't be dropped or moved
// without breaking these checks.
XRT_CHECK_SIZE(Phase1, 52);

// Each pair is a state that starts a move and a state that waits for it to end. Wander stays
// within its pair; once the schedule has set kFastMove, nothing in phase 1 leads back to the slow
// pair.
enum Movement : uint32_t { kSlowMove = 0, kSlowMoving = 1, kFastMove = 2, kFastMoving = 3 };

uint32_t CycleBPhase1Init(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  const PhaseTask t{c, owner, manager, handle};
  const gp<Phase1> m = t.TakeMemory<Phase1>();
  if (!m) return t.EndWithoutMemory();
  m->movement = kSlowMove;
  // Spaces the opening move below from the first slow move, because kSlowMove does not ask whether
  // the mover is idle.
  m->movement_timer = 192;
  m->schedule = 0;
  m->schedule_timer = 64;
  m->unused_20 = 5;
  m->unused_24 = 5;
  m->unused_28 = 8;
  m->unused_32 = 8;
  m->stream_task = 0;
  m->pincer_fan_task = 0;
  m->aimed_fan_task = 0;
  const gp<OwnerWork> w = t.OwnerWork<OwnerWork>();
  w->move_param = 4;
  w->move_heading = 0;
  t.MoveOwner(sym::CycleBMoveTask, 4, Pixels(120), Pixels(240));
  t.SwitchTo(sym::CycleBPhase1Step);
  return 1;
}

// Slow moves about (120, 250) until the schedule asks for fast ones over a
// wider field; a new move starts only once the last one has ended.
void Wander(const PhaseTask& t, gp<Phase1> m) {
  switch (m->movement.get()) {
    case kSlowMove: {
      // Nothing reloads this timer, so it delays just the first slow move. Later ones start on the
      // step after the mover is found idle.
      if (CountingDown(m->movement_timer)) break;
      const int32_t rx = static_cast<int32_t>(t.c.Call<uint32_t>(sym::RandomInt, 10u));
      const int32_t ry = static_cast<int32_t>(t.c.Call<uint32_t>(sym::RandomInt, 8u));
      // The division truncates toward zero, which favours the middle: rx of 4, 5 or 6 all give x
      // 120. Draws of 0 and 0 give (104, 234); rx 9 and ry 7 give (136, 258).
      t.MoveOwner(sym::CycleBMoveTask, 2, Pixels(((rx - 5) / 2 + 15) * 8), Pixels(250 + (ry - 4) / 2 * 8));
      m->movement = kSlowMoving;
      break;
    }
    case kSlowMoving:
      if (t.MoverIdle(sym::CycleBHoldTask)) m->movement = kSlowMove;
      break;
    case kFastMove: {
      // The schedule can set kFastMove while a slow move is still under way, so this state has to
      // check for itself that the mover is idle.
      if (!t.MoverIdle(sym::CycleBHoldTask)) break;
      const int32_t rx = static_cast<int32_t>(t.c.Call<uint32_t>(sym::RandomInt, 16u));
      const int32_t ry = static_cast<int32_t>(t.c.Call<uint32_t>(sym::RandomInt, 6u));
      // Draws of 0 and 0 give (56, 226); rx 15 and ry 5 give (176, 266).
      t.MoveOwner(sym::CycleBMoveTask, 5, Pixels((rx + 7) * 8), Pixels(226 + ry * 8));
      m->movement = kFastMoving;
      break;
    }
    case kFastMoving:
      if (t.MoverIdle(sym::CycleBHoldTask)) m->movement = kFastMove;
      break;
    default:
      break;
  }
}

// The fixed schedule of 20-pool and 30-pool tasks; true when it has handed
// over to phase 2.
bool RunSchedule(const PhaseTask& t, gp<Phase1> m) {
  // A reference into the task's memory, so each new value set below lasts into the next step's
  // call.
  be<int32_t>& timer = m->schedule_timer;
  switch (m->schedule.get()) {
    case 0:
      if (CountingDown(timer)) break;
      m->segment_fan_task = t.Start(sym::StartTask30, sym::G2ASegmentAimedFanStarter);
      timer = 64;
      m->schedule = 1;
      break;
    case 1:
      if (CountingDown(timer)) break;
      t.Start(sym::StartTask20, sym::StartPartOrderH);
      t.Start(sym::StartTask20, sym::StartPartOrderG);
      timer = 48;
      m->schedule = 2;
      break;
    case 2:
      if (CountingDown(timer)) {
        // CountingDown still returns true on the call that brings the timer to 0, so this runs
        // once, one step before the stream starts. Wander has already run in this step and acts on
        // the change in the next.
        if (timer.get() == 0) m->movement = kFastMove;
        break;
      }
      timer = 128;
      m->schedule = 3;
      m->stream_task = t.Start(sym::StartTask30, sym::G2AStreamSpawnerStarter);
      break;
    case 3:
      // The order of the tests matters: the 128 counts start only once the stream task has ended,
      // so they are a pause after it and not a limit on it.
      if (t.Runs30(m->stream_task) || CountingDown(timer)) break;
      // The segment fan has run since step 0. It is signalled here, and step 7 waits until it no
      // longer runs.
      t.c.Call<uint32_t>(sym::SignalTask30, t.manager, m->segment_fan_task.get());
      timer = 48;
      m->schedule = 4;
      m->aimed_fan_task = t.Start(sym::StartTask30, sym::G2AAimedFanStarter);
      break;
    case 4:
      if (CountingDown(timer)) break;
      t.Start(sym::StartTask20, sym::StartPartOrderB);
      m->schedule = 5;
      timer = 48;
      break;
    case 5:
      if (CountingDown(timer)) break;
      timer = 64;
      m->schedule = 6;
      m->pincer_fan_task = t.Start(sym::StartTask30, sym::G2APincerFanStarter);
      break;
    case 6:
      if (t.Runs30(m->pincer_fan_task)) break;
      // This case is entered again on each step of the countdown below. Clearing the handle makes
      // the signal go out once.
      if (m->aimed_fan_task.get() != 0) {
        t.c.Call<uint32_t>(sym::SignalTask30, t.manager, m->aimed_fan_task.get());
        m->aimed_fan_task = 0;
      }
      if (CountingDown(timer)) break;
      t.Start(sym::StartTask20, sym::StartPartOrderA);
      t.Start(sym::StartTask20, sym::StartPartOrderF);
      t.Start(sym::StartTask20, sym::StartPartOrderE);
      timer = 32;
      m->schedule = 7;
      break;
    case 7:
      // Phase 2 can't begin while the segment fan still runs; the last 32 counts start after it
      // has ended.
      if (t.Runs30(m->segment_fan_task) || CountingDown(timer)) break;
      t.EndPhase(sym::CycleBPhase2Init);
      return true;
    default:
      break;
  }
  return false;
}

uint32_t CycleBPhase1Step(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  const PhaseTask t{c, owner, manager, handle};
  const gp<Phase1> m = t.Memory5<Phase1>();
  if (!m) return t.EndWithoutMemory();
  Wander(t, m);
  // The result can be dropped because nothing follows in this step that would have to be skipped
  // after the hand-over.
  RunSchedule(t, m);
  return 1;
}

// -- Phase 2 -----------------------------------------------------------------

struct Phase2 {
  be<uint32_t> state;
  be<int32_t> timer;
  be<uint32_t> walk_task;  // the last curve walk
  be<int32_t> launch_countdown;
  be<int32_t> launch_reload;
  uint8_t unused_20[8];
  be<int32_t> unused_28, unused_32;
  be<int32_t> launches_left;
  be<int32_t> launches_per_volley;
  be<uint32_t> random_bit;
  be<int32_t> volleys_left;
  uint8_t unused_52[4];
  be<int32_t> unused_56, unused_60, unused_64;
  // Not set by the init routine; state 10 writes it before states 20 and 30 use it.
  be<uint32_t> curve_fan_task;
  be<uint32_t> swing_phase;
  be<int32_t> unused_76;
  be<int32_t> to_create;
  be<int32_t> create_countdown;
  be<int32_t> create_reload;
  be<uint32_t> next_index;
  be<uint32_t> aiming;  // 1: swing and aim each frame
};
XRT_CHECK_OFFSET(Phase2, launches_left, 36);
XRT_CHECK_OFFSET(Phase2, curve_fan_task, 68);
XRT_CHECK_OFFSET(Phase2, to_create, 80);
XRT_CHECK_SIZE(Phase2, 100);

uint32_t CycleBPhase2Init(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  const PhaseTask t{c, owner, manager, handle};
  const gp<Phase2> m = t.TakeMemory<Phase2>();
  if (!m) return t.EndWithoutMemory();
  m->state = 0;
  m->timer = 1;
  m->launch_countdown = 64;
  m->launch_reload = 64;
  m->launches_left = 8;
  m->launches_per_volley = 8;
  // One draw serves the whole phase, so each curve walk gets the same bit. It comes from bit 16
  // because the low bits of a generator modulo 2^32 repeat quickly; the lowest merely alternates.
  m->random_bit = (AdvanceSeed(c) >> 16) & 1;
  m->volleys_left = 1;
  m->to_create = static_cast<int32_t>(G2AWorkArea::kSatellites);
  m->create_countdown = 0;
  // RunsOut fires when the count drops below 0, so a start of 0 fires at once and a reload of 2
  // then gives one object every third step.
  m->create_reload = 2;
  m->next_index = 0;
  m->aiming = 1;
  m->unused_28 = 0;
  m->unused_32 = 0;
  m->unused_56 = 0;
  m->unused_60 = 128;
  m->unused_64 = 96;
  m->unused_76 = 0;
  // The swing phase is not set: the swing goes on from what the block held.
  const gp<OwnerWork> w = t.OwnerWork<OwnerWork>();
  w->Tail().arm_angle = kFacing;
  w->Tail().swing_angle = kFacing;
  w->move_param = 4;
  w->move_heading = 0;
  t.MoveOwner(sym::G2ATrackStarter, 4, Pixels(120), Pixels(270));
  for (SatelliteSlot& s : w->satellite_slots) {
    // State 30 of an earlier round leaves the slots released, and HoldFormation passes over
    // released slots, so each must be taken back here.
    s.released = 0;
    // Gives even delays from 8 to 40; a remainder of 5 gives 18. The delay must not be 0, since
    // ReleaseSatellites would then never release the slot. It stays untouched until state 30
    // starts counting.
    s.release_delay = static_cast<int32_t>(8 + 2 * ((AdvanceSeed(c) >> 16) % 17));
  }
  t.SwitchTo(sym::CycleBPhase2Step);
  return 1;
}

// Aims at the target a unit every fourth frame and swings.
void AimAndSwing(const PhaseTask& t, gp<Phase2> m, gp<OwnerWork> w) {
  const uint32_t target = t.c.Call<uint32_t>(sym::AngleToTarget, t.owner, w->origin_x.get(), w->origin_y.get());
  // True when the frame counter is a multiple of 4, so turning the arm by 40 units takes about 160
  // frames.
  if ((Word(t.c, sym::StageFrameCounter).get() & 3) == 0) {
    w->Tail().arm_angle = t.c.Call<uint32_t>(sym::TurnAngleToward, target, w->Tail().arm_angle.get(), 1u);
  }
  m->swing_phase = m->swing_phase.get() + 2;
  // Multiplying by 16 and shifting by 11 divides the sine by 128: a sine of 1280 gives 10, so the
  // swing angle is 266.
  w->Tail().swing_angle = kFacing + static_cast<uint32_t>(MulWrap(Sine(t.c, m->swing_phase.get()), 16) >> 11);
}

// Whole pixels plus 512 of a 16.16 coordinate, as the curve takes them.
uint32_t CurveCoordinate(int32_t value) { return static_cast<uint32_t>(value / 0x10000 + 512); }

// The held satellites follow the owner's two curves: curve 1 as the owner's
// pattern gives it, curve 2 from its start over a point 48 above the owner
// to its end.
void HoldFormation(const PhaseTask& t, gp<OwnerWork> w) {
  for (uint32_t k = 0; k < kCycleBCurvePoints; ++k) {
    SatelliteSlot& s = w->satellite_slots[k];
    if (s.released.get() != 0) continue;
    // The called routine takes guest addresses, so the slot's address is built from the owner's
    // work area and the slot index.
    const uint32_t held = w.address() + offsetof(OwnerWork, satellite_slots) + k * sizeof(SatelliteSlot);
    // Nine slots at steps of 16 run from 0 to 128, so both ends of the curve are occupied.
    t.c.Call(sym::UnitPatternStep, 0u, 16 * k, held + offsetof(SatelliteSlot, x), held + offsetof(SatelliteSlot, y), w);
  }
  StackFrame frame(t.c.ctx, t.c.base, 5 * 8);
  // Five pairs of words: four control points, then the pair at byte 32 that receives each result.
  const gp<be<uint32_t>> points = frame.Alloc<be<uint32_t>>(10);
  points[0] = CurveCoordinate(w->part_records[21].anchor_x);
  points[1] = CurveCoordinate(w->part_records[21].anchor_y);
  // Both inner control points are the same spot, which pulls the middle of the curve up toward it.
  points[2] = points[4] = CurveCoordinate(w->origin_x);
  points[3] = points[5] = CurveCoordinate(SubWrap(w->origin_y, Pixels(48)));
  points[6] = CurveCoordinate(w->part_records[22].anchor_x);
  points[7] = CurveCoordinate(w->part_records[22].anchor_y);
  const uint32_t p = points.address();
  for (uint32_t k = 0; k < kCycleBCurvePoints; ++k) {
    SatelliteSlot& s = w->satellite_slots[kCycleBCurvePoints + k];
    if (s.released.get() != 0) continue;
    t.c.Call(sym::BezierPoint128, 16 * k, p, p + 8, p + 16, p + 24, p + 32);
    // The conversion to signed comes before the subtraction, so 509 becomes -3. Satellites on this
    // curve sit on whole pixels.
    s.x = Pixels(static_cast<int32_t>(points[8].get()) - 512);
    s.y = Pixels(static_cast<int32_t>(points[9].get()) - 512);
  }
}

// Counts the satellites' delays down and releases each toward the target
// when its delay runs out; true when none is held any more.
bool ReleaseSatellites(const PhaseTask& t, gp<OwnerWork> w) {
  bool held = false;
  for (SatelliteSlot& s : w->satellite_slots) {
    if (s.release_delay.get() != 0) {
      s.release_delay = s.release_delay.get() - 1;
      if (s.release_delay.get() == 0) {
        // Measured from the owner's origin and not from the satellite, at the moment of its own
        // release, so satellites let go on different steps can get different angles.
        s.release_angle = t.c.Call<uint32_t>(sym::AngleToTarget, t.owner, w->origin_x.get(), w->origin_y.get());
        s.release_delay = 0;
        s.released = 1;
      }
    }
    // Tested after the release above, so the call that frees the last satellite already returns
    // true. The loop has no early exit because each delay must count on each call.
    if (s.released.get() == 0) held = true;
  }
  return !held;
}

uint32_t CycleBPhase2Step(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  const PhaseTask t{c, owner, manager, handle};
  const gp<Phase2> m = t.Memory5<Phase2>();
  if (!m) return t.EndWithoutMemory();
  const gp<OwnerWork> w = t.OwnerWork<OwnerWork>();
  if (m->aiming.get() != 0) AimAndSwing(t, m, w);
  // Runs before the state switch, so a satellite released in this step has just been placed and
  // keeps that position in its slot.
  HoldFormation(t, w);

  switch (m->state.get()) {
    case 0:
      // The creation count is not touched until the timer has run out, because the first test cuts
      // the second off.
      if (CountingDown(m->timer) || !RunsOut(m->create_countdown, m->create_reload)) break;
      t.SpawnObject(212, w->origin_x, w->origin_y, m->next_index, 0, 6);
      m->next_index = m->next_index.get() + 1;
      m->to_create = m->to_create.get() - 1;
      if (m->to_create.get() <= 0) {
        m->state = 10;
        m->timer = 48;
        // State 20 leaves the stop set, so it is cleared before this round's walks are launched.
        w->Tail().walk_stop = 0;
      }
      break;
    case 10:
      if (CountingDown(m->timer)) {
        // Reached once, on the step that brings the 48 counts to 0; launches start counting on the
        // next step.
        if (m->timer.get() == 0) m->curve_fan_task = t.Start(sym::StartTask30, sym::G2ACurveFanStarter);
        break;
      }
      // A reload of 64 means a launch every 65 steps, so the volley of eight takes 520.
      if (!RunsOut(m->launch_countdown, m->launch_reload)) break;
      m->walk_task = t.StartWithWords(sym::StartTask30, sym::G2ACurveWalkStarter, {m->random_bit.get(), 1, 4, 0});
      m->launches_left = m->launches_left.get() - 1;
      if (m->launches_left.get() > 0) break;
      m->volleys_left = m->volleys_left.get() - 1;
      m->launches_left = m->launches_per_volley.get();
      if (m->volleys_left.get() <= 0) {
        m->state = 20;
        m->timer = 128;
      }
      break;
    case 20:
      if (CountingDown(m->timer)) break;
      c.Call<uint32_t>(sym::SignalTask30, manager, m->curve_fan_task.get());
      w->Tail().walk_stop = 1;
      m->state = 30;
      m->timer = 16;
      break;
    case 30:
      // The timer stays run out once it reaches 0, so from then on ReleaseSatellites is called on
      // each step until it reports that none is held.
      if (t.Runs30(m->curve_fan_task) || CountingDown(m->timer)) break;
      if (ReleaseSatellites(t, w)) {
        // AimAndSwing must stop here, or it would overwrite the angles that state 40 turns back.
        m->aiming = 0;
        m->state = 40;
        m->timer = 384;
      }
      break;
    case 40:
      // Both angles come back to face ahead, a unit a frame.
      w->Tail().arm_angle = c.Call<uint32_t>(sym::TurnAngleToward, kFacing, w->Tail().arm_angle.get(), 1u);
      w->Tail().swing_angle = c.Call<uint32_t>(sym::TurnAngleToward, kFacing, w->Tail().swing_angle.get(), 1u);
      // The turn back has about 384 steps at a unit each, so an arm 300 units off arrives in time.
      if (t.Runs30(m->curve_fan_task) || CountingDown(m->timer)) break;
      t.EndPhase(sym::CycleBPhase1Init);
      break;
    default:
      break;
  }
  return 1;
}

}  // namespace cycle_b
}  // namespace

// Phases change by symbol, through SwitchTo and EndPhase, so each of the four routines has to be
// bound to its own.
XRT_GUEST_ROUTINE(sym::CycleBPhase1Init, cycle_b::CycleBPhase1Init);
XRT_GUEST_ROUTINE(sym::CycleBPhase1Step, cycle_b::CycleBPhase1Step);
XRT_GUEST_ROUTINE(sym::CycleBPhase2Init, cycle_b::CycleBPhase2Init);
XRT_GUEST_ROUTINE(sym::CycleBPhase2Step, cycle_b::CycleBPhase2Step);

}  // namespace orvane::module
