#pragma once
// The launched pod (the pair shooter): the words of its work area that its
// firing routines run on. Its init fills them by game mode; its update
// keeps the position.

#include <cstdint>

#include "generated/module/objects/object_table.h"

namespace orvane::module {

struct LaunchedPodEnemyWork {
  be<uint32_t> parent_work;  // the launcher's work area
  be<uint32_t> object;
  be<int32_t> x, y;  // 16.16
  uint8_t unused_16[84];
  be<int32_t> rest_countdown;  // frames to the next burst
  be<int32_t> rest_reload;
  be<int32_t> step_countdown;  // frames to the next step of a burst
  be<int32_t> step_reload;
  be<int32_t> steps_left;  // 0 while resting
  be<int32_t> steps_per_burst;
  uint8_t unused_124[4];
  be<uint32_t> heading;  // the axis of every shot, 512 units a turn
  be<int32_t> spread;    // the angle of each shot of a pair off the heading
  be<int32_t> spread_start;
  uint8_t unused_140[32];
  be<int32_t> shot_speed;  // the speed word of the burst's shots
  be<int32_t> shot_speed_start;
  uint8_t unused_180[12];
};
XRT_CHECK_OFFSET(LaunchedPodEnemyWork, x, 8);
XRT_CHECK_OFFSET(LaunchedPodEnemyWork, rest_countdown, 100);
XRT_CHECK_OFFSET(LaunchedPodEnemyWork, steps_left, 116);
XRT_CHECK_OFFSET(LaunchedPodEnemyWork, heading, 128);
XRT_CHECK_OFFSET(LaunchedPodEnemyWork, spread_start, 136);
XRT_CHECK_OFFSET(LaunchedPodEnemyWork, shot_speed, 172);
XRT_CHECK_SIZE(LaunchedPodEnemyWork, 192);

inline gp<LaunchedPodEnemyWork> LaunchedPodWorkOf(gp<ObjectRecord> object) {
  return gp<LaunchedPodEnemyWork>(object->work_address);
}

}  // namespace orvane::module
