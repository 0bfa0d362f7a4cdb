#pragma once
// The phase unit of the third character: one object with a 13,276-byte work
// area holding a value that other code lowers by posting decrements, three
// phases reached as the value falls, a table of 128 short-lived items and a
// table of 16 burst rings that circle the unit. Its set-up, frame routine,
// phase change, items, rings, attack tasks, motion, satellites and drawing
// tasks all read this one view.

#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/enemy_records.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// An attack record: the animation of the unit's attack sprite and the
// attack that runs. The unit keeps one at +428; the body's animation
// counter follows it 88 bytes further on with the same first words.
struct PhaseUnitAttack {
  be<int32_t> cycle;      // cycle counter: the attack sprite's step
  be<int32_t> countdown;  // frames to the next step
  be<int32_t> reload;
  be<int32_t> x, y;       // position words of the attack
  uint8_t attack_owned_20[48];
  be<int32_t> code;       // attack code
  uint8_t attack_owned_72[16];
};
XRT_CHECK_OFFSET(PhaseUnitAttack, x, 12);
XRT_CHECK_OFFSET(PhaseUnitAttack, code, 68);
XRT_CHECK_SIZE(PhaseUnitAttack, 88);

// The body's animation counter (the words that follow the attack record).
struct PhaseUnitAnimation {
  be<int32_t> frame;
  be<int32_t> countdown;
  be<int32_t> reload;
  uint8_t animation_owned_12[68];
};
XRT_CHECK_SIZE(PhaseUnitAnimation, 80);

// One recorded position of the unit: entry i of the history is where it was
// i frames ago.
struct PhaseUnitPosition {
  be<int32_t> x, y;
};
XRT_CHECK_SIZE(PhaseUnitPosition, 8);

// What a phase change hands on: its kind (1), the first source node's word
// and the causing source.
struct PhaseUnitRequest {
  be<int32_t> kind;
  be<uint32_t> source_word;
  be<uint32_t> source;
  be<uint32_t> word_12, word_16;  // not set by the phase change
};
XRT_CHECK_SIZE(PhaseUnitRequest, 20);

// An item: a moving point that lives a set number of frames.
struct PhaseUnitItem {
  be<int32_t> state;  // 0 free, 1 active
  be<int32_t> kind;   // 0 to 3
  be<int32_t> word_8;
  be<int32_t> a, b;   // position words A and B, 16.16
  uint8_t item_owned_20[8];
  be<int32_t> angle;  // low 9 bits used
  be<int32_t> speed;
  be<int32_t> extra;  // the spawner's eighth word: the sprite step
  be<int32_t> word_40, word_44;
  be<int32_t> life;      // frames (halved), also the alpha when drawn
  be<int32_t> priority;  // draw priority
  be<int32_t> word_56;   // 30
  be<int32_t> word_60;
  uint8_t item_owned_64[16];
};
XRT_CHECK_OFFSET(PhaseUnitItem, angle, 28);
XRT_CHECK_OFFSET(PhaseUnitItem, life, 48);
XRT_CHECK_OFFSET(PhaseUnitItem, word_60, 60);
XRT_CHECK_SIZE(PhaseUnitItem, 80);

// A burst ring: a light that circles the burst centre and leaves a trail.
struct PhaseUnitRing {
  be<int32_t> number;  // index + 1 while in use, 0 when free
  be<int32_t> state;   // rings with a non-zero state are not moved
  be<int32_t> ending;  // 0 running, 1 ending
  be<int32_t> x, y;    // 16.16
  uint8_t ring_owned_20[12];
  be<int32_t> target_x, target_y;  // its slot, written every frame
  be<int32_t> turn_step;           // grows by 1 up to 512
  be<int32_t> growth_countdown, growth_reload;
  be<int32_t> heading;
  be<int32_t> speed;        // of the last step
  be<int32_t> sprite_step;  // 0 to 15
  be<int32_t> trail_countdown, trail_reload;
  be<int32_t> level;     // alpha
  be<int32_t> priority;  // draw priority
  be<int32_t> word_80;   // 30
  be<int32_t> word_84;
  be<int32_t> flash;     // flash level, lowered by the drawing task
};
XRT_CHECK_OFFSET(PhaseUnitRing, target_x, 32);
XRT_CHECK_OFFSET(PhaseUnitRing, sprite_step, 60);
XRT_CHECK_OFFSET(PhaseUnitRing, level, 72);
XRT_CHECK_OFFSET(PhaseUnitRing, flash, 88);
XRT_CHECK_SIZE(PhaseUnitRing, 92);

// The 28-byte block of the burst task.
struct PhaseUnitBurstBlock {
  be<int32_t> stage;       // 0 turning, 1 shrinking, 2 done
  be<int32_t> stopping;    // the copy of the burst-stop flag
  be<int32_t> direction;   // -1 or +1
  be<int32_t> rings_left;  // rings still to release
  be<int32_t> release_countdown, release_reload;
  be<int32_t> centre_countdown;
};
XRT_CHECK_SIZE(PhaseUnitBurstBlock, 28);

struct PhaseUnitWork {
  static constexpr uint32_t kSize = 13276;
  static constexpr uint32_t kItems = 128;
  static constexpr uint32_t kRings = 16;
  static constexpr uint32_t kHistory = 72;

  be<uint32_t> object;        // the unit's object record
  be<uint32_t> player_block;  // the current player block at set-up
  be<int32_t> x, y;           // position words (x scrolls)
  be<int32_t> move_speed, move_heading;  // point-to-point motion
  be<uint32_t> manager;       // the unit's own task manager
  be<int32_t> mode;           // the player block's mode word at set-up
  be<int32_t> scroll_layer;
  be<int32_t> speed;          // own motion; falls by 2 a frame
  be<int32_t> angle;          // of that motion, 9 bits
  be<int32_t> entry_words[2];  // the entry flight's two start words
  uint8_t unit_owned_52[12];
  be<int32_t> fade;           // body level 0 to 255
  be<int32_t> facing;         // 1,024 steps per turn; the drawing's glow level
  be<int32_t> target_facing;  // 0 = none
  be<int32_t> code10_fade;    // level of attack code 10's sprites
  uint8_t unit_owned_80[32];
  be<int32_t> part_offset_x, part_offset_y;
  uint8_t unit_owned_120[8];
  be<int32_t> part_speed;    // falls by 2 a frame
  be<int32_t> part_angle;    // 9 bits
  be<int32_t> part_follows;  // the part offset follows the unit's motion
  be<int32_t> parameters[18];  // the mode row's parameter words
  uint8_t unit_owned_212[216];
  PhaseUnitAttack attack;
  PhaseUnitAnimation body_animation;
  PhaseUnitPosition history[kHistory];
  uint8_t unit_owned_1172[8];
  be<int32_t> drift_x, drift_y;  // also the second pair of position words
  // Part record 0: its drawing-list entry, position words (anchors[0]),
  // value (health), starting value, low-value mark (low_health), the word
  // cleared while hit flags are present (hit_latch), the phase-3 word
  // (no_blink), colour, hit-flash counter and set-up flag (linked).
  Type1a3Part part;
  be<int32_t> overlay_level;
  be<uint32_t> overlay_colour;
  be<int32_t> finished;          // 1 after phase 3: no more value logic
  be<int32_t> phase_changed;     // 1 after any phase change
  be<int32_t> stage;             // 0 at start; 2 after phase 1 or 2
  be<int32_t> reached;           // 1 once a phase change ran
  be<int32_t> pending_decrement;
  uint8_t unit_owned_1360[8];
  be<uint32_t> source_list;      // head of the unit's source list
  uint8_t unit_owned_1372[24];
  be<int32_t> threshold;         // upper minus lower constant
  be<int32_t> lower;
  be<int32_t> span;
  be<uint32_t> start_words[3];  // copied from module data at set-up
  uint8_t unit_owned_1420[8];
  be<int32_t> phase_reached[3];
  PhaseUnitRequest requests[3];
  uint8_t unit_owned_1500[12];
  PhaseUnitItem items[kItems];
  be<int32_t> item_cursor;       // the index last used
  be<int32_t> active_items;
  be<int32_t> burst_flag;        // non-zero while rings exist
  be<int32_t> burst_stop;
  PhaseUnitRing rings[kRings];
  be<int32_t> burst_x, burst_y;  // the burst centre
  be<int32_t> burst_radius;      // of the rings' circle
  be<int32_t> burst_angle;
  be<int32_t> turn_rate;         // T1
  be<int32_t> turn_target;       // T2
  be<int32_t> turn_step;         // T3
  uint8_t unit_owned_13268[4];
  be<uint32_t> toggle;           // bit 0 chooses the attack sound
};
XRT_CHECK_OFFSET(PhaseUnitWork, manager, 24);
XRT_CHECK_OFFSET(PhaseUnitWork, mode, 28);
XRT_CHECK_OFFSET(PhaseUnitWork, speed, 36);
XRT_CHECK_OFFSET(PhaseUnitWork, fade, 64);
XRT_CHECK_OFFSET(PhaseUnitWork, code10_fade, 76);
XRT_CHECK_OFFSET(PhaseUnitWork, entry_words, 44);
XRT_CHECK_OFFSET(PhaseUnitWork, part_offset_x, 112);
XRT_CHECK_OFFSET(PhaseUnitWork, part_speed, 128);
XRT_CHECK_OFFSET(PhaseUnitWork, part_follows, 136);
XRT_CHECK_OFFSET(PhaseUnitWork, parameters, 140);
XRT_CHECK_OFFSET(PhaseUnitWork, attack, 428);
XRT_CHECK_OFFSET(PhaseUnitWork, body_animation, 516);
XRT_CHECK_OFFSET(PhaseUnitWork, history, 596);
XRT_CHECK_OFFSET(PhaseUnitWork, drift_x, 1180);
XRT_CHECK_OFFSET(PhaseUnitWork, part, 1188);
XRT_CHECK_OFFSET(PhaseUnitWork, overlay_level, 1332);
XRT_CHECK_OFFSET(PhaseUnitWork, finished, 1340);
XRT_CHECK_OFFSET(PhaseUnitWork, pending_decrement, 1356);
XRT_CHECK_OFFSET(PhaseUnitWork, source_list, 1368);
XRT_CHECK_OFFSET(PhaseUnitWork, threshold, 1396);
XRT_CHECK_OFFSET(PhaseUnitWork, span, 1404);
XRT_CHECK_OFFSET(PhaseUnitWork, start_words, 1408);
XRT_CHECK_OFFSET(PhaseUnitWork, phase_reached, 1428);
XRT_CHECK_OFFSET(PhaseUnitWork, requests, 1440);
XRT_CHECK_OFFSET(PhaseUnitWork, items, 1512);
XRT_CHECK_OFFSET(PhaseUnitWork, item_cursor, 11752);
XRT_CHECK_OFFSET(PhaseUnitWork, burst_flag, 11760);
XRT_CHECK_OFFSET(PhaseUnitWork, rings, 11768);
XRT_CHECK_OFFSET(PhaseUnitWork, burst_x, 13240);
XRT_CHECK_OFFSET(PhaseUnitWork, turn_step, 13264);
XRT_CHECK_OFFSET(PhaseUnitWork, toggle, 13272);
XRT_CHECK_SIZE(PhaseUnitWork, PhaseUnitWork::kSize);

inline gp<PhaseUnitWork> PhaseUnitOf(gp<ObjectRecord> object) {
  return gp<PhaseUnitWork>(object->work_address.get());
}

// The 88-byte animation record `index` from the attack record on (0 the
// attack sprite, 1 the body).
inline gp<PhaseUnitAttack> PhaseUnitAnimationRecord(gp<PhaseUnitWork> work, uint32_t index) {
  return gp<PhaseUnitAttack>(work.address() + offsetof(PhaseUnitWork, attack) + 88 * index);
}

}  // namespace orvane::module
