// Class J's weapons: weapon A fires single aimed shots from the front gun,
// weapon B volleys from the two side guns, each in bursts; the pattern
// depends on the game's mode, which picked the routine at the set-up.
#include <algorithm>
#include <cstddef>

#include "generated/module/build/routine_versions.h"
#include "generated/module/enemies/batch2_nose_gunner.h"
#include "generated/module/enemies/class_j.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// The weapons hold fire while the centre is this high on the screen.
constexpr int32_t kUnitJFiringLine = 0x700000;
constexpr int32_t kUnitJFrontGunY = -0x180000;
constexpr int32_t kUnitJSideGunX = 0x300000, kUnitJSideGunY = -0x100000;
constexpr uint32_t kUnitJFrontTemplate = 19, kUnitJShotTemplate = 18;
// While the player state byte is 0 the mode-0 cycles run 10 frames longer.
constexpr int32_t kUnitJCalmDelay = 10;
constexpr int32_t kUnitJHighestLevel = 5;
constexpr int32_t kUnitJSpreadStart = 112, kUnitJSpreadFloor = 48, kUnitJSpreadStep = 2;

struct UnitJGuns {
  int32_t x, y;
  bool calm;  // the player state byte is 0
};

enum class UnitJCycleEvent { kNone, kStarted, kShot, kBurstEnded };

// One frame of a burst cycle. Out of a burst the countdown runs and a
// burst starts once it drops below 0 (no shot that frame); in a burst the
// shot countdown runs and `fire` shoots once it drops below 0, before the
// shot is counted.
template <typename Fire>
UnitJCycleEvent RunUnitJCycle(UnitJBurstCycle& w, int32_t reload_extra, int32_t interval_extra, Fire fire) {
  if (w.shots_left.get() == 0) {
    w.countdown = w.countdown.get() - 1;
    if (w.countdown.get() >= 0) return UnitJCycleEvent::kNone;
    w.countdown = AddWrap(w.reload, reload_extra);
    w.shots_left = w.burst_length.get();
    return UnitJCycleEvent::kStarted;
  }
  w.shot_countdown = w.shot_countdown.get() - 1;
  if (w.shot_countdown.get() >= 0) return UnitJCycleEvent::kNone;
  w.shot_countdown = AddWrap(w.shot_interval, interval_extra);
  fire();
  w.shots_left = w.shots_left.get() - 1;
  return w.shots_left.get() == 0 ? UnitJCycleEvent::kBurstEnded : UnitJCycleEvent::kShot;
}

int32_t AimUnitJ(GuestContext& c, gp<ObjectRecord> o, int32_t x, int32_t y) {
  return static_cast<int32_t>(c.Call<uint32_t>(sym::AimAtTargetPlayer, o, x, y));
}

void FireUnitJShot(GuestContext& c, gp<ObjectRecord> o, int32_t x, int32_t y, int32_t speed, int32_t angle) {
  c.Call(sym::FireEnemyBulletChecked, o, kUnitJShotTemplate, x, y, speed, angle, 0u);
}

// The weapon A shot of modes 1 and 2: with the level word and `b`.
void FireUnitJLevelShot(GuestContext& c, gp<ObjectRecord> o, gp<UnitJWork> w, const UnitJGuns& g, int32_t b) {
  const int32_t y = AddWrap(g.y, kUnitJFrontGunY);
  const int32_t a = AimUnitJ(c, o, g.x, y);
  c.Call(sym::FireEnemyBullet, o, kUnitJShotTemplate, g.x, y, w->a_speed.get(), a, w->a_level.get(), b, 0u);
}

// Weapon A of modes 1 and 2: the level word grows by 1 after each burst,
// up to 5.
void RunUnitJLevelWeapon(GuestContext& c, gp<ObjectRecord> o, gp<UnitJWork> w, const UnitJGuns& g, int32_t speed,
                         int32_t b) {
  const UnitJCycleEvent e = RunUnitJCycle(w->weapon_a, 0, 0, [&] { FireUnitJLevelShot(c, o, w, g, b); });
  if (e == UnitJCycleEvent::kStarted) w->a_speed = speed;
  if (e == UnitJCycleEvent::kBurstEnded) w->a_level = std::min(w->a_level.get() + 1, kUnitJHighestLevel);
}

// The guns' centre, or none while the centre is at the firing line or
// above it on the screen.
bool UnitJGunsReady(GuestContext& c, gp<ObjectRecord> o, UnitJGuns& g) {
  const gp<UnitJWork> w = UnitJWorkOf(o);
  g = {w->centre.x, w->centre.y, GameBlock::Current(c)->fire_anywhere == 0};
  return g.y > kUnitJFiringLine;
}

// ---- mode 0: aimed shots and two converging streams -------------------------

void UnitJVolleyMode0(GuestContext& c, gp<ObjectRecord> o, gp<UnitJWork> w, const UnitJGuns& g) {
  const int32_t y = AddWrap(g.y, kUnitJSideGunY);
  const int32_t left = SubWrap(g.x, kUnitJSideGunX), right = AddWrap(g.x, kUnitJSideGunX);
  w->b_left_angle = AimUnitJ(c, o, left, y);
  w->b_right_angle = AimUnitJ(c, o, right, y);
  const int32_t v = g.calm ? -11 : 4;
  FireUnitJShot(c, o, left, y, v, AddWrap(AddWrap(w->b_left_angle, w->b_spread), w->b_bias));
  FireUnitJShot(c, o, right, y, v, AddWrap(SubWrap(w->b_right_angle, w->b_spread), w->b_bias));
}

// ---- mode 1: aimed shots and two opening fans -------------------------------

constexpr int32_t kUnitJFanLeft = 476, kUnitJFanRight = 36, kUnitJFanTurn = 18, kUnitJFanSpeed = -16;

void UnitJVolleyMode1(GuestContext& c, gp<ObjectRecord> o, gp<UnitJWork> w, const UnitJGuns& g) {
  if (w->weapon_b.shots_left.get() == w->weapon_b.burst_length.get()) {
    w->b_left_angle = kUnitJFanLeft;
    w->b_right_angle = kUnitJFanRight;
  }
  const int32_t y = AddWrap(g.y, kUnitJSideGunY);
  FireUnitJShot(c, o, SubWrap(g.x, kUnitJSideGunX), y, kUnitJFanSpeed, w->b_left_angle);
  FireUnitJShot(c, o, AddWrap(g.x, kUnitJSideGunX), y, kUnitJFanSpeed, w->b_right_angle);
  w->b_left_angle = SubWrap(w->b_left_angle, kUnitJFanTurn);
  w->b_right_angle = AddWrap(w->b_right_angle, kUnitJFanTurn);
}

// ---- mode 2: double fans in opposite directions ----------------------------

// A shot of a gun's fan: its angle from the gun's angle word, and speed.
struct UnitJFanShot {
  int32_t angle, speed;
};
constexpr UnitJFanShot kUnitJLeftFan[] = {{2, 0},   {4, -4},   {6, -8},   {8, -12},
                                          {258, 0}, {260, -4}, {262, -8}, {264, -12}};
constexpr UnitJFanShot kUnitJRightFan[] = {{-2, 0},  {-4, -4},  {-6, -8},  {-8, -12},
                                           {254, 0}, {252, -4}, {250, -8}, {248, -12}};
constexpr UnitJFanShot kUnitJCalmLeftFan[] = {{4, -14}, {8, -22}, {260, -14}, {264, -22}};
constexpr UnitJFanShot kUnitJCalmRightFan[] = {{-4, -14}, {-8, -22}, {252, -14}, {248, -22}};
constexpr int32_t kUnitJFanOpening = 192, kUnitJFanStep = 14, kUnitJCalmFanStep = 18;

template <size_t N>
void FireUnitJFan(GuestContext& c, gp<ObjectRecord> o, int32_t x, int32_t y, int32_t base,
                  const UnitJFanShot (&fan)[N]) {
  for (const UnitJFanShot& s : fan) FireUnitJShot(c, o, x, y, s.speed, AddWrap(base, s.angle));
}

void UnitJVolleyMode2(GuestContext& c, gp<ObjectRecord> o, gp<UnitJWork> w, const UnitJGuns& g) {
  const int32_t y = AddWrap(g.y, kUnitJSideGunY);
  const int32_t left = SubWrap(g.x, kUnitJSideGunX), right = AddWrap(g.x, kUnitJSideGunX);
  if (w->weapon_b.shots_left.get() == w->weapon_b.burst_length.get()) {
    w->b_left_angle = AddWrap(AimUnitJ(c, o, left, y), kUnitJFanOpening);
    w->b_right_angle = SubWrap(AimUnitJ(c, o, right, y), kUnitJFanOpening);
  }
  const int32_t l = w->b_left_angle, r = w->b_right_angle;
  int32_t step = kUnitJFanStep;
  if (g.calm) {
    FireUnitJFan(c, o, left, y, l, kUnitJCalmLeftFan);
    FireUnitJFan(c, o, right, y, r, kUnitJCalmRightFan);
    step = kUnitJCalmFanStep;
  } else {
    FireUnitJFan(c, o, left, y, l, kUnitJLeftFan);
    FireUnitJFan(c, o, right, y, r, kUnitJRightFan);
  }
  w->b_left_angle = SubWrap(w->b_left_angle, step);
  w->b_right_angle = AddWrap(w->b_right_angle, step);
}

template <void (*Volley)(GuestContext&, gp<ObjectRecord>, gp<UnitJWork>, const UnitJGuns&)>
void RunUnitJVolleys(GuestContext& c, gp<ObjectRecord> o, gp<UnitJWork> w, const UnitJGuns& g) {
  RunUnitJCycle(w->weapon_b, 0, 0, [&] { Volley(c, o, w, g); });
}

}  // namespace

void UnitJAttackMode0(GuestContext& c, gp<ObjectRecord> o) {
  UnitJGuns g;
  if (!UnitJGunsReady(c, o, g)) return;
  const gp<UnitJWork> w = UnitJWorkOf(o);
  const int32_t extra = g.calm ? kUnitJCalmDelay : 0;

  const UnitJCycleEvent a = RunUnitJCycle(w->weapon_a, extra, 0, [&] {
    const int32_t y = AddWrap(g.y, kUnitJFrontGunY);
    const int32_t angle = AimUnitJ(c, o, g.x, y);
    const int32_t speed = g.calm ? SubWrap(w->a_speed, 15) : w->a_speed.get();
    c.Call(sym::FireEnemyBulletChecked, o, kUnitJFrontTemplate, g.x, y, speed, angle, 0u);
  });
  if (a == UnitJCycleEvent::kStarted) w->a_speed = 4;

  // The streams' spread closes by 2 a frame down to 48.
  if (w->b_spread.get() >= kUnitJSpreadFloor) {
    w->b_spread = std::max(w->b_spread.get() - kUnitJSpreadStep, kUnitJSpreadFloor);
  }

  const UnitJCycleEvent b = RunUnitJCycle(w->weapon_b, extra, extra, [&] { UnitJVolleyMode0(c, o, w, g); });
  if (b == UnitJCycleEvent::kStarted) {
    w->b_spread = kUnitJSpreadStart;
    w->b_bias = 0;
  }
}

void UnitJAttackMode1(GuestContext& c, gp<ObjectRecord> o) {
  UnitJGuns g;
  if (!UnitJGunsReady(c, o, g)) return;
  const gp<UnitJWork> w = UnitJWorkOf(o);
  RunUnitJLevelWeapon(c, o, w, g, -4, 32);
  RunUnitJVolleys<UnitJVolleyMode1>(c, o, w, g);
}

void UnitJAttackMode2(GuestContext& c, gp<ObjectRecord> o) {
  UnitJGuns g;
  if (!UnitJGunsReady(c, o, g)) return;
  const gp<UnitJWork> w = UnitJWorkOf(o);
  RunUnitJLevelWeapon(c, o, w, g, g.calm ? -14 : 4, g.calm ? 36 : 20);
  RunUnitJVolleys<UnitJVolleyMode2>(c, o, w, g);
}

// Every other module runs the common build's weapons.
ORVANE_ROUTINE_VERSIONS(sym::UnitJAttackMode0, &BuildDescriptor::unit_j_weapons, &UnitJAttackMode0,
                        &broad_wing_motion::BroadWingEnemyModeZeroMotion);
ORVANE_ROUTINE_VERSIONS(sym::UnitJAttackMode1, &BuildDescriptor::unit_j_weapons, &UnitJAttackMode1,
                        &batch2_nose_gunner::Batch2EnemyAMotion1);
ORVANE_ROUTINE_VERSIONS(sym::UnitJAttackMode2, &BuildDescriptor::unit_j_weapons, &UnitJAttackMode2,
                        &batch2_nose_gunner::Batch2EnemyAMotion2);

}  // namespace orvane::module
