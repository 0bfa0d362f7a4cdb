#pragma once
// The delayed effect pool: 128 animated effect records that object code
// throws out. A record waits out its start delay, runs its kind's start
// routine and start burst, then moves with up to three velocity sets and
// runs its kind's per-frame routine and its draw routine every frame until
// the per-frame routine gives it back.

#include <cstdint>

#include "generated/module/effects/free_ring.h"
#include "generated/module/effects/kind_table.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/module_image.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

inline constexpr uint32_t kDelayedEffectCount = 128;
inline constexpr uint32_t kDelayedEffectSize = 188;
// The last row of the kind table; higher kinds are served by it.
inline constexpr uint32_t kLastDelayedEffectKind = 24;
// The anchors are the stage's four anchor offsets (indices 0 to 3); -1 is none.
inline constexpr int32_t kNoDelayedEffectAnchor = -1;
inline constexpr uint32_t kDelayedEffectAnchors = 4;
// The frame tally that keeps a copy of the live count.
inline constexpr uint32_t kDelayedEffectTally = 2;

struct DelayedEffectRecord {
  be<uint32_t> in_use;       // 0 free, 1 live
  be<uint32_t> started;      // 0 while the start delay runs
  uint8_t unused_8[4];
  be<uint32_t> kind;         // row of the kind table
  be<int32_t> x;             // 16.16
  be<int32_t> y;
  be<uint32_t> draw_parameter;
  be<int32_t> draw_offset_x;  // added to the position when drawn
  be<int32_t> draw_offset_y;
  be<int32_t> vx1, vy1;
  be<int32_t> vx2, vy2;
  be<int32_t> vx3, vy3;
  be<int32_t> speed2, speed3;
  be<uint32_t> angle2, angle3;
  be<int32_t> timer2, reload2;
  be<int32_t> timer3, reload3;
  be<int32_t> change2, change3;  // added to speed2 / speed3 as their timers run out
  be<uint32_t> flags;        // bits 1 and 2: draw index 2 or 3; bit 3: animate from frame 0
  be<int32_t> speed1;
  be<uint32_t> angle1;
  be<int32_t> start_delay;   // frames; the record starts once it drops below 0
  be<int32_t> frame;
  be<int32_t> frame_count;
  be<int32_t> frame_countdown;
  be<int32_t> first_frame_duration;
  uint8_t unused_132[8];
  be<int32_t> alpha;         // 0..255
  be<int32_t> anchor;        // an anchor offset index, or -1
  be<uint32_t> mirror;       // 1 mirrors x, 2 y, 3 both
  be<uint32_t> sprite_set;   // the current frame's DelayedEffectSpriteSet
  be<uint32_t> draw_index;   // row of the draw table
  be<uint32_t> colour;       // 0x00RRGGBB; 0 for a grey from the alpha
  be<int32_t> change1;       // taken off speed1 as timer 1 runs out
  be<int32_t> timer1, reload1;
  be<uint32_t> burst_parameter;
  be<int32_t> burst_count;   // effects thrown out at the start
  be<uint32_t> burst_object;  // handed to each effect of the burst; 0 for none
};
XRT_CHECK_OFFSET(DelayedEffectRecord, kind, 12);
XRT_CHECK_OFFSET(DelayedEffectRecord, draw_offset_y, 32);
XRT_CHECK_OFFSET(DelayedEffectRecord, vx3, 52);
XRT_CHECK_OFFSET(DelayedEffectRecord, angle2, 68);
XRT_CHECK_OFFSET(DelayedEffectRecord, timer2, 76);
XRT_CHECK_OFFSET(DelayedEffectRecord, reload3, 88);
XRT_CHECK_OFFSET(DelayedEffectRecord, change3, 96);
XRT_CHECK_OFFSET(DelayedEffectRecord, flags, 100);
XRT_CHECK_OFFSET(DelayedEffectRecord, start_delay, 112);
XRT_CHECK_OFFSET(DelayedEffectRecord, first_frame_duration, 128);
XRT_CHECK_OFFSET(DelayedEffectRecord, alpha, 140);
XRT_CHECK_OFFSET(DelayedEffectRecord, sprite_set, 152);
XRT_CHECK_OFFSET(DelayedEffectRecord, colour, 160);
XRT_CHECK_OFFSET(DelayedEffectRecord, reload1, 172);
XRT_CHECK_OFFSET(DelayedEffectRecord, burst_object, 184);
XRT_CHECK_SIZE(DelayedEffectRecord, kDelayedEffectSize);

// A row of the kind table: the start routine (0 for a kind that never
// starts) and the per-frame routine, guest code addresses.
using DelayedEffectKind = KindRoutines;

// What a draw routine draws: a base sprite, or a row of parts from it, each
// with its own offset in whole units.
struct DelayedEffectSpriteSet {
  be<uint16_t> base_id;
  be<uint16_t> part_count;
  be<uint32_t> part_offsets;  // DelayedEffectPartOffset[part_count]
};
XRT_CHECK_SIZE(DelayedEffectSpriteSet, 8);

struct DelayedEffectPartOffset {
  be<int16_t> dx;
  be<int16_t> dy;
};
XRT_CHECK_SIZE(DelayedEffectPartOffset, 4);

inline FreeRing DelayedEffectRing(const GuestContext& c) {
  return FreeRingAt(c, sym::DelayedEffectRing, sym::DelayedEffectTake, sym::DelayedEffectReturn,
                    sym::DelayedEffectLive, kDelayedEffectCount);
}

inline uint32_t FirstDelayedEffect(const GuestContext& c) { return c.Address(sym::DelayedEffectRecords); }

// The velocity of a speed along an angle (its low 9 bits): the sine gives
// x, the cosine y, each product kept to its low 32 bits.
inline void SetDelayedEffectVelocity(const GuestContext& c, be<int32_t>& vx, be<int32_t>& vy,
                                     int32_t speed, uint32_t angle) {
  const uint32_t a = angle & kAngleMask;
  vy = MulWrap(Sine(c, a + 128), speed);
  vx = MulWrap(Sine(c, a), speed);
}

}  // namespace orvane::module
