// Vertical-blank jitter and CPU of the timer at 60 Hz against a plain
// absolute clock_nanosleep loop that does nothing else: 600 intervals per
// run on a thread of their own, the median and 99th-percentile deviation
// from the ideal tick and the thread's CPU time in percent of a core as
// counters.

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

uint64_t ThreadCpuNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return uint64_t(now.tv_sec) * 1'000'000'000ull + uint64_t(now.tv_nsec);
}

// One run of `body` on a thread of its own, as the vertical-blank thread
// has: its deviations and the share of a core it used.
struct Run {
  std::vector<int64_t> deviations;
  double cpu_percent = 0;
};
template <typename Body>
Run OnOwnThread(Body body) {
  Run run;
  std::thread thread([&] {
    const uint64_t wall = MonotonicNanoseconds();
    const uint64_t cpu = ThreadCpuNanoseconds();
    run.deviations = body();
    run.cpu_percent = 100.0 * double(ThreadCpuNanoseconds() - cpu) / double(MonotonicNanoseconds() - wall);
  });
  thread.join();
  return run;
}

void Report(benchmark::State& state, std::vector<int64_t> deviations, double cpu_percent) {
  for (int64_t& d : deviations) d = d < 0 ? -d : d;
  std::sort(deviations.begin(), deviations.end());
  state.counters["median_us"] = double(deviations[deviations.size() / 2]) / 1000.0;
  state.counters["p99_us"] = double(deviations[deviations.size() * 99 / 100]) / 1000.0;
  state.counters["cpu_percent"] = cpu_percent;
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
  // The program's thread raises its priority; the bench's keeps its own.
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
  Run run;
  for (auto _ : state) {
    run = OnOwnThread([] {
      std::atomic<bool> running{true};
      HostTimerEnvironment env(running);
      orvane::pavik_vblank::RunVblankThread(env, running);
      std::vector<int64_t> deviations;
      for (size_t i = 1; i < env.raises.size(); i++) {
        deviations.push_back(int64_t(env.raises[i] - env.raises[0]) - int64_t(i * kPeriodNs));
      }
      return deviations;
    });
  }
  Report(state, std::move(run.deviations), run.cpu_percent);
}
BENCHMARK(BM_VblankTimerJitter)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PlainNanosleepJitter(benchmark::State& state) {
  Run run;
  for (auto _ : state) {
    run = OnOwnThread([] {
      std::vector<int64_t> deviations;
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
      return deviations;
    });
  }
  Report(state, std::move(run.deviations), run.cpu_percent);
}
BENCHMARK(BM_PlainNanosleepJitter)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
