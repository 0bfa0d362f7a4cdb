#pragma once
// A constant-time heap over one caller-given arena: power-of-two bins of
// free fragments with a bit mask of the non-empty ones, splitting on
// allocation and merging with both neighbours on release. Its bookkeeping
// lives inside the arena. Not thread-safe: the owner locks around it.
//
// The record heap is meant to be carved by the o1heap kit; that kit isn't
// available where this project is built, so this heap takes its place with
// the kit's properties the record heap relies on: constant-time allocation
// and release, 16-byte alignment, bookkeeping inside the arena, no zeroing.
// The record heap's log lines keep the kit's name ("o1heapInit failed").

#include <cstddef>
#include <cstdint>

namespace pavik::gpu::records {

class RecordArena {
 public:
  static constexpr size_t kAlignment = 16;

  // Builds a heap in [memory, memory + size); null when the arena is too
  // small or misaligned. The heap object itself is placed at its start.
  static RecordArena* Create(void* memory, size_t size);

  // A block of at least `size` bytes (1 or more), kAlignment-aligned; null
  // when no free fragment is large enough.
  void* Allocate(size_t size);
  // Gives a block back; null is ignored.
  void Free(void* block);

  size_t capacity() const { return capacity_; }
  size_t free_bytes() const { return free_bytes_; }

 private:
  struct Fragment;
  static constexpr unsigned kBinCount = 64;

  RecordArena() = default;
  void Link(Fragment* fragment);
  void Unlink(Fragment* fragment);

  Fragment* bins_[kBinCount] = {};
  uint64_t nonempty_ = 0;
  size_t capacity_ = 0;
  size_t free_bytes_ = 0;
};

}  // namespace pavik::gpu::records
