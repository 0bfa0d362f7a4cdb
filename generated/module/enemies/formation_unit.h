#pragma once
// The formation unit's work area, which its own routines and the common
// build's hit routine share, the test that its parent is still there, and
// the parent's count of the hits its units take.

#include <cstdint>

#include "generated/module/enemies/enemy_records.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

struct FormationUnitWork {
  static constexpr uint32_t kSize = 204;

  be<uint32_t> parent_work;
  be<uint32_t> parent;
  be<int32_t> slot;
  be<int32_t> state;  // FormationState
  be<int32_t> x, y;   // 16.16; the node follows this pair
  be<int16_t> loss_countdown;
  be<int16_t> loss_reload;
  be<int16_t> shot_countdown;
  be<int16_t> shot_reload;
  be<uint16_t> launch;
  uint8_t unused_34[2];
  be<uint32_t> shield;  // hits take nothing off while set
  be<uint16_t> shots;
  uint8_t unused_42[2];
  be<int32_t> word_44, word_48;
  be<int32_t> spin;
  be<int32_t> appearance;
  uint8_t draw_owned_60[64];
  be<int32_t> speed;
  uint8_t draw_owned_128[4];
  be<int32_t> heading;
  uint8_t draw_owned_136[28];
  be<int32_t> hit_points;
  be<int32_t> hit_points_max;
  be<uint32_t> object;
  uint8_t draw_owned_176[4];
  be<uint32_t> tint;
  be<int32_t> hit_frames;
  be<uint32_t> seen;  // has been on screen
  be<uint32_t> scroll_index;
  be<uint32_t> mode;  // the game's mode word when the unit was made
  be<uint32_t> entry;
};
XRT_CHECK_OFFSET(FormationUnitWork, x, 16);
XRT_CHECK_OFFSET(FormationUnitWork, loss_countdown, 24);
XRT_CHECK_OFFSET(FormationUnitWork, launch, 32);
XRT_CHECK_OFFSET(FormationUnitWork, shield, 36);
XRT_CHECK_OFFSET(FormationUnitWork, shots, 40);
XRT_CHECK_OFFSET(FormationUnitWork, spin, 52);
XRT_CHECK_OFFSET(FormationUnitWork, speed, 124);
XRT_CHECK_OFFSET(FormationUnitWork, heading, 132);
XRT_CHECK_OFFSET(FormationUnitWork, hit_points, 164);
XRT_CHECK_OFFSET(FormationUnitWork, object, 172);
XRT_CHECK_OFFSET(FormationUnitWork, tint, 180);
XRT_CHECK_OFFSET(FormationUnitWork, mode, 196);
XRT_CHECK_SIZE(FormationUnitWork, FormationUnitWork::kSize);

// The parent's work area while the parent is still the object that spawned
// the unit (in use, with the same work area); 0 once it has gone.
inline uint32_t FormationParentWork(const FormationUnitWork& w) {
  const gp<ObjectRecord> parent(w.parent);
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
