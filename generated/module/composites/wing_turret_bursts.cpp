// The wing-and-turret unit's turret burst and turret volleys in the common
// build.
//
// The turret burst runs two patterns side by side: every fourth frame a
// pair of opposite bullets from one of two spiral points, the points taking
// turns and their angles turning opposite ways; and in three waves, bursts
// of three seven-bullet fans from the two turrets taking turns, their aim
// following the player by at most 2 units a volley, each wave closed by a
// widening, quickening burst of aimed fans from the body.
//
// The turret-volley starters only fill the blocks of the unit's turret-volley
// workers. All of them are the common build's versions of the base unit's
// opposite-pair flank burst, spoke rings and ring-and-flank burst, and run
// at those routines' symbols.

#include <cstdint>

#include "generated/module/composites/wing_turret_tasks.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace wing_turret_bursts {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

// ---- the turret burst ---------------------------------------------------------

struct TurretBurstBlock {
  be<int32_t> burst_countdown;       // +0
  be<int32_t> unread_4;              // +4: 80, never read
  be<int32_t> pause_cut;             // +8: pauses are that much shorter
  be<int32_t> burst_reload;          // +12: reload of +0 within a burst
  be<int32_t> volleys_left;          // +16: in the burst, minus 1
  be<int32_t> turret_volleys;        // +20: reload of +16 for turret bursts
  be<int32_t> closing_volleys;       // +24: the closing burst's, minus 1
  be<int32_t> bursts_left;           // +28: its parity picks the turret
  be<int32_t> bursts;                // +32: reload of +28
  be<int32_t> waves_left;            // +36
  be<int32_t> turret_a_angle;        // +40
  be<int32_t> turret_b_angle;        // +44
  uint8_t unused_48[4];
  be<int32_t> turret_speed;          // +52
  uint8_t unused_56[8];
  be<int32_t> spiral_countdown;      // +64
  be<int32_t> spiral_a_angle;        // +68
  be<int32_t> spiral_b_angle;        // +72
  be<int32_t> spiral_step;           // +76
  be<int32_t> spiral_pairs;          // +80: its parity picks the point
  be<int32_t> closing_speed;         // +84
  be<int32_t> next_closing_speed;    // +88
  be<int32_t> closing_count;         // +92
  be<int32_t> next_closing_count;    // +96
};
XRT_CHECK_OFFSET(TurretBurstBlock, turret_a_angle, 40);
XRT_CHECK_OFFSET(TurretBurstBlock, turret_speed, 52);
XRT_CHECK_OFFSET(TurretBurstBlock, spiral_countdown, 64);
XRT_CHECK_OFFSET(TurretBurstBlock, next_closing_count, 96);
XRT_CHECK_SIZE(TurretBurstBlock, 100);

constexpr int32_t kClosingSpeedCap = 80, kClosingCountCap = 15;

bool Steep(int32_t a) { return a >= 128 && a <= 384; }

// One pair of opposite bullets; the second is fast whenever the first is.
void SpiralPair(gp<ObjectRecord> owner, WingTurretShots& shots, TurretBurstBlock& b) {
  b.spiral_pairs = AddWrap(b.spiral_pairs.get(), 1);
  const gp<WingTurretArea> points = WingTurretPoints(owner);
  const bool first = (b.spiral_pairs.get() & 1) != 0;
  const WingTurretPoint& p = first ? points->spiral_a : points->spiral_b;
  const int32_t a = first ? b.spiral_a_angle.get() : b.spiral_b_angle.get();
  int32_t v = 6;
  if (Steep(a)) v = -14;
  shots.Queue({46, p.x.get(), p.y.get(), v - 16, a});
  const int32_t opposite = (a - 256) & 511;
  if (Steep(opposite)) v = -14;
  shots.Queue({46, p.x.get(), p.y.get(), v - 16, opposite});
  b.spiral_a_angle = AddWrap(b.spiral_a_angle.get(), b.spiral_step.get()) & 511;
  b.spiral_b_angle = SubWrap(b.spiral_b_angle.get(), b.spiral_step.get()) & 511;
}

// The turret fans of volley type t: kind, speed cut, spacing and the offset
// from turret A (turret B's is mirrored in x).
struct TurretFan {
  int32_t kind, speed_cut, spacing, dx, dy;
};
constexpr TurretFan kTurretFans[3] = {{19, 16, 12, -15, 8}, {18, 21, 14, -5, -8}, {18, 26, 16, 8, -22}};

void BurstVolley(GuestContext& c, gp<ObjectRecord> owner, WingTurretShots& shots, TurretBurstBlock& b) {
  const gp<WingTurretArea> points = WingTurretPoints(owner);
  const WingTurretPoint& ta = points->turret_a;
  const WingTurretPoint& tb = points->turret_b;
  const uint32_t aim_a = SubTaskAim(c, owner, ta.x.get(), ta.y.get());
  const uint32_t aim_b = SubTaskAim(c, owner, tb.x.get(), tb.y.get());
  if (b.volleys_left.get() == b.turret_volleys.get()) {
    b.turret_a_angle = static_cast<int32_t>(aim_a);
    b.turret_b_angle = static_cast<int32_t>(aim_b);
  } else {
    b.turret_a_angle = TurnSubTaskAngle(c, aim_a, b.turret_a_angle.get(), 2);
    b.turret_b_angle = TurnSubTaskAngle(c, aim_b, b.turret_b_angle.get(), 2);
  }
  if (b.bursts_left.get() == 0) {
    const gp<WingTurretArea> area = WingTurretAreaOf(owner);
    const int32_t px = area->x.get(), py = AddWrap(area->y.get(), kWingTurretBodyDrop);
    const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, px, py));
    shots.Queue({19, px, py, SubWrap(b.closing_speed.get(), 16), aim, b.closing_count.get(), 8});
    b.closing_speed = Min(AddWrap(b.closing_speed.get(), 6), kClosingSpeedCap);
    b.closing_count = Min(AddWrap(b.closing_count.get(), 2), kClosingCountCap);
    return;
  }
  const bool turret_a = (b.bursts_left.get() & 1) != 0;
  const WingTurretPoint& t = turret_a ? ta : tb;
  const int32_t angle = turret_a ? b.turret_a_angle.get() : b.turret_b_angle.get();
  const int32_t type = b.volleys_left.get() % 3;
  const TurretFan& f = kTurretFans[type < 0 ? type + 3 : type];
  const int32_t dx = turret_a ? f.dx : -f.dx;
  shots.Queue({f.kind, AddWrap(t.x.get(), dx * 0x10000), AddWrap(t.y.get(), f.dy * 0x10000),
                                 SubWrap(b.turret_speed.get(), f.speed_cut), angle, 7, f.spacing});
}

// After a burst's last volley: the next turret burst, the closing burst, or
// the wave's end (and after the last wave, the task's).
void BurstEnd(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, TurretBurstBlock& b) {
  b.bursts_left = SubWrap(b.bursts_left.get(), 1);
  const int32_t n = b.bursts_left.get();
  if (n > 0) {
    b.burst_reload = 2;
    b.burst_countdown = SubWrap(80, b.pause_cut.get());
    b.volleys_left = b.turret_volleys.get();
    return;
  }
  if (n == 0) {
    b.burst_reload = 24;
    b.burst_countdown = SubWrap(88, b.pause_cut.get());
    b.volleys_left = b.closing_volleys.get();
    b.closing_volleys = AddWrap(b.closing_volleys.get(), 2);
    StartWingTurretPartMode(c, run.manager(), sym::PartModeOneStarter);
    return;
  }
  if (CountDown(b.waves_left)) {
    run.End();
  } else {
    ToggleTargetPlayer(owner);
    b.burst_countdown = 160;
    b.burst_reload = 2;
    b.bursts = AddWrap(b.bursts.get(), 1);
    b.bursts_left = b.bursts.get();
    b.volleys_left = b.turret_volleys.get();
    b.pause_cut = AddWrap(b.pause_cut.get(), 12);
    b.turret_speed = AddWrap(b.turret_speed.get(), 6);
    b.next_closing_speed = Min(AddWrap(b.next_closing_speed.get(), 5), kClosingSpeedCap);
    b.closing_speed = b.next_closing_speed.get();
    b.next_closing_count = Min(AddWrap(b.next_closing_count.get(), 2), kClosingCountCap);
    b.closing_count = b.next_closing_count.get();
  }
  StartWingTurretPartMode(c, run.manager(), sym::PartModeThreeStarter);
}

// ---- the turret-volley starters -----------------------------------------------

struct TurretVolleyBlock {
  be<int32_t> words_0[10];   // +0 to +36
  uint8_t unused_40[8];      // +40, +44: the worker's own
  be<int32_t> word_48;       // +48
  be<int32_t> word_52;       // +52
  be<int32_t> angle_a;       // +56: 256 and a draw
  be<int32_t> angle_b;       // +60: 192 and a draw
  be<int32_t> word_64;       // +64
  be<int32_t> bit_a;         // +68: a random bit
  be<int32_t> bit_b;         // +72: a random bit
  be<int32_t> words_76[5];   // +76 to +92
  uint8_t unused_96[4];      // the worker's own
  be<int32_t> word_100;      // +100
  uint8_t unused_104[4];     // the worker's own
  be<int32_t> words_108[3];  // +108 to +116
};
XRT_CHECK_OFFSET(TurretVolleyBlock, word_48, 48);
XRT_CHECK_OFFSET(TurretVolleyBlock, angle_a, 56);
XRT_CHECK_OFFSET(TurretVolleyBlock, words_76, 76);
XRT_CHECK_OFFSET(TurretVolleyBlock, word_100, 100);
XRT_CHECK_OFFSET(TurretVolleyBlock, words_108, 108);
XRT_CHECK_SIZE(TurretVolleyBlock, 120);

// The words the two starters write that differ.
struct TurretVolleyValues {
  int32_t word_4, word_16, word_28, word_84, word_108;
};

uint32_t StartTurretVolley(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           CodeSymbol worker, const TurretVolleyValues& v) {
  return StartWingTurretTask<TurretVolleyBlock>(c, owner, manager, handle, worker, [&](TurretVolleyBlock& b) {
    const int32_t head[10] = {192, v.word_4, 0, 1, v.word_16, v.word_16, 7, v.word_28, v.word_28, 1};
    for (int i = 0; i < 10; ++i) b.words_0[i] = head[i];
    b.word_48 = 0;
    b.word_52 = 64;
    b.word_64 = 5;
    const int32_t tail[5] = {9, 9, v.word_84, -29, -29};
    for (int i = 0; i < 5; ++i) b.words_76[i] = tail[i];
    b.word_100 = 0;
    b.words_108[0] = v.word_108;
    b.words_108[1] = v.word_108;
    b.words_108[2] = 0;
    b.angle_a = 256 + WingTurretDraw(c, 64);
    b.angle_b = 192 + WingTurretDraw(c, 64);
    b.bit_a = WingTurretDraw(c, 2);
    b.bit_b = WingTurretDraw(c, 2);
    MarkWingTurretLink(owner);
  });
}

}  // namespace wing_turret_bursts
}  // namespace

using namespace wing_turret_bursts;

uint32_t TurretBurstStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>>) {
  return StartWingTurretTask<TurretBurstBlock>(c, owner, manager, handle, sym::TurretBurstWorker,
                                               [&](TurretBurstBlock& b) {
    b.burst_countdown = 192;
    b.unread_4 = 80;
    b.pause_cut = 0;
    b.burst_reload = 2;
    b.volleys_left = 2;
    b.turret_volleys = 2;
    b.closing_volleys = 7;
    b.bursts_left = 4;
    b.bursts = 4;
    b.waves_left = 2;
    b.turret_speed = 0;
    b.spiral_countdown = 64;
    b.spiral_a_angle = 0;
    b.spiral_b_angle = 512;
    b.spiral_step = 3;
    b.spiral_pairs = WingTurretDraw(c, 2);
    b.closing_speed = 15;
    // The first wave's end raises this by 5 for the second wave. The game's
    // starter leaves it as the task memory held it, which gives the later
    // waves' closing fans a speed from whatever an earlier task wrote there;
    // no start value is given for it, and it starts from 0 here.
    b.next_closing_speed = 0;
    b.closing_count = 7;
    b.next_closing_count = 7;
  });
}

uint32_t TurretBurstWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<TurretBurstBlock>(run, [&](gp<TurretBurstBlock> block) -> uint32_t {
    TurretBurstBlock& b = *block;
    WingTurretShots shots(c, owner);
    if (CountDown(b.spiral_countdown)) {
      b.spiral_countdown = 3;
      SpiralPair(owner, shots, b);
    }
    if (!CountDown(b.burst_countdown)) return 1;
    b.burst_countdown = b.burst_reload.get();
    BurstVolley(c, owner, shots, b);
    if (CountDown(b.volleys_left)) BurstEnd(c, owner, run, b);
    return 1;
  });
}

uint32_t TurretVolleyStarterA(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>>) {
  return StartTurretVolley(c, owner, manager, handle, sym::TurretVolleyWorkerA, {1, 12, 9, 9, 11});
}

uint32_t TurretVolleyStarterB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>>) {
  return StartTurretVolley(c, owner, manager, handle, sym::TurretVolleyWorkerB, {80, 14, 3, 7, 7});
}

// The fourth character's second starter: its own words +28, +32 and +84,
// for the worker of its own it switches to.
uint32_t OwnTurretVolleyStarterB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>>) {
  return StartTurretVolley(c, owner, manager, handle, sym::TurretVolleyWorkerB, {80, 14, 4, 6, 7});
}

}  // namespace orvane::module
