#pragma once
// The segmented neck unit: a long body of six or seven segments that hangs
// from a base point the animation script moves and ends in a head. The head
// end follows a chaser point steered towards a target near the base, the
// segments lie along a curve between base and head and sway through five
// lagged oscillators, the head carries a gun by the game's mode, and one hit
// box kept at the head takes the hits. Out of hit points it breaks apart in
// five stages and leaves.
//
// Index:
//   [work]     NeckWork and its sway records
//   [tables]   the segment table, the piece rows and burst rows of the game data
//   [shared]   what the set-up, the update, the destruction and the guns share

#include <cstdint>

#include "generated/module/enemies/burst_table.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {

// ---- [work] ----------------------------------------------------------------

// One sway record: the oscillator's phase and the sway it gives.
struct NeckSwayRecord {
  be<int32_t> phase;       // 0..511
  be<int32_t> sway_x;      // only ever cleared
  be<int32_t> sway_y;
};
XRT_CHECK_SIZE(NeckSwayRecord, 12);

inline constexpr uint32_t kNeckSwayGroups = 7;
inline constexpr uint32_t kNeckSwayAges = 6;  // the current value and the five frames before it
inline constexpr uint32_t kNeckSwayRecords = kNeckSwayGroups * kNeckSwayAges;

// The destruction stages of `state`.
enum NeckState : int32_t {
  kNeckAlive = 0,
  kNeckFirstBurst = 1,
  kNeckDebris = 2,
  kNeckSecondBurst = 3,
  kNeckPieceTables = 4,
  kNeckExplosions = 5,
  kNeckFinished = 6,
};

// The head swing phases of `phase`.
enum NeckPhase : int32_t {
  kNeckFirstSweep = 0,
  kNeckSwingOut = 1,
  kNeckSwingBack = 2,
  kNeckParked = 3,
  kNeckTracking = 10,
};

struct NeckWork {
  be<uint32_t> owner;              // the object record
  be<int32_t> pos_x, pos_y;        // the base point, 16.16
  be<int32_t> curve_start_x, curve_start_y;  // the base point, whole pixels
  be<int32_t> curve_end_x, curve_end_y;      // the chaser point, whole pixels
  be<int32_t> curve_bend_x, curve_bend_y;    // the control point between them
  be<int32_t> head_angle;          // 0..511
  be<int32_t> swing_coin;          // 1 or 2, drawn at every swing phase change
  be<int32_t> facing;              // 1, or -1 mirrored
  be<uint32_t> kind_word;          // the record's kind; 65 is the mirrored body
  be<int32_t> segment_count;       // 7, or 6 mirrored
  be<int32_t> state;               // NeckState
  be<int32_t> sound_timer, sound_period;
  be<int32_t> debris_timer, debris_period;
  be<int32_t> debris_left;         // bursts still to come
  be<int32_t> state_timer;
  be<uint32_t> defeated;
  be<int32_t> fade_level;          // 0..255
  uint8_t unused_92[4];
  be<int32_t> phase;               // NeckPhase
  be<uint32_t> gun_armed;
  be<int32_t> arm_delay;
  be<uint32_t> vulnerable;         // hits count only once the body is on the screen
  be<int32_t> volley_timer, volley_period;
  be<int32_t> shot_timer, shot_period;
  be<int32_t> chaser_x, chaser_y;  // 16.16
  be<int32_t> chase_target_x, chase_target_y;
  be<int32_t> jitter_x, jitter_y;
  be<int32_t> chaser_speed;
  be<int32_t> chaser_angle;
  be<int32_t> sweep_shot_timer, sweep_shot_period;
  uint8_t unused_168[8];
  be<int32_t> shot_count;
  be<int32_t> launch_timer, launch_period;
  be<int32_t> launch_count;
  be<int32_t> script_speed;        // 0 while the script's angle word is 512 or more
  be<int32_t> script_angle;
  uint8_t unused_200[28];
  be<int32_t> hit_points;
  be<int32_t> max_hit_points;
  be<uint32_t> tint;               // 0x00RRGGBB; 0x808080 draws the segments in their own colours
  be<uint32_t> hit_flash_count;
  uint8_t unused_244[4];
  be<int32_t> layer;
  be<uint32_t> killer_word;        // the attacker's chain word, 0 without one
  be<uint32_t> killer;             // the attacker, 0 without one
  be<uint32_t> killer_copy_a;
  be<uint32_t> killer_copy_b;
  be<uint32_t> hit_entry;          // a HitEntry, 0 = none
  be<uint32_t> mode;               // the game's mode word at creation
  NeckSwayRecord sway[kNeckSwayGroups][kNeckSwayAges];
  uint8_t unused_780[336];
  be<uint32_t> emerged;            // the arrival burst has been thrown
  be<int32_t> rise;                // 1024 down to 0 near the top of the view

  // Sway record n of a table row: record n mod 6 of group n div 6; none
  // for an index outside the records.
  NeckSwayRecord* SwayRecord(int32_t n) {
    if (n < 0 || n >= static_cast<int32_t>(kNeckSwayRecords)) return nullptr;
    return &sway[n / kNeckSwayAges][n % kNeckSwayAges];
  }
  bool long_body() const { return segment_count.get() == 7; }
};
XRT_CHECK_OFFSET(NeckWork, curve_end_x, 20);
XRT_CHECK_OFFSET(NeckWork, head_angle, 36);
XRT_CHECK_OFFSET(NeckWork, state, 56);
XRT_CHECK_OFFSET(NeckWork, state_timer, 80);
XRT_CHECK_OFFSET(NeckWork, fade_level, 88);
XRT_CHECK_OFFSET(NeckWork, phase, 96);
XRT_CHECK_OFFSET(NeckWork, volley_timer, 112);
XRT_CHECK_OFFSET(NeckWork, chaser_x, 128);
XRT_CHECK_OFFSET(NeckWork, chaser_speed, 152);
XRT_CHECK_OFFSET(NeckWork, sweep_shot_timer, 160);
XRT_CHECK_OFFSET(NeckWork, shot_count, 176);
XRT_CHECK_OFFSET(NeckWork, launch_count, 188);
XRT_CHECK_OFFSET(NeckWork, script_angle, 196);
XRT_CHECK_OFFSET(NeckWork, hit_points, 228);
XRT_CHECK_OFFSET(NeckWork, tint, 236);
XRT_CHECK_OFFSET(NeckWork, layer, 248);
XRT_CHECK_OFFSET(NeckWork, killer_copy_b, 264);
XRT_CHECK_OFFSET(NeckWork, hit_entry, 268);
XRT_CHECK_OFFSET(NeckWork, sway, 276);
XRT_CHECK_OFFSET(NeckWork, emerged, 1116);
XRT_CHECK_SIZE(NeckWork, 1124);

inline gp<NeckWork> NeckWorkOf(gp<ObjectRecord> object) { return gp<NeckWork>(object->work_address); }
inline gp<HitEntry> NeckHitEntry(gp<NeckWork> w) { return gp<HitEntry>(w->hit_entry); }

// ---- [tables] --------------------------------------------------------------

// One segment of the body in the game's segment table, in drawing order.
struct NeckSegment {
  be<uint16_t> base_sprite;        // the sprite of animation frame 0
  uint8_t unused_2[2];
  be<uint32_t> frame_offsets;      // signed byte pairs (dx, dy) per frame; 0 = none
  be<int32_t> x_offset;            // 16.16, turned with the facing
  be<int32_t> y_offset;
  be<int32_t> frame_divisor;       // 0 keeps frame 0
  be<int32_t> t;                   // where on the curve, 0..128
  be<int32_t> sway_a;              // sway record whose vertical sway / 10 moves it
  be<int32_t> sway_b;              // sway record added through sway_divisor
  be<int32_t> sway_divisor;        // 0: sway_b not used
  be<uint32_t> colour;             // while the tint is neutral
};
XRT_CHECK_OFFSET(NeckSegment, frame_offsets, 4);
XRT_CHECK_OFFSET(NeckSegment, t, 20);
XRT_CHECK_OFFSET(NeckSegment, colour, 36);
XRT_CHECK_SIZE(NeckSegment, 40);

// A row of the destruction's piece tables.
struct NeckPieceRow {
  be<uint32_t> kind;
  be<uint32_t> tag;                // its low half goes to the piece
  be<int32_t> dx, dy;              // from the base point, 16.16
  be<int32_t> speed;
  be<int32_t> angle;
  be<int32_t> timer;
  uint8_t unused_28[8];
  be<uint32_t> mirror;
};
XRT_CHECK_OFFSET(NeckPieceRow, timer, 24);
XRT_CHECK_OFFSET(NeckPieceRow, mirror, 36);
XRT_CHECK_SIZE(NeckPieceRow, 40);

// A row of the piece thrower's tables.
struct NeckBurstRow {
  be<uint32_t> kind;
  uint8_t unused_4[4];
  be<int32_t> dx, dy;              // from the point, 16.16
  be<int32_t> speed;
  be<int32_t> angle_base;          // the piece flies at 8 (base + 1) plus up to 16
  be<int32_t> timer_base;
  be<uint32_t> effect_kind;
  be<int32_t> effect_count;
};
XRT_CHECK_OFFSET(NeckBurstRow, angle_base, 20);
XRT_CHECK_OFFSET(NeckBurstRow, effect_count, 32);
XRT_CHECK_SIZE(NeckBurstRow, 36);

// ---- [shared] --------------------------------------------------------------

inline constexpr uint32_t kNeckMirroredKind = 65;
inline constexpr uint32_t kNeckNeutralTint = 0x808080;
inline constexpr uint32_t kNeckBulletKind = 19;

// A point in whole pixels.
struct NeckPoint {
  int32_t x, y;
};
// The head point: the curve's end, where the gun sits.
NeckPoint NeckHeadPoint(GuestContext& c, gp<NeckWork> w);

// Throws `rows` burst rows at `point`: each a piece and a spark, and its
// effects.
void Unit28_201BurstPieces(GuestContext& c, gp<NeckBurstRow> table, uint32_t rows,
                           gp<BurstPosition> point, uint32_t priority, uint32_t layer_word);
// One frame of the destruction stages 1 to 5.
void RunNeckDestruction(GuestContext& c, gp<ObjectRecord> object, gp<NeckWork> w);

}  // namespace orvane::module
