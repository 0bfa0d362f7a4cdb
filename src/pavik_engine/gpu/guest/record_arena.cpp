/*
 * Cuts one arena into fragments that lie end to end and keeps the free ones in lists by size.
 * Allocate unlinks a fragment and links the tail it cuts off; Free absorbs free neighbours and
 * links the result. Between calls no two neighbouring fragments are both free, and free_bytes_ is
 * the sum of the linked sizes, headers included. A fragment's size must not change while it is
 * linked, since the size names its bin.
 */
#include "src/pavik_engine/gpu/guest/record_arena.h"

#include <bit>
#include <cstddef>
#include <new>

namespace pavik::gpu::records {

// Every fragment starts with this header (kHeader bytes: the first four
// fields); a free fragment also links into its bin through the two fields
// after it, which lie where a used fragment's block begins. Fragment sizes
// (header included) are multiples of kMinFragment.
struct RecordArena::Fragment {
  Fragment* previous;  // physical neighbours, null at the arena's ends
  Fragment* next;
  size_t size;
  bool used;
  Fragment* next_free;
  Fragment* previous_free;
};

namespace {

constexpr size_t kHeader = 32;
constexpr size_t kMinFragment = 64;


size_t RoundUp(size_t value, size_t multiple) { return (value + multiple - 1) / multiple * multiple; }
unsigned FloorLog2(size_t value) { return 63u - static_cast<unsigned>(std::countl_zero(value)); }

}  // namespace

RecordArena* RecordArena::Create(void* memory, size_t size) {
  static_assert(offsetof(Fragment, next_free) == kHeader);
  static_assert(sizeof(Fragment) <= kMinFragment);
  const uintptr_t start = reinterpret_cast<uintptr_t>(memory);
  if (memory == nullptr || start % kAlignment != 0) return nullptr;
  const size_t self = RoundUp(sizeof(RecordArena), kMinFragment);
  if (size < self + kMinFragment) return nullptr;
  auto* heap = new (memory) RecordArena();
  // The tail that fills no whole fragment is left out: 1000 bytes after the heap object give 960
  // usable.
  const size_t usable = (size - self) / kMinFragment * kMinFragment;
  auto* first = reinterpret_cast<Fragment*>(static_cast<uint8_t*>(memory) + self);
  *first = Fragment{nullptr, nullptr, usable, false, nullptr, nullptr};
  heap->capacity_ = usable;
  heap->Link(first);
  return heap;
}

void RecordArena::Link(Fragment* fragment) {
  // Bin b holds sizes from 2^b up to just below 2^(b+1), so 192 bytes go to bin 7.
  const unsigned bin = FloorLog2(fragment->size);
  fragment->previous_free = nullptr;
  fragment->next_free = bins_[bin];
  if (bins_[bin]) bins_[bin]->previous_free = fragment;
  bins_[bin] = fragment;
  nonempty_ |= uint64_t{1} << bin;
  free_bytes_ += fragment->size;
}

void RecordArena::Unlink(Fragment* fragment) {
  const unsigned bin = FloorLog2(fragment->size);
  if (fragment->previous_free) {
    fragment->previous_free->next_free = fragment->next_free;
  } else {
    bins_[bin] = fragment->next_free;
    // Allocate takes the head of a marked bin without a null test, so the bit has to go with the
    // last fragment.
    if (!bins_[bin]) nonempty_ &= ~(uint64_t{1} << bin);
  }
  if (fragment->next_free) fragment->next_free->previous_free = fragment->previous_free;
  free_bytes_ -= fragment->size;
}

void* RecordArena::Allocate(size_t size) {
  // The capacity limit also keeps the rounding below from wrapping on huge sizes.
  if (size == 0 || size > capacity_) return nullptr;
  // For 100 bytes this gives 132, rounded to 192, and the search starts at bin 8. A free fragment
  // of exactly 192 bytes lies in bin 7 and is passed over, the price of not searching.
  const size_t needed = RoundUp(size + kHeader, kMinFragment);
  // Every fragment in a bin at or above ceil(log2(needed)) is large enough,
  // so the first non-empty one serves without a search.
  const unsigned wanted = std::has_single_bit(needed) ? FloorLog2(needed) : FloorLog2(needed) + 1;
  // Shifting a 64-bit value by 64 would be undefined.
  if (wanted >= kBinCount) return nullptr;
  const uint64_t candidates = nonempty_ & ~((uint64_t{1} << wanted) - 1);
  if (candidates == 0) return nullptr;
  Fragment* fragment = bins_[std::countr_zero(candidates)];
  Unlink(fragment);
  if (fragment->size - needed >= kMinFragment) {
    auto* rest = reinterpret_cast<Fragment*>(reinterpret_cast<uint8_t*>(fragment) + needed);
    *rest = Fragment{fragment, fragment->next, fragment->size - needed, false, nullptr, nullptr};
    if (fragment->next) fragment->next->previous = rest;
    fragment->next = rest;
    fragment->size = needed;
    Link(rest);
  }
  fragment->used = true;
  return reinterpret_cast<uint8_t*>(fragment) + kHeader;
}

void RecordArena::Free(void* block) {
  if (block == nullptr) return;
  // The block must come from Allocate and still be in use, as its header is found only by stepping
  // back.
  auto* fragment = reinterpret_cast<Fragment*>(static_cast<uint8_t*>(block) - kHeader);
  fragment->used = false;
  if (Fragment* next = fragment->next; next && !next->used) {
    Unlink(next);
    fragment->size += next->size;
    fragment->next = next->next;
    if (next->next) next->next->previous = fragment;
  }
  // By now the fragment includes its free successor, so one step joins all three: 64, 128 and 192
  // bytes become 384, in bin 8.
  if (Fragment* previous = fragment->previous; previous && !previous->used) {
    Unlink(previous);
    previous->size += fragment->size;
    previous->next = fragment->next;
    if (fragment->next) fragment->next->previous = previous;
    fragment = previous;
  }
  Link(fragment);
}

}  // namespace pavik::gpu::records
