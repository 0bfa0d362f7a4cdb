#pragma once
// The guest C runtime's heap: where operator new, malloc and their partners
// take and return guest memory. One allocator is active per process; the
// runtime sets it up before guest code runs.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "xrt/guest/memory.h"

namespace xrt::crt {

// A live block: its guest address and the size it was asked for.
struct Block {
  uint32_t address;
  uint32_t size;

  bool operator==(const Block&) const = default;
};

class GuestAllocator {
 public:
  virtual ~GuestAllocator() = default;

  // A block of at least `size` bytes aligned to `alignment` (a power of two;
  // every block is 16-byte aligned at least), or 0 when there is no room.
  // Never hands out address 0; a size of 0 gives a block of its own.
  virtual uint32_t Allocate(uint32_t size, uint32_t alignment) = 0;
  // Gives a live block back. Anything else (a block freed twice, an address
  // inside a block) must leave the live blocks as they are.
  virtual void Free(uint32_t address) = 0;
  // The live block whose memory holds `address`, if any.
  virtual std::optional<Block> BlockContaining(uint32_t address) const = 0;
};

// The allocator guest code allocates from, or null before the runtime has
// set one up. Setting returns the previous one.
GuestAllocator* ActiveAllocator();
GuestAllocator* SetActiveAllocator(GuestAllocator* allocator);

// Makes an allocator the active one for a scope.
class ScopedActiveAllocator {
 public:
  explicit ScopedActiveAllocator(GuestAllocator& allocator)
      : previous_(SetActiveAllocator(&allocator)) {}
  ~ScopedActiveAllocator() { SetActiveAllocator(previous_); }
  ScopedActiveAllocator(const ScopedActiveAllocator&) = delete;
  ScopedActiveAllocator& operator=(const ScopedActiveAllocator&) = delete;

 private:
  GuestAllocator* previous_;
};

// The default allocator: one range of guest memory taken from the 64 KB-page
// virtual heap, split into blocks. Its bookkeeping lives in host memory, so a
// guest write past the end of a block can't corrupt the heap itself. Safe to
// use from several guest threads at once.
class HeapAllocator final : public GuestAllocator {
 public:
  // Takes `size` bytes (rounded up to 64 KB) of guest memory. Null, with a log
  // line, when the guest space has no room for them.
  static std::unique_ptr<HeapAllocator> Create(memory::Memory& memory, uint32_t size);
  // Gives the range back; destroy it before the memory.
  ~HeapAllocator() override;
  HeapAllocator(const HeapAllocator&) = delete;
  HeapAllocator& operator=(const HeapAllocator&) = delete;

  uint32_t Allocate(uint32_t size, uint32_t alignment) override;
  void Free(uint32_t address) override;
  std::optional<Block> BlockContaining(uint32_t address) const override;

  uint32_t range_base() const { return range_base_; }
  uint32_t range_size() const { return range_size_; }

 private:
  HeapAllocator(memory::Memory& memory, uint32_t range_base, uint32_t range_size);

  struct Used {
    uint32_t size;  // as asked for
    uint32_t span;  // bytes the block occupies
  };

  void AddFree(uint32_t address, uint32_t size);
  void RemoveFree(std::map<uint32_t, uint32_t>::iterator range);

  memory::Memory& memory_;
  uint32_t range_base_;
  uint32_t range_size_;
  mutable std::mutex mutex_;
  std::map<uint32_t, uint32_t> free_by_address_;          // address -> size
  std::set<std::pair<uint32_t, uint32_t>> free_by_size_;  // (size, address)
  std::map<uint32_t, Used> used_;                         // address -> block
};

}  // namespace xrt::crt
