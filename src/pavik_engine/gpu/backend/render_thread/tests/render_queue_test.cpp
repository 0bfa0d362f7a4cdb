#include "src/pavik_engine/gpu/backend/render_thread/render_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "src/pavik_engine/gpu/guest/render_link.h"
#include "xrt/testkit/guest_fixture.h"

namespace pavik::gpu::render_thread {
namespace {

// Keeps the render thread inside one item until opened.
class Gate {
 public:
  void Open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    wake_.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool open_ = false;
};

volatile uint32_t g_sink = 0;

// Keeps the thread busy for a while.
void Spin(uint32_t rounds) {
  for (uint32_t i = 0; i < rounds; ++i) g_sink = i;
}

class RenderQueueTest : public xrt::testkit::GuestTest {
 protected:
  std::unique_ptr<RenderQueue> MakeQueue(QueueOptions options = {}) {
    return std::make_unique<RenderQueue>(device_mutex_, options);
  }
  // Whether another thread finds the device mutex taken.
  bool DeviceMutexHeld() {
    return !std::async(std::launch::async, [&] {
              if (!device_mutex_.try_lock()) return false;
              device_mutex_.unlock();
              return true;
            }).get();
  }

  std::mutex device_mutex_;
};

// Several game threads queue random draws (under the device mutex), frees
// (without it), fences and frames. Each thread's work runs in the order it
// was queued, on the render thread, and every item sees the fence word of
// its thread holding the value of the last fence queued before it.
TEST_F(RenderQueueTest, RandomSequencesKeepTheirOrderPerThread) {
  for (const bool batch_clock : {true, false}) {
    SCOPED_TRACE(batch_clock ? "batch clock" : "clock per item");
    auto queue = MakeQueue({16, batch_clock, true, true});
    constexpr int kThreads = 3;
    constexpr int kItems = 1500;
    struct Seen {
      uint32_t item;
      uint32_t fence;
      bool on_render_thread;
    };
    std::vector<std::vector<Seen>> seen(kThreads);
    std::vector<uint32_t> fence_words;
    for (int t = 0; t < kThreads; ++t) fence_words.push_back(Alloc(4));
    std::vector<std::thread> game;
    for (int t = 0; t < kThreads; ++t) {
      game.emplace_back([&, t] {
        std::mt19937 random(static_cast<uint32_t>(t + (batch_clock ? 1 : 7)));
        const uint32_t word = fence_words[t];
        auto record = [&, t, word](uint32_t item) {
          seen[t].push_back({item, LoadGuestFence(word), queue->OnRenderThread()});
        };
        for (uint32_t item = 1; item <= kItems; ++item) {
          switch (random() % 8) {
            case 0:
              queue->QueueFenceCompletion(word, item, 0);
              break;
            case 1:
              if (t == 0) {  // one thread's swaps pace the frames
                queue->QueueFrame([record, item] { record(item); });
                break;
              }
              [[fallthrough]];
            case 2:
            case 3:
              queue->Enqueue([record, item] { record(item); }, false);  // a free
              break;
            default:
              queue->Enqueue([record, item] { record(item); }, true);  // a draw
              break;
          }
        }
      });
    }
    for (auto& thread : game) thread.join();
    // Stop waits until the thread has run everything.
    queue->Stop();
    for (int t = 0; t < kThreads; ++t) {
      // Replay the thread's sequence to know the fences it queued.
      std::mt19937 random(static_cast<uint32_t>(t + (batch_clock ? 1 : 7)));
      std::vector<uint32_t> expected_fence(kItems + 1, 0);
      uint32_t last_fence = 0;
      for (uint32_t item = 1; item <= kItems; ++item) {
        expected_fence[item] = last_fence;
        if (random() % 8 == 0) last_fence = item;
      }
      ASSERT_FALSE(seen[t].empty());
      uint32_t previous = 0;
      for (const Seen& s : seen[t]) {
        ASSERT_GT(s.item, previous) << "thread " << t;
        previous = s.item;
        EXPECT_EQ(s.fence, expected_fence[s.item]) << "thread " << t << " item " << s.item;
        EXPECT_TRUE(s.on_render_thread);
      }
      EXPECT_EQ(LoadGuestFence(fence_words[t]), last_fence);
    }
  }
}

TEST_F(RenderQueueTest, LockedItemsRunUnderTheDeviceMutexAndOthersWithout) {
  auto queue = MakeQueue();
  std::promise<bool> locked, unlocked;
  queue->Enqueue([&] { locked.set_value(DeviceMutexHeld()); }, true);
  queue->Enqueue([&] { unlocked.set_value(DeviceMutexHeld()); }, false);
  EXPECT_TRUE(locked.get_future().get());
  EXPECT_FALSE(unlocked.get_future().get());
}

// The game may run one frame ahead: QueueFrame for frame N returns only once
// frame N - 1's closure has finished.
TEST_F(RenderQueueTest, TheGameIsNeverMoreThanOneFrameAhead) {
  auto queue = MakeQueue();
  std::atomic<uint64_t> finished{0};
  std::mt19937 random(3);
  for (uint64_t frame = 1; frame <= 300; ++frame) {
    const uint32_t rounds = random() % 2000;
    // Some work between frames, as the game's draws.
    for (uint32_t i = random() % 4; i > 0; --i) queue->Enqueue([rounds] { Spin(rounds); }, true);
    const uint64_t done = queue->QueueFrame([&, frame, rounds] {
      Spin(rounds * 5);
      finished.store(frame);
    });
    EXPECT_GE(done, frame - 1);
    EXPECT_GE(finished.load(), frame - 1);
  }
}

TEST_F(RenderQueueTest, AFrameWaitsForThePreviousFrameOnly) {
  auto queue = MakeQueue();
  Gate gate;
  // Nothing before it: it returns while its closure is still held.
  EXPECT_EQ(queue->QueueFrame([&] { gate.Wait(); }), 0u);
  std::promise<uint64_t> done;
  std::thread game([&] { done.set_value(queue->QueueFrame([] {})); });
  gate.Open();
  EXPECT_GE(done.get_future().get(), 1u);
  game.join();
}

// The fence word changes only when the render thread reaches the fence,
// after everything queued before it; a fence without a word still counts
// as progress and wakes the waits.
TEST_F(RenderQueueTest, FenceWordsAreWrittenWhenTheRenderThreadReachesThem) {
  auto queue = MakeQueue();
  const uint32_t word = Alloc(4);
  StoreGuestFence(word, 1);
  Gate gate;
  std::atomic<bool> before_ran{false};
  queue->Enqueue([&] {
    gate.Wait();
    before_ran = true;
  }, true);
  queue->QueueFenceCompletion(word, 7, 0);
  EXPECT_EQ(LoadGuestFence(word), 1u);
  gate.Open();
  while (LoadGuestFence(word) != 7) queue->WaitForProgress(2);
  EXPECT_TRUE(before_ran);

  // Fences without a word wake a waiting thread.
  std::atomic<bool> woken{false};
  std::thread waiter([&] {
    EXPECT_TRUE(queue->WaitForProgress(600'000));
    woken = true;
  });
  while (!woken) {
    queue->QueueFenceCompletion(0, 9, 0);
    std::this_thread::yield();
  }
  waiter.join();
  EXPECT_EQ(LoadGuestFence(word), 7u);
}

TEST_F(RenderQueueTest, ProgressWaitsEndAtOnceWithZeroAndAfterAStop) {
  auto queue = MakeQueue({1, true, true, true});
  EXPECT_FALSE(queue->WaitForProgress(0));  // not started yet
  queue->Enqueue([] {}, false);
  EXPECT_TRUE(queue->WaitForProgress(0));
  EXPECT_TRUE(queue->WaitForProgress(-5));
  queue->Stop();
  EXPECT_FALSE(queue->WaitForProgress(0));
  EXPECT_FALSE(queue->WaitForProgress(600'000));
}

// Work queued while the thread drains after Stop goes after what was queued
// before it, never ahead of it.
TEST_F(RenderQueueTest, WorkQueuedWhileStoppingRunsAfterTheQueuedWork) {
  auto queue = MakeQueue();
  Gate gate;
  std::mutex mutex;
  std::vector<std::string> order;
  auto note = [&](const char* what) {
    std::lock_guard lock(mutex);
    order.push_back(what);
  };
  queue->Enqueue([&] {
    gate.Wait();
    note("held");
    // The render thread's own items may still queue work while it drains.
    queue->Enqueue([&] { note("queued by an item"); }, false);
  }, true);
  queue->Enqueue([&] { note("queued before the stop"); }, false);
  std::thread stopper([&] { queue->Stop(); });
  while (queue->WaitForProgress(0)) std::this_thread::yield();  // the stop was asked for
  std::thread game([&] { queue->Enqueue([&] { note("queued while stopping"); }, true); });
  // Gives the late item its chance to overtake, which it must not take.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  gate.Open();
  stopper.join();
  game.join();
  EXPECT_EQ(order, (std::vector<std::string>{"held", "queued before the stop", "queued by an item",
                                             "queued while stopping"}));
}

TEST_F(RenderQueueTest, AfterTheEndWorkRunsOnTheCallerAndFramesDoNotWait) {
  auto queue = MakeQueue();
  queue->Enqueue([] {}, false);
  queue->Stop();
  std::thread::id ran_on;
  bool held = false;
  queue->Enqueue([&] {
    ran_on = std::this_thread::get_id();
    held = DeviceMutexHeld();
  }, true);
  EXPECT_EQ(ran_on, std::this_thread::get_id());
  EXPECT_TRUE(held);
  const uint32_t word = Alloc(4);
  queue->QueueFenceCompletion(word, 5, 0);
  EXPECT_EQ(LoadGuestFence(word), 5u);
  EXPECT_EQ(queue->QueueFrame([] {}), 1u);
  EXPECT_EQ(queue->QueueFrame([] {}), 2u);
}

// Stop under load: game threads keep queuing while the queue stops. Every
// item runs exactly once, each thread's items in order, whether the render
// thread or (after its end) the caller runs them.
TEST_F(RenderQueueTest, StopUnderLoadRunsEveryItemOnceInOrder) {
  auto queue = MakeQueue();
  constexpr int kThreads = 4;
  std::mutex mutex;
  std::vector<uint64_t> last(kThreads, 0);
  std::atomic<uint64_t> ran{0};
  std::atomic<bool> out_of_order{false};
  std::atomic<int> started{0};
  std::atomic<bool> quit{false};
  std::vector<uint64_t> queued(kThreads, 0);
  std::vector<std::thread> game;
  for (int t = 0; t < kThreads; ++t) {
    game.emplace_back([&, t] {
      ++started;
      for (uint64_t n = 1;; ++n) {
        queue->Enqueue([&, t, n] {
          std::lock_guard lock(mutex);
          if (last[t] + 1 != n) out_of_order = true;
          last[t] = n;
          ++ran;
        }, n % 3 == 0);
        queued[t] = n;
        if (quit && n >= 2000) break;
      }
    });
  }
  while (started < kThreads) std::this_thread::yield();
  queue->Stop();
  quit = true;
  for (auto& thread : game) thread.join();
  uint64_t total = 0;
  for (uint64_t n : queued) total += n;
  EXPECT_EQ(ran.load(), total);
  EXPECT_FALSE(out_of_order);
}

// The queue ends its thread before it is destroyed: nothing it runs
// outlives it.
TEST_F(RenderQueueTest, DestroyingTheQueueFirstRunsItsWorkAndEndsTheThread) {
  auto resource = std::make_unique<std::vector<int>>();
  {
    auto queue = MakeQueue();
    Gate gate;
    std::thread opener([&] { gate.Open(); });
    queue->Enqueue([&] {
      gate.Wait();
      resource->push_back(1);
    }, true);
    for (int i = 2; i <= 50; ++i) queue->Enqueue([&, i] { resource->push_back(i); }, false);
    queue.reset();
    opener.join();
  }
  ASSERT_EQ(resource->size(), 50u);
  EXPECT_EQ(resource->back(), 50);
}

// A thread that does not run yet has nothing to stop: the first item
// still starts it.
TEST_F(RenderQueueTest, AStopBeforeAnyWorkLeavesTheThreadToStart) {
  auto queue = MakeQueue();
  queue->Stop();
  std::promise<std::thread::id> ran_on;
  queue->Enqueue([&] { ran_on.set_value(std::this_thread::get_id()); }, false);
  EXPECT_NE(ran_on.get_future().get(), std::this_thread::get_id());
  EXPECT_TRUE(log().Contains("Render thread started"));
  EXPECT_TRUE(queue->WaitForProgress(0));
}

// Waits inside ScopedRenderWait do not count as the render thread's busy
// time; the game's blocked time is reported per frame too.
TEST_F(RenderQueueTest, FrameTimesLeaveOutTheRenderThreadsWaits) {
  for (const bool scoped : {false, true}) {
    SCOPED_TRACE(scoped ? "wait excluded" : "wait counted");
    std::mutex mutex;
    std::vector<double> busy, blocked;
    auto queue = std::make_unique<RenderQueue>(device_mutex_, QueueOptions{},
                                               FrameTimeListener{[&](double ms) {
                                                                   std::lock_guard lock(mutex);
                                                                   blocked.push_back(ms);
                                                                 },
                                                                 [&](double ms) {
                                                                   std::lock_guard lock(mutex);
                                                                   busy.push_back(ms);
                                                                 }});
    queue->QueueFrame([scoped] {
      if (scoped) {
        ScopedRenderWait wait;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
    queue->Stop();
    std::lock_guard lock(mutex);
    ASSERT_EQ(busy.size(), 1u);
    ASSERT_EQ(blocked.size(), 1u);
    EXPECT_GE(blocked[0], 0.0);
    if (scoped) {
      EXPECT_LT(busy[0], 20.0);
    } else {
      EXPECT_GE(busy[0], 20.0);
    }
  }
}

TEST_F(RenderQueueTest, TheRenderThreadIsNamedAndLogsItsStart) {
  auto queue = MakeQueue();
  std::promise<bool> on_render_thread;
  queue->Enqueue([&] { on_render_thread.set_value(queue->OnRenderThread()); }, false);
  EXPECT_TRUE(on_render_thread.get_future().get());
  EXPECT_FALSE(queue->OnRenderThread());
  EXPECT_TRUE(log().Contains("Render thread started"));
}

}  // namespace
}  // namespace pavik::gpu::render_thread
