#pragma once
// The draw unit's content verifiers: background threads ("content
// verifier") that hash again the guest bytes behind cached vertex-stream and
// index-range copies and hand back the jobs whose bytes changed, so that the
// draw path converts those copies again. Jobs pass between the render
// thread and the worker by swapping whole lists, so a steady state
// allocates nothing. At exit a verifier stops its worker (which may be in
// the middle of a pass) and drops the jobs still waiting. When no worker
// thread can be started, the render thread checks the jobs itself.

#include <xxhash.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "src/pavik_engine/gpu/guest/pavik_log.h"

namespace pavik::gpu {

// A cached vertex-stream copy to check: the stream cache's key of the entry
// (the first six fields) and its content hash when the job was made.
struct StreamCheckJob {
  uint64_t host_address;
  uint64_t binding_key;
  uint32_t stream_index;
  uint32_t stride;
  uint32_t vertex_count;
  uint32_t extra_key;
  uint64_t hash;

  const void* Bytes() const { return reinterpret_cast<const void*>(uintptr_t(host_address)); }
  uint64_t Length() const { return uint64_t(stride) * uint64_t(vertex_count); }
};

// A cached index-range copy to check: the index cache's key of the entry
// (the first five fields) and its content hash when the job was made.
struct IndexCheckJob {
  uint64_t host_address;
  uint32_t index_count;
  uint32_t key_a;
  uint32_t key_b;  // a 2-bit value
  uint8_t wide_indices;  // 0: 16-bit indices, 1: 32-bit
  uint64_t hash;

  const void* Bytes() const { return reinterpret_cast<const void*>(uintptr_t(host_address)); }
  uint64_t Length() const { return uint64_t(index_count) * (wide_indices != 0 ? 4 : 2); }
};

template <typename Job>
class ContentVerifier {
 public:
  // Starts the worker thread with the given body; the thread library's
  // error when it can't.
  using WorkerStarter = std::function<std::thread(std::function<void()>)>;

  ContentVerifier() = default;
  explicit ContentVerifier(WorkerStarter start_worker) : start_worker_(std::move(start_worker)) {}
  ContentVerifier(const ContentVerifier&) = delete;
  ContentVerifier& operator=(const ContentVerifier&) = delete;

  ~ContentVerifier() { Stop(); }

  // At process exit: stops the worker (after the pass it may be in) and
  // drops the jobs still waiting, unhashed.
  void Stop() {
    {
      std::lock_guard<std::mutex> guard(lock);
      stop = true;
    }
    wake.notify_one();
    if (thread.joinable()) thread.join();
    std::vector<Job>().swap(results);
    std::vector<Job>().swap(queue);
    std::vector<Job>().swap(pending);
    std::vector<Job>().swap(spare_);
  }

  // The render thread's frame step: the jobs made this frame go to the
  // worker, which starts with the first of them.
  void HandOver() {
    if (pending.empty()) return;
    {
      std::lock_guard<std::mutex> guard(lock);
      if (!thread.joinable() && !no_worker_) StartWorker();
      if (thread.joinable()) {
        queue.insert(queue.end(), pending.begin(), pending.end());
      } else {
        for (const Job& job : pending) {
          if (XXH3_64bits(job.Bytes(), size_t(job.Length())) != job.hash) results.push_back(job);
        }
      }
    }
    pending.clear();
    wake.notify_one();
  }

  // The render thread's frame step after the hand-over: `apply` is called
  // with each job found changed since the last call, in order. The result
  // list is exchanged with the render thread's spare list under the lock
  // and applied outside it.
  template <typename Apply>
  void Collect(Apply&& apply) {
    {
      std::lock_guard<std::mutex> guard(lock);
      results.swap(spare_);
    }
    for (const Job& job : spare_) apply(job);
    spare_.clear();
  }

  std::vector<Job> pending;  // render thread only
  std::mutex lock;           // queue, results and stop
  std::condition_variable wake;
  std::vector<Job> queue;
  std::vector<Job> results;
  bool stop = false;
  std::thread thread;

 private:
  WorkerStarter start_worker_;
  bool no_worker_ = false;
  std::vector<Job> spare_;  // render thread only

 private:
  // With `lock` held. Unguarded, a thread library that can't start the
  // worker would throw its system error out of the frame step and end the
  // render thread; instead the failure is logged once and from then on the
  // render thread hashes the jobs itself at the hand-over, which gives the
  // same answers a frame sooner.
  void StartWorker() {
    try {
      thread = start_worker_ ? start_worker_([this] { Run(); }) : std::thread([this] { Run(); });
    } catch (const std::system_error& error) {
      no_worker_ = true;
      PAVIK_LOG_ERROR("Content verifier: no worker thread ({}); the render thread checks the cached copies",
                      error.what());
    }
  }

  void Run() {
    std::vector<Job> work;
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
      if (stop) break;
      while (queue.empty()) {
        wake.wait(guard);
        if (stop) return;
      }
      work.swap(queue);
      guard.unlock();
      size_t kept = 0;
      for (const Job& job : work) {
        if (XXH3_64bits(job.Bytes(), size_t(job.Length())) != job.hash) work[kept++] = job;
      }
      work.resize(kept);
      guard.lock();
      results.insert(results.end(), work.begin(), work.end());
      work.clear();
    }
  }
};

}  // namespace pavik::gpu
