#pragma once
// The dropping launcher's work area. The launcher waits, falls, lands and
// sends out sixteen swarm drones from its launch points; the drones watch
// its removal state and, when it is destroyed, burst with its kill
// attribution.

#include <cstdint>

#include "generated/module/enemies/enemy_unit.h"

namespace orvane::module {

inline constexpr uint32_t kLaunchPoints = 16;

// One launch point: a drone leaves from it when its delay runs out.
struct LaunchPoint {
  be<uint32_t> present;  // 1 until its drone has been launched
  be<int32_t> x, y;      // 16.16
  be<int32_t> delay;
  uint8_t unused_16[32];
};
XRT_CHECK_SIZE(LaunchPoint, 48);

enum LauncherRemoval : uint32_t { kLauncherInPlay = 0, kLauncherDestroyed = 1, kLauncherLeaving = 2 };

struct DropLauncherWork {
  static constexpr uint32_t kSize = 2900;

  UnitHead head;
  be<int32_t> height;  // above the ground, 16.16
  be<int32_t> settle_offset;
  be<int32_t> vertical_speed;
  be<int32_t> motion_state;  // 0 waiting or falling, 1 settling, 2 armed
  be<int32_t> ground_state;  // 0 in the air, 1 landed, 2 wreck
  be<int32_t> wait_timer;
  be<int32_t> invulnerability;
  be<int32_t> armed_word_40, armed_word_44;
  be<int32_t> side_counter;  // its low bit chooses the side of the next launch
  be<uint32_t> launch_parameter;
  be<uint32_t> launching;
  LaunchPoint points[kLaunchPoints];
  be<uint32_t> armed;
  be<int32_t> word_832, word_836;
  be<uint32_t> script_speed, script_angle;
  uint8_t unused_848[36];
  be<int32_t> strength;
  uint8_t unused_888[4];
  be<int32_t> max_strength;
  be<int32_t> explosion_step;
  be<int16_t> explosion_delay;
  uint8_t unused_902[2];
  be<uint32_t> game_mode;
  be<int32_t> ring_shots;
  be<int32_t> ring_counter;
  be<uint32_t> colour;
  be<int32_t> hit_count;
  uint8_t unused_924[4];
  be<uint32_t> layer;
  be<uint32_t> removal_state;  // LauncherRemoval
  be<int32_t> removal_countdown;
  be<uint32_t> killer_word;
  be<uint32_t> killer;
  be<uint32_t> killer_words[2];  // the attacker's two words, as the record's lastHitB and lastHitA
  be<uint32_t> hit_target;
  be<int32_t> death_phase;
  be<int32_t> pause_countdown;
  be<int32_t> sound_timer, sound_interval;
  uint8_t unused_976[kSize - 976];
};
XRT_CHECK_OFFSET(DropLauncherWork, height, 12);
XRT_CHECK_OFFSET(DropLauncherWork, wait_timer, 32);
XRT_CHECK_OFFSET(DropLauncherWork, side_counter, 48);
XRT_CHECK_OFFSET(DropLauncherWork, points, 60);
XRT_CHECK_OFFSET(DropLauncherWork, armed, 828);
XRT_CHECK_OFFSET(DropLauncherWork, script_speed, 840);
XRT_CHECK_OFFSET(DropLauncherWork, strength, 884);
XRT_CHECK_OFFSET(DropLauncherWork, max_strength, 892);
XRT_CHECK_OFFSET(DropLauncherWork, explosion_delay, 900);
XRT_CHECK_OFFSET(DropLauncherWork, game_mode, 904);
XRT_CHECK_OFFSET(DropLauncherWork, colour, 916);
XRT_CHECK_OFFSET(DropLauncherWork, layer, 928);
XRT_CHECK_OFFSET(DropLauncherWork, removal_state, 932);
XRT_CHECK_OFFSET(DropLauncherWork, killer_word, 940);
XRT_CHECK_OFFSET(DropLauncherWork, killer_words, 948);
XRT_CHECK_OFFSET(DropLauncherWork, hit_target, 956);
XRT_CHECK_OFFSET(DropLauncherWork, death_phase, 960);
XRT_CHECK_OFFSET(DropLauncherWork, sound_interval, 972);
XRT_CHECK_SIZE(DropLauncherWork, DropLauncherWork::kSize);

// The block both the launcher and its drones hand to StartListedObject for
// the drones they start.
struct DroneStartBlock {
  uint8_t unused_0[12];
  be<int32_t> depth;
  be<int32_t> direction;
  be<uint32_t> child_parameter;
  be<uint32_t> launch_mode;  // 1 or 2 start the drone on its return
  be<int32_t> speed_factor;
  be<int32_t> children;
  be<uint32_t> parent;  // the object record the drone watches
  uint8_t unused_40[4];
};
XRT_CHECK_OFFSET(DroneStartBlock, depth, 12);
XRT_CHECK_OFFSET(DroneStartBlock, parent, 36);
XRT_CHECK_SIZE(DroneStartBlock, 44);

inline constexpr uint32_t kDroneType = 240;

// Starts a drone of the listed type at (x, y) with `block`'s words; the
// block goes out zeroed but for them.
void StartDrone(GuestContext& c, int32_t x, int32_t y, const DroneStartBlock& block);

}  // namespace orvane::module
