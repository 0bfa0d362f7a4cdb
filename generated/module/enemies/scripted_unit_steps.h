#pragma once
// Steps of the units that take their course from their command script each
// frame and lose their strength to hits: the script event routine (the
// script's angle and speed become the unit's direction and speed, no speed
// for an angle of 512 or more, and the flag events switch the unit's hit
// target on (4) and off (5)), and the start of a hit routine. The unit's
// work area names the words `direction`, `speed`, `hit_target`, `strength`,
// `killer_word` and `killer`.

#include <cstdint>

#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

template <typename Work>
uint32_t FollowScriptCourse(GuestContext&, uint32_t event, int32_t speed, int32_t angle, uint32_t,
                            gp<ObjectRecord> object) {
  Work& w = *gp<Work>(object->work_address);
  SetCourseOfFrame(w.direction, w.speed, static_cast<uint32_t>(speed), static_cast<uint32_t>(angle));
  if (event == 4) SetEntryActive(gp<HitEntry>(w.hit_target), 1);
  if (event == 5) SetEntryActive(gp<HitEntry>(w.hit_target), 0);
  return 1;
}

// The hit's damage, unless the strength is already used up; true when this
// hit used it up, and then the kill's attribution is kept in the unit's
// work area and its object's record.
template <typename Work>
bool TakeFatalHit(gp<ObjectRecord> object, gp<HitRecord> hit, Work& w) {
  if (w.strength <= 0) return false;
  w.strength = SubWrap(w.strength, hit->damage);
  if (w.strength > 0) return false;
  TakeKillAttribution(object, hit, w.killer_word, w.killer);
  return true;
}

}  // namespace orvane::module
