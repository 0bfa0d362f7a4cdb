// The limb reach of the large composites: up to eight limbs reach out along
// their cubic paths, settle at the end with two spark bursts, hold, run back
// to their base and repeat, one point per frame faster each cycle. A shot
// task runs for a limb while it reaches and another once it starts back.
#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "generated/module/math/bezier_point.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/tasks/large_composite.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module::limb_reach {
namespace {

constexpr uint32_t kSlots = 8;
constexpr uint32_t kTableLimbs = 4;

enum LimbState : int32_t {
  kNotDriven = 0,
  kWaiting = 1,
  kExtending = 2,
  kSettling = 3,
  kHolding = 4,  // the hold timer runs, then the limb retracts
  kFinished = 5,
};

struct LimbReachMemory {
  be<int32_t> state[kSlots];
  be<uint32_t> limb[kSlots];
  be<int32_t> t[kSlots];  // path points computed
  be<int32_t> timer[kSlots];
  be<uint32_t> arrived[kSlots];
  be<int32_t> count;
  be<uint32_t> word_164, word_168;
  be<uint32_t> limb_index[kSlots];
  be<uint32_t> reach_shot[kSlots];
  be<uint32_t> retract_shot[kSlots];
  be<uint32_t> shot_direction;  // 1 for the A tables, 0 for the B tables
  be<int32_t> cycles_left[kSlots];
  be<int32_t> points_per_frame[kSlots];
};
XRT_CHECK_OFFSET(LimbReachMemory, count, 160);
XRT_CHECK_OFFSET(LimbReachMemory, limb_index, 172);
XRT_CHECK_OFFSET(LimbReachMemory, reach_shot, 204);
XRT_CHECK_OFFSET(LimbReachMemory, retract_shot, 236);
XRT_CHECK_OFFSET(LimbReachMemory, shot_direction, 268);
XRT_CHECK_OFFSET(LimbReachMemory, cycles_left, 272);
XRT_CHECK_OFFSET(LimbReachMemory, points_per_frame, 304);
XRT_CHECK_SIZE(LimbReachMemory, 336);

// A set of the module's limb tables.
struct LimbReachTables {
  be<uint32_t> limb_index[kTableLimbs];
  be<int32_t> controls[kTableLimbs][LimbRecord::kControlWords];
  be<int32_t> delay[kTableLimbs];
};
XRT_CHECK_OFFSET(LimbReachTables, controls, 16);
XRT_CHECK_OFFSET(LimbReachTables, delay, 144);
XRT_CHECK_SIZE(LimbReachTables, 160);

constexpr int32_t kFirstPointsPerFrame = 4;
constexpr int32_t kHoldFrames = 32;
constexpr int32_t kRetractPoints = 8;
constexpr int32_t kArrivalRange = 0x180000;   // 24.0
constexpr int32_t kHomeRange = 0x100000;      // 16.0
constexpr int32_t kApproachRange = 0x170000;  // 23.0: beyond it the limb moves at full speed
constexpr int32_t kFullSpeed = 56;
constexpr int32_t kControlBias = 512;
constexpr int32_t kHeadingPoint = 4;
constexpr int32_t kBusyHolding = 2;
constexpr uint32_t kAngleHalfTurn = 256;

// Path point t: the cubic through the limb's control points at u = 127 t / 128.
void ComputePathPoint(gp<LimbRecord> limb, uint32_t t) {
  const BezierWeights w = BezierWeightsAt(127 * t / 128);
  uint32_t sx = 0, sy = 0;
  for (uint32_t j = 0; j < 4; ++j) {
    sx += w.w[j] * static_cast<uint32_t>(limb->controls[2 * j].get());
    sy += w.w[j] * static_cast<uint32_t>(limb->controls[2 * j + 1].get());
  }
  limb->path[t][0] = MulWrap(static_cast<int32_t>(sx >> 21) - kControlBias, 0x10000);
  limb->path[t][1] = MulWrap(static_cast<int32_t>(sy >> 21) - kControlBias, 0x10000);
}

// One step of the limb toward path point t - 1 (its base point at t = 0);
// the distance it estimated to the target.
int32_t Steer(GuestContext& c, gp<LimbRecord> limb, int32_t t) {
  int32_t tx = MulWrap(limb->base_x, 0x10000), ty = MulWrap(limb->base_y, 0x10000);
  if (t >= 1) {
    tx = AddWrap(tx, limb->path[t - 1][0]);
    ty = AddWrap(ty, limb->path[t - 1][1]);
  }
  const int32_t x = limb->x, y = limb->y;
  const uint32_t a = c.Call<uint32_t>(sym::AngleStep, tx, ty, x, y);
  const int32_t d = EstimatedDistance(tx, ty, x, y);
  const int32_t f =
      d > kApproachRange
          ? kFullSpeed
          : static_cast<int32_t>(Word(c, sym::LimbApproachSpeedTable, static_cast<uint32_t>(d >> 16)).get());
  limb->x = AddWrap(x, MulWrap(Sine(c, a), f));
  limb->y = AddWrap(y, MulWrap(Sine(c, a + 128), f));
  return d;
}

// Starts one of the limb's shot tasks in the 30-pool with the limb and the
// further words; its handle (0 when the pool was full).
uint32_t StartShot(GuestContext& c, const TaskRun& run, CodeSymbol routine, uint32_t limb,
                   std::initializer_list<uint32_t> extra) {
  return WithParameterBlock(
      c, kTaskParameterBytes,
      [&](gp<be<int32_t>> p) {
        p[0] = static_cast<int32_t>(limb);
        uint32_t w = 1;
        for (uint32_t word : extra) p[w++] = static_cast<int32_t>(word);
      },
      [&](gp<be<int32_t>> p) { return c.Call<uint32_t>(sym::StartTask30, run.manager(), c.Address(routine), p); });
}

bool VariantShots(const LargeComposite& work) { return work.mode().get() == 2; }

void Arrive(GuestContext& c, gp<ObjectRecord> owner, gp<LimbReachMemory> m, uint32_t i, gp<LimbRecord> limb) {
  limb->hold_a = 1;
  limb->hold_b = 1;
  limb->busy = kBusyHolding;
  limb->arrival_word = 0;
  const uint32_t a =
      c.Call<uint32_t>(sym::AngleStep, limb->path[kHeadingPoint][0].get(), limb->path[kHeadingPoint][1].get(),
                       limb->path[0][0].get(), limb->path[0][1].get());
  c.Call<uint32_t>(sym::SparkBurstA, owner, limb->x.get(), limb->y.get(), (a - kAngleHalfTurn) & kAngleMask);
  c.Call<uint32_t>(sym::SparkBurstA, owner, limb->x.get(), limb->y.get(), a);
  limb->heading = a;
  for (be<int32_t>& word : limb->settled) word = limb->settle_word.get();
  m->timer[i] = kHoldFrames;
  m->state[i] = kHolding;
}

void StepLimb(GuestContext& c, const TaskRun& run, gp<ObjectRecord> owner, gp<LimbReachMemory> m, uint32_t i) {
  const LargeComposite work = LargeComposite::Of(owner);
  const gp<LimbRecord> limb(m->limb[i]);
  switch (m->state[i].get()) {
    case kWaiting:
      if (m->timer[i].get() == 0) {
        m->state[i] = kExtending;
        m->reach_shot[i] =
            StartShot(c, run, VariantShots(work) ? sym::LimbReachShotStartVariant : sym::LimbReachShotStart,
                      limb.address(), {m->shot_direction.get(), kSlots / 2 - 1 - i});
      } else {
        m->timer[i] = std::max(SubWrap(m->timer[i], 1), 0);
      }
      return;
    case kExtending:
    case kSettling: {
      if (m->state[i].get() == kExtending && m->points_per_frame[i].get() > 0) {
        // A batch that would run past the record's path room stops at its
        // end: the batches grow by a point each cycle, and after some 120
        // cycles the last one of a reach would write into the next limb.
        const int32_t room = static_cast<int32_t>(LimbRecord::kPathRoom) - m->t[i].get();
        const int32_t batch = std::min(m->points_per_frame[i].get(), room);
        for (int32_t n = 0; n < batch; ++n) {
          ComputePathPoint(limb, static_cast<uint32_t>(m->t[i].get()));
          m->t[i] = m->t[i].get() + 1;
          if (m->t[i].get() >= static_cast<int32_t>(LimbRecord::kPathPoints)) m->state[i] = kSettling;
        }
      }
      const int32_t d = Steer(c, limb, m->t[i]);
      if (m->state[i].get() == kSettling && d <= kArrivalRange) m->arrived[i] = 1;
      if (m->arrived[i].get() != 0) Arrive(c, owner, m, i, limb);
      return;
    }
    case kHolding:
      if (m->timer[i].get() != 0) {
        m->timer[i] = SubWrap(m->timer[i], 1);
        if (m->timer[i].get() < 1) {
          limb->busy = 0;
          limb->hold_a = 0;
          limb->hold_b = 0;
          m->timer[i] = 0;
          m->retract_shot[i] =
              StartShot(c, run, VariantShots(work) ? sym::LimbRetractShotStartVariant : sym::LimbRetractShotStart,
                        limb.address(), {});
        }
        return;
      }
      m->t[i] = std::max(SubWrap(m->t[i], kRetractPoints), 0);
      if (const int32_t d = Steer(c, limb, m->t[i]); m->t[i].get() == 0 && d <= kHomeRange) {
        // Marking the reach shot's task tells it to stop.
        c.Call<uint32_t>(sym::MarkTask30, run.manager(), m->reach_shot[i].get());
        m->cycles_left[i] = SubWrap(m->cycles_left[i], 1);
        if (m->cycles_left[i].get() < 1) {
          m->state[i] = kFinished;
        } else {
          m->state[i] = kWaiting;
          m->t[i] = 0;
          m->arrived[i] = 0;
          m->points_per_frame[i] = AddWrap(m->points_per_frame[i], 1);
        }
      }
      return;
    default:
      return;
  }
}

uint32_t LimbReachTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  return RunWorker<LimbReachMemory>(run, [&](gp<LimbReachMemory> m) -> uint32_t {
    const uint32_t n = std::min(static_cast<uint32_t>(m->count.get()), kSlots);
    bool all_finished = true;
    for (uint32_t i = 0; i < n; ++i) {
      StepLimb(c, run, owner, m, i);
      if (m->state[i].get() != kFinished) all_finished = false;
    }
    return all_finished ? run.End() : 1;
  });
}

template <bool kTablesA>
uint32_t LimbReachStart(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                        gp<be<int32_t>> parameters) {
  const TaskRun run(c, owner.address(), manager, handle);
  return StartWorker<LimbReachMemory>(run, sym::LimbReachTask, [&](gp<LimbReachMemory> m) {
    m->word_164 = 0;
    m->word_168 = 0;
    m->shot_direction = kTablesA ? 1 : 0;
    m->count = static_cast<int32_t>(kTableLimbs);
    // The B set draws once and leaves the value unused.
    if (!kTablesA) AdvanceRandomSeed(c);

    const LargeComposite work = LargeComposite::Of(owner);
    const gp<LimbReachTables> tables =
        c.Data<LimbReachTables>(kTablesA ? sym::LimbReachTablesA : sym::LimbReachTablesB);
    for (uint32_t i = 0; i < kTableLimbs; ++i) {
      const uint32_t k = tables->limb_index[i];
      const gp<LimbRecord> limb = work.limb(k);
      m->limb[i] = limb.address();
      if (limb->busy.get() != 0) {
        m->state[i] = kNotDriven;
        continue;
      }
      m->state[i] = kWaiting;
      m->t[i] = 0;
      m->timer[i] = tables->delay[i].get();
      m->limb_index[i] = k;
      m->arrived[i] = 0;
      m->points_per_frame[i] = kFirstPointsPerFrame;
      m->cycles_left[i] = parameters[0].get();
      for (uint32_t w = 0; w < LimbRecord::kControlWords; ++w) limb->controls[w] = tables->controls[i][w].get();
    }
  });
}

}  // namespace

XRT_GUEST_ROUTINE(sym::LimbReachStartA, LimbReachStart<true>);
XRT_GUEST_ROUTINE(sym::LimbReachStartB, LimbReachStart<false>);
XRT_GUEST_ROUTINE(sym::LimbReachTask, LimbReachTask);

}  // namespace orvane::module::limb_reach
