// The timed core's three sway attack sequences (A, B and C). Each is one
// chain of 5-pool tasks in three phases, a starter and a worker each:
//
//  - the sway phase swings the core between random points on the right and
//    on the left while a cover attack, series of volleys and bursts fire;
//  - the crossing phase moves it to one side and across to the other while
//    a crossing shot fires;
//  - the final phase parks it at (120, 264) and fires volleys for good.
//
// The three sequences share their steps; a member table gives each one's
// attack tasks and values. A starter that finds the task memory full writes
// nothing and ends its task; its worker is installed only once the block
// is there.
#include <cstdint>
#include <initializer_list>

#include "generated/module/enemies/timed_twin_core.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/stage/phase_cycles.h"
#include "generated/module/tasks/phase_task.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace sway_attacks {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// -- What the three phases share ----------------------------------------------

// The routine every finished move leaves in the core's main task.
constexpr CodeSymbol kHoverRoutine = sym::G2BHover;
constexpr CodeSymbol kMoveStarter = sym::G2BMoveStarter;

struct Frame : PhaseTask {
  // Restarts the main task with a move; the core sets off next tick.
  void Move(uint32_t profile, int32_t x, int32_t y) const { MoveOwner(kMoveStarter, profile, x, y); }
  bool Hovering() const { return MoverIdle(kHoverRoutine); }
  // A part task of the 20-pool; the part starters read no parameters.
  void Part(CodeSymbol starter) const { StartWithWords(sym::StartTask20, starter, {}); }
  void Parts(std::initializer_list<CodeSymbol> starters) const {
    for (CodeSymbol s : starters) Part(s);
  }
  // An attack task of the 30-pool with its first parameter words; its
  // handle (0 when the pool is full, which then tests as not running).
  uint32_t Attack(CodeSymbol starter, std::initializer_list<uint32_t> words) const {
    return StartWithWords(sym::StartTask30, starter, words);
  }
  // Asks a running attack task to end itself; a gone one is left alone.
  void AskToStop(uint32_t task) const { c.Call<uint32_t>(sym::MarkTask30, manager, task); }
  // Starts the next phase and ends this one. When the pool has no record
  // for it the sequence simply ends here.
  uint32_t HandOver(CodeSymbol next_starter) const {
    Start(sym::StartTask5, next_starter);
    c.Call<uint32_t>(sym::KillTask5, manager, handle);
    return 1;
  }
};

Frame FrameOf(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  return Frame{{c, owner, manager, handle}};
}

uint32_t AsWord(int32_t value) { return static_cast<uint32_t>(value); }

// Whole eighths of the playfield as a 16.16 coordinate.
int32_t Eighths(int32_t n) { return static_cast<int32_t>(static_cast<uint32_t>(n) << 19); }

// The random side bit: bit 16 of the seed advanced once.
int32_t RandomSide(const GuestContext& c) { return (AdvanceSeed(c) >> 16) & 1; }

// -- Sway phase ---------------------------------------------------------------

struct SwayBlock {
  be<int32_t> state;
  be<int32_t> timer;
  be<uint32_t> cover_task;
  be<uint32_t> volley_task;  // the latest volley
  be<int32_t> volley_gap;
  be<int32_t> volley_reload;
  be<int32_t> series_left;
  be<int32_t> volley_parameter;
  be<int32_t> burst_gap;
  be<int32_t> burst_reload;
  be<int32_t> burst_parameter;
  be<int32_t> bursts_left;        // in the current series
  be<int32_t> bursts_per_series;  // after the first
  be<int32_t> move_state;
  be<int32_t> hover_timer;
  be<int32_t> part_pair_started;
  uint8_t unused_64[28];
};
XRT_CHECK_OFFSET(SwayBlock, cover_task, 8);
XRT_CHECK_OFFSET(SwayBlock, series_left, 24);
XRT_CHECK_OFFSET(SwayBlock, burst_parameter, 40);
XRT_CHECK_OFFSET(SwayBlock, move_state, 52);
XRT_CHECK_OFFSET(SwayBlock, part_pair_started, 60);
XRT_CHECK_SIZE(SwayBlock, 92);

enum SwayState : int32_t { kOpening = 0, kCoverDue = 1, kVolleys = 2, kBursts = 3, kLeaving = 4 };
enum SwayMove : int32_t { kMovesBegin = 0, kRightNext = 1, kLeftNext = 2 };

constexpr int32_t kSwayHover = 16;
constexpr int32_t kPartPairTimer = 48;
constexpr int32_t kVolleyGrowth = 3;  // sequences B and C

// How a sequence's bursts grow their parameter.
enum class BurstSteps : uint8_t { kFour, kPlayerByte, kSequenceC };

struct SwayMember {
  CodeSymbol worker;
  CodeSymbol cover, volley, burst;
  CodeSymbol next_starter;
  int32_t volley_parameter, burst_gap, bursts_first, bursts_per_series;
  // Sequence A: the cover opens with {0, 0}, is asked to stop at each
  // volley and comes back with {32, n} after each series; the volley
  // parameter stays. B and C: the cover opens with {5} only and the volley
  // parameter grows by 3.
  bool covers_each_series;
  BurstSteps steps;
};

const SwayMember kSwayA{sym::SwayPhaseA,         sym::StartSwayCoverTaskA, sym::StartSwayVolleyTaskA,
                        sym::StartSwayBurstTaskA, sym::StartCrossPhaseA,   8, 16, 1, 2, true, BurstSteps::kFour};
const SwayMember kSwayB{sym::SwayPhaseB,         sym::StartSwayCoverTaskB, sym::StartSwayVolleyTaskB,
                        sym::StartSwayBurstTaskB, sym::StartCrossPhaseB,   4, 8, 4, 8, false, BurstSteps::kPlayerByte};
const SwayMember kSwayC{sym::SwayPhaseC,         sym::StartSwayCoverTaskC, sym::StartSwayVolleyTaskC,
                        sym::StartSwayBurstTaskC, sym::StartCrossPhaseC,   4, 16, 1, 4, false, BurstSteps::kSequenceC};

// The burst parameter's growth after a burst and at a series' end.
struct Growth {
  int32_t burst, series_end;
};
Growth GrowthOf(const GuestContext& c, BurstSteps steps) {
  switch (steps) {
    case BurstSteps::kFour:
      return {4, 4};
    case BurstSteps::kPlayerByte: {
      // Read at each step, so a change within a series shows at once.
      if (!Build().sway_b_reads_player_byte) return {4, 4};
      const int32_t step = GameBlock::Current(c)->fire_anywhere != 0 ? 4 : 1;
      return {step, step};
    }
    case BurstSteps::kSequenceC:
      return {Build().sway_c_burst_step, 4};
  }
  return {4, 4};
}

uint32_t StartSwayPhase(const Frame& t, const SwayMember& member) {
  const gp<SwayBlock> m = t.TakeMemory<SwayBlock>();
  if (!m) return t.EndWithoutMemory();
  m->state = kOpening;
  m->timer = 16;
  m->cover_task = 0;
  m->volley_task = 0;
  m->volley_gap = 0;
  m->volley_reload = 112;
  m->series_left = 2;
  m->volley_parameter = member.volley_parameter;
  m->burst_gap = member.burst_gap;
  m->burst_reload = member.burst_gap;
  m->burst_parameter = 0;
  m->bursts_left = member.bursts_first;
  m->bursts_per_series = member.bursts_per_series;
  m->move_state = kMovesBegin;
  t.Move(3, Eighths(15), Eighths(36));
  t.SwitchTo(member.worker);
  return 1;
}

// The swing between a random point on the right (x 152 to 216) and one on
// the left (x 24 to 88), y 272 to 336, with 16 hovering frames between.
void SwayMoves(const Frame& t, const gp<SwayBlock>& m) {
  switch (m->move_state.get()) {
    case kMovesBegin:
      m->move_state = kRightNext;
      m->hover_timer = 0;
      return;
    case kRightNext:
    case kLeftNext: {
      if (!t.Hovering() || CountingDown(m->hover_timer)) return;
      const bool right = m->move_state.get() == kRightNext;
      const int32_t x = Eighths((right ? 19 : 3) + static_cast<int32_t>(t.c.Call<uint32_t>(sym::RandomInt, 8u)));
      const int32_t y = Eighths(34 + static_cast<int32_t>(t.c.Call<uint32_t>(sym::RandomInt, 8u)));
      t.Move(3, x, y);
      m->hover_timer = kSwayHover;
      m->move_state = right ? kLeftNext : kRightNext;
      return;
    }
    default:
      return;
  }
}

void SwayVolleys(const Frame& t, const gp<SwayBlock>& m, const SwayMember& member) {
  if (m->part_pair_started.get() == 0 && m->timer.get() <= kPartPairTimer) {
    t.Parts({sym::ElementStepStarterJ, sym::ElementStepStarterI});
    m->part_pair_started = 1;
  }
  if (CountingDown(m->timer) || t.Runs30(m->volley_task)) return;
  if (m->series_left.get() == 0) {
    m->timer = 0;
    m->state = kLeaving;
    t.AskToStop(m->cover_task);
    return;
  }
  if (!RunsOut(m->volley_gap, m->volley_reload)) return;
  m->volley_task = t.Attack(member.volley, {AsWord(m->volley_parameter)});
  m->state = kBursts;
  m->series_left = SubWrap(m->series_left.get(), 1);
  if (member.covers_each_series) {
    t.AskToStop(m->cover_task);
  } else {
    m->volley_parameter = AddWrap(m->volley_parameter.get(), kVolleyGrowth);
  }
}

void SwayBursts(const Frame& t, const gp<SwayBlock>& m, const SwayMember& member) {
  if (t.Runs30(m->volley_task) || !RunsOut(m->burst_gap, m->burst_reload)) return;
  t.Attack(member.burst, {AsWord(m->burst_parameter)});
  m->burst_parameter = AddWrap(m->burst_parameter.get(), GrowthOf(t.c, member.steps).burst);
  m->bursts_left = SubWrap(m->bursts_left.get(), 1);
  if (m->bursts_left.get() > 0) return;
  m->bursts_left = m->bursts_per_series;
  m->burst_parameter = AddWrap(m->burst_parameter.get(), GrowthOf(t.c, member.steps).series_end);
  m->state = kVolleys;
  if (member.covers_each_series && m->series_left.get() != 0) {
    m->cover_task = t.Attack(member.cover, {32, AsWord(Build().sway_cover_restart_spread)});
  }
}

uint32_t SwayPhase(const Frame& t, const SwayMember& member) {
  const gp<SwayBlock> m = t.Memory5<SwayBlock>();
  if (!m) return t.EndWithoutMemory();
  SwayMoves(t, m);
  switch (m->state.get()) {
    case kOpening:
      if (CountingDown(m->timer)) break;
      t.Part(sym::ElementStepStarterB);
      m->part_pair_started = 0;
      m->timer = 16;
      m->state = kCoverDue;
      break;
    case kCoverDue:
      if (CountingDown(m->timer)) break;
      m->state = kVolleys;
      m->cover_task = member.covers_each_series ? t.Attack(member.cover, {0, 0}) : t.Attack(member.cover, {5});
      m->timer = 96;
      break;
    case kVolleys:
      SwayVolleys(t, m, member);
      break;
    case kBursts:
      SwayBursts(t, m, member);
      break;
    case kLeaving:
      if (t.Runs30(m->cover_task) || CountingDown(m->timer)) break;
      t.Parts({sym::ElementStepStarterA, sym::ElementStepStarterH, sym::ElementStepStarterG});
      return t.HandOver(member.next_starter);
    default:
      break;
  }
  return 1;
}

// -- Crossing phase -----------------------------------------------------------

struct CrossBlock {
  be<int32_t> state;
  be<int32_t> timer;
  be<int32_t> word_8;
  be<uint32_t> shot_task;
  be<int32_t> word_16;
  be<int32_t> word_20;
  be<int32_t> word_24;
  be<int32_t> side;  // 1: from the left across to the right
  be<int32_t> part_pair_started;
  uint8_t unused_36[4];
};
XRT_CHECK_OFFSET(CrossBlock, shot_task, 12);
XRT_CHECK_OFFSET(CrossBlock, side, 28);
XRT_CHECK_OFFSET(CrossBlock, part_pair_started, 32);
XRT_CHECK_SIZE(CrossBlock, 40);

enum CrossState : int32_t { kToSide = 0, kOnSide = 1, kCrossing = 2 };

struct CrossMember {
  CodeSymbol worker, shot, next_starter;
  int32_t side_y, far_y;  // 16.16
};

const CrossMember kCrossA{sym::CrossPhaseA, sym::StartCrossShotTaskA, sym::StartFinalPhaseA, 0x00F00000, 0x01400000};
const CrossMember kCrossB{sym::CrossPhaseB, sym::StartCrossShotTaskB, sym::StartFinalPhaseB, 0x00C80000, 0x01180000};
const CrossMember kCrossC{sym::CrossPhaseC, sym::StartCrossShotTaskC, sym::StartFinalPhaseC, 0x00C80000, 0x01180000};

uint32_t StartCrossPhase(const Frame& t, const CrossMember& member) {
  const gp<CrossBlock> m = t.TakeMemory<CrossBlock>();
  if (!m) return t.EndWithoutMemory();
  m->state = kToSide;
  m->timer = 0;
  m->word_8 = 0;
  m->shot_task = 0;
  m->part_pair_started = 0;
  m->word_16 = 0;
  m->word_24 = 2;
  m->word_20 = 96;
  m->side = RandomSide(t.c);
  t.SwitchTo(member.worker);
  return 1;
}

uint32_t CrossPhase(const Frame& t, const CrossMember& member) {
  const gp<CrossBlock> m = t.Memory5<CrossBlock>();
  if (!m) return t.EndWithoutMemory();
  const bool from_left = m->side.get() == 1;
  switch (m->state.get()) {
    case kToSide:
      if (CountingDown(m->timer)) break;
      // Replaces a sway move still under way.
      t.Move(5, from_left ? 0x00300000 : 0x00C00000, member.side_y);
      m->timer = 4;
      m->state = kOnSide;
      break;
    case kOnSide: {
      if (!t.Hovering()) break;
      if (m->part_pair_started.get() == 0) {
        m->part_pair_started = 1;
        t.Parts({sym::ElementStepStarterJ, sym::ElementStepStarterI});
      }
      // The 4 frames count only while the core hovers.
      if (CountingDown(m->timer)) break;
      const int32_t x = from_left ? 0x00A80000 : 0x00480000;
      t.Move(5, x, member.far_y);
      m->shot_task = t.Attack(member.shot, {AsWord(m->side), AsWord(x), AsWord(member.far_y)});
      m->state = kCrossing;
      break;
    }
    case kCrossing:
      if (!t.Hovering()) break;
      t.AskToStop(m->shot_task);
      if (CountingDown(m->timer)) break;
      t.Parts({sym::ElementStepStarterH, sym::ElementStepStarterG});
      return t.HandOver(member.next_starter);
    default:
      break;
  }
  return 1;
}

// -- Final phase --------------------------------------------------------------

constexpr int32_t kFinalX = 0x00780000, kFinalY = 0x01080000;
enum FinalState : int32_t { kPartsDue = 0, kOpeningDue = 1, kFiring = 2 };

struct FinalBlockA {
  be<int32_t> state;
  be<int32_t> timer;
  be<uint32_t> opening_task;
  be<uint32_t> volley_task;  // the latest volley
  be<int32_t> volley_gap;
  be<int32_t> volley_reload;  // 16 less after each volley, never below 32
  be<int32_t> volley_word0;
  be<int16_t> spread_sign;    // 1 or -1, flipped after each volley
  be<int16_t> spread_size;
  be<int16_t> volley_word3;   // 2 less after each volley, never below 0
  be<int16_t> volleys_before_flag;
  uint8_t unused_36[12];
};
XRT_CHECK_OFFSET(FinalBlockA, volley_word0, 24);
XRT_CHECK_OFFSET(FinalBlockA, spread_sign, 28);
XRT_CHECK_OFFSET(FinalBlockA, spread_size, 30);
XRT_CHECK_OFFSET(FinalBlockA, volley_word3, 32);
XRT_CHECK_OFFSET(FinalBlockA, volleys_before_flag, 34);
XRT_CHECK_SIZE(FinalBlockA, 48);

struct FinalBlockBC {
  be<int32_t> state;
  be<int32_t> timer;
  be<uint32_t> opening_task;
  be<uint32_t> volley_task;
  be<int32_t> volley_gap;
  be<int32_t> volley_reload;
  be<int32_t> volley_word0;  // 2 more after each volley, at most 6
  uint8_t unused_28[12];
};
XRT_CHECK_OFFSET(FinalBlockBC, volley_word0, 24);
XRT_CHECK_SIZE(FinalBlockBC, 40);

struct FinalMember {
  CodeSymbol worker, opening, volley;
};
const FinalMember kFinalB{sym::FinalPhaseB, sym::StartFinalOpeningTaskB, sym::StartFinalVolleyTaskB};
const FinalMember kFinalC{sym::FinalPhaseC, sym::StartFinalOpeningTaskC, sym::StartFinalVolleyTaskC};

// States 0 and 1, alike in the three sequences: the six part tasks, then
// the opening attack. True once the volleys are due (state 2).
template <typename Block>
bool FinalOpening(const Frame& t, const gp<Block>& m, CodeSymbol opening) {
  switch (m->state.get()) {
    case kPartsDue:
      if (CountingDown(m->timer)) return false;
      t.Parts({sym::ElementStepStarterF, sym::ElementStepStarterE, sym::ElementStepStarterD, sym::ElementStepStarterC,
               sym::ElementStepStarterL, sym::ElementStepStarterK});
      m->timer = 32;
      m->state = kOpeningDue;
      return false;
    case kOpeningDue:
      if (CountingDown(m->timer)) return false;
      m->state = kFiring;
      m->opening_task = t.Attack(opening, {});
      m->timer = 64;
      return false;
    case kFiring:
      // The gap counts only once the latest volley task has ended.
      return !CountingDown(m->timer) && !t.Runs30(m->volley_task) && RunsOut(m->volley_gap, m->volley_reload);
    default:
      return false;
  }
}

template <typename Block>
gp<Block> TakeFinalBlock(const Frame& t) {
  const gp<Block> m = t.TakeMemory<Block>();
  if (!m) return m;
  m->state = kPartsDue;
  m->timer = 16;
  m->opening_task = 0;
  m->volley_task = 0;
  t.Move(4, kFinalX, kFinalY);
  m->volley_gap = 0;
  return m;
}

uint32_t StartFinalPhaseA(const Frame& t) {
  const gp<FinalBlockA> m = TakeFinalBlock<FinalBlockA>(t);
  if (!m) return t.EndWithoutMemory();
  m->spread_sign = 1;
  m->volley_reload = 64;
  m->volley_word0 = 8;
  if (RandomSide(t.c) == 1) m->spread_sign = -1;
  m->volleys_before_flag = 1;
  m->volley_word3 = 6;
  m->spread_size = 2;
  t.SwitchTo(sym::FinalPhaseA);
  return 1;
}

uint32_t FinalPhaseA(const Frame& t) {
  const gp<FinalBlockA> m = t.Memory5<FinalBlockA>();
  if (!m) return t.EndWithoutMemory();
  if (!FinalOpening(t, m, sym::StartFinalOpeningTaskA)) return 1;
  const int32_t word1 = int32_t{m->spread_sign.get()} * int32_t{m->spread_size.get()};
  const int32_t word3 = m->volley_word3.get();
  const int32_t next_word3 = word3 - 2;
  m->volley_word3 = static_cast<int16_t>(next_word3 <= 0 ? 0 : next_word3);
  m->volley_task = t.Attack(sym::StartFinalVolleyTaskA, {AsWord(m->volley_word0), AsWord(word1), 4, AsWord(word3)});
  const int32_t reload = SubWrap(m->volley_reload.get(), 16);
  m->volley_reload = reload <= 32 ? 32 : reload;
  const int32_t left = m->volleys_before_flag.get() - 1;
  m->volleys_before_flag = static_cast<int16_t>(left);
  // The opening attack widens its spread while the flag is up.
  if (static_cast<int16_t>(left) <= 0) TimedCoreLate(t.OwnerWork<TimedCoreWork>())->spread_widening = 1;
  m->spread_sign = static_cast<int16_t>(-m->spread_sign.get());
  return 1;
}

uint32_t StartFinalPhaseBC(const Frame& t, const FinalMember& member) {
  const gp<FinalBlockBC> m = TakeFinalBlock<FinalBlockBC>(t);
  if (!m) return t.EndWithoutMemory();
  m->volley_word0 = 2;
  m->volley_reload = 96;
  t.SwitchTo(member.worker);
  return 1;
}

uint32_t FinalPhaseBC(const Frame& t, const FinalMember& member) {
  const gp<FinalBlockBC> m = t.Memory5<FinalBlockBC>();
  if (!m) return t.EndWithoutMemory();
  if (!FinalOpening(t, m, member.opening)) return 1;
  const int32_t word0 = m->volley_word0.get();
  const int32_t next = AddWrap(word0, 2);
  m->volley_word0 = next >= 6 ? 6 : next;
  m->volley_task = t.Attack(member.volley, {AsWord(word0)});
  return 1;
}

// -- The eighteen routines ------------------------------------------------------

#define SWAY_TASK(Name, Body)                                                                            \
  uint32_t Name(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) { \
    return Body;                                                                                       \
  }

SWAY_TASK(StartSwayPhaseATask, StartSwayPhase(FrameOf(c, owner, manager, handle), kSwayA))
SWAY_TASK(StartSwayPhaseBTask, StartSwayPhase(FrameOf(c, owner, manager, handle), kSwayB))
SWAY_TASK(StartSwayPhaseCTask, StartSwayPhase(FrameOf(c, owner, manager, handle), kSwayC))
SWAY_TASK(SwayPhaseATask, SwayPhase(FrameOf(c, owner, manager, handle), kSwayA))
SWAY_TASK(SwayPhaseBTask, SwayPhase(FrameOf(c, owner, manager, handle), kSwayB))
SWAY_TASK(SwayPhaseCTask, SwayPhase(FrameOf(c, owner, manager, handle), kSwayC))
SWAY_TASK(StartCrossPhaseATask, StartCrossPhase(FrameOf(c, owner, manager, handle), kCrossA))
SWAY_TASK(StartCrossPhaseBTask, StartCrossPhase(FrameOf(c, owner, manager, handle), kCrossB))
SWAY_TASK(StartCrossPhaseCTask, StartCrossPhase(FrameOf(c, owner, manager, handle), kCrossC))
SWAY_TASK(CrossPhaseATask, CrossPhase(FrameOf(c, owner, manager, handle), kCrossA))
SWAY_TASK(CrossPhaseBTask, CrossPhase(FrameOf(c, owner, manager, handle), kCrossB))
SWAY_TASK(CrossPhaseCTask, CrossPhase(FrameOf(c, owner, manager, handle), kCrossC))
SWAY_TASK(StartFinalPhaseATask, StartFinalPhaseA(FrameOf(c, owner, manager, handle)))
SWAY_TASK(StartFinalPhaseBTask, StartFinalPhaseBC(FrameOf(c, owner, manager, handle), kFinalB))
SWAY_TASK(StartFinalPhaseCTask, StartFinalPhaseBC(FrameOf(c, owner, manager, handle), kFinalC))
SWAY_TASK(FinalPhaseATask, FinalPhaseA(FrameOf(c, owner, manager, handle)))
SWAY_TASK(FinalPhaseBTask, FinalPhaseBC(FrameOf(c, owner, manager, handle), kFinalB))
SWAY_TASK(FinalPhaseCTask, FinalPhaseBC(FrameOf(c, owner, manager, handle), kFinalC))

#undef SWAY_TASK

}  // namespace sway_attacks
}  // namespace

XRT_GUEST_ROUTINE(sym::StartSwayPhaseA, sway_attacks::StartSwayPhaseATask);
XRT_GUEST_ROUTINE(sym::StartSwayPhaseB, sway_attacks::StartSwayPhaseBTask);
XRT_GUEST_ROUTINE(sym::StartSwayPhaseC, sway_attacks::StartSwayPhaseCTask);
XRT_GUEST_ROUTINE(sym::SwayPhaseA, sway_attacks::SwayPhaseATask);
XRT_GUEST_ROUTINE(sym::SwayPhaseB, sway_attacks::SwayPhaseBTask);
XRT_GUEST_ROUTINE(sym::SwayPhaseC, sway_attacks::SwayPhaseCTask);
XRT_GUEST_ROUTINE(sym::StartCrossPhaseA, sway_attacks::StartCrossPhaseATask);
XRT_GUEST_ROUTINE(sym::StartCrossPhaseB, sway_attacks::StartCrossPhaseBTask);
XRT_GUEST_ROUTINE(sym::StartCrossPhaseC, sway_attacks::StartCrossPhaseCTask);
XRT_GUEST_ROUTINE(sym::CrossPhaseA, sway_attacks::CrossPhaseATask);
XRT_GUEST_ROUTINE(sym::CrossPhaseB, sway_attacks::CrossPhaseBTask);
XRT_GUEST_ROUTINE(sym::CrossPhaseC, sway_attacks::CrossPhaseCTask);
XRT_GUEST_ROUTINE(sym::StartFinalPhaseA, sway_attacks::StartFinalPhaseATask);
XRT_GUEST_ROUTINE(sym::StartFinalPhaseB, sway_attacks::StartFinalPhaseBTask);
XRT_GUEST_ROUTINE(sym::StartFinalPhaseC, sway_attacks::StartFinalPhaseCTask);
XRT_GUEST_ROUTINE(sym::FinalPhaseA, sway_attacks::FinalPhaseATask);
XRT_GUEST_ROUTINE(sym::FinalPhaseB, sway_attacks::FinalPhaseBTask);
XRT_GUEST_ROUTINE(sym::FinalPhaseC, sway_attacks::FinalPhaseCTask);

}  // namespace orvane::module
