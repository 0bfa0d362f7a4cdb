// Composite enemy B's three attack sequences, each in variants A, B and C
// (the owner's mode word 2, 1, 0): the four-attack loop of the first phase,
// the two-attack loop of the middle phase and the one-pass run of the last.
//
// Each sequence is a starter, which takes the sequence's block and hands the
// task over to its worker, and a worker that runs one state a frame: it moves
// the body through its main task, raises and ends the owner's effect
// request, starts the close and open sequences and the phase's attack tasks
// and waits for them. The three variants of a sequence are one body driven by
// its member row. No worker ends its own task: the owner clears its pools
// before the next phase.
#include <cstddef>
#include <cstdint>

#include "generated/module/composites/composite_b.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace attack_sequences {

using xrt::kit::SubWrap;

constexpr int32_t kStopX = 0x780000;  // 120.0: every stop is on the centre line
constexpr int32_t kNarrow = 0x40000, kWide = 0x80000;

// A sequence's block: state, countdown, then one handle per attack slot.
template <size_t Slots>
struct SequenceBlock {
  be<int32_t> state;
  be<int32_t> countdown;
  be<uint32_t> attack[Slots];
};
using RunBlock = SequenceBlock<3>;
using PairBlock = SequenceBlock<2>;
using QuadBlock = SequenceBlock<4>;
XRT_CHECK_OFFSET(RunBlock, attack, 8);
XRT_CHECK_SIZE(RunBlock, 20);
XRT_CHECK_SIZE(PairBlock, 16);
XRT_CHECK_SIZE(QuadBlock, 24);

// One frame of a worker: the owner's views and the idioms the states use.
struct Sequence {
  GuestContext& c;
  gp<ObjectRecord> owner;
  gp<TaskManager> manager;
  gp<CompositeBWords> words;
  gp<PartLayoutAreaC> area;
  gp<CompositeBEffect> effect;

  Sequence(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager)
      : c(c),
        owner(owner),
        manager(manager),
        words(CompositeBWordsOf(owner)),
        area(LayoutAreaCOf(owner)),
        effect(CompositeBEffectOf(words)) {}

  // The body has arrived and hovers in its box.
  bool Rests() const { return manager->main.routine.get() == c.Address(sym::MainTaskHoverInBox); }
  // A move request that has not arrived yet.
  bool Moving() const { return manager->main.initial.get() == c.Address(sym::StartMainTaskMoveAndHover); }
  // The body's move to (x, y) with speed index `index` and drift extents
  // (ex, ey) at `speed`; with `unless_moving` an earlier move under way is
  // kept (speed and heading are set either way).
  void Move(int32_t index, int32_t x, int32_t y, int32_t extent, int32_t speed, bool unless_moving) const {
    area->speed = speed;
    area->heading = 0;
    if (unless_moving && Moving()) return;
    WithParameterBlock(
        c, kTaskParameterBytes,
        [&](gp<be<int32_t>> p) {
          p[0] = index;
          p[1] = x;
          p[2] = y;
          p[3] = extent;
          p[4] = extent;
        },
        [&](gp<be<int32_t>> p) {
          return c.Call<uint32_t>(sym::InitMainTaskRecord, manager.address(),
                                  c.Address(sym::StartMainTaskMoveAndHover), p.address());
        });
  }
  void Raise(int32_t code) const {
    effect->flag = 1;
    effect->code = code;
  }
  void EndEffect() const { effect->flag = 0; }
  bool Faded() const { return effect->level.get() == 0; }

  // The attack's task in the pool of 30 (its handle, 0 when the pool is
  // full, which counts as an attack that has ended). The starters read no
  // parameters; they get a zeroed block.
  uint32_t StartAttack(CodeSymbol starter) const {
    return WithParameterBlock(
        c, kTaskParameterBytes, [](gp<be<int32_t>>) {},
        [&](gp<be<int32_t>> p) {
          return c.Call<uint32_t>(sym::StartTask30, manager.address(), c.Address(starter), p.address());
        });
  }
  bool Ended(uint32_t attack) const {
    return c.Call<uint32_t>(sym::FindTaskIndex30, manager.address(), attack) == 0;
  }
  uint32_t StartSequenceTask(CodeSymbol starter) const {
    return c.Call<uint32_t>(sym::StartTask20, manager.address(), c.Address(starter), 0u);
  }
  bool SequenceEnded(uint32_t handle) const {
    return c.Call<uint32_t>(sym::FindTaskIndex20, manager.address(), handle) == 0;
  }
  // The attack has ended: the effect is ended (every frame of the wait that
  // follows) and the result tells whether it has faded too.
  bool EndedAndFaded(uint32_t attack) const {
    if (!Ended(attack)) return false;
    EndEffect();
    return Faded();
  }

  // The flag word of the third shape of the owner's hit entry, or 0 when
  // the entry or its chain is shorter.
  gp<be<uint32_t>> ThirdShapeFlag() const {
    const gp<HitEntry> entry(words->hit_entry.get());
    if (!entry) return gp<be<uint32_t>>(0);
    gp<HitShape> shape(entry->first_shape.get());
    for (int i = 0; i < 2 && shape; ++i) shape = gp<HitShape>(shape->next.get());
    if (!shape) return gp<be<uint32_t>>(0);
    return gp<be<uint32_t>>(shape.address() + offsetof(HitShape, enabled));
  }
  void SetThirdShapeFlag(uint32_t value) const {
    // The run assumes three shapes; with fewer there is nothing to flag.
    const gp<be<uint32_t>> flag = ThirdShapeFlag();
    if (flag) *flag = value;
  }
};

// The countdown step: one lower, due once 0 or less.
bool CountDown(be<int32_t>& countdown) {
  countdown = SubWrap(countdown.get(), 1);
  return countdown.get() <= 0;
}

// The starter of every sequence: the block with state 0 (and the first
// countdown where the sequence has one), then the worker from the next
// frame. Without task memory it writes nothing and ends its task.
template <typename Block>
uint32_t StartSequence(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, CodeSymbol worker,
                       int32_t countdown, bool sets_countdown) {
  const TaskRun run(c, owner, manager, handle, TaskPool::k5);
  const gp<Block> block = run.Take<Block>();
  if (!block) return run.End();
  block->state = 0;
  if (sets_countdown) block->countdown = countdown;
  return run.SwitchTo(worker);
}

// The worker's frame: the block its starter took (none: nothing to run).
template <typename Block, typename Step>
uint32_t RunSequence(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, Step&& step) {
  const TaskRun run(c, owner.address(), manager, handle, TaskPool::k5);
  const gp<Block> block = run.Resume<Block>();
  if (!block) return run.End();
  step(Sequence(c, owner, manager), *block);
  return 1;
}

// ---- the one-pass run ----------------------------------------------------------

struct RunMember {
  int32_t second_stop_y;
  CodeSymbol attacks[3];
};
constexpr RunMember kRunA{0x12C0000, {sym::StartRunOnceAttackA1, sym::StartRunOnceAttackA2, sym::StartRunOnceAttackA3}};
constexpr RunMember kRunB{0x1180000, {sym::StartRunOnceAttackB1, sym::StartRunOnceAttackB2, sym::StartRunOnceAttackB3}};
// The third run's attacks are ordered two ways. The run's own steps start
// the sweeping fan bursts first, the mirrored spirals second and the random
// pair volleys (the spread-and-volley attack) third. The account of the
// spread-and-volley attack calls it the first attack of this run, the sweep
// the second and the mirrored pairs the third. Which attack goes in which
// slot is the run's own step, so the run's order holds; it is also the only
// order in which the attack that never ends is the one the run doesn't wait
// for.
constexpr RunMember kRunC{0x1180000, {sym::StartRunOnceAttackC1, sym::StartRunOnceAttackC2, sym::StartRunOnceAttackC3}};

void RunOnceStep(const RunMember& m, const Sequence& s, RunBlock& b) {
  constexpr int32_t kFirstStopY = 0xDC0000, kLastStopY = 0x17C0000;
  switch (b.state.get()) {
    case 0:
      s.Move(4, kStopX, kFirstStopY, kWide, 6, true);
      b.state = 10;
      break;
    case 10:
      if (s.Rests()) b.state = 20;
      break;
    case 20:
      s.Move(4, kStopX, m.second_stop_y, kWide, 4, true);
      b.state = 30;
      break;
    case 30:
      if (!s.Rests()) break;
      s.Raise(2);
      b.countdown = 0;
      b.state = 40;
      break;
    case 40:
      if (!CountDown(b.countdown)) break;
      b.attack[0] = s.StartAttack(m.attacks[0]);
      b.countdown = 16;
      b.state = 50;
      break;
    case 50:
      if (CountDown(b.countdown)) b.state = 60;
      break;
    case 60:
      if (!s.EndedAndFaded(b.attack[0])) break;
      b.countdown = 32;
      b.state = 70;
      break;
    case 70:
      if (!CountDown(b.countdown)) break;
      s.StartSequenceTask(sym::StartCloseSequenceB);
      s.Move(6, kStopX, kLastStopY, kNarrow, 6, true);
      s.Raise(1);
      s.SetThirdShapeFlag(1);
      b.countdown = 16;
      b.state = 80;
      break;
    case 80:
      b.state = 90;
      break;
    case 90:
      if (!CountDown(b.countdown)) break;
      b.attack[1] = s.StartAttack(m.attacks[1]);
      b.state = 100;
      break;
    case 100:
      if (!s.EndedAndFaded(b.attack[1])) break;
      s.SetThirdShapeFlag(0);
      b.countdown = 16;
      b.state = 110;
      break;
    case 110:
      if (!CountDown(b.countdown)) break;
      b.attack[2] = s.StartAttack(m.attacks[2]);
      b.countdown = 16;
      b.state = 120;
      break;
    case 120:
      b.state = 125;
      break;
    case 125:
      if (CountDown(b.countdown)) b.state = 130;
      break;
    case 130:
      b.state = 140;
      break;
    default:  // 140: the run rests here for good
      break;
  }
}

// ---- the two-attack loop ------------------------------------------------------------

struct PairMember {
  int32_t first_countdown;
  int32_t first_stop_y;
  bool first_move_unless_moving;
  CodeSymbol attacks[2];
};
// Loop A plays A1 (the fan barrage) first and A2 (the turret volley) second,
// as the loop's own states have it. The wing turret's summary of its
// sequences names the turret volley first and the fan barrage "later"; the
// loop's states, which start each attack, hold.
constexpr PairMember kPairA{32, 0xFA0000, false, {sym::StartLoopPairAttackA1, sym::StartLoopPairAttackA2}};
constexpr PairMember kPairB{32, 0xDC0000, true, {sym::StartLoopPairAttackB1, sym::StartLoopPairAttackB2}};
constexpr PairMember kPairC{64, 0xDC0000, true, {sym::StartLoopPairAttackC1, sym::StartLoopPairAttackC2}};

void LoopPairStep(const PairMember& m, const Sequence& s, PairBlock& b) {
  constexpr int32_t kSecondStopY = 0xF00000, kPause = 256;
  switch (b.state.get()) {
    case 0:
      if (!CountDown(b.countdown)) break;
      s.Move(4, kStopX, m.first_stop_y, kWide, 6, m.first_move_unless_moving);
      b.state = 10;
      break;
    case 10:
      if (!s.Rests()) break;
      s.Raise(8);
      b.countdown = 0;
      b.state = 20;
      break;
    case 20:
      if (!CountDown(b.countdown)) break;
      b.attack[0] = s.StartAttack(m.attacks[0]);
      b.countdown = 16;
      b.state = 30;
      break;
    case 30:
      if (CountDown(b.countdown)) b.state = 40;
      break;
    case 40:
      if (!s.EndedAndFaded(b.attack[0])) break;
      b.countdown = 32;
      b.state = 50;
      break;
    case 50:
      if (!CountDown(b.countdown)) break;
      s.StartSequenceTask(sym::StartCloseSequenceB);
      s.Raise(9);
      s.Move(1, kStopX, kSecondStopY, kNarrow, 2, true);
      b.countdown = 16;
      b.state = 60;
      break;
    case 60:
      if (s.Rests()) b.state = 70;
      break;
    case 70:
      if (!CountDown(b.countdown)) break;
      b.attack[1] = s.StartAttack(m.attacks[1]);
      b.state = 80;
      break;
    case 80:
      if (!s.EndedAndFaded(b.attack[1])) break;
      b.countdown = kPause;
      b.state = 0;
      break;
    default:
      break;
  }
}

// ---- the four-attack loop -----------------------------------------------------------

struct QuadMember {
  int32_t first_stop_y;
  bool first_move_unless_moving;
  // Variant C raises effect 4 on arrival instead of with the attack, plays
  // attack 2 at the first stop, and after the close sequence moves only when
  // the effect has faded, going on either way.
  bool variant_c;
  CodeSymbol attacks[4];
};
constexpr QuadMember kQuadA{0xE60000,
                            false,
                            false,
                            {sym::StartLoopQuadAttackA1, sym::StartLoopQuadAttackA2, sym::StartLoopQuadAttackA3,
                             sym::StartLoopQuadAttackA4}};
constexpr QuadMember kQuadB{0xDC0000,
                            true,
                            false,
                            {sym::StartLoopQuadAttackB1, sym::StartLoopQuadAttackB2, sym::StartLoopQuadAttackB3,
                             sym::StartLoopQuadAttackB4}};
constexpr QuadMember kQuadC{0xDC0000,
                            true,
                            true,
                            {sym::StartLoopQuadAttackC1, sym::StartLoopQuadAttackC2, sym::StartLoopQuadAttackC3,
                             sym::StartLoopQuadAttackC4}};

void LoopQuadStep(const QuadMember& m, const Sequence& s, QuadBlock& b) {
  constexpr int32_t kSecondStopY = 0x1040000, kThirdStopY = 0x1220000, kFourthStopY = 0x10E0000;
  switch (b.state.get()) {
    case 0:
      s.Move(4, kStopX, m.first_stop_y, kNarrow, 6, m.first_move_unless_moving);
      b.state = 5;
      break;
    case 5:
      if (!s.Rests()) break;
      if (m.variant_c) s.Raise(4);
      b.countdown = 0;
      b.state = 8;
      break;
    case 8:
      if (!CountDown(b.countdown)) break;
      if (!m.variant_c) s.Raise(4);
      b.attack[0] = s.StartAttack(m.attacks[0]);
      b.countdown = 16;
      b.state = 10;
      break;
    case 10:
      if (CountDown(b.countdown)) b.state = 20;
      break;
    case 20:
      if (!s.EndedAndFaded(b.attack[0])) break;
      if (!m.variant_c) s.Move(4, kStopX, kSecondStopY, kNarrow, 6, true);
      b.countdown = 32;
      b.state = 25;
      break;
    case 25:
      if (!CountDown(b.countdown)) break;
      s.StartSequenceTask(sym::StartCloseSequenceB);
      s.Raise(5);
      b.countdown = 48;
      b.state = 30;
      break;
    case 30:
      if (!CountDown(b.countdown)) break;
      b.attack[1] = s.StartAttack(m.attacks[1]);
      b.countdown = 16;
      b.state = 40;
      break;
    case 40:
      if (CountDown(b.countdown)) b.state = 50;
      break;
    case 50:
      if (!s.EndedAndFaded(b.attack[1])) break;
      s.Move(1, kStopX, kThirdStopY, kNarrow, 2, true);
      b.countdown = 32;
      b.state = 55;
      break;
    case 55:
      if (!CountDown(b.countdown)) break;
      s.StartSequenceTask(sym::StartCloseSequenceB);
      b.countdown = 16;
      b.state = 60;
      break;
    case 60:
      if (!CountDown(b.countdown)) break;
      s.words->open_sequence = s.StartSequenceTask(sym::StartOpenSequenceC);
      b.state = 65;
      break;
    case 65:
      if (!s.SequenceEnded(s.words->open_sequence.get())) break;
      s.Raise(6);
      b.attack[2] = s.StartAttack(m.attacks[2]);
      b.countdown = 16;
      b.state = 70;
      break;
    case 70:
      if (CountDown(b.countdown)) b.state = 80;
      break;
    case 80:
      if (!s.Ended(b.attack[2])) break;
      s.EndEffect();
      s.words->close_sequence = s.StartSequenceTask(sym::StartCloseSequenceC);
      b.state = 85;
      break;
    case 85:
      if (!s.SequenceEnded(s.words->close_sequence.get())) break;
      if (m.variant_c) {
        if (s.Faded()) s.Move(1, kStopX, kFourthStopY, kNarrow, 2, true);
      } else {
        if (!s.Faded()) break;
        s.Move(1, kStopX, kFourthStopY, kNarrow, 2, true);
      }
      b.countdown = 64;
      b.state = 90;
      break;
    case 90:
      if (!s.Rests()) break;
      s.Raise(7);
      b.state = 95;
      break;
    case 95:
      if (!CountDown(b.countdown)) break;
      b.attack[3] = s.StartAttack(m.attacks[3]);
      b.countdown = 16;
      b.state = 100;
      break;
    case 100:
      if (CountDown(b.countdown)) b.state = 110;
      break;
    case 110:
      if (s.EndedAndFaded(b.attack[3])) b.state = 0;
      break;
    default:
      break;
  }
}

// ---- the routines --------------------------------------------------------------------

#define ORVANE_SEQUENCE_STARTER(Name, Block, Worker, countdown, sets)                                   \
  uint32_t Name(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) { \
    return StartSequence<Block>(c, owner.address(), manager, handle, Worker, countdown, sets);          \
  }
#define ORVANE_SEQUENCE_WORKER(Name, Block, Step, member)                                               \
  uint32_t Name(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) { \
    return RunSequence<Block>(c, owner, manager, handle,                                                \
                              [](const Sequence& s, Block& b) { Step(member, s, b); });                 \
  }

ORVANE_SEQUENCE_STARTER(StartAttackRunOnceA, RunBlock, sym::AttackRunOnceA, 0, false)
ORVANE_SEQUENCE_STARTER(StartAttackRunOnceB, RunBlock, sym::AttackRunOnceB, 0, false)
ORVANE_SEQUENCE_STARTER(StartAttackRunOnceC, RunBlock, sym::AttackRunOnceC, 0, false)
ORVANE_SEQUENCE_STARTER(StartAttackLoopPairA, PairBlock, sym::AttackLoopPairA, kPairA.first_countdown, true)
ORVANE_SEQUENCE_STARTER(StartAttackLoopPairB, PairBlock, sym::AttackLoopPairB, kPairB.first_countdown, true)
ORVANE_SEQUENCE_STARTER(StartAttackLoopPairC, PairBlock, sym::AttackLoopPairC, kPairC.first_countdown, true)
ORVANE_SEQUENCE_STARTER(StartAttackLoopQuadA, QuadBlock, sym::AttackLoopQuadA, 0, false)
ORVANE_SEQUENCE_STARTER(StartAttackLoopQuadB, QuadBlock, sym::AttackLoopQuadB, 0, false)
ORVANE_SEQUENCE_STARTER(StartAttackLoopQuadC, QuadBlock, sym::AttackLoopQuadC, 0, false)

ORVANE_SEQUENCE_WORKER(AttackRunOnceA, RunBlock, RunOnceStep, kRunA)
ORVANE_SEQUENCE_WORKER(AttackRunOnceB, RunBlock, RunOnceStep, kRunB)
ORVANE_SEQUENCE_WORKER(AttackRunOnceC, RunBlock, RunOnceStep, kRunC)
ORVANE_SEQUENCE_WORKER(AttackLoopPairA, PairBlock, LoopPairStep, kPairA)
ORVANE_SEQUENCE_WORKER(AttackLoopPairB, PairBlock, LoopPairStep, kPairB)
ORVANE_SEQUENCE_WORKER(AttackLoopPairC, PairBlock, LoopPairStep, kPairC)
ORVANE_SEQUENCE_WORKER(AttackLoopQuadA, QuadBlock, LoopQuadStep, kQuadA)
ORVANE_SEQUENCE_WORKER(AttackLoopQuadB, QuadBlock, LoopQuadStep, kQuadB)
ORVANE_SEQUENCE_WORKER(AttackLoopQuadC, QuadBlock, LoopQuadStep, kQuadC)

#undef ORVANE_SEQUENCE_STARTER
#undef ORVANE_SEQUENCE_WORKER

}  // namespace attack_sequences
}  // namespace

XRT_GUEST_ROUTINE(sym::StartAttackRunOnceA, attack_sequences::StartAttackRunOnceA);
XRT_GUEST_ROUTINE(sym::StartAttackRunOnceB, attack_sequences::StartAttackRunOnceB);
XRT_GUEST_ROUTINE(sym::StartAttackRunOnceC, attack_sequences::StartAttackRunOnceC);
XRT_GUEST_ROUTINE(sym::AttackRunOnceA, attack_sequences::AttackRunOnceA);
XRT_GUEST_ROUTINE(sym::AttackRunOnceB, attack_sequences::AttackRunOnceB);
XRT_GUEST_ROUTINE(sym::AttackRunOnceC, attack_sequences::AttackRunOnceC);
XRT_GUEST_ROUTINE(sym::StartAttackLoopPairA, attack_sequences::StartAttackLoopPairA);
XRT_GUEST_ROUTINE(sym::StartAttackLoopPairB, attack_sequences::StartAttackLoopPairB);
XRT_GUEST_ROUTINE(sym::StartAttackLoopPairC, attack_sequences::StartAttackLoopPairC);
XRT_GUEST_ROUTINE(sym::AttackLoopPairA, attack_sequences::AttackLoopPairA);
XRT_GUEST_ROUTINE(sym::AttackLoopPairB, attack_sequences::AttackLoopPairB);
XRT_GUEST_ROUTINE(sym::AttackLoopPairC, attack_sequences::AttackLoopPairC);
XRT_GUEST_ROUTINE(sym::StartAttackLoopQuadA, attack_sequences::StartAttackLoopQuadA);
XRT_GUEST_ROUTINE(sym::StartAttackLoopQuadB, attack_sequences::StartAttackLoopQuadB);
XRT_GUEST_ROUTINE(sym::StartAttackLoopQuadC, attack_sequences::StartAttackLoopQuadC);
XRT_GUEST_ROUTINE(sym::AttackLoopQuadA, attack_sequences::AttackLoopQuadA);
XRT_GUEST_ROUTINE(sym::AttackLoopQuadB, attack_sequences::AttackLoopQuadB);
XRT_GUEST_ROUTINE(sym::AttackLoopQuadC, attack_sequences::AttackLoopQuadC);

}  // namespace orvane::module
