#pragma once
// The shots the first two enemy batches take from the bullet pool
// themselves: a request of the shot's kind at its point, the caller's marks
// on the request when one was taken, then the template that names only the
// shot's owner word (the rest of it zeroed, so no stale stack bytes reach
// the bullet). A full pool gives no request; the template call then changes
// nothing.

#include <cstdint>

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/module_image.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {

struct PoolShot {
  int32_t kind;
  int32_t x, y;
  int32_t speed;  // the 16-bit speed word
  int32_t angle;  // the 16-bit angle word
};

template <typename Mark>
uint32_t TakeOwnedPoolShot(GuestContext& c, uint32_t owner_word, const PoolShot& shot, Mark&& mark) {
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> bullet_template = frame.Alloc<BulletTemplate>(1);
  bullet_template->owner = owner_word;
  const uint32_t entry =
      c.Call<uint32_t>(sym::AllocBullet, static_cast<uint32_t>(shot.kind) & 0xFF, shot.x, shot.y,
                       static_cast<int32_t>(static_cast<int16_t>(shot.speed)), static_cast<uint32_t>(shot.angle) & 0xFFFF);
  if (entry != 0) mark(gp<BulletRequest>(entry));
  c.Call<uint32_t>(sym::CopyBulletTemplate, entry, bullet_template.address());
  return entry;
}

inline uint32_t TakeOwnedPoolShot(GuestContext& c, uint32_t owner_word, const PoolShot& shot) {
  return TakeOwnedPoolShot(c, owner_word, shot, [](gp<BulletRequest>) {});
}

// The mark of the shots that carry two words: the request's state byte 2
// and the words at +18 and +20.
inline auto CarryWords(int32_t word_18, int32_t word_20) {
  return [word_18, word_20](gp<BulletRequest> request) {
    request->state = 2;
    request->fan_count = static_cast<uint16_t>(word_18);
    request->fan_spacing = static_cast<uint16_t>(word_20);
  };
}

}  // namespace orvane::module
