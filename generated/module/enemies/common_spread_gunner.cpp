// The spread gunner's volleys (the launched pod's attack routines) as the
// common build fires them: the rest and the burst steps of the base build,
// nothing below 160 pixels, and every shot taken from the pool unless the
// no-fire word is set. Mode 2 widens a mirrored pair step by step and
// speeds it up; mode 1 fires a side pair and a shaped shot along the
// heading. The third and fourth characters' libraries fire mode 2 in a
// form of their own, and the fourth character's mode 1 (its five-way fan)
// adds a pair at the spread.

#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/enemies/common_unit_volleys.h"
#include "generated/module/enemies/launched_pod_enemy.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace common_spread_gunner {

constexpr int32_t kSpreadLowestY = 0xA00000;  // 160.0
constexpr int32_t kSpreadKindMode2 = 34, kSpreadKindMode1 = 40;
constexpr int32_t kSideShotSpeed = -16;

// One shot of the volley, held back by the no-fire word; a shaped shot
// carries its two words when the pool gave a request.
void VolleyShot(GuestContext& c, gp<ObjectRecord> object, const PoolShot& shot) {
  if (PoolNoFire(c)) return;
  TakeOwnedPoolShot(c, object.address(), shot);
}
void ShapedVolleyShot(GuestContext& c, gp<ObjectRecord> object, const PoolShot& shot, int32_t word_18,
                      int32_t word_20) {
  if (PoolNoFire(c)) return;
  TakeOwnedPoolShot(c, object.address(), shot, CarryWords(word_18, word_20));
}

// Mode 2's step in each library: its volley, then how much faster and
// wider the next one is.
struct ModeTwoForm {
  int32_t speed_step, spread_step;
};
constexpr ModeTwoForm kModeTwoForms[] = {
    {1, 12},  // base (not used here)
    {1, 12},  // the pair
    {1, 12},  // one shaped shot along the heading
    {2, 4},   // four shots: the side pair and the spread pair
};

void ModeTwoVolley(GuestContext& c, gp<ObjectRecord> object, LaunchedPodEnemyWork& w) {
  const int32_t x = w.x, y = w.y, s = w.shot_speed;
  const int32_t a = static_cast<int32_t>(w.heading.get()), spread = w.spread;
  switch (Build().spread_gunner_volleys) {
    case SpreadGunnerVolleyVersion::kBase:
    case SpreadGunnerVolleyVersion::kPair:
      VolleyShot(c, object, {kSpreadKindMode2, x, y, s, AddWrap(a, spread)});
      VolleyShot(c, object, {kSpreadKindMode2, x, y, s, SubWrap(a, spread)});
      break;
    case SpreadGunnerVolleyVersion::kShapedShot:
      ShapedVolleyShot(c, object, {kSpreadKindMode2, x, y, s, a}, 8, 64);
      break;
    case SpreadGunnerVolleyVersion::kFourShots:
      // One no-fire test for the four.
      if (PoolNoFire(c)) break;
      for (const int32_t angle : {AddWrap(a, 128), SubWrap(a, 128), AddWrap(a, spread), SubWrap(a, spread)}) {
        TakeOwnedPoolShot(c, object.address(), {kSpreadKindMode2, x, y, s, angle});
      }
      break;
  }
}

// Mode 1's side pair and shaped centre shot; the five-shot form adds a
// pair at the spread, fired at the stored speed as the centre shot is.
//
// The five-shot form's own description gives the side pair "parameter A
// -16", which reads either as the stored parameter less 16 or as the value
// -16. Its list of differences from the common build's three-shot form
// names only the spread pair and the centre shot's two words, and the
// service line of these libraries' routine gives it "the two side shots"
// of the common skeleton, which fires them at -16: so both forms fire the
// side pair at -16.
void ModeOneVolley(GuestContext& c, gp<ObjectRecord> object, LaunchedPodEnemyWork& w, bool five_shots) {
  const int32_t x = w.x, y = w.y, a = static_cast<int32_t>(w.heading.get()), spread = w.spread;
  VolleyShot(c, object, {kSpreadKindMode1, x, y, kSideShotSpeed, AddWrap(a, 128)});
  VolleyShot(c, object, {kSpreadKindMode1, x, y, kSideShotSpeed, SubWrap(a, 128)});
  if (five_shots) {
    ShapedVolleyShot(c, object, {kSpreadKindMode1, x, y, w.shot_speed, a}, 3, 8);
    VolleyShot(c, object, {kSpreadKindMode1, x, y, w.shot_speed, AddWrap(a, spread)});
    VolleyShot(c, object, {kSpreadKindMode1, x, y, w.shot_speed, SubWrap(a, spread)});
  } else {
    ShapedVolleyShot(c, object, {kSpreadKindMode1, x, y, w.shot_speed, a}, 5, 16);
  }
}

void ModeOneMotion(GuestContext& c, gp<ObjectRecord> object, bool five_shots) {
  LaunchedPodEnemyWork& w = *LaunchedPodWorkOf(object);
  if (!PairShooterStepDue(w)) return;
  if (w.y >= kSpreadLowestY) ModeOneVolley(c, object, w, five_shots);
  // The volley does not use the spread, but the step still opens it.
  w.spread = AddWrap(w.spread, 32);
  EndPairShooterStep(w);
}

}  // namespace common_spread_gunner
}  // namespace

void SpreadGunnerModeTwoMotion(GuestContext& c, gp<ObjectRecord> object) {
  using namespace common_spread_gunner;
  LaunchedPodEnemyWork& w = *LaunchedPodWorkOf(object);
  if (!PairShooterStepDue(w)) return;
  if (w.y >= kSpreadLowestY) ModeTwoVolley(c, object, w);
  const ModeTwoForm& form = kModeTwoForms[static_cast<size_t>(Build().spread_gunner_volleys)];
  w.shot_speed = AddWrap(w.shot_speed, form.speed_step);
  w.spread = AddWrap(w.spread, form.spread_step);
  EndPairShooterStep(w);
}

void SpreadGunnerModeOneMotion(GuestContext& c, gp<ObjectRecord> object) {
  common_spread_gunner::ModeOneMotion(c, object, false);
}

// The fourth character's libraries' mode-1 routine, the five-way fan that
// the pod's creator stores for spawn variant 1.
void FiveWayFanShot(GuestContext& c, gp<ObjectRecord> object) {
  common_spread_gunner::ModeOneMotion(c, object, true);
}

}  // namespace orvane::module
