/*
 * Wraps a trivially copyable value as swapped raw bytes, so overlay fields read and assign like
 * plain host values. Conversions go through get and set; the compound operators are a separate
 * read and store, not one atomic step.
 */
#pragma once
// Values as the guest stores them: big-endian, byte-aligned. Guest structure
// overlays are built from these.

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "xrt/guest/memory_access.h"

namespace xrt::kit {

template <typename T>
struct be {
  static_assert(std::is_trivially_copyable_v<T>);
  uint8_t bytes[sizeof(T)];

  T get() const {
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return ByteSwap(value);
  }
  void set(T value) {
    value = ByteSwap(value);
    std::memcpy(bytes, &value, sizeof(T));
  }
  operator T() const { return get(); }
  be& operator=(T value) {
    set(value);
    return *this;
  }
  be& operator+=(T value) { return *this = static_cast<T>(get() + value); }
  be& operator-=(T value) { return *this = static_cast<T>(get() - value); }
  be& operator|=(T value) { return *this = static_cast<T>(get() | value); }
  be& operator&=(T value) { return *this = static_cast<T>(get() & value); }
};

// Alignment 1 lets an overlay put a field at any offset without padding from the compiler.
static_assert(sizeof(be<uint32_t>) == 4 && alignof(be<uint32_t>) == 1);

}  // namespace xrt::kit
