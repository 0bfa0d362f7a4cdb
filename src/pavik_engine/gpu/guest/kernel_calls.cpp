/*
 * Runs a guest call on a register file of its own, built on the host stack. Both entry points pass
 * WithFreshContext a closure that does the actual call; it fills the registers, runs the closure
 * and returns the low 32 bits of r3.
 */
#include "src/pavik_engine/gpu/guest/kernel_calls.h"

#include <cstring>

#include "xrt/guest/imports.h"
#include "xrt/guest/memory.h"
#include "xrt/guest/thread_state.h"

namespace pavik::gpu {

namespace {

template <typename Run>
uint32_t WithFreshContext(std::initializer_list<uint64_t> args, Run run) {
  xrt::runtime::ThreadState* caller = xrt::runtime::ThreadState::Get();
  alignas(16) PPCContext ctx;
  std::memset(static_cast<void*>(&ctx), 0, sizeof(ctx));
  ctx.msr = kMsrHostCall;
  // On a thread without a guest state, r1 and r13 stay zero, and the floating-point control word
  // is neither taken over nor handed back.
  if (caller) {
    ctx.r1 = caller->context().r1 - xrt::runtime::kHostCallStackGap;
    ctx.r13 = caller->context().r13;
    ctx.fpscr = caller->context().fpscr;
  }
  unsigned reg = 3;
  for (uint64_t arg : args) ctx.gpr(reg++) = arg;
  run(ctx, xrt::memory::ActiveMembase());
  if (caller) caller->context().fpscr = ctx.fpscr;
  return static_cast<uint32_t>(ctx.r3);
}

}  // namespace

uint32_t CallKernelExport(std::string_view name, std::initializer_list<uint64_t> args) {
  return WithFreshContext(args, [&](PPCContext& ctx, uint8_t* base) {
    xrt::runtime::CallImport(name, ctx, base);
  });
}

uint32_t CallGuestRoutine(RecompiledFunction routine, std::initializer_list<uint64_t> args) {
  return WithFreshContext(args, [&](PPCContext& ctx, uint8_t* base) { routine(ctx, base); });
}

}  // namespace pavik::gpu
