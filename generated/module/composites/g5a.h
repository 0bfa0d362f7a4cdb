#pragma once
// Composite enemy G5A: one object record whose behaviour runs as tasks on
// its own task manager. The controller brings the body in and hands over to
// the attack sequencer of the unit's mode, whose step tasks fire the
// patterns; the time-out task sends the unit away after 1,500 frames, and
// the defeat sequence bursts its parts, whitens the body, throws the large
// explosion and flashes the screen before the object is removed.

#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/burst_table.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// One of the unit's two body records: its sprite-list entry (whose +8 word
// says whether it is shown) and its colour.
struct CompositeEnemyG5ABody {
  be<uint32_t> sprite_entry;
  uint8_t unit_owned_4[116];
  be<uint32_t> colour;  // 0x808080 at init
  uint8_t unit_owned_124[20];
};
XRT_CHECK_OFFSET(CompositeEnemyG5ABody, colour, 120);
XRT_CHECK_SIZE(CompositeEnemyG5ABody, 144);

// The debris target mode: 1 links the defeat debris to the attacker.
enum : int32_t { kG5ADebrisLinked = 1, kG5ADebrisTimedOut = 2 };

struct CompositeEnemyG5AWorkArea {
  static constexpr uint32_t kBodies = 2;
  be<uint32_t> owner;  // the object record
  be<uint32_t> player_block;
  be<int32_t> x, y;  // 16.16
  uint8_t unit_owned_16[4];
  be<int32_t> speed;      // the mover's
  be<int32_t> direction;  // the mover's, 0..511
  be<uint32_t> manager;
  be<int32_t> mode;     // the player block's mode word at init: picks the attack sequencer
  be<int32_t> variant;  // handed to the defeat debris and effects
  be<int32_t> second_speed, second_direction;  // of the part layout
  uint8_t unit_owned_48[4];
  be<int32_t> offset_in_use;    // set while `vertical_offset` counts
  be<int32_t> vertical_offset;  // added to y where the defeat debris starts
  // The flank patterns' words: bit 0 of the side counter picks the flank
  // (1 the left one), the arc flag is cleared at each arc move ordered and
  // the double-run flag sends the unit along both flanks in one pass.
  be<int32_t> side_counter;
  be<int32_t> arc_flag;
  be<int32_t> double_run;
  be<int32_t> sound_countdown, sound_period;  // the defeat sequence's
  be<int32_t> flash_level;                    // 0..255 of the full-screen flash; 0 none
  uint8_t unit_owned_84[308];
  // The part layout's area (part records, position history) from +392.
  uint8_t layout_392[4380];
  BurstPosition debris_point;  // where the defeat debris starts
  uint8_t layout_4780[1240];
  uint8_t closing_part_a[84];  // the part records the time-out turns to their closing animation
  uint8_t closing_part_b[84];
  uint8_t layout_6188[576];
  CompositeEnemyG5ABody bodies[kBodies];
  be<int32_t> fade_level;    // the flash fade's, 255 down to 0
  be<uint32_t> fade_colour;  // 0xFFFFFF
  uint8_t unit_owned_7060[60];
  be<int32_t> brightness;  // the defeat sequence's, 0..255
  be<int32_t> timed_out;
  be<int32_t> frames;  // counted by the time-out task
  be<int32_t> target_words[2];  // recorded by the defeat routine; the first 0 = no target
  be<int32_t> debris_target;    // kG5ADebrisLinked or kG5ADebrisTimedOut
  uint8_t unit_owned_7144[8];
};
XRT_CHECK_OFFSET(CompositeEnemyG5AWorkArea, speed, 20);
XRT_CHECK_OFFSET(CompositeEnemyG5AWorkArea, manager, 28);
XRT_CHECK_OFFSET(CompositeEnemyG5AWorkArea, variant, 36);
XRT_CHECK_OFFSET(CompositeEnemyG5AWorkArea, second_direction, 44);
XRT_CHECK_OFFSET(CompositeEnemyG5AWorkArea, offset_in_use, 52);
XRT_CHECK_OFFSET(CompositeEnemyG5AWorkArea, vertical_offset, 56);
XRT_CHECK_OFFSET(CompositeEnemyG5AWorkArea, side_counter, 60);
XRT_CHECK_OFFSET(CompositeEnemyG5AWorkArea, arc_flag, 64);
XRT_CHECK_OFFSET(CompositeEnemyG5AWorkArea, double_run, 68);
XRT_CHECK_OFFSET(CompositeEnemyG5AWorkArea, sound_countdown, 72);
XRT_CHECK_OFFSET(CompositeEnemyG5AWorkArea, flash_level, 80);
XRT_CHECK_OFFSET(CompositeEnemyG5AWorkArea, layout_392, 392);
XRT_CHECK_OFFSET(CompositeEnemyG5AWorkArea, debris_point, 4772);
XRT_CHECK_OFFSET(CompositeEnemyG5AWorkArea, closing_part_a, 6020);
XRT_CHECK_OFFSET(CompositeEnemyG5AWorkArea, closing_part_b, 6104);
XRT_CHECK_OFFSET(CompositeEnemyG5AWorkArea, bodies, 6764);
XRT_CHECK_OFFSET(CompositeEnemyG5AWorkArea, fade_level, 7052);
XRT_CHECK_OFFSET(CompositeEnemyG5AWorkArea, fade_colour, 7056);
XRT_CHECK_OFFSET(CompositeEnemyG5AWorkArea, brightness, 7120);
XRT_CHECK_OFFSET(CompositeEnemyG5AWorkArea, timed_out, 7124);
XRT_CHECK_OFFSET(CompositeEnemyG5AWorkArea, frames, 7128);
XRT_CHECK_OFFSET(CompositeEnemyG5AWorkArea, target_words, 7132);
XRT_CHECK_OFFSET(CompositeEnemyG5AWorkArea, debris_target, 7140);
XRT_CHECK_SIZE(CompositeEnemyG5AWorkArea, 7152);

inline gp<CompositeEnemyG5AWorkArea> CompositeEnemyG5AOf(gp<ObjectRecord> owner) {
  return gp<CompositeEnemyG5AWorkArea>(owner->work_address.get());
}

}  // namespace orvane::module
