#pragma once
// The timed twin-block core: a composite enemy of two damage blocks whose
// behaviour runs as tasks on a manager of its own, with a time limit after
// which it takes no more damage and leaves below the playfield.

#include <cstdint>

#include "generated/module/enemies/damage_blocks.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// The core's request where the library posts the kill request in its place
// (the first character's normal library and the fourth character's).
void PostKillRequest(GuestContext& c, gp<ObjectRecord> object);

// One of the records the block-built enemies' sub-tasks animate (the timed
// core has twenty).
struct ElementRecord {
  be<int32_t> step;  // the value the step tasks move
  uint8_t task_owned_4[8];
  be<int32_t> pos_x, pos_y;  // 16.16
  uint8_t task_owned_20[28];
  be<int32_t> ready;  // 256 while a record that opened may close again
  uint8_t task_owned_52[8];
  be<uint32_t> burst_flag_a;
  be<int32_t> mode;  // 0 idle, 1 to 3
  be<uint32_t> burst_flag_b;
  be<uint32_t> word_72;
  uint8_t task_owned_76[8];
};
XRT_CHECK_OFFSET(ElementRecord, pos_x, 12);
XRT_CHECK_OFFSET(ElementRecord, ready, 48);
XRT_CHECK_OFFSET(ElementRecord, burst_flag_a, 60);
XRT_CHECK_OFFSET(ElementRecord, mode, 64);
XRT_CHECK_OFFSET(ElementRecord, burst_flag_b, 68);
XRT_CHECK_OFFSET(ElementRecord, word_72, 72);
XRT_CHECK_SIZE(ElementRecord, 84);

// The core's words from +7680 on, which one build keeps 4 bytes later
// (TimedCoreRules::late_shift).
struct TimedCoreLateWords {
  be<int32_t> gauge_maximum;
  be<int32_t> brightness;  // the body's grey level while it breaks up, 0..255
  be<uint32_t> time_up;  // hits take nothing off; the core leaves below y 480
  be<int32_t> clock;     // the clock task's count
  be<uint32_t> spread_widening;  // non-zero: the mirrored spiral's pairs fan out
  be<uint32_t> hitter_word_20;  // the defeating hitter's chain_hold
  be<uint32_t> hitter;          // the defeating hitter's record
  // Two further words the core's children hand to SetObjectTarget with
  // the hitter's; the core leaves them as they are.
  be<uint32_t> target_word_c, target_word_d;
};
XRT_CHECK_OFFSET(TimedCoreLateWords, brightness, 4);
XRT_CHECK_OFFSET(TimedCoreLateWords, time_up, 8);
XRT_CHECK_OFFSET(TimedCoreLateWords, spread_widening, 16);
XRT_CHECK_OFFSET(TimedCoreLateWords, hitter_word_20, 20);
XRT_CHECK_SIZE(TimedCoreLateWords, 36);

struct TimedCoreWork {
  static constexpr uint32_t kBaseSize = 7716;
  static constexpr uint32_t kLateWords = 7680;
  static constexpr uint32_t kElements = 20;
  static constexpr uint32_t kHistory = 72;
  static constexpr uint32_t kBlocks = 2;

  be<uint32_t> object;
  be<uint32_t> game_block;  // current when the init ran
  be<int32_t> x, y;         // 16.16
  be<uint32_t> ready;            // non-zero once the core is ready to fight
  be<int32_t> word_20;           // 16; the wreck lowers it to 1
  be<uint32_t> attachment_word;  // the attached entries' word
  be<uint32_t> task_manager;
  be<uint32_t> mode;
  be<uint32_t> start_layer;  // the layer whose x offset the start x is taken from
  be<int32_t> burst_sway;    // 48 once a side element bursts
  be<int32_t> burst_heading;
  be<uint32_t> word_48;
  be<int32_t> burst_sound_countdown;  // the wreck's burst sounds
  be<int32_t> burst_sound_period;
  be<int32_t> flash_alpha;  // the white flash over the whole screen, 0 = none
  uint8_t task_owned_64[24];
  be<uint32_t> attachments[2];  // serial numbers, 0 for none
  uint8_t task_owned_96[4980];
  ElementRecord elements[kElements];
  be<int32_t> history[kHistory][2];
  TwinBlock blocks[kBlocks];
  be<int32_t> fade_level;       // its fading controller's level, 255 down to 0
  be<uint32_t> fade_tint;       // and its colour, 0x00RRGGBB
  be<uint32_t> defeated;        // the update then only publishes the gauge
  be<uint32_t> defeat_started;  // later hits and pending damage do nothing
  be<uint32_t> defeat_blocked;  // hit points running out do nothing in the hit routine
  be<uint32_t> defeated_by_damage;
  be<int32_t> pending_damage;  // handed in by other routines, taken by the update
  HitRecord pending_hit;
};
XRT_CHECK_OFFSET(TimedCoreWork, task_manager, 28);
XRT_CHECK_OFFSET(TimedCoreWork, ready, 16);
XRT_CHECK_OFFSET(TimedCoreWork, burst_sway, 40);
XRT_CHECK_OFFSET(TimedCoreWork, burst_sound_countdown, 52);
XRT_CHECK_OFFSET(TimedCoreWork, flash_alpha, 60);
XRT_CHECK_OFFSET(TimedCoreWork, word_48, 48);
XRT_CHECK_OFFSET(TimedCoreWork, attachments, 88);
XRT_CHECK_OFFSET(TimedCoreWork, elements, 5076);
XRT_CHECK_OFFSET(TimedCoreWork, history, 6756);
XRT_CHECK_OFFSET(TimedCoreWork, blocks, 7332);
XRT_CHECK_OFFSET(TimedCoreWork, fade_level, 7620);
XRT_CHECK_OFFSET(TimedCoreWork, defeated, 7628);
XRT_CHECK_OFFSET(TimedCoreWork, pending_damage, 7644);
XRT_CHECK_OFFSET(TimedCoreWork, pending_hit, 7648);
XRT_CHECK_SIZE(TimedCoreWork, TimedCoreWork::kLateWords);

// The wreck's view of the body: part record i (84 bytes from +5004) begins
// with the part's x and y, the points its pieces are thrown from. Part 0 is
// the body.
struct TimedCorePartPoint {
  be<int32_t> x, y;  // 16.16
};
inline constexpr uint32_t kTimedCorePartPoints = 5004, kTimedCorePartPointStride = 84;
inline gp<TimedCorePartPoint> TimedCorePart(gp<TimedCoreWork> work, uint32_t part) {
  return work.at<TimedCorePartPoint>(kTimedCorePartPoints + kTimedCorePartPointStride * part);
}

// The words from +7680 on, where the running library keeps them.
inline gp<TimedCoreLateWords> TimedCoreLate(gp<TimedCoreWork> work) {
  return work.at<TimedCoreLateWords>(TimedCoreWork::kLateWords + Build().timed_core.late_shift);
}

}  // namespace orvane::module
