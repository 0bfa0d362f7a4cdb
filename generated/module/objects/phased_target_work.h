#pragma once
// The work area of the phased target object, which is also the composite
// body's: the words that its 20-pool task routines animate (level, fade,
// follow offset, pulse counter, alpha) and its ring of sparks, which the
// spark ring draw task shows. The gaps belong to the object's own routines.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/work_block_heap.h"

namespace orvane::module {

inline constexpr uint32_t kSparkCount = 128;

// One spark of the ring: added by the owner's bursts, moved by its ring step.
struct SparkEntry {
  be<int32_t> in_use;  // 1 = in use
  be<int32_t> stage;   // 0 one animated sprite, 1 a fixed group
  uint8_t owner_8[4];
  be<int32_t> x;
  be<int32_t> y;
  uint8_t owner_20[8];
  be<int32_t> frame;   // stage 0: animation frame; stage 1: group variant
  uint8_t owner_32[12];
  be<int32_t> layer;
  uint8_t owner_48[4];
  be<int32_t> flip;    // stage 0
};
XRT_CHECK_OFFSET(SparkEntry, x, 12);
XRT_CHECK_OFFSET(SparkEntry, frame, 28);
XRT_CHECK_OFFSET(SparkEntry, layer, 44);
XRT_CHECK_OFFSET(SparkEntry, flip, 52);
XRT_CHECK_SIZE(SparkEntry, 56);

struct PhasedTargetWork {
  be<uint32_t> object;        // the owner object record
  uint8_t owner_4[32];
  be<uint32_t> manager;       // the owner's task manager
  uint8_t owner_40[44];
  be<int32_t> level;          // 0 to 15
  be<int32_t> level_target;
  uint8_t owner_92[752];
  be<int32_t> follow_x;
  be<int32_t> follow_y;
  uint8_t owner_852[8];
  be<int32_t> pulse_counter;  // 0 to 9 (more where it is not held at 9)
  uint8_t owner_864[4932];
  be<int32_t> fade_level;     // 0 to 240
  uint8_t owner_5800[12];
  be<int32_t> fade_direction; // 0 down, 1 up
  uint8_t owner_5816[3188];
  be<int32_t> alpha;          // 0 to 255
  uint8_t owner_9008[104];
  SparkEntry sparks[kSparkCount];
  uint8_t owner_16280[4];
};
XRT_CHECK_OFFSET(PhasedTargetWork, manager, 36);
XRT_CHECK_OFFSET(PhasedTargetWork, level, 84);
XRT_CHECK_OFFSET(PhasedTargetWork, level_target, 88);
XRT_CHECK_OFFSET(PhasedTargetWork, follow_x, 844);
XRT_CHECK_OFFSET(PhasedTargetWork, pulse_counter, 860);
XRT_CHECK_OFFSET(PhasedTargetWork, fade_level, 5796);
XRT_CHECK_OFFSET(PhasedTargetWork, fade_direction, 5812);
XRT_CHECK_OFFSET(PhasedTargetWork, alpha, 9004);
XRT_CHECK_OFFSET(PhasedTargetWork, sparks, 9112);
XRT_CHECK_SIZE(PhasedTargetWork, 16284);

// The work area of the owner object record `object`.
inline gp<PhasedTargetWork> PhasedTargetWorkOf(uint32_t object) {
  return gp<PhasedTargetWork>(WorkBlocksOf(object)->address.get());
}

}  // namespace orvane::module
