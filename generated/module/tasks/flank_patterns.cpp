// The flanking composite's three attack patterns. Each is a cycle of four
// 5-pool tasks that repeats for as long as the unit lives:
//
//  - the root sends the unit to (96, 240) and turns into the volley stage;
//  - the volley stage fires its bursts, then an aimed stream and a sweep
//    together, stops the stream once the sweep is over, and meanwhile may
//    send the unit once to a random point low on the far side;
//  - the flank-move set-up sends the unit in an arc to x 40 or 200 at
//    y 248 and turns into the drop stage;
//  - the drop stage drops a listed object (two, on both flanks, in
//    double-run mode) and starts the root again.
//
// A variant table gives each pattern its attack tasks and values. A stage
// that finds no task memory writes nothing and ends its task; the next
// stage is installed only with the block.
#include <cstdint>

#include "generated/module/composites/g5a.h"
#include "generated/module/tasks/phase_task.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace flank_patterns {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

// The resting routine the unit's moves leave in its main task, and the
// two movers: a straight move with a speed profile and an arc move.
constexpr CodeSymbol kResting = sym::MainTaskRestBodyA;
constexpr CodeSymbol kStraightMove = sym::StartMainTaskDashBodyA;
constexpr CodeSymbol kArcMove = sym::StartMainTaskSeekBodyA;

constexpr int32_t kCentreX = 0x00780000;      // 120.0
constexpr int32_t kLowLimitY = 0x01300000;    // 304.0: below it the unit may be sent lower
constexpr int32_t kFlankY = 0x00F80000;       // 248.0
constexpr int32_t kLeftFlankX = 0x00280000;   // 40.0
constexpr int32_t kRightFlankX = 0x00C80000;  // 200.0
constexpr int32_t kEighth = 0x00080000;       // 8.0

// The volley stage's block (the root's task memory; variant 0 takes the
// eighty bytes with its two-burst words, the others seventy-two).
struct VolleyBlock {
  be<uint32_t> phase;
  be<int32_t> timer;
  be<uint32_t> burst_task;
  be<uint32_t> aimed_task;
  be<uint32_t> sweep_task;
  uint8_t unused_20[12];
  be<int32_t> aimed_word;
  be<int32_t> sweep_word;
  be<uint32_t> reposition_state;  // 0 not started, 1 running
  be<int32_t> reposition_timer;
  be<int32_t> repositions;
  uint8_t unused_52[8];
  // Variant 0 only.
  be<int32_t> burst_repeat;
  be<int32_t> bursts_left;
  be<int32_t> burst_interval;
  be<int32_t> burst_gap;
  be<int32_t> burst_gap_reload;
};
XRT_CHECK_OFFSET(VolleyBlock, sweep_task, 16);
XRT_CHECK_OFFSET(VolleyBlock, aimed_word, 32);
XRT_CHECK_OFFSET(VolleyBlock, reposition_state, 40);
XRT_CHECK_OFFSET(VolleyBlock, repositions, 48);
XRT_CHECK_OFFSET(VolleyBlock, burst_repeat, 60);
XRT_CHECK_OFFSET(VolleyBlock, burst_gap_reload, 76);
XRT_CHECK_SIZE(VolleyBlock, 80);
constexpr uint32_t kShortVolleyBlock = 72;  // variants 1 and 2: without the two-burst words

// The drop stage's block (the flank-move set-up's task memory).
struct DropBlock {
  uint8_t unused_0[28];
  be<uint32_t> phase;  // 0 drop, 1 wait and repeat
  be<int32_t> timer;
  be<int32_t> runs_left;
};
XRT_CHECK_OFFSET(DropBlock, phase, 28);
XRT_CHECK_OFFSET(DropBlock, runs_left, 36);
XRT_CHECK_SIZE(DropBlock, 40);

struct Variant {
  CodeSymbol root, volley, move, drop;
  CodeSymbol burst, aimed, sweep, drop_object;
  uint32_t root_block_size;
  int32_t aimed_word, sweep_word;
  bool two_bursts;           // variant 0: {2, 4} then {3, 2}
  int32_t stream_wait;       // between the bursts and the stream
  int32_t flank_wait;        // after the stream's stop
  bool draws_first_side;     // variant 0: a random side counter at each set-up
  bool sets_double_run;      // at the end of a pass that found the flag clear
};

const Variant kVariant0{sym::PatternFlankRoot0,
                        sym::PatternFlankVolley0,
                        sym::PatternFlankMove0,
                        sym::PatternFlankDrop0,
                        sym::StartSweepVolleyMode0G5A,
                        sym::StartAimedStreamMode0G5A,
                        sym::StartAimedPairBurstMode0G5A,
                        sym::StartLaunchOnceMode0G5A,
                        sizeof(VolleyBlock),
                        10,
                        5,
                        true,
                        64,
                        0,
                        true,
                        true};
const Variant kVariant1{sym::PatternFlankRoot1,
                        sym::PatternFlankVolley1,
                        sym::PatternFlankMove1,
                        sym::PatternFlankDrop1,
                        sym::StartSweepLaunchMode1G5A,
                        sym::StartAimedStreamMode1G5A,
                        sym::StartAimedBurstMode1G5A,
                        sym::StartLaunchOnceMode1G5A,
                        kShortVolleyBlock,
                        10,
                        5,
                        false,
                        96,
                        64,
                        false,
                        true};
const Variant kVariant2{sym::PatternFlankRoot2,
                        sym::PatternFlankVolley2,
                        sym::PatternFlankMove2,
                        sym::PatternFlankDrop2,
                        sym::StartSweepLaunchMode2G5A,
                        sym::StartTrackingStreamMode2G5A,
                        sym::StartAimedBurstMode2G5A,
                        sym::StartLaunchOnceMode2G5A,
                        kShortVolleyBlock,
                        20,
                        20,
                        false,
                        96,
                        64,
                        false,
                        false};

uint32_t AsWord(int32_t value) { return static_cast<uint32_t>(value); }

gp<CompositeEnemyG5AWorkArea> Work(const PhaseTask& t) { return t.OwnerWork<CompositeEnemyG5AWorkArea>(); }

uint32_t Random(const PhaseTask& t, uint32_t n) { return t.c.Call<uint32_t>(sym::RandomInt, n); }

// Takes the task's block of `size` bytes; 0 when the heap has no room.
template <typename Block>
gp<Block> TakeBlock(const PhaseTask& t, uint32_t size) {
  return gp<Block>(t.c.Call<uint32_t>(sym::AllocTaskMemory5, t.manager, t.handle, size));
}

// Starts the next stage as a new task and ends this one. With the pool
// full the pattern simply stops here.
uint32_t HandOver(const PhaseTask& t, CodeSymbol next) {
  t.Start(sym::StartTask5, next);
  t.c.Call<uint32_t>(sym::KillTask5, t.manager, t.handle);
  return 1;
}

// The arc move to a flank: side bit 1 is the left one.
void ArcToFlank(const PhaseTask& t, uint32_t side_counter) {
  const int32_t x = (side_counter & 1) != 0 ? kLeftFlankX : kRightFlankX;
  t.StartWithWords(sym::InitMainTaskRecord, kArcMove, {AsWord(x), AsWord(kFlankY)});
  Work(t)->arc_flag = 0;
}

// -- Root -----------------------------------------------------------------------

uint32_t Root(const PhaseTask& t, const Variant& v) {
  const gp<VolleyBlock> m = TakeBlock<VolleyBlock>(t, v.root_block_size);
  if (!m) return t.EndWithoutMemory();
  m->phase = 0;
  m->timer = 128;
  m->burst_task = 0;
  m->aimed_task = 0;
  m->reposition_state = 0;
  m->repositions = static_cast<int32_t>(Random(t, 1));
  t.MoveOwner(kStraightMove, 3, 0x00600000, 0x00F00000);
  m->aimed_word = v.aimed_word;
  m->sweep_word = v.sweep_word;
  if (v.two_bursts) {
    m->burst_repeat = 2;
    m->bursts_left = 2;
    m->burst_interval = 4;
    m->burst_gap = 0;
    m->burst_gap_reload = 16;
  }
  t.SwitchTo(v.volley);
  return 1;
}

// -- Volley stage -----------------------------------------------------------------

// Once the move to the centre has ended, and again after every move it
// orders, the unit waits and, while it stands above y 304, is sent to a
// random point low on the far side of the centre line.
void Reposition(const PhaseTask& t, const gp<VolleyBlock>& m) {
  if (m->reposition_state.get() == 0) {
    m->reposition_timer = 16;
    m->reposition_state = 1;
    return;
  }
  if (m->reposition_state.get() != 1 || !t.MoverIdle(kResting)) return;
  if (CountingDown(m->reposition_timer)) return;
  const gp<CompositeEnemyG5AWorkArea> w = Work(t);
  if (w->y.get() >= kLowLimitY) return;
  const int32_t reach = (static_cast<int32_t>(Random(t, 8)) + 8) * kEighth;
  const int32_t x = w->x.get() < kCentreX ? kCentreX + reach : kCentreX - reach;
  const int32_t y = (static_cast<int32_t>(Random(t, 10)) + 40) * kEighth;
  t.MoveOwner(kStraightMove, 3, x, y);
  m->repositions = AddWrap(m->repositions.get(), 1);
  m->reposition_timer = 2 * (static_cast<int32_t>(Random(t, 16)) + 24);
}

void Bursts(const PhaseTask& t, const gp<VolleyBlock>& m, const Variant& v) {
  if (!v.two_bursts) {
    m->phase = 1;
    m->burst_task = t.StartWithWords(sym::StartTask30, v.burst, {2});
    m->timer = 96;
    return;
  }
  m->burst_gap = SubWrap(m->burst_gap.get(), 1);
  if (m->burst_gap.get() >= 0) return;
  m->burst_gap = m->burst_gap_reload;
  m->burst_task = t.StartWithWords(sym::StartTask30, v.burst, {AsWord(m->burst_repeat), AsWord(m->burst_interval)});
  m->burst_interval = 2;
  m->burst_repeat = AddWrap(m->burst_repeat.get(), 1);
  m->bursts_left = SubWrap(m->bursts_left.get(), 1);
  if (m->bursts_left.get() <= 0) {
    m->phase = 1;
    m->timer = v.stream_wait;
  }
}

uint32_t Volley(const PhaseTask& t, const Variant& v) {
  const gp<VolleyBlock> m = t.Memory5<VolleyBlock>();
  if (!m) return t.EndWithoutMemory();
  Reposition(t, m);
  switch (m->phase.get()) {
    case 0:
      if (t.Runs30(m->burst_task) || CountingDown(m->timer)) break;
      Bursts(t, m, v);
      break;
    case 1:
      if (t.Runs30(m->burst_task) || CountingDown(m->timer)) break;
      m->aimed_task = t.StartWithWords(sym::StartTask30, v.aimed, {AsWord(m->aimed_word)});
      m->sweep_task = t.StartWithWords(sym::StartTask30, v.sweep, {AsWord(m->sweep_word)});
      m->phase = 2;
      break;
    case 2:
      if (t.Runs30(m->sweep_task)) break;
      // The stream stops once the sweep is over (a gone one is left alone).
      t.c.Call<uint32_t>(sym::MarkTask30, t.manager, m->aimed_task.get());
      m->phase = 3;
      m->timer = v.flank_wait;
      break;
    case 3:
      if (CountingDown(m->timer)) break;
      return HandOver(t, v.move);
    default:
      break;
  }
  return 1;
}

// -- Flank-move set-up ----------------------------------------------------------------

uint32_t Move(const PhaseTask& t, const Variant& v) {
  const gp<DropBlock> m = TakeBlock<DropBlock>(t, sizeof(DropBlock));
  if (!m) return t.EndWithoutMemory();
  m->phase = 0;
  m->timer = 16;
  const gp<CompositeEnemyG5AWorkArea> w = Work(t);
  if (v.draws_first_side) w->side_counter = static_cast<int32_t>(Random(t, 255));
  ArcToFlank(t, static_cast<uint32_t>(w->side_counter.get()));
  m->runs_left = 2;
  t.SwitchTo(v.drop);
  return 1;
}

// -- Drop stage -----------------------------------------------------------------------

uint32_t Drop(const PhaseTask& t, const Variant& v) {
  const gp<DropBlock> m = t.Memory5<DropBlock>();
  if (!m) return t.EndWithoutMemory();
  const gp<CompositeEnemyG5AWorkArea> w = Work(t);
  switch (m->phase.get()) {
    case 0:
      // The drop does not wait for the arc move: it comes 17 frames after
      // the order.
      if (CountingDown(m->timer)) break;
      t.StartWithWords(sym::StartTask30, v.drop_object, {});
      w->side_counter = AddWrap(w->side_counter.get(), 1);
      m->timer = (w->double_run.get() != 0 && m->runs_left.get() == 2) ? 0 : 96;
      m->phase = 1;
      break;
    case 1:
      if (!t.MoverIdle(kResting) || CountingDown(m->timer)) break;
      if (w->double_run.get() != 0) {
        m->runs_left = SubWrap(m->runs_left.get(), 1);
        if (m->runs_left.get() > 0) {
          // The drop moved the side counter on: the second run goes to the
          // other flank.
          ArcToFlank(t, static_cast<uint32_t>(w->side_counter.get()));
          m->timer = 16;
          m->phase = 0;
          break;
        }
      }
      if (v.sets_double_run && w->double_run.get() == 0) w->double_run = 1;
      return HandOver(t, v.root);
    default:
      break;
  }
  return 1;
}

// -- The twelve routines -------------------------------------------------------------

template <uint32_t (*Body)(const PhaseTask&, const Variant&), const Variant& V>
uint32_t Task(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  return Body(PhaseTask{c, owner, manager, handle}, V);
}

uint32_t PatternFlankRoot0Task(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  return Task<Root, kVariant0>(c, owner, manager, handle);
}
uint32_t PatternFlankVolley0Task(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  return Task<Volley, kVariant0>(c, owner, manager, handle);
}
uint32_t PatternFlankMove0Task(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  return Task<Move, kVariant0>(c, owner, manager, handle);
}
uint32_t PatternFlankDrop0Task(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  return Task<Drop, kVariant0>(c, owner, manager, handle);
}
uint32_t PatternFlankRoot1Task(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  return Task<Root, kVariant1>(c, owner, manager, handle);
}
uint32_t PatternFlankVolley1Task(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  return Task<Volley, kVariant1>(c, owner, manager, handle);
}
uint32_t PatternFlankMove1Task(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  return Task<Move, kVariant1>(c, owner, manager, handle);
}
uint32_t PatternFlankDrop1Task(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  return Task<Drop, kVariant1>(c, owner, manager, handle);
}
uint32_t PatternFlankRoot2Task(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  return Task<Root, kVariant2>(c, owner, manager, handle);
}
uint32_t PatternFlankVolley2Task(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  return Task<Volley, kVariant2>(c, owner, manager, handle);
}
uint32_t PatternFlankMove2Task(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  return Task<Move, kVariant2>(c, owner, manager, handle);
}
uint32_t PatternFlankDrop2Task(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  return Task<Drop, kVariant2>(c, owner, manager, handle);
}

}  // namespace flank_patterns
}  // namespace

XRT_GUEST_ROUTINE(sym::PatternFlankRoot0, flank_patterns::PatternFlankRoot0Task);
XRT_GUEST_ROUTINE(sym::PatternFlankVolley0, flank_patterns::PatternFlankVolley0Task);
XRT_GUEST_ROUTINE(sym::PatternFlankMove0, flank_patterns::PatternFlankMove0Task);
XRT_GUEST_ROUTINE(sym::PatternFlankDrop0, flank_patterns::PatternFlankDrop0Task);
XRT_GUEST_ROUTINE(sym::PatternFlankRoot1, flank_patterns::PatternFlankRoot1Task);
XRT_GUEST_ROUTINE(sym::PatternFlankVolley1, flank_patterns::PatternFlankVolley1Task);
XRT_GUEST_ROUTINE(sym::PatternFlankMove1, flank_patterns::PatternFlankMove1Task);
XRT_GUEST_ROUTINE(sym::PatternFlankDrop1, flank_patterns::PatternFlankDrop1Task);
XRT_GUEST_ROUTINE(sym::PatternFlankRoot2, flank_patterns::PatternFlankRoot2Task);
XRT_GUEST_ROUTINE(sym::PatternFlankVolley2, flank_patterns::PatternFlankVolley2Task);
XRT_GUEST_ROUTINE(sym::PatternFlankMove2, flank_patterns::PatternFlankMove2Task);
XRT_GUEST_ROUTINE(sym::PatternFlankDrop2, flank_patterns::PatternFlankDrop2Task);

}  // namespace orvane::module
