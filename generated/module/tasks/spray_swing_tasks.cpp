// Four more tasks of the large composites: the arc spray (23 movers from an
// arc beside the composite, one every third frame, each with three
// particles), the rising counter (a ramp record's level raised in steps,
// with one kind-178 object on the way), the part swing (a part swung out and
// back on circular and elliptic arcs) and the part thrust (a sub-object
// pushed out, a fan of objects, and a sine-shaped swing back).
#include <algorithm>
#include <cstdint>

#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/tasks/large_composite.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module::spray_swing {
namespace {

// 1.0 in the 16.16 fixed point that the positions and offsets below use.
constexpr int32_t kOne = 0x10000;

// A full turn has 512 angle units, so adding the quarter turn of 128 makes a cosine out of the
// sine. Both peak at 4096, so a factor of 16 gives a radius of 1.0 in 16.16.
int32_t Cosine(const GuestContext& c, uint32_t a) { return Sine(c, a + 128); }

// Writes the words into a parameter block in list order, starts the routine on the manager's
// 20-pool with it and returns the task's handle. The list length is not checked here, so it must
// fit kTaskParameterBytes.
uint32_t StartTask20With(GuestContext& c, uint32_t manager, CodeSymbol routine, std::initializer_list<int32_t> words) {
  return WithParameterBlock(
      c, kTaskParameterBytes,
      [&](gp<be<int32_t>> p) {
        uint32_t i = 0;
        for (int32_t w : words) p[i++] = w;
      },
      [&](gp<be<int32_t>> p) { return c.Call<uint32_t>(sym::StartTask20, manager, c.Address(routine), p); });
}

// The x offset of the composite's scroll layer.
int32_t LayerOffset(const GuestContext& c, const LargeComposite& work) {
  // The layer number and its offset are both read on each call, so a caller that needs a steady
  // value must keep the result.
  return GameBlock::Current(c).layer_x_offset(static_cast<uint32_t>(work.layer().get()));
}

// ---- [arc spray] ------------------------------------------------------------

struct ArcSprayMemory {
  be<int32_t> state;
  // Guest address of ramp record 1 on the right or 0 on the left. The worker raises its flag on
  // its first frame.
  be<uint32_t> ramp;
  be<int32_t> depth;  // the owner's draw order plus 9
  uint8_t unused_12[4];
  // Frames until the next step. A step is due when the lowered value falls below 0, not when it
  // reaches 0.
  be<int32_t> countdown;
  be<int32_t> reload;
  // Index into ArcSprayTable and count of steps done. It stays within 0 to 22 whenever a step
  // reads the table.
  be<int32_t> step;
  be<int32_t> side;  // +1 right, -1 left
  uint8_t unused_32[24];
  // Number of the link record, taken from the start parameter. It is an index, not an address.
  be<uint32_t> link;  // the target link record the movers follow
};
// The unused bytes keep these fields at their fixed places, so a new field has to come out of a
// gap and must not push the later ones along.
XRT_CHECK_OFFSET(ArcSprayMemory, countdown, 16);
XRT_CHECK_OFFSET(ArcSprayMemory, side, 28);
XRT_CHECK_OFFSET(ArcSprayMemory, link, 56);
XRT_CHECK_SIZE(ArcSprayMemory, 60);

constexpr int32_t kArcSpraySteps = 23;
// A reload of N gives a period of N + 1 frames, because the value 0 still waits: 2, 1, 0, then the
// step at -1.
constexpr int32_t kArcSprayReload = 2;
constexpr int32_t kArcDriftSpeed = 48;
constexpr int32_t kArcDepthOffset = 9;
// At the sine's peak of 4096 this gives 4096 * 1024 = 0x400000, an arc radius of 64.0.
constexpr int32_t kArcRadiusShift = 1024;  // the sine's 16.16 value times 1024
// Half of the cosine's peak. Taking it off before scaling moves the arc up by 2048 * 1024, which
// is 32.0.
constexpr int32_t kArcCosineBias = 2048;

// Fills only what depends on the owner, the side and the parameter. Countdown, reload and step are
// left to the worker's state 0, so state has to be 0 here.
template <int32_t kSide>
uint32_t ArcSprayStart(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                       gp<be<uint32_t>> parameters) {
  return StartWorker<ArcSprayMemory>(TaskRun(c, owner.address(), manager, handle), sym::ArcSprayTask,
                                     [&](gp<ArcSprayMemory> m) {
                                       m->state = 0;
                                       m->side = kSide;
                                       m->ramp = LargeComposite::Of(owner).ramp(kSide > 0 ? 1 : 0).address();
                                       m->depth = AddWrap(BaseDrawOrder(owner), kArcDepthOffset);
                                       m->link = parameters[0].get();
                                       c.Call<uint32_t>(sym::PushSoundCommandC, 5u, 95u, 50u, 35u);
                                     });
}

// One step of the spray: a mover from the arc point of table entry k with a
// random heading and speed, linked to the target when its record says so,
// and three particles.
void ArcSprayStep(GuestContext& c, gp<ObjectRecord> owner, gp<ArcSprayMemory> m) {
  // Everything sideways is mirrored through side, while the table's y offset is the same for both.
  // The caller advances step only after this returns, so the table entry read here belongs to the
  // current step.
  const LargeComposite work = LargeComposite::Of(owner);
  const int32_t side = m->side;
  const DebrisEntry& t = c.Data<DebrisEntry>(sym::ArcSprayTable)[m->step.get()];
  // The arc angle lies 48 units from the composite's base angle: with a base of 256 it is 208 on
  // the right and 304 on the left.
  const uint32_t a = static_cast<uint32_t>(SubWrap(work.arc_base_angle(), MulWrap(48, side)));
  const int32_t x = AddWrap(AddWrap(work.x(), MulWrap(side, t.offset_x)), MulWrap(Sine(c, a), kArcRadiusShift));
  const int32_t y =
      AddWrap(AddWrap(work.y(), t.offset_y.get()), MulWrap(SubWrap(Cosine(c, a), kArcCosineBias), kArcRadiusShift));
  // The spawn call is given only a kind and a depth. The position goes through the shared creation
  // words, which therefore must be written before it.
  CreationWords& spawn = Creation(c);
  spawn.x = x;
  spawn.y = y;
  // The stored depth already has 9 added, so the mover and its particles are created at the
  // owner's draw order plus 10.
  const int32_t depth = AddWrap(m->depth, 1);
  const gp<DebrisRecord> mover(c.Call<uint32_t>(sym::SpawnDelayedEffect, t.kind.get(), depth));

  // The heading is drawn before the speed, and swapping the two calls would change which random
  // number each one gets. With draws of 5 and 5 the heading is 237 on the right or 269 on the
  // left, either side of 256, and the speed is (5 + 72) * 2 = 154.
  const int32_t h = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 16u)) - 16 * side + 248;
  const int32_t v = (static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 16u)) + 72) * 2;
  c.Call<uint32_t>(sym::SetVelocityFromAngle, mover, v, h);
  if (mover) {
    mover->word_164 = 2;
    mover->word_168 = 0;
    mover->word_172 = 0;
    mover->value = t.value.get() & 0xFFFF;
  }
  // The link record is read again at each step, so a change to it during the spray affects only
  // the movers still to come. Its first word must be exactly 1 for the link to be made.
  const uint32_t j = m->link;
  if (work.link(j, 0).get() == 1) {
    LinkKill(c, mover, gp<ObjectRecord>(work.object())->class_word.get(),
                     work.link(j, 1).get(), work.link(j, 2).get(), work.link(j, 3).get(), work.link(j, 4).get());
  }
  // The particles leave from the mover's own point and depth and get the same random heading, so
  // they follow its direction.
  ThrowTurnedParticles(c, x, y, depth, h);
}

// State 0 sets up and runs straight on into the first step on the same frame. With a countdown of
// 0 and a reload of 2 the 23 steps fall on frames 1, 4, 7 and so on to 67, the frame on which the
// task ends.
uint32_t ArcSprayTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  return RunWorker<ArcSprayMemory>(run, [&](gp<ArcSprayMemory> m) -> uint32_t {
    const LargeComposite work = LargeComposite::Of(owner);
    if (m->state.get() == 0) {
      gp<LevelRampRecord>(m->ramp)->flag = 1;
      m->countdown = 0;
      m->reload = kArcSprayReload;
      m->step = 0;
      work.drift_speed() = kArcDriftSpeed;
      // Drives the composite's own drift for the spray. A draw of 0 gives a heading of 459 on the
      // right and 43 on the left, roughly mirrored about 0.
      work.drift_heading() =
          AddWrap(MulWrap(m->side, 208), static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 16u)) + 251);
      // The part throw gets the same link number as the spray, so both work from one link record.
      StartTask20With(c, work.task_manager(), m->side.get() == -1 ? sym::StartPartThrowB : sym::StartPartThrowA,
                      {static_cast<int32_t>(m->link.get())});
      m->state = 1;
    } else if (m->state.get() != 1) {
      return 1;
    }

    m->countdown = SubWrap(m->countdown, 1);
    if (m->countdown.get() >= 0) return 1;
    m->countdown = m->reload.get();
    ArcSprayStep(c, owner, m);
    m->step = AddWrap(m->step, 1);
    // An equality test is enough because step starts at 0 and rises by exactly 1.
    if (m->step.get() != kArcSpraySteps) return 1;
    m->step = 0;
    return run.End();
  });
}

// ---- [rising counter] -------------------------------------------------------

struct RisingCounterMemory {
  be<int32_t> word_0;
  // Holds the address of the whole ramp record. The worker reaches the level through it, so the
  // address must not be used as that of the level word itself.
  be<uint32_t> counter;  // the level word it raises
  be<int32_t> countdown;
  be<int32_t> reload;
  be<int32_t> step;
  be<int32_t> side;
  // Latch that limits the task to one kind-178 object.
  be<uint32_t> spawned;
  be<uint32_t> spawn_word;  // handed to the kind-178 object
};
XRT_CHECK_SIZE(RisingCounterMemory, 32);

constexpr uint32_t kCounterKind = 178;
// The level has to be above this value, so with steps of 1 the object appears once the level is 6.
constexpr int32_t kCounterSpawnLevel = 5;
constexpr int32_t kCounterEnd = 10;
// The x distance is for the right side and is multiplied by side: 28.0 to the right or to the
// left, and 92.0 up on both.
constexpr int32_t kCounterSpawnDx = 28 * kOne, kCounterSpawnDy = -92 * kOne;

// Parameter 0 is the step, 1 the delay between raises and 2 the word for the object. The level is
// not reset here, so counting goes on from what the record holds. The step must be positive, or
// the level cannot climb to the end value.
template <int32_t kSide>
uint32_t RisingCounterStart(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>> parameters) {
  return StartWorker<RisingCounterMemory>(TaskRun(c, owner.address(), manager, handle), sym::RisingCounterTask,
                                          [&](gp<RisingCounterMemory> m) {
                                            m->word_0 = 0;
                                            m->counter = LargeComposite::Of(owner).ramp(kSide > 0 ? 5 : 4).address();
                                            m->countdown = parameters[1].get();
                                            m->reload = parameters[1].get();
                                            m->step = parameters[0].get();
                                            m->side = kSide;
                                            m->spawned = 0;
                                            m->spawn_word = static_cast<uint32_t>(parameters[2].get());
                                          });
}

// With a level of 0, a step of 1 and a delay of 2 the level rises on every third frame. It becomes
// 6 on frame 18, the object starts on frame 19, and the level reaches 10 and the task ends on
// frame 30.
uint32_t RisingCounterTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  return RunWorker<RisingCounterMemory>(run, [&](gp<RisingCounterMemory> m) -> uint32_t {
    const LargeComposite work = LargeComposite::Of(owner);
    be<int32_t>& level = gp<LevelRampRecord>(m->counter)->level;
    // The test comes before the raise, so it sees the level left by an earlier frame. A large step
    // can pass it by: from 0 in steps of 5 the level goes 5, 10 and the task ends with no object
    // started.
    if (m->spawned.get() == 0 && level.get() > kCounterSpawnLevel) {
      // The serial counter belongs to the composite, not to this task. The object gets the old
      // value and the next user the one after it.
      const int32_t n = work.spawn_serial();
      work.spawn_serial() = AddWrap(n, 1);
      const int32_t x = AddWrap(work.x(), MulWrap(m->side, kCounterSpawnDx));
      const int32_t y = AddWrap(work.y(), kCounterSpawnDy);
      WithParameterBlock(
          c, kSpawnParameterBytes,
          [&](gp<be<int32_t>> p) {
            p[3] = n;
            p[4] = m->side.get();
            p[5] = static_cast<int32_t>(owner.address());
            p[6] = static_cast<int32_t>(m->spawn_word.get());
          },
          [&](gp<be<int32_t>> p) { return c.Call<uint32_t>(sym::StartListedObject, kCounterKind, x, y, p); });
      // Set whatever the start call returned, so a start that fails is not tried again.
      m->spawned = 1;
    }

    m->countdown = SubWrap(m->countdown, 1);
    if (m->countdown.get() >= 0) return 1;
    m->countdown = m->reload.get();
    level = AddWrap(level, m->step);
    if (level.get() < kCounterEnd) return 1;
    // The level is put back in the same frame in which it reaches the end, so the record is left
    // at 0 for its next use.
    level = 0;
    return run.End();
  });
}

// ---- [part swing] -----------------------------------------------------------

struct PartSwingMemory {
  be<int32_t> state;
  be<uint32_t> ramp;
  be<uint32_t> ready_word;
  be<int32_t> word_12, word_16;
  be<int32_t> start_angle;  // the part's turn angle at the start
  be<int32_t> side;         // +1 part 1, -1 part 0
  be<uint32_t> part;
  be<int32_t> angle_b;  // the ramp record's angle
  be<int32_t> angle_c;  // the part's turn angle
  be<int32_t> angle_a;  // the swing angle
  be<int32_t> word_44;
  // Centre of the swing arcs. It is fixed when the swing begins and kept to its end, so the arcs
  // do not follow the ramp record if that moves meanwhile.
  be<int32_t> base_x, base_y;
  be<uint32_t> turn_task;
  be<int32_t> shot_word;
  // Kept as it was given. The turning steps use a copy capped at 2, while the shot task gets this
  // full value.
  be<int32_t> level;
};
XRT_CHECK_OFFSET(PartSwingMemory, angle_b, 32);
XRT_CHECK_OFFSET(PartSwingMemory, base_x, 48);
XRT_CHECK_OFFSET(PartSwingMemory, turn_task, 56);
XRT_CHECK_SIZE(PartSwingMemory, 68);

enum PartSwingState : int32_t { kSwingSetUp = 0, kSwingWaiting = 1, kSwingOut = 2, kSwingOver = 3, kSwingBack = 4 };

// Multiplied by the sine's peak of 4096 this is a radius of 80.0. The two values in tenths give
// 64.0 and 88.0 once divided by 10.
constexpr int32_t kSwingRadius = 1280;
constexpr int32_t kSwingRadiusTenths = 10240;  // 1,024 in tenths: the elliptic arcs
constexpr int32_t kSwingWideTenths = 14080;    // 1,408 in tenths
constexpr int32_t kSwingLevelCap = 2;
constexpr int32_t kPartReady = 1, kPartArrived = 4, kPartHeld = 7, kPartSetUpMode = 32, kPartReturnMode = 16;
constexpr int32_t kNextPartWord = 3;
constexpr int32_t kReturnDy = -48 * kOne, kReturnDx = 92 * kOne;

// The part number also picks the ramp record and the side: part 1 swings with side 1, part 0 with
// side -1. Parameter 0 is the word for the shot and parameter 1 the level.
template <uint32_t kPart>
uint32_t PartSwingStart(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                        gp<be<int32_t>> parameters) {
  return StartWorker<PartSwingMemory>(TaskRun(c, owner.address(), manager, handle), sym::PartSwingTask,
                                      [&](gp<PartSwingMemory> m) {
                                        const LargeComposite work = LargeComposite::Of(owner);
                                        const gp<CompositePart> part = work.part(kPart);
                                        m->word_16 = 1;
                                        m->word_12 = 1;
                                        m->ramp = work.ramp(kPart).address();
                                        m->part = kPart;
                                        m->ready_word = part.address() + offsetof(CompositePart, ready);
                                        m->start_angle = part->turn_angle.get();
                                        part->swing_flag = 1;
                                        m->state = kSwingSetUp;
                                        m->side = kPart == 1 ? 1 : -1;
                                        m->shot_word = parameters[0].get();
                                        m->level = parameters[1].get();
                                      });
}

// The swing states end when the angle equals its target, so they rely on this call landing on the
// target and not stepping past it. From 32 to 256 in steps of 9, for example, the last step has
// only 8 left.
int32_t Turn(GuestContext& c, int32_t target, int32_t current, int32_t step) {
  return static_cast<int32_t>(c.Call<uint32_t>(sym::TurnAngleToward, target, current, step));
}

// The swing's starting angles (ramp record angle, swing angle) for a side.
int32_t StartRampAngle(int32_t side) { return ((-8 - side) & 15) * 32; }
// The masks turn the negative sums into plain angles. For the right side (-3 & 3) * 128 is 128,
// for the left (-1 & 3) * 128 is 384. The ramp angle above comes to 224 and 288 in the same way.
int32_t StartSwingAngle(int32_t side) { return ((-2 - side) & 3) * 128; }
int32_t StartTurnAngle(int32_t side) { return (48 * side - 256) & kAngleMask; }

// The states follow one another in one direction: set-up, waiting, out, over, back. For the right
// side the swing angle goes from 128 to 32, then through 128 to 256 and on to 400; the left side
// mirrors this about 256. At level 1 the three moving states take 16, 25 and 16 frames.
uint32_t PartSwingTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  return RunWorker<PartSwingMemory>(run, [&](gp<PartSwingMemory> m) -> uint32_t {
    const LargeComposite work = LargeComposite::Of(owner);
    // Only the upper end is bounded. Every step multiplied by this value becomes 0 at level 0, so
    // a swing needs a level of at least 1 to move.
    const int32_t lvl = std::min(m->level.get(), kSwingLevelCap);
    const int32_t side = m->side;
    const uint32_t p = m->part;
    const gp<LevelRampRecord> r(m->ramp);
    const gp<CompositePart> part = work.part(p);
    // For part 1 this is part 2, so the composite must have a part beyond the two that swing.
    const gp<CompositePart> next = work.part(p + 1);
    const auto sine = [&](int32_t a) { return Sine(c, static_cast<uint32_t>(a)); };
    const auto cosine = [&](int32_t a) { return Cosine(c, static_cast<uint32_t>(a)); };

    switch (m->state.get()) {
      case kSwingSetUp: {
        r->angle = StartRampAngle(side);
        m->base_x = AddWrap(r->x, part->offset_x);
        m->angle_a = StartSwingAngle(side);
        m->base_y = AddWrap(r->y, part->offset_y);
        part->motion_mode = kPartSetUpMode;
        part->motion_step = kPartHeld;
        part->motion_state = 0;
        // The target is the point where the swing starts. At 128 the sine is at its peak and the
        // cosine 0, so the right part is sent to 80.0 right of the centre and level with it; the
        // left part goes as far to the left.
        part->target_x = AddWrap(AddWrap(LayerOffset(c, work), MulWrap(sine(m->angle_a), kSwingRadius)), m->base_x);
        part->target_y = AddWrap(MulWrap(cosine(m->angle_a), kSwingRadius), m->base_y);
        next->word_72 = kNextPartWord;
        part->swing_flag = 1;
        StartTask20With(c, work.task_manager(), sym::StartTurnPartTask,
                        {static_cast<int32_t>(p), StartTurnAngle(side)});
        m->turn_task = StartTask20With(c, work.task_manager(), sym::StartTurnPartTask,
                                       {static_cast<int32_t>(p), StartTurnAngle(side)});
        m->state = kSwingWaiting;
        return 1;
      }
      // The swing waits for the part to be ready, to have arrived and to have finished turning.
      // The task query comes last and is made only when the two field tests have passed.
      case kSwingWaiting:
        if (part->ready.get() != kPartReady || part->motion_state.get() != kPartArrived ||
            c.Call<uint32_t>(sym::HasRunningTask20, manager, m->turn_task.get()) != 0) {
          return 1;
        }
        m->word_44 = 0;
        m->angle_b = StartRampAngle(side);
        m->angle_a = StartSwingAngle(side);
        m->angle_c = StartTurnAngle(side);
        part->motion_state = kPartHeld;
        part->swing_flag = 1;
        // The centre is taken again because the ramp record may have moved while the part was on
        // its way. From the next frame on this task writes the part's position itself.
        m->base_x = AddWrap(r->x, part->offset_x);
        m->base_y = AddWrap(r->y, part->offset_y);
        m->state = kSwingOut;
        return 1;
      case kSwingOut: {
        const int32_t end = 256 - 224 * side;
        m->angle_a = Turn(c, end, m->angle_a, 6 * lvl);
        // The part turns by 24 units a frame whatever the level, and the mask brings a negative
        // result back into the turn.
        m->angle_c = (m->angle_c.get() - (240 * side) / 10) & kAngleMask;
        m->angle_b = Turn(c, 256 - 192 * side, m->angle_b, 9 * lvl);
        part->x = AddWrap(AddWrap(LayerOffset(c, work), MulWrap(sine(m->angle_a), kSwingRadius)), m->base_x);
        part->y = AddWrap(MulWrap(cosine(m->angle_a), kSwingRadius), m->base_y);
        r->angle = m->angle_b.get();
        part->turn_angle = m->angle_c.get();
        // Only the swing angle ends the state. The ramp angle may still be short of its target:
        // for the right side at level 1 it gets from 224 to 80 in the 16 frames, not to 64, and
        // goes on from there.
        if (m->angle_a.get() == end) m->state = kSwingOver;
        return 1;
      }
      case kSwingOver: {
        m->angle_a = Turn(c, 256, m->angle_a, 9 * lvl);
        m->angle_c = (m->angle_c.get() + 9 * side) & kAngleMask;
        m->angle_b = Turn(c, 256 + 32 * side, m->angle_b, 16 * lvl);
        const int32_t a = m->angle_a;
        part->x = AddWrap(MulWrap(sine(a), kSwingRadius), m->base_x);
        // The arc is circular only up to 128 (right) or from 384 (left),
        // elliptic beyond.
        const bool circular = (side == 1 && a <= 128) || (side == -1 && a >= 384);
        // The change of radius from 80.0 to 64.0 causes no jump, because the cosine is 0 at both
        // 128 and 384 and each formula then gives the centre's y.
        part->y = AddWrap(m->base_y,
                          circular ? MulWrap(cosine(a), kSwingRadius) : MulWrap(cosine(a), kSwingRadiusTenths) / 10);
        r->angle = m->angle_b.get();
        part->turn_angle = m->angle_c.get();
        if (a != 256) return 1;
        // Leaving the state on the frame that reaches 256 makes the shot below start only once per
        // swing.
        m->state = kSwingBack;
        // Modes 1 and 2 fire from the turning point.
        const int32_t mode = work.mode();
        if (mode == 1 || mode == 2) {
          WithParameterBlock(
              c, kTaskParameterBytes,
              [&](gp<be<int32_t>> q) {
                q[0] = m->shot_word.get();
                q[1] = side >= 0 ? 1 : 0;
                q[2] = m->level.get();
              },
              [&](gp<be<int32_t>> q) {
                return c.Call<uint32_t>(sym::StartTask30, manager,
                                        c.Address(mode == 1 ? sym::SwingShotStart1 : sym::SwingShotStart2), q);
              });
        }
        return 1;
      }
      case kSwingBack: {
        const int32_t end = 256 + 144 * side;
        m->angle_a = Turn(c, end, m->angle_a, 9 * lvl);
        m->angle_c = (m->angle_c.get() + 20 * side) & kAngleMask;
        m->angle_b = Turn(c, 256 + 48 * side, m->angle_b, 14 * lvl);
        // The sine is 0 at 256, where this state takes over, so the wider x radius of 88.0 joins
        // the previous arc without a jump. The y radius stays at 64.0.
        part->x = AddWrap(MulWrap(sine(m->angle_a), kSwingWideTenths) / 10, m->base_x);
        part->y = AddWrap(MulWrap(cosine(m->angle_a), kSwingRadiusTenths) / 10, m->base_y);
        r->angle = m->angle_b.get();
        part->turn_angle = m->angle_c.get();
        if (m->angle_a.get() != end) return 1;
        r->angle = 256 - 48 * side;
        // Hands the part back to its own motion, with a target 92.0 to its side of the composite
        // and 48.0 above it, taken from where the composite is now.
        part->motion_step = kPartHeld;
        part->motion_state = 0;
        part->motion_mode = kPartReturnMode;
        part->target_y = AddWrap(work.y(), kReturnDy);
        part->target_x = AddWrap(AddWrap(LayerOffset(c, work), MulWrap(kReturnDx, side)), work.x());
        next->word_72 = kNextPartWord;
        part->swing_flag = 0;
        return run.End();
      }
      default:
        return 1;
    }
  });
}

// ---- [part thrust] ----------------------------------------------------------

struct PartThrustMemory {
  be<int32_t> state;
  be<uint32_t> ramp;
  be<uint32_t> sub_object;
  be<int32_t> countdown;
  be<int32_t> reload;
  be<int32_t> angle;
  be<int32_t> serial;
  uint8_t unused_28[4];
  // Factor on the sine and cosine: 64 moves the sub-object by 4.0 a frame.
  be<int32_t> speed;  // of the push
};
XRT_CHECK_OFFSET(PartThrustMemory, speed, 32);

// The words of the sub-object the thrust moves.
struct ThrustSubObject {
  // Words that the thrust neither reads nor writes.
  uint8_t others_0[28];
  be<int32_t> swing;               // 0 to 128
  be<int32_t> offset_x, offset_y;  // 16.16
};
XRT_CHECK_OFFSET(ThrustSubObject, swing, 28);

enum PartThrustState : int32_t { kThrustSetUp = 0, kThrustPush = 1, kThrustWait = 2, kThrustSwing = 3 };

constexpr int32_t kPushSpeed = 64;
constexpr int32_t kPushSlowdown = 2;
constexpr uint32_t kFanKind = 179;
constexpr int32_t kFanSpread = 32;
constexpr int32_t kFanObjects = 8;
constexpr int32_t kThrustLevelEnd = 8;
constexpr int32_t kSwingStep = 2;
constexpr int32_t kSwingEnd = 128;

// Starts eight objects at the ramp record's point. They differ only in their serial and in word 6,
// which runs 0, 32, 64 and so on to 224 in steps of the spread in word 7.
void FireFan(GuestContext& c, gp<PartThrustMemory> m, gp<LevelRampRecord> r) {
  for (int32_t n = 0; n < kFanObjects; ++n) {
    const int32_t serial = m->serial;
    m->serial = AddWrap(serial, 1);
    WithParameterBlock(
        c, kSpawnParameterBytes,
        [&](gp<be<int32_t>> p) {
          p[3] = serial;
          // The sign tells which half of the turn the thrust points to: angles 0 to 256 give 1,
          // angles 257 to 511 give -1.
          p[4] = (m->angle.get() & kAngleMask) <= 256 ? 1 : -1;
          p[5] = 0;
          p[6] = kFanSpread * n;
          p[7] = kFanSpread;
        },
        [&](gp<be<int32_t>> p) {
          return c.Call<uint32_t>(sym::StartListedObject, kFanKind, r->x.get(), r->y.get(), p);
        });
  }
}

// Reads the ramp, the sub-object, the angle and the serial without setting them, so they must be
// filled in before the first frame, with state at kThrustSetUp.
uint32_t PartThrustTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  return RunWorker<PartThrustMemory>(run, [&](gp<PartThrustMemory> m) -> uint32_t {
    const gp<LevelRampRecord> r(m->ramp);
    const gp<ThrustSubObject> q(m->sub_object);
    const uint32_t angle = static_cast<uint32_t>(m->angle.get());
    switch (m->state.get()) {
      case kThrustSetUp: {
        // Half a turn from the thrust's angle, so the sub-object starts 16.0 behind its centre.
        const uint32_t a = (angle - 256) & kAngleMask;
        q->offset_x = MulWrap(Sine(c, a), 256);
        q->offset_y = MulWrap(Cosine(c, a), 256);
        m->speed = kPushSpeed;
        m->state = kThrustPush;
        // The first push step is taken on the set-up frame.
        [[fallthrough]];
      }
      // The speed falls 64, 62, ... 2, so the push lasts 32 frames and covers 66.0 in all. From
      // 16.0 behind it ends 50.0 ahead, and the fan is fired on that last frame.
      case kThrustPush:
        q->offset_x = AddWrap(q->offset_x, MulWrap(Sine(c, angle), m->speed));
        q->offset_y = AddWrap(q->offset_y, MulWrap(Cosine(c, angle), m->speed));
        m->speed = SubWrap(m->speed, kPushSlowdown);
        if (m->speed.get() > 0) return 1;
        m->speed = 0;
        m->reload = 1;
        m->countdown = 1;
        r->level = 0;
        r->state = 1;
        FireFan(c, m, r);
        m->state = kThrustWait;
        return 1;
      case kThrustWait:
        m->countdown = SubWrap(m->countdown, 1);
        if (m->countdown.get() >= 0) return 1;
        m->countdown = m->reload.get();
        r->level = AddWrap(r->level, 1);
        if (r->level.get() > kThrustLevelEnd) return 1;
        r->level = 0;
        r->state = 0;
        q->swing = 0;
        m->state = kThrustSwing;
        // The first swing step is taken on the frame on which the wait ends, so swing has to be 0
        // by now.
        [[fallthrough]];
      case kThrustSwing: {
        // The cap makes the equality test below certain to be met. From 0 in steps of 2 it takes
        // 64 frames.
        q->swing = std::min(AddWrap(q->swing, kSwingStep), kSwingEnd);
        // Flipping bit 256 turns the direction by half a turn: 100 becomes 356 and 300 becomes 44.
        const uint32_t b = (angle & kAngleMask) ^ 256;
        // Grows along the first quarter of the sine up to 512, a reach of 32.0 along the angle.
        // Set against the fixed 48.0 the opposite way, the sub-object ends 16.0 behind its centre,
        // the offset that the set-up gave it.
        const int32_t w = MulWrap(Sine(c, static_cast<uint32_t>(q->swing.get())), 512) / 4096;
        q->offset_x = AddWrap(MulWrap(Sine(c, angle), w), MulWrap(3, MulWrap(Sine(c, b), 256)));
        q->offset_y = AddWrap(MulWrap(Cosine(c, angle), w), MulWrap(3, MulWrap(Cosine(c, b), 256)));
        if (q->swing.get() != kSwingEnd) return 1;
        return run.End();
      }
      default:
        return 1;
    }
  });
}

}  // namespace

// The side is fixed by the template instance behind each symbol, so it is not among the parameters
// a caller passes.
XRT_GUEST_ROUTINE(sym::ArcSprayStartRight, ArcSprayStart<1>);
XRT_GUEST_ROUTINE(sym::ArcSprayStartLeft, ArcSprayStart<-1>);
XRT_GUEST_ROUTINE(sym::ArcSprayTask, ArcSprayTask);
XRT_GUEST_ROUTINE(sym::RisingCounterStartRight, RisingCounterStart<1>);
XRT_GUEST_ROUTINE(sym::RisingCounterStartLeft, RisingCounterStart<-1>);
XRT_GUEST_ROUTINE(sym::RisingCounterTask, RisingCounterTask);
// The digit is the part number, not the side: the routine for part 0 swings with side -1.
XRT_GUEST_ROUTINE(sym::PartSwingStart1, PartSwingStart<1>);
XRT_GUEST_ROUTINE(sym::PartSwingStart0, PartSwingStart<0>);
XRT_GUEST_ROUTINE(sym::PartSwingTask, PartSwingTask);
XRT_GUEST_ROUTINE(sym::PartThrustTask, PartThrustTask);

}  // namespace orvane::module::spray_swing
