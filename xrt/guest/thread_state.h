#pragma once
// Per-thread guest state: the register file of a thread that runs guest code,
// with its guest stack and thread-local block.

#include <cstdint>
#include <span>

#include "xrt/guest/ppc_context.h"

namespace xrt::runtime {

class ThreadState {
 public:
  ThreadState() = default;
  ThreadState(const ThreadState&) = delete;
  ThreadState& operator=(const ThreadState&) = delete;

  PPCContext& context() { return context_; }
  uint32_t stack_base() const { return stack_base_; }  // lowest address
  uint32_t stack_size() const { return stack_size_; }
  uint32_t tls_address() const { return tls_address_; }
  uint32_t thread_id() const { return thread_id_; }

  // Sets up the context for a thread whose stack and thread-local block are
  // already allocated: r1 near the top of the stack, r13 at the block.
  void Prepare(uint32_t stack_base, uint32_t stack_size, uint32_t tls_address, uint32_t thread_id);

  // The state of the calling thread, or null on a thread that runs no guest code.
  static ThreadState* Get();
  // Binds a state to the calling thread (null to unbind) and returns the previous one.
  static ThreadState* Bind(ThreadState* state);

 private:
  alignas(16) PPCContext context_{};
  uint32_t stack_base_ = 0;
  uint32_t stack_size_ = 0;
  uint32_t tls_address_ = 0;
  uint32_t thread_id_ = 0;
};

// Space a host-to-guest call leaves below the caller's stack pointer.
inline constexpr uint32_t kHostCallStackGap = 0x70;

// Calls the guest routine at `address` from host code running on a guest
// thread or a registered host thread: a fresh context with the host-call
// machine state, r1 below the caller's, r13 and the floating-point control
// word copied from the caller (and the control word copied back afterwards).
// The arguments go to r3 onwards; returns r3.
uint64_t HostToGuestCall(ThreadState& caller, uint32_t address, std::span<const uint64_t> args);

}  // namespace xrt::runtime
