#pragma once
// Sprite ids of the object types, per library.

#include <cstdint>

#include "generated/module/build/build_descriptor.h"

namespace orvane::module {

// The id in the library in force of a base sprite id as the first two
// characters' modules have it. Add a frame number after mapping the base.
// The shared sprites below 1,000 (glows, shadows, trails) are the same in
// every library.
inline uint32_t BuildSpriteId(uint32_t base_id) {
  constexpr uint32_t kFirstOwnSprite = 1000;
  if (base_id < kFirstOwnSprite) return base_id;
  const BuildDescriptor& build = Build();
  for (const SpriteIdException& exception : build.sprite_id_exceptions) {
    if (exception.base_id == base_id) return exception.id;
  }
  return base_id + static_cast<uint32_t>(build.sprite_id_shift);
}

// The id in the library in force of a stage screen's sprite (the lead-in's
// backdrop, counter and choice screens), as the first two characters' modules
// number them; these move by their own shift.
inline uint32_t StageScreenSpriteId(uint32_t base_id) {
  return static_cast<uint32_t>(static_cast<int32_t>(base_id) + Build().stage_screen_sprite_shift);
}

}  // namespace orvane::module
