// The articulated enemy's movement tasks, run in the stand-alone record of
// its task manager. Four families steer the body: move to a point
// (accelerate, decelerate, then hover), hover around where the move ended,
// retreat (after a pause, speed up along heading 256) and plain drift. The
// enemy starts a family by restarting the record with its set-up routine,
// which hands over to the family's running routine; every running routine
// moves the body and so runs its frame step once per frame.
//
// Sections: [memory] [move] [hover] [retreat] [drift]
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/articulated_body.h"
#include "generated/module/objects/task_manager.h"

namespace orvane::module::articulated {
namespace move_tasks {

// ---- [memory] ---------------------------------------------------------------

// The families' task memory: one unit, taken by the set-up routine and
// freed when the record is restarted.
struct BodyMoveMemory {
  be<int32_t> state;
  be<int32_t> countdown;  // the retreat's pause
  be<int32_t> home_x, home_y;
  be<int32_t> target_x, target_y;  // screen x (layer x while the body hovers in the layer)
  be<int32_t> step_countdown;
  be<int32_t> countdown_reload;
  be<int32_t> speed_step;
  be<int32_t> half_distance;
};
XRT_CHECK_OFFSET(BodyMoveMemory, target_x, 16);
XRT_CHECK_OFFSET(BodyMoveMemory, half_distance, 36);
XRT_CHECK_SIZE(BodyMoveMemory, 40);

constexpr uint32_t kSetUpMemory = 48;  // bytes the set-up routines ask for
constexpr int32_t kLastMoveProfile = 15;
constexpr int32_t kSlowDownWithin = 0x80000, kArrivedWithin = 0x40000, kHoverWithin = 0x100000;
constexpr int32_t kHoverSpeedAfterMove = 4;
constexpr int32_t kHoverTurn = 4;
constexpr uint32_t kHoverRangeX = 48, kHoverRangeY = 24;  // around home: -24..24, -12..12 pixels
constexpr int32_t kRetreatHeading = 256;
constexpr int32_t kRetreatPause = 16;
constexpr int32_t kRetreatSpeed = 13, kRetreatPhaseRate = 15, kRetreatDrift = 48;

enum RetreatState : int32_t { kRetreatWaitDrift = 0, kRetreatPausing = 1, kRetreatRunning = 2 };
enum MovingState : int32_t { kMoveAccelerate = 0, kMoveDecelerate = 1 };

// Runs a routine's step over the record's block: a set-up routine asks for
// its size, a running routine for 0 and so gets the block its set-up took.
// Without a block (the task memory is full) the routine stays idle for the
// frame and is run again with the next.
template <typename Step>
uint32_t WithMoveMemory(GuestContext& c, gp<ObjectRecord> object, gp<MainTaskRecord> record, uint32_t size,
                        Step&& step) {
  c.Call<uint32_t>(sym::AllocTaskMemoryUnits, record.address() + offsetof(MainTaskRecord, memory), size);
  const gp<BodyMoveMemory> memory(record->memory.address.get());
  if (memory) step(*memory, *ArticulatedBodyOf(object));
  return 1;
}

void HandOver(const GuestContext& c, gp<MainTaskRecord> record, CodeSymbol next) { record->routine = c.Address(next); }

// ---- [move] -----------------------------------------------------------------

int32_t ScreenToLayer(const GuestContext& c, const ArticulatedBody& body, int32_t x) {
  return SubWrap(x, LayerOffset(c, body));
}

uint32_t BodyMoveToTask(GuestContext& c, gp<ObjectRecord> object, gp<TaskManager>, gp<MainTaskRecord> record,
                        gp<be<int32_t>> params) {
  return WithMoveMemory(c, object, record, kSetUpMemory, [&](BodyMoveMemory& m, ArticulatedBody& body) {
    m.state = kMoveAccelerate;

    // The first word numbers one of the table's profiles, clamped to the
    // table (a negative word takes the first one); it is not read as a sign
    // choosing between two entries.
    const auto profile = static_cast<uint32_t>(std::clamp(params[0].get(), 0, kLastMoveProfile));
    const auto reload = static_cast<int32_t>(Word(c, sym::BodyMoveProfileTable, 2 * profile).get());
    m.step_countdown = reload;
    m.countdown_reload = reload;
    m.speed_step = static_cast<int32_t>(Word(c, sym::BodyMoveProfileTable, 2 * profile + 1).get());
    m.target_x = params[1].get();
    m.target_y = params[2].get();
    if (body.speed.get() == 0) body.speed = 1;

    const int32_t tx = ScreenToLayer(c, body, m.target_x);
    m.half_distance = EstimatedDistance(tx, m.target_y, body.x, body.y) / 2;
    body.heading = PointAngle(c, tx, m.target_y, body.x, body.y);
    HandOver(c, record, sym::BodyMovingTask);
  });
}

uint32_t BodyMovingTask(GuestContext& c, gp<ObjectRecord> object, gp<TaskManager> manager, gp<MainTaskRecord> record,
                        gp<be<int32_t>>) {
  return WithMoveMemory(c, object, record, 0, [&](BodyMoveMemory& m, ArticulatedBody& body) {
    MoveArticulatedBody(c, ArticulatedBodyOf(object));

    const int32_t tx = ScreenToLayer(c, body, m.target_x);
    const int32_t d = EstimatedDistance(tx, m.target_y, body.x, body.y);
    bool decelerates = m.state.get() == kMoveDecelerate;
    if (m.state.get() == kMoveAccelerate) {
      body.heading = PointAngle(c, tx, m.target_y, body.x, body.y);
      if (d > m.half_distance.get()) {
        if (CountDown(m.step_countdown, m.countdown_reload)) body.speed = AddWrap(body.speed, m.speed_step);
      }
      if (d <= m.half_distance.get() || d <= kSlowDownWithin) {
        m.state = kMoveDecelerate;
        decelerates = true;
      }
    }
    if (decelerates && CountDown(m.step_countdown, m.countdown_reload)) {
      body.speed = SubWrap(body.speed, m.speed_step);
    }

    if (body.speed.get() > 0 && d >= kArrivedWithin) return;
    body.speed = 0;
    if (record->initial.get() != c.Address(sym::BodyHoverSetupTask)) {
      // The restart frees this routine's block: nothing of it is read after.
      StackFrame frame(c.ctx, c.base, kTaskParameterSize);
      const gp<be<int32_t>> hover = frame.Alloc<be<int32_t>>(kTaskParameterSize / 4);
      hover[0] = kHoverSpeedAfterMove;
      c.Call(sym::InitMainTaskRecord, manager, c.Address(sym::BodyHoverSetupTask), hover);
    }
  });
}

// ---- [hover] ----------------------------------------------------------------

// A new hover target within 24 pixels across and 12 up and down of home.
void DrawHoverTarget(GuestContext& c, BodyMoveMemory& m) {
  const auto r1 = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, kHoverRangeX));
  const auto r2 = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, kHoverRangeY));
  m.target_x = AddWrap(m.home_x, (r1 - static_cast<int32_t>(kHoverRangeX / 2)) * kUnit);
  m.target_y = AddWrap(m.home_y, (r2 - static_cast<int32_t>(kHoverRangeY / 2)) * kUnit);
}

uint32_t BodyHoverSetupTask(GuestContext& c, gp<ObjectRecord> object, gp<TaskManager>, gp<MainTaskRecord> record,
                            gp<be<int32_t>> params) {
  return WithMoveMemory(c, object, record, kSetUpMemory, [&](BodyMoveMemory& m, ArticulatedBody& body) {
    m.home_x = body.x.get();
    m.home_y = body.y.get();
    DrawHoverTarget(c, m);
    body.speed = params[0].get();
    HandOver(c, record, sym::BodyHoverTask);
  });
}

uint32_t BodyHoverTask(GuestContext& c, gp<ObjectRecord> object, gp<TaskManager>, gp<MainTaskRecord> record,
                       gp<be<int32_t>>) {
  return WithMoveMemory(c, object, record, 0, [&](BodyMoveMemory& m, ArticulatedBody& body) {
    MoveArticulatedBody(c, ArticulatedBodyOf(object));

    const int32_t tx = body.hover_in_layer.get() == 0 ? ScreenToLayer(c, body, m.target_x) : m.target_x.get();
    body.heading = TurnToward(PointAngle(c, tx, m.target_y, body.x, body.y), body.heading, kHoverTurn);
    if (EstimatedDistance(tx, m.target_y, body.x, body.y) <= kHoverWithin) DrawHoverTarget(c, m);
  });
}

// ---- [retreat] --------------------------------------------------------------

uint32_t BodyRetreatSetupTask(GuestContext& c, gp<ObjectRecord> object, gp<TaskManager>, gp<MainTaskRecord> record,
                              gp<be<int32_t>>) {
  return WithMoveMemory(c, object, record, kSetUpMemory, [&](BodyMoveMemory& m, ArticulatedBody& body) {
    m.state = kRetreatWaitDrift;
    body.speed = 1;
    body.heading = kRetreatHeading;
    HandOver(c, record, sym::BodyRetreatTask);
  });
}

// Waits for the drift of the previous motion to run out, pauses, then runs
// off along heading 256 with a drift of its own while the phase rate of the
// body's parts ramps up.
uint32_t BodyRetreatTask(GuestContext& c, gp<ObjectRecord> object, gp<TaskManager>, gp<MainTaskRecord> record,
                         gp<be<int32_t>>) {
  return WithMoveMemory(c, object, record, 0, [&](BodyMoveMemory& m, ArticulatedBody& body) {
    if (m.state.get() == kRetreatWaitDrift && body.drift_speed.get() <= 0) {
      m.state = kRetreatPausing;
      m.countdown = kRetreatPause;
    }
    if (m.state.get() == kRetreatPausing) {
      m.countdown = SubWrap(m.countdown, 1);
      if (m.countdown.get() < 0) {
        body.speed = kRetreatSpeed;
        body.part_phase_rate_target = kRetreatPhaseRate;
        StackFrame frame(c.ctx, c.base, kTaskParameterSize);
        const gp<be<int32_t>> ramp = frame.Alloc<be<int32_t>>(kTaskParameterSize / 4);
        // No free record in the pool leaves the rate where it is; the retreat
        // goes on.
        c.Call<uint32_t>(sym::StartTask20, body.task_manager.get(), c.Address(sym::RampPartPhaseRateTask), ramp);
        body.drift_speed = kRetreatDrift;
        body.drift_heading = kRetreatHeading;
        m.state = kRetreatRunning;
      }
    }
    MoveArticulatedBody(c, ArticulatedBodyOf(object));
  });
}

// ---- [drift] ----------------------------------------------------------------

uint32_t BodyDriftSetupTask(GuestContext& c, gp<ObjectRecord>, gp<TaskManager>, gp<MainTaskRecord> record,
                            gp<be<int32_t>>) {
  HandOver(c, record, sym::BodyDriftTask);
  return 1;
}

uint32_t BodyDriftTask(GuestContext& c, gp<ObjectRecord> object, gp<TaskManager>, gp<MainTaskRecord>, gp<be<int32_t>>) {
  return MoveArticulatedBody(c, ArticulatedBodyOf(object));
}

XRT_GUEST_ROUTINE(sym::BodyMoveToTask, BodyMoveToTask);
XRT_GUEST_ROUTINE(sym::BodyMovingTask, BodyMovingTask);
XRT_GUEST_ROUTINE(sym::BodyHoverSetupTask, BodyHoverSetupTask);
XRT_GUEST_ROUTINE(sym::BodyHoverTask, BodyHoverTask);
XRT_GUEST_ROUTINE(sym::BodyRetreatSetupTask, BodyRetreatSetupTask);
XRT_GUEST_ROUTINE(sym::BodyRetreatTask, BodyRetreatTask);
XRT_GUEST_ROUTINE(sym::BodyDriftSetupTask, BodyDriftSetupTask);
XRT_GUEST_ROUTINE(sym::BodyDriftTask, BodyDriftTask);

}  // namespace move_tasks
}  // namespace orvane::module::articulated
