// The levels the callback channel hands the main image: both level words of
// channel record 0 are set to a number of sixteenths of its base level, under
// the channel's lock, while the channel is open.

#include "generated/module/entry/module_interface.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// Record 0's words in the channel block: the base level, then the two level
// words the main image reads.
constexpr uint32_t kBaseLevelWord = 3, kFirstLevelWord = 4, kSecondLevelWord = 5;

void SetChannelLevels(GuestContext& c, uint32_t sixteenths) {
  if (Word(c, sym::CallbackChannelOpen).get() == 0) return;
  const uint32_t lock = Word(c, sym::CallbackChannelLock);
  c.Call(sym::__imp__RtlEnterCriticalSection, lock);
  const uint32_t level = xrt::kit::MulWrap(Word(c, sym::CallbackChannelBlock, kBaseLevelWord).get(), sixteenths) >> 4;
  Word(c, sym::CallbackChannelBlock, kFirstLevelWord) = level;
  Word(c, sym::CallbackChannelBlock, kSecondLevelWord) = level;
  c.Call(sym::__imp__RtlLeaveCriticalSection, lock);
}

XRT_GUEST_ROUTINE(sym::SetChannelLevels, SetChannelLevels);

}  // namespace
}  // namespace orvane::module
