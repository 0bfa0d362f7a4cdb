// Two of the three patterns the three-pattern cycle plays in turn, each in
// three variants (the unit's selector value), each one 5-pool task: a set-up
// that fills the pattern's memory and switches the task to its worker, and
// the worker, which ends its own task when the pattern is over.
//
//  - The volley: the unit moves up, puts three parts out, then roams between
//    the centre and the sides while pairs of launch tasks follow each other
//    at a rising level (variants 1 and 2 also start two aimed tasks and a
//    fan task), and finally draws the parts back in.
//  - The swing: the unit swings from side to side while a summon task runs
//    and three growing bursts of paired side-fire tasks go off; then the
//    summon task is told to end.
//
// One body per routine serves the three variants through a variant table.
// A routine that finds the task memory full writes nothing and ends its
// task; a worker is only installed with its block.
//
// Counting words: to run a word down is to lower it toward 0 and hold it
// there; to count it down is to lower it and act at 0 or below; to tick it
// is to lower it and act below 0, reloading it.
#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tasks/pattern_owner_work.h"
#include "generated/module/tasks/phase_task.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace trio_volley_swing {

using xrt::kit::MulWrap;
using xrt::kit::SubWrap;
using xrt::kit::AddWrap;

constexpr int32_t kCentreX = 0x780000;    // 120.0
constexpr int32_t kSideStep = 0x3C0000;   // 60.0: the side points are 60.0 and 180.0
constexpr int32_t kRoamCentreY = 0xDC0000;  // 220.0
constexpr int32_t kRoamSideY = 0x1040000;   // 260.0
constexpr int32_t kVolleyY = 0x1180000;     // 280.0
constexpr int32_t kSwingY = 0x1140000;      // 276.0

uint32_t AsWord(int32_t v) { return static_cast<uint32_t>(v); }

// The counting words.
void RunDown(be<int32_t>& w) {
  if (w.get() == 0) return;
  const int32_t next = SubWrap(w.get(), 1);
  w = next <= 0 ? 0 : next;
}
bool CountDown(be<int32_t>& w) {
  w = SubWrap(w.get(), 1);
  return w.get() <= 0;
}
bool Tick(be<int32_t>& w) {
  w = SubWrap(w.get(), 1);
  return w.get() < 0;
}

// The side point of a side sign: 60.0 for +1, 180.0 for -1.
int32_t SidePointX(int32_t side) { return MulWrap(SubWrap(2, side), kSideStep); }

struct Pattern : PhaseTask {
  gp<PatternOwnerWork> Work() const { return PatternOwnerWorkOf(owner); }
  bool Hovering() const { return MoverIdle(sym::HoverOwnerStepC); }
  void Move(uint32_t profile, int32_t x, int32_t y) const { MoveOwner(sym::MoveOwnerToPointC, profile, x, y); }
  uint32_t Random(uint32_t n) const { return c.Call<uint32_t>(sym::RandomInt, n); }
  // Part motions run in the 20-record pool of the unit's own manager.
  uint32_t StartPart(CodeSymbol motion) const {
    return c.Call<uint32_t>(sym::StartTask20, Work()->manager.get(), c.Address(motion), 0u);
  }
  bool PartRuns(uint32_t task) const {
    return c.Call<uint32_t>(sym::HasRunningTask20, Work()->manager.get(), task) != 0;
  }
  uint32_t Attack(CodeSymbol starter, std::initializer_list<uint32_t> words) const {
    return StartWithWords(sym::StartTask30, starter, words);
  }
  uint32_t End() const {
    c.Call<uint32_t>(sym::KillTask5, manager, handle);
    return 1;
  }
  // The task's memory: taken with its size by a set-up, fetched with 0 by
  // a worker. Not cleared: the set-up writes every word its worker reads.
  template <typename Memory>
  gp<Memory> Take(uint32_t size) const {
    return gp<Memory>(c.Call<uint32_t>(sym::AllocTaskMemory5, manager, handle, size));
  }
};

Pattern PatternOf(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  return Pattern{{c, owner, manager, handle}};
}

// ---- the volley ------------------------------------------------------------

struct TrioVolleyMemory {
  be<int32_t> phase;  // 0, 5, 11, 35, 90
  be<int32_t> countdown;
  be<int32_t> roaming;  // 1 once the parts are out
  be<int32_t> roam_timer;
  be<int32_t> roam_count;  // even: to the centre, odd: to the side
  be<uint32_t> parts[3];
  uint8_t unused_32[4];
  be<uint32_t> side_task;  // the aimed or fan task
  be<uint32_t> launches[2];
  be<int32_t> side;  // the next side point's sign
  be<int32_t> aimed_countdown, aimed_reload, aimed_word;
  uint8_t unused_64[4];
  be<int32_t> aimed_left;
  uint8_t unused_72[4];
  be<int32_t> launch_countdown, launch_interval;
  be<int32_t> pairs_left;  // the first variant's
  be<int32_t> level;
  be<int32_t> sub_state;  // variants 1 and 2: aimed tasks, fan task, done
};
XRT_CHECK_OFFSET(TrioVolleyMemory, roam_count, 16);
XRT_CHECK_OFFSET(TrioVolleyMemory, parts, 20);
XRT_CHECK_OFFSET(TrioVolleyMemory, side_task, 36);
XRT_CHECK_OFFSET(TrioVolleyMemory, launches, 40);
XRT_CHECK_OFFSET(TrioVolleyMemory, side, 48);
XRT_CHECK_OFFSET(TrioVolleyMemory, aimed_word, 60);
XRT_CHECK_OFFSET(TrioVolleyMemory, aimed_left, 68);
XRT_CHECK_OFFSET(TrioVolleyMemory, launch_countdown, 76);
XRT_CHECK_OFFSET(TrioVolleyMemory, level, 88);
XRT_CHECK_OFFSET(TrioVolleyMemory, sub_state, 92);
XRT_CHECK_SIZE(TrioVolleyMemory, 96);
// The first variant's memory ends before the sub-state.
constexpr uint32_t kFirstVolleyMemorySize = offsetof(TrioVolleyMemory, sub_state);

enum VolleyPhase : int32_t { kPartsOut = 0, kWaitParts = 5, kLaunching = 11, kHolding = 35, kPartsBack = 90 };
enum VolleySubState : int32_t { kAimedTasks = 0, kFanTask = 1, kSideTasksDone = 2 };

struct VolleyVariant {
  CodeSymbol worker, launch;
  CodeSymbol aimed, fan;  // variants 1 and 2 (the first variant's are never started)
  bool first;              // variant 0: a fixed number of pairs, no aimed or fan tasks
  bool fan_by_player_byte;  // variant 2: a smaller fan while the byte is clear
};
const VolleyVariant kVolleys[3] = {
    {sym::PatternTrioVolley0, sym::TrioVolleyLaunch0, sym::TrioVolleyLaunch0, sym::TrioVolleyLaunch0, true, false},
    {sym::PatternTrioVolley1, sym::TrioVolleyLaunch1, sym::TrioVolleyAimed1, sym::TrioVolleyFan1, false, false},
    {sym::PatternTrioVolley2, sym::TrioVolleyLaunch2, sym::TrioVolleyAimed2, sym::TrioVolleyFan2, false, true},
};

constexpr int32_t kLaunchFloor = 64, kLaunchStep = 8, kLevelCap = 7;
constexpr int32_t kFirstLaunchFloor = 32, kFirstLevelCap = 5;

uint32_t VolleySetup(const Pattern& t, const VolleyVariant& v, gp<be<int32_t>> parameters) {
  const gp<TrioVolleyMemory> m =
      t.Take<TrioVolleyMemory>(v.first ? kFirstVolleyMemorySize : uint32_t{sizeof(TrioVolleyMemory)});
  if (!m) return t.EndWithoutMemory();
  m->phase = kPartsOut;
  m->countdown = 0;
  m->roaming = 0;
  m->roam_timer = 0;
  m->roam_count = 0;
  m->side = parameters[0].get();
  if (v.first) {
    const TrioFirstVariantValues& first = Build().trio_first_variant;
    m->launch_countdown = 0;
    m->launch_interval = first.launch_interval;
    m->pairs_left = first.launch_pairs;
  } else {
    m->aimed_countdown = 0;
    m->aimed_reload = 32;
    m->aimed_word = 3;
    m->aimed_left = 2;
    m->launch_countdown = 64;
    m->launch_interval = 64;
    m->sub_state = kAimedTasks;
  }
  m->level = 1;
  t.SwitchTo(v.worker);
  return 1;
}

// Once the parts are out the unit roams: to the centre point, then to a side
// point, the side alternating, with a random pause after each arrival.
void Roam(const Pattern& t, TrioVolleyMemory& m) {
  if (m.roaming.get() != 1 || !t.Hovering()) return;
  if (m.roam_timer.get() != 0) return RunDown(m.roam_timer);
  t.Work()->speed = 8;
  if ((m.roam_count.get() & 1) == 0) {
    t.Move(1, kCentreX, kRoamCentreY);
  } else {
    t.Move(1, SidePointX(m.side.get()), kRoamSideY);
    m.side = SubWrap(0, m.side.get());
  }
  m.roam_timer = static_cast<int32_t>(t.Random(16));
  m.roam_count = AddWrap(m.roam_count.get(), 1);
}

// A pair of launch tasks each time the launch countdown runs out; true
// when the first variant has launched its last pair (the frame ends).
bool LaunchStep(const Pattern& t, const VolleyVariant& v, TrioVolleyMemory& m) {
  if (!Tick(m.launch_countdown)) return false;
  const int32_t step = v.first ? Build().trio_first_variant.launch_interval_step : kLaunchStep;
  const int32_t floor = v.first ? kFirstLaunchFloor : kLaunchFloor;
  m.launch_countdown = m.launch_interval.get();
  m.launch_interval = std::max(SubWrap(m.launch_interval.get(), step), floor);
  const uint32_t level = AsWord(m.level.get());
  m.launches[0] = t.Attack(v.launch, {0, 0, level});
  m.launches[1] = t.Attack(v.launch, {8, 1, level});
  if (!v.first) {
    m.level = std::min(AddWrap(m.level.get(), 1), kLevelCap);
    return false;
  }
  if ((m.pairs_left.get() & 1) != 0) m.level = std::min(AddWrap(m.level.get(), 1), kFirstLevelCap);
  m.pairs_left = SubWrap(m.pairs_left.get(), 1);
  if (m.pairs_left.get() > 0) return false;
  m.phase = kHolding;
  m.countdown = 160;
  return true;
}

// Variants 1 and 2: two aimed tasks, the second 33 frames after the first
// has ended, then a fan task; once it has ended the volley holds.
void SideTasks(const Pattern& t, const VolleyVariant& v, TrioVolleyMemory& m) {
  const bool side_task_runs = t.Runs30(m.side_task.get());
  switch (m.sub_state.get()) {
    case kAimedTasks:
      if (side_task_runs || !Tick(m.aimed_countdown)) return;
      m.aimed_countdown = m.aimed_reload.get();
      m.side_task = t.Attack(v.aimed, {AsWord(m.aimed_word.get())});
      m.aimed_word = AddWrap(m.aimed_word.get(), 1);
      m.aimed_left = SubWrap(m.aimed_left.get(), 1);
      if (m.aimed_left.get() <= 0) m.sub_state = kFanTask;
      return;
    case kFanTask: {
      if (side_task_runs) return;
      const bool small_fan = v.fan_by_player_byte && !StepPlayerStateSet(t.c);
      m.side_task = t.Attack(v.fan, {small_fan ? 14u : 28u});
      m.sub_state = kSideTasksDone;
      return;
    }
    case kSideTasksDone:
      if (side_task_runs) return;
      m.phase = kHolding;
      m.countdown = 128;
      return;
    default:
      return;
  }
}

uint32_t Volley(const Pattern& t, const VolleyVariant& v) {
  const gp<TrioVolleyMemory> block = t.Take<TrioVolleyMemory>(0);
  if (!block) return t.EndWithoutMemory();
  TrioVolleyMemory& m = *block;
  Roam(t, m);
  switch (m.phase.get()) {
    case kPartsOut:
      if (!CountDown(m.countdown)) return 1;
      t.Work()->speed = 5;
      t.Move(5, kCentreX, kVolleyY);
      m.parts[0] = t.StartPart(sym::PartMotionA12);
      m.parts[1] = t.StartPart(sym::PartMotionA13);
      m.parts[2] = t.StartPart(sym::PartMotionA3);
      m.phase = kWaitParts;
      m.countdown = 0;
      return 1;
    case kWaitParts:
      // The third part is not waited for.
      if (!t.Hovering() || t.PartRuns(m.parts[0].get()) || t.PartRuns(m.parts[1].get())) return 1;
      if (!CountDown(m.countdown)) return 1;
      m.launches[0] = 0;
      m.launches[1] = 0;
      m.side_task = 0;
      m.roaming = 1;
      m.phase = kLaunching;
      m.countdown = 0;
      return 1;
    case kLaunching:
      if (LaunchStep(t, v, m) || v.first) return 1;
      SideTasks(t, v, m);
      return 1;
    case kHolding:
      if (!CountDown(m.countdown)) return 1;
      m.parts[0] = t.StartPart(sym::PartMotionB12);
      m.parts[1] = t.StartPart(sym::PartMotionB13);
      m.parts[2] = t.StartPart(sym::PartMotionB3);
      m.phase = kPartsBack;
      m.countdown = v.first ? 0 : 32;
      return 1;
    case kPartsBack:
      for (const be<uint32_t>& part : m.parts) {
        if (t.PartRuns(part.get())) return 1;
      }
      if (!CountDown(m.countdown)) return 1;
      return t.End();
    default:
      return 1;
  }
}

// ---- the swing -------------------------------------------------------------

struct TrioSwingMemory {
  be<int32_t> phase;  // 0, 5, 80, 90
  be<int32_t> countdown;
  uint8_t unused_8[4];
  be<int32_t> swing_timer;
  uint8_t unused_16[4];
  be<uint32_t> summon_task;
  be<uint32_t> side_fire[2];
  be<int32_t> swing_side;  // the next swing's sign: +1 to 60.0, -1 to 180.0
  uint8_t unused_36[4];
  be<int32_t> gap_countdown, gap_reload;  // between bursts
  be<int32_t> shot_countdown, shot_reload;  // between pairs
  be<int32_t> shots_left;  // pairs left in the burst, 0 between bursts
  be<int32_t> burst_size;
  be<int32_t> gap_word;        // the side-fire tasks' word 2
  be<int32_t> burst_gap_word;  // the gap word a burst starts from
  be<int32_t> bursts_left;
};
XRT_CHECK_OFFSET(TrioSwingMemory, swing_timer, 12);
XRT_CHECK_OFFSET(TrioSwingMemory, summon_task, 20);
XRT_CHECK_OFFSET(TrioSwingMemory, swing_side, 32);
XRT_CHECK_OFFSET(TrioSwingMemory, gap_countdown, 40);
XRT_CHECK_OFFSET(TrioSwingMemory, shots_left, 56);
XRT_CHECK_OFFSET(TrioSwingMemory, gap_word, 64);
XRT_CHECK_OFFSET(TrioSwingMemory, bursts_left, 72);
XRT_CHECK_SIZE(TrioSwingMemory, 76);

enum SwingPhase : int32_t { kSummon = 0, kBursts = 5, kEndSummon = 80, kSummonEnds = 90 };

struct SwingVariant {
  CodeSymbol worker, summon, side_fire;
  bool first;  // variant 0: summon word 10, side-fire word 5, slower pairs, bursts grow by 1
  bool gaps_by_player_byte;  // variant 2
};
const SwingVariant kSwings[3] = {
    {sym::PatternTrioSwing0, sym::TrioSwingSummon0, sym::TrioSwingSideFire0, true, false},
    {sym::PatternTrioSwing1, sym::TrioSwingSummon1, sym::TrioSwingSideFire1, false, false},
    {sym::PatternTrioSwing2, sym::TrioSwingSummon2, sym::TrioSwingSideFire2, false, true},
};

uint32_t SwingSetup(const Pattern& t, const SwingVariant& v) {
  const gp<TrioSwingMemory> m = t.Take<TrioSwingMemory>(sizeof(TrioSwingMemory));
  if (!m) return t.EndWithoutMemory();
  int32_t gap = 24;
  if (v.first) gap = Build().trio_first_variant.swing_gap_word;
  if (v.gaps_by_player_byte && !StepPlayerStateSet(t.c)) gap = 40;
  m->phase = kSummon;
  m->countdown = 0;
  m->swing_timer = 0;
  m->summon_task = 0;
  m->side_fire[0] = 0;
  m->side_fire[1] = 0;
  m->gap_countdown = 0;
  m->gap_reload = 64;
  m->shot_countdown = 0;
  m->shot_reload = v.first ? 12 : 10;
  m->shots_left = 0;
  m->burst_size = 3;
  m->gap_word = gap;
  m->burst_gap_word = gap;
  m->bursts_left = 3;
  m->swing_side = t.Random(1) == 1 ? -1 : 1;
  t.SwitchTo(v.worker);
  return 1;
}

// Whenever the unit hovers: after a random pause, a swing to the other side
// at a random speed.
void Swing(const Pattern& t, TrioSwingMemory& m) {
  if (!t.Hovering()) return;
  if (m.swing_timer.get() != 0) return RunDown(m.swing_timer);
  t.Work()->speed = AddWrap(8, static_cast<int32_t>(t.Random(4)));
  t.Move(1, SidePointX(m.swing_side.get()), kSwingY);
  m.swing_timer = static_cast<int32_t>(t.Random(32));
  m.swing_side = SubWrap(0, m.swing_side.get());
}

// After the summon's head start: bursts of side-fire pairs, each burst
// three pairs (the first variant: one) longer than the last, the gap word
// closing in from pair to pair.
void Bursts(const Pattern& t, const SwingVariant& v, TrioSwingMemory& m) {
  if (m.shots_left.get() == 0) {
    if (!Tick(m.gap_countdown)) return;
    m.gap_word = m.burst_gap_word.get();
    if (!v.first) m.burst_gap_word = SubWrap(m.burst_gap_word.get(), 4);
    m.gap_countdown = m.gap_reload.get();
    m.shots_left = m.burst_size.get();
    return;
  }
  if (!Tick(m.shot_countdown)) return;
  m.shot_countdown = m.shot_reload.get();
  const uint32_t gap = AsWord(m.gap_word.get());
  if (v.first) {
    m.side_fire[0] = t.Attack(v.side_fire, {5, 0, gap});
    m.side_fire[1] = t.Attack(v.side_fire, {5, 1, gap});
  } else {
    m.side_fire[0] = t.Attack(v.side_fire, {0, 0, gap});
    m.side_fire[1] = t.Attack(v.side_fire, {0, 1, gap});
  }
  int32_t step = 4;
  if (v.first) step = Build().trio_first_variant.swing_gap_step;
  if (v.gaps_by_player_byte && !StepPlayerStateSet(t.c)) step = 1;
  m.gap_word = SubWrap(m.gap_word.get(), step);
  m.shots_left = SubWrap(m.shots_left.get(), 1);
  if (m.shots_left.get() > 0) return;
  m.burst_size = AddWrap(m.burst_size.get(), v.first ? 1 : 3);
  m.bursts_left = SubWrap(m.bursts_left.get(), 1);
  if (m.bursts_left.get() > 0) return;
  m.countdown = 0;
  m.phase = kEndSummon;
}

uint32_t SwingWorker(const Pattern& t, const SwingVariant& v) {
  const gp<TrioSwingMemory> block = t.Take<TrioSwingMemory>(0);
  if (!block) return t.EndWithoutMemory();
  TrioSwingMemory& m = *block;
  Swing(t, m);
  switch (m.phase.get()) {
    case kSummon:
      if (!CountDown(m.countdown)) return 1;
      m.summon_task = 0;
      m.side_fire[0] = 0;
      m.side_fire[1] = 0;
      m.summon_task = v.first ? t.Attack(v.summon, {10}) : t.Attack(v.summon, {});
      m.phase = kBursts;
      m.countdown = 64;
      return 1;
    case kBursts:
      if (m.countdown.get() != 0) {
        RunDown(m.countdown);
        return 1;
      }
      Bursts(t, v, m);
      return 1;
    case kEndSummon:
      if (!CountDown(m.countdown)) return 1;
      t.c.Call<uint32_t>(sym::SignalTask30, t.manager, m.summon_task.get());
      m.phase = kSummonEnds;
      m.countdown = v.first ? 0 : 64;
      return 1;
    case kSummonEnds:
      if (t.Runs30(m.summon_task.get()) || !CountDown(m.countdown)) return 1;
      return t.End();
    default:
      return 1;
  }
}

#define TRIO_TASK(Name, Body)                                                                          \
  uint32_t Name(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle, \
                gp<be<int32_t>> parameters) {                                                      \
    const Pattern t = PatternOf(c, owner, manager, handle);                                        \
    (void)parameters;                                                                              \
    return Body;                                                                                   \
  }

TRIO_TASK(VolleySetup0, VolleySetup(t, kVolleys[0], parameters))
TRIO_TASK(VolleySetup1, VolleySetup(t, kVolleys[1], parameters))
TRIO_TASK(VolleySetup2, VolleySetup(t, kVolleys[2], parameters))
TRIO_TASK(Volley0, Volley(t, kVolleys[0]))
TRIO_TASK(Volley1, Volley(t, kVolleys[1]))
TRIO_TASK(Volley2, Volley(t, kVolleys[2]))
TRIO_TASK(SwingSetup0, SwingSetup(t, kSwings[0]))
TRIO_TASK(SwingSetup1, SwingSetup(t, kSwings[1]))
TRIO_TASK(SwingSetup2, SwingSetup(t, kSwings[2]))
TRIO_TASK(Swing0, SwingWorker(t, kSwings[0]))
TRIO_TASK(Swing1, SwingWorker(t, kSwings[1]))
TRIO_TASK(Swing2, SwingWorker(t, kSwings[2]))

#undef TRIO_TASK

}  // namespace trio_volley_swing
}  // namespace

XRT_GUEST_ROUTINE(sym::PatternTrioVolleySetup0, trio_volley_swing::VolleySetup0);
XRT_GUEST_ROUTINE(sym::PatternTrioVolleySetup1, trio_volley_swing::VolleySetup1);
XRT_GUEST_ROUTINE(sym::PatternTrioVolleySetup2, trio_volley_swing::VolleySetup2);
XRT_GUEST_ROUTINE(sym::PatternTrioVolley0, trio_volley_swing::Volley0);
XRT_GUEST_ROUTINE(sym::PatternTrioVolley1, trio_volley_swing::Volley1);
XRT_GUEST_ROUTINE(sym::PatternTrioVolley2, trio_volley_swing::Volley2);
XRT_GUEST_ROUTINE(sym::PatternTrioSwingSetup0, trio_volley_swing::SwingSetup0);
XRT_GUEST_ROUTINE(sym::PatternTrioSwingSetup1, trio_volley_swing::SwingSetup1);
XRT_GUEST_ROUTINE(sym::PatternTrioSwingSetup2, trio_volley_swing::SwingSetup2);
XRT_GUEST_ROUTINE(sym::PatternTrioSwing0, trio_volley_swing::Swing0);
XRT_GUEST_ROUTINE(sym::PatternTrioSwing1, trio_volley_swing::Swing1);
XRT_GUEST_ROUTINE(sym::PatternTrioSwing2, trio_volley_swing::Swing2);

}  // namespace orvane::module
