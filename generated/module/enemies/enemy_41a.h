#pragma once
// The hatch enemy's work area, which its set-up, frame and attacks share
// (enemy_41a.cpp, enemy_41a_update.cpp, enemy_41a_attacks.cpp).
//
// The area opens with the unit's head and the copies of the last hit on each
// of its two boxes, which its hit routine files there; everything after the
// two copies moves with their size, which is that of the library's hit
// messages.

#include <cstddef>
#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {

// The words after the two hit copies; the comments give their offsets in
// the 32-byte layout.
struct Enemy41AState {
  be<int32_t> hatch_state;  // +84: 0 closed, 1 opening, 2 open, 3 closing
  uint8_t unused_88[16];
  be<int32_t> speed;        // +104
  be<uint32_t> moved_fast;  // +108: set once the speed has reached 16
  be<int32_t> heading;      // +112
  uint8_t unused_116[24];
  be<int32_t> frame_countdown, frame_period, frame;  // +140
  uint8_t unused_152[4];
  be<int32_t> hit_points, full_hit_points;  // +156
  be<uint32_t> tint;
  be<int32_t> flash_count;
  be<uint32_t> seen;  // +172
  be<int32_t> plane;
  be<uint32_t> hit_entry;                         // +180
  be<int32_t> burst_countdown, burst_interval;    // +184
  be<int32_t> volley_countdown, volley_interval;  // +192
  be<int32_t> volleys_left, volleys_per_burst;    // +200
  uint8_t unused_208[12];
  be<int32_t> angle_offset;  // +220
  be<int32_t> volley_speed;
  be<int32_t> hatch_countdown, hatch_step, hatch_frame;  // +228; the frame 0 (closed) to 15
  be<int32_t> salvo_pause, salvo_pause_length;           // +240
  be<int32_t> shot_countdown, shot_interval;             // +248
  be<int32_t> shots_left, shots_per_salvo;               // +256
  be<int32_t> fan_angle;                                 // +264
  be<int32_t> aimed_speed;
  be<uint32_t> side_counter;                      // +272: its lowest bit picks the gun of the next shot
  be<int32_t> launch_countdown, launch_interval;  // +276
  be<int32_t> sweep_countdown, sweep_interval;    // +284
  be<int32_t> sweep_offset, sweep_step;           // +292
  be<int32_t> launch_counter;                     // +300
  be<uint32_t> launcher_on;
  be<uint32_t> exit_state;  // +308: 2 while it leaves
  be<int32_t> exit_countdown;
  be<uint32_t> scorer_word;  // +316: word +20 of the last hit's scorer
  be<uint32_t> scorer;
  be<uint32_t> scorer_word_b;  // +324: the record's lastHitB as the hit left it
  be<uint32_t> scorer_level;   // +328: and its lastHitA
  uint8_t unused_332[20];
  be<int32_t> life_state;  // +352: 0 alive, 1 destroyed, 2 dying, 3 final burst
  be<int32_t> dying_timer, tick_countdown, tick_interval;
  be<int32_t> debris_index;  // +368: 0 to 3
  be<int32_t> drift;
  be<int32_t> crackle_countdown, crackle_interval;
  be<int32_t> grace;  // +384: frames in which damage is ignored
};
inline constexpr uint32_t kEnemy41AStateAt = 84;
XRT_CHECK_OFFSET(Enemy41AState, speed, 104 - kEnemy41AStateAt);
XRT_CHECK_OFFSET(Enemy41AState, frame_countdown, 140 - kEnemy41AStateAt);
XRT_CHECK_OFFSET(Enemy41AState, hit_points, 156 - kEnemy41AStateAt);
XRT_CHECK_OFFSET(Enemy41AState, seen, 172 - kEnemy41AStateAt);
XRT_CHECK_OFFSET(Enemy41AState, hit_entry, 180 - kEnemy41AStateAt);
XRT_CHECK_OFFSET(Enemy41AState, volleys_per_burst, 204 - kEnemy41AStateAt);
XRT_CHECK_OFFSET(Enemy41AState, angle_offset, 220 - kEnemy41AStateAt);
XRT_CHECK_OFFSET(Enemy41AState, hatch_frame, 236 - kEnemy41AStateAt);
XRT_CHECK_OFFSET(Enemy41AState, fan_angle, 264 - kEnemy41AStateAt);
XRT_CHECK_OFFSET(Enemy41AState, side_counter, 272 - kEnemy41AStateAt);
XRT_CHECK_OFFSET(Enemy41AState, launcher_on, 304 - kEnemy41AStateAt);
XRT_CHECK_OFFSET(Enemy41AState, scorer_word, 316 - kEnemy41AStateAt);
XRT_CHECK_OFFSET(Enemy41AState, scorer_level, 328 - kEnemy41AStateAt);
XRT_CHECK_OFFSET(Enemy41AState, life_state, 352 - kEnemy41AStateAt);
XRT_CHECK_OFFSET(Enemy41AState, debris_index, 368 - kEnemy41AStateAt);
XRT_CHECK_OFFSET(Enemy41AState, grace, 384 - kEnemy41AStateAt);
XRT_CHECK_SIZE(Enemy41AState, 388 - kEnemy41AStateAt);

// Where the hit copies start, after the head and two unused words.
inline constexpr uint32_t kEnemy41AHitCopiesAt = 20;

// The size of one hit copy in this library.
inline uint32_t Enemy41AHitCopySize() { return Build().long_hit_messages ? 36 : 32; }
// The work area's size in this library: 388 bytes, or 396 with the longer
// copies.
inline uint32_t Enemy41AWorkSize() {
  return kEnemy41AHitCopiesAt + 2 * Enemy41AHitCopySize() + static_cast<uint32_t>(sizeof(Enemy41AState));
}

// The unit as its routines see it: its record, its head and the words after
// the hit copies.
struct Enemy41A {
  gp<ObjectRecord> object;
  gp<UnitHead> head;
  gp<Enemy41AState> state;

  static Enemy41A Of(gp<ObjectRecord> object) {
    const uint32_t work = object->work_address;
    return {object, gp<UnitHead>(work), gp<Enemy41AState>(work + kEnemy41AHitCopiesAt + 2 * Enemy41AHitCopySize())};
  }
  // The copy of the last hit on box k (0 or 1).
  gp<HitRecord> hit_copy(uint32_t k) const {
    return gp<HitRecord>(head.address() + kEnemy41AHitCopiesAt + k * Enemy41AHitCopySize());
  }
  gp<HitEntry> hit_entry() const { return gp<HitEntry>(state->hit_entry); }
};

}  // namespace orvane::module
