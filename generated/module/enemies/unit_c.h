#pragma once
// The work area of unit C (G2A), the composite enemy with three health phases: its
// reference position and heading, its task manager, the two movers, the
// satellite slots of the satellite wave, the emitter keys, the picture and
// part records of its picture, the position trail, the body's main part with
// its hit-box pairs, the damage, phase and gauge words and the curve words of
// the satellite wave. The init, the damage and phase routines and every task
// routine of the unit read this one view.

#include <cstdint>

#include "generated/module/enemies/burst_table.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/unit_parts.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/phased_target_work.h"

namespace orvane::module {

// One of the unit's two movers: a point that heads for a target that follows
// one of the unit's parts, slowing down as it arrives.
struct UnitCMover {
  uint8_t unused_0[8];
  be<int32_t> mover_x, mover_y;                // 16.16
  be<int32_t> mover_target_x, mover_target_y;  // 16.16
  be<int32_t> mover_hold;                      // 0: the target follows the part every frame
  be<int32_t> mover_active;                    // cleared on every frame the mover is slow
  uint8_t unused_32[8];
  be<int32_t> mover_angle;  // heading to the target, low 9 bits used
  be<int32_t> mover_speed;
  uint8_t unused_48[4];
  be<int32_t> mover_heading;  // set by the init beside mover_param
  be<int32_t> mover_param;
  uint8_t unused_60[52];
  be<int32_t> preset_a, preset_b;  // written by the init only
  uint8_t unused_120[1084];
};
XRT_CHECK_OFFSET(UnitCMover, mover_x, 8);
XRT_CHECK_OFFSET(UnitCMover, mover_angle, 40);
XRT_CHECK_OFFSET(UnitCMover, mover_param, 56);
XRT_CHECK_OFFSET(UnitCMover, preset_a, 112);
XRT_CHECK_SIZE(UnitCMover, 1204);

// A satellite's slot: the point on its curve while it follows the curve, and
// its release data.
struct SatelliteSlot {
  be<int32_t> released;       // 1 once released toward the player
  be<int32_t> release_delay;  // frames
  be<uint32_t> release_angle;
  be<int32_t> x, y;  // 16.16
};
XRT_CHECK_SIZE(SatelliteSlot, 20);

// A picture record; the unit's picture routine reads it, the init sets only
// its picture word.
struct UnitCPicture {
  uint8_t unused_0[28];
  be<int32_t> picture_word;
  uint8_t unused_32[256];
};
XRT_CHECK_SIZE(UnitCPicture, 288);

struct G2AWorkArea {
  static constexpr uint32_t kSize = 15544;
  static constexpr uint32_t kSatellites = 18;
  static constexpr uint32_t kEmitterSlots = 8;
  static constexpr uint32_t kPictures = 30;
  static constexpr uint32_t kParts = 35;
  static constexpr uint32_t kTrailLength = 72;
  static constexpr uint32_t kPhases = 3;
  // The body's pair that its hit boxes accumulate damage in.
  static constexpr uint32_t kDamageSlot = 20;

  be<uint32_t> owner;
  be<uint32_t> player_block_link;
  be<int32_t> origin_x, origin_y;  // 16.16
  be<int32_t> move_param;
  be<int32_t> move_heading;  // also the emitters' angle source
  be<uint32_t> unit_task_manager;
  be<int32_t> unit_mode;
  be<int32_t> burst_copy_word;
  be<int32_t> push_count, push_angle;
  uint8_t unused_44[20];
  UnitCMover mover_a, mover_b;
  SatelliteSlot satellite_slots[kSatellites];
  be<int32_t> entrance_level;
  be<uint32_t> emitter_slots[kEmitterSlots];  // emitter serials, 0 free
  uint8_t unused_2868[28];
  UnitCPicture picture_records[kPictures];
  UnitPartRecord part_records[kParts];
  be<int32_t> position_trail[kTrailLength][2];
  uint8_t unused_15192[8];
  Type1a3Part main_part;  // the body: its list record, hit-box pairs, health and tint
  be<int32_t> fade_level;
  be<uint32_t> fade_colour;
  be<int32_t> defeated, damage_lock, phase_index;
  be<int32_t> damage_slot_flag, pending_damage;
  HitRecord kill_info;  // the hit that last damaged the body (its source the last hitter)
  be<int32_t> threshold_a, threshold_b;
  be<int32_t> segments[kPhases];  // health of phases 0, 1 and 2
  uint8_t unused_15424[4];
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
  uint8_t unused_15524[4];
  be<int32_t> curve_scale;
  be<uint32_t> curve_angle;  // low 9 bits bend curve 0
  be<int32_t> satellites_released;
  uint8_t unused_15540[4];

  // The address of the two-word pair `pair` of the body, counted from the
  // record's second word on.
  static uint32_t PairAddress(uint32_t work, uint32_t pair);
};
XRT_CHECK_OFFSET(G2AWorkArea, push_count, 36);
XRT_CHECK_OFFSET(G2AWorkArea, mover_a, 64);
XRT_CHECK_OFFSET(G2AWorkArea, mover_b, 1268);
XRT_CHECK_OFFSET(G2AWorkArea, satellite_slots, 2472);
XRT_CHECK_OFFSET(G2AWorkArea, entrance_level, 2832);
XRT_CHECK_OFFSET(G2AWorkArea, emitter_slots, 2836);
XRT_CHECK_OFFSET(G2AWorkArea, picture_records, 2896);
XRT_CHECK_OFFSET(G2AWorkArea, part_records, 11536);
XRT_CHECK_OFFSET(G2AWorkArea, position_trail, 14616);
XRT_CHECK_OFFSET(G2AWorkArea, main_part, 15200);
XRT_CHECK_OFFSET(G2AWorkArea, fade_level, 15344);
XRT_CHECK_OFFSET(G2AWorkArea, damage_lock, 15356);
XRT_CHECK_OFFSET(G2AWorkArea, damage_slot_flag, 15364);
XRT_CHECK_OFFSET(G2AWorkArea, pending_damage, 15368);
XRT_CHECK_OFFSET(G2AWorkArea, kill_info, 15372);
XRT_CHECK_OFFSET(G2AWorkArea, threshold_a, 15404);
XRT_CHECK_OFFSET(G2AWorkArea, phase_timers, 15428);
XRT_CHECK_OFFSET(G2AWorkArea, phase_results, 15452);
XRT_CHECK_OFFSET(G2AWorkArea, shot_link_value, 15512);
XRT_CHECK_OFFSET(G2AWorkArea, curve_scale, 15528);
XRT_CHECK_OFFSET(G2AWorkArea, curve_angle, 15532);
XRT_CHECK_OFFSET(G2AWorkArea, satellites_released, 15536);
XRT_CHECK_SIZE(G2AWorkArea, G2AWorkArea::kSize);

// The work area of the unit whose ObjectRecord is at `owner`.
inline gp<G2AWorkArea> G2AWorkAreaOf(uint32_t owner) { return gp<G2AWorkArea>(gp<ObjectRecord>(owner)->work_address.get()); }
// The address of part `index` of the unit's picture.
inline uint32_t UnitCPartAddress(gp<G2AWorkArea> work, uint32_t index) {
  return work.address() + static_cast<uint32_t>(offsetof(G2AWorkArea, part_records) + sizeof(UnitPartRecord) * index);
}

inline uint32_t G2AWorkArea::PairAddress(uint32_t work, uint32_t pair) {
  return work + uint32_t(offsetof(G2AWorkArea, main_part)) + 4 + 8 * pair;
}
static_assert(offsetof(G2AWorkArea, main_part) + 4 + 8 * G2AWorkArea::kDamageSlot == offsetof(G2AWorkArea, damage_slot_flag));

// The point at parameter t (0 to 128) of curve 1 (`curve` non-zero) or
// curve 0 of the pattern of `work`, in whole pixels as 16.16.
void UnitPatternStep(GuestContext& c, int32_t curve, uint32_t t, gp<be<int32_t>> out_x, gp<be<int32_t>> out_y,
                     gp<G2AWorkArea> work);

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
