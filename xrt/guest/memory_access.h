/*
 * Moves typed values between host variables and guest memory: ByteSwap() reverses the bytes, and
 * LoadBE() and StoreBE() pair it with address translation and a copy.
 */
#pragma once
// Big-endian loads and stores of guest memory. Stores into the GPU register
// window go to the memory-mapped I/O handler instead of memory.

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "xrt/guest/memory.h"

namespace xrt {

template <typename T>
constexpr T ByteSwap(T value) {
  static_assert(std::is_integral_v<T> || std::is_floating_point_v<T> || std::is_enum_v<T>);
  if constexpr (sizeof(T) == 1) {
    return value;
  } else {
    using U = std::conditional_t<sizeof(T) == 2, uint16_t,
                                 std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>;
    // Floats and enums swap as raw bits of the same width, with no numeric conversion.
    U bits = std::bit_cast<U>(value);
    if constexpr (sizeof(T) == 2) {
      bits = __builtin_bswap16(bits);
    } else if constexpr (sizeof(T) == 4) {
      bits = __builtin_bswap32(bits);
    } else {
      bits = __builtin_bswap64(bits);
    }
    return std::bit_cast<T>(bits);
  }
}

template <typename T>
inline T LoadBE(const uint8_t* base, uint32_t address) {
  T value;
  // Copying bytes puts no alignment demand on the guest address.
  std::memcpy(&value, memory::TranslateVirtual(const_cast<uint8_t*>(base), address), sizeof(T));
  return ByteSwap(value);
}

template <typename T>
inline void StoreBE(uint8_t* base, uint32_t address, T value) {
  if (memory::IsMmioAddress(address)) [[unlikely]] {
    if (memory::Memory* memory = memory::ActiveMemory()) {
      // The handler gets the value unswapped and zero-extended: on a little-endian host a 16-bit
      // 0x1234 arrives as 0x1234 with width 2. With no active memory the store is dropped.
      uint64_t raw = 0;
      std::memcpy(&raw, &value, sizeof(T));
      memory->StoreMmio(address, raw, sizeof(T));
    }
    return;
  }
  value = ByteSwap(value);
  std::memcpy(memory::TranslateVirtual(base, address), &value, sizeof(T));
}

}  // namespace xrt
