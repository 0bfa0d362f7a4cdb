#include "xrt/testkit/failing_allocator.h"

#include <gtest/gtest.h>

namespace xrt::testkit {

FailingAllocator::FailingAllocator(uint32_t nth, After after)
    : inner_(crt::ActiveAllocator()), nth_(nth), after_(after) {
  if (!inner_) ADD_FAILURE() << "FailingAllocator needs an active guest heap to wrap";
}

uint32_t FailingAllocator::Allocate(uint32_t size, uint32_t alignment) {
  const uint32_t number = count_.fetch_add(1) + 1;
  if (number == nth_ || (after_ == After::kFail && number > nth_)) return 0;
  return inner_ ? inner_->Allocate(size, alignment) : 0;
}

void FailingAllocator::Free(uint32_t address) {
  if (inner_) inner_->Free(address);
}

std::optional<crt::Block> FailingAllocator::BlockContaining(uint32_t address) const {
  return inner_ ? inner_->BlockContaining(address) : std::nullopt;
}

}  // namespace xrt::testkit
