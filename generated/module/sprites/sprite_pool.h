#pragma once
// The frame's pool of sprite commands and the sprite sheet table, in
// physical memory; the pool's capacity is the library's.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

inline constexpr uint32_t kSpriteCommandSize = 52;
inline constexpr uint32_t kSpriteSheetEntrySize = 24;
inline constexpr uint32_t kSpriteCommandHeader = 0x11000000;
inline constexpr uint32_t kNeutralSpriteColour = 0x00808080;
// The frame tally that counts the commands given a draw-mode pattern.
inline constexpr uint32_t kFlaggedSpriteTally = 9;
// The frame tally that object types raise by their load of the frame.
inline constexpr uint32_t kObjectLoadTally = 16;

// A sprite command: header word (mode bits), position, its reference point,
// texture rectangle and colour word.
struct SpriteCommand {
  be<uint32_t> header;
  be<uint32_t> x;            // 16.16
  be<uint32_t> y;
  be<uint32_t> reference_x;  // 16.16
  be<uint32_t> reference_y;
  uint8_t unused[8];
  be<uint32_t> u;
  be<uint32_t> v;
  be<uint32_t> width;
  be<uint32_t> height;
  be<uint32_t> zero;
  be<uint32_t> colour;
};
XRT_CHECK_OFFSET(SpriteCommand, u, 28);
XRT_CHECK_OFFSET(SpriteCommand, colour, 48);
XRT_CHECK_SIZE(SpriteCommand, kSpriteCommandSize);

void CreateSpritePools(GuestContext& c);
void ReleaseSpritePools(GuestContext& c);
void ResetSpritePool(GuestContext& c);
uint32_t InitSpriteCommand(GuestContext& c, uint32_t command, int32_t x, int32_t y, int32_t u,
                           int32_t v, int32_t width, int32_t height);

}  // namespace orvane::module
