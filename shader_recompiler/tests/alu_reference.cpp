/*
 * Computes on the CPU what an ALU operation yields for given operands, with one switch over the
 * opcode number for vector operations and one for scalar operations. Both start from an effect
 * that hands the incoming predicate on, has no value and kills nothing; a case then changes only
 * what its operation affects. An opcode without a case therefore returns an empty value and the
 * predicate as it came. Nothing is kept between calls, so the caller passes in the predicate and
 * the previous scalar result.
 */
#include "alu_reference.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane::shader_recompiler::testing {
namespace {

constexpr float kMax = std::numeric_limits<float>::max();

template <typename F>
Float4 Each(F f) {
  return {f(0), f(1), f(2), f(3)};
}
Float4 Splat(float v) { return {v, v, v, v}; }
float Truth(bool v) { return v ? 1.0f : 0.0f; }
float Dot(const Float4& a, const Float4& b, int n) {
  float sum = 0;
  for (int i = 0; i < n; ++i) sum += a[i] * b[i];
  return sum;
}

// Infinities become the largest finite values of their sign.
float ClampInfinity(float v) { return std::isinf(v) ? std::copysign(kMax, v) : v; }
// Infinities become zero of their sign.
float ZeroInfinity(float v) { return std::isinf(v) ? std::copysign(0.0f, v) : v; }

// (t, s, 2 x major axis, face): the face of the major axis, 0 +X, 1 -X, 2 +Y,
// 3 -Y, 4 +Z, 5 -Z, with z winning ties over y and y over x.
Float4 CubeCoordinates(float x, float y, float z) {
  // The third component keeps the sign of the major axis: (0, -3, 2) has y as its longest axis and
  // gives (-2, 0, -6, 3). In a three-way tie such as (1, -1, 1) z wins and the result is (1, 1, 2,
  // 4). A zero direction ends on face 4, because a zero of either sign passes z >= 0.
  const float ax = std::abs(x), ay = std::abs(y), az = std::abs(z);
  if (az >= ax && az >= ay) return {-y, z >= 0 ? x : -x, 2 * z, z >= 0 ? 4.0f : 5.0f};
  if (ay >= ax) return {y >= 0 ? z : -z, x, 2 * y, y >= 0 ? 2.0f : 3.0f};
  return {-y, x >= 0 ? -z : z, 2 * x, x >= 0 ? 0.0f : 1.0f};
}

// A NaN becomes an empty value. log2(-1) is NaN and so has no value, while log2(0) is minus
// infinity, which ClampInfinity has already turned into -kMax and which stays defined.
std::optional<float> Defined(float v) {
  if (std::isnan(v)) return std::nullopt;
  return v;
}

}  // namespace

AluEffect VectorReference(uint32_t op, const Float4& a, const Float4& b, const Float4& c, bool predicate) {
  AluEffect effect;
  effect.predicate = predicate;
  auto compare = [&](auto test) { return Each([&](int i) { return Truth(test(a[i], b[i])); }); };
  auto select = [&](auto test) { return Each([&](int i) { return test(a[i]) ? b[i] : c[i]; }); };
  // One passing component is enough to kill the pixel, and the same truth value goes to all four
  // components: with opcode 25, a = (0, 2, 0, 0) and b = (1, 1, 1, 1) pass in y alone, which kills
  // and yields 1 everywhere.
  auto anyOf = [&](auto test) {
    bool any = false;
    for (int i = 0; i < 4; ++i) any = any || test(a[i], b[i]);
    effect.killed = any;
    return Splat(Truth(any));
  };
  // Only the x components decide the predicate, but a failed test adds one to all four components
  // of a. With a.x = 2 the result's x is 3 whatever b holds; a.x = 0 with b.x = 5 under opcode 20
  // gives a false predicate and 1.
  auto pushPredicate = [&](auto test) {
    effect.predicate = a[0] == 0.0f && test(b[0]);
    return effect.predicate ? Splat(0.0f) : Each([&](int i) { return a[i] + 1.0f; });
  };
  switch (op) {
    case 0: effect.value = Each([&](int i) { return a[i] + b[i]; }); break;
    case 1: effect.value = Each([&](int i) { return a[i] * b[i]; }); break;
    // std::max returns its first argument when the comparison fails, so a NaN in b yields a, while
    // a NaN in a is passed on. Swapping the arguments would change that.
    case 2: case 29: effect.value = Each([&](int i) { return std::max(a[i], b[i]); }); break;
    case 3: effect.value = Each([&](int i) { return std::min(a[i], b[i]); }); break;
    case 4: effect.value = compare([](float x, float y) { return x == y; }); break;
    case 5: effect.value = compare([](float x, float y) { return x > y; }); break;
    case 6: effect.value = compare([](float x, float y) { return x >= y; }); break;
    case 7: effect.value = compare([](float x, float y) { return x != y; }); break;
    case 8: effect.value = Each([&](int i) { return a[i] - std::floor(a[i]); }); break;
    case 9: effect.value = Each([&](int i) { return std::trunc(a[i]); }); break;
    case 10: effect.value = Each([&](int i) { return std::floor(a[i]); }); break;
    case 11: effect.value = Each([&](int i) { return a[i] * b[i] + c[i]; }); break;
    // Negative zero equals zero and so selects b here; a NaN fails this test and the two below and
    // selects c.
    case 12: effect.value = select([](float x) { return x == 0.0f; }); break;
    case 13: effect.value = select([](float x) { return x >= 0.0f; }); break;
    case 14: effect.value = select([](float x) { return x > 0.0f; }); break;
    case 15: effect.value = Splat(Dot(a, b, 4)); break;
    case 16: effect.value = Splat(Dot(a, b, 3)); break;
    case 17: effect.value = Splat(Dot(a, b, 2) + c[0]); break;
    case 18: effect.value = CubeCoordinates(a[0], a[1], a[2]); break;
    case 19: effect.value = Splat(std::max(std::max(a[0], a[1]), std::max(a[2], a[3]))); break;
    case 20: effect.value = pushPredicate([](float y) { return y == 0.0f; }); break;
    case 21: effect.value = pushPredicate([](float y) { return y != 0.0f; }); break;
    case 22: effect.value = pushPredicate([](float y) { return y > 0.0f; }); break;
    case 23: effect.value = pushPredicate([](float y) { return y >= 0.0f; }); break;
    case 24: effect.value = anyOf([](float x, float y) { return x == y; }); break;
    case 25: effect.value = anyOf([](float x, float y) { return x > y; }); break;
    case 26: effect.value = anyOf([](float x, float y) { return x >= y; }); break;
    case 27: effect.value = anyOf([](float x, float y) { return x != y; }); break;
    case 28: effect.value = Float4{1.0f, a[1] * b[1], a[2], b[3]}; break;
    default: break;
  }
  return effect;
}

AluEffect ScalarReference(uint32_t op, float a, float b, float previous, bool predicate) {
  AluEffect effect;
  effect.predicate = predicate;
  std::optional<float> result;
  // Returns its argument so that a case can record the predicate and pick the result in one
  // expression.
  auto setPredicate = [&](bool p) {
    effect.predicate = p;
    return p;
  };
  switch (op) {
    case 0: result = a + b; break;
    case 1: result = a + previous; break;
    case 2: result = a * b; break;
    case 3: case 4: result = a * previous; break;
    case 5: case 23: case 24: result = std::max(a, b); break;
    case 6: result = std::min(a, b); break;
    case 7: result = Truth(a == 0.0f); break;
    case 8: result = Truth(a > 0.0f); break;
    case 9: result = Truth(a >= 0.0f); break;
    case 10: result = Truth(a != 0.0f); break;
    case 11: result = a - std::floor(a); break;
    case 12: result = std::trunc(a); break;
    case 13: result = std::floor(a); break;
    case 14: result = std::exp2(a); break;
    case 15: case 16: result = Defined(ClampInfinity(std::log2(a))); break;
    // A zero operand gives an infinity with the zero's sign: these two opcodes turn it into kMax
    // or -kMax, opcode 18 into a zero of that sign. A NaN operand stays a NaN value, since Defined
    // is not applied.
    case 17: case 19: result = ClampInfinity(1.0f / a); break;
    case 18: result = ZeroInfinity(1.0f / a); break;
    case 20: case 22: result = Defined(ClampInfinity(1.0f / std::sqrt(a))); break;
    case 21: result = Defined(ZeroInfinity(1.0f / std::sqrt(a))); break;
    case 25: result = a - b; break;
    case 26: result = a - previous; break;
    case 27: result = setPredicate(a == 0.0f) ? 0.0f : 1.0f; break;
    case 28: result = setPredicate(a != 0.0f) ? 0.0f : 1.0f; break;
    case 29: result = setPredicate(a > 0.0f) ? 0.0f : 1.0f; break;
    case 30: result = setPredicate(a >= 0.0f) ? 0.0f : 1.0f; break;
    case 31: setPredicate(a == 1.0f); result = a == 1.0f ? 0.0f : a == 0.0f ? 1.0f : a; break;
    // Counts down by one and stops at zero: 3 gives 2 with the predicate false, 1 gives 0 with it
    // true, and 0.5 also gives 0 rather than -0.5.
    case 32: result = setPredicate(a - 1.0f <= 0.0f) ? 0.0f : a - 1.0f; break;
    case 33: setPredicate(false); result = kMax; break;
    case 34: result = setPredicate(a == 0.0f) ? 0.0f : a; break;
    case 35: result = Truth(a == 0.0f); break;
    case 36: result = Truth(a > 0.0f); break;
    case 37: result = Truth(a >= 0.0f); break;
    case 38: result = Truth(a != 0.0f); break;
    case 39: result = Truth(a == 1.0f); break;
    case 40: result = Defined(std::sqrt(a)); break;
    case 42: case 43: result = a * b; break;
    case 44: case 45: result = a + b; break;
    case 46: case 47: result = a - b; break;
    case 48: result = std::sin(a); break;
    case 49: result = std::cos(a); break;
    case 50: result = previous; break;
    default: break;
  }
  // Opcodes 35 to 39 have each set a result of 0 or 1 above, so the dereference is valid. A kill
  // opcode added outside this range would leave `killed` false.
  if (op >= 35 && op <= 39) effect.killed = *result != 0.0f;
  if (result) effect.value = Splat(*result);
  return effect;
}

}  // namespace orvane::shader_recompiler::testing
