#include "src/pavik_engine/orvane_pavik_vblank/orvane_pavik_vblank.h"

#include <SDL3/SDL.h>

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

#include "src/pavik_engine/gpu/backend/present/present_wait.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/guest_library.h"
#include "src/pavik_engine/orvane_pavik_vblank/monotonic_clock.h"
#include "src/pavik_engine/orvane_pavik_vblank/vblank_pacer.h"
#include "src/pavik_engine/orvane_pavik_vblank/vblank_settings.h"
#include "xrt/base/logging.h"
#include "xrt/base/thread.h"
#include "xrt/kernel/kernel_state.h"
#include "xrt/kernel/xthread.h"
#include "xrt/video/function_dispatcher.h"
#include "xrt/video/swap_pacing.h"
#include "xrt/video/video_mode.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace orvane::pavik_vblank {
namespace {

std::atomic<bool> vblank_running{false};
std::mutex thread_mutex;  // the thread object, between Start and Stop
xrt::kernel::object_ref<xrt::system::XHostThread> vblank_thread;

}  // namespace

double DisplayRefreshRate() {
  int count = 0;
  SDL_Window** windows = SDL_GetWindows(&count);
  SDL_DisplayID display = 0;
  if (windows != nullptr && count > 0) {
    display = SDL_GetDisplayForWindow(windows[0]);
  } else {
    display = SDL_GetPrimaryDisplay();
  }
  SDL_free(windows);
  if (display == 0) {
    return 0;
  }
  const SDL_DisplayMode* mode = SDL_GetCurrentDisplayMode(display);
  return mode != nullptr && mode->refresh_rate > 1.0f ? double(mode->refresh_rate) : 0;
}

namespace {

class RuntimeEnvironment final : public VblankEnvironment {
 public:
  explicit RuntimeEnvironment(uint64_t handler_digest) : interrupt_(ProcessHandlerCheck(), handler_digest) {}

  uint64_t Now() override { return MonotonicNanoseconds(); }
  void Sleep(uint64_t microseconds) override { xrt::thread::Sleep(std::chrono::microseconds(microseconds)); }
  void YieldThread() override { std::this_thread::yield(); }
  void RaiseVblank() override { interrupt_.Raise(); }
  void RaisePriority() override {
#if defined(_WIN32)
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
#else
    // Best effort: a raised priority needs rights an ordinary user may lack.
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), -10);
#endif
  }
  double VideoModeRefresh() override {
    xrt::kernel::xboxkrnl::X_VIDEO_MODE mode{};
    xrt::kernel::xboxkrnl::VdQueryVideoMode(&mode);
    return double(float(mode.refresh_rate));
  }
  bool VblankPerSwap() override { return xrt::kernel::xboxkrnl::VblankPerSwap(); }
  uint64_t GuestSwapCount() override { return xrt::kernel::xboxkrnl::GuestSwapCount(); }
  bool WaitSwapForVblank(uint64_t& last_seen, const std::atomic<bool>& running) override {
    return xrt::kernel::xboxkrnl::WaitSwapForVblank(last_seen, running);
  }
  bool PresentWaitActive() override { return pavik::gpu::PresentWaitActive(); }
  uint64_t PresentCount() override { return pavik::gpu::PresentCount(); }
  int WaitForPresent(uint64_t serial, uint64_t timeout_ns, uint64_t* submit_ns) override {
    int64_t time = 0;
    const int result = pavik::gpu::WaitForPresent(serial, timeout_ns, &time);
    *submit_ns = time > 0 ? uint64_t(time) : 0;
    return result;
  }
  double DisplayRefresh() override { return DisplayRefreshRate(); }
  bool StartWatcher(std::function<void()> body) override {
    try {
      watcher_ = std::thread(std::move(body));
      return true;
    } catch (const std::system_error&) {
      return false;
    }
  }
  void JoinWatcher() override {
    if (watcher_.joinable()) watcher_.join();
  }
  void WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, uint64_t milliseconds) override {
    cv.wait_for(lock, std::chrono::milliseconds(milliseconds));
  }

 private:
  VblankInterrupt interrupt_;
  std::thread watcher_;
};

}  // namespace

uint64_t HandlerCodeHash(const xrt::system::KernelState& kernel_state) {
  const uint8_t* code = kernel_state.memory().TranslateVirtual(kVblankHandlerAddress);
  uint64_t hash = 0xCBF29CE484222325ull;
  for (uint32_t i = 0; i < kVblankHandlerSize; i++) {
    hash ^= code[i];
    hash *= 0x100000001B3ull;
  }
  return hash;
}

bool HandlerCheck::Accepted(const xrt::system::KernelState& kernel_state, uint64_t handler_digest) {
  std::call_once(once_, [&] {
    const uint64_t hash = HandlerCodeHash(kernel_state);
    // The digest of the handler's code in the game version this thread was
    // written for is known nowhere in the project, so it is a setting. No
    // digest set: the handler is taken as it is, and its digest is logged
    // so that a user can pin this game version to it.
    if (handler_digest == 0) {
      XRT_LOG_INFO(xrt::GetLoggerRaw("core"),
                   "[pavik] vblank: Direct3D's vblank handler at {:08X} has the hash {:016X}; "
                   "orvane_vblank_handler_digest = \"{:016X}\" pins it",
                   kVblankHandlerAddress, hash, hash);
    } else if (hash != handler_digest) {
      XRT_LOG_WARN(xrt::GetLoggerRaw("core"),
                   "[pavik] vblank: Direct3D's vblank handler at {:08X} differs (hash {:016X}, written for "
                   "{:016X}): no guest vblank",
                   kVblankHandlerAddress, hash, handler_digest);
    }
    accepted_ = handler_digest == 0 || hash == handler_digest;
  });
  return accepted_;
}

HandlerCheck& ProcessHandlerCheck() {
  static HandlerCheck check;
  return check;
}

void VblankInterrupt::Raise() {
  const uint32_t device = pavik::gpu::GuestDeviceAddress();
  xrt::system::XThread* thread = xrt::system::XThread::GetCurrentThread();
  xrt::system::KernelState* kernel_state = xrt::system::kernel_state();
  if (device == 0 || thread == nullptr || kernel_state == nullptr) {
    return;
  }
  if (!check_.Accepted(*kernel_state, handler_digest_)) {
    return;
  }
  thread->SetActiveCpu(kVblankGuestProcessor);
  // The kernel state here holds no function dispatcher to look up (the
  // runtime keeps its own beside it), and nothing says how this thread would
  // reach that one. A dispatcher holds nothing but the guest memory, so one
  // over the kernel state's memory raises the same interrupt, and the case
  // of a kernel state without a dispatcher does not arise.
  xrt::runtime::FunctionDispatcher dispatcher(kernel_state->memory());
  const uint64_t args[1] = {device};
  dispatcher.ExecuteInterrupt(thread->thread_state(), kVblankHandlerAddress, args, 1);
}

void Start() {
  xrt::system::KernelState* kernel_state = xrt::system::kernel_state();
  if (vblank_running.load() || kernel_state == nullptr) {
    return;
  }
  vblank_running.store(true);
  // The setting is read here, on the thread that assigns settings.
  const uint64_t handler_digest = HandlerDigestValue();
  auto thread = xrt::kernel::MakeObject<xrt::system::XHostThread>(kernel_state, kVblankThreadStackSize, 0, [=] {
    RuntimeEnvironment env(handler_digest);
    RunVblankThread(env, vblank_running);
    return 0u;
  });
  thread->set_name("Pavik VBlank");
  std::lock_guard<std::mutex> lock(thread_mutex);
  vblank_thread = thread;
  if (const uint32_t status = vblank_thread->Create(); status != 0) {
    // A thread that never ran would never end: Stop must not wait for it.
    XRT_LOG_ERROR(xrt::GetLoggerRaw("core"),
                  "[pavik] vblank: the thread could not be created (status {:08X}); the game gets no vertical blank",
                  status);
    vblank_running.store(false);
    vblank_thread.reset();
  }
}

void Stop() {
  if (!vblank_running.exchange(false)) {
    return;
  }
  std::lock_guard<std::mutex> lock(thread_mutex);
  if (vblank_thread) {
    vblank_thread->Wait(0, 0, false, nullptr);
    vblank_thread.reset();
  }
}

}  // namespace orvane::pavik_vblank
