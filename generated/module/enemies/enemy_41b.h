#pragma once
// The six-legged walker: a body on six legs with two jointed arms, four
// parts that open in steps and three swinging body parts. Its work area
// carries all of it; the set-up, hit and small routines, the update with its
// destruction, the attacks and the draw share this view.

#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {

inline constexpr uint32_t kWalkerLegs = 6;
inline constexpr uint32_t kWalkerGauges = 4;
inline constexpr uint32_t kWalkerSwings = 13;
inline constexpr uint32_t kWalkerMovingSwings = 3;
inline constexpr uint32_t kWalkerSwingSamples = 6;
inline constexpr uint32_t kWalkerTrail = 78;
inline constexpr uint32_t kWalkerArmPoints = 4;

// A stepping part: it counts down its period, then shows its next frame.
struct WalkerGauge {
  be<int32_t> countdown, period, frame;
};
XRT_CHECK_SIZE(WalkerGauge, 12);

// One sample of a swinging part: its phase and its two values.
struct WalkerSwingSample {
  be<int32_t> phase, value_a, value_b;
};
// A swinging part: sample 0 is this frame's, 1 to 5 the five before.
struct WalkerSwing {
  WalkerSwingSample samples[kWalkerSwingSamples];
};
XRT_CHECK_SIZE(WalkerSwing, 72);

struct WalkerPoint {
  be<int32_t> x, y;
};

// An arm: its tip chases a point that swings beside the body; the draw lays
// its segments along the curve of its control polygon (whole pixels: root,
// two inner points, tip).
struct WalkerArm {
  uint8_t unused_0[8];
  be<int32_t> tip_x, tip_y;  // 16.16
  uint8_t unused_16[16];
  be<int32_t> heading;  // toward the point the tip chases
  be<int32_t> reach;    // 1..4, 0 at spawn
  be<int32_t> tip_heading;
  be<int32_t> swing_angle;
  be<int32_t> swing_phase;  // 0..255
  WalkerPoint polygon[kWalkerArmPoints];
  be<int32_t> segments;  // 0..4
  uint8_t unused_88[24];
  be<uint32_t> hold;  // never set: the reach always pushes the tip
  uint8_t unused_116[1080];
};
XRT_CHECK_OFFSET(WalkerArm, tip_x, 8);
XRT_CHECK_OFFSET(WalkerArm, heading, 32);
XRT_CHECK_OFFSET(WalkerArm, swing_phase, 48);
XRT_CHECK_OFFSET(WalkerArm, polygon, 52);
XRT_CHECK_OFFSET(WalkerArm, segments, 84);
XRT_CHECK_OFFSET(WalkerArm, hold, 112);
XRT_CHECK_SIZE(WalkerArm, 1196);

struct WalkerWork {
  be<uint32_t> owner;
  be<int32_t> x, y;  // the hit box follows this pair
  uint8_t unused_12[4];
  be<int32_t> y_offset;
  be<int32_t> speed, heading;
  uint8_t unused_28[12];

  // The attacks.
  be<uint32_t> attack_state;  // 0 bursts, 1 fans, 2 start, 3 volleys
  be<int32_t> wait_countdown, wait_period;
  be<int32_t> shot_countdown, shot_period;
  be<int32_t> burst_counter, burst_size;
  be<int32_t> side_counter;
  be<int32_t> aims[2];  // of the side-1 and side-0 guns
  be<int32_t> fan_countdown, fan_period;
  be<int32_t> fans;
  uint8_t unused_92[4];
  be<int32_t> fan_count;
  be<int32_t> fan_speed;
  be<int32_t> volley_countdown, volley_period;
  be<int32_t> volley_shot_countdown, volley_shot_period;
  be<int32_t> volley_shots_left, volley_size;
  be<int32_t> second_delay_countdown, second_delay_period;
  be<int32_t> second_countdown, second_period;
  be<int32_t> second_armed;
  be<int32_t> arm_value;
  uint8_t unused_152[4];
  be<int32_t> second_spread;
  uint8_t unused_160[4];
  be<int32_t> volley_side;  // +1 or -1
  be<int32_t> volley_aim;
  be<int32_t> second_aim;
  be<int32_t> volley_spread;
  be<int32_t> left_sweep, right_sweep;
  uint8_t unused_188[32];

  be<int32_t> hit_points;
  uint8_t unused_224[4];
  be<int32_t> full_hit_points;
  WalkerGauge gauges[kWalkerGauges];
  uint8_t unused_280[8];
  be<uint32_t> leg_phases[kWalkerLegs];      // 0..447
  be<uint32_t> gauge_states[kWalkerGauges];  // 0 idle, 1 stepping, 2 open
  be<uint32_t> fast_step;
  be<int32_t> leg_delays[kWalkerLegs];
  be<uint32_t> tint;
  be<int32_t> flash_counter;
  be<uint32_t> seen;
  be<uint32_t> layer;
  be<int32_t> guard;  // frames in which hits do no damage
  be<uint32_t> hit_entry;
  WalkerSwing swings[kWalkerSwings];
  WalkerPoint trail[kWalkerTrail];  // newest first
  WalkerArm arms[2];

  be<int32_t> death_phase;  // 0 alive, 1 just destroyed, 2 and 3 exploding, 4 final
  be<int32_t> death_timer;
  be<int32_t> debris_countdown, debris_period;
  be<int32_t> rumble_countdown, rumble_period;
  be<int32_t> debris_index;  // 0..3
  be<uint32_t> exit_state;   // 0 in play, 1 destroyed, 2 leaving
  be<int32_t> exit_countdown;
  be<uint32_t> scorer_tag, scorer;
  be<uint32_t> scorer_counters[2];
  be<uint32_t> game_mode;
};
XRT_CHECK_OFFSET(WalkerWork, y_offset, 16);
XRT_CHECK_OFFSET(WalkerWork, attack_state, 40);
XRT_CHECK_OFFSET(WalkerWork, fan_countdown, 80);
XRT_CHECK_OFFSET(WalkerWork, fan_count, 96);
XRT_CHECK_OFFSET(WalkerWork, second_armed, 144);
XRT_CHECK_OFFSET(WalkerWork, second_spread, 156);
XRT_CHECK_OFFSET(WalkerWork, volley_side, 164);
XRT_CHECK_OFFSET(WalkerWork, right_sweep, 184);
XRT_CHECK_OFFSET(WalkerWork, hit_points, 220);
XRT_CHECK_OFFSET(WalkerWork, full_hit_points, 228);
XRT_CHECK_OFFSET(WalkerWork, gauges, 232);
XRT_CHECK_OFFSET(WalkerWork, leg_phases, 288);
XRT_CHECK_OFFSET(WalkerWork, gauge_states, 312);
XRT_CHECK_OFFSET(WalkerWork, fast_step, 328);
XRT_CHECK_OFFSET(WalkerWork, tint, 356);
XRT_CHECK_OFFSET(WalkerWork, guard, 372);
XRT_CHECK_OFFSET(WalkerWork, hit_entry, 376);
XRT_CHECK_OFFSET(WalkerWork, swings, 380);
XRT_CHECK_OFFSET(WalkerWork, trail, 1316);
XRT_CHECK_OFFSET(WalkerWork, arms, 1940);
XRT_CHECK_OFFSET(WalkerWork, death_phase, 4332);
XRT_CHECK_OFFSET(WalkerWork, exit_state, 4360);
XRT_CHECK_OFFSET(WalkerWork, scorer_tag, 4368);
XRT_CHECK_OFFSET(WalkerWork, game_mode, 4384);
XRT_CHECK_SIZE(WalkerWork, 4388);

inline gp<WalkerWork> WalkerOf(gp<ObjectRecord> object) { return gp<WalkerWork>(object->work_address); }
inline gp<HitEntry> WalkerEntry(const WalkerWork& w) { return gp<HitEntry>(w.hit_entry); }
inline gp<ObjectRecord> WalkerRecord(const WalkerWork& w) { return gp<ObjectRecord>(w.owner); }
// The layer the walker draws on: its base plus the record's offset word.
inline int32_t WalkerDrawLayer(gp<ObjectRecord> object) { return BaseDrawOrder(object); }
// A kill whose scorer has a chain word in the modes where the library hands
// its bullet cancel to the request routine (mode 1, or every mode above 0):
// the fatal hit requests the cancel, and the final explosion leaves its
// effect out.
inline bool WalkerChainKill(const WalkerWork& w) {
  const auto mode = static_cast<int32_t>(w.game_mode.get());
  const bool any_mode = Build().walker.cancel == WalkerCancelRule::kAnyModeRequest;
  return w.scorer_tag != 0 && (any_mode ? mode > 0 : mode == 1);
}
// Value B of a swinging part's current sample, a tenth of it as the body
// parts take it.
inline int32_t WalkerSwingTenth(const WalkerWork& w, uint32_t swing, uint32_t sample = 0) {
  return w.swings[swing].samples[sample].value_b.get() / 10;
}

}  // namespace orvane::module
