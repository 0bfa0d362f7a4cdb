#pragma once
// The enemy-bullet manager's request: a flag word and a request code at the
// library's place in the manager, which every active bullet then applies.

#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/module_image.h"

namespace orvane::module {

// Stores the request and applies it, with `value_word`, to every active
// bullet; nothing without a bullet manager.
inline void ApplyBulletRequest(GuestContext& c, uint32_t value, uint32_t flag, uint32_t value_word = 0) {
  const uint32_t manager = Word(c, sym::BulletManagerPtr);
  if (manager == 0) return;
  const uint32_t words = Build().request_block_words;
  *gp<be<uint32_t>>(manager + words + 4) = value;
  *gp<be<uint32_t>>(manager + words) = flag;
  c.Call(sym::ApplyRequestWord, flag, value_word);
}

}  // namespace orvane::module
