#pragma once
// How arguments and results travel between guest routines.
//
// Arguments are numbered in order. Argument n (from 0) takes general register
// r3+n; a float or double also takes the next of f1..f13, and still uses up
// its general register position. From position 8 on, arguments lie in the
// caller's parameter area, one doubleword each from r1 + 0x50 (a 32-bit value
// in the low word; a float there is also in its register). A record passed by value (ByValue) fills consecutive
// positions, two 32-bit fields per register with the lower-numbered field in
// the high half. A routine that returns a record takes a hidden destination
// pointer as its first argument (Hidden) and hands it back in r3.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "xrt/guest/memory_access.h"
#include "xrt/guest/ppc_context.h"
#include "xrt/kit/guest_ptr.h"

namespace xrt::kit {

inline constexpr unsigned kRegisterArguments = 8;
inline constexpr unsigned kFloatRegisterArguments = 13;
inline constexpr uint32_t kParameterAreaOffset = 0x50;

// A guest record passed by value. T is a guest structure overlay.
template <typename T>
struct ByValue {
  T value;
};

// The hidden destination of a routine that returns a record.
template <typename T>
struct Hidden {
  gp<T> destination;
};

namespace detail {

template <typename T>
struct IsByValue : std::false_type {};
template <typename T>
struct IsByValue<ByValue<T>> : std::true_type {};
template <typename T>
struct IsGuestPointer : std::false_type {};
template <typename T>
struct IsGuestPointer<gp<T>> : std::true_type {};
template <typename T>
struct IsHidden : std::false_type {};
template <typename T>
struct IsHidden<Hidden<T>> : std::true_type {};

template <typename T>
constexpr unsigned PositionsOf() {
  if constexpr (IsByValue<T>::value) {
    return (sizeof(T) + 7) / 8;
  } else {
    return 1;
  }
}

struct Placement {
  unsigned position;  // general register position
  unsigned fpr;       // floating-point register, 0 when none
};

template <typename... A>
constexpr std::array<Placement, sizeof...(A)> Plan() {
  std::array<Placement, sizeof...(A)> plan{};
  [[maybe_unused]] unsigned position = 0;
  [[maybe_unused]] unsigned fpr = 1;
  [[maybe_unused]] size_t i = 0;
  (
      [&] {
        const bool is_float = std::is_floating_point_v<A>;
        plan[i++] = Placement{position, is_float && fpr <= kFloatRegisterArguments ? fpr : 0};
        if (is_float) ++fpr;
        position += PositionsOf<A>();
      }(),
      ...);
  return plan;
}

inline uint32_t StackSlot(const PPCContext& ctx, unsigned position) {
  return static_cast<uint32_t>(ctx.r1) + kParameterAreaOffset + (position - kRegisterArguments) * 8;
}

[[gnu::always_inline]] inline uint64_t ReadPosition(PPCContext& ctx, uint8_t* base, unsigned position) {
  if (position < kRegisterArguments) return ctx.gpr(3 + position);
  return LoadBE<uint64_t>(base, StackSlot(ctx, position));
}

[[gnu::always_inline]] inline void WritePosition(PPCContext& ctx, uint8_t* base, unsigned position, uint64_t value) {
  if (position < kRegisterArguments) {
    ctx.gpr(3 + position) = value;
  } else {
    StoreBE<uint64_t>(base, StackSlot(ctx, position), value);
  }
}

// A host value as a 64-bit register value: signed values sign-extend.
template <typename T>
uint64_t ToRegister(T value) {
  if constexpr (IsGuestPointer<T>::value) {
    return value.address();
  } else if constexpr (IsHidden<T>::value) {
    return value.destination.address();
  } else if constexpr (std::is_same_v<T, bool>) {
    return value ? 1 : 0;
  } else if constexpr (std::is_enum_v<T>) {
    return ToRegister(static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (std::is_signed_v<T>) {
    return static_cast<uint64_t>(static_cast<int64_t>(value));
  } else {
    static_assert(std::is_unsigned_v<T>, "unsupported guest argument type");
    return static_cast<uint64_t>(value);
  }
}

template <typename T>
T FromRegister(uint64_t value) {
  if constexpr (IsGuestPointer<T>::value) {
    return T(static_cast<uint32_t>(value));
  } else if constexpr (std::is_same_v<T, bool>) {
    return static_cast<uint8_t>(value) != 0;
  } else {
    return static_cast<T>(value);
  }
}

template <typename T>
[[gnu::always_inline]] inline T ReadArgument(PPCContext& ctx, uint8_t* base, Placement at) {
  if constexpr (std::is_floating_point_v<T>) {
    const double value = at.fpr ? ctx.fpr(at.fpr)
                                : std::bit_cast<double>(ReadPosition(ctx, base, at.position));
    return static_cast<T>(value);
  } else if constexpr (IsByValue<T>::value) {
    T record{};
    auto* bytes = reinterpret_cast<uint8_t*>(&record.value);
    for (unsigned i = 0; i < PositionsOf<T>(); ++i) {
      const uint64_t word = ByteSwap(ReadPosition(ctx, base, at.position + i));
      std::memcpy(bytes + i * 8, &word, std::min<size_t>(8, sizeof(record.value) - i * 8));
    }
    return record;
  } else if constexpr (IsHidden<T>::value) {
    return T{decltype(T::destination)(static_cast<uint32_t>(ReadPosition(ctx, base, at.position)))};
  } else {
    return FromRegister<T>(ReadPosition(ctx, base, at.position));
  }
}

template <typename T>
[[gnu::always_inline]] inline void WriteArgument(PPCContext& ctx, uint8_t* base, Placement at, const T& value) {
  if constexpr (std::is_floating_point_v<T>) {
    // A float in a register whose position lies in the parameter area is
    // stored there as well.
    const double wide = static_cast<double>(value);
    if (at.fpr) ctx.fpr(at.fpr) = wide;
    if (!at.fpr || at.position >= kRegisterArguments) {
      WritePosition(ctx, base, at.position, std::bit_cast<uint64_t>(wide));
    }
  } else if constexpr (IsByValue<T>::value) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value.value);
    for (unsigned i = 0; i < PositionsOf<T>(); ++i) {
      uint64_t word = 0;
      std::memcpy(&word, bytes + i * 8, std::min<size_t>(8, sizeof(value.value) - i * 8));
      WritePosition(ctx, base, at.position + i, ByteSwap(word));
    }
  } else {
    WritePosition(ctx, base, at.position, ToRegister(value));
  }
}

// Number of parameter-area doublewords a call with these arguments fills.
template <typename... A>
constexpr unsigned StackPositions() {
  unsigned total = (PositionsOf<A>() + ... + 0);
  return total > kRegisterArguments ? total - kRegisterArguments : 0;
}

template <typename R>
R ReadResult(PPCContext& ctx) {
  if constexpr (std::is_void_v<R>) {
    return;
  } else if constexpr (std::is_floating_point_v<R>) {
    return static_cast<R>(ctx.f1);
  } else {
    return FromRegister<R>(ctx.r3);
  }
}

template <typename R>
void WriteResult(PPCContext& ctx, const R& value) {
  if constexpr (std::is_floating_point_v<R>) {
    ctx.f1 = static_cast<double>(value);
  } else {
    ctx.r3 = ToRegister(value);
  }
}

}  // namespace detail
}  // namespace xrt::kit
