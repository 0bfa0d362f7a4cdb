// What the Direct3D interception costs the game: a hooked state setter
// (called through its hook-table slot, as a plug-in calls it: register
// write and dirty bit) against a plain host store of the same word and bit,
// inline and as a host function call,
// and the bytes a draw carries to the render thread with snapshot deltas
// against the whole device image.

#include <benchmark/benchmark.h>

#include <random>

#include "src/pavik_engine/gpu/backend/queued/device_capture.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/device_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/device_setters.h"
#include "src/pavik_engine/gpu/d3d/hooks/bench/guest_device_space.h"
#include "xrt/testkit/bench_ratio.h"

namespace pavik::gpu {
namespace {

using bench::GuestDeviceSpace;
using bench::TheSpace;

void BM_PlainStoreOfTheWord(benchmark::State& state) {
  GuestDeviceState* volatile target = &TheSpace().d();
  uint32_t value = 0;
  for (auto _ : state) {
    GuestDeviceState& d = *target;
    d.vertex_declaration = ++value;
    d.dirty[2] |= uint64_t{1} << 19;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainStoreOfTheWord);

// The same store as an ordinary host function call: what a native setter
// would cost without the guest calling convention.
[[gnu::noinline]] void PlainSetter(GuestDeviceState* d, uint32_t value) {
  d->vertex_declaration = value;
  d->dirty[2] |= uint64_t{1} << 19;
}

void BM_PlainStoreCall(benchmark::State& state) {
  GuestDeviceState* target = &TheSpace().d();
  void (*volatile setter)(GuestDeviceState*, uint32_t) = &PlainSetter;
  uint32_t value = 0;
  for (auto _ : state) {
    setter(target, ++value);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainStoreCall);

void BM_HookedSetVertexDeclaration(benchmark::State& state) {
  GuestDeviceSpace& space = TheSpace();
  PPCContext ctx{};
  uint8_t* base = space.memory.virtual_membase();
  // Called through a slot of the table, as the plug-in libraries call it.
  RecompiledFunction volatile hook = &D3DDevice_SetVertexDeclaration_hook;
  uint32_t value = 0;
  for (auto _ : state) {
    ctx.r3 = space.device;
    ctx.r4 = ++value;
    hook(ctx, base);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_HookedSetVertexDeclaration);

// A recorded synthetic frame: each draw changes a few states and constants,
// as a game's draws do; counts the bytes each capture carries.
void BM_DeltaBytesPerDraw(benchmark::State& state) {
  GuestDeviceSpace& space = TheSpace();
  const GuestDeviceRef device = GuestDeviceRef::FromGuest(space.device);
  CaptureChain chain({true, false});
  std::mt19937 random(3);
  DrawCall call;
  uint64_t bytes = 0;
  uint64_t draws = 0;
  for (auto _ : state) {
    if (draws % 200 == 0) chain.Reset();  // a frame of 200 draws
    for (int i = 0; i < 3; ++i) {
      const uint32_t r = static_cast<uint32_t>(random());
      switch (r % 4) {
        case 0: RenderStateSetterTable[10 + r % 91](device, random() % 16); break;
        case 1: DeviceSetScissorRect(device, 0, 0, 100 + r % 500, 480); break;
        case 2: DeviceSetVertexShader(device, 0x1000 + r % 8); break;
        default: {
          const uint32_t constant = r % 256;
          device->constants0[constant][0] = r;
          device->dirty[0] |= uint64_t{1} << (63 - constant / 4);
        }
      }
    }
    std::lock_guard lock(chain.lock());
    auto capture = chain.CaptureDelta(space.device, call);
    size_t length = kDeviceImageSize;
    if (capture->kind == CaptureKind::kDelta) {
      uint64_t header[4];
      std::memcpy(header, capture->image.data(), sizeof(header));
      length = kDeltaHeaderSize;
      for (int w = 0; w < 2; ++w) {
        for (uint64_t m = header[w]; m; m &= m - 1) {
          length += ChunkSize(w * 64 + static_cast<uint32_t>(std::countr_zero(m)));
        }
      }
      length += 64 * static_cast<size_t>(std::popcount(header[2]) + std::popcount(header[3]));
    }
    bytes += length;
    ++draws;
  }
  state.counters["bytes_per_draw"] = static_cast<double>(bytes) / static_cast<double>(draws);
  state.counters["whole_image_bytes"] = kDeviceImageSize;
}
BENCHMARK(BM_DeltaBytesPerDraw);


ORVANE_BENCH_RATIO("a state setter through its hook slot against the inline store", "BM_HookedSetVertexDeclaration",
                   "BM_PlainStoreOfTheWord", 1.5);

}  // namespace
}  // namespace pavik::gpu
