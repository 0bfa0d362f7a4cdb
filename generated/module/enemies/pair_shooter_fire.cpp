// The pair shooter's firing routines (the launched pod's attack routines):
// a rest, then a burst of steps, each a pair of shots placed symmetrically
// about the pod's heading. Mode 2 opens the pair by 12 units a step and
// speeds its shots up by one; mode 1 fires one step at right angles to the
// heading, with a third shot along it while the player-state byte is set.
// Nothing is fired while the pod is above 160 pixels, but the steps run on.

#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/enemies/common_unit_volleys.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/launched_pod_enemy.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr int32_t kPairShotLowestY = 0xA00000;  // 160.0
constexpr uint32_t kPairShotKindMode2 = 34, kPairShotKindMode1 = 40;

bool PairShooterStateSet(const GuestContext& c) { return GameBlock::Current(c)->fire_anywhere != 0; }

}  // namespace

// Mode 2: with the player-state byte 0 only frames whose counter is a
// multiple of 5 fire, a slower pair spread 20 units wider.
void PairShooterFireMode2(GuestContext& c, gp<ObjectRecord> object) {
  LaunchedPodEnemyWork& w = *LaunchedPodWorkOf(object);
  if (!PairShooterStepDue(w)) return;
  const uint32_t a = w.heading, spread = static_cast<uint32_t>(w.spread.get());
  const int32_t s = w.shot_speed;
  if (w.y >= kPairShotLowestY) {
    if (PairShooterStateSet(c)) {
      FireUnitShot(c, object, {kPairShotKindMode2, w.x, w.y, s, a + spread});
      FireUnitShot(c, object, {kPairShotKindMode2, w.x, w.y, s, a - spread});
    } else if (Word(c, sym::StageFrameCounter).get() % 5 == 0) {
      FireUnitShot(c, object, {kPairShotKindMode2, w.x, w.y, SubWrap(s, 10), a + spread + 20});
      FireUnitShot(c, object, {kPairShotKindMode2, w.x, w.y, SubWrap(s, 10), a - spread - 20});
    }
  }
  w.shot_speed = AddWrap(s, 1);
  w.spread = AddWrap(w.spread, 12);
  EndPairShooterStep(w);
}

// Mode 1: the two side shots always, the pattern shot along the heading
// while the player-state byte is set.
void PairShooterFireMode1(GuestContext& c, gp<ObjectRecord> object) {
  LaunchedPodEnemyWork& w = *LaunchedPodWorkOf(object);
  if (!PairShooterStepDue(w)) return;
  const uint32_t a = w.heading;
  if (w.y >= kPairShotLowestY) {
    FireUnitShot(c, object, {kPairShotKindMode1, w.x, w.y, -16, a + 128});
    FireUnitShot(c, object, {kPairShotKindMode1, w.x, w.y, -16, a - 128});
    if (PairShooterStateSet(c)) {
      FireUnitShot(c, object,
                   {.kind = kPairShotKindMode1,
                    .x = w.x,
                    .y = w.y,
                    .speed = w.shot_speed,
                    .angle = a,
                    .words = true,
                    .word_a = 5,
                    .word_b = 16});
    }
  }
  w.spread = AddWrap(w.spread, 32);
  EndPairShooterStep(w);
}

// The other libraries fire the common build's volleys.
ORVANE_ROUTINE_VERSIONS(sym::PairShooterFireMode2, &BuildDescriptor::spread_gunner_volleys, &PairShooterFireMode2,
                        &SpreadGunnerModeTwoMotion, &SpreadGunnerModeTwoMotion, &SpreadGunnerModeTwoMotion);
ORVANE_ROUTINE_VERSIONS(sym::PairShooterFireMode1, &BuildDescriptor::spread_gunner_volleys, &PairShooterFireMode1,
                        &SpreadGunnerModeOneMotion, &SpreadGunnerModeOneMotion,
                        &FiveWayFanShot);

}  // namespace orvane::module
