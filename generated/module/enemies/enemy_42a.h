#pragma once
// The large swaying gunship: fifteen sprites around one position, five
// mirrored pairs of swaying side parts, a turret that follows the targeted
// player, an attack routine by game mode and an 83-frame destruction.
//
//   enemy_42a.cpp              set-up, emitters, drawing, release
//   enemy_42a_update.cpp       the frame: tint, motion, sway, sight, aim
//   enemy_42a_destruction.cpp  the hit routine and the dying states
//   enemy_42a_attacks.cpp      the three attack routines

#include <cstdint>

#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// A sway record: the current (phase, dx, dy) and those of the five frames
// before it.
struct Enemy42ASwaySlot {
  be<int32_t> phase, dx, dy;
};
struct Enemy42ASway {
  Enemy42ASwaySlot slots[6];
};
XRT_CHECK_SIZE(Enemy42ASway, 72);

// A flare: its countdown, reload and frame (0 to 37).
struct Enemy42AFlare {
  be<int32_t> delay, period, frame;
};
// An animation group: countdown, reload and four frames (0 to 13).
struct Enemy42AAnimGroup {
  be<int32_t> delay, period;
  be<int32_t> frames[4];
};

struct Enemy42APoint {
  be<int32_t> x, y;
};

inline constexpr uint32_t kEnemy42ASwayRecords = 14;
inline constexpr uint32_t kEnemy42AHistory = 84;

struct Enemy42AWork {
  UnitHead head;
  be<int32_t> speed;
  be<int32_t> heading;
  be<int32_t> aim_heading;
  be<int32_t> aim_delay, aim_period;
  uint8_t unused_32[20];
  be<int32_t> hit_points, full_hit_points;
  be<uint32_t> tint;
  be<int32_t> flash_count;
  be<uint32_t> seen;
  be<uint32_t> scroll_index;  // stays 0
  uint8_t unused_76[8];
  be<uint32_t> exit_word;
  be<uint16_t> leave_mark;
  be<int16_t> presence_delay;  // mode 0: frames until the presence words are raised
  be<int32_t> grace;           // frames in which damage is refused

  // The volley machine.
  be<int32_t> volley_delay, volley_period;
  be<int32_t> shot_delay, shot_period;
  be<int32_t> volley_shots_left, volley_size;
  be<int32_t> muzzle_angles[4];
  be<int32_t> volley_speed;
  be<uint32_t> next_muzzle;
  // The run machine of the arms.
  be<int32_t> run_delay, run_period;
  be<int32_t> arm_delay, arm_period;
  be<int32_t> arm_shots_left, arm_shots_per_run;
  be<int32_t> run_first_shift;  // 0: a run's first shot is the one with all its shots left
  be<int32_t> run_copy, run_copy_source;
  be<int32_t> arm_shot_index;
  be<int32_t> arm_length;
  be<int32_t> fan_directions, fan_speed;
  be<int32_t> left_arm_angle, right_arm_angle;
  be<int32_t> left_root_aim, right_root_aim;

  be<int32_t> turret_angle;  // 216 to 296
  Enemy42AFlare flares[2];   // left, right
  Enemy42AAnimGroup groups[2];
  be<uint32_t> flare_running[2];
  be<uint32_t> hit_entry;
  Enemy42ASway sway[kEnemy42ASwayRecords];
  Enemy42APoint history[kEnemy42AHistory];  // newest first

  // The destruction.
  be<uint32_t> life_state;
  be<int32_t> phase_countdown;
  be<int32_t> burst_delay, burst_period;
  be<int32_t> crackle_delay, crackle_period;
  be<int32_t> debris_index;  // 0 to 3
  be<int32_t> sink;          // the wreck's speed is sink / 16
  be<int32_t> drift_speed;
  be<int32_t> drift_heading;
  be<int32_t> exit_countdown;
  // The scoring player of the fatal hit (all 0 without one).
  be<uint32_t> scorer_word, scorer, scorer_chain, scorer_level;
};
XRT_CHECK_OFFSET(Enemy42AWork, aim_period, 28);
XRT_CHECK_OFFSET(Enemy42AWork, hit_points, 52);
XRT_CHECK_OFFSET(Enemy42AWork, scroll_index, 72);
XRT_CHECK_OFFSET(Enemy42AWork, exit_word, 84);
XRT_CHECK_OFFSET(Enemy42AWork, presence_delay, 90);
XRT_CHECK_OFFSET(Enemy42AWork, volley_delay, 96);
XRT_CHECK_OFFSET(Enemy42AWork, muzzle_angles, 120);
XRT_CHECK_OFFSET(Enemy42AWork, next_muzzle, 140);
XRT_CHECK_OFFSET(Enemy42AWork, run_first_shift, 168);
XRT_CHECK_OFFSET(Enemy42AWork, right_root_aim, 208);
XRT_CHECK_OFFSET(Enemy42AWork, flares, 216);
XRT_CHECK_OFFSET(Enemy42AWork, groups, 240);
XRT_CHECK_OFFSET(Enemy42AWork, flare_running, 288);
XRT_CHECK_OFFSET(Enemy42AWork, hit_entry, 296);
XRT_CHECK_OFFSET(Enemy42AWork, sway, 300);
XRT_CHECK_OFFSET(Enemy42AWork, history, 1308);
XRT_CHECK_OFFSET(Enemy42AWork, life_state, 1980);
XRT_CHECK_OFFSET(Enemy42AWork, sink, 2008);
XRT_CHECK_OFFSET(Enemy42AWork, exit_countdown, 2020);
XRT_CHECK_OFFSET(Enemy42AWork, scorer_level, 2036);
XRT_CHECK_SIZE(Enemy42AWork, 2040);

// Life states.
inline constexpr uint32_t kEnemy42AAlive = 0, kEnemy42ADestroyed = 1, kEnemy42ADying = 2, kEnemy42ASinking = 3,
                          kEnemy42AFinalBurst = 4, kEnemy42AGone = 7;

inline Enemy42AWork& Enemy42AWorkOf(gp<ObjectRecord> object) { return *gp<Enemy42AWork>(object->work_address); }

// Raises or clears the presence words other units watch for the gunship.
void SetEnemy42APresence(const GuestContext& c, uint32_t value);

// The destruction states' step of the frame (life states 1 to 4): false
// once the final burst has enlisted the object.
bool StepEnemy42ADestruction(GuestContext& c, gp<ObjectRecord> object, Enemy42AWork& w);

}  // namespace orvane::module
