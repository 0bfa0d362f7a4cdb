#pragma once
// The work area of the phased target object, which is also the composite
// body's: its six elements with their hit bodies, its phase words and the
// two request pairs its phase ends hand on; the words that its 20-pool task
// routines animate (level, fade, follow offsets, pulse counter, alpha, sway,
// its animation records and parts); and its ring of sparks, which the spark
// ring draw task shows. The gaps belong to the object's drawing tasks and
// task routines.

#include <cstdint>

#include "generated/module/enemies/enemy_records.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/work_block_heap.h"

namespace orvane::module {

inline constexpr uint32_t kSparkCount = 128;

// An animation record of the owner's work area: a frame counter that the
// tasks move, the drawn position of its piece and the mode that says which
// movement is wanted.
struct AnimRecord {
  be<int32_t> frame;
  uint8_t owner_owned_4[8];
  be<int32_t> x, y;  // the piece's position, 16.16
  uint8_t owner_owned_20[28];
  be<int32_t> completion;  // 256 once an opening has finished
  uint8_t owner_owned_52[8];
  be<int32_t> burst_flag_a;
  be<int32_t> mode;  // 0 idle, 1 rising or opening, 2 falling or closing, 3 open
  be<int32_t> burst_flag_b;
  be<int32_t> opened;
  uint8_t owner_owned_76[8];
};
XRT_CHECK_OFFSET(AnimRecord, x, 12);
XRT_CHECK_OFFSET(AnimRecord, completion, 48);
XRT_CHECK_OFFSET(AnimRecord, burst_flag_a, 60);
XRT_CHECK_OFFSET(AnimRecord, mode, 64);
XRT_CHECK_OFFSET(AnimRecord, opened, 72);
XRT_CHECK_SIZE(AnimRecord, 84);

inline constexpr int32_t kAnimIdle = 0;
inline constexpr int32_t kAnimRising = 1;
inline constexpr int32_t kAnimFalling = 2;
inline constexpr int32_t kAnimOpen = 3;
inline constexpr int32_t kAnimComplete = 256;

// One of the owner's two moving parts, as its open and close sequences
// drive it.
struct PartRecord {
  be<int32_t> active;   // 1 once opened, 0 while closing
  be<int32_t> opening;  // 1 while opening or open
  be<int32_t> x, y;
  uint8_t owner_owned_16[28];
  be<int32_t> fall_word_44;    // the fall the defeat sets off: 16
  be<int32_t> stage;           // 0 opened, 5 closing, 7 closed
  be<int32_t> fall_x, fall_y;  // where the part falls from: its x, 384.0
  uint8_t owner_owned_60[4];
  be<int32_t> fall_word_64;  // 4 at the defeat
  uint8_t owner_owned_68[20];
  be<uint32_t> angle;
  be<int32_t> closing_a;
  uint8_t owner_owned_96[8];
  be<int32_t> frame;     // 7 to 15
  be<uint32_t> driver;   // handle of the task that drives the part, 0 = none
  be<int32_t> word_112;  // the defeat's throw: speed
  be<int32_t> word_116;  // and angle
  uint8_t owner_owned_120[8];
  be<int32_t> pairs[48];  // cleared as an opening starts
  uint8_t owner_owned_320[12];
  be<int32_t> x_copy_a, y_copy_a, x_copy_b, y_copy_b;
  be<int32_t> cleared_a, cleared_b;
  be<int32_t> closing_b;
  uint8_t owner_owned_360[8];
  be<int32_t> close_timer;
};
XRT_CHECK_OFFSET(PartRecord, fall_word_44, 44);
XRT_CHECK_OFFSET(PartRecord, stage, 48);
XRT_CHECK_OFFSET(PartRecord, fall_x, 52);
XRT_CHECK_OFFSET(PartRecord, fall_word_64, 64);
XRT_CHECK_OFFSET(PartRecord, angle, 88);
XRT_CHECK_OFFSET(PartRecord, frame, 104);
XRT_CHECK_OFFSET(PartRecord, pairs, 128);
XRT_CHECK_OFFSET(PartRecord, x_copy_a, 332);
XRT_CHECK_OFFSET(PartRecord, closing_b, 356);
XRT_CHECK_OFFSET(PartRecord, close_timer, 368);
XRT_CHECK_SIZE(PartRecord, 372);

// A part's entries that the body drawing reads; an opening clears their
// first words.
struct PartEntry {
  be<uint32_t> live;
  uint8_t owner_owned_4[44];
};
XRT_CHECK_SIZE(PartEntry, 48);

// One spark of the ring: added by the owner's bursts, moved by its ring step.
struct SparkEntry {
  be<int32_t> in_use;  // 1 = in use
  be<int32_t> stage;   // 0 one animated sprite, 1 a fixed group; moved while 0 or 1
  be<uint32_t> word_8;
  be<int32_t> x;
  be<int32_t> y;
  be<uint32_t> angle;
  be<int32_t> speed;
  be<int32_t> frame;  // stage 0: animation frame; stage 1: group variant
  be<uint32_t> word_32;
  be<uint32_t> word_36;
  be<uint32_t> word_40;
  be<int32_t> layer;
  be<uint32_t> word_48;
  be<int32_t> flip;  // stage 0; drawn at random as the spark is added
};
XRT_CHECK_OFFSET(SparkEntry, x, 12);
XRT_CHECK_OFFSET(SparkEntry, angle, 20);
XRT_CHECK_OFFSET(SparkEntry, frame, 28);
XRT_CHECK_OFFSET(SparkEntry, layer, 44);
XRT_CHECK_OFFSET(SparkEntry, flip, 52);
XRT_CHECK_SIZE(SparkEntry, 56);

// An element of the target, laid out as the other damageable parts
// (element 0 is the core: its `linked` flag is set).
using TargetElement = Type1a3Part;

// What a phase end hands on to the enemy bullets: how it ended (1 by
// damage, 2 by time), the attacker's chain word, the attacker's player
// record and its two phase-end words.
struct RequestPair {
  be<uint32_t> mode;
  be<uint32_t> value;
  be<uint32_t> attacker;
  be<uint32_t> word;
  be<uint32_t> power;
};
XRT_CHECK_SIZE(RequestPair, 20);

struct TargetPoint {
  be<int32_t> x, y;
};

struct PhasedTargetWork {
  static constexpr uint32_t kElements = 6;
  static constexpr uint32_t kHistory = 72;

  be<uint32_t> object;  // the owner object record
  be<uint32_t> game_block;
  be<int32_t> x, y;
  uint8_t owner_16[8];
  be<int32_t> hold;  // the break waits while it is non-zero
  be<uint32_t> word_28;
  be<uint32_t> word_32;
  be<uint32_t> manager;          // the owner's task manager
  be<uint32_t> mode;             // the game block's mode at the set-up
  be<uint32_t> layer_index;      // also the link the debris records get
  be<int32_t> param_a, param_b;  // set by the bursts for the owner
  be<uint32_t> word_56;
  be<int32_t> sound_countdown;  // the defeat's volley sound
  be<int32_t> sound_reload;
  be<int32_t> overlay_level;  // the white overlay, drawn while non-zero; its low byte is the alpha
  uint8_t owner_72[4];
  be<int32_t> request_a, request_b;  // the opening piece's request words
  be<int32_t> level;                 // 0 to 15
  be<int32_t> level_target;
  uint8_t owner_92[8];
  PartRecord parts[2];
  be<int32_t> follow_x;
  be<int32_t> follow_y;
  be<int32_t> second_follow_x;  // the sway-follow burst's pair
  be<int32_t> second_follow_y;
  be<int32_t> pulse_counter;  // 0 to 9 (more where it is not held at 9)
  uint8_t owner_864[4076];
  PartEntry part_entries[2][6];
  uint8_t owner_5516[280];
  be<int32_t> fade_level;  // 0 to 240
  uint8_t owner_5800[12];
  be<int32_t> fade_direction;  // 0 down, 1 up
  uint8_t owner_5816[564];
  be<int32_t> sway;
  uint8_t owner_6384[416];
  AnimRecord anims[9];
  TargetPoint history[kHistory];
  uint8_t owner_8132[8];
  TargetElement elements[kElements];
  be<int32_t> alpha;  // 0 to 255
  uint8_t owner_9008[4];
  be<uint32_t> ended;  // after the final blow: no more hits or flashes
  be<uint32_t> hits_ignored;
  be<uint32_t> phase;  // 0 or 1
  be<uint32_t> transition;
  be<int32_t> second_segment;        // the core health at which phase 0 ends
  be<int32_t> first_segment;         // the gauge's first bar
  be<int32_t> gauge_second_segment;  // and its second
  be<int32_t> brightness;            // of the six part colours, 0 to 255
  be<int32_t> phase_time[2];         // frames left in phases 0 and 1
  be<uint32_t> phase_over[2];
  RequestPair pairs[2];  // handed on at the ends of phases 0 and 1
  uint8_t owner_9100[12];
  SparkEntry sparks[kSparkCount];
  be<uint32_t> spark_index;
};
XRT_CHECK_OFFSET(PhasedTargetWork, hold, 24);
XRT_CHECK_OFFSET(PhasedTargetWork, manager, 36);
XRT_CHECK_OFFSET(PhasedTargetWork, sound_countdown, 60);
XRT_CHECK_OFFSET(PhasedTargetWork, overlay_level, 68);
XRT_CHECK_OFFSET(PhasedTargetWork, word_56, 56);
XRT_CHECK_OFFSET(PhasedTargetWork, param_a, 48);
XRT_CHECK_OFFSET(PhasedTargetWork, request_a, 76);
XRT_CHECK_OFFSET(PhasedTargetWork, level, 84);
XRT_CHECK_OFFSET(PhasedTargetWork, level_target, 88);
XRT_CHECK_OFFSET(PhasedTargetWork, follow_x, 844);
XRT_CHECK_OFFSET(PhasedTargetWork, parts, 100);
XRT_CHECK_OFFSET(PhasedTargetWork, second_follow_x, 852);
XRT_CHECK_OFFSET(PhasedTargetWork, pulse_counter, 860);
XRT_CHECK_OFFSET(PhasedTargetWork, part_entries, 4940);
XRT_CHECK_OFFSET(PhasedTargetWork, fade_level, 5796);
XRT_CHECK_OFFSET(PhasedTargetWork, fade_direction, 5812);
XRT_CHECK_OFFSET(PhasedTargetWork, sway, 6380);
XRT_CHECK_OFFSET(PhasedTargetWork, anims, 6800);
XRT_CHECK_OFFSET(PhasedTargetWork, history, 7556);
XRT_CHECK_OFFSET(PhasedTargetWork, elements, 8140);
XRT_CHECK_OFFSET(PhasedTargetWork, alpha, 9004);
XRT_CHECK_OFFSET(PhasedTargetWork, ended, 9012);
XRT_CHECK_OFFSET(PhasedTargetWork, second_segment, 9028);
XRT_CHECK_OFFSET(PhasedTargetWork, brightness, 9040);
XRT_CHECK_OFFSET(PhasedTargetWork, phase_time, 9044);
XRT_CHECK_OFFSET(PhasedTargetWork, phase_over, 9052);
XRT_CHECK_OFFSET(PhasedTargetWork, pairs, 9060);
XRT_CHECK_OFFSET(PhasedTargetWork, sparks, 9112);
XRT_CHECK_OFFSET(PhasedTargetWork, spark_index, 16280);
XRT_CHECK_SIZE(PhasedTargetWork, 16284);

// The work area of the owner object record `object`.
inline gp<PhasedTargetWork> PhasedTargetWorkOf(uint32_t object) {
  return gp<PhasedTargetWork>(WorkBlocksOf(object)->address.get());
}

}  // namespace orvane::module
