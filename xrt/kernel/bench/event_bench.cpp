// An uncontended event round trip between two kernel threads (one sets an
// event the other waits for, and the other answers the same way) against
// the same round trip between two host threads on a mutex and a
// std::condition_variable.

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "xrt/guest/memory.h"
#include "xrt/kernel/kernel_state.h"
#include "xrt/kernel/xevent.h"
#include "xrt/kernel/xthread.h"

namespace {

using namespace xrt;

void BM_KernelEventRoundTrip(benchmark::State& state) {
  memory::Memory memory;
  if (!memory.Initialize()) {
    state.SkipWithError("no guest space");
    return;
  }
  memory::SetActiveMemory(&memory);
  {
    system::KernelState kernel(memory);
    auto ping = kernel::MakeObject<kernel::XEvent>(false, false);
    auto pong = kernel::MakeObject<kernel::XEvent>(false, false);
    std::atomic<bool> stop{false};
    auto body = [&](kernel::XEvent& wait, kernel::XEvent& set) {
      return [&] {
        for (;;) {
          wait.Wait(0, 0, false, nullptr);
          if (stop.load(std::memory_order_relaxed)) return 0u;
          set.Set();
        }
      };
    };
    // The measured side sets ping and waits for pong; the echo answers.
    auto echo = kernel::MakeObject<system::XHostThread>(&kernel, 0x20000, 0, body(*ping, *pong));
    auto driver = kernel::MakeObject<system::XHostThread>(&kernel, 0x20000, 0, [&] {
      for (auto _ : state) {
        ping->Set();
        pong->Wait(0, 0, false, nullptr);
      }
      return 0u;
    });
    echo->Create();
    driver->Create();
    driver->Wait(0, 0, false, nullptr);
    stop = true;
    ping->Set();
    echo->Wait(0, 0, false, nullptr);
  }
  memory::SetActiveMemory(nullptr);
}
BENCHMARK(BM_KernelEventRoundTrip)->UseRealTime();

// An auto-reset event made of a mutex, a flag and a condition variable.
struct PlainEvent {
  std::mutex mutex;
  std::condition_variable changed;
  bool signalled = false;
  void Set() {
    {
      std::lock_guard lock(mutex);
      signalled = true;
    }
    changed.notify_one();
  }
  void Wait() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return signalled; });
    signalled = false;
  }
};

void BM_ConditionVariableRoundTrip(benchmark::State& state) {
  PlainEvent ping, pong;
  std::atomic<bool> stop{false};
  std::thread echo([&] {
    for (;;) {
      ping.Wait();
      if (stop.load(std::memory_order_relaxed)) return;
      pong.Set();
    }
  });
  for (auto _ : state) {
    ping.Set();
    pong.Wait();
  }
  stop = true;
  ping.Set();
  echo.join();
}
BENCHMARK(BM_ConditionVariableRoundTrip)->UseRealTime();

}  // namespace
