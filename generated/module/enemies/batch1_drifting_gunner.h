#pragma once
// The first batch's drifting pair gunner (enemy I): it belongs to a parent
// object, drifts by its speed and heading, leaves play off screen, wakes
// after its start delay and fires a pair of bullets sideways on regular
// frames; its parent's end or a player's break-up request breaks it up.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

struct Batch1EnemyIWorkArea {
  be<uint32_t> parent;  // the parent's work area
  be<int32_t> x, y;     // 16.16
  uint8_t unit_owned_12[4];
  be<int32_t> start_delay;  // frames until the sprite-list entry takes part
  uint8_t unit_owned_20[48];
  be<int32_t> speed;
  uint8_t unit_owned_72[4];
  be<int32_t> heading;
  uint8_t unit_owned_80[12];
  be<uint32_t> shoots;  // non-zero: fires its pairs
  be<int32_t> frame_countdown, frame_reload;
  be<int32_t> frame;
  uint8_t unit_owned_108[4];
  be<uint32_t> shot_owner;  // the owner word of its bullets' templates
  uint8_t unit_owned_116[20];
  be<int32_t> scroll_layer;
  uint8_t unit_owned_140[16];
  be<uint32_t> entry;  // its sprite-list entry
};
XRT_CHECK_OFFSET(Batch1EnemyIWorkArea, x, 4);
XRT_CHECK_OFFSET(Batch1EnemyIWorkArea, start_delay, 16);
XRT_CHECK_OFFSET(Batch1EnemyIWorkArea, speed, 68);
XRT_CHECK_OFFSET(Batch1EnemyIWorkArea, heading, 76);
XRT_CHECK_OFFSET(Batch1EnemyIWorkArea, shoots, 92);
XRT_CHECK_OFFSET(Batch1EnemyIWorkArea, frame, 104);
XRT_CHECK_OFFSET(Batch1EnemyIWorkArea, shot_owner, 112);
XRT_CHECK_OFFSET(Batch1EnemyIWorkArea, scroll_layer, 136);
XRT_CHECK_OFFSET(Batch1EnemyIWorkArea, entry, 156);
XRT_CHECK_SIZE(Batch1EnemyIWorkArea, 160);

// The parent's work area as the gunner reads it: its end word.
struct Batch1EnemyIParent {
  uint8_t parent_owned_0[9060];
  be<uint32_t> ended;  // non-zero once the parent has ended
};
XRT_CHECK_OFFSET(Batch1EnemyIParent, ended, 9060);

// The common build's frame of the gunner, the version of the unshootable
// child's update that those libraries run (the same unit, the same work area).
void Batch1EnemyIUpdate(GuestContext& c, gp<ObjectRecord> object);

}  // namespace orvane::module
