#pragma once
// The shots the first character's normal module's units take straight from
// the bullet pool in place of the firing routines: held back by the no-fire
// word alone (never by the player-state byte or the shooter's height), the
// entry's fan and speed-step words written when the shot names them, and a
// template that names the shooter and is zero elsewhere.

#include <cstdint>

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/module_image.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {

// The entry words a shot sets between taking its entry and copying its
// template.
struct DirectShotWords {
  bool fan = false;  // the entry becomes a fan (state 2) of these words
  uint16_t fan_count = 0, fan_spacing = 0;
  bool speed_steps = false;
  uint16_t steps = 0;
  int16_t increment = 0;
};

// The entry taken, or 0 when the no-fire word is set or the pool is full.
inline uint32_t FireDirectShot(GuestContext& c, uint32_t shooter, uint32_t kind, int32_t x, int32_t y, int32_t first,
                               uint32_t second, const DirectShotWords& words = {}) {
  if (Word(c, sym::NoFireTimer).get() != 0) return 0;
  const uint32_t entry = c.Call<uint32_t>(sym::AllocBullet, kind, x, y, first, second);
  if (entry == 0) return 0;
  BulletRequest& request = *gp<BulletRequest>(entry);
  if (words.fan) {
    request.fan_count = words.fan_count;
    request.fan_spacing = words.fan_spacing;
  }
  if (words.speed_steps) {
    request.speed_steps = words.steps;
    request.speed_increment = words.increment;
  }
  if (words.fan) request.state = 2;
  StackFrame frame(c.ctx, c.base, sizeof(ShotBlock));
  const gp<ShotBlock> block = frame.Alloc<ShotBlock>();
  block->shooter = shooter;
  c.Call(sym::CopyBulletTemplate, entry, block);
  return entry;
}

}  // namespace orvane::module
