#pragma once
// The work area of the phased target object, which is also the composite
// body's: its six elements with their hit bodies, its phase words and the
// two request pairs its phase ends hand on; the words that its 20-pool task
// routines animate (level, fade, follow offset, pulse counter, alpha); and
// its ring of sparks, which the spark ring draw task shows. The gaps belong
// to the object's drawing tasks and task routines.

#include <cstdint>

#include "generated/module/enemies/enemy_records.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/work_block_heap.h"

namespace orvane::module {

inline constexpr uint32_t kSparkCount = 128;

// One spark of the ring: added by the owner's bursts, moved by its ring step.
struct SparkEntry {
  be<int32_t> in_use;  // 1 = in use
  be<int32_t> stage;   // 0 one animated sprite, 1 a fixed group; moved while 0 or 1
  be<uint32_t> word_8;
  be<int32_t> x;
  be<int32_t> y;
  be<uint32_t> angle;
  be<int32_t> speed;
  be<int32_t> frame;   // stage 0: animation frame; stage 1: group variant
  be<uint32_t> word_32;
  be<uint32_t> word_36;
  be<uint32_t> word_40;
  be<int32_t> layer;
  be<uint32_t> word_48;
  be<int32_t> flip;    // stage 0; drawn at random as the spark is added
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

  be<uint32_t> object;        // the owner object record
  be<uint32_t> game_block;
  be<int32_t> x, y;
  uint8_t owner_16[12];
  be<uint32_t> word_28;
  uint8_t owner_32[4];
  be<uint32_t> manager;       // the owner's task manager
  be<uint32_t> mode;          // the game block's mode at the set-up
  be<uint32_t> layer_index;
  uint8_t owner_48[8];
  be<uint32_t> word_56;
  uint8_t owner_60[24];
  be<int32_t> level;          // 0 to 15
  be<int32_t> level_target;
  uint8_t owner_92[752];
  be<int32_t> follow_x;
  be<int32_t> follow_y;
  uint8_t owner_852[8];
  be<int32_t> pulse_counter;  // 0 to 9 (more where it is not held at 9)
  uint8_t owner_864[4932];
  be<int32_t> fade_level;     // 0 to 240
  uint8_t owner_5800[12];
  be<int32_t> fade_direction; // 0 down, 1 up
  uint8_t owner_5816[1740];
  TargetPoint history[kHistory];
  uint8_t owner_8132[8];
  TargetElement elements[kElements];
  be<int32_t> alpha;          // 0 to 255
  uint8_t owner_9008[4];
  be<uint32_t> ended;         // after the final blow: no more hits or flashes
  be<uint32_t> hits_ignored;
  be<uint32_t> phase;         // 0 or 1
  be<uint32_t> transition;
  be<int32_t> second_segment;       // the core health at which phase 0 ends
  be<int32_t> first_segment;        // the gauge's first bar
  be<int32_t> gauge_second_segment; // and its second
  uint8_t owner_9040[4];
  be<int32_t> phase_time[2];        // frames left in phases 0 and 1
  be<uint32_t> phase_over[2];
  RequestPair pairs[2];             // handed on at the ends of phases 0 and 1
  uint8_t owner_9100[12];
  SparkEntry sparks[kSparkCount];
  be<uint32_t> spark_index;
};
XRT_CHECK_OFFSET(PhasedTargetWork, manager, 36);
XRT_CHECK_OFFSET(PhasedTargetWork, word_56, 56);
XRT_CHECK_OFFSET(PhasedTargetWork, level, 84);
XRT_CHECK_OFFSET(PhasedTargetWork, level_target, 88);
XRT_CHECK_OFFSET(PhasedTargetWork, follow_x, 844);
XRT_CHECK_OFFSET(PhasedTargetWork, pulse_counter, 860);
XRT_CHECK_OFFSET(PhasedTargetWork, fade_level, 5796);
XRT_CHECK_OFFSET(PhasedTargetWork, fade_direction, 5812);
XRT_CHECK_OFFSET(PhasedTargetWork, history, 7556);
XRT_CHECK_OFFSET(PhasedTargetWork, elements, 8140);
XRT_CHECK_OFFSET(PhasedTargetWork, alpha, 9004);
XRT_CHECK_OFFSET(PhasedTargetWork, ended, 9012);
XRT_CHECK_OFFSET(PhasedTargetWork, second_segment, 9028);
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
