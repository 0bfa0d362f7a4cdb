#pragma once
// A guest heap that fails chosen allocations, for tests of the failure paths
// of guest code. It wraps the guest heap that is active when it is made and
// is the active one itself until it is destroyed.
//
//   xrt::testkit::FailingAllocator fail(3);  // the third allocation gives 0

#include <atomic>
#include <cstdint>
#include <optional>

#include "xrt/guestlib/crt/allocator.h"

namespace xrt::testkit {

class FailingAllocator final : public crt::GuestAllocator {
 public:
  // What the allocations after the failing one do.
  enum class After { kSucceed, kFail };

  // Fails allocation number `nth` (counted from 1 from now on), and every
  // later one with After::kFail.
  explicit FailingAllocator(uint32_t nth, After after = After::kSucceed);
  FailingAllocator(const FailingAllocator&) = delete;
  FailingAllocator& operator=(const FailingAllocator&) = delete;

  uint32_t Allocate(uint32_t size, uint32_t alignment) override;
  void Free(uint32_t address) override;
  std::optional<crt::Block> BlockContaining(uint32_t address) const override;

  // Allocations asked for so far, failed ones included.
  uint32_t allocations() const { return count_.load(); }

 private:
  crt::GuestAllocator* inner_;
  uint32_t nth_;
  After after_;
  std::atomic<uint32_t> count_{0};
  crt::ScopedActiveAllocator installed_{*this};  // after inner_ has taken the old one
};

}  // namespace xrt::testkit
