#pragma once
// The composite unit 3A's attack workers as the common build carries them:
// the bullets they make themselves. Each is a two-parameter bullet from the
// pool, held back by the no-fire word alone.
#include <cstdint>

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {

inline bool Unit3ANoFire(const GuestContext& c) { return Word(c, sym::NoFireTimer).get() != 0; }

// One two-parameter bullet, its template naming `owner`. A full pool drops
// the bullet; the template goes on whatever came back (the copy skips a
// missing request).
inline void Unit3ABullet(GuestContext& c, uint32_t owner, int32_t kind, int32_t x, int32_t y, int32_t speed,
                         int32_t angle, uint16_t p18, uint16_t p20) {
  const gp<BulletRequest> request(c.Call<uint32_t>(
      sym::AllocBullet, static_cast<uint32_t>(kind) & 0xFF, x, y,
      static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(speed))), static_cast<uint32_t>(angle) & 0xFFFF));
  if (request) {
    request->state = 2;
    request->fan_count = p18;
    request->fan_spacing = p20;
  }
  // The frame is zeroed whole: only the owner word is the shot's own.
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> shot = frame.Alloc<BulletTemplate>();
  shot->owner = owner;
  c.Call(sym::CopyBulletTemplate, request.address(), shot.address());
}

}  // namespace orvane::module
