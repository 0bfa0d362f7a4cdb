/*
 * Runs file reads one at a time, in the order they were queued, on a single worker thread. Read
 * queues a job and returns its request at once; Run serves it, publishes the result and then calls
 * the completion.
 */
#include "xrt/vfs/async_reader.h"

namespace xrt::vfs {

AsyncReader::AsyncReader() : worker_([this] { Run(); }) {}

AsyncReader::~AsyncReader() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  worker_.join();
}

std::shared_ptr<IoRequest> AsyncReader::Read(std::shared_ptr<File> file, std::span<uint8_t> buffer,
                                             std::optional<uint64_t> offset,
                                             Completion on_complete) {
  auto request = std::make_shared<IoRequest>();
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(Job{request, std::move(file), buffer, offset, std::move(on_complete)});
  }
  wake_.notify_one();
  return request;
}

void AsyncReader::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // Tested instead of stopping_, so that queued reads are still served at shutdown.
    if (queue_.empty()) return;  // stopping, and nothing left to serve
    Job job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();

    const IoResult result = job.file->Read(job.buffer, job.offset);
    job.file.reset();  // the file may close now
    job.request->bytes_.store(result.bytes, std::memory_order_relaxed);
    // Stored after the byte count with release order: whoever sees the final status through
    // status() also sees the final bytes().
    job.request->status_.store(result.status, std::memory_order_release);
    if (job.on_complete) job.on_complete(*job.request);

    lock.lock();
  }
}

}  // namespace xrt::vfs
