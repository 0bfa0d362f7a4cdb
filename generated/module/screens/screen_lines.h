#pragma once
// The text lines of the full-screen text screens: tables of (x, y, text)
// in module data, queued one line at a time at the screens' text level.

#include <cstdint>

#include "generated/module/module_image.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

inline constexpr uint32_t kScreenTextLevel = 250;
inline constexpr uint32_t kScreenGrey = 0x80808080;

struct ScreenLine {
  be<int32_t> x, y;
  be<uint32_t> text;
};
XRT_CHECK_SIZE(ScreenLine, 12);

// Queues line `index` of a table; the tables give their lines 24 units
// higher than they are drawn.
inline void QueueScreenLine(GuestContext& c, uint32_t table, uint32_t index) {
  constexpr int32_t kLineDrop = 24;
  const gp<ScreenLine> line(table + index * sizeof(ScreenLine));
  c.Call(sym::QueueDebugText, line->x.get(), AddWrap(line->y, kLineDrop), kScreenTextLevel, line->text.get());
}

}  // namespace orvane::module
