// The third character's own enemy attack: a unit's two-pattern attack
// (aimed formation bursts that widen up to five, and eight-bullet volleys
// from two side muzzles that sweep apart). Every bullet is requested from
// the pool with the enemy's ordinary template; while the no-fire word is
// set the counters run on and no bullet is requested.
//
// The third character's other composite attacks are versions of common
// ones that carry their differences as library values: its twin spread is
// G2C's twin scatter shot with the fixed pair (`unit_2b_flank_pairs.cpp`),
// its growing burst composite unit 3B's split fan without its side pairs
// (`unit3b_attacks.cpp`).

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace ambrel_enemy_attacks {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

constexpr int32_t kPx = 0x10000;

// One bullet of the enemy's, unless fire is held.
void Fire(GuestContext& c, uint32_t enemy, const PoolShot& shot) {
  if (PoolNoFire(c)) return;
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  PlainPoolShot(c, shot, OwnerTemplate(frame, enemy));
}

// Counts `countdown` down; true when it passed below 0 (it is then
// reloaded).
bool RunsOut(be<int32_t>& countdown, const be<int32_t>& reload) {
  countdown = SubWrap(countdown.get(), 1);
  if (countdown.get() >= 0) return false;
  countdown = reload.get();
  return true;
}

uint32_t Aim(GuestContext& c, uint32_t enemy, int32_t x, int32_t y) {
  return c.Call<uint32_t>(sym::AimAtTargetPlayer, enemy, x, y);
}

// --- Two patterns ---------------------------------------------------------------

struct TwoPatternArea {
  uint8_t unit_owned_0[4];
  be<int32_t> x, y;
  uint8_t unit_owned_12[28];
  be<int32_t> burst_done;  // 1 after each aimed burst
  be<int32_t> pause, pause_reload;
  be<int32_t> interval, interval_reload;
  be<int32_t> shots_left, shots;
  be<int32_t> speed_base;
  be<int32_t> first_aim;
  be<int32_t> formation;  // 1 to 5
  be<int32_t> volley_pause, volley_pause_reload;
  be<int32_t> volley_interval, volley_interval_reload;
  be<int32_t> volleys_left, volleys;
  be<int32_t> left_direction, right_direction;
  be<int32_t> volley_count, volley_word;
};
XRT_CHECK_OFFSET(TwoPatternArea, burst_done, 40);
XRT_CHECK_OFFSET(TwoPatternArea, speed_base, 68);
XRT_CHECK_OFFSET(TwoPatternArea, formation, 76);
XRT_CHECK_OFFSET(TwoPatternArea, volley_pause, 80);
XRT_CHECK_OFFSET(TwoPatternArea, volleys_left, 96);
XRT_CHECK_OFFSET(TwoPatternArea, left_direction, 104);
XRT_CHECK_OFFSET(TwoPatternArea, volley_word, 116);

constexpr int32_t kAttackLine = 112 * kPx;  // no attack until the unit is below it
constexpr int32_t kPatternKind = 18;
constexpr int32_t kAimedRise = 24 * kPx;
constexpr int32_t kBurstStartSpeed = -4;
constexpr int32_t kAimedSpeedOffset = 6;
constexpr int32_t kFormationSpacing = 20;
constexpr int32_t kLongestFormation = 5;
constexpr int32_t kVolleySide = 48 * kPx;
constexpr int32_t kVolleyRise = 16 * kPx;
constexpr int32_t kVolleyOpening = 192;
constexpr int32_t kLeftStart = 320, kRightStart = 192;
constexpr int32_t kVolleySweep = 14;
constexpr int32_t kVolleyWordStart = 16, kVolleyWordStep = 9;

// The eight bullets of a volley: the muzzle (left or right), the turn from
// its direction and the speed.
struct VolleyBullet {
  bool right;
  int32_t turn, speed;
};
constexpr VolleyBullet kVolley[] = {
    {false, 0, -6},   {false, 0, -8},   {false, 256, -6}, {false, 256, -8},
    {true, -2, -6},   {true, -4, -8},   {true, 254, -6},  {true, 252, -8},
};

void AimedBursts(GuestContext& c, uint32_t enemy, TwoPatternArea& w, int32_t x, int32_t y) {
  if (w.shots_left == 0) {
    if (RunsOut(w.pause, w.pause_reload)) {
      w.speed_base = kBurstStartSpeed;
      w.shots_left = w.shots.get();
    }
    return;
  }
  if (!RunsOut(w.interval, w.interval_reload)) return;
  const int32_t muzzle_y = SubWrap(y, kAimedRise);
  if (w.shots_left == w.shots) w.first_aim = static_cast<int32_t>(Aim(c, enemy, x, muzzle_y));
  const uint32_t d = Aim(c, enemy, x, muzzle_y);
  if (!PoolNoFire(c)) {
    const int32_t formation = w.formation;
    TakeOwnedPoolShot(c, enemy,
                      {kPatternKind, x, muzzle_y, SubWrap(w.speed_base.get(), kAimedSpeedOffset),
                       static_cast<int32_t>(d & 0xFFFF)},
                      CarryWords(formation, kFormationSpacing));
  }
  w.shots_left = SubWrap(w.shots_left.get(), 1);
  if (w.shots_left != 0) return;
  const int32_t longer = AddWrap(w.formation.get(), 1);
  w.formation = longer < kLongestFormation ? longer : kLongestFormation;
  w.burst_done = 1;
}

void Volleys(GuestContext& c, uint32_t enemy, TwoPatternArea& w, int32_t x, int32_t y) {
  if (w.volleys_left == 0) {
    if (RunsOut(w.volley_pause, w.volley_pause_reload)) {
      w.volley_word = kVolleyWordStart;
      w.left_direction = kLeftStart;
      w.right_direction = kRightStart;
      w.volleys_left = w.volleys.get();
    }
    return;
  }
  if (!RunsOut(w.volley_interval, w.volley_interval_reload)) return;
  const int32_t left_x = SubWrap(x, kVolleySide), right_x = AddWrap(x, kVolleySide);
  const int32_t muzzle_y = SubWrap(y, kVolleyRise);
  if (w.volleys_left == w.volleys) {
    w.left_direction = AddWrap(static_cast<int32_t>(Aim(c, enemy, left_x, muzzle_y)), kVolleyOpening);
    w.right_direction = SubWrap(static_cast<int32_t>(Aim(c, enemy, right_x, muzzle_y)), kVolleyOpening);
  }
  for (const VolleyBullet& v : kVolley) {
    const int32_t from = v.right ? w.right_direction : w.left_direction;
    Fire(c, enemy, {kPatternKind, v.right ? right_x : left_x, muzzle_y, v.speed, AddWrap(from, v.turn) & 0xFFFF});
  }
  w.left_direction = SubWrap(w.left_direction.get(), kVolleySweep);
  w.right_direction = AddWrap(w.right_direction.get(), kVolleySweep);
  w.volley_count = AddWrap(w.volley_count.get(), 1);
  w.volley_word = AddWrap(w.volley_word.get(), kVolleyWordStep);
  w.volleys_left = SubWrap(w.volleys_left.get(), 1);
}

uint32_t AmbrelTwoPatternAttack(GuestContext& c, gp<ObjectRecord> enemy) {
  TwoPatternArea& w = *gp<TwoPatternArea>(enemy->work_address).get();
  if (w.y.get() <= kAttackLine) return 0;
  AimedBursts(c, enemy.address(), w, w.x, w.y);
  Volleys(c, enemy.address(), w, w.x, w.y);
  return 0;
}

}  // namespace ambrel_enemy_attacks
}  // namespace

// Only the third character's modules have this attack.
ORVANE_ROUTINE_VERSIONS(sym::AmbrelTwoPatternAttack, &BuildDescriptor::ambrel_mode_routines, kNotBuilt,
                        &ambrel_enemy_attacks::AmbrelTwoPatternAttack);

}  // namespace orvane::module
