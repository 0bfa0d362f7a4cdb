#pragma once
// The guest heap's blocks handed out from its making on and not given back,
// for tests and fuzz targets that check what guest code leaves behind. It
// wraps the guest heap that is active when it is made and is the active one
// itself until it is destroyed.

#include <cstdint>
#include <optional>
#include <set>

#include "xrt/guestlib/crt/allocator.h"

namespace xrt::testkit {

class LiveBlocks final : public crt::GuestAllocator {
 public:
  LiveBlocks() : inner_(*crt::ActiveAllocator()) {}
  LiveBlocks(const LiveBlocks&) = delete;
  LiveBlocks& operator=(const LiveBlocks&) = delete;

  uint32_t Allocate(uint32_t size, uint32_t alignment) override {
    const uint32_t block = inner_.Allocate(size, alignment);
    if (block) live_.insert(block);
    return block;
  }
  void Free(uint32_t address) override {
    live_.erase(address);
    inner_.Free(address);
  }
  std::optional<crt::Block> BlockContaining(uint32_t address) const override {
    return inner_.BlockContaining(address);
  }
  size_t count() const { return live_.size(); }
  // Gives back every block still live, as the end of the program does.
  void FreeAll() {
    for (const uint32_t block : live_) inner_.Free(block);
    live_.clear();
  }

 private:
  crt::GuestAllocator& inner_;
  std::set<uint32_t> live_;
  crt::ScopedActiveAllocator installed_{*this};
};

}  // namespace xrt::testkit
