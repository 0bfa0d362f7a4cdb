#pragma once
// Guest pointers: a 32-bit guest address with typed access to what it points
// at, and its stored (big-endian) form for use inside guest structures.

#include <cstdint>
#include <type_traits>

#include "xrt/guest/memory.h"
#include "xrt/kit/be.h"

namespace xrt::kit {

template <typename T>
class gp {
 public:
  using element_type = T;

  constexpr gp() = default;
  constexpr explicit gp(uint32_t address) : address_(address) {}

  constexpr uint32_t address() const { return address_; }
  constexpr explicit operator bool() const { return address_ != 0; }
  constexpr bool operator==(const gp&) const = default;

  // Host view of the pointee. A null guest pointer gives a null host pointer.
  T* get() const { return address_ ? host() : nullptr; }
  // Access through the pointer translates it without the null test: a null
  // guest pointer lands in the inaccessible first 64 KB of the guest space
  // and faults there, as it does on the console.
  template <typename U = T>
    requires(!std::is_void_v<U>)
  U* operator->() const {
    return host();
  }
  template <typename U = T>
    requires(!std::is_void_v<U>)
  U& operator*() const {
    return *host();
  }
  template <typename U = T>
    requires(!std::is_void_v<U>)
  U& operator[](uint32_t index) const {
    return gp(address_ + index * sizeof(U)).operator*();
  }

  // Guest pointer to the element `count` elements on.
  template <typename U = T>
    requires(!std::is_void_v<U>)
  constexpr gp operator+(int32_t count) const {
    return gp(address_ + static_cast<uint32_t>(count) * sizeof(U));
  }
  // Guest pointer of another type, `byte_offset` bytes on.
  template <typename U>
  constexpr gp<U> at(int32_t byte_offset = 0) const {
    return gp<U>(address_ + static_cast<uint32_t>(byte_offset));
  }

 private:
  T* host() const {
    return reinterpret_cast<T*>(memory::TranslateVirtual(memory::ActiveMembase(), address_));
  }

  uint32_t address_ = 0;
};

// A guest pointer as stored in guest memory.
template <typename T>
struct be_gp {
  be<uint32_t> raw;

  gp<T> get() const { return gp<T>(raw.get()); }
  operator gp<T>() const { return get(); }
  be_gp& operator=(gp<T> value) {
    raw = value.address();
    return *this;
  }
  uint32_t address() const { return raw.get(); }
  template <typename U = T>
    requires(!std::is_void_v<U>)
  U* operator->() const {
    return get().operator->();
  }
};

static_assert(sizeof(be_gp<int>) == 4 && alignof(be_gp<int>) == 1);

// Host pointer of a guest address, for byte-level work.
inline uint8_t* HostOf(uint32_t address) {
  return memory::TranslateVirtual(memory::ActiveMembase(), address);
}

}  // namespace xrt::kit
