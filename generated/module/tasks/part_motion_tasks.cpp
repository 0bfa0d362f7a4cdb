// The large composite's motion sub-tasks: a part's turn toward a target
// angle, the arc sweeps of its four sub-objects, the random countdowns that
// hand its limbs a new busy state, and the slowing, homing flight of one of
// its point records.
#include <cstddef>
#include <cstdint>

#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/tasks/large_composite.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace part_motion_tasks {

// Steps parts, swept records, limbs and a flying point a little on each run, writing straight into
// the composite's records. A starter fills a block once through StartWorker and names the worker,
// which then gets that block through RunWorker and returns 1 to run again or run.End() to finish.
// The homing task sets itself up in its own phase 0 instead. The countdowns share one idiom:
// subtract 1, then act when the result is below zero, so a count of n acts on run n + 1.
constexpr uint32_t kTurnStep = 4;

// The part turn and the homing flight both go through here, so a change to kTurnStep alters both.
// The target comes first, the current angle second.
uint32_t TurnToward(GuestContext& c, uint32_t target, uint32_t current) {
  return c.Call<uint32_t>(sym::TurnAngleToward, target, current, kTurnStep);
}

// ---- part turn -----------------------------------------------------------------

struct TurnPartBlock {
  uint8_t unused_0[4];
  be<uint32_t> part;  // 0 or 1
  uint8_t unused_8[32];
  be<int32_t> target;
  uint8_t unused_44[52];
};
XRT_CHECK_OFFSET(TurnPartBlock, target, 40);
XRT_CHECK_SIZE(TurnPartBlock, 96);

// The parameters are two words, part index then target angle. Both are copied into the block, so
// the worker does not go back to them.
uint32_t StartTurnPartTask(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t parameters) {
  const gp<be<int32_t>> words(parameters);
  return StartWorker<TurnPartBlock>(TaskRun(c, object, manager, handle), sym::TurnPartTask, [&](gp<TurnPartBlock> m) {
    m->part = static_cast<uint32_t>(words[0].get());
    m->target = words[1].get();
  });
}

// The target is compared as it stands: one outside 0..511 is never reached.
uint32_t TurnPartTask(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object, manager, handle);
  return RunWorker<TurnPartBlock>(run, [&](gp<TurnPartBlock> m) -> uint32_t {
    // A reference into the part's own record: the assignment below turns the part itself, and the
    // block holds no copy of the angle.
    be<int32_t>& angle = LargeComposite::Of(object).part(m->part)->turn_angle;
    angle =
        static_cast<int32_t>(TurnToward(c, static_cast<uint32_t>(m->target.get()), static_cast<uint32_t>(angle.get())));
    return angle.get() == m->target.get() ? run.End() : 1;
  });
}

// ---- arc sweeps ----------------------------------------------------------------

struct SweepBlock {
  be<int32_t> word_0;
  uint8_t unused_4[4];
  be<uint32_t> record;  // the SweptRecord
  be<int32_t> countdown;
  be<int32_t> reload;
  be<int32_t> angle;
  be<int32_t> word_24;
  // Runs left at the rest point before the phase grows; held at 0 once spent.
  be<int32_t> delay;
  uint8_t unused_32[4];
};
XRT_CHECK_OFFSET(SweepBlock, delay, 28);
XRT_CHECK_SIZE(SweepBlock, 36);

constexpr int32_t kSweepFull = 128;  // a quarter turn of the phase
constexpr int32_t kSweepGrowth = 2;
constexpr int32_t kSweepRestReach = 3;

// With countdown and reload both 0 the worker acts on each run; a reload of 1 would make it act on
// every second one. The phase is zeroed in the record because that is the copy the worker
// advances.
uint32_t StartSweep(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t j, int32_t angle,
                    int32_t delay) {
  return StartWorker<SweepBlock>(TaskRun(c, object, manager, handle), sym::SweepOffsetTask, [&](gp<SweepBlock> m) {
    const gp<SweptRecord> r = LargeComposite::Of(object).swept(j);
    m->word_0 = 0;
    m->record = r.address();
    r->phase = 0;
    m->countdown = 0;
    m->reload = 0;
    m->angle = angle;
    m->word_24 = 0;
    m->delay = delay;
  });
}

// The four starters take records 3 to 0 with delays 6, 4, 2 and 0, so when started together record
// 0 opens first and each next one follows two runs later. The angles mirror each other around 256:
// 200 with 312, 192 with 320.
uint32_t StartSweepOffsetA(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartSweep(c, object, manager, handle, 3, 200, 6);
}
uint32_t StartSweepOffsetB(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartSweep(c, object, manager, handle, 2, 312, 4);
}
uint32_t StartSweepOffsetC(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartSweep(c, object, manager, handle, 1, 192, 2);
}
uint32_t StartSweepOffsetD(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartSweep(c, object, manager, handle, 0, 320, 0);
}

// After its delay the record's phase grows by 2 a step up to a quarter
// turn; its offset moves from the rest point, opposite the sweep angle, out
// along the angle by the sine of the phase.
uint32_t SweepOffsetTask(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object, manager, handle);
  return RunWorker<SweepBlock>(run, [&](gp<SweepBlock> m) -> uint32_t {
    const int32_t left = SubWrap(m->countdown, 1);
    m->countdown = left;
    if (left >= 0) return 1;
    m->countdown = m->reload.get();
    SweptRecord& r = *gp<SweptRecord>(m->record);
    // A delay of 6 runs down 5, 4, 3, 2, 1, 0, -1, so growth begins on run 7. Putting it back to 0
    // makes the next subtraction negative again, which keeps the growth going.
    const int32_t delay = SubWrap(m->delay, 1);
    m->delay = delay;
    if (delay < 0) {
      m->delay = 0;
      r.phase = AddWrap(r.phase, kSweepGrowth);
    }
    // From 0 in steps of 2 the phase reaches 128 after 64 growing runs. The clamp holds it there,
    // which the equality test below needs to end the task.
    if (r.phase.get() >= kSweepFull) r.phase = kSweepFull;
    const uint32_t a = static_cast<uint32_t>(m->angle.get());
    // Flipping bit 256 is half a turn on the 512-unit circle: 200 becomes 456 and 320 becomes 64.
    const uint32_t b = (a & kAngleMask) ^ 256;
    // The reach along the angle. At phase 0 the sine is 0, so during the delay just the rest term
    // is written.
    const int32_t w = MulWrap(Sine(c, static_cast<uint32_t>(r.phase.get())), 512) / 4096;
    r.offset_x = AddWrap(MulWrap(Sine(c, a), w), MulWrap(MulWrap(kSweepRestReach, Sine(c, b)), 256));
    r.offset_y = AddWrap(MulWrap(Sine(c, a + 128), w), MulWrap(MulWrap(kSweepRestReach, Sine(c, b + 128)), 256));
    // Tested after the offsets are written, so the full reach stays in the record when the task
    // ends.
    if (r.phase.get() != kSweepFull) return 1;
    return run.End();
  });
}

// ---- limb countdowns -------------------------------------------------------------

constexpr uint32_t kSlots = 8;
constexpr int32_t kLimbBusyFrom = 1;  // a limb busier than this is handed state 4
constexpr int32_t kLimbHandedState = 4;

struct SlotCountdownBlock {
  be<int32_t> counting[kSlots];  // 1 counting, 0 done
  be<uint32_t> limb[kSlots];     // its LimbRecord
  uint8_t unused_64[32];
  be<int32_t> delay[kSlots];
  uint8_t unused_128[32];
  be<int32_t> count;
  be<int32_t> word_164;
  be<int32_t> word_168;
  uint8_t unused_172[164];
};
XRT_CHECK_OFFSET(SlotCountdownBlock, delay, 96);
XRT_CHECK_OFFSET(SlotCountdownBlock, count, 160);
XRT_CHECK_SIZE(SlotCountdownBlock, 336);

uint32_t StartSlotCountdownTask(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartWorker<SlotCountdownBlock>(TaskRun(c, object, manager, handle), sym::SlotCountdownTask,
                                         [&](gp<SlotCountdownBlock> m) {
                                           const LargeComposite work = LargeComposite::Of(object);
                                           m->count = kSlots;
                                           m->word_164 = 0;
                                           m->word_168 = 0;
                                           for (uint32_t i = 0; i < kSlots; ++i) {
                                             // One seed is drawn per slot, in slot order. Bits 16
                                             // and 17 give 0 to 3, hence a delay of 0, 3, 6 or 9;
                                             // a delay of 6 finishes on the seventh run.
                                             const uint32_t seed = AdvanceRandomSeed(c);
                                             m->counting[i] = 1;
                                             m->limb[i] = work.limb(Word(c, sym::SlotLimbTable, i)).address();
                                             m->delay[i] = static_cast<int32_t>(3 * ((seed >> 16) & 3));
                                           }
                                         });
}

// A slot that finishes counts as done from the next frame on, so the task
// ends one frame after its last slot.
uint32_t SlotCountdownTask(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object, manager, handle);
  return RunWorker<SlotCountdownBlock>(run, [&](gp<SlotCountdownBlock> m) -> uint32_t {
    // Counted afresh on each run. With delays up to 9 the last slot finishes by run 10 and the
    // task ends by run 11.
    int32_t done = 0;
    for (uint32_t i = 0; i < kSlots; ++i) {
      if (m->counting[i].get() == 0) ++done;
      if (m->counting[i].get() != 1) continue;
      const int32_t delay = SubWrap(m->delay[i], 1);
      m->delay[i] = delay;
      if (delay >= 0) continue;
      be<int32_t>& busy = gp<LimbRecord>(m->limb[i])->busy;
      // A limb at 1 or below is left alone; any higher value, even one above 4, becomes 4.
      if (busy.get() > kLimbBusyFrom) busy = kLimbHandedState;
      m->counting[i] = 0;
    }
    return done == m->count.get() ? run.End() : 1;
  });
}

// ---- homing point ------------------------------------------------------------------

// Its block comes from the routine that starts it, holding phase 0 and the
// point's index.
struct HomingBlock {
  be<int32_t> phase;  // 0 set-up, 1 flying, 2 ended
  be<uint32_t> point;
  be<int32_t> countdown;
  be<int32_t> reload;
};
XRT_CHECK_SIZE(HomingBlock, 16);

constexpr int16_t kHomingSpeed = 32;
constexpr uint16_t kHomingHeading = 224;
// Used as a reload value, so a turn comes on every fourth flying run, not every third.
constexpr int32_t kHomingTurnPeriod = 3;

// Every fourth flying run turns the heading and takes 1 off the speed, so 32 turns stop the point
// on flying run 128. Before that it makes three moves at speed 32 and four at each speed from 31
// down to 1.
uint32_t HomingPointTask(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object, manager, handle);
  return RunWorker<HomingBlock>(run, [&](gp<HomingBlock> m) -> uint32_t {
    HomingPointRecord& p = *LargeComposite::Of(object).point(m->point);
    switch (m->phase.get()) {
      case 0:
        p.speed = kHomingSpeed;
        p.heading = kHomingHeading;
        m->countdown = kHomingTurnPeriod;
        m->reload = kHomingTurnPeriod;
        m->phase = 1;
        return 1;
      case 1:
        break;
      default:
        return 1;
    }
    const int32_t left = SubWrap(m->countdown, 1);
    m->countdown = left;
    if (left < 0) {
      m->countdown = m->reload.get();
      const uint32_t target = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, p.x.get(), p.y.get());
      p.heading = static_cast<uint16_t>(TurnToward(c, target, p.heading.get()));
      const int16_t speed = static_cast<int16_t>(p.speed.get() - 1);
      p.speed = speed;
      // The end comes before the move below, so the point stays where the previous run left it.
      if (speed <= 0) {
        p.speed = 0;
        m->phase = 2;
        return run.End();
      }
    }
    const uint32_t h = p.heading.get() & kAngleMask;
    const int32_t s = p.speed.get();
    p.x = AddWrap(p.x, MulWrap(Sine(c, h), s));
    p.y = AddWrap(p.y, MulWrap(Sine(c, h + 128), s));
    // While this word is 0 the point also takes the layer's step in x. The word does not hold up
    // its own flight, turning or slowing.
    if (Word(c, sym::ModulePauseWord).get() == 0) p.x = AddWrap(p.x, GameBlock::Current(c).layer_step(1).get());
    return 1;
  });
}

}  // namespace part_motion_tasks
using namespace part_motion_tasks;
}  // namespace

XRT_GUEST_ROUTINE(sym::StartTurnPartTask, StartTurnPartTask);
XRT_GUEST_ROUTINE(sym::TurnPartTask, TurnPartTask);
XRT_GUEST_ROUTINE(sym::StartSweepOffsetA, StartSweepOffsetA);
XRT_GUEST_ROUTINE(sym::StartSweepOffsetB, StartSweepOffsetB);
XRT_GUEST_ROUTINE(sym::StartSweepOffsetC, StartSweepOffsetC);
XRT_GUEST_ROUTINE(sym::StartSweepOffsetD, StartSweepOffsetD);
XRT_GUEST_ROUTINE(sym::SweepOffsetTask, SweepOffsetTask);
XRT_GUEST_ROUTINE(sym::StartSlotCountdownTask, StartSlotCountdownTask);
XRT_GUEST_ROUTINE(sym::SlotCountdownTask, SlotCountdownTask);
XRT_GUEST_ROUTINE(sym::HomingPointTask, HomingPointTask);

}  // namespace orvane::module
