#pragma once
// The layer sprite pool: small animated sprites that object code leaves at a
// spot of the play field, which then travel with one of the four scroll
// layers, may drift along an angle or follow a moving offset pair, fade, and
// go once they leave the field. The pool is 128 entries searched from a ring
// index, with a count of the entries in use.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

inline constexpr uint32_t kLayerSprites = 128;

struct LayerSpriteEntry {
  uint8_t in_use;           // 0 free, 1 in use
  uint8_t cleared_1;        // cleared at a spawn, never read
  uint8_t kind;             // selects the fade rule
  uint8_t frame;            // added to the sprite id; advances modulo 4
  be<int32_t> x;            // 16.16
  be<int32_t> y;
  be<uint32_t> priority;    // the draw layer word
  int8_t countdown;         // frames to the next animation frame
  uint8_t reload;
  be<uint16_t> sprite;      // the id of frame 0
  be<int16_t> level;        // the fade level
  be<uint16_t> word_22;     // set to 16 at a spawn, not read by the pool
  uint8_t layer;            // scroll layer 0 to 3
  uint8_t mirror;           // bits 0 and 1 go to the drawn sprite's mirror bits
  be<int16_t> drift;        // frames of drift left (0: none)
  be<uint16_t> drift_angle; // low 9 bits used
  uint8_t padding_30[2];
  be<uint32_t> hold;        // not 0: the animation frame stands still
  be<uint32_t> follow;      // 0, or the guest address of a (dx, dy) pair added every frame
};
XRT_CHECK_OFFSET(LayerSpriteEntry, x, 4);
XRT_CHECK_OFFSET(LayerSpriteEntry, priority, 12);
XRT_CHECK_OFFSET(LayerSpriteEntry, countdown, 16);
XRT_CHECK_OFFSET(LayerSpriteEntry, sprite, 18);
XRT_CHECK_OFFSET(LayerSpriteEntry, level, 20);
XRT_CHECK_OFFSET(LayerSpriteEntry, word_22, 22);
XRT_CHECK_OFFSET(LayerSpriteEntry, layer, 24);
XRT_CHECK_OFFSET(LayerSpriteEntry, drift, 26);
XRT_CHECK_OFFSET(LayerSpriteEntry, drift_angle, 28);
XRT_CHECK_OFFSET(LayerSpriteEntry, hold, 32);
XRT_CHECK_OFFSET(LayerSpriteEntry, follow, 36);
XRT_CHECK_SIZE(LayerSpriteEntry, 40);

// A row of the layer sprite kind table in module data.
struct LayerSpriteKind {
  be<uint32_t> first_sprite;  // low 16 bits
  be<uint32_t> hold;
  be<uint32_t> mirror;        // 1: a random mirror bit
  be<uint32_t> variants;      // low 16 bits, signed: variants 0..n are drawn at random
  be<uint32_t> variant_step;
  be<uint32_t> start_frames;  // low 16 bits, signed: the highest random start frame
};
XRT_CHECK_SIZE(LayerSpriteKind, 24);

inline gp<LayerSpriteEntry> LayerSpriteAt(const GuestContext& c, uint32_t index) {
  return gp<LayerSpriteEntry>(c.Address(sym::LayerSpriteEntries) +
                              index * static_cast<uint32_t>(sizeof(LayerSpriteEntry)));
}

// Frees every entry (only its in-use byte is cleared) and restarts the
// search and the count; the pool's own resets and the scene start's inline
// reset do these steps.
inline void EmptyLayerSprites(const GuestContext& c) {
  for (uint32_t i = 0; i < kLayerSprites; ++i) LayerSpriteAt(c, i)->in_use = 0;
  Word(c, sym::LayerSpriteRingIndex) = 0;
  Word(c, sym::LayerSpriteCount) = 0;
}

}  // namespace orvane::module
