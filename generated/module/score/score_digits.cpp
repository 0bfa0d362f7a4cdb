// The eleven-digit score: conversions from and to integers, copy, the
// comparison from the top digit down and the addition with carry. A sum
// past eleven digits drops its top carry; the score award's cap keeps
// scores below that.

#include "generated/module/score/score_digits.h"

#include <algorithm>

#include "generated/module/build/routine_versions.h"

namespace orvane::module {
namespace {
namespace score_digits {

// Handles scores as eleven separate digit bytes in guest memory, lowest digit first, so that no
// routine here needs the whole score in a 32-bit word. Adding points first turns them into digits
// in the shared scratch number, then adds these to the target with carry. The copy routines for a
// player's score and the held score differ only in where they find their addresses.
gp<uint8_t> Digits(uint32_t address) { return gp<uint8_t>(address); }

void ScoreDigitsFromU64(GuestContext& c, uint32_t destination, uint64_t value) {
  (void)c;
  const gp<uint8_t> d = Digits(destination);
  // The value 305 is stored as 5, 0, 3 and then zeros. Digits beyond the eleventh are dropped, so
  // 123,456,789,012 keeps 23,456,789,012.
  for (uint32_t k = 0; k < kScoreDigits; ++k, value /= 10) d[k] = static_cast<uint8_t>(value % 10);
}

// Digit bytes above 9 count by their value, and the sum wraps as 64 bits.
uint64_t ScoreDigitsToU64(GuestContext& c, uint32_t source) {
  (void)c;
  const gp<uint8_t> s = Digits(source);
  uint64_t value = 0;
  // Runs from index 10 down to 0; the test comes before the decrement, so the unsigned index ends
  // the loop correctly.
  for (uint32_t k = kScoreDigits; k-- > 0;) value = value * 10 + s[k];
  return value;
}

void ScoreDigitsFromU32(GuestContext& c, uint32_t destination, uint32_t value) {
  (void)c;
  const gp<uint8_t> d = Digits(destination);
  // A 32-bit value has at most ten digits (4,294,967,295), so the loop below leaves the eleventh
  // byte alone; without this fill it would keep an old digit.
  std::fill_n(d.get(), kScoreDigits, uint8_t{0});
  for (uint32_t k = 0; k < 10; ++k, value /= 10) d[k] = static_cast<uint8_t>(value % 10);
}

void CopyScoreDigits(GuestContext& c, uint32_t destination, uint32_t source) {
  (void)c;
  const gp<uint8_t> d = Digits(destination), s = Digits(source);
  for (uint32_t k = 0; k < kScoreDigits; ++k) d[k] = s[k];
}

// The value's digits in the module's one scratch number, which every call
// overwrites; its address.
uint32_t ScoreToDigits(GuestContext& c, uint32_t value) {
  const uint32_t scratch = c.Address(sym::ScoreAddScratch);
  ScoreDigitsFromU32(c, scratch, value);
  return scratch;
}

// The target must not be the scratch number, because converting the points overwrites it before
// the sum starts. Adding 5 to 97 goes 7 + 5 = 12, store 2; 9 + 0 + 1 = 10, store 0; then 1, giving
// 102.
void AddToScoreDigits(GuestContext& c, uint32_t target, uint32_t points) {
  const gp<uint8_t> t = Digits(target), p = Digits(ScoreToDigits(c, points));
  uint32_t carry = 0;
  for (uint32_t k = 0; k < kScoreDigits; ++k) {
    uint32_t sum = t[k] + p[k] + carry;
    carry = sum < 10 ? 0 : 1;
    // One subtraction is enough while both numbers hold digits 0 to 9, as the sum is then at most
    // 9 + 9 + 1 = 19.
    if (carry != 0) sum -= 10;
    t[k] = static_cast<uint8_t>(sum);
  }
}

void CopyPlayerScoreDigits(GuestContext& c, uint32_t record, uint32_t destination) {
  // The digits' offset within the record depends on the build, so it is read from the build
  // description.
  CopyScoreDigits(c, destination, record + Build().decimal_score.digits);
}

void SetHeldScoreDigits(GuestContext& c, uint32_t source) {
  CopyScoreDigits(c, c.Address(sym::HeldScoreDigits), source);
}

}  // namespace score_digits
}  // namespace

// The highest differing digit decides: 99 against 100 differs first at index 2 and gives -1.
// InsertDecimalHighScore() takes the first place where the result is not negative, so the 0 for
// equal scores is what puts a newcomer above its equal.
int32_t CompareScoreDigits(GuestContext& c, uint32_t a, uint32_t b) {
  (void)c;
  const gp<uint8_t> x(a), y(b);
  for (uint32_t k = kScoreDigits; k-- > 0;) {
    if (x[k] != y[k]) return x[k] > y[k] ? 1 : -1;
  }
  return 0;
}

ORVANE_ROUTINE_VERSIONS(sym::ScoreDigitsFromU64, &BuildDescriptor::score_digits, kNotBuilt,
                        &score_digits::ScoreDigitsFromU64);
ORVANE_ROUTINE_VERSIONS(sym::ScoreDigitsToU64, &BuildDescriptor::score_digits, kNotBuilt,
                        &score_digits::ScoreDigitsToU64);
ORVANE_ROUTINE_VERSIONS(sym::ScoreDigitsFromU32, &BuildDescriptor::score_digits, kNotBuilt,
                        &score_digits::ScoreDigitsFromU32);
ORVANE_ROUTINE_VERSIONS(sym::CopyScoreDigits, &BuildDescriptor::score_digits, kNotBuilt,
                        &score_digits::CopyScoreDigits);
ORVANE_ROUTINE_VERSIONS(sym::CompareScoreDigits, &BuildDescriptor::score_digits, kNotBuilt, &CompareScoreDigits);
ORVANE_ROUTINE_VERSIONS(sym::ScoreToDigits, &BuildDescriptor::score_digits, kNotBuilt,
                        &score_digits::ScoreToDigits);
ORVANE_ROUTINE_VERSIONS(sym::AddToScoreDigits, &BuildDescriptor::score_digits, kNotBuilt,
                        &score_digits::AddToScoreDigits);
ORVANE_ROUTINE_VERSIONS(sym::CopyPlayerScoreDigits, &BuildDescriptor::score_digits, kNotBuilt,
                        &score_digits::CopyPlayerScoreDigits);
ORVANE_ROUTINE_VERSIONS(sym::SetHeldScoreDigits, &BuildDescriptor::score_digits, kNotBuilt,
                        &score_digits::SetHeldScoreDigits);

}  // namespace orvane::module
