#pragma once
// Atomic access to a 32-bit guest word that another thread writes: the
// guest's lock-free hand-overs (an event word set by a worker thread, read
// and cleared by the main thread) need the read and the store as one step,
// so that an event arriving between them is never lost.

#include <atomic>
#include <cstdint>

#include "xrt/kit/be.h"
#include "xrt/kit/guest_ptr.h"

namespace xrt::kit {

// Stores `value` into the word and gives what it held before, in one atomic
// step. The word is a naturally aligned guest word.
inline uint32_t ExchangeWord(gp<be<uint32_t>> word, uint32_t value) {
  std::atomic_ref<uint32_t> host(*reinterpret_cast<uint32_t*>(word.get()));
  return ByteSwap(host.exchange(ByteSwap(value), std::memory_order_acq_rel));
}

// A guest byte that one thread writes and another polls (a stop flag, a
// verdict), read and stored whole.
inline uint8_t LoadByte(gp<uint8_t> byte) {
  return std::atomic_ref<uint8_t>(*byte.get()).load(std::memory_order_acquire);
}
inline void StoreByte(gp<uint8_t> byte, uint8_t value) {
  std::atomic_ref<uint8_t>(*byte.get()).store(value, std::memory_order_release);
}

// Reads the word with acquire order: what its writer stored before its
// release store is visible after this.
inline uint32_t LoadWord(gp<be<uint32_t>> word) {
  std::atomic_ref<uint32_t> host(*reinterpret_cast<uint32_t*>(word.get()));
  return ByteSwap(host.load(std::memory_order_acquire));
}

// Stores `value` with release order, after everything written before it.
inline void StoreWord(gp<be<uint32_t>> word, uint32_t value) {
  std::atomic_ref<uint32_t> host(*reinterpret_cast<uint32_t*>(word.get()));
  host.store(ByteSwap(value), std::memory_order_release);
}

}  // namespace xrt::kit
