// Object type 1a-10: one damageable part whose health runs through three
// gauge bars, three phases each ended by damage (with a kill score) or by
// its time limit, and the glow, pulse and grey levels its draw task 1a-11
// reads. Phase B always goes on into phase C; only phase C defeats, and
// only while the play mode allows it.
//
// Index: set-up; per-frame update; damage and phase ends; time limits;
// the phase-end report; removal and the small routines.

#include "generated/module/enemies/type_1a10.h"

#include <algorithm>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/phase_requests.h"
#include "generated/module/enemies/type_1a11_draw.h"
#include "generated/module/enemies/type_1a9.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/objects/kill_score.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

enum Type1a10Phase : uint32_t { kType1a10PhaseA = 0, kType1a10PhaseB = 1, kType1a10PhaseC = 2 };
enum Type1a10End : uint32_t { kType1a10EndA = 1, kType1a10EndB = 2, kType1a10Defeat = 3 };

constexpr uint32_t kType1a10LayerBase = 83;
constexpr int32_t kType1a10ShadowDx = 0x200000;
constexpr int32_t kType1a10ShadowDy = -0x600000;
constexpr int32_t kType1a10StartWord16 = 16;
constexpr int32_t kType1a10StartAngle = 256;
constexpr int32_t kType1a10ArmDrop = 0x400000;
constexpr int32_t kType1a10AttachmentDrop = 0x300000;
constexpr int32_t kType1a10StartGrey = 64;
constexpr uint32_t kType1a10ThirdCell = 2;
// While the play mode holds the enemy, a fatal hit leaves this much health
// and an expired last time limit starts again with this many frames.
constexpr int32_t kType1a10HeldHealth = 512;
constexpr int32_t kType1a10HeldTime = 300;
// The value the phase-end report cancels the enemy bullets with.
constexpr uint32_t kType1a10BulletCancelValue = 96;
constexpr uint32_t kType1a10PhaseBEvent = 7;
constexpr uint32_t kType1a10DefeatEvent = 8;

// The 22 words the owner's motion starts with, on every sixth motion record.
constexpr int32_t kType1a10MotionStarts[] = {256, 148, 220, 210, 218, 294, 302, 292, 328, 256, 260,
                                             268, 296, 304, 294, 302, 294, 302, 258, 266, 292, 328};
static_assert(std::size(kType1a10MotionStarts) * 6 <= kType1a10MotionRecords);

// Health by the game block's mode word (any mode but 1 and 2 takes mode 0's):
// the total and the three bars; phase A ends when the first bar is gone,
// phase B when the second is.
struct Type1a10ModeHealth {
  int32_t total;
  int32_t bars[3];
};
constexpr Type1a10ModeHealth kType1a10ModeHealth[] = {
    {0x1B9580, {0xB4580, 0x7FC80, 0x85380}},
    {0x260180, {0xEAB80, 0xA5D80, 0xCF880}},
    {0x2C3C80, {0x12A280, 0xA9780, 0xF0280}},
};
constexpr DataSymbol kType1a10ModePartTables[] = {sym::Type1a10PartTable0, sym::Type1a10PartTable1,
                                                  sym::Type1a10PartTable2};

// The kill-score words: a row of four (one per mode) for the end of phase A,
// of phase B and for the defeat.
constexpr uint32_t kType1a10ScoreRowWords = 4;

// The controller tasks that take over after each end.
constexpr CodeSymbol kType1a10AfterEnd[] = {
    sym::Type1a10ControllerStart, sym::Type1a10ControllerPhaseB, sym::Type1a10ControllerPhaseC,
    sym::Type1a10ControllerDefeat};

gp<ObjectRecord> Type1a10ObjectOf(gp<Type1a10Work> work) { return gp<ObjectRecord>(work->object); }

gp<HitEntry> Type1a10PartEntry(gp<Type1a10Work> work) {
  return gp<HitEntry>(work->part.entry);
}

bool Type1a10PlayModeHoldsDefeat(const GuestContext& c) {
  return GameBlock::Current(c).hit_mode() == 0;
}

// ---- The phase-end report ----------------------------------------------

// Cancels every active enemy bullet with the request value 96.
void Type1a10ReportPhaseEndBase(GuestContext& c, gp<Type1a10PhaseEndRecord> record) {
  CancelEnemyBullets(c, kType1a10BulletCancelValue, record->kind, record->source_word_20,
                     record->source, record->source_word_c);
}

// The first character's normal module's report: its own request flags, and
// a tied request through the request word without the fourth word.
void SetRequestWordPairB(GuestContext& c, gp<Type1a10PhaseEndRecord> record) {
  PostUnitRequest(c, kType1a10BulletCancelValue, record->kind, record->source_word_20, record->source);
}

void Type1a10ReportPhaseEnd(GuestContext& c, gp<Type1a10PhaseEndRecord> record) {
  RunVersion<&Type1a10ReportPhaseEndBase, &SetRequestWordPairB>(Build().unit_defeat, c, record);
}

// Ends every task of the three pools and starts the controller that takes
// over after `end`.
void Type1a10HandOver(GuestContext& c, gp<Type1a10Work> work, uint32_t end) {
  const uint32_t manager = work->manager;
  c.Call<uint32_t>(sym::KillAllTasks30, manager);
  c.Call<uint32_t>(sym::KillAllTasks5, manager);
  c.Call<uint32_t>(sym::KillAllTasks20, manager);
  c.Call<uint32_t>(sym::StartTask5, manager, c.Address(kType1a10AfterEnd[end]), 0u);
}

// ---- Damage and phase ends ---------------------------------------------

// The source's chain word and its two words that the object keeps for the
// pieces' credit. The first character's normal module's defeat reads them
// on its own player record (the lifetime pick-up total at +168 and the word
// at +184, where the base build reads +164 and +176), and the third
// character's modules on theirs (+184 and +196), as the unit's other
// defeats do: so they are read by the library's layout.
void Type1a10FillPhaseEnd(Type1a10PhaseEndRecord& record, gp<ObjectRecord> object,
                          gp<HitRecord> hit) {
  const uint32_t source = hit->source;
  const HitSource from = HitSourceOf(source);
  record.kind = kPhaseEndedByDamage;
  record.source_word_20 = from.value;
  record.source_word_b = from.b;
  record.source_word_c = from.c;
  record.source = source;
  object->free_words[0] = from.b;
  object->free_words[1] = from.c;
}

uint32_t Type1a10Points(GuestContext& c, gp<Type1a10Work> work, uint32_t row, gp<HitRecord> hit) {
  const uint32_t score =
      Word(c, sym::Type1a10KillScores, row * kType1a10ScoreRowWords + work->mode);
  return score + KillBonus(c, hit);
}

// The end of a phase by damage, or the defeat: the kill score, the bullet
// cancel and the controller of what follows. The first character's normal
// module scores through its two-word kill score, reports with its own
// request routine and raises no one-shot events.
void Type1a10EndPhase(GuestContext& c, uint32_t end, gp<Type1a10Work> work, gp<HitRecord> hit) {
  const gp<ObjectRecord> object = Type1a10ObjectOf(work);
  const bool events = Build().unit_defeat == UnitDefeatVersion::kBase;
  Type1a3Part& part = work->part;
  Type1a10PhaseWords& phases = *Type1a10Phases(work);
  // Any call marks a phase ended, whatever its kind; only kinds 1 to 3 go
  // on. The first character's normal module's handler keeps this step too:
  // it departs from this routine only in its score, requests and events.
  work->phase_ended = 1;
  switch (end) {
    case kType1a10EndA:
      work->no_damage = 1;
      work->phase = kType1a10PhaseB;
      phases.phase_done[0] = 1;
      AwardKill(c, object.address(), hit.address(), Type1a10Points(c, work, 0, hit));
      part.health = phases.t1.get();
      c.Call(sym::Type1a10ReportPhaseEnd, Type1a10PhaseEnd(work, 0));
      Type1a10HandOver(c, work, kType1a10EndA);
      break;
    case kType1a10EndB:
      work->no_damage = 1;
      phases.phase_done[1] = 1;
      work->phase = kType1a10PhaseC;
      AwardKill(c, object.address(), hit.address(), Type1a10Points(c, work, 1, hit));
      part.health = phases.t2.get();
      c.Call(sym::Type1a10ReportPhaseEnd, Type1a10PhaseEnd(work, 1));
      Type1a10HandOver(c, work, kType1a10EndB);
      if (events) RaiseOneShotEvent(c, kType1a10PhaseBEvent);
      break;
    case kType1a10Defeat:
      work->no_damage = 1;
      phases.phase_done[2] = 1;
      AwardKill(c, object.address(), hit.address(), Type1a10Points(c, work, 2, hit));
      work->defeated = 1;
      part.health = 0;
      part.no_blink = 1;
      SetEntryActive(Type1a10PartEntry(work), 0);
      c.Call(sym::Type1a10ReportPhaseEnd, Type1a10PhaseEnd(work, 2));
      c.Call<uint32_t>(sym::FlagEntriesAndNotify);
      Type1a10HandOver(c, work, kType1a10Defeat);
      if (events) RaiseOneShotEvent(c, kType1a10DefeatEvent);
      break;
    default:
      break;
  }
}

// The damage rule of the pending damage and of hits.
void Type1a10ApplyDamage(GuestContext& c, gp<Type1a10Work> work, int32_t damage,
                         gp<HitRecord> hit) {
  Type1a3Part& part = work->part;
  Type1a10PhaseWords& phases = *Type1a10Phases(work);
  if (work->no_damage != 0 || part.health <= 0) return;
  const int32_t h = SubWrap(part.health, damage);
  part.health = h;
  const gp<ObjectRecord> object = Type1a10ObjectOf(work);
  switch (work->phase.get()) {
    case kType1a10PhaseA:
      if (h > phases.t1) return;
      Type1a10FillPhaseEnd(phases.phase_end[0], object, hit);
      c.Call(sym::Type1a10EndPhase, kType1a10EndA, work.address(), hit.address());
      break;
    case kType1a10PhaseB:
      if (h > phases.t2) return;
      Type1a10FillPhaseEnd(phases.phase_end[1], object, hit);
      c.Call(sym::Type1a10EndPhase, kType1a10EndB, work.address(), hit.address());
      break;
    case kType1a10PhaseC:
      if (h > 0) return;
      if (Type1a10PlayModeHoldsDefeat(c)) {
        part.health = kType1a10HeldHealth;
        return;
      }
      Type1a10FillPhaseEnd(phases.phase_end[2], object, hit);
      Word(c, sym::EnemyDefeatWord) = 1;
      c.Call<uint32_t>(sym::FlagEntriesAndNotify);
      c.Call(sym::Type1a10EndPhase, kType1a10Defeat, work.address(), hit.address());
      break;
    default:
      break;
  }
}

void Type1a10Hit(GuestContext& c, gp<HitRecord> hit, gp<ObjectRecord> object) {
  const gp<Type1a10Work> work = Type1a10WorkOf(object);
  work->part.hit_latch = 1;
  Type1a10ApplyDamage(c, work, hit->damage, hit);
}

uint32_t Type1a10HitEntry(GuestContext& c, gp<HitRecord> hit, uint32_t /*cell*/,
                          gp<ObjectRecord> object) {
  Type1a10Hit(c, hit, object);
  return 1;
}

// ---- Time limits -------------------------------------------------------

// A phase's time limit counts down one frame; true when it has run out.
bool Type1a10TimeRunsOut(gp<Type1a10Work> work, uint32_t phase) {
  be<int32_t>& left = Type1a10Phases(work)->time_left[phase];
  left = SubWrap(left, 1);
  return left < 0;
}

void Type1a10PhaseTimers(GuestContext& c, gp<Type1a10Work> work) {
  if (ModulePaused(c)) return;
  Type1a3Part& part = work->part;
  Type1a10PhaseWords& phases = *Type1a10Phases(work);
  const uint32_t phase = work->phase;
  if (phase == kType1a10PhaseA && phases.phase_done[0] == 0) {
    if (!Type1a10TimeRunsOut(work, 0)) return;
    work->phase_ended = 1;
    work->phase = kType1a10PhaseB;
    work->no_damage = 1;
    phases.phase_done[0] = 1;
    phases.phase_end[0].kind = kPhaseTimedOut;
    part.health = phases.t1;
    c.Call(sym::Type1a10ReportPhaseEnd, Type1a10PhaseEnd(work, 0));
    Type1a10HandOver(c, work, kType1a10EndA);
  } else if (phase == kType1a10PhaseB && phases.phase_done[1] == 0) {
    if (!Type1a10TimeRunsOut(work, 1)) return;
    work->phase_ended = 1;
    phases.phase_end[1].kind = kPhaseTimedOut;
    work->phase = kType1a10PhaseC;
    work->no_damage = 1;
    phases.phase_done[1] = 1;
    part.health = phases.t2;
    c.Call(sym::Type1a10ReportPhaseEnd, Type1a10PhaseEnd(work, 1));
    Type1a10HandOver(c, work, kType1a10EndB);
  } else if (phase == kType1a10PhaseC && phases.phase_done[2] == 0) {
    if (!Type1a10TimeRunsOut(work, 2)) return;
    if (Type1a10PlayModeHoldsDefeat(c)) {
      phases.time_left[2] = kType1a10HeldTime;
      return;
    }
    work->phase_ended = 1;
    work->no_damage = 1;
    phases.phase_done[2] = 1;
    phases.phase_end[2].kind = kPhaseTimedOut;
    c.Call<uint32_t>(sym::FlagEntriesAndNotify);
    work->defeated = 1;
    part.health = 0;
    part.no_blink = 1;
    SetEntryActive(Type1a10PartEntry(work), 0);
    c.Call(sym::Type1a10ReportPhaseEnd, Type1a10PhaseEnd(work, 2));
    Type1a10HandOver(c, work, kType1a10Defeat);
  }
}

void Type1a10TaskMain(GuestContext& c, gp<ObjectRecord> object, uint32_t /*manager*/,
                      uint32_t /*zero*/) {
  Type1a10PhaseTimers(c, Type1a10WorkOf(object));
}

// ---- Per-frame update --------------------------------------------------

constexpr int32_t kType1a10GlowTop = 255, kType1a10GlowRise = 4, kType1a10GlowFall = 8;
constexpr int32_t kType1a10PulseStep = 2, kType1a10PulseSwing = 112, kType1a10PulseBase = 8;
constexpr int32_t kType1a10SparkCycle = 64;
constexpr int32_t kType1a10GreyTop = 128, kType1a10GreyRise = 4, kType1a10GreyFall = 2;

void Type1a10StepGlow(gp<Type1a10Work> work) {
  if (work->Tail().glow_switch != 0) {
    work->Tail().glow_level = std::min(AddWrap(work->Tail().glow_level, kType1a10GlowRise), kType1a10GlowTop);
  } else if (work->Tail().glow_level != 0) {
    const int32_t level = SubWrap(work->Tail().glow_level, kType1a10GlowFall);
    work->Tail().glow_level = level;
    if (level <= 0) {
      work->Tail().glow_level = 0;
      work->Tail().glow_selector = 0;
    }
  }
}

void Type1a10StepPulse(GuestContext& c, gp<Type1a10Work> work) {
  const int32_t angle = (work->Tail().pulse_angle + kType1a10PulseStep) & static_cast<int32_t>(kAngleMask);
  work->Tail().pulse_angle = angle;
  const int32_t sparks = AddWrap(work->Tail().sparks, 1);
  work->Tail().sparks = sparks >= kType1a10SparkCycle ? 0 : sparks;
  work->Tail().pulse = MulWrap(Sine(c, static_cast<uint32_t>(angle)), kType1a10PulseSwing) / 65536 +
                kType1a10PulseBase;
}

void Type1a10StepGrey(gp<Type1a10Work> work) {
  if (work->Tail().grey_switch != 0) {
    work->Tail().grey_level = std::min(AddWrap(work->Tail().grey_level, kType1a10GreyRise), kType1a10GreyTop);
  } else if (work->Tail().grey_level != 0) {
    work->Tail().grey_level = std::max(SubWrap(work->Tail().grey_level, kType1a10GreyFall), kType1a10StartGrey);
  }
}

void Type1a10Update(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Type1a10Work> work = Type1a10WorkOf(object);
  const gp<Type1a3Part> part = work.at<Type1a3Part>(offsetof(Type1a10Work, part));
  if (work->defeated == 0) {
    FlashOrBlink(c, part, work->pending_damage != 0, part, 1);
    if (work->pending_damage != 0) {
      if (work->no_damage == 0) {
        Type1a10ApplyDamage(c, work, work->pending_damage,
                            work.at<HitRecord>(offsetof(Type1a10Work, pending_hit)));
      }
      work->pending_damage = 0;
    }
  }
  const Type1a10PhaseWords& phases = *Type1a10Phases(work);
  ShowGaugeBars(c, part->health, phases.t1, phases.t2, phases.bar_max);
  Type1a10StepGlow(work);
  Type1a10StepPulse(c, work);
  Type1a10StepGrey(work);
}

// ---- Removal and the small routines ------------------------------------

// As Type1a3Remove: with the release queue full the entry is switched off,
// so that its hit routine is not called for the object's reused record.
void Type1a10Remove(GuestContext& c, gp<ObjectRecord> object) {
  const uint32_t entry = Type1a10WorkOf(object)->part.entry;
  if (entry != 0) RetireHitEntry(c, gp<HitEntry>(entry));
  Word(c, sym::Type1a10LiveObject) = 0;
}

void Type1a10SetPartActive(GuestContext& /*c*/, gp<ObjectRecord> object, uint32_t value) {
  SetEntryActive(Type1a10PartEntry(Type1a10WorkOf(object)), value);
}

void Type1a10WriteThirdCell(gp<Type1a10Work> work, uint32_t value) {
  const gp<HitEntry> entry = Type1a10PartEntry(work);
  if (!entry) return;
  if (const gp<HitShape> cell = FindCell(entry, kType1a10ThirdCell)) cell->enabled = value;
}

void Type1a10SetThirdCell(GuestContext& /*c*/, gp<ObjectRecord> object, uint32_t value) {
  Type1a10WriteThirdCell(Type1a10WorkOf(object), value);
}

void Type1a10ClearThirdCell(GuestContext& /*c*/, gp<ObjectRecord> object) {
  Type1a10WriteThirdCell(Type1a10WorkOf(object), 0);
}

// Starts the floating body's end sequence, when one lives.
void Type1a10SignalType1a9(GuestContext& c) { SignalFloatingBody(c); }

// ---- Set-up ------------------------------------------------------------

void Type1a10Init(GuestContext& c, gp<ObjectRecord> object) {
  const uint32_t init = c.Address(sym::Type1a10Init);
  // Without room for its work area the object gives up and goes.
  if (c.Call<uint32_t>(sym::AllocWorkBlocks, object, Type1a10WorkSize(), init) == 0) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  const gp<Type1a10Work> work = Type1a10WorkOf(object);
  c.Call(sym::memset, work.address(), 0u, Type1a10WorkSize());
  Type1a11ClearHandles(c);

  const GameBlock block = GameBlock::Current(c);
  Word(c, sym::Type1a10LiveObject) = object.address();
  work->mode = block->mode;
  const uint32_t manager =
      c.Call<uint32_t>(sym::InitTaskManager, object, c.Address(sym::Type1a10TaskMain));
  work->object = object.address();
  work->game_block = block.address();
  work->manager = manager;
  Type1a3Part& part = work->part;
  part.linked = 1;

  const uint32_t mode = work->mode == 1 || work->mode == 2 ? work->mode.get() : 0;
  const Type1a10ModeHealth& health = kType1a10ModeHealth[mode];
  Type1a10PhaseWords& phases = *Type1a10Phases(work);
  phases.t1 = health.total - health.bars[0];
  phases.t2 = phases.t1 - health.bars[1];
  for (int i = 0; i < 3; ++i) phases.bar_max[i] = health.bars[i];
  part.low_health = health.bars[2] / 4;
  const gp<PartTableEntry> table = c.Data<PartTableEntry>(kType1a10ModePartTables[mode]);
  part.health = table->health;
  part.initial_health = table->health;

  // Without a task manager there is no one to run its phases: the object
  // gives up and goes, its removal clearing what it has set.
  if (manager == 0) {
    object->release = c.Address(sym::Type1a10Remove);
    c.Call(sym::EnlistObject, object);
    return;
  }
  c.Call<uint32_t>(sym::StartTask5, manager, c.Address(sym::Type1a10ControllerStart), 0u);

  work->word_32 = 0;
  object->draw_order = kType1a10LayerBase;
  work->shadow_dx = kType1a10ShadowDx;
  work->shadow_dy = kType1a10ShadowDy;
  work->x = object->x;
  work->y = object->y;
  work->word_16 = kType1a10StartWord16;
  for (Type1a10Point& point : work->trail) {
    point.x = work->x;
    point.y = work->y;
  }
  for (size_t i = 0; i < std::size(kType1a10MotionStarts); ++i)
    work->motion[6 * i].start = kType1a10MotionStarts[i];

  object->update = c.Address(sym::Type1a10Update);
  object->release = c.Address(sym::Type1a10Remove);

  BuildPartEntry(c, table, object.address(), work.at<Type1a3Part>(offsetof(Type1a10Work, part)), 1);
  Type1a10WriteThirdCell(work, 0);

  part.colour = kPartColour;
  for (int i = 0; i < 3; ++i) phases.time_left[i] = Word(c, sym::Type1a10PhaseTimeLimits, i);
  for (uint32_t k : {5u, 21u, 22u}) work->parts[k].angle = kType1a10StartAngle;
  work->offset_256 = kType1a10ArmDrop;
  work->offset_260 = kType1a10ArmDrop;
  work->head_angle = kType1a10StartAngle;
  work->offset_300 = 0;
  work->offset_304 = kType1a10AttachmentDrop;
  work->motion[0].word_12 = 0;

  ClearGauge(c);
  work->word_44 = 0;
  work->Tail().grey_level = kType1a10StartGrey;
  Word(c, sym::EnemyStartWordB) = 0;
  Word(c, sym::EnemyStartWordA) = 0;
  Word(c, sym::EnemyDefeatWordB) = 0;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::Type1a10Init, Type1a10Init);
XRT_GUEST_ROUTINE(sym::Type1a10Update, Type1a10Update);
XRT_GUEST_ROUTINE(sym::Type1a10Remove, Type1a10Remove);
XRT_GUEST_ROUTINE(sym::Type1a10TaskMain, Type1a10TaskMain);
XRT_GUEST_ROUTINE(sym::Type1a10PhaseTimers, Type1a10PhaseTimers);
// The fourth character's libraries end the phases with their own routine.
ORVANE_ROUTINE_VERSIONS(sym::Type1a10EndPhase, &BuildDescriptor::phase_request_routines, &Type1a10EndPhase,
                        &EndUnitPhaseA);
// Their report is their own request routine of this unit.
ORVANE_ROUTINE_VERSIONS(sym::Type1a10ReportPhaseEnd, &BuildDescriptor::phase_request_routines,
                        &Type1a10ReportPhaseEnd, &PostPhaseRequestA);
XRT_GUEST_ROUTINE(sym::Type1a10Hit, Type1a10Hit);
XRT_GUEST_ROUTINE(sym::Type1a10HitEntry, Type1a10HitEntry);
XRT_GUEST_ROUTINE(sym::Type1a10SetPartActive, Type1a10SetPartActive);
XRT_GUEST_ROUTINE(sym::Type1a10SetThirdCell, Type1a10SetThirdCell);
XRT_GUEST_ROUTINE(sym::Type1a10ClearThirdCell, Type1a10ClearThirdCell);
XRT_GUEST_ROUTINE(sym::Type1a10SignalType1a9, Type1a10SignalType1a9);

}  // namespace orvane::module
