#pragma once
// The pair of exhausts that the large flyers carry as object emitters.

#include <cstdint>

#include "generated/module/effects/object_emitters.h"
#include "generated/module/enemies/enemy_unit.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {

// The two exhausts of emitter kind `kind`: 28 pixels either side of the
// flyer's position and 16 below it, aimed back along its heading word (at
// guest address `heading`) turned 24 units outward, drawn at `priority`
// with their particles at `particle_priority`. Left one first.
inline void AttachExhausts(GuestContext& c, gp<ObjectRecord> object, gp<UnitHead> unit, uint32_t heading, int32_t kind,
                           int32_t priority, int32_t particle_priority) {
  struct Exhaust {
    int32_t offset_x;
    int32_t angle;
  };
  constexpr Exhaust kExhausts[] = {{-28 * kUnit, 232}, {28 * kUnit, 280}};
  constexpr int32_t kExhaustDrop = 16 * kUnit;

  StackFrame frame(c.ctx, c.base, 2 * sizeof(EmitterParameters));
  const gp<EmitterParameters> blocks = frame.Alloc<EmitterParameters>(2);
  for (uint32_t k = 0; k < 2; ++k) {
    EmitterParameters& p = blocks[k];
    p.sprite_set = kind;
    p.follow = UnitXAddress(unit);
    p.offset_x = kExhausts[k].offset_x;
    p.offset_y = kExhaustDrop;
    p.priority = priority;
    p.particle_priority = particle_priority;
    p.angle_word = heading;
    p.base_angle = kExhausts[k].angle;
    p.effect_lane = 0;
    c.Call<uint32_t>(sym::AddObjectEmitter, object, blocks + static_cast<int32_t>(k));
  }
}

}  // namespace orvane::module
