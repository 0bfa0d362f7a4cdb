#pragma once
// The shots that the common build's enemies and attack tasks take from the
// bullet pool themselves: a request from the pool's queue, a shot template
// of the owner on the routine's stack (the rest of it zeroed, so no stale
// stack bytes reach the bullet), and the fan words of an inline shot. A
// full pool gives no request; the template call then changes nothing.

#include <cstdint>
#include <cstring>
#include <utility>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {

inline bool PoolNoFire(const GuestContext& c) { return Word(c, sym::NoFireTimer).get() != 0; }

// A shot: kind, position, speed (V12) and direction.
struct PoolShot {
  int32_t kind, x, y, speed, angle;
};

// A request of the pool's queue for `s` (0 when the queue is full).
inline gp<BulletRequest> TakePoolRequest(GuestContext& c, const PoolShot& s) {
  return gp<BulletRequest>(c.Call<uint32_t>(sym::AllocBullet, static_cast<uint32_t>(s.kind) & 0xFF, s.x, s.y,
                                            static_cast<int32_t>(static_cast<int16_t>(s.speed)),
                                            static_cast<uint32_t>(s.angle) & 0xFFFF));
}

// The ordinary template: the owner, and 0 at +6; the rest of the frame is
// zeroed, so no stale stack bytes go into the bullet.
inline gp<BulletTemplate> OwnerTemplate(xrt::kit::StackFrame& frame, uint32_t owner) {
  const gp<BulletTemplate> t = frame.Alloc<BulletTemplate>();
  t->owner = owner;
  t->timed_motion = 0;
  return t;
}

// A shot with the caller's template and the caller's marks on the request
// when one was taken; the request's address, or 0. The copy does nothing
// without a request.
template <typename Mark>
uint32_t MarkedPoolShot(GuestContext& c, const PoolShot& shot, gp<BulletTemplate> t, Mark&& mark) {
  const gp<BulletRequest> request = TakePoolRequest(c, shot);
  if (request) mark(request);
  c.Call<uint32_t>(sym::CopyBulletTemplate, request.address(), t.address());
  return request.address();
}

// A plain shot: the request keeps what the pool gave it.
inline void PlainPoolShot(GuestContext& c, const PoolShot& s, gp<BulletTemplate> t) {
  MarkedPoolShot(c, s, t, [](gp<BulletRequest>) {});
}

// A shot whose template is attached by hand, only when a request came.
inline gp<BulletRequest> AttachedPoolShot(GuestContext& c, const PoolShot& s, gp<BulletTemplate> t) {
  const gp<BulletRequest> r = TakePoolRequest(c, s);
  if (!r) return r;
  r->has_template = 1;
  std::memcpy(&r->bullet_template, t.get(), sizeof(BulletTemplate));
  return r;
}

// A fan request (state 2) with the shot's count and spacing words, carrying
// the owner's ordinary template, whether or not fire is held.
inline gp<BulletRequest> FanPoolShot(GuestContext& c, uint32_t owner, const PoolShot& s, int32_t count,
                                     int32_t spacing) {
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> t = OwnerTemplate(frame, owner);
  const gp<BulletRequest> r = TakePoolRequest(c, s);
  if (r) {
    r->state = 2;
    r->fan_count = static_cast<uint16_t>(count);
    r->fan_spacing = static_cast<uint16_t>(spacing);
  }
  c.Call(sym::CopyBulletTemplate, r.address(), t.address());
  return r;
}

// An inline shot: unless fire is held, a fan request.
inline gp<BulletRequest> InlinePoolShot(GuestContext& c, uint32_t owner, const PoolShot& s, int32_t count,
                                        int32_t spacing) {
  if (PoolNoFire(c)) return gp<BulletRequest>(0u);
  return FanPoolShot(c, owner, s, count, spacing);
}

// A shot whose template names only the owner word, with the caller's marks
// on the request when one was taken; the request's address, or 0.
template <typename Mark>
uint32_t TakeOwnedPoolShot(GuestContext& c, uint32_t owner_word, const PoolShot& shot, Mark&& mark) {
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> bullet_template = frame.Alloc<BulletTemplate>(1);
  bullet_template->owner = owner_word;
  return MarkedPoolShot(c, shot, bullet_template, std::forward<Mark>(mark));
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
