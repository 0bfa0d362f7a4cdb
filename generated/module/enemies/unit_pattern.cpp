// The two curves of a composite enemy's pattern: cubic curves from the
// enemy's reference point to its four named points, along which it places
// satellites and shots. Curve 1 runs from point A to point B over a point
// 48 pixels above the reference point; curve 0 from point C to point D over
// a point 80 pixels from it along the curve angle. The curve is evaluated
// in whole pixels shifted by 512, so that every control coordinate is
// positive.
#include <cstdint>

#include "generated/module/enemies/unit_c.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

constexpr int32_t kPatternPixelShift = 512;
constexpr int32_t kPatternRise = 0x300000;  // 48.0
constexpr int32_t kPatternReach = 1280;     // with the 4.12 sine: 80.0
constexpr uint32_t kPatternPartA = 21, kPatternPartB = 22, kPatternPartC = 23, kPatternPartD = 24;

struct PatternPoint {
  be<uint32_t> x, y;
};
XRT_CHECK_SIZE(PatternPoint, 8);

uint32_t PatternCoordinate(int32_t v) { return static_cast<uint32_t>(v / 0x10000 + kPatternPixelShift); }

void SetPatternPoint(PatternPoint& p, int32_t x, int32_t y) {
  p.x = PatternCoordinate(x);
  p.y = PatternCoordinate(y);
}

void SetPatternAnchor(PatternPoint& p, const UnitPartRecord& part) { SetPatternPoint(p, part.anchor_x, part.anchor_y); }

}  // namespace

void UnitPatternStep(GuestContext& c, int32_t curve, uint32_t t, gp<be<int32_t>> out_x, gp<be<int32_t>> out_y,
                     gp<G2AWorkArea> work) {
  const G2AWorkArea& w = *work;
  // The four control points and the result, in that order.
  StackFrame frame(c.ctx, c.base, 5 * sizeof(PatternPoint));
  const gp<PatternPoint> p = frame.Alloc<PatternPoint>(5);
  if (curve != 0) {
    SetPatternAnchor(p[0], w.part_records[kPatternPartA]);
    SetPatternPoint(p[1], w.origin_x, SubWrap(w.origin_y, kPatternRise));
    SetPatternAnchor(p[3], w.part_records[kPatternPartB]);
  } else {
    const uint32_t a = w.Tail().arm_angle.get() & kAngleMask;
    SetPatternAnchor(p[0], w.part_records[kPatternPartC]);
    SetPatternPoint(p[1], AddWrap(w.origin_x, MulWrap(kPatternReach, Sine(c, a))),
                    AddWrap(w.origin_y, MulWrap(kPatternReach, Sine(c, a + 128))));
    SetPatternAnchor(p[3], w.part_records[kPatternPartD]);
  }
  p[2] = p[1];
  const uint32_t points = p.address();
  c.Call(sym::CubicBezierPoint, t, points, points + 8, points + 16, points + 24, points + 32);
  *out_x = static_cast<int32_t>((p[4].x.get() - kPatternPixelShift) << 16);
  *out_y = static_cast<int32_t>((p[4].y.get() - kPatternPixelShift) << 16);
}

XRT_GUEST_ROUTINE(sym::UnitPatternStep, UnitPatternStep);

}  // namespace orvane::module
