#pragma once
// The two-block composite core: an enemy of two damage blocks whose
// controller, behaviour and defeat run as tasks on a manager of its own.
// Its level, glow and element words are stepped by the composite sub-tasks,
// its element records burst into pieces when its fade controller asks.

#include <cstdint>

#include "generated/module/enemies/damage_blocks.h"
#include "generated/module/enemies/timed_twin_core.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// The level ramp's words, which the composites of several families keep at
// the same place of their work areas (beside their task manager at +24).
struct LevelRampWords {
  be<int32_t> level;
  be<int32_t> target;
  be<int32_t> period;  // frames per step
};
XRT_CHECK_SIZE(LevelRampWords, 12);
inline constexpr uint32_t kOwnerTaskManagerWord = 24;
inline constexpr uint32_t kOwnerLevelWords = 64;

struct TwinBlockCoreWork {
  static constexpr uint32_t kTaskRecords = 13;
  static constexpr uint32_t kTaskRecordSize = 288;
  static constexpr uint32_t kElements = 8;
  static constexpr uint32_t kHistory = 72;
  static constexpr uint32_t kBlocks = 2;
  // The element record the core opens and closes.
  static constexpr uint32_t kCoreElement = 6;

  be<uint32_t> object;
  be<uint32_t> game_block;    // current when the init ran
  be<int32_t> x, y;           // 16.16
  be<int32_t> word_16;        // 16
  be<int32_t> word_20;        // 0 once the core gives up the fight
  be<uint32_t> task_manager;  // 0 when none could be had
  be<uint32_t> mode;
  be<uint32_t> start_layer;  // the layer whose x offset the start x is taken from
  be<uint32_t> word_36;
  be<int32_t> sound_countdown;  // the destruction's volley sounds
  be<int32_t> sound_period;
  be<int32_t> overlay_level;  // the white-out over the screen, 0 = none
  uint8_t task_owned_52[4];
  be<int32_t> course_angle;  // 192..320 when set through the course setter
  be<int32_t> course_speed;
  LevelRampWords level;
  uint8_t task_owned_76[44];
  uint8_t task_records[kTaskRecords][kTaskRecordSize];  // each begins with its task's word
  be<int32_t> glow;                                     // 0..240
  uint8_t task_owned_3868[12];
  be<uint32_t> glow_rising;  // the direction that claims the glow: 0 down, 1 up
  uint8_t task_owned_3884[2268];
  be<int32_t> core_x, core_y;  // 16.16, where the destruction's first bursts start
  uint8_t task_owned_6160[1324];
  ElementRecord elements[kElements];
  be<int32_t> history[kHistory][2];
  uint8_t unused_8732[8];
  TwinBlock blocks[kBlocks];
  be<int32_t> fade_level;
  be<uint32_t> fade_tint;
  be<uint32_t> defeated;        // the update then only publishes the gauge
  be<uint32_t> defeat_started;  // later hits only mark block 0
  be<uint32_t> defeat_blocked;  // hit points running out do nothing
  be<uint32_t> defeated_by_damage;
  be<int32_t> gauge_maximum;
  be<int32_t> brightness;          // the blocks' grey level while the core breaks up
  be<uint32_t> hit_points_locked;  // hits take nothing off; the core may leave
  be<int32_t> fight_frames;        // frames the core has fought, counted by its watch
  DefeatRequest request;
};
XRT_CHECK_OFFSET(TwinBlockCoreWork, task_manager, 24);
XRT_CHECK_OFFSET(TwinBlockCoreWork, course_angle, 56);
XRT_CHECK_OFFSET(TwinBlockCoreWork, sound_countdown, 40);
XRT_CHECK_OFFSET(TwinBlockCoreWork, overlay_level, 48);
XRT_CHECK_OFFSET(TwinBlockCoreWork, level, kOwnerLevelWords);
XRT_CHECK_OFFSET(TwinBlockCoreWork, task_records, 120);
XRT_CHECK_OFFSET(TwinBlockCoreWork, glow, 3864);
XRT_CHECK_OFFSET(TwinBlockCoreWork, glow_rising, 3880);
XRT_CHECK_OFFSET(TwinBlockCoreWork, core_x, 6152);
XRT_CHECK_OFFSET(TwinBlockCoreWork, elements, 7484);
XRT_CHECK_OFFSET(TwinBlockCoreWork, history, 8156);
XRT_CHECK_OFFSET(TwinBlockCoreWork, blocks, 8740);
XRT_CHECK_OFFSET(TwinBlockCoreWork, fade_level, 9028);
XRT_CHECK_OFFSET(TwinBlockCoreWork, defeated, 9036);
XRT_CHECK_OFFSET(TwinBlockCoreWork, gauge_maximum, 9052);
XRT_CHECK_OFFSET(TwinBlockCoreWork, brightness, 9056);
XRT_CHECK_OFFSET(TwinBlockCoreWork, hit_points_locked, 9060);
XRT_CHECK_OFFSET(TwinBlockCoreWork, fight_frames, 9064);
XRT_CHECK_OFFSET(TwinBlockCoreWork, request, 9068);
XRT_CHECK_SIZE(TwinBlockCoreWork, 9088);

inline gp<TwinBlockCoreWork> TwinBlockCoreWorkOf(uint32_t object) {
  return gp<TwinBlockCoreWork>(gp<ObjectRecord>(object)->work_address);
}

}  // namespace orvane::module
