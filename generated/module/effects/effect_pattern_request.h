#pragma once
// The effect pattern request: a block through which object code starts one
// of the screen's effect patterns, whose step walks the pattern's table of
// value pairs until a pair adds up to 0.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

struct EffectPatternRequest {
  be<uint32_t> kind;
  be<uint32_t> step;      // the pair the pattern has reached
  be<int32_t> value[2];   // the current pair
  be<uint32_t> pattern;   // the pattern's table of pairs, 0 while idle
};
XRT_CHECK_OFFSET(EffectPatternRequest, pattern, 16);
XRT_CHECK_SIZE(EffectPatternRequest, 20);

// Starts the pattern of `kind` from its first pair; the pattern's table is
// the kind's word of the module's pattern table.
inline void StartEffectPattern(const GuestContext& c, uint32_t kind) {
  EffectPatternRequest& request = *c.Data<EffectPatternRequest>(sym::EffectPatternRequest);
  request.step = 0;
  request.kind = kind;
  request.pattern = Word(c, sym::BodyEffectKindWords, kind).get();
}

}  // namespace orvane::module
