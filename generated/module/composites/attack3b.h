#pragma once
// Attack task families 3B: the attack sub-tasks that composite unit B and
// the family-B drivers run on the 30-record pool of the unit's task
// manager, their blocks and the steps they share.
//
// Each family keeps its blocks in a section of its own below.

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

// ---- family 3B7: scatter, spray, vee, sweep and launcher ----------------------

// Every block of the family starts with one word of its own and the burst
// schedule at +4: the pause countdown and its reload, the volley countdown
// and its reload, the volleys left in the burst (0 while pausing) and the
// volleys of a burst.
struct Attack3B7Head {
  be<int32_t> word0;
  SubTaskSchedule schedule;  // +4
};
XRT_CHECK_SIZE(Attack3B7Head, 28);

struct Attack3B7ScatterBlock {
  Attack3B7Head head;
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
  Attack3B7Head head;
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
  Attack3B7Head head;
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
  Attack3B7Head head;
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

struct Attack3B7LauncherBlock {
  Attack3B7Head head;     // word0: the objects' word +12
  be<int32_t> unused_28;  // 1, never read
  be<int32_t> start_angle;  // +32: taken off the aim
  be<int32_t> object_word;  // +36: the objects' word +20
  be<int32_t> sign;         // +40: never read
  be<int32_t> dx, dy;       // +44, +48: the launch point's offset
  be<int32_t> groups;       // +52
};
XRT_CHECK_OFFSET(Attack3B7LauncherBlock, start_angle, 32);
XRT_CHECK_OFFSET(Attack3B7LauncherBlock, groups, 52);
XRT_CHECK_SIZE(Attack3B7LauncherBlock, 56);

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
