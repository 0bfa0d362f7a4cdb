#pragma once
// G2C's attack sub-tasks: starter/worker pairs on the 30-record pool of the
// G2C object's task manager, started by the task-routine families and by
// one another. Every block keeps a word of its own at +0 (a parameter word
// kept, or a side flag) and the burst schedule from +4: a wait countdown
// with its reload, a volley countdown with its reload, the volleys left in
// the series (0 while waiting) and the volleys per series. A countdown
// holding c lets c + 1 frames pass before it acts.
//
// Sections: the schedule, the arc (the three-bullet volley the arc workers
// share), listed objects, the blocks.

#include <cstddef>
#include <cstdint>

#include "generated/module/composites/sub_task_model.h"
#include "generated/module/enemies/three_block_core.h"
#include "generated/module/math/random_angles.h"

namespace orvane::module {

// ---- the schedule ---------------------------------------------------------------

// The burst schedule's words, from block +4.
struct G2CSchedule {
  be<int32_t> wait;            // +4
  be<int32_t> pause;           // +8: the wait's reload
  be<int32_t> step_countdown;  // +12: the volley countdown
  be<int32_t> step_interval;   // +16: its reload
  be<int32_t> steps_left;      // +20: 0 while waiting
  be<int32_t> steps;           // +24: the volleys of a series
};
XRT_CHECK_SIZE(G2CSchedule, 24);

// The schedule as a starter leaves it: waiting, with these start values.
struct G2CScheduleStart {
  int32_t wait, pause, step_countdown, step_interval, steps;
};
inline void StartG2CSchedule(G2CSchedule& n, const G2CScheduleStart& s) {
  n.wait = s.wait;
  n.pause = s.pause;
  n.step_countdown = s.step_countdown;
  n.step_interval = s.step_interval;
  n.steps_left = 0;
  n.steps = s.steps;
}

// True while the series' first volley is due: none fired yet.
inline bool FirstOfG2CSeries(const G2CSchedule& n) { return n.steps_left.get() == n.steps.get(); }

// A series armed the plain way: the wait reloaded, the volleys of a series
// loaded.
inline void ArmG2CSeries(G2CSchedule& n) {
  n.wait = n.pause.get();
  n.steps_left = n.steps.get();
}

// An angle taken to 0..511.
inline int32_t G2CHeading(int32_t a) { return static_cast<int32_t>(static_cast<uint32_t>(a) & kAngleMask); }

// ---- the arc ----------------------------------------------------------------------

// The arc workers swing an arm of three muzzles beside the attack origin:
// the swing value w opens and closes the arc and turns its headings, the
// direction d (+1 or -1) puts it on one side or the other.
struct G2CArcMuzzle {
  int32_t x, y;
  int32_t heading;
};
struct G2CArc {
  G2CArcMuzzle muzzles[3];
};

// The arc of one volley with direction `d` and swing `w`. It also publishes
// the swing amplitude in the work area's swing word.
G2CArc G2CArcVolleyPoints(gp<G2CWorkArea> area, int32_t d, int32_t w);

// The words every arc block keeps from +28.
struct G2CArcWords {
  be<int32_t> growth;  // +28: added to the volleys per series at a series end
  be<int32_t> unused_32;
  be<int32_t> swing;     // +36: w
  be<int32_t> kind;      // +40: of the (first) bullets
  be<int32_t> speed;     // +44
  be<int32_t> quarters;  // +48: the speed addition in quarter units, cleared at a series end
};
XRT_CHECK_SIZE(G2CArcWords, 24);

// The arc words as a starter leaves them (+32 holds 2, the speed addition
// 0).
struct G2CArcStart {
  int32_t growth, swing, kind, speed;
};
inline void StartG2CArc(G2CArcWords& a, const G2CArcStart& s) {
  a.growth = s.growth;
  a.unused_32 = 2;
  a.swing = s.swing;
  a.kind = s.kind;
  a.speed = s.speed;
  a.quarters = 0;
}

// The arc's speed: the base, the quarter-unit addition, less 4.
inline int32_t G2CArcSpeed(const G2CArcWords& a) { return SubWrap(AddWrap(a.speed.get(), a.quarters.get() / 4), 4); }

// One volley's swing and count: w opens by `step` in the series' second
// half and closes by it in the first; after the series' last volley the
// series is mirrored (the direction negated) and w starts again at `start`
// (the volleys per series grow by the growth word, to at most `most`).
void StepG2CArcSeries(G2CSchedule& n, G2CArcWords& a, be<int32_t>& direction, int32_t step, int32_t start,
                      int32_t most);

// ---- listed objects ----------------------------------------------------------

// The words of the 44-byte block a listed object starts with (copied into
// its record) that G2C's sub-tasks set; the rest stay zero.
struct G2CListedObjectInit {
  uint8_t unset_0[12];
  be<uint32_t> owner;     // +12
  be<int32_t> direction;  // +16: +1 or -1
  be<int32_t> angle;      // +20
  uint8_t unset_24[20];
};
XRT_CHECK_OFFSET(G2CListedObjectInit, owner, 12);
XRT_CHECK_SIZE(G2CListedObjectInit, kSpawnParameterBytes);

// ---- the blocks -------------------------------------------------------------------

struct G2CArcStreamBlock {
  be<int32_t> kept_0;  // the parameter word +0, not read
  G2CSchedule counters;
  G2CArcWords arc;
  be<int32_t> unused_52;    // -40
  be<int32_t> second_kind;  // +56
  be<int32_t> parity;       // +60: the second bullets go with the odd volleys
  be<int32_t> ways;         // +64
  be<int32_t> spacing;      // +68
  be<int32_t> unset_72;
  be<int32_t> direction;  // +76
};
XRT_CHECK_OFFSET(G2CArcStreamBlock, counters, 4);
XRT_CHECK_OFFSET(G2CArcStreamBlock, arc, 28);
XRT_CHECK_OFFSET(G2CArcStreamBlock, second_kind, 56);
XRT_CHECK_SIZE(G2CArcStreamBlock, 80);

struct G2CTripleFanSpawnBlock {
  be<int32_t> unset_0;
  G2CSchedule counters;
  be<int32_t> unused_28[2];  // 3, 256
  be<int32_t> angle;         // +36: of the next launch, set as a series is armed
  be<int32_t> unused_40;     // 0
  be<int32_t> direction;     // +44: +1 or -1
};
XRT_CHECK_OFFSET(G2CTripleFanSpawnBlock, angle, 36);
XRT_CHECK_SIZE(G2CTripleFanSpawnBlock, 48);

struct G2CNarrowingPairsBlock {
  be<int32_t> kept_0;
  G2CSchedule counters;
  be<int32_t> growth;                // +28
  be<int32_t> bursts_left;           // +32
  be<int32_t> aim;                   // +36: taken as a burst is armed
  be<int32_t> unused_40;             // 49
  be<int32_t> speed;                 // +44: 2 faster each burst
  be<int32_t> cleared_48;            // cleared at each base burst end
  be<int32_t> direction;             // +52
  be<int32_t> muzzle_dx, muzzle_dy;  // +56, +60: from the origin
  be<int32_t> raised_64;             // raised by 2 at each base burst end
  be<int32_t> spread_step;           // +68
  be<int32_t> spread;                // +72
  be<int32_t> layers;                // +76
  be<int32_t> fan_burst_word;        // +80: handed to the fan burst started after a burst
};
XRT_CHECK_OFFSET(G2CNarrowingPairsBlock, bursts_left, 32);
XRT_CHECK_OFFSET(G2CNarrowingPairsBlock, muzzle_dx, 56);
XRT_CHECK_OFFSET(G2CNarrowingPairsBlock, fan_burst_word, 80);
XRT_CHECK_SIZE(G2CNarrowingPairsBlock, 84);

struct G2CAimedFanBurstBlock {
  be<int32_t> unset_0;
  G2CSchedule counters;
  be<int32_t> unused_28;  // 0
  be<int32_t> unset_32;
  be<int32_t> unused_36[4];  // 256, 49, -16, 0
  be<int32_t> unset_52;
  be<int32_t> muzzle_dx, muzzle_dy;  // +56, +60
  be<int32_t> parity;                // +64: its low bit adds one bullet to the fan
  be<int32_t> unset_68[3];
};
XRT_CHECK_OFFSET(G2CAimedFanBurstBlock, unused_36, 36);
XRT_CHECK_OFFSET(G2CAimedFanBurstBlock, parity, 64);
XRT_CHECK_SIZE(G2CAimedFanBurstBlock, 80);

struct G2CArcVolleyBlock {
  be<int32_t> kept_0;
  G2CSchedule counters;
  G2CArcWords arc;
  be<int32_t> ways;     // +52: 0 for good once a volley has gone while the byte was clear
  be<int32_t> spacing;  // +56
  be<int32_t> unset_60;
  be<int32_t> direction;  // +64
};
XRT_CHECK_OFFSET(G2CArcVolleyBlock, arc, 28);
XRT_CHECK_OFFSET(G2CArcVolleyBlock, direction, 64);
XRT_CHECK_SIZE(G2CArcVolleyBlock, 68);

struct G2CArcSideVolleyBlock {
  be<int32_t> side;  // +0: 0 fires the arc's first bullet, otherwise its third
  G2CSchedule counters;
  G2CArcWords arc;
  be<int32_t> ways;          // +52
  be<int32_t> spacing;       // +56
  be<int32_t> unused_60[3];  // 4, 20, -2
  be<int32_t> direction;     // +72
};
XRT_CHECK_OFFSET(G2CArcSideVolleyBlock, arc, 28);
XRT_CHECK_OFFSET(G2CArcSideVolleyBlock, ways, 52);
XRT_CHECK_OFFSET(G2CArcSideVolleyBlock, direction, 72);
XRT_CHECK_SIZE(G2CArcSideVolleyBlock, 76);

struct G2CMirrorPairVolleyBlock {
  be<int32_t> mark_kind;  // +0: the effect marks' last word; 20 also turns the pair
  G2CSchedule counters;
  be<int32_t> unused_28[2];  // 2, 3
  be<int32_t> swing;         // +36
  be<int32_t> kind;          // +40
  be<int32_t> speed;         // +44: also the marks' speed
  be<int32_t> speed_add;     // +48: one more each volley
  be<int32_t> ways;          // +52
  be<int32_t> spacing;       // +56
  be<int32_t> direction;     // +60
  be<int32_t> unused_64;
};
XRT_CHECK_OFFSET(G2CMirrorPairVolleyBlock, swing, 36);
XRT_CHECK_OFFSET(G2CMirrorPairVolleyBlock, direction, 60);
XRT_CHECK_SIZE(G2CMirrorPairVolleyBlock, 68);

struct G2CTwinTurretFansBlock {
  be<int32_t> mark_kind;  // +0: the effect marks' last word
  G2CSchedule counters;
  be<int32_t> unused_28[2];  // 2, 3
  be<int32_t> heading;       // +36: turned toward the aim by 1 a volley
  be<int32_t> kind;          // +40
  be<int32_t> speed;         // +44: also the marks' speed
  be<int32_t> speed_add;     // +48
  be<int32_t> kept_52;       // the parameter word +0, not read
  be<int32_t> unused_56;     // 36
  be<int32_t> direction;     // +60
  be<int32_t> unused_64;
  be<int32_t> wobble_phase;      // +68: 0..511
  be<int32_t> wobble_step;       // +72: 4, then 6, 8, ... up to 16
  be<int32_t> wobble_amplitude;  // +76
  be<int32_t> spread;            // +80: half the angle between the groups
};
XRT_CHECK_OFFSET(G2CTwinTurretFansBlock, heading, 36);
XRT_CHECK_OFFSET(G2CTwinTurretFansBlock, wobble_phase, 68);
XRT_CHECK_SIZE(G2CTwinTurretFansBlock, 84);

// ==== the aimed sweeps and streams, the listed-object spawns =======================

// ---- aimed sweeps ---------------------------------------------------------------

// What both sweeps keep up to +52.
struct G2CSweepHead {
  be<int32_t> parameter_0;  // copied from the parameter block, not used
  G2CSchedule counters;
  be<int32_t> growth;       // +28: added to the shots per series at a series end
  be<int32_t> series_left;  // the aimed sweep's; the endless sweep keeps parameter word +8 here
  be<int32_t> heading;      // taken at each series start, not used
  be<int32_t> unused_40;    // 49
  be<int32_t> speed;
  be<int32_t> cleared_48;  // cleared after each series, not used
};
XRT_CHECK_OFFSET(G2CSweepHead, counters, 4);
XRT_CHECK_OFFSET(G2CSweepHead, series_left, 32);
XRT_CHECK_OFFSET(G2CSweepHead, speed, 44);
XRT_CHECK_SIZE(G2CSweepHead, 52);

// The line a series sweeps across: from the muzzle above the attack origin,
// each shot aimed afresh and turned by the offset, which falls by one step
// a shot from step * (shots / 2).
struct G2CSweepLine {
  be<int32_t> direction;  // +1 or -1, negated after each series
  be<int32_t> muzzle_dx, muzzle_dy;
  be<int32_t> unused_12;  // 1
  be<int32_t> step;
  be<int32_t> offset;  // of the next shot
};
XRT_CHECK_SIZE(G2CSweepLine, 24);

struct G2CAimedSweepBlock {
  G2CSweepHead head;
  G2CSweepLine line;         // +52
  be<int32_t> bullet_first;  // +76: the bullets' first parameter, 1 more after each series
};
XRT_CHECK_OFFSET(G2CAimedSweepBlock, line, 52);
XRT_CHECK_OFFSET(G2CAimedSweepBlock, bullet_first, 76);
XRT_CHECK_SIZE(G2CAimedSweepBlock, 80);

struct G2CEndlessSweepBlock {
  G2CSweepHead head;
  be<int32_t> unused_52, unused_56;  // 1, 16
  G2CSweepLine line;                 // +60
  be<int32_t> series_count;          // +84: 0, counted by the common build's sweep
};
XRT_CHECK_OFFSET(G2CEndlessSweepBlock, line, 60);
XRT_CHECK_SIZE(G2CEndlessSweepBlock, 88);

// ---- aimed streams --------------------------------------------------------------

// What both streams keep up to +48: the heading is taken once, at the
// series start, and every shot of the series follows it.
struct G2CStreamHead {
  be<int32_t> unset_0;  // never written
  G2CSchedule counters;
  be<int32_t> unused_28[2];  // 0, 0
  be<int32_t> heading;
  be<int32_t> kind;
  be<int32_t> speed;
};
XRT_CHECK_OFFSET(G2CStreamHead, counters, 4);
XRT_CHECK_OFFSET(G2CStreamHead, heading, 36);
XRT_CHECK_SIZE(G2CStreamHead, 48);

struct G2CAimedPairStreamBlock {
  G2CStreamHead head;
  be<int32_t> unused_48;  // 0
  be<int32_t> sign;       // +52: 8-way fans while not negative, 9-way while negative; negated a shot
  be<int32_t> sign_copy;  // +56, not used
};
XRT_CHECK_OFFSET(G2CAimedPairStreamBlock, sign, 52);
XRT_CHECK_SIZE(G2CAimedPairStreamBlock, 60);

struct G2CAimedStreamBlock {
  G2CStreamHead head;
  be<int32_t> unused_48[6];  // 0, 1, 16, 2, 16, -2
  be<int32_t> heading_copy;  // +72, not used
  be<int32_t> sign;          // +76: as the pair stream's
  be<int32_t> sign_copy;     // +80, not used
};
XRT_CHECK_OFFSET(G2CAimedStreamBlock, heading_copy, 72);
XRT_CHECK_OFFSET(G2CAimedStreamBlock, sign, 76);
XRT_CHECK_SIZE(G2CAimedStreamBlock, 84);

// ---- listed-object spawns -------------------------------------------------------

struct G2CFanSpawnBlock {
  be<int32_t> unset_0;  // never written
  G2CSchedule counters;
  be<int32_t> unused_28[2];  // 3, 256
  be<int32_t> angle_offset;  // of the next spawn
  be<int32_t> unused_40;     // 0
  be<int32_t> direction;     // +1 or -1, negated after each series
};
XRT_CHECK_OFFSET(G2CFanSpawnBlock, counters, 4);
XRT_CHECK_OFFSET(G2CFanSpawnBlock, angle_offset, 36);
XRT_CHECK_SIZE(G2CFanSpawnBlock, 48);

struct G2CDropSpawnVolleyBlock {
  be<int32_t> style;  // 0 one bullet, 1 to 4 a fan of style + 1, others none; odd: the nearer spawn point
  G2CSchedule counters;
  be<int32_t> unused_28[2];  // 4, 3
  be<int32_t> heading;       // of the spawns
  be<int32_t> kind;
  be<int32_t> speed;        // of the bullets
  be<int32_t> spawn_speed;  // added to the spawned objects' speed
  be<int32_t> direction;
  be<int32_t> unused_56;  // 80
};
XRT_CHECK_OFFSET(G2CDropSpawnVolleyBlock, counters, 4);
XRT_CHECK_OFFSET(G2CDropSpawnVolleyBlock, heading, 36);
XRT_CHECK_OFFSET(G2CDropSpawnVolleyBlock, direction, 52);
XRT_CHECK_SIZE(G2CDropSpawnVolleyBlock, 60);
// The common build's burst shot, its version of the drop spawn volley's
// worker (common_burst_shot.cpp): a block four bytes longer, the side at
// +56 and the burst's direction at +52.
uint32_t BurstShotTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                       gp<be<int32_t>> params);

// ---- the series schedule --------------------------------------------------------

// One frame of a series. While waiting, the wait counts down and, when it
// runs out, the series' shots are loaded and `begin` reloads the wait and
// starts the series; otherwise the shot countdown counts down and, when it
// runs out, is reloaded with `interval` and `shot` fires. True on the frame
// whose shot left none in the series.
template <typename Begin, typename Shot>
bool G2CSeriesFrame(G2CSchedule& n, int32_t interval, Begin&& begin, Shot&& shot) {
  const bool waiting = SubTaskWaits(n, [&] {
    n.steps_left = n.steps.get();
    begin();
  });
  if (waiting || !SubTaskStepDue(n, interval)) return false;
  shot();
  return !CountStep(n);
}

// The attack origin that G2C's sub-tasks fire from.
struct G2COrigin {
  int32_t x, y;
};
inline G2COrigin G2CAttackOrigin(gp<ObjectRecord> owner) {
  const be<int32_t>* origin = G2CWorkAreaOf(owner.address())->attack_origin();
  return {origin[0].get(), origin[1].get()};
}

// Starts a listed object of `type` at (x, y) with the init block `fill`
// writes over zeros: the words the object's type doesn't take stay 0.
template <typename Init, typename Fill>
void StartG2CListedObject(GuestContext& c, uint32_t type, int32_t x, int32_t y, Fill&& fill) {
  static_assert(sizeof(Init) == kSpawnParameterBytes);
  WithParameterBlock(
      c, kSpawnParameterBytes, [&](gp<be<int32_t>> words) { fill(*gp<Init>(words.address())); },
      [&](gp<be<int32_t>> words) { return c.Call<uint32_t>(sym::StartListedObject, type, x, y, words.address()); });
}

// ==== the fan volleys, the twin-muzzle shots, the object-spawning attacks ========

// ---- fan volleys ----------------------------------------------------------------

struct G2CCrossVolleyBlock {
  be<int32_t> unset_0;
  G2CSchedule counters;
  be<int32_t> unused_28;    // 0
  be<int32_t> bursts_left;  // +32: of the cycle
  be<int32_t> bursts;       // +36: per cycle, 2 more each cycle up to 8
  be<int32_t> angle;        // +40: the cross's base angle
  be<int32_t> kind;
  be<int32_t> speed;
  be<int32_t> unused_52;  // 0
  be<int32_t> parity;     // +56: its low bit adds one bullet to every arm
  be<int32_t> sign_60;    // +1 or -1, drawn, not used
  be<int32_t> rotation;   // +64: added to the base angle after each burst
};
XRT_CHECK_OFFSET(G2CCrossVolleyBlock, bursts_left, 32);
XRT_CHECK_OFFSET(G2CCrossVolleyBlock, parity, 56);
XRT_CHECK_SIZE(G2CCrossVolleyBlock, 68);

struct G2CTwinFanVolleyBlock {
  be<int32_t> unset_0;
  G2CSchedule counters;
  be<int32_t> unused_28[2];  // 1, 256
  be<int32_t> wide_kind;     // +36
  be<int32_t> wide_speed;
  be<int32_t> unused_44;  // -40
  be<int32_t> unset_48[3];
  be<int32_t> dense_kind;  // +60
  be<int32_t> dense_speed;
};
XRT_CHECK_OFFSET(G2CTwinFanVolleyBlock, wide_kind, 36);
XRT_CHECK_OFFSET(G2CTwinFanVolleyBlock, dense_kind, 60);
XRT_CHECK_SIZE(G2CTwinFanVolleyBlock, 68);

struct G2CSplitFanVolleyBlock {
  be<int32_t> unset_0;
  G2CSchedule counters;     // its shots per burst grow by one each burst
  be<int32_t> unused_28;    // 0
  be<int32_t> bursts_left;  // +32
  be<int32_t> bursts;       // +36, not used
  be<int32_t> aim;          // +40: of the burst
  be<int32_t> aim_copy;     // +44, not used
  be<int32_t> aim_offset;   // +48: added to the aim while the byte is set
  be<int32_t> kind;
  be<int32_t> speed;         // +56: of the first fans, faster every shot
  be<int32_t> second_speed;  // +60: of the second fans, slower every shot
  be<int32_t> cleared_64;    // cleared at each burst end, not used
  be<int32_t> ways;          // +68: of the first fans, one more every shot
  be<int32_t> spacing;       // +72: of all the fans
  be<int32_t> sign_76;       // +1 or -1, drawn, not used
  be<int32_t> kept_80;       // the parameter word +4, not used
  be<int32_t> unused_84[3];  // 0, 2, 2
  be<int32_t> unset_96;
};
XRT_CHECK_OFFSET(G2CSplitFanVolleyBlock, aim, 40);
XRT_CHECK_OFFSET(G2CSplitFanVolleyBlock, ways, 68);
XRT_CHECK_OFFSET(G2CSplitFanVolleyBlock, unused_84, 84);
XRT_CHECK_SIZE(G2CSplitFanVolleyBlock, 100);

// ---- twin-muzzle shots ----------------------------------------------------------

struct G2CPincerStreamBlock {
  be<int32_t> unset_0;
  G2CSchedule counters;
  be<int32_t> unused_28[2];  // 1, 2
  be<int32_t> aim;           // +36: taken at the burst's first shot
  be<int32_t> half_spread;   // +40: between the two streams, closing every shot
  be<int32_t> unset_44;
  be<int32_t> kind;
  be<int32_t> speed;
  be<int32_t> cleared_56;  // cleared again at the end, not used
  be<int32_t> unset_60[2];
  be<int32_t> unused_68;  // 0
};
XRT_CHECK_OFFSET(G2CPincerStreamBlock, aim, 36);
XRT_CHECK_OFFSET(G2CPincerStreamBlock, kind, 48);
XRT_CHECK_SIZE(G2CPincerStreamBlock, 72);

struct G2CTwinScatterShotBlock {
  be<int32_t> kept_0;  // the parameter word +0, not used
  G2CSchedule counters;
  be<int32_t> unused_28[2];  // 1, 1
  be<int32_t> aim;           // +36: taken at the burst's first shot
  be<int32_t> unset_40[2];
  be<int32_t> kind;
  be<int32_t> speed;
  be<int32_t> cleared_56;  // cleared again at the end, not used
  be<int32_t> sign_60[2];  // +1 or -1 from the parameter word +4, not used
  be<int32_t> unused_68;   // 0
};
XRT_CHECK_OFFSET(G2CTwinScatterShotBlock, aim, 36);
XRT_CHECK_OFFSET(G2CTwinScatterShotBlock, kind, 48);
XRT_CHECK_SIZE(G2CTwinScatterShotBlock, 72);

struct G2CFlankStackShotBlock {
  be<int32_t> kept_0;  // the parameter word +0, not used
  G2CSchedule counters;
  be<int32_t> unused_28[3];  // 0, 3, 256
  be<int32_t> kind;          // +40: of the layered fan
  be<int32_t> speed;         // +44: the base speed
  be<int32_t> speed_offset;  // +48: added to the speed; it also sets the layers
  be<int32_t> side;          // +52: +1 right of the origin, -1 left
};
XRT_CHECK_OFFSET(G2CFlankStackShotBlock, kind, 40);
XRT_CHECK_OFFSET(G2CFlankStackShotBlock, side, 52);
XRT_CHECK_SIZE(G2CFlankStackShotBlock, 56);

// ---- object-spawning attacks ----------------------------------------------------

struct G2CSweepSpawnBlock {
  be<int32_t> unset_0;
  G2CSchedule counters;
  be<int32_t> unused_28;  // 1
  be<int32_t> direction;  // +32: of the next object
  be<int32_t> step;       // +36: +20 or -20, chosen by the body's side
  be<int32_t> unset_40;
  be<int32_t> cleared_44;  // cleared again at the end, not used
  be<int32_t> unset_48[2];
  be<int32_t> unused_56;  // 0
};
XRT_CHECK_OFFSET(G2CSweepSpawnBlock, direction, 32);
XRT_CHECK_OFFSET(G2CSweepSpawnBlock, cleared_44, 44);
XRT_CHECK_SIZE(G2CSweepSpawnBlock, 60);

// The one block whose schedule starts at +12; its spawns begin at once (the
// series is loaded by the starter) and their interval shrinks.
struct G2CAlternateSpawnBlock {
  be<int32_t> kept_0;    // the parameter word +0, not used
  be<int32_t> unused_4;  // 0
  be<int32_t> unset_8;
  G2CSchedule counters;      // +12
  be<int32_t> unused_36[3];  // 1, 256, 0
  be<int32_t> flag;          // +48: its low bit goes to each object, +1 a spawn
  be<int32_t> unused_52;     // 0
};
XRT_CHECK_OFFSET(G2CAlternateSpawnBlock, counters, 12);
XRT_CHECK_OFFSET(G2CAlternateSpawnBlock, flag, 48);
XRT_CHECK_SIZE(G2CAlternateSpawnBlock, 56);

struct G2CRingBurstBlock {
  be<int32_t> unset_0;
  G2CSchedule counters;     // its shots per burst double each burst
  be<int32_t> unused_28;    // 0
  be<int32_t> bursts_left;  // +32
  be<int32_t> bursts;       // +36, not used
  be<int32_t> unused_40;    // 256
  be<int32_t> kind;         // +44: of the ring's bullets
  be<int32_t> speed;        // raised after each burst
  be<int32_t> unused_52;    // 0
  be<int32_t> raised_56;    // +1 after each burst up to 4, not used
  be<int32_t> sign_60;      // +1 or -1, drawn, not used
  be<int32_t> phase;        // +64: of the bullet ring's sway, +4 a frame
};
XRT_CHECK_OFFSET(G2CRingBurstBlock, kind, 44);
XRT_CHECK_OFFSET(G2CRingBurstBlock, phase, 64);
XRT_CHECK_SIZE(G2CRingBurstBlock, 68);

}  // namespace orvane::module
