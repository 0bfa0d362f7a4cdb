/*
 * Calls guest routines on the calling host thread. ExecuteInterrupt only adds the global critical
 * region around Execute, so both kinds of call share the same checks, binding and result.
 */
#include "xrt/video/function_dispatcher.h"

#include <mutex>
#include <span>

#include "xrt/base/logging.h"
#include "xrt/guest/critical_region.h"

namespace xrt::runtime {
namespace {

spdlog::logger* Log() {
  static spdlog::logger* logger = GetLoggerRaw("cpu");
  return logger;
}

// Binds a thread state to the calling thread for one call.
class ScopedThreadState {
 public:
  // Bind gives back the state bound before, which the destructor restores, so nested calls unwind
  // in reverse order.
  explicit ScopedThreadState(ThreadState* state) : previous_(ThreadState::Bind(state)) {}
  ~ScopedThreadState() { ThreadState::Bind(previous_); }
  ScopedThreadState(const ScopedThreadState&) = delete;
  ScopedThreadState& operator=(const ScopedThreadState&) = delete;

 private:
  ThreadState* previous_;
};

}  // namespace

uint64_t FunctionDispatcher::Execute(ThreadState* thread_state, uint32_t address,
                                     const uint64_t* args, size_t arg_count) {
  if (!thread_state) {
    XRT_LOG_ERROR(Log(), "Guest routine {:08X} called without a guest thread state", address);
    return 0;
  }
  // Exactly kMaxArguments still pass. A routine may itself answer 0, so only the log line marks a
  // refusal.
  if (arg_count > kMaxArguments) {
    XRT_LOG_ERROR(Log(), "Guest routine {:08X} called with {} arguments; at most {} fit", address,
                  arg_count, kMaxArguments);
    return 0;
  }
  ScopedThreadState bound(thread_state);
  return HostToGuestCall(*thread_state, address, std::span(args, arg_count));
}

uint64_t FunctionDispatcher::ExecuteInterrupt(ThreadState* thread_state, uint32_t address,
                                              const uint64_t* args, size_t arg_count) {
  // Taken before Execute binds the state and released after the old binding is back.
  std::lock_guard region(GlobalCriticalRegion());
  return Execute(thread_state, address, args, arg_count);
}

}  // namespace xrt::runtime
