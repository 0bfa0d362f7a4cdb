#pragma once
// Sprite ids of the object types, per library.

#include <cstdint>

#include "generated/module/build/build_descriptor.h"

namespace orvane::module {

// The shared sprites below this id (glows, shadows, trails, tiles) are the
// same in every library.
inline constexpr uint32_t kFirstOwnSprite = 1000;

// A base sprite id moved by `shift`; the shared sprites stay.
inline uint32_t ShiftOwnSprite(uint32_t base_id, int32_t shift) {
  return base_id < kFirstOwnSprite ? base_id : base_id + static_cast<uint32_t>(shift);
}

// The id in the library in force of a base sprite id as the first two
// characters' modules have it, for a routine whose ids move with the
// library. Add a frame number after mapping the base.
inline uint32_t BuildSpriteId(uint32_t base_id) {
  if (base_id < kFirstOwnSprite) return base_id;
  const BuildDescriptor& build = Build();
  for (const SpriteIdException& exception : build.sprite_id_exceptions) {
    if (exception.base_id == base_id) return exception.id;
  }
  return ShiftOwnSprite(base_id, build.sprite_id_shift);
}

// The id in the library in force of a base sprite id of the stage lead-in's
// screens, which move by a shift of their own.
inline uint32_t StageScreenSpriteId(uint32_t base_id) {
  return ShiftOwnSprite(base_id, Build().stage_screen_sprite_shift);
}

// The id in the library in force of a base sprite id of the result screen
// between stages, which moves by a shift of its own.
inline uint32_t ResultScreenSpriteId(uint32_t base_id) {
  return ShiftOwnSprite(base_id, Build().result_screen_sprite_shift);
}

// The id in the library in force of a sprite of the status panel's strips or
// of the segment gauge, which move by a shift of their own.
inline uint32_t StatusSpriteId(uint32_t base_id) {
  return base_id + static_cast<uint32_t>(Build().status_sprite_shift);
}

}  // namespace orvane::module
