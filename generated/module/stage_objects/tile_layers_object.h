#pragma once
// The drifting tile layers: an object of its own that draws, over the play
// field, one layer of large tiles drifting and pulsing on its own course and
// two layers of animated tiles that scroll with the background, pulse, fade
// and switch off at fixed values of the stage's sequence clock.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// The object's work area, taken from the work heap with kTileLayersTag.
struct DriftingTileLayersWorkArea {
  be<int32_t> b_x, b_y;  // layer B, kept in (-128, 0) pixels
  be<int32_t> a_x, a_y;  // layer A, likewise
  uint8_t unused_16[8];
  be<uint32_t> game_block;  // the block current at creation
  be<int32_t> frame_countdown;
  be<int32_t> frame_period;
  be<int32_t> frame;  // the low 4 bits pick the tile of layers A and B
  be<int32_t> word_40, word_44, word_48, word_52, word_56;
  be<int32_t> a_step, b_step;            // each layer's transparency step
  be<int32_t> a_countdown, b_countdown;  // frames until the next step
  be<int32_t> drift_level;               // 0 switches the drift layer off
  be<int32_t> drift_step;
  be<int32_t> drift_countdown;
  be<int32_t> drift_period;
  be<int32_t> clock;  // the sequence clock of this frame
  uint8_t unused_96[12];
  be<int32_t> scroll_index;  // which scroll speeds layers A and B follow
  be<int32_t> a_level, b_level;
  uint8_t unused_120[8];
  be<int32_t> wobble;            // the angle layer A's sideways sway follows
  be<int32_t> drift_speed;       // the drift layer's base speed
  be<int32_t> drift_heading;     // and its direction
  be<int32_t> drift_x, drift_y;  // kept in (-256, 256) pixels
  be<int32_t> drift_term;        // added to the base speed as it fades
};
XRT_CHECK_OFFSET(DriftingTileLayersWorkArea, game_block, 24);
XRT_CHECK_OFFSET(DriftingTileLayersWorkArea, frame, 36);
XRT_CHECK_OFFSET(DriftingTileLayersWorkArea, a_step, 60);
XRT_CHECK_OFFSET(DriftingTileLayersWorkArea, drift_level, 76);
XRT_CHECK_OFFSET(DriftingTileLayersWorkArea, clock, 92);
XRT_CHECK_OFFSET(DriftingTileLayersWorkArea, scroll_index, 108);
XRT_CHECK_OFFSET(DriftingTileLayersWorkArea, wobble, 128);
XRT_CHECK_OFFSET(DriftingTileLayersWorkArea, drift_x, 140);
XRT_CHECK_OFFSET(DriftingTileLayersWorkArea, drift_term, 148);
XRT_CHECK_SIZE(DriftingTileLayersWorkArea, 152);

inline constexpr uint32_t kTileLayersTag = 0xFEDCBA98;

}  // namespace orvane::module
