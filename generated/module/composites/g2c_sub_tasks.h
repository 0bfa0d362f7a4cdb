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
  be<int32_t> cleared_48;            // cleared at each burst end
  be<int32_t> direction;             // +52
  be<int32_t> muzzle_dx, muzzle_dy;  // +56, +60: from the origin
  be<int32_t> raised_64;             // raised by 2 at each burst end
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

}  // namespace orvane::module
