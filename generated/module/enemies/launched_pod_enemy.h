#pragma once
// The launched pod (the pair shooter): a small unit that the twin-gun
// cannon launches in its second form. It flies straight along the course
// it was given, drifts with its layer, fires in modes 1 and 2 and hands
// every hit on to its launcher; it bursts when its own hit points run out
// or its launcher is destroyed or leaves.
//
// Its work area: its init fills it by game mode, its update keeps the
// position, its firing routines (pair_shooter_fire.cpp) run on the burst
// words.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

struct LaunchedPodEnemyWork {
  be<uint32_t> parent_work;  // the launcher's work area
  be<uint32_t> object;
  be<int32_t> x, y;  // 16.16
  uint8_t unused_16[4];
  be<int32_t> speed;
  be<uint32_t> direction;  // low 9 bits
  uint8_t unused_28[16];
  be<int32_t> frame_countdown;
  be<int32_t> frame_interval;
  be<uint32_t> frame;  // 0..7
  uint8_t unused_56[16];
  be<int32_t> hit_points;  // 0 outside modes 1 and 2: hits then take none off
  uint8_t unused_76[4];
  be<uint32_t> tint;
  be<int32_t> flash_count;
  be<uint32_t> entered;  // 1 once inside the active area
  be<uint32_t> layer;
  be<uint32_t> hit_entry;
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
  uint8_t unused_180[4];
  be<uint32_t> killer_word, killer;  // of the latest hit
};
XRT_CHECK_OFFSET(LaunchedPodEnemyWork, x, 8);
XRT_CHECK_OFFSET(LaunchedPodEnemyWork, speed, 20);
XRT_CHECK_OFFSET(LaunchedPodEnemyWork, frame_countdown, 44);
XRT_CHECK_OFFSET(LaunchedPodEnemyWork, hit_points, 72);
XRT_CHECK_OFFSET(LaunchedPodEnemyWork, tint, 80);
XRT_CHECK_OFFSET(LaunchedPodEnemyWork, entered, 88);
XRT_CHECK_OFFSET(LaunchedPodEnemyWork, hit_entry, 96);
XRT_CHECK_OFFSET(LaunchedPodEnemyWork, rest_countdown, 100);
XRT_CHECK_OFFSET(LaunchedPodEnemyWork, steps_left, 116);
XRT_CHECK_OFFSET(LaunchedPodEnemyWork, heading, 128);
XRT_CHECK_OFFSET(LaunchedPodEnemyWork, spread_start, 136);
XRT_CHECK_OFFSET(LaunchedPodEnemyWork, shot_speed, 172);
XRT_CHECK_OFFSET(LaunchedPodEnemyWork, killer_word, 184);
XRT_CHECK_SIZE(LaunchedPodEnemyWork, 192);

// The third character's destruction of the pod (mode 1: its launcher's
// credit, 0: its own), run in those libraries at the pod's destruction.
void AmbrelDestroyObjectC(GuestContext& c, gp<LaunchedPodEnemyWork> work, uint32_t mode);

// The rest and the burst's step countdown; a rest that runs out starts a
// burst (no shot that frame). True on a frame whose step is due.
inline bool PairShooterStepDue(LaunchedPodEnemyWork& w) {
  if (w.steps_left == 0) {
    w.rest_countdown = SubWrap(w.rest_countdown, 1);
    if (w.rest_countdown >= 0) return false;
    w.rest_countdown = w.rest_reload.get();
    w.steps_left = w.steps_per_burst.get();
    w.shot_speed = w.shot_speed_start.get();
    return false;
  }
  w.step_countdown = SubWrap(w.step_countdown, 1);
  if (w.step_countdown >= 0) return false;
  w.step_countdown = w.step_reload.get();
  return true;
}

// The end of a step: the pair closes again once the burst is used up.
inline void EndPairShooterStep(LaunchedPodEnemyWork& w) {
  w.steps_left = SubWrap(w.steps_left, 1);
  if (w.steps_left == 0) w.spread = w.spread_start.get();
}

inline gp<LaunchedPodEnemyWork> LaunchedPodWorkOf(gp<ObjectRecord> object) {
  return gp<LaunchedPodEnemyWork>(object->work_address);
}

}  // namespace orvane::module
