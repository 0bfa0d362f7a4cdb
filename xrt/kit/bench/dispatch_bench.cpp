// A call through the dispatcher (the image's host-function table, as every
// indirect guest call makes it) against a plain C++ indirect call.

#include <benchmark/benchmark.h>

#include "xrt/guest/code_space.h"
#include "xrt/guest/memory.h"
#include "xrt/kit/guest_image.h"
#include "xrt/kit/routine.h"

namespace {

using namespace xrt;

constexpr uint32_t kTarget = 0x82010040;

void Increment(PPCContext& ctx, uint8_t*) { ctx.r3 += 1; }

struct Space {
  memory::Memory memory;
  std::unique_ptr<runtime::CodeSpace> code;
  // The image has no symbols, so binding it adds only the table and a describer; the target is
  // registered with the code space directly.
  kit::GuestImage image{"bench", {}};
  Space() {
    memory.Initialize();
    memory::SetActiveMemory(&memory);
    code = std::make_unique<runtime::CodeSpace>(memory);
    runtime::SetActiveCodeSpace(code.get());
    PPCImageInfo info{};
    info.image_base = 0x82000000;
    info.image_size = 0x20000;
    // The target lies 0x40 bytes into this 0x1000-byte code range.
    info.code_base = 0x82010000;
    info.code_size = 0x1000;
    image.Bind(*code, info);
    code->RegisterFunction(kTarget, &Increment);
  }
};

void BM_PlainIndirectCall(benchmark::State& state) {
  PPCContext ctx{};
  // Volatile makes the loop reload the pointer, so the compiler can't inline the callee and the
  // call stays indirect.
  RecompiledFunction volatile function = &Increment;
  for (auto _ : state) {
    function(ctx, nullptr);
    benchmark::DoNotOptimize(ctx.r3);
  }
}
BENCHMARK(BM_PlainIndirectCall);

void BM_DispatcherCall(benchmark::State& state) {
  // Static, so the setup runs once even when the library enters this function several times, and
  // stays outside the timed loop.
  static Space space;
  PPCContext ctx{};
  kit::GuestContext c{ctx, space.memory.virtual_membase(), space.image};
  // Reloaded on each pass, so the lookup can't be specialised for a constant address.
  uint32_t volatile target = kTarget;
  for (auto _ : state) {
    c.Call(target);
    benchmark::DoNotOptimize(ctx.r3);
  }
}
BENCHMARK(BM_DispatcherCall);

}  // namespace
