#pragma once
// Enemy42C, the drone an Enemy42B releases when a hit does not destroy it:
// its work area, and the steps its frame and its hit routine share.

#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/enemy_42b.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

struct Enemy42CWork {
  static constexpr uint32_t kSize = 144;

  be<uint32_t> parent_work;  // the releasing unit's work area, as at the set-up
  uint8_t unused_4[4];
  be<uint32_t> detached;           // 1 once it flies on without its parent
  UnitHead head;                   // its record and position; the hit box follows it
  be<int32_t> home_x, home_y;      // the point the parent chose; scrolled with the layer
  be<int32_t> return_x, return_y;  // near the home point, while returning there
  be<uint32_t> flight;             // Enemy42CFlight
  be<int32_t> speed;
  be<int32_t> heading;
  be<int32_t> target_heading;  // also picks the drawn direction
  be<int32_t> leg_timer;
  be<uint32_t> returning;
  uint8_t unused_64[8];
  be<int32_t> anim_delay, anim_reload;
  be<int32_t> anim_frame;  // 0 to 3
  be<int32_t> shot_delay, shot_reload;
  uint8_t unused_92[4];
  be<int32_t> hit_points;
  be<int32_t> full_hit_points;
  be<uint32_t> colour;
  be<int32_t> hit_count;
  be<uint32_t> seen;
  be<uint32_t> layer;
  uint8_t unused_120[8];
  be<uint32_t> group;
  be<uint32_t> hit_target;  // its HitEntry
  be<uint32_t> killer_word;
  be<uint32_t> killer;
};
XRT_CHECK_OFFSET(Enemy42CWork, head, 12);
XRT_CHECK_OFFSET(Enemy42CWork, home_x, 24);
XRT_CHECK_OFFSET(Enemy42CWork, flight, 40);
XRT_CHECK_OFFSET(Enemy42CWork, returning, 60);
XRT_CHECK_OFFSET(Enemy42CWork, anim_delay, 72);
XRT_CHECK_OFFSET(Enemy42CWork, shot_delay, 84);
XRT_CHECK_OFFSET(Enemy42CWork, hit_points, 96);
XRT_CHECK_OFFSET(Enemy42CWork, layer, 116);
XRT_CHECK_OFFSET(Enemy42CWork, group, 128);
XRT_CHECK_OFFSET(Enemy42CWork, killer, 140);
XRT_CHECK_SIZE(Enemy42CWork, Enemy42CWork::kSize);

enum Enemy42CFlight : uint32_t { kEnemy42CGoingHome = 0, kEnemy42CWandering = 1 };

inline gp<Enemy42CWork> Enemy42CWorkOf(gp<ObjectRecord> object) { return gp<Enemy42CWork>(object->work_address); }
inline gp<ObjectRecord> Enemy42COwner(gp<Enemy42CWork> work) { return gp<ObjectRecord>(work->head.owner); }

// The drone's spawn parameters, as its parent handed them over.
inline gp<Enemy42DroneBlock> Enemy42CBlock(gp<ObjectRecord> object) {
  return gp<Enemy42DroneBlock>(object.address() + offsetof(ObjectRecord, parameters));
}

// The parent's work area while the parent is still the object that owns it;
// none once it has gone.
gp<Enemy42BWork> Enemy42CParent(gp<Enemy42CWork> work);

// The burst the drone ends with when its hit points run out: debris with
// the scorer's bonus, a ground mark, and its removal.
void Enemy42CBurst(GuestContext& c, gp<Enemy42CWork> work);

}  // namespace orvane::module
