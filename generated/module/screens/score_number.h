#pragma once
// A score drawn as a number, in the form the library's score drawing takes.

#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/module_image.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {

// Draws `score` at (x, y), digit d as the sprite `zero` + d. The library's
// drawing takes the score itself, or, where the rankings keep scores as
// decimal digits, the address of its eleven digits, the units first, which
// this writes on the stack. Every score drawing goes through here, so that
// no caller passes the other library's form.
inline void DrawScore(GuestContext& c, uint32_t score, uint32_t zero, int32_t x, int32_t y) {
  if (Build().ranking_scores == RankingScoreVersion::kWord) {
    c.Call(sym::DrawDecimal, score, zero, x, y);
    return;
  }
  constexpr uint32_t kDigits = 11;
  xrt::kit::StackFrame frame(c.ctx, c.base, kDigits);
  const gp<uint8_t> digits = frame.Alloc<uint8_t>(kDigits, 1);
  for (uint32_t k = 0; k < kDigits; ++k, score /= 10) digits[k] = static_cast<uint8_t>(score % 10);
  c.Call(sym::DrawDecimal, digits, zero, x, y);
}

}  // namespace orvane::module
