// The two-bar attacker's attack routines, one per game mode, and the sweep
// emitters that fan bullets out of its two gun points.
//
// Index:
//   [sweeps]    starting and running the sweep emitters
//   [shared]    the series of twin bursts, the side volley, the children
//               and the volley cycle that the modes share
//   [mode 1]    twin-burst series, one-sided sweeps, aimed volleys
//   [mode 2]    the same shape with other bullets and two-sided sweeps
//   [mode 0]    alternating aimed bursts, single volley shots
#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/two_bar_attacker.h"
#include "generated/module/objects/enemy_shots.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

constexpr uint32_t kTemplateSize = 72;
constexpr int32_t kLowestShotY = 0xA00000;  // 160.0

bool PlayerStateSet(const GuestContext& c) { return GameBlock::Current(c)->fire_anywhere != 0; }

// The mode-1 and mode-2 attacks' choices: by the player-state byte, or
// always the set byte's in the libraries that fire by the no-fire word
// alone; and their shots, through the firing services or by that rule.
bool AttackChoicesSet(const GuestContext& c) { return Build().two_bar_fires_by_rule || PlayerStateSet(c); }
void AttackShot(GuestContext& c, gp<ObjectRecord> object, const TurretWaveShot& shot) {
  if (Build().two_bar_fires_by_rule) {
    FireShotWithoutPlayerState(c, object, shot);
  } else {
    FireCheckedTurretWaveShot(c, object, shot);
  }
}
// A moving shot with its two words.
TurretWaveShot Moving(int32_t kind, int32_t x, int32_t y, int32_t a, int32_t heading, int32_t w18, int32_t w20) {
  return {kind, x, y, a, heading, true, w18, w20, 0};
}

int32_t AimFrom(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y) {
  return static_cast<int32_t>(c.Call<uint32_t>(sym::AimAngleToPlayer, object, x, y));
}

int32_t CoinDraw(GuestContext& c) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 1u)); }

// ---- [sweeps] --------------------------------------------------------------

// Takes the first free emitter of the eight; none free, none started.
void StartSweepEmitter(uint32_t array, uint32_t angle, uint32_t step, int16_t shots, int16_t timer, int16_t period) {
  const gp<SweepEmitter> e(array);
  for (uint32_t i = 0; i < SweepEmitter::kPerSide; ++i) {
    if (e[i].half != 0) continue;
    e[i].half = 1;
    e[i].angle = static_cast<int16_t>(angle);
    e[i].step = static_cast<int16_t>(step);
    e[i].count = 0;
    e[i].shots_per_half = shots;
    e[i].timer = timer;
    e[i].period = period;
    return;
  }
}

// One step of a busy emitter: true when its shot is due (the timer then
// holds the period again).
bool SweepShotDue(SweepEmitter& e) {
  e.timer = static_cast<int16_t>(e.timer - 1);
  if (e.timer >= 0) return false;
  e.timer = e.period.get();
  return true;
}

// After a shot: the angle moves on, and the emitter turns at its half or
// frees itself at the end. A turn that waits sets the timer anew.
void SweepShotDone(SweepEmitter& e, int16_t turn_timer) {
  e.angle = static_cast<int16_t>(e.angle + e.step);
  e.count = static_cast<int16_t>(e.count + 1);
  if (e.count < e.shots_per_half) return;
  if (e.half == 1) {
    e.half = 2;
    e.count = 0;
    if (turn_timer >= 0) e.timer = turn_timer;
    e.step = static_cast<int16_t>(-e.step);
  } else {
    e.half = 0;
  }
}

// The firing point of the emitters of one side, in the attacker's frame.
struct GunPoint {
  be<int32_t> x, y;
};

}  // namespace

void Unit29_132StartSweepEmitter28(GuestContext&, uint32_t array, uint32_t angle, uint32_t step) {
  StartSweepEmitter(array, angle, step, 28, 0, 2);
}

void Unit29_132StartSweepEmitter20(GuestContext&, uint32_t array, uint32_t angle, uint32_t step) {
  StartSweepEmitter(array, angle, step, 20, 8, 1);
}

void Unit29_132RunSweepEmitters25(GuestContext& c, uint32_t array, gp<ObjectRecord> object, uint32_t point) {
  const gp<SweepEmitter> e(array);
  const gp<GunPoint> at(point);
  for (uint32_t i = 0; i < SweepEmitter::kPerSide; ++i) {
    if (e[i].half == 0 || !SweepShotDue(e[i])) continue;
    // These are mode-1 attack shots too: where the attacks fire by the
    // no-fire word alone, the byte's height test is not made here either.
    const bool held = Word(c, sym::NoFireTimer) != 0 || (!AttackChoicesSet(c) && at->y < kLowestShotY);
    if (!held) {
      const uint32_t bullet = c.Call<uint32_t>(sym::AllocBullet, 25u, at->x.get(), at->y.get(), 12u,
                                               static_cast<uint32_t>(static_cast<uint16_t>(e[i].angle.get())));
      // The template is zeroed but for the shooter.
      StackFrame frame(c.ctx, c.base, kTemplateSize);
      const gp<be<uint32_t>> bullet_template = frame.Alloc<be<uint32_t>>(kTemplateSize / 4);
      bullet_template[0] = object.address();
      c.Call<uint32_t>(sym::CopyBulletTemplate, bullet, bullet_template.address());
    }
    SweepShotDone(e[i], -1);
  }
}

void Unit29_132RunSweepEmitters34(GuestContext& c, uint32_t array, gp<ObjectRecord> object, uint32_t point) {
  const gp<SweepEmitter> e(array);
  const gp<GunPoint> at(point);
  for (uint32_t i = 0; i < SweepEmitter::kPerSide; ++i) {
    if (e[i].half == 0 || !SweepShotDue(e[i])) continue;
    c.Call(sym::FireEnemyBullet, object, 34u, at->x.get(), at->y.get(), 17u, static_cast<int32_t>(e[i].angle.get()), 9u,
           24u, 0u);
    SweepShotDone(e[i], 8);
  }
}

namespace {

// Runs both sides' emitters from their gun points.
void RunSweeps(GuestContext& c, gp<ObjectRecord> object, gp<Unit29_132Work> w,
               void (*run)(GuestContext&, uint32_t, gp<ObjectRecord>, uint32_t)) {
  StackFrame frame(c.ctx, c.base, sizeof(GunPoint));
  const gp<GunPoint> point = frame.Alloc<GunPoint>();
  point->x = SubWrap(w->pos_x, kTwoBarGunSideX);
  point->y = AddWrap(w->pos_y, kTwoBarGunY);
  run(c, w.address() + offsetof(Unit29_132Work, sweep_emitters_left), object, point.address());
  point->x = AddWrap(w->pos_x, kTwoBarGunSideX);
  run(c, w.address() + offsetof(Unit29_132Work, sweep_emitters_right), object, point.address());
}

// ---- [shared] --------------------------------------------------------------

constexpr int32_t kSpreadStart = 64, kSpreadMove = 24;

// The series start of modes 1 and 2: true while a series runs (the caller
// then steps its shots).
bool SeriesRunning(GuestContext& c, gp<ObjectRecord> object, gp<Unit29_132Work> w) {
  if (w->shots_left != 0) return true;
  if (!TwoBarCountdownRunsOut(w->burst_timer)) return false;
  w->burst_timer = w->burst_period.get();
  w->shots_left = w->shots_per_burst.get();
  w->bursts_left = w->bursts_per_series.get();
  const bool odd = (w->burst_count & 1) != 0;
  w->spread_offset = odd ? -kSpreadStart : kSpreadStart;
  w->spread_step = odd ? 1 : -1;
  w->shot_timer = 0;
  w->burst_count = AddWrap(w->burst_count, 1);
  w->burst_aim = static_cast<uint32_t>(AimFrom(c, object, w->pos_x, w->pos_y));
  return false;
}

// What a mode's twin-burst series fires, and what it does at its edges: the
// side volley's start words, the pause before the next burst of the series
// and the side volley's longer reload with the player-state byte 0.
// A step of an attack: a shot, or a bar's whole frame.
using BarStep = void (*)(GuestContext&, gp<ObjectRecord>, gp<Unit29_132Work>);
struct SeriesStyle {
  BarStep burst_shot, side_shot;
  int32_t side_param_a, side_param_b;
  int32_t burst_pause;
  int32_t side_idle_extra;
};

// The twin guns of a burst shot, its aim and its spread.
struct TwinGuns {
  int32_t right_x, left_x, y;
  int32_t aim, spread;
};
TwinGuns TwinGunsOf(gp<Unit29_132Work> w) {
  return {AddWrap(w->pos_x, kTwoBarGunSideX), SubWrap(w->pos_x, kTwoBarGunSideX), AddWrap(w->pos_y, kTwoBarGunY),
          static_cast<int32_t>(w->burst_aim.get()), w->spread_offset.get()};
}

// After a burst shot: the first one (re)starts the side volley; the last
// one ends the burst, and the last burst the series.
void BurstShotDone(gp<Unit29_132Work> w, const SeriesStyle& style) {
  if (w->shots_left == w->shots_per_burst) {
    w->side_timer = 0;
    w->side_param_a = style.side_param_a;
    w->side_param_b = style.side_param_b;
    w->side_shots_left = w->side_shots.get();
  }
  w->shots_left = SubWrap(w->shots_left, 1);
  if (w->shots_left > 0) return;
  w->shots_left = w->shots_per_burst.get();
  w->shot_timer = style.burst_pause;
  w->bursts_left = SubWrap(w->bursts_left, 1);
  w->spread_offset = AddWrap(w->spread_offset, kSpreadMove * w->spread_step);
  if (w->bursts_left <= 0) {
    w->shots_left = 0;
    w->bursts_left = w->bursts_per_series.get();
  }
}

// A side volley's shot is due; its aim is taken at the first shot.
bool SideShotDue(GuestContext& c, gp<ObjectRecord> object, gp<Unit29_132Work> w, int32_t idle_extra) {
  if (w->side_shots_left == 0 || !TwoBarCountdownRunsOut(w->side_timer)) return false;
  w->side_timer = AddWrap(w->side_period, AttackChoicesSet(c) ? 0 : idle_extra);
  if (w->side_shots_left == w->side_shots) {
    w->side_aim = static_cast<uint32_t>(AimFrom(c, object, w->pos_x, AddWrap(w->pos_y, kTwoBarCentreGunY)));
  }
  return true;
}

// The first bar of modes 1 and 2: the series of twin bursts, and the side
// volley that each burst opens.
void TwinBurstFirstBar(GuestContext& c, gp<ObjectRecord> object, gp<Unit29_132Work> w, const SeriesStyle& style) {
  if (SeriesRunning(c, object, w) && TwoBarCountdownRunsOut(w->shot_timer)) {
    w->shot_timer = w->shot_period.get();
    style.burst_shot(c, object, w);
    BurstShotDone(w, style);
  }
  if (SideShotDue(c, object, w, style.side_idle_extra)) {
    style.side_shot(c, object, w);
    w->side_param_b = AddWrap(w->side_param_b, 8);
    w->side_param_a = AddWrap(w->side_param_a, 1);
    w->side_shots_left = SubWrap(w->side_shots_left, 1);
  }
}

// A volley shot is due: the aim toward the player (taken every shot, kept
// from the first one in volleyAim by the caller).
bool VolleyShotDue(GuestContext& c, gp<ObjectRecord> object, gp<Unit29_132Work> w, int32_t idle_extra, int32_t* aim) {
  if (w->volley_shots_left == 0 || !TwoBarCountdownRunsOut(w->volley_timer)) return false;
  w->volley_timer = AddWrap(w->volley_period, AttackChoicesSet(c) ? 0 : idle_extra);
  *aim = AimFrom(c, object, w->pos_x, AddWrap(w->pos_y, kTwoBarCentreGunY));
  return true;
}

void VolleyShotDone(gp<Unit29_132Work> w) {
  w->volley_shot_count = AddWrap(w->volley_shot_count, 1);
  w->volley_shots_left = SubWrap(w->volley_shots_left, 1);
}

// The start block of a child: its heading, the pair it belongs to, its
// parent, its side and its slot among the parent's live children.
struct TwoBarChildBlock {
  uint8_t unused_0[12];
  be<uint32_t> word_12;
  be<uint32_t> heading;
  be<uint32_t> pair;
  be<uint32_t> parent;
  be<uint32_t> side;
  be<uint32_t> slot;
  uint8_t unused_36[8];
};
XRT_CHECK_OFFSET(TwoBarChildBlock, heading, 16);
XRT_CHECK_OFFSET(TwoBarChildBlock, slot, 32);
XRT_CHECK_SIZE(TwoBarChildBlock, 44);

constexpr uint32_t kChildKind = 11;
constexpr int32_t kChildSideX = 48 * kUnit;
struct ChildSide {
  int32_t sign;
  uint32_t heading;
};
constexpr ChildSide kChildSides[] = {{-1, 288}, {1, 240}};

// One child into the next slot. The slot is marked live whether or not the
// object table had room for the child: one that was never made leaves its
// slot set for good.
void StartChild(GuestContext& c, gp<ObjectRecord> object, gp<Unit29_132Work> w, uint32_t side) {
  StackFrame frame(c.ctx, c.base, sizeof(TwoBarChildBlock));
  const gp<TwoBarChildBlock> block = frame.Alloc<TwoBarChildBlock>();
  const uint32_t slot = static_cast<uint32_t>(w->child_slot.get());
  block->word_12 = 0;
  block->heading = kChildSides[side].heading;
  block->pair = static_cast<uint32_t>(w->child_pair_index.get());
  block->parent = object.address();
  block->side = side;
  block->slot = slot;
  const int32_t x = AddWrap(w->pos_x, kChildSides[side].sign * kChildSideX);
  c.Call<uint32_t>(sym::StartListedObject, kChildKind, x, w->pos_y.get(), block.address());
  w->child_alive[slot] = 1;
}

// Every childPeriod + 1 frames a pair of children, until seven are out.
void LaunchChildren(GuestContext& c, gp<ObjectRecord> object, gp<Unit29_132Work> w) {
  if (w->child_pairs_left == 0 || !TwoBarCountdownRunsOut(w->child_timer)) return;
  w->child_timer = w->child_period.get();
  StartChild(c, object, w, 0);
  w->child_slot = AddWrap(w->child_slot, 1);
  StartChild(c, object, w, 1);
  w->child_pair_index = AddWrap(w->child_pair_index, 1);
  w->child_pairs_left = SubWrap(w->child_pairs_left, 1);
  w->child_slot = AddWrap(w->child_slot, 1);
  if (w->child_pairs_left <= 0) w->children_launched = 1;
}

constexpr int32_t kVolleyCycleFrom = 5;  // pairs left to launch
constexpr int32_t kCycleVolleyDelay = 8;

// Once fewer than five pairs are left, the cycle's pulse: true on the
// frame a cycle starts (its timer then holds the period).
bool VolleyCycleStarts(gp<Unit29_132Work> w) {
  if (w->child_pairs_left >= kVolleyCycleFrom) return false;
  w->volley_pulse = 0;
  if (!TwoBarCountdownRunsOut(w->volley_cycle_timer)) return false;
  w->volley_pulse = 1;
  w->volley_cycle_timer = w->volley_cycle_period.get();
  return true;
}

// Modes 1 and 2: the cycle shrinks by 8 down to 32, and the volley grows
// with the number of live children.
void VolleyCycleByChildren(gp<Unit29_132Work> w) {
  if (!VolleyCycleStarts(w)) return;
  w->volley_cycle_period = SubWrap(w->volley_cycle_period, 8);
  if (w->volley_cycle_period < 33) w->volley_cycle_period = 32;
  uint32_t live = 0;
  for (const be<uint32_t>& alive : w->child_alive) live += alive != 0 ? 1 : 0;
  if (live > 3) w->volley_shots_left = 1;
  if (live > 7) w->volley_shots_left = 2;
  if (live > 13) {
    w->volley_cycle_period = 32;
    w->volley_cycle_timer = 32;
  }
  w->volley_timer = kCycleVolleyDelay;
  w->volley_shots = w->volley_shots_left.get();
}

// ---- [mode 1] --------------------------------------------------------------

constexpr int32_t kSweepTurn = 108;

void Mode1BurstShot(GuestContext& c, gp<ObjectRecord> object, gp<Unit29_132Work> w) {
  const TwinGuns g = TwinGunsOf(w);
  auto shot = [&](int32_t x, int32_t angle) { AttackShot(c, object, {34, x, g.y, 0, angle, false, 0, 0, 0}); };
  if (!AttackChoicesSet(c)) {
    shot(g.right_x, g.aim - g.spread - 110);
    shot(g.left_x, g.aim + g.spread + 110);
  } else {
    shot(g.right_x, g.aim - g.spread);
    shot(g.right_x, g.aim - g.spread - 80);
    shot(g.left_x, g.aim + g.spread);
    shot(g.left_x, g.aim + g.spread + 80);
  }
}

void Mode1SideShot(GuestContext& c, gp<ObjectRecord> object, gp<Unit29_132Work> w) {
  const int32_t y = AddWrap(w->pos_y, kTwoBarCentreGunY);
  if (!AttackChoicesSet(c)) {
    AttackShot(c, object, Moving(18, w->pos_x, y, -20, static_cast<int32_t>(w->side_aim.get()), 6, 38));
  } else {
    AttackShot(c, object,
               Moving(18, w->pos_x, y, static_cast<int32_t>(w->side_param_b.get()),
                      static_cast<int32_t>(w->side_aim.get()), static_cast<int32_t>(w->side_param_a.get()), 28));
  }
}

constexpr SeriesStyle kMode1Series{&Mode1BurstShot, &Mode1SideShot, 5, -8, 0, 60};

void Mode1FirstBar(GuestContext& c, gp<ObjectRecord> object, gp<Unit29_132Work> w) {
  TwinBurstFirstBar(c, object, w, kMode1Series);
}

void Mode1SecondBar(GuestContext& c, gp<ObjectRecord> object, gp<Unit29_132Work> w) {
  if (TwoBarCountdownRunsOut(w->sweep_timer)) {
    w->sweep_timer = w->sweep_period.get();
    const int32_t a = AimFrom(c, object, w->pos_x, AddWrap(w->pos_y, kTwoBarGunY));
    const int32_t r = CoinDraw(c);
    const int32_t s = w->sweep_spread;
    // The sides take turns by the count of sweeps.
    if ((w->sweep_count & 1) == 0) {
      Unit29_132StartSweepEmitter28(c, w.address() + offsetof(Unit29_132Work, sweep_emitters_right),
                                    static_cast<uint32_t>(a - s - kSweepTurn), static_cast<uint32_t>(3 - r));
    } else {
      Unit29_132StartSweepEmitter28(c, w.address() + offsetof(Unit29_132Work, sweep_emitters_left),
                                    static_cast<uint32_t>(a + s + kSweepTurn), static_cast<uint32_t>(r - 3));
    }
    w->sweep_count = AddWrap(w->sweep_count, 1);
  }
  if (w->sweep_spread != 0) {
    w->sweep_spread = SubWrap(w->sweep_spread, 1);
    if (w->sweep_spread < 1) w->sweep_spread = 0;
  }
  RunSweeps(c, object, w, &Unit29_132RunSweepEmitters25);

  int32_t aim = 0;
  if (VolleyShotDue(c, object, w, 0, &aim)) {
    const int32_t y = AddWrap(w->pos_y, kTwoBarCentreGunY);
    if (w->volley_shots_left == w->volley_shots) {
      w->volley_aim = static_cast<uint32_t>(aim);
      w->volley_shot_count = CoinDraw(c);
      for (int32_t k : {2, -2, 6, -6}) {
        AttackShot(c, object, Moving(18, w->pos_x, y, -6, static_cast<int32_t>(w->volley_aim.get()) + k, 5, 28));
      }
    }
    AttackShot(
        c, object,
        Moving(18, w->pos_x, y, 6, static_cast<int32_t>(w->volley_aim.get()), 13 + (w->volley_shot_count & 1), 12));
    VolleyShotDone(w);
  }
  LaunchChildren(c, object, w);
  VolleyCycleByChildren(w);
}

// ---- [mode 2] --------------------------------------------------------------

constexpr int32_t kMode2IdleExtra = 15;
constexpr int32_t kMode2SweepTurnIdle = 138;
constexpr int32_t kMode2LeastSweepSpread = 28;

void Mode2BurstShot(GuestContext& c, gp<ObjectRecord> object, gp<Unit29_132Work> w) {
  const TwinGuns g = TwinGunsOf(w);
  const bool set = AttackChoicesSet(c);
  const int32_t apart = set ? 0 : 90;
  const uint32_t word = set ? 7 : 3;
  AttackShot(c, object, Moving(34, g.right_x, g.y, -10, g.aim - g.spread - apart, word, 28));
  AttackShot(c, object, Moving(34, g.left_x, g.y, -10, g.aim + g.spread + apart, word, 28));
}

void Mode2SideShot(GuestContext& c, gp<ObjectRecord> object, gp<Unit29_132Work> w) {
  const int32_t y = AddWrap(w->pos_y, kTwoBarCentreGunY);
  if (!AttackChoicesSet(c)) {
    AttackShot(c, object,
               Moving(18, w->pos_x, y, -20, static_cast<int32_t>(w->side_aim.get()),
                      static_cast<int32_t>(w->side_param_a / 3), 36));
  } else {
    AttackShot(c, object,
               Moving(18, w->pos_x, y, static_cast<int32_t>(w->side_param_b.get()),
                      static_cast<int32_t>(w->side_aim.get()), static_cast<int32_t>(w->side_param_a.get()), 16));
  }
}

constexpr SeriesStyle kMode2Series{&Mode2BurstShot, &Mode2SideShot, 13, -12, 4, kMode2IdleExtra};

void Mode2FirstBar(GuestContext& c, gp<ObjectRecord> object, gp<Unit29_132Work> w) {
  TwinBurstFirstBar(c, object, w, kMode2Series);
}

// The first shot of a mode-2 volley: three slower bullets.
struct Mode2VolleyOpener {
  int32_t a;
  uint32_t c, d;
};
constexpr Mode2VolleyOpener kMode2OpenerIdle[] = {{-15, 2, 84}, {-25, 2, 84}, {-35, 2, 84}};
constexpr Mode2VolleyOpener kMode2Opener[] = {{-16, 5, 28}, {-26, 4, 28}, {-36, 5, 28}};

void Mode2SecondBar(GuestContext& c, gp<ObjectRecord> object, gp<Unit29_132Work> w) {
  if (TwoBarCountdownRunsOut(w->sweep_timer)) {
    w->sweep_timer = w->sweep_period.get();
    const int32_t a = AimFrom(c, object, w->pos_x, AddWrap(w->pos_y, kTwoBarGunY));
    const int32_t s = w->sweep_spread;
    const int32_t h = AttackChoicesSet(c) ? kSweepTurn : kMode2SweepTurnIdle;
    Unit29_132StartSweepEmitter20(c, w.address() + offsetof(Unit29_132Work, sweep_emitters_left),
                                  static_cast<uint32_t>(a + s + h), static_cast<uint32_t>(-2));
    Unit29_132StartSweepEmitter20(c, w.address() + offsetof(Unit29_132Work, sweep_emitters_right),
                                  static_cast<uint32_t>(a - s - h), 2u);
    w->sweep_count = AddWrap(w->sweep_count, 1);
  }
  if (w->sweep_spread != 0) {
    w->sweep_spread = SubWrap(w->sweep_spread, 1);
    if (w->sweep_spread < kMode2LeastSweepSpread + 1) w->sweep_spread = kMode2LeastSweepSpread;
  }
  RunSweeps(c, object, w, &Unit29_132RunSweepEmitters34);

  int32_t aim = 0;
  if (VolleyShotDue(c, object, w, kMode2IdleExtra, &aim)) {
    const int32_t y = AddWrap(w->pos_y, kTwoBarCentreGunY);
    if (w->volley_shots_left == w->volley_shots) {
      w->volley_aim = static_cast<uint32_t>(aim);
      w->volley_shot_count = CoinDraw(c);
      for (const Mode2VolleyOpener& o : AttackChoicesSet(c) ? kMode2Opener : kMode2OpenerIdle) {
        TurretWaveShot shot = Moving(18, w->pos_x, y, o.a, static_cast<int32_t>(w->volley_aim.get()), 7, 3);
        shot.second_pair = true;
        shot.word_22 = static_cast<int32_t>(o.c);
        shot.word_24 = static_cast<int32_t>(o.d);
        AttackShot(c, object, shot);
      }
    }
    const uint32_t b = static_cast<uint32_t>(w->volley_shot_count & 1);
    if (AttackChoicesSet(c)) {
      for (int32_t a : {-8, -18, -28}) {
        AttackShot(
            c, object,
            Moving(18, w->pos_x, y, a, static_cast<int32_t>(w->volley_aim.get()), static_cast<int32_t>(19 + b), 8));
      }
    } else {
      for (int32_t a : {-15, -25, -35}) {
        AttackShot(c, object,
                   Moving(18, w->pos_x, y, a, static_cast<int32_t>(w->volley_aim.get()),
                          static_cast<int32_t>((19 + b) / 2), 24));
      }
    }
    VolleyShotDone(w);
  }
  LaunchChildren(c, object, w);
  VolleyCycleByChildren(w);
}

// ---- [mode 0] --------------------------------------------------------------

constexpr int32_t kMode0ShotIdleExtra = 10;
constexpr int32_t kMode0VolleyParamStart = -4, kMode0VolleyParamLimit = 30;
constexpr int32_t kMode0LeastCyclePeriod = 16;

void Mode0FirstBar(GuestContext& c, gp<ObjectRecord> object, gp<Unit29_132Work> w) {
  if (w->shots_left == 0) {
    if (!TwoBarCountdownRunsOut(w->burst_timer)) return;
    w->burst_timer = w->burst_period.get();
    w->shots_left = w->shots_per_burst.get();
    w->bursts_left = w->bursts_per_series.get();
    w->burst_coin = CoinDraw(c);
    w->shot_timer = 0;
    w->burst_count = AddWrap(w->burst_count, 1);
    return;
  }
  if (!TwoBarCountdownRunsOut(w->shot_timer)) return;
  w->shot_timer = AddWrap(w->shot_period, PlayerStateSet(c) ? 0 : kMode0ShotIdleExtra);
  // The gun point changes sides from burst to burst.
  const int32_t x = (w->burst_count & 1) != 0 ? AddWrap(w->pos_x, kTwoBarGunSideX) : SubWrap(w->pos_x, kTwoBarGunSideX);
  const int32_t y = AddWrap(w->pos_y, kTwoBarGunY);
  if (w->shots_left == w->shots_per_burst) w->burst_aim = static_cast<uint32_t>(AimFrom(c, object, x, y));
  const int32_t n = w->shots_left;
  const int32_t s = w->side_param_b;
  if (PlayerStateSet(c)) {
    c.Call(sym::FireEnemyBulletChecked, object, 39u, x, y, s - 4 * n, w->burst_aim.get(), 0u);
    c.Call(sym::FireEnemyBullet, object, 39u, x, y, s - 4 * (n + 2), w->burst_aim.get(), 2u, 68u, 0u);
  } else {
    c.Call(sym::FireEnemyBulletChecked, object, 39u, x, y, s - 4 * n - 15, w->burst_aim.get(), 0u);
  }
  w->shots_left = SubWrap(w->shots_left, 1);
  if (w->shots_left > 0) return;
  // The spread base opens by the player-state byte of the burst's end.
  if (PlayerStateSet(c)) {
    w->side_param_b = AddWrap(w->side_param_b, 8);
    if (w->side_param_b > 31) w->side_param_b = 32;
  } else {
    w->side_param_b = AddWrap(w->side_param_b, 4);
    if (w->side_param_b > 15) w->side_param_b = 16;
  }
}

void Mode0SecondBar(GuestContext& c, gp<ObjectRecord> object, gp<Unit29_132Work> w) {
  int32_t aim = 0;
  if (VolleyShotDue(c, object, w, 0, &aim)) {
    if (w->volley_shots_left == w->volley_shots) w->volley_aim = static_cast<uint32_t>(aim);
    const int32_t y = AddWrap(w->pos_y, kTwoBarCentreGunY);
    if (!PlayerStateSet(c)) {
      c.Call(sym::FireEnemyBullet, object, 19u, w->pos_x.get(), y, -20, w->volley_aim.get(), 4u, 46u, 0u);
    } else {
      c.Call(sym::FireEnemyBullet, object, 19u, w->pos_x.get(), y, w->volley_param.get(), w->volley_aim.get(),
             12u + static_cast<uint32_t>(w->volley_shot_count & 1), 16u, 0u);
    }
    w->volley_param = AddWrap(w->volley_param, 4);
    if (w->volley_param > kMode0VolleyParamLimit - 1) w->volley_param = kMode0VolleyParamLimit;
    VolleyShotDone(w);
  }
  LaunchChildren(c, object, w);
  // The cycle shrinks by 3 down to 16, whatever the children do.
  if (VolleyCycleStarts(w)) {
    w->volley_cycle_period = SubWrap(w->volley_cycle_period, 3);
    if (w->volley_cycle_period < kMode0LeastCyclePeriod + 1) w->volley_cycle_period = kMode0LeastCyclePeriod;
    w->volley_timer = kCycleVolleyDelay;
    w->volley_param = kMode0VolleyParamStart;
    w->volley_shots_left = w->volley_shots.get();
  }
}

// The attack of the bar in force, once the attacker has been inside the
// play field and until its destruction starts.
void RunAttack(GuestContext& c, gp<ObjectRecord> object, BarStep first_bar, BarStep second_bar) {
  const gp<Unit29_132Work> w = TwoBarWorkOf(object);
  if (w->attack_enabled == 0 || w->death_state > 0) return;
  (w->second_bar == 0 ? first_bar : second_bar)(c, object, w);
}

}  // namespace

void Unit29_132AttackMode1(GuestContext& c, gp<ObjectRecord> object) {
  RunAttack(c, object, &Mode1FirstBar, &Mode1SecondBar);
}

void Unit29_132AttackMode2(GuestContext& c, gp<ObjectRecord> object) {
  RunAttack(c, object, &Mode2FirstBar, &Mode2SecondBar);
}

void Unit29_132AttackMode0(GuestContext& c, gp<ObjectRecord> object) {
  RunAttack(c, object, &Mode0FirstBar, &Mode0SecondBar);
}

XRT_GUEST_ROUTINE(sym::Unit29_132_StartSweepEmitter28, Unit29_132StartSweepEmitter28);
XRT_GUEST_ROUTINE(sym::Unit29_132_StartSweepEmitter20, Unit29_132StartSweepEmitter20);
XRT_GUEST_ROUTINE(sym::Unit29_132_RunSweepEmitters25, Unit29_132RunSweepEmitters25);
XRT_GUEST_ROUTINE(sym::Unit29_132_RunSweepEmitters34, Unit29_132RunSweepEmitters34);
XRT_GUEST_ROUTINE(sym::Unit29_132_AttackMode0, Unit29_132AttackMode0);
XRT_GUEST_ROUTINE(sym::Unit29_132_AttackMode1, Unit29_132AttackMode1);
XRT_GUEST_ROUTINE(sym::Unit29_132_AttackMode2, Unit29_132AttackMode2);

}  // namespace orvane::module
