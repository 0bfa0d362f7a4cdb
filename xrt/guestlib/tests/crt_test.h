#pragma once
// Fixture of the C runtime's tests: a fresh guest space with an active guest
// heap, and every routine registered in an image whose map names them all.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "xrt/guest/image.h"
#include "xrt/guestlib/crt/allocator.h"
#include "xrt/kit/routine.h"
#include "xrt/testkit/guest_fixture.h"

namespace xrt::crt {

class CrtTest : public testkit::GuestTest {
 protected:
  static constexpr uint32_t kHeapSize = 0x100000;

  CrtTest();

  HeapAllocator& heap() { return *heap_; }
  // A context for calling the typed host API.
  kit::GuestContext Guest() { return kit::GuestContext{ctx(), base(), RoutineImage()}; }

  // Calls the routine registered under a map name with the registers as
  // they are set.
  void Call(std::string_view name);

  // A zero-terminated text of big-endian 16-bit units in scratch memory.
  uint32_t WideString(const std::u16string& text);
  // `size` bytes of guest memory as a host string.
  std::string Bytes(uint32_t address, uint32_t size);
  void Fill(uint32_t address, uint8_t value, uint32_t size);

  // The image with every routine of the C runtime, unplaced.
  static kit::GuestImage& RoutineImage();

 private:
  std::unique_ptr<HeapAllocator> heap_;
  std::optional<ScopedActiveAllocator> active_;
};

// A title image of a test's own: 64 KiB at the usual base, its first
// `code_size` bytes code.
inline constexpr uint32_t kTitleImageBase = 0x82000000;
inline PPCImageInfo TitleImageInfo(uint32_t code_size) {
  PPCImageInfo info{};
  info.code_base = kTitleImageBase;
  info.code_size = code_size;
  info.image_base = kTitleImageBase;
  info.image_size = 0x10000;
  return info;
}

}  // namespace xrt::crt
