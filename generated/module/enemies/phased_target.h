#pragma once
// The phased target's work area, which its drawing tasks and the routines of
// its 20-record pool share: six elements with their hit bodies, the phase
// words, the two request pairs its phase ends hand on, and the spark ring.

#include <cstdint>

#include "generated/module/enemies/enemy_records.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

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

struct SparkEntry {
  be<uint32_t> active;
  be<uint32_t> stage;    // moved while 0 or 1
  be<uint32_t> word_8;
  be<int32_t> x, y;
  be<uint32_t> angle;
  be<int32_t> speed;
  be<uint32_t> word_28;
  be<uint32_t> word_32;
  be<uint32_t> word_36;
  be<uint32_t> word_40;
  be<uint32_t> word_44;
  be<uint32_t> word_48;
  be<uint32_t> random_bit;
};
XRT_CHECK_OFFSET(SparkEntry, angle, 20);
XRT_CHECK_OFFSET(SparkEntry, random_bit, 52);
XRT_CHECK_SIZE(SparkEntry, 56);

struct TargetPoint {
  be<int32_t> x, y;
};

struct PhasedTargetWork {
  static constexpr uint32_t kElements = 6;
  static constexpr uint32_t kHistory = 72;
  static constexpr uint32_t kSparks = 128;

  be<uint32_t> object;
  be<uint32_t> game_block;
  be<int32_t> x, y;
  uint8_t task_owned_16[12];
  be<uint32_t> word_28;
  uint8_t task_owned_32[4];
  be<uint32_t> task_manager;
  be<uint32_t> mode;          // the game block's mode at the set-up
  be<uint32_t> layer_index;
  uint8_t task_owned_48[8];
  be<uint32_t> word_56;
  uint8_t task_owned_60[7496];
  TargetPoint history[kHistory];
  uint8_t task_owned_8132[8];
  TargetElement elements[kElements];
  uint8_t task_owned_9004[8];
  be<uint32_t> ended;         // after the final blow: no more hits or flashes
  be<uint32_t> hits_ignored;
  be<uint32_t> phase;         // 0 or 1
  be<uint32_t> transition;
  be<int32_t> second_segment;       // the core health at which phase 0 ends
  be<int32_t> first_segment;        // the gauge's first bar
  be<int32_t> gauge_second_segment; // and its second
  uint8_t task_owned_9040[4];
  be<int32_t> phase_time[2];        // frames left in phases 0 and 1
  be<uint32_t> phase_over[2];
  RequestPair pairs[2];             // handed on at the ends of phases 0 and 1
  uint8_t task_owned_9100[12];
  SparkEntry sparks[kSparks];
  be<uint32_t> spark_index;
};
XRT_CHECK_OFFSET(PhasedTargetWork, task_manager, 36);
XRT_CHECK_OFFSET(PhasedTargetWork, word_56, 56);
XRT_CHECK_OFFSET(PhasedTargetWork, history, 7556);
XRT_CHECK_OFFSET(PhasedTargetWork, elements, 8140);
XRT_CHECK_OFFSET(PhasedTargetWork, ended, 9012);
XRT_CHECK_OFFSET(PhasedTargetWork, second_segment, 9028);
XRT_CHECK_OFFSET(PhasedTargetWork, phase_time, 9044);
XRT_CHECK_OFFSET(PhasedTargetWork, phase_over, 9052);
XRT_CHECK_OFFSET(PhasedTargetWork, pairs, 9060);
XRT_CHECK_OFFSET(PhasedTargetWork, sparks, 9112);
XRT_CHECK_OFFSET(PhasedTargetWork, spark_index, 16280);
XRT_CHECK_SIZE(PhasedTargetWork, 16284);

inline gp<PhasedTargetWork> PhasedTargetWorkOf(gp<ObjectRecord> object) {
  return gp<PhasedTargetWork>(object->work_address);
}

void PhasedTargetTimers(GuestContext& c, gp<PhasedTargetWork> work);
void SetRequestWordPair(GuestContext& c, gp<RequestPair> pair);
// Writes `value` into the active word of each element's hit body.
void UnitHelperB(GuestContext& c, gp<ObjectRecord> object, uint32_t value);

}  // namespace orvane::module
