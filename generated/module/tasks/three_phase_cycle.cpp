// The three-block core's three-phase attack: a root that sends the core to
// its opening point and turns its own task into the cycle, and the cycle
// that runs the volley, centre and stream phases one after another, for
// good, each as a second 5-pool task that it signals at its start and waits
// for until the phase ends itself.
//
//  - volley: the core goes to its side point, frames A and B open, and it
//    sways between x 60 and 180 at y 308 while three volleys of two shot
//    tasks go out, their words growing from volley to volley;
//  - centre: the core goes to (120, 292), frames C and D open, five centre
//    shots (six for the first variant) go out one by one, the frames close;
//  - stream: the core sways while a stream attack fires; 96 frames on a
//    burst attack starts, and once it is over the stream is told to stop
//    and the core comes back to (120, 308).
//
// The three variants are the same routines driven by a row each; the third
// variant thins its attack out while the player-state byte is clear (only
// the base library reads the byte, the others always take the set byte's
// values).
//
// Counters: "lower and test" goes on once the lowered counter is 0 or
// less, a "below zero" test once it is below 0, and a "run-out" wait spends
// every frame on which the counter is not yet 0.
//
// A routine that finds the task memory full writes nothing and ends its
// task; a worker is only installed with its block.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "generated/module/composites/sub_task_model.h"
#include "generated/module/enemies/three_block_core.h"
#include "generated/module/tasks/phase_task.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace three_phase_cycle {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// ---- the routines of the core's other parts that the attack uses --------------

// The main task's move to a point and the hover it leaves on arrival.
constexpr CodeSymbol kMoveToPoint = sym::StartMainTaskMoveToBodyB;
constexpr CodeSymbol kHover = sym::MainTaskWanderBodyB;
// The part-frame tasks: frames A and B open to 8 and finish at 16, frames C
// and D open to 31 and close to 23.
constexpr CodeSymbol kRaiseFramesA = sym::PartStepStarterJ;
constexpr CodeSymbol kRaiseFramesB = sym::PartStepStarterI;
constexpr CodeSymbol kFinishFramesA = sym::PartStepStarterH;
constexpr CodeSymbol kFinishFramesB = sym::PartStepStarterG;
constexpr CodeSymbol kRaiseFramesC = sym::PartStepStarterF;
constexpr CodeSymbol kRaiseFramesD = sym::PartStepStarterE;
constexpr CodeSymbol kLowerFramesC = sym::PartStepStarterD;
constexpr CodeSymbol kLowerFramesD = sym::PartStepStarterC;

// The part records whose frames the phases open and close: A and B, C and D.
constexpr uint32_t kFramePartA = 4, kFramePartB = 5, kFramePartC = 29, kFramePartD = 30;
static_assert(offsetof(G2CWorkArea, parts) + sizeof(UnitPartRecord) * kFramePartA == 11136);
static_assert(offsetof(G2CWorkArea, parts) + sizeof(UnitPartRecord) * kFramePartB == 11224);
static_assert(offsetof(G2CWorkArea, parts) + sizeof(UnitPartRecord) * kFramePartC == 13336);
static_assert(offsetof(G2CWorkArea, parts) + sizeof(UnitPartRecord) * kFramePartD == 13424);
// A frame record in this mode is left alone by the centre phase.
constexpr int32_t kFramesHeld = 5;

// ---- coordinates ----------------------------------------------------------------

constexpr int32_t kCentreX = 0x00780000;     // 120.0
constexpr int32_t kSwayUnit = 0x003C0000;    // 60.0
constexpr int32_t kSwayY = 0x01340000;       // 308.0
constexpr int32_t kCentreShotY = 0x01240000;  // 292.0
constexpr uint32_t kOpeningProfile = 4, kMoveProfile = 1;
constexpr int32_t kSwaySpeed = 4, kCentreSpeed = 12;
constexpr int32_t kOpeningHeading = 256;

// ---- the task memory ------------------------------------------------------------

struct CycleBlock {
  be<int32_t> state;  // 0, 10, 20, 40 or 90
  be<int32_t> timer;
  be<uint32_t> phase;  // the running phase task, 0 for none
  be<int32_t> side;    // +1 or -1, for the whole attack
};
XRT_CHECK_SIZE(CycleBlock, 16);

struct VolleyHead {
  be<int32_t> state;  // 0, 1, 9 or 10
  be<int32_t> timer;
  be<uint32_t> frames_a, frames_b;
  be<uint32_t> unused_16, unused_20;
  be<uint32_t> shot_b;  // waited for before the next volley
  be<uint32_t> shot_a;
  be<uint32_t> unused_32, unused_36;
  be<int32_t> side;
  be<int32_t> sway;  // the side the next sway goes to
  be<int32_t> level;  // shot A's first word
};
XRT_CHECK_OFFSET(VolleyHead, shot_b, 24);
XRT_CHECK_OFFSET(VolleyHead, side, 40);
XRT_CHECK_SIZE(VolleyHead, 52);

struct VolleyCounts {
  be<int32_t> gap;
  be<int32_t> gap_reload;
  be<int32_t> count;       // shot B's first word
  be<int32_t> count_step;  // what the count grows by next
  be<int32_t> shot_gap;    // shot B's third word
  be<int32_t> volleys_left;
};
XRT_CHECK_SIZE(VolleyCounts, 24);

struct VolleyBlock {
  VolleyHead head;
  VolleyCounts counts;
};
XRT_CHECK_OFFSET(VolleyBlock, counts, 52);
XRT_CHECK_SIZE(VolleyBlock, 76);

// The third variant's volleys also tell shot A which volley it is.
struct IndexedVolleyBlock {
  VolleyHead head;
  be<int32_t> volley_index;
  VolleyCounts counts;
};
XRT_CHECK_OFFSET(IndexedVolleyBlock, volley_index, 52);
XRT_CHECK_OFFSET(IndexedVolleyBlock, counts, 56);
XRT_CHECK_SIZE(IndexedVolleyBlock, 80);

be<int32_t>* VolleyIndexOf(VolleyBlock&) { return nullptr; }
be<int32_t>* VolleyIndexOf(IndexedVolleyBlock& b) { return &b.volley_index; }

struct CentreBlock {
  be<int32_t> state;  // 0, 1, 5 or 90
  be<int32_t> timer;
  be<uint32_t> frames_c, frames_d;
  be<uint32_t> unused_16, unused_20;
  be<uint32_t> shot;    // the last centre shot
  be<uint32_t> second;  // cleared and waited for, nothing else sets it
  be<uint32_t> unused_32, unused_36;
  be<int32_t> parity;  // its low bit is the next shot's side
  be<int32_t> delay;
  be<int32_t> delay_reload;
  be<int32_t> shots_left;
  be<int32_t> shot_word;
  be<uint32_t> unused_60;
  be<int32_t> shot_index;
  be<uint32_t> unused_68;
};
XRT_CHECK_OFFSET(CentreBlock, shot, 24);
XRT_CHECK_OFFSET(CentreBlock, parity, 40);
XRT_CHECK_OFFSET(CentreBlock, shot_word, 56);
XRT_CHECK_OFFSET(CentreBlock, shot_index, 64);
XRT_CHECK_SIZE(CentreBlock, 72);

struct StreamBlock {
  be<int32_t> state;  // 0, 5, 6, 8, 9 or 10
  be<int32_t> timer;
  be<uint32_t> frames_a, frames_b;
  be<uint32_t> unused_16, unused_20;
  be<uint32_t> stream;  // signalled at the phase's end
  be<uint32_t> burst;   // waited for
  be<uint32_t> unused_32, unused_36;
  be<int32_t> side;
  be<int32_t> sway;
  uint8_t unused_48[20];
};
XRT_CHECK_OFFSET(StreamBlock, stream, 24);
XRT_CHECK_OFFSET(StreamBlock, sway, 44);
XRT_CHECK_SIZE(StreamBlock, 68);

// ---- the variants ---------------------------------------------------------------

// The volleys' opening words and how they grow after each volley.
struct VolleyPlan {
  int32_t level, count, count_step, shot_gap;
  int32_t level_cap;    // unused where the levels are fixed
  int32_t count_cap, step_growth;
  int32_t gap_change, gap_floor;
  int32_t closing_wait;
};

// What the player-state byte chooses in the third variant.
struct ByteValues {
  VolleyPlan volley;
  int32_t centre_delay, centre_reload;
  int32_t burst_word;
};

struct Variant {
  CodeSymbol cycle, volley_setup, volley, centre_setup, centre, stream_setup, stream;
  CodeSymbol shot_a, shot_b, centre_shot, stream_attack, burst;
  int32_t opening_y;
  bool reads_player_byte;
  ByteValues set, clear;  // the same where the byte isn't read
  // The first variant sets shot A's level to 4 and then 6 instead of
  // raising it.
  bool fixed_levels;
  int32_t centre_shots, centre_word;
  // The first variant fires each centre shot once the last one has ended,
  // all with index 0.
  bool centre_waits_each_shot;
  int32_t stream_closing_wait;
};

constexpr int32_t kNoFloor = INT32_MIN;

constexpr ByteValues kValues0{{3, 3, 2, 8, 0, 8, 2, -2, 4, 64}, 32, 0, 20};
constexpr ByteValues kValues1{{2, 3, 1, 12, 4, 6, 2, -3, kNoFloor, 16}, 32, 48, 20};
constexpr ByteValues kValues2Set{{5, 3, 1, 12, 8, 6, 2, 0, kNoFloor, 160}, 32, 48, 32};
constexpr ByteValues kValues2Clear{{3, 2, 1, 16, 6, 4, 1, 0, kNoFloor, 48}, 16, 64, 24};

const Variant kVariant0{sym::PatternTriadCycle0,
                        sym::PatternTriadVolleySetup0,
                        sym::PatternTriadVolley0,
                        sym::PatternTriadCentreSetup0,
                        sym::PatternTriadCentre0,
                        sym::PatternTriadStreamSetup0,
                        sym::PatternTriadStream0,
                        sym::TwinMuzzleRoundsStarter,
                        sym::FixedAngleStreamStarterB,
                        sym::MissileFanLaunchStarter,
                        sym::SweepingTwinShotStarter,
                        sym::AcceleratingBurstStarter,
                        0x01400000,
                        false,
                        kValues0,
                        kValues0,
                        true,
                        6,
                        16,
                        true,
                        64};
const Variant kVariant1{sym::PatternTriadCycle1,
                        sym::PatternTriadVolleySetup1,
                        sym::PatternTriadVolley1,
                        sym::PatternTriadCentreSetup1,
                        sym::PatternTriadCentre1,
                        sym::PatternTriadStreamSetup1,
                        sym::PatternTriadStream1,
                        sym::G2CMirrorPairVolleyStarter,
                        sym::G2CAimedStreamStarter,
                        sym::G2CDropSpawnVolleyStarter,
                        sym::G2CTwinTurretFansStarter,
                        sym::G2CAimedPairStreamStarter,
                        0x00F80000,
                        false,
                        kValues1,
                        kValues1,
                        false,
                        5,
                        20,
                        false,
                        64};
const Variant kVariant2{sym::PatternTriadCycle2,
                        sym::PatternTriadVolleySetup2,
                        sym::PatternTriadVolley2,
                        sym::PatternTriadCentreSetup2,
                        sym::PatternTriadCentre2,
                        sym::PatternTriadStreamSetup2,
                        sym::PatternTriadStream2,
                        sym::TwinMuzzleTemplateVolleyStarter,
                        sym::FixedAngleStreamStarter,
                        sym::MissileFanVolleyStarter,
                        sym::SweepingTwinFanStarter,
                        sym::AimedTripleVolleyStarter,
                        0x00F80000,
                        true,
                        kValues2Set,
                        kValues2Clear,
                        false,
                        5,
                        20,
                        false,
                        192};

// The values the player-state byte picks now, read afresh at each use.
const ByteValues& ValuesOf(const GuestContext& c, const Variant& v) {
  return v.reads_player_byte && !StepPlayerStateSet(c) ? v.clear : v.set;
}

// ---- counters -------------------------------------------------------------------

bool LowerAndTest(be<int32_t>& counter) {
  counter = SubWrap(counter.get(), 1);
  return counter.get() <= 0;
}
bool BelowZero(be<int32_t>& counter) {
  counter = SubWrap(counter.get(), 1);
  return counter.get() < 0;
}
// True while the counter still runs out: the frame is spent.
bool RunningOut(be<int32_t>& counter) {
  if (counter.get() == 0) return false;
  const int32_t left = SubWrap(counter.get(), 1);
  counter = left <= 0 ? 0 : left;
  return true;
}

uint32_t AsWord(int32_t value) { return static_cast<uint32_t>(value); }

// ---- one run of a routine of the attack ----------------------------------------

struct Triad : PhaseTask {
  gp<G2CWorkArea> work() const { return G2CWorkAreaOf(owner.address()); }

  bool Hovering() const { return MoverIdle(kHover); }
  // Sets the core's motion speed and restarts its main task with a move.
  void MoveOrder(int32_t speed, int32_t x, int32_t y) const {
    work()->word_16 = speed;
    MoveOwner(kMoveToPoint, kMoveProfile, x, y);
  }
  // While the core hovers it sets off for the other end of its sway.
  void SwayStep(be<int32_t>& sway) const {
    if (!Hovering()) return;
    MoveOrder(kSwaySpeed, MulWrap(kSwayUnit, AddWrap(sway.get(), 2)), kSwayY);
    sway = SubWrap(0, sway.get());
  }
  // The side point: 60.0 for side +1, 180.0 for side -1.
  static int32_t SidePointX(int32_t side) { return MulWrap(kSwayUnit, SubWrap(2, side)); }

  // The part-frame tasks run on the manager the work area names.
  uint32_t StartFrames(CodeSymbol routine) const {
    return c.Call<uint32_t>(sym::StartTask20, work()->task_manager.get(), c.Address(routine), 0u);
  }
  bool FramesRunning(uint32_t task) const {
    return c.Call<uint32_t>(sym::HasRunningTask20, work()->task_manager.get(), task) != 0;
  }
  bool Running30(uint32_t task) const { return c.Call<uint32_t>(sym::HasRunningTask30, manager, task) != 0; }
  uint32_t Attack(CodeSymbol routine, std::initializer_list<uint32_t> words) const {
    return StartWithWords(sym::StartTask30, routine, words);
  }
  void End() const { c.Call<uint32_t>(sym::KillTask5, manager, handle); }
};

// Parameter word 0 of a set-up: the side the cycle hands on.
int32_t SideWord(uint32_t parameters) { return gp<be<int32_t>>(parameters)[0].get(); }

// ---- root and cycle -------------------------------------------------------------

uint32_t Root(const Triad& t, const Variant& v) {
  const gp<CycleBlock> m = t.TakeMemory<CycleBlock>();
  if (!m) return t.EndWithoutMemory();
  m->state = 0;
  m->timer = 0;
  m->phase = 0;
  m->side = -1;
  // A core left of the centre line attacks from the left; exactly on it,
  // from the right.
  if (t.work()->x.get() < kCentreX) m->side = 1;
  t.work()->word_16 = kSwaySpeed;
  t.work()->motion_word = kOpeningHeading;
  t.MoveOwner(kMoveToPoint, kOpeningProfile, kCentreX, v.opening_y);
  t.work()->attack_cycles = 0;
  t.SwitchTo(v.cycle);
  return 1;
}

uint32_t Cycle(const Triad& t, const Variant& v) {
  const gp<CycleBlock> m = t.Memory5<CycleBlock>();
  if (!m) return t.EndWithoutMemory();
  const int32_t state = m->state.get();
  switch (state) {
    case 0:
      if (!LowerAndTest(m->timer)) return 1;
      m->state = 10;
      m->timer = 0;
      return 1;
    case 10:
    case 20:
    case 40:
    case 90: {
      // The phase task stays signalled until it has ended.
      if (t.c.Call<uint32_t>(sym::GetTaskWord5, t.manager, m->phase.get()) != 0) return 1;
      if (!LowerAndTest(m->timer)) return 1;
      if (state == 90) {
        t.work()->attack_cycles = AddWrap(t.work()->attack_cycles.get(), 1);
        m->state = 10;
        m->timer = 0;
        return 1;
      }
      const CodeSymbol set_up = state == 10 ? v.volley_setup : state == 20 ? v.centre_setup : v.stream_setup;
      const uint32_t phase = t.StartWithWords(sym::StartTask5, set_up, {AsWord(m->side.get())});
      m->phase = phase;
      t.c.Call<uint32_t>(sym::MarkTask5, t.manager, phase);
      m->state = state == 10 ? 20 : state == 20 ? 40 : 90;
      m->timer = 0;
      return 1;
    }
    default:
      return 1;
  }
}

// ---- volley phase ---------------------------------------------------------------

template <typename Block>
uint32_t VolleySetup(const Triad& t, const Variant& v, uint32_t parameters) {
  const gp<Block> m = t.TakeMemory<Block>();
  if (!m) return t.EndWithoutMemory();
  const VolleyPlan& plan = ValuesOf(t.c, v).volley;
  VolleyHead& h = m->head;
  VolleyCounts& n = m->counts;
  const int32_t side = SideWord(parameters);
  h.state = 0;
  h.timer = 0;
  h.side = side;
  h.sway = side;
  h.level = plan.level;
  if (be<int32_t>* index = VolleyIndexOf(*m)) *index = 0;
  n.gap = 0;
  n.gap_reload = 32;
  n.count = plan.count;
  n.count_step = plan.count_step;
  n.shot_gap = plan.shot_gap;
  n.volleys_left = 3;
  t.SwitchTo(v.volley);
  return 1;
}

// Shot A, then shot B, and the words of the next volley.
template <typename Block>
void FireVolley(const Triad& t, const Variant& v, Block& b) {
  VolleyHead& h = b.head;
  VolleyCounts& n = b.counts;
  be<int32_t>* index = VolleyIndexOf(b);
  h.shot_a = t.Attack(v.shot_a, {AsWord(h.level.get()), index ? AsWord(index->get()) : 0u});
  if (v.fixed_levels) {
    if (n.volleys_left.get() == 3) {
      h.level = 4;
    } else if (n.volleys_left.get() == 2) {
      h.level = 6;
    }
  } else {
    h.level = std::min(AddWrap(h.level.get(), 1), ValuesOf(t.c, v).volley.level_cap);
  }
  if (index) *index = AddWrap(index->get(), 1);
  h.shot_b = t.Attack(v.shot_b, {AsWord(n.count.get()), h.side.get() == 1 ? 1u : 0u, AsWord(n.shot_gap.get())});
  const VolleyPlan& plan = ValuesOf(t.c, v).volley;
  n.count = std::min(AddWrap(n.count.get(), n.count_step.get()), plan.count_cap);
  n.count_step = AddWrap(n.count_step.get(), plan.step_growth);
  n.shot_gap = std::max(AddWrap(n.shot_gap.get(), plan.gap_change), plan.gap_floor);
  n.volleys_left = SubWrap(n.volleys_left.get(), 1);
  if (n.volleys_left.get() > 0) return;
  h.state = 9;
  h.timer = 32;
}

template <typename Block>
uint32_t Volley(const Triad& t, const Variant& v) {
  const gp<Block> m = t.Memory5<Block>();
  if (!m) return t.EndWithoutMemory();
  VolleyHead& h = m->head;
  switch (h.state.get()) {
    case 0:
      if (!LowerAndTest(h.timer)) return 1;
      t.MoveOrder(kSwaySpeed, Triad::SidePointX(h.side.get()), kSwayY);
      h.shot_b = 0;
      h.shot_a = 0;
      h.unused_32 = 0;
      h.unused_36 = 0;
      h.frames_a = 0;
      h.frames_b = 0;
      h.unused_16 = 0;
      h.unused_20 = 0;
      h.frames_a = t.StartFrames(kRaiseFramesA);
      h.frames_b = t.StartFrames(kRaiseFramesB);
      h.state = 1;
      h.timer = 32;
      return 1;
    case 1:
      t.SwayStep(h.sway);
      if (t.Running30(h.shot_b.get())) return 1;
      if (RunningOut(h.timer)) return 1;
      if (!BelowZero(m->counts.gap)) return 1;
      m->counts.gap = m->counts.gap_reload.get();
      FireVolley(t, v, *m);
      return 1;
    case 9:
      if (!LowerAndTest(h.timer)) return 1;
      t.StartFrames(kFinishFramesA);
      t.StartFrames(kFinishFramesB);
      h.state = 10;
      h.timer = ValuesOf(t.c, v).volley.closing_wait;
      return 1;
    case 10:
      if (!t.Hovering()) return 1;
      if (RunningOut(h.timer)) return 1;
      t.End();
      return 1;
    default:
      return 1;
  }
}

// ---- centre phase ---------------------------------------------------------------

uint32_t CentreSetup(const Triad& t, const Variant& v, uint32_t parameters) {
  const gp<CentreBlock> m = t.TakeMemory<CentreBlock>();
  if (!m) return t.EndWithoutMemory();
  const ByteValues& values = ValuesOf(t.c, v);
  m->state = 0;
  m->timer = 0;
  m->parity = SideWord(parameters);
  m->delay = values.centre_delay;
  m->delay_reload = values.centre_reload;
  m->shots_left = v.centre_shots;
  m->shot_word = v.centre_word;
  m->shot_index = 0;
  t.SwitchTo(v.centre);
  return 1;
}

bool FramesHeld(const UnitPartRecord& part) { return part.anim_state.get() == kFramesHeld; }

uint32_t Centre(const Triad& t, const Variant& v) {
  const gp<CentreBlock> m = t.Memory5<CentreBlock>();
  if (!m) return t.EndWithoutMemory();
  G2CWorkArea& w = *t.work();
  UnitPartRecord& frames_c = w.parts[kFramePartC];
  UnitPartRecord& frames_d = w.parts[kFramePartD];
  switch (m->state.get()) {
    case 0:
      if (!LowerAndTest(m->timer)) return 1;
      t.MoveOrder(kCentreSpeed, kCentreX, kCentreShotY);
      m->unused_16 = 0;
      m->shot = 0;
      m->second = 0;
      m->unused_32 = 0;
      m->unused_36 = 0;
      m->frames_c = 0;
      m->frames_d = 0;
      m->unused_20 = 0;
      if (!FramesHeld(frames_c)) m->frames_c = t.StartFrames(kRaiseFramesC);
      if (!FramesHeld(frames_d)) m->frames_d = t.StartFrames(kRaiseFramesD);
      m->state = 1;
      m->timer = 32;
      return 1;
    case 1: {
      if (v.centre_waits_each_shot && t.Running30(m->shot.get())) return 1;
      if (!BelowZero(m->delay)) return 1;
      m->delay = m->delay_reload.get();
      const uint32_t shot = t.Attack(
          v.centre_shot, {AsWord(m->shot_word.get()), AsWord(m->parity.get()) & 1u, AsWord(m->shot_index.get())});
      m->shot = shot;
      // Frame C's record keeps the running shot's handle.
      frames_c.mark_flag = shot;
      m->parity = AddWrap(m->parity.get(), 1);
      if (!v.centre_waits_each_shot) m->shot_index = AddWrap(m->shot_index.get(), 1);
      m->shots_left = SubWrap(m->shots_left.get(), 1);
      if (m->shots_left.get() > 0) return 1;
      m->state = 5;
      m->timer = 0;
      return 1;
    }
    case 5:
      if (t.Running30(m->shot.get()) || t.Running30(m->second.get())) return 1;
      if (!FramesHeld(frames_c)) m->frames_c = t.StartFrames(kLowerFramesC);
      if (!FramesHeld(frames_d)) m->frames_d = t.StartFrames(kLowerFramesD);
      frames_c.mark_flag = 0;
      frames_d.mark_flag = 0;
      m->state = 90;
      m->timer = 64;
      return 1;
    case 90:
      if (t.FramesRunning(m->frames_c.get()) || t.FramesRunning(m->frames_d.get())) return 1;
      if (!t.Hovering()) return 1;
      if (!LowerAndTest(m->timer)) return 1;
      w.phase_task_active = 0;
      t.End();
      return 1;
    default:
      return 1;
  }
}

// ---- stream phase ---------------------------------------------------------------

uint32_t StreamSetup(const Triad& t, const Variant& v, uint32_t parameters) {
  const gp<StreamBlock> m = t.TakeMemory<StreamBlock>();
  if (!m) return t.EndWithoutMemory();
  const int32_t side = SideWord(parameters);
  m->state = 0;
  m->timer = 0;
  m->side = side;
  m->sway = side;
  t.SwitchTo(v.stream);
  return 1;
}

uint32_t Stream(const Triad& t, const Variant& v) {
  const gp<StreamBlock> m = t.Memory5<StreamBlock>();
  if (!m) return t.EndWithoutMemory();
  switch (m->state.get()) {
    case 0:
      if (!LowerAndTest(m->timer)) return 1;
      t.MoveOrder(kSwaySpeed, Triad::SidePointX(m->side.get()), kSwayY);
      m->stream = 0;
      m->burst = 0;
      m->unused_32 = 0;
      m->unused_36 = 0;
      m->frames_a = 0;
      m->frames_b = 0;
      m->unused_16 = 0;
      m->unused_20 = 0;
      m->frames_a = t.StartFrames(kRaiseFramesA);
      m->frames_b = t.StartFrames(kRaiseFramesB);
      m->state = 5;
      m->timer = 32;
      return 1;
    case 5:
      t.SwayStep(m->sway);
      if (t.Running30(m->stream.get()) || t.Running30(m->burst.get())) return 1;
      if (RunningOut(m->timer)) return 1;
      m->stream = t.Attack(v.stream_attack, {1u, 0u});
      m->state = 6;
      m->timer = 96;
      return 1;
    case 6:
      t.SwayStep(m->sway);
      if (RunningOut(m->timer)) return 1;
      // Only word 0 is the burst's; the rest of its block is zero, so the
      // bursts that take word 1 as their side fire from side -1.
      m->burst = t.Attack(v.burst, {AsWord(ValuesOf(t.c, v).burst_word)});
      m->state = 8;
      return 1;
    case 8:
      t.SwayStep(m->sway);
      if (t.Running30(m->burst.get())) return 1;
      t.c.Call<uint32_t>(sym::MarkTask30, t.manager, m->stream.get());
      m->state = 9;
      m->timer = 32;
      t.MoveOrder(kCentreSpeed, kCentreX, kSwayY);
      return 1;
    case 9:
      if (!LowerAndTest(m->timer)) return 1;
      t.StartFrames(kFinishFramesA);
      t.StartFrames(kFinishFramesB);
      m->state = 10;
      m->timer = v.stream_closing_wait;
      return 1;
    case 10:
      if (!t.Hovering()) return 1;
      if (RunningOut(m->timer)) return 1;
      t.End();
      return 1;
    default:
      return 1;
  }
}

// ---- the twenty-four routines ---------------------------------------------------

Triad TriadOf(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  return Triad{{c, owner, manager, handle}};
}

#define TRIAD_TASK(Name, Body)                                                                                \
  uint32_t Name(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle,          \
                uint32_t parameters) {                                                                        \
    static_cast<void>(parameters);                                                                            \
    const Triad t = TriadOf(c, owner, manager, handle);                                                       \
    return Body;                                                                                              \
  }

TRIAD_TASK(Root0, Root(t, kVariant0))
TRIAD_TASK(Root1, Root(t, kVariant1))
TRIAD_TASK(Root2, Root(t, kVariant2))
TRIAD_TASK(Cycle0, Cycle(t, kVariant0))
TRIAD_TASK(Cycle1, Cycle(t, kVariant1))
TRIAD_TASK(Cycle2, Cycle(t, kVariant2))
TRIAD_TASK(VolleySetup0, VolleySetup<VolleyBlock>(t, kVariant0, parameters))
TRIAD_TASK(VolleySetup1, VolleySetup<VolleyBlock>(t, kVariant1, parameters))
TRIAD_TASK(VolleySetup2, VolleySetup<IndexedVolleyBlock>(t, kVariant2, parameters))
TRIAD_TASK(Volley0, Volley<VolleyBlock>(t, kVariant0))
TRIAD_TASK(Volley1, Volley<VolleyBlock>(t, kVariant1))
TRIAD_TASK(Volley2, Volley<IndexedVolleyBlock>(t, kVariant2))
TRIAD_TASK(CentreSetup0, CentreSetup(t, kVariant0, parameters))
TRIAD_TASK(CentreSetup1, CentreSetup(t, kVariant1, parameters))
TRIAD_TASK(CentreSetup2, CentreSetup(t, kVariant2, parameters))
TRIAD_TASK(Centre0, Centre(t, kVariant0))
TRIAD_TASK(Centre1, Centre(t, kVariant1))
TRIAD_TASK(Centre2, Centre(t, kVariant2))
TRIAD_TASK(StreamSetup0, StreamSetup(t, kVariant0, parameters))
TRIAD_TASK(StreamSetup1, StreamSetup(t, kVariant1, parameters))
TRIAD_TASK(StreamSetup2, StreamSetup(t, kVariant2, parameters))
TRIAD_TASK(Stream0, Stream(t, kVariant0))
TRIAD_TASK(Stream1, Stream(t, kVariant1))
TRIAD_TASK(Stream2, Stream(t, kVariant2))

#undef TRIAD_TASK

}  // namespace three_phase_cycle
}  // namespace

XRT_GUEST_ROUTINE(sym::PatternTriadRoot0, three_phase_cycle::Root0);
XRT_GUEST_ROUTINE(sym::PatternTriadRoot1, three_phase_cycle::Root1);
XRT_GUEST_ROUTINE(sym::PatternTriadRoot2, three_phase_cycle::Root2);
XRT_GUEST_ROUTINE(sym::PatternTriadCycle0, three_phase_cycle::Cycle0);
XRT_GUEST_ROUTINE(sym::PatternTriadCycle1, three_phase_cycle::Cycle1);
XRT_GUEST_ROUTINE(sym::PatternTriadCycle2, three_phase_cycle::Cycle2);
XRT_GUEST_ROUTINE(sym::PatternTriadVolleySetup0, three_phase_cycle::VolleySetup0);
XRT_GUEST_ROUTINE(sym::PatternTriadVolleySetup1, three_phase_cycle::VolleySetup1);
XRT_GUEST_ROUTINE(sym::PatternTriadVolleySetup2, three_phase_cycle::VolleySetup2);
XRT_GUEST_ROUTINE(sym::PatternTriadVolley0, three_phase_cycle::Volley0);
XRT_GUEST_ROUTINE(sym::PatternTriadVolley1, three_phase_cycle::Volley1);
XRT_GUEST_ROUTINE(sym::PatternTriadVolley2, three_phase_cycle::Volley2);
XRT_GUEST_ROUTINE(sym::PatternTriadCentreSetup0, three_phase_cycle::CentreSetup0);
XRT_GUEST_ROUTINE(sym::PatternTriadCentreSetup1, three_phase_cycle::CentreSetup1);
XRT_GUEST_ROUTINE(sym::PatternTriadCentreSetup2, three_phase_cycle::CentreSetup2);
XRT_GUEST_ROUTINE(sym::PatternTriadCentre0, three_phase_cycle::Centre0);
XRT_GUEST_ROUTINE(sym::PatternTriadCentre1, three_phase_cycle::Centre1);
XRT_GUEST_ROUTINE(sym::PatternTriadCentre2, three_phase_cycle::Centre2);
XRT_GUEST_ROUTINE(sym::PatternTriadStreamSetup0, three_phase_cycle::StreamSetup0);
XRT_GUEST_ROUTINE(sym::PatternTriadStreamSetup1, three_phase_cycle::StreamSetup1);
XRT_GUEST_ROUTINE(sym::PatternTriadStreamSetup2, three_phase_cycle::StreamSetup2);
XRT_GUEST_ROUTINE(sym::PatternTriadStream0, three_phase_cycle::Stream0);
XRT_GUEST_ROUTINE(sym::PatternTriadStream1, three_phase_cycle::Stream1);
XRT_GUEST_ROUTINE(sym::PatternTriadStream2, three_phase_cycle::Stream2);

}  // namespace orvane::module
