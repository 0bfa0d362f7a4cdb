#pragma once
// The phase unit's four satellites: small balls of light that belong to the
// phase unit and burst when it reaches a phase. A flies straight, turning
// and speeding up, with twin shots; B circles a point of the playfield; C
// and D fly straight and fire on the attack cycle's timer words. A and B
// share one work-area layout, C and D another.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// The work area of A (184 bytes) and B (its first 168 bytes).
struct SatelliteWork {
  static constexpr uint32_t kSizeA = 184;
  static constexpr uint32_t kSizeB = 168;

  be<uint32_t> parent_work;  // the phase unit's work area
  be<uint32_t> parent;       // the phase unit's object record
  be<uint32_t> object;
  be<uint32_t> player_block;  // the current player block at set-up
  be<int32_t> x, y;           // 16.16 (B: recomputed every frame)
  uint8_t satellite_owned_24[8];
  be<int32_t> layer;  // scroll layer index
  uint8_t satellite_owned_36[8];
  be<int32_t> speed;            // A: speed, rising by 2 a frame; B: orbit radius
  be<int32_t> start_speed;      // A: the start speed; B: 1856
  be<int32_t> subtype_words_a;  // the sub-type row's first word
  be<int32_t> heading;
  be<int32_t> turn_rate;
  be<int32_t> word_64;  // B: 64
  be<int32_t> subtype_words_b[3];
  uint8_t satellite_owned_80[8];
  be<int32_t> visible;  // A: has been on screen
  uint8_t satellite_owned_92[8];
  be<int32_t> frame;  // 0 to 35
  be<int32_t> glow;   // glow sprite offset
  be<int32_t> frame_timer;
  be<int32_t> fade_delay;
  be<int32_t> alpha;             // 0 to 127
  be<int32_t> constants_120[3];  // 64, 2, 0
  be<uint32_t> entry;            // A: its drawing-list entry
  uint8_t satellite_owned_136[4];
  be<int32_t> shot_angle;  // B: rewritten before each shot; A: a copy
  uint8_t satellite_owned_144[8];
  be<int32_t> subtype;
  be<int32_t> dim;  // B: the glow's dimming near the player
  be<int32_t> tint_mix;
  be<int32_t> tint_level;
  be<int32_t> constants_168[3];  // A: 128, 64, 0
  be<int32_t> shot_timer;        // A
};
XRT_CHECK_OFFSET(SatelliteWork, layer, 32);
XRT_CHECK_OFFSET(SatelliteWork, speed, 44);
XRT_CHECK_OFFSET(SatelliteWork, heading, 56);
XRT_CHECK_OFFSET(SatelliteWork, word_64, 64);
XRT_CHECK_OFFSET(SatelliteWork, visible, 88);
XRT_CHECK_OFFSET(SatelliteWork, frame, 100);
XRT_CHECK_OFFSET(SatelliteWork, alpha, 116);
XRT_CHECK_OFFSET(SatelliteWork, entry, 132);
XRT_CHECK_OFFSET(SatelliteWork, shot_angle, 140);
XRT_CHECK_OFFSET(SatelliteWork, subtype, 152);
XRT_CHECK_OFFSET(SatelliteWork, tint_level, 164);
XRT_CHECK_OFFSET(SatelliteWork, shot_timer, 180);
XRT_CHECK_SIZE(SatelliteWork, SatelliteWork::kSizeA);

// The work area of C and D (132 bytes).
struct SatelliteCdWork {
  static constexpr uint32_t kSize = 132;

  be<uint32_t> parent_work;
  be<uint32_t> parent;
  be<uint32_t> object;
  be<uint32_t> player_block;
  be<int32_t> x, y;
  be<int32_t> layer;
  uint8_t satellite_owned_28[8];
  be<int32_t> speed;
  be<int32_t> heading;
  uint8_t satellite_owned_44[8];
  be<int32_t> visible;
  uint8_t satellite_owned_56[8];
  be<int32_t> frame;
  be<int32_t> glow;
  be<int32_t> frame_timer;
  be<int32_t> fade_delay;
  be<int32_t> alpha;
  be<int32_t> constants_84[3];  // 64, 2, 0
  uint8_t satellite_owned_96[8];
  be<int32_t> shot_angle;
  be<int32_t> kind_base;
  be<int32_t> speed_base;
  be<int32_t> mode;
  be<int32_t> dim;
  be<int32_t> tint_mix;
  be<int32_t> tint_level;
};
XRT_CHECK_OFFSET(SatelliteCdWork, layer, 24);
XRT_CHECK_OFFSET(SatelliteCdWork, speed, 36);
XRT_CHECK_OFFSET(SatelliteCdWork, visible, 52);
XRT_CHECK_OFFSET(SatelliteCdWork, frame, 64);
XRT_CHECK_OFFSET(SatelliteCdWork, alpha, 80);
XRT_CHECK_OFFSET(SatelliteCdWork, shot_angle, 104);
XRT_CHECK_OFFSET(SatelliteCdWork, mode, 116);
XRT_CHECK_OFFSET(SatelliteCdWork, tint_level, 128);
XRT_CHECK_SIZE(SatelliteCdWork, SatelliteCdWork::kSize);

// The fields a satellite's draw routine reads, wherever its layout keeps
// them.
struct SatelliteLook {
  int32_t x, y;
  be<int32_t>* frame;
  be<int32_t>* glow;
  be<int32_t>* alpha;
  be<int32_t>* dim;  // null for A
  be<int32_t>* tint_mix;
  be<int32_t>* tint_level;
};

}  // namespace orvane::module
