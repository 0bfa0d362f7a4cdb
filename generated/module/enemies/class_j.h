#pragma once
// Class J: a large enemy of 29 sprites whose centre moves as its command
// script says. The update keeps a trail of the centre's last 108 positions
// and eighteen lagged oscillators; the drawing hangs every part on an older
// trail position plus a sway, so the body follows its centre's path and
// sways. An aim angle turns toward the target player, two weapons fire by
// the game's mode, and a two-box hit entry takes the damage.
//
// Index:
//   [work]     UnitJWork: the centre, the weapon cycles, the sway records, the trail
//   [shared]   what the set-up, the weapons and the drawing share

#include <cstdint>

#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {

// ---- [work] ----------------------------------------------------------------

// One oscillator state: its phase and the x and y sway it has gathered.
struct UnitJSwayState {
  be<int32_t> phase;  // 0..511
  be<int32_t> a;      // x sway
  be<int32_t> b;      // y sway
};
XRT_CHECK_SIZE(UnitJSwayState, 12);

inline constexpr uint32_t kUnitJSwayAges = 6;  // the current state and the five frames before it
inline constexpr uint32_t kUnitJOscillators = 17;
inline constexpr uint32_t kUnitJSwayRecords = 18;  // the oscillators, then the aim offset
inline constexpr uint32_t kUnitJAimRecord = 17;
inline constexpr uint32_t kUnitJTrailLength = 108;

// An oscillator's history: entry j is its state of j update frames before.
struct UnitJSwayHistory {
  UnitJSwayState e[kUnitJSwayAges];
};
XRT_CHECK_SIZE(UnitJSwayHistory, 72);

struct UnitJPoint {
  be<int32_t> x, y;  // 16.16
};
XRT_CHECK_SIZE(UnitJPoint, 8);

// A weapon's burst cycle: a countdown to the burst, then shots at a fixed
// interval until the burst's shots are spent.
struct UnitJBurstCycle {
  be<int32_t> countdown;       // to the next burst
  be<int32_t> reload;          // the countdown after a burst starts
  be<int32_t> shot_countdown;  // to the next shot; 0 at creation
  be<int32_t> shot_interval;
  be<int32_t> shots_left;  // 0: not in a burst
  be<int32_t> burst_length;
};
XRT_CHECK_SIZE(UnitJBurstCycle, 24);

struct UnitJWork {
  be<uint32_t> owner;  // the object record
  UnitJPoint centre;   // both hit boxes and both emitters follow it
  uint8_t unused_12[8];
  be<int32_t> script_speed;  // 0 while the script's angle word is 512 or more
  be<int32_t> script_angle;  // as the script gave it; the emitters read it
  be<int32_t> hit_points;
  be<int32_t> max_hit_points;
  be<int32_t> aim;  // 0..511
  uint8_t unused_40[4];
  UnitJBurstCycle weapon_a;  // single aimed shots from the front gun
  be<int32_t> a_speed;       // of the burst's shots
  uint8_t unused_72[4];
  be<int32_t> a_level;       // sent with each shot in modes 1 and 2
  UnitJBurstCycle weapon_b;  // volleys from the two side guns
  be<int32_t> b_left_angle, b_right_angle;
  uint8_t unused_112[4];
  be<int32_t> b_spread;  // mode 0
  uint8_t unused_120[4];
  be<int32_t> b_bias;  // mode 0
  uint8_t unused_128[68];
  be<int32_t> step_countdown, step_period, step_phase;  // phase 0..21
  be<int32_t> core_countdown, core_period, core_phase;  // phase 0..13
  be<uint32_t> tint;                                    // 0x00RRGGBB of every sprite but the shadow
  be<uint32_t> flash_count;
  be<uint32_t> on_screen;  // 1 once the centre has been inside the screen bounds
  be<int32_t> layer;
  be<int32_t> protection;    // frames the hits are still ignored
  be<uint32_t> killer_word;  // the attacker's chain word, 0 without one
  be<uint32_t> killer;       // the attacker, 0 without one
  be<uint32_t> hit_entry;    // a HitEntry
  UnitJSwayHistory sway[kUnitJSwayRecords];
  UnitJPoint trail[kUnitJTrailLength];  // pair i: the centre of i update frames before
};
XRT_CHECK_OFFSET(UnitJWork, script_speed, 20);
XRT_CHECK_OFFSET(UnitJWork, aim, 36);
XRT_CHECK_OFFSET(UnitJWork, weapon_a, 44);
XRT_CHECK_OFFSET(UnitJWork, a_speed, 68);
XRT_CHECK_OFFSET(UnitJWork, a_level, 76);
XRT_CHECK_OFFSET(UnitJWork, weapon_b, 80);
XRT_CHECK_OFFSET(UnitJWork, b_left_angle, 104);
XRT_CHECK_OFFSET(UnitJWork, b_spread, 116);
XRT_CHECK_OFFSET(UnitJWork, b_bias, 124);
XRT_CHECK_OFFSET(UnitJWork, step_countdown, 196);
XRT_CHECK_OFFSET(UnitJWork, core_phase, 216);
XRT_CHECK_OFFSET(UnitJWork, tint, 220);
XRT_CHECK_OFFSET(UnitJWork, layer, 232);
XRT_CHECK_OFFSET(UnitJWork, killer_word, 240);
XRT_CHECK_OFFSET(UnitJWork, hit_entry, 248);
XRT_CHECK_OFFSET(UnitJWork, sway, 252);
XRT_CHECK_OFFSET(UnitJWork, trail, 1548);
XRT_CHECK_SIZE(UnitJWork, 2412);

inline gp<UnitJWork> UnitJWorkOf(gp<ObjectRecord> object) { return gp<UnitJWork>(object->work_address); }
inline gp<HitEntry> UnitJEntry(gp<UnitJWork> w) { return gp<HitEntry>(w->hit_entry); }

// ---- [shared] --------------------------------------------------------------

inline constexpr int32_t kUnitJStepPhases = 22, kUnitJCorePhases = 14;

// The aim's range: the body turns toward the target only within 192 to 320
// (the drawing's aim frames keep to it too).
inline constexpr int32_t kUnitJLowestAim = 192, kUnitJHighestAim = 320;
inline int32_t ClampUnitJAim(int32_t t) {
  return t >= kUnitJHighestAim ? kUnitJHighestAim : t <= kUnitJLowestAim ? kUnitJLowestAim : t;
}

namespace broad_wing_motion {
// The common build's play-mode-0 weapon routine, the version of
// UnitJAttackMode0 that those libraries run.
void BroadWingEnemyModeZeroMotion(GuestContext& c, gp<ObjectRecord> object);
}  // namespace broad_wing_motion

}  // namespace orvane::module
