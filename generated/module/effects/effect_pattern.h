#pragma once
// The effect pattern request: a kind, a step index, the current value pair
// and the pattern being stepped (0 when idle). A writer starts the kind's
// pattern from the table of pattern addresses; the pattern runner steps it.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

struct EffectPatternRequestBlock {
  be<uint32_t> kind;
  be<uint32_t> step;
  be<int32_t> value[2];
  be<uint32_t> pattern;  // address of the pattern's word pairs, 0 when idle
};
XRT_CHECK_OFFSET(EffectPatternRequestBlock, pattern, 16);
XRT_CHECK_SIZE(EffectPatternRequestBlock, 20);

inline void StartEffectPattern(const GuestContext& c, uint32_t kind) {
  EffectPatternRequestBlock& request = *c.Data<EffectPatternRequestBlock>(sym::EffectPatternRequest);
  request.step = 0;
  request.kind = kind;
  request.pattern = Word(c, sym::EffectPatternAddresses, kind).get();
}

}  // namespace orvane::module
