#pragma once
// What the large composite figures' drawing tasks share: their creation as
// priority tasks of the owner's task manager with a colour word and a blend
// word named in the parameter block, the work-area words and the module
// tables of whole-pixel offsets they read.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/task_manager.h"

namespace orvane::module {

// The figures' drawing tasks run at this priority of the owner's list.
inline constexpr uint32_t kFigureTaskPriority = 30;
// A tinted instance starts in white.
inline constexpr uint32_t kFigureTintStart = 0x00FFFFFF;

// A drawing task of `manager` running `routine` with the guest addresses of
// a colour word and a blend word (0 = none) as its first two parameter
// words; the handle, 0 when the priority list is full.
uint32_t CreateFigureTask(GuestContext& c, uint32_t manager, CodeSymbol routine, uint32_t colour,
                          uint32_t blend);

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
