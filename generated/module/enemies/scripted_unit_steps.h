#pragma once
// Steps of the units that take their course from their command script each
// frame and lose their strength to hits (the turret crawlers, the hopping
// and two-stage gunners, the hatch and hover gunships): the script event
// that steers them, their init after the work area, the start of their
// frame and of their hit routine, their shots (through the firing routines
// that apply the player-state rules, or straight from the bullet pool where
// the library has no such rules), the exhaust particle that rides their
// layer, and the words of the effect objects their destruction throws out.
// A unit's work area names the words these steps use (`direction`,
// `speed`, `hit_target`, `strength`, `killer_word`, `killer`, ...).

#include <cstdint>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

inline constexpr uint32_t kScriptEventHittable = 4;
inline constexpr uint32_t kScriptEventUnhittable = 5;

// A script event's steps: the script's course for the frame (speed 0 for
// an angle of 512 or more) and, on events 4 and 5, the unit's target
// switched on or off. The result the interpreter expects, 1.
inline uint32_t FollowScriptEvent(uint32_t event, be<int32_t>& heading, be<int32_t>& speed, uint32_t value,
                                  uint32_t angle, gp<HitEntry> target) {
  SetCourseOfFrame(heading, speed, value, angle);
  if (event == kScriptEventHittable) SetEntryActive(target, 1);
  if (event == kScriptEventUnhittable) SetEntryActive(target, 0);
  return 1;
}

// The script event of a unit whose work area names its course and target.
template <typename W>
uint32_t FollowScriptCourse(GuestContext&, uint32_t event, int32_t speed, uint32_t angle, uint32_t /*operand*/,
                            gp<ObjectRecord> object) {
  const gp<W> w(object->work_address);
  return FollowScriptEvent(event, w->direction, w->speed, static_cast<uint32_t>(speed), angle,
                           gp<HitEntry>(w->hit_target));
}

// An init's steps after the work area: the hit target (its hit word 0
// unless the unit gives one) kept in `hit_target`, the draw depth, the
// position from the record and the script's first step through the unit's
// event routine. False without a target: the object leaves and the init goes
// no further.
template <typename W>
bool StartScriptedUnit(GuestContext& c, gp<ObjectRecord> object, gp<W> w, CodeSymbol on_hit, const UnitBox& box,
                       int32_t depth, CodeSymbol event, uint32_t hit_word = 0) {
  const gp<HitEntry> target = GiveUnitHitTarget(c, object, gp<UnitHead>(w.address()), 1, 0, on_hit, box, hit_word);
  w->hit_target = target.address();
  if (!target) return false;
  object->draw_order = depth;
  w->head.x = object->x.get();
  w->head.y = object->y.get();
  StartScriptNow(c, object, event);
  return true;
}

// The start of such a unit's frame: the hit flash or else the low-strength
// blink, the move along its course with its layer, and the exit once out of
// sight after having been seen. False when the unit left. `odd` picks the
// hit frames that flash (the count before or after the frame's hit).
template <typename W>
bool StepScriptedUnit(GuestContext& c, gp<ObjectRecord> object, gp<W> w, FlashCount odd = FlashCount::kBefore) {
  const gp<HitEntry> target(w->hit_target);
  const uint32_t bits = UnitHitFlash(target, w->colour, w->hit_count, kCellHitFlags, odd);
  if ((bits & kCellHitFlags) == 0 && UnitLowStrengthBlink(c, w->strength, w->max_strength)) {
    w->colour = kLowHealthColour;
  }
  MoveUnit(c, gp<UnitHead>(w.address()), w->speed, static_cast<uint32_t>(w->direction.get()), w->layer);
  return !LeaveWhenOutOfSight(c, object, target, w->seen, w->head.x, w->head.y, w->layer);
}

// The hit's damage taken off the unit's strength (none once it is at 0 or
// below): true when this hit destroyed the unit, whose kill attribution is
// then kept in its work area and its object's record.
inline bool TakeFatalHit(gp<ObjectRecord> object, gp<HitRecord> hit, be<int32_t>& strength, be<uint32_t>& killer_word,
                         be<uint32_t>& killer) {
  if (strength <= 0) return false;
  strength = SubWrap(strength.get(), hit->damage.get());
  if (strength > 0) return false;
  TakeKillAttribution(object, hit, killer_word, killer);
  return true;
}
// The same for a work area that names the words `strength`, `killer_word`
// and `killer`.
template <typename W>
bool TakeFatalHit(gp<ObjectRecord> object, gp<HitRecord> hit, W& w) {
  return TakeFatalHit(object, hit, w.strength, w.killer_word, w.killer);
}

// A particle of the 64-record pool at (x, y), every other spawn word 0,
// riding scroll layer `layer`.
void SpawnLayerParticle(GuestContext& c, int32_t x, int32_t y, uint32_t kind, int32_t depth, uint32_t layer);

// An effect object of `kind` at (x, y), or none.
gp<DelayedEffectRecord> SpawnUnitEffect(GuestContext& c, uint32_t kind, int32_t depth, int32_t x, int32_t y);
// An effect's speed and angle with the velocity they give (the angle's low
// 9 bits pick the sine).
void SetEffectCourse(const GuestContext& c, gp<DelayedEffectRecord> effect, int32_t speed, int32_t angle);
// The explosion a kill without a chain leaves at (x, y).
void SpawnClosingEffect(GuestContext& c, int32_t x, int32_t y, uint32_t depth);
// A speed at angle 0 with a velocity straight down (vy) of its own.
inline void SetEffectDrop(gp<DelayedEffectRecord> effect, int32_t speed, int32_t vy) {
  effect->speed1 = speed;
  effect->angle1 = 0;
  effect->vx1 = 0;
  effect->vy1 = vy;
}
// Hands an effect (or none) the kill attribution, in the library's form of
// the target call.
void LinkEffectToKill(GuestContext& c, gp<DelayedEffectRecord> effect, gp<ObjectRecord> object, uint32_t killer_word,
                      uint32_t killer);
// The same with the two words that the six-word form hands on after the
// killer given (the object's own, or an owner's); the two-word form takes
// neither.
void LinkEffectToKillWords(GuestContext& c, gp<DelayedEffectRecord> effect, gp<ObjectRecord> object,
                           uint32_t killer_word, uint32_t killer, uint32_t word_b, uint32_t word_a);

}  // namespace orvane::module
