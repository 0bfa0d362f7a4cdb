// Integer easing curves. The step count is the scale: a power curve
// multiplies by the step and divides by the scale, truncating after every
// step, in wrapping 32-bit arithmetic where a division by 0 gives 0.

#include "generated/default/animation/tween.h"

#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

// The number of single-curve kinds each way; beyond them a kind eases over
// the two halves of the run.
constexpr uint32_t kSingleCurveKinds = 10;

// x (x / d)^k, truncated after every step.
int32_t PowerIn(GuestContext&, int32_t x, int32_t d, uint32_t k) {
  int32_t r = x;
  for (uint32_t n = 0; n < k; ++n) r = Divide(MulWrap(r, x), d);
  return r;
}

int32_t PowerOut(GuestContext& c, int32_t x, int32_t d, uint32_t k) {
  if (k == 0) return x;
  return SubWrap(d, PowerIn(c, SubWrap(d, x), d, k));
}

int32_t Signed(uint32_t value) { return static_cast<int32_t>(value); }

}  // namespace

uint32_t EaseStep(GuestContext& c, gp<Tween> tween, uint32_t i) {
  const uint32_t n = tween->stepCount;
  const int32_t kind = tween->easing;
  const uint32_t half = n >> 1;
  // -kind and the powers, as unsigned counts: the most negative kind wraps.
  const uint32_t magnitude = kind < 0 ? 0u - static_cast<uint32_t>(kind) : static_cast<uint32_t>(kind);

  if (kind == 0) return i;
  if (magnitude <= kSingleCurveKinds) {
    const int32_t scale = Signed(n - 1);
    return static_cast<uint32_t>(kind > 0 ? PowerIn(c, Signed(i), scale, magnitude)
                                          : PowerOut(c, Signed(i), scale, magnitude));
  }
  const uint32_t power = magnitude - kSingleCurveKinds;
  if (i < half) {
    const int32_t scale = Signed(half - 1);
    return static_cast<uint32_t>(kind > 0 ? PowerIn(c, Signed(i), scale, power)
                                          : PowerOut(c, Signed(i), scale, power));
  }
  const int32_t scale = Signed(n - half - 1);
  const int32_t offset = Signed(i - half);
  return half + static_cast<uint32_t>(kind > 0 ? PowerOut(c, offset, scale, power) : PowerIn(c, offset, scale, power));
}

XRT_GUEST_ROUTINE(sym::PowerIn, PowerIn);
XRT_GUEST_ROUTINE(sym::PowerOut, PowerOut);
XRT_GUEST_ROUTINE(sym::Tween_Ease, EaseStep);

}  // namespace orvane::main_image
