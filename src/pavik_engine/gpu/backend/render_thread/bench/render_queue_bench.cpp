// What handing draws to the render thread costs against drawing them where
// the game issues them, with real draws: the draw path's DrawStateLocked on
// a headless Video over Mesa's CPU Vulkan driver (the draw path tests'
// fixture: one 64 x 32 colour target, a whole-target triangle and a pixel
// shader drawing its constant 0). The device image is a device record in
// guest memory; between draws the game changes a few render states (the
// scissor and fetch-constant words no shader reads) and the constant group
// the pixel shader reads.
//   BM_DirectDraws: the state change and the draw on the game's thread,
//     under the device mutex.
//   BM_CapturedDraws: the state change and the capture (a snapshot delta)
//     on the game's thread, the rebuild and the same draw on the render
//     thread, through the render queue under the device mutex.
// Each batch of draws ends its frame (submitted) in both, and is timed until
// that is done. Both report draws per second; the runner prints the ratio
// of capture and replay to the direct cost beside its goal.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>

#include "draw_path_fixture.h"
#include "rhi/tests/vulkan_fixture.h"
#include "src/pavik_engine/gpu/backend/queued/device_capture.h"
#include "src/pavik_engine/gpu/backend/queued/device_rebuild.h"
#include "src/pavik_engine/gpu/backend/render_thread/render_queue.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"
#include "src/pavik_engine/gpu/guest/guest_records.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_list.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_prebuild.h"
#include "xrt/testkit/bench_ratio.h"

namespace pavik::gpu {
namespace {

using namespace testing_support;

constexpr int kDrawsPerBatch = 256;
constexpr const char* kListName = "pavik_queue_bench_pipelines.bin";

// The pipeline list the frame ends commit, a file of the benchmark's own.
void RemoveListFile() {
  std::error_code error;
  std::filesystem::path path = PipelineListPath();
  std::filesystem::remove(path, error);
  path += ".tmp";
  std::filesystem::remove(path, error);
}

// The draw path fixture kept open for the whole run, with a device record
// whose image is the fixture's drawable state. Between runs the device
// mutex is free, so that either thread can take it.
class BenchScene final : public DrawPathDrawTest {
 public:
  void TestBody() override {}

  bool Open() {
    SetUp();
    if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped()) return false;
    device_ = records::AllocPhysicalBlock(kDeviceRecordSize);
    if (device_ == 0) return false;
    std::memcpy(d().Bytes(), image_.data(), kDeviceImageSize);
    const bool drawn = RunDrawStateLocked(d().Bytes(), call_, nullptr);
    EndBatchFrameLocked();
    DeviceLock().unlock();
    return drawn;
  }
  void Close() {
    DeviceLock().lock();
    TearDown();
  }

  GuestDeviceState& d() { return *GuestDeviceRef::FromGuest(device_).host; }
  uint32_t device() const { return device_; }
  const DrawCall& call() const { return call_; }
  // Draws recorded into the target so far; the device mutex must be held or
  // no draw be running.
  uint64_t Writes() const { return surface_->writeCount; }

  // The batch's frame ended (submitted), the stream cache moved on and a new
  // frame opened.
  void EndBatchFrameLocked() {
    video().EndFrameLocked(nullptr, nullptr);
    AdvanceStreamCacheFrameLocked();
    video().EnsureCommandListLocked();
  }

  // Ends the frame and waits for both slots, so that the next run starts on
  // finished work.
  void Drain() {
    std::lock_guard lock(video().mutex);
    video().EndFrameLocked(nullptr, nullptr);
    video().RetireAllFramesLocked();
    video().EnsureCommandListLocked();
  }

 private:
  uint32_t device_ = 0;
};

BenchScene* g_scene = nullptr;

// The scene, opened on first use (null without a Vulkan device or when its
// draw was dropped).
BenchScene* Scene() {
  static const bool opened = [] {
    xrt::cvar::SetFlagByName("pavik_pipeline_list", kListName);
    RemoveListFile();
    auto* scene = new BenchScene;
    if (!scene->Open()) return false;
    g_scene = scene;
    return true;
  }();
  return opened ? g_scene : nullptr;
}

// The game between two draws: the scissor, fetch-constant words no shader
// reads, and the pixel shader's constant group 0 (marked dirty).
void ChangeState(GuestDeviceState& d, uint32_t n) {
  d.SetWord(1200 + 4 * (n % 16), n);
  PutImageWord(d.Bytes(), kWindowScissorBR, (kWidth - n % 2) | kHeight << 16);
  PutImageFloat(d.Bytes(), kPixelConstants, float(n & 0xFF) / 255.0f);
  PutImageFloat(d.Bytes(), kPixelConstants + 4, float(n & 1));
  d.dirty[1] = d.dirty[1].get() | (uint64_t{1} << 63);
}

void BM_DirectDraws(benchmark::State& state) {
  BenchScene* scene = Scene();
  if (scene == nullptr) return state.SkipWithError("no Vulkan device, or the scene's draw was dropped");
  GuestDeviceState& d = scene->d();
  std::mutex& device_mutex = Video::Get().mutex;
  const uint64_t writes = scene->Writes();
  uint32_t n = 0;
  for (auto _ : state) {
    for (int i = 0; i < kDrawsPerBatch; ++i) {
      ChangeState(d, ++n);
      std::lock_guard lock(device_mutex);
      std::memset(d.Bytes(), 0, 40);  // the draw consumes the dirty masks
      DrawStateLocked(d.Bytes(), &scene->call(), nullptr);
    }
    std::lock_guard lock(device_mutex);
    scene->EndBatchFrameLocked();
  }
  scene->Drain();
  if (scene->Writes() - writes != n) return state.SkipWithError("a draw was dropped");
  state.SetItemsProcessed(state.iterations() * kDrawsPerBatch);
}
BENCHMARK(BM_DirectDraws)->UseRealTime();

void BM_CapturedDraws(benchmark::State& state) {
  BenchScene* scene = Scene();
  if (scene == nullptr) return state.SkipWithError("no Vulkan device, or the scene's draw was dropped");
  GuestDeviceState& d = scene->d();
  render_thread::RenderQueue queue(Video::Get().mutex, {});
  CaptureChain& chain = DeviceCaptureChain();
  const uint64_t writes = scene->Writes();
  std::atomic<bool> ended{false};
  uint32_t n = 0;
  for (auto _ : state) {
    for (int i = 0; i < kDrawsPerBatch; ++i) {
      ChangeState(d, ++n);
      std::lock_guard lock(chain.lock());
      DrawCapture* capture = chain.CaptureDelta(scene->device(), scene->call()).release();
      queue.Enqueue([capture] { DeviceForDraw(std::unique_ptr<DrawCapture>(capture)); }, true, capture,
                    capture->image.data());
    }
    ended.store(false, std::memory_order_relaxed);
    queue.Enqueue(
        [&] {
          scene->EndBatchFrameLocked();
          ended.store(true, std::memory_order_release);
          ended.notify_one();
        },
        true);
    // Blocked, as the game's thread waits at the frame hand-over, so that
    // it leaves the driver's threads their cores.
    ended.wait(false, std::memory_order_acquire);
  }
  queue.Stop();
  chain.Reset();
  scene->Drain();
  if (scene->Writes() - writes != n) return state.SkipWithError("a draw was dropped");
  state.SetItemsProcessed(state.iterations() * kDrawsPerBatch);
}
BENCHMARK(BM_CapturedDraws)->UseRealTime();
ORVANE_BENCH_RATIO("draws captured and replayed on the render thread against direct draws", "BM_CapturedDraws",
                   "BM_DirectDraws", 1.15);

}  // namespace

// Ends the scene's frame and the pipeline pre-build threads and removes the
// benchmark's list file. The scene itself stays: pipeline keys point into
// its shader table.
void CloseScene() {
  if (g_scene != nullptr) {
    g_scene->Close();
    StopPipelinePrebuild();
  }
  RemoveListFile();
}

}  // namespace pavik::gpu

// The benchmark runner's main (the fixture's test kit brings GoogleTest's
// along, which this one replaces). The scene is closed after the runs,
// before the renderer's caches are destroyed at exit. The driver runs as
// in the game, without the validation layer.
int main(int argc, char** argv) {
  rhi::testing_support::PrepareVulkanEnvironmentWithoutValidation();
  const int result = xrt::testkit::RunBenchmarks(argc, argv);
  pavik::gpu::CloseScene();
  return result;
}
