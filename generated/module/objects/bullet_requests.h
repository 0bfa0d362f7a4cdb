#pragma once
// The enemy-bullet manager's cancel, started directly: its effect kind and
// countdown stored in the manager, then applied to every active bullet.

#include <cstdint>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/module_image.h"

namespace orvane::module {

// The flag a request to the manager carries (its cancel_value word, beside
// the request value in cancel_countdown): an ordinary request's is the
// library's own (1 in the first character's normal module, 0 elsewhere),
// a cancel's is -1 everywhere.
inline int32_t OrdinaryRequestFlag() { return static_cast<int32_t>(Build().unit_cancel_flag); }
inline constexpr int32_t kCancelRequestFlag = -1;

// Starts a cancel of `countdown` more frames that gives every cancelled
// bullet the effect kind `kind`, and applies it at once with `argument`;
// nothing without a bullet manager.
inline void ApplyBulletRequest(GuestContext& c, uint32_t countdown, uint32_t kind, uint32_t argument = 0) {
  const BulletManager manager = BulletManager::Current(c);
  if (!manager) return;
  manager->cancel_countdown = static_cast<int32_t>(countdown);
  manager->cancel_value = static_cast<int32_t>(kind);
  c.Call(sym::ApplyRequestWord, kind, argument);
}

}  // namespace orvane::module
