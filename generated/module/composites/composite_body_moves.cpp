// The composite bodies' moves, run as the routine of the main task record.
// A set-up takes the record's block, prepares the move and switches the
// record to the move's frame routine; every frame routine steps the body
// first. A finished move installs its follow-up (body A rests, body B
// wanders), unless the record was last started with it.
//
// A set-up that finds the task memory full keeps the record on itself and
// tries again next frame; a frame routine whose record has no block leaves
// the body where it is.
#include <cstdint>
#include <limits>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/ambrel_coast_motion.h"
#include "generated/module/composites/composite_bodies.h"
#include "generated/module/composites/part_layout_a.h"
#include "generated/module/composites/part_layout_b.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace composite_body_moves {

// A move's block struct has to fit the size its body asks for: SeekBlock and DashBlock fill the 56
// bytes exactly, WanderBlock the 48. Growing one of them means raising this constant with it.
constexpr uint32_t kBodyABlockBytes = 56;
constexpr uint32_t kBodyBBlockBytes = 48;

// The states run 0, 1, 3; nothing sets 2, and the frame routine's default case would only step the
// body. Targets stay as passed in, before the player's offset is taken off.
struct SeekBlock {
  be<int32_t> state;  // 0 approach, 1 turn, 3 hop
  be<int32_t> hop_velocity;
  uint8_t unused_8[8];
  be<int32_t> target_x, target_y;
  be<int32_t> turn_countdown, turn_period;
  uint8_t unused_32[4];
  be<int32_t> turns;
  be<int32_t> turn_step;
  uint8_t unused_44[4];
  be<int32_t> side;  // +1 right of the field's middle, else -1
  uint8_t unused_52[4];
};
XRT_CHECK_OFFSET(SeekBlock, target_x, 16);
XRT_CHECK_OFFSET(SeekBlock, turns, 36);
XRT_CHECK_OFFSET(SeekBlock, side, 48);
XRT_CHECK_SIZE(SeekBlock, 56);

// half_distance is measured once at set-up and never updated, so it stays half of the starting
// distance however the target shifts later.
struct DashBlock {
  be<int32_t> state;  // 0 dashing, 1 stopped
  uint8_t unused_4[12];
  be<int32_t> target_x, target_y;
  be<int32_t> timing[3];  // copied from the timing table, not acted on
  uint8_t unused_36[8];
  be<int32_t> half_distance;
  uint8_t unused_48[8];
};
XRT_CHECK_OFFSET(DashBlock, timing, 24);
XRT_CHECK_OFFSET(DashBlock, half_distance, 44);
XRT_CHECK_SIZE(DashBlock, 56);

// home stays where the wander began, while target is redrawn around it after each arrival.
// countdown above 0 means coasting.
struct WanderBlock {
  uint8_t unused_0[8];
  be<int32_t> home_x, home_y;
  be<int32_t> target_x, target_y;
  uint8_t unused_24[8];
  be<int32_t> top_speed;
  uint8_t unused_36[8];
  be<int32_t> countdown;
};
XRT_CHECK_OFFSET(WanderBlock, home_x, 8);
XRT_CHECK_OFFSET(WanderBlock, top_speed, 32);
XRT_CHECK_OFFSET(WanderBlock, countdown, 44);
XRT_CHECK_SIZE(WanderBlock, 48);

// The approach fields ApproachSpeedFrame works on: part layout B's block.
using MoveToBlock = LayoutApproachB;

// Laid over 16 bytes inside the stage block. angle and speed are the inputs; the two velocities
// are recomputed from them by body B's cruise set-up.
struct FlungRecord {
  be<int32_t> angle, speed, velocity_x, velocity_y;
};

// 16.16, so 120 units. The distance limits below use the same scale: kDashStop is 8 units,
// kArrived 4 and kWanderReached 16.
constexpr int32_t kFieldMiddle = 0x00780000;
// The hop velocity runs from -2.0 to 4.0 in steps of 0x1555. After 72 steps it is 262120, just
// short of 0x40000 (262144), so the hop lasts 73 frames.
constexpr int32_t kHopStart = -0x20000;
constexpr int32_t kHopGain = 0x1555;
constexpr int32_t kHopEnd = 0x40000;
constexpr int32_t kSeekTurns = 48;
constexpr int32_t kDashStop = 0x80000;
constexpr int32_t kArrived = 0x40000;
constexpr int32_t kWanderReached = 0x100000;
// The countdown is lowered before it is tested, so 48 gives the values 47 down to 1: 47 coasting
// frames.
constexpr int32_t kWanderCoast = 48;
constexpr uint32_t kTurnStep = 4;
constexpr int32_t kMoveToDrop = 0x100000;  // the move-to aims 16 below its target
// Handed to the wander set-up as its first parameter, which adds 4 to it, giving a top speed of 8.
constexpr int32_t kMoveToWanderSpeed = 4;
constexpr int32_t kLastTiming = 15;
// Byte offsets from the start of the stage block.
constexpr uint32_t kFlungRecords[] = {160, 584};

gp<CompositeBodyA> BodyA(gp<ObjectRecord> owner) { return gp<CompositeBodyA>(owner->work_address.get()); }
gp<CompositeBodyB> BodyB(gp<ObjectRecord> owner) { return gp<CompositeBodyB>(owner->work_address.get()); }

// The target x in the body's frame: the player's offset taken off.
int32_t TargetX(const GuestContext& c, int32_t target_x, int32_t player) {
  // Callers keep the raw target in their block and convert it again each frame, so the aim follows
  // the player's offset when that changes.
  return SubWrap(target_x, PartLayoutLayerOffset(c, player));
}
// The target comes first and the body's position second; swapping the pairs would give the
// direction away from the target.
uint32_t DirectionTo(GuestContext& c, int32_t tx, int32_t ty, int32_t x, int32_t y) {
  return c.Call<uint32_t>(sym::AngleStep, tx, ty, x, y);
}
int32_t ClampTiming(int32_t index) { return index < 0 ? 0 : (index > kLastTiming ? kLastTiming : index); }

// Works for both bodies, as it needs only their speed field. word0 becomes the follow-up's first
// parameter; the rest set-up takes none and ignores it.
template <typename Area>
void EndMove(GuestContext& c, gp<TaskManager> manager, Area& w, CodeSymbol follow_up, int32_t word0) {
  w.speed = 0;
  RestartMotion(c, manager, follow_up, [&](gp<be<int32_t>> p) { p[0] = word0; });
}

// ---- Body A ------------------------------------------------------------------

// Cruise and rest are one routine: the record's address tells them apart.
uint32_t MainTaskCruiseBodyA(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record) {
  // The result is not looked at: cruise and rest keep nothing in the block, so the body is stepped
  // whether or not there is one.
  MotionMemory<uint8_t>(c, record, 0);
  return StepCompositeBodyA(c, BodyA(owner));
}
uint32_t MainTaskGlideBodyA(GuestContext& c, gp<ObjectRecord> owner) { return StepCompositeBodyA(c, BodyA(owner)); }

// Leaves speed and heading alone, so the body carries on as the previous move left it. Returning 1
// before InstallMotion is what keeps the record on this set-up for another try.
uint32_t StartMainTaskCruiseBodyA(GuestContext& c, gp<ObjectRecord>, gp<TaskManager>, gp<MainTaskRecord> record) {
  if (!MotionMemory<uint8_t>(c, record, kBodyABlockBytes)) return 1;
  return InstallMotion(c, record, sym::MainTaskCruiseBodyA);
}
uint32_t StartMainTaskRestBodyA(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>,
                                gp<MainTaskRecord> record) {
  if (!MotionMemory<uint8_t>(c, record, kBodyABlockBytes)) return 1;
  BodyA(owner)->speed = 0;
  return InstallMotion(c, record, sym::MainTaskRestBodyA);
}
// Asks for no block, so unlike the other set-ups it can't be held up by full task memory.
uint32_t StartMainTaskGlideBodyA(GuestContext& c, gp<ObjectRecord>, gp<TaskManager>, gp<MainTaskRecord> record) {
  return InstallMotion(c, record, sym::MainTaskGlideBodyA);
}

uint32_t StartMainTaskSeekBodyA(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>,
                                gp<MainTaskRecord> record, gp<be<int32_t>> parameters) {
  const gp<SeekBlock> block = MotionMemory<SeekBlock>(c, record, kBodyABlockBytes);
  if (!block) return 1;
  SeekBlock& m = *block;
  CompositeBodyA& w = *BodyA(owner);
  m.state = 0;
  m.target_x = parameters[0];
  m.target_y = parameters[1];
  // Judged by the raw target, before the player's offset is taken off; a target exactly on the
  // middle counts as right.
  m.side = parameters[0].get() >= kFieldMiddle ? 1 : -1;
  m.turn_countdown = 1;
  m.turn_period = 1;
  // The frame routine steps the body before it works out a speed, so the first frame runs at speed
  // 0 and the approach starts moving on the second.
  w.speed = 0;
  const int32_t tx = TargetX(c, m.target_x.get(), w.player.get());
  w.heading = static_cast<int32_t>(DirectionTo(c, tx, m.target_y.get(), w.x.get(), w.y.get()));
  return InstallMotion(c, record, sym::MainTaskSeekBodyA);
}

// Eases in on the target (the speed is the whole distance left), turns 48
// times while rising back to the ground, then hops and comes to rest.
uint32_t MainTaskSeekBodyA(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager,
                           gp<MainTaskRecord> record) {
  const gp<SeekBlock> block = MotionMemory<SeekBlock>(c, record, 0);
  if (!block) return 1;
  SeekBlock& m = *block;
  const gp<CompositeBodyA> area = BodyA(owner);
  CompositeBodyA& w = *area;
  // The step uses the speed and heading set last frame; everything after it measures from the new
  // position and prepares the next step.
  StepCompositeBodyA(c, area);
  const int32_t tx = TargetX(c, m.target_x.get(), w.player.get()), ty = m.target_y.get();
  switch (m.state.get()) {
    case 0: {
      w.lifted = 1;
      // speed is in whole units and lift is 16.16, so 2048 is a 32nd of a unit for each unit of
      // speed: at speed 32 the lift grows by 1 unit a frame.
      w.lift = AddWrap(w.lift.get(), MulWrap(w.speed.get(), 2048));
      w.heading = static_cast<int32_t>(DirectionTo(c, tx, ty, w.x.get(), w.y.get()));
      // The shift drops the fraction, so 50.5 units left gives speed 50, and the approach ends
      // once less than one whole unit is left.
      w.speed = EstimatedDistance(tx, ty, w.x.get(), w.y.get()) >> 16;
      if (w.speed.get() != 0) break;
      m.state = 1;
      m.turns = 0;
      // The two sides mirror each other about 256: 48 turns of 3 take the heading from 288 up to
      // 432, or from 224 down to 80.
      w.heading = m.side.get() > 0 ? 288 : 224;
      m.turn_step = m.side.get() > 0 ? 3 : -3;
      break;
    }
    case 1: {
      const int32_t lift = SubWrap(w.lift.get(), 0x10000);
      w.lift = lift <= 0 ? 0 : lift;
      // With countdown and period both 1, the countdown goes 0, then -1, and reloads, so a turn
      // comes every second frame and the 48 turns take 96 frames. Each adds 1 to the speed, which
      // entered this state at 0. The lift above falls on every frame, not just on the turning
      // ones.
      m.turn_countdown = SubWrap(m.turn_countdown.get(), 1);
      if (m.turn_countdown.get() >= 0) break;
      m.turn_countdown = m.turn_period;
      w.speed = AddWrap(w.speed.get(), 1);
      w.heading = AddWrap(w.heading.get(), m.turn_step.get());
      m.turns = AddWrap(m.turns.get(), 1);
      if (m.turns.get() != kSeekTurns) break;
      w.hopped = 1;
      m.state = 3;
      m.hop_velocity = kHopStart;
      return 1;
    }
    case 3: {
      // Subtracting means y grows while the velocity is negative, for the first 25 frames, and
      // shrinks over the other 48. Over the whole hop this takes about 73 units off y.
      w.y = SubWrap(w.y.get(), m.hop_velocity.get());
      m.hop_velocity = AddWrap(m.hop_velocity.get(), kHopGain);
      const int32_t speed = SubWrap(w.speed.get(), 2);
      w.speed = speed > 0 ? speed : 0;
      if (m.hop_velocity.get() < kHopEnd) break;
      // Cleared outright, because state 1 lowers the lift by at most 96 units and a higher one
      // would still have some left here.
      w.lift = 0;
      w.lifted = 0;
      c.Call<uint32_t>(sym::StartTask20, w.sub_manager.get(), c.Address(sym::StartPartWobbleA), 0u);
      RestartMotion(c, manager, sym::StartMainTaskRestBodyA, [](gp<be<int32_t>>) {});
      break;
    }
    default:
      break;
  }
  return 1;
}

// Parameter 0 is the timing index and 1 and 2 are the target, unlike the seek, whose target starts
// at parameter 0.
uint32_t StartMainTaskDashBodyA(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>,
                                gp<MainTaskRecord> record, gp<be<int32_t>> parameters) {
  const gp<DashBlock> block = MotionMemory<DashBlock>(c, record, kBodyABlockBytes);
  if (!block) return 1;
  DashBlock& m = *block;
  CompositeBodyA& w = *BodyA(owner);
  m.state = 0;
  m.target_x = parameters[1];
  m.target_y = parameters[2];
  // Each table entry is two words. An index of 20 is clamped to 15 and reads words 30 and 31; a
  // negative one reads words 0 and 1.
  const uint32_t entry = 2 * static_cast<uint32_t>(ClampTiming(parameters[0].get()));
  m.timing[0] = static_cast<int32_t>(Word(c, sym::BodyADashTimings, entry).get());
  m.timing[1] = m.timing[0];
  m.timing[2] = static_cast<int32_t>(Word(c, sym::BodyADashTimings, entry + 1).get());
  // The remainder is 0 to 8, so the dash speed is 16 to 24, drawn once for each dash.
  w.speed = 16 + static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) % 9);
  const int32_t tx = TargetX(c, m.target_x.get(), w.player.get()), ty = m.target_y.get();
  m.half_distance = EstimatedDistance(tx, ty, w.x.get(), w.y.get()) / 2;
  w.heading = static_cast<int32_t>(DirectionTo(c, tx, ty, w.x.get(), w.y.get()));
  return InstallMotion(c, record, sym::MainTaskDashBodyA);
}

// Keeps its speed and steers straight at the target; stops half-way (or
// within 8) and comes to rest.
uint32_t MainTaskDashBodyA(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager,
                           gp<MainTaskRecord> record) {
  const gp<DashBlock> block = MotionMemory<DashBlock>(c, record, 0);
  if (!block) return 1;
  DashBlock& m = *block;
  const gp<CompositeBodyA> area = BodyA(owner);
  CompositeBodyA& w = *area;
  StepCompositeBodyA(c, area);
  const int32_t tx = TargetX(c, m.target_x.get(), w.player.get()), ty = m.target_y.get();
  if (m.state.get() == 0) {
    w.heading = static_cast<int32_t>(DirectionTo(c, tx, ty, w.x.get(), w.y.get()));
    const int32_t d = EstimatedDistance(tx, ty, w.x.get(), w.y.get());
    // A dash that starts 100 units away stops at 50. The 8 unit limit decides only for starts
    // under 16 units: from 10 away it stops at 8, not at 5.
    if (d <= m.half_distance.get() || d <= kDashStop) m.state = 1;
  }
  if (m.state.get() == 1) w.speed = 0;
  // Stopping sets the speed to 0 just above, so the move ends in the same frame. A speed brought
  // to 0 elsewhere ends it too.
  if (w.speed.get() <= 0 || EstimatedDistance(tx, ty, w.x.get(), w.y.get()) < kArrived)
    EndMove(c, manager, w, sym::StartMainTaskRestBodyA, 0);
  return 1;
}

// ---- Body B ------------------------------------------------------------------

uint32_t MainTaskCruiseBodyB(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record) {
  MotionMemory<uint8_t>(c, record, 0);
  return StepCompositeBodyB(c, BodyB(owner));
}
uint32_t MainTaskGlideBodyB(GuestContext& c, gp<ObjectRecord> owner) { return StepCompositeBodyB(c, BodyB(owner)); }

// Sets off straight down at speed 1 and flings the stage's two records
// on, handing their velocities to the record the stage block points at.
uint32_t StartMainTaskCruiseBodyB(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>,
                                  gp<MainTaskRecord> record) {
  // Must come before the changes below: a failed set-up runs again next frame, and each run past
  // this point adds another 6 to both records' speeds.
  if (!MotionMemory<uint8_t>(c, record, kBodyBBlockBytes)) return 1;
  CompositeBodyB& w = *BodyB(owner);
  w.heading = 0;
  w.speed = 1;
  const uint32_t block = c.Address(sym::SegmentState);
  const uint32_t copies = Build().fling_copy_words;
  for (uint32_t k = 0; k < 2; ++k) {
    FlungRecord& r = *gp<FlungRecord>(block + kFlungRecords[k]);
    r.angle = r.angle.get() & static_cast<int32_t>(kAngleMask);
    r.speed = AddWrap(r.speed.get(), 6);
    const uint32_t a = static_cast<uint32_t>(r.angle.get());
    r.velocity_x = MulWrap(Sine(c, a), r.speed.get());
    // 128 is a quarter turn, which makes this the cosine: x takes the sine of the angle and y the
    // cosine, both times speed.
    r.velocity_y = MulWrap(Sine(c, a + 128), r.speed.get());
    // No record to take the copies: nothing is written through address 0.
    const uint32_t target = Word(c, sym::SegmentState, 8).get();
    // Skips only the copies; the stage's own record has already been updated by now.
    if (target == 0) continue;
    // The copies lie 16 bytes apart, from an offset that depends on the build. x is copied as it
    // is and y with its sign turned.
    const gp<be<int32_t>> words(target + copies + 16 * k);
    words[0] = r.velocity_x;
    words[1] = SubWrap(0, r.velocity_y.get());
  }
  return InstallMotion(c, record, sym::MainTaskCruiseBodyB);
}

uint32_t StartMainTaskWanderBodyB(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>,
                                  gp<MainTaskRecord> record, gp<be<int32_t>> parameters) {
  const gp<WanderBlock> block = MotionMemory<WanderBlock>(c, record, kBodyBBlockBytes);
  if (!block) return 1;
  WanderBlock& m = *block;
  CompositeBodyB& w = *BodyB(owner);
  m.home_x = w.x;
  m.home_y = w.y;
  // The first target is the starting point itself, so if the body is still within 16 units after
  // its first step, it draws a random target at once and begins the wander with a coast.
  m.target_x = w.x;
  m.target_y = w.y;
  m.top_speed = AddWrap(parameters[0].get(), 4);
  w.speed = m.top_speed;
  m.countdown = 0;
  return InstallMotion(c, record, sym::MainTaskWanderBodyB);
}

// Flies toward a random point near home, speeding up and turning at most 4
// a frame; there it coasts to a stop over 47 frames and sets off again.
uint32_t MainTaskWanderBodyB(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record) {
  const gp<WanderBlock> block = MotionMemory<WanderBlock>(c, record, 0);
  if (!block) return 1;
  WanderBlock& m = *block;
  const gp<CompositeBodyB> area = BodyB(owner);
  CompositeBodyB& w = *area;
  StepCompositeBodyB(c, area);
  int32_t tx = m.target_x.get();
  // With fixed_target set, the target is used as stored and does not shift with the player's
  // offset.
  if (w.fixed_target.get() == 0) tx = TargetX(c, tx, w.player.get());
  const int32_t ty = m.target_y.get();
  m.countdown = SubWrap(m.countdown.get(), 1);
  if (m.countdown.get() > 0) {
    // At top speed 8 the coast brings the body to a stop in 8 frames and holds it there for the
    // other 39. A top speed above 47 would not reach 0 before the body sets off again.
    const int32_t speed = SubWrap(w.speed.get(), 1);
    w.speed = speed < 0 ? 0 : speed;
    return 1;
  }
  // Put back to 0 each frame, since the decrement above has just made it -1; otherwise it would
  // keep falling for as long as the flight lasts.
  m.countdown = 0;
  const int32_t speed = AddWrap(w.speed.get(), 1);
  w.speed = speed > m.top_speed.get() ? m.top_speed.get() : speed;
  const uint32_t aim = DirectionTo(c, tx, ty, w.x.get(), w.y.get());
  w.heading = static_cast<int32_t>(
      c.Call<uint32_t>(sym::TurnAngleToward, aim, static_cast<uint32_t>(w.heading.get()), kTurnStep));
  if (EstimatedDistance(tx, ty, w.x.get(), w.y.get()) <= kWanderReached) {
    // Drawn around home, not around the point just reached, so the wandering doesn't drift off
    // from arrival to arrival.
    PickTargetNear(c, m.target_x, m.target_y, m.home_x.get(), m.home_y.get());
    m.countdown = kWanderCoast;
  }
  return 1;
}

uint32_t StartMainTaskMoveToBodyB(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>,
                                  gp<MainTaskRecord> record, gp<be<int32_t>> parameters) {
  const gp<MoveToBlock> block = MotionMemory<MoveToBlock>(c, record, kBodyBBlockBytes);
  if (!block) return 1;
  MoveToBlock& m = *block;
  CompositeBodyB& w = *BodyB(owner);
  FillApproach(c, m, sym::BodyBMoveTimings, parameters);
  // Has to follow FillApproach and come before the distance and heading below, so that both are
  // taken to the lowered target the frame routine steers at.
  m.target_y = AddWrap(m.target_y.get(), kMoveToDrop);
  // A body already moving keeps its speed into the move; one at rest starts at 1.
  if (w.speed.get() == 0) w.speed = 1;
  const int32_t tx = TargetX(c, m.target_x.get(), w.player.get()), ty = m.target_y.get();
  m.half_distance = EstimatedDistance(tx, ty, w.x.get(), w.y.get()) / 2;
  w.heading = static_cast<int32_t>(DirectionTo(c, tx, ty, w.x.get(), w.y.get()));
  return InstallMotion(c, record, sym::MainTaskMoveToBodyB);
}

// Speeds up by the timing's step while more than half the way (and more
// than 8) is left, turning at most 4 a frame, then slows down on a straight
// line; arrived, it wanders about the point reached.
uint32_t MainTaskMoveToBodyB(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager,
                             gp<MainTaskRecord> record) {
  const gp<MoveToBlock> block = MotionMemory<MoveToBlock>(c, record, 0);
  if (!block) return 1;
  MoveToBlock& m = *block;
  const gp<CompositeBodyB> area = BodyB(owner);
  CompositeBodyB& w = *area;
  StepCompositeBodyB(c, area);
  const int32_t tx = TargetX(c, m.target_x.get(), w.player.get()), ty = m.target_y.get();
  const int32_t d = EstimatedDistance(tx, ty, w.x.get(), w.y.get());
  const bool arrived = ApproachSpeedFrame(w.speed, m, d, std::numeric_limits<int32_t>::max(), [&] {
    const uint32_t aim = DirectionTo(c, tx, ty, w.x.get(), w.y.get());
    w.heading = static_cast<int32_t>(
        c.Call<uint32_t>(sym::TurnAngleToward, aim, static_cast<uint32_t>(w.heading.get()), kTurnStep));
    return true;
  });
  // The wander set-up takes the body's current position as home, so it circles where the body
  // really stopped and not the target. The 4 passed here gives it a top speed of 8.
  if (arrived) EndMove(c, manager, w, sym::StartMainTaskWanderBodyB, kMoveToWanderSpeed);
  return 1;
}

}  // namespace composite_body_moves
}  // namespace

// The third character's cruise coasts to a stop.
ORVANE_ROUTINE_VERSIONS(sym::MainTaskCruiseBodyA, &BuildDescriptor::coast_task_routines,
                        &composite_body_moves::MainTaskCruiseBodyA, &AmbrelCoastTask);
// Rest is bound to the plain stepping routine in every build; only cruise has a second version.
XRT_GUEST_ROUTINE(sym::MainTaskRestBodyA, composite_body_moves::MainTaskCruiseBodyA);
XRT_GUEST_ROUTINE(sym::MainTaskGlideBodyA, composite_body_moves::MainTaskGlideBodyA);
// Chosen by the same build field as the frame routine above, so that a set-up and the routine it
// leads to come from the same version.
ORVANE_ROUTINE_VERSIONS(sym::StartMainTaskCruiseBodyA, &BuildDescriptor::coast_task_routines,
                        &composite_body_moves::StartMainTaskCruiseBodyA, &AmbrelStartCoastTask);
XRT_GUEST_ROUTINE(sym::StartMainTaskRestBodyA, composite_body_moves::StartMainTaskRestBodyA);
XRT_GUEST_ROUTINE(sym::StartMainTaskGlideBodyA, composite_body_moves::StartMainTaskGlideBodyA);
XRT_GUEST_ROUTINE(sym::MainTaskSeekBodyA, composite_body_moves::MainTaskSeekBodyA);
XRT_GUEST_ROUTINE(sym::MainTaskDashBodyA, composite_body_moves::MainTaskDashBodyA);
XRT_GUEST_ROUTINE(sym::StartMainTaskSeekBodyA, composite_body_moves::StartMainTaskSeekBodyA);
XRT_GUEST_ROUTINE(sym::StartMainTaskDashBodyA, composite_body_moves::StartMainTaskDashBodyA);
XRT_GUEST_ROUTINE(sym::MainTaskCruiseBodyB, composite_body_moves::MainTaskCruiseBodyB);
XRT_GUEST_ROUTINE(sym::MainTaskGlideBodyB, composite_body_moves::MainTaskGlideBodyB);
XRT_GUEST_ROUTINE(sym::StartMainTaskCruiseBodyB, composite_body_moves::StartMainTaskCruiseBodyB);
XRT_GUEST_ROUTINE(sym::StartMainTaskWanderBodyB, composite_body_moves::StartMainTaskWanderBodyB);
XRT_GUEST_ROUTINE(sym::MainTaskWanderBodyB, composite_body_moves::MainTaskWanderBodyB);
XRT_GUEST_ROUTINE(sym::StartMainTaskMoveToBodyB, composite_body_moves::StartMainTaskMoveToBodyB);
XRT_GUEST_ROUTINE(sym::MainTaskMoveToBodyB, composite_body_moves::MainTaskMoveToBodyB);

}  // namespace orvane::module
