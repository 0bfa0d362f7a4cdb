#pragma once
// The enumeration handles of the content and online services: a list of
// fixed-size records that XEnumerate hands out a few at a time. The handle
// is closed with CloseHandle like every other.

#include <cstdint>
#include <mutex>
#include <vector>

#include "xrt/kernel/xobject.h"

namespace xrt::system::xam {

class XEnumerator final : public system::XObject {
 public:
  // The kernel's object types end well below this one.
  static constexpr kernel::ObjectType kObjectType = kernel::ObjectType::kEnumerator;

  XEnumerator(uint32_t record_size, uint32_t records_per_call,
              std::vector<std::vector<uint8_t>> records)
      : XObject(kObjectType, false),
        record_size_(record_size),
        records_per_call_(records_per_call),
        records_(std::move(records)) {}

  uint32_t record_size() const { return record_size_; }
  // The buffer size one XEnumerate call needs.
  uint32_t buffer_size() const { return record_size_ * records_per_call_; }

  // The next records, as many as one call takes; none once all are out.
  std::vector<std::vector<uint8_t>> Next() {
    std::lock_guard lock(mutex_);
    std::vector<std::vector<uint8_t>> out;
    while (out.size() < records_per_call_ && next_ < records_.size()) {
      out.push_back(records_[next_++]);
    }
    return out;
  }

 private:
  const uint32_t record_size_;
  const uint32_t records_per_call_;
  std::mutex mutex_;
  std::vector<std::vector<uint8_t>> records_;
  size_t next_ = 0;
};

}  // namespace xrt::system::xam
