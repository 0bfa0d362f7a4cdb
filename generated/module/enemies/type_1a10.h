#pragma once
// Object type 1a-10: a single-part enemy of three phases whose health and
// score follow the play mode, and the work area it shares with its draw
// task 1a-11, which draws the whole twenty-five-part body from it.

#include <cstddef>
#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

inline constexpr uint32_t kType1a10WorkSize = 10264;
inline constexpr uint32_t kType1a11Parts = 25;
inline constexpr uint32_t kType1a10MotionRecords = 138;
inline constexpr uint32_t kType1a10TrailPoints = 72;
// The appendage's point buffer holds six points.
inline constexpr int32_t kType1a11MaxSegments = 6;

// A pair of position words (16.16 unless a field says otherwise).
struct Type1a10Point {
  be<int32_t> x, y;
};
XRT_CHECK_SIZE(Type1a10Point, 8);

// One of the 48-byte records that the owner's motion code fills: the draw
// task adds a fraction of the displacement (+0, +4) to a part's position.
struct Type1a10Motion {
  be<int32_t> dx, dy;
  uint8_t motion_owned_8[4];
  be<int32_t> word_12;
  uint8_t motion_owned_16[24];
  be<int32_t> word_40;  // record 54's is the layer part 7 was drawn on
  be<int32_t> start;    // every sixth record's is set up by the owner
};
XRT_CHECK_OFFSET(Type1a10Motion, word_12, 12);
XRT_CHECK_OFFSET(Type1a10Motion, word_40, 40);
XRT_CHECK_SIZE(Type1a10Motion, 48);

// A part of the drawn body.
struct Type1a11Part {
  be<int32_t> frame;
  uint8_t part_owned_4[8];
  be<int32_t> x, y;  // written by the draw task for the parts that publish it
  uint8_t part_owned_20[28];
  be<int32_t> angle;  // part 5's swing, and the start angle of parts 21 and 22
  uint8_t part_owned_52[16];
  be<int32_t> state;
  be<int32_t> hidden;  // non-zero: no sprite and no glow, anchors still written
  uint8_t part_owned_76[12];
};
XRT_CHECK_OFFSET(Type1a11Part, x, 12);
XRT_CHECK_OFFSET(Type1a11Part, angle, 48);
XRT_CHECK_OFFSET(Type1a11Part, state, 68);
XRT_CHECK_SIZE(Type1a11Part, 88);

// How a phase ended, for the bullet cancel and the children that watch it.
struct Type1a10PhaseEndRecord {
  be<uint32_t> kind;  // 1 by damage, 2 by time-out
  be<uint32_t> source_word_20;
  be<uint32_t> source;
  be<uint32_t> source_word_b;  // the source's two words by its record layout (`HitSourceOf`)
  be<uint32_t> source_word_c;
};
XRT_CHECK_SIZE(Type1a10PhaseEndRecord, 20);

// The glow anchors and bases the draw task publishes each frame, in work
// order from +10060.
struct Type1a11Anchors {
  Type1a10Point part17;  // part 17's middle glow
  Type1a10Point part18;  // part 18's middle glow
  Type1a10Point part8_left;
  Type1a10Point part8_right;
  Type1a10Point part9;
  Type1a10Point part21;
  Type1a10Point part22;
  Type1a10Point part15;
  Type1a10Point part16;
  Type1a10Point part15_tip;
  Type1a10Point part16_tip;
  Type1a10Point part13;
  Type1a10Point part14;
  Type1a10Point part5_base;
  Type1a10Point part20;
  Type1a10Point head;  // a copy of the appendage's head
  Type1a10Point part5_tip;
  Type1a10Point part6;
  Type1a10Point attachment;
};
XRT_CHECK_SIZE(Type1a11Anchors, 152);

// The phase words from the first health threshold on (thresholds, bar
// maxima, time limits, the ended flags and the phase-end records).
struct Type1a10PhaseWords {
  be<int32_t> t1, t2;
  be<int32_t> bar_max[3];
  uint8_t owned_20[4];
  be<int32_t> time_left[3];
  be<uint32_t> phase_done[3];
  Type1a10PhaseEndRecord phase_end[3];
};
XRT_CHECK_OFFSET(Type1a10PhaseWords, time_left, 24);
XRT_CHECK_OFFSET(Type1a10PhaseWords, phase_end, 48);
XRT_CHECK_SIZE(Type1a10PhaseWords, 108);

// The words from the first health threshold on: the phase words, the glow
// anchors and bases the draw task publishes, the wander box and the glow,
// pulse and grey levels.
struct Type1a10Tail {
  Type1a10PhaseWords phases;
  uint8_t owned_108[12];
  Type1a11Anchors anchors;
  uint8_t owned_272[4];
  // The wander box's extents from its centre: +x, -x, +y, -y.
  be<int32_t> wander_plus_x, wander_minus_x, wander_plus_y, wander_minus_y;
  be<uint32_t> glow_switch;
  be<uint32_t> glow_selector;
  be<int32_t> glow_level;
  be<int32_t> pulse;
  be<int32_t> pulse_angle;
  be<int32_t> sparks;
  be<uint32_t> grey_switch;
  be<int32_t> grey_level;
};
XRT_CHECK_OFFSET(Type1a10Tail, anchors, 120);
XRT_CHECK_OFFSET(Type1a10Tail, wander_plus_x, 276);
XRT_CHECK_OFFSET(Type1a10Tail, glow_switch, 292);
XRT_CHECK_SIZE(Type1a10Tail, 324);

struct Type1a10Work {
  be<uint32_t> object;
  be<uint32_t> game_block;
  be<int32_t> x, y;  // the owner's point
  be<int32_t> word_16;  // the speed a wander steers with
  be<int32_t> direction;  // 0..511, turned by the wander steering
  be<uint32_t> manager;
  be<uint32_t> mode;
  be<int32_t> word_32;
  uint8_t owned_36[8];
  be<int32_t> word_44;
  uint8_t owned_48[48];
  Type1a10Point head_base;  // where the appendage's head hangs
  uint8_t owned_104[32];
  be<int32_t> head_angle;
  uint8_t owned_140[8];
  Type1a10Point controls[4];  // the appendage's curve, in whole pixels
  be<int32_t> segments;
  uint8_t owned_184[68];
  be<int32_t> trail_fade;
  be<int32_t> offset_256, offset_260;
  uint8_t owned_264[36];
  be<int32_t> offset_300, offset_304;
  uint8_t owned_308[4];
  Type1a10Motion motion[kType1a10MotionRecords];
  uint8_t owned_6936[16];
  Type1a11Part parts[kType1a11Parts];
  Type1a10Point trail[kType1a10TrailPoints];
  be<int32_t> shadow_dx, shadow_dy;
  Type1a3Part part;
  be<uint32_t> overlay_fade;
  be<uint32_t> overlay_colour;
  be<uint32_t> defeated;
  be<uint32_t> no_damage;
  be<uint32_t> phase;  // 0 A, 1 B, 2 C
  be<uint32_t> phase_ended;
  be<int32_t> pending_damage;
  HitRecord pending_hit;
  // The words from the first health threshold on, at their place in most
  // libraries: reach them through Tail().
  Type1a10Tail tail_words;

  // The words from the first health threshold on. The first character's
  // normal module keeps one more word before them, so they lie 4 bytes
  // further there (Build().type1a10_tail_shift), and its work area is as
  // much larger (Type1a10WorkSize()).
  Type1a10Tail& Tail() {
    return *reinterpret_cast<Type1a10Tail*>(reinterpret_cast<uint8_t*>(&tail_words) + Build().type1a10_tail_shift);
  }
  const Type1a10Tail& Tail() const {
    return *reinterpret_cast<const Type1a10Tail*>(reinterpret_cast<const uint8_t*>(&tail_words) +
                                                  Build().type1a10_tail_shift);
  }
};
XRT_CHECK_OFFSET(Type1a10Work, direction, 20);
XRT_CHECK_OFFSET(Type1a10Work, manager, 24);
XRT_CHECK_OFFSET(Type1a10Work, head_base, 96);
XRT_CHECK_OFFSET(Type1a10Work, head_angle, 136);
XRT_CHECK_OFFSET(Type1a10Work, controls, 148);
XRT_CHECK_OFFSET(Type1a10Work, segments, 180);
XRT_CHECK_OFFSET(Type1a10Work, trail_fade, 252);
XRT_CHECK_OFFSET(Type1a10Work, offset_300, 300);
XRT_CHECK_OFFSET(Type1a10Work, motion, 312);
XRT_CHECK_OFFSET(Type1a10Work, parts, 6952);
XRT_CHECK_OFFSET(Type1a10Work, trail, 9152);
XRT_CHECK_OFFSET(Type1a10Work, shadow_dx, 9728);
XRT_CHECK_OFFSET(Type1a10Work, part, 9736);
XRT_CHECK_OFFSET(Type1a10Work, overlay_fade, 9880);
XRT_CHECK_OFFSET(Type1a10Work, defeated, 9888);
XRT_CHECK_OFFSET(Type1a10Work, pending_damage, 9904);
XRT_CHECK_OFFSET(Type1a10Work, tail_words, 9940);
XRT_CHECK_SIZE(Type1a10Work, kType1a10WorkSize);

// The work area of a type 1a-10 object.
inline gp<Type1a10Work> Type1a10WorkOf(gp<ObjectRecord> object) {
  return gp<Type1a10Work>(object->work_address);
}


inline gp<Type1a10PhaseWords> Type1a10Phases(gp<Type1a10Work> work) {
  return gp<Type1a10PhaseWords>(work.address() + offsetof(Type1a10Work, tail_words) + Build().type1a10_tail_shift);
}
// The offset in the work area of the tail's field at `offset`, in this
// library.
inline uint32_t Type1a10TailOffset(size_t offset) {
  return static_cast<uint32_t>(offsetof(Type1a10Work, tail_words) + offset) + Build().type1a10_tail_shift;
}
// The work area's size in this library.
inline uint32_t Type1a10WorkSize() { return kType1a10WorkSize + Build().type1a10_tail_shift; }
inline gp<Type1a10PhaseEndRecord> Type1a10PhaseEnd(gp<Type1a10Work> work, uint32_t phase) {
  return gp<Type1a10PhaseEndRecord>(Type1a10Phases(work).address() + offsetof(Type1a10PhaseWords, phase_end) +
                                    phase * static_cast<uint32_t>(sizeof(Type1a10PhaseEndRecord)));
}

}  // namespace orvane::module
