// Unit C's damage and phases: the body's flash and the damage its hit boxes
// gathered, the hit routine that takes a shot's damage at once, the end of a
// phase when its health segment is spent (with score) or its time runs out
// (without), the hand-over to the next phase's opening, and the gauge.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/phase_requests.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/unit_c.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr int32_t kUnitCSpareHealth = 512;  // given back while the fight may not end
constexpr int32_t kUnitCExtraTime = 300;    // frames, likewise
constexpr uint32_t kUnitCFinalEvent = 5;
enum UnitCPhaseEnd : uint32_t { kUnitCEndPhase0 = 1, kUnitCEndPhase1 = 2, kUnitCEndFight = 3 };

const CodeSymbol kUnitCNextPhase[G2AWorkArea::kPhases] = {sym::PhaseOneStarter, sym::PhaseTwoStarter,
                                                        sym::FinalPhaseStarter};
const DataSymbol kUnitCPhaseScores[G2AWorkArea::kPhases] = {sym::UnitCPhaseScores1, sym::UnitCPhaseScores2,
                                                          sym::UnitCPhaseScores3};

// The result of an end by damage: the hitter's words (0 without a hitter),
// also kept in the owner's two hitter words for the debris it links.
void RecordUnitCHitter(gp<G2AWorkArea> work, RequestPair& result, uint32_t hitter) {
  const HitSource from = HitSourceOf(hitter);
  const uint32_t word_b = from.b;
  const uint32_t word_c = from.c;
  result.mode = kPhaseEndedByDamage;
  result.value = hitter ? PlayerBlock(hitter)->chain_hold.get() : 0;
  result.attacker = hitter;
  result.word = word_b;
  result.power = word_c;
  const gp<ObjectRecord> owner(work->owner.get());
  owner->free_words[0] = word_c == 0 ? word_b : 0;
  owner->free_words[1] = word_c;
}

// The end of the fight's last phase: the body is done with.
void EndUnitCFight(G2AWorkArea& w) {
  w.defeated = 1;
  w.main_part.health = 0;
  w.main_part.no_blink = 1;
  SetEntryActive(gp<HitEntry>(w.main_part.entry), 0);
}

// Every task of the unit stops, and the opening of phase `next` starts.
void RestartUnitCTasks(GuestContext& c, G2AWorkArea& w, uint32_t next) {
  const uint32_t manager = w.unit_task_manager;
  EndAllPhaseTasks(c, manager);
  c.Call<uint32_t>(sym::StartTask5, manager, c.Address(kUnitCNextPhase[next]), 0u);
}

gp<RequestPair> UnitCResult(gp<G2AWorkArea> work, uint32_t phase) {
  return work.at<RequestPair>(G2AWorkArea::TailOffset(offsetof(G2ATail, phase_results) + phase * sizeof(RequestPair)));
}

void PhaseEndByDamage(GuestContext& c, uint32_t p, gp<G2AWorkArea> work, gp<HitRecord> kill) {
  G2AWorkArea& w = *work;
  // Any call raises the flag, whatever its phase number; only 1 to 3 go on,
  // in the first character's normal module too.
  w.damage_slot_flag = 1;
  if (p < kUnitCEndPhase0 || p > kUnitCEndFight) return;
  const uint32_t phase = p - 1;
  w.damage_lock = 1;
  w.Tail().phase_done[phase] = 1;
  if (p != kUnitCEndFight) w.phase_index = static_cast<int32_t>(p);

  // The bonus comes from the hitter's word just before the one its phase end
  // hands on (before stage 4) or from that word itself (from stage 4 on),
  // wherever the library keeps it: in the third character's libraries that
  // is +180/+184, not the player's usual bonus pair.
  const uint32_t handed_on = Build().hit_source_words.b;
  const uint32_t score = Word(c, kUnitCPhaseScores[phase], static_cast<uint32_t>(w.unit_mode.get())).get() +
                         KillBonus(c, kill, handed_on - 4, handed_on);
  AwardKill(c, w.owner.get(), kill.address(), score);

  if (p == kUnitCEndPhase0) w.main_part.health = w.Tail().threshold_a.get();
  if (p == kUnitCEndPhase1) w.main_part.health = w.Tail().threshold_b.get();
  if (p == kUnitCEndFight) EndUnitCFight(w);
  c.Call(sym::SetRequestWordPair, UnitCResult(work, phase));
  if (p == kUnitCEndFight) c.Call<uint32_t>(sym::RequestAndMarkEntries);
  RestartUnitCTasks(c, w, phase);
  // The first character's normal module raises no one-shot event here.
  if (p == kUnitCEndFight && Build().unit_defeat == UnitDefeatVersion::kBase) {
    RaiseOneShotEvent(c, kUnitCFinalEvent);
  }
}

// Damage taken in the current phase: the phase ends when its segment is
// spent. The last segment ends the fight only while the fight may end;
// until then the body gets a little health back. True when the fight ended.
bool ApplyUnitCDamage(GuestContext& c, gp<G2AWorkArea> work, uint32_t hitter) {
  G2AWorkArea& w = *work;
  const gp<HitRecord> kill = work.at<HitRecord>(static_cast<uint32_t>(offsetof(G2AWorkArea, kill_info)));
  const int32_t health = w.main_part.health;
  const int32_t phase = w.phase_index;
  if (phase == 0 && health <= w.Tail().threshold_a) {
    RecordUnitCHitter(work, w.Tail().phase_results[0], hitter);
    c.Call(sym::PhaseEndByDamage, kUnitCEndPhase0, work.address(), kill.address());
  } else if (phase == 1 && health <= w.Tail().threshold_b) {
    RecordUnitCHitter(work, w.Tail().phase_results[1], hitter);
    c.Call(sym::PhaseEndByDamage, kUnitCEndPhase1, work.address(), kill.address());
  } else if (phase == 2 && health <= 0) {
    if (!DefeatAllowed(c)) {
      w.main_part.health = kUnitCSpareHealth;
      return false;
    }
    RecordUnitCHitter(work, w.Tail().phase_results[2], hitter);
    Word(c, sym::EnemyDefeatWord) = 1;
    c.Call<uint32_t>(sym::RequestAndMarkEntries);
    c.Call(sym::PhaseEndByDamage, kUnitCEndFight, work.address(), kill.address());
    return true;
  }
  return false;
}

void UnitUpdateC(GuestContext& c, gp<ObjectRecord> owner) {
  const gp<G2AWorkArea> work = G2AWorkAreaOf(owner.address());
  G2AWorkArea& w = *work;
  const gp<Type1a3Part> body = work.at<Type1a3Part>(static_cast<uint32_t>(offsetof(G2AWorkArea, main_part)));
  if (w.defeated.get() == 0) {
    const int32_t pending = w.pending_damage;
    FlashOrBlink(c, body, pending != 0, body, 1);
    // Damage gathered while the unit changes phase is dropped.
    if (pending != 0 && w.damage_lock.get() == 0 && w.main_part.health > 0) {
      w.main_part.health = SubWrap(w.main_part.health, pending);
      ApplyUnitCDamage(c, work, w.kill_info.source);
    }
    w.pending_damage = 0;
  }
  ShowGaugeBars(c, w.main_part.health, w.Tail().threshold_a, w.Tail().threshold_b, w.Tail().segments);
}

uint32_t UnitHitC(GuestContext& c, gp<HitRecord> shot, gp<ObjectRecord> owner) {
  const gp<G2AWorkArea> work = G2AWorkAreaOf(owner.address());
  G2AWorkArea& w = *work;
  w.main_part.hit_latch = 1;
  if (w.damage_lock.get() != 0 || w.main_part.health <= 0) return 1;
  w.main_part.health = SubWrap(w.main_part.health, shot->damage);
  return ApplyUnitCDamage(c, work, shot->source) ? 0 : 1;
}

uint32_t UnitHitEntryC(GuestContext& c, gp<HitRecord> shot, uint32_t, gp<ObjectRecord> owner) {
  return UnitHitC(c, shot, owner);
}

// A phase that runs out of time ends the same way as by damage, without a
// hitter and without score. The last phase ends the fight only while it may
// end; until then it gets more time.
void EndUnitCPhaseByTime(GuestContext& c, gp<G2AWorkArea> work, uint32_t phase) {
  G2AWorkArea& w = *work;
  if (phase == 2) {
    if (!DefeatAllowed(c)) {
      w.Tail().phase_timers[2] = kUnitCExtraTime;
      return;
    }
  }
  w.damage_slot_flag = 1;
  w.damage_lock = 1;
  w.Tail().phase_done[phase] = 1;
  w.Tail().phase_results[phase].mode = kPhaseTimedOut;
  if (phase == 0) {
    w.phase_index = 1;
    w.main_part.health = w.Tail().threshold_a.get();
  } else if (phase == 1) {
    w.phase_index = 2;
    w.main_part.health = w.Tail().threshold_b.get();
  } else {
    c.Call<uint32_t>(sym::RequestAndMarkEntries);
    EndUnitCFight(w);
  }
  c.Call(sym::SetRequestWordPair, UnitCResult(work, phase));
  RestartUnitCTasks(c, w, phase);
}

}  // namespace

void PhaseTimerStep(GuestContext& c, gp<G2AWorkArea> work, uint32_t) {
  if (Word(c, sym::ModulePauseWord).get() != 0) return;
  G2AWorkArea& w = *work;
  const int32_t phase = w.phase_index;
  if (phase < 0 || phase >= static_cast<int32_t>(G2AWorkArea::kPhases)) return;
  if (w.Tail().phase_done[phase].get() != 0) return;
  w.Tail().phase_timers[phase] = SubWrap(w.Tail().phase_timers[phase], 1);
  if (w.Tail().phase_timers[phase] < 0) EndUnitCPhaseByTime(c, work, static_cast<uint32_t>(phase));
}

XRT_GUEST_ROUTINE(sym::UnitUpdateC, UnitUpdateC);
XRT_GUEST_ROUTINE(sym::UnitHitC, UnitHitC);
XRT_GUEST_ROUTINE(sym::UnitHitEntryC, UnitHitEntryC);
// The fourth character's libraries end the phases with their own routine.
ORVANE_ROUTINE_VERSIONS(sym::PhaseEndByDamage, &BuildDescriptor::phase_request_routines, &PhaseEndByDamage,
                        &EndUnitPhaseB);
XRT_GUEST_ROUTINE(sym::PhaseTimerStep, PhaseTimerStep);

}  // namespace orvane::module
