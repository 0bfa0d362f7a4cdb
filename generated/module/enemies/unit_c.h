#pragma once
// The work area of unit C (G2A), the composite enemy with three health
// phases: the body point with its velocity and impulse, its task manager,
// the two arms, the satellite slots of the satellite wave, the emitter keys,
// the second point, the thirty swaying parts and thirty-five segments of its
// picture, the position trail, the body's main part with its hit-box pairs,
// the damage, phase and gauge words and the curve words of the satellite
// wave. The init, the body frame, the damage and phase routines and every
// task routine of the unit read this one view.

#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/enemies/burst_table.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/unit_parts.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/phased_target_work.h"

namespace orvane::module {

// One of the unit's two arms: a tip that heads for a point beside one of
// the unit's segments, slowing down as it arrives, and the four joints that
// the body frame lays out from the segment's base to the tip. The arms lie
// kArmStride bytes apart; the eight bytes after each arm's words are the
// work area's.
struct G2AArm {
  be<int32_t> mover_x, mover_y;                // the tip, 16.16
  be<int32_t> mover_target_x, mover_target_y;  // 16.16
  be<int32_t> mover_hold;                      // 0: the target follows the part every frame
  be<int32_t> mover_active;                    // cleared on every frame the mover is slow
  // Set by a step that sends the arm to a new point, with its target; the
  // mover clears `travelling` once there, the step `relocating` when it ends.
  be<int32_t> relocating;
  be<int32_t> travelling;
  be<int32_t> mover_angle;  // travel direction of the tip, low 9 bits used
  be<int32_t> mover_speed;  // travel speed of the tip
  uint8_t unused_40[4];
  be<int32_t> mover_heading;  // the arm's heading, set by the init beside mover_param
  be<int32_t> mover_param;    // the heading the arm turns to
  be<int32_t> joints[4][2];   // P0 (at the segment's base) to P3 (the tip), whole pixels
  be<int32_t> link_count;     // 0 to 7
  uint8_t unused_88[16];
  be<int32_t> preset_a, preset_b;  // written by the init only
  uint8_t unused_112[1084];

  static constexpr uint32_t kStride = 1204;
};
XRT_CHECK_OFFSET(G2AArm, relocating, 24);
XRT_CHECK_OFFSET(G2AArm, mover_angle, 32);
XRT_CHECK_OFFSET(G2AArm, mover_param, 48);
XRT_CHECK_OFFSET(G2AArm, joints, 52);
XRT_CHECK_OFFSET(G2AArm, link_count, 84);
XRT_CHECK_OFFSET(G2AArm, preset_a, 104);
XRT_CHECK_SIZE(G2AArm, 1196);

// A satellite's slot: the point on its curve while it follows the curve, and
// its release data.
struct SatelliteSlot {
  be<int32_t> released;       // 1 once released toward the player
  be<int32_t> release_delay;  // frames
  be<uint32_t> release_angle;
  be<int32_t> x, y;  // 16.16
};
XRT_CHECK_SIZE(SatelliteSlot, 20);

// One pose of a part: its sway phase and offsets; the other words belong to
// the part's drawing routines and travel along with the pose.
struct G2APose {
  uint8_t unused_0[28];
  be<int32_t> sway_phase;          // 0 to 511; the init sets the first one
  be<int32_t> offset_x, offset_y;  // 16.16
  uint8_t unused_40[8];
};
XRT_CHECK_OFFSET(G2APose, sway_phase, 28);
XRT_CHECK_SIZE(G2APose, 48);

// A swaying part: its current pose and the poses of the last five frames.
struct G2APartBlock {
  static constexpr uint32_t kPoses = 6;
  G2APose poses[kPoses];  // 0 the current pose, k the pose of k frames ago
};
XRT_CHECK_SIZE(G2APartBlock, 288);

// The unit's animated segments: frame, countdown and delay, the base point
// (+12) and the reach point (+20) that the arms use on segments 33 and 34,
// and the state word (+68).
using G2ASegment = UnitPartRecord;

// The 48-byte block of a body movement (task memory of the main task
// record).
struct G2AMoveBlock {
  be<int32_t> state;  // move and track: 0 speeding up, 1 slowing down; drift: 0 waiting, 1 counting, 2 gone
  be<int32_t> drift_countdown;
  be<int32_t> anchor_x, anchor_y;  // hover: where it began
  be<int32_t> target_x, target_y;  // move: x in layer coordinates; hover: the current point
  be<int32_t> countdown, reload;   // of the speed steps
  be<int32_t> step;                // the speed step
  be<int32_t> half_distance;       // half the distance to the target when the move began
  uint8_t unused_40[8];
};
XRT_CHECK_OFFSET(G2AMoveBlock, target_x, 16);
XRT_CHECK_OFFSET(G2AMoveBlock, half_distance, 36);
XRT_CHECK_SIZE(G2AMoveBlock, 48);

// Unit C's words from its first health threshold on: the phase thresholds
// and healths, the glow, the phase timers, how each phase ended, the shot
// link and the curve words of the satellite wave.
struct G2ATail {
  static constexpr uint32_t kPhases = 3;
  be<int32_t> threshold_a, threshold_b;
  be<int32_t> segments[kPhases];      // health of phases 0, 1 and 2
  be<int32_t> glow_level;             // of the body, 0 to 255
  be<int32_t> phase_timers[kPhases];  // frames left of phases 0, 1 and 2
  be<int32_t> phase_done[kPhases];
  // How each phase ended and who ended it (mode 1 by damage, 2 by time);
  // the debris tasks read the same records as their parent links, whose
  // non-zero first word tells the parts to end.
  union {
    RequestPair phase_results[kPhases];
    ParentLinkRecord parent_links[kPhases];
  };
  be<int32_t> shot_link_value;
  be<uint32_t> shot_link_a;
  be<int32_t> shot_link_enabled;
  uint8_t unused_120[4];
  be<uint32_t> swing_angle;  // of curve 1's volleys
  be<uint32_t> arm_angle;    // low 9 bits bend curve 0
  be<int32_t> walk_stop;     // non-zero ends the curve walkers; set while the satellites are released
  uint8_t unused_136[4];
};
XRT_CHECK_OFFSET(G2ATail, glow_level, 20);
XRT_CHECK_OFFSET(G2ATail, phase_timers, 24);
XRT_CHECK_OFFSET(G2ATail, phase_results, 48);
XRT_CHECK_OFFSET(G2ATail, shot_link_value, 108);
XRT_CHECK_OFFSET(G2ATail, swing_angle, 124);
XRT_CHECK_OFFSET(G2ATail, arm_angle, 128);
XRT_CHECK_OFFSET(G2ATail, walk_stop, 132);
XRT_CHECK_SIZE(G2ATail, 140);

struct G2AWorkArea {
  static constexpr uint32_t kSize = 15544;  // in most libraries; Size() gives this library's
  static constexpr uint32_t kTailBase = 15404;
  static constexpr uint32_t kSatellites = 18;
  static constexpr uint32_t kEmitterSlots = 8;
  static constexpr uint32_t kPictures = 30;
  static constexpr uint32_t kParts = 35;
  static constexpr uint32_t kTrailLength = 72;
  static constexpr uint32_t kPhases = 3;
  // The body's pair that its hit boxes accumulate damage in.
  static constexpr uint32_t kDamageSlot = 20;

  be<uint32_t> owner;
  be<uint32_t> player_block_link;  // the stage record current when the unit was made
  be<int32_t> origin_x, origin_y;  // the body point, 16.16
  be<int32_t> move_param;          // the body's speed
  be<int32_t> move_heading;        // the body's direction (low 9 bits); also the emitters' angle source
  be<uint32_t> unit_task_manager;
  be<int32_t> unit_mode;               // follow-up selector of the ending phase tasks
  be<int32_t> burst_copy_word;         // layer index of the body and of its bursts' records
  be<int32_t> push_count, push_angle;  // the body's impulse: speed (decays by 2 a frame) and direction
  be<int32_t> fixed_target;            // non-zero: hover points ignore the layer's x offset
  be<int32_t> sound_countdown, sound_interval;
  be<int32_t> flash_level;  // of the full-screen overlay, 0 to 192
  uint8_t unused_60[12];
  G2AArm mover_a;
  uint8_t unused_1268[8];
  G2AArm mover_b;
  SatelliteSlot satellite_slots[kSatellites];
  be<int32_t> entrance_level;
  be<uint32_t> emitter_slots[kEmitterSlots];  // emitter serials, 0 free
  // The second point: its position, velocity and impulse.
  be<int32_t> second_x, second_y;  // 16.16
  be<int32_t> second_heading, second_speed;
  be<int32_t> second_push_count, second_push_angle;
  uint8_t unused_2892[4];
  G2APartBlock part_blocks[kPictures];
  G2ASegment part_records[kParts];
  be<int32_t> position_trail[kTrailLength][2];  // the body's last positions, 0 the newest
  uint8_t unused_15192[8];
  Type1a3Part main_part;  // the body: its list record, hit-box pairs, health and tint
  be<int32_t> fade_level;
  be<uint32_t> fade_colour;
  be<int32_t> defeated, damage_lock, phase_index;
  be<int32_t> damage_slot_flag, pending_damage;
  HitRecord kill_info;  // the hit that last damaged the body (its source the last hitter)
  // The words from the first health threshold on, at their place in most
  // libraries: reach them through Tail().
  G2ATail tail_words;

  // The words from the first health threshold on. The first character's
  // normal module keeps one more word before them, so they lie 4 bytes
  // further there (Build().unit_c_tail_shift), and its work area is as much
  // larger (Size()).
  G2ATail& Tail() { return *reinterpret_cast<G2ATail*>(reinterpret_cast<uint8_t*>(&tail_words) + TailShift()); }
  const G2ATail& Tail() const {
    return *reinterpret_cast<const G2ATail*>(reinterpret_cast<const uint8_t*>(&tail_words) + TailShift());
  }
  static uint32_t TailShift() { return Build().unit_c_tail_shift; }
  // The offset of the tail's field at `offset` within it, in this library.
  static uint32_t TailOffset(size_t offset) { return kTailBase + TailShift() + static_cast<uint32_t>(offset); }
  static uint32_t Size() { return kSize + TailShift(); }

  // The address of the two-word pair `pair` of the body, counted from the
  // record's second word on.
  static uint32_t PairAddress(uint32_t work, uint32_t pair);
};
XRT_CHECK_OFFSET(G2AWorkArea, push_count, 36);
XRT_CHECK_OFFSET(G2AWorkArea, fixed_target, 44);
XRT_CHECK_OFFSET(G2AWorkArea, flash_level, 56);
XRT_CHECK_OFFSET(G2AWorkArea, mover_a, 72);
XRT_CHECK_OFFSET(G2AWorkArea, mover_b, 72 + G2AArm::kStride);
XRT_CHECK_OFFSET(G2AWorkArea, satellite_slots, 2472);
XRT_CHECK_OFFSET(G2AWorkArea, entrance_level, 2832);
XRT_CHECK_OFFSET(G2AWorkArea, emitter_slots, 2836);
XRT_CHECK_OFFSET(G2AWorkArea, second_x, 2868);
XRT_CHECK_OFFSET(G2AWorkArea, second_push_angle, 2888);
XRT_CHECK_OFFSET(G2AWorkArea, part_blocks, 2896);
XRT_CHECK_OFFSET(G2AWorkArea, part_records, 11536);
XRT_CHECK_OFFSET(G2AWorkArea, position_trail, 14616);
XRT_CHECK_OFFSET(G2AWorkArea, main_part, 15200);
XRT_CHECK_OFFSET(G2AWorkArea, fade_level, 15344);
XRT_CHECK_OFFSET(G2AWorkArea, damage_lock, 15356);
XRT_CHECK_OFFSET(G2AWorkArea, damage_slot_flag, 15364);
XRT_CHECK_OFFSET(G2AWorkArea, pending_damage, 15368);
XRT_CHECK_OFFSET(G2AWorkArea, kill_info, 15372);
XRT_CHECK_OFFSET(G2AWorkArea, tail_words, G2AWorkArea::kTailBase);
XRT_CHECK_SIZE(G2AWorkArea, G2AWorkArea::kSize);

// The work area of the unit whose ObjectRecord is at `owner`.
inline gp<G2AWorkArea> G2AWorkAreaOf(uint32_t owner) {
  return gp<G2AWorkArea>(gp<ObjectRecord>(owner)->work_address.get());
}
// The address of part `index` of the unit's picture.
inline uint32_t UnitCPartAddress(gp<G2AWorkArea> work, uint32_t index) {
  return work.address() + static_cast<uint32_t>(offsetof(G2AWorkArea, part_records) + sizeof(UnitPartRecord) * index);
}

inline uint32_t G2AWorkArea::PairAddress(uint32_t work, uint32_t pair) {
  return work + uint32_t(offsetof(G2AWorkArea, main_part)) + 4 + 8 * pair;
}
static_assert(offsetof(G2AWorkArea, main_part) + 4 + 8 * G2AWorkArea::kDamageSlot ==
              offsetof(G2AWorkArea, damage_slot_flag));

// The point at parameter t (0 to 128) of curve 1 (`curve` non-zero) or
// curve 0 of the pattern of `work`, in whole pixels as 16.16.
void UnitPatternStep(GuestContext& c, int32_t curve, uint32_t t, gp<be<int32_t>> out_x, gp<be<int32_t>> out_y,
                     gp<G2AWorkArea> work);

// The body frame: G2AStepBody moves the body point and the second point by
// their velocities and lays out the rest with G2ALayoutParts (impulses,
// layer drift, trail, poses, sway, segment frames, arms).
void G2ALayoutParts(GuestContext& c, gp<G2AWorkArea> area);
uint32_t G2AStepBody(GuestContext& c, gp<G2AWorkArea> area);

// The emitter pairs at the unit's lower side parts (slots 2 and 3) and at
// its core (slots 4 to 7), added where their slots are free.
void StartEmitterSlots23C(GuestContext& c, gp<ObjectRecord> owner);
void StartEmitterSlots47C(GuestContext& c, gp<ObjectRecord> owner);

// The two table shot bursts of the unit's end about `point`: every row of
// their table throws its objects and particles on `layer` (burst A's lower
// rows higher), linked by `copy_word`.
void TableShotBurstA(GuestContext& c, gp<BurstPosition> point, int32_t layer, uint32_t copy_word);
void TableShotBurstB(GuestContext& c, gp<BurstPosition> point, int32_t layer, uint32_t copy_word);

// The unit's phase clock, run by its task manager's master routine on every
// unpaused frame: a phase whose time runs out ends without score.
void PhaseTimerStep(GuestContext& c, gp<G2AWorkArea> work, uint32_t manager);

}  // namespace orvane::module
