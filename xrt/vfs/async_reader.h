#pragma once
// Overlapped reads: a read handed to a worker thread, with a request object
// that the caller polls (or is called back by) while the read runs.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "xrt/vfs/file.h"
#include "xrt/vfs/status.h"

namespace xrt::vfs {

class IoRequest {
 public:
  // kIoPending (997) while the read runs; then the read's status.
  uint32_t status() const { return status_.load(std::memory_order_acquire); }
  bool pending() const { return status() == kIoPending; }
  // Bytes moved; final once the status is no longer pending.
  uint64_t bytes() const { return bytes_.load(std::memory_order_relaxed); }

 private:
  friend class AsyncReader;
  std::atomic<uint32_t> status_{kIoPending};
  std::atomic<uint64_t> bytes_{0};
};

class AsyncReader {
 public:
  // Called on the worker thread once the request's result is visible; the
  // place to signal the guest's event.
  using Completion = std::function<void(IoRequest&)>;

  AsyncReader();
  // Serves every read still queued, then stops the worker.
  ~AsyncReader();
  AsyncReader(const AsyncReader&) = delete;
  AsyncReader& operator=(const AsyncReader&) = delete;

  // Queues File::Read(buffer, offset). The buffer must stay valid until the
  // request completes; the file is kept open until then.
  std::shared_ptr<IoRequest> Read(std::shared_ptr<File> file, std::span<uint8_t> buffer,
                                  std::optional<uint64_t> offset, Completion on_complete = {});

 private:
  struct Job {
    std::shared_ptr<IoRequest> request;
    std::shared_ptr<File> file;
    std::span<uint8_t> buffer;
    std::optional<uint64_t> offset;
    Completion on_complete;
  };
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace xrt::vfs
