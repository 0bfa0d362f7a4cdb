#pragma once
// The work area of the two-bar attacker: its position and animation timers,
// its two life bars and grace period, the attack words of both bars with the
// sweep emitters, the children it has started, the trail of its positions,
// its eight part records, the words of its death sequence and the killing
// hit's words. The init, draw, hit and attack routines and the update with
// its death sequence all read this one view.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// A sweep emitter: a fan of shots from one gun point that turns at its half
// and sweeps back (seven 16-bit words).
struct SweepEmitter {
  static constexpr uint32_t kPerSide = 8;

  be<uint16_t> half;            // 0 free, 1 first half of the sweep, 2 second half
  be<int16_t> angle;            // the next shot's direction
  be<int16_t> step;             // added to angle after every shot; negated at the turn
  be<int16_t> count;            // shots of the current half
  be<int16_t> shots_per_half;
  be<int16_t> timer;            // to the next shot
  be<int16_t> period;
};
XRT_CHECK_SIZE(SweepEmitter, 14);

// One of the eight parts: the current snapshot and the five before it, each
// a phase and the part's offset from the centre in tenths of a 16.16 unit.
struct Unit29_132Part {
  static constexpr uint32_t kSnapshots = 6;

  struct Snapshot {
    be<int32_t> phase;
    be<int32_t> offset_x_tenths;
    be<int32_t> offset_y_tenths;
  };
  Snapshot snapshots[kSnapshots];  // 0 is current
};
XRT_CHECK_SIZE(Unit29_132Part, 72);

struct Unit29_132Work {
  static constexpr uint32_t kSize = 2432;
  static constexpr uint32_t kChildSlots = 14;
  static constexpr uint32_t kTrailLength = 144;
  static constexpr uint32_t kParts = 8;

  // Death states.
  static constexpr int32_t kAlive = 0;
  static constexpr int32_t kDeathStart = 1;
  static constexpr int32_t kDying = 2;
  static constexpr int32_t kFinalBurst = 3;
  static constexpr int32_t kDead = 4;

  be<uint32_t> owner;
  be<int32_t> pos_x, pos_y;
  uint8_t unused_12[20];
  be<int32_t> move_speed;        // the animation event copies the script's frame value here
  uint8_t unused_36[8];
  be<uint32_t> move_angle;       // low 9 bits; the script's frame flags
  uint8_t unused_48[12];
  be<int32_t> anim_timer_a, anim_period_a, anim_frame_a;  // frame 0 to 13
  be<int32_t> anim_timer_b, anim_period_b;
  // Written by the init only (kept for the children, which may read them).
  be<int32_t> preset_a, preset_b, preset_c, preset_d;
  be<int32_t> anim_count_b;      // expiries of anim_timer_b
  be<int32_t> preset_e;
  be<int32_t> anim_timer_c, anim_period_c;
  be<int32_t> anim_frame_c, anim_frame_d;  // frames 0 to 7
  be<int32_t> preset_f;
  uint8_t unused_124[16];
  be<int32_t> second_bar;        // 1 once the first bar has been emptied
  be<int32_t> hit_points;        // of the current bar
  be<int32_t> second_bar_hit_points;
  be<int32_t> bar_full;          // full value of the current bar
  be<uint32_t> tint;             // 0x00RRGGBB, rewritten by the update every frame
  be<int32_t> hit_flash_count;
  be<int32_t> attack_enabled;    // 1 once the position has been inside the playfield
  be<int32_t> layer;
  be<uint32_t> hit_entry;
  uint8_t unused_176[4];
  be<int32_t> children_launched;

  // The first bar's attack words.
  be<int32_t> burst_timer, burst_period;
  be<int32_t> shot_timer, shot_period;
  be<int32_t> shots_left;        // 0: no burst or series running
  be<int32_t> shots_per_burst;
  be<int32_t> bursts_left, bursts_per_series;
  be<int32_t> spread_offset;
  be<int32_t> spread_step;       // -1 or +1
  be<int32_t> burst_count;       // its parity picks the side
  be<uint32_t> burst_aim;
  be<int32_t> burst_coin;
  be<int32_t> side_timer, side_period;
  be<int32_t> side_shots_left, side_shots;
  be<int32_t> side_param_a;      // +1 per shot
  be<int32_t> side_param_b;      // +8 per shot; the bursts' spread base in mode 0
  be<uint32_t> side_aim;
  be<int32_t> sweep_timer, sweep_period;
  be<int32_t> sweep_count;
  be<int32_t> sweep_spread;      // decays per frame
  uint8_t unused_280[8];
  SweepEmitter sweep_emitters_left[SweepEmitter::kPerSide];
  SweepEmitter sweep_emitters_right[SweepEmitter::kPerSide];

  // The second bar's attack words.
  be<int32_t> volley_timer, volley_period;
  be<uint32_t> volley_aim;
  be<int32_t> volley_shots_left, volley_shots;
  be<int32_t> volley_shot_count; // its low bit varies the bullets
  be<int32_t> child_timer, child_period;
  be<int32_t> child_pairs_left;
  be<int32_t> child_pair_index;  // pairs launched so far
  be<int32_t> child_slot;        // next child_alive slot
  be<int32_t> volley_pulse;
  be<int32_t> volley_cycle_timer, volley_cycle_period;

  be<int32_t> final_hit;         // 1 after the killing hit on the second bar
  be<uint32_t> child_alive[kChildSlots];
  uint8_t unused_628[8];
  be<int32_t> trail[kTrailLength][2];  // entry 0 newest
  be<int32_t> volley_param;      // mode 0's volley bullet word
  be<int32_t> grace_timer;       // while not 0, hits do no damage
  Unit29_132Part parts[kParts];

  be<int32_t> death_state;
  be<int32_t> death_timer;
  be<int32_t> debris_timer, debris_period, debris_index;
  be<int32_t> death_drift;
  be<int32_t> death_sound_timer, death_sound_period;
  be<int32_t> remove_when_clear;
  be<int32_t> kill_flag;
  be<int32_t> kill_clear;
  be<uint32_t> killer_word;      // +20 word of the killing attacker, 0 when none
  be<uint32_t> killer;
  be<uint32_t> killer_copy_a, killer_copy_b;  // the killer's +164 and +176 words
};
XRT_CHECK_OFFSET(Unit29_132Work, move_speed, 32);
XRT_CHECK_OFFSET(Unit29_132Work, move_angle, 44);
XRT_CHECK_OFFSET(Unit29_132Work, anim_timer_a, 60);
XRT_CHECK_OFFSET(Unit29_132Work, preset_a, 80);
XRT_CHECK_OFFSET(Unit29_132Work, anim_count_b, 96);
XRT_CHECK_OFFSET(Unit29_132Work, preset_f, 120);
XRT_CHECK_OFFSET(Unit29_132Work, second_bar, 140);
XRT_CHECK_OFFSET(Unit29_132Work, hit_entry, 172);
XRT_CHECK_OFFSET(Unit29_132Work, children_launched, 180);
XRT_CHECK_OFFSET(Unit29_132Work, burst_timer, 184);
XRT_CHECK_OFFSET(Unit29_132Work, burst_aim, 228);
XRT_CHECK_OFFSET(Unit29_132Work, side_aim, 260);
XRT_CHECK_OFFSET(Unit29_132Work, sweep_spread, 276);
XRT_CHECK_OFFSET(Unit29_132Work, sweep_emitters_left, 288);
XRT_CHECK_OFFSET(Unit29_132Work, sweep_emitters_right, 400);
XRT_CHECK_OFFSET(Unit29_132Work, volley_timer, 512);
XRT_CHECK_OFFSET(Unit29_132Work, volley_cycle_period, 564);
XRT_CHECK_OFFSET(Unit29_132Work, final_hit, 568);
XRT_CHECK_OFFSET(Unit29_132Work, child_alive, 572);
XRT_CHECK_OFFSET(Unit29_132Work, trail, 636);
XRT_CHECK_OFFSET(Unit29_132Work, volley_param, 1788);
XRT_CHECK_OFFSET(Unit29_132Work, grace_timer, 1792);
XRT_CHECK_OFFSET(Unit29_132Work, parts, 1796);
XRT_CHECK_OFFSET(Unit29_132Work, death_state, 2372);
XRT_CHECK_OFFSET(Unit29_132Work, remove_when_clear, 2404);
XRT_CHECK_OFFSET(Unit29_132Work, kill_flag, 2408);
XRT_CHECK_OFFSET(Unit29_132Work, killer_word, 2416);
XRT_CHECK_OFFSET(Unit29_132Work, killer_copy_b, 2428);
XRT_CHECK_SIZE(Unit29_132Work, Unit29_132Work::kSize);

}  // namespace orvane::module
