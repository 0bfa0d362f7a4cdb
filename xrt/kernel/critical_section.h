#pragma once
// Critical sections as guest code keeps them: 28-byte records in guest
// memory, laid out as the console's. A dispatcher header at +0 (a
// synchronization event that a thread waits on when the section is taken),
// the lock count at +16 (-1 when free; each entry and each waiting thread
// adds one), the recursion count at +20 and the owning thread at +24. The
// owner enters again without waiting and must leave once per entry.

#include <cstdint>

#include "xrt/kit/be.h"
#include "xrt/kit/layout.h"

namespace xrt::kernel {

struct CriticalSectionRecord {
  uint8_t type;                         // +0  1: synchronization event
  uint8_t spin_count;                   // +1  spins before waiting, in units of 256
  uint8_t size;                         // +2  header size in words (4)
  uint8_t inserted;                     // +3
  kit::be<int32_t> signal_state;        // +4  1 when a leaving owner handed the section on
  kit::be<uint32_t> wait_list_head[2];  // +8  an empty list: both words point at +8
  kit::be<int32_t> lock_count;          // +16
  kit::be<int32_t> recursion_count;     // +20
  kit::be<uint32_t> owning_thread;      // +24 CurrentLockOwner() of the owner, 0 when free
};
XRT_CHECK_OFFSET(CriticalSectionRecord, signal_state, 4);
XRT_CHECK_OFFSET(CriticalSectionRecord, wait_list_head, 8);
XRT_CHECK_OFFSET(CriticalSectionRecord, lock_count, 16);
XRT_CHECK_OFFSET(CriticalSectionRecord, recursion_count, 20);
XRT_CHECK_OFFSET(CriticalSectionRecord, owning_thread, 24);
XRT_CHECK_SIZE(CriticalSectionRecord, 28);

// `address` is the record's guest address (4-byte aligned, as every guest
// structure with word fields is); `base` the guest memory base.
void InitializeCriticalSection(uint8_t* base, uint32_t address, uint32_t spin_count = 0);
void EnterCriticalSection(uint8_t* base, uint32_t address);
void LeaveCriticalSection(uint8_t* base, uint32_t address);

// Wakes every thread that waits to enter a section, so that those asked to
// end (XThread::end_requested) stop waiting; the others wait on.
void WakeCriticalSectionWaiters();

}  // namespace xrt::kernel
