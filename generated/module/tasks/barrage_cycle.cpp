// The barrage cycle of the composite unit: an endless chain of 5-pool tasks
// in three variants. The root sends the unit to the centre point and turns
// into the barrage, which runs a stream fire, two bursts with a volley
// between them and a closing volley while the unit moves out to one side;
// the shift then moves it to the far side while a shift fire runs, and a
// finale fires near the centre and starts the variant's root again.
//
// Every routine builds the parameter blocks of one call in one 80-byte
// stack buffer, zeroed once per call: a later block keeps the words of an
// earlier one that it doesn't set, and no started routine reads them.
//
// A routine that finds the task memory full writes nothing and ends its
// task; a worker is only installed with its block.
#include <cstdint>
#include <initializer_list>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tasks/phase_task.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace barrage_cycle {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

// The fields of the unit's work area that the cycle reads and writes.
struct CycleUnitWork {
  uint8_t unit_0[20];
  be<int32_t> shift_word;  // 5.0 while the shift fire runs
  be<int32_t> shift_flag;  // the shift waits while it is non-zero
  uint8_t unit_28[8];
  be<uint32_t> manager;  // the unit's own task manager
  uint8_t unit_40[44];
  be<int32_t> level;
  be<int32_t> level_target;
  uint8_t unit_92[768];
  be<int32_t> pulse;
  be<int32_t> finales_2b_in_a_row;
  be<int32_t> finales_2a_in_a_row;
  uint8_t unit_872[8228];
  be<uint32_t> side;  // 0 or 1
  be<uint32_t> barrage_done;
};
XRT_CHECK_OFFSET(CycleUnitWork, shift_word, 20);
XRT_CHECK_OFFSET(CycleUnitWork, shift_flag, 24);
XRT_CHECK_OFFSET(CycleUnitWork, manager, 36);
XRT_CHECK_OFFSET(CycleUnitWork, level, 84);
XRT_CHECK_OFFSET(CycleUnitWork, level_target, 88);
XRT_CHECK_OFFSET(CycleUnitWork, pulse, 860);
XRT_CHECK_OFFSET(CycleUnitWork, finales_2b_in_a_row, 864);
XRT_CHECK_OFFSET(CycleUnitWork, finales_2a_in_a_row, 868);
XRT_CHECK_OFFSET(CycleUnitWork, side, 9100);
XRT_CHECK_OFFSET(CycleUnitWork, barrage_done, 9104);

// The root's and barrage's task memory: a common head, then the volley
// countdown (after the cover fire's handle in variant 2).
struct BarrageHead {
  be<int32_t> state;  // 0, 10, 20, 30, 40, 50
  be<int32_t> delay;
  be<int32_t> bursts_left;
  be<uint32_t> burst_task;
  be<int32_t> burst_countdown;
  be<int32_t> burst_reload;
  be<uint32_t> burst_words[2];  // for the next burst
  be<uint32_t> stream_task;
  be<uint32_t> closing_task;
};
XRT_CHECK_OFFSET(BarrageHead, burst_task, 12);
XRT_CHECK_OFFSET(BarrageHead, burst_words, 24);
XRT_CHECK_OFFSET(BarrageHead, closing_task, 36);
XRT_CHECK_SIZE(BarrageHead, 40);

struct CoveredBarrageMemory {
  BarrageHead head;
  be<uint32_t> cover_task;
  be<int32_t> volley_countdown;
  be<int32_t> volley_reload;
};
XRT_CHECK_OFFSET(CoveredBarrageMemory, volley_countdown, 44);
XRT_CHECK_SIZE(CoveredBarrageMemory, 52);

struct BarrageMemory {
  BarrageHead head;
  be<int32_t> volley_countdown;
  be<int32_t> volley_reload;
};
XRT_CHECK_OFFSET(BarrageMemory, volley_countdown, 40);
XRT_CHECK_SIZE(BarrageMemory, 48);

// The shift's task memory (12 bytes in variants 1 and 0, whose shifts
// never reach +12; the alternative shifts keep their first-pass flag there).
struct ShiftMemory {
  be<int32_t> state;  // 0, 10, 20
  be<int32_t> delay;
  be<int32_t> word_8;
  be<uint32_t> second_pass;
  be<int32_t> word_16;
};
XRT_CHECK_OFFSET(ShiftMemory, second_pass, 12);
XRT_CHECK_SIZE(ShiftMemory, 20);

struct FinaleMemory {
  be<int32_t> state;  // 0, 10, 20
  be<int32_t> delay;
  be<int32_t> word_8;
  uint8_t unused_12[4];
  be<int32_t> word_16, word_20, word_24, word_28;
  be<uint32_t> fire_task;
  uint8_t unused_36[4];
  be<int32_t> word_40, word_44;
};
XRT_CHECK_OFFSET(FinaleMemory, word_16, 16);
XRT_CHECK_OFFSET(FinaleMemory, fire_task, 32);
XRT_CHECK_OFFSET(FinaleMemory, word_40, 40);
XRT_CHECK_SIZE(FinaleMemory, 48);

constexpr int32_t kCentreX = 0x780000, kCentreY = 0x1680000;
constexpr int32_t kClosingY = 0x1540000;
constexpr int32_t kClosingX[2] = {0x280000, 0xC80000};  // by the side word
constexpr int32_t kShiftX[2] = {0xDC0000, 0x140000};    // the far side
constexpr int32_t kSecondShiftY = 0x1900000;
constexpr uint32_t kShiftWord = 0x50000;
constexpr uint32_t kLevelAtShift = 0, kLevelAfterShift = 8;

// What tells the three variants apart.
struct CycleVariant {
  bool covered;  // variant 2: the cover fire, its own burst words and memory
  CodeSymbol barrage, stream, burst, volley, shift_setup, shift, shift_fire;
  const CodeSymbol* shift_spawn;  // null in variant 0
  uint32_t shift_rounds;
  int32_t wait_after_shift;
  CodeSymbol finale_setup;  // variants 1 and 0; variant 2 chooses
  CodeSymbol alt_finale_setup;
};

const CodeSymbol kSpawn2 = sym::CycleShiftSpawn2, kSpawn1 = sym::CycleShiftSpawn1;

const CycleVariant kVariants[3] = {
    {false, sym::PatternCycleBarrage0, sym::CycleStreamFire0, sym::CycleBurst0, sym::CycleVolley0,
     sym::PatternCycleShiftSetup0, sym::PatternCycleShift0, sym::CycleShiftFire0, nullptr, 2, 64,
     sym::PatternCycleFinaleSetup0, sym::PatternCycleFinaleSetup0B},
    {false, sym::PatternCycleBarrage1, sym::CycleStreamFire1, sym::CycleBurst1, sym::CycleVolley1,
     sym::PatternCycleShiftSetup1, sym::PatternCycleShift1, sym::CycleShiftFire1, &kSpawn1, 2, 128,
     sym::PatternCycleFinaleSetup1, sym::PatternCycleFinaleSetup1},
    {true, sym::PatternCycleBarrage2, sym::CycleStreamFire2, sym::CycleBurst2, sym::CycleVolley2,
     sym::PatternCycleShiftSetup2, sym::PatternCycleShift2, sym::CycleShiftFire2, &kSpawn2, 4, 128,
     sym::PatternCycleFinaleSetup2A, sym::PatternCycleFinaleSetup2A},
};

// One finale: its fire task, the y of its move in, its wait and its root.
struct Finale {
  CodeSymbol finale, fire;
  int32_t y;
  int32_t wait;
  CodeSymbol root;
};
enum FinaleIndex { k2A, k2B, k1, k0, k1B, k0B };
const Finale kFinales[6] = {
    {sym::PatternCycleFinale2A, sym::CycleFinaleFire2A, 0x12C0000, 96, sym::PatternCycleRoot2},
    {sym::PatternCycleFinale2B, sym::CycleFinaleFire2B, 0x1180000, 64, sym::PatternCycleRoot2},
    {sym::PatternCycleFinale1, sym::CycleFinaleFire1, 0x12C0000, 192, sym::PatternCycleRoot1},
    {sym::PatternCycleFinale0, sym::CycleFinaleFire0, 0x1180000, 128, sym::PatternCycleRoot0},
    {sym::PatternCycleFinale1B, sym::CycleFinaleFire1B, 0x1180000, 128, sym::PatternCycleRoot1},
    {sym::PatternCycleFinale0B, sym::CycleFinaleFire0B, 0x12C0000, 192, sym::PatternCycleRoot0},
};
constexpr int32_t kFinale2BLowY = 0x1400000;  // while the player-state byte is clear

// One call of a cycle routine: its arguments and the call's block buffer.
struct CycleCall {
  GuestContext& c;
  gp<ObjectRecord> owner;
  gp<TaskManager> manager;
  uint32_t handle;
  StackFrame frame;
  gp<be<uint32_t>> block;

  CycleCall(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle)
      : c(c),
        owner(owner),
        manager(manager),
        handle(handle),
        frame(c.ctx, c.base, kTaskParameterSize),
        block(frame.Alloc<be<uint32_t>>(kTaskParameterSize / 4)) {}

  gp<CycleUnitWork> work() const { return gp<CycleUnitWork>(owner->work_address.get()); }
  template <typename Memory>
  gp<Memory> Take(uint32_t size) const {
    return gp<Memory>(c.Call<uint32_t>(sym::AllocTaskMemory5, manager, handle, size));
  }
  template <typename Memory>
  gp<Memory> Fetch() const {
    return Take<Memory>(0);
  }
  // Writes `words` over the first words of the buffer; its address.
  uint32_t Words(std::initializer_list<uint32_t> words) const {
    uint32_t i = 0;
    for (uint32_t w : words) block[i++] = w;
    return block.address();
  }
  uint32_t Start(CodeSymbol starter, uint32_t on, CodeSymbol routine, uint32_t block_address) const {
    return c.Call<uint32_t>(starter, on, c.Address(routine), block_address);
  }
  uint32_t Start20(CodeSymbol routine, uint32_t block_address = 0) const {
    return Start(sym::StartTask20, manager.address(), routine, block_address);
  }
  uint32_t Start30(CodeSymbol routine, uint32_t block_address) const {
    return Start(sym::StartTask30, manager.address(), routine, block_address);
  }
  bool Alive30(uint32_t task) const { return c.Call<uint32_t>(sym::HasTask30, manager, task) != 0; }
  uint32_t Draw() const { return c.Call<uint32_t>(sym::RandomInt, 1u) & 0xFFFF; }
  void Pulse(uint32_t second_word) const {
    const uint32_t r = Draw();
    Start20(sym::StartPulseCounter, Words({r + 1, second_word}));
  }
  void Move(uint32_t speed, int32_t x, int32_t y) const {
    c.Call<uint32_t>(sym::InitMainTaskRecord, manager, c.Address(sym::StartMainTaskMoveToC),
                     Words({speed, static_cast<uint32_t>(x), static_cast<uint32_t>(y)}));
  }
  // A move that isn't ordered while the last one ordered is still a move to
  // a point.
  void KeptMove(uint32_t speed, int32_t x, int32_t y) const {
    if (manager->main.initial.get() != c.Address(sym::StartMainTaskMoveToC)) Move(speed, x, y);
  }
  void SwitchTo(CodeSymbol routine) const {
    c.Call<uint32_t>(sym::SetTaskRoutine5, manager, handle, c.Address(routine));
  }
  // Starts the next stage as a new task and ends this one, also when the
  // pool had no room for it (the cycle then ends).
  void HandOver(CodeSymbol next) const {
    Start(sym::StartTask5, manager.address(), next, 0);
    End();
  }
  void End() const { c.Call<uint32_t>(sym::KillTask5, manager, handle); }
  uint32_t EndWithoutMemory() const { return PhaseTask{c, owner, manager, handle}.EndWithoutMemory(); }
  void StartLevelStep(uint32_t target) const {
    work()->level_target = target;
    Start(sym::StartTask20, work()->manager.get(), sym::StartLevelStep, Words({0}));
  }
};

// A timer that holds its stage while non-zero: lowered (never below 0) and
// the call spent; false once it is 0.
bool TimerRunning(be<int32_t>& delay) {
  if (delay.get() == 0) return false;
  const int32_t left = SubWrap(delay.get(), 1);
  delay = left < 1 ? 0 : left;
  return true;
}
// Lowers `word` and stores it; true once it has passed below `floor`.
bool CountedPast(be<int32_t>& word, int32_t floor) {
  word = SubWrap(word.get(), 1);
  return word.get() < floor;
}

// ---- Roots and barrages ----

// `common`: the other libraries' root of variant 2, which never looks at the
// player-state byte and always takes the set byte's burst words.
uint32_t Root(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t v, bool common) {
  const CycleCall k(c, owner, manager, handle);
  const CycleVariant& variant = kVariants[v];
  const gp<BarrageHead> head =
      k.Take<BarrageHead>(variant.covered ? sizeof(CoveredBarrageMemory) : sizeof(BarrageMemory));
  if (!head) return k.EndWithoutMemory();
  const gp<CycleUnitWork> work = k.work();
  work->side = (work->side.get() - 1u) & 1;
  BarrageHead& b = *head;
  b.state = 0;
  b.delay = 0;
  b.bursts_left = 2;
  b.burst_countdown = 32;
  b.burst_reload = 64;
  if (variant.covered) {
    const bool players = common || StepPlayerStateSet(c);
    b.burst_words[0] = players ? 6 : 3;
    b.burst_words[1] = players ? 4 : 6;
    const gp<CoveredBarrageMemory> m(head.address());
    m->volley_countdown = 16;
    m->volley_reload = 0;
  } else {
    b.burst_words[0] = 2;
    b.burst_words[1] = 16;
    const gp<BarrageMemory> m(head.address());
    m->volley_countdown = 16;
    m->volley_reload = 0;
  }
  k.KeptMove(2, kCentreX, kCentreY);
  // The root draws its bit from the seed itself, as the generator would.
  const uint32_t r = (AdvanceRandomSeed(c) >> 16) & 1;
  k.block[1] = 0;
  k.block[0] = r + 1;
  k.Start20(sym::StartPulseCounter, k.block.address());
  if (variant.covered) {
    gp<CoveredBarrageMemory>(head.address())->cover_task = k.Start30(sym::CycleCoverFire2, k.block.address());
  }
  k.SwitchTo(variant.barrage);
  return 1;
}

uint32_t Barrage(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t v) {
  const CycleCall k(c, owner, manager, handle);
  const CycleVariant& variant = kVariants[v];
  const gp<BarrageHead> head = k.Fetch<BarrageHead>();
  if (!head) return k.EndWithoutMemory();
  BarrageHead& b = *head;
  be<int32_t>& volley_countdown = variant.covered ? gp<CoveredBarrageMemory>(head.address())->volley_countdown
                                                  : gp<BarrageMemory>(head.address())->volley_countdown;
  be<int32_t>& volley_reload = variant.covered ? gp<CoveredBarrageMemory>(head.address())->volley_reload
                                               : gp<BarrageMemory>(head.address())->volley_reload;
  // Only the base library's variant 2 eases off while the player-state
  // byte is clear.
  const bool players = !variant.covered || StepPlayerStateSet(c);
  switch (b.state.get()) {
    case 0:
      if (!CountedPast(b.delay, 1)) break;
      b.stream_task = k.Start30(variant.stream, k.block.address());
      b.state = 10;
      b.delay = 24;
      break;
    case 10: {
      if (b.delay.get() != 0) {
        const int32_t left = SubWrap(b.delay.get(), 1);
        if (left < 1) {
          b.delay = 0;
          k.Pulse(0);
        } else {
          b.delay = left;
        }
        break;
      }
      if (!CountedPast(b.burst_countdown, 0)) break;
      const uint32_t block = k.Words({b.burst_words[0].get(), b.burst_words[1].get()});
      b.burst_countdown = b.burst_reload.get();
      if (variant.covered) {
        b.burst_words[0] = players ? 6 : 4;
        b.burst_words[1] = 8;
      } else {
        b.burst_words[0] = 4;
        b.burst_words[1] = 12;
      }
      b.burst_task = k.Start30(variant.burst, block);
      b.delay = 0;
      b.state = 20;
      break;
    }
    case 20: {
      if (k.Alive30(b.burst_task.get())) break;
      b.state = 10;
      b.delay = 96;
      b.bursts_left = SubWrap(b.bursts_left.get(), 1);
      if (b.bursts_left.get() < 1) {
        b.delay = 0;
        b.bursts_left = 0;
        b.state = 30;
        break;
      }
      k.Start20(sym::StartAnimCountUpA);
      k.Start20(sym::StartAnimCountUpB);
      k.Start30(variant.volley, k.Words({32, 2, 0, players ? 8u : 24u}));
      break;
    }
    case 30: {
      if (!CountedPast(volley_countdown, 0)) break;
      volley_countdown = volley_reload.get();
      k.Start20(sym::StartAnimCountUpA);
      k.Start20(sym::StartAnimCountUpB);
      uint32_t words[4] = {0, 6, 4, 6};
      if (!players) {
        words[2] = 1;
        words[3] = 22;
      } else if (v == 0) {
        words[2] = static_cast<uint32_t>(Build().barrage_cycle_closing_volley_word);
      }
      b.closing_task = k.Start30(variant.volley, k.Words({words[0], words[1], words[2], words[3]}));
      k.Move(0, kClosingX[k.work()->side.get() != 0 ? 1 : 0], kClosingY);
      b.delay = 0;
      b.state = 40;
      c.Call<uint32_t>(sym::SignalTask30, manager, b.stream_task.get());
      break;
    }
    case 40:
      if (k.Alive30(b.closing_task.get())) break;
      b.state = 50;
      b.delay = 0;
      break;
    case 50:
      if (TimerRunning(b.delay)) break;
      k.Start(sym::StartTask5, manager, variant.shift_setup, 0);
      k.work()->barrage_done = 1;
      k.Pulse(0);
      if (variant.covered) {
        c.Call<uint32_t>(sym::KillTask30, manager, gp<CoveredBarrageMemory>(head.address())->cover_task.get());
      }
      k.End();
      break;
    default:
      break;
  }
  return 1;
}

// ---- Shifts ----

uint32_t ShiftSetup(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t v) {
  const CycleCall k(c, owner, manager, handle);
  const gp<ShiftMemory> m = k.Take<ShiftMemory>(kVariants[v].covered ? 20 : 12);
  if (!m) return k.EndWithoutMemory();
  m->state = 0;
  m->delay = 1;
  m->word_8 = 2;
  k.SwitchTo(kVariants[v].shift);
  return 1;
}

// The shift, and the alternative shift that runs its sequence twice (the
// second time with three rounds and a move to the centre line).
uint32_t Shift(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t v, bool twice) {
  const CycleCall k(c, owner, manager, handle);
  const CycleVariant& variant = kVariants[v];
  const gp<ShiftMemory> memory = k.Fetch<ShiftMemory>();
  if (!memory) return k.EndWithoutMemory();
  ShiftMemory& m = *memory;
  const gp<CycleUnitWork> work = k.work();
  const bool second = twice && m.second_pass.get() != 0;
  switch (m.state.get()) {
    case 0:
      if (TimerRunning(m.delay)) break;
      m.state = 10;
      m.delay = 64;
      k.StartLevelStep(kLevelAtShift);
      k.Start(sym::StartTask20, work->manager.get(), sym::StartSwayBurst, 0);
      break;
    case 10:
      if (m.delay.get() != 0) {
        const int32_t left = SubWrap(m.delay.get(), 1);
        if (left >= 1) {
          m.delay = left;
          break;
        }
        m.delay = 0;
        const uint32_t rounds = twice ? (second ? 3 : 2) : variant.shift_rounds;
        k.Start30(variant.shift_fire, k.Words({rounds}));
        if (second) {
          k.Move(4, kCentreX, kSecondShiftY);
        } else {
          k.Move(4, kShiftX[work->side.get() != 0 ? 1 : 0], kCentreY);
        }
        work->shift_flag = 1;
        work->shift_word = kShiftWord;
        break;
      }
      // The unit's own code clears the flag once the shift has gone far
      // enough; until then the shift waits.
      if (work->shift_flag.get() != 0) break;
      if (!twice) {
        m.state = 20;
        m.delay = variant.wait_after_shift;
        k.Pulse(32);
        if (variant.shift_spawn) k.Start30(*variant.shift_spawn, k.Words({0, 32}));
        break;
      }
      if (second) {
        if (variant.shift_spawn) k.Start30(*variant.shift_spawn, k.Words({1}));
        m.state = 20;
        m.delay = 128;
      } else {
        m.second_pass = 1;
        m.state = 0;
        m.delay = 0;
      }
      k.Pulse(32);
      break;
    case 20:
      if (TimerRunning(m.delay)) break;
      k.StartLevelStep(kLevelAfterShift);
      if (twice) {
        work->barrage_done = 0;
        work->side = ~work->side.get() & 1;
        k.HandOver(variant.alt_finale_setup);
        break;
      }
      if (!variant.covered) {
        k.HandOver(variant.finale_setup);
        break;
      }
      {
        // Either finale with even odds, but neither more than three times
        // in a row.
        const uint32_t r = k.Draw();
        const bool finale_a = (r == 1 && work->finales_2a_in_a_row.get() < 3) ||
                              (r == 0 && work->finales_2b_in_a_row.get() >= 3);
        k.Start(sym::StartTask5, manager, finale_a ? sym::PatternCycleFinaleSetup2A : sym::PatternCycleFinaleSetup2B,
                0);
        if (finale_a) {
          work->finales_2b_in_a_row = 0;
        } else {
          work->finales_2a_in_a_row = 0;
        }
        k.End();
      }
      break;
    default:
      break;
  }
  return 1;
}

// ---- Finales ----

uint32_t FinaleSetup(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, FinaleIndex f) {
  const CycleCall k(c, owner, manager, handle);
  const gp<FinaleMemory> memory = k.Take<FinaleMemory>(sizeof(FinaleMemory));
  if (!memory) return k.EndWithoutMemory();
  FinaleMemory& m = *memory;
  m.state = 0;
  m.delay = 0;
  m.word_8 = 2;
  m.word_16 = 64;
  m.word_20 = 64;
  m.word_24 = 2;
  m.word_28 = 16;
  m.word_40 = 80;
  m.word_44 = 32;
  const gp<CycleUnitWork> work = k.work();
  if (f == k2A) work->finales_2a_in_a_row = AddWrap(work->finales_2a_in_a_row.get(), 1);
  if (f == k2B) work->finales_2b_in_a_row = AddWrap(work->finales_2b_in_a_row.get(), 1);
  k.SwitchTo(kFinales[f].finale);
  return 1;
}

uint32_t FinaleStep(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, FinaleIndex f) {
  const CycleCall k(c, owner, manager, handle);
  const Finale& finale = kFinales[f];
  const gp<FinaleMemory> memory = k.Fetch<FinaleMemory>();
  if (!memory) return k.EndWithoutMemory();
  FinaleMemory& m = *memory;
  switch (m.state.get()) {
    case 0: {
      if (!CountedPast(m.delay, 1)) break;
      m.fire_task = k.Start30(finale.fire, k.Words({k.work()->side.get()}));
      m.state = 10;
      const int32_t y = f == k2B && !StepPlayerStateSet(c) ? kFinale2BLowY : finale.y;
      k.Move(0, kCentreX, y);
      break;
    }
    case 10:
      if (k.Alive30(m.fire_task.get())) break;
      k.Start20(sym::StartAnimClose);
      m.state = 20;
      m.delay = finale.wait;
      k.KeptMove(1, kCentreX, kCentreY);
      break;
    case 20:
      if (TimerRunning(m.delay)) break;
      k.HandOver(finale.root);
      break;
    default:
      break;
  }
  return 1;
}

template <uint32_t V>
uint32_t RootOf(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return Root(c, owner, manager, handle, V, false);
}
uint32_t CommonRoot2(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return Root(c, owner, manager, handle, 2, true);
}
template <uint32_t V>
uint32_t BarrageOf(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return Barrage(c, owner, manager, handle, V);
}
template <uint32_t V>
uint32_t ShiftSetupOf(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return ShiftSetup(c, owner, manager, handle, V);
}
template <uint32_t V>
uint32_t ShiftOf(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return Shift(c, owner, manager, handle, V, false);
}
template <uint32_t V>
uint32_t AltShiftOf(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return Shift(c, owner, manager, handle, V, true);
}
template <FinaleIndex F>
uint32_t FinaleSetupOf(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return FinaleSetup(c, owner, manager, handle, F);
}
template <FinaleIndex F>
uint32_t FinaleOf(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return FinaleStep(c, owner, manager, handle, F);
}

}  // namespace barrage_cycle
}  // namespace

using namespace barrage_cycle;

// The other libraries' variant-2 root is a routine of their own.
ORVANE_ROUTINE_VERSIONS(sym::PatternCycleRoot2, &BuildDescriptor::step_worker_copies, &RootOf<2>, &CommonRoot2);
XRT_GUEST_ROUTINE(sym::PatternCycleRoot1, RootOf<1>);
XRT_GUEST_ROUTINE(sym::PatternCycleRoot0, RootOf<0>);
XRT_GUEST_ROUTINE(sym::PatternCycleBarrage2, BarrageOf<2>);
XRT_GUEST_ROUTINE(sym::PatternCycleBarrage1, BarrageOf<1>);
XRT_GUEST_ROUTINE(sym::PatternCycleBarrage0, BarrageOf<0>);
XRT_GUEST_ROUTINE(sym::PatternCycleShiftSetup2, ShiftSetupOf<2>);
XRT_GUEST_ROUTINE(sym::PatternCycleShiftSetup1, ShiftSetupOf<1>);
XRT_GUEST_ROUTINE(sym::PatternCycleShiftSetup0, ShiftSetupOf<0>);
XRT_GUEST_ROUTINE(sym::PatternCycleShift2, ShiftOf<2>);
XRT_GUEST_ROUTINE(sym::PatternCycleShift1, ShiftOf<1>);
XRT_GUEST_ROUTINE(sym::PatternCycleShift0, ShiftOf<0>);
XRT_GUEST_ROUTINE(sym::PatternCycleShiftAlt2, AltShiftOf<2>);
XRT_GUEST_ROUTINE(sym::PatternCycleShiftAlt1, AltShiftOf<1>);
XRT_GUEST_ROUTINE(sym::PatternCycleShiftAlt0, AltShiftOf<0>);
XRT_GUEST_ROUTINE(sym::PatternCycleFinaleSetup2A, FinaleSetupOf<k2A>);
XRT_GUEST_ROUTINE(sym::PatternCycleFinaleSetup2B, FinaleSetupOf<k2B>);
XRT_GUEST_ROUTINE(sym::PatternCycleFinaleSetup1, FinaleSetupOf<k1>);
XRT_GUEST_ROUTINE(sym::PatternCycleFinaleSetup0, FinaleSetupOf<k0>);
XRT_GUEST_ROUTINE(sym::PatternCycleFinaleSetup0B, FinaleSetupOf<k0B>);
XRT_GUEST_ROUTINE(sym::PatternCycleFinale2A, FinaleOf<k2A>);
XRT_GUEST_ROUTINE(sym::PatternCycleFinale2B, FinaleOf<k2B>);
XRT_GUEST_ROUTINE(sym::PatternCycleFinale1, FinaleOf<k1>);
XRT_GUEST_ROUTINE(sym::PatternCycleFinale0, FinaleOf<k0>);
XRT_GUEST_ROUTINE(sym::PatternCycleFinale1B, FinaleOf<k1B>);
XRT_GUEST_ROUTINE(sym::PatternCycleFinale0B, FinaleOf<k0B>);

}  // namespace orvane::module
