#pragma once
// The side turret Enemy41D's work area and the side records it shares with
// the objects of its side (its escort drones read both).

#include <cstdint>

#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace enemy41d {

enum OpenStage : int32_t { kClosed = 0, kOpening = 1, kOpen = 2 };
enum DeathStage : int32_t { kAlive = 0, kJustDestroyed = 1, kSmallBlasts = 2, kFinalBlast = 3 };
enum ExitState : int32_t { kInPlay = 0, kDestroyed = 1, kLeft = 2 };

struct Enemy41DWork {
  UnitHead head;               // the box follows the position, 64 pixels lower
  be<int32_t> speed, heading;  // never set: 0
  be<int32_t> open_stage;      // an OpenStage
  uint8_t unused_24[4];
  be<uint32_t> vulnerable;  // hits take strength only once it is open
  be<int32_t> delay_index;  // 0 to 7
  be<int32_t> stage_timer;
  be<int32_t> brightness;  // the sprites' grey level less 64
  be<int32_t> spawn_timer, spawn_period;
  uint8_t unused_52[4];
  be<int32_t> edge_toggle;  // its low bit picks the next edge
  be<int32_t> anim_timer;
  uint8_t unused_64[4];
  be<int32_t> anim_frame;  // 0 to 31
  uint8_t unused_72[4];
  be<int32_t> shot_speed;
  be<int32_t> shot_angle;
  be<int32_t> ring_turn;  // mode 1: +1 or -1 a ring
  be<int32_t> volley_timer, volley_period;
  be<int32_t> rings_left, rings_per_volley;
  be<int32_t> pulse_timer, pulse_period;
  uint8_t unused_112[4];
  be<int32_t> hit_points;
  be<int32_t> break_hit_points;
  be<uint32_t> tint;  // kept by the update, not drawn
  be<int32_t> flash_count;
  be<uint32_t> entered;  // 1 once it has been inside the play area
  be<int32_t> layer;
  be<int32_t> side;
  be<uint32_t> entry;       // a HitEntry
  be<uint32_t> mode;        // the game mode at the start
  be<int32_t> death_stage;  // a DeathStage
  be<int32_t> death_timer;
  be<int32_t> blast_timer, blast_period;
  be<int32_t> blast_index;  // 0 to 3
  be<int32_t> blast_offset_y;
  be<int32_t> exit_state;  // an ExitState
  be<int32_t> exit_timer;
  be<uint32_t> attacker_tag;
  be<uint32_t> attacker;
  be<uint32_t> attacker_power;  // never written: 0
  be<uint32_t> attacker_chain;
};
XRT_CHECK_OFFSET(Enemy41DWork, open_stage, 20);
XRT_CHECK_OFFSET(Enemy41DWork, vulnerable, 28);
XRT_CHECK_OFFSET(Enemy41DWork, brightness, 40);
XRT_CHECK_OFFSET(Enemy41DWork, edge_toggle, 56);
XRT_CHECK_OFFSET(Enemy41DWork, anim_frame, 68);
XRT_CHECK_OFFSET(Enemy41DWork, shot_speed, 76);
XRT_CHECK_OFFSET(Enemy41DWork, volley_timer, 88);
XRT_CHECK_OFFSET(Enemy41DWork, pulse_timer, 104);
XRT_CHECK_OFFSET(Enemy41DWork, hit_points, 116);
XRT_CHECK_OFFSET(Enemy41DWork, entered, 132);
XRT_CHECK_OFFSET(Enemy41DWork, entry, 144);
XRT_CHECK_OFFSET(Enemy41DWork, death_stage, 152);
XRT_CHECK_OFFSET(Enemy41DWork, blast_offset_y, 172);
XRT_CHECK_OFFSET(Enemy41DWork, exit_state, 176);
XRT_CHECK_OFFSET(Enemy41DWork, attacker_tag, 184);
XRT_CHECK_OFFSET(Enemy41DWork, attacker_chain, 196);
XRT_CHECK_SIZE(Enemy41DWork, 200);

// The record a turret shares with the objects of its side index.
struct SideRecord {
  be<int32_t> x, y;        // the turret's position, every frame
  be<uint32_t> destroyed;  // 1 once it was destroyed
  be<uint32_t> left;       // 1 once it left the play area
  be<uint32_t> pulse;      // 1 in the frames its fire pulse beats
};
XRT_CHECK_SIZE(SideRecord, 20);
// The records that fit in the table before the motion channels.
inline constexpr uint32_t kSideRecords = 11;

// The side record of `side`, or none for a side index past the table: the
// turret then publishes nothing (the spawn's side word is not trusted).
inline gp<SideRecord> SideRecordOf(const GuestContext& c, int32_t side) {
  if (static_cast<uint32_t>(side) >= kSideRecords) return gp<SideRecord>(0);
  return gp<SideRecord>(c.Address(sym::SideRecordTable) + static_cast<uint32_t>(side) * sizeof(SideRecord));
}

}  // namespace enemy41d
}  // namespace orvane::module
