#pragma once
// The bullet-cancel request, in the form the library's request word takes.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// Asks the bullet pool to cancel its bullets after `frames`, for the player
// record `tag`; `force` and `level` pick the cancel's effects. The library's
// request word takes all four, or, in the common pool, the first three, or,
// in the fourth character's pool, the first two. Every cancel request goes
// through here, so that no caller passes the other library's form.
inline void RequestBulletCancel(GuestContext& c, uint32_t frames, uint32_t tag, uint32_t force, uint32_t level) {
  switch (Build().bullet_pool) {
    case BulletPoolVersion::kCommon:
      c.Call(sym::SetRequestWord, frames, tag, force);
      return;
    case BulletPoolVersion::kVostik:
      c.Call(sym::SetRequestWord, frames, tag);
      return;
    case BulletPoolVersion::kBase:
    case BulletPoolVersion::kAmbrel:
      c.Call(sym::SetRequestWord, frames, tag, force, level);
      return;
  }
}

}  // namespace orvane::module
