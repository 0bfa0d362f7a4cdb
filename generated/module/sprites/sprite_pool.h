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

// The words of a sprite command that its drawer may still change once it is
// made.
struct SpriteCommandWords {
  be<uint32_t> mode;  // kSpriteCommandHeader when made; bits 8 to 15 the fade
                      // level, 16 to 25 the draw pattern, 26 mirrors
  uint8_t command_owned_4[44];
  be<uint32_t> colour;  // 0x00RRGGBB, kNeutralSpriteColour when made
};
XRT_CHECK_OFFSET(SpriteCommandWords, colour, 48);
XRT_CHECK_SIZE(SpriteCommandWords, kSpriteCommandSize);

void CreateSpritePools(GuestContext& c);
void ReleaseSpritePools(GuestContext& c);
void ResetSpritePool(GuestContext& c);
uint32_t InitSpriteCommand(GuestContext& c, uint32_t command, int32_t x, int32_t y, int32_t u,
                           int32_t v, int32_t width, int32_t height);

}  // namespace orvane::module
