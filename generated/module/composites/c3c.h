#pragma once
// Composite unit C: a body carried by a class C core, moved by the states of
// its task manager's main record, with ten parts laid out around it every
// frame, and a volley task that fires two mirrored fans from beside it.
//
// The body lives in the core's work area; the movement states keep their
// seek and roam words in the main record's task memory, the volley task its
// countdowns in its own block.

#include <cstdint>

#include "generated/module/enemies/class_a_to_d.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// The unit's work area: the core's, which carries the body.
using Composite3CWork = UnitCCoreWork;

inline gp<Composite3CWork> Composite3CWorkOf(gp<ObjectRecord> owner) {
  return gp<Composite3CWork>(owner->work_address.get());
}

// The movement states' block in the main record's task memory.
struct Composite3CMoveBlock {
  be<int32_t> state;  // seek: 0 speeding up, 1 braking
  uint8_t unused_4[4];
  be<int32_t> saved_x, saved_y;         // roam: where the body stopped
  be<int32_t> target_x, target_y;       // the goal; x before the layer's offset is taken off
  be<int32_t> countdown, reload, step;  // seek: the speed steps
  be<int32_t> half_distance;            // seek: half the estimate from the start to the goal
};
XRT_CHECK_OFFSET(Composite3CMoveBlock, saved_x, 8);
XRT_CHECK_OFFSET(Composite3CMoveBlock, target_x, 16);
XRT_CHECK_OFFSET(Composite3CMoveBlock, countdown, 24);
XRT_CHECK_OFFSET(Composite3CMoveBlock, half_distance, 36);
XRT_CHECK_SIZE(Composite3CMoveBlock, 40);

// The volley task's block.
struct Composite3CVolleyBlock {
  be<int32_t> wait;  // while not firing
  be<int32_t> wait_reload;
  be<int32_t> volley_countdown;  // while firing
  be<int32_t> volley_reload;
  be<int32_t> firing;  // 0 waiting
  be<int32_t> firing_value;
  uint8_t unused_24[8];
  be<int32_t> spin;  // angle units, not reduced
  be<int32_t> spin_step;
  be<int32_t> spin_growth_countdown;
  be<int32_t> spin_growth_reload;
  uint8_t unused_48[8];
  be<int32_t> bullet_type;  // its low byte
  uint8_t unused_60[20];
};
XRT_CHECK_OFFSET(Composite3CVolleyBlock, firing_value, 20);
XRT_CHECK_OFFSET(Composite3CVolleyBlock, spin, 32);
XRT_CHECK_OFFSET(Composite3CVolleyBlock, spin_growth_reload, 44);
XRT_CHECK_OFFSET(Composite3CVolleyBlock, bullet_type, 56);
XRT_CHECK_SIZE(Composite3CVolleyBlock, 80);

// Moves the body one frame along its heading and lays out its parts;
// returns 1.
uint32_t Composite3CMoveStep(GuestContext& c, gp<Composite3CWork> work);
void Composite3CPartsLayout(GuestContext& c, gp<Composite3CWork> work);

}  // namespace orvane::module
