#pragma once
// The text queue: short texts that game screens put on the screen, kept in
// 100 entries until their deferred drawing consumes them.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

inline constexpr uint32_t kTextEntryCount = 100;
inline constexpr uint32_t kTextLength = 40;  // 39 characters and the NUL

struct TextEntry {
  be<uint32_t> style;  // non-zero while the entry waits, 0 = free
  be<int32_t> x;
  be<int32_t> y;
  char text[kTextLength];
};
XRT_CHECK_OFFSET(TextEntry, text, 12);
XRT_CHECK_SIZE(TextEntry, 52);

void CreateTextQueue(GuestContext& c);
void QueueDebugText(GuestContext& c, int32_t x, int32_t y, uint32_t level, gp<const char> text);

}  // namespace orvane::module
