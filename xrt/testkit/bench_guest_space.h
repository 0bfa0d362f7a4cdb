#pragma once
// A guest space for the benchmarks of an image's routines: guest memory and
// a code space, both made active, the image's range committed and zeroed,
// the image bound, and a register file with a guest stack of its own.

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "xrt/guest/code_space.h"
#include "xrt/guest/memory.h"
#include "xrt/kit/guest_image.h"
#include "xrt/kit/routine.h"

namespace xrt::testkit {

class BenchGuestSpace {
 public:
  static constexpr uint32_t kStackSize = 0x10000;
  // Guest memory is taken from the heap in runs of this size.
  static constexpr uint32_t kRunSize = 0x100000;
  static constexpr uint32_t kGuestSpaceLimit = 0x40000000;

  BenchGuestSpace(kit::GuestImage& image, const PPCImageInfo& info) : image_(image) {
    if (!memory_.Initialize()) throw std::runtime_error("guest space unavailable");
    memory::SetActiveMemory(&memory_);
    code_ = std::make_unique<runtime::CodeSpace>(memory_);
    runtime::SetActiveCodeSpace(code_.get());
    memory::BaseHeap* image_heap = memory_.LookupHeap(info.image_base);
    if (!image_heap || !image_heap->AllocFixed(info.image_base, info.image_size,
                                               memory::kAllocReserve | memory::kAllocCommit,
                                               memory::kProtectRead | memory::kProtectWrite)) {
      throw std::runtime_error("image range unavailable");
    }
    std::memset(base() + info.image_base, 0, info.image_size);
    if (!image_.Bind(*code_, info)) throw std::runtime_error("image not bound");
    ctx_.r1 = Alloc(kStackSize) + kStackSize - 0x100;
  }
  ~BenchGuestSpace() {
    image_.Unbind();
    runtime::SetActiveCodeSpace(nullptr);
    code_.reset();
    memory::SetActiveMemory(nullptr);
  }
  BenchGuestSpace(const BenchGuestSpace&) = delete;
  BenchGuestSpace& operator=(const BenchGuestSpace&) = delete;

  uint8_t* base() { return memory_.virtual_membase(); }
  memory::Memory& memory() { return memory_; }
  runtime::CodeSpace& code() { return *code_; }
  kit::GuestContext Context() { return kit::GuestContext{ctx_, base(), image_}; }

  // Zeroed guest memory, 16-byte aligned. Blocks follow one another as the
  // guest heap packs them: the heap itself hands out whole pages, which
  // would put every small record at the same offset of a page of its own
  // and make the records of a benchmark compete for the same cache sets.
  uint32_t Alloc(uint32_t size) {
    if (size > kGuestSpaceLimit) throw std::runtime_error("guest memory exhausted");
    const uint32_t rounded = (size + 15) & ~15u;
    if (rounded > run_end_ - run_next_) {
      const uint32_t run_size = rounded > kRunSize ? rounded : kRunSize;
      uint32_t address = 0;
      if (!memory_.LookupHeapByType(false, 0x1000)
               ->Alloc(run_size, 16, memory::kAllocReserve | memory::kAllocCommit,
                       memory::kProtectRead | memory::kProtectWrite, false, &address)) {
        throw std::runtime_error("guest memory exhausted");
      }
      std::memset(memory_.TranslateVirtual(address), 0, run_size);
      run_next_ = address;
      run_end_ = address + run_size;
    }
    const uint32_t address = run_next_;
    run_next_ += rounded;
    return address;
  }

 private:
  kit::GuestImage& image_;
  memory::Memory memory_;
  std::unique_ptr<runtime::CodeSpace> code_;
  PPCContext ctx_{};
  uint32_t run_next_ = 0;
  uint32_t run_end_ = 0;
};

}  // namespace xrt::testkit
