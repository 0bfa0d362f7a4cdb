// The launched parts: a part of a composite enemy is flown off the body.
// It recoils, then homes on one side of the playfield, firing, and once
// past that side it falls, steering toward its aim point and dropping spawn
// bursts, until it hands over to the part's closing routine. Two pairs
// share the flight and differ in the shots of the homing run.
#include <cstddef>

#include "generated/module/composites/composite_part_entry.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace launched_parts {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// The flight's words, at the head of both blocks.
struct FlightWords {
  // Zero marks the first part of the pair, which homes on the right edge; any other value homes on
  // x = 0. FlightFrame rereads this word each frame to choose the open and close tasks, the edge
  // test and the burst side.
  be<int32_t> part;                      // +0
  be<int32_t> state;                     // +4
  // Serves two delays: one before the start state acts, which FillFlight sets to zero, and the
  // 16-frame hover between homing and falling.
  be<int32_t> wait;                      // +8
  // Loaded with 40 only when the hover ends. Zero in the falling state means the fall is over, so
  // the hover branch has to return before that test is reached.
  be<int32_t> fall_frames;               // +12
  be<int32_t> aim_x, aim_y;              // +16, +20
  be<int32_t> x, y;                      // +24, +28
  be<int32_t> speed;                     // +32: negative while recoiling
  be<int32_t> side;                      // +36: the spawn bursts' direction
  be<int32_t> release_countdown;         // +40
  be<int32_t> release_interval;          // +44
  be<int32_t> fall_speed;                // +48
};
XRT_CHECK_OFFSET(FlightWords, aim_x, 16);
XRT_CHECK_OFFSET(FlightWords, speed, 32);
XRT_CHECK_OFFSET(FlightWords, fall_speed, 48);
XRT_CHECK_SIZE(FlightWords, 52);

// The homing run's acceleration: the speed grows by an increment that
// itself grows by 1 each time the countdown runs out.
struct Acceleration {
  be<int32_t> increment;
  be<int32_t> countdown, interval;
};
XRT_CHECK_SIZE(Acceleration, 12);

// The offset checks pin this layout because the words are big-endian guest memory. The flight head
// matches TriShotBlock, but the acceleration sits at +92 here and at +84 there, so shared code has
// to reach it by member name.
struct LaunchedStreamBlock {
  FlightWords flight;
  uint8_t unused_52[8];
  be<int32_t> stream_countdown, stream_interval;  // +60, +64
  be<int32_t> cross_countdown, cross_interval;    // +68, +72: the perpendicular shot's
  be<int32_t> side_pick;                          // +76: 128 or 384
  uint8_t unused_80[12];
  Acceleration acceleration;  // +92
  uint8_t unused_104[12];
};
XRT_CHECK_OFFSET(LaunchedStreamBlock, stream_countdown, 60);
XRT_CHECK_OFFSET(LaunchedStreamBlock, cross_interval, 72);
XRT_CHECK_OFFSET(LaunchedStreamBlock, side_pick, 76);
XRT_CHECK_OFFSET(LaunchedStreamBlock, acceleration, 92);
XRT_CHECK_SIZE(LaunchedStreamBlock, 116);

struct TriShotBlock {
  FlightWords flight;
  be<int32_t> side_kind;                          // +52
  be<int32_t> term;                               // +56
  be<int32_t> volley_countdown, volley_interval;  // +60, +64
  be<int32_t> side_offset;                        // +68: 128 or 384, +256 per volley
  uint8_t unused_72[12];
  Acceleration acceleration;  // +84
  uint8_t unused_96[12];
};
XRT_CHECK_OFFSET(TriShotBlock, side_kind, 52);
XRT_CHECK_OFFSET(TriShotBlock, side_offset, 68);
XRT_CHECK_OFFSET(TriShotBlock, acceleration, 84);
XRT_CHECK_SIZE(TriShotBlock, 108);

enum FlightState : int32_t { kFlightStart = 0, kFlightHoming = 1, kFlightFalling = 2 };

constexpr int32_t kStartSpeed = -64;
constexpr int32_t kRightEdge = 0xF00000;  // 240.0
constexpr int32_t kAimY = 0x3C0000, kAlternateAimY = 0x280000;  // 60.0, 40.0
constexpr int32_t kAimSink = 0x20000;                           // 2.0 a frame
constexpr int32_t kFallGrowth = 0x2000;                         // 0.125 a frame
constexpr int32_t kShotDrop = 0x100000;                         // 16.0
constexpr int32_t kLowestAimedY = 0x900000;                     // 144.0
constexpr int32_t kSpawnBurstSpeed = 32;

// 384 or 128 by one bit of a seed step.
int32_t SidePick(const GuestContext& c) { return (AdvanceRandomSeed(c) >> 16 & 1) != 0 ? 384 : 128; }

// Position, aim and release words are not set here. The start state fills them from the part's
// record, so the flight begins where the part is at that moment.
void FillFlight(FlightWords& f, uint32_t parameters) {
  f.part = PartTaskWord(parameters, 0);
  f.state = kFlightStart;
  f.wait = 0;
  f.speed = kStartSpeed;
}
void FillAcceleration(Acceleration& a) {
  a.increment = 0;
  a.countdown = 0;
  a.interval = 1;
}

// The two words the flight leaves in the module's request block, with the
// table word `entry`.
void Request(GuestContext& c, uint32_t kind, uint32_t entry) {
  // Words 2 and 3 of the block keep whatever they held; only 0, 1 and 4 are written.
  Word(c, sym::CameraTableState, 0) = kind;
  Word(c, sym::CameraTableState, 1) = 0;
  Word(c, sym::CameraTableState, 4) = Word(c, sym::CameraTableList, entry).get();
}

void Steer(GuestContext& c, const FlightWords& f, CompositePartEntry& p, uint32_t turn) {
  // The bearing is taken from the part's record, not from the flight's x and y. Both callers run
  // Steer before Place, so it works from the position placed on the previous frame.
  const uint32_t target = c.Call<uint32_t>(sym::DirectionBetween, f.aim_x.get(), f.aim_y.get(), p.x.get(), p.y.get());
  p.direction = static_cast<uint32_t>(TurnSubTaskAngle(c, target, static_cast<int32_t>(p.direction.get()), turn));
  p.steered = 1;
}

void Place(const FlightWords& f, CompositePartEntry& p) {
  // The mode is rewritten on every placement, together with the position, for as long as the
  // flight moves the part.
  constexpr int32_t kPlacedMode = 7;
  p.x = f.x.get();
  p.y = f.y.get();
  p.mode = kPlacedMode;
}

// The stream member's shots from (x, y + 16.0): a perpendicular shot and an
// aimed stream, both every frame with the player-state byte set; with it
// clear the perpendicular one every fourth frame.
void StreamShots(GuestContext& c, gp<ObjectRecord> owner, LaunchedStreamBlock& b, uint32_t d) {
  const uint32_t o = owner.address();
  const int32_t x = b.flight.x.get(), y = AddWrap(b.flight.y.get(), kShotDrop);
  // A full turn is 512 steps, so 128 is a right angle. Choosing the sign by half-turn keeps the
  // result within 128 to 383 for d from 0 to 511: d = 100 gives 228, and d = 300 gives 172.
  const uint32_t cross = d < 256 ? d + 128 : d - 128;
  if (PartTaskPlayerStateSet(c)) {
    c.Call(sym::FireEnemyBulletVariant6, o, 33, x, y, -35, cross, 2, 64, 6, 1, 0);
    const uint32_t aim = SubTaskAim(c, owner, x, y);
    c.Call(sym::FireEnemyBullet, o, 19, x, y, -15, aim, 15, 16, -1);
    // Each frame spent in this branch adds one to the count that the lower branch must work off.
    // After 30 such frames the aimed stream stays quiet for about that long once the byte clears.
    // The perpendicular countdown is not touched here.
    b.stream_countdown = AddWrap(b.stream_countdown.get(), 1);
    return;
  }
  if (CountDown(b.cross_countdown)) {
    b.cross_countdown = b.cross_interval.get();
    c.Call(sym::FireEnemyBulletVariant6, o, 33, x, y, -35, cross, 2, 64, 4, 1, 0);
  }
  if (CountDown(b.stream_countdown)) {
    b.stream_countdown = b.stream_interval.get();
    const uint32_t aim = SubTaskAim(c, owner, x, y);
    c.Call(sym::FireEnemyBullet, o, 19, x, y, -30, aim, 7, 48, -1);
  }
}

// The tri-shot member's volley: from a point ahead of the part and one to
// each side of it, a side shot and, low enough on the screen, an aimed
// shot; with the player-state byte clear only on every third frame.
void TriShots(GuestContext& c, gp<ObjectRecord> owner, TriShotBlock& b, uint32_t d) {
  if (!CountDown(b.volley_countdown)) return;
  // The interval is 0 from the starter, so a volley is due every frame and the frame counter test
  // below does the thinning.
  b.volley_countdown = b.volley_interval.get();
  constexpr int32_t kAhead = 512, kAside = 384;
  const PartPoint centre = PartMuzzle(c, b.flight.x.get(), b.flight.y.get(), d, kAhead, kShotDrop);
  // The part's forward step is (Sine(d), Sine(d + 128)). Adding 128 to both angles turns it a
  // quarter one way for this point, and subtracting 128 turns it the other way for b_side.
  const PartPoint a{AddWrap(centre.x, MulWrap(kAside, Sine(c, d + 128))),
                    AddWrap(centre.y, MulWrap(kAside, Sine(c, d + 256)))};
  const PartPoint b_side{AddWrap(centre.x, MulWrap(kAside, Sine(c, d - 128))),
                         AddWrap(centre.y, MulWrap(kAside, Sine(c, d)))};
  const bool fires =
      PartTaskPlayerStateSet(c) || Word(c, sym::StageFrameCounter).get() % 3 == 0;
  const uint32_t o = owner.address();
  for (const PartPoint& at : {a, b_side, centre}) {
    if (fires) {
      c.Call(sym::FireEnemyBulletChecked, o, b.side_kind.get(), at.x, at.y, b.term.get(),
             AddWrap(static_cast<int32_t>(d), b.side_offset.get()), 0);
    }
    if (at.y >= kLowestAimedY) {
      // The aim is computed on quiet frames too, where its result is dropped. Moving the call
      // under the fires test would change how often SubTaskAim runs.
      const uint32_t aim = SubTaskAim(c, owner, at.x, at.y);
      if (fires) c.Call(sym::FireEnemyBulletChecked, o, 20, at.x, at.y, b.term.get(), aim, 1);
    }
  }
  // Half a turn, added on quiet volleys as well. When only every third frame fires, the offset
  // grows by 768 between shots, which is again half a turn: 384 is followed by 1152, equal to 128
  // modulo 512, so the fired shots still alternate sides.
  b.side_offset = AddWrap(b.side_offset.get(), 256);
}

// A template because the two blocks share no base type: it needs only members named flight and
// acceleration. The shots callable receives the block and the new direction, and runs only in the
// homing state once the recoil is over.
template <typename Block, typename Shots>
uint32_t FlightFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, Block& b, Shots&& shots) {
  FlightWords& f = b.flight;
  const bool first = f.part.get() == 0;
  CompositePartEntry& p = *CompositePartOf(owner, f.part.get());
  switch (f.state.get()) {
    case kFlightStart:
      // Nothing is started or read from the part's record until this delay has run out.
      if (CountingDown(f.wait)) return 1;
      c.Call(sym::StartTask20, run.manager(), c.Address(first ? sym::StartPartOpen0 : sym::StartPartOpen1), 0u);
      f.aim_x = first ? kRightEdge : 0;
      f.aim_y = CompositePartAreaOf(owner)->alternate.get() != 0 ? kAlternateAimY : kAimY;
      f.x = p.x.get();
      f.y = p.y.get();
      // Zero makes the first burst due on the first falling frame; later ones wait for the
      // interval.
      f.release_countdown = 0;
      f.release_interval = 8;
      f.fall_speed = 0;
      f.wait = 0;
      f.state = kFlightHoming;
      return 1;

    case kFlightHoming: {
      Acceleration& a = b.acceleration;
      if (CountDown(a.countdown)) {
        // The old increment is added before it grows, so the first step adds 0, the next 1, then
        // 2. From -64, eleven steps add 55 and leave -9; the twelfth adds 11 and gives 2, which
        // ends the recoil.
        f.speed = AddWrap(f.speed.get(), a.increment.get());
        a.increment = AddWrap(a.increment.get(), 1);
        a.countdown = a.interval.get();
      }
      const bool moving_on = f.speed.get() >= 0;
      // The aim sinks only while the part moves forward, and it keeps its last height through the
      // fall.
      if (moving_on) f.aim_y = AddWrap(f.aim_y.get(), kAimSink);
      Steer(c, f, p, 8);
      const uint32_t d = p.direction.get();
      // A negative speed moves the part backwards along its direction, so the recoil needs no
      // separate path. The direction must be steered first, since both steps use the new angle.
      f.x = AddWrap(f.x.get(), MulWrap(f.speed.get(), Sine(c, d)));
      f.y = AddWrap(f.y.get(), MulWrap(f.speed.get(), Sine(c, d + 128)));
      Place(f, p);
      if (moving_on) shots(b, d);
      // The test also runs during the recoil, so a part already at or beyond its edge goes on to
      // the fall without firing.
      const bool past = first ? f.x.get() >= f.aim_x.get() : f.x.get() <= f.aim_x.get();
      if (past) {
        Request(c, 4, 4);
        f.side = first ? 384 : 128;
        f.wait = 16;
        f.state = kFlightFalling;
        c.Call(sym::UnitHelperC, owner.address(), first ? 0u : 1u);
      }
      return 1;
    }

    case kFlightFalling:
      if (f.wait.get() != 0) {
        f.wait = SubWrap(f.wait.get(), 1);
        // Counting from 16, the sixteenth frame reaches zero, loads the fall length and still
        // returns. The part stays where it was placed until the next frame.
        if (f.wait.get() <= 0) {
          f.wait = 0;
          f.fall_frames = 40;
        }
        return 1;
      }
      if (f.fall_frames.get() == 0) {
        // The closing task is started before this one ends, so the part passes straight from one
        // task to the other.
        c.Call(sym::StartTask20, run.manager(), c.Address(first ? sym::StartPartClose0 : sym::StartPartClose1), 0u);
        return run.End();
      }
      // The speed is applied before it grows: the first falling frame moves 0, the second 0.125,
      // the third 0.25. Forty such frames add up to 97.5. Only y changes, because steering here
      // turns the part without moving it sideways.
      f.y = AddWrap(f.y.get(), f.fall_speed.get());
      f.fall_speed = AddWrap(f.fall_speed.get(), kFallGrowth);
      Steer(c, f, p, 4);
      Place(f, p);
      if (CountDown(f.release_countdown)) {
        f.release_countdown = f.release_interval.get();
        Request(c, 5, 5);
        // The burst gets the part's index, the side chosen when the edge was passed, and a fixed
        // speed.
        StartChainedSubTask(c, run.manager(), sym::PartSpawnBurstStarter,
                            {f.part.get(), f.side.get(), kSpawnBurstSpeed});
      }
      CountDownToRest(f.fall_frames);
      return 1;

    default:
      return 1;
  }
}

}  // namespace launched_parts
}  // namespace

using namespace launched_parts;

uint32_t LaunchedPartStreamStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                  uint32_t parameters) {
  // Zeroed: the perpendicular shot's countdown (and its interval with the
  // byte set) is left to the worker's first frames.
  return StartPartTask<LaunchedStreamBlock>(c, object, manager, handle, sym::LaunchedPartStreamWorker, true,
                                    [&](LaunchedStreamBlock& b) {
                                      FillFlight(b.flight, parameters);
                                      b.stream_countdown = 0;
                                      b.stream_interval = 0;
                                      FillAcceleration(b.acceleration);
                                      b.side_pick = SidePick(c);
                                      // The byte is sampled once, at the start. If it was set
                                      // then, the interval stays 0 and the perpendicular shot
                                      // keeps firing every frame even after the byte clears.
                                      if (!PartTaskPlayerStateSet(c)) b.cross_interval = 3;
                                    });
}
uint32_t LaunchedPartStreamWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunPartTask<LaunchedStreamBlock>(
      c, object, manager, handle, [](GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, LaunchedStreamBlock& b) {
        // The inner lambda borrows the owner and context by reference, which holds because
        // FlightFrame calls it before returning and does not store it.
        return FlightFrame(c, owner, run, b, [&](LaunchedStreamBlock& s, uint32_t d) { StreamShots(c, owner, s, d); });
      });
}

uint32_t LaunchedPartTriShotStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                   uint32_t parameters) {
  return StartPartTask<TriShotBlock>(c, object, manager, handle, sym::LaunchedPartTriShotWorker, true,
                                     [&](TriShotBlock& b) {
                                       FillFlight(b.flight, parameters);
                                       b.side_kind = 19;
                                       b.term = -24;
                                       // Both zero, so the first frame after the recoil already
                                       // produces a volley.
                                       b.volley_countdown = 0;
                                       b.volley_interval = 0;
                                       FillAcceleration(b.acceleration);
                                       b.side_offset = SidePick(c);
                                     });
}
uint32_t LaunchedPartTriShotWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunPartTask<TriShotBlock>(
      c, object, manager, handle, [](GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, TriShotBlock& b) {
        return FlightFrame(c, owner, run, b, [&](TriShotBlock& s, uint32_t d) { TriShots(c, owner, s, d); });
      });
}

// The starters name their workers by symbol rather than by function, so each worker must be
// registered under the symbol its starter passes.
XRT_GUEST_ROUTINE(sym::LaunchedPartStreamStarter, LaunchedPartStreamStarter);
XRT_GUEST_ROUTINE(sym::LaunchedPartStreamWorker, LaunchedPartStreamWorker);
XRT_GUEST_ROUTINE(sym::LaunchedPartTriShotStarter, LaunchedPartTriShotStarter);
XRT_GUEST_ROUTINE(sym::LaunchedPartTriShotWorker, LaunchedPartTriShotWorker);

}  // namespace orvane::module
