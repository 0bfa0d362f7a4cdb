/*
 * Draws pseudo-random numbers from the module's seed word and converts between angles, vectors and
 * distances for guest code. Vectors come from two reads of the sine table, the second a quarter
 * turn (128 units) ahead for the y component. The opposite conversion, AngleStep, cuts the
 * differences down to whole-unit magnitudes, has QuarterAngle solve the first quarter turn and
 * mirrors the result by the signs. Several of the registered routines are thin wrappers round the
 * header's inline helpers, so a change there reaches them too.
 */
#include "generated/module/math/random_angles.h"

#include "generated/module/input/pad_state.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr uint32_t kWholeUnit = 0x10000;
constexpr uint32_t kTableReach = 32 * kWholeUnit;  // the arc-tangent table's last column
constexpr uint32_t kTableColumns = 33;

// The whole units of a difference, as a magnitude.
int32_t WholeUnits(int32_t d) {
  // The fraction is dropped before the sign, so negative differences round away from zero: 0x8000
  // gives 0, but -0x8000 gives 0x10000, one whole unit.
  const int32_t whole = static_cast<int32_t>(static_cast<uint32_t>(d) & 0xFFFF0000u);
  return d < 0 ? SubWrap(0, whole) : whole;
}

uint32_t GetRandomSeed(GuestContext& c) { return Word(c, sym::RandomSeed); }
void SetRandomSeed(GuestContext& c, uint32_t seed) { Word(c, sym::RandomSeed) = seed; }

void VectorFromAngle(GuestContext& c, int32_t speed, uint32_t angle, uint32_t px, uint32_t py) {
  const uint32_t a = angle & kAngleMask;
  // An address of 0 skips that component, so a caller can ask for just one of them.
  if (px) *gp<be<int32_t>>(px) = MulWrap(Sine(c, a), speed);
  if (py) *gp<be<int32_t>>(py) = MulWrap(Sine(c, a + 128), speed);
}

// The same products, the y word stored first.
void VectorFromAngleB(GuestContext& c, int32_t speed, uint32_t angle, uint32_t px, uint32_t py) {
  const uint32_t a = angle & kAngleMask;
  const int32_t x = MulWrap(Sine(c, a), speed);
  const int32_t y = MulWrap(Sine(c, a + 128), speed);
  // The order shows only if both addresses overlap: here x is stored last and remains, while in
  // VectorFromAngle it is y.
  if (py) *gp<be<int32_t>>(py) = y;
  if (px) *gp<be<int32_t>>(px) = x;
}

// A remainder by 0 leaves the value as it is.
uint32_t Modulo(uint32_t value, uint32_t m) { return m ? value % m : value; }

uint32_t StepTowardModulo(GuestContext&, uint32_t target, uint32_t current, uint32_t m) {
  constexpr uint32_t kStep = 2;
  const uint32_t t = Modulo(target, m);
  const uint32_t now = Modulo(current, m);
  // The wrapped difference is the way upward. With m 512, target 3 and current 511 it is 4, so the
  // value steps up through the wrap to 1.
  const uint32_t d = Modulo(t - now, m);
  if (d == 0) return now;
  // A distance of exactly half of `m` fails this test and steps downward. Within two units the
  // target itself is returned, so the step can't overshoot.
  if (d < (m >> 1)) return d <= kStep ? t : Modulo(now + kStep, m);
  return m - d <= kStep ? t : Modulo(now - kStep, m);
}

uint32_t PadDirectionVector(GuestContext& c, uint32_t px, uint32_t py) {
  *gp<be<int32_t>>(px) = 0;
  *gp<be<int32_t>>(py) = 0;
  // Player 1's buttons held now.
  const uint32_t held = Pad(c, 1).held;
  const uint32_t k = held & 0xF;
  // Both words are already zeroed here, so no direction held means a zero vector.
  if (k == 0) return 0;
  const uint32_t e = Word(c, sym::PadDirectionAngles, k);
  const uint32_t a = e & kAngleMask;
  *gp<be<uint32_t>>(px) = static_cast<uint32_t>(Sine(c, a)) << 4;
  *gp<be<uint32_t>>(py) = static_cast<uint32_t>(Sine(c, a + 128)) << 4;
  // The table entry is returned unmasked. An entry of 0 returns the same value as no direction
  // held, so the return value alone can't tell the two apart.
  return e;
}

// The most negative value has no positive counterpart and comes back unchanged.
int32_t AbsInt(GuestContext&, int32_t x) { return x < 0 ? SubWrap(0, x) : x; }

// The angle of (X, Y) within the first quarter turn, both non-zero magnitudes.
uint32_t QuarterAngle(const GuestContext& c, int32_t x, int32_t y) {
  // The unsigned comparison also keeps a magnitude that wrapped to 0x80000000 out of the table.
  if (static_cast<uint32_t>(x) <= kTableReach && static_cast<uint32_t>(y) <= kTableReach) {
    // `y` is at least one unit here, so the rows start at 1: x of 3 units and y of 2 read row 1,
    // column 3, which is offset 36.
    const uint32_t row = static_cast<uint32_t>(y) / kWholeUnit - 1;
    const uint32_t column = static_cast<uint32_t>(x) / kWholeUnit;
    return *HostOf(c.Address(sym::ArcTangentTable) + kTableColumns * row + column);
  }
  if (x < y) {
    // Entry j + 384 is the negated cosine of j, so this finds the first angle whose tangent
    // reaches x / y, and otherwise settles on the diagonal, 64.
    for (uint32_t j = 0; j < 64; ++j) {
      if (MulWrap(Sine(c, j + 384) >> 5, x) >= SubWrap(0, MulWrap(Sine(c, j) >> 5, y))) return j;
    }
    return 64;
  }
  // The steeper half of the same search, walked down from 128 to the first angle whose tangent is
  // no more than x / y.
  for (uint32_t j = 128; j >= 64; --j) {
    if (SubWrap(0, MulWrap(Sine(c, j + 384) >> 5, x)) >= MulWrap(Sine(c, j) >> 5, y)) return j;
  }
  return 63;
}

}  // namespace

int32_t ApproxDistance(GuestContext&, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return EstimatedDistance(x1, y1, x2, y2);
}

uint32_t RandomInt(GuestContext& c, uint32_t argument) {
  const int32_t n = static_cast<int16_t>(argument);
  // A limit of 0 returns without advancing the seed, so it leaves the sequence of later draws as
  // it was.
  if (n == 0) return 0;
  const uint32_t r = AdvanceRandomSeed(c) >> 16;
  // The limit is inclusive: 5 gives 0 to 5. For -1 the divisor is 0, and for lower limits it
  // exceeds any draw, so negative limits return the whole 16-bit draw.
  const uint32_t divisor = static_cast<uint32_t>(n) + 1;
  return static_cast<uint16_t>(divisor ? r % divisor : r);
}

uint32_t TurnAngleToward(GuestContext&, uint32_t target, uint32_t current, uint32_t step) {
  return TurnAngle(target, current, step);
}

uint32_t AngleStep(GuestContext& c, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int32_t dx = static_cast<int32_t>(static_cast<uint32_t>(x1) - static_cast<uint32_t>(x2));
  const int32_t dy = static_cast<int32_t>(static_cast<uint32_t>(y1) - static_cast<uint32_t>(y2));
  const int32_t x = WholeUnits(dx);
  const int32_t y = WholeUnits(dy);
  const bool right = dx >= 0;
  const bool up = dy >= 0;
  // Also catches both magnitudes being 0, which gives 64, and so must come before the two axis
  // tests.
  if (x == y) return right ? (up ? 64 : 192) : (up ? 448 : 320);
  if (x == 0) return up ? 0 : 256;
  if (y == 0) return right ? 128 : 384;
  const uint32_t t = QuarterAngle(c, x, y);
  // Mirrors the quarter angle by the signs: a `t` of 30 becomes 30 right and up, 226 right and
  // down, 482 left and up, 286 left and down.
  if (right) return up ? t : (256 - t) & kAngleMask;
  return up ? (512 - t) & kAngleMask : (t + 256) & kAngleMask;
}

XRT_GUEST_ROUTINE(sym::RandomInt, RandomInt);
XRT_GUEST_ROUTINE(sym::GetRandomSeed, GetRandomSeed);
XRT_GUEST_ROUTINE(sym::SetRandomSeed, SetRandomSeed);
XRT_GUEST_ROUTINE(sym::TurnAngleToward, TurnAngleToward);
XRT_GUEST_ROUTINE(sym::AngleStep, AngleStep);
XRT_GUEST_ROUTINE(sym::VectorFromAngle, VectorFromAngle);
XRT_GUEST_ROUTINE(sym::VectorFromAngleB, VectorFromAngleB);
XRT_GUEST_ROUTINE(sym::StepTowardModulo, StepTowardModulo);
XRT_GUEST_ROUTINE(sym::PadDirectionVector, PadDirectionVector);
// A second entry of the image that runs on into the same routine.
XRT_GUEST_ROUTINE(sym::PadDirectionVectorEntry, PadDirectionVector);
XRT_GUEST_ROUTINE(sym::AbsInt, AbsInt);
XRT_GUEST_ROUTINE(sym::ApproxDistance, ApproxDistance);

}  // namespace orvane::module
