// The three-pattern unit's attack cycle and its tour pattern, in three
// variants (the unit's selector word picks one).
//
// The root prepares the cycle's block and turns into the cycle, which plays
// swing, tour and volley for the unit's life, each a 5-pool task that it
// marks and waits for. The tour brings the unit to (120, 260), sends its
// parts out, flies it round four or five points of a point table (the odd or
// the even one by the unit's tour counter) firing on the way, brings it back
// and takes the parts in.
//
// A routine that finds the task memory full writes nothing and ends its
// task; a worker is only installed with its block.
#include <cstdint>

#include "generated/module/composites/sub_task_model.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/tasks/phase_task.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace trio_tour_cycles {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

constexpr int32_t kCentreX = 0x780000;   // 120.0
constexpr int32_t kHomeY = 0x1040000;    // 260.0

constexpr CodeSymbol kMoveStarter = sym::BodyTravelStart;
constexpr CodeSymbol kHoverRoutine = sym::BodyWanderPhase;

// -- The unit's work area -------------------------------------------------

struct TrioUnitHead {
  uint8_t others_0[8];
  be<int32_t> x, y;
  uint8_t others_16[20];
  be<uint32_t> task_manager;  // the manager the patterns run on
};
XRT_CHECK_OFFSET(TrioUnitHead, x, 8);
XRT_CHECK_OFFSET(TrioUnitHead, task_manager, 36);
XRT_CHECK_SIZE(TrioUnitHead, 40);

struct TrioPartRecord {
  uint8_t others_0[52];
  be<int32_t> angle;
  uint8_t others_56[20];
  be<int32_t> out;  // 1 while the part is sent out
  uint8_t others_80[8];
};
XRT_CHECK_OFFSET(TrioPartRecord, angle, 52);
XRT_CHECK_OFFSET(TrioPartRecord, out, 76);
XRT_CHECK_SIZE(TrioPartRecord, 88);

class TrioUnit {
 public:
  static constexpr uint32_t kParts = 0x7654, kTourFlag = 0x897C, kArrival = 0x8980;
  static constexpr uint32_t kTours = 0x8984, kCycles = 0x8990;

  explicit TrioUnit(uint32_t address) : address_(address) {}
  static TrioUnit Of(gp<ObjectRecord> object) { return TrioUnit(object->work_address.get()); }

  TrioUnitHead* operator->() const { return gp<TrioUnitHead>(address_).operator->(); }
  TrioPartRecord& part(uint32_t k) const { return *gp<TrioPartRecord>(address_ + kParts + sizeof(TrioPartRecord) * k); }
  // 1 while a tour's summon has started, until the tour leaves its last point.
  be<int32_t>& tour_flag() const { return At(kTourFlag); }
  // 32 at each arrival of a tour at a point.
  be<int32_t>& arrival_countdown() const { return At(kArrival); }
  // Its parity picks a tour's point table.
  be<int32_t>& tours() const { return At(kTours); }
  be<int32_t>& cycles() const { return At(kCycles); }

 private:
  be<int32_t>& At(uint32_t offset) const { return *gp<be<int32_t>>(address_ + offset); }
  uint32_t address_;
};

// -- What the routines share --------------------------------------------

uint32_t AsWord(int32_t value) { return static_cast<uint32_t>(value); }

// The task's block of `size` bytes, as the task memory hands it out.
uint32_t TakeMemory(const PhaseTask& t, uint32_t size) {
  return t.c.Call<uint32_t>(sym::AllocTaskMemory5, t.manager, t.handle, size);
}

// Lowers the word; true when it is then 0 or less.
bool CountedDown(be<int32_t>& word) {
  word = SubWrap(word.get(), 1);
  return word.get() <= 0;
}
// A non-zero word falls by one, never below 0; true while it was non-zero.
bool RanDown(be<int32_t>& word) {
  if (word.get() == 0) return false;
  const int32_t next = SubWrap(word.get(), 1);
  word = next <= 0 ? 0 : next;
  return true;
}
// Lowers the word; when it goes below 0 it takes `reload` and true is
// returned.
bool Ticked(be<int32_t>& word, int32_t reload) {
  word = SubWrap(word.get(), 1);
  if (word.get() >= 0) return false;
  word = reload;
  return true;
}

// -- Root and cycle -------------------------------------------------------

struct CycleMemory {
  be<int32_t> phase;
  be<int32_t> delay;
  be<uint32_t> pattern;  // the pattern task running
  be<int32_t> side;      // +1 or -1
};
XRT_CHECK_SIZE(CycleMemory, 16);

struct CycleVariant {
  CodeSymbol cycle, swing, tour, volley;
  int32_t tour_delay;  // frames after the swing's end
};
const CycleVariant kCycles[3] = {
    {sym::PatternTrioCycle0, sym::PatternTrioSwingSetup0, sym::PatternTrioTourSetup0, sym::PatternTrioVolleySetup0, 32},
    {sym::PatternTrioCycle1, sym::PatternTrioSwingSetup1, sym::PatternTrioTourSetup1, sym::PatternTrioVolleySetup1, 0},
    {sym::PatternTrioCycle2, sym::PatternTrioSwingSetup2, sym::PatternTrioTourSetup2, sym::PatternTrioVolleySetup2, 0},
};

enum CyclePhase : int32_t { kSwing = 0, kTour = 10, kVolley = 20, kCycleEnd = 30 };

uint32_t Root(const PhaseTask& t, const CycleVariant& v) {
  const gp<CycleMemory> m(TakeMemory(t, sizeof(CycleMemory)));
  if (!m) return t.EndWithoutMemory();
  const TrioUnit unit = TrioUnit::Of(t.owner);
  m->phase = kSwing;
  m->delay = 0;
  m->side = unit->x.get() < kCentreX ? 1 : -1;
  unit.cycles() = 0;
  t.SwitchTo(v.cycle);
  return 1;
}

// Starts a pattern with the side and marks it, so that its signal word reads
// 1 until the pattern's task is gone; a full pool gives 0, a pattern already
// over.
void StartPattern(const PhaseTask& t, const gp<CycleMemory>& m, CodeSymbol setup, int32_t side) {
  const uint32_t task = t.StartWithWords(sym::StartTask5, setup, {AsWord(side)});
  m->pattern = task;
  t.c.Call<uint32_t>(sym::MarkTask5, t.manager, task);
}
bool PatternOver(const PhaseTask& t, const gp<CycleMemory>& m) {
  return t.c.Call<uint32_t>(sym::GetTaskWord5, t.manager, m->pattern.get()) == 0;
}

uint32_t Cycle(const PhaseTask& t, const CycleVariant& v) {
  const gp<CycleMemory> m = t.Memory5<CycleMemory>();
  if (!m) return t.EndWithoutMemory();
  switch (m->phase.get()) {
    case kSwing: {
      if (!CountedDown(m->delay)) break;
      const int32_t s = m->side.get();
      m->side = -s;
      StartPattern(t, m, v.swing, s);
      m->phase = kTour;
      m->delay = v.tour_delay;
      break;
    }
    case kTour:
      if (!PatternOver(t, m) || !CountedDown(m->delay)) break;
      StartPattern(t, m, v.tour, m->side.get());
      m->phase = kVolley;
      m->delay = 0;
      break;
    case kVolley:
      if (!PatternOver(t, m)) break;
      StartPattern(t, m, v.volley, m->side.get());
      m->phase = kCycleEnd;
      m->delay = 0;
      break;
    case kCycleEnd: {
      if (!PatternOver(t, m)) break;
      const TrioUnit unit = TrioUnit::Of(t.owner);
      unit.cycles() = AddWrap(unit.cycles().get(), 1);
      m->phase = kSwing;
      m->delay = 0;
      break;
    }
    default:
      break;
  }
  return 1;
}

// -- The tour -----------------------------------------------------------------

// A point of a tour, in whole playfield pixels.
struct TourPoint {
  be<uint16_t> x, y;
};
XRT_CHECK_SIZE(TourPoint, 4);

constexpr uint32_t kAbsent = 0xFFFFFFFF;

// Where a variant keeps its tour fields in its block (kAbsent: not kept).
struct TourLayout {
  uint32_t size;
  uint32_t fire_task, summon_task, stream_task, side_fire_tasks;
  uint32_t point_state, point_timer, point_index, summon_started, first_fired, parts_out;
  uint32_t fire_count, fire_interval, fire_words, side_countdown, side_reload, side_sign;
};

struct TourVariant {
  uint32_t number;
  TourLayout at;
  CodeSymbol worker;
  DataSymbol even_points, odd_points;
  uint32_t points;
  int32_t home_profile;    // the set-up's move to (120, 260)
  int32_t return_profile;  // the move back after the last point
};

const TourVariant kTours[3] = {
    {0,
     {100, 24, kAbsent, 28, kAbsent, 84, 88, 92, kAbsent, 80, 76, kAbsent, kAbsent, 52, kAbsent, kAbsent, kAbsent},
     sym::PatternTrioTour0,
     sym::TourPointsEven0,
     sym::TourPointsOdd0,
     4,
     4,
     3},
    {1,
     {88, kAbsent, 24, kAbsent, 28, 72, 76, 80, 84, 68, 64, 56, 60, kAbsent, 40, 44, 52},
     sym::PatternTrioTour1,
     sym::TourPointsEven1,
     sym::TourPointsOdd1,
     5,
     3,
     4},
    {2,
     {92, 64, 24, kAbsent, kAbsent, 76, 80, 84, 88, 72, 68, 56, 60, kAbsent, kAbsent, kAbsent, 52},
     sym::PatternTrioTour2,
     sym::TourPointsEven2,
     sym::TourPointsOdd2,
     5,
     3,
     4},
};

// The tour's block: the phase and countdown in front, the variant's fields
// where its layout puts them, the three part-motion handles at +8.
class TourMemory {
 public:
  static constexpr uint32_t kPhase = 0, kCountdown = 4, kPartTasks = 8;

  TourMemory(uint32_t address, const TourLayout& at) : address_(address), at_(at) {}
  explicit operator bool() const { return address_ != 0; }

  be<int32_t>& phase() const { return At(kPhase); }
  be<int32_t>& countdown() const { return At(kCountdown); }
  be<uint32_t>& part_task(uint32_t i) const { return *gp<be<uint32_t>>(address_ + kPartTasks + 4 * i); }
  be<int32_t>& word(uint32_t offset) const { return At(offset); }
  be<int32_t>& fire_word(uint32_t i) const { return At(at_.fire_words + 4 * i); }

 private:
  be<int32_t>& At(uint32_t offset) const { return *gp<be<int32_t>>(address_ + offset); }
  uint32_t address_;
  const TourLayout& at_;
};

enum TourPhase : int32_t { kTourArrive = 0, kPartsOut = 5, kTourBack = 40, kPartsIn = 90 };
enum PointState : int32_t { kPointWait = 0, kDepart = 1, kFlying = 2, kLastPoint = 3, kTourDone = 4 };

uint32_t TourSetup(const PhaseTask& t, const TourVariant& v) {
  const TourMemory m(TakeMemory(t, v.at.size), v.at);
  if (!m) return t.EndWithoutMemory();
  m.phase() = kTourArrive;
  m.countdown() = 60;
  m.word(v.at.point_state) = kPointWait;
  m.word(v.at.point_timer) = 0;
  m.word(v.at.parts_out) = 0;
  switch (v.number) {
    case 0:
      m.fire_word(0) = 2;
      m.fire_word(1) = 16;
      m.fire_word(2) = 3;
      break;
    case 1:
      m.word(v.at.fire_count) = 4;
      m.word(v.at.fire_interval) = 16;
      m.word(v.at.side_countdown) = 0;
      m.word(v.at.side_reload) = 16;
      break;
    default: {
      // Fewer, slower fire rounds while the player-state byte is clear
      // (the byte counts in the base library only).
      const bool set = StepPlayerStateSet(t.c);
      m.word(v.at.fire_count) = set ? 4 : 2;
      m.word(v.at.fire_interval) = set ? 16 : 24;
      break;
    }
  }
  if (v.number != 0) {
    // Variant 2 draws and keeps the sign although its tour never reads it.
    m.word(v.at.side_sign) = t.c.Call<uint32_t>(sym::RandomInt, 1u) == 1 ? -1 : 1;
  }
  t.MoveOwner(kMoveStarter, static_cast<uint32_t>(v.home_profile), kCentreX, kHomeY);
  const TrioUnit unit = TrioUnit::Of(t.owner);
  unit.tours() = AddWrap(unit.tours().get(), 1);
  t.SwitchTo(v.worker);
  return 1;
}

uint32_t Start30(const PhaseTask& t, CodeSymbol routine, std::initializer_list<uint32_t> words) {
  return t.StartWithWords(sym::StartTask30, routine, words);
}

// Variant 0 fires as it leaves a point: the stream on the first departure,
// then the fire task, whose words close in on {8, 8}.
void FireOnDeparture(const PhaseTask& t, const TourVariant& v, const TourMemory& m) {
  be<int32_t>& first = m.word(v.at.first_fired);
  if (first.get() == 0) {
    first = 1;
    m.word(v.at.stream_task) = AsWord(Start30(t, sym::TrioTourStream0, {0}));
  } else {
    m.word(v.at.fire_task) = AsWord(Start30(t, sym::TrioTourFire0, {10, AsWord(m.fire_word(0).get()),
                                                                   AsWord(m.fire_word(1).get()),
                                                                   AsWord(m.fire_word(2).get()), 44}));
    m.fire_word(2) = AddWrap(m.fire_word(2).get(), 2);
  }
  const int32_t a = AddWrap(m.fire_word(0).get(), 2);
  m.fire_word(0) = a > 8 ? 8 : a;
  const int32_t b = SubWrap(m.fire_word(1).get(), 4);
  m.fire_word(1) = b <= 8 ? 8 : b;
}

void Depart(const PhaseTask& t, const TourVariant& v, const TourMemory& m, const TrioUnit& unit) {
  const uint32_t index = static_cast<uint32_t>(m.word(v.at.point_index).get());
  const DataSymbol table = (unit.tours().get() & 1) != 0 ? v.odd_points : v.even_points;
  const TourPoint point = gp<TourPoint>(t.c.Address(table))[index];
  int32_t profile = 6;
  if (v.number != 0 && index < 2) profile = 5;
  t.MoveOwner(kMoveStarter, static_cast<uint32_t>(profile), static_cast<int32_t>(uint32_t{point.x.get()} << 16),
              static_cast<int32_t>(uint32_t{point.y.get()} << 16));
  if (v.number == 0) FireOnDeparture(t, v, m);
  m.word(v.at.point_timer) = 0;
  m.word(v.at.point_state) = kFlying;
}

// Variants 1 and 2 summon at the tour's first arrival; variant 2 starts its
// fire task there, variant 1 at every later arrival with a rising count and
// a falling interval.
void ArriveAtPoint(const PhaseTask& t, const TourVariant& v, const TourMemory& m, const TrioUnit& unit) {
  be<int32_t>& summoned = m.word(v.at.summon_started);
  if (summoned.get() == 0) {
    unit.tour_flag() = 1;
    summoned = 1;
    m.word(v.at.summon_task) =
        AsWord(Start30(t, v.number == 2 ? sym::TrioTourSummon2 : sym::TrioTourSummon1, {10}));
  }
  be<int32_t>& first = m.word(v.at.first_fired);
  be<int32_t>& count = m.word(v.at.fire_count);
  be<int32_t>& interval = m.word(v.at.fire_interval);
  if (v.number == 2) {
    if (first.get() == 0) {
      first = 1;
      m.word(v.at.fire_task) = AsWord(Start30(t, sym::TrioTourFire2, {AsWord(count.get()), 1, AsWord(interval.get())}));
      count = AddWrap(count.get(), 1);
    }
  } else if (first.get() == 0) {
    first = 1;
  } else {
    Start30(t, sym::TrioTourFire1, {AsWord(count.get()), 1, AsWord(interval.get())});
    count = AddWrap(count.get(), 1);
    const int32_t next = SubWrap(interval.get(), 4);
    interval = next < 4 ? 4 : next;
  }
}

void PointMachine(const PhaseTask& t, const TourVariant& v, const TourMemory& m, const TrioUnit& unit) {
  be<int32_t>& state = m.word(v.at.point_state);
  be<int32_t>& timer = m.word(v.at.point_timer);
  be<int32_t>& index = m.word(v.at.point_index);
  if (static_cast<uint32_t>(state.get()) > kLastPoint) return;
  const bool hovering = t.MoverIdle(kHoverRoutine);
  switch (state.get()) {
    case kPointWait:
      if (!hovering || RanDown(timer) || m.word(v.at.parts_out).get() == 0) return;
      m.word(v.at.first_fired) = 0;
      if (v.number != 0) m.word(v.at.summon_started) = 0;
      index = 0;
      state = kDepart;
      timer = static_cast<int32_t>(t.c.Call<uint32_t>(sym::RandomInt, 16u));
      return;
    case kDepart:
      if (RanDown(timer)) return;
      Depart(t, v, m, unit);
      return;
    case kFlying: {
      if (!hovering || RanDown(timer)) return;
      if (v.number != 0) ArriveAtPoint(t, v, m, unit);
      unit.arrival_countdown() = 32;
      timer = v.number != 0 ? 8 : 0;
      state = kDepart;
      index = AddWrap(index.get(), 1);
      if (static_cast<uint32_t>(index.get()) != v.points) return;
      timer = v.number != 0 ? 0 : 8;
      state = kLastPoint;
      // Variant 0's stream fires until told to end.
      if (v.number == 0) t.c.Call<uint32_t>(sym::MarkTask30, t.manager, AsWord(m.word(v.at.stream_task).get()));
      return;
    }
    default:  // the last point
      if (RanDown(timer)) return;
      t.MoveOwner(kMoveStarter, static_cast<uint32_t>(v.return_profile), kCentreX, kHomeY);
      state = kTourDone;
      unit.tour_flag() = 0;
      if (v.number == 2) t.c.Call<uint32_t>(sym::KillTask30, t.manager, AsWord(m.word(v.at.fire_task).get()));
      m.countdown() = 0;
      m.phase() = kTourBack;
      return;
  }
}

// The three part-motion tasks run in the 20-pool of the unit's manager.
void StartPartMotions(const PhaseTask& t, const TourMemory& m, const TrioUnit& unit, const CodeSymbol (&motions)[3]) {
  for (uint32_t i = 0; i < 3; ++i) {
    m.part_task(i) = t.c.Call<uint32_t>(sym::StartTask20, unit->task_manager.get(), t.c.Address(motions[i]), 0u);
  }
}
bool PartMotionsOver(const PhaseTask& t, const TourMemory& m, const TrioUnit& unit) {
  for (uint32_t i = 0; i < 3; ++i) {
    if (t.c.Call<uint32_t>(sym::HasRunningTask20, unit->task_manager.get(), m.part_task(i).get()) != 0) return false;
  }
  return true;
}

constexpr CodeSymbol kPartsOutMotions[3] = {sym::PartMotionA0, sym::PartMotionA1, sym::PartMotionA2};
constexpr CodeSymbol kPartsInMotions[3] = {sym::PartMotionB0, sym::PartMotionB1, sym::PartMotionB2};

// Variant 1 fires a pair of side shots every 17 frames while its parts are
// out, the sign turning each time.
void SideFire(const PhaseTask& t, const TourVariant& v, const TourMemory& m) {
  if (!Ticked(m.word(v.at.side_countdown), m.word(v.at.side_reload).get())) return;
  be<int32_t>& sign = m.word(v.at.side_sign);
  m.word(v.at.side_fire_tasks) = AsWord(Start30(t, sym::TrioTourSideFire1, {AsWord(sign.get()), 0}));
  m.word(v.at.side_fire_tasks + 4) = AsWord(Start30(t, sym::TrioTourSideFire1, {AsWord(sign.get()), 1}));
  sign = -sign.get();
}

void PhaseMachine(const PhaseTask& t, const TourVariant& v, const TourMemory& m, const TrioUnit& unit) {
  switch (m.phase().get()) {
    case kTourArrive:
      if (!CountedDown(m.countdown())) return;
      unit.part(0).out = 1;
      unit.part(0).angle = 320;
      unit.part(1).out = 1;
      unit.part(1).angle = 192;
      StartPartMotions(t, m, unit, kPartsOutMotions);
      for (uint32_t offset : {24u, 28u, 32u}) m.word(offset) = 0;
      m.phase() = kPartsOut;
      m.countdown() = 0;
      return;
    case kPartsOut:
      if (!PartMotionsOver(t, m, unit)) return;
      m.word(v.at.parts_out) = 1;
      if (v.number == 1) SideFire(t, v, m);
      return;
    case kTourBack: {
      const bool ready = v.number == 0 ? !t.Runs30(AsWord(m.word(v.at.fire_task).get())) : t.MoverIdle(kHoverRoutine);
      if (!ready || !CountedDown(m.countdown())) return;
      StartPartMotions(t, m, unit, kPartsInMotions);
      m.countdown() = 0;
      m.phase() = kPartsIn;
      return;
    }
    case kPartsIn:
      if (!PartMotionsOver(t, m, unit) || !CountedDown(m.countdown())) return;
      t.c.Call<uint32_t>(sym::KillTask5, t.manager, t.handle);
      return;
    default:
      return;
  }
}

uint32_t Tour(const PhaseTask& t, const TourVariant& v) {
  const TourMemory m(TakeMemory(t, 0), v.at);
  if (!m) return t.EndWithoutMemory();
  const TrioUnit unit = TrioUnit::Of(t.owner);
  if (v.number != 0) RanDown(unit.arrival_countdown());
  PointMachine(t, v, m, unit);
  PhaseMachine(t, v, m, unit);
  return 1;
}

// -- The twelve routines -------------------------------------------------------

#define TRIO_TASK(Name, Body, n)                                                                          \
  uint32_t Name##n(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) { \
    return Body(PhaseTask{c, owner, manager, handle}, k##Body##Variants[n]);                           \
  }

const CycleVariant (&kRootVariants)[3] = kCycles;
const CycleVariant (&kCycleVariants)[3] = kCycles;
const TourVariant (&kTourSetupVariants)[3] = kTours;
const TourVariant (&kTourVariants)[3] = kTours;

TRIO_TASK(RootTask, Root, 0)
TRIO_TASK(RootTask, Root, 1)
TRIO_TASK(RootTask, Root, 2)
TRIO_TASK(CycleTask, Cycle, 0)
TRIO_TASK(CycleTask, Cycle, 1)
TRIO_TASK(CycleTask, Cycle, 2)
TRIO_TASK(TourSetupTask, TourSetup, 0)
TRIO_TASK(TourSetupTask, TourSetup, 1)
TRIO_TASK(TourSetupTask, TourSetup, 2)
TRIO_TASK(TourTask, Tour, 0)
TRIO_TASK(TourTask, Tour, 1)
TRIO_TASK(TourTask, Tour, 2)

#undef TRIO_TASK

}  // namespace trio_tour_cycles
}  // namespace

XRT_GUEST_ROUTINE(sym::PatternTrioRoot0, trio_tour_cycles::RootTask0);
XRT_GUEST_ROUTINE(sym::PatternTrioRoot1, trio_tour_cycles::RootTask1);
XRT_GUEST_ROUTINE(sym::PatternTrioRoot2, trio_tour_cycles::RootTask2);
XRT_GUEST_ROUTINE(sym::PatternTrioCycle0, trio_tour_cycles::CycleTask0);
XRT_GUEST_ROUTINE(sym::PatternTrioCycle1, trio_tour_cycles::CycleTask1);
XRT_GUEST_ROUTINE(sym::PatternTrioCycle2, trio_tour_cycles::CycleTask2);
XRT_GUEST_ROUTINE(sym::PatternTrioTourSetup0, trio_tour_cycles::TourSetupTask0);
XRT_GUEST_ROUTINE(sym::PatternTrioTourSetup1, trio_tour_cycles::TourSetupTask1);
XRT_GUEST_ROUTINE(sym::PatternTrioTourSetup2, trio_tour_cycles::TourSetupTask2);
XRT_GUEST_ROUTINE(sym::PatternTrioTour0, trio_tour_cycles::TourTask0);
XRT_GUEST_ROUTINE(sym::PatternTrioTour1, trio_tour_cycles::TourTask1);
XRT_GUEST_ROUTINE(sym::PatternTrioTour2, trio_tour_cycles::TourTask2);

}  // namespace orvane::module
