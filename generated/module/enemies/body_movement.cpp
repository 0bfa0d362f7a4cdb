// The composite body's movement phases: the routines of its owner's main
// task. A phase is entered by restarting the main task on its starter,
// which fills the task's block and switches the record to the phase
// routine; every phase routine lays the body out once per frame. The
// phases: travel to a point with a table-driven speed ramp, then wander
// around the arrival point; rise (once any impulse has died out the body
// leaves upward while two anchors drift apart); and hold (layout only).
// A starter does not lay the body out, so on the frame it runs the body
// stands still.
//
// Index:
//   [memory]  the phases' block and the frame they run in
//   [travel]  BodyTravelStart, BodyTravelPhase
//   [wander]  BodyWanderStart, BodyWanderPhase
//   [rise]    BodyRiseStart, BodyRisePhase, BodyHoldPhase

#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/body_layout.h"
#include "generated/module/objects/task_manager.h"

namespace orvane::module {
namespace {
namespace body_movement {

// ---- [memory] --------------------------------------------------------------

// The phases' task memory (one 64-byte unit).
struct BodyPhaseMemory {
  be<int32_t> state;                                   // travel: 0 speeding up, 1 slowing down; rise: 0, 1, 2
  be<int32_t> countdown;                               // rise: frames before the climb
  be<int32_t> home_x, home_y;                          // wander
  be<int32_t> target_x, target_y;                      // stage x (wander: screen x while the body's flag is set)
  be<int32_t> ramp_countdown, ramp_reload, ramp_step;  // travel
  be<int32_t> half_distance;                           // travel
  uint8_t unused_40[8];
};
XRT_CHECK_OFFSET(BodyPhaseMemory, target_x, 16);
XRT_CHECK_OFFSET(BodyPhaseMemory, half_distance, 36);
XRT_CHECK_SIZE(BodyPhaseMemory, 48);

constexpr uint32_t kTravelEntries = 16;
constexpr int32_t kTravelDone = 0x80000;      // 8 pixels
constexpr int32_t kTravelStopped = 0x40000;   // 4 pixels
constexpr int32_t kWanderReached = 0x100000;  // 16 pixels
constexpr int32_t kWanderSpeed = 4;
constexpr uint32_t kRiseHeading = 256;
constexpr int32_t kRiseWait = 16, kRiseSpeed = 15;

// Runs `step` over the phase's block (taking `size` bytes when the task has
// none yet) and returns 1. Without a block the main task is ended and
// nothing is written.
template <typename Step>
uint32_t RunWithBlock(GuestContext& c, gp<TaskManager> manager, gp<MainTaskRecord> record, uint32_t size, Step&& step) {
  const uint32_t descriptor = record.address() + offsetof(MainTaskRecord, memory);
  const bool taken = c.Call<uint32_t>(sym::AllocTaskMemoryUnits, descriptor, size) != 0;
  const gp<BodyPhaseMemory> m(taken ? record->memory.address.get() : 0u);
  if (!m) {
    c.Call(sym::KillMainTask, manager);
    return 0;
  }
  step(*m);
  return 1;
}

void SwitchPhase(GuestContext& c, gp<MainTaskRecord> record, CodeSymbol phase) { record->routine = c.Address(phase); }

int32_t PhaseDraw(const GuestContext& c) { return static_cast<int32_t>(AdvanceRandomSeed(c) >> 16); }

// ---- [travel] --------------------------------------------------------------

// The travel target, a stage x, as a screen x.
int32_t TravelTargetX(const GuestContext& c, const BodyWork& w, const BodyPhaseMemory& m) {
  return SubWrap(m.target_x.get(), BodyLayerOffset(c, w));
}

// ---- [wander] --------------------------------------------------------------

// A new point up to 24 pixels left or right of home and 12 up or down.
void PickWanderTarget(const GuestContext& c, BodyPhaseMemory& m) {
  const int32_t r1 = PhaseDraw(c);
  const int32_t r2 = PhaseDraw(c);
  m.target_x = AddWrap(m.home_x.get(), FromPixels(r1 % 49 - 24));
  m.target_y = AddWrap(m.home_y.get(), FromPixels(r2 % 25 - 12));
}

uint32_t BodyTravelStart(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, gp<MainTaskRecord> record,
                         gp<be<int32_t>> parameters) {
  return RunWithBlock(c, manager, record, sizeof(BodyPhaseMemory), [&](BodyPhaseMemory& m) {
    BodyWork& w = *BodyWorkOf(owner);
    m.state = 0;

    int32_t n = parameters[0].get();
    if (n < 0) n = 0;
    if (n > static_cast<int32_t>(kTravelEntries) - 1) n = kTravelEntries - 1;
    const gp<SpeedRampEntry> entry(c.Address(sym::BodyTravelTable) + static_cast<uint32_t>(n) * sizeof(SpeedRampEntry));
    m.ramp_countdown = entry->reload;
    m.ramp_reload = entry->reload;
    m.ramp_step = entry->step;

    m.target_x = parameters[1];
    m.target_y = parameters[2];
    if (w.speed.get() == 0) w.speed = 1;

    const int32_t tx = TravelTargetX(c, w, m);
    m.half_distance = EstimatedDistance(tx, m.target_y.get(), w.x.get(), w.y.get()) / 2;
    w.heading = static_cast<int32_t>(BodyDirection(c, tx, m.target_y.get(), w.x.get(), w.y.get()));
    SwitchPhase(c, record, sym::BodyTravelPhase);
  });
}

uint32_t BodyTravelPhase(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, gp<MainTaskRecord> record) {
  return RunWithBlock(c, manager, record, 0, [&](BodyPhaseMemory& m) {
    const gp<BodyWork> work = BodyWorkOf(owner);
    BodyWork& w = *work;
    MoveBodyAndLayout(c, work);

    const int32_t tx = TravelTargetX(c, w, m);
    const int32_t ty = m.target_y.get();
    const int32_t d = EstimatedDistance(tx, ty, w.x.get(), w.y.get());
    if (m.state.get() == 0) {
      const uint32_t to = BodyDirection(c, tx, ty, w.x.get(), w.y.get());
      w.heading = static_cast<int32_t>(c.Call<uint32_t>(sym::TurnAngleToward, to, w.heading.get(), 4u));
      if (d <= m.half_distance.get()) {
        m.state = 1;
      } else {
        m.ramp_countdown = SubWrap(m.ramp_countdown.get(), 1);
        if (m.ramp_countdown.get() < 0) {
          m.ramp_countdown = m.ramp_reload;
          w.speed = AddWrap(w.speed.get(), m.ramp_step.get());
        }
        if (d <= kTravelDone) m.state = 1;
      }
    }
    // Slowing down, also from the frame the body got there: the heading
    // stays, so a body that overshoots does not turn back.
    if (m.state.get() == 1) {
      m.ramp_countdown = SubWrap(m.ramp_countdown.get(), 1);
      if (m.ramp_countdown.get() < 0) {
        m.ramp_countdown = m.ramp_reload;
        w.speed = SubWrap(w.speed.get(), m.ramp_step.get());
      }
    }
    if (w.speed.get() > 0 && d >= kTravelStopped) return;
    w.speed = 0;
    if (record->initial.get() == c.Address(sym::BodyWanderStart)) return;
    StackFrame frame(c.ctx, c.base, kTaskParameterSize);
    const gp<be<int32_t>> wander = frame.Alloc<be<int32_t>>(kTaskParameterSize / 4);
    wander[0] = kWanderSpeed;
    c.Call(sym::InitMainTaskRecord, manager, c.Address(sym::BodyWanderStart), wander);
  });
}

uint32_t BodyWanderStart(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, gp<MainTaskRecord> record,
                         gp<be<int32_t>> parameters) {
  return RunWithBlock(c, manager, record, sizeof(BodyPhaseMemory), [&](BodyPhaseMemory& m) {
    BodyWork& w = *BodyWorkOf(owner);
    m.home_x = w.x;
    m.home_y = w.y;
    PickWanderTarget(c, m);
    w.speed = parameters[0];
    SwitchPhase(c, record, sym::BodyWanderPhase);
  });
}

// The body circles its home at the speed its starter gave by turning toward
// points around it.
uint32_t BodyWanderPhase(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, gp<MainTaskRecord> record) {
  return RunWithBlock(c, manager, record, 0, [&](BodyPhaseMemory& m) {
    const gp<BodyWork> work = BodyWorkOf(owner);
    BodyWork& w = *work;
    MoveBodyAndLayout(c, work);

    const int32_t tx =
        w.screen_targets.get() == 0 ? SubWrap(m.target_x.get(), BodyLayerOffset(c, w)) : m.target_x.get();
    const int32_t ty = m.target_y.get();
    const uint32_t to = BodyDirection(c, tx, ty, w.x.get(), w.y.get());
    w.heading = static_cast<int32_t>(TurnAngle(to, w.heading.get(), 4));
    if (EstimatedDistance(tx, ty, w.x.get(), w.y.get()) <= kWanderReached) PickWanderTarget(c, m);
  });
}

// ---- [rise] ----------------------------------------------------------------

uint32_t BodyRiseStart(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, gp<MainTaskRecord> record) {
  return RunWithBlock(c, manager, record, sizeof(BodyPhaseMemory), [&](BodyPhaseMemory& m) {
    BodyWork& w = *BodyWorkOf(owner);
    m.state = 0;
    w.speed = 1;
    w.heading = static_cast<int32_t>(kRiseHeading);
    SwitchPhase(c, record, sym::BodyRisePhase);
  });
}

// Speed 1 upward until the impulse has died out, 17 frames more, then speed
// 15; anchors 2 and 3 drift apart on either side of straight up.
uint32_t BodyRisePhase(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, gp<MainTaskRecord> record) {
  return RunWithBlock(c, manager, record, 0, [&](BodyPhaseMemory& m) {
    const gp<BodyWork> work = BodyWorkOf(owner);
    BodyWork& w = *work;
    if (m.state.get() == 0 && w.impulse_speed.get() <= 0) {
      m.state = 1;
      m.countdown = kRiseWait;
    }
    if (m.state.get() == 1) {
      m.countdown = SubWrap(m.countdown.get(), 1);
      if (m.countdown.get() < 0) {
        w.speed = kRiseSpeed;
        m.state = 2;
      }
    }

    const int32_t r1 = PhaseDraw(c), r2 = PhaseDraw(c), r3 = PhaseDraw(c), r4 = PhaseDraw(c);
    MoveAlong(c, w.anchor_pos[2][0], w.anchor_pos[2][1], static_cast<uint32_t>(r2 % 9 + 264) & kAngleMask, r1 % 5 + 8);
    MoveAlong(c, w.anchor_pos[3][0], w.anchor_pos[3][1], static_cast<uint32_t>(248 - r4 % 9) & kAngleMask, r3 % 5 + 8);

    MoveBodyAndLayout(c, work);
  });
}

// No routine of the game starts it: the body is laid out and nothing else.
uint32_t BodyHoldPhase(GuestContext& c, gp<ObjectRecord> owner) { return MoveBodyAndLayout(c, BodyWorkOf(owner)); }

}  // namespace body_movement
}  // namespace

XRT_GUEST_ROUTINE(sym::BodyTravelStart, body_movement::BodyTravelStart);
XRT_GUEST_ROUTINE(sym::BodyTravelPhase, body_movement::BodyTravelPhase);
XRT_GUEST_ROUTINE(sym::BodyWanderStart, body_movement::BodyWanderStart);
XRT_GUEST_ROUTINE(sym::BodyWanderPhase, body_movement::BodyWanderPhase);
XRT_GUEST_ROUTINE(sym::BodyRiseStart, body_movement::BodyRiseStart);
XRT_GUEST_ROUTINE(sym::BodyRisePhase, body_movement::BodyRisePhase);
XRT_GUEST_ROUTINE(sym::BodyHoldPhase, body_movement::BodyHoldPhase);

}  // namespace orvane::module
