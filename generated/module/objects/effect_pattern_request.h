#pragma once
// The effect pattern request: a writer starts one of the module's effect
// patterns by its kind, and the effect code steps through the pattern's
// value pairs from then on, until a pair adds up to 0.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

struct EffectPatternRequest {
  be<uint32_t> kind;
  be<uint32_t> step;      // index of the pattern's next pair
  be<int32_t> value[2];   // the current pair
  be<uint32_t> pattern;   // address of the pattern's pairs; 0 while idle
};
XRT_CHECK_OFFSET(EffectPatternRequest, value, 8);
XRT_CHECK_OFFSET(EffectPatternRequest, pattern, 16);
XRT_CHECK_SIZE(EffectPatternRequest, 20);

// Starts the pattern of `kind` from its first pair; the module's table of
// pattern addresses is indexed by kind.
inline void StartEffectPattern(const GuestContext& c, uint32_t kind) {
  EffectPatternRequest& request = *c.Data<EffectPatternRequest>(sym::EffectPatternRequest);
  request.step = 0;
  request.kind = kind;
  request.pattern = Word(c, sym::BodyEffectKindWords, kind).get();
}

}  // namespace orvane::module
