#pragma once
// What the mode selection screen's routines share: its sprites in the
// library in force, its blended draws, its row table, and the common part of
// its frame (its records' animation and its drawing).

#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/stage/selection_work.h"

namespace orvane::module {

inline constexpr int32_t kSelectionUnit = 0x10000;

// Sprites of the selection screen, as the first character's modules have
// them; the screen's own sprites lie by the library's selection shift.
inline constexpr uint32_t kSelectionCoreSprite = 5732, kSelectionGlowSprite = 5733;
inline constexpr uint32_t kSelectionSparkSprite = 419;  // the same in every library

inline uint32_t SelectionSprite(uint32_t id) {
  return static_cast<uint32_t>(static_cast<int32_t>(id) + Build().selection_sprite_shift);
}

// A sprite blended with a level (its low 8 bits), and coloured.
inline void DrawSelectionBlended(GuestContext& c, uint32_t id, int32_t x, int32_t y, uint32_t layer, uint32_t blend,
                                 int32_t level) {
  FlagSprite(c, DrawSprite(c, id, x, y, layer), blend | (static_cast<uint32_t>(level) & 0xFF) << kFadeShift);
}
inline void DrawSelectionBlended(GuestContext& c, uint32_t id, int32_t x, int32_t y, uint32_t layer,
                                 uint32_t blend, int32_t level, uint32_t colour) {
  FlagSprite(c, DrawSprite(c, id, x, y, layer), blend | (static_cast<uint32_t>(level) & 0xFF) << kFadeShift,
             colour);
}

// A row of the module's row table: the guest addresses of its seven
// sprite ids and of their seven offsets (x, y in whole units).
struct SelectionRow {
  be<uint32_t> sprites;
  be<uint32_t> unused_4;
  be<uint32_t> offsets;
};
XRT_CHECK_SIZE(SelectionRow, 12);

struct SpriteOffset {
  be<int16_t> x;
  be<int16_t> y;
};

inline SelectionRow SelectionRowOf(const GuestContext& c, uint32_t row) {
  return *gp<SelectionRow>(c.Address(sym::SelectionRowTable) + static_cast<uint32_t>(sizeof(SelectionRow)) * row);
}
inline uint32_t RowSprite(const SelectionRow& row, uint32_t n) { return gp<be<uint32_t>>(row.sprites + 4 * n)->get(); }
inline SpriteOffset RowOffset(const SelectionRow& row, uint32_t n) { return *gp<SpriteOffset>(row.offsets + 4 * n); }

// The selection screen's states.
enum SelectionState : int32_t {
  kSelectionIntro = 0,
  kSelectionPause = 1,
  kSelectionPauseWait = 2,
  kSelectionCursorIn = 3,
  kSelectionChoosing = 4,
  kSelectionSubEventA = 5,
  kSelectionSubEventB = 6,
  kSelectionConfirming = 7,
  kSelectionCommitted = 8,
  kSelectionCommitWait = 9,
  kSelectionSlideOut = 10,
  kSelectionEnding = 11,
};

namespace selection_screen {
void StepSelectionBursts(GuestContext& c);
void StepSelectionSparks(GuestContext& c);
}  // namespace selection_screen

// The intro's drawing: the sweep sprite and the grid cells still showing;
// the number of those cells.
void DrawSelectionSweep(GuestContext& c, gp<SelectionWork> w, int32_t x, int32_t y);
uint32_t DrawSelectionGrid(GuestContext& c, gp<SelectionWork> w);

// The common part of the frame, after the state's step.
void RunSelectionCommonPart(GuestContext& c, gp<SelectionWork> w);

}  // namespace orvane::module
