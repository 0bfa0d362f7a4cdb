// The third character's kill credit link: after a hit, which player an
// object's kill effect credits and with what status. Modes 1 and up go by
// the hit's gauge value (a full gauge of 40 or more makes the strong,
// doubled burst), mode 0 by the phase of the hit's counter in the period;
// the attacker is linked only on a hit with an empty gauge.

#include <cstdint>

#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/objects/game_block.h"

namespace orvane::module {
namespace {
namespace ambrel_kill_link {

constexpr int32_t kStrongGauge = 40;

void Credit(DelayedEffectRecord& r, uint32_t bonus, int32_t state, uint32_t player) {
  r.burst_parameter = bonus;
  r.burst_count = state;
  r.burst_object = player;
}

}  // namespace ambrel_kill_link
}  // namespace

uint32_t AmbrelSetObjectTarget(GuestContext& c, gp<DelayedEffectRecord> object, uint32_t type_flag,
                               uint32_t hit_kind, uint32_t attacker, uint32_t value_a, int32_t value_b) {
  using namespace ambrel_kill_link;
  if (!object || attacker == 0) return 0;
  const int32_t mode = GameBlock(PlayerBlock(attacker).game_block())->mode.get();
  DelayedEffectRecord& r = *object;

  if (mode >= 1) {
    if (hit_kind != 0) {
      if (value_b != 0) {
        const bool strong = value_b >= kStrongGauge;
        Credit(r, strong ? 1 : 0, strong ? 2 : 1, 0);
      } else {
        Credit(r, type_flag != 0 ? 1 : 0, 1, attacker);
      }
      return 1;
    }
    if (value_b == 0) return 0;
    Credit(r, value_b >= kStrongGauge ? 1 : 0, 1, 0);
    return 1;
  }
  if (mode == 0) {
    const uint32_t period = Word(c, sym::SidePhaseDivisor);
    const bool odd = period != 0 && ((value_a / period) & 1) != 0;
    if (hit_kind != 0) {
      Credit(r, odd ? 1 : 0, 1, 0);
      return 1;
    }
    if (odd) return 0;
    Credit(r, 1, 1, 0);
    return 1;
  }
  return 0;
}

}  // namespace orvane::module
