#pragma once
// The segmented unit's work area: the body point with its speed and
// heading, the requested arm angle, the cycle speed of its cycling parts,
// twenty-one trail blocks that keep each segment's last six states, and the
// part records (the six mount points and the arm among them). Its movement
// modes, its pose step and every attack task of the unit read this one
// view; the object type lays it out and clears it.

#include <cstdint>

#include "generated/module/enemies/two_block_core.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// One frame's state of a segment: the pose step moves its oscillator and
// offsets, the rest belongs to the drawing and ages with the history.
struct SegmentTrailEntry {
  uint8_t draw_owned_0[28];
  be<uint32_t> phase;              // 0..511
  be<int32_t> offset_x, offset_y;  // 16.16
  uint8_t draw_owned_40[8];
};
XRT_CHECK_OFFSET(SegmentTrailEntry, phase, 28);
XRT_CHECK_OFFSET(SegmentTrailEntry, offset_x, 32);
XRT_CHECK_OFFSET(SegmentTrailEntry, offset_y, 36);
XRT_CHECK_SIZE(SegmentTrailEntry, 48);

// A segment with its history: entry 0 is the current state, entry k that of
// k frames ago.
struct SegmentTrailBlock {
  static constexpr uint32_t kEntries = 6;
  SegmentTrailEntry entries[kEntries];
};
XRT_CHECK_SIZE(SegmentTrailBlock, 288);

// An animated part of the unit.
struct SegmentPartRecord {
  be<int32_t> phase;  // 0..1023 for the cycling parts; record 23's is a frame index
  uint8_t draw_owned_4[8];
  be<int32_t> x, y;  // 16.16
  uint8_t draw_owned_20[28];
  be<uint32_t> angle;  // 512 units per turn
  uint8_t draw_owned_52[12];
  be<uint32_t> mode;  // the arm's record: 3 while the arm is aimed
  uint8_t draw_owned_68[4];
  be<uint32_t> aim_source;  // the arm: non-zero follows the requested angle, 0 the player
  uint8_t draw_owned_76[8];
};
XRT_CHECK_OFFSET(SegmentPartRecord, x, 12);
XRT_CHECK_OFFSET(SegmentPartRecord, angle, 48);
XRT_CHECK_OFFSET(SegmentPartRecord, mode, 64);
XRT_CHECK_OFFSET(SegmentPartRecord, aim_source, 72);
XRT_CHECK_SIZE(SegmentPartRecord, 84);

struct SegmentedUnitWorkArea {
  static constexpr uint32_t kTrailBlocks = 21;
  static constexpr uint32_t kParts = 24;
  // Part records 10 to 15 are mount points 0 to 5; 20 to 22 the arm, 22 its
  // tip; 23's phase is the frame index taken from 18's.
  static constexpr uint32_t kFirstMountPoint = 10;
  static constexpr uint32_t kMountPoints = 6;
  static constexpr uint32_t kArmRoot = 20, kArmMiddle = 21, kArmTip = 22;
  static constexpr uint32_t kFramePart = 23, kFrameSource = 18;
  static constexpr uint32_t kArmReachBlock = 14;

  be<uint32_t> owner;  // the unit's object record
  uint8_t unused_4[4];
  be<int32_t> x, y;  // 16.16
  be<int32_t> speed;
  be<uint32_t> heading;       // low 9 bits used: a stored 512 moves as 0
  be<uint32_t> task_manager;  // where the cycle-speed ramp is started
  uint8_t unused_28[4];
  be<uint32_t> layer;
  be<uint32_t> fixed_target;  // non-zero: wander targets ignore the layer's x offset
  uint8_t unused_40[16];
  be<uint32_t> arm_request;    // the angle the sweeping tasks ask the arm for
  be<uint32_t> arm_turn_rate;  // units per frame
  LevelRampWords cycle;        // the cycling parts' speed, its target and the ramp's pacing
  uint8_t unused_76[16];
  SegmentTrailBlock trail[kTrailBlocks];
  SegmentPartRecord parts[kParts];
  uint8_t unused_8156[904];
  be<uint32_t> ending;  // non-zero: the swim and rest states are held, the unit still moves

  SegmentPartRecord& mount_point(uint32_t k) { return parts[kFirstMountPoint + k]; }
  SegmentPartRecord& arm_tip() { return parts[kArmTip]; }
};
XRT_CHECK_OFFSET(SegmentedUnitWorkArea, x, 8);
XRT_CHECK_OFFSET(SegmentedUnitWorkArea, speed, 16);
XRT_CHECK_OFFSET(SegmentedUnitWorkArea, heading, 20);
XRT_CHECK_OFFSET(SegmentedUnitWorkArea, task_manager, kOwnerTaskManagerWord);
XRT_CHECK_OFFSET(SegmentedUnitWorkArea, layer, 32);
XRT_CHECK_OFFSET(SegmentedUnitWorkArea, fixed_target, 36);
XRT_CHECK_OFFSET(SegmentedUnitWorkArea, arm_request, 56);
XRT_CHECK_OFFSET(SegmentedUnitWorkArea, arm_turn_rate, 60);
XRT_CHECK_OFFSET(SegmentedUnitWorkArea, cycle, kOwnerLevelWords);
XRT_CHECK_OFFSET(SegmentedUnitWorkArea, trail, 92);
XRT_CHECK_OFFSET(SegmentedUnitWorkArea, parts, 6140);
XRT_CHECK_OFFSET(SegmentedUnitWorkArea, ending, 9060);
// The view ends with the last word the unit's movement and attacks use.
XRT_CHECK_SIZE(SegmentedUnitWorkArea, 9064);

inline gp<SegmentedUnitWorkArea> SegmentedUnitOf(gp<ObjectRecord> owner) {
  return gp<SegmentedUnitWorkArea>(owner->work_address.get());
}

// Moves the body point one frame along its heading by its speed, then runs
// the pose step; returns 1.
uint32_t SegmentHeadingMove(GuestContext& c, gp<SegmentedUnitWorkArea> work);
// Follows the layer, ages the trail, swings the segments, lays out and
// aims the arm and steps the cycling parts.
void SegmentPoseStep(GuestContext& c, gp<SegmentedUnitWorkArea> work);

}  // namespace orvane::module
