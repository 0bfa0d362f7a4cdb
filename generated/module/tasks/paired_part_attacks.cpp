// The paired-part unit's first attack pattern: a root that brings the unit
// to (120, 248) and turns into the cycle that runs for the unit's life, the
// attack starters the cycle starts as 5-pool tasks, and the fan attack, in
// which the two side parts spread out, burst four times by turns and then
// sweep once each.
//
// The cycle plays fan, attack B and attack C, each after the previous one
// ended; the fan gets the cycle's direction and flips it, B and C get the
// flipped one. Attack D's starter exists in the image but no cycle starts it.
//
// A routine that finds the task memory full writes nothing and ends its
// task; a worker is only installed with its block.
#include <cstdint>

#include "generated/module/objects/game_block.h"
#include "generated/module/stage/phase_cycles.h"
#include "generated/module/tasks/phase_task.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace paired_part_attacks {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

constexpr int32_t kCentreX = 0x780000;  // 120.0

// The unit's move starter and the hover routine it leaves on arrival.
constexpr CodeSymbol kMoveStarter = sym::BodyTravelStart;
constexpr CodeSymbol kHoverRoutine = sym::BodyWanderPhase;

// -- The unit's work area -------------------------------------------------

// A side part as the fan attack drives it.
struct PairPartRecord {
  be<int32_t> status;  // 1 once the part is out
  uint8_t others_4[40];
  be<int32_t> speed;
  be<int32_t> motion_state;  // 0 on a new destination, 4 once there
  be<int32_t> destination_x, destination_y;
  uint8_t others_60[4];
  be<int32_t> motion_mode;  // 4 on a new destination
  uint8_t others_68[732];
  be<int32_t> motion_kind;  // 3 on a new destination
};
XRT_CHECK_OFFSET(PairPartRecord, speed, 44);
XRT_CHECK_OFFSET(PairPartRecord, motion_state, 48);
XRT_CHECK_OFFSET(PairPartRecord, destination_y, 56);
XRT_CHECK_OFFSET(PairPartRecord, motion_mode, 64);
XRT_CHECK_OFFSET(PairPartRecord, motion_kind, 800);
XRT_CHECK_SIZE(PairPartRecord, 804);

struct PairUnitHead {
  be<uint32_t> object;  // the unit itself
  uint8_t others_4[4];
  be<int32_t> x, y;
  uint8_t others_16[12];
  be<int32_t> speed;
  be<int32_t> heading;
  uint8_t others_36[4];
  be<int32_t> selector;
  be<int32_t> layer;  // which x offset of the game block applies
  uint8_t others_48[28];
  PairPartRecord parts[2];  // left, right
};
XRT_CHECK_OFFSET(PairUnitHead, speed, 28);
XRT_CHECK_OFFSET(PairUnitHead, heading, 32);
XRT_CHECK_OFFSET(PairUnitHead, layer, 44);
XRT_CHECK_OFFSET(PairUnitHead, parts, 76);
XRT_CHECK_SIZE(PairUnitHead, 1684);

// The work area's words past the head.
class PairUnit {
 public:
  static constexpr uint32_t kPhase = 31768, kPartAngles = 33072, kPartAngleStride = 88;
  static constexpr uint32_t kPhaseWord35040 = 35040, kCycles = 35220;

  explicit PairUnit(uint32_t address) : address_(address) {}
  static PairUnit Of(gp<ObjectRecord> object) { return PairUnit(object->work_address.get()); }

  PairUnitHead* operator->() const { return gp<PairUnitHead>(address_).operator->(); }
  // 2 once the unit is ready to attack.
  be<int32_t>& phase() const { return At(kPhase); }
  be<int32_t>& part_angle(uint32_t k) const { return At(kPartAngles + kPartAngleStride * k); }
  be<int32_t>& word_35040() const { return At(kPhaseWord35040); }
  be<int32_t>& cycles() const { return At(kCycles); }

 private:
  be<int32_t>& At(uint32_t offset) const { return *gp<be<int32_t>>(address_ + offset); }
  uint32_t address_;
};

// -- The task blocks --------------------------------------------------------

struct CycleMemory {
  be<int32_t> state;
  be<int32_t> countdown;
  be<uint32_t> attack;     // the attack task started last
  be<int32_t> direction;   // +1 or -1
};
XRT_CHECK_SIZE(CycleMemory, 16);

// The fan attack's block; attacks C and D start from the same three words.
struct FanMemory {
  be<int32_t> state;
  be<int32_t> countdown;
  uint8_t unused_8[16];
  be<uint32_t> bursts[4];  // only the second is written after the start
  be<int32_t> direction;
};
XRT_CHECK_OFFSET(FanMemory, bursts, 24);
XRT_CHECK_OFFSET(FanMemory, direction, 40);
XRT_CHECK_SIZE(FanMemory, 44);

struct AttackBMemory {
  be<int32_t> state;
  be<int32_t> countdown;
  uint8_t worker_owned_8[32];
  be<int32_t> words[8];  // +40 .. +68: the worker's starting values
};
XRT_CHECK_OFFSET(AttackBMemory, words, 40);
XRT_CHECK_SIZE(AttackBMemory, 72);

// -- What the routines share --------------------------------------------

uint32_t AsWord(int32_t value) { return static_cast<uint32_t>(value); }

// Lowers the countdown; true when it is then 0 or less.
bool CountedDown(be<int32_t>& countdown) {
  countdown = SubWrap(countdown.get(), 1);
  return countdown.get() <= 0;
}

void Enter(const gp<CycleMemory>& m, int32_t state) {
  m->state = state;
  m->countdown = 0;
}
void Enter(const gp<FanMemory>& m, int32_t state, int32_t countdown) {
  m->state = state;
  m->countdown = countdown;
}

// -- Root and cycle -------------------------------------------------------

enum CycleState : int32_t { kAwaitPhase = 0, kFan = 10, kAttackB = 40, kAttackC = 30, kCycleEnd = 90 };

uint32_t PatternPairRoot0(const PhaseTask& t) {
  const gp<CycleMemory> m = t.TakeMemory<CycleMemory>();
  if (!m) return t.EndWithoutMemory();
  const PairUnit unit = PairUnit::Of(t.owner);
  m->state = kAwaitPhase;
  m->countdown = 0;
  m->direction = unit->x.get() < kCentreX ? 1 : -1;
  unit->speed = 4;
  unit->heading = 256;
  t.MoveOwner(kMoveStarter, 4, kCentreX, 0xF80000);
  unit.cycles() = 0;
  t.SwitchTo(sym::PatternPairCycle0);
  return 1;
}

// Starts an attack with its direction and marks it, so that its signal word
// reads 1 until the attack's task is gone. A full pool gives handle 0, which
// reads as an attack already over.
void StartAttack(const PhaseTask& t, const gp<CycleMemory>& m, CodeSymbol starter, int32_t direction) {
  const uint32_t task = t.StartWithWords(sym::StartTask5, starter, {AsWord(direction)});
  m->attack = task;
  t.c.Call<uint32_t>(sym::MarkTask5, t.manager, task);
}

bool AttackOver(const PhaseTask& t, const gp<CycleMemory>& m) {
  return t.c.Call<uint32_t>(sym::GetTaskWord5, t.manager, m->attack.get()) == 0;
}

uint32_t PatternPairCycle0(const PhaseTask& t) {
  const gp<CycleMemory> m = t.Memory5<CycleMemory>();
  if (!m) return t.EndWithoutMemory();
  const PairUnit unit = PairUnit::Of(t.owner);
  switch (m->state.get()) {
    case kAwaitPhase:
      if (unit.phase().get() != 2 || !CountedDown(m->countdown)) break;
      unit.word_35040() = 0;
      Enter(m, kFan);
      break;
    case kFan: {
      if (!CountedDown(m->countdown)) break;
      const int32_t d = m->direction.get();
      m->direction = -d;
      StartAttack(t, m, sym::PatternPairFanStart0, d);
      Enter(m, kAttackB);
      break;
    }
    case kAttackB:
      if (!AttackOver(t, m) || !CountedDown(m->countdown)) break;
      StartAttack(t, m, sym::PatternPairStartB0, m->direction.get());
      Enter(m, kAttackC);
      break;
    case kAttackC:
      if (!AttackOver(t, m) || !CountedDown(m->countdown)) break;
      StartAttack(t, m, sym::PatternPairStartC0, m->direction.get());
      Enter(m, kCycleEnd);
      break;
    case kCycleEnd:
      if (!AttackOver(t, m) || !CountedDown(m->countdown)) break;
      unit.cycles() = AddWrap(unit.cycles().get(), 1);
      Enter(m, kFan);
      break;
    default:
      break;
  }
  return 1;
}

// -- The starters ---------------------------------------------------------

int32_t Direction(const gp<be<int32_t>>& parameters) { return parameters[0].get(); }

uint32_t StartFanLike(const PhaseTask& t, gp<be<int32_t>> parameters, CodeSymbol worker) {
  const gp<FanMemory> m = t.TakeMemory<FanMemory>();
  if (!m) return t.EndWithoutMemory();
  m->state = 0;
  m->countdown = 0;
  m->direction = Direction(parameters);
  t.SwitchTo(worker);
  return 1;
}

uint32_t PatternPairStartB0(const PhaseTask& t, gp<be<int32_t>> parameters) {
  const gp<AttackBMemory> m = t.TakeMemory<AttackBMemory>();
  if (!m) return t.EndWithoutMemory();
  m->state = 0;
  m->countdown = 0;
  // The random bit is bit 16 of the seed advanced once, as RandomInt(1)
  // gives it.
  const int32_t random_bit = static_cast<int32_t>((AdvanceSeed(t.c) >> 16) & 1);
  const int32_t words[8] = {0, 64, random_bit, 4, 3, 0, 1, Direction(parameters)};
  for (uint32_t i = 0; i < 8; ++i) m->words[i] = words[i];
  t.SwitchTo(sym::AttackDriverC);
  return 1;
}

// -- The fan attack ---------------------------------------------------------

enum FanState : int32_t {
  kFanMove = 0,
  kFanSpread = 1,
  kFanFirstBurst = 5,
  kFanSecondBurst = 6,
  kFanThirdBurst = 7,
  kFanFourthBurst = 8,
  kFanFirstSweep = 10,
  kFanSecondSweep = 11,
  kFanEnd = 90,
};

// Where a side part goes: its angle, speed and the offset of its
// destination from the unit (x + its x offset, y).
struct PartAim {
  int32_t angle[2];
  int32_t speed;
  int32_t dx, dy;  // part 0 goes to -dx, part 1 to +dx
};
constexpr PartAim kSpread{{336, 176}, 16, 0x5C0000, 0x300000};
constexpr PartAim kSweepAim{{320, 192}, 8, 0x4C0000, 0x400000};

// Sends side part k (0 left, 1 right) of the unit that the owner's work
// area names towards its destination.
void AimPart(const GuestContext& c, const PairUnit& owner_unit, uint32_t k, const PartAim& aim) {
  const PairUnit unit = PairUnit::Of(gp<ObjectRecord>(owner_unit->object.get()));
  const int32_t x = unit->x.get(), y = unit->y.get();
  const int32_t offset = GameBlock::Current(c).layer_x_offset(static_cast<uint32_t>(unit->layer.get())).get();
  const int32_t base = AddWrap(x, offset);
  unit.part_angle(k) = aim.angle[k];
  PairPartRecord& part = unit->parts[k];
  part.speed = aim.speed;
  part.motion_state = 0;
  part.destination_x = k == 0 ? SubWrap(base, aim.dx) : AddWrap(base, aim.dx);
  part.destination_y = SubWrap(y, aim.dy);
  part.motion_mode = 4;
  part.motion_kind = 3;
}

// The unit flies to (120, 292) at speed 12.
void FanMove(const PhaseTask& t) {
  PairUnit::Of(t.owner)->speed = 12;
  t.MoveOwner(kMoveStarter, 1, kCentreX, 0x1240000);
}

uint32_t Flag(bool set) { return set ? 1 : 0; }

void Burst(const PhaseTask& t, const gp<FanMemory>& m, int32_t word, bool side) {
  m->bursts[1] = t.StartWithWords(sym::StartTask30, sym::PairPartBurstStart, {AsWord(word), Flag(side)});
}
void Sweep(const PhaseTask& t, const gp<FanMemory>& m, int32_t word, bool side) {
  m->bursts[1] = t.StartWithWords(sym::StartTask30, sym::PairPartSweepStart, {AsWord(word), Flag(side)});
}

bool PartReady(const PairPartRecord& part) { return part.status.get() == 1 && part.motion_state.get() == 4; }

bool BurstsOver(const PhaseTask& t, const gp<FanMemory>& m) {
  for (uint32_t i = 0; i < 4; ++i) {
    if (t.Runs30(m->bursts[i].get())) return false;
  }
  return true;
}

uint32_t PatternPairFan0(const PhaseTask& t) {
  const gp<FanMemory> m = t.Memory5<FanMemory>();
  if (!m) return t.EndWithoutMemory();
  const PairUnit unit = PairUnit::Of(t.owner);
  const int32_t d = m->direction.get();
  switch (m->state.get()) {
    case kFanMove:
      if (!CountedDown(m->countdown)) break;
      FanMove(t);
      for (uint32_t i = 0; i < 4; ++i) m->bursts[i] = 0;
      Enter(m, kFanSpread, 0);
      break;
    case kFanSpread:
      if (!t.MoverIdle(kHoverRoutine) || !CountedDown(m->countdown)) break;
      AimPart(t.c, unit, 0, kSpread);
      AimPart(t.c, unit, 1, kSpread);
      Enter(m, kFanFirstBurst, 0);
      break;
    case kFanFirstBurst:
      if (!PartReady(unit->parts[0]) || !PartReady(unit->parts[1]) || !CountedDown(m->countdown)) break;
      Burst(t, m, 6, d > 0);
      Enter(m, kFanSecondBurst, 32);
      break;
    case kFanSecondBurst:
      if (!CountedDown(m->countdown)) break;
      Burst(t, m, 7, d < 0);
      Enter(m, kFanThirdBurst, 32);
      break;
    case kFanThirdBurst:
      if (!CountedDown(m->countdown)) break;
      Burst(t, m, 8, d > 0);
      Enter(m, kFanFourthBurst, 24);
      break;
    case kFanFourthBurst:
      if (!CountedDown(m->countdown)) break;
      Burst(t, m, 9, d < 0);
      Enter(m, kFanFirstSweep, 24);
      break;
    case kFanFirstSweep: {
      if (!BurstsOver(t, m) || !t.MoverIdle(kHoverRoutine) || !CountedDown(m->countdown)) break;
      FanMove(t);
      const bool side = d > 0;
      AimPart(t.c, unit, Flag(side), kSweepAim);
      Sweep(t, m, Build().pair_fan_sweeps.first_word, side);
      Enter(m, kFanSecondSweep, Build().pair_fan_sweeps.second_after);
      break;
    }
    case kFanSecondSweep: {
      if (!CountedDown(m->countdown)) break;
      const bool side = d < 0;
      AimPart(t.c, unit, Flag(side), kSweepAim);
      Sweep(t, m, Build().pair_fan_sweeps.second_word, side);
      Enter(m, kFanEnd, 64);
      break;
    }
    case kFanEnd:
      if (t.Runs30(m->bursts[1].get()) || !CountedDown(m->countdown)) break;
      t.c.Call<uint32_t>(sym::KillTask5, t.manager, t.handle);
      break;
    default:
      break;
  }
  return 1;
}

// -- The seven routines -------------------------------------------------------

PhaseTask TaskOf(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  return PhaseTask{c, owner, manager, handle};
}

uint32_t RootTask(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  return PatternPairRoot0(TaskOf(c, owner, manager, handle));
}
uint32_t CycleTask(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  return PatternPairCycle0(TaskOf(c, owner, manager, handle));
}
uint32_t FanStartTask(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle,
                      gp<be<int32_t>> parameters) {
  return StartFanLike(TaskOf(c, owner, manager, handle), parameters, sym::PatternPairFan0);
}
uint32_t StartBTask(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle,
                    gp<be<int32_t>> parameters) {
  return PatternPairStartB0(TaskOf(c, owner, manager, handle), parameters);
}
uint32_t StartCTask(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle,
                    gp<be<int32_t>> parameters) {
  return StartFanLike(TaskOf(c, owner, manager, handle), parameters, sym::PairAttackC);
}
uint32_t StartDTask(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle,
                    gp<be<int32_t>> parameters) {
  return StartFanLike(TaskOf(c, owner, manager, handle), parameters, sym::SweepAttackC);
}
uint32_t FanTask(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  return PatternPairFan0(TaskOf(c, owner, manager, handle));
}

}  // namespace paired_part_attacks
}  // namespace

XRT_GUEST_ROUTINE(sym::PatternPairRoot0, paired_part_attacks::RootTask);
XRT_GUEST_ROUTINE(sym::PatternPairCycle0, paired_part_attacks::CycleTask);
XRT_GUEST_ROUTINE(sym::PatternPairFanStart0, paired_part_attacks::FanStartTask);
XRT_GUEST_ROUTINE(sym::PatternPairStartB0, paired_part_attacks::StartBTask);
XRT_GUEST_ROUTINE(sym::PatternPairStartC0, paired_part_attacks::StartCTask);
XRT_GUEST_ROUTINE(sym::PatternPairStartD0, paired_part_attacks::StartDTask);
XRT_GUEST_ROUTINE(sym::PatternPairFan0, paired_part_attacks::FanTask);

}  // namespace orvane::module
