#pragma once
// The walking machine: a large four-legged enemy whose script sets its walk,
// whose legs swing while it walks and settle while it stands, whose turret
// follows its target player and which fires from its guns and from a hatch
// that opens before each volley. Object types 66 and 68 are one machine
// facing either way, 67 its front view. The init, update, weapons, hit and
// drawing routines share this work area.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// One frame's state of a swing oscillator.
struct UnitKSwing {
  be<int32_t> phase;  // 0 to 511
  be<int32_t> second;
  be<int32_t> value;
};
XRT_CHECK_SIZE(UnitKSwing, 12);

// A swing oscillator with its last five frames: entry 0 is the current one.
struct UnitKSwingGroup {
  static constexpr uint32_t kHistory = 6;
  UnitKSwing entries[kHistory];
};
XRT_CHECK_SIZE(UnitKSwingGroup, 72);

struct UnitKWork {
  static constexpr uint32_t kSize = 1352;
  static constexpr uint32_t kSwingGroups = 10;
  static constexpr uint32_t kLimbs = 4;
  static constexpr uint32_t kTrailLength = 60;
  static constexpr uint32_t kTurretGroup = 9;

  be<uint32_t> owner;
  be<int32_t> x, y;   // 16.16; the hit box follows this pair
  be<uint32_t> type;  // 66, 67 or 68
  be<int32_t> walk_speed;
  be<int32_t> walk_angle;
  be<uint32_t> turret_angle;
  be<int32_t> hit_points;
  be<int32_t> start_hit_points;
  be<uint32_t> tint;
  be<int32_t> flash_count;
  be<uint32_t> visited;  // 1 once inside the visible area
  be<uint32_t> layer;
  be<uint32_t> killer_word;
  be<uint32_t> killer;
  be<uint32_t> hit_entry;
  be<int32_t> walk_countdown, walk_period, walk_frame;  // frame 0 to 15
  be<int32_t> rest_countdown, rest_period;
  be<int32_t> limb_frames[kLimbs];                         // 0 to 31, from swing groups 1 to 4
  be<int32_t> hatch_countdown, hatch_period, hatch_frame;  // frame 7: open
  be<int32_t> weapon_state;
  be<int32_t> shots_left;
  be<int32_t> first_shot;  // the burst size at its first hatch shot (mode 0)
  be<int32_t> shot_countdown, shot_period;
  be<uint32_t> aim[2];  // left (and single) gun, right gun
  be<int32_t> weapon_timer;
  be<int32_t> hatch_speed;
  UnitKSwingGroup swing[kSwingGroups];
  be<int32_t> trail[kTrailLength][2];
  be<int32_t> swing_step;  // phase step of groups 1 to 4
};
XRT_CHECK_OFFSET(UnitKWork, type, 12);
XRT_CHECK_OFFSET(UnitKWork, hit_points, 28);
XRT_CHECK_OFFSET(UnitKWork, tint, 36);
XRT_CHECK_OFFSET(UnitKWork, layer, 48);
XRT_CHECK_OFFSET(UnitKWork, hit_entry, 60);
XRT_CHECK_OFFSET(UnitKWork, walk_frame, 72);
XRT_CHECK_OFFSET(UnitKWork, limb_frames, 84);
XRT_CHECK_OFFSET(UnitKWork, hatch_frame, 108);
XRT_CHECK_OFFSET(UnitKWork, weapon_state, 112);
XRT_CHECK_OFFSET(UnitKWork, aim, 132);
XRT_CHECK_OFFSET(UnitKWork, hatch_speed, 144);
XRT_CHECK_OFFSET(UnitKWork, swing, 148);
XRT_CHECK_OFFSET(UnitKWork, trail, 868);
XRT_CHECK_OFFSET(UnitKWork, swing_step, 1348);
XRT_CHECK_SIZE(UnitKWork, UnitKWork::kSize);

}  // namespace orvane::module
