#pragma once
// The emulated kernel's process-wide state: the handle table, the threads
// that run (or ran) guest code, the thread-local slots and the guest file
// system with its overlapped reads. It is also where the program reaches the
// title's services (the images, content and achievements), which the runtime
// keeps and attaches here.

#include <atomic>
#include <bitset>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "xrt/guest/memory.h"
#include "xrt/kernel/object_table.h"
#include "xrt/kernel/user_module.h"
#include "xrt/kernel/xobject.h"
#include "xrt/vfs/async_reader.h"
#include "xrt/vfs/file_system.h"

namespace xrt::system {

class AchievementManager;
class ModuleServices;
class XThread;
namespace xam {
class ContentManager;
}

// The title's services that the kernel state forwards to. None is owned;
// each must outlive the kernel state or be detached before it goes.
struct TitleServices {
  ModuleServices* modules = nullptr;
  xam::ContentManager* content_manager = nullptr;
  AchievementManager* achievement_manager = nullptr;
};

class KernelState {
 public:
  static constexpr uint32_t kTlsSlotCount = 64;
  static constexpr uint32_t kTlsInvalidSlot = 0xFFFFFFFF;

  // How long the threads asked to end are given before each one that has
  // not is logged.
  static constexpr std::chrono::milliseconds kThreadEndPatience{1000};
  // How long a hold of the guest threads waits for them to stop.
  static constexpr std::chrono::milliseconds kHoldPatience{250};

  // Becomes the process's kernel state (kernel_state()) until destroyed.
  explicit KernelState(memory::Memory& memory);
  // Asks every thread that is still there to end (as TerminateTitle does,
  // host threads known to the kernel included) and waits for them; a thread
  // that never makes another kernel call or wait holds this up (and is
  // logged).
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

  // Set by the runtime once its services exist, before guest code runs.
  void AttachTitleServices(const TitleServices& services) { services_ = services; }

  // The module table: the plug-in library that stands for a module image.
  // Ignored (with a log line) while no image services are attached.
  void RegisterRecompiledModule(const char* file_name, const char* image_path,
                                const char* library_stem);
  // The main image, or null before it is loaded.
  kernel::object_ref<UserModule> GetExecutableModule() const;
  // Loads a module image of the module table by its guest path
  // ("game:\media\Module\sela_normal.xex"); null, with a log line, when it
  // cannot be loaded. `call_entry` asks for the image's entry routine to run
  // with the load (and the unload); no image here has one to run (a module's
  // library registers its routines instead), so true is refused.
  kernel::object_ref<UserModule> LoadUserModule(std::string_view guest_path, bool call_entry);
  // Gives up one load of a module that LoadUserModule returned.
  void UnloadUserModule(const kernel::object_ref<UserModule>& module, bool call_entry);
  // The running title's id from the main image; 0 while none is loaded.
  uint32_t title_id() const;
  // Null while not attached.
  xam::ContentManager* content_manager() const { return services_.content_manager; }
  AchievementManager* achievement_manager() const { return services_.achievement_manager; }

  // Ends the title: every guest thread but the calling one is asked to end,
  // which it does at its next kernel call or wait; threads that wait are
  // woken and suspended threads resumed to end at once. Waits up to
  // kThreadEndPatience for them and logs each one that has not ended by
  // then. Afterwards no thread can be created. A second call does nothing.
  void TerminateTitle();
  bool title_terminated() const { return terminated_.load(std::memory_order_acquire); }

  // Holds every other guest thread of the title (host threads registered
  // with the kernel are not held): each one stops at its next kernel call or wait, and
  // one in a wait stays in it, until ReleaseOtherThreads. True once none of
  // them runs guest code. False, holding nothing, when one has not stopped
  // within kHoldPatience (a thread that runs guest code without ever calling
  // the kernel); the threads that kept running are logged. One hold at a
  // time: a second caller stops until the first releases. A thread asked to
  // end leaves a hold to end.
  bool HoldOtherThreads();
  void ReleaseOtherThreads();

 private:
  friend class XThread;

  // Keeps a created thread until it has ended and its host thread is joined.
  // False, keeping nothing, once the title has been terminated.
  bool AddThread(XThread* thread);
  void RemoveThread(XThread* thread);
  // Asks the threads to end: the title's guest threads, and with
  // `host_threads_too` the host threads known to the kernel as well; never
  // the calling thread. Returns the threads asked. terminated_ must be set.
  std::vector<kernel::object_ref<XThread>> AskThreadsToEnd(bool host_threads_too);
  // Waits up to kThreadEndPatience for the threads to end and logs each one
  // that has not.
  void WaitForThreadsToEnd(const std::vector<kernel::object_ref<XThread>>& threads);
  // The hold points of a kernel thread: it stops while another thread
  // holds, then runs on; a thread that enters a wait (or ends) counts as
  // stopped until its next hold point.
  void StopWhileHeld(XThread& thread);
  void MarkStoppedForHold(XThread& thread);
  void WakeHeldThreads();
  bool OtherThreadsStoppedLocked(const XThread* self) const;

  memory::Memory& memory_;
  kernel::ObjectTable object_table_;
  TitleServices services_;
  mutable std::mutex threads_mutex_;
  std::vector<kernel::object_ref<XThread>> threads_;
  std::atomic<bool> terminated_{false};  // AddThread reads it under threads_mutex_
  // The hold of the guest threads; each thread's hold_stopped_ is kept
  // under hold_mutex_ too.
  std::mutex hold_mutex_;
  std::condition_variable hold_changed_;
  std::atomic<bool> hold_active_{false};  // written under hold_mutex_
  std::thread::id hold_owner_;
  mutable std::mutex tls_mutex_;
  std::bitset<kTlsSlotCount> tls_slots_;
  vfs::VirtualFileSystem file_system_;
  // Last: it serves the reads still queued before anything they reach goes.
  vfs::AsyncReader async_reader_;
};

// The process's kernel state, or null when there is none.
KernelState* kernel_state();

// Holds the other guest threads for its lifetime. Without a kernel state
// there are no kernel threads, and the hold stands at once.
class OtherThreadsHold {
 public:
  explicit OtherThreadsHold(KernelState* state) : state_(state), held_(!state || state->HoldOtherThreads()) {}
  ~OtherThreadsHold() {
    if (state_ && held_) state_->ReleaseOtherThreads();
  }
  OtherThreadsHold(const OtherThreadsHold&) = delete;
  OtherThreadsHold& operator=(const OtherThreadsHold&) = delete;

  bool held() const { return held_; }

 private:
  KernelState* state_;
  bool held_;
};

}  // namespace xrt::system
