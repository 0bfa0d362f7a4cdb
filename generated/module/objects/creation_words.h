#pragma once
// The creation words: the position and parameters that a routine sets
// before it starts a pool record, which the pools' creation routines read.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

struct CreationWords {
  be<int32_t> x;
  be<uint32_t> value;   // an angle or value
  be<int32_t> y;
  be<uint32_t> number;
  be<uint32_t> kind;
  be<uint32_t> extra;
};
XRT_CHECK_OFFSET(CreationWords, y, 8);
XRT_CHECK_OFFSET(CreationWords, number, 12);
XRT_CHECK_OFFSET(CreationWords, kind, 16);
XRT_CHECK_SIZE(CreationWords, 24);

inline CreationWords& Creation(const GuestContext& c) { return *c.Data<CreationWords>(sym::CreationWords); }

}  // namespace orvane::module
