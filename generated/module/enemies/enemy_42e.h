#pragma once
// The jointed giant 42E: its work area as its init lays it out, and the
// rows of its burst and debris tables.

#include <cstdint>

#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// One of the giant's eleven part oscillators: a phase that runs a full turn
// every 64 frames and the swing it sums (groups without an amplitude keep
// it 0), with the word before it that the draw reads for some groups.
struct GiantOscillator {
  be<int32_t> phase;      // 0 to 511
  be<int32_t> side_word;  // never written: 0
  be<int32_t> value;
  uint8_t unused_12[60];
};
XRT_CHECK_SIZE(GiantOscillator, 72);

// A frame animation of the body: counts down, steps its frame on running
// out and reloads.
struct GiantAnimation {
  be<int32_t> countdown;
  be<int32_t> reload;
  be<int32_t> frame;
};
XRT_CHECK_SIZE(GiantAnimation, 12);

// The destruction states: alive, asked for by the fatal hit, exploding,
// and the final blast.
enum GiantDestruction : int32_t {
  kGiantAlive = 0,
  kGiantDestructionRequested = 1,
  kGiantExploding = 2,
  kGiantFinalBlast = 4
};

inline constexpr uint32_t kGiantOscillators = 11;

// The giant's work area: 1,576 bytes from the work heap, zeroed at init.
struct JointedGiantWork {
  be<uint32_t> owner;
  be<int32_t> x, y;            // the base position plus the layer kind's drop
  be<int32_t> base_x, base_y;  // moved by speed and heading
  be<int32_t> layer_drop;      // 1, 2 or 3 for the layer kinds 6, 7 and 8
  uint8_t unused_24[4];
  be<int32_t> speed;
  be<int32_t> heading;  // used & 511
  uint8_t unused_36[60];
  be<uint32_t> stopped;  // set by the script's marker heading
  uint8_t unused_100[16];
  GiantAnimation animation_a;  // frames 0 to 5, once
  GiantAnimation animation_b;
  GiantAnimation animation_c;     // frames 0 to 4, repeating
  be<int32_t> animation_a_state;  // 0 idle, 1 running, 2 finished
  be<int32_t> animation_b_state;
  uint8_t unused_160[20];
  be<int32_t> strength;
  uint8_t unused_184[4];
  be<int32_t> max_strength;
  be<uint32_t> tint;
  be<int32_t> hit_count;
  uint8_t unused_200[4];
  be<uint32_t> layer;       // the scroll layer it rides
  be<int32_t> layer_kind;   // 6, 7 or 8 drop it by their layer offset
  be<uint32_t> hit_target;  // a HitEntry
  GiantOscillator oscillators[kGiantOscillators];
  uint8_t unused_1008[528];
  be<int32_t> destruction;  // GiantDestruction
  be<int32_t> destruction_timer;
  be<int32_t> burst_countdown, burst_interval;
  be<int32_t> burst_index;  // 0 to 3
  uint8_t unused_1556[4];
  be<int32_t> crackle_countdown, crackle_interval;
  be<uint32_t> killer_word;  // word +20 of the killing player's record
  be<uint32_t> killer;       // that record, 0 without one
};
XRT_CHECK_OFFSET(JointedGiantWork, layer_drop, 20);
XRT_CHECK_OFFSET(JointedGiantWork, speed, 28);
XRT_CHECK_OFFSET(JointedGiantWork, stopped, 96);
XRT_CHECK_OFFSET(JointedGiantWork, animation_a, 116);
XRT_CHECK_OFFSET(JointedGiantWork, animation_b, 128);
XRT_CHECK_OFFSET(JointedGiantWork, animation_c, 140);
XRT_CHECK_OFFSET(JointedGiantWork, animation_a_state, 152);
XRT_CHECK_OFFSET(JointedGiantWork, strength, 180);
XRT_CHECK_OFFSET(JointedGiantWork, max_strength, 188);
XRT_CHECK_OFFSET(JointedGiantWork, tint, 192);
XRT_CHECK_OFFSET(JointedGiantWork, layer, 204);
XRT_CHECK_OFFSET(JointedGiantWork, hit_target, 212);
XRT_CHECK_OFFSET(JointedGiantWork, oscillators, 216);
XRT_CHECK_OFFSET(JointedGiantWork, destruction, 1536);
XRT_CHECK_OFFSET(JointedGiantWork, burst_index, 1552);
XRT_CHECK_OFFSET(JointedGiantWork, crackle_countdown, 1560);
XRT_CHECK_OFFSET(JointedGiantWork, killer_word, 1568);
XRT_CHECK_SIZE(JointedGiantWork, 1576);

inline gp<JointedGiantWork> JointedGiantWorkOf(gp<ObjectRecord> object) {
  return gp<JointedGiantWork>(object->work_address);
}

// A row of the giant's burst table (the pieces of its exploding stage) and
// of its debris table (the pieces of its final blast); the burst rows use
// the kind, parameters, speed and heading.
struct GiantPieceRow {
  be<uint32_t> kind;
  be<uint32_t> parameter;  // low 16 bits used
  be<int32_t> dx, dy;      // 16.16 offsets of a debris piece
  be<int32_t> speed;       // a burst row's is a quarter of the speed
  be<int32_t> heading;
  be<int32_t> spin;
  be<uint32_t> effect_kind;
  be<int32_t> effect_count;
  be<uint32_t> link;  // the piece's word +148
};
XRT_CHECK_OFFSET(GiantPieceRow, effect_count, 32);
XRT_CHECK_SIZE(GiantPieceRow, 40);

inline constexpr uint32_t kGiantBurstRows = 4;
inline constexpr uint32_t kGiantDebrisRows = 18;

}  // namespace orvane::module
