// Composite enemy G5A's attack steps, one of each kind per mode (2, 1, 0):
// an aimed burst, an aimed stream that runs until the sequencer stops it,
// sweeping volleys (with a launched object per volley in modes 2 and 1) and
// a single launch. Each is a starter and a worker on the unit's 30-record
// pool; every starter flips the unit's target player, so two steps started
// in a row aim at different players.
#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/g5a.h"
#include "generated/module/composites/group5_aimed_fans.h"
#include "generated/module/composites/sub_task_model.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g5a_attack_steps {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// ---- blocks -------------------------------------------------------------------------

struct AimedBurstBlock2 {
  // The schedule takes the first 24 bytes of every block below, and the wait, due and count
  // helpers work on it alone. It has to stay the first member, since the offsets checked after
  // each struct count from it.
  SubTaskSchedule schedule;
  uint8_t unused_24[8];
  // a_base is the working value that the shots read and may change; a_reload is its starting
  // value, copied back whenever the schedule loads a series. A change to a_base therefore lasts
  // for one series at most.
  be<int32_t> a_base, a_reload;  // +32, +36
  be<int32_t> b;                 // +40: bounces between 4 and 9
  be<int32_t> falling;           // +44: 0 while b rises
};
// The checks pin the layout in guest memory: 24 bytes of schedule, 8 of filler and four 4-byte
// words make 48. The unused_ bytes hold places, so they can't be dropped when a field is added or
// removed.
XRT_CHECK_OFFSET(AimedBurstBlock2, a_base, 32);
XRT_CHECK_OFFSET(AimedBurstBlock2, falling, 44);
XRT_CHECK_SIZE(AimedBurstBlock2, 48);

// There is no bouncing word here: the mode-1 worker picks that value anew at each shot from the
// player state.
struct AimedBurstBlock1 {
  SubTaskSchedule schedule;
  uint8_t unused_24[8];
  be<int32_t> a_base, a_reload;  // +32, +36
};
XRT_CHECK_OFFSET(AimedBurstBlock1, a_reload, 36);
XRT_CHECK_SIZE(AimedBurstBlock1, 40);

// The filler is 12 bytes, not 8, so a_base lies 4 bytes further on than in the burst blocks above.
// The types can't be swapped for one another.
struct AimedPairBlock {
  SubTaskSchedule schedule;
  uint8_t unused_24[12];
  be<int32_t> a_base, a_reload;  // +36, +40
};
XRT_CHECK_OFFSET(AimedPairBlock, a_base, 36);
XRT_CHECK_SIZE(AimedPairBlock, 44);

// This stream has to remember its direction between shots, because each shot turns on from the one
// before instead of aiming afresh.
struct TrackingStreamBlock {
  SubTaskSchedule schedule;   // +16: 0 until the stream starts
  // A latch: the starter clears it, the first shot sets it, and the worker never clears it again.
  // Loading the schedule anew does not make the stream snap to the aim a second time.
  be<int32_t> direction_set;  // +24
  uint8_t unused_28[4];
  be<int32_t> direction;  // +32
  uint8_t unused_36[12];
  be<int32_t> kind;              // +48
  be<int32_t> a_base, a_reload;  // +52, +56
};
XRT_CHECK_OFFSET(TrackingStreamBlock, direction, 32);
XRT_CHECK_OFFSET(TrackingStreamBlock, kind, 48);
XRT_CHECK_SIZE(TrackingStreamBlock, 60);

// The mode-1 and mode-0 streams; only mode 0 counts its shots.
struct AimedStreamBlock {
  SubTaskSchedule schedule;
  uint8_t unused_24[4];
  // Overwritten with a fresh aim before each shot, so the starters need not set it.
  be<int32_t> direction;  // +28
  be<int32_t> shots;      // +32: its lowest bit picks B (mode 0)
  uint8_t unused_36[8];
  be<int32_t> kind;              // +44
  be<int32_t> a_base, a_reload;  // +48, +52
};
XRT_CHECK_OFFSET(AimedStreamBlock, direction, 28);
XRT_CHECK_OFFSET(AimedStreamBlock, kind, 44);
XRT_CHECK_SIZE(AimedStreamBlock, 56);

// The sweeps with a launched object per volley (modes 2 and 1).
struct SweepLaunchBlock {
  SubTaskSchedule schedule;
  uint8_t unused_24[4];
  // Each load of a series adds one to it instead of toggling it, so only its parity has a meaning.
  // Test it through SweepsUp or mask it with 1, never compare it with 0 or 1.
  be<int32_t> side;                        // +28: its lowest bit picks the sense
  // PlaceSweep sets it on the first volley of a series and StepSweep moves it after each volley,
  // so between runs it already holds the next volley's angle.
  be<int32_t> direction;                   // +32: of the next volley
  be<int32_t> series_left;                 // +36
  // The starter fills launch_reload only; launch_word gets its value when SweepLaunchWaits loads a
  // series, which comes before the first launch.
  be<int32_t> launch_word, launch_reload;  // +40, +44: handed to the launched object
  uint8_t unused_48[32];
  be<int32_t> kind;              // +80
  be<int32_t> a_base, a_reload;  // +84, +88
  uint8_t unused_92[8];
};
XRT_CHECK_OFFSET(SweepLaunchBlock, side, 28);
XRT_CHECK_OFFSET(SweepLaunchBlock, launch_reload, 44);
XRT_CHECK_OFFSET(SweepLaunchBlock, kind, 80);
XRT_CHECK_SIZE(SweepLaunchBlock, 100);

// It has the member names of SweepLaunchBlock that the sweep templates use (schedule, side,
// direction, series_left), which is why they serve both types although the later fields lie at
// other offsets.
struct SweepVolleyBlock {
  SubTaskSchedule schedule;
  uint8_t unused_24[4];
  be<int32_t> side;         // +28
  be<int32_t> direction;    // +32
  be<int32_t> series_left;  // +36
  uint8_t unused_40[32];
  be<int32_t> kind;              // +72
  be<int32_t> a_base, a_reload;  // +76, +80
  uint8_t unused_84[8];
};
XRT_CHECK_OFFSET(SweepVolleyBlock, kind, 72);
XRT_CHECK_SIZE(SweepVolleyBlock, 92);

// The launch keeps no state of its own; the schedule's single step is enough to end it.
struct LaunchOnceBlock {
  SubTaskSchedule schedule;
};
XRT_CHECK_SIZE(LaunchOnceBlock, 24);

// The launched objects' parameter blocks, zeroed but for these words.
struct SweepLaunchParameters {
  uint8_t unused_0[12];
  be<int32_t> word;       // +12
  be<int32_t> direction;  // +16: the volley's
  // Mode 2 passes the sweep's lowest bit here, mode 1 always 0.
  be<int32_t> side;       // +20
  be<uint32_t> owner;     // +24
  uint8_t unused_28[16];
};
XRT_CHECK_OFFSET(SweepLaunchParameters, owner, 24);
XRT_CHECK_SIZE(SweepLaunchParameters, kSpawnParameterBytes);

// The owner sits at +12 here but at +24 in the sweep's block, so each launched type needs its own
// struct; both fill the same kSpawnParameterBytes, 44 bytes.
struct LaunchOnceParameters {
  uint8_t unused_0[12];
  be<uint32_t> owner;  // +12
  uint8_t unused_16[28];
};
XRT_CHECK_SIZE(LaunchOnceParameters, kSpawnParameterBytes);

// ---- the steps' shared parts ----------------------------------------------------------

constexpr int32_t kG5ABurstKind = 19;
// Positions are 16.16 fixed point: 0x1C0000 / 0x10000 = 28. The y axis grows downward, so a rise
// is subtracted.
constexpr int32_t kG5AGunRise = 0x1C0000;  // the guns fire from 28.0 above the unit
constexpr int32_t kSweepRise = 0x400000;   // mode 2's sweep aims from 64.0 above it
// Angles count 512 to a full turn, as kFanTurn's 128 for a quarter shows, so 20 units are about 14
// degrees.
constexpr int32_t kG5ASweepStep = 20;
constexpr int32_t kSweepLaunchType = 145;
constexpr int32_t kLaunchOnceType = 147;

struct G5APoint {
  int32_t x, y;
};

// Copies both words out of the work area. A worker that keeps the point fires its whole volley
// from one spot.
G5APoint UnitPoint(gp<ObjectRecord> owner) {
  const gp<CompositeEnemyG5AWorkArea> work = CompositeEnemyG5AOf(owner);
  return {work->x.get(), work->y.get()};
}
// The burst and stream workers use this point both to aim and to fire. Aiming from the unit but
// firing from here would make the shots miss by the 28.0 between them.
G5APoint GunPoint(gp<ObjectRecord> owner) {
  const G5APoint p = UnitPoint(owner);
  return {p.x, SubWrap(p.y, kG5AGunRise)};
}
int32_t AimFromG5A(GuestContext& c, gp<ObjectRecord> owner, G5APoint p) {
  return static_cast<int32_t>(SubTaskAim(c, owner, p.x, p.y));
}

// The two words after the direction differ by caller, and so does the last one. They are all plain
// integers, so a swapped pair would compile without a warning.
void FireG5ABullet(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, G5APoint at, int32_t speed, int32_t direction,
                   int32_t a, int32_t b, int32_t extra) {
  c.Call(sym::FireEnemyBullet, owner.address(), kind, at.x, at.y, speed, direction, a, b, extra);
}
// Takes two word pairs, with a2 and b2 ahead of a and b, and fixes the kind to kG5ABurstKind. The
// bursts that use it have no kind in their blocks.
void FireG5ABulletAlt(GuestContext& c, gp<ObjectRecord> owner, G5APoint at, int32_t speed, int32_t direction,
                      int32_t a2, int32_t b2, int32_t a, int32_t b, int32_t extra) {
  c.Call(sym::FireEnemyBulletAlt, owner.address(), kG5ABurstKind, at.x, at.y, speed, direction, a2, b2, a, b, extra);
}
// This routine takes no word pair: the extra word follows straight after the direction.
void FireG5ABulletChecked(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, G5APoint at, int32_t speed,
                          int32_t direction, int32_t extra) {
  c.Call(sym::FireEnemyBulletChecked, owner.address(), kind, at.x, at.y, speed, direction, extra);
}

// Reads the starter's parameters in place as big-endian words. k counts words, not bytes, so k = 1
// reads at +4.
int32_t G5AStepWord(uint32_t parameters, uint32_t k) { return gp<be<int32_t>>(parameters)[k].get(); }

// The frame that all workers here share: it resolves the task run, then hands the step its owner
// and typed block. Block must be the type that the matching starter filled, as the memory itself
// carries no type. A step returns 1 to be run again and run.End() to finish.
template <typename Block, typename Step>
uint32_t RunG5AStep(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, Step&& step) {
  const gp<ObjectRecord> owner(object);
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<Block>(run, [&](gp<Block> b) { return step(owner, run, *b); });
}

// The steps that end with the last shot of their one burst or series.
template <typename Block>
uint32_t EndAfterLastShot(const TaskRun& run, Block& b) {
  // CountStep is true while steps remain, so the task ends in the same run as its last shot, with
  // no idle run after it.
  if (CountStep(b.schedule)) return 1;
  return run.End();
}

// The streams end on the sequencer's request, checked after every shot.
uint32_t EndOnRequest(const TaskRun& run) {
  // The workers' early returns for the wait and the interval don't come through here. A request
  // made between two shots is thus seen after the next shot, which is still fired.
  if (SubTaskStopRequested(run)) return run.End();
  return 1;
}

// The sweeps: the first volley of a series starts 20 units per pair of
// volleys to one side of the aim, and every volley steps 20 units back.
// An odd side sweeps toward larger directions.
bool SweepsUp(int32_t side) { return (side & 1) != 0; }
template <typename Block>
void PlaceSweep(Block& b, int32_t aim) {
  // Acts only while no volley of the series has been counted. It must therefore run before
  // CountStep; the later volleys compute an aim too, but it is dropped here and the sweep doesn't
  // follow a moving player.
  const SubTaskSchedule& s = b.schedule;
  if (s.steps_left.get() != s.steps.get()) return;
  // With 10 volleys the offset is 20 * 5 = 100: an odd side fires at aim - 100, aim - 80 and so on
  // up to aim + 80, and the sixth volley is dead on. The halving drops the remainder, so 9 volleys
  // give 80 and a sweep from -80 to +80.
  const int32_t offset = MulWrap(kG5ASweepStep, s.steps_left.get() / 2);
  b.direction = SweepsUp(b.side.get()) ? SubWrap(aim, offset) : AddWrap(aim, offset);
}
template <typename Block>
void StepSweep(Block& b) {
  // Runs after the volley has been fired, so the stored angle is the next one's. The side can't
  // change within a series, so the steps keep the sense that PlaceSweep started with.
  b.direction =
      SweepsUp(b.side.get()) ? AddWrap(b.direction.get(), kG5ASweepStep) : SubWrap(b.direction.get(), kG5ASweepStep);
}
// The fan of a volley: shot k turns 2k units along the sweep.
int32_t FanDirection(int32_t direction, int32_t side, int32_t k) {
  return SweepsUp(side) ? AddWrap(direction, 2 * k) : SubWrap(direction, 2 * k);
}
// A series done; true while series are left (the next follows the wait).
template <typename Block>
uint32_t EndAfterLastSeries(const TaskRun& run, Block& b) {
  // Volleys are counted first, and only the last one of a series touches series_left.
  if (CountStep(b.schedule)) return 1;
  // The series is taken off before the test, so a start with series_left at 0 or below still fires
  // one whole series and then ends.
  b.series_left = SubWrap(b.series_left.get(), 1);
  if (b.series_left.get() > 0) return 1;
  return run.End();
}
// Between series: the wait, then the side flips and the series is loaded.
template <typename Block, typename Reload>
bool SweepWaits(Block& b, Reload&& reload) {
  // The side changes at the load and not at the end of a series. The starter's random bit is thus
  // already bumped for the first series loaded: a 0 becomes 1 and sweeps up, the next series has 2
  // and sweeps down, and so on.
  return ScheduleWaits(b.schedule, [&] {
    b.side = AddWrap(b.side.get(), 1);
    reload();
  });
}

}  // namespace g5a_attack_steps
}  // namespace

using namespace g5a_attack_steps;

// ---- aimed bursts ---------------------------------------------------------------------

uint32_t StartAimedBurstMode2G5A(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                 uint32_t parameters) {
  return StartSubTask<AimedBurstBlock2>(c, gp<ObjectRecord>(object), manager, handle, sym::AimedBurstMode2G5AWorker,
                                        [&](gp<AimedBurstBlock2> b) {
                                          // The number of shots comes from the caller's first
                                          // parameter word; the interval of 6 is the shortest
                                          // among the bursts, as modes 1 and 0 use 24.
                                          FillSubTaskCounters(b->schedule, 128, 6, G5AStepWord(parameters, 0));
                                          // Set after FillSubTaskCounters, so this value stands.
                                          // Only the three bursts give the wait a first value of
                                          // their own; the other starters leave it as the fill
                                          // made it.
                                          b->schedule.wait = 64;
                                          b->a_base = -4;
                                          b->a_reload = -4;
                                          // The bounce starts at its lower end and rising, so b
                                          // and falling have to be set together.
                                          b->b = 4;
                                          b->falling = 0;
                                        });
}

uint32_t AimedBurstMode2G5AWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunG5AStep<AimedBurstBlock2>(
      c, object, manager, handle, [&](gp<ObjectRecord> owner, const TaskRun& run, AimedBurstBlock2& b) {
        // While the schedule waits nothing is fired. The lambda runs when a series is loaded and
        // puts a_base back to its starting value.
        if (ScheduleWaits(b.schedule, [&] { b.a_base = b.a_reload.get(); })) return 1u;
        if (!SubTaskStepDue(b.schedule, b.schedule.step_interval.get())) return 1u;
        const G5APoint gun = GunPoint(owner);
        const int32_t aim = AimFromG5A(c, owner, gun);
        // The byte is read at each shot, so a burst can change its pattern halfway. The bounce
        // below goes on in both branches and stays in step.
        if (PlayerStateSet(c)) {
          // a_base stays at -4 in this worker, so the speed is -12 for each of these shots; only
          // the bouncing word differs between them.
          FireG5ABulletAlt(c, owner, gun, SubWrap(b.a_base.get(), 8), aim, 7, 32, b.b.get(), 3, 0);
        } else {
          // The speed is fixed here and the bouncing word halved with the remainder dropped: 4 to
          // 9 become 2, 2, 3, 3, 4, 4.
          FireG5ABulletAlt(c, owner, gun, -15, aim, 7, 47, b.b.get() / 2, 3, 0);
        }
        // B bounces between 4 and 9 from shot to shot.
        if (b.falling.get() == 0) {
          // The shot has already used the old value. From 4 the shots carry 4, 5, 6, 7, 8, 9, 8,
          // 7, 6, 5 and then 4 again, a cycle of ten in which each end appears once.
          b.b = AddWrap(b.b.get(), 1);
          if (b.b.get() >= 9) {
            b.b = 9;
            b.falling = 1;
          }
        } else {
          // Mirrors the rise. Setting b to the limit itself keeps it in 4 to 9 even if it was ever
          // outside.
          b.b = SubWrap(b.b.get(), 1);
          if (b.b.get() <= 4) {
            b.b = 4;
            b.falling = 0;
          }
        }
        return EndAfterLastShot(run, b);
      });
}

uint32_t StartAimedBurstMode1G5A(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                 uint32_t parameters) {
  return StartSubTask<AimedBurstBlock1>(c, gp<ObjectRecord>(object), manager, handle, sym::AimedBurstMode1G5AWorker,
                                        [&](gp<AimedBurstBlock1> b) {
                                          // The shot count is again the caller's, but at 24
                                          // between shots the same count takes four times as long
                                          // as in mode 2.
                                          FillSubTaskCounters(b->schedule, 128, 24, G5AStepWord(parameters, 0));
                                          b->schedule.wait = 64;
                                          b->a_base = 4;
                                          b->a_reload = 4;
                                        });
}

uint32_t AimedBurstMode1G5AWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunG5AStep<AimedBurstBlock1>(
      c, object, manager, handle, [&](gp<ObjectRecord> owner, const TaskRun& run, AimedBurstBlock1& b) {
        if (ScheduleWaits(b.schedule, [&] { b.a_base = b.a_reload.get(); })) return 1u;
        if (!SubTaskStepDue(b.schedule, b.schedule.step_interval.get())) return 1u;
        const G5APoint gun = GunPoint(owner);
        const int32_t aim = AimFromG5A(c, owner, gun);
        const bool players = PlayerStateSet(c);
        // Both branches share the speed, a_base - 8; without the player-state byte only the two
        // words 7 and 6 become 10 and 8.
        FireG5ABulletAlt(c, owner, gun, SubWrap(b.a_base.get(), 8), aim, players ? 7 : 10, 32, players ? 6 : 8, 3, 0);
        // Each shot is 2 faster than the last. From a_base 4 the speeds run -4, -2, 0, 2.
        b.a_base = AddWrap(b.a_base.get(), 2);
        return EndAfterLastShot(run, b);
      });
}

uint32_t StartAimedPairBurstMode0G5A(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                     uint32_t parameters) {
  return StartSubTask<AimedPairBlock>(c, gp<ObjectRecord>(object), manager, handle, sym::AimedPairBurstMode0G5AWorker,
                                      [&](gp<AimedPairBlock> b) {
                                        FillSubTaskCounters(b->schedule, 128, 24, G5AStepWord(parameters, 0));
                                        b->schedule.wait = 64;
                                        b->a_base = 4;
                                        b->a_reload = 4;
                                      });
}

uint32_t AimedPairBurstMode0G5AWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunG5AStep<AimedPairBlock>(
      c, object, manager, handle, [&](gp<ObjectRecord> owner, const TaskRun& run, AimedPairBlock& b) {
        if (ScheduleWaits(b.schedule, [&] { b.a_base = b.a_reload.get(); })) return 1u;
        // Read once ahead of the interval test, so that the spacing, speed and width of one pair
        // all follow the same value.
        const bool players = PlayerStateSet(c);
        // The interval is 24 with the byte set and 34 without it. The extra 10 is added for this
        // test only; the stored interval is left alone.
        if (!SubTaskStepDue(b.schedule, AddWrap(b.schedule.step_interval.get(), players ? 0 : 10))) return 1u;
        const G5APoint gun = GunPoint(owner);
        const int32_t aim = AimFromG5A(c, owner, gun);
        // Without the player-state byte the pair opens twice as wide.
        const int32_t speed = players ? AddWrap(b.a_base.get(), 8) : SubWrap(b.a_base.get(), 7);
        const int32_t half = players ? 8 : 16;
        // The two bullets leave the same point on either side of the aim and none goes straight at
        // it. With half at 8 they are 16 units apart, about 11 degrees.
        FireG5ABullet(c, owner, kG5ABurstKind, gun, speed, AddWrap(aim, half), 7, 32, 0);
        FireG5ABullet(c, owner, kG5ABurstKind, gun, speed, SubWrap(aim, half), 7, 32, 0);
        // Both speeds rise with it: 12, 14, 16 with the byte set, or -3, -1, 1 without.
        b.a_base = AddWrap(b.a_base.get(), 2);
        return EndAfterLastShot(run, b);
      });
}

// ---- aimed streams --------------------------------------------------------------------

uint32_t StartTrackingStreamMode2G5A(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                     uint32_t parameters) {
  return StartSubTask<TrackingStreamBlock>(c, gp<ObjectRecord>(object), manager, handle,
                                           sym::TrackingStreamMode2G5AWorker, [&](gp<TrackingStreamBlock> b) {
                                             // The step count from the parameter word does not end
                                             // this stream. The worker never counts a step and
                                             // leaves through EndOnRequest alone.
                                             FillSubTaskCounters(b->schedule, 128, 8, G5AStepWord(parameters, 0));
                                             // Must be cleared here: the worker would otherwise
                                             // turn from whatever angle the block happened to
                                             // hold.
                                             b->direction_set = 0;
                                             b->kind = 58;
                                             b->a_base = -12;
                                             b->a_reload = -12;
                                           });
}

uint32_t TrackingStreamMode2G5AWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunG5AStep<TrackingStreamBlock>(
      c, object, manager, handle, [&](gp<ObjectRecord> owner, const TaskRun& run, TrackingStreamBlock& b) {
        if (ScheduleWaits(b.schedule, [&] { b.a_base = b.a_reload.get(); })) return 1u;
        // The step variant of the byte test, not the bursts' PlayerStateSet. As the note in
        // StartSweepLaunchMode2G5A has it, the common build counts as set whatever the byte holds.
        const bool players = StepPlayerStateSet(c);
        if (!SubTaskStepDue(b.schedule, AddWrap(b.schedule.step_interval.get(), players ? 0 : 10))) return 1u;
        const G5APoint gun = GunPoint(owner);
        const int32_t aim = AimFromG5A(c, owner, gun);
        // The first shot flies straight at the aim; the later ones turn toward
        // it by at most 2 units a shot.
        if (b.direction_set.get() == 0) {
          // Has to come before the turn below, which starts from the stored direction. With the
          // direction equal to the aim, the first shot has nothing left to turn.
          b.direction = aim;
          b.direction_set = 1;
        }
        // The result is stored, so the turns add up over the shots. If the aim jumps by 40 units,
        // the stream needs 20 shots to catch up, which is what lets a player outrun it.
        b.direction = TurnSubTaskAngle(c, static_cast<uint32_t>(aim), b.direction.get(), 2);
        if (players) {
          // a_base is -12 and never changed by this worker, so the speed is -28 with the byte set,
          // against the fixed -20 in the other branch.
          FireG5ABullet(c, owner, b.kind.get(), gun, SubWrap(b.a_base.get(), 16), b.direction.get(), 12, 16, 1);
        } else {
          FireG5ABullet(c, owner, b.kind.get(), gun, -20, b.direction.get(), 6, 32, 1);
        }
        return EndOnRequest(run);
      });
}

uint32_t StartAimedStreamMode1G5A(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                  uint32_t parameters) {
  return StartSubTask<AimedStreamBlock>(c, gp<ObjectRecord>(object), manager, handle, sym::AimedStreamMode1G5AWorker,
                                        [&](gp<AimedStreamBlock> b) {
                                          // As in mode 2, the count from the parameter word is
                                          // loaded but the worker doesn't count it down; the stop
                                          // request ends the stream.
                                          FillSubTaskCounters(b->schedule, 128, 12, G5AStepWord(parameters, 0));
                                          b->kind = 58;
                                          b->a_base = 6;
                                          b->a_reload = 6;
                                        });
}

uint32_t AimedStreamMode1G5AWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunG5AStep<AimedStreamBlock>(c, object, manager, handle,
                                      [&](gp<ObjectRecord> owner, const TaskRun& run, AimedStreamBlock& b) {
                                        if (ScheduleWaits(b.schedule, [&] { b.a_base = b.a_reload.get(); })) return 1u;
                                        if (!SubTaskStepDue(b.schedule, b.schedule.step_interval.get())) return 1u;
                                        const G5APoint gun = GunPoint(owner);
                                        // Aims in full at each shot, without mode 2's limit on the
                                        // turn.
                                        b.direction = AimFromG5A(c, owner, gun);
                                        // The speed is constant at 6 - 16 = -10. Only the first
                                        // word after the direction depends on the player state, 6
                                        // with it and 10 without.
                                        FireG5ABullet(c, owner, b.kind.get(), gun, SubWrap(b.a_base.get(), 16),
                                                      b.direction.get(), StepPlayerStateSet(c) ? 6 : 10, 32, 1);
                                        return EndOnRequest(run);
                                      });
}

uint32_t StartAimedStreamMode0G5A(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                  uint32_t parameters) {
  return StartSubTask<AimedStreamBlock>(c, gp<ObjectRecord>(object), manager, handle, sym::AimedStreamMode0G5AWorker,
                                        [&](gp<AimedStreamBlock> b) {
                                          FillSubTaskCounters(b->schedule, 128, 12, G5AStepWord(parameters, 0));
                                          b->kind = 58;
                                          b->a_base = 6;
                                          b->a_reload = 6;
                                          // A random start decides whether the first shot gets the
                                          // lower or the higher word. The mode-1 starter has no
                                          // need of this, as its worker doesn't read shots.
                                          b->shots = static_cast<int32_t>(SubTaskRandomBit(c));
                                        });
}

uint32_t AimedStreamMode0G5AWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunG5AStep<AimedStreamBlock>(
      c, object, manager, handle, [&](gp<ObjectRecord> owner, const TaskRun& run, AimedStreamBlock& b) {
        if (ScheduleWaits(b.schedule, [&] { b.a_base = b.a_reload.get(); })) return 1u;
        if (!SubTaskStepDue(b.schedule, b.schedule.step_interval.get())) return 1u;
        const G5APoint gun = GunPoint(owner);
        b.direction = AimFromG5A(c, owner, gun);
        // B alternates from shot to shot.
        const int32_t odd = b.shots.get() & 1;
        // With the byte set the speed is -10 and the alternating word 6 or 7; without it the speed
        // is -20 and the word 2 or 3. The alternation itself runs on across a change of the byte.
        if (PlayerStateSet(c)) {
          FireG5ABullet(c, owner, b.kind.get(), gun, SubWrap(b.a_base.get(), 16), b.direction.get(), 6 + odd, 32, 0);
        } else {
          FireG5ABullet(c, owner, b.kind.get(), gun, SubWrap(b.a_base.get(), 26), b.direction.get(), 2 + odd, 64, 0);
        }
        // Counted after the shot and before the stop test. It may wrap around without harm to the
        // pattern, since wrapping keeps the alternation of the lowest bit.
        b.shots = AddWrap(b.shots.get(), 1);
        return EndOnRequest(run);
      });
}

// ---- sweeping volleys -----------------------------------------------------------------

namespace {
namespace g5a_attack_steps {

// The object that each volley of modes 2 and 1 launches along the sweep.
void LaunchAlongSweep(GuestContext& c, gp<ObjectRecord> owner, G5APoint at, const SweepLaunchBlock& b, int32_t side) {
  // The first lambda fills the block and the second makes the call while the block exists. What
  // StartListedObject returns is not used by the sweeps, so a volley goes on whether or not the
  // object started.
  WithParameterBlock(
      c, kSpawnParameterBytes,
      [&](gp<be<int32_t>> words) {
        const gp<SweepLaunchParameters> p(words.address());
        p->word = b.launch_word.get();
        // Reads the angle from the block, so the call has to come after PlaceSweep and before
        // StepSweep, or the object would fly along another volley's line.
        p->direction = b.direction.get();
        p->side = side;
        p->owner = owner.address();
      },
      [&](gp<be<int32_t>> words) {
        return c.Call<uint32_t>(sym::StartListedObject, kSweepLaunchType, at.x, at.y, words.address());
      });
}

// The common build's sweep starters open the sweep straight up; the worker
// sets it anew before the first volley reads it, and the base library's
// starters leave the word as the task memory held it.
constexpr int32_t kSweepStart = 256;
bool SweepOpensStraightUp() { return Build().step_worker_copies == StepWorkerCopyVersion::kCommon; }

// Shared by modes 2 and 1, which differ only in worker, volleys per series, kind, a_base and the
// opening angle. The first parameter word is the number of series, not of shots as in the bursts.
uint32_t StartSweepLaunch(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t parameters,
                          CodeSymbol worker, int32_t volleys, int32_t kind, int32_t a_base, bool straight_up) {
  return StartSubTask<SweepLaunchBlock>(c, gp<ObjectRecord>(object), manager, handle, worker,
                                        [&](gp<SweepLaunchBlock> b) {
                                          FillSubTaskCounters(b->schedule, 24, 12, volleys);
                                          if (straight_up) b->direction = kSweepStart;
                                          b->series_left = G5AStepWord(parameters, 0);
                                          // The value that each launched object receives as its
                                          // word. launch_word is left unset here, since the load
                                          // of a series copies it over.
                                          b->launch_reload = 64;
                                          b->kind = kind;
                                          b->a_base = a_base;
                                          b->a_reload = a_base;
                                          // Seeds the sense of the sweep. As the first load adds
                                          // one, the first series runs the opposite way to this
                                          // bit.
                                          b->side = static_cast<int32_t>(SubTaskRandomBit(c));
                                        });
}

// Reloads the launch word and a_base together with the flip of the side, so every series starts
// from the same values in the other sense.
bool SweepLaunchWaits(SweepLaunchBlock& b) {
  return SweepWaits(b, [&] {
    b.launch_word = b.launch_reload.get();
    b.a_base = b.a_reload.get();
  });
}

}  // namespace g5a_attack_steps
}  // namespace

uint32_t StartSweepLaunchMode2G5A(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                  uint32_t parameters) {
  // The common build's series have the set byte's ten volleys whatever it
  // holds.
  return StartSweepLaunch(c, object, manager, handle, parameters, sym::SweepLaunchMode2G5AWorker,
                          StepPlayerStateSet(c) ? 10 : 8, 46, -28, SweepOpensStraightUp());
}

uint32_t SweepLaunchMode2G5AWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunG5AStep<SweepLaunchBlock>(
      c, object, manager, handle, [&](gp<ObjectRecord> owner, const TaskRun& run, SweepLaunchBlock& b) {
        if (SweepLaunchWaits(b)) return 1u;
        // The volleys come 12 apart with the byte set and 17 without. The byte is read on every
        // run here, whereas the volleys per series were fixed at the start, so a later change
        // alters the spacing but not the count.
        if (!SubTaskStepDue(b.schedule, AddWrap(b.schedule.step_interval.get(), PlayerStateSet(c) ? 0 : 5))) return 1u;
        // The sweep aims from 64.0 above the unit; the volley and the object
        // start at the unit itself.
        const G5APoint unit = UnitPoint(owner);
        // The argument is computed on every volley, but PlaceSweep uses it on the first of a
        // series only.
        PlaceSweep(b, AimFromG5A(c, owner, {unit.x, SubWrap(unit.y, kSweepRise)}));
        const int32_t side = b.side.get();
        LaunchAlongSweep(c, owner, unit, b, side & 1);
        // Eleven bullets, each 1 slower and 2 units further along the sweep: from a_base -28 the
        // speeds run -28 to -38. The last turns 20 units, the whole sweep step, so it lies on the
        // line of the next volley's first bullet and the volleys join up.
        for (int32_t k = 0; k <= 10; ++k) {
          FireG5ABulletChecked(c, owner, b.kind.get(), unit, SubWrap(b.a_base.get(), k),
                               FanDirection(b.direction.get(), side, k), -1);
        }
        // Only after the launch and the fan, which both need this volley's angle.
        StepSweep(b);
        return EndAfterLastSeries(run, b);
      });
}

uint32_t StartSweepLaunchMode1G5A(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                  uint32_t parameters) {
  // Ten volleys whatever the player state, and no opening angle in any build; the worker's
  // PlaceSweep sets the direction before it is read.
  return StartSweepLaunch(c, object, manager, handle, parameters, sym::SweepLaunchMode1G5AWorker, 10, 33, -20, false);
}

uint32_t SweepLaunchMode1G5AWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunG5AStep<SweepLaunchBlock>(c, object, manager, handle,
                                      [&](gp<ObjectRecord> owner, const TaskRun& run, SweepLaunchBlock& b) {
                                        if (SweepLaunchWaits(b)) return 1u;
                                        if (!SubTaskStepDue(b.schedule, b.schedule.step_interval.get())) return 1u;
                                        const G5APoint unit = UnitPoint(owner);
                                        PlaceSweep(b, AimFromG5A(c, owner, unit));
                                        // The object gets side 0 for both senses of the sweep,
                                        // unlike mode 2, which passes the lowest bit.
                                        LaunchAlongSweep(c, owner, unit, b, 0);
                                        // One bullet a volley at a constant speed of -20, along
                                        // the same line as the object. The word after the
                                        // direction comes from the build's descriptor.
                                        FireG5ABullet(c, owner, b.kind.get(), unit, b.a_base.get(), b.direction.get(),
                                                      Build().g5a_sweep_launch_word_b, 2, 1);
                                        StepSweep(b);
                                        return EndAfterLastSeries(run, b);
                                      });
}

uint32_t StartSweepVolleyMode0G5A(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                  uint32_t parameters) {
  return StartSubTask<SweepVolleyBlock>(c, gp<ObjectRecord>(object), manager, handle, sym::SweepVolleyMode0G5AWorker,
                                        [&](gp<SweepVolleyBlock> b) {
                                          // The only starter here that reads a second parameter
                                          // word: word 1 gives the interval between volleys and
                                          // word 0 the number of series. Callers must therefore
                                          // supply two words. Each series has 10 volleys.
                                          FillSubTaskCounters(b->schedule, 0, G5AStepWord(parameters, 1), 10);
                                          if (SweepOpensStraightUp()) b->direction = kSweepStart;
                                          b->series_left = G5AStepWord(parameters, 0);
                                          b->kind = 37;
                                          b->a_base = -16;
                                          b->a_reload = -16;
                                          b->side = static_cast<int32_t>(SubTaskRandomBit(c));
                                        });
}

uint32_t SweepVolleyMode0G5AWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunG5AStep<SweepVolleyBlock>(
      c, object, manager, handle, [&](gp<ObjectRecord> owner, const TaskRun& run, SweepVolleyBlock& b) {
        if (SweepWaits(b, [&] { b.a_base = b.a_reload.get(); })) return 1u;
        if (!SubTaskStepDue(b.schedule, b.schedule.step_interval.get())) return 1u;
        const G5APoint unit = UnitPoint(owner);
        PlaceSweep(b, AimFromG5A(c, owner, unit));
        const int32_t side = b.side.get();
        // Read once a volley, so the bullets fired and the later rise of a_base belong to the same
        // case.
        const bool players = PlayerStateSet(c);
        if (players) {
          // Four bullets, each 4 faster and 2 units further along the sweep. The first volley has
          // speeds -16, -12, -8, -4 at 0, 2, 4 and 6 units.
          for (int32_t k = 0; k <= 3; ++k) {
            FireG5ABulletChecked(c, owner, b.kind.get(), unit, AddWrap(b.a_base.get(), 4 * k),
                                 FanDirection(b.direction.get(), side, k), 0);
          }
        } else {
          // A single bullet whose speed depends on the sense: the first volley of a series has -16
          // - 15 = -31 when sweeping up and -36 when sweeping down.
          FireG5ABulletChecked(c, owner, b.kind.get(), unit, SubWrap(b.a_base.get(), SweepsUp(side) ? 15 : 20),
                               b.direction.get(), 0);
        }
        StepSweep(b);
        // The volleys speed up through the series; every series starts slow.
        b.a_base = AddWrap(b.a_base.get(), players ? 4 : 2);
        return EndAfterLastSeries(run, b);
      });
}

// ---- the common build's sweeping volleys ------------------------------------------------
// They never read the player-state byte and make their bullets themselves,
// held back only by the no-fire word (read once a volley).

namespace {
namespace g5a_attack_steps {

// kWhipBullets matches the eleven passes of the mode-2 worker's loop, kFanBullets the four of the
// mode-0 worker's.
constexpr int32_t kWhipBullets = 11, kFanBullets = 4;
constexpr int32_t kFanTurn = 128;  // a quarter turn between the fans of one shot

// The whip: the object along the sweep, then 11 bullets on one stack area
// that still carries the object's words, each marked 0xFFFF at +16.
uint32_t CommonSweepLaunchMode2G5AWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunG5AStep<SweepLaunchBlock>(
      c, object, manager, handle, [&](gp<ObjectRecord> owner, const TaskRun& run, SweepLaunchBlock& b) {
        if (SweepLaunchWaits(b)) return 1u;
        // No extra interval as in SweepLaunchMode2G5AWorker: the volleys keep the stored spacing
        // in every case.
        if (!SubTaskStepDue(b.schedule, b.schedule.step_interval.get())) return 1u;
        const G5APoint unit = UnitPoint(owner);
        PlaceSweep(b, AimFromG5A(c, owner, {unit.x, SubWrap(unit.y, kSweepRise)}));
        const int32_t side = b.side.get();
        // One area of a bullet template's size serves first as the object's parameters and then as
        // the bullets' template.
        xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
        const gp<BulletTemplate> area = frame.Alloc<BulletTemplate>();
        const gp<SweepLaunchParameters> launch(area.address());
        launch->word = b.launch_word.get();
        launch->direction = b.direction.get();
        launch->side = side & 1;
        launch->owner = owner.address();
        // Must come before the template fields are written, because both views share the same
        // memory and the object has to find its own parameters there.
        c.Call<uint32_t>(sym::StartListedObject, kSweepLaunchType, unit.x, unit.y, area.address());
        // Holds back the bullets only. The object has been launched already, and the sweep still
        // steps and counts its volley, so the pattern stays in time while fire is off.
        if (!PoolNoFire(c)) {
          area->owner = owner.address();
          area->timed_motion = 0;
          for (int32_t k = 0; k < kWhipBullets; ++k) {
            // Speeds and angles follow the same rule as the other mode-2 worker: bullet k is k
            // slower and 2k units further along the sweep.
            const gp<BulletRequest> r = TakePoolRequest(
                c, PoolShot{b.kind.get(), unit.x, unit.y, SubWrap(b.a_base.get(), k),
                            FanDirection(b.direction.get(), side, k)});
            c.Call(sym::CopyBulletTemplate, r.address(), area.address());
            if (r) r->layer_offset = -1;
          }
        }
        StepSweep(b);
        return EndAfterLastSeries(run, b);
      });
}

// Four bullets opening out in angle and speed, the volley faster each time,
// in `arms` fans kFanTurn apart.
uint32_t SweepVolleyFans(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, int32_t arms) {
  // Both mode-0 versions of this form run through here and differ only in arms. It uses the block
  // that StartSweepVolleyMode0G5A fills, so that starter's values apply to them as well.
  return RunG5AStep<SweepVolleyBlock>(
      c, object, manager, handle, [&](gp<ObjectRecord> owner, const TaskRun& run, SweepVolleyBlock& b) {
        if (SweepWaits(b, [&] { b.a_base = b.a_reload.get(); })) return 1u;
        if (!SubTaskStepDue(b.schedule, b.schedule.step_interval.get())) return 1u;
        const G5APoint unit = UnitPoint(owner);
        PlaceSweep(b, AimFromG5A(c, owner, unit));
        const int32_t side = b.side.get();
        // With fire held back the frame and template aren't made at all, but the sweep, the
        // speed-up and the count below go on.
        if (!PoolNoFire(c)) {
          xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
          const gp<BulletTemplate> t = OwnerTemplate(frame, owner.address());
          for (int32_t arm = 0; arm < arms; ++arm) {
            // Four arms stand at 0, 128, 256 and 384 units and divide the full turn of 512 evenly;
            // one arm leaves the direction as it is. All arms open in the same sense, as they
            // share the side.
            const int32_t direction = AddWrap(b.direction.get(), kFanTurn * arm);
            for (int32_t k = 0; k < kFanBullets; ++k) {
              PlainPoolShot(c,
                            PoolShot{b.kind.get(), unit.x, unit.y, AddWrap(b.a_base.get(), 4 * k),
                                     FanDirection(direction, side, k)},
                            t);
            }
          }
        }
        StepSweep(b);
        // Rises by 4 a volley without regard to the player state: the tenth volley starts from -16
        // + 9 * 4 = 20, and the next load brings back -16.
        b.a_base = AddWrap(b.a_base.get(), 4);
        return EndAfterLastSeries(run, b);
      });
}

// The common build's volley: one fan.
uint32_t CommonSweepVolleyMode0G5AWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return SweepVolleyFans(c, object, manager, handle, 1);
}

// ---- the third character's sweeping volleys -------------------------------------------
// The same volley fired as four fans: sixteen bullets a shot.
uint32_t AmbrelFanShotTask(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return SweepVolleyFans(c, object, manager, handle, 4);
}

}  // namespace g5a_attack_steps
}  // namespace

// ---- single launches ------------------------------------------------------------------

namespace {
namespace g5a_attack_steps {

uint32_t StartLaunchOnce(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, CodeSymbol worker) {
  // One step only, so the first launch is also the last, and the interval is 0. Nothing is read
  // from the caller, which is why these starters take no parameters.
  return StartSubTask<LaunchOnceBlock>(c, gp<ObjectRecord>(object), manager, handle, worker,
                                       [](gp<LaunchOnceBlock> b) { FillSubTaskCounters(b->schedule, 96, 0, 1); });
}

// Arms on its first run, launches the object at the unit's position of its
// second and ends, whether the object started or not.
uint32_t LaunchOnceFrame(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunG5AStep<LaunchOnceBlock>(
      c, object, manager, handle, [&](gp<ObjectRecord> owner, const TaskRun& run, LaunchOnceBlock& b) {
        // The load has nothing to reset, hence the empty lambda, but the call is still needed to
        // arm the schedule.
        if (ScheduleWaits(b.schedule, [] {})) return 1u;
        if (!SubTaskStepDue(b.schedule, b.schedule.step_interval.get())) return 1u;
        const G5APoint unit = UnitPoint(owner);
        WithParameterBlock(
            c, kSpawnParameterBytes,
            [&](gp<be<int32_t>> words) { gp<LaunchOnceParameters>(words.address())->owner = owner.address(); },
            [&](gp<be<int32_t>> words) {
              return c.Call<uint32_t>(sym::StartListedObject, kLaunchOnceType, unit.x, unit.y, words.address());
            });
        // The result of the launch is not looked at: the single step is counted and the task ends.
        return EndAfterLastShot(run, b);
      });
}

}  // namespace g5a_attack_steps
}  // namespace

// The three modes behave alike and differ only in the worker symbol they pass on. Each keeps its
// own pair of symbols, so one mode can be changed without touching the others.
uint32_t StartLaunchOnceMode2G5A(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartLaunchOnce(c, object, manager, handle, sym::LaunchOnceMode2G5AWorker);
}
uint32_t LaunchOnceMode2G5AWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return LaunchOnceFrame(c, object, manager, handle);
}
uint32_t StartLaunchOnceMode1G5A(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartLaunchOnce(c, object, manager, handle, sym::LaunchOnceMode1G5AWorker);
}
uint32_t LaunchOnceMode1G5AWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return LaunchOnceFrame(c, object, manager, handle);
}
uint32_t StartLaunchOnceMode0G5A(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartLaunchOnce(c, object, manager, handle, sym::LaunchOnceMode0G5AWorker);
}
uint32_t LaunchOnceMode0G5AWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return LaunchOnceFrame(c, object, manager, handle);
}

// The starters name their workers by symbol, not by function, so these entries decide which code a
// started step runs. A new worker needs its entry here as well as its symbol in the starter.
XRT_GUEST_ROUTINE(sym::StartAimedBurstMode2G5A, StartAimedBurstMode2G5A);
XRT_GUEST_ROUTINE(sym::AimedBurstMode2G5AWorker, AimedBurstMode2G5AWorker);
XRT_GUEST_ROUTINE(sym::StartAimedBurstMode1G5A, StartAimedBurstMode1G5A);
XRT_GUEST_ROUTINE(sym::AimedBurstMode1G5AWorker, AimedBurstMode1G5AWorker);
XRT_GUEST_ROUTINE(sym::StartAimedPairBurstMode0G5A, StartAimedPairBurstMode0G5A);
// The common build's twin-fan burst and homing stream take the places of
// the mode-0 pair burst's and stream's workers.
ORVANE_ROUTINE_VERSIONS(sym::AimedPairBurstMode0G5AWorker, &BuildDescriptor::group5_side_tasks,
                        &AimedPairBurstMode0G5AWorker, &TwinFanBurstWorker);
XRT_GUEST_ROUTINE(sym::StartTrackingStreamMode2G5A, StartTrackingStreamMode2G5A);
XRT_GUEST_ROUTINE(sym::TrackingStreamMode2G5AWorker, TrackingStreamMode2G5AWorker);
XRT_GUEST_ROUTINE(sym::StartAimedStreamMode1G5A, StartAimedStreamMode1G5A);
XRT_GUEST_ROUTINE(sym::AimedStreamMode1G5AWorker, AimedStreamMode1G5AWorker);
XRT_GUEST_ROUTINE(sym::StartAimedStreamMode0G5A, StartAimedStreamMode0G5A);
// The starter above has one version for all builds, so both workers listed here run on the
// AimedStreamBlock that it fills. Changing that layout or its starting values affects both.
ORVANE_ROUTINE_VERSIONS(sym::AimedStreamMode0G5AWorker, &BuildDescriptor::group5_side_tasks,
                        &AimedStreamMode0G5AWorker, &HomingStreamWorker);
XRT_GUEST_ROUTINE(sym::StartSweepLaunchMode2G5A, StartSweepLaunchMode2G5A);
// Chosen by step_worker_copies, the same field that SweepOpensStraightUp tests, so the common
// build's opening angle and its worker switch together.
ORVANE_ROUTINE_VERSIONS(sym::SweepLaunchMode2G5AWorker, &BuildDescriptor::step_worker_copies,
                        &SweepLaunchMode2G5AWorker, &CommonSweepLaunchMode2G5AWorker);
XRT_GUEST_ROUTINE(sym::StartSweepLaunchMode1G5A, StartSweepLaunchMode1G5A);
XRT_GUEST_ROUTINE(sym::SweepLaunchMode1G5AWorker, SweepLaunchMode1G5AWorker);
XRT_GUEST_ROUTINE(sym::StartSweepVolleyMode0G5A, StartSweepVolleyMode0G5A);
// The third character's libraries fire four fans a shot.
ORVANE_ROUTINE_VERSIONS(sym::SweepVolleyMode0G5AWorker, &BuildDescriptor::g5a_fan_volley, &SweepVolleyMode0G5AWorker,
                        &CommonSweepVolleyMode0G5AWorker, &g5a_attack_steps::AmbrelFanShotTask);
XRT_GUEST_ROUTINE(sym::StartLaunchOnceMode2G5A, StartLaunchOnceMode2G5A);
XRT_GUEST_ROUTINE(sym::LaunchOnceMode2G5AWorker, LaunchOnceMode2G5AWorker);
XRT_GUEST_ROUTINE(sym::StartLaunchOnceMode1G5A, StartLaunchOnceMode1G5A);
XRT_GUEST_ROUTINE(sym::LaunchOnceMode1G5AWorker, LaunchOnceMode1G5AWorker);
XRT_GUEST_ROUTINE(sym::StartLaunchOnceMode0G5A, StartLaunchOnceMode0G5A);
XRT_GUEST_ROUTINE(sym::LaunchOnceMode0G5AWorker, LaunchOnceMode0G5AWorker);

}  // namespace orvane::module
