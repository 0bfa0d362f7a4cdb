// The three-block core's part step tasks: starters that claim one or two
// part records with a mode and hand their task to a worker that steps the
// records' frames on a timer; the level ramp toward a requested level (and
// body A's spin ramp, the same ramp over its own words); the
// restart of the core's fading controller; and the effect sprays.
//
// Sections: [part records] [level ramp] [fade restart] [sprays]
#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "generated/module/composites/composite_bodies.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/pool_task_frame.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/tasks/sub_task_records.h"
#include "generated/module/tasks/task_run.h"

namespace orvane::module {
namespace {

gp<PartCoreWork> PartCoreOf(uint32_t owner) { return gp<PartCoreWork>(gp<ObjectRecord>(owner)->work_address.get()); }

// ---- [part records] ---------------------------------------------------------

// Two records stepped together.
struct PartPairBlock {
  be<uint32_t> unused;
  be<uint32_t> first, second;
  be<int32_t> countdown;
  be<int32_t> period;
};
XRT_CHECK_SIZE(PartPairBlock, 20);

// A record with a flag record it clears at the end, and for the spraying
// worker the lane and the linked group it switches on.
struct PartFlagBlock {
  be<uint32_t> unused;
  be<uint32_t> record;
  be<uint32_t> flag_record;
  be<int32_t> countdown;
  be<int32_t> period;
  be<int32_t> lane;  // -1 or +1
  be<uint32_t> linked;
};
XRT_CHECK_SIZE(PartFlagBlock, 28);

struct PartSingleBlock {
  be<uint32_t> unused;
  be<uint32_t> record;
  be<int32_t> countdown;
  be<int32_t> period;
};
XRT_CHECK_SIZE(PartSingleBlock, 16);

// A single record with the limit its worker ends below.
struct PartLimitBlock {
  PartSingleBlock single;
  be<int32_t> limit_plus_one;
};
XRT_CHECK_SIZE(PartLimitBlock, 20);

constexpr int32_t kModeKept = -1;

// Moves a frame by `step` toward `limit`, never past it.
int32_t StepToward(int32_t frame, int32_t step, int32_t limit) {
  const int32_t value = AddWrap(frame, step);
  return step > 0 ? std::min(value, limit) : std::max(value, limit);
}

// The pair workers: both records in `mode`, each stepped toward its own
// limit; they end when both are there.
struct PairWorker {
  int32_t mode;
  int32_t step;
  int32_t first_limit, second_limit;
  bool finishes_picture;  // both idle again, record 16 at 0 and record 17 at 1
};
constexpr PairWorker kPairRise{2, 1, 15, 14, true};
constexpr PairWorker kPairFall{1, -1, 0, 0, false};

template <const PairWorker& S>
uint32_t StepPartPair(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner, manager, handle);
  return RunWorker<PartPairBlock>(run, [&](gp<PartPairBlock> m) -> uint32_t {
    UnitPartRecord& p = *gp<UnitPartRecord>(m->first.get());
    UnitPartRecord& q = *gp<UnitPartRecord>(m->second.get());
    if (p.anim_state.get() != S.mode || q.anim_state.get() != S.mode) return run.End();
    if (!IntervalStep(m->countdown, m->period)) return 1;

    p.anim_frame = StepToward(p.anim_frame.get(), S.step, S.first_limit);
    q.anim_frame = StepToward(q.anim_frame.get(), S.step, S.second_limit);
    if (p.anim_frame.get() != S.first_limit || q.anim_frame.get() != S.second_limit) return 1;
    if (S.finishes_picture) {
      p.anim_state = 0;
      q.anim_state = 0;
      const gp<PartCoreWork> work = PartCoreOf(owner);
      CorePart(work, 16)->anim_frame = 0;
      CorePart(work, 17)->anim_frame = 1;
    }
    return run.End();
  });
}

// How a single-record worker ends: at its fixed value, at record 6's frame,
// or one below the limit in its block.
enum class PartEnd : uint8_t { kFixed, kRecordSixFrame, kBlockLimit };

// A single-record worker: its mode, step, end test and end; what it clears
// and switches on at the end; and the sprays it throws on the way.
struct PartWorker {
  int32_t mode;
  int32_t step;
  int32_t limit;  // rising: ends at or above; falling: at or below
  PartEnd end;
  int32_t end_value;
  int32_t end_mode;  // kModeKept keeps the mode
  bool clears_flag_record;
  bool sprays;  // sprays while the frame is 14 or less, and at the end
                // switches the linked group on
};

constexpr PartWorker kPartStepC{4, -1, 23, PartEnd::kFixed, 23, 2, true, false};
constexpr PartWorker kPartStepD{3, 1, 31, PartEnd::kFixed, 31, kModeKept, false, false};
constexpr PartWorker kPartStepE{2, 1, 16, PartEnd::kRecordSixFrame, 0, 0, false, false};
constexpr PartWorker kPartStepF{1, 1, 8, PartEnd::kFixed, 8, kModeKept, false, false};
constexpr PartWorker kPartStepG{2, -1, 0, PartEnd::kFixed, 0, 0, false, false};
constexpr PartWorker kPartStepH{1, 1, 0, PartEnd::kBlockLimit, 0, kModeKept, false, false};
constexpr PartWorker kPartStepI{1, 1, 23, PartEnd::kFixed, 23, 2, true, true};

constexpr int32_t kSprayLaneX = 0x100000;
constexpr uint32_t kSprayMask = 480;
constexpr uint32_t kSprayPart = 1;
constexpr int32_t kSprayFrames = 14;

// The record, and the countdown pair, of each block.
gp<UnitPartRecord> RecordOf(gp<PartFlagBlock> m) { return gp<UnitPartRecord>(m->record.get()); }
gp<UnitPartRecord> RecordOf(gp<PartSingleBlock> m) { return gp<UnitPartRecord>(m->record.get()); }
gp<UnitPartRecord> RecordOf(gp<PartLimitBlock> m) { return gp<UnitPartRecord>(m->single.record.get()); }
bool StepDue(gp<PartFlagBlock> m) { return IntervalStep(m->countdown, m->period); }
bool StepDue(gp<PartSingleBlock> m) { return IntervalStep(m->countdown, m->period); }
bool StepDue(gp<PartLimitBlock> m) { return IntervalStep(m->single.countdown, m->single.period); }

template <typename Block, const PartWorker& S>
uint32_t StepPart(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner, manager, handle);
  return RunWorker<Block>(run, [&](gp<Block> m) -> uint32_t {
    UnitPartRecord& p = *RecordOf(m);
    if (p.anim_state.get() != S.mode) return run.End();
    if (!StepDue(m)) return 1;

    const gp<PartCoreWork> work = PartCoreOf(owner);
    if constexpr (S.sprays) {
      if (p.anim_frame.get() <= kSprayFrames) {
        const int32_t lane = m->lane.get();
        const UnitPartRecord& at = *CorePart(work, kSprayPart);
        SprayEffectsB(c, owner, AddWrap(at.pos_x.get(), MulWrap(lane, kSprayLaneX)), at.pos_y.get(),
                      static_cast<int32_t>(static_cast<uint32_t>(-256 - 96 * lane) & kSprayMask));
      }
    }
    const int32_t frame = AddWrap(p.anim_frame.get(), S.step);
    p.anim_frame = frame;

    int32_t limit = S.limit;
    if constexpr (S.end == PartEnd::kBlockLimit) limit = SubWrap(m->limit_plus_one.get(), 1);
    if (S.step > 0 ? frame < limit : frame > limit) return 1;
    switch (S.end) {
      case PartEnd::kFixed:
        p.anim_frame = S.end_value;
        break;
      case PartEnd::kRecordSixFrame:
        p.anim_frame = CorePart(work, 6)->anim_frame.get();
        break;
      case PartEnd::kBlockLimit:
        p.anim_frame = limit;
        break;
    }
    if (S.end_mode != kModeKept) p.anim_state = S.end_mode;
    if constexpr (S.clears_flag_record) gp<UnitPartRecord>(m->flag_record.get())->anim_frame = 0;
    if constexpr (S.sprays) {
      // The part's own collision group takes contacts from now on.
      if (m->linked.get() != 0) gp<HitEntry>(m->linked.get())->enabled = 1;
    }
    return run.End();
  });
}

// The part starters: the pair starters, and the single-record starters
// with the mode they claim with.
struct PairStarter {
  int32_t mode;
  const CodeSymbol* worker;
};

constexpr CodeSymbol kPartWorkerA = sym::PartStepWorkerA;
constexpr CodeSymbol kPartWorkerB = sym::PartStepWorkerB;
constexpr CodeSymbol kPartWorkerC = sym::PartStepWorkerC;
constexpr CodeSymbol kPartWorkerD = sym::PartStepWorkerD;
constexpr CodeSymbol kPartWorkerE = sym::PartStepWorkerE;
constexpr CodeSymbol kPartWorkerF = sym::PartStepWorkerF;
constexpr CodeSymbol kPartWorkerI = sym::PartStepWorkerI;

constexpr PairStarter kPairStarterA{2, &kPartWorkerA};
constexpr PairStarter kPairStarterB{1, &kPartWorkerB};
constexpr uint32_t kPairFirst = 12, kPairSecond = 13;
constexpr int32_t kPairPeriod = 2;

template <const PairStarter& S>
uint32_t StartPartPair(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner, manager, handle);
  const gp<PartCoreWork> work = PartCoreOf(owner);
  return StartWorker<PartPairBlock>(run, *S.worker, [&](gp<PartPairBlock> m) {
    const gp<UnitPartRecord> p = CorePart(work, kPairFirst), q = CorePart(work, kPairSecond);
    m->first = p.address();
    m->second = q.address();
    p->anim_state = S.mode;
    q->anim_state = S.mode;
    m->countdown = kPairPeriod;
    m->period = kPairPeriod;
  });
}

// How a single-record starter treats the frame: left alone, set to 0 when
// the record was idle, or always set to 0.
enum class FrameStart : uint8_t { kKept, kZeroWhenIdle, kZero };

struct PartStarter {
  uint32_t part;
  uint32_t flag_part;  // flag-block starters only
  int32_t mode;
  FrameStart frame;
  int32_t countdown;  // first countdown and period
  int32_t lane;       // the spraying starters only
  const CodeSymbol* worker;
};

constexpr PartStarter kPartStarterC{30, 32, 4, FrameStart::kKept, 1, 0, &kPartWorkerC};
constexpr PartStarter kPartStarterD{29, 31, 4, FrameStart::kKept, 1, 0, &kPartWorkerC};
constexpr PartStarter kPartStarterE{30, 32, 3, FrameStart::kKept, 1, 0, &kPartWorkerD};
constexpr PartStarter kPartStarterF{29, 31, 3, FrameStart::kKept, 1, 0, &kPartWorkerD};
constexpr PartStarter kPartStarterG{5, 0, 2, FrameStart::kZeroWhenIdle, 2, 0, &kPartWorkerE};
constexpr PartStarter kPartStarterH{4, 0, 2, FrameStart::kZeroWhenIdle, 2, 0, &kPartWorkerE};
constexpr PartStarter kPartStarterI{5, 0, 1, FrameStart::kZeroWhenIdle, 2, 0, &kPartWorkerF};
constexpr PartStarter kPartStarterJ{4, 0, 1, FrameStart::kZeroWhenIdle, 2, 0, &kPartWorkerF};
constexpr PartStarter kPartStarterK{30, 32, 1, FrameStart::kZero, 0, -1, &kPartWorkerI};
constexpr PartStarter kPartStarterL{29, 31, 1, FrameStart::kZero, 0, 1, &kPartWorkerI};

// Claims the record of `S` for its worker.
void ClaimPart(gp<UnitPartRecord> p, const PartStarter& s) {
  if (s.frame == FrameStart::kZero || (s.frame == FrameStart::kZeroWhenIdle && p->anim_state.get() == 0)) {
    p->anim_frame = 0;
  }
  p->anim_state = s.mode;
}

template <typename Block, const PartStarter& S>
uint32_t StartPart(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner, manager, handle);
  const gp<PartCoreWork> work = PartCoreOf(owner);
  return StartWorker<Block>(run, *S.worker, [&](gp<Block> m) {
    const gp<UnitPartRecord> p = CorePart(work, S.part);
    m->record = p.address();
    if constexpr (std::is_same_v<Block, PartFlagBlock>) m->flag_record = CorePart(work, S.flag_part).address();
    ClaimPart(p, S);
    m->countdown = S.countdown;
    m->period = S.countdown;
    if constexpr (S.lane != 0) {
      m->lane = S.lane;
      // The left lane switches the third linked group on, the right lane
      // the second: the group the work area names when the starter runs.
      m->linked = S.lane < 0 ? work->third_linked.get() : work->second_linked.get();
    }
  });
}

// ---- [level ramp] -----------------------------------------------------------

struct LevelRampBlock {
  be<uint32_t> unused;
  be<int32_t> countdown;
  be<int32_t> period;
  be<int32_t> target;  // the target the ramp set out for
};
XRT_CHECK_SIZE(LevelRampBlock, 16);

// The words of the owner's work area a ramp moves and watches: the level,
// its target and its period (a restart word that a request clears), the
// highest level a rise reaches, and whether a fall too ends when the period
// word changes.
struct RampedWords {
  uint32_t level, target, period;
  int32_t ceiling;
  bool fall_watches_period;
};

constexpr RampedWords kCoreLevelRamp{offsetof(PartCoreWork, level), offsetof(PartCoreWork, level_target),
                                        offsetof(PartCoreWork, level_period), 15, false};
// Body A's spin: the same ramp over its spin speed, target and restart word,
// up to 31; either way it ends once the target or the restart word changes.
constexpr RampedWords kBodyASpinRamp{offsetof(CompositeBodyA, spin_speed), offsetof(CompositeBodyA, spin_target),
                                        offsetof(CompositeBodyA, spin_restart), 31, true};

be<int32_t>& RampedWord(uint32_t owner, uint32_t offset) {
  return *gp<be<int32_t>>(gp<ObjectRecord>(owner)->work_address.get() + offset);
}

// Rises one step a period toward the target, never above the ceiling; a new
// request (another target or period) ends it.
template <const RampedWords& R>
uint32_t RiseRamp(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner, manager, handle);
  be<int32_t>& level = RampedWord(owner, R.level);
  const be<int32_t>& target = RampedWord(owner, R.target);
  const be<int32_t>& period = RampedWord(owner, R.period);
  return RunWorker<LevelRampBlock>(run, [&](gp<LevelRampBlock> m) -> uint32_t {
    if (target.get() != m->target.get() || period.get() != m->period.get()) return run.End();
    if (!IntervalStep(m->countdown, m->period)) return 1;

    const int32_t next = AddWrap(level.get(), 1);
    level = next;
    if (next >= target.get()) {
      level = target.get();
    } else if (next >= R.ceiling) {
      level = R.ceiling;
    } else {
      return 1;
    }
    return run.End();
  });
}

// Falls one step a period to the target; another target ends it (and, where
// the ramp says so, another period).
template <const RampedWords& R>
uint32_t FallRamp(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner, manager, handle);
  be<int32_t>& level = RampedWord(owner, R.level);
  const be<int32_t>& target = RampedWord(owner, R.target);
  const be<int32_t>& period = RampedWord(owner, R.period);
  return RunWorker<LevelRampBlock>(run, [&](gp<LevelRampBlock> m) -> uint32_t {
    if (target.get() != m->target.get()) return run.End();
    if (R.fall_watches_period && period.get() != m->period.get()) return run.End();
    if (!IntervalStep(m->countdown, m->period)) return 1;

    const int32_t next = SubWrap(level.get(), 1);
    level = next;
    if (next > target.get()) return 1;
    level = target.get();
    return run.End();
  });
}

// Takes the period and the target the request left and hands the task to
// the rise or the fall.
template <const RampedWords& R>
uint32_t StartRampWorker(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, CodeSymbol up,
                        CodeSymbol down) {
  const TaskRun run(c, owner, manager, handle);
  const int32_t target = RampedWord(owner, R.target).get();
  const int32_t period = RampedWord(owner, R.period).get();
  return StartWorker<LevelRampBlock>(run, RampedWord(owner, R.level).get() < target ? up : down,
                                     [&](gp<LevelRampBlock> m) {
                                       m->countdown = period;
                                       m->period = period;
                                       m->target = target;
                                     });
}

uint32_t LevelRampStarterB(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  return StartRampWorker<kCoreLevelRamp>(c, owner, manager, handle, sym::LevelRampUpWorkerB,
                                        sym::LevelRampDownWorkerB);
}

uint32_t StartSpinRampA(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  return StartRampWorker<kBodyASpinRamp>(c, owner, manager, handle, sym::SpinRampUpWorkerA, sym::SpinRampDownWorkerA);
}

// Asks for a ramp of the level to `target`, a step every `period` frames;
// the handle of the ramp's task (0 when the request changes nothing or the
// pool is full).
uint32_t LevelRampSetB(GuestContext& c, uint32_t object, int32_t target, int32_t period) {
  const gp<PartCoreWork> work = PartCoreOf(object);
  if (work->level_target.get() == target && work->level_period.get() == period) return 0;
  work->level_target = target;
  work->level_period = period;
  return c.Call<uint32_t>(sym::StartTask20, work->task_manager.get(), c.Address(sym::LevelRampStarterB), 0u);
}

// ---- [fade restart] ---------------------------------------------------------

constexpr int32_t kFadeFull = 255;

// Lights the core's fading controller again at full level and lets the
// task fade it out.
uint32_t RestartFadeControllerB(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner, manager, handle);
  PartCoreOf(owner)->fade_level_b = kFadeFull;
  c.Call<uint32_t>(sym::ResumeControllerB, manager);
  return run.SwitchTo(sym::FadeControllerB);
}

}  // namespace

// ---- [sprays] ---------------------------------------------------------------

namespace {

constexpr uint32_t kSprayKind = 4;

// The generator's next draw, stepped inline.
uint32_t SprayDraw(const GuestContext& c) { return (AdvanceRandomSeed(c) >> 16) & 0xFFFF; }

int32_t Pixels(int32_t n) { return n * 0x10000; }

// One effect of a spray: its fourth word, its spread across (x) and along
// (y) and its turn from the direction, each drawn in that order.
struct SprayShape {
  uint32_t across, along;  // the drawn offsets run 0..n-1 pixels, centred
  uint32_t turn;           // the turn runs 0..n-1, centred
  bool masked_turn;        // the turn is the draw's low 5 bits
};

void Spray(GuestContext& c, int32_t layer, int32_t x, int32_t y, int32_t direction, uint32_t word,
           const SprayShape& s) {
  CreationWords& spawn = Creation(c);
  spawn.extra = word;
  const uint32_t q1 = SprayDraw(c), q2 = SprayDraw(c), q3 = SprayDraw(c);
  spawn.x = AddWrap(x, Pixels(static_cast<int32_t>(q1 % s.across) - static_cast<int32_t>(s.across / 2)));
  spawn.y = AddWrap(y, Pixels(static_cast<int32_t>(q2 % s.along) - static_cast<int32_t>(s.along / 2)));
  const uint32_t turn = s.masked_turn ? q3 & (s.turn - 1) : q3 % s.turn;
  const int32_t d = AddWrap(direction, static_cast<int32_t>(turn) - static_cast<int32_t>(s.turn / 2));
  spawn.value = static_cast<uint32_t>(d);
  c.Call<uint32_t>(sym::SpawnParticleB, kSprayKind, layer, d, word);
}

// The kind and layer of a spray's effects, two above the object; the layer.
int32_t StartSpray(GuestContext& c, uint32_t object) {
  const int32_t layer = AddWrap(BaseDrawOrder(gp<ObjectRecord>(object)), 2);
  CreationWords& spawn = Creation(c);
  spawn.kind = kSprayKind;
  spawn.number = static_cast<uint32_t>(layer);
  return layer;
}

constexpr SprayShape kCloseSpray{9, 9, 32, true};
constexpr SprayShape kLongSpray{9, 25, 41, false};

}  // namespace

uint32_t SprayEffectsA(GuestContext& c, uint32_t object, int32_t x, int32_t y, int32_t direction) {
  const int32_t layer = StartSpray(c, object);
  for (uint32_t k = 0; k < 10; ++k) Spray(c, layer, x, y, direction, 16 + k, kCloseSpray);
  return 1;
}

uint32_t SprayEffectsB(GuestContext& c, uint32_t object, int32_t x, int32_t y, int32_t direction) {
  const int32_t layer = StartSpray(c, object);
  for (uint32_t word : {24u, 26u, 28u}) Spray(c, layer, x, y, direction, word, kLongSpray);
  return 1;
}

XRT_GUEST_ROUTINE(sym::PartStepWorkerA, StepPartPair<kPairRise>);
XRT_GUEST_ROUTINE(sym::PartStepWorkerB, StepPartPair<kPairFall>);
XRT_GUEST_ROUTINE(sym::PartStepWorkerC, (StepPart<PartFlagBlock, kPartStepC>));
XRT_GUEST_ROUTINE(sym::PartStepWorkerD, (StepPart<PartFlagBlock, kPartStepD>));
XRT_GUEST_ROUTINE(sym::PartStepWorkerE, (StepPart<PartSingleBlock, kPartStepE>));
XRT_GUEST_ROUTINE(sym::PartStepWorkerF, (StepPart<PartSingleBlock, kPartStepF>));
XRT_GUEST_ROUTINE(sym::PartStepWorkerG, (StepPart<PartSingleBlock, kPartStepG>));
XRT_GUEST_ROUTINE(sym::PartStepWorkerH, (StepPart<PartLimitBlock, kPartStepH>));
XRT_GUEST_ROUTINE(sym::PartStepWorkerI, (StepPart<PartFlagBlock, kPartStepI>));
XRT_GUEST_ROUTINE(sym::PartStepStarterA, StartPartPair<kPairStarterA>);
XRT_GUEST_ROUTINE(sym::PartStepStarterB, StartPartPair<kPairStarterB>);
XRT_GUEST_ROUTINE(sym::PartStepStarterC, (StartPart<PartFlagBlock, kPartStarterC>));
XRT_GUEST_ROUTINE(sym::PartStepStarterD, (StartPart<PartFlagBlock, kPartStarterD>));
XRT_GUEST_ROUTINE(sym::PartStepStarterE, (StartPart<PartFlagBlock, kPartStarterE>));
XRT_GUEST_ROUTINE(sym::PartStepStarterF, (StartPart<PartFlagBlock, kPartStarterF>));
XRT_GUEST_ROUTINE(sym::PartStepStarterG, (StartPart<PartSingleBlock, kPartStarterG>));
XRT_GUEST_ROUTINE(sym::PartStepStarterH, (StartPart<PartSingleBlock, kPartStarterH>));
XRT_GUEST_ROUTINE(sym::PartStepStarterI, (StartPart<PartSingleBlock, kPartStarterI>));
XRT_GUEST_ROUTINE(sym::PartStepStarterJ, (StartPart<PartSingleBlock, kPartStarterJ>));
XRT_GUEST_ROUTINE(sym::PartStepStarterK, (StartPart<PartFlagBlock, kPartStarterK>));
XRT_GUEST_ROUTINE(sym::PartStepStarterL, (StartPart<PartFlagBlock, kPartStarterL>));
XRT_GUEST_ROUTINE(sym::LevelRampUpWorkerB, RiseRamp<kCoreLevelRamp>);
XRT_GUEST_ROUTINE(sym::LevelRampDownWorkerB, FallRamp<kCoreLevelRamp>);
XRT_GUEST_ROUTINE(sym::LevelRampStarterB, LevelRampStarterB);
XRT_GUEST_ROUTINE(sym::SpinRampUpWorkerA, RiseRamp<kBodyASpinRamp>);
XRT_GUEST_ROUTINE(sym::SpinRampDownWorkerA, FallRamp<kBodyASpinRamp>);
XRT_GUEST_ROUTINE(sym::StartSpinRampA, StartSpinRampA);
XRT_GUEST_ROUTINE(sym::LevelRampSetB, LevelRampSetB);
XRT_GUEST_ROUTINE(sym::RestartFadeControllerB, RestartFadeControllerB);
XRT_GUEST_ROUTINE(sym::SprayEffectsA, SprayEffectsA);
XRT_GUEST_ROUTINE(sym::SprayEffectsB, SprayEffectsB);

}  // namespace orvane::module
