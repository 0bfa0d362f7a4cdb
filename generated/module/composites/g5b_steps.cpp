// Composite enemy G5B's attack steps: the firing calls every step shares.
#include "generated/module/composites/g5b_steps.h"

#include "generated/module/math/random_angles.h"
#include "generated/module/objects/enemy_shots.h"

namespace orvane::module {

void FireG5B(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, G2APoint at, int32_t a, int32_t direction,
             int32_t b, int32_t word_c, int32_t d) {
  c.Call(sym::FireEnemyBullet, owner.address(), kind, at.x, at.y, a, direction, b, word_c, d);
}

void FireG5BAlt(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, G2APoint at, int32_t a, int32_t direction,
                int32_t g, int32_t h, int32_t b, int32_t word_c, int32_t d) {
  c.Call(sym::FireEnemyBulletAlt, owner.address(), kind, at.x, at.y, a, direction, g, h, b, word_c, d);
}

void FireG5BVariant5(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, G2APoint at, int32_t a, int32_t direction,
                     int32_t e, int32_t f, int32_t d) {
  c.Call(sym::FireEnemyBulletVariant5, owner.address(), kind, at.x, at.y, a, direction, e, f, d);
}

void FireG5BFromPool(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, G2APoint at, int32_t a, int32_t direction,
                     int32_t b, int32_t word_c, int32_t d) {
  FireShotWithoutPlayerState(c, owner, {kind, at.x, at.y, a, direction, true, b, word_c, d});
}

// The upper half of a 32-bit seed lies between 0 and 65535, so the signed casts in SendG5BSideUnit
// can't make a draw negative and the remainders taken there stay at 0 or more.
uint32_t G5BRandomValue(const GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

G5BSideUnit G5BSideUnitOf(G2AWorkArea& w, int32_t side) {
  constexpr uint32_t kFirstAnchor = 33;
  const bool first = side == 0;
  const G2ASegment& anchor = w.part_records[kFirstAnchor + (first ? 0 : 1)];
  return {first ? w.mover_a : w.mover_b, {anchor.pos_x.get(), anchor.pos_y.get()}, first ? 1 : -1};
}

void SendG5BSideUnit(const GuestContext& c, const G5BSideUnit& s) {
  constexpr int32_t kSpotStep = 0x80000;  // 8 pixels
  const int32_t old_x = s.unit.mover_target_x.get(), old_y = s.unit.mover_target_y.get();
  int32_t x = old_x, y = old_y;
  // A try is refused only when both coordinates match the last target, so a move along one axis is
  // enough. The ranges below give 3 by 5 spots, so another draw can find a different one.
  while (x == old_x && y == old_y) {
    const int32_t g = static_cast<int32_t>(G5BRandomValue(c));
    const int32_t h = static_cast<int32_t>(G5BRandomValue(c));
    // For the first unit a draw of 4 gives 4 % 3 + 2 = 3 steps, 0x180000 toward smaller x; the
    // sign of -1 sends the second unit as far toward larger x.
    x = xrt::kit::SubWrap(s.anchor.x, xrt::kit::MulWrap(xrt::kit::MulWrap(g % 3 + 2, s.sign), kSpotStep));
    // h % 5 - 4 runs from -4 to 0: a draw of 7 gives -2, which is 16 pixels up.
    y = xrt::kit::AddWrap(s.anchor.y, xrt::kit::MulWrap(h % 5 - 4, kSpotStep));
  }
  s.unit.mover_target_x = x;
  s.unit.mover_target_y = y;
  s.unit.relocating = 1;
  s.unit.travelling = 1;
}

int32_t G5BSideUnitAim(GuestContext& c, gp<ObjectRecord> owner, G2APoint at, be<int32_t>& aim, be<int32_t>& aim_set) {
  constexpr uint32_t kAimTurn = 2;
  const int32_t d = G5BAim(c, owner, at);
  // The flag must be cleared to begin a new cycle; while it is set the aim is only turned on from
  // where it stood.
  if (aim_set.get() == 0) {
    aim = d;
    aim_set = 1;
  }
  aim = TurnSubTaskAngle(c, static_cast<uint32_t>(d), aim.get(), kAimTurn);
  return aim.get();
}

}  // namespace orvane::module
