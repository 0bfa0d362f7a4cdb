// The salvo cycle: the endless attack programme of the three-part unit, in
// three phases that run as tasks of its manager's 5-record pool. Phase one
// opens and closes the fourth part around two shot tasks and starts phase
// two while it still runs; phase two waits for a spawning task and pauses;
// phase three raises the three parts, attacks, lowers them, pauses and
// starts a fresh phase one.
//
// The unit picks one of three variants, A, B and C, when it enters the
// cycle; each variant is the same three bodies run over its member row.
//
// Every starter takes its task's block first. When the task memory has no
// room, the starter writes nothing, starts nothing and ends its task; a
// worker is installed only once its block is there.

#include <algorithm>
#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/enemies/two_block_core.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tasks/phase_task.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
// Names of this file's own, apart from the folder's other sources.
namespace salvo_cycle {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

// The words of the unit's work area that the cycle reads and writes.
struct SalvoOwnerWords {
  uint8_t unit_owned_0[24];
  be<uint32_t> part_manager;  // the manager the part tasks run on
  uint8_t unit_owned_28[28];
  be<int32_t> volley_word;  // 256 once the second shot task is out
  be<int32_t> volley_flag;  // 1 then
};
XRT_CHECK_OFFSET(SalvoOwnerWords, part_manager, kOwnerTaskManagerWord);
XRT_CHECK_OFFSET(SalvoOwnerWords, volley_word, 56);
XRT_CHECK_OFFSET(SalvoOwnerWords, volley_flag, 60);

// ---- the blocks -------------------------------------------------------------

struct PhaseOneBlock {
  be<int32_t> state;
  be<int32_t> timer;
  be<int32_t> mid_started;  // 1 once the mid-phase starts are made
  be<int32_t> word_12;      // 2, read by no routine of the cycle
  be<uint32_t> first_shot;
  be<uint32_t> second_shot;
  be<int32_t> first_words[3];
  be<int32_t> second_words[2];
};
XRT_CHECK_OFFSET(PhaseOneBlock, first_shot, 16);
XRT_CHECK_OFFSET(PhaseOneBlock, first_words, 24);
XRT_CHECK_OFFSET(PhaseOneBlock, second_words, 36);
XRT_CHECK_SIZE(PhaseOneBlock, 44);

struct PhaseTwoBlock {
  be<int32_t> state;
  be<int32_t> timer;
  be<uint32_t> spawn;
};
XRT_CHECK_SIZE(PhaseTwoBlock, 12);

struct BurstPhaseBlock {
  be<int32_t> state;
  be<int32_t> timer;
  be<uint32_t> shot;  // the latest shot task
  uint8_t unused_12[4];
  be<int32_t> word_16;
  be<int32_t> burst_wait;  // before the next burst opens
  be<int32_t> burst_pause;  // the reload of burst_wait
  be<int32_t> shot_wait;   // before the next shot of the burst
  be<int32_t> shot_interval;
  be<int32_t> shots_left;
  be<int32_t> burst_length;  // of the next burst
  be<int32_t> bursts_left;
  be<int32_t> shot_kind;  // the shot's first word
  be<int32_t> side;       // its lowest bit is the shot's third word
  be<int32_t> spread;     // the shot's second word
};
XRT_CHECK_OFFSET(BurstPhaseBlock, word_16, 16);
XRT_CHECK_OFFSET(BurstPhaseBlock, shot_interval, 32);
XRT_CHECK_OFFSET(BurstPhaseBlock, shot_kind, 48);
XRT_CHECK_OFFSET(BurstPhaseBlock, spread, 56);
XRT_CHECK_SIZE(BurstPhaseBlock, 60);

struct SpawnPhaseBlock {
  be<int32_t> state;
  be<int32_t> timer;
  be<uint32_t> second_spawn;
  uint8_t unused_12[4];
  be<uint32_t> first_spawn;  // 0 once it has been signalled
};
XRT_CHECK_OFFSET(SpawnPhaseBlock, first_spawn, 16);
XRT_CHECK_SIZE(SpawnPhaseBlock, 20);

// ---- the variants -------------------------------------------------------------

struct SalvoMember {
  // Phase one.
  CodeSymbol phase_one;
  CodeSymbol first_shot, second_shot;
  int32_t second_words[2];
  int32_t shot_gap;            // frames from the first shot's end to the second shot
  bool phase_two_after_first;  // A starts phase two once the first shot has ended
  // Phase two.
  CodeSymbol phase_two_starter, phase_two;
  CodeSymbol spawn;
  int32_t pause;
  // Phase three.
  CodeSymbol phase_three_starter, phase_three;
  CodeSymbol attack;         // A: the burst shot; B and C: the first spawning task
  CodeSymbol second_spawn;  // B and C
  CodeSymbol phase_one_starter;
};

enum Variant : int { kA, kB, kC };
const SalvoMember kMembers[] = {
    {sym::SalvoPhaseOneA, sym::StartSalvoShotTaskG, sym::StartSalvoShotTaskE, {4, 1}, 40, true,
     sym::StartSalvoPhaseTwoA, sym::SalvoPhaseTwoA, sym::StartSalvoSpawnTaskG, 128, sym::StartSalvoPhaseThreeA,
     sym::SalvoPhaseThreeA, sym::StartSalvoShotTaskF, sym::StartSalvoShotTaskF, sym::StartSalvoPhaseOneA},
    {sym::SalvoPhaseOneB, sym::StartSalvoShotTaskB, sym::StartSalvoShotTaskA, {5, 5}, 24, false,
     sym::StartSalvoPhaseTwoB, sym::SalvoPhaseTwoB, sym::StartSalvoSpawnTaskB, 160, sym::StartSalvoPhaseThreeB,
     sym::SalvoPhaseThreeB, sym::StartSalvoSpawnTaskA, sym::StartSalvoSpawnTaskC, sym::StartSalvoPhaseOneB},
    {sym::SalvoPhaseOneC, sym::StartSalvoShotTaskD, sym::StartSalvoShotTaskC, {3, 1}, 24, false,
     sym::StartSalvoPhaseTwoC, sym::SalvoPhaseTwoC, sym::StartSalvoSpawnTaskE, 160, sym::StartSalvoPhaseThreeC,
     sym::SalvoPhaseThreeC, sym::StartSalvoSpawnTaskD, sym::StartSalvoSpawnTaskF, sym::StartSalvoPhaseOneC},
};

// The fourth part's opening and closing tasks, and the three parts' rise
// (state 1) and fall (state 2) tasks in the order they are started.
constexpr CodeSymbol kOpenFourthPart = sym::CoreOpenStarter;
constexpr CodeSymbol kCloseFourthPart = sym::CoreCloseStarter;
constexpr CodeSymbol kRise[] = {sym::TrioUpStarterC, sym::TrioUpStarterB, sym::TrioUpStarterA};
constexpr CodeSymbol kFall[] = {sym::TrioDownStarterC, sym::TrioDownStarterB, sym::TrioDownStarterA};
// The parts follow one another with these delays: 0, 4, 8 on the way up,
// 8, 4, 0 on the way down.
constexpr uint32_t kPartDelay = 4;

enum PhaseOneState : int32_t { kOpen = 0, kFirstShot = 10, kBetweenShots = 20, kSecondShot = 30, kClosing = 50 };
enum PhaseTwoState : int32_t { kSpawn = 0, kAwaitSpawn = 10, kPause = 20 };
enum PhaseThreeState : int32_t { kRiseParts = 0, kAttack = 10, kAwaitAttack = 20, kFallParts = 30, kRest = 40 };

constexpr int32_t kFourthPartOpenFrames = 24;
constexpr int32_t kShotWords[3] = {3, 1, -8};
constexpr int32_t kVolleyWord = 256;
constexpr int32_t kRestFrames = 128;
constexpr int32_t kRiseFrames = 64;
constexpr int32_t kFirstBurstWait = 48;
constexpr int32_t kFirstBurstLength = 3, kLongestBurst = 8, kBursts = 3;
constexpr int32_t kBurstShotKind = 3;
constexpr int32_t kSpreadStep = 4, kWidestSpread = 32;
constexpr int32_t kSpawnRunFrames = 256;

PhaseTask Task(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  return PhaseTask{c, gp<ObjectRecord>(owner), gp<TaskManager>(manager), handle};
}

// The expiry of a pause: the timer falls by one; true once it is 0 or less.
bool Expired(be<int32_t>& timer) {
  timer = SubWrap(timer.get(), 1);
  return timer.get() <= 0;
}

// The three parts rise or fall on the manager the unit keeps for them.
void MoveParts(const PhaseTask& t, const CodeSymbol (&starters)[3], bool falling) {
  const gp<SalvoOwnerWords> work = t.OwnerWork<SalvoOwnerWords>();
  const PhaseTask parts{t.c, t.owner, gp<TaskManager>(work->part_manager.get()), t.handle};
  for (uint32_t i = 0; i < 3; ++i) {
    const uint32_t delay = kPartDelay * (falling ? 2 - i : i);
    parts.StartWithWords(sym::StartTask20, starters[i], {delay});
  }
}

// ---- phase one ------------------------------------------------------------------

uint32_t StartPhaseOne(const PhaseTask& t, const SalvoMember& m) {
  const gp<PhaseOneBlock> b = t.TakeMemory<PhaseOneBlock>();
  if (!b) return t.EndWithoutMemory();
  b->state = kOpen;
  b->timer = 0;
  b->mid_started = 0;
  b->word_12 = 2;
  for (int i = 0; i < 3; ++i) b->first_words[i] = kShotWords[i];
  for (int i = 0; i < 2; ++i) b->second_words[i] = m.second_words[i];
  t.SwitchTo(m.phase_one);
  return 1;
}

uint32_t PhaseOne(const PhaseTask& t, const SalvoMember& m) {
  const gp<PhaseOneBlock> b = t.Memory5<PhaseOneBlock>();
  if (!b) return t.EndWithoutMemory();
  switch (b->state.get()) {
    case kOpen:
      if (CountingDown(b->timer)) break;
      t.Start(sym::StartTask20, kOpenFourthPart);
      b->timer = kFourthPartOpenFrames;
      b->state = kFirstShot;
      break;
    case kFirstShot:
      if (CountingDown(b->timer)) break;
      b->first_shot = t.StartWithWords(sym::StartTask30, m.first_shot,
                                       {static_cast<uint32_t>(b->first_words[0].get()),
                                        static_cast<uint32_t>(b->first_words[1].get()),
                                        static_cast<uint32_t>(b->first_words[2].get())});
      b->mid_started = 0;
      b->timer = m.shot_gap;
      b->state = kBetweenShots;
      break;
    case kBetweenShots:
      // The gap runs only once the first shot task has ended.
      if (t.Runs30(b->first_shot)) break;
      if (b->timer.get() != 0) {
        if (b->mid_started.get() == 0) {
          b->mid_started = 1;
          t.Start(sym::StartTask20, kCloseFourthPart);
          if (m.phase_two_after_first) t.Start(sym::StartTask5, m.phase_two_starter);
        }
        CountingDown(b->timer);
        break;
      }
      b->second_shot = t.StartWithWords(sym::StartTask30, m.second_shot,
                                        {static_cast<uint32_t>(b->second_words[0].get()),
                                         static_cast<uint32_t>(b->second_words[1].get())});
      t.Start(sym::StartTask20, kOpenFourthPart);
      {
        const gp<SalvoOwnerWords> work = t.OwnerWork<SalvoOwnerWords>();
        work->volley_word = kVolleyWord;
        work->volley_flag = 1;
      }
      b->timer = 1;
      b->state = kSecondShot;
      break;
    case kSecondShot:
      if (CountingDown(b->timer) && b->timer.get() == 0 && !m.phase_two_after_first) {
        t.Start(sym::StartTask5, m.phase_two_starter);
      }
      if (!t.Runs30(b->second_shot)) {
        b->timer = 0;
        b->state = kClosing;
        t.Start(sym::StartTask20, kCloseFourthPart);
      }
      break;
    case kClosing:
      if (t.Runs30(b->second_shot) || t.Runs30(b->first_shot)) break;
      // Both shot tasks are over: phase one ends and gives back its block.
      t.c.Call<uint32_t>(sym::KillTask5, t.manager, t.handle);
      return 1;
    default:
      break;
  }
  return 1;
}

// ---- phase two ------------------------------------------------------------------

uint32_t StartPhaseTwo(const PhaseTask& t, const SalvoMember& m) {
  const gp<PhaseTwoBlock> b = t.TakeMemory<PhaseTwoBlock>();
  if (!b) return t.EndWithoutMemory();
  b->state = kSpawn;
  b->timer = 0;
  t.SwitchTo(m.phase_two);
  return 1;
}

uint32_t PhaseTwo(const PhaseTask& t, const SalvoMember& m) {
  const gp<PhaseTwoBlock> b = t.Memory5<PhaseTwoBlock>();
  if (!b) return t.EndWithoutMemory();
  switch (b->state.get()) {
    case kSpawn:
      if (CountingDown(b->timer)) break;
      b->spawn = t.Start(sym::StartTask30, m.spawn);
      b->state = kAwaitSpawn;
      break;
    case kAwaitSpawn:
      if (t.Runs30(b->spawn)) break;
      b->timer = m.pause;
      b->state = kPause;
      break;
    case kPause:
      if (Expired(b->timer)) return t.EndPhase(m.phase_three_starter);
      break;
    default:
      break;
  }
  return 1;
}

// ---- phase three ----------------------------------------------------------------

// States 30 and 40, which every variant shares.
uint32_t PhaseThreeEnd(const PhaseTask& t, const SalvoMember& m, be<int32_t>& state, be<int32_t>& timer) {
  if (state.get() == kFallParts) {
    MoveParts(t, kFall, true);
    timer = kRestFrames;
    state = kRest;
  } else if (state.get() == kRest) {
    if (Expired(timer)) return t.EndPhase(m.phase_one_starter);
  }
  return 1;
}

// The bursting phase's start, the fourth character's libraries' too (their
// family-A starter): only the timing is theirs; every other library, the
// common build's included, runs the base timing (its burst pause stays 0).
// A task that finds no room in the task memory ends, like every starter of
// the cycle.
uint32_t StartBurstPhase(const PhaseTask& t, const SalvoMember& m) {
  const gp<BurstPhaseBlock> b = t.TakeMemory<BurstPhaseBlock>();
  if (!b) return t.EndWithoutMemory();
  const SalvoBurstTiming& timing = Build().salvo_burst_timing;
  b->state = kRiseParts;
  b->timer = timing.rise_wait;
  b->word_16 = 0;
  b->burst_wait = kFirstBurstWait;
  b->burst_pause = timing.burst_pause;
  b->shot_wait = 0;
  b->shot_interval = timing.shot_interval;
  b->shots_left = 0;
  b->burst_length = kFirstBurstLength;
  b->bursts_left = kBursts;
  b->shot_kind = kBurstShotKind;
  b->side = static_cast<int32_t>((AdvanceRandomSeed(t.c) >> 16) & 1);
  b->spread = 0;
  t.SwitchTo(m.phase_three);
  return 1;
}

// One frame of the bursts: between bursts the burst wait runs out and opens
// the next; inside one, a shot every shot interval + 1 frames. Each burst
// spreads wider and doubles the next one's length (at most 8).
void BurstStep(const PhaseTask& t, const SalvoMember& m, BurstPhaseBlock& b) {
  if (b.shots_left.get() == 0) {
    b.burst_wait = SubWrap(b.burst_wait.get(), 1);
    if (b.burst_wait.get() < 0) {
      b.burst_wait = b.burst_pause.get();
      b.shot_wait = 0;
      b.shots_left = b.burst_length.get();
    }
    return;
  }
  b.shot_wait = SubWrap(b.shot_wait.get(), 1);
  if (b.shot_wait.get() >= 0) return;
  b.shot_wait = b.shot_interval.get();
  b.shot = t.StartWithWords(sym::StartTask30, m.attack,
                            {static_cast<uint32_t>(b.shot_kind.get()), static_cast<uint32_t>(b.spread.get()),
                             static_cast<uint32_t>(b.side.get()) & 1});
  b.side = AddWrap(b.side.get(), 1);
  b.shots_left = SubWrap(b.shots_left.get(), 1);
  if (b.shots_left.get() > 0) return;
  b.spread = std::min(AddWrap(b.spread.get(), kSpreadStep), kWidestSpread);
  b.burst_length = std::min(xrt::kit::MulWrap(b.burst_length.get(), 2), kLongestBurst);
  b.bursts_left = SubWrap(b.bursts_left.get(), 1);
  if (b.bursts_left.get() <= 0) b.state = kAwaitAttack;
}

uint32_t BurstPhase(const PhaseTask& t, const SalvoMember& m) {
  const gp<BurstPhaseBlock> b = t.Memory5<BurstPhaseBlock>();
  if (!b) return t.EndWithoutMemory();
  switch (b->state.get()) {
    case kRiseParts:
      if (CountingDown(b->timer)) break;
      MoveParts(t, kRise, false);
      b->timer = kRiseFrames;
      b->state = kAttack;
      break;
    case kAttack:
      if (CountingDown(b->timer)) break;
      BurstStep(t, m, *b);
      break;
    case kAwaitAttack:
      if (!t.Runs30(b->shot)) b->state = kFallParts;
      break;
    case kFallParts:
    case kRest:
      return PhaseThreeEnd(t, m, b->state, b->timer);
    default:
      break;
  }
  return 1;
}

uint32_t StartSpawnPhase(const PhaseTask& t, const SalvoMember& m) {
  const gp<SpawnPhaseBlock> b = t.TakeMemory<SpawnPhaseBlock>();
  if (!b) return t.EndWithoutMemory();
  b->state = kRiseParts;
  b->timer = 0;
  t.SwitchTo(m.phase_three);
  return 1;
}

// Tells the first spawning task to end, once.
void SignalFirstSpawn(const PhaseTask& t, SpawnPhaseBlock& b) {
  t.c.Call<uint32_t>(sym::SignalTask30, t.manager, b.first_spawn.get());
  b.first_spawn = 0;
}

uint32_t SpawnPhase(const PhaseTask& t, const SalvoMember& m) {
  const gp<SpawnPhaseBlock> b = t.Memory5<SpawnPhaseBlock>();
  if (!b) return t.EndWithoutMemory();
  switch (b->state.get()) {
    case kRiseParts:
      if (CountingDown(b->timer)) break;
      MoveParts(t, kRise, false);
      b->first_spawn = t.Start(sym::StartTask30, m.attack);
      b->timer = kRiseFrames;
      b->state = kAttack;
      break;
    case kAttack:
      if (CountingDown(b->timer)) break;
      b->second_spawn = t.Start(sym::StartTask30, m.second_spawn);
      b->timer = kSpawnRunFrames;
      b->state = kAwaitAttack;
      break;
    case kAwaitAttack:
      // The first spawning task runs until the 256 frames are out or the
      // second one has ended, whichever comes first.
      if (CountingDown(b->timer) && b->timer.get() == 0) SignalFirstSpawn(t, *b);
      if (!t.Runs30(b->second_spawn)) {
        if (b->first_spawn.get() != 0) SignalFirstSpawn(t, *b);
        b->state = kFallParts;
      }
      break;
    case kFallParts:
    case kRest:
      return PhaseThreeEnd(t, m, b->state, b->timer);
    default:
      break;
  }
  return 1;
}

// ---- the routines ---------------------------------------------------------------

template <uint32_t (*Body)(const PhaseTask&, const SalvoMember&), Variant V>
uint32_t Member(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  return Body(Task(c, owner, manager, handle), kMembers[V]);
}

}  // namespace salvo_cycle
}  // namespace

XRT_GUEST_ROUTINE(sym::StartSalvoPhaseOneA, (salvo_cycle::Member<salvo_cycle::StartPhaseOne, salvo_cycle::kA>));
XRT_GUEST_ROUTINE(sym::SalvoPhaseOneA, (salvo_cycle::Member<salvo_cycle::PhaseOne, salvo_cycle::kA>));
XRT_GUEST_ROUTINE(sym::StartSalvoPhaseOneB, (salvo_cycle::Member<salvo_cycle::StartPhaseOne, salvo_cycle::kB>));
XRT_GUEST_ROUTINE(sym::SalvoPhaseOneB, (salvo_cycle::Member<salvo_cycle::PhaseOne, salvo_cycle::kB>));
XRT_GUEST_ROUTINE(sym::StartSalvoPhaseOneC, (salvo_cycle::Member<salvo_cycle::StartPhaseOne, salvo_cycle::kC>));
XRT_GUEST_ROUTINE(sym::SalvoPhaseOneC, (salvo_cycle::Member<salvo_cycle::PhaseOne, salvo_cycle::kC>));
XRT_GUEST_ROUTINE(sym::StartSalvoPhaseTwoA, (salvo_cycle::Member<salvo_cycle::StartPhaseTwo, salvo_cycle::kA>));
XRT_GUEST_ROUTINE(sym::SalvoPhaseTwoA, (salvo_cycle::Member<salvo_cycle::PhaseTwo, salvo_cycle::kA>));
XRT_GUEST_ROUTINE(sym::StartSalvoPhaseTwoB, (salvo_cycle::Member<salvo_cycle::StartPhaseTwo, salvo_cycle::kB>));
XRT_GUEST_ROUTINE(sym::SalvoPhaseTwoB, (salvo_cycle::Member<salvo_cycle::PhaseTwo, salvo_cycle::kB>));
XRT_GUEST_ROUTINE(sym::StartSalvoPhaseTwoC, (salvo_cycle::Member<salvo_cycle::StartPhaseTwo, salvo_cycle::kC>));
XRT_GUEST_ROUTINE(sym::SalvoPhaseTwoC, (salvo_cycle::Member<salvo_cycle::PhaseTwo, salvo_cycle::kC>));
XRT_GUEST_ROUTINE(sym::StartSalvoPhaseThreeA, (salvo_cycle::Member<salvo_cycle::StartBurstPhase, salvo_cycle::kA>));
XRT_GUEST_ROUTINE(sym::SalvoPhaseThreeA, (salvo_cycle::Member<salvo_cycle::BurstPhase, salvo_cycle::kA>));
XRT_GUEST_ROUTINE(sym::StartSalvoPhaseThreeB, (salvo_cycle::Member<salvo_cycle::StartSpawnPhase, salvo_cycle::kB>));
XRT_GUEST_ROUTINE(sym::SalvoPhaseThreeB, (salvo_cycle::Member<salvo_cycle::SpawnPhase, salvo_cycle::kB>));
XRT_GUEST_ROUTINE(sym::StartSalvoPhaseThreeC, (salvo_cycle::Member<salvo_cycle::StartSpawnPhase, salvo_cycle::kC>));
XRT_GUEST_ROUTINE(sym::SalvoPhaseThreeC, (salvo_cycle::Member<salvo_cycle::SpawnPhase, salvo_cycle::kC>));

}  // namespace orvane::module
