// The phase unit's attack tasks on its 20-record pool: the starters that set
// an attack code, its period and its sound and hand over to a worker, the
// common attack workers of codes 6 and 4 and the common starter that hands
// the composite main task's opening over to code 11, in the unit's version,
// and the unit's own three workers: the exhaust of code 12, the item spray
// of code 11 and the long charge of code 10 with its two item rings.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/enemies/phase_unit.h"
#include "generated/module/enemies/phase_unit_steps.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace phase_unit_attacks {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr int32_t kPx = 0x10000;

// The block of the starters that count a period.
struct AttackBlock {
  be<int32_t> word_0;
  be<uint32_t> record;  // the attack record
  be<int32_t> period, reload;
  be<int32_t> saved_a, saved_b;
};
XRT_CHECK_SIZE(AttackBlock, 24);

// The block of attack code 10.
struct ChargeBlock {
  be<int32_t> state;  // 0, 10, 20, 30
  be<int32_t> countdown;
  be<int32_t> count;
  be<int32_t> word_12;
  be<int32_t> word_16;
  be<int32_t> period, reload;
};
XRT_CHECK_SIZE(ChargeBlock, 28);

constexpr uint32_t kSoundChannel = 6;
constexpr uint32_t kSoundHigh = 251, kSoundLow = 249;
constexpr uint32_t kSoundVolume = 125, kSoundPriority = 254;
constexpr int32_t kChargeFade = 255;
constexpr int32_t kChargeFadeStep = 6;
constexpr int32_t kRingItems = 32;
constexpr int32_t kRingRadius = 3584;

// The unit's sound, pushed only while callback channel 6 is free. A channel
// that hands back no result record pushes nothing instead of reading guest
// address 0.
void PushUnitSound(GuestContext& c, uint32_t sound) {
  const uint32_t result = c.Call<uint32_t>(sym::ClearChannelResult, kSoundChannel);
  if (result == 0 || gp<be<uint32_t>>(result)->get() != 0) return;
  c.Call(sym::PushSoundCommand, kSoundChannel, sound, kSoundVolume, kSoundPriority);
}

uint32_t AttackAddress(gp<ObjectRecord> object) {
  return PhaseUnitOf(object).address() + static_cast<uint32_t>(offsetof(PhaseUnitWork, attack));
}

// A starter: the block names the attack record, the cycle restarts for a
// new code, the period is set; `extra` does the starter's own part.
template <typename Extra>
uint32_t StartAttack(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle, int32_t code,
                     int32_t period, CodeSymbol worker, Extra&& extra) {
  const TaskRun run(c, object.address(), manager, handle);
  return StartWorker<AttackBlock>(run, worker, [&](gp<AttackBlock> b) {
    b->record = AttackAddress(object);
    PhaseUnitAttack& attack = PhaseUnitOf(object)->attack;
    if (attack.code.get() != code) attack.cycle = 0;
    attack.code = code;
    b->period = period;
    b->reload = period;
    extra(*b);
  });
}

uint32_t StartAttackCode1(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle) {
  return StartAttack(c, object, manager, handle, 1, 2, sym::AttackWorkerC, [&](AttackBlock&) {
    PhaseUnitWork& w = *PhaseUnitOf(object);
    PushUnitSound(c, (w.toggle.get() & 1) != 0 ? kSoundHigh : kSoundLow);
    w.toggle = w.toggle.get() + 1;
  });
}

// Codes 4 and 5 sound their charge, and now and then the high sound.
void ChargeSounds(GuestContext& c) {
  c.Call(sym::PushSoundCommandB, 4u, 122u, 61u, 254u);
  if (c.Call<uint32_t>(sym::RandomInt, 5u) < 2) PushUnitSound(c, kSoundHigh);
}

uint32_t StartAttackCode4(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle) {
  return StartAttack(c, object, manager, handle, 4, 2, sym::AttackWorkerB, [&](AttackBlock&) { ChargeSounds(c); });
}
uint32_t StartAttackCode5(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle) {
  return StartAttack(c, object, manager, handle, 5, 2, sym::AttackWorkerD, [&](AttackBlock&) { ChargeSounds(c); });
}
uint32_t StartAttackCode6(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle) {
  return StartAttack(c, object, manager, handle, 6, 2, sym::AttackWorkerA,
                     [&](AttackBlock&) { PushUnitSound(c, kSoundLow); });
}
// Code 3 is the common four-step part-frame run, which leaves the record
// idle at code 0.
uint32_t StartAttackCode3(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle) {
  return StartAttack(c, object, manager, handle, 3, 3, sym::MainPartFrameRunD, [](AttackBlock&) {});
}
// The composite main task's opening attack: the common starter hands its
// task straight to the item spray of code 11. It takes no block and sets no
// code, so the spray runs only while the attack record is in that code;
// otherwise it ends on its first frame and the main task goes on.
uint32_t CompositeTaskA(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle) {
  return TaskRun(c, object.address(), manager, handle).SwitchTo(sym::RunAttackCode11);
}
uint32_t StartAttackCode12(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle) {
  return StartAttack(c, object, manager, handle, 12, 3, sym::RunAttackCode12, [&](AttackBlock& b) {
    const PhaseUnitWork& w = *PhaseUnitOf(object);
    b.saved_a = w.drift_x.get();
    b.saved_b = w.drift_y.get();
  });
}

uint32_t StartAttackCode10(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object.address(), manager, handle);
  return StartWorker<ChargeBlock>(run, sym::RunAttackCode10, [&](gp<ChargeBlock> b) {
    b->state = 0;
    b->countdown = 0;
    PhaseUnitWork& w = *PhaseUnitOf(object);
    w.code10_fade = kChargeFade;
    w.attack.code = 10;
    w.attack.cycle = 0;
    // The charge's companion object takes the first free record.
    const gp<ObjectRecord> records(c.Address(sym::ObjectTable));
    for (uint32_t i = 0; i < kObjectCount; ++i) {
      const gp<ObjectRecord> record(records.address() + i * kObjectRecordSize);
      if (record->active.get() != 0) continue;
      const uint32_t routine = Word(c, sym::ChargeCompanionRoutine);
      record->update = routine;
      if (routine != 0) {
        c.Call(sym::ActivateObjectRecord, record.address());
        record->y = 0;
        record->x = 2;
        record->type = 159;
      }
      break;
    }
  });
}

// Counts the period down; at 0 it reloads and the cycle rises. True when
// the period ran out.
bool CountPeriod(AttackBlock& b, PhaseUnitAttack& attack) {
  b.period = SubWrap(b.period.get(), 1);
  if (b.period.get() > 0) return false;
  b.period = b.reload.get();
  attack.cycle = AddWrap(attack.cycle.get(), 1);
  return true;
}

// A worker that steps the attack record's cycle while the code is its own
// and, past its last cycle, leaves the record at cycle 0 in the next code.
struct AttackRun {
  int32_t code, last_cycle, next_code;
};
//                           code last next
constexpr AttackRun kAttackRunA{6, 11, 7};
constexpr AttackRun kAttackRunB{4, 15, 7};
// Code 5 counts in the same way but has no last cycle of its own: it runs
// until the unit's next attack sets another code.
constexpr AttackRun kAttackRunD{5, INT32_MAX, 5};

template <const AttackRun& R>
uint32_t AttackRunFrame(GuestContext&, gp<ObjectRecord>, const TaskRun& run, AttackBlock& b) {
  PhaseUnitAttack& attack = *gp<PhaseUnitAttack>(b.record.get());
  if (attack.code.get() != R.code) return run.End();
  if (CountPeriod(b, attack) && attack.cycle.get() > R.last_cycle) {
    attack.cycle = 0;
    attack.code = R.next_code;
    return run.End();
  }
  return 1;
}

int32_t Random(GuestContext& c, uint32_t n) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); }

void SetEffectWords(CreationWords& block, int32_t kind, int32_t layer, int32_t direction) {
  block.kind = static_cast<uint32_t>(kind);
  block.number = static_cast<uint32_t>(layer);
  block.value = static_cast<uint32_t>(direction);
  block.extra = 0;
}

// An effect of the 64-entry ring at (x, y) through the effect block; a
// plain one sets the position alone.
void Effect(GuestContext& c, int32_t x, int32_t y, int32_t kind, int32_t layer, int32_t direction,
            bool plain = false) {
  CreationWords& block = Creation(c);
  block.x = x;
  block.y = y;
  if (!plain) SetEffectWords(block, kind, layer, direction);
  c.Call<uint32_t>(sym::AllocEffectEntry64, kind, layer, direction, 0u);
}

uint32_t Code12Frame(GuestContext& c, gp<ObjectRecord> object, const TaskRun& run, AttackBlock& b) {
  PhaseUnitWork& w = *PhaseUnitOf(object);
  PhaseUnitAttack& attack = w.attack;
  if (attack.code.get() != 12) return run.End();
  const int32_t t = AddWrap(w.move_speed.get(), 1);
  w.move_speed = t;
  const int32_t cosine = Sine(c, static_cast<uint32_t>(w.move_heading.get()) + 128);
  w.drift_x = AddWrap(w.drift_x.get(), MulWrap(cosine, t) / 4);
  w.drift_y = SubWrap(w.drift_y.get(), MulWrap(MulWrap(2, cosine), t) / 3);
  const uint32_t frame = Word(c, sym::StageFrameCounter);
  if ((frame & 3) == 0) {
    const int32_t dx = Random(c, 48);
    const int32_t dy = Random(c, 24);
    Effect(c, AddWrap(w.x, MulWrap(dx - 24, kPx)), SubWrap(w.y, MulWrap(dy + 32, kPx)), 12, 117, 0, true);
    const int32_t r = Random(c, 32);
    const int32_t up = Random(c, 32);
    Effect(c, AddWrap(w.x, MulWrap(r - 16, kPx)), SubWrap(w.y, MulWrap(up + 16, kPx)), 13, 120,
           (r - 16) & static_cast<int32_t>(kAngleMask));
  } else if ((frame & 3) == 2) {
    const int32_t r = Random(c, 8);
    Effect(c, AddWrap(w.x, MulWrap(r - 4, kPx)), w.y, 13, 125, (r - 4) & static_cast<int32_t>(kAngleMask));
  }
  if (CountPeriod(b, attack) && attack.cycle.get() > 23) {
    attack.cycle = 0;
    attack.code = 13;
    return run.End();
  }
  return 1;
}

uint32_t Code11Frame(GuestContext& c, gp<ObjectRecord> object, const TaskRun& run, AttackBlock& b) {
  PhaseUnitWork& w = *PhaseUnitOf(object);
  PhaseUnitAttack& attack = w.attack;
  if (attack.code.get() != 11) return run.End();
  const uint32_t frame = Word(c, sym::StageFrameCounter);
  const int32_t low5 = static_cast<int32_t>(frame & 31), low4 = static_cast<int32_t>(frame & 15);
  SpawnPhaseUnitItem(c, object, 2, attack.x, attack.y, 115, (464 + Random(c, 112)) & static_cast<int32_t>(kAngleMask),
                     16 + low5, low4);
  if ((frame & 3) == 0) SpawnPhaseUnitItem(c, object, 2, attack.x, attack.y, 114, Random(c, 511), 48 + low5, low4);
  if ((frame & 1) == 0) {
    const int32_t v = Random(c, 5);
    const int32_t dx = Random(c, 32);
    const int32_t dy = Random(c, 32);
    const int32_t layer = v < 2 ? 220 : 117;
    Effect(c, AddWrap(w.x, MulWrap(dx - 16, kPx)), SubWrap(w.y, MulWrap(dy + 32, kPx)), 12, layer, 0);
  }
  if (CountPeriod(b, attack) && attack.cycle.get() > 14) {
    attack.cycle = 15;
    return run.End();
  }
  return 1;
}

uint32_t Code10Frame(GuestContext& c, gp<ObjectRecord> object, const TaskRun& run, ChargeBlock& b) {
  PhaseUnitWork& w = *PhaseUnitOf(object);
  PhaseUnitAttack& attack = w.attack;
  switch (b.state.get()) {
    case 0:
      b.countdown = SubWrap(b.countdown.get(), 1);
      if (b.countdown.get() < 0) {
        b.word_12 = 0;
        b.countdown = 0;
        b.count = 72;
        b.period = 0;
        b.reload = 0;
        b.state = 10;
      }
      return 1;
    case 10:
      b.period = SubWrap(b.period.get(), 1);
      if (b.period.get() < 0) {
        b.period = AddWrap(b.reload.get(), b.count.get() <= 19 ? 1 : 0);
        attack.cycle = AddWrap(attack.cycle.get(), 1);
        if (attack.cycle.get() > 16) attack.cycle = 0;
      }
      b.count = SubWrap(b.count.get(), 1);
      if (b.count.get() < 0) {
        b.countdown = 0;
        b.period = 3;
        b.reload = 3;
        b.state = 20;
      }
      return 1;
    case 20:
      w.code10_fade = std::max(SubWrap(w.code10_fade.get(), kChargeFadeStep), 0);
      b.period = SubWrap(b.period.get(), 1);
      if (b.period.get() < 0) {
        b.period = b.reload.get();
        attack.cycle = AddWrap(attack.cycle.get(), 1);
        if (attack.cycle.get() == 18) {
          // The ring closes in on the unit from a cone of points around it.
          for (int32_t i = 0; i < kRingItems; ++i) {
            const uint32_t d = static_cast<uint32_t>(400 + Random(c, 224)) & kAngleMask;
            const int32_t px = AddWrap(w.x, MulWrap(kRingRadius, Sine(c, d)));
            const int32_t py = AddWrap(w.y, MulWrap(kRingRadius, Sine(c, d + 128)));
            const int32_t angle = static_cast<int32_t>(c.Call<uint32_t>(sym::DirectionToward, w.x.get(), w.y.get(), px, py));
            SpawnPhaseUnitItem(c, object, 0, px, py, 113, angle, 48 + i % 16 + Random(c, 4), i % 16);
          }
        }
        if (attack.cycle.get() > 23) {
          attack.cycle = 0;
          attack.code = 0;
          b.countdown = 32;
          b.state = 30;
        }
      }
      return 1;
    case 30:
      b.countdown = SubWrap(b.countdown.get(), 1);
      if (b.countdown.get() >= 0) return 1;
      // The closing ring: evenly spaced, 16 steps apart.
      for (int32_t i = 0; i < kRingItems; ++i) {
        SpawnPhaseUnitItem(c, object, 1, w.x, w.y, 113, 16 * i, 32 + i % 16 + Random(c, 4), i % 16);
      }
      return run.End();
    default:
      return 1;
  }
}

template <typename Block, typename Step>
uint32_t Worker(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle, Step step) {
  const TaskRun run(c, object.address(), manager, handle);
  return RunWorker<Block>(run, [&](gp<Block> b) { return step(c, object, run, *b); });
}

uint32_t RunAttackCode12(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle) {
  return Worker<AttackBlock>(c, object, manager, handle, Code12Frame);
}
uint32_t RunAttackCode11(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle) {
  return Worker<AttackBlock>(c, object, manager, handle, Code11Frame);
}
uint32_t RunAttackCode10(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle) {
  return Worker<ChargeBlock>(c, object, manager, handle, Code10Frame);
}
uint32_t AttackWorkerA(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle) {
  return Worker<AttackBlock>(c, object, manager, handle, AttackRunFrame<kAttackRunA>);
}
uint32_t AttackWorkerB(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle) {
  return Worker<AttackBlock>(c, object, manager, handle, AttackRunFrame<kAttackRunB>);
}
uint32_t AttackWorkerD(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle) {
  return Worker<AttackBlock>(c, object, manager, handle, AttackRunFrame<kAttackRunD>);
}

void PushUnitSound251(GuestContext& c) { PushUnitSound(c, kSoundHigh); }
void PushUnitSound249(GuestContext& c) { PushUnitSound(c, kSoundLow); }

}  // namespace phase_unit_attacks
}  // namespace

#define PHASE_UNIT_ATTACK(name) \
  ORVANE_ROUTINE_VERSIONS(sym::name, &BuildDescriptor::phase_unit_routines, kNotBuilt, &phase_unit_attacks::name)

PHASE_UNIT_ATTACK(StartAttackCode1);
PHASE_UNIT_ATTACK(StartAttackCode3);
PHASE_UNIT_ATTACK(StartAttackCode4);
PHASE_UNIT_ATTACK(StartAttackCode5);
PHASE_UNIT_ATTACK(StartAttackCode6);
PHASE_UNIT_ATTACK(StartAttackCode10);
PHASE_UNIT_ATTACK(StartAttackCode12);
PHASE_UNIT_ATTACK(CompositeTaskA);
PHASE_UNIT_ATTACK(RunAttackCode10);
PHASE_UNIT_ATTACK(RunAttackCode11);
PHASE_UNIT_ATTACK(RunAttackCode12);
PHASE_UNIT_ATTACK(AttackWorkerA);
PHASE_UNIT_ATTACK(AttackWorkerB);
PHASE_UNIT_ATTACK(AttackWorkerD);
PHASE_UNIT_ATTACK(PushUnitSound251);
PHASE_UNIT_ATTACK(PushUnitSound249);

#undef PHASE_UNIT_ATTACK

}  // namespace orvane::module
