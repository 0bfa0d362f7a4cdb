#pragma once
// The script event routine of the units that take their course from their
// command script each frame: the script's angle and speed become the
// unit's direction and speed (no speed for an angle of 512 or more), and
// the flag events switch the unit's hit target on (4) and off (5). The
// unit's work area names them `direction`, `speed` and `hit_target`.

#include <cstdint>

#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/objects/object_table.h"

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

}  // namespace orvane::module
