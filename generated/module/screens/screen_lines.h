#pragma once
// The text lines of the full-screen text screens: tables of (x, y, text)
// in module data, queued one line at a time at the screens' text level.

#include <cstdint>

#include "generated/module/module_image.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

inline constexpr uint32_t kScreenTextLevel = 250;
inline constexpr uint32_t kScreenGrey = 0x80808080;
// The tables give their lines this much higher than they are drawn.
inline constexpr int32_t kScreenLineDrop = 24;

struct ScreenLine {
  be<int32_t> x, y;
  be<uint32_t> text;
};
XRT_CHECK_SIZE(ScreenLine, 12);

// Queues line `index` of a table.
inline void QueueScreenLine(GuestContext& c, uint32_t table, uint32_t index) {
  const gp<ScreenLine> line(table + index * sizeof(ScreenLine));
  c.Call(sym::QueueDebugText, line->x.get(), AddWrap(line->y, kScreenLineDrop), kScreenTextLevel,
         line->text.get());
}

}  // namespace orvane::module
