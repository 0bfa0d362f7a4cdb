#pragma once
// Spin locks on a guest word (0 when free, the owner's CurrentLockOwner()
// while held) and the interrupt request level they raise. Holding a spin
// lock puts the thread at the dispatch level; releasing it goes back to the
// level the acquire returned.

#include <cstdint>

namespace xrt::kernel {

inline constexpr uint8_t kPassiveLevel = 0;
inline constexpr uint8_t kDispatchLevel = 2;

// The calling thread's interrupt request level.
uint8_t CurrentIrql();

// Spins until the word at `address` (4-byte aligned) is taken; returns the
// level the thread was at.
uint8_t AcquireSpinLock(uint8_t* base, uint32_t address);
void ReleaseSpinLock(uint8_t* base, uint32_t address, uint8_t old_irql);

}  // namespace xrt::kernel
