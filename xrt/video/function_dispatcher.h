#pragma once
// Runs guest routines for the runtime's own threads: host threads that the
// kernel knows as guest threads (the vertical-blank source, the audio worker)
// call guest callbacks and raise guest interrupts through it.

#include <cstddef>
#include <cstdint>

#include "xrt/guest/memory.h"
#include "xrt/guest/thread_state.h"

namespace xrt::runtime {

class FunctionDispatcher {
 public:
  // The most arguments a call passes (r3 to r10).
  static constexpr size_t kMaxArguments = 8;

  explicit FunctionDispatcher(memory::Memory& memory) : memory_(memory) {}
  FunctionDispatcher(const FunctionDispatcher&) = delete;
  FunctionDispatcher& operator=(const FunctionDispatcher&) = delete;

  memory::Memory& memory() const { return memory_; }

  // Calls the guest routine at `address` on the calling host thread as a
  // host-to-guest call from `thread_state` (a fresh context below its stack
  // pointer, HostToGuestCall), with `thread_state` as the calling thread's
  // guest state for the length of the call. Gives r3; 0, with an error line,
  // without a thread state or with more than kMaxArguments arguments.
  uint64_t Execute(ThreadState* thread_state, uint32_t address, const uint64_t* args,
                   size_t arg_count);

  // The same as a guest interrupt: the routine runs inside the global
  // critical region, so it never runs while a guest thread has interrupts
  // disabled, and a guest thread that disables them waits until it is done.
  uint64_t ExecuteInterrupt(ThreadState* thread_state, uint32_t address, const uint64_t* args,
                            size_t arg_count);

 private:
  memory::Memory& memory_;
};

}  // namespace xrt::runtime
