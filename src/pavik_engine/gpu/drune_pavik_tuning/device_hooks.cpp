/*
 * Applies the tuning settings around device creation and runs the thread that saves the pipeline
 * cache. BeforeDeviceCreated hands the barrier, robustness and cache options to the render
 * interface, and OnDeviceCreated then starts the saver if the cache is in use. Pipeline builds
 * report through two atomics, which the saver reads at its periodic check. StopPipelineCacheSaver
 * wakes and joins the thread before the last save.
 */
#include "src/pavik_engine/gpu/drune_pavik_tuning/device_hooks.h"

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <limits>
#include <mutex>
#include <thread>

#include "rhi/rhi.h"
#include "src/pavik_engine/gpu/drune_pavik_record/record_worker.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/pavik_settings.h"
#include "src/pavik_engine/orvane_pavik_vblank/monotonic_clock.h"
#include "xrt/base/filesystem.h"
#include "xrt/base/logging.h"

namespace drune::pavik_gpu {
namespace {

// How often the saver checks: every 5 s under the quiet rule, every 60 s without it.
constexpr uint64_t kQuietPeriodNs = 5'000'000'000;
constexpr uint64_t kMinutePeriodNs = 60'000'000'000;
// One wait lasts 24 hours at most; the loop around it tests the deadline again.
constexpr uint64_t kMaxWaitMs = 86'400'000;

struct Saver {
  rhi::RenderDevice* device = nullptr;
  std::thread thread;
  bool stop = false;
  std::mutex lock;
  std::condition_variable wake;
};

Saver g_saver;
std::atomic<uint64_t> g_change_count{0};
std::atomic<uint64_t> g_last_change_ms{0};
// Guards g_key_source, apart from the saver's lock.
std::mutex g_key_source_mutex;
PipelineCacheKeySource g_key_source;

using xrt::CoreLog;
uint64_t NowMs() { return orvane::pavik_vblank::MonotonicNanoseconds() / 1'000'000; }

// Holds the saver's lock except while it saves, and gives it up inside wait_for. The quiet setting
// is read once, so a later change does not reach a running saver.
void SaverThread() {
  std::unique_lock<std::mutex> lock(g_saver.lock);
  const bool quiet = GpuEnhancement(CacheSaveQuietSetting());
  // Starts at the present count: pipelines noted before this point do not ask for a save.
  uint64_t seen = g_change_count.load();
  uint64_t last_save_ms = NowMs();
  const uint64_t period = quiet ? kQuietPeriodNs : kMinutePeriodNs;
  for (;;) {
    const uint64_t start = orvane::pavik_vblank::MonotonicNanoseconds();
    // Saturates instead of wrapping, since a wrapped deadline would already lie in the past.
    const uint64_t deadline =
        start > std::numeric_limits<uint64_t>::max() - period ? std::numeric_limits<uint64_t>::max() : start + period;
    // A wake-up may be spurious or early, so both the stop flag and the clock are tested again
    // after each wait.
    while (!g_saver.stop) {
      const uint64_t now = orvane::pavik_vblank::MonotonicNanoseconds();
      if (now >= deadline) break;
      // Rounded up to whole milliseconds: with 1 ns left, (1 + 999,999) / 1,000,000 gives 1 ms.
      // Rounding down would give 0 and spin until the deadline.
      const uint64_t wait_ms = std::min<uint64_t>((deadline - now + 999'999) / 1'000'000, kMaxWaitMs);
      g_saver.wake.wait_for(lock, std::chrono::milliseconds(wait_ms));
    }
    if (g_saver.stop) break;
    // Released during the save, so that StopPipelineCacheSaver can set the flag meanwhile. Its
    // notification may then find no waiter, but the flag is seen once the lock is taken again.
    lock.unlock();
    if (!quiet) {
      SaveNow("new pipelines in the last minute");
    } else {
      const SaverCheck check{g_change_count.load(), NowMs(), g_last_change_ms.load(std::memory_order_relaxed)};
      if (const char* reason = QuietRuleReason(check, seen, last_save_ms)) SaveNow(reason);
    }
    lock.lock();
  }
}

}  // namespace

void SetPipelineCacheKeySource(PipelineCacheKeySource source) {
  std::lock_guard<std::mutex> lock(g_key_source_mutex);
  g_key_source = std::move(source);
}

std::string PipelineCacheKey() {
  PipelineCacheKeySource source;
  {
    // Copied under the lock and called outside it, so a slow source does not block
    // SetPipelineCacheKeySource.
    std::lock_guard<std::mutex> lock(g_key_source_mutex);
    source = g_key_source;
  }
  return PipelineCacheKeyText(source ? source() : PipelineCacheKeyParts{});
}

std::string PipelineCacheKeyText(const PipelineCacheKeyParts& parts) {
  // Default parts give "pavik|layout 7|spirv 0 0|entries 0". The package part follows without a
  // separator because it brings its own "|".
  return fmt::format("pavik|layout {}|spirv {} {}|entries {}{}", parts.layout, parts.spirv_a, parts.spirv_b,
                     parts.entries, parts.package_key);
}

void BeforeDeviceCreated() {
  spdlog::logger* log = CoreLog();
  if (log->should_log(spdlog::level::info)) {
    XRT_LOG_INFO(log, "[pavik] drune_pavik_exact_streams {}; drune_pavik_keep_gpu_written {}{}; drune_pavik_memory_policy {}{}",
                 ExactStreamsSetting(), KeepGpuWrittenSetting(),
                 DiagPoisonSlotsSetting() ? " (TEST: drune_pavik_diag_poison_slots)" : "", MemoryPolicySetting(),
                 MemoryPolicySetting()
                     ? fmt::format(" (textures reserve {} MB, stream cache {} MB and {} s idle, upload trim {} frames)",
                                   TexturesReserveMbSetting(), StreamCacheMbSetting(), StreamCacheIdleSSetting(),
                                   UploadTrimFramesSetting())
                     : std::string());
  }
  if (pavik::gpu::ActiveBackend() != pavik::gpu::Backend::Vulkan) return;
  const bool precise = GpuEnhancement(PreciseBarriersSetting());
  {
    StatsState& stats = Stats();
    std::lock_guard<std::mutex> lock(stats.lock);
    // Kept for the A/B test, which restores this value when it switches barriers back on.
    stats.precise_barriers_copy = precise;
  }
  rhi::SetPreciseBarriers(precise);
  rhi::SetPipelineRobustnessOff(GpuEnhancement(orvane::pavik::RobustnessOffFlag()));
  if (!GpuEnhancement(PipelineCacheSetting())) return;

  const std::filesystem::path folder = xrt::filesystem::GetExecutableFolder() / "cache";
  std::error_code error;
  std::filesystem::create_directories(folder, error);  // the load and the save report their own failures
  const std::filesystem::path file = folder / "pavik_pipelines.bin";
  const std::string key = PipelineCacheKey();
  const std::string path = xrt::path_to_utf8(file);
  rhi::SetPipelineCacheFile(path, key);
  XRT_LOG_INFO(log, "[pavik] pipeline cache {} (drune_pavik_pipeline_cache), key \"{}\"", path, key);
}

void OnDeviceCreated(rhi::RenderDevice* device) {
  if (device == nullptr) return;
  const bool vulkan = pavik::gpu::ActiveBackend() == pavik::gpu::Backend::Vulkan;
  if (vulkan) {
    const bool robust_off = GpuEnhancement(orvane::pavik::RobustnessOffFlag());
    const char* state = !robust_off ? "as the device has it (key off)"
                        : rhi::PipelineRobustnessSupported(device)
                            ? "off for the game's pipelines (VK_EXT_pipeline_robustness)"
                            : "as the device has it (no VK_EXT_pipeline_robustness)";
    XRT_LOG_INFO(CoreLog(), "[pavik] pipeline robustness (drune_gpu_robustness_off): {}", state);
  }
  if (!vulkan || !GpuEnhancement(PipelineCacheSetting())) return;
  // The new thread takes this lock first, so it cannot run ahead of the assignments below.
  std::lock_guard<std::mutex> lock(g_saver.lock);
  g_saver.device = device;
  g_saver.stop = false;
  g_saver.thread = std::thread(SaverThread);
}

void NotePipelineCacheChange() {
  g_change_count.fetch_add(1);
  g_last_change_ms.store(NowMs(), std::memory_order_relaxed);
}

void SaveNow(const char* reason) {
  rhi::RenderDevice* device = g_saver.device;
  if (device == nullptr || !device->savePipelineCache()) return;
  XRT_LOG_INFO(CoreLog(), "[pavik] pipeline cache saved ({})", reason);
}

void StopPipelineCacheSaver() {
  record::Stop();
  // Not joinable when no saver was started or it has already been joined, so a repeated call ends
  // here.
  if (!g_saver.thread.joinable()) return;
  {
    // The lock must be released before the join: the saver needs it to see the flag, and holding
    // it would deadlock.
    std::lock_guard<std::mutex> lock(g_saver.lock);
    g_saver.stop = true;
  }
  g_saver.wake.notify_all();
  g_saver.thread.join();
  // The saver has ended, so this save cannot overlap one of its own.
  SaveNow("exit");
}

const char* QuietRuleReason(const SaverCheck& check, uint64_t& seen, uint64_t& last_save_ms) {
  // Needs a new pipeline and at least 60,000 ms since the last save. With the last save at 40,000
  // and now at 100,000, a last change at 85,000 gives the 15 s reason, while one at 99,000 gives
  // null until 340,000, when the 5 minute reason applies.
  if (check.change_count == seen || check.now_ms - last_save_ms <= 59'999) return nullptr;
  const char* reason = nullptr;
  if (check.now_ms - check.last_change_ms > 14'999) {
    reason = "no pipeline built for 15 s";
  } else if (check.now_ms - last_save_ms > 299'999) {
    reason = "5 minutes of compiling";
  }
  // Without a save both values stay as they are, so the pending change still counts at the next
  // check.
  if (reason != nullptr) {
    seen = check.change_count;
    last_save_ms = check.now_ms;
  }
  return reason;
}

}  // namespace drune::pavik_gpu
