/*
 * Keeps the register state of guest threads and lets host code call guest routines on it. Prepare
 * fills a state, Bind attaches it to the running host thread and Get finds it again.
 * HostToGuestCall runs a routine on a temporary context, so the caller's registers survive except
 * for the floating-point control word.
 */
#include "xrt/guest/thread_state.h"

#include <cstring>

#include "xrt/guest/code_space.h"
#include "xrt/guest/memory.h"

namespace xrt::runtime {
namespace {

// Not owned: a bound state must outlive its binding.
thread_local ThreadState* t_state = nullptr;

// Room above the initial stack pointer for the frame header and parameter
// area that the thread's first routine may read its arguments from.
constexpr uint32_t kStackTopReserve = 0x100;

}  // namespace

void ThreadState::Prepare(uint32_t stack_base, uint32_t stack_size, uint32_t tls_address,
                          uint32_t thread_id) {
  // Wipes every register, so it has to come before the assignments below.
  std::memset(static_cast<void*>(&context_), 0, sizeof(context_));
  stack_base_ = stack_base;
  stack_size_ = stack_size;
  tls_address_ = tls_address;
  thread_id_ = thread_id;
  // A stack at 0x70000000 of 0x10000 bytes gives r1 = 0x7000FF00.
  context_.r1 = stack_base + stack_size - kStackTopReserve;
  context_.r13 = tls_address;
  context_.msr = kMsrHostCall;
  context_.fpscr = kFpscrScalar;
}

ThreadState* ThreadState::Get() { return t_state; }

ThreadState* ThreadState::Bind(ThreadState* state) {
  ThreadState* previous = t_state;
  t_state = state;
  return previous;
}

uint64_t HostToGuestCall(ThreadState& caller, uint32_t address, std::span<const uint64_t> args) {
  PPCContext& from = caller.context();
  alignas(16) PPCContext ctx;
  std::memset(static_cast<void*>(&ctx), 0, sizeof(ctx));
  ctx.msr = kMsrHostCall;
  ctx.r1 = from.r1 - kHostCallStackGap;
  ctx.r13 = from.r13;
  ctx.fpscr = from.fpscr;
  // Fills r3 to r10; arguments after the eighth are dropped.
  for (size_t i = 0; i < args.size() && i < 8; ++i) ctx.gpr(3 + static_cast<unsigned>(i)) = args[i];

  memory::Memory* memory = memory::ActiveMemory();
  ctx.last_indirect_target = address;
  RecompiledFunction function = ResolveIndirectFunction(address);
  // Reporting throws GuestThreadStop, so a null function is not called.
  if (!function) ReportMissingFunction(ctx, address, "host");
  function(ctx, memory ? memory->virtual_membase() : nullptr);
  from.fpscr = ctx.fpscr;
  return ctx.r3;
}

}  // namespace xrt::runtime
