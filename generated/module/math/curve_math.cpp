// Curves, projection and rotations for moving along paths and placing the
// points of three-dimensional formations on the screen.
#include "generated/module/build/routine_versions.h"
#include "generated/module/math/bezier_point.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr uint32_t kCurveSteps = kBezierSteps;
constexpr uint32_t kCurveShift = 21;         // 128 cubed
constexpr int32_t kEyeDistance = 0x1F40000;  // 500 units

struct Point3 {
  be<int32_t> x, y, z;
};
struct Point2 {
  be<uint32_t> x, y;
};

// The weighted sum of the four points' coordinates, modulo 2^32.
uint32_t Blend(const BezierWeights& w, uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3) {
  return w.w[0] * p0 + w.w[1] * p1 + w.w[2] * p2 + w.w[3] * p3;
}

void ClampedBlend(GuestContext&, uint32_t t, gp<Point2> p0, gp<Point2> p1, gp<Point2> p2,
                  gp<Point2> p3, gp<Point2> out) {
  const BezierWeights w = BezierWeightsAt(t > kCurveSteps ? kCurveSteps : t);
  const uint32_t x = Blend(w, p0->x, p1->x, p2->x, p3->x);
  const uint32_t y = Blend(w, p0->y, p1->y, p2->y, p3->y);
  out->x = x >> kCurveShift;
  out->y = y >> kCurveShift;
}

void ProjectPoint(GuestContext& c, gp<Point3> out, gp<Point3> p) {
  const int32_t x = p->x, y = p->y, z = p->z;
  const double d = static_cast<double>(
      static_cast<int32_t>(static_cast<uint32_t>(kEyeDistance) - static_cast<uint32_t>(z)));
  const double f = ImageDouble(c, sym::ProjectionScaleB) / d;
  const double scale = ImageDouble(c, sym::ProjectionScaleA);
  out->x = xrt::kit::TruncateSaturate(f * (scale * static_cast<double>(x)));
  out->y = xrt::kit::TruncateSaturate(f * (scale * static_cast<double>(y)));
}

// Cosine and sine of the negated angle, in the rotations' scale.
struct Turn {
  double c, s;
};
Turn TurnOf(GuestContext& c, uint32_t angle) {
  const uint32_t a = (0u - angle) & kAngleMask;
  const auto entry = [&](uint32_t i) {
    return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(Sine(c, i)) << 4));
  };
  return {entry(a + 128), entry(a)};
}

int32_t Scaled(const GuestContext& c, double value) {
  return xrt::kit::TruncateSaturate(ImageDouble(c, sym::RotationScale) * value);
}

// x and y turn; z stays.
void RotatePointFma(GuestContext& c, gp<Point3> out, gp<Point3> p, uint32_t angle) {
  const double x = p->x.get(), y = p->y.get();
  const int32_t z = p->z;
  const Turn t = TurnOf(c, angle);
  out->x = Scaled(c, xrt::kit::FusedMulAdd(t.c, x, -(t.s * y)));
  out->y = Scaled(c, xrt::kit::FusedMulAdd(y, t.c, t.s * x));
  out->z = z;
}

// x and z turn; y stays.
void RotatePointFmaB(GuestContext& c, gp<Point3> out, gp<Point3> p, uint32_t angle) {
  const double x = p->x.get(), z = p->z.get();
  const int32_t y = p->y;
  const Turn t = TurnOf(c, angle);
  out->x = Scaled(c, xrt::kit::FusedMulAdd(t.c, x, t.s * z));
  out->y = y;
  out->z = Scaled(c, xrt::kit::FusedMulAdd(t.c, z, -(t.s * x)));
}

// y and z turn; x stays.
void RotatePointFmaC(GuestContext& c, gp<Point3> out, gp<Point3> p, uint32_t angle) {
  const double y = p->y.get(), z = p->z.get();
  const int32_t x = p->x;
  const Turn t = TurnOf(c, angle);
  out->x = x;
  out->y = Scaled(c, xrt::kit::FusedMulAdd(t.c, y, -(t.s * z)));
  out->z = Scaled(c, xrt::kit::FusedMulAdd(z, t.c, t.s * y));
}

uint32_t CountDecimalDigits(GuestContext&, uint32_t n) {
  if (n == 0) return 0;
  uint32_t digits = 1;
  for (; n > 9; n /= 10) ++digits;
  return digits;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::ClampedBlend, ClampedBlend);
// The third character's libraries have neither the projection nor the
// rotations, and they and the first character's normal module have no
// digit count.
ORVANE_ROUTINE_VERSIONS(sym::ProjectPoint, &BuildDescriptor::point_rotations, kNotBuilt, &ProjectPoint);
ORVANE_ROUTINE_VERSIONS(sym::RotatePointFma, &BuildDescriptor::point_rotations, kNotBuilt, &RotatePointFma);
ORVANE_ROUTINE_VERSIONS(sym::RotatePointFmaB, &BuildDescriptor::point_rotations, kNotBuilt, &RotatePointFmaB);
ORVANE_ROUTINE_VERSIONS(sym::RotatePointFmaC, &BuildDescriptor::point_rotations, kNotBuilt, &RotatePointFmaC);
ORVANE_ROUTINE_VERSIONS(sym::CountDecimalDigits, &BuildDescriptor::decimal_digit_count, kNotBuilt,
                        &CountDecimalDigits);

}  // namespace orvane::module
