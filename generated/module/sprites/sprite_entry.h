#pragma once
// The sprite entry that `DrawSpriteById` adds to the frame's draw list, as
// the drawing routines finish it: a draw-mode pattern (bits 16 to 25) and a
// fade level (bits 8 to 15) ORed into its mode word, and its colour word.
// Every entry given a mode pattern is counted in `FlaggedSpriteCount`.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

struct SpriteEntry {
  be<uint32_t> mode;
  be<int32_t> corner_x, corner_y;  // the position less half the sprite's size
  be<int32_t> x, y;
  uint8_t drawing_owned_20[28];
  be<uint32_t> colour;             // 0x00RRGGBB, 0x00808080 when made
};
XRT_CHECK_OFFSET(SpriteEntry, x, 12);
XRT_CHECK_OFFSET(SpriteEntry, colour, 48);
XRT_CHECK_SIZE(SpriteEntry, 52);

// The additive draw mode, with the fade level in bits 8 to 15.
inline constexpr uint32_t kAdditiveEntryMode = 0x02230000;
inline uint32_t AdditiveMode(uint32_t level) { return kAdditiveEntryMode | ((level & 0xFF) << 8); }

// ORs a mode pattern into a drawn entry's mode word and counts the entry.
inline void FlagSprite(const GuestContext& c, gp<SpriteEntry> entry, uint32_t pattern) {
  entry->mode = entry->mode.get() | pattern;
  be<uint32_t>& count = Word(c, sym::FlaggedSpriteCount);
  count = count.get() + 1;
}

}  // namespace orvane::module
