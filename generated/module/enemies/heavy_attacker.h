#pragma once
// The heavy scripted attacker: a large sprite pattern with a shadow and
// three glows that its animation script steers, shot through two hit boxes,
// firing rotating bullet rings in mode 2 and breaking up in 17 steps once
// destroyed. Its set-up, hit, release and drawing are heavy_attacker.cpp,
// its frame routine heavy_attacker_update.cpp.

#include <cstdint>

#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {

struct HeavyAttackerWork {
  be<uint32_t> owner;           // the object record
  be<int32_t> pos_x;            // world position of the pattern's origin, 16.16
  be<int32_t> pos_y;
  be<int32_t> break_offset_x;   // the break-up centre, from the origin
  be<int32_t> break_offset_y;
  be<uint32_t> layer;           // scroll layer index
  be<uint16_t> pattern_index;   // row of the sprite pattern table
  be<uint16_t> mirrored;
  be<int32_t> heading;          // the script's frame flags word: direction in its low 9 bits
  be<int32_t> speed;            // the script's frame value word, or 0
  be<int32_t> swing;            // bob phase
  be<int32_t> hit_points;
  be<int32_t> rise_frames;      // frames left in which the wreck rises and the glow fades
  be<int32_t> glow_alpha;
  be<uint16_t> rise_step;       // y decrement per rising frame
  be<uint16_t> break_step;      // break-up steps done
  be<uint16_t> destroyed;
  be<int16_t> step_delay;       // frames to the next break-up step
  be<int32_t> volley_timer;     // frames to the next ring (mode 2)
  be<int32_t> volley_reload;
  be<int32_t> ring_angle;       // angle of the next ring's first shot
  be<int32_t> ring_spin;        // added to it after each ring
  be<int32_t> mode;             // the game block's mode word at spawn
  be<uint32_t> hit_entry;       // a HitEntry with two boxes, 0 = none
  be<uint32_t> tint;            // colour of the pattern sprites
  be<int32_t> hit_frames;
  be<uint32_t> armed;           // 1 once inside the active window
  be<uint32_t> killer_word;     // +20 word of the killing attacker
  be<uint32_t> killer;          // the killing attacker
};
XRT_CHECK_OFFSET(HeavyAttackerWork, break_offset_x, 12);
XRT_CHECK_OFFSET(HeavyAttackerWork, layer, 20);
XRT_CHECK_OFFSET(HeavyAttackerWork, pattern_index, 24);
XRT_CHECK_OFFSET(HeavyAttackerWork, mirrored, 26);
XRT_CHECK_OFFSET(HeavyAttackerWork, heading, 28);
XRT_CHECK_OFFSET(HeavyAttackerWork, swing, 36);
XRT_CHECK_OFFSET(HeavyAttackerWork, hit_points, 40);
XRT_CHECK_OFFSET(HeavyAttackerWork, glow_alpha, 48);
XRT_CHECK_OFFSET(HeavyAttackerWork, rise_step, 52);
XRT_CHECK_OFFSET(HeavyAttackerWork, break_step, 54);
XRT_CHECK_OFFSET(HeavyAttackerWork, destroyed, 56);
XRT_CHECK_OFFSET(HeavyAttackerWork, step_delay, 58);
XRT_CHECK_OFFSET(HeavyAttackerWork, volley_timer, 60);
XRT_CHECK_OFFSET(HeavyAttackerWork, ring_spin, 72);
XRT_CHECK_OFFSET(HeavyAttackerWork, mode, 76);
XRT_CHECK_OFFSET(HeavyAttackerWork, hit_entry, 80);
XRT_CHECK_OFFSET(HeavyAttackerWork, tint, 84);
XRT_CHECK_OFFSET(HeavyAttackerWork, armed, 92);
XRT_CHECK_OFFSET(HeavyAttackerWork, killer, 100);
XRT_CHECK_SIZE(HeavyAttackerWork, 104);

inline constexpr uint32_t kHeavyAttackerBreakSteps = 17;

// A row of the break-up table.
struct HeavyBreakUpRow {
  be<uint32_t> kind;       // the piece's kind, also the creation kind word
  be<uint32_t> value;      // its low half becomes the piece's value word
  be<int32_t> offset_x;    // from the break-up centre, 16.16
  be<int32_t> offset_y;
  be<int32_t> speed;
  be<uint32_t> angle;
  be<uint32_t> delay;      // its low half: frames to the next step
  uint8_t unused_28[8];
  be<uint32_t> mark;       // the piece's mark word
};
XRT_CHECK_OFFSET(HeavyBreakUpRow, delay, 24);
XRT_CHECK_OFFSET(HeavyBreakUpRow, mark, 36);
XRT_CHECK_SIZE(HeavyBreakUpRow, 40);

}  // namespace orvane::module
