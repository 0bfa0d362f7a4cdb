#pragma once
// The emulated kernel's process-wide state: the handle table, the threads
// that run (or ran) guest code, the thread-local slots and the guest file
// system with its overlapped reads.

#include <bitset>
#include <cstdint>
#include <mutex>
#include <vector>

#include "xrt/guest/memory.h"
#include "xrt/kernel/object_table.h"
#include "xrt/kernel/xobject.h"
#include "xrt/vfs/async_reader.h"
#include "xrt/vfs/file_system.h"

namespace xrt::system {

class XThread;

class KernelState {
 public:
  static constexpr uint32_t kTlsSlotCount = 64;
  static constexpr uint32_t kTlsInvalidSlot = 0xFFFFFFFF;

  // Becomes the process's kernel state (kernel_state()) until destroyed.
  explicit KernelState(memory::Memory& memory);
  // Waits for the threads that still run; the title must have ended them.
  ~KernelState();
  KernelState(const KernelState&) = delete;
  KernelState& operator=(const KernelState&) = delete;

  memory::Memory& memory() const { return memory_; }
  kernel::ObjectTable& object_table() { return object_table_; }
  // The devices are registered by whoever sets the title up.
  vfs::VirtualFileSystem& file_system() { return file_system_; }
  vfs::AsyncReader& async_reader() { return async_reader_; }

  // A thread by its thread id, or by the guest address that stands for it
  // (XThread::guest_object); null when no such thread is known.
  kernel::object_ref<XThread> FindThreadById(uint32_t thread_id) const;
  kernel::object_ref<XThread> FindThreadByGuestObject(uint32_t guest_object) const;

  // Thread-local slots: one slot number for every thread, a value per
  // thread. A new slot reads 0 in every thread; freeing a slot clears its
  // values, so a slot allocated again starts from 0. kTlsInvalidSlot when all
  // are taken.
  uint32_t AllocateTlsSlot();
  bool FreeTlsSlot(uint32_t slot);
  bool IsTlsSlotAllocated(uint32_t slot) const;

 private:
  friend class XThread;

  // Keeps a created thread until it has ended and its host thread is joined.
  void AddThread(XThread* thread);
  void RemoveThread(XThread* thread);

  memory::Memory& memory_;
  kernel::ObjectTable object_table_;
  mutable std::mutex threads_mutex_;
  std::vector<kernel::object_ref<XThread>> threads_;
  mutable std::mutex tls_mutex_;
  std::bitset<kTlsSlotCount> tls_slots_;
  vfs::VirtualFileSystem file_system_;
  // Last: it serves the reads still queued before anything they reach goes.
  vfs::AsyncReader async_reader_;
};

// The process's kernel state, or null when there is none.
KernelState* kernel_state();

}  // namespace xrt::system
