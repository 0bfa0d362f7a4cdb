// The nose-gun enemy's weapons in the common build (play modes 1 and 2).
// Below its firing line it runs two patterns side by side: volleys of aimed
// shots from its nose, the volley counter rising to 5 and riding on the
// shots, and fans thrown from two points at its sides that sweep inward
// shot by shot. Only the no-fire word holds bullets back; the countdowns,
// angles and counters run on regardless.

#include <initializer_list>

#include "generated/module/enemies/batch2_nose_gunner.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace batch2_nose_gunner {
namespace {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

constexpr int32_t kFiringLine = 0x700000;
constexpr int32_t kNoseRise = 0x180000;
constexpr int32_t kSideReach = 0x300000, kSideRise = 0x100000;
constexpr int32_t kShotKind = 18;
constexpr int32_t kLastVolleyCount = 5;
constexpr int32_t kFanWordStart = 16, kFanWordStep = 9;
constexpr int32_t kLeftFanStart = 320, kRightFanStart = 192;

struct Point {
  int32_t x, y;
};

// What tells the two weapons apart.
struct Weapon {
  int32_t volley_speed;  // loaded as a volley starts
  int32_t volley_shot_speed_change;
  int32_t volley_word;  // the volley shots' word +20
  int32_t fan_step;
};

// One frame's view of the enemy: its record, work area, and the no-fire
// word as it stood when the frame began.
struct Frame {
  GuestContext& c;
  gp<ObjectRecord> object;
  gp<Batch2EnemyAWorkArea> w;
  bool no_fire;

  int32_t Aim(Point p) const { return c.Call<int32_t>(sym::StartObjectMotion, object.address(), p.x, p.y); }
  void Fire(Point p, int32_t speed, int32_t angle) const {
    if (!no_fire) TakeOwnedPoolShot(c, object.address(), {kShotKind, p.x, p.y, speed, angle});
  }
  Point Left() const { return {SubWrap(w->x.get(), kSideReach), SubWrap(w->y.get(), kSideRise)}; }
  Point Right() const { return {AddWrap(w->x.get(), kSideReach), SubWrap(w->y.get(), kSideRise)}; }
};

void StepVolley(const Frame& f, const Weapon& weapon) {
  Batch2EnemyAWorkArea& w = *f.w;
  if (w.volley_shots_left.get() == 0) {
    w.volley_countdown = SubWrap(w.volley_countdown.get(), 1);
    if (w.volley_countdown.get() >= 0) return;
    w.volley_speed = weapon.volley_speed;
    w.volley_countdown = w.volley_reload.get();
    w.volley_shots_left = w.volley_shots.get();
    return;
  }
  w.volley_shot_countdown = SubWrap(w.volley_shot_countdown.get(), 1);
  if (w.volley_shot_countdown.get() >= 0) return;
  w.volley_shot_countdown = w.volley_shot_reload.get();
  const Point nose{w.x.get(), SubWrap(w.y.get(), kNoseRise)};
  if (w.volley_shots_left.get() == w.volley_shots.get()) w.volley_first_aim = f.Aim(nose);
  const int32_t aim = f.Aim(nose);
  if (!f.no_fire) {
    TakeOwnedPoolShot(f.c, f.object.address(),
                      {kShotKind, nose.x, nose.y, AddWrap(w.volley_speed.get(), weapon.volley_shot_speed_change), aim},
                      CarryWords(w.volley_count.get(), weapon.volley_word));
  }
  w.volley_shots_left = SubWrap(w.volley_shots_left.get(), 1);
  if (w.volley_shots_left.get() != 0) return;
  if (w.volley_count.get() < kLastVolleyCount) w.volley_count = w.volley_count.get() + 1;
  w.volley_ended = 1;
}

// The fans' first shot: the first weapon's fixed angles, or the aims from
// the two points turned 192 units outward.
void SetFixedFanAngles(const Frame& f) {
  f.w->left_fan_angle = 476;
  f.w->right_fan_angle = 36;
}
void SetAimedFanAngles(const Frame& f) {
  f.w->left_fan_angle = AddWrap(f.Aim(f.Left()), 192);
  f.w->right_fan_angle = SubWrap(f.Aim(f.Right()), 192);
}

// A shot of a fan step: from the left or right point, at the fan's angle
// plus `turn`, with the speed word `speed`.
struct FanShot {
  bool right;
  int32_t turn, speed;
};

void FireFanShots(const Frame& f, std::initializer_list<FanShot> shots) {
  for (const FanShot& s : shots) {
    const int32_t angle = s.right ? f.w->right_fan_angle.get() : f.w->left_fan_angle.get();
    f.Fire(s.right ? f.Right() : f.Left(), s.speed, AddWrap(angle, s.turn));
  }
}

// The first weapon's fans: a shot from each point, or, in the six-shot
// form, three at rising speeds from each.
void FireFirstWeaponFan(const Frame& f) {
  if (Build().nose_gun_fans == NoseGunFans::kSixShotFirst) {
    return FireFanShots(f, {{false, 0, -14}, {false, 0, -16}, {false, 0, -18}, {true, 0, -14}, {true, 0, -16},
                            {true, 0, -18}});
  }
  FireFanShots(f, {{false, 0, -16}, {true, 0, -16}});
}

// The second weapon's fans: two mirrored pairs of four-bullet rakes, the
// second of each pair half a turn from the first; or, in the eight-shot
// form, two-bullet rakes (the left ones without the small turns).
void FireSecondWeaponFan(const Frame& f) {
  if (Build().nose_gun_fans == NoseGunFans::kEightShotRakes) {
    return FireFanShots(f, {{false, 0, -6},
                            {false, 0, -8},
                            {false, 256, -6},
                            {false, 256, -8},
                            {true, -2, -6},
                            {true, -4, -8},
                            {true, 254, -6},
                            {true, 252, -8}});
  }
  FireFanShots(f, {{false, 2, 0},    {false, 4, -4},   {false, 6, -8},   {false, 8, -12},
                   {false, 258, 0},  {false, 260, -4}, {false, 262, -8}, {false, 264, -12},
                   {true, -2, 0},    {true, -4, -4},   {true, -6, -8},   {true, -8, -12},
                   {true, 254, 0},   {true, 252, -4},  {true, 250, -8},  {true, 248, -12}});
}

using FanStep = void (*)(const Frame&);

void StepFan(const Frame& f, const Weapon& weapon, FanStep set_angles, FanStep fire) {
  Batch2EnemyAWorkArea& w = *f.w;
  if (w.fan_shots_left.get() == 0) {
    w.fan_countdown = SubWrap(w.fan_countdown.get(), 1);
    if (w.fan_countdown.get() >= 0) return;
    w.fan_word = kFanWordStart;
    w.left_fan_angle = kLeftFanStart;
    w.right_fan_angle = kRightFanStart;
    w.fan_countdown = w.fan_reload.get();
    w.fan_shots_left = w.fan_shots.get();
    return;
  }
  w.fan_shot_countdown = SubWrap(w.fan_shot_countdown.get(), 1);
  if (w.fan_shot_countdown.get() >= 0) return;
  w.fan_shot_countdown = w.fan_shot_reload.get();
  if (w.fan_shots_left.get() == w.fan_shots.get()) set_angles(f);
  fire(f);
  w.left_fan_angle = SubWrap(w.left_fan_angle.get(), weapon.fan_step);
  w.right_fan_angle = AddWrap(w.right_fan_angle.get(), weapon.fan_step);
  w.fan_word = AddWrap(w.fan_word.get(), kFanWordStep);
  w.fan_shot_count = AddWrap(w.fan_shot_count.get(), 1);
  w.fan_shots_left = SubWrap(w.fan_shots_left.get(), 1);
}

void RunWeapon(GuestContext& c, gp<ObjectRecord> object, const Weapon& weapon, FanStep set_angles, FanStep fire) {
  const gp<Batch2EnemyAWorkArea> w(object->work_address.get());
  if (w->y.get() <= kFiringLine) return;
  const Frame f{c, object, w, Word(c, sym::NoFireTimer).get() != 0};
  StepVolley(f, weapon);
  StepFan(f, weapon, set_angles, fire);
}

}  // namespace

void Batch2EnemyAMotion1(GuestContext& c, gp<ObjectRecord> object) {
  const bool aimed = Build().nose_gun_fans == NoseGunFans::kSixShotFirst;
  RunWeapon(c, object, {-4, 0, 32, 18}, aimed ? &SetAimedFanAngles : &SetFixedFanAngles, &FireFirstWeaponFan);
}

void Batch2EnemyAMotion2(GuestContext& c, gp<ObjectRecord> object) {
  const Weapon weapon = Build().nose_gun_fans == NoseGunFans::kEightShotRakes ? Weapon{-4, -6, 20, 14}
                                                                              : Weapon{4, 0, 20, 14};
  RunWeapon(c, object, weapon, &SetAimedFanAngles, &FireSecondWeaponFan);
}

}  // namespace batch2_nose_gunner

}  // namespace orvane::module
