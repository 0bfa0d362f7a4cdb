// The phased target's phases: its core's damage, the two phases' time
// limits, the ends of phase 0 and of the fight with their scores, the
// request pairs they hand on to the enemy bullets and the restart of the
// target's tasks.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/phase_requests.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/phased_target.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

enum TargetTransition : uint32_t { kTargetPhaseEnd = 1, kTargetFinalBlow = 2 };
constexpr uint32_t kTargetBulletRequest = 176;
constexpr int32_t kTargetSpareHealth = 512;   // given back while the fight may not end
constexpr int32_t kTargetExtraTime = 300;     // frames, likewise
constexpr uint32_t kTargetNoBonusMode = 1;
constexpr uint32_t kTargetLateStage = 4;
constexpr uint32_t kTargetBonusScale = 100;
constexpr uint32_t kTargetFinalEvent = 1;

gp<ObjectRecord> TargetObjectOf(gp<PhasedTargetWork> work) { return gp<ObjectRecord>(work->object); }

// The pair an end by damage hands on: the attacker's chain word, the
// attacker and its two phase-end words (all 0 without an attacker), also
// kept in the object record's two damage words.
void FillPairFromAttacker(gp<PhasedTargetWork> work, RequestPair& pair, uint32_t attacker) {
  const HitSource from = HitSourceOf(attacker);
  const uint32_t word = from.b;
  const uint32_t power = from.c;
  pair.mode = kPhaseEndedByDamage;
  pair.value = from.value;
  pair.attacker = attacker;
  pair.word = word;
  pair.power = power;
  const gp<ObjectRecord> object = TargetObjectOf(work);
  object->free_words[1] = power;
  object->free_words[0] = word;
}

// The score of a phase end: the mode's points of its table and, outside the
// chain mode, the attacker's bonus word (before or from stage 4) a hundred
// times.
uint32_t TargetScore(GuestContext& c, DataSymbol table, gp<PhasedTargetWork> work, gp<HitRecord> hit) {
  const GameBlock block = GameBlock::Current(c);
  uint32_t score = Word(c, table, work->mode);
  const uint32_t attacker = hit->source;
  if (block->mode.get() != kTargetNoBonusMode && attacker != 0) {
    const BuildDescriptor& b = Build();
    const bool late = static_cast<uint32_t>(block->stage.get()) >= kTargetLateStage;
    const uint32_t bonus = *gp<be<uint32_t>>(attacker + (late ? b.target_bonus_late : b.target_bonus_early));
    score += kTargetBonusScale * bonus;
  }
  return score;
}

// Every task of the target stops, and the routine of its next stage starts.
void RestartTargetTasks(GuestContext& c, gp<PhasedTargetWork> work, CodeSymbol next) {
  EndAllPhaseTasks(c, work->manager);
  c.Call<uint32_t>(sym::StartTask5, work->manager.get(), c.Address(next), 0u);
}

// What phase 0's end leaves, by damage or by time.
void EndPhase0(GuestContext& c, gp<PhasedTargetWork> work) {
  PhasedTargetWork& w = *work;
  w.elements[0].health = w.second_segment.get();
  c.Call(sym::SetRequestWordPair, work.at<RequestPair>(offsetof(PhasedTargetWork, pairs)));
  RestartTargetTasks(c, work, sym::PhasedTargetPhase1Task);
}

// The target's end: no more hits, its bodies switched off.
void EndTargetFight(PhasedTargetWork& w) {
  w.ended = 1;
  w.elements[0].no_blink = 1;
  w.elements[0].health = 0;
}

}  // namespace

void PhasedTargetTransition(GuestContext& c, uint32_t kind, gp<PhasedTargetWork> work, gp<HitRecord> hit) {
  PhasedTargetWork& w = *work;
  w.transition = 1;
  if (kind != kTargetPhaseEnd && kind != kTargetFinalBlow) return;

  const gp<ObjectRecord> object = TargetObjectOf(work);
  w.hits_ignored = 1;
  if (kind == kTargetPhaseEnd) {
    w.phase_over[0] = 1;
    w.phase = 1;
    AwardKill(c, object, hit, TargetScore(c, sym::PhasedTargetPhaseScores, work, hit));
    EndPhase0(c, work);
    return;
  }

  w.phase_over[1] = 1;
  AwardKill(c, object, hit, TargetScore(c, sym::PhasedTargetFinalScores, work, hit));
  EndTargetFight(w);
  UnitHelperB(c, object, 0);
  c.Call(sym::SetRequestWordPair, work.at<RequestPair>(offsetof(PhasedTargetWork, pairs) + sizeof(RequestPair)));
  c.Call<uint32_t>(sym::MarkEntriesAndNotifyHost);
  RestartTargetTasks(c, work, sym::PhasedTargetFinalTask);
  if (Build().target_final_event) RaiseOneShotEvent(c, kTargetFinalEvent);
}

uint32_t PhasedTargetDamage(GuestContext& c, gp<HitRecord> hit, gp<ObjectRecord> object) {
  const gp<PhasedTargetWork> work = PhasedTargetWorkOf(object.address());
  PhasedTargetWork& w = *work;
  TargetElement& core = w.elements[0];
  core.hit_latch = 1;
  if (w.hits_ignored.get() != 0 || core.health <= 0) return 1;

  core.health = SubWrap(core.health, hit->damage);
  if (w.phase.get() == 0 && core.health <= w.second_segment) {
    FillPairFromAttacker(work, w.pairs[0], hit->source);
    PhasedTargetTransition(c, kTargetPhaseEnd, work, hit);
    return 1;
  }
  if (w.phase.get() == 1 && core.health <= 0) {
    if (!DefeatAllowed(c)) {
      core.health = kTargetSpareHealth;
      return 1;
    }
    FillPairFromAttacker(work, w.pairs[1], hit->source);
    Word(c, sym::EnemyDefeatWord) = 1;
    c.Call<uint32_t>(sym::MarkEntriesAndNotifyHost);
    PhasedTargetTransition(c, kTargetFinalBlow, work, hit);
    return 0;
  }
  return 1;
}

uint32_t PhasedTargetHit(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<ObjectRecord> object) {
  return PhasedTargetDamage(c, hit, object);
}

void PhasedTargetTimers(GuestContext& c, gp<PhasedTargetWork> work) {
  if (ModulePaused(c)) return;
  PhasedTargetWork& w = *work;
  if (w.phase.get() == 0 && w.phase_over[0].get() == 0) {
    w.phase_time[0] = SubWrap(w.phase_time[0], 1);
    if (w.phase_time[0] >= 0) return;
    // Out of time: phase 0 ends without a score.
    w.transition = 1;
    w.phase = 1;
    w.hits_ignored = 1;
    w.phase_over[0] = 1;
    w.pairs[0].mode = kPhaseTimedOut;
    EndPhase0(c, work);
    return;
  }
  if (w.phase.get() != 1 || w.phase_over[1].get() != 0) return;
  w.phase_time[1] = SubWrap(w.phase_time[1], 1);
  if (w.phase_time[1] >= 0) return;
  if (!DefeatAllowed(c)) {
    w.phase_time[1] = kTargetExtraTime;
    return;
  }
  // Out of time while the fight may end: it ends without a score.
  w.transition = 1;
  w.hits_ignored = 1;
  w.phase_over[1] = 1;
  w.pairs[1].mode = kPhaseTimedOut;
  c.Call<uint32_t>(sym::MarkEntriesAndNotifyHost);
  EndTargetFight(w);
  UnitHelperB(c, TargetObjectOf(work), 0);
  c.Call(sym::SetRequestWordPair, work.at<RequestPair>(offsetof(PhasedTargetWork, pairs) + sizeof(RequestPair)));
  RestartTargetTasks(c, work, sym::PhasedTargetFinalTask);
}

void SetRequestWordPairBase(GuestContext& c, gp<RequestPair> pair) {
  CancelEnemyBullets(c, kTargetBulletRequest, pair->mode, pair->value, pair->attacker, pair->power);
}

// The first character's normal module's request: its own flags, and a tied
// request through the request word without the fourth word.
void SetRequestWordPairCommon(GuestContext& c, gp<RequestPair> pair) {
  PostUnitRequest(c, kTargetBulletRequest, pair->mode, pair->value, pair->attacker);
}

void SetRequestWordPair(GuestContext& c, gp<RequestPair> pair) {
  RunVersion<&SetRequestWordPairBase, &SetRequestWordPairCommon>(Build().unit_defeat, c, pair);
}

void UnitHelperB(GuestContext&, gp<ObjectRecord> object, uint32_t value) {
  for (const TargetElement& e : PhasedTargetWorkOf(object.address())->elements) {
    SetEntryActive(gp<HitEntry>(e.entry), value);
  }
}

XRT_GUEST_ROUTINE(sym::PhasedTargetTimers, PhasedTargetTimers);
XRT_GUEST_ROUTINE(sym::PhasedTargetHit, PhasedTargetHit);
XRT_GUEST_ROUTINE(sym::PhasedTargetDamage, PhasedTargetDamage);
XRT_GUEST_ROUTINE(sym::PhasedTargetTransition, PhasedTargetTransition);
// The fourth character's libraries post the same request with their own
// routine, which the second large unit's phase ends call there too.
ORVANE_ROUTINE_VERSIONS(sym::SetRequestWordPair, &BuildDescriptor::phase_request_routines, &SetRequestWordPair,
                        &PostPhaseRequestB);
XRT_GUEST_ROUTINE(sym::SetRequestWordPairTwin, SetRequestWordPair);
XRT_GUEST_ROUTINE(sym::UnitHelperB, UnitHelperB);

}  // namespace orvane::module
