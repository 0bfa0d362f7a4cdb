#pragma once
// sprintf, _vsnprintf and printf. The format rules are in format.h.

#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>

#include "xrt/guest/ppc_context.h"
#include "xrt/guestlib/crt/format.h"
#include "xrt/kit/args.h"
#include "xrt/kit/guest_ptr.h"
#include "xrt/kit/routine.h"

namespace xrt::crt {

using kit::gp;
using kit::GuestContext;

// Longest output of sprintf into memory whose extent is unknown, and of one
// printf.
inline constexpr uint32_t kOutputLimit = 0x10000;

// sprintf. The guest gives no buffer size, so the output is bounded by what
// the buffer lies in: its guest heap block, the calling thread's guest stack,
// or else kOutputLimit bytes of its heap; never past the guest space. Output
// that doesn't fit is cut and terminated at the bound (and logged). Returns
// the characters written without the terminator; -1, writing nothing, for a
// buffer outside guest memory or a null format.
int32_t SprintfWith(GuestContext& c, gp<char> buffer, gp<char> format, ArgumentSource& args);

// _vsnprintf: at most `count` characters. Shorter output is terminated and
// its length returned; output of exactly `count` characters is written
// without a terminator and `count` returned; longer output is cut to `count`
// characters, not terminated, and -1 returned. A null buffer with a count of
// 0 only measures the output.
int32_t VsnprintfWith(GuestContext& c, gp<char> buffer, uint32_t count, gp<char> format,
                      ArgumentSource& args);
// The same with a guest va_list.
int32_t Vsnprintf(GuestContext& c, gp<char> buffer, uint32_t count, gp<char> format,
                  uint32_t va_list);

// printf: the text goes to the log (category "guest") as one line, without
// its final line break. Returns the characters printed; -1 for a null format.
int32_t PrintfWith(GuestContext& c, gp<char> format, ArgumentSource& args);

// The recompiled-function forms of the variadic routines: arguments after
// the format are read from the registers and the parameter area.
void SprintfEntry(PPCContext& ctx, uint8_t* base);
void PrintfEntry(PPCContext& ctx, uint8_t* base);

// Host values as the slots the guest would pass: doubles (and floats, which
// are promoted) as their bit pattern, integers sign- or zero-extended, guest
// pointers as their address.
template <typename T>
uint64_t ToSlot(const T& value) {
  if constexpr (std::is_floating_point_v<T>) {
    return std::bit_cast<uint64_t>(static_cast<double>(value));
  } else {
    return kit::detail::ToRegister(value);
  }
}

// For hand-written guest code: sprintf and printf with host arguments.
template <typename... A>
int32_t Sprintf(GuestContext& c, gp<char> buffer, gp<char> format, const A&... args) {
  const std::array<uint64_t, sizeof...(A)> slots{ToSlot(args)...};
  HostArguments source(slots);
  return SprintfWith(c, buffer, format, source);
}

template <typename... A>
int32_t Printf(GuestContext& c, gp<char> format, const A&... args) {
  const std::array<uint64_t, sizeof...(A)> slots{ToSlot(args)...};
  HostArguments source(slots);
  return PrintfWith(c, format, source);
}

}  // namespace xrt::crt
