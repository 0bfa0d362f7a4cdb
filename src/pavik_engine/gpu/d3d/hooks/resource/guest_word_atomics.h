#pragma once
// Read-modify-write of a big-endian guest word as one atomic step: guest
// code may count references and locks on the same object at the same time.

#include <atomic>
#include <cstdint>

#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "xrt/guest/memory_access.h"

namespace pavik::gpu {

// Replaces the word at `address` by update(old) atomically; the old value.
template <typename Update>
uint32_t UpdateGuestWord(uint32_t address, Update update) {
  std::atomic_ref<uint32_t> word(*reinterpret_cast<uint32_t*>(GuestToHost(address)));
  uint32_t stored = word.load(std::memory_order_relaxed);
  uint32_t old;
  do {
    old = xrt::ByteSwap(stored);
  } while (!word.compare_exchange_weak(stored, xrt::ByteSwap(update(old)),
                                       std::memory_order_acq_rel));
  return old;
}

}  // namespace pavik::gpu
