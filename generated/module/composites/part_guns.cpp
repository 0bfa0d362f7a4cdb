// Three part guns of the composite enemies: parts 0 and 1 taking turns at
// short aimed bursts, a part that flies to a station and sweeps sideways
// while it fires ever faster, and the spawn burst a launched part drops.
#include <cstddef>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/composite_part_entry.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace part_guns {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr int32_t kMuzzle = 512;
constexpr int32_t kMuzzleDrop = 0x80000;  // 8.0

// ---- twin part bursts ----------------------------------------------------------

struct TwinBurstBlock {
  uint8_t unused_0[4];
  be<int32_t> kind;  // +4
  // Passed unchanged to the fire call, as kind is. The frame never alters either, so what the
  // starter picks holds for the whole task.
  be<int32_t> term;  // +8
  uint8_t unused_12[12];
  be<int32_t> bursts;                         // +24: odd, part 0 fires; even, part 1
  // Both headings are stored at a burst's first shot, though only the firing part's heading is
  // used until the next burst overwrites them.
  be<int32_t> heading0, heading1;             // +28, +32: taken at a burst's first shot
  be<int32_t> pause;                          // +36
  be<int32_t> next_pause;                     // +40
  // Counts only while a burst is running. The value reloaded at a burst's last shot therefore
  // carries over and delays the next burst's first shot.
  be<int32_t> shot_countdown, shot_interval;  // +44, +48
  be<int32_t> shots_left;                     // +52: 0 between bursts
  be<int32_t> shots;                          // +56: of a burst
  uint8_t unused_60[4];
};
XRT_CHECK_OFFSET(TwinBurstBlock, bursts, 24);
XRT_CHECK_OFFSET(TwinBurstBlock, pause, 36);
XRT_CHECK_OFFSET(TwinBurstBlock, shots, 56);
XRT_CHECK_SIZE(TwinBurstBlock, 64);

// Alternates between two phases told apart by shots_left: at 0 the pause runs, otherwise the shots
// do. Filling shots_left ends the pause and the last shot's decrement brings it back, so no
// separate state word is needed.
uint32_t TwinBurstFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, TwinBurstBlock& b) {
  if (b.shots_left.get() == 0) {
    if (CountDown(b.pause)) {
      // The pause is loaded before next_pause is stepped. With the starter's values the first wait
      // is 128, the second 64, and only the third uses what CountDownToRest has made of
      // next_pause.
      b.pause = b.next_pause.get();
      CountDownToRest(b.next_pause);
      b.shots_left = b.shots.get();
    }
  } else if (CountDown(b.shot_countdown)) {
    b.shot_countdown = b.shot_interval.get();
    // Holds while no shot of this burst has been taken off yet. With two shots per burst it is
    // true at shots_left 2 and false at 1; with one shot per burst it is true every time.
    const bool first_shot = b.shots_left.get() == b.shots.get();
    const bool part0_fires = (b.bursts.get() & 1) != 0;
    const CompositePartEntry& p0 = *CompositePartOf(owner, 0);
    const CompositePartEntry& p1 = *CompositePartOf(owner, 1);
    const uint32_t aim0 = SubTaskAim(c, owner, p0.x.get(), p0.y.get());
    // Later shots of the burst reuse this heading, so they fly along the first shot's line even if
    // the fresh aim differs. Only the muzzle position still follows the part.
    if (first_shot) b.heading0 = static_cast<int32_t>(aim0);
    if (part0_fires) {
      const PartPoint at =
          PartMuzzle(c, p0.x.get(), p0.y.get(), static_cast<uint32_t>(b.heading0.get()), kMuzzle, kMuzzleDrop);
      // Part 0's bullet leaves one angle unit below the stored heading, while the muzzle point is
      // worked out from the heading itself. Part 1 fires at its heading unchanged.
      c.Call(sym::FireEnemyBulletChecked, owner.address(), b.kind.get(), at.x, at.y, b.term.get(),
             SubWrap(b.heading0.get(), 1), 0);
    }
    const uint32_t aim1 = SubTaskAim(c, owner, p1.x.get(), p1.y.get());
    if (first_shot) b.heading1 = static_cast<int32_t>(aim1);
    if (!part0_fires) {
      const PartPoint at =
          PartMuzzle(c, p1.x.get(), p1.y.get(), static_cast<uint32_t>(b.heading1.get()), kMuzzle, kMuzzleDrop);
      c.Call(sym::FireEnemyBulletChecked, owner.address(), b.kind.get(), at.x, at.y, b.term.get(),
             b.heading1.get(), 0);
    }
    b.shots_left = SubWrap(b.shots_left.get(), 1);
    // The turn passes to the other part only when a burst is finished, so all shots of one burst
    // come from the same part. Only the lowest bit is read, so the alternation also survives a
    // wrap of the counter.
    if (b.shots_left.get() <= 0) b.bursts = AddWrap(b.bursts.get(), 1);
  }
  // Tested after the firing, so a shot that falls due on the frame of the stop request still goes
  // out.
  if (SubTaskStopRequested(run)) return run.End();
  return 1;
}

// ---- the sweep gun ---------------------------------------------------------------

// The words every library's sweep-gun starter writes.
struct SweepGunHead {
  // 0 selects the left-hand station, bounds and open/close routines. Any other value selects the
  // right-hand set, while the part entry itself is still looked up by the real index.
  be<int32_t> part;                    // +0
  be<int32_t> state;                   // +4
  be<int32_t> wait;                    // +8
  uint8_t unused_12[4];
  be<int32_t> station_x, station_y;    // +16, +20
  // The task's own copy of the part's position. Flight and slide step this copy and then write it
  // to the part, so the path does not depend on what else moves the part in between.
  be<int32_t> x, y;                    // +24, +28
  be<int32_t> speed;                   // +32
  uint8_t unused_36[20];
  be<int32_t> kind;                    // +56
  be<int32_t> term;                    // +60
  be<int32_t> shot_countdown;          // +64
  be<int32_t> shot_interval;           // +68: shrinks by 2 a shot
  be<int32_t> side_pick;               // +72: 128 or 384, kept but not used
  uint8_t unused_76[20];
  // 0 while sliding outward, 1 on the way home. It is set to 0 when the turn-up ends, so the
  // starter need not fill it.
  be<int32_t> slide_back;              // +96
  uint8_t unused_100[32];
  be<int32_t> word_132, word_136;      // +132, +136: 0 from the common build's starter, never read
  be<int32_t> word_140;                // +140: 1 from the common build's starter, never read
  uint8_t unused_144[8];
};
XRT_CHECK_OFFSET(SweepGunHead, station_x, 16);
XRT_CHECK_OFFSET(SweepGunHead, speed, 32);
XRT_CHECK_OFFSET(SweepGunHead, kind, 56);
XRT_CHECK_OFFSET(SweepGunHead, side_pick, 72);
XRT_CHECK_OFFSET(SweepGunHead, slide_back, 96);
XRT_CHECK_OFFSET(SweepGunHead, word_132, 132);
XRT_CHECK_SIZE(SweepGunHead, 152);
struct SweepGunBlock : SweepGunHead {
  // Sits directly behind the shared head: 152 bytes of head, 4 for this word and 4 unused make the
  // 160 checked below.
  be<int32_t> shot_word;               // +152: the bullets' word +20, shrinks by 2 a shot
  uint8_t unused_156[4];
};
XRT_CHECK_SIZE(SweepGunBlock, 160);
// The fourth character's block is four bytes shorter, and its starter
// leaves +152 to the worker of its own.
struct FourthSweepGunBlock : SweepGunHead {
  uint8_t unused_152[4];
};
XRT_CHECK_SIZE(FourthSweepGunBlock, 156);

// The states run strictly in this order, one pass each. The number is kept in the task's block
// between frames.
enum SweepState : int32_t { kSweepStart = 0, kSweepFly = 1, kSweepTurnUp = 2, kSweepSlide = 3, kSweepDone = 4 };

// Runs once a frame after the movement, so the muzzle is taken from the part's new position. The
// bullet goes along the current aim, not along the part's direction, which may still be turning.
void SweepGunShot(GuestContext& c, gp<ObjectRecord> owner, SweepGunBlock& b, const CompositePartEntry& p) {
  constexpr int32_t kShortestInterval = 24, kLowestWord = 32;
  const uint32_t aim = SubTaskAim(c, owner, p.x.get(), p.y.get());
  if (!CountDown(b.shot_countdown)) return;
  // The countdown takes the interval before it shrinks. Starting from 56, the waits after the
  // shots are 56, 54, 52 and so on; after 16 shots the interval has reached 24 and stays there.
  b.shot_countdown = b.shot_interval.get();
  const int32_t interval = SubWrap(b.shot_interval.get(), 2);
  b.shot_interval = interval <= kShortestInterval ? kShortestInterval : interval;
  const PartPoint at = PartMuzzle(c, p.x.get(), p.y.get(), aim, kMuzzle, kMuzzleDrop);
  c.Call(sym::FireEnemyBullet, owner.address(), b.kind.get(), at.x, at.y, b.term.get(), aim, 5, b.shot_word.get(), 0);
  const int32_t word = SubWrap(b.shot_word.get(), 2);
  // Lowered after the call, so the first bullet carries the starter's 48. The next ones carry 46,
  // 44 and so on down to 32, first reached by the ninth shot and then held.
  b.shot_word = word <= kLowestWord ? kLowestWord : word;
}

// Moves the part through the states and then fires. Cases leave the switch with break, even while
// a wait is running, so the gun keeps its rhythm in every state but the last, which returns before
// the shot.
uint32_t SweepGunFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, SweepGunBlock& b) {
  constexpr int32_t kPlacedMode = 7;
  constexpr int32_t kSlideStep = 0x4000;  // 0.25
  const bool first = b.part.get() == 0;
  CompositePartEntry& p = *CompositePartOf(owner, b.part.get());
  switch (b.state.get()) {
    case kSweepStart:
      if (CountingDown(b.wait)) break;
      c.Call(sym::StartTask20, run.manager(), c.Address(first ? sym::StartPartOpen0 : sym::StartPartOpen1), 0u);
      b.station_x = first ? 0x500000 : 0xA00000;  // 80.0, 160.0
      b.station_y = 0x1180000;                    // 280.0
      // Flight must start from where the part is now. The starter leaves x and y unset, so this
      // copy has to come before the first flying frame.
      b.x = p.x.get();
      b.y = p.y.get();
      // Replaces the starter's -64, which is never used for a movement.
      b.speed = 24;
      b.wait = 0;
      b.state = kSweepFly;
      break;

    case kSweepFly: {
      constexpr int32_t kNear = 0x100000;  // 16.0
      const uint32_t target =
          c.Call<uint32_t>(sym::DirectionBetween, b.station_x.get(), b.station_y.get(), p.x.get(), p.y.get());
      p.direction = static_cast<uint32_t>(TurnSubTaskAngle(c, target, static_cast<int32_t>(p.direction.get()), 8));
      p.steered = 1;
      const uint32_t d = p.direction.get();
      // The step follows the direction just turned, so the part flies a curve toward the station
      // rather than a straight line. Adding 128, a quarter of the 512-unit circle, turns the sine
      // into the cosine for y.
      b.x = AddWrap(b.x.get(), MulWrap(b.speed.get(), Sine(c, d)));
      b.y = AddWrap(b.y.get(), MulWrap(b.speed.get(), Sine(c, d + 128)));
      p.x = b.x.get();
      p.y = b.y.get();
      p.mode = kPlacedMode;
      // Checked after the move. The part stops wherever it came within 16.0 of the station and is
      // not snapped onto it, so the slide may begin some way off the station's x and keeps the y
      // reached here.
      if (EstimatedDistance(b.x.get(), b.y.get(), b.station_x.get(), b.station_y.get()) <= kNear) {
        p.move_word = 0;
        p.move_speed = 0;
        b.speed = 0;
        b.state = kSweepTurnUp;
      }
      break;
    }

    case kSweepTurnUp:
      p.direction = static_cast<uint32_t>(TurnSubTaskAngle(c, 256, static_cast<int32_t>(p.direction.get()), 4));
      // Only an exact match moves on, so this relies on the turn landing on 256 and not stepping
      // past it.
      if (p.direction.get() == 256) {
        b.slide_back = 0;
        b.wait = 16;
        b.state = kSweepSlide;
      }
      break;

    case kSweepSlide: {
      // The gun still fires during this wait, since the break leads to the shot below the switch.
      if (CountingDown(b.wait)) break;
      // From here the part faces its aim on every frame, giving up the 256 it has just turned to.
      p.direction = SubTaskAim(c, owner, p.x.get(), p.y.get());
      // Part 0 slides left and back, the others right and back.
      const int32_t out_bound = first ? 0x200000 : 0xD00000;   // 32.0, 208.0
      const int32_t home_bound = first ? 0x500000 : 0xA00000;  // 80.0, 160.0
      const int32_t out_step = first ? -kSlideStep : kSlideStep;
      // One trip out and one back. From exactly 80.0, part 0 needs 192 frames at 0.25 to reach
      // 32.0 and another 192 to return; the others cover the same 48.0 between 160.0 and 208.0.
      if (b.slide_back.get() == 0) {
        b.x = AddWrap(b.x.get(), out_step);
        // The bounds are absolute and compared with <= or >=, so a slide that started off the
        // quarter-unit grid still turns round, slightly past the bound.
        if (first ? b.x.get() <= out_bound : b.x.get() >= out_bound) b.slide_back = 1;
      } else {
        b.x = SubWrap(b.x.get(), out_step);
        // This frame still places the part and may fire. The close routine and the end of the task
        // follow on the next frame.
        if (first ? b.x.get() >= home_bound : b.x.get() <= home_bound) b.state = kSweepDone;
      }
      p.x = b.x.get();
      p.y = b.y.get();
      p.mode = kPlacedMode;
      break;
    }

    case kSweepDone:
      c.Call(sym::StartTask20, run.manager(), c.Address(first ? sym::StartPartClose0 : sym::StartPartClose1), 0u);
      return run.End();

    default:
      break;
  }
  SweepGunShot(c, owner, b, p);
  return 1;
}

// ---- spawn bursts ----------------------------------------------------------------

struct SpawnBurstBlock {
  be<int32_t> part;                            // +0
  be<int32_t> direction;                       // +4
  be<int32_t> speed;                           // +8
  be<int32_t> spawn_countdown, spawn_interval;  // +12, +16
  be<int32_t> spawns_left;                     // +20
  be<int32_t> x, y;                            // +24, +28: taken at the first spawn
  // Guards the one-time copy of the part's position. The starter has to clear it, because x and y
  // hold nothing useful until then.
  be<int32_t> placed;                          // +32
  uint8_t unused_36[44];
};
XRT_CHECK_OFFSET(SpawnBurstBlock, spawns_left, 20);
XRT_CHECK_OFFSET(SpawnBurstBlock, placed, 32);
XRT_CHECK_SIZE(SpawnBurstBlock, 80);

// Does nothing until the countdown runs out, then spawns one object per interval and ends on the
// frame of the last spawn.
uint32_t SpawnBurstFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, SpawnBurstBlock& b) {
  constexpr uint32_t kSpawnClass = 164;
  if (!CountDown(b.spawn_countdown)) return 1;
  b.spawn_countdown = b.spawn_interval.get();
  // The position is taken at the first spawn, not when the task starts, and then kept. All objects
  // of the burst appear at that one point even if the part moves on.
  if (b.placed.get() == 0) {
    const CompositePartEntry& p = *CompositePartOf(owner, b.part.get());
    b.placed = 1;
    b.x = p.x.get();
    b.y = p.y.get();
  }
  WithParameterBlock(
      c, kSpawnParameterBytes,
      [&](gp<be<int32_t>> w) {
        // The spawned object receives the owner's work area address along with its direction and
        // speed. Words 0 to 2 are not filled here.
        w[3] = static_cast<int32_t>(owner->work_address.get());
        w[4] = b.direction.get();
        w[5] = b.speed.get();
      },
      [&](gp<be<int32_t>> w) {
        return c.Call<uint32_t>(sym::StartListedObject, kSpawnClass, b.x.get(), b.y.get(), w.address());
      });
  // Counted whatever the call returned, so a spawn that did not succeed is not repeated and the
  // task still ends on time.
  b.spawns_left = SubWrap(b.spawns_left.get(), 1);
  if (b.spawns_left.get() <= 0) return run.End();
  return 1;
}

}  // namespace part_guns
}  // namespace

using namespace part_guns;

uint32_t TwinPartBurstStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  // Zeroed: the burst counter is left to the block, so part 1 fires first.
  return StartPartTask<TwinBurstBlock>(c, object, manager, handle, sym::TwinPartBurstWorker, true,
                                       [&](TwinBurstBlock& b) {
                                         const bool set = PartTaskPlayerStateSet(c);
                                         b.kind = 37;
                                         b.term = set ? 1 : 0;
                                         b.pause = 128;
                                         b.next_pause = 64;
                                         // Lets the first burst fire without the extra shot delay
                                         // that later bursts inherit from the one before.
                                         b.shot_countdown = 0;
                                         b.shot_interval = 2;
                                         b.shots_left = 0;
                                         // Two shots per burst while the player-state byte is set,
                                         // one otherwise. The value must stay above 0: the frame
                                         // treats shots_left 0 as the pause, so an empty burst
                                         // would never pass the turn on.
                                         b.shots = set ? 2 : 1;
                                       });
}
uint32_t TwinPartBurstWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunPartTask<TwinBurstBlock>(c, object, manager, handle, TwinBurstFrame);
}

// The sweep gun's words from its parameters; `set_interval` the shot
// interval while the player-state byte is set.
void FillSweepGun(GuestContext& c, SweepGunHead& b, uint32_t parameters, int32_t set_interval) {
  const bool set = PartTaskPlayerStateSet(c);
  const int32_t base = PartTaskWord(parameters, 1);
  b.part = PartTaskWord(parameters, 0);
  b.state = kSweepStart;
  b.wait = 0;
  b.speed = -64;
  b.kind = 19;
  // The division comes first and drops the remainder. A parameter of 100 gives 92 while the byte
  // is set and 25 otherwise (33 - 8).
  b.term = SubWrap(set ? base : base / 3, 8);
  b.shot_countdown = set ? 64 : 128;
  b.shot_interval = set ? set_interval : 112;
  // Bit 16 of the draw decides. The result goes unread, but the draw itself moves the random seed
  // on, so removing it would change the numbers drawn afterwards.
  b.side_pick = (AdvanceRandomSeed(c) >> 16 & 1) != 0 ? 384 : 128;
  // In the base build these three words are not written and keep whatever the block held.
  if (Build().group6_sub_tasks != Group6SubTaskVersion::kBase) {
    b.word_132 = 0;
    b.word_136 = 0;
    b.word_140 = 1;
  }
}

uint32_t PartSweepGunStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                            uint32_t parameters) {
  return StartPartTask<SweepGunBlock>(c, object, manager, handle, sym::PartSweepGunWorker, false,
                                      [&](SweepGunBlock& b) {
                                        FillSweepGun(c, b, parameters, 56);
                                        b.shot_word = 48;
                                      });
}
uint32_t FourthPartSweepGunStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                  uint32_t parameters) {
  // The set interval is 36 here instead of 56, and no shot word is written because this block ends
  // its named words with the head.
  return StartPartTask<FourthSweepGunBlock>(c, object, manager, handle, sym::PartSweepGunWorker, false,
                                            [&](FourthSweepGunBlock& b) { FillSweepGun(c, b, parameters, 36); });
}
uint32_t PartSweepGunWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunPartTask<SweepGunBlock>(c, object, manager, handle, SweepGunFrame);
}

uint32_t PartSpawnBurstStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                              uint32_t parameters) {
  return StartPartTask<SpawnBurstBlock>(c, object, manager, handle, sym::PartSpawnBurstWorker, false,
                                        [&](SpawnBurstBlock& b) {
                                          const bool set = PartTaskPlayerStateSet(c);
                                          const int32_t speed = PartTaskWord(parameters, 2);
                                          b.part = PartTaskWord(parameters, 0);
                                          b.direction = PartTaskWord(parameters, 1);
                                          // Halved without the remainder while the byte is clear,
                                          // so 7 becomes 3. That case also spawns two objects 8
                                          // apart instead of three objects 4 apart.
                                          b.speed = set ? speed : speed / 2;
                                          b.spawn_countdown = 0;
                                          b.spawn_interval = set ? 4 : 8;
                                          b.spawns_left = set ? 3 : 2;
                                          b.placed = 0;
                                        });
}
uint32_t PartSpawnBurstWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunPartTask<SpawnBurstBlock>(c, object, manager, handle, SpawnBurstFrame);
}

XRT_GUEST_ROUTINE(sym::TwinPartBurstStarter, TwinPartBurstStarter);
XRT_GUEST_ROUTINE(sym::TwinPartBurstWorker, TwinPartBurstWorker);
// The fourth character's sweep-gun starter switches to a worker of its own
// (not built). Its object drop is the common build's.
ORVANE_ROUTINE_VERSIONS(sym::PartSweepGunStarter, &BuildDescriptor::group6_sub_tasks, &PartSweepGunStarter,
                        &PartSweepGunStarter, &FourthPartSweepGunStarter);
// SweepGunFrame cannot serve the third version: it reads the shot word at +152, which
// FourthPartSweepGunStarter does not fill.
ORVANE_ROUTINE_VERSIONS(sym::PartSweepGunWorker, &BuildDescriptor::group6_sub_tasks, &PartSweepGunWorker,
                        &PartSweepGunWorker, kNotBuilt);
XRT_GUEST_ROUTINE(sym::PartSpawnBurstStarter, PartSpawnBurstStarter);
XRT_GUEST_ROUTINE(sym::PartSpawnBurstWorker, PartSpawnBurstWorker);

}  // namespace orvane::module
