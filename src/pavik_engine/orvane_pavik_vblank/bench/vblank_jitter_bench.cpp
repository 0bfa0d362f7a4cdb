// Vertical-blank jitter of the timer at 60 Hz against a plain absolute
// clock_nanosleep loop that does nothing else: 600 intervals per run, the
// median and 99th-percentile deviation from the ideal tick as counters.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include <time.h>

#include "src/pavik_engine/orvane_pavik_vblank/monotonic_clock.h"
#include "src/pavik_engine/orvane_pavik_vblank/vblank_pacer.h"
#include "xrt/base/cvar.h"

namespace {

using orvane::pavik_vblank::MonotonicNanoseconds;

constexpr int kIntervals = 600;
constexpr uint64_t kPeriodNs = 1'000'000'000 / 60;

void ReportDeviation(benchmark::State& state, std::vector<int64_t> deviations) {
  for (int64_t& d : deviations) d = d < 0 ? -d : d;
  std::sort(deviations.begin(), deviations.end());
  state.counters["median_us"] = double(deviations[deviations.size() / 2]) / 1000.0;
  state.counters["p99_us"] = double(deviations[deviations.size() * 99 / 100]) / 1000.0;
}

// The vertical-blank timer on the host clock; each raise notes its time.
class HostTimerEnvironment final : public orvane::pavik_vblank::VblankEnvironment {
 public:
  explicit HostTimerEnvironment(std::atomic<bool>& running) : running_(running) { raises.reserve(kIntervals + 2); }
  std::vector<uint64_t> raises;

  uint64_t Now() override { return MonotonicNanoseconds(); }
  void Sleep(uint64_t microseconds) override {
    timespec duration{time_t(microseconds / 1'000'000), long(microseconds % 1'000'000) * 1000};
    nanosleep(&duration, nullptr);
  }
  void YieldThread() override { std::this_thread::yield(); }
  void RaiseVblank() override {
    raises.push_back(MonotonicNanoseconds());
    if (raises.size() > kIntervals) running_.store(false);
  }
  void RaisePriority() override {}
  double VideoModeRefresh() override { return 60.0; }
  bool VblankPerSwap() override { return false; }
  uint64_t GuestSwapCount() override { return 0; }
  bool WaitSwapForVblank(uint64_t&, const std::atomic<bool>&) override { return false; }
  bool PresentWaitActive() override { return false; }
  uint64_t PresentCount() override { return 0; }
  int WaitForPresent(uint64_t, uint64_t, uint64_t*) override { return -1; }
  double DisplayRefresh() override { return 0; }
  bool StartWatcher(std::function<void()>) override { return false; }
  void JoinWatcher() override {}
  void WaitFor(std::condition_variable&, std::unique_lock<std::mutex>&, uint64_t) override {}

 private:
  std::atomic<bool>& running_;
};

void BM_VblankTimerJitter(benchmark::State& state) {
  xrt::cvar::SetFlagByName("orvane_vblank_display_sync", "false");
  std::vector<int64_t> deviations;
  for (auto _ : state) {
    std::atomic<bool> running{true};
    HostTimerEnvironment env(running);
    orvane::pavik_vblank::RunVblankThread(env, running);
    for (size_t i = 1; i < env.raises.size(); i++) {
      deviations.push_back(int64_t(env.raises[i] - env.raises[0]) - int64_t(i * kPeriodNs));
    }
  }
  ReportDeviation(state, std::move(deviations));
}
BENCHMARK(BM_VblankTimerJitter)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PlainNanosleepJitter(benchmark::State& state) {
  std::vector<int64_t> deviations;
  for (auto _ : state) {
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    const uint64_t start = MonotonicNanoseconds();
    for (int i = 1; i <= kIntervals; i++) {
      next.tv_nsec += long(kPeriodNs);
      while (next.tv_nsec >= 1'000'000'000) {
        next.tv_nsec -= 1'000'000'000;
        next.tv_sec++;
      }
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
      deviations.push_back(int64_t(MonotonicNanoseconds() - start) - int64_t(uint64_t(i) * kPeriodNs));
    }
  }
  ReportDeviation(state, std::move(deviations));
}
BENCHMARK(BM_PlainNanosleepJitter)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
