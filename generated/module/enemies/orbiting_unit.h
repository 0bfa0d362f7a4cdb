#pragma once
// The work area of the orbiting unit, the composite enemy G5A, whose main
// task routines start the level, slot, orbit, window and bounce tasks of
// tasks/orbit_tasks.cpp. The fields are the ones those tasks read and write,
// at the unit's own places (its position, the mover's speed and direction
// that the entry clears, its task manager, the entry's offset words, the two
// part records that close at time-out and the flash fade); the level,
// window and sway words follow the unit's defeat words, and the bounce is
// the body's own offset of its part group 15.

#include <cstddef>
#include <cstdint>

#include "generated/module/composites/composite_bodies.h"
#include "generated/module/composites/g5a.h"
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
  uint8_t unit_owned_4[4];
  be<int32_t> origin_x, origin_y;  // 16.16
  uint8_t unit_owned_16[4];
  be<uint32_t> orbit_clear_a, orbit_clear_b;  // the mover's speed and direction
  be<uint32_t> task_manager;                  // where the unit's routines start further tasks
  uint8_t unit_owned_32[20];
  be<uint32_t> orbit_active;   // 1 while the orbiting piece is away from its base line
  be<int32_t> orbit_offset_y;  // 16.16
  uint8_t unit_owned_60[24];
  // The level, the window and the sway, in the unit's order.
  be<int32_t> layer_index;
  be<int32_t> level;
  be<int32_t> level_target;
  be<int32_t> level_period;  // frames between steps, 0 = every frame
  WindowPoints window;
  be<int32_t> sway;  // 16.16
  uint8_t unit_owned_140[4];
  be<int32_t> pivot_x;  // 16.16
  uint8_t unit_owned_148[4360];
  // The bounce is the vertical offset of the body's part group 15 (this
  // frame's snapshot), which the body's drawing reads in thirtieths.
  be<int32_t> bounce_offset;  // 16.16 x 30
  uint8_t unit_owned_4512[1508];
  // The part records the unit turns to their closing animation.
  FadeSlot fade_slots[2];
  uint8_t unit_owned_6188[864];
  be<int32_t> fade_level;    // 0..255
  be<uint32_t> fade_colour;  // 0x00RRGGBB
  uint8_t unit_owned_7060[92];
};
XRT_CHECK_OFFSET(OrbitingUnitWork, origin_x, 8);
XRT_CHECK_OFFSET(OrbitingUnitWork, orbit_clear_a, 20);
XRT_CHECK_OFFSET(OrbitingUnitWork, task_manager, 28);
XRT_CHECK_OFFSET(OrbitingUnitWork, orbit_active, 52);
XRT_CHECK_OFFSET(OrbitingUnitWork, orbit_offset_y, 56);
XRT_CHECK_OFFSET(OrbitingUnitWork, layer_index, 84);
XRT_CHECK_OFFSET(OrbitingUnitWork, window, 100);
XRT_CHECK_OFFSET(OrbitingUnitWork, pivot_x, 144);
XRT_CHECK_OFFSET(OrbitingUnitWork, bounce_offset, 4508);
XRT_CHECK_OFFSET(OrbitingUnitWork, fade_slots, 6020);
XRT_CHECK_OFFSET(OrbitingUnitWork, fade_level, 7052);
XRT_CHECK_OFFSET(OrbitingUnitWork, fade_colour, 7056);
XRT_CHECK_SIZE(OrbitingUnitWork, 7152);
static_assert(offsetof(OrbitingUnitWork, origin_x) == offsetof(CompositeEnemyG5AWorkArea, x));
static_assert(offsetof(OrbitingUnitWork, orbit_clear_a) == offsetof(CompositeEnemyG5AWorkArea, speed));
static_assert(offsetof(OrbitingUnitWork, task_manager) == offsetof(CompositeEnemyG5AWorkArea, manager));
static_assert(offsetof(OrbitingUnitWork, orbit_active) == offsetof(CompositeEnemyG5AWorkArea, offset_in_use));
static_assert(offsetof(OrbitingUnitWork, orbit_offset_y) == offsetof(CompositeEnemyG5AWorkArea, vertical_offset));
static_assert(offsetof(OrbitingUnitWork, layer_index) >= offsetof(CompositeEnemyG5AWorkArea, flash_level) + 4);
static_assert(offsetof(OrbitingUnitWork, fade_slots) == offsetof(CompositeEnemyG5AWorkArea, closing_part_a));
static_assert(offsetof(OrbitingUnitWork, fade_level) == offsetof(CompositeEnemyG5AWorkArea, fade_level));
static_assert(offsetof(OrbitingUnitWork, fade_colour) == offsetof(CompositeEnemyG5AWorkArea, fade_colour));
static_assert(sizeof(OrbitingUnitWork) == sizeof(CompositeEnemyG5AWorkArea));
static_assert(offsetof(OrbitingUnitWork, bounce_offset) == offsetof(CompositeBodyA, groups) +
                                                            15 * sizeof(PartHistory) +
                                                            offsetof(PartSnapshot, offset_y));

}  // namespace orvane::module
