#pragma once
// Guards around a fuzz input in memory: the bytes before and after it that a
// reader must not touch.

#include <cstddef>
#include <cstdint>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_FUZZ_GUARDS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORVANE_FUZZ_GUARDS 1
#endif
#if defined(ORVANE_FUZZ_GUARDS)
#include <sanitizer/asan_interface.h>
#endif

namespace orvane::fuzz {

// Host bytes that no reader may touch while the guard stands: under
// AddressSanitizer every read or write of them is reported.
class GuardRegion {
 public:
  GuardRegion(uint8_t* at, size_t size) : at_(at), size_(size) {
#if defined(ORVANE_FUZZ_GUARDS)
    ASAN_POISON_MEMORY_REGION(at_, size_);
#endif
  }
  ~GuardRegion() {
#if defined(ORVANE_FUZZ_GUARDS)
    ASAN_UNPOISON_MEMORY_REGION(at_, size_);
#endif
  }
  GuardRegion(const GuardRegion&) = delete;
  GuardRegion& operator=(const GuardRegion&) = delete;

 private:
  uint8_t* at_;
  size_t size_;
};

}  // namespace orvane::fuzz
