#pragma once
// The status display of the first character's normal module: the block its
// family keeps (the high score, the watched points, the two side records and
// the gauge panel's state), the side panel's state in the game block, and
// what their drawing shares: tinted sprites and numbers drawn digit by digit.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/screens/status_overlay.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

inline constexpr int32_t kStatusPx = 0x10000;

// One side's record of the status display.
struct StatusSideRecord {
  be<uint32_t> started;          // 0 until the first-frame set-up has run
  be<uint32_t> continue_period;  // the continue period seen last
  be<uint32_t> final_score;      // on the continue path: show the score, not the caption
  be<uint32_t> new_high_score;   // the player's score has passed the high score
  be<int32_t> word_16;
  be<int32_t> word_20;
  be<int16_t> icon_frame;        // 0 to 7
  int8_t icon_countdown;
  int8_t icon_reload;
  uint8_t side_owned_28[4];
  be<uint16_t> second_counter;
  int8_t second_countdown;
  int8_t second_reload;
  uint8_t side_owned_36[16];
  be<int32_t> stock_entries[6][3];  // one per stock the side started with
  be<int32_t> stock_count;          // the stock taken at set-up
  be<int32_t> anchor_x;
  be<int32_t> anchor_y;
};
XRT_CHECK_OFFSET(StatusSideRecord, word_16, 16);
XRT_CHECK_OFFSET(StatusSideRecord, icon_frame, 24);
XRT_CHECK_OFFSET(StatusSideRecord, icon_countdown, 26);
XRT_CHECK_OFFSET(StatusSideRecord, second_counter, 32);
XRT_CHECK_OFFSET(StatusSideRecord, second_countdown, 34);
XRT_CHECK_OFFSET(StatusSideRecord, stock_entries, 52);
XRT_CHECK_OFFSET(StatusSideRecord, stock_count, 124);
XRT_CHECK_OFFSET(StatusSideRecord, anchor_x, 128);
XRT_CHECK_SIZE(StatusSideRecord, 136);

struct WatchedPoint {
  be<int32_t> x;
  be<int32_t> y;
};

// The block of the status display family (380 bytes).
struct StatusDisplayBlock {
  uint8_t high_score[11];        // decimal digits, the units first
  uint8_t block_owned_11[5];
  be<int32_t> row_offset;        // added to the y of the lives row and the totals
  uint8_t block_owned_20[8];
  WatchedPoint watched[2];       // the overlay's position samples
  be<int32_t> points_stored;     // counts the watched points handed in
  be<int32_t> extras_offset;     // 0, or 16.0 on the final-score path
  be<int32_t> total_x_offset;    // extra x of the pick-up total
  uint8_t block_owned_56[4];
  be<uint32_t> game_block;
  StatusSideRecord sides[2];
  // The gauge panel.
  be<uint32_t> panel_slot;       // the selected slot seen last
  be<int32_t> panel_fade[2];     // per slot, 0 to 255
  be<int32_t> swap_level;        // 255 at a change of the selection, then falling
  be<int32_t> last_gauge[2];     // the last gauge value seen per slot
  be<int32_t> change_level[2];   // 255 at a change of the deselected slot's gauge, then falling
  be<int32_t> previous_gauge[2]; // the value before the last change
  uint8_t block_owned_376[4];
};
XRT_CHECK_OFFSET(StatusDisplayBlock, row_offset, 16);
XRT_CHECK_OFFSET(StatusDisplayBlock, watched, 28);
XRT_CHECK_OFFSET(StatusDisplayBlock, points_stored, 44);
XRT_CHECK_OFFSET(StatusDisplayBlock, extras_offset, 48);
XRT_CHECK_OFFSET(StatusDisplayBlock, total_x_offset, 52);
XRT_CHECK_OFFSET(StatusDisplayBlock, game_block, 60);
XRT_CHECK_OFFSET(StatusDisplayBlock, sides, 64);
XRT_CHECK_OFFSET(StatusDisplayBlock, panel_slot, 336);
XRT_CHECK_OFFSET(StatusDisplayBlock, swap_level, 348);
XRT_CHECK_OFFSET(StatusDisplayBlock, last_gauge, 352);
XRT_CHECK_OFFSET(StatusDisplayBlock, change_level, 360);
XRT_CHECK_OFFSET(StatusDisplayBlock, previous_gauge, 368);
XRT_CHECK_SIZE(StatusDisplayBlock, 380);

// The blend patterns with an opacity put in bits 8 to 15.
inline uint32_t WithOpacity(uint32_t pattern, int32_t opacity) {
  return (pattern & ~0xFF00u) | ((static_cast<uint32_t>(opacity) & 0xFF) << 8);
}
// A grey of `level` in each of the three colour bytes.
inline uint32_t Grey(int32_t level) { return (static_cast<uint32_t>(level) & 0xFF) * 0x010101u; }

// Draws a sprite and blends it (with its opacity) and, where given, colours
// it; a sprite that couldn't be drawn is skipped.
inline gp<SpriteCommand> DrawBlended(GuestContext& c, uint32_t id, int32_t x, int32_t y, int32_t layer,
                                     uint32_t pattern, int32_t opacity) {
  const gp<SpriteCommand> sprite = DrawSprite(c, id, x, y, static_cast<uint32_t>(layer));
  FlagSprite(c, sprite, WithOpacity(pattern, opacity));
  return sprite;
}
inline gp<SpriteCommand> DrawBlended(GuestContext& c, uint32_t id, int32_t x, int32_t y, int32_t layer,
                                     uint32_t pattern, int32_t opacity, uint32_t colour) {
  const gp<SpriteCommand> sprite = DrawSprite(c, id, x, y, static_cast<uint32_t>(layer));
  FlagSprite(c, sprite, WithOpacity(pattern, opacity), colour);
  return sprite;
}

// The digits of `value` over `places` places, the largest first: a digit is
// drawn once it is not 0, once one has been drawn, and at the last place (a
// zero value shows one 0). `draw`(digit, x) draws one; x moves by 12.0 after
// each drawn digit, or after every place where `every_place` (numbers that
// end at a fixed right edge).
template <typename Draw>
void DrawNumberDigits(uint32_t value, uint32_t places, int32_t x, bool every_place, Draw&& draw) {
  constexpr int32_t kDigitStep = 12 * kStatusPx;
  uint32_t divisor = 1;
  for (uint32_t k = 1; k < places; ++k) divisor *= 10;
  bool drawn = false;
  for (; divisor != 0; divisor /= 10) {
    const uint32_t digit = value / divisor;
    value -= digit * divisor;
    const bool show = digit != 0 || drawn || divisor == 1;
    if (show) {
      draw(digit, x);
      drawn = true;
    }
    if (show || every_place) x = xrt::kit::AddWrap(x, kDigitStep);
  }
}


// The nearer of the two watched points to (x, y), in whole pixels, by the
// estimate of the larger difference plus half the smaller.
int32_t NearerWatchedPoint(const StatusDisplayBlock& block, int32_t x, int32_t y);

// This module's status display of a player, with its score kept as decimal
// digit bytes: it runs at the common player panel's symbol, which the status
// display family's controller hands to the callback slot.
void SlotDrawPlayerStatus(GuestContext& c, uint32_t record, uint32_t block);

}  // namespace orvane::module
