#include "xrt/kernel/critical_section.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "xrt/base/logging.h"
#include "xrt/guest/code_space.h"
#include "xrt/guest/memory_access.h"
#include "xrt/kernel/lock_support.h"
#include "xrt/kernel/xthread.h"

namespace xrt::kernel {
namespace {

constexpr uint8_t kSynchronizationEventType = 1;
constexpr uint8_t kHeaderSizeInWords = 4;

// Threads that wait for a section park here, by the section's address. A
// bucket may hold several sections, so a release wakes all its waiters and
// each checks its own section's signal.
struct ParkingBucket {
  std::mutex mutex;
  std::condition_variable released;
};

std::array<ParkingBucket, 64>& Buckets() {
  static std::array<ParkingBucket, 64> buckets;
  return buckets;
}

ParkingBucket& BucketOf(uint32_t address) { return Buckets()[(address >> 2) % Buckets().size()]; }

// The record's words that threads race on, seen through host atomics.
class Section {
 public:
  Section(uint8_t* base, uint32_t address) : address_(address) {
    if (address & 3) {
      XRT_LOG_CRITICAL(GetLoggerRaw("kernel"),
                       "Critical section at {:08X} is not word-aligned; stopping the guest thread",
                       address);
      throw runtime::GuestThreadStop{address};
    }
    record_ = reinterpret_cast<CriticalSectionRecord*>(memory::TranslateVirtual(base, address));
  }

  CriticalSectionRecord& record() { return *record_; }

  // Adds to the lock count and returns the new count.
  int32_t AddLockCount(int32_t delta) {
    std::atomic_ref<uint32_t> word(*reinterpret_cast<uint32_t*>(&record_->lock_count));
    uint32_t raw = word.load(std::memory_order_relaxed);
    for (;;) {
      const int32_t count = static_cast<int32_t>(ByteSwap(raw)) + delta;
      if (word.compare_exchange_weak(raw, ByteSwap(static_cast<uint32_t>(count)),
                                     std::memory_order_acq_rel, std::memory_order_relaxed)) {
        return count;
      }
    }
  }
  // Takes a free section (lock count -1 to 0).
  bool TakeFree() {
    std::atomic_ref<uint32_t> word(*reinterpret_cast<uint32_t*>(&record_->lock_count));
    uint32_t expected = ByteSwap(static_cast<uint32_t>(-1));
    return word.compare_exchange_strong(expected, 0, std::memory_order_acquire,
                                        std::memory_order_relaxed);
  }
  // Read by every thread that enters, written by the owner.
  uint32_t owner() {
    return ByteSwap(std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(&record_->owning_thread))
                        .load(std::memory_order_relaxed));
  }
  void set_owner(uint32_t owner) {
    std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(&record_->owning_thread))
        .store(ByteSwap(owner), std::memory_order_relaxed);
  }
  void Own(uint32_t owner) {
    set_owner(owner);
    record_->recursion_count = 1;
  }

  // The header's event: an owner that leaves while others wait sets it; one
  // waiter takes it. A kernel thread asked to end stops waiting and ends
  // (the section's count keeps its entry; the title is ending).
  void WaitForHandOver() {
    const system::XThread* thread = system::XThread::GetCurrentThread();
    ParkingBucket& bucket = BucketOf(address_);
    std::unique_lock guard(bucket.mutex);
    bucket.released.wait(guard, [&] {
      return record_->signal_state.get() > 0 || (thread && thread->end_requested());
    });
    if (record_->signal_state.get() <= 0) {
      guard.unlock();
      system::XThread::ExitCurrentThread(system::XThread::kTerminatedExitCode);
    }
    record_->signal_state = 0;
  }
  void HandOver() {
    ParkingBucket& bucket = BucketOf(address_);
    std::lock_guard guard(bucket.mutex);
    record_->signal_state = 1;
    bucket.released.notify_all();
  }

 private:
  uint32_t address_;
  CriticalSectionRecord* record_;
};

}  // namespace

void InitializeCriticalSection(uint8_t* base, uint32_t address, uint32_t spin_count) {
  Section section(base, address);
  CriticalSectionRecord& r = section.record();
  r.type = kSynchronizationEventType;
  r.spin_count = static_cast<uint8_t>(std::min<uint32_t>((spin_count + 255) / 256, 255));
  r.size = kHeaderSizeInWords;
  r.inserted = 0;
  r.signal_state = 0;
  r.wait_list_head[0] = address + 8;
  r.wait_list_head[1] = address + 8;
  r.lock_count = -1;
  r.recursion_count = 0;
  r.owning_thread = 0;
}

void EnterCriticalSection(uint8_t* base, uint32_t address) {
  Section section(base, address);
  const uint32_t self = CurrentLockOwner();
  // A short spin saves the wait when the owner is about to leave.
  for (uint32_t spins = section.record().spin_count * 256u; spins > 0; --spins) {
    if (section.TakeFree()) {
      section.Own(self);
      return;
    }
    CpuRelax();
  }
  if (section.AddLockCount(1) == 0) {
    section.Own(self);
    return;
  }
  if (section.owner() == self) {
    section.record().recursion_count += 1;
    return;
  }
  section.WaitForHandOver();
  section.Own(self);
}

void WakeCriticalSectionWaiters() {
  for (ParkingBucket& bucket : Buckets()) {
    std::lock_guard guard(bucket.mutex);
    bucket.released.notify_all();
  }
}

void LeaveCriticalSection(uint8_t* base, uint32_t address) {
  Section section(base, address);
  CriticalSectionRecord& r = section.record();
  r.recursion_count -= 1;
  if (r.recursion_count.get() > 0) {
    section.AddLockCount(-1);
    return;
  }
  section.set_owner(0);
  // A count still at 0 or above after this leave means threads wait (or are
  // about to): hand the section to one of them.
  if (section.AddLockCount(-1) >= 0) section.HandOver();
}

}  // namespace xrt::kernel
