// The four-phase attack cycle: its root, the cycle itself, the wander step
// and the volley phase.
//
// The root takes the cycle's block, picks the first direction (toward the
// centre line from the side the owner is on), clears the cycle count and
// turns its task into the cycle. The cycle starts the volley, salvo, wander
// and launch phases in turn, each as a second 5-pool task whose signal word
// it sets at once; a phase that has ended reads 0 there. The volley phase
// gets the cycle's direction, then the direction flips for the other three.
//
// The volley phase lowers the part frames, fires passes of volleys, each
// series closed by a burst, raises the frames and ends, wandering all along.
//
// Task memory: a routine that gets no block writes nothing and ends its
// task; a worker is only installed once its block holds every word it reads.

#include "generated/module/tasks/quad_attack_cycle.h"

#include <cstdint>
#include <type_traits>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/module_image.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

void QuadWanderStep(const QuadTask& q, const QuadWanderWords& w, int32_t y_base) {
  using xrt::kit::MulWrap;
  using xrt::kit::SubWrap;
  constexpr int32_t kFirstHover = 8;
  constexpr uint32_t kHoverSpread = 64, kSideSpread = 24, kHeightSpread = 32;
  constexpr int32_t kNearestOffset = 8, kHalfCentre = 60;
  constexpr int32_t kWanderSpeed = 4;
  constexpr uint32_t kWanderProfile = 3;
  if (w.phase.get() == 0) {
    if (!q.Hovering()) return;
    w.phase = 1;
    w.delay = kFirstHover + static_cast<int32_t>(q.Random(kHoverSpread));
    return;
  }
  if (w.phase.get() != 1) return;
  if (!QuadLowered(w.delay)) return;
  q.work()->word_16 = kWanderSpeed;
  const int32_t r = static_cast<int32_t>(q.Random(kSideSpread));
  const int32_t s = static_cast<int32_t>(q.Random(kHeightSpread));
  // Twice (60 - R * (r + 8)) in 16.16: 56.0 to 104.0 left of the line, 136.0
  // to 184.0 right of it.
  const int32_t half_x = SubWrap(kHalfCentre, MulWrap(w.direction.get(), r + kNearestOffset));
  const uint32_t x = static_cast<uint32_t>(half_x) << 17;
  const uint32_t y = static_cast<uint32_t>(y_base + s) << 16;
  q.t.StartWithWords(sym::InitMainTaskRecord, sym::MoveUnitToPoint, {kWanderProfile, x, y});
  w.phase = 0;
  w.direction = SubWrap(0, w.direction.get());
}

namespace {
namespace quad_attack_cycle {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

// ---- the cycle --------------------------------------------------------------

struct QuadCycleMemory {
  be<int32_t> state;
  be<int32_t> frames;  // lowered before it is tested
  be<uint32_t> phase_task;
  be<int32_t> direction;  // +1 or -1
};
XRT_CHECK_OFFSET(QuadCycleMemory, phase_task, 8);
XRT_CHECK_OFFSET(QuadCycleMemory, direction, 12);
XRT_CHECK_SIZE(QuadCycleMemory, 16);

enum CycleState : int32_t { kVolleyPhase = 0, kSalvoPhase = 20, kWanderPhase = 25, kLaunchPhase = 10, kCycleEnd = 30 };

struct CycleRow {
  CodeSymbol cycle;
  CodeSymbol volley, salvo, wander, launch;  // the phases' set-ups
};
constexpr CycleRow kCycles[3] = {
    {sym::PatternQuadCycle0, sym::PatternQuadVolleySetup0, sym::PatternQuadSalvoSetup0, sym::PatternQuadWanderSetup0,
     sym::PatternQuadLaunchSetup0},
    {sym::PatternQuadCycle1, sym::PatternQuadVolleySetup1, sym::PatternQuadSalvoSetup1, sym::PatternQuadWanderSetup1,
     sym::PatternQuadLaunchSetup1},
    {sym::PatternQuadCycle2, sym::PatternQuadVolleySetup2, sym::PatternQuadSalvoSetup2, sym::PatternQuadWanderSetup2,
     sym::PatternQuadLaunchSetup2},
};

template <int V>
uint32_t Root(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const QuadTask q = MakeQuadTask(c, owner, manager, handle, 0);
  const gp<QuadCycleMemory> m = q.t.TakeMemory<QuadCycleMemory>();
  if (!m) return q.t.EndWithoutMemory();
  m->state = kVolleyPhase;
  m->frames = 0;
  m->direction = q.work()->x.get() < kQuadCentreX ? 1 : -1;
  q.work()->quad_cycles = 0;
  q.t.SwitchTo(kCycles[V].cycle);
  return 1;
}

// Starts a phase with the direction `direction` and sets its signal word.
void StartPhase(const QuadTask& q, QuadCycleMemory& m, CodeSymbol setup, int32_t direction, int32_t next) {
  m.phase_task = q.t.StartWithWords(sym::StartTask5, setup, {static_cast<uint32_t>(direction)});
  q.c().Call<uint32_t>(sym::MarkTask5, q.t.manager, m.phase_task.get());
  m.state = next;
  m.frames = 0;
}

template <int V>
uint32_t Cycle(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const QuadTask q = MakeQuadTask(c, owner, manager, handle, 0);
  const gp<QuadCycleMemory> m = q.t.Memory5<QuadCycleMemory>();
  if (!m) return q.t.EndWithoutMemory();
  const CycleRow& row = kCycles[V];
  const int32_t state = m->state.get();
  if (state == kVolleyPhase) {
    if (QuadLowered(m->frames)) {
      // The volley phase gets the old direction, the other three the new.
      const int32_t old = m->direction.get();
      m->direction = SubWrap(0, old);
      StartPhase(q, *m, row.volley, old, kSalvoPhase);
    }
    return 1;
  }
  if (state != kSalvoPhase && state != kWanderPhase && state != kLaunchPhase && state != kCycleEnd) return 1;
  // The running phase's signal word reads 0 once the phase has ended.
  if (c.Call<uint32_t>(sym::GetTaskWord5, manager, m->phase_task.get()) != 0) return 1;
  if (!QuadLowered(m->frames)) return 1;
  switch (state) {
    case kSalvoPhase:
      StartPhase(q, *m, row.salvo, m->direction.get(), kWanderPhase);
      break;
    case kWanderPhase:
      StartPhase(q, *m, row.wander, m->direction.get(), kLaunchPhase);
      break;
    case kLaunchPhase:
      StartPhase(q, *m, row.launch, m->direction.get(), kCycleEnd);
      break;
    default:
      q.work()->quad_cycles = AddWrap(q.work()->quad_cycles.get(), 1);
      m->state = kVolleyPhase;
      m->frames = 0;
      break;
  }
  return 1;
}

// ---- the volley phase ---------------------------------------------------------

// The words every variant keeps at the same offsets.
struct VolleyHead {
  be<int32_t> state;
  be<int32_t> frames;
  be<uint32_t> frame_task;   // the part frames' task (20-pool)
  be<uint32_t> volley_task;  // the last volley (30-pool)
  be<uint32_t> burst_task;   // the last burst (30-pool)
  uint8_t unused_20[4];
  be<int32_t> gap;
  be<int32_t> gap_reload;
  be<int32_t> bits_a;  // starts at a random bit
  be<int32_t> bits_b;
  be<int32_t> volleys_left;
  be<int32_t> volleys_per_series;
  be<int32_t> value_c;
};
XRT_CHECK_OFFSET(VolleyHead, gap, 24);
XRT_CHECK_OFFSET(VolleyHead, value_c, 48);
XRT_CHECK_SIZE(VolleyHead, 52);

// The burst and wander words every variant keeps after its own.
struct VolleyTail {
  be<int32_t> burst_level;  // 3 to 5
  be<int32_t> passes_left;
  be<int32_t> burst_flag;  // 0 for the phase's first burst, then 1
  be<int32_t> wander_direction;
  uint8_t unused_16[4];
  be<int32_t> wander_phase;
  be<int32_t> wander_delay;
};
XRT_CHECK_OFFSET(VolleyTail, wander_phase, 20);
XRT_CHECK_SIZE(VolleyTail, 28);

struct VolleyMemory0 {
  VolleyHead head;
  be<int32_t> value_d;
  be<int32_t> value_e;
  VolleyTail tail;
};
XRT_CHECK_OFFSET(VolleyMemory0, value_d, 52);
XRT_CHECK_OFFSET(VolleyMemory0, tail, 60);
XRT_CHECK_SIZE(VolleyMemory0, 88);

struct VolleyMemory1 {
  VolleyHead head;
  VolleyTail tail;
};
XRT_CHECK_OFFSET(VolleyMemory1, tail, 52);
XRT_CHECK_SIZE(VolleyMemory1, 80);

struct VolleyMemory2 {
  VolleyHead head;
  be<int32_t> burst_delay;
  be<int32_t> burst_delay_reload;
  be<int32_t> bursts_left;
  be<int32_t> bursts_per_pass;
  be<int32_t> burst_index;
  VolleyTail tail;
};
XRT_CHECK_OFFSET(VolleyMemory2, burst_delay, 52);
XRT_CHECK_OFFSET(VolleyMemory2, burst_index, 68);
XRT_CHECK_OFFSET(VolleyMemory2, tail, 72);
XRT_CHECK_SIZE(VolleyMemory2, 100);

enum VolleyState : int32_t { kLowerFrames = 0, kFiring = 1, kBurst = 5, kRaiseFrames = 11 };

struct VolleyRow {
  CodeSymbol worker, volley, burst;
  int32_t series_adjust;  // added to C at the end of a series
  int32_t level_step;
  int32_t passes;
  int32_t closing_wait;
  int32_t wander_y;
};
constexpr VolleyRow kVolleys[3] = {
    {sym::PatternQuadVolley0, sym::QuadVolleyShot0, sym::QuadVolleyBurst0, -12, 2, 2, 48, 294},
    {sym::PatternQuadVolley1, sym::QuadVolleyShot1, sym::QuadVolleyBurst1, 4, 1, 2, 32, 274},
    {sym::PatternQuadVolley2, sym::QuadVolleyShot2, sym::QuadVolleyBurst2, 4, 1, 1, 64, 274},
};
constexpr int32_t kVolleysPerSeries = 4, kGapReload = 20;
constexpr int32_t kThinVolleysPerSeries = 3, kThinGapReload = 40;
constexpr int32_t kVolleyStep = 4, kThinVolleyStep = 1;
constexpr int32_t kFirstBurstLevel = 3, kTopBurstLevel = 5;
constexpr int32_t kFramesDownWait = 64, kPassPause = 32;
constexpr int32_t kFirstBurstDelay = 64, kBurstDelayReload = 8;

template <int V>
using VolleyMemory =
    std::conditional_t<V == 0, VolleyMemory0, std::conditional_t<V == 1, VolleyMemory1, VolleyMemory2>>;

// Variant 2 of the base library thins its volleys while the player-state
// byte is clear; every other library takes the set byte's values.
template <int V>
bool FullVolleys(const GuestContext& c) {
  return V != 2 || StepPlayerStateSet(c);
}

template <int V>
uint32_t VolleySetupWith(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t parameters,
                         bool full) {
  const QuadTask q = MakeQuadTask(c, owner, manager, handle, parameters);
  const gp<VolleyMemory<V>> m = q.t.TakeMemory<VolleyMemory<V>>();
  if (!m) return q.t.EndWithoutMemory();
  VolleyHead& h = m->head;
  VolleyTail& t = m->tail;
  h.state = kLowerFrames;
  h.frames = 0;
  h.gap = 0;
  h.gap_reload = full ? kGapReload : kThinGapReload;
  h.bits_a = static_cast<int32_t>(SubTaskRandomBit(c));
  h.bits_b = 0;
  h.volleys_left = full ? kVolleysPerSeries : kThinVolleysPerSeries;
  h.volleys_per_series = h.volleys_left.get();
  h.value_c = 0;
  if constexpr (V == 0) {
    m->value_d = 3;
    m->value_e = 1;
  }
  if constexpr (V == 2) {
    m->burst_delay = kFirstBurstDelay;
    m->burst_delay_reload = kBurstDelayReload;
    m->bursts_left = 1;
    m->bursts_per_pass = 1;
    m->burst_index = 0;
  }
  t.burst_level = kFirstBurstLevel;
  t.passes_left = kVolleys[V].passes;
  t.burst_flag = 0;
  t.wander_direction = q.Direction();
  t.wander_phase = 0;
  q.t.SwitchTo(kVolleys[V].worker);
  return 1;
}

template <int V>
uint32_t VolleySetup(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t parameters) {
  return VolleySetupWith<V>(c, owner, manager, handle, parameters, FullVolleys<V>(c));
}

// The other libraries' set-up of variant 2 never looks at the player-state
// byte: it always fires the full volleys.
uint32_t CommonVolleySetup2(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle,
                            uint32_t parameters) {
  return VolleySetupWith<2>(c, owner, manager, handle, parameters, true);
}

template <int V>
void FireVolley(const QuadTask& q, VolleyMemory<V>& m) {
  VolleyHead& h = m.head;
  const VolleyRow& row = kVolleys[V];
  h.gap = h.gap_reload.get();
  const uint32_t b = static_cast<uint32_t>(h.bits_b.get()) & 1, a = static_cast<uint32_t>(h.bits_a.get()) & 1;
  const uint32_t cw = static_cast<uint32_t>(h.value_c.get());
  if constexpr (V == 0) {
    h.volley_task = q.Start30(
        row.volley, {b, a, cw, static_cast<uint32_t>(m.value_d.get()), static_cast<uint32_t>(m.value_e.get())});
  } else {
    h.volley_task = q.Start30(row.volley, {b, a, cw});
  }
  // The base library reads the byte at each step.
  const bool full = FullVolleys<V>(q.c());
  h.value_c = AddWrap(h.value_c.get(), full ? kVolleyStep : kThinVolleyStep);
  h.bits_a = AddWrap(h.bits_a.get(), 1);
  h.bits_b = AddWrap(h.bits_b.get(), 1);
  if constexpr (V == 0) m.value_d = AddWrap(m.value_d.get(), 1);
  if (!QuadLowered(h.volleys_left)) return;
  // The series is over: its burst comes next.
  const int32_t adjust = V == 2 ? (FullVolleys<V>(q.c()) ? kVolleyStep : kThinVolleyStep) : row.series_adjust;
  h.value_c = AddWrap(h.value_c.get(), adjust);
  if constexpr (V == 0) {
    m.value_d = 4;
    m.value_e = AddWrap(m.value_e.get(), 1);
  }
  h.frames = 0;
  h.state = kBurst;
  h.volleys_left = h.volleys_per_series.get();
}

template <int V>
void FireBurst(const QuadTask& q, VolleyMemory<V>& m) {
  VolleyHead& h = m.head;
  VolleyTail& t = m.tail;
  const VolleyRow& row = kVolleys[V];
  if constexpr (V == 2) {
    // The first burst waits 65 runs (64 down to -1), a later one 9.
    m.burst_delay = SubWrap(m.burst_delay.get(), 1);
    if (m.burst_delay.get() >= 0) return;
    m.burst_delay = m.burst_delay_reload.get();
    h.burst_task =
        q.Start30(row.burst, {static_cast<uint32_t>(t.burst_level.get()), static_cast<uint32_t>(t.burst_flag.get()),
                              static_cast<uint32_t>(m.burst_index.get())});
    m.burst_index = AddWrap(m.burst_index.get(), 1);
    if (!QuadLowered(m.bursts_left)) return;
    m.burst_index = 0;
    m.bursts_left = m.bursts_per_pass.get();
  } else {
    h.burst_task =
        q.Start30(row.burst, {static_cast<uint32_t>(t.burst_level.get()), static_cast<uint32_t>(t.burst_flag.get())});
  }
  const int32_t level = AddWrap(t.burst_level.get(), row.level_step);
  t.burst_level = level >= kTopBurstLevel ? kTopBurstLevel : level;
  t.burst_flag = 1;
  h.state = kFiring;
  h.frames = kPassPause;
  if (!QuadLowered(t.passes_left)) return;
  h.frames = row.closing_wait;
  h.state = kRaiseFrames;
  h.frame_task = q.Frames(sym::PairFramesUp);
}

template <int V>
uint32_t Volley(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const QuadTask q = MakeQuadTask(c, owner, manager, handle, 0);
  const gp<VolleyMemory<V>> m = q.t.Memory5<VolleyMemory<V>>();
  if (!m) return q.t.EndWithoutMemory();
  VolleyHead& h = m->head;
  VolleyTail& t = m->tail;
  QuadWanderStep(q, {t.wander_phase, t.wander_delay, t.wander_direction}, kVolleys[V].wander_y);
  switch (h.state.get()) {
    case kLowerFrames:
      if (!QuadLowered(h.frames)) break;
      h.volley_task = 0;
      h.burst_task = 0;
      h.frame_task = q.Frames(sym::PairFramesDown);
      h.state = kFiring;
      h.frames = kFramesDownWait;
      break;
    case kFiring:
      if (q.Runs20(h.frame_task.get()) || q.Runs30(h.burst_task.get())) break;
      if (CountingDown(h.frames)) break;
      // The gap counter runs from its reload down to -1 between volleys.
      h.gap = SubWrap(h.gap.get(), 1);
      if (h.gap.get() >= 0) break;
      FireVolley<V>(q, *m);
      break;
    case kBurst:
      if (q.Runs30(h.volley_task.get())) break;
      if (CountingDown(h.frames)) break;
      FireBurst<V>(q, *m);
      break;
    case kRaiseFrames:
      if (q.Runs20(h.frame_task.get())) break;
      if (CountingDown(h.frames)) break;
      return q.End();
    default:
      break;
  }
  return 1;
}

}  // namespace quad_attack_cycle
}  // namespace

XRT_GUEST_ROUTINE(sym::PatternQuadRoot0, quad_attack_cycle::Root<0>);
XRT_GUEST_ROUTINE(sym::PatternQuadRoot1, quad_attack_cycle::Root<1>);
XRT_GUEST_ROUTINE(sym::PatternQuadRoot2, quad_attack_cycle::Root<2>);
XRT_GUEST_ROUTINE(sym::PatternQuadCycle0, quad_attack_cycle::Cycle<0>);
XRT_GUEST_ROUTINE(sym::PatternQuadCycle1, quad_attack_cycle::Cycle<1>);
XRT_GUEST_ROUTINE(sym::PatternQuadCycle2, quad_attack_cycle::Cycle<2>);
XRT_GUEST_ROUTINE(sym::PatternQuadVolleySetup0, quad_attack_cycle::VolleySetup<0>);
XRT_GUEST_ROUTINE(sym::PatternQuadVolleySetup1, quad_attack_cycle::VolleySetup<1>);
// The other libraries run a set-up of their own here that always fires the
// full volleys.
ORVANE_ROUTINE_VERSIONS(sym::PatternQuadVolleySetup2, &BuildDescriptor::step_worker_copies,
                        &quad_attack_cycle::VolleySetup<2>, &quad_attack_cycle::CommonVolleySetup2);
XRT_GUEST_ROUTINE(sym::PatternQuadVolley0, quad_attack_cycle::Volley<0>);
XRT_GUEST_ROUTINE(sym::PatternQuadVolley1, quad_attack_cycle::Volley<1>);
XRT_GUEST_ROUTINE(sym::PatternQuadVolley2, quad_attack_cycle::Volley<2>);

}  // namespace orvane::module
