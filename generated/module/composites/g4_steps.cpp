// Composite enemy G4's attack steps: the main gun's series and stream, the
// rotor with its row of aimed shots, and the sweep with its walking rows.
// Each is a starter and a worker on the owner's 30-record pool.
#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/g4.h"
#include "generated/module/composites/g4_common_attacks.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/effects/burst_records.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g4_steps {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// State of one gun series. The unused bytes hold the later fields at their fixed offsets: the
// schedule's 24 bytes plus 52 put speed at +76. Fields may not be moved or packed, as the checks
// below enforce.
struct SeriesBlock {
  SubTaskSchedule schedule;
  uint8_t unused_24[52];
  be<int32_t> speed, speed_reload;  // +76, +80
  uint8_t unused_84[8];
};
XRT_CHECK_OFFSET(SeriesBlock, speed, 76);
XRT_CHECK_SIZE(SeriesBlock, 92);

// Differs from the series block in keeping the last shot's direction and in where the speeds lie:
// 24 + 12 gives +36 for direction, and 40 + 40 gives +80 for speed.
struct StreamBlock {
  SubTaskSchedule schedule;  // +16: armed word, +20 its value
  uint8_t unused_24[12];
  be<int32_t> direction;  // +36: of the last shot
  uint8_t unused_40[40];
  be<int32_t> speed, speed_reload;  // +80, +84
  uint8_t unused_88[8];
};
XRT_CHECK_OFFSET(StreamBlock, direction, 36);
XRT_CHECK_OFFSET(StreamBlock, speed, 80);
XRT_CHECK_SIZE(StreamBlock, 96);

// Holds two independent schedules, one for the rotor and one for the row, so that a single task
// can drive both with different intervals.
struct RotorBlock {
  SubTaskCounters row;  // +24: the row's point index
  uint8_t unused_28[28];
  be<int32_t> rotor_countdown, rotor_interval;  // +56, +60
  be<int32_t> rotor_angle, rotor_step;          // +64, +68
  uint8_t unused_72[32];
  be<int32_t> row_kind;               // +104
  be<int32_t> row_speed, row_reload;  // +108, +112
  uint8_t unused_116[4];
  be<int32_t> rotor_speed;  // +120
  uint8_t unused_124[4];
};
XRT_CHECK_OFFSET(RotorBlock, rotor_countdown, 56);
XRT_CHECK_OFFSET(RotorBlock, row_kind, 104);
XRT_CHECK_OFFSET(RotorBlock, rotor_speed, 120);
XRT_CHECK_SIZE(RotorBlock, 128);

// Like the rotor block, two schedules side by side. `series` and `parity` outlive a single row:
// they say how many rows remain and which way the current one walks.
struct SweepBlock {
  SubTaskCounters row;                          // +24: the row's point index
  be<int32_t> sweep_countdown, sweep_interval;  // +28, +32
  be<int32_t> sweep_direction, sweep_set;       // +36, +40
  be<int32_t> sweep_speed, sweep_kind;          // +44, +48
  be<uint32_t> wobble;                          // +52
  be<int32_t> sweep_word;                       // +56: the bullets' word a10, less 64
  uint8_t unused_60[16];
  be<int32_t> series;  // +76: rows left
  uint8_t unused_80[32];
  be<int32_t> row_kind;               // +112
  be<int32_t> row_speed, row_reload;  // +116, +120
  be<int32_t> parity;                 // +124: odd rows walk back
  uint8_t unused_128[20];
};
XRT_CHECK_OFFSET(SweepBlock, sweep_countdown, 28);
XRT_CHECK_OFFSET(SweepBlock, series, 76);
XRT_CHECK_OFFSET(SweepBlock, row_kind, 112);
XRT_CHECK_OFFSET(SweepBlock, parity, 124);
XRT_CHECK_SIZE(SweepBlock, 148);

constexpr int32_t kMainGunKind = 19;
constexpr int32_t kRotorRadius = 128;
// Rows use layout points 1 to 19, so the layout must have at least 20 segments.
constexpr int32_t kSweepRowShots = 19;
constexpr uint32_t kSweepOddKind = 53;
constexpr int32_t kSweepTargetX = 0x8C0000;  // 140.0
constexpr uint32_t kSweepTurn = 2;

// The index is not checked; callers keep it within the layout. Point 0 is the main gun, and the
// rows start from point 1.
const LayoutTrailSegment& Point(gp<ObjectRecord> owner, int32_t k) {
  return CompositeEnemyG4Of(owner)->layout.segments[k];
}

// The player-state byte clear: the thinned-out values.
int32_t Thin(const GuestContext& c, int32_t normal, int32_t thinned) { return PlayerStateSet(c) ? normal : thinned; }

void Fire(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, int32_t x, int32_t y, int32_t speed, int32_t direction,
          int32_t a9, int32_t a10, int32_t a11) {
  c.Call(sym::FireEnemyBullet, owner.address(), kind, x, y, speed, direction, a9, a10, a11);
}

uint32_t Aim(GuestContext& c, gp<ObjectRecord> owner, const LayoutTrailSegment& p) {
  return SubTaskAim(c, owner, p.x.get(), p.y.get());
}

// Fires one series and then ends the task. While no steps are left it waits, then loads the step
// count and speed; after that each elapsed step countdown gives one shot.
uint32_t SeriesStep(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, SeriesBlock& b) {
  SubTaskSchedule& s = b.schedule;
  if (s.steps_left.get() == 0) {
    if (CountDown(s.wait)) {
      s.wait = s.pause;
      s.steps_left = s.steps;
      b.speed = b.speed_reload;
    }
    return 1;
  }
  if (!CountDown(s.step_countdown)) return 1;
  // With the player-state byte clear the gap between shots grows by 10, and the speed below drops
  // by 10, for example from -4 to -14.
  s.step_countdown = AddWrap(s.step_interval.get(), Thin(c, 0, 10));
  const LayoutTrailSegment& p0 = Point(owner, 0);
  // The result is dropped: the shot leaves along the gun's own direction as the layout holds it.
  Aim(c, owner, p0);
  Fire(c, owner, kMainGunKind, p0.x.get(), p0.y.get(), AddWrap(b.speed.get(), Thin(c, 0, -10)),
       static_cast<int32_t>(p0.direction.get()), Thin(c, 7, 5), Thin(c, 24, 44), 0);
  s.steps_left = SubWrap(s.steps_left.get(), 1);
  // Ends at zero or below, so the task stops with the last shot and does not return to the waiting
  // branch.
  if (s.steps_left.get() <= 0) return run.End();
  return 1;
}

// A stream without a shot count. steps_left serves as a loaded mark here: it is filled once, on a
// run that fires nothing, and is not counted down, so the stream goes on until a stop is
// requested.
uint32_t StreamStep(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, StreamBlock& b) {
  SubTaskSchedule& s = b.schedule;
  if (s.steps_left.get() == 0) {
    s.steps_left = s.steps;
    b.speed = b.speed_reload;
    return 1;
  }
  if (!CountDown(s.step_countdown)) return 1;
  s.step_countdown = AddWrap(s.step_interval.get(), Thin(c, 0, 5));
  const LayoutTrailSegment& p0 = Point(owner, 0);
  Aim(c, owner, p0);
  // The direction is kept in the block as well as fired, so the block shows where the last shot
  // went.
  b.direction = static_cast<int32_t>(p0.direction.get());
  Fire(c, owner, kMainGunKind, p0.x.get(), p0.y.get(), AddWrap(b.speed.get(), Thin(c, 0, -10)), b.direction.get(), 3,
       Thin(c, 18, 48), 0);
  // Looked at only after a shot, so a stop request made between shots takes effect after one more
  // bullet.
  if (SubTaskStopRequested(run)) return run.End();
  return 1;
}

// The rotor is handled first because the row's branches return early; placed after them, it would
// stand still while the row waits or counts down. The task lasts for one row, and the rotor stops
// with it.
uint32_t RotorStep(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, RotorBlock& b) {
  const LayoutTrailSegment& p0 = Point(owner, 0);
  if (CountDown(b.rotor_countdown)) {
    b.rotor_countdown = AddWrap(b.rotor_interval.get(), Thin(c, 0, 10));
    // One angle serves for both muzzle and flight: the bullet appears on a circle around point 0
    // and flies on in the same direction, straight out from the centre.
    const uint32_t a = static_cast<uint32_t>(b.rotor_angle.get());
    Fire(c, owner, kMainGunKind, AddWrap(p0.x.get(), MulWrap(kRotorRadius, Sine(c, a))),
         AddWrap(p0.y.get(), MulWrap(kRotorRadius, Sine(c, a + 128))), AddWrap(b.rotor_speed.get(), Thin(c, 0, -5)),
         b.rotor_angle.get(), 3, 170, 0);
    // Advances per shot, not per run, so a longer interval slows the turning but keeps the angle
    // between neighbouring bullets.
    b.rotor_angle = AddWrap(b.rotor_angle.get(), b.rotor_step.get());
  }
  SubTaskCounters& r = b.row;
  if (r.steps_left.get() == 0) {
    if (CountDown(r.wait)) {
      r.segment_step = 0;
      r.wait = r.pause;
      r.steps_left = r.steps;
      b.row_speed = b.row_reload;
    }
    return 1;
  }
  if (!CountDown(r.step_countdown)) return 1;
  r.step_countdown = AddWrap(r.step_interval.get(), Thin(c, 0, 15));
  // Shifted by one to skip the main gun: segment_step 0 fires from point 1.
  const LayoutTrailSegment& p = Point(owner, AddWrap(r.segment_step.get(), 1));
  const uint32_t d = Aim(c, owner, p);
  const int32_t speed = b.row_speed.get();
  // With the state byte set, two calls are made, the second 4 slower than the first; with it clear
  // there is a single call, 14 slower. From a row speed of -36 that is -36 and -40, or just -50.
  if (PlayerStateSet(c)) {
    c.Call(sym::FireEnemyBullet, owner.address(), b.row_kind.get(), p.x.get(), p.y.get(), speed, d, 1, 4, -1);
    c.Call(sym::FireEnemyBulletAlt, owner.address(), b.row_kind.get(), p.x.get(), p.y.get(), SubWrap(speed, 4), d, 2,
           32, 2, 96, -1);
  } else {
    c.Call(sym::FireEnemyBulletAlt, owner.address(), b.row_kind.get(), p.x.get(), p.y.get(), SubWrap(speed, 14), d, 2,
           62, 2, 136, -1);
  }
  // Later shots of the row are faster: -36, -32, -28 and so on, until the row speed is reloaded.
  b.row_speed = AddWrap(speed, 4);
  NextSegment(r);
  // After the row's sixth shot the rotor turns the other way, faster and
  // with a longer pause.
  if (r.steps_left.get() == 9) {
    // The test above comes before the step is counted, so a row of 14 shows 14 at its first shot
    // and 9 at its sixth; another row length would move the turn. On the starting values, the step
    // goes from 16 to -16 and the speed from -20 to -12.
    b.rotor_step = SubWrap(0, b.rotor_step.get());
    b.rotor_speed = AddWrap(b.rotor_speed.get(), 8);
    b.rotor_countdown = AddWrap(b.rotor_countdown.get(), 8);
  }
  if (!CountStep(r)) return run.End();
  return 1;
}

// Even rows walk up the points and odd rows walk down. The caller uses it twice at a row's end,
// before and after changing the parity.
int32_t WalkStep(const SweepBlock& b) { return b.parity.get() % 2 == 0 ? 1 : -1; }

// Drives a swaying main gun and a row that walks back and forth. As in the rotor step, the main
// gun comes first so that the row's early returns cannot hold it up.
uint32_t SweepStep(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, SweepBlock& b) {
  // Moves on with each run, fired or not, so the sway keeps its pace when the shot interval
  // changes.
  b.wobble = b.wobble.get() + 4;
  if (CountDown(b.sweep_countdown)) {
    b.sweep_countdown = AddWrap(b.sweep_interval.get(), Thin(c, 0, 5));
    const LayoutTrailSegment& p0 = Point(owner, 0);
    const uint32_t d0 = p0.direction.get() & kAngleMask;
    // The muzzle sits out from point 0 along the gun's present direction, and the aim below is
    // taken from there, not from the point itself.
    const int32_t gx = AddWrap(p0.x.get(), MulWrap(kRotorRadius, Sine(c, d0)));
    const int32_t gy = AddWrap(p0.y.get(), MulWrap(kRotorRadius, Sine(c, d0 + 128)));
    // The sweep steers by a fixed spot, x 140.0 and y 0, not by the player.
    const uint32_t t = c.Call<uint32_t>(sym::DirectionBetween, kSweepTargetX, 0, gx, gy);
    // The first shot takes the wanted direction as it is; without this it would start from
    // whatever the block held and turn slowly towards the target.
    if (b.sweep_set.get() == 0) {
      b.sweep_direction = static_cast<int32_t>(t);
      b.sweep_set = 1;
    }
    // The wobble is stored with the direction, not just added to the bullet, so the next turn
    // starts from the swayed value.
    b.sweep_direction = AddWrap(TurnSubTaskAngle(c, t, b.sweep_direction.get(), kSweepTurn),
                                MulWrap(Sine(c, b.wobble.get()), 16) >> 14);
    Fire(c, owner, b.sweep_kind.get(), gx, gy, b.sweep_speed.get(), b.sweep_direction.get(), 4,
         AddWrap(b.sweep_word.get(), 64), 0);
    // Falls by one per shot and stops at 0. With the 64 added above, the bullets get 128, 127 and
    // so on down to 64, which the 65th shot reaches and later ones keep.
    b.sweep_word = b.sweep_word.get() > 0 ? b.sweep_word.get() - 1 : 0;
  }
  SubTaskCounters& r = b.row;
  if (r.steps_left.get() == 0) {
    if (CountDown(r.wait)) {
      // The length comes from the constant, not from r.steps, which the starter fills with 0. This
      // branch serves the first row; later rows are loaded where the row ends, so no pause falls
      // between them.
      r.steps_left = kSweepRowShots;
      r.segment_step = 0;
      r.wait = r.pause;
      b.row_speed = b.row_reload;
    }
    return 1;
  }
  if (!CountDown(r.step_countdown)) return 1;
  r.step_countdown = AddWrap(r.step_interval.get(), Thin(c, 0, 15));
  const int32_t k = r.segment_step.get();
  const LayoutTrailSegment& p = Point(owner, AddWrap(k, 1));
  const int32_t d = static_cast<int32_t>(Aim(c, owner, p));
  // Scatters the speed around the row's own: with a row speed of -18, a draw of 5 gives 5 + (-18 -
  // 8) = -21.
  const int32_t s = AddWrap(static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 16u)), SubWrap(b.row_speed.get(), 8));
  // Odd steps fire an extra bullet first, slower and with a scattered direction. Its draw is made
  // on odd steps alone, so the random sequence depends on which step is reached.
  if (k % 2 != 0) {
    const int32_t spread = SubWrap(static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 16u)), 8);
    c.Call(sym::FireEnemyBulletChecked, owner.address(), kSweepOddKind, p.x.get(), p.y.get(),
           SubWrap(s, Thin(c, 8, 18)), AddWrap(d, spread), 0);
  }
  // Uses the aimed direction without the scatter, so each step still sends one bullet along the
  // true aim.
  c.Call(sym::FireEnemyBulletChecked, owner.address(), b.row_kind.get(), p.x.get(), p.y.get(),
         SubWrap(s, Thin(c, 0, 10)), d, 0);
  r.segment_step = AddWrap(k, WalkStep(b));
  r.steps_left = SubWrap(r.steps_left.get(), 1);
  if (r.steps_left.get() != 0) return 1;
  // The row is done: the next walks back from its last point.
  b.parity = AddWrap(b.parity.get(), 1);
  r.steps_left = kSweepRowShots;
  // The index has already run one past the end, and the parity has changed, so this steps back
  // inside. After the first row it is 19 and returns to 18, point 19 again; after the second it is
  // -1 and returns to 0.
  r.segment_step = AddWrap(r.segment_step.get(), WalkStep(b));
  b.series = SubWrap(b.series.get(), 1);
  // Tested after a full row, so a starting count of 0 or 1 both give one row.
  if (b.series.get() <= 0) return run.End();
  return 1;
}

// Common frame of the four workers: it builds the owner and the task run, fetches the block and
// passes all three to the step. `Block` must be the type the matching starter filled, since the
// bytes are read as that type.
template <typename Block, typename Step>
uint32_t RunG4Step(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, Step&& step) {
  const gp<ObjectRecord> owner(object);
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<Block>(run, [&](gp<Block> b) { return step(c, owner, run, *b); });
}

// Reads without a check, so starters that use it must be given a valid parameter block.
int32_t Word0(uint32_t parameters) { return gp<be<int32_t>>(parameters)->get(); }

}  // namespace g4_steps
}  // namespace

using namespace g4_steps;

uint32_t StartMainGunSeriesG4(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                              uint32_t parameters) {
  return StartSubTask<SeriesBlock>(c, gp<ObjectRecord>(object), manager, handle, sym::MainGunSeriesG4Worker,
                                   [&](gp<SeriesBlock> b) {
                                     // The caller chooses the number of shots through its first
                                     // parameter word; the timing is fixed here.
                                     FillSubTaskCounters(b->schedule, 32, 8, Word0(parameters));
                                     // Speed and reload get the same value, so the first shots are
                                     // right whether or not the waiting branch has run.
                                     b->speed = -4;
                                     b->speed_reload = -4;
                                   });
}
uint32_t MainGunSeriesG4Worker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunG4Step<SeriesBlock>(c, object, manager, handle, SeriesStep);
}

uint32_t StartMainGunStreamG4(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartSubTask<StreamBlock>(c, gp<ObjectRecord>(object), manager, handle, sym::MainGunStreamG4Worker,
                                   [](gp<StreamBlock> b) {
                                     b->schedule.wait = 0;
                                     b->schedule.step_countdown = 0;
                                     b->schedule.step_interval = 32;
                                     // Zero makes the first run take the loading branch. `steps`
                                     // then just has to be non-zero, as the stream does not count
                                     // it down.
                                     b->schedule.steps_left = 0;
                                     b->schedule.steps = 2;
                                     // A starting value only: the step overwrites it before the
                                     // first bullet is fired.
                                     b->direction = 256;
                                     b->speed = -20;
                                     b->speed_reload = -20;
                                   });
}
uint32_t MainGunStreamG4Worker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunG4Step<StreamBlock>(c, object, manager, handle, StreamStep);
}

// Unlike the series and the sweep starters, this one takes nothing from its
// parameter block: its row length is its own 14, and the sequencer starts it
// without parameters.
uint32_t StartRotorAndRowG4(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartSubTask<RotorBlock>(c, gp<ObjectRecord>(object), manager, handle, sym::RotorAndRowG4Worker,
                                  [&](gp<RotorBlock> b) {
                                    FillSubTaskCounters(b->row, 64, 16, 14);
                                    // The waits and countdowns are stored after the fill, so these
                                    // values stand whatever the fill put there.
                                    b->row.wait = 64;
                                    b->row.segment_step = 0;
                                    b->rotor_countdown = 64;
                                    b->rotor_interval = 4;
                                    b->rotor_angle = 0;  // the rotor starts pointing down
                                    b->rotor_step = 16;
                                    b->row_kind = 46;
                                    b->row_speed = -36;
                                    b->row_reload = -36;
                                    b->rotor_speed = -20;
                                    // The number is thrown away, but the shared seed still moves;
                                    // leaving the call out would shift the later draws.
                                    AdvanceRandomSeed(c);
                                  });
}
uint32_t RotorAndRowG4Worker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunG4Step<RotorBlock>(c, object, manager, handle, RotorStep);
}

uint32_t StartSweepAndRowG4(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t parameters) {
  return StartSubTask<SweepBlock>(c, gp<ObjectRecord>(object), manager, handle, sym::SweepAndRowG4Worker,
                                  [&](gp<SweepBlock> b) {
                                    // The step count is 0 because the sweep step loads its own 19.
                                    FillSubTaskCounters(b->row, 64, 8, 0);
                                    b->row.wait = 64;
                                    b->row.segment_step = 0;
                                    b->sweep_countdown = 64;
                                    b->sweep_interval = 3;
                                    // Marks the direction as not yet chosen, which is why
                                    // sweep_direction itself needs no value here.
                                    b->sweep_set = 0;
                                    b->sweep_speed = -16;
                                    b->sweep_kind = 33;
                                    b->wobble = 0;  // the wobble starts level
                                    // Gives 64 shots of falling values before the word settles at
                                    // 0.
                                    b->sweep_word = 64;
                                    b->series = Word0(parameters);
                                    b->row_kind = 46;
                                    b->row_speed = -18;
                                    b->row_reload = -18;
                                    b->parity = 0;
                                  });
}
uint32_t SweepAndRowG4Worker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunG4Step<SweepBlock>(c, object, manager, handle, SweepStep);
}

XRT_GUEST_ROUTINE(sym::StartMainGunSeriesG4, StartMainGunSeriesG4);
// The worker is picked by the build descriptor's g4_attacks field, while the starter above is the
// same for all choices. Whichever worker runs therefore gets the block as that starter filled it,
// so a change to the block's layout or starting values also touches the common attacks.
ORVANE_ROUTINE_VERSIONS(sym::MainGunSeriesG4Worker, &BuildDescriptor::g4_attacks, &MainGunSeriesG4Worker,
                        &CommonGunBurstAttack, &CommonGunBurstAttack);
XRT_GUEST_ROUTINE(sym::StartMainGunStreamG4, StartMainGunStreamG4);
// The stream has a single worker, so its block is read by the code here alone.
XRT_GUEST_ROUTINE(sym::MainGunStreamG4Worker, MainGunStreamG4Worker);
XRT_GUEST_ROUTINE(sym::StartRotorAndRowG4, StartRotorAndRowG4);
ORVANE_ROUTINE_VERSIONS(sym::RotorAndRowG4Worker, &BuildDescriptor::g4_attacks, &RotorAndRowG4Worker,
                        &CommonSpinStreamPairAttack, &CommonSpinStreamPairAttack);
XRT_GUEST_ROUTINE(sym::StartSweepAndRowG4, StartSweepAndRowG4);
ORVANE_ROUTINE_VERSIONS(sym::SweepAndRowG4Worker, &BuildDescriptor::g4_attacks, &SweepAndRowG4Worker,
                        &CommonTurningStreamAttack, &CommonTurningStreamAttack);

}  // namespace orvane::module
