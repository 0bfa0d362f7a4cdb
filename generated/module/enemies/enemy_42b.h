#pragma once
// Enemy42B, the layer rider that answers every hit it survives by releasing
// an Enemy42C drone, and what its drones share with it: its work area (the
// drones watch its life state and take its scorer's words when it dies)
// and the hit timers of the unit groups.

#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/scenery_sequence.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {

struct Enemy42BWork {
  static constexpr uint32_t kSize = 180;

  be<uint32_t> owner;
  be<int32_t> x, y;                // 16.16, where it is drawn; the hit box follows it
  be<int32_t> ground_x, ground_y;  // moved by the script and the layer
  be<uint32_t> reaction;           // Enemy42BReaction
  be<int32_t> speed;               // 0 while the script holds it
  be<int32_t> direction;           // low 9 bits steer
  uint8_t unused_32[12];
  // The animation frame (0 to 5), stepped while the carrier moves where the
  // library's update animates it.
  be<int32_t> anim_countdown;
  be<int32_t> anim_reload;
  be<int32_t> anim_frame;
  be<int32_t> delay;  // the drone release's delay, in mode 2 also the rings'
  be<int32_t> delay_reload;
  be<int32_t> ring_position;  // mode 2: where the ring's bullets stand round it
  be<int32_t> ring_position_step;
  be<int32_t> ring_direction;  // mode 2: the ring's first bullet's angle
  be<int32_t> ring_direction_step;
  be<uint32_t> hit_flag;  // set by a hit, taken by the update
  be<int32_t> hit_points;
  uint8_t unused_88[4];
  be<int32_t> first_hit_points;  // the hit points at the set-up (the common build's flash)
  be<uint32_t> colour;           // the hit and damage flash
  be<int32_t> flash_count;       // frames with a hit registered
  be<uint32_t> seen;  // 1 once it has been in view
  be<uint32_t> layer;
  be<uint32_t> spawn_word;  // bits 0-3 the attachment kind, 4-7 the group
  be<uint32_t> group;
  be<uint32_t> hit_target;  // its HitEntry
  uint8_t unused_124[4];
  be<int32_t> shake_x, shake_y;            // drawn this frame
  be<int32_t> next_shake_x, next_shake_y;  // from the last hit, drawn next frame
  be<uint32_t> destroyed;                  // the draw shows the wreck
  be<uint32_t> life;                       // Enemy42BLife
  be<int32_t> leave_countdown;
  // The scorer of the fatal hit: its chain word, its record and the two
  // attacker words the record keeps (0 without a scorer).
  be<uint32_t> killer_word;
  be<uint32_t> killer;
  be<uint32_t> killer_words[2];
  be<uint32_t> mode;  // the game mode at the set-up
  be<int32_t> volley_countdown;
};
XRT_CHECK_OFFSET(Enemy42BWork, reaction, 20);
XRT_CHECK_OFFSET(Enemy42BWork, anim_countdown, 44);
XRT_CHECK_OFFSET(Enemy42BWork, anim_frame, 52);
XRT_CHECK_OFFSET(Enemy42BWork, delay, 56);
XRT_CHECK_OFFSET(Enemy42BWork, hit_flag, 80);
XRT_CHECK_OFFSET(Enemy42BWork, first_hit_points, 92);
XRT_CHECK_OFFSET(Enemy42BWork, colour, 96);
XRT_CHECK_OFFSET(Enemy42BWork, seen, 104);
XRT_CHECK_OFFSET(Enemy42BWork, hit_target, 120);
XRT_CHECK_OFFSET(Enemy42BWork, shake_x, 128);
XRT_CHECK_OFFSET(Enemy42BWork, destroyed, 144);
XRT_CHECK_OFFSET(Enemy42BWork, killer_word, 156);
XRT_CHECK_OFFSET(Enemy42BWork, mode, 172);
XRT_CHECK_SIZE(Enemy42BWork, Enemy42BWork::kSize);

enum Enemy42BReaction : uint32_t { kEnemy42BWaiting = 0, kEnemy42BAnswering = 1, kEnemy42BPassive = 2 };
enum Enemy42BLife : uint32_t { kEnemy42BAlive = 0, kEnemy42BDestroyed = 1, kEnemy42BLeaving = 2 };

inline gp<Enemy42BWork> Enemy42BWorkOf(gp<ObjectRecord> object) { return gp<Enemy42BWork>(object->work_address); }

// What a released drone finds in its spawn parameters: the point beside the
// unit it flies to, the unit's group and the unit's record.
struct Enemy42DroneBlock {
  uint8_t unused_0[12];
  be<int32_t> target_x, target_y;
  be<uint32_t> group;
  be<uint32_t> parent;
  uint8_t unused_28[16];
};
XRT_CHECK_OFFSET(Enemy42DroneBlock, target_x, 12);
XRT_CHECK_OFFSET(Enemy42DroneBlock, parent, 24);
XRT_CHECK_SIZE(Enemy42DroneBlock, 44);

// The attachment kinds of the spawn word and the motion channels they ride:
// kind 2 stands left of its ground position by channel 2's x offset, kind 3
// right of it by channel 3's; the drones of groups 3 and 4 drift with the
// x steps of those channels.
inline constexpr uint32_t kEnemy42AttachLeft = 2, kEnemy42AttachRight = 3;
inline constexpr uint32_t kEnemy42LeftChannel = 2, kEnemy42RightChannel = 3;

// The address of a motion channel's x step, which the effects of a unit
// riding that channel follow.
inline uint32_t Enemy42ChannelStep(const GuestContext& c, uint32_t channel) {
  return c.Address(sym::MotionChannelTable) + offsetof(MotionChannelTable, step) +
         channel * static_cast<uint32_t>(sizeof(MotionChannelTable::step[0]));
}

// The hit timer of a unit group: set as a unit of the group is hit and
// counted down by every unit of the group. The table has eight; a group
// number past it has no timer (0, and nothing is written).
uint32_t Enemy42GroupTimer(const GuestContext& c, uint32_t group);
void SetEnemy42GroupTimer(const GuestContext& c, uint32_t group, int32_t value);

}  // namespace orvane::module
