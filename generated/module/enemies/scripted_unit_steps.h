#pragma once
// Steps the hopping gunner and the hatch gunship share: the script event
// that steers them, their shots (through the firing routines that apply the
// player-state rules, or straight from the bullet pool where the library
// has no such rules), the exhaust particle that rides their layer, and the
// words of the effect objects their destruction throws out.

#include <cstdint>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {

inline constexpr uint32_t kScriptEventHittable = 4;
inline constexpr uint32_t kScriptEventUnhittable = 5;

// The script's course for the unit (speed 0 for an angle of 512 or more)
// and, on events 4 and 5, its target switched on or off. The result the
// interpreter expects, 1.
inline uint32_t TakeScriptCourse(be<int32_t>& direction, be<int32_t>& speed, gp<HitEntry> entry, uint32_t event,
                                 int32_t script_speed, uint32_t script_angle) {
  SetCourseOfFrame(direction, speed, static_cast<uint32_t>(script_speed), script_angle);
  if (event == kScriptEventHittable) entry->enabled = 1;
  if (event == kScriptEventUnhittable) entry->enabled = 0;
  return 1;
}

// One shot of `kind` from (x, y). `words` shots carry the bullet's two
// words (the checked routine's long form).
struct UnitShot {
  uint32_t kind;
  int32_t x, y;
  int32_t speed;
  uint32_t angle;
  bool words;
  uint32_t word_a, word_b;
};
// The base build fires through the checked firing routines; the others
// take the bullet from the pool themselves, held back by the no-fire word
// alone.
void FireUnitShot(GuestContext& c, gp<ObjectRecord> shooter, const UnitShot& shot);

// A particle of the 64-record pool at (x, y), every other spawn word 0,
// riding scroll layer `layer`.
void SpawnLayerParticle(GuestContext& c, int32_t x, int32_t y, uint32_t kind, int32_t depth, uint32_t layer);

// An effect object of `kind` at (x, y), or none.
gp<DelayedEffectRecord> SpawnUnitEffect(GuestContext& c, uint32_t kind, int32_t depth, int32_t x, int32_t y);
// An effect's speed and angle with the velocity they give (the angle's low
// 9 bits pick the sine).
void SetEffectCourse(const GuestContext& c, gp<DelayedEffectRecord> effect, int32_t speed, int32_t angle);
// Hands an effect (or none) the kill attribution, in the library's form of
// the target call.
void LinkEffectToKill(GuestContext& c, gp<DelayedEffectRecord> effect, gp<ObjectRecord> object, uint32_t killer_word,
                      uint32_t killer);

}  // namespace orvane::module
