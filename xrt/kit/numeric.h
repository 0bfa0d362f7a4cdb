#pragma once
// The game image's arithmetic: single-precision floats rounded after every
// operation, a fused multiply-add only where the code has one, wrapping
// integer products and the console's division results.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace xrt::kit {

// Rounds a double-precision intermediate to single precision.
inline float Single(double value) { return static_cast<float>(value); }

// a * b + c rounded once, as the guest's fused multiply-add does. The
// product of two floats is exact in double precision; the sum is rounded to
// odd (its rounding error decides the last bit), which makes the one
// rounding to single precision correct. A C library's fmaf may round twice
// instead (through double or extended precision), so it is not used.
inline float FusedMulAdd(float a, float b, float c) {
  const double product = static_cast<double>(a) * static_cast<double>(b);
  const double addend = static_cast<double>(c);
  const double sum = product + addend;
  if (!std::isfinite(sum)) return static_cast<float>(sum);
  const double addend_part = sum - product;
  const double error = (product - (sum - addend_part)) + (addend - addend_part);
  // An inexact sum with an even last bit steps to its neighbour on the
  // exact value's side: up in magnitude when the error has the sum's sign,
  // else down. Worked out without a branch, which this would mispredict
  // about half the time.
  uint64_t bits = std::bit_cast<uint64_t>(sum);
  const uint64_t step = static_cast<uint64_t>(error != 0) & ~bits & 1;
  bits += (error > 0) == (sum > 0) ? step : 0 - step;
  return static_cast<float>(std::bit_cast<double>(bits));
}
inline double FusedMulAdd(double a, double b, double c) { return std::fma(a, b, c); }

// Truncation toward zero that saturates out-of-range values; NaN gives the
// most negative value, as the guest's conversion does.
inline int32_t TruncateSaturate(double value) {
  if (std::isnan(value)) return std::numeric_limits<int32_t>::min();
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

inline int64_t TruncateSaturate64(double value) {
  if (std::isnan(value)) return std::numeric_limits<int64_t>::min();
  if (value >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

// 32-bit sums, differences and products wrap, as the guest's do.
inline int32_t AddWrap(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t SubWrap(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t MulWrap(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
inline uint32_t MulWrap(uint32_t a, uint32_t b) { return a * b; }

// Signed division truncates toward zero; a division by zero and the most
// negative value divided by -1 give 0.
inline int32_t Divide(int32_t a, int32_t b) {
  if (b == 0 || (a == std::numeric_limits<int32_t>::min() && b == -1)) return 0;
  return a / b;
}
inline uint32_t Divide(uint32_t a, uint32_t b) { return b == 0 ? 0 : a / b; }

}  // namespace xrt::kit
