#pragma once
// The formation unit's work area, which its own routines, the satellite
// routines and the common build's hit routine share, the parent's slot that
// holds it, the test that its parent is still there, and the parent's count
// of the hits its units take.

#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/unit_c.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// The formation unit's work area. Unit C's satellite wave is made of these
// units: the satellite routines draw them, burst them and move them in modes
// 1 and 2, the unit's own routines set them up, update them, move them in
// mode 0 and take their hits.
struct FormationUnitWork {
  static constexpr uint32_t kSize = 204;

  be<uint32_t> parent_work;    // the parent's work area, holding the slots
  be<uint32_t> parent_object;  // handed on to the units it starts
  be<int32_t> slot_index;
  be<int32_t> sat_state;  // 0 held by the parent, 10 released
  be<int32_t> x, y;       // 16.16; the hit node follows this pair
  be<int16_t> slow_countdown;
  be<uint16_t> slow_period;
  be<int16_t> shot_countdown;
  be<uint16_t> shot_period;
  be<uint16_t> launch;
  uint8_t unused_34[2];
  be<uint32_t> follow_flag;  // hits take nothing off while it is set
  be<uint16_t> shots_left;
  uint8_t unused_42[2];
  be<int32_t> word_44, word_48;
  be<int32_t> spin;
  be<int32_t> size_step;  // 0..36 while held, selects the sprite
  uint8_t unit_owned_60[64];
  be<int32_t> move_speed;
  uint8_t unit_owned_128[4];
  be<int32_t> heading;  // 512 units a turn
  be<int32_t> loop_timer, loop_frame;
  uint8_t unit_owned_144[20];
  be<int32_t> hit_points;
  be<int32_t> hit_points_max;
  be<uint32_t> owner;  // the unit's own object
  uint8_t unit_owned_176[4];
  be<uint32_t> colour;
  be<int32_t> hit_frames;
  be<uint32_t> seen;  // has been on screen
  be<uint32_t> scroll_index;
  be<uint32_t> mode;         // the game's mode word when the unit was made
  be<uint32_t> list_record;  // the hit-box list record, 0 for none
};
XRT_CHECK_OFFSET(FormationUnitWork, slot_index, 8);
XRT_CHECK_OFFSET(FormationUnitWork, x, 16);
XRT_CHECK_OFFSET(FormationUnitWork, slow_countdown, 24);
XRT_CHECK_OFFSET(FormationUnitWork, shot_period, 30);
XRT_CHECK_OFFSET(FormationUnitWork, launch, 32);
XRT_CHECK_OFFSET(FormationUnitWork, follow_flag, 36);
XRT_CHECK_OFFSET(FormationUnitWork, shots_left, 40);
XRT_CHECK_OFFSET(FormationUnitWork, spin, 52);
XRT_CHECK_OFFSET(FormationUnitWork, size_step, 56);
XRT_CHECK_OFFSET(FormationUnitWork, move_speed, 124);
XRT_CHECK_OFFSET(FormationUnitWork, heading, 132);
XRT_CHECK_OFFSET(FormationUnitWork, loop_timer, 136);
XRT_CHECK_OFFSET(FormationUnitWork, hit_points, 164);
XRT_CHECK_OFFSET(FormationUnitWork, owner, 172);
XRT_CHECK_OFFSET(FormationUnitWork, colour, 180);
XRT_CHECK_OFFSET(FormationUnitWork, mode, 196);
XRT_CHECK_OFFSET(FormationUnitWork, list_record, 200);
XRT_CHECK_SIZE(FormationUnitWork, FormationUnitWork::kSize);

// The parent's slot that holds the unit.
inline gp<SatelliteSlot> FormationSlotOf(uint32_t parent_work, const FormationUnitWork& w) {
  return gp<SatelliteSlot>(parent_work + offsetof(G2AWorkArea, satellite_slots) +
                           sizeof(SatelliteSlot) * static_cast<uint32_t>(w.slot_index.get()));
}

// The parent's work area while the parent is still the object that spawned
// the unit (in use, with the same work area); 0 once it has gone.
inline uint32_t FormationParentWork(const FormationUnitWork& w) {
  const gp<ObjectRecord> parent(w.parent_object);
  if (!parent || parent->active.get() == 0 || parent->work_address.get() != w.parent_work.get()) return 0;
  return w.parent_work;
}

// The parent counts every hit on the unit, while it is there to count: it
// adds the damage to its total and keeps the first `copied` bytes of the
// hit record.
void CountFormationHit(const FormationUnitWork& w, gp<HitRecord> hit, uint32_t copied);

// The hit routine of the libraries of the common build (its last bullet
// fired inline, held back by the no-fire word alone, and its own break-up).
uint32_t CommonFormationUnitHit(GuestContext& c, uint32_t hit, uint32_t, uint32_t work);

}  // namespace orvane::module
