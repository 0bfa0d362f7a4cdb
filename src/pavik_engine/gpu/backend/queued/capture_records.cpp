#include "src/pavik_engine/gpu/backend/queued/capture_records.h"

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

#include "src/pavik_engine/gpu/backend/queued/device_capture.h"

namespace pavik::gpu {

namespace {

// About two frames of draws in flight, 13 KiB each.
constexpr size_t kKeptRecords = 1024;
constexpr size_t kKeptUserBytes = 256 * 1024;

static_assert(kMaxDeltaSize >= kDeviceImageSize);

struct KeptRecords {
  KeptRecords() { records.reserve(kKeptRecords); }
  std::mutex mutex;
  std::vector<std::unique_ptr<DrawCapture>> records;
};

// Never destroyed: the render thread may hand a record back while the
// process's statics are being destroyed.
KeptRecords& Kept() {
  static KeptRecords* kept = new KeptRecords;
  return *kept;
}

// User data arrays emptied, their storage kept up to kKeptUserBytes.
std::vector<uint8_t> Emptied(std::vector<uint8_t> bytes) {
  if (bytes.capacity() > kKeptUserBytes) return {};
  bytes.clear();
  return bytes;
}

}  // namespace

std::unique_ptr<DrawCapture> TakeDrawCapture() {
  std::unique_ptr<DrawCapture> capture;
  {
    KeptRecords& kept = Kept();
    std::lock_guard lock(kept.mutex);
    if (!kept.records.empty()) {
      capture = std::move(kept.records.back());
      kept.records.pop_back();
    }
  }
  if (!capture) capture = std::make_unique<DrawCapture>();
  capture->image.reserve(kMaxDeltaSize);
  return capture;
}

void RecycleDrawCapture(std::unique_ptr<DrawCapture> capture) {
  if (!capture) return;
  DrawCapture& record = *capture;
  CaptureBytes image = std::move(record.image);
  image.clear();
  std::vector<uint8_t> verify = std::move(record.verify);
  verify.clear();
  std::vector<uint8_t> vertices = Emptied(std::move(record.vertices));
  std::vector<uint8_t> indices = Emptied(std::move(record.indices));
  record = DrawCapture{};
  record.image = std::move(image);
  record.verify = std::move(verify);
  record.vertices = std::move(vertices);
  record.indices = std::move(indices);
  KeptRecords& kept = Kept();
  std::lock_guard lock(kept.mutex);
  if (kept.records.size() < kKeptRecords) kept.records.push_back(std::move(capture));
}

}  // namespace pavik::gpu
