#pragma once
// Attack task families 3B: the attack sub-tasks that composite unit B and
// the family-B drivers run on the 30-record pool of the unit's task
// manager, their blocks and the steps they share.
//
// Each family keeps its blocks in a section of its own below.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "generated/module/composites/sub_task_model.h"
#include "generated/module/enemies/three_phase_core.h"

namespace orvane::module {

// ---- families 3B1 to 3B4: burst timers, side turrets ------------------------------

// The eight timer words of a burst: the idle countdown and its reload, the
// shot countdown and its interval, the shots left in the burst (0 while
// idle), the burst length and its growth per burst, and the bursts left.
// Most blocks keep them at +4 after one word of their own; a few start
// with them.
struct Attack3BTimers {
  be<int32_t> idle, idle_reload;
  be<int32_t> shot, shot_interval;
  be<int32_t> shots_left, burst_length, increment, bursts_left;
};
XRT_CHECK_SIZE(Attack3BTimers, 32);

// One frame of the timers: while idle, the idle countdown; when it runs out
// it is reloaded, the burst is loaded and `begin` runs, and the frame is
// spent (kIdle). While firing, the shot countdown; when it runs out it is
// reloaded and the shot is due (kShot).
enum class Attack3BFrame { kIdle, kWaiting, kShot };
template <typename Begin>
Attack3BFrame Attack3BTimerFrame(Attack3BTimers& t, Begin&& begin) {
  if (t.shots_left.get() == 0) {
    if (CountDown(t.idle)) {
      t.idle = t.idle_reload.get();
      t.shots_left = t.burst_length.get();
      begin();
    }
    return Attack3BFrame::kIdle;
  }
  if (!CountDown(t.shot)) return Attack3BFrame::kWaiting;
  t.shot = t.shot_interval.get();
  return Attack3BFrame::kShot;
}
inline Attack3BFrame Attack3BTimerFrame(Attack3BTimers& t) {
  return Attack3BTimerFrame(t, [] {});
}

// A shot counted: when it was the burst's last, the shots left go to 0,
// `cleared` too, one burst less is left and the next one is longer by the
// increment. kLast when no bursts are left.
enum class Attack3BShot { kGoesOn, kBurstOver, kLast };
inline Attack3BShot Attack3BCountShot(Attack3BTimers& t, be<int32_t>& cleared) {
  t.shots_left = SubWrap(t.shots_left.get(), 1);
  if (t.shots_left.get() > 0) return Attack3BShot::kGoesOn;
  t.shots_left = 0;
  cleared = 0;
  t.bursts_left = SubWrap(t.bursts_left.get(), 1);
  t.burst_length = AddWrap(t.burst_length.get(), t.increment.get());
  return t.bursts_left.get() > 0 ? Attack3BShot::kBurstOver : Attack3BShot::kLast;
}

// The starters' timers: nothing pending, no shots left, no growth.
inline void Attack3BFillTimers(Attack3BTimers& t, int32_t idle, int32_t idle_reload, int32_t shot,
                               int32_t shot_interval, int32_t burst_length, int32_t bursts) {
  t.idle = idle;
  t.idle_reload = idle_reload;
  t.shot = shot;
  t.shot_interval = shot_interval;
  t.shots_left = 0;
  t.burst_length = burst_length;
  t.increment = 0;
  t.bursts_left = bursts;
}

// A side turret's record: the unit's work area holds two, 804 bytes apart
// from its start (side 1 at +804), overlaying the work's own fields.
struct Attack3BSideRecord {
  uint8_t work_owned_0[84];
  be<int32_t> x, y;  // 16.16
  uint8_t work_owned_92[72];
  be<int32_t> angle;  // +164: low 9 bits
  be<int32_t> busy;   // +168: 1 while a sweep drives the turret
  uint8_t work_owned_172[16];
  be<int32_t> flash;          // +188
  be<int32_t> display_angle;  // +192
  uint8_t work_owned_196[608];
};
XRT_CHECK_OFFSET(Attack3BSideRecord, x, 84);
XRT_CHECK_OFFSET(Attack3BSideRecord, angle, 164);
XRT_CHECK_OFFSET(Attack3BSideRecord, flash, 188);
XRT_CHECK_SIZE(Attack3BSideRecord, 804);

inline gp<ThreePhaseCoreWork> Attack3BWork(gp<ObjectRecord> owner) {
  return gp<ThreePhaseCoreWork>(owner->work_address);
}
inline gp<Attack3BSideRecord> Attack3BSide(gp<ObjectRecord> owner, int32_t side) {
  return gp<Attack3BSideRecord>(owner->work_address + sizeof(Attack3BSideRecord) * static_cast<uint32_t>(side));
}

// The side a two-sided attack takes from its parameter word 1: 0 is side 0
// firing toward -1, anything else side 1 toward +1.
struct Attack3BSideChoice {
  int32_t side, direction;
};
inline Attack3BSideChoice Attack3BSideOf(gp<be<int32_t>> parameters) {
  return parameters[1].get() == 0 ? Attack3BSideChoice{0, -1} : Attack3BSideChoice{1, 1};
}

// The block of the side-turret attacks (80 bytes); the members that move
// words around keep blocks of their own.
struct Attack3BTurretBlock {
  be<int32_t> word0;  // +0: the starter's parameter word 0
  Attack3BTimers timers;
  be<int32_t> aim;        // +36
  be<int32_t> kind;       // +40
  be<int32_t> speed;      // +44
  be<int32_t> cleared;    // +48: 0 at each burst end
  be<int32_t> direction;  // +52
  be<int32_t> muzzle_dx;  // +56
  uint8_t unused_60[4];
  be<int32_t> ways, spacing;  // +64, +68
  be<int32_t> angle_step;     // +72
  be<int32_t> side;           // +76
};
XRT_CHECK_OFFSET(Attack3BTurretBlock, timers, 4);
XRT_CHECK_OFFSET(Attack3BTurretBlock, aim, 36);
XRT_CHECK_OFFSET(Attack3BTurretBlock, side, 76);
XRT_CHECK_SIZE(Attack3BTurretBlock, 80);

struct Attack3BPoint {
  int32_t x, y;
};

// The turret's muzzle: 32 units out along the turret's angle (taken in
// steps of 8), plus 4 units along the shot's angle `a`; `with_shot` false
// leaves the second term out.
Attack3BPoint Attack3BMuzzle(GuestContext& c, const Attack3BSideRecord& side, int32_t dx, int32_t a,
                             bool with_shot = true);

// The turret turned toward `goal` by at most 8 units.
int32_t Attack3BTurnTurret(int32_t angle, int32_t goal);

// The side's flash and display angle after a shot along `a`.
void Attack3BFlash(Attack3BSideRecord& side, int32_t timer, int32_t a);

// The turret attacks' shot of one member: the block, the muzzle and the
// shot's angle.
using Attack3BTurretFire = void (*)(GuestContext& c, gp<ObjectRecord> owner, const Attack3BTurretBlock& b,
                                    Attack3BPoint muzzle, int32_t a);

// The spiral: one burst of `shots` shots on consecutive frames from the
// side's heading (320 toward -1, 192 toward +1), turned by the direction
// times `step` a shot, the speed from `speed` up by 1 a shot; the turret
// follows the sweep 8 units a frame and is busy until the task ends.
void Attack3BFillSpiral(Attack3BTurretBlock& b, gp<be<int32_t>> p, int32_t shots, int32_t speed, int32_t step);
uint32_t Attack3BSpiralFrame(const TaskRun& run, gp<ObjectRecord> owner, Attack3BTurretFire fire);

// The turret's one aimed shot from its muzzle, the side flashing for 48
// frames.
void Attack3BFillTwin(Attack3BTurretBlock& b, gp<be<int32_t>> p, int32_t speed, int32_t ways);
uint32_t Attack3BTwinFrame(const TaskRun& run, gp<ObjectRecord> owner, Attack3BTurretFire fire);

// Whether the 20-record-pool task `handle` of `manager` still runs.
bool Attack3BSubTaskRunning(GuestContext& c, uint32_t manager, uint32_t handle);

// Starts the side's sub-task on the work's task manager (the starter of
// side 0 for direction -1, else side 1's) with the parameter words given,
// the others 0; its handle, 0 when the pool is full.
uint32_t Attack3BStartSideSubTask(GuestContext& c, gp<ObjectRecord> owner, int32_t direction,
                                  std::initializer_list<int32_t> words);

// ---- sub-task chains ----------------------------------------------------------------

// The block of the sub-task chains of families 3B2 and 3B3 (64 bytes): one
// 20-record-pool task at a time on the work's manager, its handle at +60.
struct Attack3B3SubTaskBlock {
  be<int32_t> word0;
  Attack3BTimers timers;
  be<int32_t> aim;         // +36
  be<int32_t> speed_word;  // +40
  be<int32_t> word44;
  be<int32_t> direction;  // +48
  be<int32_t> word52;
  uint8_t unused_56[4];
  be<uint32_t> running;  // +60
};
XRT_CHECK_OFFSET(Attack3B3SubTaskBlock, direction, 48);
XRT_CHECK_SIZE(Attack3B3SubTaskBlock, 64);

// A chain's numbers: the frames added to each shot's countdown while the
// player-state byte is clear, and at each burst's end the new shot interval
// and the burst's growth.
struct Attack3BChainShape {
  int32_t thinning, end_interval, growth;
};
// One frame of a chain: nothing while its last sub-task runs; otherwise the
// timers, each shot starting the side's next sub-task with words {1, 2, 0};
// the task ends after its last burst.
uint32_t Attack3BChainFrame(const TaskRun& run, gp<ObjectRecord> owner, const Attack3BChainShape& shape);

// ---- family 3B1 -----------------------------------------------------------------

// The unit's part records (2,216 bytes each, from the work area's start):
// part i's position.
struct Attack3BUnitPart {
  uint8_t work_owned_0[1700];
  be<int32_t> x, y;  // 16.16
  uint8_t work_owned_1708[508];
};
XRT_CHECK_OFFSET(Attack3BUnitPart, x, 1700);
XRT_CHECK_SIZE(Attack3BUnitPart, 2216);

// Three bursts of three shots from the unit's parts, listed in a table of
// four part numbers.
struct Attack3B1BurstBlock {
  be<int32_t> kind;  // +0: handed to the unit entries
  Attack3BTimers timers;
  uint8_t unused_36[8];
  be<int32_t> cleared;  // +44
  uint8_t unused_48[4];
  be<int32_t> dx;  // +52: added to the part's x
  uint8_t unused_56[8];
  be<uint32_t> parts;  // +64: the table of part numbers
};
XRT_CHECK_OFFSET(Attack3B1BurstBlock, cleared, 44);
XRT_CHECK_OFFSET(Attack3B1BurstBlock, parts, 64);
XRT_CHECK_SIZE(Attack3B1BurstBlock, 68);

// An aimed pair from the unit's two stream guns every few frames, the pair
// closing in; the shots-left word is a firing flag that stays set.
struct Attack3B1StreamBlock {
  Attack3BTimers timers;
  be<int32_t> heading;  // +32: written by the common build's starter only
  be<int32_t> kind;     // +36
  be<int32_t> speed;    // +40
  be<int32_t> word44;   // written by the common build's starter only, never read
  uint8_t unused_48[12];
  be<int32_t> spread;  // +60
};
XRT_CHECK_OFFSET(Attack3B1StreamBlock, kind, 36);
XRT_CHECK_SIZE(Attack3B1StreamBlock, 64);

// One listed object dropped below the unit.
struct Attack3B1DropBlock {
  uint8_t unused_0[4];
  Attack3BTimers timers;
  uint8_t unused_36[4];
  be<int32_t> word5;  // +40: the object's parameter word 5
  uint8_t unused_44[4];
  be<int32_t> word7;      // +48: its word 7
  be<int32_t> direction;  // +52
  uint8_t unused_56[4];
};
XRT_CHECK_OFFSET(Attack3B1DropBlock, word5, 40);
XRT_CHECK_SIZE(Attack3B1DropBlock, 60);

// ---- family 3B2 -----------------------------------------------------------------

// The block of the part attacks of family 3B2 (84 bytes): the turret
// block's head, then words each member reads its own way.
struct Attack3B2Block {
  be<int32_t> word0;
  Attack3BTimers timers;
  be<int32_t> sweep;      // +36
  be<int32_t> kind;       // +40
  be<int32_t> speed;      // +44
  be<int32_t> cleared;    // +48
  be<int32_t> direction;  // +52
  be<int32_t> muzzle_dx;  // +56
  be<int32_t> word60;
  be<int32_t> ways, spacing;  // +64, +68
  be<int32_t> word72, word76, word80;
};
XRT_CHECK_OFFSET(Attack3B2Block, sweep, 36);
XRT_CHECK_OFFSET(Attack3B2Block, word80, 80);
XRT_CHECK_SIZE(Attack3B2Block, 84);

// The drop: listed objects dropped from a part's muzzle along a row, each
// with a ring of shots (104 bytes).
struct Attack3B2DropBlock {
  Attack3BTimers timers;  // +0
  be<int32_t> word32, word36;
  be<int32_t> speed;    // +40
  be<int32_t> cleared;  // +44: the starter's parameter word 2, 0 at each burst end
  be<int32_t> step;     // +48: +1 or -1, the row's direction
  be<int32_t> drift;    // +52: 16.16, handed to the dropped objects
  uint8_t unused_56[4];
  be<int32_t> word60, word64, word68;
  be<int32_t> row;             // +72: pixels along the row, 24 a drop
  be<int32_t> shot_x, shot_y;  // +76, +80
  // +84: the part the drops fall from, 1, or 0 for parameter word 1 = 0;
  // the common build's listed-object starter stores it here too.
  be<int32_t> part;
  be<int32_t> fall, heading;  // +88, +92: handed to the dropped objects
  be<int32_t> word96, word100;
};
XRT_CHECK_OFFSET(Attack3B2DropBlock, speed, 40);
XRT_CHECK_OFFSET(Attack3B2DropBlock, row, 72);
XRT_CHECK_OFFSET(Attack3B2DropBlock, part, 84);
XRT_CHECK_OFFSET(Attack3B2DropBlock, fall, 88);
XRT_CHECK_SIZE(Attack3B2DropBlock, 104);

// ---- families 3B3 and 3B4 ---------------------------------------------------------

// The cross attack: a group pattern along the burst's first aim and single
// shots that follow the target.
struct Attack3B3CrossBlock {
  uint8_t unused_0[4];
  Attack3BTimers timers;
  be<int32_t> aim;            // +36: the single shots' turning aim
  be<int32_t> first_aim;      // +40: the group pattern's
  be<int32_t> group_spacing;  // +44
  be<int32_t> single_kind;    // +48
  be<int32_t> group_kind;     // +52
  be<int32_t> single_speed;   // +56
  be<int32_t> group_speed;    // +60
  be<int32_t> word64;
  be<int32_t> direction;  // +68
  be<int32_t> muzzle_dx;  // +72
  uint8_t unused_76[4];
  be<int32_t> side;  // +80
};
XRT_CHECK_OFFSET(Attack3B3CrossBlock, first_aim, 40);
XRT_CHECK_OFFSET(Attack3B3CrossBlock, direction, 68);
XRT_CHECK_SIZE(Attack3B3CrossBlock, 84);

// One frame of the cross-shaped attacks (3B3's cross, 3B2's spray): the
// first aim taken as the burst starts and latched on its first shot for
// the group pattern, the single shots' aim turned toward the target 2 units
// a shot; `fire` fires along it, the side flashes, and the task ends after
// its one burst.
using Attack3BCrossFire = void (*)(GuestContext& c, gp<ObjectRecord> owner, Attack3B3CrossBlock& b,
                                   Attack3BPoint muzzle, int32_t a);
uint32_t Attack3BCrossFrame(const TaskRun& run, gp<ObjectRecord> owner, Attack3BCrossFire fire);

// The spread attack: its timers from +0, then the listed objects' words.
struct Attack3B3SpreadBlock {
  Attack3BTimers timers;
  be<int32_t> angle_offset;  // +32: 0 aims, else a fixed heading
  be<int32_t> object_base;   // +36
  be<int32_t> object_word;   // +40: the starter's parameter word 2, 0 after the burst
  be<int32_t> direction;     // +44
  be<int32_t> muzzle_dx;     // +48
  uint8_t unused_52[4];
  be<int32_t> ways, spacing;  // +56, +60: of the objects' fan
  be<int32_t> word64;
  be<int32_t> side;                // +68
  be<int32_t> object_a, object_b;  // +72, +76: the objects' words 10 and 9
  be<int32_t> word80, word84;
};
XRT_CHECK_OFFSET(Attack3B3SpreadBlock, angle_offset, 32);
XRT_CHECK_OFFSET(Attack3B3SpreadBlock, side, 68);
XRT_CHECK_SIZE(Attack3B3SpreadBlock, 88);

// The two-channel attack: a burst channel, then a follow-up channel whose
// way count alternates with a phase bit.
struct Attack3B4TwoChannelBlock {
  uint8_t unused_0[4];
  Attack3BTimers timers;
  be<int32_t> follow_countdown, follow_reload;  // +36, +40
  be<int32_t> follow_left, follow_count;        // +44, +48
  be<int32_t> aim;                              // +52
  be<int32_t> kind, speed;                      // +56, +60
  be<int32_t> word64;
  be<int32_t> phase;      // +68: bit 0 adds a way
  be<int32_t> muzzle_dx;  // +72
  uint8_t unused_76[4];
  be<int32_t> ways, spacing;  // +80, +84
  be<int32_t> word88;
  be<int32_t> side;  // +92
};
XRT_CHECK_OFFSET(Attack3B4TwoChannelBlock, follow_countdown, 36);
XRT_CHECK_OFFSET(Attack3B4TwoChannelBlock, aim, 52);
XRT_CHECK_OFFSET(Attack3B4TwoChannelBlock, side, 92);
XRT_CHECK_SIZE(Attack3B4TwoChannelBlock, 96);

// The endless body shot: its timers from +0.
struct Attack3B4BodyShotBlock {
  Attack3BTimers timers;
  be<int32_t> word32, word36, word40;
  uint8_t unused_44[12];
  be<int32_t> word56;
};
XRT_CHECK_OFFSET(Attack3B4BodyShotBlock, word32, 32);
XRT_CHECK_SIZE(Attack3B4BodyShotBlock, 60);

// The sub-task attack of family 3B4: its sub-tasks counted at +60, the
// running one's handle at +64.
struct Attack3B4SubTaskBlock {
  be<int32_t> word0;
  Attack3BTimers timers;
  be<int32_t> aim;         // +36
  be<int32_t> speed_word;  // +40
  be<int32_t> word44;
  be<int32_t> direction;  // +48
  be<int32_t> word52;
  uint8_t unused_56[4];
  be<int32_t> counter;   // +60
  be<uint32_t> running;  // +64
};
XRT_CHECK_OFFSET(Attack3B4SubTaskBlock, counter, 60);
XRT_CHECK_SIZE(Attack3B4SubTaskBlock, 68);

// ---- families 3B5 and 3B6 ------------------------------------------------------

// The attacks of families 3B5 and 3B6 fill their blocks without touching the
// owner, and every block holds a six-word schedule (at +0 or +4): the idle
// countdown and its reload, the shot countdown and its interval, the shots
// left in the burst (0 while idle) and the burst's length. Most 3B6 attacks
// are 3B5 attacks that keep one set of numbers and instead thin their fire
// while the player-state byte is clear. Every routine of the two families
// returns 1, also on the frame it ends its task after its last shot; only a
// task that gets no task memory ends at once, returning 0.

// The point (dx, dy) away from the unit's position in its work area, as it
// is now.
Attack3BPoint AttackTask3B56UnitPoint(gp<ObjectRecord> owner, int32_t dx, int32_t dy);

// The ring bursts (double and alternate rings of both families).
struct AttackTask3B5RingBlock {
  uint8_t unused_0[4];
  SubTaskSchedule schedule;  // +4..+24
  be<int32_t> unused_28;     // 1 or 3, never read
  be<int32_t> angle;         // +32: taken from the aim as the burst starts
  uint8_t unused_36[4];
  be<int32_t> speed;  // +40
  be<int32_t> shots;  // +44: bit 0 picks the side or the kind of the next shot
};
XRT_CHECK_OFFSET(AttackTask3B5RingBlock, schedule, 4);
XRT_CHECK_OFFSET(AttackTask3B5RingBlock, angle, 32);
XRT_CHECK_OFFSET(AttackTask3B5RingBlock, shots, 44);
XRT_CHECK_SIZE(AttackTask3B5RingBlock, 48);

// The aimed streams.
struct AttackTask3B5StreamBlock {
  uint8_t unused_0[4];
  SubTaskSchedule schedule;  // +4..+24
  be<int32_t> bursts_left;   // +28: counted down by 3B6 only
  be<int32_t> angle;         // +32
  be<int32_t> kind;          // +36
  be<int32_t> speed;         // +40
  be<int32_t> shots;         // +44: of the current burst, never read
  uint8_t unused_48[8];
  be<int32_t> ways;     // +56: groups of 3B5's requests, ways of 3B6's
  be<int32_t> spacing;  // +60: their spacing
};
XRT_CHECK_OFFSET(AttackTask3B5StreamBlock, bursts_left, 28);
XRT_CHECK_OFFSET(AttackTask3B5StreamBlock, shots, 44);
XRT_CHECK_OFFSET(AttackTask3B5StreamBlock, ways, 56);
XRT_CHECK_SIZE(AttackTask3B5StreamBlock, 64);

// The side sweeps.
struct AttackTask3B5SweepBlock {
  SubTaskSchedule schedule;  // +0..+20
  be<int32_t> unused_24[2];  // 1 and 1, never read
  be<int32_t> angle;         // +32: the aim of the burst's first shot
  be<int32_t> unused_36;     // 256, never read
  be<int32_t> kind;          // +40
  be<int32_t> speed;         // +44
  be<int32_t> offset;        // +48: of the first shot from the aim
  be<int32_t> sign;          // +52: +1 sweeps down from the aim, -1 up
  be<int32_t> side_x;        // +56: of the muzzle from the unit
  uint8_t unused_60[4];
  be<int32_t> unused_64;  // 0, never read
  be<int32_t> unused_68;  // 4, never read
  uint8_t unused_72[12];
};
XRT_CHECK_OFFSET(AttackTask3B5SweepBlock, angle, 32);
XRT_CHECK_OFFSET(AttackTask3B5SweepBlock, kind, 40);
XRT_CHECK_OFFSET(AttackTask3B5SweepBlock, side_x, 56);
XRT_CHECK_OFFSET(AttackTask3B5SweepBlock, unused_68, 68);
XRT_CHECK_SIZE(AttackTask3B5SweepBlock, 84);

// The first thing of every worker's frame. While idle the idle countdown
// counts down; when it runs out it is reloaded, the burst's shots are set
// and `begin` runs, and nothing else happens in that frame. While firing the
// shot countdown counts down; true when it ran out (it is then reloaded with
// `interval`) and a shot is due.
template <typename Begin>
bool AttackTask3B56ShotDue(SubTaskSchedule& s, int32_t interval, Begin&& begin) {
  if (ScheduleWaits(s, begin)) return false;
  return SubTaskStepDue(s, interval);
}

// A shot made: true when it was the burst's last (the shots left are then
// held at 0).
inline bool AttackTask3B56BurstSpent(SubTaskSchedule& s) {
  if (CountStep(s)) return false;
  s.steps_left = 0;
  return true;
}

// A burst's first shot is made with all its shots still left.
inline bool AttackTask3B56FirstShot(const SubTaskSchedule& s) { return s.steps_left.get() == s.steps.get(); }

// 3B6's thinning: with the player-state byte clear, a shot is made only on
// even stage frames.
bool AttackTask3B6ShotThinned(const GuestContext& c);

// One frame of a worker of the families: its block, as its starter took it,
// goes to `step`. Without a block the task ends.
template <typename Block, typename Step>
uint32_t AttackTask3B56WorkerFrame(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   Step&& step) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<Block>(run, [&](gp<Block> b) { return step(run, *b); });
}

// ---- family 3B7: scatter, spray, vee, sweep and launcher ----------------------

// Every block of the family (and the 3B5 and 3B6 object volleys') starts
// with one word of its own and the burst schedule at +4: the pause countdown and its reload, the volley countdown
// and its reload, the volleys left in the burst (0 while pausing) and the
// volleys of a burst.
struct Attack3BHead {
  be<int32_t> word0;
  SubTaskSchedule schedule;  // +4
};
XRT_CHECK_SIZE(Attack3BHead, 28);

struct Attack3B7ScatterBlock {
  Attack3BHead head;
  be<int32_t> unused_28[2];  // 0 and 2, never read
  be<int32_t> angle;         // +36
  be<int32_t> kind;          // +40
  be<int32_t> speed;         // +44
  be<int32_t> speed_addend;  // +48
  be<int32_t> sign;          // +52: drawn, never read
};
XRT_CHECK_OFFSET(Attack3B7ScatterBlock, angle, 36);
XRT_CHECK_SIZE(Attack3B7ScatterBlock, 56);

struct Attack3B7SprayBlock {
  Attack3BHead head;
  be<int32_t> unused_28;  // 7, never read
  be<int32_t> burst_aim;  // +32: taken at a burst's start, never read
  be<int32_t> kind;       // +36
  be<int32_t> speed;      // +40: one step faster every few shots
  be<int32_t> unused_44[3];
  be<int32_t> speed_countdown;  // +56: shots until the next speed step
};
XRT_CHECK_OFFSET(Attack3B7SprayBlock, kind, 36);
XRT_CHECK_OFFSET(Attack3B7SprayBlock, speed_countdown, 56);
XRT_CHECK_SIZE(Attack3B7SprayBlock, 60);

struct Attack3B7VeeBlock {
  Attack3BHead head;
  be<int32_t> unused_28;
  be<int32_t> aim;  // +32: latched at a burst's first volley
  be<int32_t> unused_36;
  be<int32_t> speed;  // +40
  be<int32_t> unused_44;
  be<int32_t> width;  // +48
};
XRT_CHECK_OFFSET(Attack3B7VeeBlock, aim, 32);
XRT_CHECK_OFFSET(Attack3B7VeeBlock, width, 48);
XRT_CHECK_SIZE(Attack3B7VeeBlock, 52);

struct Attack3B7SweepBlock {
  Attack3BHead head;
  be<int32_t> unused_28[2];
  be<int32_t> aim;  // +36: replaced at a burst's first volley
  be<int32_t> unused_40;
  be<int32_t> kind;          // +44
  be<int32_t> speed;         // +48
  be<int32_t> angle_offset;  // +52: of the burst's first shot
  be<int32_t> direction;     // +56: the side the shots step away to
  be<int32_t> gun_dx;        // +60
  uint8_t unused_64[4];
  be<int32_t> unused_68[5];
  be<uint32_t> table_entries[3];  // +88: written, never read
};
XRT_CHECK_OFFSET(Attack3B7SweepBlock, aim, 36);
XRT_CHECK_OFFSET(Attack3B7SweepBlock, kind, 44);
XRT_CHECK_OFFSET(Attack3B7SweepBlock, gun_dx, 60);
XRT_CHECK_OFFSET(Attack3B7SweepBlock, unused_68, 68);
XRT_CHECK_OFFSET(Attack3B7SweepBlock, table_entries, 88);
XRT_CHECK_SIZE(Attack3B7SweepBlock, 100);

// ---- families 3B5 and 3B6: object volleys, unit-entry emitters, arm burst -----

// The object volleys, and 3B7's launcher: one volley of listed objects a
// side of the unit.
struct AttackTask3B5VolleyBlock {
  Attack3BHead head;        // word0: the objects' word +12
  be<int32_t> unused_28;    // 1, never read
  be<int32_t> start_angle;  // +32: taken off the aim
  be<int32_t> object_word;  // +36: the objects' word +20
  be<int32_t> sign;         // +40: never read
  be<int32_t> dx, dy;       // +44, +48: the launch point's offset
  be<int32_t> groups;       // +52: rings of the volley
};
XRT_CHECK_OFFSET(AttackTask3B5VolleyBlock, start_angle, 32);
XRT_CHECK_OFFSET(AttackTask3B5VolleyBlock, groups, 52);
XRT_CHECK_SIZE(AttackTask3B5VolleyBlock, 56);
using Attack3B7LauncherBlock = AttackTask3B5VolleyBlock;

// The emitters: one kind-11 unit entry.
struct AttackTask3B5EmitterBlock {
  SubTaskSchedule schedule;  // +0..+20
  be<int32_t> unused_24[2];  // 1 and 256, never read
  be<int32_t> speed;         // +32
};
XRT_CHECK_OFFSET(AttackTask3B5EmitterBlock, speed, 32);
XRT_CHECK_SIZE(AttackTask3B5EmitterBlock, 36);

// The emitter bursts: kind-9 unit entries at scattered points, in bursts
// that grow and come faster.
struct AttackTask3B5EmitterBurstBlock {
  SubTaskSchedule schedule;  // +0..+20
  be<int32_t> growth;        // +24: added to the burst length after a burst
  be<int32_t> unused_28[2];  // 2 and 256, never read
  be<int32_t> kind;          // +36: the entries' bullet kind
  be<int32_t> speed;         // +40
  be<int32_t> speed_addend;  // +44
  be<int32_t> sign;          // +48: drawn, never read
  be<int32_t> spread;        // +52: 3B5's angle spread, 3B6's entry angle
  be<int32_t> bursts;        // +56: started so far
};
XRT_CHECK_OFFSET(AttackTask3B5EmitterBurstBlock, growth, 24);
XRT_CHECK_OFFSET(AttackTask3B5EmitterBurstBlock, kind, 36);
XRT_CHECK_OFFSET(AttackTask3B5EmitterBurstBlock, bursts, 56);
XRT_CHECK_SIZE(AttackTask3B5EmitterBurstBlock, 60);

// The arm burst: single shots from an arm's tip, closing in on the aim.
struct AttackTask3B6ArmBlock {
  uint8_t unused_0[4];
  SubTaskSchedule schedule;  // +4..+24
  be<int32_t> bursts_left;   // +28
  be<int32_t> arm_offset;    // +32: of the firing angle from the aim
  be<int32_t> kind;          // +36
  be<int32_t> speed;         // +40
  be<int32_t> unused_44;     // +1 or -1, never read
  be<int32_t> pivot_dx;      // +48
  uint8_t unused_52[4];
  be<int32_t> aim;         // +56
  be<int32_t> step_sign;   // +60
  be<int32_t> arm;         // +64: the arm's part record, 1 or 2
  be<int32_t> unused_68;   // 1, never read
  be<int32_t> bursts_made;  // +72
};
XRT_CHECK_OFFSET(AttackTask3B6ArmBlock, bursts_left, 28);
XRT_CHECK_OFFSET(AttackTask3B6ArmBlock, pivot_dx, 48);
XRT_CHECK_OFFSET(AttackTask3B6ArmBlock, aim, 56);
XRT_CHECK_OFFSET(AttackTask3B6ArmBlock, bursts_made, 72);
XRT_CHECK_SIZE(AttackTask3B6ArmBlock, 76);

// The unit's part records: 88 bytes each from work +30204 (its steps and
// ramps are records 17 and 32 on). The arm burst turns record 1 or 2: its
// angle word, with its held word raised at every turn.
inline constexpr uint32_t kAttack3BPartRecords = 30204;
static_assert(offsetof(ThreePhaseCoreWork, steps) == kAttack3BPartRecords + 17 * sizeof(LevelRampRecord));
inline void Attack3BTurnArm(gp<ObjectRecord> owner, int32_t arm, int32_t angle) {
  const gp<LevelRampRecord> record(owner->work_address + kAttack3BPartRecords +
                                   sizeof(LevelRampRecord) * static_cast<uint32_t>(arm));
  record->held = 1;
  record->angle = angle;
}

// ---- shared by families 3B5, 3B6 and 3B7 -------------------------------------

// A random point near the unit, where the scattered unit entries start: up
// to 32 units either side of it and 56 to 72 units above it (x drawn
// first).
Attack3BPoint Attack3BScatterPoint(GuestContext& c, gp<ObjectRecord> owner);

// The sign some starters draw and never read: one step of the seed in
// place, +1 when its upper half mod 11 is below 5, else -1.
int32_t Attack3BRandomSign(const GuestContext& c);

// A pause reload shortened by 4 for the next burst, but not below 16.
inline int32_t Attack3BShorterPause(int32_t reload) {
  const int32_t shorter = SubWrap(reload, 4);
  return shorter < 16 ? 16 : shorter;
}

// A volley of listed objects of type 180 from (x, y): for each group
// `group(g, block)` (false ends the volley) writes the group's words into
// the zeroed 44-byte parameter block, then one object per angle of
// `spread` around `base`, the angle in word +16.
struct Attack3BVolleyWords {
  int32_t word12, word20, owner, aim;
};
void Attack3BObjectVolley(GuestContext& c, int32_t x, int32_t y, const Attack3BVolleyWords& words, int32_t base,
                          std::initializer_list<int32_t> spread,
                          const std::function<bool(int32_t, gp<be<int32_t>>)>& group);

}  // namespace orvane::module
