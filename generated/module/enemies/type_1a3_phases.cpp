// Object type 1a-3's phases: the damage rule, the ends of phases A and B
// and the defeat (by damage with a kill score, or by a time limit without),
// the phase-end report that cancels the enemy bullets, and the hit routine.
#include <cstddef>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/phase_requests.h"
#include "generated/module/enemies/type_1a3.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/players/second_layout_side_routines.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr int32_t kHeldHealth = 512;   // while no defeat is allowed a fatal hit leaves this
constexpr int32_t kRestartTime = 300;  // and an expired time limit starts again with this
// The low-health value below is a quarter of this: 0x2C680 is 181888, 0xB1A0 is 45472, and 4 ×
// 45472 = 181888. Change the two together to keep that ratio.
constexpr int32_t kPhaseCHealth = 0x2C680;
constexpr int32_t kPhaseCLowHealth = 0xB1A0;
constexpr uint32_t kType1a3Request = 176;

// These are one higher than the matching Type1a3Phase values, so a phase number can't be passed to
// Type1a3EndPhase as its kind.
enum EndKind : uint32_t { kEndPhaseA = 1, kEndPhaseB = 2, kDefeat = 3 };

// Only while the play-mode word is set can the enemy be defeated.
bool DefeatAllowed(GuestContext& c) { return GameBlock::Current(c).hit_mode().get() != 0; }

Type1a3Part& Body(gp<Type1a3Work> work) { return work->parts[kBodyPart]; }
// Goes through LateOffset so that the library's shift is included. With no shift and records of 28
// bytes, phase C's record lies at 1528 + 56 + 2 × 28 = 1640.
gp<PhaseEndRecord> PhaseEnd(gp<Type1a3Work> work, uint32_t phase) {
  return work.at<PhaseEndRecord>(static_cast<int32_t>(
      Type1a3Work::LateOffset(offsetof(Type1a3LateWords, phase_ends) + phase * sizeof(PhaseEndRecord))));
}

// The phase's controller task starts over the others.
void StartController(GuestContext& c, gp<Type1a3Work> work, CodeSymbol controller) {
  // The old tasks must end first; in the other order the new controller would be among the tasks
  // that are ended.
  EndAllPhaseTasks(c, work->task_manager);
  c.Call<uint32_t>(sym::StartTask5, work->task_manager.get(), c.Address(controller), 0u);
}

void DeactivateParts(gp<Type1a3Work> work) {
  for (const Type1a3Part& part : work->parts) SetEntryActive(gp<HitEntry>(part.entry), 0);
}

// The points are a fixed word for the phase plus a bonus worked out from the hit, so this needs a
// hit record. The time-limit paths have none and don't come here.
void AwardPhaseScore(GuestContext& c, gp<Type1a3Work> work, gp<HitRecord> hit, DataSymbol score) {
  const uint32_t points = Word(c, score).get() + KillBonus(c, hit);
  AwardKill(c, work->object.get(), hit.address(), points);
}

// Reads the record as it stands, so its kind must be written before the call. After a time-out
// only the kind has been set by this code, and the source words go out as they were.
void Type1a3ReportPhaseEnd(GuestContext& c, uint32_t object, gp<PhaseEndRecord> record) {
  ClearWorkArrayA(c, object);
  CancelEnemyBullets(c, kType1a3Request, record->kind, record->source_word_c, record->source,
                     record->request_argument);
}

// The phases report their end through the symbol: the fourth character's
// libraries post it with their own request routine.
void ReportPhaseEnd(GuestContext& c, uint32_t object, gp<PhaseEndRecord> record) {
  c.Call(sym::Type1a3ReportPhaseEnd, object, record.address());
}

// The damage path's phase change. The caller fills the phase's end record first, because the
// report made here reads it.
void Type1a3EndPhase(GuestContext& c, uint32_t kind, gp<Type1a3Work> work, gp<HitRecord> hit) {
  Type1a3Work& w = *work;
  w.phase_ended = 1;
  switch (kind) {
    case kEndPhaseA:
      w.Late().phase_done[kPhaseA] = 1;
      w.phase = kPhaseB;
      // The body takes no damage from here until a phase controller clears this word.
      w.no_damage = 1;
      AwardPhaseScore(c, work, hit, sym::Type1a3PhaseAScore);
      // Damage beyond the threshold isn't carried over: with T1 at 1000, a hit that leaves 900
      // still starts phase B at 1000.
      Body(work).health = w.Late().t1.get();
      ReportPhaseEnd(c, w.object, PhaseEnd(work, kPhaseA));
      StartController(c, work, sym::Type1a3AfterPhaseAController);
      break;
    case kEndPhaseB:
      // Phase C refills the body as one bar, which the gauge shows after
      // its reset.
      w.Late().phase_done[kPhaseB] = 1;
      w.no_damage = 1;
      w.phase = kPhaseC;
      AwardPhaseScore(c, work, hit, sym::Type1a3PhaseBScore);
      Body(work).low_health = kPhaseCLowHealth;
      // Phase C ends at zero health, so both thresholds go to 0, and the first bar alone holds the
      // whole new maximum.
      w.Late().t1 = 0;
      w.Late().t2 = 0;
      Body(work).health = kPhaseCHealth;
      w.Late().bar_maxima[0] = kPhaseCHealth;
      w.Late().bar_maxima[1] = 0;
      w.Late().bar_maxima[2] = 0;
      w.Late().gauge_reset = kGaugeResetStart;
      c.Data<GaugeBlock>(sym::GaugeBlock)->refill = 0;
      ReportPhaseEnd(c, w.object, PhaseEnd(work, kPhaseB));
      StartController(c, work, sym::Type1a3AfterPhaseBController);
      break;
    case kDefeat:
      w.no_damage = 1;
      w.Late().phase_done[kPhaseC] = 1;
      // When the third phase isn't allowed, the defeat comes straight from phase B with the phase
      // word still at B, and that phase's score is paid.
      AwardPhaseScore(c, work, hit,
                      w.phase.get() == kPhaseB ? sym::Type1a3PhaseBScore : sym::Type1a3PhaseCScore);
      w.defeated = 1;
      Body(work).health = 0;
      Body(work).no_blink = 1;
      DeactivateParts(work);
      ReportPhaseEnd(c, w.object, PhaseEnd(work, kPhaseC));
      c.Call<uint32_t>(sym::FlagEntriesAndNotify);
      StartController(c, work, sym::Type1a3DefeatController);
      break;
    default:
      break;
  }
}

// Records the end by the hit's player and copies its two words into the
// object.
void RecordEndByDamage(gp<Type1a3Work> work, uint32_t phase, gp<HitRecord> hit) {
  const gp<PhaseEndRecord> record = PhaseEnd(work, phase);
  RecordPhaseEndByDamage(record, hit);
  const gp<ObjectRecord> object(work->object);
  object->free_words[0] = record->source_word_a.get();
  object->free_words[1] = record->source_word_b.get();
}

// The end goes into phase C's record even when the enemy falls in phase B; phase B's record isn't
// written here. Unlike a time-out, this path also sets the defeat word.
void DefeatByDamage(GuestContext& c, gp<Type1a3Work> work, gp<HitRecord> hit) {
  RecordEndByDamage(work, kPhaseC, hit);
  Word(c, sym::EnemyDefeatWord) = 1;
  c.Call<uint32_t>(sym::FlagEntriesAndNotify);
  Type1a3EndPhase(c, kDefeat, work, hit);
}

// Does the work of the kDefeat case without a hit: no score is awarded, and the object's two free
// words stay as they are.
void DefeatByTimeOut(GuestContext& c, gp<Type1a3Work> work) {
  Type1a3Work& w = *work;
  w.phase_ended = 1;
  w.no_damage = 1;
  w.Late().phase_done[kPhaseC] = 1;
  PhaseEnd(work, kPhaseC)->kind = kPhaseTimedOut;
  c.Call<uint32_t>(sym::FlagEntriesAndNotify);
  w.defeated = 1;
  Body(work).no_blink = 1;
  Body(work).health = 0;
  DeactivateParts(work);
  ReportPhaseEnd(c, w.object, PhaseEnd(work, kPhaseC));
  StartController(c, work, sym::Type1a3DefeatController);
}

// Reads the game block kept at set-up, and a hold on either player is enough to refuse the phase.
uint32_t Type1a3ThirdPhaseAllowed(GuestContext&, gp<Type1a3Work> work) {
  const GameBlock block(work->game_block);
  return block->fire_anywhere != 0 && block.player(0).third_phase_hold().get() == 0 &&
                 block.player(1).third_phase_hold().get() == 0
             ? 1
             : 0;
}

void Type1a3Hit(GuestContext& c, gp<HitRecord> hit, uint32_t object) {
  const gp<Type1a3Work> work = Type1a3WorkOf(object);
  // Latched before the damage rule runs, so a hit that the rule then drops still shows here.
  Body(work).hit_latch = 1;
  Type1a3ApplyDamage(c, work, hit->damage, hit);
}

// The body's hit routine: every hit on it is taken.
uint32_t Type1a3HitEntry(GuestContext& c, gp<HitRecord> hit, uint32_t, uint32_t object) {
  Type1a3Hit(c, hit, object);
  return 1;
}

}  // namespace

void Type1a3ApplyDamage(GuestContext& c, gp<Type1a3Work> work, int32_t damage, gp<HitRecord> hit) {
  Type1a3Work& w = *work;
  Type1a3Part& body = Body(work);
  // Hits that arrive in these states are dropped, not stored. The health test keeps a body already
  // at zero from being defeated a second time.
  if (w.no_damage.get() != 0 || w.shield_counter.get() != 0 || body.health.get() <= 0) return;
  const int32_t health = SubWrap(body.health, damage);
  body.health = health;
  switch (w.phase.get()) {
    case kPhaseA:
      // Reaching the threshold exactly ends the phase. Phase A ends without asking DefeatAllowed,
      // since the enemy lives on.
      if (health <= w.Late().t1.get()) {
        RecordEndByDamage(work, kPhaseA, hit);
        Type1a3EndPhase(c, kEndPhaseA, work, hit);
      }
      break;
    case kPhaseB:
      // Past T2 there are three outcomes: health is put back to 512, phase C begins, or the enemy
      // is defeated.
      if (health > w.Late().t2.get()) break;
      if (!DefeatAllowed(c)) {
        body.health = kHeldHealth;
      } else if (c.Call<uint32_t>(sym::Type1a3ThirdPhaseAllowed, work.address()) != 0) {
        RecordEndByDamage(work, kPhaseB, hit);
        Type1a3EndPhase(c, kEndPhaseB, work, hit);
      } else {
        DefeatByDamage(c, work, hit);
      }
      break;
    case kPhaseC:
      if (health > 0) break;
      if (!DefeatAllowed(c)) {
        // For example, health 100 less a hit of 150 gives -50, which becomes 512, and the phase
        // goes on.
        body.health = kHeldHealth;
      } else {
        DefeatByDamage(c, work, hit);
      }
      break;
    default:
      break;
  }
}

void Type1a3PhaseTimers(GuestContext& c, gp<Type1a3Work> work) {
  if (ModulePaused(c)) return;
  Type1a3Work& w = *work;
  const uint32_t phase = w.phase;
  // The range test must come first, because the phase indexes arrays of three.
  if (phase > kPhaseC || w.Late().phase_done[phase].get() != 0) return;
  be<int32_t>& time = w.Late().time_left[phase];
  time = SubWrap(time, 1);
  // Expiry is at -1, not 0: a limit of 300 runs out on the 301st unpaused call.
  if (time.get() >= 0) return;
  switch (phase) {
    case kPhaseA:
      w.phase_ended = 1;
      w.phase = kPhaseB;
      w.no_damage = 1;
      w.Late().phase_done[kPhaseA] = 1;
      // The kind must be in place before the report below passes it on.
      PhaseEnd(work, kPhaseA)->kind = kPhaseTimedOut;
      Body(work).health = w.Late().t1.get();
      ReportPhaseEnd(c, w.object, PhaseEnd(work, kPhaseA));
      StartController(c, work, sym::Type1a3AfterPhaseAController);
      break;
    case kPhaseB:
    case kPhaseC:
      if (!DefeatAllowed(c)) {
        // `time` refers to the phase's own word, so this restarts the limit in place and leaves
        // the phase unmarked.
        time = kRestartTime;
        break;
      }
      // A time-out in phase B is a defeat and never leads to phase C. DefeatByTimeOut marks only
      // phase C and leaves the phase word at B, so without this mark the timer would expire again
      // on the next call.
      if (phase == kPhaseB) w.Late().phase_done[kPhaseB] = 1;
      DefeatByTimeOut(c, work);
      break;
  }
}

XRT_GUEST_ROUTINE(sym::Type1a3Hit, Type1a3Hit);
XRT_GUEST_ROUTINE(sym::Type1a3HitEntry, Type1a3HitEntry);
XRT_GUEST_ROUTINE(sym::Type1a3EndPhase, Type1a3EndPhase);
XRT_GUEST_ROUTINE(sym::Type1a3PhaseTimers, Type1a3PhaseTimers);
// This routine and the one below have versions per library, which is why the code above calls them
// through their symbols; a direct call would bypass the choice.
ORVANE_ROUTINE_VERSIONS(sym::Type1a3ReportPhaseEnd, &BuildDescriptor::phase_request_routines, &Type1a3ReportPhaseEnd,
                        &ClearMarksPostRequestA);
// On the second layout the third phase waits only until neither player is
// busy, whatever the player-state byte holds.
ORVANE_ROUTINE_VERSIONS(sym::Type1a3ThirdPhaseAllowed, &BuildDescriptor::second_layout_side_routines,
                        &Type1a3ThirdPhaseAllowed, &BothPlayersIdle);

}  // namespace orvane::module
