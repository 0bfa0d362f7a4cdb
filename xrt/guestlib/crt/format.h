#pragma once
// The formatter behind sprintf, _vsnprintf and printf, with the console C
// runtime's rules.
//
// Conversions: %d %i %u %x %X %o %c %s %S %p %f %e %E %g %G and %%; flags
// - + space # 0; width and precision as digits or *; length modifiers h, l,
// ll and I64 (l is 32 bits; %ls, %lc and %S take wide texts and characters).
// Floating-point output is the console runtime's: the value's first 17
// significant digits rounded half away from zero (zeros after them),
// exponents of at least three digits, and infinities and NaNs as the digits
// 1#INF, 1#QNAN, 1#SNAN and 1#IND (the negative NaN of invalid operations)
// laid out and rounded like any other (1.#INF00 for %f, 1.#INF00e+000 for
// %e, 1.#INF for %g, 1.#J for %.2f). %p is eight upper-case hexadecimal
// digits. A wide character outside the first 256 code points prints as '?'.
//
// A format comes from game data, so it is untrusted: %n writes nothing (its
// argument is skipped), an unknown or unfinished conversion is copied through
// as text, widths and precisions never make the output outgrow its limit,
// and each text argument is read from guest memory with a length bound.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "xrt/guest/ppc_context.h"

namespace xrt::crt {

// Where the variable arguments come from: one 64-bit slot per argument, in
// order (a double travels as its bit pattern).
class ArgumentSource {
 public:
  virtual ~ArgumentSource() = default;
  virtual uint64_t Next() = 0;
};

// The arguments of the running routine from argument position `first` on:
// position n is r3+n, and from position 8 on the doubleword at
// r1 + 0x50 + 8 * (n - 8).
class RegisterArguments final : public ArgumentSource {
 public:
  RegisterArguments(PPCContext& ctx, uint8_t* base, unsigned first)
      : ctx_(ctx), base_(base), position_(first) {}
  uint64_t Next() override;

 private:
  PPCContext& ctx_;
  uint8_t* base_;
  unsigned position_;
};

// A guest va_list: a guest pointer to consecutive 8-byte slots.
class VaListArguments final : public ArgumentSource {
 public:
  VaListArguments(uint8_t* base, uint32_t address) : base_(base), address_(address) {}
  uint64_t Next() override;

 private:
  uint8_t* base_;
  uint32_t address_;
};

// Slots made by host code. Past the last slot, arguments are 0.
class HostArguments final : public ArgumentSource {
 public:
  explicit HostArguments(std::span<const uint64_t> slots) : slots_(slots) {}
  uint64_t Next() override { return next_ < slots_.size() ? slots_[next_++] : 0; }

 private:
  std::span<const uint64_t> slots_;
  size_t next_ = 0;
};

struct FormatResult {
  std::string text;  // the output, at most the limit
  // Length of the whole output when it was measured; otherwise only known to
  // be larger than text.size() when the output was cut.
  uint64_t length = 0;

  bool cut() const { return length > text.size(); }
};

// Formats `format` with `args`, keeping at most `limit` characters. Without
// `measure`, formatting stops as soon as the output passes the limit; with
// it, the whole output is measured (but still only `limit` characters kept).
FormatResult FormatGuestText(uint8_t* base, std::string_view format, ArgumentSource& args,
                             uint64_t limit, bool measure);

// Longest text argument read for one conversion, in characters.
inline constexpr uint64_t kTextArgumentLimit = 0x10000;

}  // namespace xrt::crt
