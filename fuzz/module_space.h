#pragma once
// For the targets of a gameplay module's code: the module image's guest
// space under one library's descriptor, made once for the process, and
// physical blocks handed out with guards behind them.

#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "generated/module/module_image.h"
#include "xrt/testkit/bench_guest_space.h"

namespace orvane::fuzz {

// The space of the module image bound under `build`; `prepare(space)`
// registers the target's doubles and takes its memory, once, as the space
// is made.
template <typename Prepare>
xrt::testkit::BenchGuestSpace& ModuleSpace(const module::BuildDescriptor& build, Prepare prepare) {
  static xrt::testkit::BenchGuestSpace space{module::ThisImage(), [&] {
                                               module::SetBuild(build);
                                               return module::ImageInfo();
                                             }()};
  static const bool ready = (prepare(space), true);
  static_cast<void>(ready);
  return space;
}

// Argument i (0 to 5) of a call a double stands in for.
inline uint32_t Argument(const PPCContext& c, int i) {
  const uint64_t r[] = {c.r3, c.r4, c.r5, c.r6, c.r7, c.r8};
  return static_cast<uint32_t>(r[i]);
}

// Physical blocks handed out of one guest area, each filled with stray
// bytes, followed by guard bytes and remembered until it is given back.
// Giving back a block not handed out, or one whose guard was written over,
// breaks the promise.
class GuardedBlocks {
 public:
  static constexpr uint32_t kGuardBytes = 256;
  static constexpr uint8_t kGuard = 0xA5, kStray = 0xCC;

  void Place(uint32_t area, uint32_t size) {
    area_ = area;
    size_ = size;
  }
  // Every block forgotten, for the next input.
  void Clear() {
    next_ = 0;
    blocks_.clear();
  }
  // 0 when the area has no room left.
  uint32_t Take(uint32_t size) {
    const uint64_t rounded = (uint64_t{size} + kGuardBytes + 255) & ~uint64_t{255};
    if (rounded > size_ - next_) return 0;
    const uint32_t address = area_ + next_;
    next_ += static_cast<uint32_t>(rounded);
    uint8_t* host = module::gp<uint8_t>(address).get();
    std::memset(host, kStray, size);
    std::memset(host + size, kGuard, kGuardBytes);
    blocks_.push_back({address, size});
    return address;
  }
  void Give(uint32_t address) {
    const auto found = Find(address);
    FUZZ_CHECK(found != blocks_.end());
    const uint8_t* guard = module::gp<uint8_t>(found->address + found->size).get();
    FUZZ_CHECK(std::all_of(guard, guard + kGuardBytes, [](uint8_t b) { return b == kGuard; }));
    blocks_.erase(found);
  }
  // The size of the block handed out at `address`, which must be one.
  uint32_t SizeOf(uint32_t address) {
    const auto found = Find(address);
    FUZZ_CHECK(found != blocks_.end());
    return found->size;
  }
  bool empty() const { return blocks_.empty(); }

 private:
  struct Block {
    uint32_t address, size;
  };
  std::vector<Block>::iterator Find(uint32_t address) {
    return std::find_if(blocks_.begin(), blocks_.end(), [&](const Block& b) { return b.address == address; });
  }

  uint32_t area_ = 0, size_ = 0, next_ = 0;
  std::vector<Block> blocks_;
};

// The module's physical blocks (AllocPhysicalBlock, FreePhysicalBlock),
// doubled by guarded blocks of an area of `size` bytes.
inline GuardedBlocks& PhysicalBlocks() {
  static GuardedBlocks blocks;
  return blocks;
}
inline void DoublePhysicalBlocks(xrt::testkit::BenchGuestSpace& space, uint32_t size) {
  PhysicalBlocks().Place(space.Alloc(size), size);
  const module::GuestImage& image = module::ThisImage();
  space.code().RegisterFunction(image.Address(module::sym::AllocPhysicalBlock), [](PPCContext& c, uint8_t*) {
    c.r3 = PhysicalBlocks().Take(static_cast<uint32_t>(c.r3));
  });
  space.code().RegisterFunction(image.Address(module::sym::FreePhysicalBlock), [](PPCContext& c, uint8_t*) {
    PhysicalBlocks().Give(static_cast<uint32_t>(c.r3));
  });
}

}  // namespace orvane::fuzz
