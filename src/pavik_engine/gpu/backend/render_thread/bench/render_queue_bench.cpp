// What handing draws to the render thread costs against drawing them where
// the game issues them. A synthetic draw reads what a draw reads of the
// device image (the fetch constants, render states and the float
// constants); between draws the game changes a few render states and one
// constant group.
//   BM_DirectDraws: the state change and the draw on the game's thread.
//   BM_CapturedDraws: the state change and the capture (a snapshot delta)
//     on the game's thread, the rebuild and the same draw on the render
//     thread, through the render queue under the device mutex; each batch
//     of draws is timed until the render thread has drawn its last one.
// Both report draws per second; capture and replay should stay within
// 1.5 times the direct cost.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "src/pavik_engine/gpu/backend/queued/device_capture.h"
#include "src/pavik_engine/gpu/backend/queued/device_rebuild.h"
#include "src/pavik_engine/gpu/backend/render_thread/render_queue.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"
#include "src/pavik_engine/gpu/d3d/hooks/bench/guest_device_space.h"

namespace pavik::gpu {
namespace {

constexpr int kDrawsPerBatch = 256;

using bench::GuestDeviceSpace;
using bench::TheSpace;

// The game between two draws: a few render states and one constant group.
void ChangeState(GuestDeviceState& d, uint32_t n) {
  d.SetWord(1200 + 4 * (n % 16), n);
  d.SetWord(10200 + 4 * (n % 8), n * 3);
  d.SetWord(kConstantArea0 + 64 * (n % 64), n);
  d.dirty[0] = d.dirty[0].get() | (uint64_t{1} << (63 - n % 64));
}

// Reads the device image as a draw does: every byte of the fetch constants,
// render states and both constant areas.
[[gnu::noinline]] uint64_t SyntheticDraw(const uint8_t* image) {
  uint64_t sum = 0;
  for (uint32_t offset = 1152; offset < kDeviceImageSize - 7; offset += 8) {
    uint64_t word;
    std::memcpy(&word, image + offset, 8);
    sum = sum * 31 + word;
  }
  return sum;
}

void BM_DirectDraws(benchmark::State& state) {
  GuestDeviceSpace& space = TheSpace();
  GuestDeviceState& d = space.d();
  uint32_t n = 0;
  for (auto _ : state) {
    for (int i = 0; i < kDrawsPerBatch; ++i) {
      ChangeState(d, ++n);
      std::memset(d.Bytes(), 0, 40);  // the draw consumes the dirty masks
      benchmark::DoNotOptimize(SyntheticDraw(d.Bytes()));
    }
  }
  state.SetItemsProcessed(state.iterations() * kDrawsPerBatch);
}
BENCHMARK(BM_DirectDraws)->UseRealTime();

void BM_CapturedDraws(benchmark::State& state) {
  GuestDeviceSpace& space = TheSpace();
  GuestDeviceState& d = space.d();
  std::mutex device_mutex;
  render_thread::RenderQueue queue(device_mutex, {});
  CaptureChain chain({true, false});
  DeviceRebuilder rebuilder(chain.options());
  DrawCall call;
  std::atomic<int> drawn{0};
  uint64_t serial = 0;
  uint32_t n = 0;
  for (auto _ : state) {
    drawn.store(0, std::memory_order_relaxed);
    for (int i = 0; i < kDrawsPerBatch; ++i) {
      ChangeState(d, ++n);
      std::lock_guard lock(chain.lock());
      DrawCapture* capture = chain.CaptureDelta(space.device, call).release();
      queue.Enqueue(
          [&, capture] {
            std::unique_ptr<DrawCapture> owned(capture);
            const DeviceRebuilder::Draw draw = rebuilder.Apply(*owned, ++serial);
            benchmark::DoNotOptimize(SyntheticDraw(draw.image));
            drawn.fetch_add(1, std::memory_order_release);
          },
          true, capture, capture->image.data());
    }
    while (drawn.load(std::memory_order_acquire) != kDrawsPerBatch) std::this_thread::yield();
  }
  state.SetItemsProcessed(state.iterations() * kDrawsPerBatch);
}
BENCHMARK(BM_CapturedDraws)->UseRealTime();

}  // namespace
}  // namespace pavik::gpu
