/*
 * Takes and frees spin locks with atomic operations directly on the guest's word, and keeps the
 * interrupt request level in a host variable of each thread. An acquire raises the level before it
 * spins and returns the old one, which the caller hands back to the release.
 */
#include "xrt/kernel/spin_lock.h"

#include <atomic>
#include <thread>

#include "xrt/base/logging.h"
#include "xrt/guest/code_space.h"
#include "xrt/guest/memory_access.h"
#include "xrt/kernel/lock_support.h"
#include "xrt/kernel/xthread.h"

namespace xrt::kernel {
namespace {

thread_local uint8_t t_irql = kPassiveLevel;

// Spins this often between yields, so a lock held across a host-side wait
// doesn't keep a core busy.
constexpr int kSpinsPerYield = 1000;

std::atomic_ref<uint32_t> LockWord(uint8_t* base, uint32_t address) {
  // Checked before the level changes, since std::atomic_ref needs an aligned word.
  if (address & 3) {
    XRT_LOG_CRITICAL(GetLoggerRaw("kernel"),
                     "Spin lock at {:08X} is not word-aligned; stopping the guest thread", address);
    throw runtime::GuestThreadStop{address};
  }
  return std::atomic_ref<uint32_t>(
      *reinterpret_cast<uint32_t*>(memory::TranslateVirtual(base, address)));
}

}  // namespace

uint8_t CurrentIrql() { return t_irql; }

uint8_t AcquireSpinLock(uint8_t* base, uint32_t address) {
  std::atomic_ref<uint32_t> word = LockWord(base, address);
  // Stored in guest byte order, so guest code that reads the word sees the owner's value.
  const uint32_t owner = ByteSwap(CurrentLockOwner());
  const uint8_t old_irql = t_irql;
  t_irql = kDispatchLevel;
  for (int spins = 0;; ++spins) {
    uint32_t expected = 0;
    // The plain load keeps waiting threads from writing to the cache line while the lock is held.
    if (word.load(std::memory_order_relaxed) == 0 &&
        word.compare_exchange_weak(expected, owner, std::memory_order_acquire,
                                   std::memory_order_relaxed)) {
      return old_irql;
    }
    // True at spins 999, 1999 and so on. A spinning thread reaches no other kernel call, so
    // without these two checks it would hold up the title's end or a hold of the threads.
    if (spins % kSpinsPerYield == kSpinsPerYield - 1) {
      system::XThread::EndIfAsked();
      system::XThread::StopIfHeld();
      std::this_thread::yield();
    } else {
      CpuRelax();
    }
  }
}

void ReleaseSpinLock(uint8_t* base, uint32_t address, uint8_t old_irql) {
  LockWord(base, address).store(0, std::memory_order_release);
  t_irql = old_irql;
}

}  // namespace xrt::kernel
