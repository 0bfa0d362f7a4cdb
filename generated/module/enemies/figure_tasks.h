#pragma once
// What the large composite figures' drawing tasks share (they are created
// with `StartTintedDrawTask`): the tint they start in, the work-area words
// and the module tables of whole-pixel offsets they read.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/enemies/draw_task_slots.h"

namespace orvane::module {

// A tinted instance starts in white.
inline constexpr uint32_t kFigureTintStart = 0x00FFFFFF;

// A work-area word; the figures' work areas are read and written by offset
// from their base, as their owners lay them out.
inline be<int32_t>& FigureWord(uint32_t work, uint32_t offset) {
  return *gp<be<int32_t>>(work + offset);
}

// An offset pair in whole pixels.
struct FigureOffset {
  int32_t dx, dy;
};

// Pair i of a module table of signed byte pairs (dx, dy).
inline FigureOffset FigureBytePair(const GuestContext& c, DataSymbol table, int32_t i) {
  const uint32_t at = c.Address(table) + 2 * static_cast<uint32_t>(i);
  return {*gp<int8_t>(at), *gp<int8_t>(at + 1)};
}

// Pair i of a module table of word pairs (x, y).
inline FigureOffset FigureWordPair(const GuestContext& c, DataSymbol table, uint32_t i) {
  return {static_cast<int32_t>(Word(c, table, 2 * i).get()),
          static_cast<int32_t>(Word(c, table, 2 * i + 1).get())};
}

}  // namespace orvane::module
