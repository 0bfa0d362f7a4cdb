#pragma once
// The third composite group's family of eight attack sub-tasks (rings, twin
// fans, aimed bursts, tracking fans, drops, wings, turret and sweep), run on
// the 30-record pool of the owner's task manager: the owner's words they
// use, their blocks and the steps they share.
//
// Every starter takes its block, fills it, flips the owner's target player
// and switches to its worker (StartSubTask); a task without a block ends at
// once and writes nothing. The burst pairs keep the schedule at the head of
// their blocks and run it as the first family's do (AttackTask3ABurstFrame):
// a pause (+0, reloaded from +4) while no volleys are left (+16 = 0), then a
// volley whenever the volley countdown (+8, reloaded from +12) runs out, +20
// volleys to a burst. Every routine returns 1, also on the frame it ends its
// task; only a task without task memory returns 0.

#include <cstdint>

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/composites/attack3a.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/objects/phased_target_work.h"

namespace orvane::module {

// ---- the owner's words -----------------------------------------------------------

inline constexpr uint32_t kAttack3CSlots = 5;

// The words of the owner's work area that the family reads and writes: the
// unit's position, the turret's angle and mode, and the five part slots
// (animation records) the rings, wings and turret fire from.
struct Attack3CArea {
  uint8_t owner_0[8];
  be<int32_t> x, y;     // 16.16
  be<int32_t> y_shift;  // added to y for the twin fan's guns
  uint8_t owner_20[16];
  be<uint32_t> manager;  // the task manager the part routines start in
  uint8_t owner_40[36];
  be<int32_t> turret_angle;
  be<int32_t> turret_mode;  // 2 or 4 as a turret task starts, 1 once it has set the angle
  uint8_t owner_84[6716];
  AnimRecord slots[kAttack3CSlots];
};
XRT_CHECK_OFFSET(Attack3CArea, x, 8);
XRT_CHECK_OFFSET(Attack3CArea, y_shift, 16);
XRT_CHECK_OFFSET(Attack3CArea, manager, 36);
XRT_CHECK_OFFSET(Attack3CArea, turret_angle, 76);
XRT_CHECK_OFFSET(Attack3CArea, turret_mode, 80);
XRT_CHECK_OFFSET(Attack3CArea, slots, 6800);

inline gp<Attack3CArea> Attack3CAreaOf(gp<ObjectRecord> owner) { return gp<Attack3CArea>(owner->work_address); }

// ---- the blocks ---------------------------------------------------------------

// The rings' latches: a slot that fired skips the next frame.
struct Attack3CRingBlock {
  be<int32_t> latch[2];  // part slots 3 and 4
  uint8_t unused_8[52];
};
XRT_CHECK_SIZE(Attack3CRingBlock, 60);

struct Attack3CTwinFanBlock {
  SubTaskSchedule schedule;
  be<int32_t> bursts_left;  // +24
  uint8_t unused_28[4];
  be<int32_t> left_aim, right_aim;  // +32, +36: taken on the task's first volley
  be<int32_t> sweep;                // +40: 0 as a burst starts, +1 a volley
  be<int32_t> kind;                 // +44
  be<int32_t> word_48, word_52;     // never read
  uint8_t unused_56[4];
  be<int32_t> direction;  // +60: bit 0 turns the sweep the other way
  be<int32_t> word_64;    // never read
  be<int32_t> aimed;      // +68: 1 once the aims are taken
  be<int32_t> bullets;    // +72: per gun and volley
  be<int32_t> spacing;    // +76
};
XRT_CHECK_OFFSET(Attack3CTwinFanBlock, bursts_left, 24);
XRT_CHECK_OFFSET(Attack3CTwinFanBlock, left_aim, 32);
XRT_CHECK_OFFSET(Attack3CTwinFanBlock, kind, 44);
XRT_CHECK_OFFSET(Attack3CTwinFanBlock, direction, 60);
XRT_CHECK_OFFSET(Attack3CTwinFanBlock, spacing, 76);
XRT_CHECK_SIZE(Attack3CTwinFanBlock, 80);

struct Attack3CAimedBurstBlock {
  SubTaskSchedule schedule;
  be<int32_t> word_24;  // never read
  uint8_t unused_28[4];
  be<int32_t> aim;          // +32: taken on a burst's first volley
  be<int32_t> kind;         // +36
  be<int32_t> speed;        // +40: rises after every burst
  be<int32_t> start_speed;  // +44: never read
  uint8_t unused_48[8];
  be<int32_t> ramp_bursts;  // +56: bursts since the last ramp
  be<int32_t> ways;         // +60
};
XRT_CHECK_OFFSET(Attack3CAimedBurstBlock, aim, 32);
XRT_CHECK_OFFSET(Attack3CAimedBurstBlock, ramp_bursts, 56);
XRT_CHECK_SIZE(Attack3CAimedBurstBlock, 64);

struct Attack3CTrackingFanBlock {
  SubTaskSchedule schedule;
  be<int32_t> word_24;  // never read
  uint8_t unused_28[4];
  be<int32_t> kind;         // +32
  be<int32_t> speed;        // +36: rises every volley
  be<int32_t> start_speed;  // +40
  uint8_t unused_44[4];
  be<int32_t> aim;  // +48: turned toward the target a unit a volley
  uint8_t unused_52[8];
};
XRT_CHECK_OFFSET(Attack3CTrackingFanBlock, kind, 32);
XRT_CHECK_OFFSET(Attack3CTrackingFanBlock, aim, 48);
XRT_CHECK_SIZE(Attack3CTrackingFanBlock, 60);

struct Attack3CDropBlock {
  be<int32_t> countdown;  // +0
  be<int32_t> reload;     // +4
  uint8_t unused_8[8];
  be<int32_t> drops_left;  // +16
  uint8_t unused_20[32];
  be<int32_t> index;  // +52: the drop table's next entry
  uint8_t unused_56[8];
};
XRT_CHECK_OFFSET(Attack3CDropBlock, drops_left, 16);
XRT_CHECK_OFFSET(Attack3CDropBlock, index, 52);
XRT_CHECK_SIZE(Attack3CDropBlock, 64);

struct Attack3CWingBlock {
  SubTaskSchedule schedule;
  be<int32_t> bursts_left;  // +24
  uint8_t unused_28[4];
  be<int32_t> left_aim, right_aim;  // +32, +36: taken on a burst's first volley
  be<int32_t> kind;                 // +40
  be<int32_t> speed;                // +44
  be<int32_t> start_speed;          // +48
  uint8_t unused_52[4];
  be<int32_t> side;           // +56: bit 0, 0 the right gun, 1 the left
  be<int32_t> growth_bursts;  // +60: bursts until the next growth
  uint8_t unused_64[4];
  be<int32_t> pairs;  // +68: wing pairs beside the main bullet
};
XRT_CHECK_OFFSET(Attack3CWingBlock, bursts_left, 24);
XRT_CHECK_OFFSET(Attack3CWingBlock, kind, 40);
XRT_CHECK_OFFSET(Attack3CWingBlock, side, 56);
XRT_CHECK_OFFSET(Attack3CWingBlock, pairs, 68);
XRT_CHECK_SIZE(Attack3CWingBlock, 72);

struct Attack3CTurretBlock {
  be<int32_t> launch_countdown;  // +0
  be<int32_t> launch_reload;     // +4
  uint8_t unused_8[8];
  be<int32_t> launches_left;  // +16
  be<int32_t> launches;       // +20: of a burst
  be<int32_t> launched;       // +24: in this burst
  be<int32_t> fan_countdown;  // +28
  be<int32_t> fan_reload;     // +32
  be<int32_t> bursts_left;    // +36
  uint8_t unused_40[4];
  be<int32_t> angle;         // +44
  be<int32_t> word_48;       // never read
  be<int32_t> angle_offset;  // +52
  be<int32_t> fan_kind;      // +56
  be<int32_t> fan_speed;     // +60
  be<int32_t> launch_word;   // +64: handed to the launched objects
  be<int32_t> word_68;       // never read
  be<int32_t> frozen;        // +72: 1 from a burst's first launch to its end
  uint8_t unused_76[4];
  be<int32_t> fan_row;  // +80: bit 0 alternates the fans
  uint8_t unused_84[8];
};
XRT_CHECK_OFFSET(Attack3CTurretBlock, launches_left, 16);
XRT_CHECK_OFFSET(Attack3CTurretBlock, bursts_left, 36);
XRT_CHECK_OFFSET(Attack3CTurretBlock, angle, 44);
XRT_CHECK_OFFSET(Attack3CTurretBlock, frozen, 72);
XRT_CHECK_OFFSET(Attack3CTurretBlock, fan_row, 80);
XRT_CHECK_SIZE(Attack3CTurretBlock, 92);

struct Attack3CSweepBlock {
  be<int32_t> launch_countdown;  // +0
  be<int32_t> launch_reload;     // +4
  be<int32_t> fans_to_pause;     // +8
  be<int32_t> fan_reload;        // +12
  be<int32_t> launches_left;     // +16
  uint8_t unused_20[4];
  be<int32_t> fan_countdown;    // +24
  be<int32_t> pause_reload;     // +28
  be<int32_t> sweep_countdown;  // +32
  be<int32_t> sweep_reload;     // +36
  uint8_t unused_40[8];
  be<int32_t> angle;        // +48
  be<int32_t> sweep_step;   // +52
  be<int32_t> fan_kind;     // +56
  be<int32_t> fan_speed;    // +60
  be<int32_t> launch_word;  // +64
  uint8_t unused_68[16];
};
XRT_CHECK_OFFSET(Attack3CSweepBlock, fan_countdown, 24);
XRT_CHECK_OFFSET(Attack3CSweepBlock, angle, 48);
XRT_CHECK_OFFSET(Attack3CSweepBlock, launch_word, 64);
XRT_CHECK_SIZE(Attack3CSweepBlock, 84);

// ---- the steps they share --------------------------------------------------------

inline constexpr int32_t kAttack3CPixel = 0x10000;

// The bullet template of a direct request: the owner, the timed-motion word
// and the words after it as the member sets them; the rest is zero.
struct Attack3CTemplate {
  uint16_t timed_motion = 0;
  int32_t speed_step = 0, step_counter = 0, step_reload = 0, speed_limit = 0;
};

// One bullet request made by the family itself, under the firing services'
// rule: nothing while the no-fire word is set, nor, with the player-state
// byte clear, from above the lowest firing line. A request the pool can't
// make is skipped.
void FireAttack3CDirect(GuestContext& c, gp<ObjectRecord> owner, const Attack3CTemplate& shape, int32_t kind, int32_t x,
                        int32_t y, int32_t speed, int32_t angle);

// `distance` sine-table units from (x, y) along `angle`.
struct Attack3CPoint {
  int32_t x, y;
};
Attack3CPoint Attack3COut(const GuestContext& c, int32_t x, int32_t y, int32_t distance, int32_t angle);

// The turret on part slot 0, which the boss's later turret tasks work too.
// Opens the slot when it is closed (state 0 or 2).
void OpenAttack3CTurretSlot(GuestContext& c, const Attack3CArea& area);
// Points the turret at `angle` (mode 1) and opens its slot.
void SetAttack3CTurret(GuestContext& c, Attack3CArea& area, int32_t angle);
// Launches one listed object of kind 162 from 512 sine-table units out of
// the slot along `angle`; its spawn block carries the owner's work area, the
// direction, the parameter word and the flag (the rest zero).
void LaunchFromAttack3CTurret(GuestContext& c, gp<ObjectRecord> owner, const Attack3CArea& area, int32_t angle,
                              int32_t direction, int32_t parameter, int32_t flag);

// The drop along the top edge, which the boss's top-edge spawns share: the
// starter's block (a 32-frame wait, then a drop every 4 frames, 100 drops, or
// every 3 frames and 184 drops when parameter word 0 is non-zero, from a
// random entry of a 30-entry table of x positions) and one frame of its
// worker, which drops from `table`.
uint32_t StartTopEdgeDrops(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>> p, CodeSymbol worker);
uint32_t RunTopEdgeDrops(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                         DataSymbol table);

}  // namespace orvane::module
