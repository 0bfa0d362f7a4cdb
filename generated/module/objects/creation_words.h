#pragma once
// The creation words: where the pool-entry creators (the ring pool, the
// creation records, the effect ring) take the position and parameters of the
// entry they start. A caller fills them just before the call.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

struct CreationWords {
  be<int32_t> x;
  be<uint32_t> value;  // an angle or value
  be<int32_t> y;
  be<uint32_t> number;
  be<uint32_t> flag;
  be<uint32_t> word_20;
};
XRT_CHECK_OFFSET(CreationWords, y, 8);
XRT_CHECK_OFFSET(CreationWords, flag, 16);
XRT_CHECK_SIZE(CreationWords, 24);

inline gp<CreationWords> Creation(const GuestContext& c) {
  return c.Data<CreationWords>(sym::CreationWords);
}

}  // namespace orvane::module
