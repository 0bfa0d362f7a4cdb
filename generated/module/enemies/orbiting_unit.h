#pragma once
// The work area of the orbiting unit, a composite enemy whose main task
// routines start the level, slot, orbit, window and bounce tasks of
// tasks/orbit_tasks.cpp. The unit's own routines lay the area out; the
// fields are the ones those tasks read and write, in the unit's order.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// A fade slot of the unit's drawing: its level and its state.
enum FadeSlotState : uint32_t { kFadeSlotIdle = 0, kFadeSlotFilling = 1, kFadeSlotDraining = 2 };

struct FadeSlot {
  be<int32_t> level;
  uint8_t unit_owned_4[60];
  be<uint32_t> state;  // FadeSlotState
  uint8_t unit_owned_68[16];
};
XRT_CHECK_OFFSET(FadeSlot, state, 64);
XRT_CHECK_SIZE(FadeSlot, 84);

// The points the unit's drawing spans its window with, in whole units once
// written, and the window's size.
struct WindowPoints {
  be<int32_t> x0, y0, x1, y1, x2, y2;
  be<int32_t> width, height;
  be<int32_t> size;
};
XRT_CHECK_SIZE(WindowPoints, 36);

struct OrbitingUnitWork {
  be<uint32_t> owner;
  be<int32_t> origin_x, origin_y;  // 16.16
  be<uint32_t> orbit_clear_a, orbit_clear_b;
  be<uint32_t> task_manager;  // where the unit's routines start further tasks
  be<int32_t> layer_index;
  be<uint32_t> orbit_active;   // 1 while the orbiting piece is away from its base line
  be<int32_t> orbit_offset_y;  // 16.16
  be<int32_t> level;
  be<int32_t> level_target;
  be<int32_t> level_period;  // frames between steps, 0 = every frame
  WindowPoints window;
  be<int32_t> sway;           // 16.16
  be<int32_t> bounce_offset;  // 16.16
  FadeSlot fade_slots[2];
  be<int32_t> pivot_x;       // 16.16
  be<int32_t> fade_level;    // 0..255
  be<uint32_t> fade_colour;  // 0x00RRGGBB
};
XRT_CHECK_OFFSET(OrbitingUnitWork, origin_x, 4);
XRT_CHECK_OFFSET(OrbitingUnitWork, task_manager, 20);
XRT_CHECK_OFFSET(OrbitingUnitWork, orbit_offset_y, 32);
XRT_CHECK_OFFSET(OrbitingUnitWork, level, 36);
XRT_CHECK_OFFSET(OrbitingUnitWork, window, 48);
XRT_CHECK_OFFSET(OrbitingUnitWork, sway, 84);
XRT_CHECK_OFFSET(OrbitingUnitWork, fade_slots, 92);
XRT_CHECK_OFFSET(OrbitingUnitWork, pivot_x, 260);
XRT_CHECK_OFFSET(OrbitingUnitWork, fade_colour, 268);
XRT_CHECK_SIZE(OrbitingUnitWork, 272);

}  // namespace orvane::module
